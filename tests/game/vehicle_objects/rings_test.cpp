// Rings, time rings and the time-space dilation in the sandbox: the bonus
// ring's growth by hero colour and its end through mobj_clear with the
// missiles aimed at it released, the eye-hit and time rings' lives, a time
// ring following an object, the dilation's swing over a -4000 stretch with
// one warning per engagement (none on stage 17), the inverted bars, damaged
// records, and a rings scene replayed and saved.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 { BONUS = 58, EYE = 59, TIME = 60, TIME_HIT = 61, DILATION = 62, WARNING = 246, INVERT = 249 };

class Rings : public SandboxTest {
 protected:
  static f32 ahead(f32 d) { return s_mcam[0].y - d; }
  // The tick in which the record ends, counted from 1; -1 when it outlives `limit`.
  static i32 life(i32 slot, i32 type, i32 limit) {
    for (i32 k = 1; k <= limit; ++k) {
      sandbox_run(1);
      if (!live(slot, type)) return k;
    }
    return -1;
  }
};

TEST_F(Rings, ABonusRingGrowsByItsHeroColourAndEndsAfterThirtyFrames) {
  const struct {
    f32 colour;
    f32 growth;
  } rows[] = {{0, 40}, {2, 56}, {5, 80}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.colour);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const f32 y = ahead(3000);
    const i32 slot = sandbox_add({.type = BONUS, .x = 600, .y = y, .z = -100, .r = row.colour});
    sandbox_run(1);
    EXPECT_EQ(s_mobj[slot].vr, 320 + row.growth) << "the first frame's growth";
    EXPECT_FLOAT_EQ(s_mobj[slot].vx, row.growth * 0.92f);
    EXPECT_FLOAT_EQ(s_mobj[slot].y, y - row.growth / 10) << "it drifts forward";
    EXPECT_EQ(s_mobj[slot].misc5, 1);
    EXPECT_EQ(life(slot, BONUS, 60), 30) << "31 frames of age 0 to 30";
  }
}

TEST_F(Rings, ABonusRingEndsThroughTheClearThatReleasesTheMissilesAimedAtIt) {
  const i32 slot = sandbox_add({.type = BONUS, .x = 600, .y = ahead(3000), .z = -100, .r = 1});
  sandbox_run(29);
  // A missile in flight locked on it when it ends.
  const i32 missile = bullet_fire(BULLET_LOCK_MISSILE, (f32)slot, 600, ahead(300), -100, 0, 0, 0, 0, 0);
  ASSERT_GE(missile, 0);
  ASSERT_EQ(s_bullets[missile].target, (f32)slot);
  s_mobj[slot].misc5 = 30;
  mobj_behaviour_of(BONUS)(slot, 0, 1, 1.0f);
  EXPECT_EQ(s_mobj[slot].state, 0);
  EXPECT_EQ(s_mobj[slot].type, 0) << "cleared, not only ended";
  EXPECT_EQ(s_bullets[missile].target, -1.0f) << "released";
  // One behind camera 0 ends on its first frame.
  const i32 behind = sandbox_add({.type = BONUS, .x = 600, .y = s_mcam[0].y + 200, .r = 1});
  EXPECT_EQ(life(behind, BONUS, 5), 1);
}

TEST_F(Rings, TheEyeHitRingAndTheTimeRingsLiveTheirFrames) {
  const struct {
    i32 type;
    i32 frames;
  } rows[] = {{EYE, 18}, {TIME, 100}, {TIME_HIT, 100}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 slot = sandbox_add({.type = row.type, .health = -1, .x = 600, .y = ahead(1000), .z = -100});
    EXPECT_EQ(life(slot, row.type, 200), row.frames);
  }
  // The eye ring keeps its distance ahead of the camera and grows by 15 percent a frame.
  const i32 eye = sandbox_add({.type = EYE, .x = 600, .y = ahead(1000), .z = -100});
  sandbox_run(3);
  EXPECT_FLOAT_EQ(s_mobj[eye].vr, 320 * 1.15f * 1.15f * 1.15f);
  EXPECT_EQ(s_mobj[eye].misc5, 255 - 45);
}

TEST_F(Rings, ATimeRingsWidthAndSizeGrowAndItFollowsAnObject) {
  const i32 target = sandbox_add({.type = 182, .x = 500, .y = ahead(900), .z = -50});
  const i32 ring = sandbox_add({.type = TIME, .health = target, .x = 0, .y = ahead(100)});
  const i32 hit = sandbox_add({.type = TIME_HIT, .health = -1, .x = 0, .y = ahead(100)});
  sandbox_run(1);
  EXPECT_EQ(s_mobj[ring].fmisc2, 1.0f);
  EXPECT_EQ(s_mobj[hit].fmisc2, 2.0f);
  EXPECT_FLOAT_EQ(s_mobj[ring].vr, 1.08f);
  EXPECT_FLOAT_EQ(s_mobj[hit].vr, 1.18f);
  EXPECT_EQ(s_mobj[hit].misc8, 248) << "the centre fades by 7";
  sandbox_run(1);
  EXPECT_FLOAT_EQ(s_mobj[ring].fmisc2, 1.02f);
  sandbox_run(40);
  EXPECT_EQ(s_mobj[hit].misc8, 0) << "never below 0";
}

// The camera is moved by hand through the stretch and the behaviour run at
// each place, as the object loop runs it once a frame.
TEST_F(Rings, TheDilationSwingsTheTwistOverItsStretchAndWarnsOncePerEngagement) {
  for (const i32 level : {20, 17}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_level_index = level;
    const f32 near_end = ahead(400);
    const i32 slot = sandbox_add({.type = DILATION, .x = 0.5f, .y = near_end, .vx = 0.05f, .vy = -4000});
    const mobj_behaviour_fn run = mobj_behaviour_of(DILATION);
    i32 swings = 0, warnings = 0;
    for (i32 pass = 0; pass < 2; ++pass) {
      // From 400 before its near end to 400 past its far end, 25 units a frame.
      for (f32 d = -400; d <= 4400; d += 25) {
        s_mcam[0].y = near_end - d;
        s_mcam[1].twist = 9;
        const f32 s = 0.5f * cosf(s_mobj[slot].fmisc2);
        const i32 before = sandbox_live(WARNING);
        run(slot, 0, 1, 1.0f);
        warnings += sandbox_live(WARNING) - before;
        const f32 t = s_mcam[0].twist;
        EXPECT_EQ(s_mcam[1].twist, t) << "the other camera copies it";
        if (d <= 0 || d >= 4000) {
          EXPECT_EQ(t, 0.0f) << d;
        } else if (d < 1000) {
          EXPECT_FLOAT_EQ(t, s * (d / 1000) * (d / 1000) * (3 - 2 * (d / 1000))) << "the entry ramp at " << d;
        } else if (d < 3000) {
          EXPECT_EQ(t, s) << d;
          ++swings;
        } else {
          const f32 u = (d - 3000) / 1000;
          EXPECT_NEAR(t, s + (0 - s) * u * u * (3 - 2 * u), 1e-6f) << "the exit ramp at " << d;
        }
      }
      EXPECT_EQ(s_mobj[slot].state, 1) << "re-armed past the far end";
    }
    EXPECT_EQ(swings, 2 * 80);
    EXPECT_EQ(warnings, level == 17 ? 0 : 2) << "one per engagement";
    EXPECT_EQ(s_mobj[slot].misc7 > 0, level != 17) << "the banner runs, not on stage 17";
  }
}

TEST_F(Rings, InvertedBarsStartAtRandomAndEndOffScreen) {
  std::vector<i32> slots;
  for (i32 i = 0; i < 20; ++i) slots.push_back(sandbox_add({.type = INVERT}));
  sandbox_run(1);
  for (const i32 s : slots) {
    const mobj_t& m = s_mobj[s];
    EXPECT_GE(m.y - m.vy, -270.0f);
    EXPECT_LE(m.y - m.vy, 270.0f);
    EXPECT_GE(m.vy, -5.0f);
    EXPECT_LE(m.vy, 5.0f);
    EXPECT_GE(m.tx, 8.0f);
    EXPECT_LE(m.tx, 32.0f);
  }
  s_mobj[slots[0]].y = 885;
  s_mobj[slots[0]].vy = 10;
  s_mobj[slots[1]].y = -885;
  s_mobj[slots[1]].vy = -10;
  sandbox_run(2);
  EXPECT_FALSE(live(slots[0], INVERT));
  EXPECT_FALSE(live(slots[1], INVERT));
  EXPECT_TRUE(live(slots[2], INVERT));
}

TEST_F(Rings, DamagedRecordsRunWithoutAFault) {
  const f32 nan = nanf("");
  sandbox_add({.type = TIME, .health = 1000000, .x = 0, .y = ahead(100)});
  const i32 t = sandbox_add({.type = TIME_HIT, .health = -1000000});
  const i32 old_ring = sandbox_add({.type = BONUS, .r = 1e9f});
  const i32 young_ring = sandbox_add({.type = BONUS, .y = ahead(500)});
  const i32 eye = sandbox_add({.type = EYE});
  sandbox_add({.type = DILATION, .x = nan, .y = ahead(100), .vx = nan, .vy = 0});
  sandbox_add({.type = DILATION, .x = 1, .y = ahead(100), .vx = 1, .vy = 5000});
  sandbox_add({.type = DILATION, .x = 1e30f, .y = ahead(100), .vx = 1e30f, .vy = nan});
  const i32 bar = sandbox_add({.type = INVERT});
  sandbox_run(1);
  s_mobj[t].misc5 = INT32_MIN;
  s_mobj[old_ring].misc5 = INT32_MAX;
  s_mobj[young_ring].misc5 = INT32_MIN;
  s_mobj[t].misc8 = 1000000;
  s_mobj[eye].misc5 = -2147483647;
  s_mobj[bar].y = nan;
  sandbox_run(120);
  EXPECT_FALSE(live(t, TIME_HIT));
  EXPECT_FALSE(live(eye, EYE));
  EXPECT_FALSE(live(bar, INVERT));
}

TEST_F(Rings, ARingsSceneReplaysAndSavesToTheSameBytes) {
  sandbox_add({.type = DILATION, .x = 0.3f, .y = ahead(200), .vx = 0.04f, .vy = -3000});
  for (u32 t = 0; t < 600; t += 25) {
    sandbox_at(t, [] {
      sandbox_add({.type = BONUS, .x = 600, .y = ahead(2000), .z = -100, .r = (f32)(s_game.frame % 6)});
      sandbox_add({.type = TIME_HIT, .health = -1, .x = 500, .y = ahead(800)});
      sandbox_add({.type = EYE, .x = 700, .y = ahead(900)});
      sandbox_add({.type = INVERT});
    });
  }
  replay_check(600, sandbox_play);
  ASSERT_GT(sandbox_live(TIME_HIT), 0);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
