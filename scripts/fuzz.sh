#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs one or all of them.
#   scripts/fuzz.sh                   every target, 600 s each
#   scripts/fuzz.sh TARGET [SECONDS]  one target
#   scripts/fuzz.sh all SECONDS       every target, SECONDS each
# Inputs that add coverage go to build-fuzz/corpus/TARGET (the seed corpus in
# the source tree is only read); crashes, leaks and hangs are kept under
# build-fuzz/crashes/TARGET/. Exits non-zero when any target found one.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$top/build-fuzz"
which="${1:-all}"
seconds="${2:-600}"

export CCACHE_BASEDIR="$top"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIRNEL_FUZZ=ON -DTIRNEL_BENCHMARKS=OFF >/dev/null
fi
jobs="${TIRNEL_JOBS:-$(nproc)}"
if [ "$which" = "all" ]; then
  cmake --build "$dir" -j "$jobs" --target fuzz_targets
else
  cmake --build "$dir" -j "$jobs" --target "$which"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/fuzz-leaks.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen

found=0
ran=0
while read -r name exe seeds; do
  [ -n "$name" ] || continue
  if [ "$which" != "all" ] && [ "$which" != "$name" ]; then
    continue
  fi
  ran=1
  corpus="$dir/corpus/$name"
  crashes="$dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: $name for ${seconds}s"
  if ! (cd "$crashes" && "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seeds" 2>"$dir/$name.log"); then
    found=1
    echo "fuzz: $name found a fault, see $dir/$name.log and $crashes/" >&2
  fi
  grep -E '^#[0-9]+.*(DONE|cov:)' "$dir/$name.log" | tail -n 1 || true
  grep -E '^stat::number_of_executed_units' "$dir/$name.log" || true
done <"$dir/fuzz_targets.txt"

if [ "$ran" -eq 0 ]; then
  echo "fuzz: no target named $which (see $dir/fuzz_targets.txt)" >&2
  exit 2
fi
exit "$found"
