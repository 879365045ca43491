#!/usr/bin/env bash
# The touch runtime's threaded tests (the image provider asked on the QML
# image thread while the project unloads) under ThreadSanitizer (build-tsan/).
#   software/components/touch_engine/tests/tsan/run.sh [gtest args...]
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../../../../../scripts/tsan.sh" touch_engine_tests 'ProjectImageThreads*' "$here/suppressions.txt" "$@"
