#!/bin/bash
# A package run the way winget's validation runs it: a standard user (the
# program files folder locked from Linux, the machine's uninstall entry
# denied), nobody at the screen, the manifest's Silent switch and its Log
# switch. No window appears at any moment of the run, the installer's or
# any other program's (the Screen Saver settings, the screensaver itself):
# every top-level window the display maps is watched. The uninstall entry
# is the one the manifest of `saverpack winget` announces (key name,
# DisplayName, DisplayVersion, Publisher), and the log holds the run. The
# quiet removal afterwards shows nothing either.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
become_standard_user
entry_path='Software\Microsoft\Windows\CurrentVersion\Uninstall\Aurora'

package=$(pack_probe Aurora-setup.exe --version 2.4.1 --publisher "Lumivane Studio")
manifests=$E2E_TEST_DIR/manifests
mkdir -p "$manifests"
"$SAVERPACK" winget "$package" --id Lumivane.Aurora --url https://example.org/Aurora-setup.exe \
  -o "$manifests" >/dev/null || fail "saverpack winget failed"
installer_yaml=$manifests/Lumivane.Aurora.installer.yaml
# The manifest's value of KEY (the first one), without its quotes.
manifest() { sed -n "s/^ *-\{0,1\} *$1: *//p" "$installer_yaml" | head -n1 | tr -d "\"'" | tr -d '\\'; }
silent=$(manifest Silent)
log_switch=$(manifest Log)
check_eq "-quiet" "$silent" "the manifest's Silent switch"
check_eq '-log <LOGPATH>' "$log_switch" "the manifest's Log switch"
check_eq 3010 "$(grep -B1 'ReturnResponse: rebootRequiredToFinish' "$installer_yaml" |
  sed -n 's/.*InstallerReturnCode: //p')" "3010 is declared as a restart to finish"

run_log=$E2E_TEST_DIR/install.log
watch_windows_begin
handle=$(wine_run_bg "$package" "$silent" -log "$(win_path "$run_log")")
check_eq 0 "$(wine_wait "$handle")" "the quiet installation ends with exit code 0"
# Anything the run started (a screensaver, the settings) would show by now.
no_window_appears '.' 2
check_eq "" "$(windows_mapped)" "no window was mapped during the run"
check '[[ ! -e $E2E_TEST_DIR/probe.log ]]' "the screensaver was not started"

user_key="HKCU\\$entry_path"
check_eq "$(manifest ProductCode)" "Aurora" "the manifest's ProductCode is the entry's key name"
check_eq "$(manifest DisplayName)" "$(reg_query "$user_key" DisplayName)" "DisplayName"
check_eq "$(manifest DisplayVersion)" "$(reg_query "$user_key" DisplayVersion)" "DisplayVersion"
check_eq "$(manifest Publisher)" "$(reg_query "$user_key" Publisher)" "Publisher"
check_eq "" "$(reg_values "$UNINSTALL_KEY")" "nothing under HKEY_LOCAL_MACHINE"

check '[[ -s $run_log ]]' "the log was written"
check 'head -n1 "$run_log" | grep -q "^start	install	.*	version=2.4.1	mode=quiet	"' \
  "the log starts with the run's start line"
check 'grep -q "^verb	skipped	install	" "$run_log"' "the log notes the verb left out"
check 'grep -q "^registry	written	HKCU\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Aurora	DisplayVersion" "$run_log"' \
  "the log notes the entry's values"
check_eq $'exit\t0\r' "$(tail -n1 "$run_log")" "the log ends with the exit code"

quiet_uninstall=$(reg_query "$user_key" QuietUninstallString)
uninstaller_win=${quiet_uninstall%\" -quiet}
uninstaller_win=${uninstaller_win#\"}
handle=$(wine_run_bg "$uninstaller_win" -quiet -log "$(win_path "$E2E_TEST_DIR/uninstall.log")")
check_eq 0 "$(wine_wait "$handle")" "the quiet removal ends with exit code 0"
wait_for_no_file "$(unix_path "$uninstaller_win")"
no_window_appears '.' 1
check_eq "" "$(windows_mapped)" "no window was mapped during the removal"
check '! reg_key_exists "$user_key"' "the entry is removed"
check_eq $'exit\t0\r' "$(tail -n1 "$E2E_TEST_DIR/uninstall.log")" "the removal's log ends with exit 0"
