#!/usr/bin/env bash
# The plan feedback's threaded tests (the playback engine's thread marking
# elements while the GUI ticks and replaces them) under ThreadSanitizer
# (build-tsan/).
#   software/components/lx_gui/tests/tsan/run.sh [gtest args...]
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../../../../../scripts/tsan.sh" lx_gui_tests \
  'PlanFeedbackPlayback.*:PlanFeedbackTest.MarksFromAnotherThread*' \
  "$here/../../../lx_engine/tests/tsan/suppressions.txt" "$@"
