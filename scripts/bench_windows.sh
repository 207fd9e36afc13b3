#!/usr/bin/env bash
# Measures, in one run under a private Xvfb display, the time from starting a program to
# its window being mapped and the process's peak memory (VmHWM) once shown, for a minimal
# Qt window, the About dialog ("/about") and the settings window (no arguments, fresh user
# folder). Prints every run and the medians side by side.
#
#   scripts/bench_windows.sh [RUNS]      (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
program=$PWD/build/program/tovirinput-deployer
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)" >&2; exit 1; }
helpers=build/tools-bench
mkdir -p "$helpers"
if [ ! -x "$helpers/window_startup" ] || [ tools/bench/window_startup.cpp -nt "$helpers/window_startup" ]; then
  g++ -std=c++20 -O2 -o "$helpers/window_startup" tools/bench/window_startup.cpp -lX11
fi
if [ ! -x "$helpers/minimal_window" ] || [ tools/bench/minimal_window.cpp -nt "$helpers/minimal_window" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -fPIC -o "$helpers/minimal_window" tools/bench/minimal_window.cpp \
    $(pkg-config --cflags --libs Qt6Widgets)
fi

unset WAYLAND_DISPLAY QT_QPA_PLATFORM
source scripts/xvfb_display.sh
home=$(mktemp -d)
trap 'rm -rf "$home"; kill "$tovir_xvfb_pid" 2> /dev/null || true' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A time_of peak_of
names=(minimal about settings)
command_of() {
  case $1 in
    minimal) echo "$helpers/minimal_window" ;;
    about) echo "$program /about" ;;
    settings) echo "$program" ;;
  esac
}
for name in "${names[@]}"; do
  # shellcheck disable=SC2046
  "$helpers/window_startup" $(command_of "$name") > /dev/null  # warm the file cache
done
for name in "${names[@]}"; do
  times=()
  peaks=()
  for i in $(seq "$runs"); do
    # shellcheck disable=SC2046
    line=$("$helpers/window_startup" $(command_of "$name"))
    echo "$name run $i: $line"
    times+=("$(sed 's/.*shown_ms=\([0-9.]*\).*/\1/' <<< "$line")")
    peaks+=("$(sed 's/.*peak_kb=\([0-9]*\).*/\1/' <<< "$line")")
  done
  time_of[$name]=$(median "${times[@]}")
  peak_of[$name]=$(median "${peaks[@]}")
done
echo
printf '%-10s %14s %16s %12s\n' window "shown (ms)" "peak memory (MB)" "x minimal"
for name in "${names[@]}"; do
  printf '%-10s %14s %16s %12s\n' "$name" "${time_of[$name]}" \
    "$(awk "BEGIN { printf \"%.1f\", ${peak_of[$name]} / 1024 }")" \
    "$(awk "BEGIN { printf \"%.2f\", ${time_of[$name]} / ${time_of[minimal]} }")"
done
