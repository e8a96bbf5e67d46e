// The air beetles in the sandbox: the fly-in to the home point, the hits it
// takes to down one by player count through real shots, lightning only to a
// partner that is a beetle, the wall shield that breaks once no beetle is
// left (never in its first five frames), and the spark generator's spray.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BEETLE = 279,
  SHIELD = 281,
  SPARK_GENERATOR = 282,
  SPARK = 158,
  TURRET_SHOT_3 = 190,
  HOT_METAL = 308,
  COMPANION = 277,
};

class AirBeetles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  static bool live(i32 slot) { return at(slot).state > 0 && at(slot).type == BEETLE; }
  // Runs until the beetle hovers at its home point; false when it did not within 10 seconds.
  static bool hover(i32 slot) {
    for (i32 k = 0; k < 600 && at(slot).state != 3; ++k) sandbox_run(1);
    return at(slot).state == 3;
  }
};

TEST_F(AirBeetles, ItTakesTwoShotsWithOnePlayerAndNineWithSix) {
  const struct {
    i32 players, shots;
  } rows[] = {{1, 2}, {6, 9}};
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.vehicles = r.players;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)r.players;  // as many as joined
    const i32 b = sandbox_add({.type = BEETLE, .x = 0, .y = -2300, .z = -400});
    ASSERT_TRUE(hover(b)) << r.players;
    EXPECT_EQ(at(b).x, 0);
    EXPECT_EQ(at(b).z, -400) << "at its home point";
    i32 shots = 0;
    while (live(b) && shots < 20) {
      sandbox_shot(0, at(b).x, at(b).y, at(b).z);
      sandbox_run(1);
      ++shots;
    }
    s_player_count = 0;
    EXPECT_EQ(shots, r.shots) << r.players << " players";
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, HOT_METAL), 2);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SPARK), 3 * r.shots) << "a spark generator of 3 at each hit";
  }
}

TEST_F(AirBeetles, LightningArcsOnlyToAPartnerThatIsABeetle) {
  const struct {
    const char* what;
    bool beetle_partner;
    i32 expect_arcs;  // 1: some, 0: none
  } rows[] = {{"a beetle partner", true, 1}, {"a foreign partner", false, 0}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 other = r.beetle_partner ? sandbox_add({.type = BEETLE, .x = 600, .y = -2300, .z = -400})
                                       : sandbox_add({.type = COMPANION, .x = 600, .y = -2300});
    const i32 b = sandbox_add({.type = BEETLE, .x = 0, .y = -2300, .z = -400, .ty = (f32)other});
    ASSERT_TRUE(hover(b));
    sandbox_run(200);
    const u32 LIGHTNING_FLARE = 0xFFFF2020u;  // (32, 32, 255), opaque
    // The arc lives for one frame: it shows as the blue flares at its two ends.
    i32 arcs = 0;
    for (const sandbox_draw_t& d : sandbox_sprite_draws("vfx/flare")) arcs += d.colour == LIGHTNING_FLARE;
    if (r.expect_arcs) {
      EXPECT_GT(arcs, 0) << r.what;
    } else {
      EXPECT_EQ(arcs, 0) << r.what;
    }
  }
}

TEST_F(AirBeetles, AHoveringBeetleFiresOncePerPeriodItsPhaseBringsForward) {
  // Hard: a period of 120 frames; the count starts at the period less 30 a phase step.
  const struct {
    i32 phase;
    u32 first_after;
  } rows[] = {{0, 119}, {2, 59}};  // the frame it arrives counts
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.difficulty = 2;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 b = sandbox_add({.type = BEETLE, .health = r.phase, .x = 0, .y = -2300, .z = -400});
    ASSERT_TRUE(hover(b));
    const u32 t0 = sandbox_tick();
    u32 first = 0;
    for (u32 k = 0; k < 200 && first == 0; ++k) {
      sandbox_run(1);
      if (sandbox_count(sandbox_record().spawns, TURRET_SHOT_3) > 0) first = sandbox_tick() - t0;
    }
    EXPECT_EQ(first, r.first_after) << "phase " << r.phase;
  }
}

TEST_F(AirBeetles, TheShieldHoldsItsFirstFiveFramesAndBreaksOnceNoBeetleIsLeft) {
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 alone = sandbox_add({.type = SHIELD, .y = -2000});
  sandbox_run(5);
  EXPECT_GT(at(alone).state, 0) << "no beetle, but its first five frames";
  sandbox_run(2);
  EXPECT_EQ(at(alone).state, 0);

  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 b = sandbox_add({.type = BEETLE, .x = 0, .y = -2300, .z = -400});
  const i32 shield = sandbox_add({.type = SHIELD, .y = -2000});
  ASSERT_TRUE(hover(b));
  EXPECT_GT(at(shield).state, 0) << "a beetle lives";
  for (i32 k = 0; k < 40 && live(b); ++k) {
    sandbox_shot(0, at(b).x, at(b).y, at(b).z);
    sandbox_run(1);
  }
  sandbox_run(3);
  // Its slot may hold a spark by now: the shield is gone when no shield is left there.
  EXPECT_FALSE(at(shield).state > 0 && at(shield).type == SHIELD) << "broken";
}

TEST_F(AirBeetles, TheSparkGeneratorSpraysFiftySparksOrItsOwnCountAndEnds) {
  const struct {
    i32 health, sparks;
  } rows[] = {{0, 50}, {3, 3}, {-4, 0}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 g = sandbox_add({.type = SPARK_GENERATOR, .health = r.health, .y = -1000, .z = -100});
    sandbox_run(1);
    EXPECT_EQ(at(g).type == SPARK_GENERATOR ? at(g).state : 0, 0);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SPARK), r.sparks) << r.health;
  }
}

TEST_F(AirBeetles, ABeetleFightReplays) {
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 a = sandbox_add({.type = BEETLE, .x = 0, .y = -2300, .z = -400});
  sandbox_add({.type = BEETLE, .x = 600, .y = -2300, .z = -400, .ty = (f32)a});
  sandbox_add({.type = SHIELD, .y = -2000});
  const u32 t0 = sandbox_tick();
  sandbox_at(t0 + 150, [a] { sandbox_shot(0, at(a).x, at(a).y, at(a).z); });
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
