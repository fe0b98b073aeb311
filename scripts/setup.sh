#!/usr/bin/env bash
# Installs what the suite needs and a fresh Debian machine lacks: cmake, Ninja, g++,
# GoogleTest and the serial OpenBLAS (through sudo when not run as root).
if [ -z "${BASH_VERSION:-}" ]; then
    echo "setup.sh: run it with bash: bash scripts/setup.sh" >&2
    exit 1
fi
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
compgen -G '/usr/lib/*/openblas-serial/libopenblas.a' >/dev/null || need+=(libopenblas-serial-dev)
[ ${#need[@]} -gt 0 ] || exit 0
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "setup.sh: missing ${need[*]}; installing them needs root: run this script as root (or install sudo)" >&2
        exit 1
    fi
    as_root=(sudo)
fi
# sudo starts apt-get with an environment of its own: the setting goes with the command
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
