// The checkpoint and the snapshot ring through the running game: the ring's
// two regions in a small arena, the find and its clamp, the pushes' cadence
// and the states they skip, the calls made during a world update, and a
// rewind of the tutorial stage back to its checkpoint.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "level/level_ids.h"
#include "harness.h"
#include "heroes/hero.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

class Rewind : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    length = (u32)harness_state_bytes().size();
    ASSERT_GT(length, 0u);
  }
  void TearDown() override { rewind_ring_create(REWIND_ARENA_BYTES); }
  // A forced push reserving exactly one state.
  void push() const { rewind_push_snapshot(length, true); }
  static snapshot_arena_t* arena() { return s_rewind_ring.arena; }
  static const snapshot_entry_t& newest() {
    return s_rewind_ring.entries[(s_rewind_ring.next + s_rewind_ring.capacity - 1) % s_rewind_ring.capacity];
  }
  static const snapshot_entry_t& oldest() { return s_rewind_ring.entries[s_rewind_ring.head]; }
  u32 length = 0;  // of the state in the menus the game starts in
};

TEST_F(Rewind, TheArenaOpensRegionBInFrontAndMovesItIntoA) {
  const u32 l = length;
  rewind_ring_create(3 * l + l / 2);
  for (i32 i = 0; i < 3; ++i) push();
  EXPECT_EQ(arena()->a_end, 3 * l);
  EXPECT_FALSE(arena()->b_active);

  // Too little at the end of A: the oldest goes and the next entry starts region B at 0.
  push();
  EXPECT_TRUE(arena()->b_active);
  EXPECT_EQ(arena()->a_start, l);
  EXPECT_EQ(newest().id, 3);
  EXPECT_EQ(newest().data, arena()->data());
  push();
  EXPECT_EQ(arena()->b_end, 2 * l);
  EXPECT_EQ(oldest().id, 2);

  // The newest is dropped from B by a step back.
  EXPECT_TRUE(rewind_restore(1));
  EXPECT_EQ(s_rewind_ring.last_id, 3);
  EXPECT_EQ(arena()->b_end, l);
  push();  // id 4 again, back in B
  EXPECT_EQ(arena()->b_end, 2 * l);

  // Dropping id 2 empties A: region B becomes region A.
  push();
  EXPECT_FALSE(arena()->b_active);
  EXPECT_EQ(arena()->a_start, 0u);
  EXPECT_EQ(arena()->a_end, 3 * l);
  EXPECT_EQ(oldest().id, 3);
  EXPECT_EQ(newest().id, 5);
  EXPECT_EQ(s_rewind_ring.count, 3);

  // The newest is dropped from A.
  EXPECT_TRUE(rewind_restore(1));
  EXPECT_EQ(arena()->a_end, 2 * l);
  EXPECT_EQ(s_rewind_ring.count, 2);
}

TEST_F(Rewind, TheRingKeeps600AndFindsClampedToItsOldest) {
  rewind_ring_create(601 * length);
  for (i32 i = 0; i < 601; ++i) push();
  EXPECT_EQ(s_rewind_ring.count, 600);
  EXPECT_EQ(oldest().id, 1);
  EXPECT_EQ(newest().id, 600);

  bool clamped = false;
  snapshot_entry_t e = snapshot_ring_find(&s_rewind_ring, 590, &clamped);
  EXPECT_FALSE(clamped);
  EXPECT_EQ(e.id, 590);
  EXPECT_EQ(s_rewind_ring.count, 590);
  // Deeper than the ring: clamped to the oldest, every newer entry dropped, no restore.
  EXPECT_FALSE(rewind_restore(10000));
  EXPECT_EQ(s_rewind_ring.count, 1);
  EXPECT_EQ(s_rewind_ring.last_id, 1);
  e = snapshot_ring_find(&s_rewind_ring, -5, &clamped);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(e.id, 1);

  rewind_ring_reset();
  e = snapshot_ring_find(&s_rewind_ring, 3, &clamped);
  EXPECT_EQ(e.id, -1);
  EXPECT_EQ(e.data, nullptr);
}

TEST_F(Rewind, SnapshotsComeEveryEighthCallAfterACheckpointAndNeverWhileHeld) {
  ASSERT_GT(checkpoint_save(), 0u);
  EXPECT_EQ(s_checkpoint.length, length);
  for (i32 call = 1; call <= 17; ++call) rewind_push_snapshot(REWIND_SNAPSHOT_LIMIT, false);
  EXPECT_EQ(s_rewind_ring.count, 3);  // calls 1, 9 and 17
  EXPECT_EQ(newest().id, 2);

  // Id 1 steps back to id 0, which is never restored: the checkpoint holds that moment.
  EXPECT_TRUE(rewind_restore(1));
  EXPECT_FALSE(rewind_restore(1));

  const struct {
    const char* what;
    u8* flag;
  } held[] = {{"paused", &s_game.paused}, {"in a cutscene", &s_game.cutscene_active}, {"rewinding", &s_rewinding}};
  for (const auto& row : held) {
    const i32 before = s_rewind_ring.count;
    *row.flag = 1;
    push();
    *row.flag = 0;
    EXPECT_EQ(s_rewind_ring.count, before) << row.what;
  }
  push();
  EXPECT_EQ(s_rewind_ring.count, 2);
}

TEST_F(Rewind, StatesThatDoNotFitAreNotKept) {
  // A checkpoint that does not fit stores nothing and play goes on.
  const u32 capacity = s_checkpoint.capacity;
  s_checkpoint.capacity = length - 1;
  EXPECT_EQ(checkpoint_save(), 0u);
  EXPECT_EQ(s_checkpoint.length, 0u);
  EXPECT_FALSE(checkpoint_load());
  s_checkpoint.capacity = capacity;

  // A snapshot whose state overflows its reservation is not committed.
  rewind_ring_reset();
  rewind_push_snapshot(length - 1, true);
  EXPECT_EQ(s_rewind_ring.count, 0);
  EXPECT_EQ(arena()->a_end, 0u);
  push();
  EXPECT_EQ(s_rewind_ring.count, 1);
  EXPECT_EQ(newest().id, 0);
}

TEST_F(Rewind, CallsDuringTheWorldUpdateRunAfterItInOrder) {
  rewind_ring_reset();
  s_checkpoint.length = 0;
  rewind_world_update_begin();
  EXPECT_EQ(checkpoint_save(), 0u);
  push();
  rewind_start();
  EXPECT_EQ(s_checkpoint.length, 0u);
  EXPECT_EQ(s_rewind_ring.count, 0);
  EXPECT_FALSE(s_rewinding);
  rewind_world_update_end();
  EXPECT_EQ(s_checkpoint.length, length);
  EXPECT_EQ(s_rewind_ring.count, 1);
  EXPECT_TRUE(s_rewinding);
  rewind_flags_clear();
}

TEST_F(Rewind, TheTutorialStageWindsBackToItsCheckpoint) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  ASSERT_GT(checkpoint_save(), 0u);
  const std::vector<u8> first(s_checkpoint.data, s_checkpoint.data + s_checkpoint.length);

  harness_ticks(240);
  EXPECT_EQ(s_rewind_ring.count, 30);
  EXPECT_NE(harness_state_bytes(), first);
  rewind_start();
  ASSERT_TRUE(s_rewinding);

  // One entry back per frame, ids 28 down to 1; the 29th frame ends at the checkpoint.
  u32 frames = 0;
  u32 last_frame = s_game.frame;
  while (s_rewinding && frames < 100) {
    harness_ticks(1);
    ++frames;
    if (s_rewinding) {
      EXPECT_LT(s_game.frame, last_frame);
      last_frame = s_game.frame;
    }
  }
  EXPECT_EQ(frames, 29u);
  EXPECT_TRUE(s_rewind_used);
  EXPECT_TRUE(s_snapshots_on);
  const std::vector<u8> retaken(s_checkpoint.data, s_checkpoint.data + s_checkpoint.length);
  EXPECT_EQ(retaken, first);

  // Play goes on deterministically from where the rewind left it.
  const std::vector<u8> ended = harness_state_bytes();
  harness_ticks(100);
  const u32 after_rewind = harness_state_hash();
  ASSERT_TRUE(game_state_load(ended.data(), (i32)ended.size()));
  harness_ticks(100);
  EXPECT_EQ(harness_state_hash(), after_rewind);
}

}  // namespace
