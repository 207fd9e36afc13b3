#!/usr/bin/env bash
# Checks that every Debian package the build and the tests use is installed by
# scripts/setup.sh: either named in its list or pulled in by a listed package's
# dependencies (apt installs without recommends), or part of the base system.
#
#   scripts/check_packages.sh BUILD_DIR [--without PACKAGE]...
#
# What counts as used, all read from a configured and built tree:
#   - the CMake files the configure step read (CMakeFiles/Makefile.cmake),
#   - the pkg-config files of the modules the configure step asked for,
#   - every header the compiler read (the *.o.d dependency files),
#   - every library and file named by link lines and build rules,
#   - every program the tests and scripts run (names in tests/, scripts/ and cmake/ that
#     resolve to an executable on PATH).
# Each path is mapped to its package through dpkg's file lists. --without drops a package
# from the list, to see what would break without it. Exits 1 and names the missing
# packages (with one path each package provides) when any is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n '2,18p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
without=()
while [ $# -gt 0 ]; do
  case $1 in
    --without) without+=("$2"); shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -f "$build/CMakeCache.txt" ] || { echo "not a configured build folder: $build" >&2; exit 2; }

work=$(mktemp -d)
trap '[ -n "${TOVIR_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# The set-up list, less what --without removes.
bash "$root/scripts/setup.sh" --list | tr ' ' '\n' | sed '/^$/d' > "$work/listed"
for p in "${without[@]}"; do
  grep -vx -- "$p" "$work/listed" > "$work/listed.new" || true
  mv "$work/listed.new" "$work/listed"
done

# What an install of that list brings: the listed packages and, recursively, what they
# depend on (not what they recommend or suggest).
# shellcheck disable=SC2046
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances $(cat "$work/listed") 2> /dev/null |
  awk '/^[^ <]/ { print $1 }' | sort -u > "$work/installed_by_setup"
# The base system: essential and required packages are on every Debian machine.
dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' |
  awk '$2 == "yes" || $3 == "required" { print $1 }' | sort -u > "$work/base"

# Paths the build and tests used.
{
  grep -o '"/usr/[^"]*"' "$build/CMakeFiles/Makefile.cmake" | tr -d '"'
  find "$build" -name '*.o.d' -exec grep -ho '/usr/[^ :\\]*' {} + 2> /dev/null
  find "$build" \( -name link.txt -o -name build.make \) -exec grep -ho '/usr/[^ :;"]*' {} + 2> /dev/null
  for module in $(sed -n 's/^__pkg_config_arguments_[^:]*:INTERNAL=//p' "$build/CMakeCache.txt" |
                  tr ';' '\n' | grep -vE '^(REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH)$' |
                  sort -u); do
    pkg-config --path "$module" 2> /dev/null || true
  done
  # Programs the tests and scripts run: command words of the shell scripts, programs that
  # CMake looks for, and the program names that test code starts (the first argument of
  # an exec call or of RunProgram).
  for word in $( (find "$root/scripts" "$root/tests" -name '*.sh' -exec cat {} + |
                  sed -E 's/(^|[|;&(]|\$\(|\bthen|\bdo|\belse|\bexec|\btime|!)[[:space:]]*/\n/g' |
                  grep -oE '^[A-Za-z][A-Za-z0-9_.+-]*=?' | grep -v '=$'
                  find "$root" -path "$root/build*" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print |
                    xargs grep -hoE 'find_program\([A-Za-z0-9_]+ +(NAMES +)?[A-Za-z][A-Za-z0-9_.+-]*' |
                    awk '{ print $NF }'
                  find "$root/tests" -name '*.cpp' -exec grep -hoE '(exec[lv]p?\(|RunProgram\(\{) *"[A-Za-z][A-Za-z0-9_.+-]*"' {} + |
                    grep -oE '"[^"]*"' | tr -d '"') | sort -u); do
    path=$(command -v -- "$word" 2> /dev/null || true)
    case $path in /usr/*|/bin/*|/sbin/*) echo "$path" ;; esac
  done
} | sed 's|/\./|/|g' | sort -u > "$work/paths"

# Each used file under the name it was used by, its real path and its name without the
# /usr prefix, since dpkg records a file under the name its package ships (a link such as
# /usr/lib/.../libfoo.so.6 or /usr/bin/c++ resolves elsewhere, and some packages still
# ship into /lib or /bin).
xargs -d '\n' -r sh -c 'find -L "$@" -maxdepth 0 ! -type d -print 2> /dev/null || true' sh \
  < "$work/paths" > "$work/files"
xargs -d '\n' -r realpath -e -- < "$work/files" > "$work/real"
paste "$work/files" "$work/real" |
  awk -F'\t' '{ print $1 "\t" $1; if ($2 != $1) print $2 "\t" $1
                 if ($1 ~ /^\/usr\/(lib|bin|sbin)\//) print substr($1, 5) "\t" $1 }' > "$work/lookup"

# Path -> package, from dpkg's file lists.
awk -F'\t' '
  FNR == NR { want[$1] = want[$1] ? want[$1] "\n" $2 : $2; next }
  ($0 in want) {
    pkg = FILENAME; sub(/.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*/, "", pkg)
    n = split(want[$0], used, "\n")
    for (i = 1; i <= n; i++) print pkg "\t" used[i]
  }' "$work/lookup" /var/lib/dpkg/info/*.list | sort -u > "$work/owners"

if [ ! -s "$work/owners" ]; then
  echo "found no package files among what the build used: is $build built?" >&2
  exit 2
fi
missing=$(cut -f1 "$work/owners" | sort -u | comm -23 - "$work/installed_by_setup" | comm -23 - "$work/base")
if [ -n "$missing" ]; then
  echo "Packages the build or the tests use that scripts/setup.sh does not install:"
  for p in $missing; do
    printf '  %s (for example %s)\n' "$p" "$(awk -F'\t' -v p="$p" '$1 == p { print $2; exit }' "$work/owners")"
  done
  echo "missing from scripts/setup.sh: $(echo $missing)"
  exit 1
fi
echo "All $(cut -f1 "$work/owners" | sort -u | wc -l) packages used by the build and the tests are installed by scripts/setup.sh."
