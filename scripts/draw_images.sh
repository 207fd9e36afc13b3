#!/usr/bin/env bash
# Redraws the program's images into resources/images/ (they are committed; run this after
# changing tools/draw_images/main.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/tools-draw-images
cmake -S tools/draw_images -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 > /dev/null
"$build/draw_images" resources/images
echo "images written to resources/images ($(ls resources/images | wc -l) files)"
