#!/usr/bin/env bash
# Runs one Windows program under Wine: CTest's CMAKE_CROSSCOMPILING_EMULATOR
# for the Windows build (cmake/mingw-w64-x86_64.cmake).
#
#   scripts/wine_run.sh program.exe [arguments...]
#
# The Wine prefix is ORRIN_WINE_PREFIX, by default build/windows/wine-prefix,
# made on first use. With DISPLAY set the program shows there (scripts/test.sh
# windows starts one Xvfb server for the whole run); without it each program
# gets a private Xvfb server and a Wine server that ends with it, one program
# at a time. A crashing program prints its backtrace and ends.
#
# Direct3D 12 runs on the lavapipe of scripts/fetch_lavapipe.sh (fetched on
# first use unless ORRIN_LAVAPIPE_ERROR says it could not be): the Vulkan ICD
# file, the library path and vkd3d's virtual descriptor heaps (without them
# each Direct3D 12 process maps gigabytes and starts slowly) are set for the
# Wine process alone.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${ORRIN_WINE_PREFIX:-$root/build/windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

if [ -z "${DISPLAY:-}" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec flock "$WINEPREFIX.lock" xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    env WINE_RUN_PRIVATE_SERVER=1 "$0" "$@"
fi

# Programs started together make the prefix once.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
      "$wineserver" --wait
    fi
  ) 9>"$WINEPREFIX.boot-lock"
fi

vulkan=()
if [ -z "${ORRIN_LAVAPIPE_ERROR:-}" ]; then
  if lavapipe="$("$root/scripts/fetch_lavapipe.sh")"; then
    vulkan=(VK_ICD_FILENAMES="$lavapipe/lvp_icd.json"
            LD_LIBRARY_PATH="$lavapipe/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" VKD3D_CONFIG=virtual_heaps)
  else
    vulkan=(ORRIN_LAVAPIPE_ERROR="Mesa's lavapipe from the backports suite could not be fetched (scripts/fetch_lavapipe.sh)")
  fi
fi

status=0
env "${vulkan[@]}" "$wine" "$@" || status=$?
if [ -n "${WINE_RUN_PRIVATE_SERVER:-}" ]; then "$wineserver" --kill || true; fi
exit "$status"
