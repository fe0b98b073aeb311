#!/usr/bin/env bash
# The suite's whole route on the larger reference molecules, in a temporary run directory:
# the input generator and the run script it writes (integral program, then kiv_mol), the
# transformation, and the perturbation program with MP3, once with all electrons correlated
# and once with the reference's frozen core.
# Prints, per molecule and program: wall and CPU seconds and the peak size of the run
# directory while it ran (sampled every 0.1 s; the run script's two programs as one step);
# then every energy beside the reference value, and the MP3 step's CPU seconds as a
# multiple of the integral program's.
#
# Usage: bash bench/route_bench.sh [build-dir] [molecule ...]
#   build-dir  a configured and built suite (default: build)
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
# With BENCH_RUNS=dir the run directories are kept in dir and their integrals and SCF reused.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "$@"
bench_workdir route_bench

row() {  # name, listing measured, CPU seconds
  measured "$2"
  printf '   %-22s %9.2f s wall %9.2f s CPU   peak disk %8.1f MB\n' "$1" "$wall" "$3" "$(mb "$peak")"
}

for mol in "${molecules[@]}"; do
  echo "== $mol"
  make_run "$mol" || continue
  pir=$(cpu_total pirnel.output)
  kiv=$(cpu_total kiv_mol.output)
  row "pirnel_mol + kiv_mol" tesso.output "$(awk -v a="$pir" -v b="$kiv" 'BEGIN {print a + b}')"
  printf '     %-20s %27.2f s CPU\n' pirnel_mol "$pir" kiv_mol "$kiv"
  options ZOL
  zolk_measured zolk.output
  row zolk zolk.output "$(cpu_total zolk.output)"
  options VAS "MP3   "
  measure vastor.output "$bin/vastor"
  row "vastor MP3" vastor.output "$(cpu_total vastor.output)"
  options VAS "MP3   " FREEZE
  ref_value "$ref" n_frozen > frozen.in
  measure -i frozen.in vastor_fc.output "$bin/vastor"
  row "vastor MP3 FREEZE" vastor_fc.output "$(cpu_total vastor_fc.output)"

  mp3=$(secs "$(cpu_at vastor.output PERT)" "$(cpu_at vastor.output MP3)")
  echo "   MP3 step $mp3 s CPU = $(ratio "$mp3" "$pir") x the integral program"

  energy "SCF total" "$(value_of kiv_mol.output '^ TOTAL ENERGY ')" "$(ref_value "$ref" rhf_total)"
  for set in all fc; do
    listing=vastor.output
    [ $set = fc ] && listing=vastor_fc.output
    mp2=$(value_of $listing 'CORRELATION ENERGY \\(MP2 LOC\\.\\)')
    e3=$(value_of $listing 'CORRELATION ENERGY \\(MP3 LOC\\.\\)')
    energy "MP2 ($set)" "$mp2" "$(ref_value "$ref" mp2_corr_$set)"
    energy "EN2 ($set)" "$(value_of $listing 'CORRELATION ENERGY +\\(EN2 Loc\\.\\)')" "$(ref_value "$ref" en2_corr_$set)"
    energy "EN2S ($set)" "$(value_of $listing 'CORRELATION ENERGY +\\(S-A EN2 loc\\.\\)')" "$(ref_value "$ref" en2s_corr_$set)"
    for g in "9 - 12:E912" "1 and 2:E12" "3 and 4:E34" "5 \\+ 6:E56" "7 \\+ 8:E78"; do
      IFS=: read -r pat key <<< "$g"
      energy "  diagrams ${pat//\\/} ($set)" "$(value_of $listing "^  diagrams $pat ")" "$(ref_group "$ref" $set $key)"
    done
    energy "third order ($set)" "$e3" "$(ref_group "$ref" $set E3)"
    energy "MP3 ($set)" "$(awk -v a="$mp2" -v b="$e3" 'BEGIN {printf "%.12f", a + b}')" "$(ref_value "$ref" mp3_corr_$set)"
  done
  end_run
done
