#!/usr/bin/env bash
# One test program's threaded tests under ThreadSanitizer, in a build of its
# own (build-tsan/). Not part of CI, which runs the normal and ASan+UBSan builds.
#   scripts/tsan.sh <test target> <gtest filter> <suppressions file> [gtest args...]
set -euo pipefail
target="$1" filter="$2" suppressions="$3"
shift 3
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$top/build-tsan"
flags="-fsanitize=thread -g"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRNEL_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
fi
cmake --build "$dir" -j "${TIRNEL_JOBS:-2}" --target "$target"
TSAN_OPTIONS="suppressions=$suppressions halt_on_error=1 ${TSAN_OPTIONS:-}" \
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$dir/bin/$target" --gtest_filter="$filter" "$@"
