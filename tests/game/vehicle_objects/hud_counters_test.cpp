// HUD counters in the sandbox: a combo number's life and the one plain
// number at a time, a damaged number held to its digits, the coin counter's
// start, the out banner's timer and grow-in, and the helmet icon's four frames.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { HELMET = 209, COIN_COUNTER = 210, BIKE_OUT = 211, COMBO = 256, MACHINE_OUT = 359 };

class HudCounters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
};

TEST_F(HudCounters, AComboNumberLivesItsFramesAndAPlainOneRemovesTheOthers) {
  const f32 y = s_mcam[0].y - 600;
  // vx is the life in frames, and a vz of 0 makes a number plain. Lives of 500 mean the first two
  // go by the plain number's removal and not by running out.
  sandbox_add({.type = COMBO, .health = 12, .y = y, .vx = 500, .vz = 1, .r = 1});
  sandbox_add({.type = COMBO, .health = 12, .y = y, .vx = 500, .vz = 3, .r = 1});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(COMBO), 2);
  const i32 plain = sandbox_add({.type = COMBO, .health = 0, .y = y, .vx = 80, .r = 1});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(COMBO), 1) << "only one plain number, and it removed the blinking ones";
  // That makes 1 + 79 = 80 frames, with the number still there; the next frame removes it.
  sandbox_run(79);
  EXPECT_EQ(s_mobj[plain].type, COMBO);
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(COMBO), 0) << "81 frames for a life of 80";
}

TEST_F(HudCounters, AComboNumberBeyondItsDigitsOrNoNumberRunsWithoutAFault) {
  // 9999 and 10000 lie on either side of the step from four digits to five. With vz = 1 none of
  // them is plain, so none removes the others, and lives of 3 end within the five frames.
  const i32 numbers[] = {1000000, -5, 9999, 10000};
  for (const i32 n : numbers) {
    sandbox_add({.type = COMBO, .health = n, .y = s_mcam[0].y - 600, .vx = 3, .vz = 1, .r = 1});
  }
  sandbox_add({.type = COMBO, .health = 7, .y = s_mcam[0].y - 600, .vx = 3, .vz = 3, .r = __builtin_nanf("")});
  sandbox_run(5);
  EXPECT_EQ(sandbox_live(COMBO), 0);
}

TEST_F(HudCounters, TheCoinCounterStartsTheCountsAtNothing) {
  s_trovak[0].coins = 17;
  // Cleared first, so the 1 read below comes from the counter's own frame.
  ss_coin_counter_shown = 0;
  sandbox_add({.type = COIN_COUNTER});
  sandbox_run(1);
  EXPECT_EQ(s_trovak[0].coins, 0);
  EXPECT_EQ(ss_coin_counter_shown, 1);
  s_trovak[0].coins = 1234;  // shows its last three digits
  sandbox_run(3);
  EXPECT_EQ(sandbox_live(COIN_COUNTER), 1) << "it runs for the whole stage";
}

TEST_F(HudCounters, AnOutBannerHoldsWhileItsTriggerDoesAndThen119Frames) {
  const i32 b = sandbox_add({.type = MACHINE_OUT});
  sandbox_run(1);
  s_trovak[0].respawn = 30;
  sandbox_run(1);
  // A banner uses z as a timer and x as a size here, not as a place. While respawn is above 0 the
  // timer is held at 119.
  EXPECT_EQ(s_mobj[b].z, 119) << "player 0's timer";
  EXPECT_NEAR(s_mobj[b].x, 0.06f, 1e-6f) << "player 0's grow-in";
  s_trovak[0].respawn = 0;
  // With the frame above, 17 steps of 0.06 add up to 1.02.
  for (i32 n = 0; n < 16; ++n) sandbox_run(1);
  EXPECT_NEAR(s_mobj[b].x, 1.02f, 1e-4f) << "grown in over 17 frames";
  sandbox_run(200);
  EXPECT_EQ(s_mobj[b].z, 0);
  EXPECT_NEAR(s_mobj[b].x, 1.02f, 1e-4f) << "never set back: a later show starts at full size";
}

TEST_F(HudCounters, TheHelmetIconShrinksAwayInFourFrames) {
  sandbox_add({.type = HELMET, .health = 9, .x = 20, .y = 20});
  sandbox_run(3);
  EXPECT_EQ(sandbox_live(HELMET), 1);
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(HELMET), 0);
}

TEST_F(HudCounters, TheCountersSceneReplays) {
  sandbox_scene_t scene;
  // Vehicles 1 and 2 are written to below, so the scene needs three.
  scene.vehicles = 3;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = COIN_COUNTER});
  sandbox_add({.type = MACHINE_OUT});
  sandbox_add({.type = BIKE_OUT});
  sandbox_at(30, [] { s_trovak[1].respawn = 20; });
  sandbox_at(100, [] { ss_trovak_flash[2] = 40; });
  // A number comes every 50 ticks and lives 60, so neighbours overlap. t % 3 runs 2, 1, 0 for t =
  // 5, 55, 105, so the plain number of tick 105 still finds the one of tick 55 to remove.
  for (u32 t = 5; t < 600; t += 50) {
    sandbox_at(t, [t] {
      sandbox_add({.type = COMBO, .health = (i32)t, .y = s_mcam[0].y - 700, .vx = 60, .vy = 2, .vz = (f32)(t % 3), .r = 1});
    });
  }
  replay_check(600, sandbox_play);
}

}  // namespace
