#!/bin/bash
# Another program of our title: a photo editor "Aurora", its uninstaller
# and its running program in "Program Files\Aurora Photo", its uninstall
# entry under the title's key. A quiet installation into our own folder, a
# reinstallation without a folder and our quiet removal each leave the
# editor's files, process and entry as they were; our entry goes under
# ScrSetup.Aurora beside it, and our removal takes it away.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
package=$(pack_probe Aurora-setup.exe)
editor="$(program_files)/Aurora Photo"
editor_win="$PROGRAM_FILES\\Aurora Photo"
ours="$(program_files)/Aurora"
ours_win="$PROGRAM_FILES\\Aurora"
own_key="${UNINSTALL_KEY%\\Aurora}\\ScrSetup.Aurora"

mkdir -p "$editor"
cp "$PROBE_SCR" "$editor/aurora.exe"
cp "$PROBE_SCR" "$editor/unins000.exe"
printf 'the editor uninstalls itself\r\n' >"$editor/unins000.dat"
reg_set "$UNINSTALL_KEY" DisplayName REG_SZ Aurora
reg_set "$UNINSTALL_KEY" UninstallString REG_SZ "\"$editor_win\\unins000.exe\""
reg_set "$UNINSTALL_KEY" DisplayIcon REG_SZ "$editor_win\\aurora.exe,0"
reg_set "$UNINSTALL_KEY" InstallLocation REG_SZ "$editor_win"
# The editor runs (the probe, staying until ended, stands in for it).
export PROBE_SAVER_STAY=1
editor_process=$(wine_run_bg "$editor_win\\aurora.exe" /s)
unset PROBE_SAVER_STAY
wait_for_file "$E2E_TEST_DIR/probe.log"
files_before=$(cd "$editor" && sha256sum -- *)
entry_before=$(reg_values "$UNINSTALL_KEY")

editor_intact() {
  check_eq "$files_before" "$(cd "$editor" && sha256sum -- *)" "$1: the editor's files as they were"
  check 'wine_running "$editor_process"' "$1: the editor still runs"
  check_eq "$entry_before" "$(reg_values "$UNINSTALL_KEY")" "$1: the editor's entry as it was"
}

install_log=$E2E_TEST_DIR/install.log
check_eq 0 "$(wine_run "$package" -quiet "$ours_win" -log "$(win_path "$install_log")")" \
  "installation into our own folder"
editor_intact "installed"
check 'cmp -s "$PROBE_SCR" "$ours/probe.scr"' "our screensaver is installed"
check_eq "\"$ours_win\\uninstall probe.exe\"" "$(reg_query "$own_key" UninstallString)" \
  "our entry, under ScrSetup.Aurora, names our uninstaller"
check 'grep -q "^earlier	foreign	.*unins000.exe" "$install_log"' "the log names the editor's uninstaller as foreign"
check 'grep -q "^earlier	beside	HKLM.*	key=ScrSetup.Aurora" "$install_log"' "the log notes the key beside"

check_eq 0 "$(wine_run "$package" -quiet)" "a reinstallation without a folder"
editor_intact "reinstalled"
check_eq "probe.scr uninstall probe.exe" "$(ls "$ours" | grep -v 'Readme' | tr '\n' ' ' | sed 's/ $//')" \
  "one set of files, in our folder"
check_eq "\"$ours_win\\uninstall probe.exe\"" "$(reg_query "$own_key" UninstallString)" \
  "our entry still names our uninstaller"

check_eq 0 "$(wine_run "$ours_win\\uninstall probe.exe" -quiet)" "our quiet removal"
wait_for_no_file "$ours/uninstall probe.exe"
editor_intact "removed"
check '! reg_key_exists "$own_key"' "our entry is gone"
check '[[ ! -e $ours/probe.scr ]]' "our screensaver is gone"
