#!/usr/bin/env bash
# Two toy machines in two processes over UDP on loopback: both must print the
# same checksum for every confirmed frame and exit 0.
#   udp_demo_test.sh <udp_demo> [frames]
set -euo pipefail
demo="$1"
frames="${2:-3000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

read -r port1 port2 < <("$demo" --free-ports)
"$demo" 1 "$port1" "$port2" "$frames" >"$work/one.txt" &
one=$!
status2=0
"$demo" 2 "$port2" "$port1" "$frames" >"$work/two.txt" || status2=$?
status1=0
wait "$one" || status1=$?

echo "player 1 exited $status1 with $(wc -l <"$work/one.txt") lines; player 2 exited $status2 with $(wc -l <"$work/two.txt") lines"
[ "$status1" -eq 0 ] && [ "$status2" -eq 0 ]
[ "$(wc -l <"$work/one.txt")" -eq "$frames" ]
cmp "$work/one.txt" "$work/two.txt"
echo "1 passed, 0 failed"
