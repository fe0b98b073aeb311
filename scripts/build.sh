#!/usr/bin/env bash
# Configures and builds the whole suite in build/ (Release, optimised). One build at a
# time: a build waits for another build, and for scripts running the programs of build/
# (they hold build/.lock shared), to end.
if [ -z "${BASH_VERSION:-}" ]; then
    echo "build.sh: run it with bash: bash scripts/build.sh" >&2
    exit 1
fi
set -euo pipefail
unset CDPATH
cd "$(dirname "$0")/.."
if ! command -v cmake > /dev/null; then
    echo "build.sh: cmake is not installed; run bash scripts/setup.sh first" >&2
    exit 1
fi
mkdir -p build
# The lock file is only read (never emptied, whatever the shell's options), and a link in
# its place is replaced by a file of its own.
if [ -L build/.lock ]; then rm -f build/.lock; fi
[ -e build/.lock ] || : >> build/.lock
if [ ! -f build/.lock ]; then
    echo "build.sh: build/.lock, the build's lock file, is not a file; move it away" >&2
    exit 1
fi
exec 9< build/.lock
if ! flock -n 9; then
    echo "build.sh: waiting for another build, or a run of the programs in build/, to end" >&2
    flock 9
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
