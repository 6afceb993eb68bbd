# Helpers for the installer's end-to-end tests, on top of lib/wine.sh.
# Source after e2e_begin.

# The packages below keep the screensaver in the installation folder, where
# the tests that are about something else look for it, unless the extra
# options choose (--screensaver-folder system: test_system_folder.sh).
# Prints the option for the extra options ARGS...
installation_folder_unless_chosen() {
  [[ " $* " == *" --screensaver-folder "* ]] || printf '%s\n' --screensaver-folder installation
}

# Builds a package of the probe screensaver with the example texts into
# "$E2E_TEST_DIR/NAME" and prints its path. Extra saverpack options follow.
pack_probe() {
  local out=$E2E_TEST_DIR/$1 folder
  shift
  mapfile -t folder < <(installation_folder_unless_chosen "$@")
  "$SAVERPACK" build -o "$out" --stub "$SETUP_EXE" --screensaver "$PROBE_SCR" --title Aurora \
    "${folder[@]}" \
    --readme "$EXAMPLES_DIR/readme.txt" --license "$EXAMPLES_DIR/license.txt" \
    --uninstall-entry --program-group --desktop-shortcut "$@" || fail "saverpack build failed"
  echo "$out"
}

# Builds a package of the probe screensaver alone, without readme, licence or
# language texts, into "$E2E_TEST_DIR/NAME" and prints its path. Its wizard
# opens on the Directory page. Extra saverpack options follow.
pack_probe_bare() {
  local out=$E2E_TEST_DIR/$1 folder
  shift
  mapfile -t folder < <(installation_folder_unless_chosen "$@")
  "$SAVERPACK" build -o "$out" --stub "$SETUP_EXE" --screensaver "$PROBE_SCR" --title Aurora \
    "${folder[@]}" \
    --uninstall-entry --program-group --desktop-shortcut "$@" || fail "saverpack build failed"
  echo "$out"
}

# Prints the value of FIELD (a number or a string, without quotes) from the
# output of "saverpack inspect --json PACKAGE" (which exits 1, the report
# still printed, for a damaged package).
package_field() {
  local json value
  json=$("$SAVERPACK" inspect --json "$1") || [[ $json == "{"* ]] || fail "saverpack inspect $1 failed"
  value=$(grep -o "\"$2\": *[^,}]*" <<<"$json" | head -n1) || fail "no field $2 in the report on $1"
  value=${value#*: }
  value=${value#\"}
  echo "${value%\"}"
}

# The prefix's drive C: as a Linux path.
drive_c() { echo "$WINEPREFIX/drive_c"; }

# The Linux path of the current user's profile folder in the prefix.
user_profile() {
  local profile
  for profile in "$(drive_c)"/users/*; do
    [[ $(basename "$profile") == Public ]] && continue
    echo "$profile"
    return
  done
  fail "no user profile in the prefix"
}

# The Linux path of the program files folder the stub installs into by default.
program_files() { echo "$(drive_c)/${PROGRAM_FILES#C:\\}"; }

user_desktop() { echo "$(user_profile)/Desktop"; }
user_programs() { echo "$(user_profile)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; }

# What differs between the architectures on a 64-bit Windows: the i686 stub
# sees the 32-bit view of HKLM\Software (kept under Wow6432Node) and the
# 32-bit program files folder.
if [[ $E2E_ARCH == i686 ]]; then
  HKLM_SOFTWARE='HKLM\Software\Wow6432Node'
  PROGRAM_FILES='C:\Program Files (x86)'
else
  HKLM_SOFTWARE='HKLM\Software'
  PROGRAM_FILES='C:\Program Files'
fi
UNINSTALL_KEY="$HKLM_SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Aurora"
SETTINGS_KEY='HKCU\Software\Lumivane\Aurora'

# Fails unless the lnk file LINK points at the Windows path TARGET.
check_link() {
  local link=$1 target=$2
  check '[[ -f $link ]]' "link $(basename "$link") exists"
  check_eq "$target" "$(lnk_target "$link")" "target of $(basename "$link")"
}

# Waits until FILE exists (a program writes it in the background).
wait_for_file() {
  local file=$1 seconds=${2:-$E2E_TIMEOUT}
  wait_until "$seconds" test -e "$file" || fail "$file did not appear within $seconds s"
}

# Waits until FILE is gone.
wait_for_no_file() {
  local file=$1 seconds=${2:-$E2E_TIMEOUT}
  wait_until "$seconds" test ! -e "$file" || fail "$file still there after $seconds s"
}

# ------------------------------------------------------------- signing

# Makes a throwaway CA and a code-signing certificate signed by it in
# "$E2E_TEST_DIR/keys" (SIGNING_KEYS) and sets SIGN_COMMAND, a saverpack
# --sign command that signs with them through osslsigncode.
make_signing_keys() {
  SIGNING_KEYS=$E2E_TEST_DIR/keys
  mkdir -p "$SIGNING_KEYS"
  (
    cd "$SIGNING_KEYS"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Screensaver Setup test CA" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign"
    openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Aurora Makers"
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
      >signer.ext
    openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
      -extfile signer.ext -out signer.pem
  ) >"$E2E_TEST_DIR/keys.log" 2>&1 || fail "making the certificates failed, see keys.log"
  SIGN_COMMAND="osslsigncode sign -certs '$SIGNING_KEYS/signer.pem' -key '$SIGNING_KEYS/signer.key' \
-n Aurora -in {file} -out {file}.signed && mv {file}.signed {file}"
}

# An ECC (P-256) code-signing certificate "CN=Aurora ECC Makers" from the CA
# of make_signing_keys (which runs first), and ECC_SIGN_COMMAND for --sign.
make_ecc_signing_keys() {
  (
    cd "$SIGNING_KEYS"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ecc.key -out ecc.csr \
      -subj "/CN=Aurora ECC Makers"
    openssl x509 -req -in ecc.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
      -extfile signer.ext -out ecc.pem
  ) >>"$E2E_TEST_DIR/keys.log" 2>&1 || fail "making the ECC certificate failed, see keys.log"
  ECC_SIGN_COMMAND="osslsigncode sign -certs '$SIGNING_KEYS/ecc.pem' -key '$SIGNING_KEYS/ecc.key' \
-n Aurora -in {file} -out {file}.signed && mv {file}.signed {file}"
}

# Whether FILE carries a signature that verifies against the CA of
# make_signing_keys (osslsigncode's output goes to verify.log).
verifies() {
  echo "== $1" >>"$E2E_TEST_DIR/verify.log"
  osslsigncode verify -CAfile "$SIGNING_KEYS/ca.pem" -in "$1" >>"$E2E_TEST_DIR/verify.log" 2>&1
}

# ------------------------------------------------------ helper programs

HELPERS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../helpers" && pwd)

# Builds the Windows helper program helpers/NAME.c for E2E_ARCH into
# "$E2E_TEST_DIR/NAME.exe" (once per test), linked with the libraries
# given after NAME ("-loleacc"...), and prints its path.
build_helper() {
  local exe=$E2E_TEST_DIR/$1.exe
  if [[ ! -f $exe ]]; then
    "$E2E_MINGW-gcc" -static -s -O2 -Wall -Wextra -o "$exe" "$HELPERS_DIR/$1.c" -lgdi32 "${@:2}" \
      >>"$E2E_TEST_DIR/build.log" 2>&1 || fail "cannot build helper $1, see $E2E_TEST_DIR/build.log"
  fi
  echo "$exe"
}

# Prints the texts of the visible controls of the visible top-level windows
# of window class CLASS ("*": any) captioned exactly CAPTION, one
# "Class: text" or "Class (disabled): text" line each (helpers/window_texts.c).
# Returns 1 if there is no such window.
window_texts() {
  local exe
  exe=$(build_helper window_texts)
  "$E2E_WINE" "$exe" "$1" "$2" </dev/null 2>>"$E2E_TEST_DIR/wine.log"
}

# Prints what a screen reader is told of each visible control of the window
# captioned exactly CAPTION through the accessibility interface (oleacc):
# "Class, role: name" lines (helpers/accessible_names.c). Returns 1 if there
# is no such window, 2 if the interface fails.
accessible_names() {
  local exe
  exe=$(build_helper accessible_names -loleacc -lole32 -loleaut32 -luuid)
  "$E2E_WINE" "$exe" "$1" </dev/null 2>>"$E2E_TEST_DIR/wine.log"
}

# Prints the text of the message box captioned exactly CAPTION. Fails if no
# such box is shown.
message_box_text() {
  local texts
  texts=$(window_texts '#32770' "$1") || fail "no message box captioned '$1'"
  sed -n 's/^Static: //p' <<<"$texts"
}

# Undoes `chattr +i` on FOLDER when the test ends, whatever its status, so a
# locked folder never keeps the prefix from being deleted.
# Makes this run a standard user's, as far as a machine-scope package can
# tell: the program files folder cannot be written (chattr +i, undone at the
# end) and the machine's uninstall entry of Aurora refuses writes (saverpack
# check's helper, DENY_EXE).
become_standard_user() {
  local locked denied
  locked=$(program_files)
  unlock_at_end "$locked"
  chattr +i "$locked" && ! touch "$locked/probe" 2>/dev/null ||
    fail "cannot make $locked unwritable with chattr +i (needs root on ext4)"
  denied=$("$E2E_WINE" "$DENY_EXE" deny \
    'Software\Microsoft\Windows\CurrentVersion\Uninstall\Aurora' </dev/null 2>>"$E2E_TEST_DIR/wine.log")
  check_eq "" "$denied" "the machine's uninstall entry is denied"
}

unlock_at_end() {
  unlock_at_end_folder=$1
  trap end_unlocked EXIT
}
end_unlocked() {
  local status=$?
  set +e
  chattr -i "$unlock_at_end_folder" 2>/dev/null
  (exit "$status")  # e2e_end takes the test's status from $?
  e2e_end
}

# Lists drive C: outside windows\, to compare the machine before and after a run.
snapshot() { (cd "$(drive_c)" && find . -path ./windows -prune -o -print | sort); }

# Makes the probe screensaver log how it was started into "$E2E_TEST_DIR/probe.log".
log_probe_runs() {
  export PROBE_SAVER_LOG
  PROBE_SAVER_LOG=$(win_path "$E2E_TEST_DIR")'\probe.log'
}

# ------------------------------------------------------ failed installations

# Builds a package like pack_probe_bare whose screensaver, still named
# probe.scr, is the probe with noise appended up to SIZE bytes (a program
# runs the same with data after its image), into "$E2E_TEST_DIR/NAME" and
# prints its path. The screensaver itself is "$E2E_TEST_DIR/big/probe.scr".
# Extra saverpack options follow.
pack_big_probe() {
  local out=$E2E_TEST_DIR/$1 size=$2 scr=$E2E_TEST_DIR/big/probe.scr folder
  shift 2
  mkdir -p "$E2E_TEST_DIR/big"
  cp "$PROBE_SCR" "$scr"
  head -c $((size - $(stat -c %s "$PROBE_SCR"))) /dev/urandom >>"$scr"
  mapfile -t folder < <(installation_folder_unless_chosen "$@")
  "$SAVERPACK" build -o "$out" --stub "$SETUP_EXE" --screensaver "$scr" --title Aurora \
    "${folder[@]}" \
    --uninstall-entry --program-group --desktop-shortcut "$@" || fail "saverpack build failed"
  echo "$out"
}

# Flips the lowest bit of the byte at OFFSET in FILE (a damaged package).
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1")
  printf "$(printf '\\x%02x' $((byte ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Fails unless no trace of an installation of Aurora is on the machine: no
# uninstall entry, no settings key (so no remembered file name), no desktop
# shortcut, no program group. WHAT names the case in the messages. With
# FOLDER (a Linux path), that folder must be gone as well; with FOLDER and
# LISTING, FOLDER must still be there holding exactly LISTING (the names
# "ls -A" prints, one a line; empty: an empty folder).
check_nothing_installed() {
  local what=$1 folder=${2:-}
  if (($# >= 3)); then
    check '[[ -d $folder ]]' "$what: $folder stays"
    check_eq "$3" "$(ls -A "$folder")" "$what: what $folder holds"
  elif [[ -n $folder ]]; then
    check '[[ ! -e $folder ]]' "$what: $folder is gone (holds: $(ls -A "$folder" 2>&1 | tr '\n' ' '))"
  fi
  check '! reg_key_exists "$UNINSTALL_KEY"' "$what: no uninstall entry"
  check '! reg_key_exists "$SETTINGS_KEY"' "$what: no settings key"
  check '[[ ! -e "$(user_desktop)/Preview Aurora.lnk" ]]' "$what: no desktop shortcut"
  check '[[ ! -e "$(user_programs)/Aurora" ]]' "$what: no program group"
}

# Prints the ids of the visible windows captioned by CAPTION_REGEX other than
# window OTHER; returns 1 if there is none. A message box with the wizard's
# caption is found as the other window of that caption.
other_windows() {
  find_windows "$1" | grep -vx "$2"
}

# After a failed installation in WIZARD, the run HANDLE of it: waits for the
# message box with the wizard's caption, checks that it says TEXT, keeps a
# screenshot SHOT, closes the box, and checks that the wizard closes and the
# run ends with exit code 0.
expect_failure_box() {
  local wizard=$1 handle=$2 shot=$3 text=$4 box
  box=$(wait_until 60 other_windows '^Aurora Setup$' "$wizard") ||
    fail "no message box captioned 'Aurora Setup' besides the wizard"
  box=${box%%$'\n'*}
  screenshot "$shot" >/dev/null
  check_eq "$text" "$(message_box_text 'Aurora Setup')" "message of the failed installation ($shot)"
  act_and_wait "closing the failure message closes the wizard ($shot)" "window_hidden $wizard" \
    press_key "$box" Return
  check_eq 0 "$(wine_wait "$handle")" "the wizard's run ends with exit code 0 ($shot)"
}

# ---------------------------------------------------------------- the wizard
# Without a window manager the X window is the client area: the layout's
# coordinates at 96 DPI can be clicked as they are.
click_next() { click_at "$1" 377 348; }       # btnNext at 337,336, 80 x 25: Next, Install, Finish
click_back() { click_at "$1" 296 348; }       # btnBack at 256,336, 81 x 25
click_cancel() { click_at "$1" 464 348; }     # btnCancel at 424,336, 81 x 25
click_folder_box() { click_at "$1" 60 142; }  # edDirectory at 40,132, 345 x 21
click_browse() { click_at "$1" 433 142; }     # btnBrowse at 393,130, 80 x 25

# Succeeds if the wizard captioned CAPTION (default "Aurora Setup") shows
# LINE as window_texts prints it ("Static: Ready to Install", "Button: Install").
wizard_shows() { window_texts TSCRSetup "${2:-Aurora Setup}" | grep -Fxq -- "$1"; }

# Waits until the wizard captioned CAPTION (default "Aurora Setup") shows
# LINE; fails with MESSAGE and what it shows instead.
expect_wizard_line() {
  local line=$1 message=$2 caption=${3:-Aurora Setup}
  wait_until "$E2E_TIMEOUT" wizard_shows "$line" "$caption" ||
    fail "$message: no line '$line' in: $(window_texts TSCRSetup "$caption" | tr '\n' '|')"
}

# Puts FOLDER into the folder box of WIZARD (on its Directory page): clicks
# the box, selects what it holds and types over it; waits until it holds FOLDER.
fill_folder_box() {
  local wizard=$1 folder=$2
  click_folder_box "$wizard"
  press_key "$wizard" ctrl+a
  act_and_wait "the folder box holds $folder" 'wizard_shows "Edit: $folder"' type_text "$wizard" "$folder"
}

# Types FOLDER into the folder box of WIZARD (a wizard on its Directory page),
# presses Install and waits up to SECONDS (default E2E_TIMEOUT) for EFFECT
# (see act_and_wait), printing what it printed.
# Usage: wizard_install_into WIZARD FOLDER EFFECT [SECONDS]
wizard_install_into() {
  fill_folder_box "$1" "$2"
  act_and_wait -t "${4:-$E2E_TIMEOUT}" "Install into $2" "$3" click_next "$1"
}

# An effect: the message box captioned "Screensaver Setup" (the wizard's
# messages about folders and files) is shown; prints its id.
folder_message_shown() { find_window '^Screensaver Setup$'; }

# An effect: a message box with the wizard's caption besides WIZARD is shown
# (the report of a failed installation).
failure_box_shown() { other_windows '^Aurora Setup$' "$1" >/dev/null; }

# Prints what an installation of Aurora into FOLDER (a Linux path) consists
# of, to compare before and after: each file of FOLDER with its checksum,
# the uninstall entry, the settings key and the shortcuts with their targets.
installation_state() {
  local folder=$1 link
  (cd "$folder" && find . -type f -print0 | sort -z | xargs -0r cksum)
  reg_values "$UNINSTALL_KEY" /s || echo "no uninstall entry"
  reg_values "$SETTINGS_KEY" /s || echo "no settings key"
  for link in "$(user_desktop)/Preview Aurora.lnk" "$(user_programs)/Aurora"/*.lnk; do
    echo "$(basename "$link") -> $(lnk_target "$link" || echo missing)"
  done
}

# Runs the uninstaller at the Windows path UNINSTALLER, answers Yes, waits
# for its closing message and closes it; fails unless the run ends with
# exit code 0 and the uninstaller's file is gone.
uninstall_confirmed() {
  local uninstaller=$1 handle question farewell
  handle=$(wine_run_bg "$uninstaller")
  question=$(wait_window '^Aurora Uninstall$')
  farewell=$(act_and_wait "Yes removes the installation" "find_window '^Screensaver Setup$'" \
    press_key "$question" alt+y)
  check_eq 'Aurora has been successfully removed from your computer.' \
    "$(message_box_text 'Screensaver Setup')" "closing message of $uninstaller"
  check_eq 0 "$(wine_wait "$handle")" "$uninstaller exits with 0"
  wait_for_no_file "$(unix_path "$uninstaller")"
  close_message_box "$farewell"
}
