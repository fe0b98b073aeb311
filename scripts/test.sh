#!/usr/bin/env bash
# Builds the suite and runs every test, then the checks of the scripts (tests/scripts); no
# build replaces the programs while the tests run them.
if [ -z "${BASH_VERSION:-}" ]; then
    echo "test.sh: run it with bash: bash scripts/test.sh" >&2
    exit 1
fi
set -euo pipefail
unset CDPATH

# The tests make their folders in TMPDIR (or /tmp): say once when they cannot.
where=${TMPDIR:-/tmp}
if ! probe=$(mktemp -d "$where/suite-tests.XXXXXX" 2>&1); then
    echo "test.sh: the tests cannot make their folders in ${TMPDIR:+TMPDIR=}$where: ${probe##*: }" \
        "(set TMPDIR to a folder you can write${TMPDIR:+, or unset it})" >&2
    exit 1
fi
rmdir -- "$probe"
[ -z "${TMPDIR:-}" ] || TMPDIR=$(cd -- "$TMPDIR" && pwd)

cd "$(dirname "$0")/.."
bash scripts/build.sh
flock -s build/.lock ctest --test-dir build --output-on-failure -j "$(nproc)"
# the checks build and run the example, which takes the build's lock itself
bash tests/scripts/check_scripts.sh
