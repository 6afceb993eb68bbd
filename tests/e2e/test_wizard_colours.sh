#!/bin/bash
# The wizard in the user's colours: with "apps use light theme" at 0 it is
# dark (band, pages, texts, edit boxes, buttons and progress bar), measured
# on screenshots of each page: the backgrounds are the dark ones and every
# text stands out of its background by a contrast ratio of at least 4.5.
# With the value at 1, or without it, the wizard is as light as ever (white
# band, light pages). Wine reports high contrast off whatever its settings
# say, so that case is tested on the fake machine only.
# The dark wizard is measured at 96, 144 and 192 DPI; every page is kept as
# a screenshot SCHEME-N-PAGE.png in the test folder. In every scheme the web
# link, reached by Tab, shows the focus rectangle around it.
# Room for the wizard at 192 DPI (1026 x 740).
export E2E_SCREEN=1280x1024x24
source "$(dirname "$0")/lib/begin.sh"

folder="$(program_files)/Aurora"
package=$(pack_probe Aurora.exe --web https://aurora.example/)
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'

# Prints the colour of every pixel of the box X Y WIDTH HEIGHT of screenshot
# FILE as hex RRGGBB, one a line, with how often it occurs, most frequent first.
box_colours() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | sort | uniq -c | sort -rn
}

# The most frequent colour of a box: its background.
background_of() { box_colours "$@" | awk 'NR == 1 {print toupper($2)}'; }

# The contrast ratio, by relative luminance, between the background of a box
# and the pixel in it that stands out most: the body of its text.
text_contrast() {
  box_colours "$@" | python3 -c '
import sys
def lum(hex_colour):
    def channel(v):
        c = v / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)
colours = [line.split()[1] for line in sys.stdin]
back = lum(colours[0])
def ratio(c):
    a, b = sorted((lum(c), back))
    return (b + 0.05) / (a + 0.05)
print("%.2f" % max(ratio(c) for c in colours))'
}

# Checks that the top edge of the link's box (client 8,342 at 96 DPI, its
# first 60 pixels) is plain on the screenshot SHOWN of the Finished page and
# dotted by the focus rectangle on FOCUSED, after Tab.
check_link_focus() {
  local scheme=$1 shown=$2 focused=$3 x y
  x=$((x0 + $(scaled 8) + 1)) y=$((y0 + $(scaled 342)))
  check_eq 1 "$(box_colours "$shown" "$x" "$y" "$(scaled 60)" 1 | wc -l)" \
    "$scheme: the link's top edge is plain without the focus at $dpi DPI"
  check "(( $(box_colours "$focused" "$x" "$y" "$(scaled 60)" 1 | wc -l) > 1 ))" \
    "$scheme: the focus rectangle shows around the link at $dpi DPI"
}

# The screen's DPI of the current run; boxes of the 96-DPI layout scale by it.
dpi=96
# (rounded as the wizard's MulDiv rounds).
scaled() { echo $((($1 * dpi + 48) / 96)); }
# Above 96 DPI Wine keeps the lower part of its caption bar inside the X
# window: the client area begins this many pixels below the window's top.
client_top=0

# Checks, on screenshot SHOT of the wizard at X0,Y0, that the box X Y W H
# (client coordinates of the 96-DPI layout) of WHAT has background BACK and
# text of contrast ratio 4.5 or more against it.
check_dark_text() {
  local shot=$1 x0=$2 y0=$3 what="$4 at $dpi DPI" back=$5 found ratio
  local x y w h
  x=$(scaled "$6") y=$(scaled "$7") w=$(scaled "$8") h=$(scaled "$9")
  found=$(background_of "$shot" $((x0 + x)) $((y0 + y)) "$w" "$h")
  check_eq "$back" "$found" "dark: background of $what"
  ratio=$(text_contrast "$shot" $((x0 + x)) $((y0 + y)) "$w" "$h")
  echo "dark: $what on #$found, text contrast $ratio"
  check "python3 -c 'import sys; sys.exit(not $ratio >= 4.5)'" "dark: text of $what contrasts 4.5:1 or more ($ratio)"
}

# Clicks Next (Install, Finish) of WIZARD at the current DPI.
next_at_dpi() { click_at "$1" "$(scaled 377)" "$((client_top + $(scaled 348)))"; }

# Starts the package with AppsUseLightTheme at VALUE (none: the value
# deleted), walks the wizard to its end, screenshots each page as
# SCHEME-N-PAGE.png and prints "X Y" of the window and the screenshots' paths.
walk_in_colours() {
  local scheme=$1 value=$2 handle wizard x y width height
  if [[ $value == none ]]; then
    "$E2E_WINE" reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1 </dev/null || true
  else
    reg_set "$personalize" AppsUseLightTheme REG_DWORD "$value"
  fi
  rm -rf "$folder"
  handle=$(wine_run_bg "$package")
  wizard=$(wait_window '^Aurora Setup$')
  read -r x y width height <<<"$(window_geometry "$wizard")"
  client_top=$((height - $(scaled 370)))
  echo "$x $((y + client_top))"
  check_eq "$(scaled 513)" "$width" "$scheme: the window's width at $dpi DPI"
  check "((client_top >= 0 && client_top < $(scaled 40)))" "$scheme: the client area's height at $dpi DPI ($height - $client_top)"
  expect_wizard_line 'Static: License Agreement' "$scheme: the wizard opens on the License page"
  screenshot "$scheme-1-license"
  act_and_wait "$scheme: accepting (Alt+A) enables Next" 'wizard_shows "Button: Next >"' \
    press_key "$wizard" alt+a
  act_and_wait "$scheme: Next leads to the Directory page" \
    'wizard_shows "Static: Select Destination Directory"' next_at_dpi "$wizard"
  # The folder box opens with the focus and its text selected; Tab moves on
  # to Browse, and the box shows its own colours again.
  act_and_wait "$scheme: Tab leaves the folder box" \
    "accessible_names 'Aurora Setup' | grep -q ', focused: Browse'" press_key "$wizard" Tab
  screenshot "$scheme-2-directory"
  act_and_wait "$scheme: Install leads to the Readme page" 'wizard_shows "Static: Information"' \
    next_at_dpi "$wizard"
  screenshot "$scheme-3-readme"
  act_and_wait "$scheme: Next leads to the Finished page" 'wizard_shows "Static: Finish"' \
    next_at_dpi "$wizard"
  screenshot "$scheme-4-finished"
  act_and_wait "$scheme: Tab from Finish reaches the link" \
    "accessible_names 'Aurora Setup' | grep -q ', focused: https://aurora.example/'" \
    press_key "$wizard" Tab
  screenshot "$scheme-5-link"
  act_and_wait "$scheme: Finish closes the wizard" "window_hidden $wizard" next_at_dpi "$wizard"
  check_eq 0 "$(wine_wait "$handle")" "$scheme: the run ends with exit code 0"
  check 'cmp -s "$PROBE_SCR" "$folder/probe.scr"' "$scheme: the screensaver is installed"
}

# At 96 DPI, and at 144 and 192 DPI as the user's display setting.
for dpi in 96 144 192; do
  [[ $dpi == 96 ]] || reg_set 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$dpi"
  mapfile -t dark < <(walk_in_colours "dark-$dpi" 0)
  read -r x0 y0 <<<"${dark[0]}"
  # Boxes in client coordinates at 96 DPI (wizard_layout.h); page controls lie
  # at the notebook's 8,72.
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the header band and title' 2B2B2B 18 12 300 19
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the band description' 2B2B2B 40 34 300 28
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the licence page text' 202020 40 80 400 28
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the licence text box' 2B2B2B 44 118 300 40
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the accept radio button' 202020 56 268 200 17
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the link' 202020 8 342 120 14
  check_dark_text "${dark[1]}" "$x0" "$y0" 'the Cancel button' 3A3A3A 428 338 73 21
  check_dark_text "${dark[2]}" "$x0" "$y0" 'the folder box' 191919 44 134 200 17
  check_dark_text "${dark[2]}" "$x0" "$y0" 'the Install button' 3A3A3A 341 338 72 21
  check_dark_text "${dark[3]}" "$x0" "$y0" 'the readme box' 191919 44 104 300 80
  check_link_focus dark "${dark[4]}" "${dark[5]}"
  check_eq 202020 "$(background_of "${dark[1]}" $((x0 + 2)) $((y0 + $(scaled 80))) 4 $(scaled 200))" \
    "dark: the window's face beside the pages at $dpi DPI"
done
dpi=96
reg_set 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 96

for value in 1 none; do
  mapfile -t light < <(walk_in_colours "light-$value" "$value")
  read -r x0 y0 <<<"${light[0]}"
  check_eq FFFFFF "$(background_of "${light[1]}" $((x0 + 18)) $((y0 + 12)) 300 19)" \
    "light ($value): the header band is white"
  check_link_focus "light ($value)" "${light[4]}" "${light[5]}"
  face=$(background_of "${light[1]}" $((x0 + 2)) $((y0 + 80)) 4 200)
  check "[[ $face != 202020 ]] && (( 0x${face:0:2} > 0xC0 ))" "light ($value): the pages are light (#$face)"
done
