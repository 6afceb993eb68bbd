#!/bin/bash
# A package that asks for the system folder, installed where the system
# folder cannot be written (a user-scope installation): the screensaver
# stays in the user's own folder, nothing goes into the system folder, and
# the program group gets the link that selects it again. The link starts the
# installation's uninstaller with -select, shows the screensaver's icon, and
# opened through the shell it reaches the "install" verb on the user's file
# (the probe screensaver, which the verb starts, logs it) and removes
# nothing. The removal takes the link away with the group.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
package=$(pack_probe_bare Aurora-setup.exe --scope user --screensaver-folder system)
check_eq system "$(package_field "$package" ScreensaverFolder)" "the package asks for the system folder"
own_folder="$(user_profile)/AppData/Local/Programs/Aurora"
own_win=$(win_path "$own_folder")
uninstaller_win="$own_win\\uninstall probe.exe"
lower() { tr '[:upper:]' '[:lower:]'; }

install_log=$E2E_TEST_DIR/install.log
check_eq 0 "$(wine_run "$package" -quiet -log "$(win_path "$install_log")")" \
  "quiet user-scope installation"
check 'cmp -s "$PROBE_SCR" "$own_folder/probe.scr"' "the screensaver stays in the user's folder"
for system in system32 syswow64; do
  check '[[ ! -e "$(drive_c)/windows/$system/probe.scr" ]]' "nothing in $system"
done
check 'grep -qF "screensaver	installation-folder	scope=user" "$install_log"' \
  "the log says why it stays there"

link="$(user_programs)/Aurora/Use Aurora as Screen Saver.lnk"
check_link "$link" "$uninstaller_win"
check_eq "-select" "$(lnk_field "$link" 'Command line arguments')" "the link's arguments"
check_eq "$(echo "$own_win\\probe.scr" | lower)" "$(lnk_field "$link" 'Icon location' | lower)" \
  "the link shows the screensaver's icon"

# Opened as the Start menu opens it.
before=$(installation_state "$own_folder")
rm -f "$E2E_TEST_DIR/probe.log"
select_log=$E2E_TEST_DIR/select.log
# What start itself returns differs between the environments: the probe's
# log is what tells.
"$E2E_WINE" start /wait "$(win_path "$link")" >>"$E2E_TEST_DIR/wine.log" 2>&1 </dev/null || true
wait_for_file "$E2E_TEST_DIR/probe.log"
check 'grep -qi "probe.scr" "$E2E_TEST_DIR/probe.log"' "the install verb started the user's screensaver"
# The uninstaller's own run, logged: the verb on the file it proves its own.
check_eq 0 "$(wine_run "$uninstaller_win" -select -log "$(win_path "$select_log")")" \
  "-select ends with exit code 0"
check 'grep -qiF "verb	run	install	$own_win\\probe.scr" "$select_log"' \
  "the uninstaller hands its screensaver to the install verb"
check_eq "$before" "$(installation_state "$own_folder")" "-select removes nothing"

check_eq 0 "$(wine_run "$uninstaller_win" -quiet)" "quiet removal"
wait_for_no_file "$own_folder/uninstall probe.exe"
check '[[ ! -e "$link" ]]' "the removal took the selecting link"
check '[[ ! -e "$(user_programs)/Aurora" ]]' "and the program group"
