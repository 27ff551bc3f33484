#!/usr/bin/env bash
# Pictures of File → New levelset… and of a level of 100 x 100 cells zoomed in, taken from the
# built editor on a private X display with openbox:
#   docs/make-levelset-size-screenshots.sh [build folder]
# writes docs/new-levelset-dialog.png and docs/zoomed-large-level.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-test}"
dialog_out="$root/docs/new-levelset-dialog.png"
zoomed_out="$root/docs/zoomed-large-level.png"
# shellcheck source=docs/x-session.sh
source "$root/docs/x-session.sh"

# Saves the window with its frame.
shoot() { # window png
  read -r wx wy ww wh < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  IFS=', ' read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //')
  import -window root -crop "$((ww + left + right))x$((wh + top + bottom))+$((wx - left))+$((wy - top))" \
    +repage "$2"
  echo "$2: $((ww + left + right))x$((wh + top + bottom))"
}

folder="$work/program/LevelsInProgress"
mkdir -p "$folder" "$work/program/Levels" "$work/runtime"
chmod 700 "$work/runtime"
# One level of 100 x 100 cells: floors every 12 rows with gaps, ladders between them, donuts,
# goals, opponents and Nubo at the bottom left.
python3 - >"$folder/Gross.LED" <<'PY'
import sys
columns, rows, levels = 100, 100, 1
header = ["", "", "255", "165", "0", "0", "200", "0", "400", "15", "15", str(columns), str(rows),
          "1", "1", str(levels), "1", "10"] + ["TRUE"] * 21 + ["20"] + [str(k) for k in range(1, 13)]
values = ["2016", "1008", "12000", "3008", "1524", "712", "0", "507", "2410", "1000", "1301", "1001"]
lines = header + values * levels + ["Der grosse Turm"]
cells = [[0] * columns for _ in range(rows)]
for floor in range(11, rows, 12):
    for c in range(columns):
        if (c + floor) % 23 not in (0, 1, 2):
            cells[floor][c] = 2 if floor == rows - 1 else 1
    for ladder in range((floor * 7) % 11, columns, 17):
        for r in range(floor - 11, floor):
            cells[r][ladder] = 4
    for c in range(3 + floor % 5, columns - 3, 6):
        if cells[floor - 1][c] == 0:
            cells[floor - 1][c] = 300
    for c in range((floor * 13) % 20 + 10, columns, 31):
        cells[floor - 1][c] = 700
    for c in range(floor % 7, columns, 13):
        cells[floor - 6][c] = 1
        cells[floor - 6][c + 1 if c + 1 < columns else c] = 1
        cells[floor - 7][c] = 301 - 1
cells[rows - 1] = [2] * columns
cells[rows - 2][2] = 1000
cells[rows - 2][97] = 400
for row in cells:
    lines += [str(v) for v in row]
lines.append("102")
sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode())
PY

start_desktop

cp "$build/src/LevelEditor" "$work/program/"
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  "$work/program/LevelEditor" "$folder/Gross.LED" 2>"$work/editor.log" &
pids+=($!)
wait_for xdotool search --onlyvisible --name '^Level-Editor for:'
editor=$(xdotool search --onlyvisible --name '^Level-Editor for:' | head -1)
wait_for xdotool search --onlyvisible --name '^X: '
canvas=$(xdotool search --onlyvisible --name '^X: ' | head -1)
wait_for sh -c "xprop -id $editor _NET_FRAME_EXTENTS | grep -q ="
# Loaded once the canvas window is wider than the default grid's.
wait_for sh -c "xwininfo -id $canvas | awk '/Width:/{exit !(\$2 > 466)}'"

# The dialog, with a large grid chosen.
xdotool windowactivate --sync "$editor"
xdotool key ctrl+n
wait_for xdotool search --onlyvisible --name '^New levelset$'
dialog=$(xdotool search --onlyvisible --name '^New levelset$' | head -1)
wait_for sh -c "xprop -id $dialog _NET_FRAME_EXTENTS | grep -q ="
for value in 100 100 3; do
  xdotool key ctrl+a
  xdotool type --delay 20 "$value"
  xdotool key Tab
done
xdotool mousemove 1279 1023
sleep 0.5
shoot "$dialog" "$dialog_out"
xdotool key Escape

# Zoomed in to 200% about the mouse over the tower's lower part, then scrolled down by the wheel.
read -r cx cy < <(xwininfo -id "$canvas" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
xdotool windowactivate --sync "$canvas"
xdotool mousemove --sync $((cx + 8 + 200)) $((cy + 8 + 500))
xdotool keydown ctrl click 4 keyup ctrl
sleep 0.3
xdotool click 5 click 5
xdotool mousemove --sync $((cx + 8 + 260)) $((cy + 8 + 420))
sleep 0.8
import -window root +repage "$zoomed_out"
echo "$zoomed_out: 1280x1024"
