#!/usr/bin/env bash
# The threaded archive and packing tests under ThreadSanitizer (build-tsan/).
#   software/dunsvale_components/tarnix_core/tests/tsan/run.sh [gtest args...]
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../../../../../scripts/tsan.sh" tarnix_core_tests \
  'ChangeSignals*:Commit*:FileArchive*:EditTransactions*:EditUndo*:SharedRecursiveLock*:DatabaseTest.ReadsDuring*' "$here/suppressions.txt" "$@"
