// The generational pool: handle values, reuse order, the generation's wrap,
// stale look-ups, the walk and the full pool.
#include "game_common/sparse_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "fatal_trap.h"

namespace {

// `handle_word` is filled in by the pool at each allocation with the record's own handle; `value`
// stands for the payload.
struct item_t {
  u32 value;
  u32 handle_word;
};

struct SparseArray : ::testing::Test {
  sparse_array<item_t> pool = {};
  void SetUp() override { pool.create(8); }
  void TearDown() override { pool.destroy(); }
  // The low 16 bits of a handle are the slot and the high 16 the generation.
  u32 slot(u32 handle) { return handle & 0xFFFF; }
};

TEST_F(SparseArray, HandlesCarryTheSharedGenerationAndTheSlot) {
  struct row_t {
    u32 handle, slot, generation;
  };
  // 65536 is 1 << 16 | 0, 131073 is 2 << 16 | 1 and 196610 is 3 << 16 | 2: the generation counts
  // allocations across the pool, not per slot.
  const row_t expected[] = {{65536, 0, 1}, {131073, 1, 2}, {196610, 2, 3}};
  for (const row_t& row : expected) {
    u32 h = pool.alloc();
    EXPECT_EQ(h, row.handle);
    EXPECT_EQ(slot(h), row.slot);
    EXPECT_EQ(h >> 16, row.generation);
  }
  EXPECT_EQ(pool.count, 3u);
  EXPECT_EQ(pool.used, 3u);
}

TEST_F(SparseArray, FreedSlotsComeBackMostRecentFirstWithNewGenerations) {
  u32 h[4];
  for (u32& x : h) x = pool.alloc();
  pool.free(pool.lookup(h[3]));
  pool.free(pool.lookup(h[1]));
  EXPECT_EQ(pool.count, 2u);
  // Slot 3 was freed first and slot 1 last, so 1 comes back before 3. Four allocations came
  // before, hence generations 5 and 6.
  u32 a = pool.alloc(), b = pool.alloc();
  EXPECT_EQ(slot(a), 1u);
  EXPECT_EQ(slot(b), 3u);
  EXPECT_EQ(a >> 16, 5u);
  EXPECT_EQ(b >> 16, 6u);
  EXPECT_EQ(pool.used, 4u);  // no new slot was touched
}

TEST_F(SparseArray, AllocationZeroesTheRecordAndStampsItsWord) {
  u32 h = pool.alloc();
  item_t* it = pool.lookup(h);
  it->value = 77;
  pool.free(it);
  u32 again = pool.alloc();
  // The same address must come back, or the zero below would prove nothing about clearing.
  ASSERT_EQ(pool.lookup(again), it);
  EXPECT_EQ(it->value, 0u);
  EXPECT_EQ(it->handle_word, again);
}

TEST_F(SparseArray, StaleEmptyAndForeignHandlesResolveToNothing) {
  u32 h = pool.alloc();
  item_t* it = pool.lookup(h);
  ASSERT_NE(it, nullptr);
  it->value = 5;
  pool.free(it);
  EXPECT_EQ(pool.lookup(h), nullptr);  // the memory still holds the old record
  // Freeing leaves the payload alone; it is the next allocation that zeroes it.
  EXPECT_EQ(it->value, 5u);
  u32 next = pool.alloc();
  EXPECT_EQ(slot(next), slot(h));
  EXPECT_EQ(pool.lookup(h), nullptr);       // same slot, older generation
  EXPECT_EQ(pool.lookup(0), nullptr);
  // Generation 0 with slot 0xFFFF. No handle is given generation 0, so neither this nor plain 0
  // can match.
  EXPECT_EQ(pool.lookup(65535), nullptr);
  EXPECT_EQ(pool.lookup(1u << 16 | 7), nullptr);  // a slot at or above `used`
  pool.free(nullptr);                              // ignored
  EXPECT_EQ(pool.count, 1u);
}

TEST_F(SparseArray, TheGenerationWrapsToOneNeverZero) {
  u32 h = 0;
  for (u32 i = 0; i < 65535; ++i) {
    h = pool.alloc();
    pool.free(pool.lookup(h));
  }
  EXPECT_EQ(h >> 16, 65535u);
  // `generation` is the one to be given next: after 65535 it skips 0, which keeps 0 free to mean
  // no handle.
  EXPECT_EQ(pool.generation, 1u);
  u32 wrapped = pool.alloc();
  EXPECT_EQ(wrapped, 65536u);  // generation 1, slot 0 again: an ancient handle matches
}

TEST_F(SparseArray, TheWalkVisitsLiveSlotsInOrderAndRecordsMadeDuringIt) {
  for (u32 i = 0; i < 4; ++i) pool.lookup(pool.alloc())->value = i;
  // Leaves one hole below the walk's later position, so the first allocation inside it fills slot
  // 1 and the second has to open slot 4.
  pool.free(&pool.items[1]);
  std::vector<u32> seen;
  pool.walk([&](item_t* it) {
    seen.push_back(it->value);
    if (it->value == 3) pool.lookup(pool.alloc());       // reuses slot 1, below: not visited
    if (it->value == 3) pool.lookup(pool.alloc())->value = 9;  // slot 4, above: visited
  });
  EXPECT_EQ(seen, (std::vector<u32>{0, 2, 3, 9}));
}

TEST_F(SparseArray, AFullPoolIsFatalForAllocAndZeroForTryAlloc) {
  for (u32 i = 0; i < 8; ++i) pool.alloc();
  // The refused try must not change the count either.
  EXPECT_EQ(pool.try_alloc(), 0u);
  EXPECT_EQ(pool.count, 8u);
  EXPECT_FATAL(pool.alloc(), "FATAL sparse_array:100:sparse_array<T>::alloc() : out of items! [capacity = 8]");
  pool.clear();
  EXPECT_EQ(pool.alloc(), 65536u);  // a clear starts the generations again
}

TEST(SparseArrayStorage, IsZeroFilledAtCreation) {
  sparse_array<item_t> pool = {};
  pool.create(16);
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_EQ(pool.items[i].value, 0u);
    EXPECT_EQ(pool.items[i].handle_word, 0u);
  }
  // 65535 marks an empty free list: nothing has been freed yet.
  EXPECT_EQ(pool.free_head, 65535u);
  pool.destroy();
}

}  // namespace
