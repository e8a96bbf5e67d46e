# Test hosts for online play between machines, sourced by online_proof.sh:
# network namespaces on one switch, each host's link to it through a vde2
# wirefilter that holds every packet leaving the host 60 to 100 ms
# (80 +- 20, uniform) and loses 5% of them (this kernel has no netem), and
# NAT routers (nftables masquerade with random ports, so that two hosts behind
# them find no direct path to each other) in front of the hosts named so.
#
#   hosts_up WORK NAME[:nat]...   the service host "service" and each player;
#                                 hosts_ns[NAME] is NAME's namespace
#   host_address NAME             NAME's address on its own link
#   hosts_down                    ends every process inside them, removes them
#
# Every namespace is named with a prefix of this run's own (the process id
# and a random number), so that two runs never meet; hosts_down removes them
# all and runs from the caller's EXIT trap, whatever happened.
#
# Addresses: the switch is 10.201.0.0/24 (the service .2, host n .(10+n)); a
# host behind a NAT has 10.202.n.2 behind its router's 10.202.n.1, the
# router taking the host's switch address.

hosts_prefix="oh$$r$RANDOM"
hosts_namespaces=()
declare -A hosts_ns hosts_addr

# hosts_ns_add NAME: a namespace with its loopback up.
hosts_ns_add() {
  ip netns add "$hosts_prefix$1" || return 1
  hosts_namespaces+=("$hosts_prefix$1")
  ip -n "$hosts_prefix$1" link set lo up
}

# hosts_link N NS ADDRESS: NS's link eth0 with ADDRESS/24 on the switch,
# through the wirefilter of link N.
hosts_link() {
  local n="$1" ns="$2" address="$3" sw="${hosts_prefix}sw"
  ip -n "$sw" link add "v$n" type veth peer name eth0 netns "$ns" || return 1
  ip -n "$ns" addr add "$address/24" dev eth0
  ip -n "$ns" link set eth0 up
  # v (the host's end) and tap a on a bridge l of their own; tap b on the
  # switch; the wirefilter between the vde hub on a and tap b.
  ip -n "$sw" link add "l$n" type bridge
  ip -n "$sw" tuntap add "a$n" mode tap
  ip -n "$sw" tuntap add "b$n" mode tap
  ip -n "$sw" link set "v$n" master "l$n"
  ip -n "$sw" link set "a$n" master "l$n"
  ip -n "$sw" link set "b$n" master br0
  for dev in "v$n" "a$n" "b$n" "l$n"; do ip -n "$sw" link set "$dev" up; done
  ip netns exec "$sw" vde_switch --daemon --hub --tap "a$n" --sock "$hosts_work/vde$n" \
    </dev/null >"$hosts_work/vde$n.log" 2>&1 || return 1
  ip netns exec "$sw" setsid -f sh -c \
    "sleep infinity | wirefilter -v '$hosts_work/vde$n:tap://b$n' -d LR80+20U -l LR5" \
    </dev/null >"$hosts_work/wirefilter$n.log" 2>&1
}

hosts_up() {
  hosts_work="$1"
  shift
  local sw="${hosts_prefix}sw" n=0
  hosts_ns_add sw || return 1
  ip -n "$sw" link add br0 type bridge
  ip -n "$sw" link set br0 up
  hosts_ns_add service || return 1
  hosts_link 0 "${hosts_prefix}service" 10.201.0.2 || return 1
  hosts_ns[service]="${hosts_prefix}service"
  hosts_addr[service]=10.201.0.2
  for spec in "$@"; do
    n=$((n + 1))
    local name="${spec%%:*}" public="10.201.0.$((10 + n))"
    hosts_ns_add "$name" || return 1
    hosts_ns[$name]="$hosts_prefix$name"
    if [ "$spec" = "$name:nat" ]; then
      local router="${hosts_prefix}nat$n"
      hosts_ns_add "nat$n" || return 1
      hosts_link "$n" "$router" "$public" || return 1
      ip -n "$router" link add in0 type veth peer name eth0 netns "$hosts_prefix$name"
      ip -n "$router" addr add "10.202.$n.1/24" dev in0
      ip -n "$router" link set in0 up
      ip -n "$hosts_prefix$name" addr add "10.202.$n.2/24" dev eth0
      ip -n "$hosts_prefix$name" link set eth0 up
      ip -n "$hosts_prefix$name" route add default via "10.202.$n.1"
      ip netns exec "$router" sysctl -q -w net.ipv4.ip_forward=1
      # Out through eth0 under the router's address and a random port for each
      # new flow; in only what answers a flow from inside.
      ip netns exec "$router" nft -f - <<EOF || return 1
table ip nat {
  chain post { type nat hook postrouting priority 100; oifname "eth0" masquerade random; }
}
table ip filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    iifname "in0" accept
    ct state established,related accept
  }
}
EOF
      hosts_addr[$name]="10.202.$n.2"
    else
      hosts_link "$n" "$hosts_prefix$name" "$public" || return 1
      hosts_addr[$name]="$public"
    fi
  done
  # Each host reaches the service host before the games start, so that ARP
  # and the wirefilters are in place (a few pings, as 5% of them are lost).
  for name in "${!hosts_ns[@]}"; do
    [ "$name" != service ] || continue
    local reached=""
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if ip netns exec "${hosts_ns[$name]}" ping -c1 -W1 -q 10.201.0.2 >/dev/null 2>&1; then
        reached=1
        break
      fi
    done
    [ -n "$reached" ] || { echo "host $name does not reach the service host"; return 1; }
  done
}

host_address() { echo "${hosts_addr[$1]}"; }

hosts_down() {
  local ns
  for ns in "${hosts_namespaces[@]}"; do
    local pids
    pids=$(ip netns pids "$ns" 2>/dev/null)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null
  done
  for ns in "${hosts_namespaces[@]}"; do
    ip netns del "$ns" 2>/dev/null
  done
  hosts_namespaces=()
}
