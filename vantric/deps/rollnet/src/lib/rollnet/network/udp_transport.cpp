/*
 * Carries messages over one non-blocking IPv4 datagram socket, bound to the loopback address,
 * between this process and a short table of peers. Sending looks a peer's address up by its id,
 * and receiving looks the id up by the address, so peers must be added after the open, which
 * clears the table, and before any traffic. Received messages share a single buffer, so each one
 * lasts only until the next receive. The transport made at the end holds a pointer to the socket's
 * record, which must outlive it.
 */
#include "rollnet/network/udp_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rollnet/rollnet.h"

// Takes address and port in host byte order; the peer table keeps them that way too.
static sockaddr_in udp_address(u32 address, u16 port) {
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(address);
  addr.sin_port = htons(port);
  return addr;
}

bool rollnet_udp_open(rollnet_udp_t* udp, u16 port) {
  memset(udp, 0, sizeof *udp);
  udp->fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (udp->fd < 0) return false;
  sockaddr_in addr = udp_address(ROLLNET_UDP_LOOPBACK, port);
  socklen_t size = sizeof addr;
  if (fcntl(udp->fd, F_SETFL, fcntl(udp->fd, F_GETFL, 0) | O_NONBLOCK) != 0 ||
      bind(udp->fd, (const sockaddr*)&addr, sizeof addr) != 0 || getsockname(udp->fd, (sockaddr*)&addr, &size) != 0) {
    rollnet_udp_close(udp);
    return false;
  }
  // Port 0 lets the system choose a free port, so the number is taken from what getsockname filled
  // in, not from the argument.
  udp->port = ntohs(addr.sin_port);
  return true;
}

void rollnet_udp_close(rollnet_udp_t* udp) {
  if (udp->fd >= 0) close(udp->fd);
  // The -1 makes a second close do nothing and turns later sends and receives away at their first
  // test.
  udp->fd = -1;
}

bool rollnet_udp_add_peer(rollnet_udp_t* udp, u32 address, u16 port, u64 id_hash) {
  if (udp->num_peers == ROLLNET_UDP_MAX_PEERS) return false;
  udp->peers[udp->num_peers++] = {address, port, id_hash};
  return true;
}

void rollnet_udp_send(rollnet_udp_t* udp, const u8* message, i32 length, u64 destination) {
  if (udp->fd < 0 || length <= 0) return;
  for (i32 i = 0; i < udp->num_peers; i++) {
    const rollnet_udp_peer_t& peer = udp->peers[i];
    // The first entry with the id wins, and an id that matches no entry sends nothing.
    if (peer.id_hash != destination) continue;
    sockaddr_in addr = udp_address(peer.address, peer.port);
    // Unreliable by design: a datagram the socket cannot take now is lost.
    (void)sendto(udp->fd, message, (size_t)length, 0, (const sockaddr*)&addr, sizeof addr);
    return;
  }
}

bool rollnet_udp_receive(rollnet_udp_t* udp, const u8** message, u32* length, u64* sender) {
  if (udp->fd < 0) return false;
  for (;;) {
    sockaddr_in from = {};
    socklen_t size = sizeof from;
    // MSG_TRUNC reports a datagram's whole length, so a larger one is seen as such.
    ssize_t n = recvfrom(udp->fd, udp->buffer, sizeof udp->buffer, MSG_TRUNC, (sockaddr*)&from, &size);
    // An empty socket ends up here as well as a real error, because the socket does not block.
    if (n < 0) return false;
    const rollnet_udp_peer_t* peer = nullptr;
    for (i32 i = 0; i < udp->num_peers && !peer; i++) {
      const rollnet_udp_peer_t& p = udp->peers[i];
      if (from.sin_family == AF_INET && ntohl(from.sin_addr.s_addr) == p.address && ntohs(from.sin_port) == p.port) {
        peer = &p;
      }
    }
    // A refused datagram is counted and the next one tried, so false from this function never
    // means that a message was merely refused.
    if (!peer || (size_t)n > sizeof udp->buffer) {
      udp->dropped++;
      continue;
    }
    *message = udp->buffer;
    *length = (u32)n;
    *sender = peer->id_hash;
    return true;
  }
}

void rollnet_udp_pump_inbox(rollnet_udp_t* udp) {
  const u8* message;
  u32 length;
  u64 sender;
  while (rollnet_udp_receive(udp, &message, &length, &sender)) rollnet_inbox_push(sender, message, length);
}

static void rollnet_udp_transport_send(const u8* message, i32 length, u64 destination, void* context) {
  rollnet_udp_send((rollnet_udp_t*)context, message, length, destination);
}

static bool rollnet_udp_transport_receive(const u8** message, u32* length, u64* sender, void* context) {
  return rollnet_udp_receive((rollnet_udp_t*)context, message, length, sender);
}

RollnetTransport rollnet_udp_transport(rollnet_udp_t* udp) {
  RollnetTransport transport = {};
  transport.context = udp;
  transport.send = rollnet_udp_transport_send;
  transport.receive = rollnet_udp_transport_receive;
  return transport;
}
