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
#   build-dir  a configured and built suite (default: build)
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
# With VASTOR_BENCH_RUNS=dir (or BENCH_RUNS=dir), the route of molecule m is run once into
# dir/m and kept; a later call finds its FILE53 there and times only vastor (against the
# integral program's time of that earlier route run).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "$@"
BENCH_RUNS=${VASTOR_BENCH_RUNS:-${BENCH_RUNS:-}}
bench_workdir vastor_bench

for mol in "${molecules[@]}"; do
  make_run "$mol" || continue
  if [ ! -s FILE53 ]; then
    options ZOL
    zolk_measured zolk.output
  fi
  pirnel=$(cpu_total pirnel.output)
  echo "== $mol   (integral program: $pirnel s CPU; FILE53 $(stat -c %s FILE53) bytes)"
  printf '   %-32s %9s %9s %9s %9s %9s\n' "vastor options" "read" "sort" "pairs" "total" "/pirnel"
  for opts in "" "3RD F |4TH F |VAS34 " "3RD F |4TH F |VAS34 |INF F |BELKOR"; do
    IFS='|' read -r -a keys <<< "$opts"
    options VAS "${keys[@]}"
    measure vastor.output "$bin/vastor"
    rd=$(cpu_at vastor.output RD2I)
    total=$(cpu_total vastor.output)
    printf '   %-32s %9.3f %9.3f %9.3f %9.3f %9.3f\n' "$(tr "|" " " <<< "${opts:-(none)}")" "$rd" \
      "$(secs "$rd" "$(cpu_at vastor.output SRT)")" \
      "$(secs "$(cpu_at vastor.output ETOT)" "$(cpu_at vastor.output PERT)")" "$total" "$(ratio "$total" "$pirnel")"
  done
  for pair in "MP2 LOC\\.:MP2:mp2_corr_all" "EN2 Loc\\.:EN2:en2_corr_all" "S-A EN2 loc\\.:EN2S:en2s_corr_all"; do
    IFS=: read -r pat label key <<< "$pair"
    energy "$label" "$(value_of vastor.output "^ CORRELATION ENERGY +\\($pat\\)")" "$(ref_value "$ref" "$key")"
  done
  end_run
done
