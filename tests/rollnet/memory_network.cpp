/*
 * Keeps the messages of all mailboxes in one unsorted list and picks the right one on receipt. A
 * send draws its fate and delay and stores a due time, and a receive searches the list for the
 * earliest message due to that id. Loss, duplication and delay all draw from the same random
 * state, so a run repeats only if the seed and the order of calls are the same. Time comes from
 * the caller with each call.
 */
#include "memory_network.h"

#include <algorithm>

void memory_network_init(memory_network_t* net, u64 seed, const memory_network_settings_t& settings) {
  *net = memory_network_t();
  net->settings = settings;
  net->random_state = seed * 0x9E3779B97F4A7C15ull + 1;
}

// splitmix64
static u64 memory_network_next(memory_network_t* net) {
  u64 z = (net->random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits divided by 2^53: each value fits a double exactly, and the largest, (2^53 - 1) /
// 2^53, stays below 1.
f64 memory_network_uniform(memory_network_t* net) { return (f64)(memory_network_next(net) >> 11) / 9007199254740992.0; }

static memory_message_t* memory_network_post(memory_network_t* net, u64 from, u64 to, const u8* bytes, i32 length,
                                             u32 now) {
  // Both ends count: 60 to 100 gives 41 delays, 0 to 40 above the minimum. delay_max must not be
  // below delay_min.
  u32 span = net->settings.delay_max - net->settings.delay_min + 1;
  memory_message_t message;
  message.due = now + net->settings.delay_min + (u32)(memory_network_next(net) % span);
  message.order = net->sent++;
  message.from = from;
  message.to = to;
  message.bytes.assign(bytes, bytes + length);
  net->in_flight.push_back(std::move(message));
  // Points into the vector, so it holds only until the next message is added or removed.
  return &net->in_flight.back();
}

void memory_network_send(memory_network_t* net, u64 from, u64 to, const u8* bytes, i32 length, u32 now) {
  // A lost message draws no delay and is not counted in `sent`.
  if (memory_network_uniform(net) < net->settings.loss) {
    net->lost++;
    return;
  }
  memory_network_post(net, from, to, bytes, length, now);
  if (memory_network_uniform(net) < net->settings.duplicate) {
    net->duplicated++;
    memory_network_post(net, from, to, bytes, length, now);
  }
}

void memory_network_send_reliable(memory_network_t* net, u64 from, u64 to, const u8* bytes, i32 length, u32 now) {
  memory_message_t* message = memory_network_post(net, from, to, bytes, length, now);
  for (memory_reliable_road_t& road : net->reliable_roads) {
    if (road.from != from || road.to != to) continue;
    // If the last one is due at 200 and this one drew 170, it is moved to 200.
    if (message->due < road.due) message->due = road.due;  // a tie keeps the sending order
    road.due = message->due;
    return;
  }
  net->reliable_roads.push_back({from, to, message->due});
}

bool memory_network_receive(memory_network_t* net, u64 to, u32 now, memory_message_t* message) {
  auto best = net->in_flight.end();
  for (auto it = net->in_flight.begin(); it != net->in_flight.end(); ++it) {
    if (it->to != to || it->due > now) continue;
    if (best == net->in_flight.end() || it->due < best->due || (it->due == best->due && it->order < best->order)) {
      best = it;
    }
  }
  if (best == net->in_flight.end()) return false;
  *message = std::move(*best);
  net->in_flight.erase(best);
  return true;
}

void memory_network_cut(memory_network_t* net, u64 id) {
  // Only messages under way are dropped; later sends to or from this id are still accepted.
  net->in_flight.erase(std::remove_if(net->in_flight.begin(), net->in_flight.end(),
                                      [id](const memory_message_t& m) { return m.from == id || m.to == id; }),
                       net->in_flight.end());
}
