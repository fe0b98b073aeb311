# Shared by the bench scripts (sourced after `set -euo pipefail`): the build check, the run
# directories of the reference molecules, timing one program, and the figures read from the
# listings and from reference.json.

export LC_ALL=C  # awk and printf read and write the listings' numbers with a decimal point
unset CDPATH
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_init [build-dir] [molecule ...]: sets bin, the programs of a built suite (default
# build dir: build), and molecules, folders of tests/data (default: benzene and naphthalene).
bench_init() {
  local build=${1:-$bench_root/build} p
  shift || true
  [ -d "$build" ] || { echo "no build directory $build: build the suite first" >&2; exit 1; }
  bin=$(cd "$build" && pwd)/bin
  for p in morvidel pirnel_mol kiv_mol zolk vastor; do
    [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
  done
  molecules=("$@")
  [ ${#molecules[@]} -gt 0 ] || molecules=(benzene_ccpvdz naphthalene_ccpvdz)
}

# bench_workdir name: sets work, the folder of the run directories. With BENCH_RUNS=dir the
# run directories are dir/<molecule>, kept, and a later call reuses their integrals and SCF;
# otherwise a temporary folder, removed on exit.
bench_workdir() {
  if [ -n "${BENCH_RUNS:-}" ]; then
    mkdir -p "$BENCH_RUNS"
    work=$(cd "$BENCH_RUNS" && pwd)
    keep=1
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    keep=0
    trap 'rm -rf "$work"' EXIT
  fi
}

# make_run molecule: enters the run directory of the molecule and, unless it holds a
# converged SCF already, runs the input generator on its molecule.inp and then the run
# script it writes (integral program, kiv_mol), timed as one step in tesso.output.time.
# Sets data and ref (the molecule's folder and reference.json). Fails if the SCF did not
# converge.
make_run() {
  data=$bench_root/tests/data/$1
  ref=$data/reference.json
  [ -f "$data/molecule.inp" ] || { echo "no molecule $data/molecule.inp" >&2; exit 1; }
  mkdir -p "$work/$1"
  cd "$work/$1"
  if [ -s FILE04 ] && [ -s tesso.output.time ] && grep -qs "SCF CONVERGED" kiv_mol.output; then
    return 0
  fi
  printf '*INP\nTESSO \n*END\n' > INPUT.MRV
  "$bin/morvidel" < "$data/molecule.inp" > morvidel.output
  PATH="$bin:$PATH" measure tesso.output sh script_tesso
  grep -q "SCF CONVERGED" kiv_mol.output && return 0
  echo "$1: the SCF did not converge; see the listing:" >&2
  tail -n 5 kiv_mol.output >&2
  return 1
}

# end_run: leaves the run directory, removing it unless the run directories are kept.
end_run() {
  local run=$PWD
  cd "$work"
  [ "$keep" = 1 ] || rm -rf "$run"
}

# options PROG [line ...]: writes INPUT.PROG with the lines between *PROG and *END; no lines
# remove it (the program's defaults).
options() {
  local file=INPUT.$1
  shift
  if [ $# -eq 0 ]; then rm -f "$file"; else printf '%s\n' "*${file#INPUT.}" "$@" "*END" > "$file"; fi
}

# measure [-i input] listing command ...: runs the command (standard input from input,
# default /dev/null) with its output in listing and errors in listing.err, sampling every
# 0.1 s the size of the run directory. Sets wall (seconds), base and peak (bytes of the run
# directory before and at most while it ran) and wrote (bytes the command and its children
# wrote, listing included), and keeps them in listing.time.
measure() {
  local input=/dev/null listing start pid size
  [ "$1" = -i ] && { input=$2; shift 2; }
  listing=$1
  shift
  base=$(du -sb . | cut -f1)
  peak=$base
  start=$(date +%s.%N)
  # A waiting shell's I/O counts include its finished children: read them when it ends.
  sh -c '"$@"; s=$?; cat /proc/$$/io > "$0"; exit $s' "$listing.io" "$@" \
    < "$input" > "$listing" 2> "$listing.err" &
  pid=$!
  while kill -0 "$pid" 2> /dev/null; do
    size=$(du -sb . 2> /dev/null | cut -f1 || true)
    [ -n "$size" ] && [ "$size" -gt "$peak" ] && peak=$size
    sleep 0.1
  done
  wait "$pid" || { echo "$* ended with status $?; see $PWD/$listing.err" >&2; return 1; }
  wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}')
  size=$(du -sb . | cut -f1)
  [ "$size" -gt "$peak" ] && peak=$size
  wrote=$(awk '/^wchar/ {print $2}' "$listing.io")
  rm -f "$listing.io"
  echo "$wall $base $peak $wrote" > "$listing.time"
}

# measured listing: sets wall, base, peak and wrote as measure kept them for the listing.
measured() { read -r wall base peak wrote < "$1.time"; }

# zolk_measured listing: the transformation, with FILE53 of an earlier run removed first so
# that the peak counts all it writes.
zolk_measured() { rm -f FILE53; measure "$1" "$bin/zolk"; }

# CPU seconds of a listing's " TOTAL CPUTIME:  h hrs  m mins and  s secs" line.
cpu_total() { awk '/TOTAL CPUTIME:/ {print $3 * 3600 + $5 * 60 + $8}' "$1"; }
# The cumulative CPU seconds at the (last) checkpoint line with the given label; 0 if none.
cpu_at() { awk -v l="$2" '$1 ~ /^T+$/ && $2 == l && $3 == "CPU" {v = $4} END {print v + 0}' "$1"; }
# The last number on the first line of a listing that matches the pattern.
value_of() { awk -v p="$2" '$0 ~ p {print $NF; exit}' "$1"; }
# A number of reference.json by key; empty if it has none.
ref_value() { { grep -o "\"$2\": *[-+0-9.eE]*" "$1" || true; } | awk 'NR == 1 {print $2}'; }
# The value stored under key inside the object "set" of "mp3_groups".
ref_group() {
  awk -v set="\"$2\"" -v key="\"$3\"" '/"mp3_groups"/ {g = 1} g && index($0, set) {s = 1}
    s && index($0, key) {gsub(/[",]/, ""); print $2; exit}' "$1"
}
# a / b with two decimals; b - a as seconds.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
mb() { awk -v a="$1" 'BEGIN {printf "%.1f", a / 1e6}'; }

# energy label value reference: one energy beside its reference value (empty: none).
energy() {
  awk -v l="$1" -v v="$2" -v w="$3" 'BEGIN {
    if (w == "") printf "   %-26s %20.12f  (no reference value)\n", l, v
    else printf "   %-26s %20.12f  reference %20.12f  difference %9.2e\n", l, v, w, v - w }'
}
