#!/usr/bin/env bash
# Configures and builds the whole tree with Ninja.
#   scripts/build.sh              build/        Release with debug info
#   scripts/build.sh --sanitize   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/build.sh --bench      build-bench/  Release, benchmarks
#   scripts/build.sh [mode] --configure   configure only
# Further arguments go to the build (for example a target name).
# TIRNEL_BUILD_DIR overrides the build folder; TIRNEL_CMAKE_ARGS adds
# configure arguments (both read only when the folder is first configured).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

dir="$top/build"
# clang builds the whole tree in three quarters of the CPU time gcc needs,
# and the test programs under the sanitizers in half its time and memory.
compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}")
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir="$top/build-asan"
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DTIRNEL_SANITIZE=ON -DTIRNEL_BENCHMARKS=OFF "${compiler[@]}")
elif [ "${1:-}" = "--bench" ]; then
  shift
  dir="$top/build-bench"
  cmake_args=(-DCMAKE_BUILD_TYPE=Release -DTIRNEL_BENCHMARKS=ON "${compiler[@]}")
fi
dir="${TIRNEL_BUILD_DIR:-$dir}"
# shellcheck disable=SC2206 # word splitting is the point
cmake_args+=(${TIRNEL_CMAKE_ARGS:-})
configure_only=0
if [ "${1:-}" = "--configure" ]; then
  shift
  configure_only=1
fi

export CCACHE_BASEDIR="$top"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
# Precompiled headers hit the cache only with these relaxed checks; the
# header's own content is still hashed.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# The compiler cache hashes the sanitizer ignore list's name, not what it
# holds; an edit of it must miss the cache.
export CCACHE_EXTRAFILES="$top/cmake/sanitizer_ignorelist.txt"

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${cmake_args[@]}" >/dev/null
fi
if [ "$configure_only" -eq 1 ]; then
  exit 0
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
