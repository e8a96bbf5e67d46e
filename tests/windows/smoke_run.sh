#!/usr/bin/env bash
# A smoke run of orrin.exe under Wine on one graphics backend: the game starts
# through its own start-up, plays its logos into the title and ends itself
# after twelve seconds of ticks; its log must show the backend asked for, the
# sound table with its banks and buses, the 27 ticks of start-up loading and
# the title entered from the logos, the same lines the Linux build's shows.
#   smoke_run.sh <orrin.exe> <dx11|dx12|opengl> <the backend's name in the log>
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$1"
backend="$2"
name="$3"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! ORRIN_QUIT_AFTER_TICKS=720 "$root/scripts/wine_run.sh" "$program" --gfx "$backend" >/dev/null 2>"$log"; then
  grep -v '^ALSA' "$log"
  echo "orrin.exe --gfx $backend failed"
  exit 1
fi
grep -v '^ALSA' "$log"
for line in "start-up: graphics backend $name" \
            "start-up: properties/sound_ids.xbd loaded: wave banks 13 of 13, buses 8" \
            "start-up loading done after 27 ticks" \
            "mode 5 entered (argument 0) from mode 3"; do
  grep -qF "$line" "$log" || { echo "missing from the log: $line"; exit 1; }
done
! grep -q " ERROR " "$log" || { echo "the log holds an error"; exit 1; }
