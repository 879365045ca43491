#!/usr/bin/env bash
# Release build, then every benchmark executable; figures are printed and kept
# as JSON in build-bench/results/.
#   scripts/bench.sh [name-regex] [benchmark args...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" --bench
pattern="${1:-.}"
shift || true
out="$top/build-bench/results"
mkdir -p "$out"
shopt -s nullglob
ran=0
for exe in "$top"/build-bench/bench/*_bench; do
  name="$(basename "$exe")"
  [[ "$name" =~ $pattern ]] || continue
  echo "== $name"
  "$exe" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@"
  ran=$((ran + 1))
done
echo "bench: $ran benchmark executables, results in $out"
