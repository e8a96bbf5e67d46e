#!/usr/bin/env bash
# Two processes that meet through the Steam stand-in's lobby service, with 5%
# of unreliable messages lost and every message held 60 to 100 ms, send each
# other a 2 MiB block by chunked transfer: each must get the other's bytes
# whole within 10 s.
#   steam_transfer_test.sh <steam_lobby_service> <steam_demo>
set -euo pipefail
service="$1"
demo="$2"
work="$(mktemp -d)"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$service" >"$work/port" 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
export STEAM_STANDIN_LOBBY="$(head -n1 "$work/port")"

STEAM_STANDIN_FAULTS="loss=0.05,delay=60-100,seed=1" "$demo" 1 transfer >"$work/one.txt" 2>"$work/one.log" &
one=$!
STEAM_STANDIN_FAULTS="loss=0.05,delay=60-100,seed=2" "$demo" 2 transfer >"$work/two.txt" 2>"$work/two.log" &
two=$!
status1=0
status2=0
wait "$one" || status1=$?
wait "$two" || status2=$?

cat "$work/one.txt" "$work/two.txt" "$work/one.log" "$work/two.log"
[ "$status1" -eq 0 ] && [ "$status2" -eq 0 ]
echo "1 passed, 0 failed"
