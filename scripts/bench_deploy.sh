#!/usr/bin/env bash
# Compares "/deploy" with the engine's own deployer, "rime_deployer --build", on the same
# shared data (the program folder's data/), one core, and prints the medians:
#   cold   a first deployment into an empty user folder (everything compiled);
#   warm   the same deployment again (everything up to date);
#   start  the process start of a command mode: an unknown command against
#          rime_deployer without arguments (its usage text).
# Time is wall time and CPU time (user + system; steadier on a busy machine), memory the
# peak resident size.
#
#   scripts/bench_deploy.sh [RUNS]        (default 21)
#   PROGRAM=/other/tovirinput-deployer scripts/bench_deploy.sh   (another build's program)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
program=${PROGRAM:-$PWD/build/program/tovirinput-deployer}
shared=$(dirname "$program")/data
rime_deployer=$(command -v rime_deployer) || { echo "rime_deployer is missing (librime-bin)" >&2; exit 1; }
[ -x "$program" ] || { echo "build the program first (scripts/build.sh)" >&2; exit 1; }
helper=build/tools-bench/run_measured
mkdir -p "$(dirname "$helper")"
if [ ! -x "$helper" ] || [ tools/bench/run_measured.cpp -nt "$helper" ]; then
  g++ -std=c++20 -O2 -o "$helper" tools/bench/run_measured.cpp
fi
one_core=()
if command -v taskset > /dev/null; then one_core=(taskset -c 0); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
ours_user=$XDG_DATA_HOME/TovirInput
rime_user=$work/rime-user

measure() { "${one_core[@]}" "$helper" "$@"; }
declare -A results
record() {  # record KEY LINE
  results[$1]+="$2"$'\n'
}

# Warm the file cache once.
measure "$program" /deploy > /dev/null
measure "$rime_deployer" --build "$rime_user" "$shared" "$rime_user/build" > /dev/null

for i in $(seq "$runs"); do
  rm -rf "$ours_user" "$rime_user"
  record ours_cold "$(measure "$program" /deploy)"
  record rime_cold "$(measure "$rime_deployer" --build "$rime_user" "$shared" "$rime_user/build")"
  record ours_warm "$(measure "$program" /deploy)"
  record rime_warm "$(measure "$rime_deployer" --build "$rime_user" "$shared" "$rime_user/build")"
  record ours_start "$(measure "$program" no-such-command)"
  record rime_start "$(measure "$rime_deployer")"
done

median() {  # median FIELD KEY
  sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<< "${results[$2]}" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
failures() { grep -v '^$' <<< "${results[$1]}" | grep -vc 'exit=0$' || true; }

echo "program:       $program"
echo "rime_deployer: $rime_deployer"
echo "shared data:   $shared"
echo "medians of $runs runs${one_core:+, on one core}"
printf '%-6s %28s %28s %22s\n' "" "wall ms (ours/rime = x)" "cpu ms (ours/rime = x)" "peak MiB (ours/rime)"
for what in cold warm start; do
  ow=$(median wall_ms "ours_$what") rw=$(median wall_ms "rime_$what")
  oc=$(median cpu_ms "ours_$what") rc=$(median cpu_ms "rime_$what")
  om=$(median peak_kb "ours_$what") rm_=$(median peak_kb "rime_$what")
  printf '%-6s %28s %28s %22s\n' "$what" \
    "$(awk -v a="$ow" -v b="$rw" 'BEGIN { printf "%.1f/%.1f = %.2fx", a, b, a / b }')" \
    "$(awk -v a="$oc" -v b="$rc" 'BEGIN { printf "%.1f/%.1f = %.2fx", a, b, a / b }')" \
    "$(awk -v a="$om" -v b="$rm_" 'BEGIN { printf "%.1f/%.1f", a / 1024, b / 1024 }')"
done
for key in ours_cold ours_warm rime_cold rime_warm; do
  n=$(failures "$key")
  [ "$n" = 0 ] || echo "warning: $n runs of $key did not end with 0"
done
