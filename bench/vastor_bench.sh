#!/usr/bin/env bash
# The perturbation program on the larger reference molecules: the suite's whole route
# (input generator, run script with the integral program and kiv_mol, transformation),
# then vastor with three sets of options: none (MP2, EN2, EN2S), the Fock rows
# ("3RD F " "4TH F " "VAS34 "), and every row ("INF F " and BELKOR as well). Prints per
# molecule the CPU seconds of the integral program and, for each vastor run, the seconds
# for reading FILE53, for the order check and sort of the (ov|ov) list and for the pair
# energies, the total, and the total as a fraction of the integral program's; then the
# MP2, EN2 and EN2S energies against the reference values.
#
# Usage: bash bench/vastor_bench.sh [build-dir] [molecule ...]
#   build-dir  a configured and built suite (default: build); its bin/ goes on PATH
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
# With VASTOR_BENCH_RUNS=dir, the route of molecule m is run once into dir/m and kept;
# a later call finds its FILE53 there and times only vastor (against the integral
# program's time of that earlier route run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
molecules=("$@")
[ ${#molecules[@]} -gt 0 ] || molecules=(benzene_ccpvdz naphthalene_ccpvdz)
bin=$build/bin
for p in morvidel pirnel_mol kiv_mol zolk vastor; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
done

if [ -n "${VASTOR_BENCH_RUNS:-}" ]; then
  work=$(mkdir -p "$VASTOR_BENCH_RUNS" && cd "$VASTOR_BENCH_RUNS" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/vastor_bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

cpu_total() { awk '/TOTAL CPUTIME:/ {print $3 * 3600 + $5 * 60 + $8}' "$1"; }
cpu_at() { awk -v l="$2" '$1 ~ /^T+$/ && $2 == l && $3 == "CPU" {v = $4} END {print v + 0}' "$1"; }
ref_value() { { grep -o "\"$2\": *[-+0-9.eE]*" "$1" || true; } | awk 'NR == 1 {print $2}'; }
block_total() { awk -v l="$2" 'index($0, " CORRELATION ENERGY ") == 1 && index($0, l) {sub(/.*:/, ""); print $1; exit}' "$1"; }

for mol in "${molecules[@]}"; do
  data=$root/tests/data/$mol
  run=$work/$mol
  mkdir -p "$run"
  cd "$run"
  if [ ! -s FILE53 ] || [ ! -s pirnel.output ]; then
    printf '*INP\nTESSO \n*END\n' > INPUT.MRV
    "$bin/morvidel" < "$data/molecule.inp" > morvidel.output
    PATH="$bin:$PATH" sh script_tesso > /dev/null || true
    "$bin/zolk" > zolk.output
  fi
  pirnel=$(cpu_total pirnel.output)
  echo "== $mol   (integral program: $pirnel s CPU; FILE53 $(stat -c %s FILE53) bytes)"
  printf '   %-32s %9s %9s %9s %9s %9s\n' "vastor options" "read" "sort" "pairs" "total" "/pirnel"
  for opts in "" "3RD F |4TH F |VAS34 " "3RD F |4TH F |VAS34 |INF F |BELKOR"; do
    if [ -z "$opts" ]; then
      rm -f INPUT.VAS
      label="(none)"
    else
      { echo "*VAS"; tr '|' '\n' <<< "$opts"; echo "*END"; } > INPUT.VAS
      label=$(tr '|' ' ' <<< "$opts")
    fi
    "$bin/vastor" > vastor.output
    read_s=$(cpu_at vastor.output RD2I)
    sort_s=$(awk -v a="$(cpu_at vastor.output RD2I)" -v b="$(cpu_at vastor.output "SRT")" 'BEGIN {printf "%.3f", b - a}')
    pairs_s=$(awk -v a="$(cpu_at vastor.output ETOT)" -v b="$(cpu_at vastor.output PERT)" 'BEGIN {printf "%.3f", b - a}')
    total=$(cpu_total vastor.output)
    printf '   %-32s %9.3f %9s %9s %9.3f %9.3f\n' "$label" "$read_s" "$sort_s" "$pairs_s" "$total" \
      "$(awk -v a="$total" -v b="$pirnel" 'BEGIN {print a / b}')"
  done
  ref=$data/reference.json
  for pair in "(MP2 LOC.):mp2_corr_all" "(EN2 Loc.):en2_corr_all" "(S-A EN2 loc.):en2s_corr_all"; do
    label=${pair%%:*}
    key=${pair##*:}
    value=$(block_total vastor.output "$label")
    want=$(ref_value "$ref" "$key")
    if [ -z "$want" ]; then
      printf '   %-16s %20s  (no reference value)\n' "$label" "$value"
      continue
    fi
    printf '   %-16s %20s  reference %20s  difference %.1e\n' "$label" "$value" "$want" \
      "$(awk -v a="$value" -v b="$want" 'BEGIN {d = a - b; print d < 0 ? -d : d}')"
  done
done
