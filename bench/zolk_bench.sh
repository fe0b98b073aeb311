#!/usr/bin/env bash
# The transformation on the larger reference molecules: in a temporary run directory the
# input generator, the integral program and kiv_mol, then zolk on the direct path
# (keyword DIRECT) or, with --default, on the default disk-sorted path.
# Prints per molecule: wall and CPU seconds of the integral program and of zolk, zolk's
# time as a multiple of the integral program's, the peak of what zolk adds to the run
# directory (scratch files and FILE53, sampled every 0.1 s), the size of FILE04 and
# FILE53, and the energy check (recalculated minus read energies).
#
# Usage: bash bench/zolk_bench.sh [--default] [--thre1 n] [build-dir] [molecule ...]
#   --default  no DIRECT: the disk-sorted path
#   --thre1 n  input threshold 10^-n on FILE04 (default: the program's 10^-10)
#   build-dir  a configured and built suite (default: build)
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
direct=1
thre1=""
while [ $# -gt 0 ]; do
  case "$1" in
    --default) direct=0; shift ;;
    --thre1) thre1=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:-$root/build}" && pwd)
shift || true
molecules=("$@")
[ ${#molecules[@]} -gt 0 ] || molecules=(benzene_ccpvdz naphthalene_ccpvdz)
bin=$build/bin
for p in morvidel pirnel_mol kiv_mol zolk; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zolk_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpu_total() { awk '/TOTAL CPUTIME:/ {print $3 * 3600 + $5 * 60 + $8}' "$1"; }
value_of() { awk -v p="$2" '$0 ~ p {print $NF; exit}' "$1"; }

# Runs a program with its listing in $2; prints "wall peak" (seconds, bytes the run
# directory grew by at most while it ran).
run_measured() {
  local prog=$1 listing=$2 start end base peak=0 size pid
  base=$(du -sb . | awk '{print $1}')
  start=$(date +%s.%N)
  "$bin/$prog" < /dev/null > "$listing" 2> "$listing.err" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    size=$(du -sb . 2>/dev/null | awk '{print $1}') || size=0
    [ "${size:-0}" -gt "$peak" ] && peak=$size
    sleep 0.1
  done
  wait "$pid" || { echo "$prog ended with status $?; see $listing.err" >&2; return 1; }
  end=$(date +%s.%N)
  size=$(du -sb . | awk '{print $1}')
  [ "$size" -gt "$peak" ] && peak=$size
  awk -v a="$start" -v b="$end" -v p="$peak" -v q="$base" 'BEGIN {printf "%.2f %d\n", b - a, p - q}'
}

path=$([ $direct = 1 ] && echo "direct" || echo "default (disk-sorted)")
echo "zolk on the $path path${thre1:+, THRE1 = 1e-$thre1}"
for mol in "${molecules[@]}"; do
  inp=$root/tests/data/$mol/molecule.inp
  [ -f "$inp" ] || { echo "no molecule $inp" >&2; exit 1; }
  dir=$work/$mol
  mkdir -p "$dir"
  cd "$dir"
  printf '*INP\nTESSO \n*END\n' > INPUT.MRV
  "$bin/morvidel" < "$inp" > morvidel.output
  read -r pwall _ <<< "$(run_measured pirnel_mol pirnel.output)"
  "$bin/kiv_mol" > kiv_mol.output < /dev/null
  {
    echo "*ZOL"
    [ $direct = 1 ] && echo "DIRECT"
    [ -n "$thre1" ] && printf 'THRE1 \n%s\n' "$thre1"
    echo "*END"
  } > INPUT.ZOL
  read -r zwall zpeak <<< "$(run_measured zolk zolk.output)"
  pcpu=$(cpu_total pirnel.output)
  zcpu=$(cpu_total zolk.output)
  echo
  echo "$mol: NBAS $(awk '/^   NBAS /{print $2; exit}' zolk.output)"
  printf '  %-8s %8.2f s wall %8.2f s CPU\n' pirnel "$pwall" "$pcpu"
  printf '  %-8s %8.2f s wall %8.2f s CPU   (%.2f x the integral program, CPU)\n' zolk "$zwall" "$zcpu" \
    "$(awk -v a="$zcpu" -v b="$pcpu" 'BEGIN {print a / b}')"
  printf '  peak scratch and output of zolk %8.1f MB; FILE04 %8.1f MB, FILE53 %8.1f MB\n' \
    "$(awk -v p="$zpeak" 'BEGIN {print p / 1e6}')" "$(stat -c %s FILE04 | awk '{print $1 / 1e6}')" \
    "$(stat -c %s FILE53 | awk '{print $1 / 1e6}')"
  echo "  energy check (recalculated - read): one-electron $(value_of zolk.output 'ONE EL\\. :')," \
    "two-electron $(value_of zolk.output 'TWO EL\\. :'), total $(value_of zolk.output 'TOTAL   :')"
  grep -E "CPU +[0-9]" zolk.output | awk '{printf "    %s %s\n", $2, $4}' | tr '\n' ' '
  echo
  rm -f FILE04 FILE53
  cd "$work"
done
