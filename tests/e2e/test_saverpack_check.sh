#!/bin/bash
# saverpack check, as an author's CI runs it: the example package passes
# (no window in any -quiet run, the entry as the winget manifest says, an
# installation over itself, a removal that leaves only what it keeps), and
# packages built wrong in one way each fail, naming the fault: a window
# during -quiet (that package also signed with an ECC key, a failure of its
# own), a DisplayVersion that differs from the manifest, a removal
# that leaves a file (the last two with helpers/fake_setup.c as the stub).
# The check makes its own prefix and X server; this test only builds the
# packages and reads the reports.
source "$(dirname "$0")/lib/begin.sh"

[[ $E2E_ARCH == i686 ]] && arch=x86 || arch=x64
# Runs saverpack check on PACKAGE with ARGS into "$E2E_TEST_DIR/NAME.txt"
# (the report) and NAME.err (its progress), keeping its work folder in
# NAME/; prints the exit status and the time it took.
run_check() {
  local name=$1 package=$2 status=0 start
  shift 2
  start=$(e2e_now_ms)
  "$SAVERPACK" check "$package" --wine "$E2E_WINE" --keep "$E2E_TEST_DIR/$name" "$@" \
    >"$E2E_TEST_DIR/$name.txt" 2>"$E2E_TEST_DIR/$name.err" || status=$?
  echo "$name: exit status $status in $(e2e_elapsed "$start")" >&2
  echo "$status"
}

# Removes the prefix a failed check NAME kept (its logs stay).
drop_prefix() { rm -rf "${E2E_TEST_DIR:?}/$1/prefix" "${E2E_TEST_DIR:?}/$1/home"; }

# Fails unless report NAME holds a line with STATUS ("ok", "FAILED") that
# holds TEXT.
report_has() {
  local name=$1 status=$2 text=$3
  # No grep -q: the first grep would end on a closed pipe, failing the pipe.
  grep -E "^  $status +" "$E2E_TEST_DIR/$name.txt" | grep -F -- "$text" >/dev/null ||
    fail "$name: no $status line with '$text' in: $(cat "$E2E_TEST_DIR/$name.txt")"
}

# Test doubles as stubs: a window during -quiet, a removal that leaves a file.
fake=$(build_helper fake_setup)
# saverpack builds only on a stub that carries the marker of what it reads
# (src/package/stub_marker.h): the double carries it after its image.
if ! grep -qa 'ScrSetupStub:' "$fake"; then
  marker=$(sed -n 's/.*kStubMarker\[\] = "\([^"]*\)".*/\1/p' "$HELPERS_DIR/../../../src/package/stub_marker.h")
  [[ -n $marker ]] || fail "no stub marker found in src/package/stub_marker.h"
  printf '%s\0' "$marker" >>"$fake"
fi
build_fake() {
  local name=$1
  shift
  "$SAVERPACK" build --screensaver-folder installation -o "$E2E_TEST_DIR/$name" --stub "$fake" --screensaver "$PROBE_SCR" --title Aurora \
    --uninstall-entry --version 1.0 --publisher "Example Screensavers" "$@" >/dev/null ||
    fail "building $name failed"
  echo "$E2E_TEST_DIR/$name"
}
# Signed with an ECC key (throwaway CA, given with --ca): Smart App Control
# would block it, which fails the check too.
make_signing_keys
make_ecc_signing_keys
check_eq 1 "$(run_check window "$(build_fake window-setup.exe --sign "$ECC_SIGN_COMMAND")" \
  --ca "$SIGNING_KEYS/ca.pem")" "a window during -quiet fails the check"
report_has window FAILED 'installation shows no window: window "Fake Setup"'
report_has window FAILED "signatures: the package's signature: signed by CN=Aurora ECC Makers (SHA-256, ECC)"
grep -qF "signed with an ECC key: Smart App Control accepts RSA signatures only" "$E2E_TEST_DIR/window.txt" ||
  fail "the ECC failure gives its reason: $(grep -F signature "$E2E_TEST_DIR/window.txt")"
drop_prefix window

check_eq 1 "$(run_check leaky "$(build_fake leaky-setup.exe)")" "a removal that leaves a file fails the check"
report_has leaky ok 'standard user: the entry is under HKEY_CURRENT_USER'
report_has leaky FAILED 'removal: the removal leaves nothing the installation made: Leaky/left.txt'
drop_prefix leaky

# Screensavers as authors build them (helpers/star_saver.c): linked
# statically it runs /s and /c and passes, and the settings its /c writes
# under %APPDATA% go with the removal, as the package lists them; needing a
# DLL the package does not ship, build warns and check fails it, from its
# imports and from Wine's own report, naming the DLL.
stars=$E2E_TEST_DIR/stars
mkdir -p "$stars"
{
  "$E2E_MINGW-gcc" -static -O2 -mwindows -o "$stars/star_field_saver.scr" "$HELPERS_DIR/star_saver.c" &&
    "$E2E_MINGW-gcc" -shared -o "$stars/star_helper.dll" "$HELPERS_DIR/star_helper.c" &&
    "$E2E_MINGW-gcc" -O2 -mwindows -DNEEDS_HELPER_DLL -o "$stars/stars.scr" \
      "$HELPERS_DIR/star_saver.c" "$stars/star_helper.dll"
} >>"$E2E_TEST_DIR/build.log" 2>&1 || fail "cannot build the test screensavers, see $E2E_TEST_DIR/build.log"
build_stars() {
  "$SAVERPACK" build --screensaver-folder installation -o "$E2E_TEST_DIR/$1" --arch "$arch" --stub "$SETUP_EXE" --screensaver "$2" \
    --title "Star Field" --uninstall-entry --version 1.0 --publisher "Example Screensavers" \
    --remove-on-uninstall '%APPDATA%\Star Field' \
    2>"$E2E_TEST_DIR/$1.err" || fail "building $1 failed: $(cat "$E2E_TEST_DIR/$1.err")"
  echo "$E2E_TEST_DIR/$1"
}
static_stars=$(build_stars stars-static.exe "$stars/star_field_saver.scr")
grep -qF "is installed as 'star_field_saver.scr' on Windows 95, 98, Me and NT 4.0; 'star_fie.scr' on Windows 2000" \
  "$E2E_TEST_DIR/stars-static.exe.err" ||
  fail "build does not tell the installed names: $(cat "$E2E_TEST_DIR/stars-static.exe.err")"
dll_stars=$(build_stars stars-dll.exe "$stars/stars.scr")
grep -qF "needs star_helper.dll, which is neither a Windows system DLL nor an API set" \
  "$E2E_TEST_DIR/stars-dll.exe.err" ||
  fail "build does not warn about the DLL: $(cat "$E2E_TEST_DIR/stars-dll.exe.err")"

check_eq 0 "$(run_check stars-static "$static_stars")" \
  "a statically linked screensaver passes ($(grep -E '^  FAILED' "$E2E_TEST_DIR/stars-static.txt" | head -n 3))"
report_has stars-static ok 'screensaver: the screensaver runs full screen (/s)'
report_has stars-static ok 'screensaver: the screensaver runs in a preview window (/p HWND)'
report_has stars-static ok 'screensaver: the screensaver shows its settings (/c)'
report_has stars-static ok "package: installed names: 'star_field_saver.scr' on Windows 95"
report_has stars-static ok "screensaver: written under the user's application data while it ran: users/"
report_has stars-static ok "removal: what the screensaver wrote under the user's application data is removed: users/"
grep -qF "/AppData/Roaming/Star Field/settings.ini: removed" "$E2E_TEST_DIR/stars-static.txt" ||
  fail "check does not say the removal took the settings: $(cat "$E2E_TEST_DIR/stars-static.txt")"
if command -v import >/dev/null; then
  check '[[ -s $E2E_TEST_DIR/stars-static/screenshots/screensaver-s.png ]]' "--keep keeps a screenshot of the /s run"
fi

check_eq 1 "$(run_check stars-dll "$dll_stars")" "a screensaver that needs a DLL not shipped fails the check"
report_has stars-dll FAILED 'package: the screensaver needs only DLLs Windows has: the screensaver needs star_helper.dll'
report_has stars-dll FAILED 'screensaver: the screensaver runs full screen (/s)'
grep -qF "Wine: Library star_helper.dll" "$E2E_TEST_DIR/stars-dll.txt" ||
  fail "the failed run does not name the DLL from Wine's report: $(cat "$E2E_TEST_DIR/stars-dll.txt")"
drop_prefix stars-dll

# The example package and its winget manifest.
example=$E2E_TEST_DIR/Aurora-setup.exe
"$SAVERPACK" build "$EXAMPLES_DIR/aurora.ini" --screensaver-folder installation -o "$example" --arch "$arch" \
  --stub "$SETUP_EXE" --screensaver "$(dirname "$SETUP_EXE")/Aurora.scr" || fail "building the example failed"
mkdir -p "$E2E_TEST_DIR/manifest-1.0"
"$SAVERPACK" winget "$example" --id Example.Aurora --url https://example.org/Aurora-setup.exe \
  -o "$E2E_TEST_DIR/manifest-1.0" || fail "saverpack winget failed"

# Version 1.1 of the same package against the 1.0 manifest; as JSON. It is
# signed with an RSA key (the throwaway CA given with --ca): every signed
# part verifies.
newer=$E2E_TEST_DIR/Aurora-1.1-setup.exe
"$SAVERPACK" build "$EXAMPLES_DIR/aurora.ini" --screensaver-folder installation -o "$newer" --arch "$arch" --version 1.1 \
  --stub "$SETUP_EXE" --screensaver "$(dirname "$SETUP_EXE")/Aurora.scr" --sign "$SIGN_COMMAND" \
  >/dev/null || fail "building 1.1 failed"
check_eq 1 "$(run_check version "$newer" --manifest "$E2E_TEST_DIR/manifest-1.0" --json \
  --ca "$SIGNING_KEYS/ca.pem")" "a DisplayVersion other than the manifest's fails the check"
for part in "the package" "the installed screensaver" "the installed uninstaller" \
  "the uninstaller's temporary copy"; do
  grep -Fq "\"check\": \"$part's signature\", \"status\": \"ok\", \"evidence\": \"signed by CN=Aurora Makers (SHA-256, RSA)" \
    "$E2E_TEST_DIR/version.txt" || fail "$part's signature verifies: $(grep -F "$part's signature" "$E2E_TEST_DIR/version.txt")"
done
grep -Fq '"check": "manifest AppsAndFeaturesEntries DisplayVersion \"1.0\" matches the entry", "status": "failed", "evidence": "1.1"' \
  "$E2E_TEST_DIR/version.txt" || fail "the JSON report names the DisplayVersion: $(cat "$E2E_TEST_DIR/version.txt")"
grep -q '"passed": false' "$E2E_TEST_DIR/version.txt" || fail "the JSON report says it did not pass"
check '[[ -d $E2E_TEST_DIR/version/prefix && -d $E2E_TEST_DIR/version/logs ]]' \
  "--keep keeps the prefix and the logs of a failed check"
drop_prefix version

# The example package passes.
status=$(run_check example "$example" --manifest "$E2E_TEST_DIR/manifest-1.0")
drop_prefix example
check_eq 0 "$status" \
  "the example package passes the check ($(grep -E '^  FAILED' "$E2E_TEST_DIR/example.txt" | head -n 3))"
report_has example ok 'standard user: standard user installation shows no window'
report_has example ok 'administrator: manifest AppsAndFeaturesEntries DisplayVersion "1.0" matches the entry'
report_has example ok 'removal: the removal leaves nothing the installation made'
report_has example ok 'removal: the removal leaves no screensaver in the system folder'
# Kept in the installation folder by choice: listed only while selected.
report_has example warning 'administrator: where the screensaver went'
# Unsigned: a warning for the package and the screensaver, not a failure.
report_has example warning "signatures: the package's signature: unsigned: Smart App Control and SmartScreen block or warn on unsigned programs: sign with --sign"
report_has example warning "signatures: the installed screensaver's signature: unsigned"
grep -q '^  total: ' "$E2E_TEST_DIR/example.txt" || fail "the report gives the stages' times"

# Built for the system folder (saverpack's default): the check sees it go
# where the Screen Saver settings list it, at the path the entry records,
# and the removal take it from there.
listed=$E2E_TEST_DIR/Aurora-listed-setup.exe
"$SAVERPACK" build "$EXAMPLES_DIR/aurora.ini" -o "$listed" --arch "$arch" --stub "$SETUP_EXE" \
  --screensaver "$(dirname "$SETUP_EXE")/Aurora.scr" >/dev/null || fail "building the listed package failed"
status=$(run_check listed "$listed")
drop_prefix listed
check_eq 0 "$status" \
  "a package for the system folder passes the check ($(grep -E '^  FAILED' "$E2E_TEST_DIR/listed.txt" | head -n 3))"
report_has listed ok 'administrator: where the screensaver went'
grep -qiE 'in the list of the Screen Saver settings: it lies in c:\\windows\\sys(tem32|wow64)' \
  "$E2E_TEST_DIR/listed.txt" || fail "the report says the list shows it: $(cat "$E2E_TEST_DIR/listed.txt")"
report_has listed ok 'removal: the removal leaves no screensaver in the system folder'
sed -n '/^Stages:/,/total/p' "$E2E_TEST_DIR/example.txt"

