#!/usr/bin/env bash
# Builds the suite and runs every test; no build replaces the programs while they run.
set -euo pipefail
unset CDPATH
cd "$(dirname "$0")/.."
bash scripts/build.sh
flock -s build/.lock ctest --test-dir build --output-on-failure -j "$(nproc)"
