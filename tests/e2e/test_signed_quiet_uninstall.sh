#!/bin/bash
# A signed installation removed unattended: a package "saverpack build --sign"
# signed installs silently with an uninstaller that verifies against the
# signer's CA; that uninstaller, started as the entry's QuietUninstallString
# says, removes the installation and its own file without a window, ends with
# exit code 0, and leaves a temporary copy waiting for deletion that is a
# byte copy of it and verifies too.
source "$(dirname "$0")/lib/begin.sh"

make_signing_keys

log_probe_runs  # elsewhere than beside the screensaver
package=$(pack_probe Aurora-setup.exe --sign "$SIGN_COMMAND")
check 'verifies "$package"' "the package verifies"
check_eq 0 "$(wine_run "$package" -silent)" "silent installation"
folder="$(program_files)/Aurora"
check 'verifies "$folder/uninstall probe.exe"' "the installed uninstaller verifies"
cp "$folder/uninstall probe.exe" "$E2E_TEST_DIR/installed-uninstaller.exe"
quiet=$(reg_query "$UNINSTALL_KEY" QuietUninstallString)
check_eq "\"$PROGRAM_FILES\\Aurora\\uninstall probe.exe\" -quiet" "$quiet" "QuietUninstallString"

# Started as the entry says; watched for a window until it ends.
handle=$(wine_run_bg "$PROGRAM_FILES\\Aurora\\uninstall probe.exe" -quiet)
quiet_run_over() { ! wine_running "$handle" || find_windows . >/dev/null; }
wait_until "$E2E_TIMEOUT" quiet_run_over || true
check '! find_windows . >/dev/null' "the quiet removal shows no window"
check_eq 0 "$(wine_wait "$handle")" "the quiet uninstaller exits with 0"
wait_for_no_file "$folder/uninstall probe.exe"
check_eq "" "$(ls -A "$folder")" "the installation folder is left empty"
check '! reg_key_exists "$UNINSTALL_KEY"' "its uninstall entry removed"
check '[[ ! -e "$(user_desktop)/Preview Aurora.lnk" && ! -e "$(user_programs)/Aurora" ]]' \
  "its shortcuts removed"

pending=$(reg_query 'HKLM\System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations || true)
copy=$(grep -oi 'C:\\[^?]*vornexuninst[^.]*\.exe' <<<"$pending" | head -n1) ||
  fail "no temporary copy waits for deletion (pending: $pending)"
copy=$(unix_path "$copy")
check 'cmp -s "$copy" "$E2E_TEST_DIR/installed-uninstaller.exe"' "the temporary copy is a byte copy"
check 'verifies "$copy"' "the temporary copy verifies"
