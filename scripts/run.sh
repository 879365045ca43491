#!/usr/bin/env bash
# Installs what is missing, builds (Release with debug info) and starts the
# desktop program; arguments go to the program.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
app="$top/build/bin/tirnel_orbisk"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "tirnel_orbisk is not part of this build yet. Built:"
echo "  programs:"
find "$top/build/bin" -maxdepth 1 -type f -perm -u+x ! -name '*_tests' -printf '    %f\n' 2>/dev/null | sort
echo "  libraries:"
find "$top/build" -path "$top/build/CMakeFiles" -prune -o -type f \( -name 'lib*.a' -o -name 'lib*.so*' \) -printf '    %f\n' 2>/dev/null | sort
echo "  test executables:"
find "$top/build/bin" -maxdepth 1 -type f -name '*_tests' -printf '    %f\n' 2>/dev/null | sort
