#!/usr/bin/env bash
# The transformation program's default (disk-sorted) path on the larger reference
# molecules, timed against the integral program of the same run: the input generator and
# the run script (integral program, kiv_mol) in a temporary run directory, then zolk
# without keywords. Prints, per molecule: the CPU seconds of the integral program, the
# wall and CPU seconds of zolk and their ratio to it, zolk's CPU seconds per phase (first
# reading, AO sort, first half, MO sort with the second half), the peak scratch disk beside
# the input files, the bytes zolk wrote (bucket files and AO_SRT.TMP, apart from FILE53 and
# the listing), and the energy check; then the energy check once more with the AO and
# half-transformed integrals kept down to 1.0E-14 (THRE1, THRE2), which shows what the
# default thresholds of 1.0E-10 leave out of the two-electron energy.
#
# Usage: bash bench/zolk_sort_bench.sh [build-dir] [molecule ...]
#   build-dir  a configured and built suite (default: build)
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
# With BENCH_RUNS=dir the run directories are kept in dir and their integrals and SCF reused.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "$@"
bench_workdir zolk_sort_bench

for mol in "${molecules[@]}"; do
  make_run "$mol" || continue
  options ZOL
  sync
  zolk_measured zolk.output
  written=$((wrote - $(stat -c %s FILE53) - $(stat -c %s zolk.output)))
  p=$(cpu_total pirnel.output)
  z=$(cpu_total zolk.output)
  echo "== $mol ($(stat -c %s FILE04) bytes of FILE04)"
  echo "   pirnel_mol CPU         $p s"
  echo "   zolk wall              $wall s  ($(ratio "$wall" "$p") x the integral program's CPU)"
  echo "   zolk CPU               $z s  ($(ratio "$z" "$p") x)"
  r=$(cpu_at zolk.output ONE); a=$(cpu_at zolk.output TWOR); b=$(cpu_at zolk.output SRT1)
  c=$(cpu_at zolk.output TRF1); d=$(cpu_at zolk.output SRT2)
  echo "   zolk CPU by phase      first reading $(secs "$r" "$a"), AO sort $(secs "$a" "$b"), first half $(secs "$b" "$c"), MO sort and second half $(secs "$c" "$d") s"
  echo "   peak scratch disk      $(( (peak - base) / 1000000 )) MB beside the input files"
  echo "   bytes written          $written to bucket files and AO_SRT.TMP"
  grep -E "^ (RECALCULATED|READ) TWO-ELECTRON|^ +TWO EL\." zolk.output | sed 's/^/   /'
  options ZOL "THRE1 " 14 "THRE2 " 14
  "$bin/zolk" > zolk_tight.output 2> zolk.err < /dev/null || { echo "$mol: zolk failed:" >&2; cat zolk.err >&2; continue; }
  echo "   with THRE1 = THRE2 = 1.0E-14: $(grep -E "^ +TWO EL\." zolk_tight.output)"
  options ZOL
  rm -f FILE53  # not the default thresholds' transformation
  end_run
done
