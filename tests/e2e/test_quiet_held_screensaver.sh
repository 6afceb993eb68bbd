#!/bin/bash
# A quiet removal while the installed screensaver is held. A screensaver
# that keeps running from the installed file (the probe with
# PROBE_SAVER_STAY) is ended and the file goes: exit code 0. A file held by
# another program (helpers/hold_file.c), which is never ended, is scheduled
# for deletion at the next restart: exit code 3010, the pending deletion in
# the registry, the entry removed. Where scheduling is refused (the Session
# Manager key denied), nothing is removed and the run ends with 1: the entry
# and the uninstaller stay for another try.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
hold_file=$(build_helper hold_file)
package=$(pack_probe Aurora-setup.exe)
folder="$(program_files)/Aurora"
screensaver_win="$PROGRAM_FILES\\Aurora\\probe.scr"
uninstaller_win="$PROGRAM_FILES\\Aurora\\uninstall probe.exe"
session_manager='System\CurrentControlSet\Control\Session Manager'

# Holds the installed screensaver with hold_file until `release_hold`.
release=$E2E_TEST_DIR/release
hold() {
  local holds=$1  # the how-manieth hold this is
  rm -f "$release"
  hold=$(wine_run_bg "$hold_file" "$screensaver_win" "$(win_path "$release")")
  wait_until "$E2E_TIMEOUT" eval '[[ $(grep -Fxc "holding $screensaver_win" "$E2E_TEST_DIR/wine.log") -ge $holds ]]' ||
    fail "hold_file did not take hold of the screensaver, see $E2E_TEST_DIR/wine.log"
}
release_hold() {
  touch "$release"
  check_eq 0 "$(wine_wait "$hold")" "hold_file ends normally"
}

# The screensaver runs from the installed file until it is ended.
check_eq 0 "$(wine_run "$package" -quiet)" "quiet installation"
export PROBE_SAVER_STAY=1
saver=$(wine_run_bg "$screensaver_win" /s)
unset PROBE_SAVER_STAY
wait_for_file "$E2E_TEST_DIR/probe.log"
check 'wine_running "$saver"' "the screensaver keeps running"
run_log=$E2E_TEST_DIR/removal.log
check_eq 0 "$(wine_run "$uninstaller_win" -quiet -log "$(win_path "$run_log")")" \
  "the quiet removal ends with exit code 0"
wine_wait "$saver" >/dev/null
check '! wine_running "$saver"' "the screensaver was ended"
check '[[ ! -e $folder/probe.scr ]]' "the screensaver file is gone"
check 'grep -q "^process	ended	[0-9]*	.*probe.scr" "$run_log"' "the log names the ended process"
wait_for_no_file "$folder/uninstall probe.exe"
check '! reg_key_exists "$UNINSTALL_KEY"' "the entry is removed"

# Another program holds it: scheduled, 3010.
check_eq 0 "$(wine_run "$package" -quiet)" "second quiet installation"
hold 1
# Wine hands Linux only the low 8 bits of an exit code: the whole one.
exit_code=$(build_helper exit_code)
code=$("$E2E_WINE" "$exit_code" "$uninstaller_win" -quiet </dev/null 2>>"$E2E_TEST_DIR/wine.log" | tr -d '\r')
check_eq 3010 "$code" "a held file: exit code 3010"
check 'wine_running "$hold"' "the other program was not ended"
pending=$(reg_query "HKLM\\$session_manager" PendingFileRenameOperations || true)
check 'grep -Fq "Aurora\\probe.scr" <<<"$pending"' "the deletion is pending at the next restart"
check '! reg_key_exists "$UNINSTALL_KEY"' "the entry is removed once the file is scheduled"
wait_for_no_file "$folder/uninstall probe.exe"
release_hold
"$E2E_WINE" wineboot -r </dev/null >>"$E2E_TEST_DIR/wine.log" 2>&1
check '[[ ! -e $folder/probe.scr ]]' "the restart deleted the screensaver file"

# Scheduling refused: nothing removed, exit code 1.
check_eq 0 "$(wine_run "$package" -quiet)" "third quiet installation"
denied=$("$E2E_WINE" "$DENY_EXE" deny "$session_manager" </dev/null 2>>"$E2E_TEST_DIR/wine.log")
check_eq "" "$denied" "the Session Manager key refuses writes"
hold 2
check_eq 1 "$(wine_run "$uninstaller_win" -quiet)" "scheduling refused: exit code 1"
check 'reg_key_exists "$UNINSTALL_KEY"' "the entry stays"
check '[[ -f $folder/probe.scr && -f "$folder/uninstall probe.exe" ]]' \
  "the screensaver and the uninstaller stay"
check '[[ -e "$(user_desktop)/Preview Aurora.lnk" ]]' "the links stay"
release_hold
