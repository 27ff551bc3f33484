# Sourced by the picture scripts of docs/: a scratch folder ($work) removed on exit with every
# process started into $pids, wait_for, and start_desktop, which starts a private X display
# of 1280 x 1024 with openbox and exports its DISPLAY, the pointer in the top left corner.
work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # command... : polls for up to 20 s
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "timed out: $*" >&2
  return 1
}

start_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
  pids+=($!)
  exec 3>&-
  wait_for grep -q . "$work/display"
  export DISPLAY=":$(cat "$work/display")"
  xdotool mousemove 0 0
  openbox --sm-disable 2>"$work/openbox.log" &
  pids+=($!)
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Starts the built editor ($build) from a program folder of its own in $work, with settings of
# its own, opening the files given; waits for both windows and sets $editor and $canvas.
start_editor() {
  mkdir -p "$work/program/LevelsInProgress" "$work/program/Levels" "$work/runtime" "$work/config"
  chmod 700 "$work/runtime"
  cp "$build/src/LevelEditor" "$work/program/"
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    "$work/program/LevelEditor" "$@" 2>"$work/editor.log" &
  pids+=($!)
  wait_for xdotool search --onlyvisible --name '^Level-Editor for:'
  wait_for xdotool search --onlyvisible --name '^X: '
  editor=$(xdotool search --onlyvisible --name '^Level-Editor for:' | head -1)
  canvas=$(xdotool search --onlyvisible --name '^X: ' | head -1)
  wait_for sh -c "xprop -id $editor _NET_FRAME_EXTENTS | grep -q ="
  wait_for sh -c "xprop -id $canvas _NET_FRAME_EXTENTS | grep -q ="
}

geometry() { # window -> "x y width height" of the client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
