#!/usr/bin/env bash
# Configures and builds the whole tree with Ninja.
#   scripts/build.sh              build/        Release with debug info
#   scripts/build.sh --sanitize   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/build.sh --bench      build-bench/  Release, benchmarks
# Further arguments go to the build (for example a target name).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

dir="$top/build"
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir="$top/build-asan"
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DTIRNEL_SANITIZE=ON -DTIRNEL_BENCHMARKS=OFF)
elif [ "${1:-}" = "--bench" ]; then
  shift
  dir="$top/build-bench"
  cmake_args=(-DCMAKE_BUILD_TYPE=Release -DTIRNEL_BENCHMARKS=ON)
fi

export CCACHE_BASEDIR="$top"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${cmake_args[@]}" >/dev/null
fi
jobs="${TIRNEL_JOBS:-$(nproc)}"
# A bare word names a target; anything else goes to the build as it stands.
build_args=()
for arg in "$@"; do
  case "$arg" in
    -*) build_args+=("$arg") ;;
    *) build_args+=(--target "$arg") ;;
  esac
done
cmake --build "$dir" -j "$jobs" "${build_args[@]}"
