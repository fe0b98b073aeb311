#!/usr/bin/env bash
# Configures and builds the whole suite in build/ (Release, optimised) with Ninja, which
# makes again whatever a killed build left unfinished, and writes build/compile_commands.json
# for the editor's tools. One build at a time: a build waits for another build, and for scripts running the programs of build/
# (they hold build/.lock shared), to end.
if [ -z "${BASH_VERSION:-}" ]; then
    echo "build.sh: run it with bash: bash scripts/build.sh" >&2
    exit 1
fi
set -euo pipefail
unset CDPATH
cd "$(dirname "$0")/.."
for tool in cmake ninja; do
    if ! command -v $tool > /dev/null; then
        echo "build.sh: $tool is not installed; run bash scripts/setup.sh first" >&2
        exit 1
    fi
done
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
# A build folder configured with another generator (make, by an older build.sh) is
# configured anew; Ninja then builds everything once.
if [ -f build/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt; then
    rm -rf build/CMakeCache.txt build/CMakeFiles
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# A build killed outright leaves its mark. Ninja makes again every file whose command did not
# finish (an object whose time is not the one in its log of dependencies), save a program or
# library whose earlier copy was removed (by hand, or by a clean) before the killed build
# linked it anew: its log still vouches for that copy. So the build after a killed one first
# removes what that one linked, and links it again.
mark=build/.build-unfinished
if [ -e "$mark" ] || [ -L "$mark" ]; then
    ninja -C build -t targets all | awk -F': ' '$2 ~ /_LINKER__/ {print $1}' |
        while IFS= read -r f; do if [ "build/$f" -nt "$mark" ]; then rm -f -- "build/$f"; fi; done
    rm -f -- "$mark"
fi
: >| "$mark"
status=0
cmake --build build -j "$(nproc)" || status=$?
rm -f -- "$mark"
exit "$status"
