#!/usr/bin/env bash
# Two toy machines in two processes that meet through the Steam stand-in's
# lobby service, with 5% of unreliable messages lost and every message held
# 60 to 100 ms: both must confirm the same checksum for every frame, roll
# back at least once, get the other's reliable messages in order, and the
# first must see the second leave within a second of its kill.
#   steam_demo_test.sh <steam_lobby_service> <steam_demo> [frames]
set -euo pipefail
service="$1"
demo="$2"
frames="${3:-1800}"
work="$(mktemp -d)"
service_pid=""
two=""
cleanup() {
  [ -n "$two" ] && kill -9 "$two" 2>/dev/null || true
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$service" >"$work/port" 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -n1 "$work/port")"
export STEAM_STANDIN_LOBBY="$port"

STEAM_STANDIN_FAULTS="loss=0.05,delay=60-100,seed=1" "$demo" 1 "$frames" stay >"$work/one.txt" 2>"$work/one.log" &
one=$!
STEAM_STANDIN_FAULTS="loss=0.05,delay=60-100,seed=2" "$demo" 2 "$frames" stay >"$work/two.txt" 2>"$work/two.log" &
two=$!

# Both have played their frames when both say so (or one has ended).
for _ in $(seq 2400); do
  if grep -q '^ready' "$work/one.log" && grep -q '^ready' "$work/two.log"; then break; fi
  if ! kill -0 "$one" 2>/dev/null || ! kill -0 "$two" 2>/dev/null; then break; fi
  sleep 0.05
done
killed_at="$(cut -d' ' -f1 /proc/uptime)"
kill -9 "$two" 2>/dev/null || true
wait "$two" 2>/dev/null || true
two=""
status1=0
wait "$one" || status1=$?

echo "player 1 exited $status1 with $(wc -l <"$work/one.txt") lines, player 2 printed $(wc -l <"$work/two.txt")"
cat "$work/one.log" "$work/two.log"
[ "$status1" -eq 0 ]
[ "$(wc -l <"$work/one.txt")" -eq "$frames" ]
cmp "$work/one.txt" "$work/two.txt"
for log in one two; do
  loads="$(awk '$1 == "loads" { print $2 }' "$work/$log.log")"
  [ "${loads:-0}" -gt 0 ] || { echo "player $log never rolled back"; exit 1; }
done
gone_at="$(awk '$1 == "gone" { print $2 }' "$work/one.log")"
awk -v a="$killed_at" -v b="$gone_at" 'BEGIN { d = b - a; print "the departure reached player 1 in " d " s"; exit !(d < 1.0) }'
echo "1 passed, 0 failed"
