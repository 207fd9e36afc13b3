#!/usr/bin/env bash
# Measures the symbols window against the About dialog under a private Xvfb display: the
# time from starting the program to its window being mapped, both started alternately, with
# the medians and their ratio; then the catalogue's load time and the search time per
# keystroke over the whole shipped catalogue (bench_symbols_catalogue).
#
#   scripts/bench_symbols.sh [RUNS]      (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
program=$PWD/build/program/tovirinput-deployer
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)" >&2; exit 1; }
helper=build/tools-bench/window_startup
mkdir -p "$(dirname "$helper")"
if [ ! -x "$helper" ] || [ tools/bench/window_startup.cpp -nt "$helper" ]; then
  g++ -std=c++20 -O2 -o "$helper" tools/bench/window_startup.cpp -lX11
fi

(
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  source scripts/xvfb_display.sh
  home=$(mktemp -d)
  trap 'rm -rf "$home"; kill "$tovir_xvfb_pid" 2> /dev/null || true' EXIT
  export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

  shown() { sed 's/.*shown_ms=\([0-9.]*\).*/\1/'; }
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  "$helper" "$program" /symbols > /dev/null  # warm the file cache once
  "$helper" "$program" /about > /dev/null
  about=()
  symbols=()
  for i in $(seq "$runs"); do
    a=$("$helper" "$program" /about | shown)
    s=$("$helper" "$program" /symbols | shown)
    echo "run $i: about ${a} ms, symbols ${s} ms"
    about+=("$a")
    symbols+=("$s")
  done
  ma=$(median "${about[@]}")
  ms=$(median "${symbols[@]}")
  echo "median time to window shown: about ${ma} ms, symbols ${ms} ms, ratio $(awk "BEGIN { printf \"%.2f\", $ms / $ma }")"
)

bench=build/tests/symbols/bench_symbols_catalogue
[ -x "$bench" ] || { echo "build the benchmark first (scripts/build.sh)" >&2; exit 1; }
"$bench" --benchmark_min_time=0.2
