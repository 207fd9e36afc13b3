#!/usr/bin/env bash
# The README's command table is the program's own usage text (what an unknown command
# prints). This script checks that the README shows it as the built program prints it,
# or, with --write, puts it there.
#
#   scripts/readme_usage.sh PROGRAM [--write]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
program=$1
status=0
usage=$("$program" --help 2>&1 > /dev/null) || status=$?
if [ "$status" -ne 246 ]; then
  echo "$program --help ended with $status, not -10 (246)" >&2
  exit 1
fi
begin='<!-- usage: made by scripts/readme_usage.sh from the program -->'
end='<!-- end of usage -->'
grep -qxF -- "$begin" README.md || { echo "README.md has no line: $begin" >&2; exit 1; }
block=$(printf '%s\n\n    %s\n\n%s' "$begin" "$(sed 's/^/    /; s/^    $//' <<< "$usage" | sed '1s/^    //')" "$end")
new=$(awk -v begin="$begin" -v end="$end" -v block="$block" '
  $0 == begin { print block; skip = 1; next }
  skip && $0 == end { skip = 0; next }
  !skip { print }' README.md)
if [ "${2:-}" = "--write" ]; then
  printf '%s\n' "$new" > README.md
  echo "README.md: usage updated"
elif [ "$new" != "$(cat README.md)" ]; then
  echo "README.md's command table differs from the program's usage text; run: scripts/readme_usage.sh $program --write" >&2
  diff <(cat README.md) <(printf '%s\n' "$new") >&2 || true
  exit 1
fi
