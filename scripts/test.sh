#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release preset,
# then the Windows build's tests. With a preset name (debug, release, asan,
# windows) it builds and tests that preset alone.
#   scripts/test.sh [debug|release|asan|windows]
# The windows preset cross-compiles with mingw-w64 and runs its tests under
# Wine, in one session with a fresh Wine prefix (scripts/wine_session.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

run_preset() {
  local preset="$1"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ "$preset" = windows ]; then
    scripts/wine_session.sh ctest --preset windows
  else
    ctest --preset "$preset"
  fi
}

scripts/setup.sh
if [ $# -eq 0 ]; then
  run_preset release
  run_preset windows
else
  run_preset "$1"
fi
