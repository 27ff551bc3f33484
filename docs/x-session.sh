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
