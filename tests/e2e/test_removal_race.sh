#!/bin/bash
# A quiet removal and a quiet reinstallation started at once, several
# times over. Whichever runs first, the title's lock keeps them apart and the
# removal's temporary copy deletes only the uninstaller it was started for:
# each run ends with 0 or 2 (a removal that started as its file was being
# replaced, with 1), and once the copy is done an uninstall entry,
# where there is one, names an uninstaller and a screensaver that are there;
# where there is none, no screensaver is left.
source "$(dirname "$0")/lib/begin.sh"

package=$(pack_probe_bare Aurora-setup.exe)
folder="$(program_files)/Aurora"
folder_win="$PROGRAM_FILES\\Aurora"

# The uninstaller the entry names, as a Linux path; nothing without an entry.
entry_uninstaller() {
  local command
  command=$(reg_query "$UNINSTALL_KEY" UninstallString) || return 0
  command=${command#\"}
  unix_path "${command%\"}"
}

# Whether the removal's copy has settled the old uninstaller: gone, or the
# one the entry names.
settled() {
  local named
  named=$(entry_uninstaller)
  [[ ! -e $1 || $named == "$1" ]]
}

for round in 1 2 3 4; do
  check_eq 0 "$(wine_run "$package" -quiet)" "round $round: installation"
  old="$folder/uninstall probe.exe"
  removal=$(wine_run_bg "$folder_win\\uninstall probe.exe" -quiet)
  reinstallation=$(wine_run_bg "$package" -quiet)
  removal_code=$(wine_wait "$removal")
  reinstallation_code=$(wine_wait "$reinstallation")
  codes="$removal_code $reinstallation_code"
  # The reinstallation moves the old uninstaller aside before its new one
  # takes the name: a removal started in that moment finds no program to
  # start, or no package to read, and ends with 1; what is left must be
  # whole all the same (checked below).
  check '[[ $removal_code == 0 || $removal_code == 1 || $removal_code == 2 ]]' \
    "round $round: the removal ends with 0, 1 or 2 (got $codes)"
  check '[[ $reinstallation_code == 0 || $reinstallation_code == 2 ]]' \
    "round $round: the reinstallation ends with 0 or 2 (got $codes)"
  wait_until "$E2E_TIMEOUT" settled "$old" || fail "round $round: the old uninstaller is never settled"
  sleep 2  # the copy, if it still runs, ends
  named=$(entry_uninstaller)
  if [[ -n $named ]]; then
    check '[[ -f $named ]]' "round $round: the entry's uninstaller is there (codes $codes)"
    screensaver="$(dirname "$named")/$(basename "$named" .exe | sed 's/^uninstall //').scr"
    check 'cmp -s "$PROBE_SCR" "$screensaver"' "round $round: its screensaver is there and whole"
    # The next round starts from this installation: remove it first.
    check_eq 0 "$(wine_run "$(win_path "$named")" -quiet)" "round $round: removal of what is left"
    wait_for_no_file "$named"
  else
    check '[[ -z $(ls "$folder"/*.scr 2>/dev/null) ]]' "round $round: no entry, no screensaver (codes $codes)"
  fi
  rm -rf "$folder"
done
