#!/usr/bin/env bash
# Opens File → Earlier work… in the built editor on a private X display with openbox, over a
# work folder holding a kept copy of every kind, and saves a picture of the window:
#   docs/make-earlier-work-screenshot.sh [build folder] [png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-test}"
out="${2:-$root/docs/earlier-work.png}"
# shellcheck source=docs/x-session.sh
source "$root/docs/x-session.sh"

# The copies: levelsets drawn with the tool's fixture, and the lines each kind of copy ends
# with, as the editor writes them.
folder="$work/program/LevelsInProgress"
mkdir -p "$folder" "$work/program/Levels" "$work/runtime"
chmod 700 "$work/runtime"
# A levelset of 16 x 10 cells and 2 levels: a floor, platforms, a ladder and donuts; variant
# moves the upper platform and takes donuts away, so that the copies differ.
levelset() { # variant
  python3 - "$1" <<'PY'
import sys
variant = int(sys.argv[1])
columns, rows, levels = 16, 10, 2
header = ["", "", "255", "165", "0", "0", "200", "0", "400", "15", "15", str(columns), str(rows),
          "1", "1", str(levels), "1", "10"] + ["TRUE"] * 21 + ["20"] + [str(k) for k in range(1, 13)]
values = ["2016", "1008", "12000", "3008", "1524", "712", "0", "507", "2410", "1000", "1301", "1001"]
lines = header + values * levels + ["Waldweg", "Bergpfad"]
for level in range(levels):
    cells = [[0] * columns for _ in range(rows)]
    cells[rows - 1] = [2] * columns
    top = 3 + variant
    for c in range(3 + variant, 10 + variant):
        cells[top][c] = 1
    for r in range(top, rows - 1):
        cells[r][12] = 4
    for c in range(4 + variant, 9 + variant - variant // 2, 2):
        cells[top - 1][c] = 300
    cells[rows - 2][2] = 1000
    cells[rows - 2][14] = 400
    cells[rows - 2][8] = 700
    cells[1][1 + level] = 500
    for row in cells:
        lines += [str(v) for v in row]
lines.append("102")
sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode())
PY
}
copy() { # name reason work-file level changed variant
  { levelset "$6"; printf '[recovery]\r\n%s\r\n%s\r\nkept: %s\r\nchanged: %s\r\n' "$3" "$4" "$2" "$5"; } \
    >"$folder/$1"
}
copy LASTWORK.LED quit /home/anna/Levels/Waldwelt.LED 1 2026-12-14T19:52:10Z 0
copy REPLACED-20261214-194627.LED replaced /home/anna/Levels/Bergwelt.LED 2 2026-12-14T18:46:27Z 2
copy LASTWORK-20261214-173002.LED quit /home/anna/Levels/Waldwelt.LED 1 2026-12-14T16:30:02Z 1
copy RECOVER-20261213-221505.LED declined "" 2 2026-12-13T21:15:05Z 3

start_desktop

cp "$build/src/LevelEditor" "$work/program/"
# The copies' names give their work time in Central European time, as an editor there names
# them; the window shows the same times.
TZ=Europe/Berlin QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  "$work/program/LevelEditor" 2>"$work/editor.log" &
pids+=($!)
wait_for xdotool search --onlyvisible --name '^Level-Editor for:'
editor=$(xdotool search --onlyvisible --name '^Level-Editor for:' | head -1)
wait_for sh -c "xprop -id $editor _NET_FRAME_EXTENTS | grep -q ="
read -r ex ey < <(xwininfo -id "$editor" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')

# File, then up from the bottom: Quit, Earlier work….
xdotool mousemove --sync $((ex + 15)) $((ey + 10)) click 1
sleep 0.3
xdotool key Up Up Return
wait_for xdotool search --onlyvisible --name '^Earlier work$'
window=$(xdotool search --onlyvisible --name '^Earlier work$' | head -1)
wait_for sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ="
# Room for every column: the picture shows the window, not where it opened.
xdotool windowsize --sync "$window" 1180 470
xdotool windowmove --sync "$window" 40 300
xdotool mousemove 1279 1023
sleep 0.5
read -r wx wy ww wh < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
IFS=', ' read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
import -window root -crop "$((ww + left + right))x$((wh + top + bottom))+$((wx - left))+$((wy - top))" \
  +repage "$out"
echo "$out: $((ww + left + right))x$((wh + top + bottom))"
