#!/usr/bin/env bash
# The engine's threaded tests (posting, waiting, stopping) under ThreadSanitizer
# (build-tsan/).
#   software/components/lx_engine/tests/tsan/run.sh [gtest args...]
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../../../../../scripts/tsan.sh" lx_engine_tests \
  'PlaybackThread*:PlaybackChanges.Thread*:PlaybackCommandRecord*:PlaybackQueries*:DriversEngine*:SpacesApi.*Thread*:CuebuildQueue*:IntegrationsThread*:ScriptctlController.Threaded*' "$here/suppressions.txt" "$@"
