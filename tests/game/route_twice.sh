#!/bin/sh
# Runs a route program twice, each over a save folder of its own, and fails
# unless both runs pass without an error line and print the same lines: the
# same keys on the same ticks of the test clock must give the same ticks and
# the same state hash.
#   route_twice.sh DATA_FOLDER PROGRAM [ARGUMENTS...]
set -u
data="$1"
shift
for run in 1 2; do
  rm -rf "$data/$run" && mkdir -p "$data/$run" || exit 1
  XDG_DATA_HOME="$data/$run" "$@" >"$data/$run.out" 2>"$data/$run.err" || {
    echo "route_twice: run $run failed:" >&2
    tail -n 20 "$data/$run.err" >&2
    exit 1
  }
  if grep " ERROR " "$data/$run.err" >&2; then
    echo "route_twice: run $run logged errors" >&2
    exit 1
  fi
done
cat "$data/1.out"
if ! cmp -s "$data/1.out" "$data/2.out"; then
  echo "route_twice: the second run printed otherwise:" >&2
  diff "$data/1.out" "$data/2.out" >&2
  exit 1
fi
grep -q "^route: state hash " "$data/1.out" || { echo "route_twice: no state hash printed" >&2; exit 1; }
