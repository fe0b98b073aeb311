#!/usr/bin/env bash
# Configures and builds the whole suite in build/ (Release, optimised). One build at a
# time: a build waits for another build, and for scripts running the programs of build/
# (they hold build/.lock shared), to end.
set -euo pipefail
unset CDPATH
cd "$(dirname "$0")/.."
mkdir -p build
exec 9> build/.lock
if ! flock -n 9; then
    echo "build.sh: waiting for another build, or a run of the programs in build/, to end" >&2
    flock 9
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
