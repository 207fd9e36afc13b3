#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or lies in a folder that
# has no layer yet.
#
#   scripts/check_layers.sh [SOURCE_ROOT]     (default: this repository)
#
# The layers, lowest first. A folder may include headers of its own layer and of the
# layers below it, never of one above. The tests sit on top and may include anything.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers=(
  "platform"
  "base"
  "config service_link"
  "deployment"
  "ui_toolkit resources"
  "diagnostics skins skin dictionaries spelling windows_ime symbols settings_ui preview"
  "app tools"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

bad=0
# Every C++ file of the top-level folders, without the tests and build trees (a folder with
# a CMakeCache.txt).
sources() {
  local dir
  for dir in */; do
    dir=${dir%/}
    [[ $dir == tests || -e $dir/CMakeCache.txt ]] && continue
    find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print
  done | sort
}

while IFS= read -r file; do
  top=${file%%/*}
  if [[ ! -v rank[$top] ]]; then
    echo "$file: the folder '$top' has no layer (add it to scripts/check_layers.sh and the README)"
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    line=${hit%%:*}
    [[ ${hit#*:} =~ \"([^\"]*)\" ]] || continue
    target=${BASH_REMATCH[1]}
    [[ $target == */* ]] || continue
    to=${target%%/*}
    if [[ $to == tests ]]; then
      echo "$file:$line: includes the test support \"$target\""
      bad=1
    elif [[ -v rank[$to] ]] && ((rank[$to] > rank[$top])); then
      echo "$file:$line: includes \"$target\" of the higher layer '${layers[${rank[$to]}]}'"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(sources)
exit $bad
