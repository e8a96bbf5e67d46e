#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release preset,
# then the Windows build's tests. With a preset name (debug, release, asan,
# windows) it builds and tests that preset alone.
#   scripts/test.sh [debug|release|asan|windows]
# The windows preset cross-compiles the engine and the game with mingw-w64
# (its libraries from scripts/windows_deps.sh) and runs its tests under Wine,
# in one session with a fresh Wine prefix (scripts/wine_session.sh); it takes
# the release preset's packed assets and compares the story run and the
# pictures route with the release preset's, so it builds those targets there
# first.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step_time.sh

# With ORRIN_WARNINGS_AS_ERRORS=ON in the environment (CI sets it) the release
# and windows builds treat warnings as errors; otherwise, and in the other presets, a
# warning stays a warning.
run_preset() {
  local preset="$1"
  local strict=OFF
  if [ "$preset" = release ] || [ "$preset" = windows ]; then strict="${ORRIN_WARNINGS_AS_ERRORS:-OFF}"; fi
  if [ "$preset" = windows ]; then
    # Its own step, so that the cache's cold build shows apart (its folder is printed).
    timed "windows dependencies" scripts/windows_deps.sh
    [ -f build/release/build.ninja ] || cmake --preset release -DORRIN_WARNINGS_AS_ERRORS=OFF >/dev/null
    timed "windows: the release preset's assets, story run and pictures route" \
      cmake --build --preset release --target orrin_assets story_run story_pictures_route
  fi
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
