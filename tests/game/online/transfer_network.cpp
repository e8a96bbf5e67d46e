/*
 * Runs several transfer objects against each other over a simulated network, in steps of 1/60
 * second. What a transfer posts is packed into its machine's outbox, flushed to the network and
 * later handed to the receiving machine's transfer; completions are noted per machine. The
 * callbacks hold pointers to the world and its machines, so the world must not move between start
 * and stop. A test starts it, sends blocks, ticks until it is settled and stops it.
 */
#include "transfer_network.h"

#include <string.h>

#include "core/hash.h"

u64 transfer_machine_value(i32 index) { return 0x0110000100000000ull | (u64)(index + 1); }

namespace {

transfer_network_t* world_of(net_transfer_t* transfer) { return (transfer_network_t*)transfer->user; }

// The user pointer names the world that the machines share, so the machine is found by comparing
// transfers.
transfer_machine_t* machine_of(net_transfer_t* transfer) {
  transfer_network_t* world = world_of(transfer);
  for (i32 i = 0; i < world->count; ++i) {
    if (world->machines[i].transfer == transfer) return &world->machines[i];
  }
  return nullptr;
}

i32 index_of(const transfer_network_t* world, const net_id_t* id) {
  for (i32 i = 0; i < world->count; ++i) {
    if (net_id_equal(&world->machines[i].id, id)) return i;
  }
  return -1;
}

void on_done(net_transfer_t* transfer, const net_transfer_done_t* done, void* user) {
  transfer_network_t* world = (transfer_network_t*)user;
  transfer_machine_t* m = machine_of(transfer);
  if (done->kind == NET_TRANSFER_DONE_SENT) {
    m->sent_done.push_back(done->id);
    return;
  }
  // Every kind but NET_TRANSFER_DONE_SENT lands here. The hash stays 0 when hash_blocks is off.
  transfer_received_t r = {index_of(world, &done->peer), done->id, done->size, 0};
  if (world->hash_blocks) r.hash = hash_bytes(0, done->data, (u32)done->size);
  m->received.push_back(r);
}

bool post_to_outbox(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data, u32 size) {
  transfer_machine_t* m = (transfer_machine_t*)user;
  (void)channel;
  if (!m->ready) return false;
  const size_t at = m->outbox.size();
  // A record is 13 bytes (8 of id, 1 of reliable, 4 of size) and then the message, so 100 bytes
  // take 113. The pointer is formed after the resize because that can move the buffer.
  m->outbox.resize(at + 13 + size);
  u8* p = m->outbox.data() + at;
  memcpy(p, &to->value, 8);
  p[8] = (u8)(reliable != 0);
  memcpy(p + 9, &size, 4);
  memcpy(p + 13, data, size);
  if (size > 8 && data[8] == NET_TRANSFER_MSG_FRAGMENT) m->fragments_this_step++;
  return true;
}

}  // namespace

void transfer_network_start(transfer_network_t* world, i32 count, u64 seed, const memory_network_settings_t& settings,
                            allocator_t* allocator) {
  memory_network_init(&world->net, seed, settings);
  world->count = count;
  world->tick = 0;
  world->hash_blocks = true;
  world->transfers_started = 0;
  world->deliveries_expected = 0;
  for (i32 i = 0; i < count; ++i) {
    transfer_machine_t* m = &world->machines[i];
    m->id = net_id_make(NET_ID_STEAM, transfer_machine_value(i));
    m->transfer = net_transfer_create(2097152, on_done, world, allocator);
    m->transfer->post = post_to_outbox;
    m->transfer->post_user = m;
    m->outbox.clear();
    m->outbox.reserve(1 << 17);
    m->fragments_this_step = 0;
    m->most_fragments_in_a_step = 0;
    m->received.clear();
    m->sent_done.clear();
    m->ready = true;
  }
}

void transfer_network_stop(transfer_network_t* world) {
  for (i32 i = 0; i < world->count; ++i) {
    net_transfer_destroy(world->machines[i].transfer);
    world->machines[i].transfer = nullptr;
  }
  world->count = 0;
}

// Rounded down to whole milliseconds: ticks 1, 2 and 3 give 16, 33 and 50. The product is 64-bit
// because in 32 bits it would wrap after 4,294,967 ticks.
u32 transfer_network_now(const transfer_network_t* world) { return (u32)((u64)world->tick * 1000 / 60); }

i32 transfer_network_send(transfer_network_t* world, i32 from, const std::vector<u8>& block,
                          const std::vector<i32>& to) {
  std::vector<net_id_t> peers;
  for (i32 i : to) peers.push_back(world->machines[i].id);
  const net_transfer_request_t request = {block.data(), (i32)block.size(), peers.data(), (i32)peers.size()};
  transfer_machine_t* m = &world->machines[from];
  const i32 result = net_transfer_send(m->transfer, &request);
  // A block for three machines adds one transfer and three deliveries. A refused request adds
  // neither, or the network could never settle.
  if (result == 0) {
    world->transfers_started++;
    world->deliveries_expected += (u32)to.size();
  }
  transfer_network_flush(world, from);
  return result;
}

void transfer_network_receive(transfer_network_t* world, i32 index) {
  transfer_machine_t* m = &world->machines[index];
  memory_message_t message;
  // Takes messages until none is due at this tick's time. Answers gather in the outbox and leave
  // with the next flush.
  while (memory_network_receive(&world->net, m->id.value, transfer_network_now(world), &message)) {
    net_message_t event = {};
    event.sender = net_id_make(NET_ID_STEAM, message.from);
    event.channel = NET_TRANSFER_CHANNEL;
    event.data = message.bytes.data();
    event.size = (u32)message.bytes.size();
    net_transfer_on_message(m->transfer, &event);
  }
}

void transfer_network_flush(transfer_network_t* world, i32 index) {
  transfer_machine_t* m = &world->machines[index];
  const u32 now = transfer_network_now(world);
  for (size_t at = 0; at < m->outbox.size();) {
    const u8* p = m->outbox.data() + at;
    u64 to;
    u32 size;
    memcpy(&to, p, 8);
    memcpy(&size, p + 9, 4);
    if (p[8]) {
      memory_network_send_reliable(&world->net, m->id.value, to, p + 13, (i32)size, now);
    } else {
      memory_network_send(&world->net, m->id.value, to, p + 13, (i32)size, now);
    }
    at += 13 + size;
  }
  m->outbox.clear();
}

void transfer_network_update(transfer_network_t* world, i32 index) {
  transfer_machine_t* m = &world->machines[index];
  net_transfer_update(m->transfer, 1.0f / 60.0f);
  if (m->fragments_this_step > m->most_fragments_in_a_step) m->most_fragments_in_a_step = m->fragments_this_step;
  // Between start and stop the count is reset only here, so fragments posted by
  // transfer_network_send since the last update are included.
  m->fragments_this_step = 0;
  transfer_network_flush(world, index);
}

void transfer_network_tick(transfer_network_t* world) {
  // Machines run in index order at one time: what machine 0 flushes can reach machine 1 in this
  // tick if the network adds no delay, while an answer to machine 0 waits for the next.
  for (i32 i = 0; i < world->count; ++i) {
    transfer_network_receive(world, i);
    // Answers posted while receiving count towards this machine's step.
    transfer_network_update(world, i);
  }
  world->tick++;
}

bool transfer_network_settled(const transfer_network_t* world) {
  u32 received = 0, sent = 0;
  for (i32 i = 0; i < world->count; ++i) {
    received += (u32)world->machines[i].received.size();
    sent += (u32)world->machines[i].sent_done.size();
  }
  // The counts must match exactly: a block delivered twice pushes received past the expected
  // number and the network no longer settles. With nothing sent it is settled at once.
  return received == world->deliveries_expected && sent == world->transfers_started;
}

i32 transfer_network_busy_slots(const transfer_network_t* world) {
  i32 busy = 0;
  for (i32 i = 0; i < world->count; ++i) {
    for (const net_transfer_slot_t& slot : world->machines[i].transfer->slots) busy += slot.state != NET_TRANSFER_FREE;
  }
  return busy;
}

std::vector<u8> transfer_block(i32 size, u32 seed) {
  std::vector<u8> block((size_t)size);
  u32 x = seed * 2654435761u + 1;
  for (i32 i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // Seed 0 starts from x = 1, and its first byte is 1015568748 >> 24 = 60.
    block[(size_t)i] = (u8)(x >> 24);
  }
  return block;
}
