#!/usr/bin/env bash
# Checks of the scripts themselves on water: the example under odd locales, folder names,
# links, noclobber, a failed build, a kill and a full disk. Run by scripts/test.sh after the
# tests (and so by CI); it builds through the example, so it runs outside the tests' lock.
set -euo pipefail
unset CDPATH
cd "$(dirname "$0")/../.."

# The scratch folder lies in the checkout (run/ moved into it is a rename, not a copy);
# run/ is put back however the checks end (a kill outright aside).
scratch=$(mktemp -d "$PWD/run-check.XXXXXX")
restore() {
    if [ -L run ] && [ -d "$scratch/runs" ]; then rm run && mv "$scratch/runs" run; fi
    rm -rf "$scratch"
}
trap restore EXIT
trap 'exit 130' INT TERM HUP

# The example reads its numbers alike under a comma-decimal locale (where the machine has
# one) and with CDPATH set, and never removes a molecule in the folder it would run in.
comma=$(locale -a | grep -m1 -i -e '^de_DE\.utf-*8$' || true)
out=$(CDPATH=. LC_ALL=${comma:-C} bash scripts/example.sh)
grep -q '^ MP2 \+-0\.2069392157 \+-76\.2283784576$' <<< "$out" ||
    { echo "check_scripts.sh: the example's table is wrong:" >&2; echo "$out" >&2; exit 1; }
mkdir -p run/ci_own
cp examples/water_ccpvdz/molecule.inp run/ci_own/
if bash scripts/example.sh run/ci_own 2> /dev/null ||
    ! cmp -s examples/water_ccpvdz/molecule.inp run/ci_own/molecule.inp; then
    echo "check_scripts.sh: the example ran in, or removed, the folder of its molecule" >&2
    exit 1
fi
rm -r run/ci_own run/.ci_own.lock

# Reached through links (a linked checkout, a linked run/, a link to the folder), the
# example's own run directory holding the molecule is refused as by its direct path.
mv run "$scratch/runs"
ln -s "$scratch/runs" run
ln -s "$PWD" "$scratch/checkout"
ln -s "$scratch/runs/water_ccpvdz" "$scratch/water_ccpvdz"
cp examples/water_ccpvdz/molecule.inp run/water_ccpvdz/
for path in "$scratch/checkout/run/water_ccpvdz" "$scratch/runs/water_ccpvdz" "$scratch/water_ccpvdz"; do
    if bash scripts/example.sh "$path" 2> /dev/null ||
        ! cmp -s examples/water_ccpvdz/molecule.inp run/water_ccpvdz/molecule.inp; then
        echo "check_scripts.sh: the example ran in, or removed, the folder of its molecule reached as $path" >&2
        exit 1
    fi
done
rm run/water_ccpvdz/molecule.inp run
mv "$scratch/runs" run

# A folder name ending in a line break is refused, not taken for the folder without it.
mkdir "$scratch/water" "$scratch/water"$'\n'
cp examples/water_ccpvdz/molecule.inp "$scratch/water"
cp examples/water_ccpvdz/molecule.inp "$scratch/water"$'\n'
if bash scripts/example.sh "$scratch/water"$'\n' > /dev/null 2>&1; then
    echo "check_scripts.sh: the example ran a folder whose name ends in a line break as another" >&2
    exit 1
fi

# Under an exported noclobber and with links planted as lock files, the build and the
# example run and leave the links' targets as they were; a failed build leaves the earlier
# run.
echo kept > "$scratch/build-target"
echo kept > "$scratch/run-target"
rm -f build/.lock run/.water_ccpvdz.lock
ln -s "$scratch/build-target" build/.lock
ln -s "$scratch/run-target" run/.water_ccpvdz.lock
out=$(bash -c 'set -o noclobber; export SHELLOPTS; bash scripts/example.sh' 2>&1) || true
if ! grep -q '^ MP2 \+-0\.2069392157 ' <<< "$out" ||
    [ "$(cat "$scratch/build-target" "$scratch/run-target")" != $'kept\nkept' ]; then
    echo "check_scripts.sh: the example under noclobber, or with links as lock files, failed or emptied a file:" >&2
    echo "$out" >&2
    exit 1
fi
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 1\n' > "$scratch/bin/cmake"
chmod +x "$scratch/bin/cmake"
if PATH=$scratch/bin:$PATH bash scripts/example.sh > /dev/null 2>&1 ||
    ! grep -q 'MP3 LOC' run/water_ccpvdz/vastor.output; then
    echo "check_scripts.sh: a failed build ran on, or lost the earlier run" >&2
    exit 1
fi
rm -r "$scratch"/*

# Killed while it removes the earlier run, the example leaves a folder that its next run
# takes as its own: here an rm that has removed the first entry of what it was given, in
# name order (a folder's first entry), when the example is killed.
fake=$(mktemp -d)
real_rm=$(command -v rm)
cat > "$fake/rm" <<EOF
#!/usr/bin/env bash
if [ "\$1" = -rf ]; then
    shift
    [ "\$1" != -- ] || shift
    first=\$1
    if [ -d "\$first" ] && [ ! -L "\$first" ]; then first=\$first/\$(LC_ALL=C ls -A -- "\$first" | head -n 1); fi
    "$real_rm" -rf -- "\$first"
    kill -KILL 0
fi
exec "$real_rm" "\$@"
EOF
chmod +x "$fake/rm"
{ PATH=$fake:$PATH setsid -w bash scripts/example.sh > /dev/null 2>&1 || true; } 2> /dev/null
rm -r "$fake"
out=$(bash scripts/example.sh 2>&1) || true
if ! grep -q '^ MP2 \+-0\.2069392157 ' <<< "$out"; then
    echo "check_scripts.sh: the example killed while it removed its earlier run did not recover:" >&2
    echo "$out" >&2
    exit 1
fi

# With run/ on a full disk, a few kB left or none, the example fails naming the reason
# (run/ on a small file system of its own, where this machine can mount one).
if unshare -m true 2> /dev/null; then
    unshare -m bash -c '
        set -euo pipefail
        mount -t tmpfs -o size=4m tmpfs run
        for kb in 0 4 8 12 16 20 24 28 32 36 40; do
            rm -rf run/water_ccpvdz run/.water_ccpvdz.build.log
            dd if=/dev/zero of=run/.filler bs=4k 2> /dev/null || true
            truncate -s -${kb}K run/.filler
            if err=$(bash scripts/example.sh 2>&1 > /dev/null) || ! grep -q "No space left on device" <<< "$err"; then
                echo "check_scripts.sh: with $kb kB left in run/, the example did not fail naming the full disk:" >&2
                echo "$err" >&2
                exit 1
            fi
            rm run/.filler
        done'
else
    echo "check_scripts.sh: no file system can be mounted here; the example on a full disk is not checked" >&2
fi
