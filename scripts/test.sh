#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release preset,
# then the Windows build's tests. With a preset name (debug, release, asan,
# windows) it builds and tests that preset alone.
#   scripts/test.sh [debug|release|asan|windows]
# The windows preset cross-compiles with mingw-w64 and runs its tests under
# Wine, in one session with a fresh Wine prefix (scripts/wine_session.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step_time.sh

# With ORRIN_WARNINGS_AS_ERRORS=ON in the environment (CI sets it) the release
# build treats warnings as errors; otherwise, and in the other presets, a
# warning stays a warning.
run_preset() {
  local preset="$1"
  local strict=OFF
  if [ "$preset" = release ]; then strict="${ORRIN_WARNINGS_AS_ERRORS:-OFF}"; fi
  cmake --preset "$preset" -DORRIN_WARNINGS_AS_ERRORS="$strict" >/dev/null
  timed "$preset build" cmake --build --preset "$preset"
  if [ "$preset" = windows ]; then
    timed "$preset tests" scripts/wine_session.sh ctest --preset windows
  else
    timed "$preset tests" ctest --preset "$preset"
  fi
}

timed setup scripts/setup.sh
if [ $# -eq 0 ]; then
  run_preset release
  run_preset windows
else
  run_preset "$1"
fi
