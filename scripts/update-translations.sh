#!/usr/bin/env bash
# Gathers the desktop program's texts into its translation source, keeping
# the translations already made:
#   scripts/update-translations.sh [file.ts]
# The default file is the one the build compiles into the program. Texts
# that left the code are dropped; new ones arrive unfinished. Runs in about
# a second, so the build itself never calls it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ts="${1:-$top/software/applications/orbisk/shell/i18n/lumek_app_en-GB.ts}"
lupdate="${TIRNEL_LUPDATE:-}"
if [ -z "$lupdate" ]; then
  for candidate in /usr/lib/qt5/bin/lupdate lupdate-qt5 lupdate; do
    if command -v "$candidate" >/dev/null 2>&1; then
      lupdate="$candidate"
      break
    fi
  done
fi
[ -n "$lupdate" ] || { echo "lupdate not found: scripts/install-deps.sh installs qttools5-dev-tools" >&2; exit 1; }

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
# The program's own code and the libraries it shows texts of; not the crash
# tools, which are programs of their own, nor tests, fuzz targets and
# benchmarks.
find "$top/software" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.qml' \) \
  -not -path '*/tests/*' -not -path '*/fuzz/*' -not -path '*/benchmarks/*' \
  -not -path '*/applications/crash_monitor/*' -not -path '*/applications/crash_reporter/*' |
  LC_ALL=C sort >"$list"
# The include roots, so that a class's texts take its namespace as context.
roots=(software/components software/dunsvale_components software/applications
  software/components/scheduling/src software/dunsvale_components/tarnix_core
  software/dunsvale_components/tarnix_widgets software/applications/lumek_style)
includes=()
for root in "${roots[@]}"; do
  includes+=(-I "$top/$root")
done
"$lupdate" -silent -no-obsolete -locations none -target-language en_GB "${includes[@]}" @"$list" -ts "$ts"
