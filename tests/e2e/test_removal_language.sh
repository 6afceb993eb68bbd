#!/bin/bash
# Removal by a user whose UI language differs from the installing user's
# (same code page): installed under a French locale from a package with a
# German main table and a French one, removed quietly under a German
# locale. The uninstaller looks for the names the installation made, so
# every link and the readme go.
source "$(dirname "$0")/lib/begin.sh"
source "$here/lib/code_pages.sh"

log_probe_runs  # elsewhere than beside the screensaver
package=$(pack_probe Aurora-setup.exe --language de,fr)
use_locale fr_FR
check_eq 0 "$(wine_run "$package" -silent)" "silent installation under fr_FR"
folder="$(program_files)/Aurora"
links() { find "$(user_desktop)" "$(user_programs)" -name '*.lnk' 2>/dev/null | sort; }
made_links=$(links)
check_eq 4 "$(grep -c . <<<"$made_links")" \
  "the installation made four links (desktop, preview, readme, uninstall): $made_links"
mapfile -t made_files < <(ls "$folder")
check_eq 3 "${#made_files[@]}" "screensaver, readme and uninstaller: ${made_files[*]}"
uninstaller=$(find "$folder" -name '*.exe')
check '[[ $(basename "$uninstaller") != "deinstallation probe.exe" ]]' \
  "the uninstaller is named in French, not in the German main table"

use_locale de_DE
check_eq 0 "$(wine_run "$(win_path "$uninstaller")" -quiet)" "quiet removal under de_DE"
wait_for_no_file "$uninstaller"
check_eq "" "$(links)" "every link removed"
check_eq "" "$(ls -A "$folder" 2>/dev/null)" "the readme and the screensaver removed"
check '[[ ! -e "$(user_programs)/Aurora" ]]' "program group removed"
check '! reg_key_exists "$UNINSTALL_KEY"' "uninstall entry removed"
