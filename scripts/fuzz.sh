#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz with libFuzzer for a number of minutes, on one core.
#
#   scripts/fuzz.sh TARGET MINUTES [LIBFUZZER OPTION...]
#   scripts/fuzz.sh --list
#
# Builds build-fuzz/ with clang (ASan + UBSan, -DTOVIR_FUZZ=ON) the first time, starts from
# the target's seed corpus (tests/fuzz/corpus/TARGET) and keeps what it finds in
# build-fuzz/corpus/TARGET; crashing inputs go to build-fuzz/findings/TARGET/. The last
# lines printed are libFuzzer's totals (number of executed units, executions per second).
# A finding that is fixed goes into the seed corpus, where every test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=$(sed -n '/^set(TOVIR_FUZZ_TARGETS/,/)/p' "$root/tests/fuzz/CMakeLists.txt" |
          sed 's/set(TOVIR_FUZZ_TARGETS//; s/)//' | tr -s ' \n' '\n' | sed '/^$/d')
if [ "${1:-}" = "--list" ]; then echo "$targets"; exit 0; fi
[ $# -ge 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
target=$1 minutes=$2
shift 2
grep -qx -- "$target" <<< "$targets" || { echo "unknown target: $target (try --list)" >&2; exit 2; }
case $minutes in ''|*[!0-9]*) echo "minutes must be a whole number" >&2; exit 2 ;; esac

build=$root/build-fuzz
log=$build/fuzz-build.log
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTOVIR_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF > "$log" 2>&1 ||
    { cat "$log"; exit 1; }
fi
cmake --build "$build" -j"${TOVIR_FUZZ_BUILD_JOBS:-2}" --target "fuzz_$target" > "$log" 2>&1 ||
  { tail -50 "$log"; exit 1; }

declare -A dict=([zip_package]=zip [extract]=zip [shared_section]=zip [doc_package]=doc
                 [header]=header [registry]=registry [command_line]=command_line
                 [symbol_catalogue]=json [word_list]=word_list [phrases]=phrases)
options=(-max_total_time=$((minutes * 60)) -timeout=10 -print_final_stats=1
         -artifact_prefix="$build/findings/$target/")
[ -n "${dict[$target]:-}" ] && options+=(-dict="$root/tests/fuzz/dict/${dict[$target]}.dict")
mkdir -p "$build/corpus/$target" "$build/findings/$target"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build/findings/$target"
exec nice -n 10 "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$@" \
  "$build/corpus/$target" "$root/tests/fuzz/corpus/$target"
