/*
 * Checks that the handle pool gives out slot numbers 0 to capacity - 1 from caller storage and
 * takes them back by number.
 */
#include "core/handle_pool.h"

#include <gtest/gtest.h>

#include <set>

TEST(HandlePool, HandsOutEverySlotOnceThenRefuses) {
  // Two u16 of storage for each of the 4 slots.
  u16 storage[2 * 4];
  handle_pool_t pool;
  handle_pool_init(&pool, storage, 4);
  std::set<u16> seen;
  for (int i = 0; i < 4; ++i) seen.insert(handle_pool_alloc(&pool));
  EXPECT_EQ(seen, (std::set<u16>{0, 1, 2, 3}));
  EXPECT_EQ(handle_pool_alloc(&pool), HANDLE_POOL_NONE);
  EXPECT_EQ(pool.count, 4);
}

TEST(HandlePool, FreeSwapsWithLastLiveAndKeepsOthersLive) {
  u16 storage[2 * 4];
  handle_pool_t pool;
  handle_pool_init(&pool, storage, 4);
  for (int i = 0; i < 3; ++i) handle_pool_alloc(&pool);
  // Slots 0, 1 and 2 are live; freeing 0 must not renumber 1 and 2, which callers may still hold.
  handle_pool_free(&pool, 0);
  EXPECT_FALSE(handle_pool_is_live(&pool, 0));
  EXPECT_TRUE(handle_pool_is_live(&pool, 1));
  EXPECT_TRUE(handle_pool_is_live(&pool, 2));
  handle_pool_free(&pool, 0);  // freeing twice changes nothing
  handle_pool_free(&pool, 9);  // out of range
  EXPECT_EQ(pool.count, 2);
  // The freed slot is among the next ones handed out.
  std::set<u16> next = {handle_pool_alloc(&pool), handle_pool_alloc(&pool)};
  EXPECT_EQ(next, (std::set<u16>{0, 3}));
}
