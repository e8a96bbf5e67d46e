#!/usr/bin/env bash
# The story's pictures route on the Linux build and on the Windows build
# (under Wine, OpenGL, its keys sent into Windows' keyboard input), each over
# an empty save folder on the test clock: each checks its three pictures by
# the colours of the places the game's state names, and both must take them
# on the same ticks, pass the same stages on the same ticks and end in the
# same state hash. Only the pictures' sizes (each display's own) may differ.
#   route_pictures.sh <linux story_pictures_route> <windows story_pictures_route.exe>
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux="$1"
windows="$2"
prefix="${ORRIN_WINE_PREFIX:-$root/build/windows/wine-prefix}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
strip() { tr -d '\r' <"$1" | sed -E 's/ \([0-9]+ x [0-9]+\)//'; }

mkdir "$work/data"
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VANTRIC_TEST_CLOCK=1 "$linux" \
  >"$work/linux.txt" 2>"$work/linux.log" || { cat "$work/linux.txt" "$work/linux.log"; echo "the Linux route failed"; exit 1; }

"$root/scripts/wine_run.sh" cmd /c exit >/dev/null 2>&1 || true
rm -rf "$prefix/drive_c/users/$(id -un)/AppData/Roaming/TVLK Quessas Torvel"
VANTRIC_TEST_CLOCK=1 "$root/scripts/wine_run.sh" "$windows" --gfx opengl >"$work/windows.txt" 2>"$work/windows.log" ||
  { cat "$work/windows.txt"; grep -v '^ALSA' "$work/windows.log" | tail -n 40; echo "the Windows route failed"; exit 1; }
if grep -q " ERROR " "$work/windows.log"; then
  grep " ERROR " "$work/windows.log"
  echo "the Windows route logged errors"
  exit 1
fi
strip "$work/linux.txt" >"$work/linux.list"
strip "$work/windows.txt" >"$work/windows.list"
if ! diff -u "$work/linux.list" "$work/windows.list"; then
  echo "the Windows route differs from the Linux route (above: - Linux, + Windows)"
  exit 1
fi
cat "$work/windows.txt"
