#!/bin/bash
# A whole installation by the keyboard alone, and what a screen reader is
# told of each control. The wizard opens with the focus on the licence;
# Shift+Tab reaches the web link, the last stop (named by its address), and
# Tab comes back to the licence. Tab
# reaches the checked "I do not accept", Up accepts (focus on Next), Return
# on Next leads to the Directory page with the focus in the folder box, its
# text selected: a typed folder replaces it. Alt+B goes back, Alt+N forward
# again, and Return in the folder box presses the default button, Install.
# On the Readme page Return in the readme presses Next, on the Finished page
# Return presses Finish. A second run is cancelled by Escape, with nothing
# installed. The names come through the accessibility interface (oleacc)
# on each page: buttons and radio buttons by their words, without the
# mnemonic's mark, the progress bar by its step, the pictures without one.
# Every page is kept as a screenshot keys-N-PAGE.png in the test folder.
source "$(dirname "$0")/lib/begin.sh"

package=$(pack_probe Aurora.exe --web https://aurora.example/)
folder_win='C:\Keyboard Aurora'
folder=$(unix_path "$folder_win")

# What a screen reader is told of the wizard's controls ("Class, role[,
# states]: name"), kept in names-PAGE.txt.
names() { accessible_names 'Aurora Setup' | tr -d '\r' | tee "$E2E_TEST_DIR/names-$1.txt"; }
# Succeeds when the control a screen reader is told of by NAME has the focus.
focused_on() { accessible_names 'Aurora Setup' | tr -d '\r' | grep -Fq -- ", focused: $1"; }
expect_focus() {
  wait_until "$E2E_TIMEOUT" focused_on "$1" ||
    fail "$2: the focus is not on '$1': $(accessible_names 'Aurora Setup' | tr '\r\n' ' |')"
}
# Succeeds when names-PAGE.txt holds LINE, a line without the role, which
# differs between versions of the interface ("Edit, focused: NAME",
# "Button: NAME").
named() {
  sed 's/^\([^,]*\), [a-z ]*\([,:]\)/\1\2/' "$E2E_TEST_DIR/names-$1.txt" | grep -Fxq -- "$2"
}
has_name() {
  named "$1" "$2" || fail "$3: no line '$2' in: $(tr '\n' '|' <"$E2E_TEST_DIR/names-$1.txt")"
}

handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
expect_wizard_line 'Static: License Agreement' "the wizard opens on the License page"
screenshot keys-1-license >/dev/null
names license >/dev/null
license_text='Please read the following License Agreement. You must accept the terms of this agreement before continuing with the installation.'
has_name license "Edit, focused: $license_text" "the licence has the focus, named by its label"
has_name license "Button: I accept the agreement" "a radio button is named by its words, without the mark"
has_name license "msctls_progress32: Installing" "the progress bar is named by its step"
act_and_wait "Shift+Tab from the licence reaches the link, the last stop" \
  "focused_on 'https://aurora.example/'" press_key "$wizard" shift+Tab
screenshot keys-1-link >/dev/null
names link >/dev/null
has_name link "Static, focused: https://aurora.example/" "the link is named by its address"
act_and_wait "Tab from the link wraps to the licence" "focused_on '$license_text'" \
  press_key "$wizard" Tab
act_and_wait "Tab from the licence reaches the checked radio button" \
  "focused_on 'I do not accept the agreement'" press_key "$wizard" Tab
act_and_wait "Up accepts the agreement and enables Next" 'wizard_shows "Button: Next >"' \
  press_key "$wizard" Up
expect_focus 'Next >' "accepting puts the focus on Next"
act_and_wait "Return on Next leads to the Directory page" \
  'wizard_shows "Static: Select Destination Directory"' press_key "$wizard" Return
screenshot keys-2-directory >/dev/null
names directory >/dev/null
has_name directory "Edit, focused: Select the folder where you would like the Screen Saver to be installed, then click Install." \
  "the folder box has the focus, named by its label"
has_name directory "Button: < Back" "Back is named by its words"
has_name directory "Button: Browse..." "Browse is named by its words"
check_eq $'Static\nStatic' "$(grep -v ', invisible' "$E2E_TEST_DIR/names-directory.txt" | grep ': (none)$' | cut -d, -f1)" \
  "only the two pictures go without a name, as decoration"
act_and_wait "a folder typed into the box replaces the selected one" \
  "wizard_shows 'Edit: $folder_win'" type_text "$wizard" "$folder_win"
act_and_wait "Alt+B goes back to the License page" 'wizard_shows "Static: License Agreement"' \
  press_key "$wizard" alt+b
act_and_wait "Alt+N goes on to the Directory page" \
  'wizard_shows "Static: Select Destination Directory"' press_key "$wizard" alt+n
check 'wizard_shows "Edit: $folder_win"' "the typed folder is kept"
act_and_wait "Return in the folder box installs and leads to the Readme page" \
  'wizard_shows "Static: Information"' press_key "$wizard" Return
screenshot keys-3-readme >/dev/null
names readme >/dev/null
has_name readme "Edit, focused: When you are ready, click Next." "the readme has the focus, named by its label"
act_and_wait "Return in the readme leads to the Finished page" 'wizard_shows "Static: Finish"' \
  press_key "$wizard" Return
screenshot keys-4-finished >/dev/null
names finished >/dev/null
has_name finished "Button, focused: Finish" "Finish has the focus"
act_and_wait "Return on Finish closes the wizard" "window_hidden $wizard" press_key "$wizard" Return
check_eq 0 "$(wine_wait "$handle")" "the run ends with exit code 0"
check 'cmp -s "$PROBE_SCR" "$folder/probe.scr"' "the screensaver is installed in the typed folder"
check 'reg_key_exists "$UNINSTALL_KEY"' "the uninstall entry is written"

rm -rf "$folder"
handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
expect_wizard_line 'Static: License Agreement' "again: the wizard opens on the License page"
act_and_wait "Escape closes the wizard" "window_hidden $wizard" press_key "$wizard" Escape
check_eq 0 "$(wine_wait "$handle")" "Escape ends the run with exit code 0"
check '[[ ! -e $folder ]]' "nothing is installed after Escape"
