#!/bin/bash
# A reinstallation while the installed screensaver is held open by another
# program (helpers/hold_file.c: others may read it, nobody may write or
# delete it). The installer finds at once that the earlier file cannot be
# replaced: under -silent the run ends with exit code 2, in the wizard
# "Unable to copy the files. Access is denied..." sends it back to the
# Directory page. The earlier installation stays whole: every file
# byte-identical, no temporary file left beside them, the uninstall entry,
# the shortcuts and the remembered file name as they were. Once the file is
# let go, the uninstaller still removes everything.
source "$(dirname "$0")/lib/begin.sh"
log_probe_runs  # the probe started by the "install" verb logs outside the folder

hold_file=$(build_helper hold_file)
package=$(pack_probe Aurora-setup.exe)
check_eq 0 "$(wine_run "$package" -silent)" "first installation"
wait_for_file "$E2E_TEST_DIR/probe.log"  # the "install" verb has run the probe
folder="$(program_files)/Aurora"
screensaver_win="$PROGRAM_FILES\\Aurora\\probe.scr"
check '[[ -f $folder/probe.scr ]]' "the first installation wrote probe.scr"

# Everything the first installation left, to compare after the second.
kept=$E2E_TEST_DIR/kept
mkdir "$kept"
cp -a "$folder/." "$kept/"
before=$(installation_state "$folder")

release=$E2E_TEST_DIR/release  # hold_file lets go once it exists
hold=$(wine_run_bg "$hold_file" "$screensaver_win" "$(win_path "$release")")
wait_until "$E2E_TIMEOUT" grep -Fxq "holding $screensaver_win" "$E2E_TEST_DIR/wine.log" ||
  fail "hold_file did not take hold of the screensaver, see $E2E_TEST_DIR/wine.log"
held_at=$(e2e_now_ms)

check_eq 2 "$(wine_run "$package" -silent)" "-silent reinstallation over a held file ends with exit code 2"
no_window_appears '.' 0.5
echo "timing: silent reinstallation done $(e2e_elapsed "$held_at") after the hold began"

handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
act_and_wait "I accept the agreement (Alt+A) enables Next" 'wizard_shows "Button: Next >"' \
  press_key "$wizard" alt+a
act_and_wait "Next leads to the Directory page" 'wizard_shows "Static: Select Destination Directory"' \
  click_next "$wizard"
box=$(act_and_wait "Install over the held file" "find_window '^Screensaver Setup$'" click_next "$wizard")
screenshot access-denied >/dev/null
check_eq 'Unable to copy the files. Access is denied. Please select a different directory.' \
  "$(message_box_text 'Screensaver Setup')" "message for the held file"
close_message_box "$box"
expect_wizard_line "Static: Select Destination Directory" "back on the Directory page after the message"
act_and_wait "Alt+F4 closes the wizard" "window_hidden $wizard" press_key "$wizard" alt+F4
check_eq 0 "$(wine_wait "$handle")" "the wizard's run ends with exit code 0"
echo "timing: both reinstallations done $(e2e_elapsed "$held_at") after the hold began"
check 'wine_running "$hold"' "the file was held through both reinstallations"

check_eq "$before" "$(installation_state "$folder")" "the earlier installation's files and registrations are unchanged"
for file in "$kept"/*; do
  check 'cmp -s "$file" "$folder/$(basename "$file")"' "$(basename "$file") is byte-identical"
done

touch "$release"
check_eq 0 "$(wine_wait "$hold")" "hold_file ends normally"
uninstaller_win=$(reg_query "$UNINSTALL_KEY" UninstallString)
uninstall_confirmed "${uninstaller_win//\"/}"
# The uninstaller keeps the folder itself and the settings key (emptied).
check_eq "" "$(ls -A "$folder")" "the uninstaller removed every file"
check_eq "" "$(reg_values "$SETTINGS_KEY" /s)" "the settings key is empty"
"$E2E_WINE" reg delete "$SETTINGS_KEY" /f >/dev/null 2>&1 </dev/null
check_nothing_installed "after the uninstallation"
