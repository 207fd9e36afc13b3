#!/usr/bin/env bash
# Remakes the built-in skin packages in skin/ with the tool of skin/make_skins.cpp. The
# packages are kept in the repository, so the build only copies them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target tovir_make_skins -j2
build/skin/tovir_make_skins skin
ls -l skin/*.qzs
