#!/usr/bin/env bash
# The suite's whole route on the larger reference molecules, in a temporary run directory:
# the input generator, the two commands of the run script it writes (integral program,
# then kiv_mol), the transformation, and the perturbation program with MP3, once with all
# electrons correlated and once with the reference's frozen core.
# Prints, per molecule and program: wall and CPU seconds and the peak size of the run
# directory while it ran (sampled every 0.1 s); then every energy beside the reference
# value, and the MP3 step's CPU seconds as a multiple of the integral program's.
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
for p in morvidel pirnel_mol kiv_mol zolk vastor; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p: build the suite first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/route_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# CPU seconds of a listing's " TOTAL CPUTIME:  h hrs  m mins and  s secs" line.
cpu_total() { awk '/TOTAL CPUTIME:/ {print $3 * 3600 + $5 * 60 + $8}' "$1"; }
# The cumulative CPU seconds of a checkpoint line with the given label.
cpu_at() { awk -v l="$2" '$1 ~ /^T+$/ && $2 == l && $3 == "CPU" {print $4}' "$1"; }
ref_value() { grep -o "\"$2\": *[-+0-9.eE]*" "$1" | head -n 1 | awk '{print $2}'; }
# The value stored under key inside the object "set" of "mp3_groups".
ref_group() {
  awk -v set="\"$2\"" -v key="\"$3\"" '/"mp3_groups"/ {g = 1} g && index($0, set) {s = 1}
    s && index($0, key) {gsub(/[",]/, ""); print $2; exit}' "$1"
}
# The last number on the first line of a listing that matches the pattern.
value_of() { awk -v p="$2" '$0 ~ p {print $NF; exit}' "$1"; }

# Runs one program (stdin from $3, default /dev/null) with its listing in $2, sampling the
# size of the run directory; prints "wall peak" (seconds, bytes).
run_measured() {
  local prog=$1 listing=$2 input=${3:-/dev/null} start end peak=0 size pid
  start=$(date +%s.%N)
  "$bin/$prog" < "$input" > "$listing" 2> "$listing.err" &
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
  awk -v a="$start" -v b="$end" -v p="$peak" 'BEGIN {printf "%.2f %d\n", b - a, p}'
}

row() {  # program, "wall peak", CPU seconds
  read -r wall peak <<< "$2"
  awk -v n="$1" -v w="$wall" -v p="$peak" -v c="$3" \
    'BEGIN {printf "   %-18s %9.2f s wall %9.2f s CPU   peak disk %8.1f MB\n", n, w, c, p / 1e6}'
}
energy() {  # label, value, reference (none: not in reference.json)
  awk -v l="$1" -v v="$2" -v w="$3" 'BEGIN {
    if (w == "") printf "   %-26s %20.12f  (no reference value)\n", l, v
    else printf "   %-26s %20.12f  reference %20.12f  difference %9.2e\n", l, v, w, v - w }'
}

for mol in "${molecules[@]}"; do
  data=$root/tests/data/$mol
  ref=$data/reference.json
  run=$work/$mol
  mkdir -p "$run"
  cd "$run"
  echo "== $mol"
  printf '*INP\nTESSO \n*END\n' > INPUT.MRV
  row morvidel "$(run_measured morvidel morvidel.output "$data/molecule.inp")" "$(cpu_total morvidel.output)"
  row pirnel_mol "$(run_measured pirnel_mol pirnel.output)" "$(cpu_total pirnel.output)"
  row kiv_mol "$(run_measured kiv_mol kiv_mol.output)" "$(cpu_total kiv_mol.output)"
  if ! grep -q "SCF CONVERGED" kiv_mol.output; then
    echo "$mol: the SCF did not converge; see the listing:" >&2
    tail -n 5 kiv_mol.output >&2
    continue
  fi
  printf '*ZOL\n*END\n' > INPUT.ZOL
  row zolk "$(run_measured zolk zolk.output)" "$(cpu_total zolk.output)"
  printf '*VAS\nMP3   \n*END\n' > INPUT.VAS
  row "vastor MP3" "$(run_measured vastor vastor.output)" "$(cpu_total vastor.output)"
  nfroz=$(ref_value "$ref" n_frozen)
  printf '*VAS\nMP3   \nFREEZE\n*END\n' > INPUT.VAS
  echo "$nfroz" > frozen.in
  row "vastor MP3 FREEZE" "$(run_measured vastor vastor_fc.output frozen.in)" "$(cpu_total vastor_fc.output)"

  pir=$(cpu_total pirnel.output)
  mp3=$(awk -v a="$(cpu_at vastor.output PERT)" -v b="$(cpu_at vastor.output MP3)" 'BEGIN {print b - a}')
  awk -v m="$mp3" -v p="$pir" \
    'BEGIN {printf "   MP3 step %.2f s CPU = %.2f x the integral program\n", m, m / p}'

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
  cd "$work"
  rm -rf "$run"
done
