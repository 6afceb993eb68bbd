#!/bin/bash
# A whole installation by the keyboard alone: Alt+A accepts the agreement
# and puts the focus on Next, and Return on the focused Next walks License,
# Directory (Install), Readme and Finished (Finish), the focus staying on
# that button as the pages change and while it is hidden during the copy. Then a second run is
# cancelled by Escape, with nothing installed.
# Every page is kept as a screenshot keys-N-PAGE.png in the test folder.
set -euo pipefail
here=$(dirname "$0")
source "$here/lib/wine.sh"
e2e_begin
source "$here/lib/installer.sh"

folder="$(program_files)/Aurora"
package=$(pack_probe Aurora.exe)

handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
expect_wizard_line 'Static: License Agreement' "the wizard opens on the License page"
screenshot keys-1-license >/dev/null
act_and_wait "Alt+A accepts the agreement and enables Next" 'wizard_shows "Button: Next >"' \
  press_key "$wizard" alt+a
# Accepting puts the focus on Next, which Return presses.
act_and_wait "Return on Next leads to the Directory page" \
  'wizard_shows "Static: Select Destination Directory"' press_key "$wizard" Return
screenshot keys-2-directory >/dev/null
act_and_wait "Return on Install installs and leads to the Readme page" \
  'wizard_shows "Static: Information"' press_key "$wizard" Return
expect_wizard_line 'Button: Next >' "the Readme page offers Next"
screenshot keys-3-readme >/dev/null
act_and_wait "Return on Next leads to the Finished page" 'wizard_shows "Static: Finish"' \
  press_key "$wizard" Return
screenshot keys-4-finished >/dev/null
act_and_wait "Return on Finish closes the wizard" "window_hidden $wizard" press_key "$wizard" Return
check_eq 0 "$(wine_wait "$handle")" "the run ends with exit code 0"
check 'cmp -s "$PROBE_SCR" "$folder/probe.scr"' "the screensaver is installed"
check 'reg_key_exists "$UNINSTALL_KEY"' "the uninstall entry is written"

rm -rf "$folder"
handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
expect_wizard_line 'Static: License Agreement' "again: the wizard opens on the License page"
act_and_wait "Escape closes the wizard" "window_hidden $wizard" press_key "$wizard" Escape
check_eq 0 "$(wine_wait "$handle")" "Escape ends the run with exit code 0"
check '[[ ! -e $folder ]]' "nothing is installed after Escape"
