// Blocks from 1 byte to 2 MiB carried to 1, 3 and 7 recipients over the
// in-memory network with loss, duplication, reordering and delay of the
// unreliable messages: each recipient gets exactly the sent bytes once,
// every sender completes, no slot stays busy and no update queues more than
// 74 fragments.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "transfer_network.h"

namespace {

// One row of the table. The count of recipients leaves out the sender, so a row with 7 recipients
// needs a world of 8 machines.
struct run_t {
  const char* what;
  memory_network_settings_t network;
  i32 size;
  i32 recipients;
};

// Runs the world until it settles; false when 60 s of ticks were not enough.
bool run_until_settled(transfer_network_t* world) {
  // Settling is tested before the tick limit, so a world that settles on its 3600th tick still
  // passes.
  while (!transfer_network_settled(world)) {
    if (world->tick >= 3600) return false;
    transfer_network_tick(world);
  }
  return true;
}

void expect_clean(const transfer_network_t& world) {
  // A slot still busy after settling would mean that a transfer neither completed nor was
  // released.
  EXPECT_EQ(transfer_network_busy_slots(&world), 0);
  // 74 follows from the pacing: a recipient's turn may still start with 39 fragments queued, and
  // one grant adds up to 35.
  for (i32 i = 0; i < world.count; ++i) EXPECT_LE(world.machines[i].most_fragments_in_a_step, 74u) << i;
}

TEST(NetTransferNetwork, BlocksArriveWholeAndOnceOverALossyNetwork) {
  const memory_network_settings_t perfect = {0.0, 0.0, 0, 16};
  const memory_network_settings_t lossy = {0.05, 0.03, 60, 100};
  const memory_network_settings_t bad = {0.20, 0.05, 0, 100};
  // 262,145 is one byte more than a chunk of 256 fragments of 1024 bytes, so that block needs a
  // second chunk holding a single byte. 2,097,152 bytes fill eight chunks exactly.
  const run_t runs[] = {
      {"1 byte to 1, perfect", perfect, 1, 1},      {"262,145 bytes to 3, perfect", perfect, 262145, 3},
      {"2 MiB to 7, perfect", perfect, 2097152, 7}, {"1 byte to 7, 5%", lossy, 1, 7},
      {"262,145 bytes to 1, 5%", lossy, 262145, 1}, {"2 MiB to 3, 5%", lossy, 2097152, 3},
      {"1,500 bytes to 3, 20%", bad, 1500, 3},      {"524,288 bytes to 7, 20%", bad, 524288, 7},
      {"2 MiB to 1, 20%", bad, 2097152, 1},
  };
  u64 seed = 1;
  for (const run_t& run : runs) {
    SCOPED_TRACE(run.what);
    transfer_network_t world;
    transfer_network_start(&world, run.recipients + 1, seed++, run.network);
    // The seed was already advanced by the start above, so the first run uses 1 for the network
    // and 2 for the block.
    const std::vector<u8> block = transfer_block(run.size, (u32)seed);
    std::vector<i32> to;
    for (i32 i = 1; i <= run.recipients; ++i) to.push_back(i);
    ASSERT_EQ(transfer_network_send(&world, 0, block, to), 0);
    EXPECT_TRUE(run_until_settled(&world));
    const u32 hash = hash_bytes(0, block.data(), (u32)block.size());
    for (i32 i = 1; i <= run.recipients; ++i) {
      const transfer_machine_t& m = world.machines[i];
      // Exactly one entry rules out both a lost and a repeated delivery, and it guards the index
      // below.
      ASSERT_EQ(m.received.size(), 1u) << i;
      EXPECT_EQ(m.received[0].from, 0);
      EXPECT_EQ(m.received[0].size, run.size);
      EXPECT_EQ(m.received[0].hash, hash);
    }
    // Each run starts a fresh world, so the sender's only transfer has id 0.
    EXPECT_EQ(world.machines[0].sent_done, std::vector<u32>{0});
    expect_clean(world);
    transfer_network_stop(&world);
  }
}

TEST(NetTransferNetwork, EveryMachineSendingToEveryOtherAtOnce) {
  transfer_network_t world;
  transfer_network_start(&world, 8, 77, {0.05, 0.03, 60, 100});
  std::vector<u32> hashes;
  for (i32 from = 0; from < 8; ++from) {
    // Sizes run from 262,145 to 269,145 bytes, two chunks each, and the contents differ by seed.
    // As each machine's first transfer has id 0, a receiver mixing up two senders would show a
    // wrong hash.
    const std::vector<u8> block = transfer_block(262145 + from * 1000, (u32)from);
    hashes.push_back(hash_bytes(0, block.data(), (u32)block.size()));
    std::vector<i32> to;
    for (i32 i = 0; i < 8; ++i) {
      if (i != from) to.push_back(i);
    }
    ASSERT_EQ(transfer_network_send(&world, from, block, to), 0);
  }
  EXPECT_TRUE(run_until_settled(&world));
  for (i32 i = 0; i < 8; ++i) {
    const transfer_machine_t& m = world.machines[i];
    ASSERT_EQ(m.received.size(), 7u);
    u32 senders = 0;
    for (const transfer_received_t& r : m.received) {
      senders |= 1u << r.from;
      EXPECT_EQ(r.hash, hashes[(size_t)r.from]);
    }
    // With exactly seven entries, seven different bits prove one block from each other machine.
    // For machine 2 the mask is 0xFB.
    EXPECT_EQ(senders, 0xFFu & ~(1u << i));
    EXPECT_EQ(m.sent_done.size(), 1u);
  }
  expect_clean(world);
  transfer_network_stop(&world);
}

}  // namespace
