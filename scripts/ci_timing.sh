#!/usr/bin/env bash
# Runs CI (.ci/run) on a fresh clone of this repository with a cold compiler
# cache, pinned to a set of processors, and prints each step's wall time and
# the whole run's, as CI would take them on a machine of that many cores.
#
#   scripts/ci_timing.sh [--cores LIST] [--keep] [REVISION]
#
# LIST is taskset's processor list, by default 0-7 (eight cores); REVISION is
# what to check out, by default HEAD. The clone, its build and its log live
# in a temporary folder, removed at the end unless --keep is given (the
# folder is printed first either way). Exits with CI's own status.
set -euo pipefail

cores=0-7
keep=0
revision=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) revision="$1"; shift ;;
  esac
done

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/ci_timing.XXXXXX")"
echo "ci_timing: $(git -C "$root" rev-parse --short "$revision") on processors $cores in $work"
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi

git clone --quiet --no-local "$root" "$work/src"
git -C "$work/src" checkout --quiet "$(git -C "$root" rev-parse "$revision")"
export CCACHE_DIR="$work/ccache"

start=$SECONDS
status=0
(cd "$work/src" && taskset -c "$cores" .ci/run) >"$work/ci.log" 2>&1 || status=$?
total=$((SECONDS - start))

grep '^step: ' "$work/ci.log" || true
echo "ci_timing: .ci/run took $total s ($((total / 60)) min $((total % 60)) s), status $status; log $work/ci.log"
exit "$status"
