#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
#   scripts/test.sh                 the normal build
#   scripts/test.sh --sanitize      the same suite under ASan + UBSan (build-asan/)
#   scripts/test.sh [--sanitize] -R <regex>   only the tests whose name matches
# TIRNEL_BUILD_DIR and TIRNEL_CMAKE_ARGS are passed on to build.sh.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

mode=()
dir="$top/build"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  mode=(--sanitize)
  dir="$top/build-asan"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
dir="${TIRNEL_BUILD_DIR:-$dir}"

if [ -z "${TIRNEL_SKIP_BUILD:-}" ]; then
  bash "$top/scripts/install-deps.sh"
  bash "$top/scripts/build.sh" "${mode[@]}"
fi
# The normal tree's suites wait on real time (engine frames, peers, timers)
# for most of their run, the shell's eight suites to a process: four
# processes per core keep a small machine's cores busy (on two cores the
# suite took 491 s at eight at once against 592 s at six, with no held frame
# missing its moment now that the tests wait on the engine's frames), and
# more than twelve at once would only crowd memory and the timers the tests
# wait on. Under the sanitizers they compute for more of it, but three per
# two cores still left a fifth of two cores idle: two processes per core,
# each up to about 2 GB, as many as memory holds.
cores="$(nproc)"
if [ "${#mode[@]}" -eq 0 ]; then
  jobs=$((cores * 4))
  if [ "$jobs" -gt 12 ]; then jobs=12; fi
else
  jobs=$((cores * 2))
  memory_gb=$(($(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / 1048576))
  if [ "$jobs" -gt $((memory_gb / 2)) ]; then jobs=$((memory_gb / 2)); fi
  if [ "$jobs" -lt 1 ]; then jobs=1; fi
fi
jobs="${TIRNEL_JOBS:-$jobs}"
# Tests that start real peers (brokers, TLS fronts, capture tools) can miss a
# deadline on a starved machine; a test counts as failed only if a second run
# fails too, and every first failure stays in the output.
ctest --test-dir "$dir" --output-on-failure --no-tests=error --repeat until-pass:2 -j "$jobs" "$@"
