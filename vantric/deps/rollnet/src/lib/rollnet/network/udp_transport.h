// Rollback messages over UDP: one non-blocking socket on 127.0.0.1 and a
// fixed table of peers {address, port, id hash}.
//
//     rollnet_udp_t udp;
//     rollnet_udp_open(&udp, 0);                        // any free port
//     rollnet_udp_add_peer(&udp, ROLLNET_UDP_LOOPBACK, peer_port, peer_id_hash);
//     beneath a backend:  RollnetTransport t = rollnet_udp_transport(&udp);
//     beneath the glue:   the game's send calls rollnet_udp_send, and each
//                         tick starts with rollnet_udp_pump_inbox(&udp);
//
// The library trusts the sender identity the transport reports, so a
// datagram from an address and port outside the table, or one larger than
// the largest rollback message, is dropped and counted. A message to an id
// hash outside the table is dropped too. Linux only.
#pragma once

#include "core/types.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/rollnet_session.h"

enum : i32 { ROLLNET_UDP_MAX_PEERS = ROLLNET_MAX_PLAYERS + ROLLNET_MAX_SPECTATORS };
enum : u32 { ROLLNET_UDP_LOOPBACK = 0x7F000001u };  // 127.0.0.1, host order

struct rollnet_udp_peer_t {
  u32 address;  // IPv4, host order
  u16 port;
  u64 id_hash;
};

struct rollnet_udp_t {
  i32 fd;  // -1 while closed
  u16 port;
  rollnet_udp_peer_t peers[ROLLNET_UDP_MAX_PEERS];
  i32 num_peers;
  u32 dropped;  // datagrams refused: unknown sender, too large
  u8 buffer[UDPMSG_MAX_BYTES];  // the last datagram received
};

// Binds 127.0.0.1:`port` (0: a free port, then in `port`); false on failure.
bool rollnet_udp_open(rollnet_udp_t* udp, u16 port);
void rollnet_udp_close(rollnet_udp_t* udp);
// False when the table is full.
bool rollnet_udp_add_peer(rollnet_udp_t* udp, u32 address, u16 port, u64 id_hash);
void rollnet_udp_send(rollnet_udp_t* udp, const u8* message, i32 length, u64 destination);
// The next datagram from a peer of the table, with its id hash; false when
// none waits. The bytes stay valid until the next call.
bool rollnet_udp_receive(rollnet_udp_t* udp, const u8** message, u32* length, u64* sender);
// Every waiting datagram into the glue's inbox (rollnet_inbox_push).
void rollnet_udp_pump_inbox(rollnet_udp_t* udp);
// The transport record for a backend driven directly.
RollnetTransport rollnet_udp_transport(rollnet_udp_t* udp);
