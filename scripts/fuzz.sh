#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, replays each
# target's seed corpus, then fuzzes each one briefly. Inputs may grow to the
# libFuzzer default of 4,096 bytes, or to the largest seed where one is larger
# (wave banks, videos, archives), so mutations start from whole seeds.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt:print_suppressions=0"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets were built" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  corpus="fuzz/corpus/${name#fuzz_}"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz: $name has no seed corpus in $corpus" >&2
    exit 1
  fi
  echo "fuzz: $name: replaying $corpus"
  "$target" -runs=0 "$corpus" 2>"$work/$name.replay.log" || { cat "$work/$name.replay.log" >&2; exit 1; }
  largest="$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)"
  max_len=$((largest > 4096 ? largest : 4096))
  echo "fuzz: $name: fuzzing for ${seconds}s, inputs up to $max_len bytes"
  mkdir -p "$work/$name"
  cp "$corpus"/* "$work/$name/"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=0 \
    "$work/$name" 2>"$work/$name.log" || { tail -n 60 "$work/$name.log" >&2; exit 1; }
done
