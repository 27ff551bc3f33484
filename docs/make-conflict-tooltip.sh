#!/usr/bin/env bash
# A merge with a conflicting cell, opened in the built editor on a private X display with
# openbox: "Next conflict" (Ctrl+J) goes to it, and the picture shows the canvas window with
# the cell framed and its tooltip naming base, ours and theirs.
#   docs/make-conflict-tooltip.sh [build folder] [png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-test}" && pwd)"
out="${2:-$root/docs/conflict-tooltip.png}"
# shellcheck source=docs/x-session.sh
source "$root/docs/x-session.sh"

# Three versions of a levelset of 24 x 16 cells and 2 levels: base, and two designers' edits
# of level 2. Both put something on the same empty cell (column 15, row 5): the conflict.
levelset() { # base | ours | theirs
  python3 - "$1" <<'PY'
import sys
side = sys.argv[1]
columns, rows, levels = 24, 16, 2
header = ["", "", "255", "165", "0", "0", "200", "0", "400", "15", "15", str(columns), str(rows),
          "1", "1", str(levels), "1", "10"] + ["TRUE"] * 21 + ["20"] + [str(k) for k in range(1, 13)]
values = ["2016", "1008", "12000", "3008", "1524", "712", "0", "507", "2410", "1000", "1301", "1001"]
lines = header + values * levels + ["Waldweg", "Turm"]
for level in (1, 2):
    cells = [[0] * columns for _ in range(rows)]
    cells[rows - 1] = [2] * columns
    for c in range(11, 20):
        cells[6][c] = 1
    for c in range(2, 9):
        cells[10][c] = 1
    for r in range(6, rows - 1):
        cells[r][10] = 4
    cells[rows - 2][2] = 1000
    cells[9][4] = 300
    cells[5][18] = 400
    if level == 2:
        if side == "ours":
            cells[5][15] = 700     # an opponent on the upper platform
            cells[9][6] = 300      # and a donut more below
        if side == "theirs":
            cells[5][15] = 500     # a phoenix there instead
            cells[14][20] = 700    # and an opponent on the floor
    for row in cells:
        lines += [str(v) for v in row]
lines.append("102")
sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode())
PY
}
levelset base >"$work/base.LED"
levelset ours >"$work/levels.LED"
levelset theirs >"$work/theirs.LED"
# As git runs the driver: the result goes to ours, the conflicts beside it.
(cd "$work" && "$build/src/levelset-tool" merge base.LED levels.LED theirs.LED \
  --name levels.LED) >"$work/merge.log" 2>&1 || true
grep -q "column 15, row 5" "$work/levels.LED.conflicts"

start_desktop

start_editor "$work/levels.LED"

# Twice the size, then Next conflict: level 2, the cell in view as the cursor cell.
xdotool windowactivate --sync "$canvas" key --clearmodifiers ctrl+plus
sleep 0.3
xdotool key --clearmodifiers ctrl+j
sleep 0.5
xdotool windowmove --sync "$canvas" 20 40
# The editor window out of the picture, below the canvas window.
editor=$(xdotool search --onlyvisible --name '^Level-Editor for:' | head -1)
xdotool windowmove --sync "$editor" 20 700
sleep 0.3
read -r cx cy cw ch < <(geometry "$canvas")
# The mouse rests on the cell (8 pixels in from the client area, 30 pixels a cell) until the
# tooltip shows.
xdotool mousemove --sync $((cx + 8 + 15 * 30 + 15)) $((cy + 8 + 5 * 30 + 15))
sleep 0.2
xdotool mousemove --sync $((cx + 8 + 15 * 30 + 16)) $((cy + 8 + 5 * 30 + 16))
sleep 2
IFS=', ' read -r left right top bottom < <(xprop -id "$canvas" _NET_FRAME_EXTENTS | sed 's/.*= //')
# The window and, to its right, room for the end of the tooltip.
width=$((cw + left + right + 260)); height=$((ch + top + bottom))
import -window root -crop "${width}x${height}+$((cx - left))+$((cy - top))" +repage "$out"
echo "$out: ${width}x${height}"
