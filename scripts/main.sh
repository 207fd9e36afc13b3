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
build/program/tovirinput-deployer /deploy
echo "Deployed into $XDG_DATA_HOME/TovirInput; compiled engine data: $XDG_DATA_HOME/TovirInput/build"
echo "Engine log: $TMPDIR"
