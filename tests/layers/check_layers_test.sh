#!/usr/bin/env bash
# The layer check on small source trees: it passes includes that point down or sideways
# and fails, naming the file and line, includes that point up, into the tests, or from a
# folder without a layer.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME pass|fail EXPECTED_OUTPUT_PART FILE=INCLUDE...
expect() {
  local name=$1 want=$2 part=$3
  shift 3
  local tree=$work/$name
  mkdir -p "$tree"
  for spec in "$@"; do
    local file=${spec%%=*} include=${spec#*=}
    mkdir -p "$tree/$(dirname "$file")"
    printf '// fixture\n#include "%s"\n' "$include" > "$tree/$file"
  done
  local out rc=0
  out=$(bash "$check" "$tree" 2>&1) || rc=$?
  if [[ $want == pass && $rc -ne 0 ]] || [[ $want == fail && $rc -eq 0 ]] ||
     [[ -n $part && $out != *"$part"* ]]; then
    echo "FAILED $name: exit $rc, output: $out"
    failures=$((failures + 1))
  fi
}

expect down pass "" app/main.cpp=deployment/deployer.h deployment/deployer.cpp=base/paths.h
expect same_layer pass "" skins/a.cpp=symbols/b.h config/a.cpp=service_link/c.h
expect system_headers pass "" base/a.cpp=rime_api.h base/b.cpp=ui_about.h
expect build_tree_skipped pass "" build/CMakeCache.txt=x build/gen/a.cpp=app/main.h
expect tests_skipped pass "" tests/base/a_test.cpp=app/dispatch.h
expect up_from_base fail "base/paths.cpp:2: includes \"app/deployer.h\"" \
  base/paths.cpp=app/deployer.h
expect up_from_config fail "config/engine.cpp:2" config/engine.cpp=deployment/deployer.h
expect up_from_toolkit fail "ui_toolkit/dialog.cpp:2" ui_toolkit/dialog.cpp=skins/skin.h
expect into_tests fail "includes the test support" skins/a.cpp=tests/support/test_env.h
expect unknown_folder fail "the folder 'gadgets' has no layer" gadgets/a.cpp=base/paths.h

((failures == 0)) && echo "all layer check cases passed"
exit $((failures > 0))
