#!/usr/bin/env bash
# Builds the suite and runs one molecule (default: water in cc-pVDZ) along the suite's
# own route in run/<name>/: the input generator, then the generated run script
# (integrals, then the SCF program). Usage: bash scripts/example.sh [examples/<molecule>]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh
mol=${1:-examples/water_ccpvdz}
name=$(basename "$mol")
bin="$root/build/bin"
run="$root/run/$name"
rm -rf "$run" && mkdir -p "$run" && cd "$run"
"$bin/dubra_1"
printf '*INP\nTESSO \n*END\n' > INPUT.MRV
"$bin/morvidel" < "$root/$mol/molecule.inp" > morvidel.output
echo "morvidel wrote: $(ls | tr '\n' ' ')"
PATH="$bin:$PATH" sh script_tesso
echo
sed -n '/SCF CONVERGED/,/TWO-ELECTRON ENERGY/p' kiv_mol.output
echo "All files of the run are in $run"
