#!/usr/bin/env bash
# The transformation program's default (disk-sorted) path on the larger reference
# molecules, timed against the integral program of the same run: the input generator and
# the run script (integral program, kiv_mol) in a temporary run directory, then zolk
# without keywords. Prints, per molecule: the wall time of the integral program and of
# zolk and their ratio, zolk's CPU seconds per phase (first reading, AO sort, first half,
# MO sort with the second half), the peak scratch disk beside the input files, the bytes
# zolk wrote (bucket files and AO_SRT.TMP, apart from FILE53 and the listing), and the
# energy check; then the energy check once more with the AO and half-transformed integrals
# kept down to 1.0E-14 (THRE1, THRE2), which shows what the default thresholds of 1.0E-10
# leave out of the two-electron energy.
#
# Usage: bash bench/zolk_sort_bench.sh [build-dir] [molecule ...]
#   build-dir  a configured and built suite (default: build); its bin/ goes on PATH
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
molecules=("$@")
[ ${#molecules[@]} -gt 0 ] || molecules=(benzene_ccpvdz naphthalene_ccpvdz)
bin=$build/bin
for p in morvidel pirnel_mol kiv_mol zolk; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zolk_sort_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The cumulative CPU seconds of a checkpoint line with the given label.
cpu_at() { awk -v l="$2" '$1 ~ /^T+$/ && $2 == l && $3 == "CPU" {print $4}' "$1"; }
now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b - a}'; }

for mol in "${molecules[@]}"; do
  data=$root/tests/data/$mol
  run=$work/$mol
  mkdir -p "$run"
  cd "$run"
  printf '*INP\nTESSO \n*END\n' > INPUT.MRV
  "$bin/morvidel" < "$data/molecule.inp" > morvidel.output
  t0=$(now)
  "$bin/pirnel_mol" > pirnel.output
  t1=$(now)
  "$bin/kiv_mol" > kiv_mol.output
  grep -q "SCF CONVERGED" kiv_mol.output || { echo "$mol: the SCF did not converge" >&2; continue; }
  sync
  base=$(du -sb . | cut -f1)

  # zolk, with its run directory and its written bytes sampled while it runs.
  t2=$(now)
  "$bin/zolk" > zolk.output 2> zolk.err &
  pid=$!
  peak=$base
  wchar=0
  while kill -0 "$pid" 2> /dev/null; do
    w=$(awk '/^wchar/ {print $2}' "/proc/$pid/io" 2> /dev/null || true)
    [ -n "$w" ] && wchar=$w
    d=$(du -sb . 2> /dev/null | cut -f1 || true)
    [ -n "$d" ] && [ "$d" -gt "$peak" ] && peak=$d
    sleep 0.2
  done
  wait "$pid" || { echo "$mol: zolk failed:" >&2; cat zolk.err >&2; continue; }
  t3=$(now)
  written=$((wchar - $(stat -c %s FILE53) - $(stat -c %s zolk.output)))

  p=$(secs "$t0" "$t1")
  z=$(secs "$t2" "$t3")
  echo "== $mol ($(stat -c %s FILE04) bytes of FILE04)"
  echo "   pirnel_mol wall        $p s"
  echo "   zolk wall              $z s  ($(awk -v a="$z" -v b="$p" 'BEGIN {printf "%.2f", a / b}') x the integral program)"
  r=$(cpu_at zolk.output ONE); a=$(cpu_at zolk.output TWOR); b=$(cpu_at zolk.output SRT1)
  c=$(cpu_at zolk.output TRF1); d=$(cpu_at zolk.output SRT2)
  echo "   zolk CPU by phase      first reading $(secs "$r" "$a"), AO sort $(secs "$a" "$b"), first half $(secs "$b" "$c"), MO sort and second half $(secs "$c" "$d") s"
  echo "   peak scratch disk      $(( (peak - base) / 1000000 )) MB beside the input files"
  echo "   bytes written          $written to bucket files and AO_SRT.TMP (at least; sampled every 0.2 s)"
  grep -E "^ (RECALCULATED|READ) TWO-ELECTRON|^ +TWO EL\." zolk.output | sed 's/^/   /'
  printf '*ZOL\nTHRE1 \n14\nTHRE2 \n14\n*END\n' > INPUT.ZOL
  "$bin/zolk" > zolk_tight.output 2> zolk.err || { echo "$mol: zolk failed:" >&2; cat zolk.err >&2; continue; }
  echo "   with THRE1 = THRE2 = 1.0E-14: $(grep -E "^ +TWO EL\." zolk_tight.output)"
  rm -f INPUT.ZOL
done
