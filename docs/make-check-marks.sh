#!/usr/bin/env bash
# A 100 x 100 level with one opponent too many, checked in the built editor on a private X
# display with openbox: the picture of the canvas window with the check's marks and the
# editor window's report. docs/make-check-marks.sh [build folder] [png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-test}"
out="${2:-$root/docs/check-marks.png}"
# shellcheck source=docs/x-session.sh
source "$root/docs/x-session.sh"

# The work file: the header of the small test levelset with a grid of 100 x 100 and one
# level, drawn here: a floor, platforms, ladders, the items the rules ask for and 16 opponents.
python3 - "$root/tests/fixtures/small.LED" "$work/crowded.LED" <<'PY'
import sys
header = open(sys.argv[1], 'rb').read().split(b'\r\n')[:52]
header[11], header[12], header[14], header[15] = b'100', b'100', b'1', b'1'
cols = rows = 100
cells = [[0] * cols for _ in range(rows)]
for c in range(cols):
    cells[99][c] = 2                       # a solid floor
for r, c0, c1 in [(80, 5, 30), (70, 35, 60), (60, 62, 90), (45, 10, 40), (30, 50, 85), (18, 20, 45)]:
    for c in range(c0, c1 + 1):
        cells[r][c] = 1                    # weak platforms
for c, r0, r1 in [(31, 80, 98), (61, 60, 98), (47, 30, 69), (8, 45, 79)]:
    for r in range(r0, r1 + 1):
        cells[r][c] = 4                    # ladders
cells[98][3] = 1000                        # Nubo
cells[79][10] = 300; cells[69][40] = 300   # donuts
cells[17][30] = 400                        # a goal
cells[59][70] = 500                        # a phoenix field
for c, r in [(12, 79), (20, 79), (27, 79), (38, 69), (44, 69), (52, 69), (58, 69), (66, 59),
             (74, 59), (82, 59), (88, 59), (15, 44), (25, 44), (35, 44), (55, 29), (75, 29)]:
    cells[r][c] = 700                      # 16 opponents: one too many
lines = header + [b'2016', b'1008', b'12000', b'3008', b'1524', b'712', b'0', b'507',
                  b'2410', b'1000', b'1301', b'1001', b'Crowded']
lines += [str(v).encode() for row in cells for v in row] + [b'102']
open(sys.argv[2], 'wb').write(b''.join(line + b'\r\n' for line in lines))
PY

start_desktop

start_editor "$work/crowded.LED"

# Half size shows the whole level; then "Check this level".
xdotool windowactivate --sync "$canvas" key --clearmodifiers ctrl+minus
sleep 0.5
read -r ex ey ew eh < <(geometry "$editor")
panel_top=$((ey + eh - 161))
xdotool mousemove --sync $((ex + 368 + 80)) $((panel_top + 4 + 11)) click 1
read -r cx cy cw ch < <(geometry "$canvas")
xdotool mousemove --sync $((cx + cw / 2)) $((cy + 4)) # over no cell of the level
xdotool mousemove 1279 1023
sleep 0.5 # the frame after the check
left=$(xprop -id "$editor" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f1)
top=$(xprop -id "$canvas" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3)
x0=$((cx < ex ? cx - left : ex - left)); y0=$((cy - top))
right=$((cx + cw > ex + ew ? cx + cw + left : ex + ew + left))
width=$((right - x0)); height=$((ey + eh + 1 - y0))
import -window root -crop "${width}x${height}+${x0}+${y0}" +repage "$out"
echo "$out: ${width}x${height}"
