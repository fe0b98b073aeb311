#!/usr/bin/env bash
# Builds the suite and runs one molecule (default: water in cc-pVDZ) along the suite's
# whole route in run/<name>/: the input generator, the integral program and the SCF
# program (the steps of the run script the generator writes), the integral
# transformation, and the perturbation program with MP3. Shows the SCF iterations, then
# the SCF, MP2, EN2, EN2S and MP3 energies and each program's wall-clock seconds.
# Stops at the first program that fails, with its message and exit status.
# Usage: bash scripts/example.sh [molecule folder]   (any path; the folder holds molecule.inp)
set -euo pipefail
export LC_ALL=C  # awk and printf read and write the listings' numbers with a decimal point
unset CDPATH
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
mol=${1:-$root/examples/water_ccpvdz}
case $mol in /*) ;; *) mol=$caller/$mol ;; esac
if [ ! -f "$mol/molecule.inp" ]; then
    echo "example.sh: no file $mol/molecule.inp" >&2
    exit 1
fi
mol=$(cd "$mol" && pwd)
name=$(basename "$mol")
bin="$root/build/bin"
run="$root/run/$name"
mkdir -p "$root/run"

# One example at a time per run directory: a second one on the same molecule waits.
exec 8> "$root/run/.$name.lock"
if ! flock -n 8; then
    echo "example.sh: waiting for the example running in $run to end"
    flock 8
fi

# The run directory is the example's own, marked so: it removes no folder without the
# mark (an empty one aside) and never the molecule's folder.
mark=.made-by-example.sh
case $mol/ in
    "$run"/*)
        echo "example.sh: the molecule's folder $mol would be the example's run directory;" \
            "copy molecule.inp to a folder of another name" >&2
        exit 1 ;;
esac
if [ -f "$run/$mark" ]; then
    rm -rf "$run"
fi
rmdir "$run" 2> /dev/null || true
if [ -e "$run" ] || [ -L "$run" ]; then
    echo "example.sh: $run holds files the example did not make; move it away, or give" \
        "the molecule a folder of another name" >&2
    exit 1
fi
mkdir "$run"
: > "$run/$mark"

# The build's output goes to a log, shown only when the build fails.
log="$run/build.log"
echo "building the suite (log: $log)"
[ ! -e "$root/build/.lock" ] || flock -n "$root/build/.lock" true ||
    echo "example.sh: waiting for another build, or a run of the programs in build/, to end"
if ! bash "$root/scripts/build.sh" > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "example.sh: the build failed; the whole log is $log" >&2
    exit 1
fi
# No build replaces the programs while the example runs them.
exec 9< "$root/build/.lock"
flock -s 9

cd "$run"
declare -A secs

# step <program> [standard input]: runs one program with its listing in <program>.output;
# a failure ends the example with the program's message and status.
step() {
    local prog=$1 input=${2:-/dev/null} rc=0 t0=${EPOCHREALTIME/,/.} t1
    "$bin/$prog" < "$input" > "$prog.output" 2> "$prog.err" || rc=$?
    t1=${EPOCHREALTIME/,/.}
    secs[$prog]=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", b - a}')
    if [ "$rc" -ne 0 ]; then
        cat "$prog.err" >&2
        echo "example.sh: $prog failed with exit status $rc; its listing is $run/$prog.output" >&2
        exit "$rc"
    fi
    # warnings of a run that went through
    if [ -s "$prog.err" ]; then cat "$prog.err" >&2; fi
    rm -f "$prog.err"
}

"$bin/dubra_1"
printf '*INP\nTESSO \n*END\n' > INPUT.MRV
step morvidel "$mol/molecule.inp"
echo "morvidel wrote: $(ls | grep -v -e '\.output$' -e '^INPUT\.MRV$' -e '^build\.log$' | tr '\n' ' ')"
step pirnel
step kiv_mol
echo
grep -E '^ (ITER |SCF CONVERGED)' kiv_mol.output
printf '*ZOL\n*END\n' > INPUT.ZOL
step zolk
printf '*VAS\nMP3   \n*END\n' > INPUT.VAS
step vastor

# The correlation energies, and the totals with the SCF energy.
awk '/^ TOTAL ENERGY / && !scf {scf = $3}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY \(MP2 LOC\.\)/ {mp2 = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY +\(EN2 Loc\.\)/ {en2 = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY +\(S-A EN2 loc\.\)/ {en2s = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY \(MP3 LOC\.\)/ {e3 = $NF}
     END {
       printf "\n %-28s %18s %18s\n", "energies (hartree)", "correlation", "total"
       printf " %-28s %18s %18.10f\n", "SCF", "", scf
       printf " %-28s %18.10f %18.10f\n", "MP2", mp2, scf + mp2
       printf " %-28s %18.10f %18.10f\n", "EN2 (Epstein-Nesbet)", en2, scf + en2
       printf " %-28s %18.10f %18.10f\n", "EN2S (spin-adapted EN2)", en2s, scf + en2s
       printf " %-28s %18.10f\n", "third order (MP3 - MP2)", e3
       printf " %-28s %18.10f %18.10f\n", "MP3", mp2 + e3, scf + mp2 + e3
     }' kiv_mol.output vastor.output
echo
printf ' %-28s %18s\n' "program" "seconds (wall)"
for prog in morvidel pirnel kiv_mol zolk vastor; do
    printf ' %-28s %18s\n' "$prog" "${secs[$prog]}"
done
echo
echo "All files of the run are in $run"
