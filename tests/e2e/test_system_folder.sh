#!/bin/bash
# The screensaver in the system folder: a machine-scope quiet installation
# run by an administrator (Wine's token is elevated) puts the .scr into the
# folder the Screen Saver settings list, System32 for the x86_64 stub and
# SysWOW64 for the i686 stub on the 64-bit (WoW64) prefix, and the
# uninstaller and readme into the installation folder; the entry, the
# remembered name and the links name it there. The quiet removal takes it
# away and clears the user's selection of it. A foreign file of the same
# name already in the system folder survives byte for byte: ours takes a
# numbered name, and its removal leaves the foreign file alone. A signed
# package's uninstaller, marked as one whose screensaver is in the system
# folder, carries the signature saverpack made for exactly those bytes.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
package=$(pack_probe Aurora-setup.exe --screensaver-folder system)
check_eq system "$(package_field "$package" ScreensaverFolder)" "the package asks for the system folder"
if [[ $E2E_ARCH == i686 && -d "$(drive_c)/windows/syswow64" ]]; then
  system_win='C:\windows\syswow64'
else
  system_win='C:\windows\system32'
fi
system_dir=$(unix_path "$system_win")
folder="$(program_files)/Aurora"
folder_win="$PROGRAM_FILES\\Aurora"
desktop_key='HKCU\Control Panel\Desktop'
lower() { tr '[:upper:]' '[:lower:]'; }

install_log=$E2E_TEST_DIR/install.log
check_eq 0 "$(wine_run "$package" -quiet -log "$(win_path "$install_log")")" "quiet installation"
check 'cmp -s "$PROBE_SCR" "$system_dir/probe.scr"' "the screensaver is in $system_win"
check '[[ ! -e "$folder/probe.scr" ]]' "and not in the installation folder"
check '[[ -f "$folder/uninstall probe.exe" && -f "$folder/Aurora Readme.txt" ]]' \
  "uninstaller and readme in the installation folder"
if [[ $system_win == *syswow64 ]]; then
  check '[[ ! -e "$(drive_c)/windows/system32/probe.scr" ]]' "nothing in the 64-bit System32"
fi
expected=$(printf '%s\\probe.scr' "$system_win" | lower)
check_eq "$expected" "$(reg_query "$UNINSTALL_KEY" DisplayIcon | lower)" "DisplayIcon"
check_eq "$expected" "$(reg_query "$SETTINGS_KEY" FileName_ | lower)" "remembered file name"
check_eq "$folder_win" "$(reg_query "$UNINSTALL_KEY" InstallLocation)" "InstallLocation"
check_eq "$expected" "$(lnk_target "$(user_desktop)/Preview Aurora.lnk" | lower)" \
  "the desktop link's target"
check 'grep -qiF "screensaver	system-folder	$system_win\\" "$install_log"' "the log says where it went"

reg_set "$desktop_key" SCRNSAVE.EXE REG_SZ "$system_win\\probe.scr"
check_eq 0 "$(wine_run "$folder_win\\uninstall probe.exe" -quiet)" "quiet removal"
wait_for_no_file "$folder/uninstall probe.exe"
check '[[ ! -e "$system_dir/probe.scr" ]]' "the removal deleted it from $system_win"
check '! reg_query "$desktop_key" SCRNSAVE.EXE >/dev/null' "the selection of it is cleared"

# A foreign probe.scr in the system folder.
printf 'another vendor'"'"'s probe.scr\r\n' >"$system_dir/probe.scr"
foreign_sum=$(sha256sum <"$system_dir/probe.scr")
reg_set "$desktop_key" SCRNSAVE.EXE REG_SZ "$system_win\\probe.scr"
check_eq 0 "$(wine_run "$package" -quiet)" "installation beside a foreign file"
check_eq "$foreign_sum" "$(sha256sum <"$system_dir/probe.scr")" "the foreign file as it was"
check 'cmp -s "$PROBE_SCR" "$system_dir/probe1.scr"' "ours is probe1.scr"
check '[[ -f "$folder/uninstall probe1.exe" ]]' "its uninstaller is named after it"
check_eq "\"$folder_win\\uninstall probe1.exe\"" "$(reg_query "$UNINSTALL_KEY" UninstallString)" \
  "UninstallString"
check_eq 0 "$(wine_run "$folder_win\\uninstall probe1.exe" -quiet)" "quiet removal"
wait_for_no_file "$folder/uninstall probe1.exe"
check '[[ ! -e "$system_dir/probe1.scr" ]]' "ours removed"
check_eq "$foreign_sum" "$(sha256sum <"$system_dir/probe.scr")" "the foreign file still as it was"
check_eq "$system_win\\probe.scr" "$(reg_query "$desktop_key" SCRNSAVE.EXE)" \
  "a selection of the foreign file stays"

# Signed: the store holds a signature for the marked uninstaller too.
rm "$system_dir/probe.scr"
make_signing_keys
signed=$(pack_probe Aurora-signed.exe --screensaver-folder system --sign "$SIGN_COMMAND")
check_eq 0 "$(wine_run "$signed" -quiet)" "signed installation"
check '[[ -f "$system_dir/probe.scr" ]]' "the signed package's screensaver (signed too) is in $system_win"
check 'verifies "$folder/uninstall probe.exe"' "the marked uninstaller verifies"
check_eq 0 "$(wine_run "$folder_win\\uninstall probe.exe" -quiet)" "quiet removal"
wait_for_no_file "$folder/uninstall probe.exe"
check '[[ ! -e "$system_dir/probe.scr" ]]' "removed from $system_win"
