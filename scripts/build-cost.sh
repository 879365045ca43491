#!/usr/bin/env bash
# What a cold build costs: builds the normal and the sanitizer tree from
# scratch with the compiler cache off, runs the suite in each, and prints CPU
# seconds (user + system) and wall seconds per phase, and the slowest
# translation units.
#   scripts/build-cost.sh [--tree normal|sanitize|both] [--no-tests] [target...]
# Folders: build-cost/<tree>/ (TIRNEL_COST_DIR overrides build-cost/).
# TIRNEL_CMAKE_ARGS replaces CI's configure arguments; TIRNEL_JOBS sets the
# parallelism; TIRNEL_COST_CPUS (for example 0,1) pins every phase to those
# cores, as a two-core CI machine would be.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

trees=(normal sanitize)
run_tests=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tree)
      case "${2:-}" in
        normal | sanitize) trees=("$2") ;;
        both) trees=(normal sanitize) ;;
        *) echo "build-cost: --tree takes normal, sanitize or both" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --no-tests) run_tests=0; shift ;;
    -*) echo "build-cost: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ "${#targets[@]}" -gt 0 ]; then
  run_tests=0 # a partial build cannot run the whole suite
fi

bash "$top/scripts/install-deps.sh"
# The trees are configured as CI configures them (.ci/run).
cost_cmake_args="${TIRNEL_CMAKE_ARGS:--DTIRNEL_DEBUG_INFO=lines}"
out="${TIRNEL_COST_DIR:-$top/build-cost}"
mkdir -p "$out"
export CCACHE_DISABLE=1
pin=()
if [ -n "${TIRNEL_COST_CPUS:-}" ]; then
  pin=(taskset -c "$TIRNEL_COST_CPUS")
fi

# Every compiler and linker call goes through this launcher, which appends its
# own CPU and wall seconds to the tree's log.
launcher="$out/launcher.sh"
cat >"$launcher" <<'LAUNCHER'
#!/bin/sh
kind="$1"
shift
output=-
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && output="$arg"
  prev="$arg"
done
exec /usr/bin/time -q -a -o "$TIRNEL_COST_LOG" -f "$kind %U %S %e $output" "$@"
LAUNCHER
chmod +x "$launcher"
for kind in compile link; do
  printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$launcher" "$kind" >"$out/$kind.sh"
  chmod +x "$out/$kind.sh"
done

# "<phase> <user> <sys> <wall>" lines, one file per tree.
timed() {
  local phase="$1" file="$2"
  shift 2
  "${pin[@]}" /usr/bin/time -q -a -o "$file" -f "$phase %U %S %e" "$@"
}

source_lines() {
  (cd "$top" && git ls-files -- software cirrow storage_prep |
    grep -E '\.(cpp|c|h|hpp)$' | tr '\n' '\0' | xargs -0 cat | wc -l)
}

summary=()
for tree in "${trees[@]}"; do
  dir="$out/$tree"
  mode=()
  [ "$tree" = sanitize ] && mode=(--sanitize)
  rm -rf "$dir"
  mkdir -p "$dir"
  phases="$out/$tree.phases"
  calls="$out/$tree.calls"
  : >"$phases"
  : >"$calls"
  export TIRNEL_COST_LOG="$calls"
  echo "=== $tree: configure"
  TIRNEL_BUILD_DIR="$dir" TIRNEL_CMAKE_ARGS="-DCMAKE_C_COMPILER_LAUNCHER=$out/compile.sh \
-DCMAKE_CXX_COMPILER_LAUNCHER=$out/compile.sh -DCMAKE_C_LINKER_LAUNCHER=$out/link.sh \
-DCMAKE_CXX_LINKER_LAUNCHER=$out/link.sh $cost_cmake_args" \
    timed configure "$phases" bash "$top/scripts/build.sh" "${mode[@]}" --configure
  echo "=== $tree: build"
  TIRNEL_BUILD_DIR="$dir" timed build "$phases" bash "$top/scripts/build.sh" "${mode[@]}" "${targets[@]}" >"$dir/build.out"
  if [ "$run_tests" -eq 1 ]; then
    echo "=== $tree: tests"
    TIRNEL_BUILD_DIR="$dir" TIRNEL_SKIP_BUILD=1 timed tests "$phases" \
      bash "$top/scripts/test.sh" "${mode[@]}" >"$dir/tests.out" 2>&1 ||
      { tail -n 30 "$dir/tests.out"; echo "build-cost: $tree tests failed (log: $dir/tests.out)" >&2; }
  fi
  echo "--- $tree: CPU s = user + sys"
  awk -v calls="$calls" '
    { cpu[$1] = $2 + $3; wall[$1] = $4; order[++n] = $1 }
    END {
      while ((getline line < calls) > 0) {
        split(line, f, " "); c[f[1]] += f[2] + f[3]; k[f[1]]++
      }
      printf "%-10s %10s %10s %8s\n", "phase", "CPU s", "wall s", "calls"
      for (i = 1; i <= n; i++) {
        p = order[i]
        printf "%-10s %10.1f %10.1f\n", p, cpu[p], wall[p]
        if (p == "build") {
          printf "  %-8s %10.1f %10s %8d\n", "compile", c["compile"], "", k["compile"]
          printf "  %-8s %10.1f %10s %8d\n", "link", c["link"], "", k["link"]
          printf "  %-8s %10.1f\n", "other", cpu[p] - c["compile"] - c["link"]
        }
      }
    }' "$phases"
  echo "--- $tree: costliest translation units (wall s from .ninja_log, CPU s)"
  awk -v calls="$calls" -F'\t' '
    BEGIN { while ((getline line < calls) > 0) { split(line, f, " "); cpu[f[5]] = f[2] + f[3] } }
    !/^#/ && $4 ~ /\.(o|gch)$/ { printf "%8.1f %8.1f  %s\n", ($2 - $1) / 1000, cpu[$4], $4 }' "$dir/.ninja_log" |
    sort -k2,2 -rn | awk 'NR <= 10' # not head: sort, cut off early, would fail the pipe
  summary+=("$(awk -v t="$tree" '$1 == "build" { printf "%s %.1f", t, $2 + $3 }' "$phases")")
done

lines="$(source_lines)"
echo "=== source: $lines lines (software, cirrow, storage_prep; tests and benchmarks included)"
if [ "${#targets[@]}" -gt 0 ]; then
  echo "(only ${targets[*]} were built: the figures per 1000 lines understate the whole tree's)"
fi
for s in "${summary[@]}"; do
  set -- $s
  awk -v t="$1" -v cpu="$2" -v l="$lines" \
    'BEGIN { printf "%-9s build %8.1f CPU s = %6.1f CPU min, %.2f CPU s per 1000 lines\n", t, cpu, cpu / 60, cpu * 1000 / l }'
done
