#!/usr/bin/env bash
# The engine's threaded tests (posting, waiting, stopping) under
# ThreadSanitizer, in a build of their own (build-tsan/). Not part of CI,
# which runs the normal and ASan+UBSan builds.
#   software/components/lx_engine/tests/tsan/run.sh [gtest args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../../../../.." && pwd)"
dir="$top/build-tsan"
flags="-fsanitize=thread -g"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRNEL_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
fi
cmake --build "$dir" -j "${TIRNEL_JOBS:-2}" --target lx_engine_tests
TSAN_OPTIONS="suppressions=$here/suppressions.txt halt_on_error=1 ${TSAN_OPTIONS:-}" \
  "$dir/bin/lx_engine_tests" --gtest_filter='PlaybackThread*:PlaybackCommandRecord*:PlaybackQueries*' "$@"
