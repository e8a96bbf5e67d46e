#!/usr/bin/env bash
# Online play between real processes of the game: a lobby service on a free
# port, then online_route programs, each with its own save folder, persona
# and received-message faults (5% loss, every message held 60 to 100 ms), in
# one scenario, on the stage LEVEL (the canyon when not given; see
# online_route --level):
#   two      A and B quick-match; at B's frame 600 its rng_state changes, the
#            host sees it within 90 frames and both play on within 10 s; 1,800
#            frames after that restart B is killed, and A shows
#            "str_error_network_msg" within 5 s and ends with code 0.
#   four     A, B, C start a debug rollback session, A pressing B once three
#            are in; 600 frames on D joins the running game and loads the host's
#            whole state; 1,200 frames after that restart A is killed, and B, C
#            and D show "str_error_online_host_quit" within 5 s and end with 0.
#   hostile  a client of the lobby service's own protocol (online_hostile) is
#            the third member of A's debug rollback game with B and sends them
#            damaged, truncated and oversized messages of every type, lying
#            counts and transfers and rollback-channel floods: nobody stops on a
#            fatal error, a refusal logs at most a line a tick, A and B play on
#            in step for 600 frames, and the client's leaving ends both sessions
#            with result 2; then it owns a lobby that A2's quick match joins, does
#            the same to A2 waiting for the owner, and its leaving ends A2's
#            session with result 4. Each game ends with code 0, every game
#            logged its road through the lobby, and A2 the session
#            information it refused.
#   overlays A and B quick-match; once B's hero has joined, B pauses with
#            Escape and opens Options, Move List and Online from the pause
#            menu in turn with the arrows and Enter, moves each one's rows
#            with Down and closes it with Escape, then resumes; both play on
#            300 confirmed frames.
#   flood    A and B play a debug rollback game; a hostile member of A's
#            lobby (online_hostile flood) floods A on channel 0 with 9,500
#            one-byte messages a second for 10 s, and a hostile client in no
#            lobby (online_hostile stranger) floods B with 20,000 a second
#            until the service cuts it off: A and B confirm frames all through
#            (900 frames from the start of the floods), and A's memory grows
#            by less than 32 MB.
#   rewind   A and B play a debug rollback game of the canyon as
#            rewind_stage/ has it: a time grell appears at once and bursts,
#            and the time device rewinds both machines through the host's
#            resynchronisation messages; both play on until they have
#            confirmed the checksummed frames they must share of the session
#            the rewind restarted.
# In every scenario each (base, frame) that several processes confirm carries
# one checksum (not B's between its change and its restart, nor anything after
# a kill or the client's leaving), in two and four every machine confirmed
# frames of the session after the last restart, every machine that played
# loaded a saved state to run frames again, and the whole ends within 3
# minutes (4 between test hosts): past that everything is killed. In two and
# four every machine plays the stage; on the story (the session's own start) the players take
# heroes in the Halvex hero select, and the kill waits until every machine has
# played on through Selvaine into the level-select map. With BRAWL ("brawl") the players press
# accept in the brawler stage too: they take heroes in the colour selection
# and fight, and somebody must have taken one on every machine.
#
# With ONLINE_PROOF_HOSTS=1 (two and four; root only) every process runs on a
# test host of its own (online_hosts.sh): the service listens on its host's
# network address, the games reach it by address and port with a join
# password, the network's own faults (every packet leaving a host held 60 to
# 100 ms, 5% lost) stand for the received-message faults, and NAT routers
# stand in front of two players (both in two, C and D in four). A coturn
# server beside the service answers STUN and relays TURN, and the games open
# UDP paths to each other over ICE: the TURN relay joins the two players
# behind NATs (and only them, as the NATs force: A and B in two, C and D in
# four), every other pair's path is direct. Then no log may hold the join
# password or the relay's credentials.
#   online_proof.sh <steam_lobby_service> <online_route> <online_hostile> two|four|hostile|overlays|flood|rewind [LEVEL [BRAWL]]
set -uo pipefail
service="$1"
route="$2"
hostile="$3"
scenario="$4"
level="${5:-canyon}"
brawl=()
[ "${6:-}" != brawl ] || brawl=(--brawl 1)
work="$(mktemp -d)"
hosts="${ONLINE_PROOF_HOSTS:-0}"
# Confirmed frames (every tenth) each machine must share with another: on the
# story the kill comes on the map, soon after a late joiner has come in.
shared=50
[ "$level" != story ] || shared=20
# Frames played on after the restart in two and four, and those before the
# late joiner of four. Between the test hosts the stage plays slower (the
# TURN relay's paths and the service's, which carries the reliable messages,
# have twice a direct path's delay): fewer frames keep it short.
two_frames=1800
four_frames=1200
late_at=600
minutes=3
restart_within=10
if [ "$hosts" = 1 ]; then
  restart_within=30  # the restart's whole state crosses the service's TCP connections over lossy links
  two_frames=900
  four_frames=600
  late_at=300
  minutes=4
fi
limit=$((SECONDS + minutes * 60))
declare -A pid cut
names=()  # every process the runner started
games=()  # those that run the game
service_pid=""

cleanup() {
  for n in "${names[@]}"; do kill -9 "${pid[$n]}" 2>/dev/null || true; done
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  ! declare -F hosts_down >/dev/null || hosts_down
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" TERM INT HUP  # so that the EXIT trap cleans up after a signal too

fail() {
  echo "FAILED: $*"
  for n in "${names[@]}"; do
    echo "---- $n: printed"
    cat "$work/$n.out"
    echo "---- $n: log (modes, sessions, warnings and errors)"
    grep -E "rollnet|WARN|ERROR|FATAL|ASSERT|entered|^online_hostile|^steam_standin" "$work/$n.log" | tail -n 60
  done
  exit 1
}

# launch NAME SEED ARGS...: one process of the game (on its own host, with hosts).
launch() {
  local name="$1" seed="$2" host=() faults="loss=0.05,delay=60-100,seed=$2"
  shift 2
  mkdir -p "$work/$name.data"
  if [ "$hosts" = 1 ]; then
    host=(ip netns exec "${hosts_ns[$name]}")
    faults=""
  fi
  ${host[@]+"${host[@]}"} env XDG_DATA_HOME="$work/$name.data" STEAM_STANDIN_PERSONA="$name" \
    STEAM_STANDIN_FAULTS="$faults" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$route" "$@" --level "$level" ${brawl[@]+"${brawl[@]}"} >"$work/$name.out" 2>"$work/$name.log" &
  pid[$name]=$!
  names+=("$name")
  games+=("$name")
  echo "started $name ($* on $level${brawl[*]:+, brawling})"
}

# launch_hostile NAME member|owner: the hostile client, its signal files in $work/NAME.data.
launch_hostile() {
  mkdir -p "$work/$1.data"
  "$hostile" "$2" "$work/$1.data" >"$work/$1.out" 2>"$work/$1.log" &
  pid[$1]=$!
  names+=("$1")
  echo "started $1 (hostile $2)"
}

# The resident memory of NAME's process, in kB.
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/${pid[$1]}/status"; }

# printed NAME PATTERN: whether NAME printed a line matching the extended regex.
printed() { grep -sqE "$2" "$work/$1.out"; }

# wait_for NAME PATTERN SECONDS: until NAME prints a matching line.
wait_for() {
  local name="$1" pattern="$2" end=$((SECONDS + $3))
  while ! printed "$name" "$pattern"; do
    [ $SECONDS -ge $end ] && fail "$name printed no line like '$pattern' within $3 s"
    [ $SECONDS -ge $limit ] && fail "the scenario took longer than $minutes minutes"
    kill -0 "${pid[$name]}" 2>/dev/null || { printed "$name" "$pattern" && break; fail "$name ended early"; }
    sleep 0.1
  done
  echo "$name: $(grep -E "$pattern" "$work/$1.out" | head -n1)"
}

# The field FIELD of the last line of NAME that starts with WORD.
field() { grep -E "^$2( |$)" "$work/$1.out" | tail -n1 | cut -d' ' -f"$3"; }

# kill_process NAME: killed; what the others print after this is not compared.
kill_process() {
  kill -9 "${pid[$1]}"
  wait "${pid[$1]}" 2>/dev/null
  cut_here
  echo "killed $1"
}

# wait_exit NAME: NAME ends by itself with code 0.
wait_exit() {
  local name="$1"
  while kill -0 "${pid[$name]}" 2>/dev/null; do
    [ $SECONDS -ge $limit ] && fail "the scenario took longer than $minutes minutes"
    sleep 0.1
  done
  local code=0
  wait "${pid[$name]}" || code=$?
  [ "$code" -eq 0 ] || fail "$name ended with code $code"
  echo "$name ended with code 0"
}

# The checksums: one per (base, frame) over every process, and every process
# shares at least MINIMUM of its keys with another. A process's frames of a
# session from the one it diverged at, or from the one its rewind began to
# play back at, are left out: each machine starts the playback on the frame
# the host's message reaches it, and what is compared after it is the
# session the rewind restarted.
compare_checksums() {
  local minimum="$1" inputs=()
  for n in "${games[@]}"; do
    local lines=${cut[$n]:-$(wc -l <"$work/$n.out")}
    head -n "$lines" "$work/$n.out" | awk -v who="$n" '
      $1 == "diverged" || $1 == "rewinding" { if (!($2 in from) || $3 < from[$2]) from[$2] = $3; next }
      $1 == "confirmed" { base[NR] = $2; frame[NR] = $3; sum[NR] = $4 }
      END { for (i in base) if (!(base[i] in from) || frame[i] < from[base[i]]) print base[i], frame[i], who, sum[i] }' \
      >"$work/$n.sums"
    inputs+=("$work/$n.sums")
  done
  cat "${inputs[@]}" | awk -v minimum="$minimum" '
    {
      key = $1 " " $2
      seen[$3]
      if (!(key in sum)) { sum[key] = $4; who[key] = $3; next }
      if (sum[key] != $4) { print "checksums differ at base " $1 " frame " $2 ": " who[key] " " sum[key] ", " $3 " " $4; bad = 1 }
      if (!(key in shared)) { shared[key] = 1; count++; mine[who[key]]++ }
      mine[$3]++
    }
    END {
      print count + 0 " confirmed frames compared between processes"
      for (n in seen) { print n " shares " mine[n] + 0; if (mine[n] < minimum) bad = 1 }
      exit bad
    }' ||
    fail "the confirmed checksums do not agree"
}

# The checksummed frames NAME printed as confirmed of the session started at
# BASE, in its first LINES lines: every tenth frame that has a checksum on
# that machine (now and then a machine has none for one of them).
checksummed() {
  head -n "$3" "$work/$1.out" | awk -v base="$2" '$1 == "confirmed" && $2 == base { n++ } END { print n + 0 }'
}

# check_restarted BASE NAME...: before the cut each confirmed at least the
# checksummed frames every machine must share (`shared` of them) of the
# session started at BASE, the last restart: a machine left behind at the
# restart, which still shares the frames it confirmed before it, fails here.
check_restarted() {
  local base="$1"
  shift
  for n in "$@"; do
    local frames
    frames=$(checksummed "$n" "$base" "${cut[$n]:-$(wc -l <"$work/$n.out")}")
    [ "$frames" -ge "$shared" ] || fail "$n confirmed only $frames checksummed frames of the session restarted at $base"
    echo "$n confirmed $frames checksummed frames of the session restarted at $base"
  done
}

# Nobody stopped on a fatal error or a failed assertion, and no sanitizer
# (in a sanitizer build) reported anything.
check_logs() {
  for n in "${names[@]}"; do
    ! grep -qE "FATAL|ASSERT|runtime error|Sanitizer" "$work/$n.log" || fail "$n logged a fatal error or a sanitizer report"
  done
}

# check_lobby_lines NAME...: each logged the steps of its lobby flow.
check_lobby_lines() {
  for n in "$@"; do grep -q "Lobby: " "$work/$n.log" || fail "$n logged no lobby line"; done
}

# check_loads NAME...: each loaded a saved state to run frames again.
check_loads() {
  for n in "$@"; do printed "$n" "^loads [1-9]" || fail "$n loaded no saved state"; done
}

# A refused message or input logs at most one line a tick: never more than 60 in one second of the log.
check_refusal_lines() {
  for n in "${games[@]}"; do
    local most
    most=$(grep -E "refus" "$work/$n.log" | awk '{ print $2 }' | sort | uniq -c | sort -rn | head -n1 | awk '{ print $1 + 0 }')
    [ "${most:-0}" -le 60 ] || fail "$n logged $most refusal lines in one second"
    echo "$n: $(grep -cE "refus" "$work/$n.log") refusal lines, at most ${most:-0} in one second"
  done
}

# check_played NAME...: each played the level's first stage (on the story the
# Halvex hero select, where somebody took a hero, then Selvaine; brawling, a
# hero that somebody took in the stage).
check_played() {
  local first
  case "$level" in
    canyon) first="17 2" ;;
    haldrum) first="17 1" ;;
    city) first="18 1" ;;
    story) first="18 5" ;;
  esac
  for n in "$@"; do
    printed "$n" "^playing $first$" || fail "$n did not play $level"
    [ "$level" != story ] || printed "$n" "^playing 18 34$" || fail "$n did not play Selvaine"
    [ "$level" != story ] && [ ${#brawl[@]} -eq 0 ] || printed "$n" "^heroes [1-9]" || fail "nobody took a hero on $n"
  done
}

# wait_shared NAME BASE SECONDS: NAME has confirmed the checksummed frames it
# must share of the session started at BASE. Counted, not looked for by
# number, as a machine may have no checksum for one of them.
wait_shared() {
  local name="$1" base="$2" end=$((SECONDS + $3))
  while [ "$(checksummed "$name" "$base" "$(wc -l <"$work/$name.out")")" -lt "$shared" ]; do
    [ $SECONDS -ge $end ] && fail "$name confirmed fewer than $shared checksummed frames of the session at $base within $3 s"
    [ $SECONDS -ge $limit ] && fail "the scenario took longer than $minutes minutes"
    kill -0 "${pid[$name]}" 2>/dev/null || fail "$name ended early"
    sleep 0.1
  done
  echo "$name: $shared checksummed frames confirmed of the session at $base"
}

# story_on BASE NAME...: on the story, each plays on through Selvaine into the
# map, and on until it has confirmed the frames it must share of the session
# started at BASE (a late joiner may reach the map soon after it joined).
story_on() {
  local base="$1"
  shift
  for n in "$@"; do wait_for "$n" "^playing 18 11$" 120; done
  for n in "$@"; do wait_shared "$n" "$base" 60; done
}

# play_on NAME FRAMES BASE...: the stage plays on to the confirmed frame
# FRAMES of the session started at BASE on NAME; on the story every machine
# named after BASE plays on into the map.
play_on() {
  local n="$1" frames="$2" base="$3"
  shift 3
  if [ "$level" = story ]; then story_on "$base" "$@"; else wait_for "$n" "^confirmed $base $frames " 120; fi
}

# frames_on NAME FRAMES OTHER...: NAME and every OTHER confirm the frame
# FRAMES past the last one NAME confirmed, of NAME's session.
frames_on() {
  local n="$1" more="$2" base frame
  shift 2
  base=$(field "$n" confirmed 2)
  frame=$(( $(field "$n" confirmed 3) + more ))
  for m in "$n" "$@"; do wait_for "$m" "^confirmed $base $frame " 60; done
}

# cut_here: what the processes print from now on is not compared.
cut_here() {
  for n in "${games[@]}"; do cut[$n]=$(wc -l <"$work/$n.out"); done
}

service_host=()
if [ "$hosts" = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "the test hosts need root"
  case "$scenario" in
    two) layout=(A:nat B:nat) ;;
    four) layout=(A B C:nat D:nat) ;;
    *) fail "no scenario '$scenario' between hosts" ;;
  esac
  source "$(dirname "$0")/online_hosts.sh"
  hosts_up "$work" "${layout[@]}" || fail "the test hosts did not come up"
  echo "test hosts: ${layout[*]} (namespaces $hosts_prefix*)"
  service_host=(ip netns exec "${hosts_ns[service]}")
  "${service_host[@]}" "$service" --listen 0.0.0.0:0 >"$work/port" 2>"$work/service.log" &
else
  "$service" >"$work/port" 2>"$work/service.log" &
fi
service_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the lobby service printed no port"
export STEAM_STANDIN_LOBBY="$(head -n1 "$work/port")"
if [ "$hosts" = 1 ]; then
  address="$(host_address service)"
  STEAM_STANDIN_LOBBY="$address:$STEAM_STANDIN_LOBBY"
  export STEAM_STANDIN_LOBBY_PASSWORD="pw-$RANDOM$RANDOM$RANDOM"
  turn_password="turn-$RANDOM$RANDOM$RANDOM"
  "${service_host[@]}" turnserver -n --listening-ip "$address" --listening-port 3478 --relay-ip "$address" \
    --min-port 49152 --max-port 49407 --lt-cred-mech --realm orrin.test --user "orrin:$turn_password" --fingerprint \
    --no-tls --no-dtls --no-cli --no-software-attribute --log-file "$work/turn.log" --simple-log \
    </dev/null >"$work/turn.out" 2>&1 &
  names+=(turn)
  pid[turn]=$!
  export STEAM_STANDIN_ICE="stun=$address:3478,turn=orrin:$turn_password@$address:3478"
fi
echo "lobby service at $STEAM_STANDIN_LOBBY"

case "$scenario" in
  two)
    launch A 1 quick
    wait_for A "^state 9$" 60
    launch B 2 quick --diverge 600
    wait_for B "^diverged " 90
    wait_for A "^stopped " 30
    changed=$(grep -E "^diverged " "$work/B.out" | awk '{ f = $2 + $3; if (!m || f < m) m = f } END { print m }')
    seen=$(field A stopped 2)
    [ $((seen - changed)) -le 90 ] || fail "the host stopped at frame $seen, $((seen - changed)) frames after the change"
    wait_for A "^restarted " "$restart_within"
    wait_for B "^restarted " "$restart_within"
    base=$(field A restarted 2)
    play_on A "$two_frames" "$base" A B
    kill_process B
    wait_for A "^shown str_error_network_msg$" 5
    wait_exit A
    check_logs
    check_loads A B
    check_played A B
    check_restarted "$base" A B
    compare_checksums "$shared"
    ;;
  four)
    launch A 1 debug --start 3
    wait_for A "^state 9$" 60
    launch B 2 debug
    launch C 3 debug
    wait_for A "^state 12$" 60
    wait_for A "^confirmed [0-9]+ $late_at " 120
    launch D 4 debug
    wait_for D "^whole state loaded$" 60
    wait_for D "^state 12$" 30
    base=$(field D running 2)
    play_on A "$four_frames" "$base" A B C D
    kill_process A
    for n in B C D; do wait_for $n "^shown str_error_online_host_quit$" 5; done
    for n in B C D; do wait_exit $n; done
    check_logs
    check_loads A B C D
    check_played A B C
    check_restarted "$base" A B C D
    compare_checksums "$shared"
    ;;
  hostile)
    launch A 1 debug --start 2
    wait_for A "^state 9$" 60
    launch_hostile H member
    wait_for H "^joined$" 30
    launch B 2 debug
    wait_for A "^state 12$" 60
    wait_for A "^confirmed [0-9]+ 300 " 60
    touch "$work/H.data/go"
    wait_for H "^attack done$" 60
    frames_on A 600 B
    cut_here
    touch "$work/H.data/leave"
    wait_for H "^left$" 10
    for n in A B; do wait_for $n "^shown str_error_network_msg$" 10; done
    for n in A B; do wait_exit $n; done
    launch_hostile O owner
    wait_for O "^lobby$" 10
    launch A2 5 quick
    wait_for O "^left$" 90
    wait_for A2 "^shown str_error_online_host_quit$" 10
    wait_exit A2
    check_logs
    check_loads A B
    check_lobby_lines A B A2
    grep -q "Game message 2 refused" "$work/A2.log" || fail "A2 logged no refused session information"
    check_refusal_lines
    compare_checksums "$shared"
    ;;
  overlays)
    launch A 1 quick
    wait_for A "^state 9$" 60
    launch B 2 quick --overlays 1
    wait_for B "^paused$" 90
    for overlay in options move_list online; do
      wait_for B "^opened $overlay$" 10
      [ "$overlay" = online ] || wait_for B "^moved $overlay$" 10
      wait_for B "^closed $overlay$" 10
    done
    wait_for B "^resumed$" 10
    frames_on B 300 A
    cut_here
    check_logs
    check_played A B
    compare_checksums "$shared"
    ;;
  flood)
    launch A 1 debug --start 2
    wait_for A "^state 9$" 60
    launch_hostile H flood
    wait_for H "^joined$" 30
    launch B 2 debug
    wait_for A "^state 12$" 60
    wait_for A "^confirmed [0-9]+ 300 " 60
    launch_hostile S stranger
    wait_for S "^found B$" 10
    before=$(rss A)
    touch "$work/H.data/go" "$work/S.data/go"
    frames_on A 900 B
    wait_for S "^cut$" 1
    wait_for H "^flood done$" 1
    after=$(rss A)
    echo "A: resident memory $((before / 1024)) MB before the floods, $((after / 1024)) MB after"
    [ $((after - before)) -lt $((32 * 1024)) ] || fail "A's memory grew by $(((after - before) / 1024)) MB"
    echo "A: $(grep -c "cut off" "$work/A.log") peers cut off by its stand-in"
    cut_here
    touch "$work/H.data/leave"
    wait_for H "^left$" 10
    check_logs
    compare_checksums "$shared"
    ;;
  rewind)
    stage="$(cd "$(dirname "$0")" && pwd)/rewind_stage"
    launch A 1 debug --start 2 --assets "$stage"
    wait_for A "^state 9$" 60
    launch B 2 debug --assets "$stage"
    wait_for A "^state 12$" 60
    for n in A B; do wait_for $n "^rewinding " 60; done
    for n in A B; do wait_for $n "^restarted " 30; done
    base=$(field A restarted 2)
    [ "$(field B restarted 2)" = "$base" ] || fail "A and B restarted at frames $base and $(field B restarted 2)"
    for n in A B; do wait_shared $n "$base" 30; done
    cut_here
    check_logs
    check_played A B
    check_restarted "$base" A B
    compare_checksums "$shared"
    ;;
  *) fail "no scenario '$scenario'" ;;
esac
if [ "$hosts" = 1 ]; then
  for secret in "$STEAM_STANDIN_LOBBY_PASSWORD" "$turn_password"; do
    ! grep -qF "$secret" "$work"/*.out "$work"/*.log || fail "a log holds a password: $(grep -lF "$secret" "$work"/*.out "$work"/*.log)"
  done
  # paths NAME PATHS RELAYED: NAME's log tells of PATHS UDP paths, none failed, and at least RELAYED of
  # them through the TURN relay (the pairs behind both NATs have no other way). A pair that could go
  # direct may still take the relay: on a loaded machine the relayed pair's checks can answer first.
  paths() {
    local direct relayed failed
    direct=$(grep -c "UDP path to user .* direct" "$work/$1.log")
    relayed=$(grep -c "UDP path to user .* through the TURN relay" "$work/$1.log")
    failed=$(grep -c "no UDP path to user .*; its messages go through the lobby service" "$work/$1.log")
    echo "$1: $direct direct UDP paths, $relayed through the TURN relay, $failed through the lobby service"
    [ "$((direct + relayed))" = "$2" ] && [ "$failed" = 0 ] && [ "$relayed" -ge "$3" ] ||
      fail "$1 should have $2 UDP paths, none through the lobby service, at least $3 of them relayed"
  }
  case "$scenario" in
    two) paths A 1 1; paths B 1 1 ;;
    four) paths A 3 0; paths B 3 0; paths C 3 1; paths D 3 1 ;;
  esac
fi
echo "scenario $scenario passed in $SECONDS s"
