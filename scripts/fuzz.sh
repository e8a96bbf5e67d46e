#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers and replays each
# target's seed corpus. Inputs may grow to the libFuzzer default of 4,096
# bytes, or to the largest seed where one is larger (wave banks, videos,
# archives), so mutations start from whole seeds.
#
#   scripts/fuzz.sh [- TARGET...]
#     CI's step: after the replay each target (all, or the ones named after
#     "-") fuzzes with seed 1 for its own fixed number of runs (fuzz/runs.txt,
#     about 15 s a target on one core), one target after another, so a
#     commit's result never depends on luck.
#   scripts/fuzz.sh SECONDS [TARGET...]
#     A random campaign before landing: after the replay each target (all, or
#     the ones named, as fuzz_<name> or <name>) fuzzes for SECONDS with a seed
#     of its own, four at a time. What it finds is kept in
#     build/fuzz/findings/<target>/; each finding joins the target's corpus
#     with a test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step_time.sh

seconds="${1:-}"
shift || true
if [ "$seconds" = - ]; then seconds=""; fi
scripts/setup.sh
cmake --preset fuzz >/dev/null
timed "fuzz build" cmake --build --preset fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt:print_suppressions=0"
# The sanitizers name frames through llvm-symbolizer; clang 14 brings it under
# this name only, and an unnamed frame would neither read nor match a suppression.
symbolizer="$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"
if [ -n "$symbolizer" ]; then
  export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("build/fuzz/fuzz/fuzz_${name#fuzz_}"); done
else
  targets=(build/fuzz/fuzz/fuzz_*)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets were built" >&2
  exit 1
fi

corpus_of() { local name; name="$(basename "$1")"; echo "fuzz/corpus/${name#fuzz_}"; }

max_len_of() {
  local largest
  largest="$(find "$1" -type f -printf '%s\n' | sort -n | tail -n 1)"
  echo $((largest > 4096 ? largest : 4096))
}

for target in "${targets[@]}"; do
  name="$(basename "$target")"
  corpus="$(corpus_of "$target")"
  if [ ! -x "$target" ]; then
    echo "fuzz: $name was not built" >&2
    exit 1
  fi
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz: $name has no seed corpus in $corpus" >&2
    exit 1
  fi
  echo "fuzz: $name: replaying $corpus"
  "$target" -runs=0 "$corpus" 2>"$work/$name.replay.log" || { cat "$work/$name.replay.log" >&2; exit 1; }
done

# At most this many targets at once: one a processor this process may use.
parallel="$(nproc)"

# Runs the function named $1 for every target, each in the background and no
# more than $parallel at once, and waits for them all: 1 when any failed (its
# log already printed).
run_each() {
  local fn="$1" target running=0 failed=0
  for target in "${targets[@]}"; do
    "$fn" "$target" &
    running=$((running + 1))
    if [ $running -eq "$parallel" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return $failed
}

if [ -z "$seconds" ]; then
  # Each target's result depends only on its seed and run count, so they run
  # side by side; a failing one prints the end of its log.
  fixed_runs() {
    local target="$1" name corpus runs max_len start
    name="$(basename "$target")"
    corpus="$(corpus_of "$target")"
    runs="$(awk -v t="${name#fuzz_}" '$1 == t { print $2 }' fuzz/runs.txt)"
    if [ -z "$runs" ]; then
      echo "fuzz: $name has no run count in fuzz/runs.txt" >&2
      return 1
    fi
    max_len="$(max_len_of "$corpus")"
    mkdir -p "$work/$name"
    cp "$corpus"/* "$work/$name/"
    start=$SECONDS
    # No reload of the corpus folder: it happens by the wall clock.
    "$target" -seed=1 -runs="$runs" -reload=0 -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=0 \
      -artifact_prefix="$work/$name-" "$work/$name" 2>"$work/$name.log" || {
      echo "fuzz: $name failed:" >&2
      tail -n 60 "$work/$name.log" >&2
      return 1
    }
    echo "fuzz: $name: $runs runs with seed 1, inputs up to $max_len bytes, in $((SECONDS - start)) s"
  }
  run_each fixed_runs
  exit $?
fi

findings="build/fuzz/findings"
parallel=4
campaign() {
  local target="$1" name corpus max_len
  name="$(basename "$target")"
  corpus="$(corpus_of "$target")"
  max_len="$(max_len_of "$corpus")"
  mkdir -p "$work/$name" "$findings/$name"
  cp "$corpus"/* "$work/$name/"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=0 \
    -artifact_prefix="$findings/$name/" "$work/$name" 2>"$work/$name.log"; then
    echo "fuzz: $name: ${seconds}s, nothing found"
  else
    echo "fuzz: $name: found $(ls "$findings/$name" | tr '\n' ' ')" >&2
    tail -n 60 "$work/$name.log" >&2
    return 1
  fi
}
run_each campaign
