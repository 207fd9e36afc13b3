#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: a deployment of the shipped default
# data into a fresh user data folder, build/main-job/data/TovirInput.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
# A fresh folder for this run: the user data folder, the registry store and the engine's
# log live under it, so the deployment starts from the shipped data alone and leaves the
# user's own folders alone.
job="$PWD/build/main-job"
rm -rf "$job"
mkdir -p "$job/data" "$job/config" "$job/log"
export XDG_DATA_HOME="$job/data" XDG_CONFIG_HOME="$job/config" TMPDIR="$job/log"
start=$(date +%s.%N)
status=0
build/program/tovirinput-deployer /deploy || status=$?
end=$(date +%s.%N)
compiled="$XDG_DATA_HOME/TovirInput/build"

# What was deployed: each schema of the compiled schema list with its name and dictionary.
# A top-level key of a compiled YAML file: yaml_value FILE SECTION KEY.
yaml_value() {
  awk -v section="$2:" -v key="  $3:" '
    /^[^ ]/ { inside = ($1 == section) }
    inside && index($0, key) == 1 { sub(/^[^:]*: */, ""); gsub(/^"|"$/, ""); print; exit }' "$1"
}
echo
if [ "$status" -ne 0 ]; then
  echo "The deployment failed with exit code $status after $(awk "BEGIN { printf \"%.2f\", $end - $start }") s; the engine's log is in $TMPDIR." >&2
  exit "$status"
fi
echo "Deployed the shipped data in $(awk "BEGIN { printf \"%.2f\", $end - $start }") s."
echo "Schemas:"
for schema in $(sed -n 's/^  - schema: *//p' "$compiled/default.yaml"); do
  schema_file="$compiled/$schema.schema.yaml"
  if [ -f "$schema_file" ]; then
    printf '  %-12s %s (dictionary: %s)\n' "$schema" "$(yaml_value "$schema_file" schema name)" \
      "$(yaml_value "$schema_file" translator dictionary)"
  else
    printf '  %-12s not compiled\n' "$schema"
  fi
done
echo "User data folder: $XDG_DATA_HOME/TovirInput"
echo "Compiled engine data: $compiled ($(ls "$compiled" | wc -l) files, $(du -sh "$compiled" | cut -f1))"
echo "Engine log: $TMPDIR"
