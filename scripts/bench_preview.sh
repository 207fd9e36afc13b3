#!/usr/bin/env bash
# Prints how long the settings window's preview takes from a setting's change to being
# ready again on the shipped data (median, min and max wall time over RUNS changes, and
# the part spent compiling in the scratch folder), and how long opening it takes.
#
#   scripts/bench_preview.sh [RUNS]        (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target bench_preview > /dev/null
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
exec build/tests/preview/bench_preview "${1:-9}" 2> /dev/null
