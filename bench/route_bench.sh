#!/usr/bin/env bash
# The suite's own route on the larger reference molecules: the input generator, then the
# run script it writes (integral program, then kiv_mol), in a temporary run directory.
# Prints, per molecule: the size of FILE04, the wall time of the route, the CPU seconds of
# the integral program and of kiv_mol (reading FILE04, the SCF iterations), the number of
# iterations, and the SCF energies against the reference values.
#
# Usage: bash bench/route_bench.sh [build-dir] [molecule ...]
#   build-dir  a configured and built suite (default: build); its bin/ goes on PATH
#   molecule   folders of tests/data (default: benzene_ccpvdz naphthalene_ccpvdz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
molecules=("$@")
[ ${#molecules[@]} -gt 0 ] || molecules=(benzene_ccpvdz naphthalene_ccpvdz)
bin=$build/bin
for p in morvidel pirnel_mol kiv_mol; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/route_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# CPU seconds of a listing's " TOTAL CPUTIME:  h hrs  m mins and  s secs" line.
cpu_total() { awk '/TOTAL CPUTIME:/ {print $3 * 3600 + $5 * 60 + $8}' "$1"; }
# The cumulative CPU seconds of a checkpoint line with the given label.
cpu_at() { awk -v l="$2" '$1 ~ /^T+$/ && $2 == l && $3 == "CPU" {print $4}' "$1"; }
ref_value() { grep -o "\"$2\": *[-+0-9.eE]*" "$1" | head -n 1 | awk '{print $2}'; }

for mol in "${molecules[@]}"; do
  data=$root/tests/data/$mol
  run=$work/$mol
  mkdir -p "$run"
  cd "$run"
  printf '*INP\nTESSO \n*END\n' > INPUT.MRV
  "$bin/morvidel" < "$data/molecule.inp" > morvidel.output
  start=$(date +%s.%N)
  PATH="$bin:$PATH" sh script_tesso > /dev/null || true  # the status is that of the last grep
  end=$(date +%s.%N)
  if ! grep -q "SCF CONVERGED" kiv_mol.output; then
    echo "$mol: the SCF did not converge; see the listing:" >&2
    tail -n 5 kiv_mol.output >&2
    continue
  fi
  ref=$data/reference.json
  read -r e0 e1 e2 etot < <(awk '/^ NUCLEAR REPULSION / {a=$3} /^ ONE-ELECTRON ENERGY / {b=$3}
    /^ TWO-ELECTRON ENERGY / {c=$3} /^ TOTAL ENERGY / {d=$3} END {print a, b, c, d}' kiv_mol.output)
  iters=$(grep -c 'ITER ' kiv_mol.output)
  ints=$(cpu_at kiv_mol.output INTS)
  scf=$(cpu_at kiv_mol.output SCF)
  echo "== $mol"
  echo "   FILE04                 $(stat -c %s FILE04) bytes"
  echo "   route wall time        $(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f s", b - a}')"
  echo "   pirnel_mol CPU         $(cpu_total pirnel.output) s"
  echo "   kiv_mol CPU            $(cpu_total kiv_mol.output) s (up to FILE04 read: $ints s; SCF: $(awk -v a="$ints" -v b="$scf" 'BEGIN {printf "%.3f", b - a}') s)"
  echo "   iterations             $iters ($(awk -v a="$ints" -v b="$scf" -v n="$iters" 'BEGIN {printf "%.3f", (b - a) / n}') s each)"
  for pair in "TOTAL ENERGY:$etot:rhf_total" "NUCLEAR REPULSION:$e0:nuclear_repulsion" \
              "ONE-ELECTRON ENERGY:$e1:one_electron" "TWO-ELECTRON ENERGY:$e2:two_electron"; do
    IFS=: read -r label value key <<< "$pair"
    want=$(ref_value "$ref" "$key")
    awk -v l="$label" -v v="$value" -v w="$want" \
      'BEGIN {printf "   %-22s %20.12f  reference %20.12f  difference %9.2e\n", l, v, w, v - w}'
  done
  cd "$work"
  rm -rf "$run"
done
