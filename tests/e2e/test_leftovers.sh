#!/bin/bash
# Per-user leftovers: a package built with --remove-on-uninstall lists a
# folder under the user's %APPDATA% and a file under %LOCALAPPDATA%
# ("inspect" names both); a quiet removal deletes them for the user who runs
# it, the folder with all it holds, and keeps what lies beside them.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
package=$(pack_probe_bare Aurora-setup.exe --remove-on-uninstall '%APPDATA%\Aurora' \
  --remove-on-uninstall '%localappdata%/Aurora/cache.bin')
report=$("$SAVERPACK" inspect --json "$package") || fail "saverpack inspect failed"
check '[[ $report == *'"'"'"RemoveOnUninstall": ["%APPDATA%\\Aurora", "%LOCALAPPDATA%\\Aurora\\cache.bin"]'"'"'* ]]' \
  "inspect --json lists both leftovers"
check_eq 0 "$(wine_run "$package" -silent)" "silent installation"

roaming="$(user_profile)/AppData/Roaming"
local_data="$(user_profile)/AppData/Local"
mkdir -p "$roaming/Aurora/Themes/Night" "$roaming/Aurora2" "$local_data/Aurora"
echo speed=3 >"$roaming/Aurora/settings.ini"
echo stars >"$roaming/Aurora/Themes/Night/sky.dat"
echo other >"$roaming/Aurora2/settings.ini"
echo cache >"$local_data/Aurora/cache.bin"
echo kept >"$local_data/Aurora/notes.txt"

uninstaller_win="$PROGRAM_FILES\\Aurora\\uninstall probe.exe"
check_eq 0 "$(wine_run "$uninstaller_win" -quiet -log 'C:\leftovers.log')" "quiet removal"
check '[[ ! -e "$roaming/Aurora" ]]' "the %APPDATA% folder is removed with all it held"
check '[[ ! -e "$local_data/Aurora/cache.bin" ]]' "the %LOCALAPPDATA% file is removed"
check '[[ -f "$local_data/Aurora/notes.txt" ]]' "the file beside it stays"
check '[[ -f "$roaming/Aurora2/settings.ini" ]]' "a folder of a like name stays"
log_text=$(tr -d '\r' <"$(drive_c)/leftovers.log")
check '[[ $log_text == *"leftover	removed	%APPDATA%\\Aurora	"* ]]' "the log names the removal"
