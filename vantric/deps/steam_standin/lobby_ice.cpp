// UDP paths to peers over ICE with libnice (Linux only): an agent for each
// peer that the lobby client has a session with, its candidates gathered
// from the host's interfaces, a STUN server and a TURN relay, sent to the
// peer and taken from it through the lobby service, then connectivity checks
// until a pair of candidates joins the two. The client then sends its
// unreliable messages over that pair; its reliable ones, and every message
// while no pair is ready or after ICE failed, go through the service.
//
// A peer's candidates are taken only where the service saw the peer connect
// from (its host and server-reflexive candidates, which behind a NAT name
// the NAT's outer address) or, for relayed ones, on the TURN relay of this
// client's settings: a peer cannot make this client send checks to
// addresses that are not its own. The settings' credentials and each agent's
// ICE password never reach a log.
//
// libnice runs on a GLib context of the client's own, iterated without
// blocking by standin_ice_pump on the thread that pumps the client, which is
// the thread that sends; datagrams arrive during that iteration.
#include <arpa/inet.h>
#include <nice/agent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lobby_wire.h"
#include "standin_internal.h"

namespace {

enum : uint32_t {
  ICE_PEERS_MAX = 16,           // agents at once: the members of the largest lobby
  ICE_CANDIDATES_MAX = 32,      // candidates taken of one peer
  ICE_RESTARTS_MAX = 8,         // new agents of one peer that ours starts again for
};

struct ice_peer_t {
  uint64_t peer = 0;
  NiceAgent* agent = nullptr;
  guint stream = 0;
  bool gathered = false;
  bool ready = false;
  bool failed = false;
  std::string seen;   // the address the service saw the peer at
  std::string ufrag;  // that of the agent whose signal was taken
  uint32_t restarts = 0;  // agents of this peer's that were replaced for a new one of the peer
};

struct ice_t {
  bool on = false;
  GMainContext* context = nullptr;
  std::string stun_host, turn_host, turn_user, turn_password;
  uint16_t stun_port = 0, turn_port = 0;
  bool relay_only = false;  // no path but through the TURN relay: peers never learn this host's addresses
  std::string local;        // the one local address to gather from ("": every interface's)
  uint64_t own = 0;
  standin_ice_signal_fn signal = nullptr;
  standin_ice_receive_fn receive = nullptr;
  ice_peer_t* peers[ICE_PEERS_MAX] = {};
};

ice_t s_ice;

// "host:port" into the numeric address of `host` and `port`.
bool ice_parse_address(const std::string& text, std::string* host, uint16_t* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* rest = nullptr;
  const unsigned long number = strtoul(text.c_str() + colon + 1, &rest, 10);
  if (rest == text.c_str() + colon + 1 || *rest || number < 1 || number > 65535) return false;
  *host = text.substr(0, colon);
  in_addr v4;
  in6_addr v6;
  if (inet_pton(AF_INET, host->c_str(), &v4) != 1 && inet_pton(AF_INET6, host->c_str(), &v6) != 1) return false;
  *port = (uint16_t)number;
  return true;
}

ice_peer_t* ice_find(uint64_t peer) {
  for (ice_peer_t* p : s_ice.peers) {
    if (p && p->peer == peer) return p;
  }
  return nullptr;
}

const char* ice_type_name(NiceCandidateType type) {
  switch (type) {
    case NICE_CANDIDATE_TYPE_HOST: return "host";
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE: return "server-reflexive";
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: return "peer-reflexive";
    default: return "relayed";
  }
}

// Our credentials and candidates, one per line, to the peer.
void ice_send_signal(ice_peer_t* p) {
  gchar* ufrag = nullptr;
  gchar* password = nullptr;
  if (!nice_agent_get_local_credentials(p->agent, p->stream, &ufrag, &password)) return;
  std::string text = std::string(ufrag) + " " + password + "\n";
  g_free(ufrag);
  g_free(password);
  GSList* candidates = nice_agent_get_local_candidates(p->agent, p->stream, 1);
  for (GSList* c = candidates; c; c = c->next) {
    gchar* line = nice_agent_generate_local_candidate_sdp(p->agent, (NiceCandidate*)c->data);
    if (line && text.size() + strlen(line) + 1 <= LOBBY_SIGNAL_MAX) text += std::string(line) + "\n";
    g_free(line);
  }
  g_slist_free_full(candidates, (GDestroyNotify)nice_candidate_free);
  s_ice.signal(p->peer, text.data(), (uint32_t)text.size());
}

// The peer's credentials and those of its candidates that stand where it may be.
void ice_take_signal(ice_peer_t* p, const std::string& text) {
  const size_t end = text.find('\n');
  const size_t space = text.find(' ');
  if (end == std::string::npos || space == std::string::npos || space > end) {
    fprintf(stderr, "steam_standin: user %016llx sent malformed candidates; refused\n", (unsigned long long)p->peer);
    return;
  }
  const std::string ufrag = text.substr(0, space), password = text.substr(space + 1, end - space - 1);
  p->ufrag = ufrag;
  GSList* taken = nullptr;
  uint32_t count = 0, refused = 0;
  for (size_t at = end + 1; at < text.size();) {
    size_t next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    const std::string line = text.substr(at, next - at);
    at = next + 1;
    NiceCandidate* c = nice_agent_parse_remote_candidate_sdp(p->agent, p->stream, line.c_str());
    if (!c) {
      ++refused;
      continue;
    }
    char address[NICE_ADDRESS_STRING_LEN] = {};
    nice_address_to_string(&c->addr, address);
    const bool relayed = c->type == NICE_CANDIDATE_TYPE_RELAYED;
    const bool allowed = c->transport == NICE_CANDIDATE_TRANSPORT_UDP && c->component_id == 1 &&
                         (relayed ? !s_ice.turn_host.empty() && s_ice.turn_host == address : p->seen == address);
    if (!allowed || count >= ICE_CANDIDATES_MAX) {
      ++refused;
      nice_candidate_free(c);
      continue;
    }
    taken = g_slist_append(taken, c);
    ++count;
  }
  if (refused) {
    fprintf(stderr, "steam_standin: user %016llx: %u of its candidates refused, at addresses it was not seen at\n",
            (unsigned long long)p->peer, refused);
  }
  if (nice_agent_set_remote_credentials(p->agent, p->stream, ufrag.c_str(), password.c_str()) && taken) {
    nice_agent_set_remote_candidates(p->agent, p->stream, 1, taken);
  }
  if (!taken) {
    p->failed = true;
    fprintf(stderr, "steam_standin: no UDP path to user %016llx; its messages go through the lobby service\n",
            (unsigned long long)p->peer);
  }
  g_slist_free_full(taken, (GDestroyNotify)nice_candidate_free);
}

void ice_on_gathered(NiceAgent*, guint, gpointer user) {
  ice_peer_t* p = (ice_peer_t*)user;
  if (p->gathered) return;
  p->gathered = true;
  ice_send_signal(p);
}

void ice_on_state(NiceAgent* agent, guint stream, guint component, guint state, gpointer user) {
  ice_peer_t* p = (ice_peer_t*)user;
  if (component != 1) return;
  if (state == NICE_COMPONENT_STATE_READY && !p->ready) {
    NiceCandidate* local = nullptr;
    NiceCandidate* remote = nullptr;
    p->ready = true;
    p->failed = false;
    if (nice_agent_get_selected_pair(agent, stream, component, &local, &remote)) {
      const bool relayed = local->type == NICE_CANDIDATE_TYPE_RELAYED || remote->type == NICE_CANDIDATE_TYPE_RELAYED;
      fprintf(stderr, "steam_standin: UDP path to user %016llx %s (%s to %s)\n", (unsigned long long)p->peer,
              relayed ? "through the TURN relay" : "direct", ice_type_name(local->type), ice_type_name(remote->type));
    }
  } else if (state == NICE_COMPONENT_STATE_FAILED && !p->failed) {
    p->ready = false;
    p->failed = true;
    fprintf(stderr, "steam_standin: no UDP path to user %016llx; its messages go through the lobby service\n",
            (unsigned long long)p->peer);
  }
}

void ice_on_receive(NiceAgent*, guint, guint, guint size, gchar* data, gpointer user) {
  const ice_peer_t* p = (const ice_peer_t*)user;
  if (size >= 1) s_ice.receive(p->peer, (const uint8_t*)data, size);
}

void ice_free(ice_peer_t* p) {
  if (p->agent) {
    nice_agent_attach_recv(p->agent, p->stream, 1, s_ice.context, nullptr, nullptr);
    g_signal_handlers_disconnect_by_data(p->agent, p);
    nice_agent_remove_stream(p->agent, p->stream);
    g_object_unref(p->agent);
  }
  delete p;
}

}  // namespace

bool standin_ice_start(const char* settings, uint64_t own, standin_ice_signal_fn signal, standin_ice_receive_fn receive) {
  standin_ice_stop();
  if (!settings || !settings[0]) return false;
  ice_t ice;
  std::string all(settings);
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(at, end - at);
    at = end + 1;
    if (item.rfind("stun=", 0) == 0) {
      if (!ice_parse_address(item.substr(5), &ice.stun_host, &ice.stun_port)) return false;
    } else if (item == "relay=only") {
      ice.relay_only = true;
    } else if (item.rfind("host=", 0) == 0) {
      uint16_t unused = 0;
      ice.local = item.substr(5);
      if (!ice_parse_address(ice.local + ":1", &ice.local, &unused)) return false;
    } else if (item.rfind("turn=", 0) == 0) {
      // user:password@address:port
      const std::string value = item.substr(5);
      const size_t at_sign = value.rfind('@');
      const size_t colon = value.find(':');
      if (at_sign == std::string::npos || colon == std::string::npos || colon > at_sign) return false;
      ice.turn_user = value.substr(0, colon);
      ice.turn_password = value.substr(colon + 1, at_sign - colon - 1);
      if (ice.turn_user.empty() || !ice_parse_address(value.substr(at_sign + 1), &ice.turn_host, &ice.turn_port)) return false;
    } else {
      return false;
    }
  }
  if (ice.relay_only && ice.turn_host.empty()) return false;
  ice.on = true;
  ice.context = g_main_context_new();
  ice.own = own;
  ice.signal = signal;
  ice.receive = receive;
  s_ice = ice;
  return true;
}

void standin_ice_stop() {
  if (!s_ice.on) return;
  for (ice_peer_t*& p : s_ice.peers) {
    if (p) ice_free(p);
    p = nullptr;
  }
  while (g_main_context_iteration(s_ice.context, FALSE)) {
  }
  g_main_context_unref(s_ice.context);
  s_ice = ice_t();
}

void standin_ice_pump() {
  if (!s_ice.on) return;
  // Bounded: what is due now, not what keeps arriving while it runs.
  for (int i = 0; i < 256 && g_main_context_iteration(s_ice.context, FALSE); ++i) {
  }
}

void standin_ice_open(uint64_t peer, const char* seen) {
  if (!s_ice.on || ice_find(peer)) return;
  ice_peer_t** slot = nullptr;
  for (ice_peer_t*& p : s_ice.peers) {
    if (!p) {
      slot = &p;
      break;
    }
  }
  if (!slot) return;  // more peers than a lobby holds: the rest go through the service
  ice_peer_t* p = new ice_peer_t();
  p->peer = peer;
  p->seen = seen ? seen : "";
  // Regular nomination: the controlling agent picks the best pair once its
  // checks have run, so a relayed pair that answered first never stands in
  // for a direct one.
  p->agent = nice_agent_new_full(s_ice.context, NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_REGULAR_NOMINATION);
  // The lower id controls the checks; no UPnP, no ICE over TCP.
  g_object_set(p->agent, "controlling-mode", s_ice.own < peer, "upnp", FALSE, "ice-tcp", FALSE, "force-relay",
               s_ice.relay_only, nullptr);
  if (!s_ice.stun_host.empty()) {
    g_object_set(p->agent, "stun-server", s_ice.stun_host.c_str(), "stun-server-port", (guint)s_ice.stun_port, nullptr);
  }
  if (!s_ice.local.empty()) {
    NiceAddress local;
    nice_address_init(&local);
    if (nice_address_set_from_string(&local, s_ice.local.c_str())) nice_agent_add_local_address(p->agent, &local);
  }
  p->stream = nice_agent_add_stream(p->agent, 1);
  if (!s_ice.turn_host.empty()) {
    nice_agent_set_relay_info(p->agent, p->stream, 1, s_ice.turn_host.c_str(), s_ice.turn_port, s_ice.turn_user.c_str(),
                              s_ice.turn_password.c_str(), NICE_RELAY_TYPE_TURN_UDP);
  }
  g_signal_connect(p->agent, "candidate-gathering-done", G_CALLBACK(ice_on_gathered), p);
  g_signal_connect(p->agent, "component-state-changed", G_CALLBACK(ice_on_state), p);
  nice_agent_attach_recv(p->agent, p->stream, 1, s_ice.context, ice_on_receive, p);
  *slot = p;
  if (!nice_agent_gather_candidates(p->agent, p->stream)) {
    p->failed = true;
    fprintf(stderr, "steam_standin: no UDP path to user %016llx; its messages go through the lobby service\n",
            (unsigned long long)peer);
  }
}

void standin_ice_remote(uint64_t peer, const char* seen, const uint8_t* data, uint32_t n) {
  if (!s_ice.on || n > LOBBY_SIGNAL_MAX) return;
  // A signal of another agent than the one taken: the peer closed its
  // session and opened a new one, and our agent starts again to meet it, a
  // few times (a peer that keeps sending new agents is not met again).
  ice_peer_t* known = ice_find(peer);
  const std::string text((const char*)data, n);
  uint32_t restarts = 0;
  if (known && !known->ufrag.empty() && text.compare(0, known->ufrag.size() + 1, known->ufrag + " ") != 0) {
    if (known->restarts >= ICE_RESTARTS_MAX) return;
    restarts = known->restarts + 1;
    standin_ice_close(peer);
  }
  standin_ice_open(peer, seen);
  ice_peer_t* p = ice_find(peer);
  if (p && restarts) p->restarts = restarts;
  if (!p || p->failed) return;
  p->seen = seen ? seen : "";
  ice_take_signal(p, text);  // libnice takes remote candidates while it still gathers its own
}

bool standin_ice_send(uint64_t peer, const void* data, uint32_t n) {
  ice_peer_t* p = s_ice.on ? ice_find(peer) : nullptr;
  if (!p || !p->ready) return false;
  return nice_agent_send(p->agent, p->stream, 1, n, (const gchar*)data) == (gint)n;
}

void standin_ice_close(uint64_t peer) {
  for (ice_peer_t*& p : s_ice.peers) {
    if (p && p->peer == peer) {
      ice_free(p);
      p = nullptr;
    }
  }
}
