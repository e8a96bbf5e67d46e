// Entity handles over the three pools and the world list.
#include "actors/entity.h"

#include <gtest/gtest.h>

#include <string>

#include "actors/actors.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

// Builds entity handles from the hero, enemy and prop pools, resolves them back to records, and
// appends to and removes from the world list of handles. The pools and the list are globals shared
// by the tests, so they are initialised once per suite and cleared before each test; the literal
// handle values and the list counts rest on that. The world list tests store plain numbers from
// 100 up, since the list does not need its entries to resolve.
struct Entities : ::testing::Test {
  static void SetUpTestSuite() { actor_pools_init(); }
  void SetUp() override { actor_pools_clear(); }
};

TEST_F(Entities, HandlesNameTheKindLowAndThePoolHandleHigh) {
  entity_handle_t hero = entity_alloc(ENTITY_HERO);
  entity_handle_t enemy = entity_alloc(ENTITY_ENEMY);
  entity_handle_t prop = entity_alloc(ENTITY_PROP);
  // The shift binds before the or, so this is 0x0001000000000001: kind 1 in the low 32 bits, pool
  // handle 65536 in the high 32.
  EXPECT_EQ(hero, 1ull | 65536ull << 32);
  EXPECT_EQ(enemy, 2ull | 65536ull << 32);  // each pool has its own generations
  EXPECT_EQ(prop, 4ull | 65536ull << 32);
  EXPECT_EQ((void*)entity_from_handle(hero), (void*)&s_hero_pool.items[0]);
  EXPECT_EQ((void*)entity_from_handle(enemy), (void*)&s_enemy_pool.items[0]);
  EXPECT_EQ((void*)entity_from_handle(prop), (void*)&s_prop_pool.items[0]);
  EXPECT_EQ(entity_alloc(3), 3u);  // no pool: the kind alone
}

TEST_F(Entities, NothingResolvesFromEmptyBareForeignOrStaleHandles) {
  entity_handle_t hero = entity_alloc(ENTITY_HERO);
  // The last entry puts the hero's pool handle under the enemy kind. First allocations get equal
  // pool handles in the pools, so this resolves to nothing only while no enemy is allocated here.
  const entity_handle_t nothing[] = {0, 1, 2, 4, 3 | (hero & ~0xFFFFFFFFull), 8 | (hero & ~0xFFFFFFFFull),
                                     ENTITY_ENEMY | (hero & ~0xFFFFFFFFull)};
  for (entity_handle_t h : nothing) EXPECT_EQ(entity_from_handle(h), nullptr) << std::hex << h;
  s_hero_pool.free(s_hero_pool.lookup((u32)(hero >> 32)));
  EXPECT_EQ(entity_from_handle(hero), nullptr);
}

TEST_F(Entities, HandleOfARecordGivesBackItsAllocation) {
  // Dropped on purpose: the enemy under test then sits in the second slot, and its index has to be
  // worked out.
  entity_alloc(ENTITY_ENEMY);
  entity_handle_t enemy = entity_alloc(ENTITY_ENEMY);
  entity_handle_t prop = entity_alloc(ENTITY_PROP);
  actor_t* e = entity_from_handle(enemy);
  actor_t* p = entity_from_handle(prop);
  e->kind = ENTITY_ENEMY;
  p->kind = ENTITY_PROP;
  EXPECT_EQ(entity_handle_of(e), enemy);
  EXPECT_EQ(entity_handle_of(p), prop);

  enemy_t outside = {};  // not inside the pool: the kind alone
  outside.actor.kind = ENTITY_ENEMY;
  EXPECT_EQ(entity_handle_of(&outside.actor), (entity_handle_t)ENTITY_ENEMY);
  s_enemy_pool.items[5].actor.kind = ENTITY_ENEMY;  // beyond the used mark
  EXPECT_EQ(entity_handle_of(&s_enemy_pool.items[5].actor), (entity_handle_t)ENTITY_ENEMY);
  // A record of a kind without a pool gives 0, whereas entity_alloc(3) gives back the kind.
  outside.actor.kind = 3;
  EXPECT_EQ(entity_handle_of(&outside.actor), 0u);
}

struct WorldList : Entities {
  // A failed assertion leaves only this helper, and the calling test carries on.
  void fill(u32 n) {
    for (u32 i = 0; i < n; ++i) ASSERT_TRUE(world_entities_append(100 + i));
  }
};

TEST_F(WorldList, RemovalKeepsTheOrderOfTheOthers) {
  struct row_t {
    const char* name;
    entity_handle_t removed;
    std::vector<entity_handle_t> left;
  };
  const row_t rows[] = {
      {"the last", 103, {100, 101, 102}},
      {"the middle", 101, {100, 102, 103}},
      {"the first", 100, {101, 102, 103}},
      {"one not listed", 999, {100, 101, 102, 103}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    s_world_entities.count = 0;
    fill(4);
    handle_list_remove(&s_world_entities, row.removed);
    ASSERT_EQ(s_world_entities.count, row.left.size());
    for (u32 i = 0; i < row.left.size(); ++i) EXPECT_EQ(s_world_entities.handles[i], row.left[i]);
  }
  s_world_entities.count = 0;
  fill(2);
  // The list is now 100, 101, 100; removing 100 leaves 101, 100.
  world_entities_append(100);  // only the first of two equal entries goes
  handle_list_remove(&s_world_entities, 100);
  EXPECT_EQ(s_world_entities.count, 2u);
  EXPECT_EQ(s_world_entities.handles[1], 100u);
}

TEST_F(WorldList, The257thAppendIsRefusedAndLoggedOncePerFrame) {
  fill(WORLD_ENTITIES_CAPACITY);
  EXPECT_FALSE(world_entities_has_room());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(world_entities_append(7));
  EXPECT_FALSE(world_entities_append(8));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_world_entities.count, (u32)WORLD_ENTITIES_CAPACITY);
  // The last slot still holds 100 + 255 = 355, so the refused 7 and 8 overwrote nothing.
  EXPECT_EQ(s_world_entities.handles[WORLD_ENTITIES_CAPACITY - 1], 100u + WORLD_ENTITIES_CAPACITY - 1);
  size_t first = log.find("world list full");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("world list full", first + 1), std::string::npos) << "once per frame";
  EXPECT_NE(log.find("actors"), std::string::npos) << log;

  // A new frame number lets the message out once more.
  ++s_game.frame;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(world_entities_append(9));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("world list full"), std::string::npos);
}

}  // namespace
