#!/usr/bin/env bash
# Measures the start of "/about" under a private Xvfb display: the time from starting the
# program to its window being mapped, the CPU time it used until then (steadier on a busy
# machine; counted in clock ticks, usually 10 ms) and the process's peak memory (VmHWM) once shown.
# Prints every run and the medians.
#
#   scripts/bench_about.sh [RUNS]      (default 11)
#   PROGRAM=/other/tovirinput-deployer scripts/bench_about.sh   (another build's program)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
program=${PROGRAM:-$PWD/build/program/tovirinput-deployer}
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)" >&2; exit 1; }
helper=build/tools-bench/window_startup
mkdir -p "$(dirname "$helper")"
if [ ! -x "$helper" ] || [ tools/bench/window_startup.cpp -nt "$helper" ]; then
  g++ -std=c++20 -O2 -o "$helper" tools/bench/window_startup.cpp -lX11
fi

unset WAYLAND_DISPLAY QT_QPA_PLATFORM
source scripts/xvfb_display.sh
home=$(mktemp -d)
trap 'rm -rf "$home"; kill "$tovir_xvfb_pid" 2> /dev/null || true' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$helper" "$program" /about > /dev/null  # warm the file cache once
times=()
peaks=()
cpus=()
for i in $(seq "$runs"); do
  line=$("$helper" "$program" /about)
  echo "run $i: $line"
  times+=("$(sed 's/.*shown_ms=\([0-9.]*\).*/\1/' <<< "$line")")
  peaks+=("$(sed 's/.*peak_kb=\([0-9]*\).*/\1/' <<< "$line")")
  cpus+=("$(sed 's/.*cpu_ms=\([0-9.]*\).*/\1/' <<< "$line")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median time to window shown: $(median "${times[@]}") ms"
echo "median CPU time until shown: $(median "${cpus[@]}") ms"
echo "median peak memory: $(( $(median "${peaks[@]}") / 1024 )) MiB ($(median "${peaks[@]}") kB)"
