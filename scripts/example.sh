#!/usr/bin/env bash
# Builds the suite and runs one molecule (default: water in cc-pVDZ) along the suite's
# whole route in run/<name>/: the input generator, the run script it writes (integrals,
# then the SCF program), the integral transformation, and the perturbation program with
# MP3; then shows the SCF, MP2, EN2, EN2S and MP3 energies.
# Usage: bash scripts/example.sh [examples/<molecule>]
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
printf '*ZOL\n*END\n' > INPUT.ZOL
"$bin/zolk" > zolk.output
printf '*VAS\nMP3   \n*END\n' > INPUT.VAS
"$bin/vastor" > vastor.output
echo
sed -n '/THE MP3 CALCULATION/,/CORRELATION ENERGY (MP3 LOC.)/p' vastor.output | grep -v '^ T\{20\}'
# The correlation energies, and the totals with the SCF energy.
awk '/^ TOTAL ENERGY / && !scf {scf = $3}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY \(MP2 LOC\.\)/ {mp2 = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY +\(EN2 Loc\.\)/ {en2 = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY +\(S-A EN2 loc\.\)/ {en2s = $NF}
     FILENAME ~ /vastor/ && /CORRELATION ENERGY \(MP3 LOC\.\)/ {e3 = $NF}
     END {
       printf "\n %-28s %18s %18s\n", "energies (hartree)", "correlation", "total"
       printf " %-28s %18s %18.10f\n", "SCF", "", scf
       printf " %-28s %18.10f %18.10f\n", "MP2", mp2, scf + mp2
       printf " %-28s %18.10f %18.10f\n", "EN2 (Epstein-Nesbet)", en2, scf + en2
       printf " %-28s %18.10f %18.10f\n", "EN2S (spin-adapted EN2)", en2s, scf + en2s
       printf " %-28s %18.10f\n", "third order (MP3 - MP2)", e3
       printf " %-28s %18.10f %18.10f\n", "MP3", mp2 + e3, scf + mp2 + e3
     }' kiv_mol.output vastor.output
echo
echo "All files of the run are in $run"
