#!/bin/bash
# The check block covers the whole package and cannot be cut off, and one
# installation or removal of a title runs at a time:
# - one byte of the stub's code flipped: inspect --verify and the installer
#   refuse the package (exit code 1 silent), nothing is installed;
# - the package cut exactly after its end signature: the record says a
#   check block follows, so it is refused the same way;
# - a second run of the title while another holds its lock (helpers/
#   hold_lock.c stands for the other run): the silent installation waits,
#   then ends with exit code 2 and writes nothing; the removal likewise
#   removes nothing. Once the lock is free both work.
source "$(dirname "$0")/lib/begin.sh"

folder=$(drive_c)/Savers
saver=$(basename "$PROBE_SCR" .scr)
package=$(pack_probe_bare Aurora-setup.exe)
stub_size=$(package_field "$package" StubSize)
package_end=$(package_field "$package" PackageEnd)

# A byte of the stub well past its headers.
flipped=$E2E_TEST_DIR/flipped.exe
cp "$package" "$flipped"
flip_byte "$flipped" $((stub_size / 2))
check '! "$SAVERPACK" inspect --verify "$flipped" >"$E2E_TEST_DIR/flipped.txt" 2>&1' \
  "inspect --verify refuses a package whose stub changed"
check 'grep -q "the CRC-32 of the stub" "$E2E_TEST_DIR/flipped.txt"' "inspect names the stub"
check_eq 1 "$(wine_run "$flipped" -silent 'C:\Savers')" "a changed stub is a damaged package"
check_nothing_installed "changed stub" "$folder"

cut=$E2E_TEST_DIR/cut.exe
head -c "$package_end" "$package" >"$cut"
check '! "$SAVERPACK" inspect "$cut" >/dev/null 2>&1' "inspect exits 1 on a cut package"
check_eq 1 "$(wine_run "$cut" -silent 'C:\Savers')" "a package cut after its end signature is damaged"
check_nothing_installed "cut package" "$folder"

# Another run of the title holds the lock.
hold_lock=$(build_helper hold_lock)
lock='Global\ScrSetup.title.aurora'
release=$E2E_TEST_DIR/release
# Succeeds once hold_lock has taken the lock N times in this test.
lock_taken() { (($(grep -Fxc "holding $lock" "$E2E_TEST_DIR/wine.log") >= $1)); }
hold=$(wine_run_bg "$hold_lock" "$lock" "$(win_path "$release")")
wait_until "$E2E_TIMEOUT" lock_taken 1 || fail "hold_lock did not take the lock, see $E2E_TEST_DIR/wine.log"
start=$(e2e_now_ms)
check_eq 2 "$(wine_run "$package" -silent 'C:\Savers')" "an installation while another runs ends with exit code 2"
echo "timing: the second installation gave up after $(e2e_elapsed "$start")"
check_nothing_installed "installation while another runs" "$folder"
touch "$release"
check_eq 0 "$(wine_wait "$hold")" "hold_lock let go"
rm -f "$release"

check_eq 0 "$(wine_run "$package" -silent 'C:\Savers')" "the installation runs once the lock is free"
check '[[ -f $folder/$saver.scr ]]' "the screensaver is installed"
check '[[ ! -e $folder/${saver}1.scr ]]' "no second copy"
uninstaller=$(reg_query "$UNINSTALL_KEY" UninstallString)
uninstaller=${uninstaller//\"/}

hold=$(wine_run_bg "$hold_lock" "$lock" "$(win_path "$release")")
wait_until "$E2E_TIMEOUT" lock_taken 2 || fail "hold_lock did not take the lock again"
check_eq 2 "$(wine_run "$uninstaller" -quiet)" "a removal while another run holds the lock ends with exit code 2"
check '[[ -f $folder/$saver.scr ]]' "the removal removed nothing"
check 'reg_key_exists "$UNINSTALL_KEY"' "the uninstall entry stays"
touch "$release"
check_eq 0 "$(wine_wait "$hold")" "hold_lock let go again"
check_eq 0 "$(wine_run "$uninstaller" -quiet)" "the removal runs once the lock is free"
wait_for_no_file "$folder/$saver.scr"
