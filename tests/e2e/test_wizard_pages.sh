#!/bin/bash
# The wizard walked page by page with the mouse and keyboard, in English and
# with the German language table: the licence page keeps Next disabled until
# the agreement is accepted, Next and Back move between License and Directory
# (pre-filled with the default folder), Install leads to the Readme page, then
# the Finished page, and Finish ends the run with exit code 0 and the
# screensaver installed. A package without the folder page goes from License
# to Ready and back, and Cancel ends it with nothing installed.
# Every page is kept as a screenshot LANG-N-PAGE.png in the test folder.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs

folder="$(program_files)/Aurora"

# Texts of one language: the wizard's caption, the page titles and the
# buttons' captions, as window_texts prints them (converted to UTF-8).
declare -A en=(
  [caption]='Aurora Setup' [license]='License Agreement' [directory]='Select Destination Directory'
  [ready]='Ready to Install' [readme]='Information' [finished]='Finish'
  [next]='Next >' [install]='Install' [finish]='Finish' [cancel]='Cancel'
)
declare -A de=(
  [caption]='Aurora Installation' [license]='Lizenzvereinbarung' [directory]='Zielordner auswählen'
  [ready]='Bereit zur Installation' [readme]='Informationen' [finished]='Fertig stellen'
  [next]='Weiter >' [install]='Installieren' [finish]='Fertig stellen' [cancel]='Abbrechen'
)

# The texts of the wizard captioned CAPTION; the tables hold Windows-1252 text.
wizard_texts() { window_texts TSCRSetup "$1" | iconv -f CP1252 -t UTF-8; }
page_shows() { wizard_texts "$1" | grep -Fxq -- "$2"; }
# Waits until the wizard captioned CAPTION shows the line TEXT; fails with MESSAGE.
expect_text() {
  wait_until "$E2E_TIMEOUT" page_shows "$1" "$2" || fail "$3: no line '$2' in: $(wizard_texts "$1" | tr '\n' '|')"
}
# Does ACTION [ARGS...] to the wizard captioned CAPTION and waits until it
# shows the line TEXT; fails with MESSAGE.
act_expect_text() {
  local caption=$1 text=$2 message=$3
  shift 3
  act_and_wait "$message" 'page_shows "$caption" "$text"' "$@"
}

# Walks the full wizard of PACKAGE with the texts of the array named LANG
# (en or de), taking the screenshots LANG-N-PAGE.png.
walk_wizard() {
  local lang=$1 package=$2
  local -n t=$lang
  local start handle wizard width height
  start=$(e2e_now_ms)
  handle=$(wine_run_bg "$package")
  wizard=$(wait_window "^${t[caption]}\$")
  read -r _ _ width height <<<"$(window_geometry "$wizard")"
  check_eq 513x370 "${width}x$height" "$lang: size of the wizard's window"

  expect_text "${t[caption]}" "Static: ${t[license]}" "$lang: the wizard opens on the License page"
  expect_text "${t[caption]}" "Button (disabled): ${t[next]}" "$lang: Next is disabled before accepting"
  screenshot "$lang-1-license" >/dev/null
  # A click on the disabled Next does nothing. The window takes its input in
  # order, so once Alt+A has enabled Next the click before it was handled too.
  click_next "$wizard"
  act_expect_text "${t[caption]}" "Button: ${t[next]}" "$lang: accepting (Alt+A) enables Next" \
    press_key "$wizard" alt+a
  expect_text "${t[caption]}" "Static: ${t[license]}" "$lang: a click on the disabled Next stays on License"
  screenshot "$lang-2-license-accepted" >/dev/null

  act_expect_text "${t[caption]}" "Static: ${t[directory]}" "$lang: Next leads to the Directory page" \
    click_next "$wizard"
  expect_text "${t[caption]}" "Edit: $PROGRAM_FILES\\Aurora\\" "$lang: the folder box holds the default folder"
  expect_text "${t[caption]}" "Button: ${t[install]}" "$lang: the Directory page offers Install"
  screenshot "$lang-3-directory" >/dev/null

  act_expect_text "${t[caption]}" "Static: ${t[license]}" "$lang: Back returns to the License page" \
    click_back "$wizard"
  expect_text "${t[caption]}" "Button: ${t[next]}" "$lang: the accepted agreement keeps Next enabled"
  screenshot "$lang-4-license-again" >/dev/null

  act_expect_text "${t[caption]}" "Static: ${t[directory]}" "$lang: Next leads to the Directory page again" \
    click_next "$wizard"
  expect_text "${t[caption]}" "Button: ${t[install]}" "$lang: Install can be clicked"
  act_expect_text "${t[caption]}" "Static: ${t[readme]}" "$lang: after installing the Readme page shows" \
    click_next "$wizard"  # Install
  expect_text "${t[caption]}" "Button: ${t[next]}" "$lang: the Readme page offers Next"
  expect_text "${t[caption]}" "Button (disabled): ${t[cancel]}" "$lang: Cancel is disabled after installing"
  screenshot "$lang-5-readme" >/dev/null

  act_expect_text "${t[caption]}" "Static: ${t[finished]}" "$lang: Next leads to the Finished page" \
    click_next "$wizard"
  expect_text "${t[caption]}" "Button: ${t[finish]}" "$lang: the Finished page offers Finish"
  screenshot "$lang-6-finished" >/dev/null

  act_and_wait "$lang: Finish closes the wizard" "window_hidden $wizard" click_next "$wizard"
  check_eq 0 "$(wine_wait "$handle")" "$lang: the wizard's run ends with exit code 0"
  check 'cmp -s "$PROBE_SCR" "$folder/probe.scr"' "$lang: the screensaver is installed"
  echo "timing: $lang wizard $(e2e_elapsed "$start")"
}

# Without the folder page: License, Ready, back to License, Cancel. Runs
# first, on the untouched prefix, so "nothing installed" means nothing at all.
start=$(e2e_now_ms)
package=$(pack_probe Aurora-nofolder.exe --skip-folder-page)
before=$(snapshot)
handle=$(wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
expect_text 'Aurora Setup' 'Static: License Agreement' "skip: the wizard opens on the License page"
act_expect_text 'Aurora Setup' 'Button: Next >' "skip: accepting enables Next" press_key "$wizard" alt+a
act_expect_text 'Aurora Setup' 'Static: Ready to Install' "skip: Next leads to the Ready page" \
  click_next "$wizard"
expect_text 'Aurora Setup' 'Button: Install' "skip: the Ready page offers Install"
check '! wizard_texts "Aurora Setup" | grep -q "^Edit: "' "skip: the Ready page has no folder box"
screenshot skip-1-ready >/dev/null
act_expect_text 'Aurora Setup' 'Static: License Agreement' "skip: Back returns to the License page" \
  click_back "$wizard"
screenshot skip-2-license >/dev/null
act_and_wait "skip: Cancel closes the wizard" "window_hidden $wizard" click_cancel "$wizard"
check_eq 0 "$(wine_wait "$handle")" "skip: Cancel ends the run with exit code 0"
no_window_appears '.' 0.5
check_eq "$before" "$(snapshot)" "skip: no file or folder was written on drive C:"
check '! reg_key_exists "$UNINSTALL_KEY"' "skip: no uninstall entry"
check '! reg_key_exists "$SETTINGS_KEY"' "skip: no settings key"
echo "timing: wizard without folder page $(e2e_elapsed "$start")"

walk_wizard en "$(pack_probe Aurora-en.exe)"
# The German run installs again into the same folder; start it from an empty one.
rm -rf "$folder"
# The example table is already in 1252: stored as it is.
walk_wizard de "$(pack_probe Aurora-de.exe --language "$EXAMPLES_DIR/german.lng" --codepage none)"
