#!/usr/bin/env bash
# Plays the story run on the Linux build and on the Windows build (under
# Wine) with the same arguments and compares their lists: every story
# position's ticks, lives lost, state hash and save mark, and where and why
# each run stopped. Only the wall times (the slowest tick, the run's length)
# may differ. Prints both lists' differences on failure.
#   story_hashes.sh <linux story_run> <windows story_run.exe> [story_run arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
linux="$1"
windows="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The list without its wall times and Windows' line ends.
strip() { tr -d '\r' <"$1" | sed -E 's/ in [0-9.]+ s, the worst tick .*//; s/worst tick +[0-9.]+ ms//'; }

"$linux" "$@" >"$work/linux.txt" 2>"$work/linux.log" || { cat "$work/linux.txt" "$work/linux.log"; echo "the Linux run failed"; exit 1; }
"$root/scripts/wine_run.sh" "$windows" "$@" >"$work/windows.txt" 2>"$work/windows.log" ||
  { cat "$work/windows.txt"; grep -v '^ALSA' "$work/windows.log" | tail -n 40; echo "the Windows run failed"; exit 1; }
strip "$work/linux.txt" >"$work/linux.list"
strip "$work/windows.txt" >"$work/windows.list"
positions="$(grep -c ' hash ' "$work/linux.list" || true)"
if [ "$positions" -eq 0 ]; then
  cat "$work/linux.txt"
  echo "the Linux run printed no story position"
  exit 1
fi
if ! diff -u "$work/linux.list" "$work/windows.list"; then
  echo "the Windows build's story run differs from the Linux build's (above: - Linux, + Windows)"
  exit 1
fi
echo "the same $positions story positions and hashes on Linux and on Windows:"
cat "$work/windows.list"
