#!/usr/bin/env bash
# Runs a command (the Windows tests) in one Wine session: a fresh Wine prefix,
# one Xvfb server for every program the command starts, and a Wine server
# that is stopped at the end.
#
#   scripts/wine_session.sh ctest --preset windows
#
# The prefix is ORRIN_WINE_PREFIX, by default build/windows/wine-prefix: it is
# removed and made again (Wine takes about 15 seconds), so it is never the
# user's own WINEPREFIX.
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

rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
start=$(date +%s)
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" --wait
echo "wine prefix made in $(( $(date +%s) - start )) s: $WINEPREFIX"

status=0
"$@" || status=$?
"$wineserver" --kill || true
exit "$status"
