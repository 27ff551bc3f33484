#!/usr/bin/env bash
# Paints a small level in the built editor on a private X display with openbox and saves a
# picture of both windows, title bars included: docs/make-screenshot.sh [build folder] [png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-test}"
out="${2:-$root/docs/screenshot.png}"
# shellcheck source=docs/x-session.sh
source "$root/docs/x-session.sh"

start_desktop

start_editor

read -r cx cy _ _ < <(geometry "$canvas")
read -r ex ey ew eh < <(geometry "$editor")
panel_top=$((ey + eh - 161))

pick() { # row (0 background, 1 foreground), slot
  xdotool mousemove --sync $((ex + 192 + 24 * $2 + 7)) $((panel_top + ($1 ? 34 : 8) + 7)) click 1
}
cell() { echo $((cx + 8 + 15 * $1 + 7)) $((cy + 8 + 15 * $2 + 7)); }
# stroke column row column row: a straight line of cells
stroke() {
  local c=$1 r=$2
  xdotool mousemove --sync $(cell "$c" "$r") mousedown 1
  while ((c != $3 || r != $4)); do
    ((c += ($3 > c) - ($3 < c), r += ($4 > r) - ($4 < r)))
    xdotool mousemove --sync $(cell "$c" "$r")
  done
  xdotool mouseup 1
}
dot() { stroke "$1" "$2" "$1" "$2"; }

pick 0 1; stroke 0 23 29 23          # solid floor
pick 0 0; stroke 3 15 12 15; stroke 16 10 26 10
pick 0 2; stroke 13 15 13 22; stroke 27 10 27 22
pick 0 3; stroke 2 5 9 5
pick 1 0; for c in 4 6 8 10; do dot "$c" 14; done; for c in 18 20 22; do dot "$c" 9; done
pick 1 1; dot 25 9
pick 1 2; dot 8 22
pick 1 3; dot 11 14
pick 1 4; dot 9 14; dot 20 22
pick 1 5; dot 2 22
pick 1 3
xdotool mousemove --sync $((ex + 192 + 80)) $((panel_top + 133 + 10)) click 1 type "First steps"
xdotool mousemove --sync $((ex + 368 + 80)) $((panel_top + 4 + 11)) click 1
xdotool mousemove 1279 1023
wait_for sh -c "xprop -id $canvas _NET_WM_NAME | grep -q 'Donuts: 7'"
sleep 0.3 # one more frame after the last title
read -r fx fy < <(xwininfo -id "$canvas" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
left=$(xprop -id "$editor" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f1)
top=$(xprop -id "$canvas" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3)
x0=$((ex - left)); y0=$((fy - top))
width=$((ew + 2 * left)); height=$((ey + eh + 1 - y0))
import -window root -crop "${width}x${height}+${x0}+${y0}" +repage "$out"
echo "$out: ${width}x${height}"
