# Sourced by scripts that need a private X display: starts Xvfb on the first free display
# number and sets DISPLAY; the server is stopped when the sourcing script exits.
# Usage: [TOVIR_XVFB_SCREEN=WIDTHxHEIGHTxDEPTH] source scripts/xvfb_display.sh
command -v Xvfb > /dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }
tovir_xvfb_screen=${TOVIR_XVFB_SCREEN:-1280x900x24}
for tovir_n in $(seq 90 150); do
  [ -e "/tmp/.X${tovir_n}-lock" ] || [ -e "/tmp/.X11-unix/X${tovir_n}" ] && continue
  Xvfb ":${tovir_n}" -screen 0 "$tovir_xvfb_screen" -nolisten tcp -noreset > /dev/null 2>&1 &
  tovir_xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${tovir_n}" ] && break
    sleep 0.1
  done
  if kill -0 "$tovir_xvfb_pid" 2> /dev/null && [ -e "/tmp/.X11-unix/X${tovir_n}" ]; then
    export DISPLAY=":${tovir_n}"
    trap 'kill "$tovir_xvfb_pid" 2> /dev/null; wait "$tovir_xvfb_pid" 2> /dev/null' EXIT
    break
  fi
done
[ -n "${DISPLAY:-}" ] && [ "${DISPLAY}" = ":${tovir_n}" ] || { echo "cannot start Xvfb" >&2; exit 1; }
