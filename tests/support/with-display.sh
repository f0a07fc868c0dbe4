#!/usr/bin/env bash
# Runs a command on a private X display with a window manager, so that window states (maximised,
# full screen, frame, focus) exist: Xvfb on a display number it picks itself, openbox on it, then
# the command with DISPLAY set. Both end with the command; its exit code is passed on.
#   with-display.sh <command> [arguments...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: with-display.sh <command> [arguments...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qf-display.XXXXXX")
xvfb_pid='' wm_pid=''
cleanup() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $wm_pid $xvfb_pid; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_for <what> <command...>: up to 20 s for a condition that a starting server meets soon.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "with-display.sh: $what did not start" >&2
  cat "$work"/*.log >&2 2>/dev/null || true
  exit 1
}

# -displayfd: Xvfb takes the first free display number and writes it once it is ready, so runs
# side by side never race for a number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for Xvfb test -s "$work/display"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
wait_for Xvfb xdpyinfo

mkdir -p "$work/wm-home"
HOME="$work/wm-home" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for openbox sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

set +e
"$@"
code=$?
set -e
exit "$code"
