#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: a deployment of the shipped default
# data into the user data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/program/tovirinput-deployer /deploy
