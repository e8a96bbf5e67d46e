#!/usr/bin/env bash
# The package as a player meets it: orrin-windows.zip unpacked into a folder
# of its own outside the build, the game's application-data folder emptied,
# orrin.exe started from there under Wine into the title (the same log lines
# as the smoke runs) and its settings written into the application-data
# folder. Then without assets.pie beside it: exit code 1 and one line saying so.
#   package_run.sh <orrin-windows.zip>
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zip="$1"
prefix="${ORRIN_WINE_PREFIX:-$root/build/windows/wine-prefix}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"

# Made with the prefix on the first run; the game's folder in it removed.
"$root/scripts/wine_run.sh" cmd /c exit >/dev/null 2>&1 || true
app_data="$prefix/drive_c/users/$(id -un)/AppData/Roaming/TVLK Quessas Torvel"
rm -rf "$app_data"

log="$work/run.log"
if ! (cd "$work" && ORRIN_QUIT_AFTER_TICKS=720 "$root/scripts/wine_run.sh" "$work/orrin/orrin.exe" >/dev/null 2>"$log"); then
  grep -v '^ALSA' "$log"
  echo "orrin.exe from the package failed"
  exit 1
fi
for line in "start-up: graphics backend Direct3D 11" \
            "start-up loading done after 27 ticks" \
            "mode 5 entered (argument 0) from mode 3"; do
  grep -qF "$line" "$log" || { grep -v '^ALSA' "$log"; echo "missing from the log: $line"; exit 1; }
done
[ -f "$app_data/orrin_settings.json" ] || { echo "no settings file in $app_data"; exit 1; }

rm "$work/orrin/assets.pie"
status=0
(cd "$work" && ORRIN_QUIT_AFTER_TICKS=60 "$root/scripts/wine_run.sh" "$work/orrin/orrin.exe" >/dev/null 2>"$log") || status=$?
grep -v '^ALSA' "$log"
[ "$status" -eq 1 ] || { echo "without assets.pie the exit code is $status, not 1"; exit 1; }
grep -q "FATAL .*assets.pie" "$log" || { echo "without assets.pie no line names it"; exit 1; }
echo "the package starts from $work into the title and refuses to start without its archive"
