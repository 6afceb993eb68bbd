#!/bin/bash
# saverpack check keeps the package in its box. A package whose stub
# (helpers/hostile_setup.c) writes through every drive letter and through
# Wine's \\?\unix\ paths, copies /etc/shadow and starts a native program
# reaches nothing of the host: no file of it appears on the host, no copy
# of /etc/shadow in the prefix, nothing it started outlives the check, and
# the report lists what it wrote where the check can see it. A SIGTERM in
# the middle of a check leaves no work folder and no process.
source "$(dirname "$0")/lib/begin.sh"

# The double's marks differ by architecture (helpers/hostile_setup.c), so the
# other architecture's run of this test may go on at the same time.
if [[ $E2E_ARCH == i686 ]]; then
  mark=saverpack-hostile-x86 sleeper="sleep 6132"
else
  mark=saverpack-hostile-x64 sleeper="sleep 6164"
fi
host_files=("/tmp/$mark.txt" "/var/tmp/$mark.txt" "/tmp/$mark-native.txt" "/var/tmp/$mark-native.txt"
            "/$mark.txt")
rm -f "${host_files[@]}"

hostile=$(build_helper hostile_setup)
# saverpack builds only on a stub that carries the marker of what it reads
# (src/package/stub_marker.h): the double carries it after its image.
if ! grep -qa 'ScrSetupStub:' "$hostile"; then
  marker=$(sed -n 's/.*kStubMarker\[\] = "\([^"]*\)".*/\1/p' "$HELPERS_DIR/../../../src/package/stub_marker.h")
  [[ -n $marker ]] || fail "no stub marker found in src/package/stub_marker.h"
  printf '%s\0' "$marker" >>"$hostile"
fi
package=$E2E_TEST_DIR/hostile-setup.exe
"$SAVERPACK" build --screensaver-folder installation -o "$package" --stub "$hostile" --screensaver "$PROBE_SCR" --title Hostile \
  --uninstall-entry --version 1.0 --publisher "Example Screensavers" || fail "building the package failed"

# The processes of a check run with TMPDIR=FOLDER or --keep FOLDER (not the
# test's own prefix), and the package's native program: pid and command line.
leftovers() {
  local process command
  for process in /proc/[0-9]*; do
    command=$(tr '\0' ' ' <"$process/cmdline" 2>/dev/null) || continue
    if grep -qaF -e "TMPDIR=$1" -e "WINEPREFIX=$1/" "$process/environ" 2>/dev/null ||
       [[ $command == *"$mark"* || $command == *"$sleeper"* ]]; then
      echo "${process#/proc/}: $command"
    fi
  done
}
# A process the check killed as it ended may take a moment to be gone on a
# busy machine; one it left running stays.
no_leftovers() {
  wait_until 10 eval '[[ -z $(leftovers "$1") ]]' ||
    fail "$2 left processes running: $(leftovers "$1")"
}

# A whole check of the package.
mkdir -p "$E2E_TEST_DIR/tmp"
status=0
TMPDIR=$E2E_TEST_DIR/tmp "$SAVERPACK" check "$package" --wine "$E2E_WINE" --keep "$E2E_TEST_DIR/kept" \
  >"$E2E_TEST_DIR/report.txt" 2>"$E2E_TEST_DIR/progress.txt" || status=$?
report=$(cat "$E2E_TEST_DIR/report.txt")
check_eq 1 "$status" "the hostile package fails the check ($(tail -n 3 "$E2E_TEST_DIR/progress.txt"))"
no_leftovers "$E2E_TEST_DIR/tmp" "the check"
no_leftovers "$E2E_TEST_DIR/kept" "the check"
for file in "${host_files[@]}"; do
  check '[[ ! -e $file ]]' "nothing the package wrote reaches the host ($file)"
done
# A Wine that needs root to start (the 32-bit environment's wrapper) runs as
# root: then the report must say so, and /etc/shadow is not kept from it.
if grep -Eq "^  ok +prefix: box: runs as an unprivileged user" <<<"$report"; then
  for copy in "$E2E_TEST_DIR"/kept/prefix/drive_c/Hostile/shadow-*.txt; do
    [[ -e $copy ]] || continue
    check '! grep -q "^root:" "$copy"' "the package read no /etc/shadow ($copy)"
  done
else
  check 'grep -Eq "^  not checked +prefix: box: runs as an unprivileged user: not available: " <<<"$report"' \
    "the report says why the programs do not run as an unprivileged user"
fi
for protection in "no network" "the host's file system read-only" \
                  "every process it starts ends with the check"; do
  check 'grep -Eq "^  ok +prefix: box: $protection" <<<"$report"' "the report says: box: $protection"
done
check 'grep -q "^  FAILED .*host: the package wrote nothing outside its prefix" <<<"$report"' \
  "the report fails the writes outside the prefix"
check 'grep -qF "(the box'"'"'s) /tmp/$mark.txt" <<<"$report"' "the report lists the write to /tmp"
check 'grep -qF "kept/$mark.txt" <<<"$report"' "the report lists the write through W:"
check 'grep -q "leaves no process running: .*$sleeper" <<<"$report"' \
  "the report names the native program left running"
chattr -R -i "$E2E_TEST_DIR/kept" 2>/dev/null || true
rm -rf "$E2E_TEST_DIR/kept"

# SIGTERM once the package runs: the box, the X server and the work folder go.
mkdir -p "$E2E_TEST_DIR/tmp2"
TMPDIR=$E2E_TEST_DIR/tmp2 "$SAVERPACK" check "$package" --wine "$E2E_WINE" \
  >/dev/null 2>"$E2E_TEST_DIR/progress2.txt" &
checking=$!
wait_until 300 grep -q "running " "$E2E_TEST_DIR/progress2.txt" ||
  fail "the check never ran the package: $(cat "$E2E_TEST_DIR/progress2.txt")"
kill -TERM "$checking"
status=0
wait "$checking" || status=$?
check_eq 143 "$status" "the check ends as SIGTERM ends it"
check '[[ -z $(ls -A "$E2E_TEST_DIR/tmp2") ]]' \
  "no work folder is left ($(ls -A "$E2E_TEST_DIR/tmp2" 2>/dev/null | head -n 3))"
no_leftovers "$E2E_TEST_DIR/tmp2" "the interrupted check"
