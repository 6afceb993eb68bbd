#!/bin/bash
# winget's upgrade, as a fleet runs it: version 1.0 into a folder of its
# own, then 1.1 with -quiet and no folder: one installation, in the first
# folder, one entry saying 1.1 (and none of the title under the other root). Then 1.2 into a third folder given on the command line: the
# 1.1 files and their folder are gone, the entry names 1.2 there.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
for version in 1.0 1.1 1.2; do
  pack_probe_bare "Aurora-$version.exe" --version "$version" >/dev/null
done
first_win='C:\Savers\Aurora'
first="$(drive_c)/Savers/Aurora"
third_win='C:\Third'
third="$(drive_c)/Third"
# The uninstall entries of the title, in both roots.
listed() {
  local count=0 key
  for key in "$UNINSTALL_KEY" 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Aurora'; do
    if reg_key_exists "$key"; then count=$((count + 1)); fi
  done
  echo "$count"
}

check_eq 0 "$(wine_run "$E2E_TEST_DIR/Aurora-1.0.exe" -quiet "$first_win")" "1.0 into its own folder"
check_eq 0 "$(wine_run "$E2E_TEST_DIR/Aurora-1.1.exe" -quiet -log "$(win_path "$E2E_TEST_DIR/1.1.log")")" \
  "1.1 without a folder"
check_eq "probe.scr uninstall probe.exe" "$(ls "$first" | tr '\n' ' ' | sed 's/ $//')" \
  "one set of files in the first folder"
check 'cmp -s "$PROBE_SCR" "$first/probe.scr"' "the screensaver replaced in place"
check '[[ ! -e "$(program_files)/Aurora" ]]' "nothing in the default folder"
check_eq 1.1 "$(reg_query "$UNINSTALL_KEY" DisplayVersion)" "the entry says 1.1"
check_eq "\"$first_win\\uninstall probe.exe\"" "$(reg_query "$UNINSTALL_KEY" UninstallString)" \
  "the entry names the first folder"
check_eq 1 "$(listed)" "one entry of the title"
check 'grep -q "^earlier	found	C:\\\\Savers\\\\Aurora\\\\	version=1.0" "$E2E_TEST_DIR/1.1.log"' \
  "the log notes the earlier installation"

check_eq 0 "$(wine_run "$E2E_TEST_DIR/Aurora-1.2.exe" -quiet "$third_win")" "1.2 into a third folder"
check '[[ ! -e $first ]]' "the 1.1 files and their folder are gone"
check '[[ -d "$(drive_c)/Savers" ]]' "the folder above them, not the installation's, stays"
check 'cmp -s "$PROBE_SCR" "$third/probe.scr"' "1.2 is installed in the third folder"
check_eq 1.2 "$(reg_query "$UNINSTALL_KEY" DisplayVersion)" "the entry says 1.2"
check_eq "\"$third_win\\uninstall probe.exe\"" "$(reg_query "$UNINSTALL_KEY" UninstallString)" \
  "the entry names the third folder"
check_eq 1 "$(listed)" "still one entry of the title"

# Rolling back to 1.1 is allowed, in place, and logged.
check_eq 0 "$(wine_run "$E2E_TEST_DIR/Aurora-1.1.exe" -quiet -log "$(win_path "$E2E_TEST_DIR/back.log")")" \
  "1.1 over 1.2"
check_eq 1.1 "$(reg_query "$UNINSTALL_KEY" DisplayVersion)" "the entry says 1.1 again"
check 'grep -q "^earlier	older	C:\\\\Third\\\\	version=1.2	installing=1.1" "$E2E_TEST_DIR/back.log"' \
  "the log notes the older version"
