// Machines, each with its own chunked-transfer object, joined by the
// in-memory network: reliable posts travel on its lossless ordered road,
// unreliable ones may be lost, duplicated, delayed and reordered. A tick of
// the network is one 1/60 s update of every machine in turn: its due
// messages handed to net_transfer_on_message, then net_transfer_update, then
// what it posted sent on.
//
//     transfer_network_t world;
//     transfer_network_start(&world, 4, seed, {.loss = 0.05, .delay_min = 60, .delay_max = 100});
//     transfer_network_send(&world, 0, block, {1, 2, 3});
//     while (!transfer_network_settled(&world) && world.tick < limit) transfer_network_tick(&world);
//     transfer_network_stop(&world);
#pragma once

#include <vector>

#include "../../rollnet/memory_network.h"
#include "online/net_transfer.h"

enum : i32 { TRANSFER_NETWORK_MACHINES = 8 };

// A block a machine received whole.
struct transfer_received_t {
  i32 from;  // machine index
  u32 id;
  i32 size;
  u32 hash;  // of the bytes, when the network checks them
};

struct transfer_machine_t {
  net_id_t id;
  net_transfer_t* transfer;
  std::vector<u8> outbox;  // posts of the current step: {u64 to, u8 reliable, u32 n, n bytes}
  u32 fragments_this_step;
  u32 most_fragments_in_a_step;
  std::vector<transfer_received_t> received;
  std::vector<u32> sent_done;  // ids of the machine's transfers that reached every recipient
  bool ready;                  // false: nothing it posts is queued (the network module not ready)
};

struct transfer_network_t {
  memory_network_t net;
  i32 count;
  transfer_machine_t machines[TRANSFER_NETWORK_MACHINES];
  u32 tick;
  bool hash_blocks;  // completions hash their bytes (the benchmark's timed ticks do not)
  u32 transfers_started;
  u32 deliveries_expected;  // recipients of the started transfers
};

// The 64-bit value of machine `index`'s identity.
u64 transfer_machine_value(i32 index);

// `allocator` serves the objects and their blocks (null: the default allocator).
void transfer_network_start(transfer_network_t* world, i32 count, u64 seed, const memory_network_settings_t& settings,
                            allocator_t* allocator = nullptr);
void transfer_network_stop(transfer_network_t* world);

// Starts a transfer of `block` from machine `from` to machines `to`; the result of net_transfer_send.
i32 transfer_network_send(transfer_network_t* world, i32 from, const std::vector<u8>& block,
                          const std::vector<i32>& to);

// The due messages of machine `index` handed to its object.
void transfer_network_receive(transfer_network_t* world, i32 index);
// What machine `index` posted, sent on.
void transfer_network_flush(transfer_network_t* world, i32 index);
// Machine `index`'s update and its posts sent on.
void transfer_network_update(transfer_network_t* world, i32 index);
// Every machine's receive and update, then the clock moves 1/60 s.
void transfer_network_tick(transfer_network_t* world);

// The network's clock in milliseconds.
u32 transfer_network_now(const transfer_network_t* world);

// Whether every started transfer was received and every sender completed.
bool transfer_network_settled(const transfer_network_t* world);

// Busy slots over all machines.
i32 transfer_network_busy_slots(const transfer_network_t* world);

// A block of `size` bytes that `seed` picks.
std::vector<u8> transfer_block(i32 size, u32 seed);
