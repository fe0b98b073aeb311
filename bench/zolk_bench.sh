#!/usr/bin/env bash
# The transformation on the larger reference molecules: in a temporary run directory the
# input generator and its run script (integral program, kiv_mol), then zolk on the direct
# path (keyword DIRECT) or, with --default, on the default disk-sorted path.
# Prints per molecule: the CPU seconds of the integral program, wall and CPU seconds of
# zolk and its CPU time as a multiple of the integral program's, the peak of what zolk adds
# to the run directory (scratch files and FILE53, sampled every 0.1 s), the size of FILE04
# and FILE53, the energy check (recalculated minus read energies) and zolk's checkpoints.
#
# Usage: bash bench/zolk_bench.sh [--default] [--thre1 n] [build-dir] [molecule ...]
#   --default  no DIRECT: the disk-sorted path
#   --thre1 n  input threshold 10^-n on FILE04 (default: the program's 10^-10)
#   build-dir  a configured and built suite (default: build)
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
# With BENCH_RUNS=dir the run directories are kept in dir and their integrals and SCF reused.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
direct=1
thre1=""
while [ $# -gt 0 ]; do
  case "$1" in
    --default) direct=0; shift ;;
    --thre1) thre1=$2; shift 2 ;;
    *) break ;;
  esac
done
bench_init "$@"
bench_workdir zolk_bench

keys=()
[ $direct = 1 ] && keys+=(DIRECT)
[ -n "$thre1" ] && keys+=("THRE1 " "$thre1")
echo "zolk on the $([ $direct = 1 ] && echo "direct" || echo "default (disk-sorted)") path${thre1:+, THRE1 = 1e-$thre1}"
for mol in "${molecules[@]}"; do
  make_run "$mol" || continue
  options ZOL "${keys[@]}"
  zolk_measured zolk.output
  pcpu=$(cpu_total pirnel.output)
  zcpu=$(cpu_total zolk.output)
  echo
  echo "$mol: NBAS $(awk '/^   NBAS /{print $2; exit}' zolk.output)"
  printf '  %-8s %27.2f s CPU\n' pirnel "$pcpu"
  printf '  %-8s %8.2f s wall %8.2f s CPU   (%s x the integral program, CPU)\n' zolk "$wall" "$zcpu" "$(ratio "$zcpu" "$pcpu")"
  printf '  peak scratch and output of zolk %8.1f MB; FILE04 %8.1f MB, FILE53 %8.1f MB\n' \
    "$(mb $((peak - base)))" "$(mb "$(stat -c %s FILE04)")" "$(mb "$(stat -c %s FILE53)")"
  echo "  energy check (recalculated - read): one-electron $(value_of zolk.output 'ONE EL\\. :')," \
    "two-electron $(value_of zolk.output 'TWO EL\\. :'), total $(value_of zolk.output 'TOTAL   :')"
  grep -E "CPU +[0-9]" zolk.output | awk '{printf "    %s %s\n", $2, $4}' | tr '\n' ' '
  echo
  [ -z "$thre1" ] || rm -f FILE53  # not the default threshold's transformation
  end_run
done
