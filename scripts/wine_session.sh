#!/usr/bin/env bash
# Runs a command (the Windows tests) in one Wine session: a fresh Wine prefix,
# one Xvfb server for every program the command starts, and a Wine server
# that is stopped at the end.
#
#   scripts/wine_session.sh ctest --preset windows
#
# The prefix is ORRIN_WINE_PREFIX, by default build/windows/wine-prefix: it is
# removed and made again (Wine takes about 15 seconds), so it is never the
# user's own WINEPREFIX. A crashing program prints its backtrace and ends
# (no crash dialog waiting on the invisible display).
#
# Wine's Direct3D 12 (vkd3d) needs a Vulkan driver reaching feature level
# 11_1, which the lavapipe of Debian 12's Mesa does not; the session fetches a
# newer one once (scripts/fetch_lavapipe.sh) and scripts/wine_run.sh gives it
# to each Wine process. When it cannot be fetched, ORRIN_LAVAPIPE_ERROR says
# why and the Direct3D 12 tests fail with that reason.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export ORRIN_WINE_PREFIX="${ORRIN_WINE_PREFIX:-$root/build/windows/wine-prefix}"
export WINEPREFIX="$ORRIN_WINE_PREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ -z "${WINE_SESSION_DISPLAY:-}" ]; then
  export WINE_SESSION_DISPLAY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$0" "$@"
fi

wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

if lavapipe="$("$root/scripts/fetch_lavapipe.sh")"; then
  export ORRIN_LAVAPIPE_DIR="$lavapipe"
  unset ORRIN_LAVAPIPE_ERROR
else
  export ORRIN_LAVAPIPE_ERROR="Mesa's lavapipe from the backports suite could not be fetched (scripts/fetch_lavapipe.sh)"
  echo "wine session: $ORRIN_LAVAPIPE_ERROR; the Direct3D 12 tests will fail" >&2
fi

rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
start=$(date +%s)
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
"$wineserver" --wait
echo "wine prefix made in $(( $(date +%s) - start )) s: $WINEPREFIX"

status=0
"$@" || status=$?
"$wineserver" --kill || true
exit "$status"
