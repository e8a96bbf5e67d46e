// An in-memory network for rollback sessions in one process: a mailbox per
// id hash, each message delayed, lost, duplicated or reordered by a seeded
// generator and delivered once the library's clock reaches its time.
//
//     memory_network_t net;
//     memory_network_init(&net, seed, {.loss = 0.05, .delay_min = 60, .delay_max = 100});
//     memory_network_send(&net, from, to, bytes, length, now);
//     while (memory_network_receive(&net, to, now, &message)) ...
//
// Delays are drawn per message between delay_min and delay_max, so messages
// sent close together arrive out of order; a duplicate travels with a delay
// of its own. A reliable send is never lost or duplicated and arrives no
// earlier than the previous reliable send between the same two ids, as a
// platform's reliable mode delivers.
#pragma once

#include <vector>

#include "core/types.h"

struct memory_network_settings_t {
  f64 loss;       // share of messages lost
  f64 duplicate;  // share of messages delivered twice
  u32 delay_min;  // milliseconds
  u32 delay_max;
};

struct memory_message_t {
  u32 due;
  u64 order;  // sending order, which breaks ties of `due`
  u64 from;
  u64 to;
  std::vector<u8> bytes;
};

// The due time of the last reliable send from one id to another.
struct memory_reliable_road_t {
  u64 from;
  u64 to;
  u32 due;
};

struct memory_network_t {
  memory_network_settings_t settings;
  u64 random_state;
  u64 sent;
  u64 lost;
  u64 duplicated;
  std::vector<memory_message_t> in_flight;
  std::vector<memory_reliable_road_t> reliable_roads;
};

void memory_network_init(memory_network_t* net, u64 seed, const memory_network_settings_t& settings);
void memory_network_send(memory_network_t* net, u64 from, u64 to, const u8* bytes, i32 length, u32 now);
void memory_network_send_reliable(memory_network_t* net, u64 from, u64 to, const u8* bytes, i32 length, u32 now);
// The earliest message for `to` that is due at `now`; false when none is.
bool memory_network_receive(memory_network_t* net, u64 to, u32 now, memory_message_t* message);
// Forgets every message to or from `id`.
void memory_network_cut(memory_network_t* net, u64 id);
// The network's generator: a uniform number in [0, 1).
f64 memory_network_uniform(memory_network_t* net);
