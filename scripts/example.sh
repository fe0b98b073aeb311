#!/usr/bin/env bash
# Builds the suite and runs one molecule (default: water in cc-pVDZ) along the suite's
# whole route in run/<name>/: the input generator, the integral program and the SCF
# program (the steps of the run script the generator writes), the integral
# transformation, and the perturbation program with MP3. Shows the SCF iterations, then
# the SCF, MP2, EN2, EN2S and MP3 energies and each program's wall-clock seconds.
# Stops at the first program that fails, with its message and exit status.
# Usage: bash scripts/example.sh [molecule folder]   (any path; the folder holds molecule.inp)

# Started by sh or dash, it would stop at the first line they cannot read: name the shell.
if [ -z "${BASH_VERSION:-}" ]; then
    echo "example.sh: run it with bash: bash scripts/example.sh [molecule folder]" >&2
    exit 1
fi
set -euo pipefail
export LC_ALL=C  # awk and printf read and write the listings' numbers with a decimal point
unset CDPATH

# physical <variable> <folder>: the folder's path with no link in it, its name whole (a
# command substitution would drop a final line break).
physical() {
    local p
    p=$(cd -P -- "$2" && pwd -P && echo .) || return 1
    printf -v "$1" '%s' "${p%$'\n.'}"
}
case ${BASH_SOURCE[0]} in */*) physical root "${BASH_SOURCE[0]%/*}/.." ;; *) physical root .. ;; esac
mol=${1:-$root/examples/water_ccpvdz}
if [ ! -f "$mol/molecule.inp" ]; then
    echo "example.sh: no file $mol/molecule.inp" >&2
    exit 1
fi
physical mol "$mol"
name=${mol##*/}
case $name in
    "")
        echo "example.sh: the molecule's folder is /; copy molecule.inp to a folder of its own" >&2
        exit 1 ;;
    *$'\n'*)
        echo "example.sh: the name of the molecule's folder holds a line break; rename the folder" >&2
        exit 1 ;;
esac
bin="$root/build/bin"
mkdir -p "$root/run"
physical runs "$root/run"
run="$runs/$name"

# One example at a time per run directory: a second one on the same molecule waits. The lock
# file is only read (never emptied, whatever the shell's options), and a link in its place
# is replaced by a file of its own.
lock="$runs/.$name.lock"
if [ -L "$lock" ]; then rm -f -- "$lock"; fi
[ -e "$lock" ] || : >> "$lock"
if [ ! -f "$lock" ]; then
    echo "example.sh: $lock, the example's lock file, is not a file; move it away" >&2
    exit 1
fi
exec 8< "$lock"
if ! flock -n 8; then
    echo "example.sh: waiting for the example running in $run to end"
    flock 8
fi

# The run directory is the example's own, marked so: it removes no folder without the
# mark (an empty one aside) and never the molecule's folder (paths compared with no link in
# them). check_run refuses any other; the earlier run is removed only once the build has
# succeeded, so that a failed build leaves its results.
mark=.made-by-example.sh
check_run() {
    local why=
    case $mol/ in
        "$run"/*)
            echo "example.sh: the molecule's folder $mol would be the example's run directory;" \
                "copy molecule.inp to a folder of another name" >&2
            exit 1 ;;
    esac
    if [ -L "$run" ]; then
        why="is a link, not a folder the example made"
    elif [ ! -e "$run" ]; then
        return 0
    elif [ ! -d "$run" ]; then
        why="is a file, not a folder the example made"
    elif [ ! -r "$run" ] || [ ! -x "$run" ]; then
        why="cannot be read: Permission denied"
    elif [ -f "$run/$mark" ] && [ ! -L "$run/$mark" ]; then
        return 0
    elif [ -n "$(ls -A -- "$run")" ]; then
        why="has no mark of the example: it was made by hand, or by an older version of the example"
    else
        return 0
    fi
    echo "example.sh: $run $why; move it away, or give the molecule a folder of another name" >&2
    exit 1
}
check_run

# The build's output goes to a log, shown only when the build fails, and kept in the run
# directory when it succeeds.
log="$runs/.$name.build.log"
rm -f -- "$log"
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

check_run
# The earlier run goes with its mark last: killed meanwhile, the example leaves a folder that
# the next one still knows as its own (marked, or empty).
remove_run() {
    local entries=() e
    shopt -s dotglob nullglob
    for e in "$run"/*; do
        [ "$e" = "$run/$mark" ] || entries+=("$e")
    done
    shopt -u dotglob nullglob
    rm -rf -- "${entries[@]}" && rm -f -- "$run/$mark" && rmdir -- "$run"
}
if [ -e "$run" ] && ! remove_run; then
    echo "example.sh: the earlier run in $run cannot be removed (above); move it away" >&2
    exit 1
fi
mkdir -- "$run"
: > "$run/$mark"
mv -- "$log" "$run/build.log"

cd -- "$run"
declare -A secs

# step <program> [standard input]: runs one program with its listing in <program>.output;
# a failure ends the example with the program's message and status. The message is kept in
# memory, not on the run's disk: on a full disk it still reaches the user.
step() {
    local prog=$1 input=${2:-/dev/null} rc=0 err t0=${EPOCHREALTIME/,/.} t1
    err=$("$bin/$prog" < "$input" 2>&1 > "$prog.output") || rc=$?
    t1=${EPOCHREALTIME/,/.}
    secs[$prog]=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", b - a}')
    # the message of a failure, or the warnings of a run that went through
    if [ -n "$err" ]; then printf '%s\n' "$err" >&2; fi
    if [ "$rc" -ne 0 ]; then
        echo "example.sh: $prog failed with exit status $rc; its listing is $run/$prog.output" >&2
        exit "$rc"
    fi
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
