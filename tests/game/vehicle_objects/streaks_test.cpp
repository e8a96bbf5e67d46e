// Explosion streaks and the muzzle flash in the sandbox: a streak leaving
// 800 behind the camera, the age limit, the far colours by stage and level,
// a damaged source slot, and the flash's three frames.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// Type 20 serves here only as the record that ss_boss_slot points at.
enum : i32 { MUZZLE_FLASH = 176, BOSS_STREAK = 222, CRYSTAL_STREAK = 223, BOSS = 20 };

class Streaks : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test starts in a sandbox that
  // was not entered.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  // The vehicles drive towards lower y, so camera() - 1000 lies ahead of the camera and camera() +
  // 800 behind it.
  static f32 camera() { return s_mcam[mcam_active_index()].y; }
  // A streak offers itself to a lower slot every frame: the one live streak of `type`, -1 none.
  static i32 find(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (live(i, type)) return i;
    }
    return -1;
  }
};

TEST_F(Streaks, AStreakIsRemovedOnTheFrameItFirstPassesEightHundredBehindTheCamera) {
  ss_boss_slot = sandbox_add({.type = BOSS, .x = 700, .y = camera() - 1000, .z = 0});
  sandbox_add({.type = BOSS_STREAK, .x = 760, .y = camera(), .z = -450});
  u32 frames = 0;
  f32 before = 0, vy = 0;
  // The slot is looked up again after each run because the streak may have moved. If none is live
  // at the start, the loop is skipped and the count of 0 fails the lower bound below.
  for (i32 slot = find(BOSS_STREAK); frames < 100 && slot >= 0; ++frames) {
    sandbox_run(1);
    slot = find(BOSS_STREAK);
    if (slot < 0) {
      // The record is gone by now, so the place it would have reached is worked out from its last
      // position and speed.
      EXPECT_GT(before + vy, camera() + 800) << "cleared once past";
    } else {
      before = s_mobj[slot].y, vy = s_mobj[slot].vy;
      EXPECT_LE(before, camera() + 800) << "kept until then";
      EXPECT_GE(vy, 15.0f);
      EXPECT_LE(vy, 45.0f);
    }
  }
  // From the camera's own y, the fastest streak covers 17 * 45 = 765 in 17 frames and passes 800
  // on its 18th; the slowest is at 53 * 15 = 795 before its last step.
  EXPECT_GT(frames, 17u);
  EXPECT_LE(frames, 54u) << "the slowest streak, 15 a frame, goes on its 54th";
}

TEST_F(Streaks, AStreakPastItsAgeOf500IsRemovedInTheBand) {
  sandbox_add({.type = CRYSTAL_STREAK, .x = 700, .y = camera() - 1000});
  sandbox_run(1);
  ASSERT_GE(find(CRYSTAL_STREAK), 0);
  // This reference holds only until the next run, after which the streak may sit in another slot.
  mobj_t& m = s_mobj[find(CRYSTAL_STREAK)];
  // Without speed the streak stays ahead of the camera, so only its age in misc3 can remove it.
  m.vx = m.vy = m.vz = 0;
  m.misc3 = 500;
  sandbox_run(1);
  ASSERT_GE(find(CRYSTAL_STREAK), 0) << "an age of 500 is kept";
  EXPECT_EQ(s_mobj[find(CRYSTAL_STREAK)].misc3, 501);
  sandbox_run(1);
  EXPECT_LT(find(CRYSTAL_STREAK), 0);
}

TEST_F(Streaks, TheStreaksColourBlendsFromWhiteTowardItsStagesColour) {
  const struct {
    const char* what;
    i32 type, player_type, level;
    u32 r, g, b;
  } rows[] = {
      {"a boss streak on a bike stage", BOSS_STREAK, SS_PLAYER_VOLTRIKE, 29, 255, 165, 0},
      {"a boss streak on level 29", BOSS_STREAK, SS_PLAYER_TROVAK, 29, 255, 220, 13},
      {"a boss streak on level 31", BOSS_STREAK, SS_PLAYER_TROVAK, 31, 55, 220, 55},
      {"a boss streak elsewhere: violet", BOSS_STREAK, SS_PLAYER_TROVAK, 20, 198, 115, 255},
      {"a crystal streak", CRYSTAL_STREAK, SS_PLAYER_VOLTRIKE, 29, 55, 255, 55},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_player_type = row.player_type;
    ss_level_index = row.level;
    for (i32 i = 0; i < 8; ++i) {
      sandbox_add({.type = row.type, .x = 700, .y = camera() - 1000});
      sandbox_run(1);
      const i32 slot = find(row.type);
      ASSERT_GE(slot, 0);
      const u32 c = s_mobj[slot].color;
      // Cleared before the next one is added, so that find() returns the new streak and not an old
      // one.
      mobj_clear(slot);
      const u32 far[3] = {row.r, row.g, row.b};
      for (u32 ch = 0; ch < 3; ++ch) {
        // Red is the lowest byte and alpha the highest.
        const u32 v = c >> (8 * ch) & 255;
        // A blend from white never drops below the far colour, give or take one for rounding. The
        // one is added to v because far[ch] - 1 would wrap around where the far channel is 0.
        EXPECT_GE(v + 1, far[ch]) << ch;
        if (far[ch] == 255) {
          EXPECT_EQ(v, 255u) << ch;
        }
      }
      EXPECT_EQ(c >> 24, 255u) << "opaque";
    }
  }
}

TEST_F(Streaks, ACrystalStreakWhoseSourceSlotIsDamagedStillFlies) {
  // The crystal streak takes its source slot from health, the boss streak from ss_boss_slot;
  // neither value here is a usable slot.
  sandbox_add({.type = CRYSTAL_STREAK, .health = 1000000, .x = 700, .y = camera() - 1000});
  ss_boss_slot = -1;
  sandbox_add({.type = BOSS_STREAK, .x = 700, .y = camera() - 1000});
  sandbox_run(1);
  for (const i32 type : {CRYSTAL_STREAK, BOSS_STREAK}) {
    ASSERT_GE(find(type), 0) << type;
    EXPECT_GE(s_mobj[find(type)].tr, 10.0f) << "set up against a free record";
  }
  // Nothing is checked after this: the frames only have to run through.
  sandbox_run(60);
}

TEST_F(Streaks, TheMuzzleFlashShowsOnThreeFramesWhateverPlayerItNames) {
  for (const i32 player : {0, 5, -1, 6}) {
    SCOPED_TRACE(player);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 slot = sandbox_add({.type = MUZZLE_FLASH, .health = player});
    // The third run both draws the flash and removes it, so it is last seen live after two.
    sandbox_run(2);
    EXPECT_TRUE(live(slot, MUZZLE_FLASH));
    EXPECT_GE(s_mobj[slot].fmisc2, 1.5f);
    EXPECT_LE(s_mobj[slot].fmisc3, 2.0f);
    sandbox_run(1);
    EXPECT_FALSE(live(slot, MUZZLE_FLASH)) << "removed after drawing its third frame";
  }
}

}  // namespace
