#!/usr/bin/env bash
# Starts a window mode of the built program under a private Xvfb display and saves a PNG of
# its window.
#
#   scripts/screenshot.sh [--scale PERCENT] [--deploy] [--do COMMANDS] OUTPUT.png [PROGRAM ARGUMENTS...]
#
# --scale renders the whole UI at that percentage (Qt's device pixel ratio), the way a
# high-resolution screen shows it. --deploy first deploys the shipped data into the private
# user folder, as the installer does, so that the windows show what it holds. --do runs
# shell COMMANDS once the window is shown and before the picture is taken, as a user would
# act on it (xdotool clicks and types; $wx and $wy hold the window's screen position).
# Examples:
#   scripts/screenshot.sh about.png /about
#   scripts/screenshot.sh --scale 200 about@2x.png /about
#   scripts/screenshot.sh --do 'xdotool mousemove $((wx + 250)) $((wy + 20)) click 1 type alpha' \
#     search.png /symbols
set -euo pipefail
cd "$(dirname "$0")/.."
scale=100
actions=
deploy=
while [ $# -gt 0 ]; do
  case $1 in
    --scale) scale=$2; shift 2 ;;
    --deploy) deploy=1; shift ;;
    --do) actions=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,18p' "$0" >&2; exit 2; }
output=$1
shift
program=build/program/tovirinput-deployer
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)" >&2; exit 1; }

unset WAYLAND_DISPLAY QT_QPA_PLATFORM
source scripts/xvfb_display.sh
export QT_SCALE_FACTOR
QT_SCALE_FACTOR=$(awk "BEGIN { print $scale / 100 }")

# A private home, so the screenshot does not depend on (or touch) the user's settings.
home=$(mktemp -d)
mkdir -m 700 "$home/run"
if [ -n "$deploy" ]; then
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
    "$program" /deploy > "$home/deploy.log" 2>&1 || { cat "$home/deploy.log" >&2; exit 1; }
fi
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
  "$program" "$@" > "$home/out.log" 2>&1 &
pid=$!
cleanup() {
  local status=$?
  { kill $pid && wait $pid; } 2> /dev/null || true
  rm -rf "$home"
  kill "$tovir_xvfb_pid" 2> /dev/null
  exit $status
}
trap cleanup EXIT

# Wait for a mapped window of the program, then for it to settle.
window=
for _ in $(seq 100); do
  window=$(xwininfo -root -children 2> /dev/null |
           awk '/"tovirinput-deployer" "tovirinput-deployer"/ { print $1 }' |
           while read -r id; do
             xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id" && break
           done || true)
  [ -n "$window" ] && break
  kill -0 $pid 2> /dev/null || { cat "$home/out.log" >&2; echo "the program ended" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { cat "$home/out.log" >&2; echo "no window appeared" >&2; exit 1; }
# The pointer waits outside the window, so no control shows its hover look by chance.
xdotool mousemove 0 0 2> /dev/null || true
if [ -n "$actions" ]; then
  sleep 0.5
  read -r wx wy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
  export wx wy
  bash -c "$actions"
fi
sleep 0.7
import -window "${TOVIR_SCREENSHOT_WINDOW:-$window}" "$output"
echo "$output: $(identify -format '%wx%h' "$output") window $window"
