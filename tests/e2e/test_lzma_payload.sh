#!/bin/bash
# A screensaver that LZMA shrinks goes into the package coded, and the stub
# decodes it as it copies: a silent installation writes exactly the
# screensaver's bytes, and one flipped bit in the coded bytes is a damaged
# package (exit code 1, nothing left). (test_preview's and
# test_silent_install's packages are coded too: the probe shrinks.)
source "$(dirname "$0")/lib/begin.sh"

# The probe followed by 3 MiB of text: a program runs the same with data
# after its image, and the text gives the coder something to shrink.
scr=$E2E_TEST_DIR/text/probe.scr
mkdir -p "${scr%/*}"
cp "$PROBE_SCR" "$scr"
for ((i = 0; i < 40000; i++)); do echo "line $i: the aurora drifts over the hills, frame by frame"; done |
  head -c $((3 << 20)) >>"$scr"
package=$E2E_TEST_DIR/Aurora-setup.exe
"$SAVERPACK" build --screensaver-folder installation -o "$package" --stub "$SETUP_EXE" --screensaver "$scr" --title Aurora \
  --uninstall-entry --program-group --desktop-shortcut || fail "saverpack build failed"
check_eq lzma-blocks "$(package_field "$package" PayloadMethod)" "the screensaver is stored LZMA-coded in blocks"
check '(($(package_field "$package" ScreensaverSize) < $(stat -c %s "$scr") / 4))' \
  "the coded screensaver is under a quarter of its size"

check_eq 0 "$(wine_run -t 60 "$package" -silent 'C:\Savers\Aurora')" "silent installation exits with 0"
check 'cmp -s "$scr" "$(drive_c)/Savers/Aurora/probe.scr"' "installed screensaver is byte-identical to the screensaver"
check_eq Aurora "$(reg_query "$UNINSTALL_KEY" DisplayName)" "uninstall entry written"

# A flipped bit halfway through the coded bytes, into a fresh folder of a
# fresh name: the installation ends as damaged and leaves nothing of its own.
damaged=$E2E_TEST_DIR/Damaged-setup.exe
cp "$package" "$damaged"
flip_byte "$damaged" $(($(package_field "$damaged" StubSize) + $(package_field "$damaged" ScreensaverSize) / 2))
after_install=$(snapshot)
check_eq 1 "$(wine_run -t 60 "$damaged" -silent 'C:\Other\Aurora')" "-silent with damaged coded bytes ends with exit code 1"
no_window_appears '.' 0.5
check '[[ ! -e "$(drive_c)/Other" ]]' "no folder made for the damaged package"
check_eq "$after_install" "$(snapshot)" "the damaged package wrote nothing on drive C:"

# Over 16 MiB: several blocks, coded apart and decoded one after another in
# one window, the later ones referring back into the earlier ones.
big=$E2E_TEST_DIR/big/probe.scr
mkdir -p "${big%/*}"
cp "$scr" "$big"
while (($(stat -c %s "$big") < (17 << 20))); do cat "$scr" >>"$big"; done
head -c 1000 /dev/urandom >>"$big"
"$SAVERPACK" build --screensaver-folder installation -o "$E2E_TEST_DIR/Big-setup.exe" --stub "$SETUP_EXE" --screensaver "$big" --title Big ||
  fail "saverpack build of the large screensaver failed"
check_eq lzma-blocks "$(package_field "$E2E_TEST_DIR/Big-setup.exe" PayloadMethod)" "the large screensaver is coded in blocks"
check_eq 0 "$(wine_run -t 120 "$E2E_TEST_DIR/Big-setup.exe" -silent 'C:\Savers\Big')" "silent installation of the large package exits with 0"
check 'cmp -s "$big" "$(drive_c)/Savers/Big/probe.scr"' "the large screensaver installs byte-identical"
