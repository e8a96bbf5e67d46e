// The intermissions in the sandbox: the battle-machine run (334) with its
// rocks (337) and speed lines (338), the colossar's transformation (335) and
// the power-sword sequence (336). Skips are held with the skip key (Tab)
// through the keyboard player's input; the run's level change goes through
// the latch.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 {
  RUN = 334,
  TRANSFORM = 335,
  SWORD = 336,
  ROCK = 337,
  LINE = 338,
  LATCH = 119,
};

const char* const k_machines[6] = {
    "trovaks/BlackTrovak/BlackTrovak_SideRun/black_trovak_SideRun_0001",
    "trovaks/BlueTrovak/BlueTrovak_SideRun/BlueTrovak_SideRun_0001",
    "trovaks/YellowTrovak/YellowTrovak_SideRun/YTrovak_SideRun_0001",
    "trovaks/RedTrovak/RedTrovak_SideRun/zidu_SideRun_0001",
    "trovaks/PinkTrovak/PinkTrovak_SideFly/PinkTrovak_SideFly_0001",
    "trovaks/GreenTrovak/Skarn_SideRun/QRrun_0000",
};

class Intermissions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  void TearDown() override {
    harness_key(INPUT_KEY_TAB, false);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  // The run placed 3000 ahead of camera 0.
  static i32 add_run() { return sandbox_add({.type = RUN, .x = 0, .y = s_mcam[0].y - 3000, .z = -100}); }
};

// Each sequence ignores a held skip for its hold (45, 60 and 120 frames),
// then ends on it; without a skip it is still running then.
TEST_F(Intermissions, TheSkipLocksForEachSequencesHoldThenEndsIt) {
  const struct {
    i32 type;
    u32 hold;
  } rows[] = {{RUN, 45}, {TRANSFORM, 60}, {SWORD, 120}};
  for (const auto& row : rows) {
    for (const bool skip : {true, false}) {
      SCOPED_TRACE(testing::Message() << row.type << (skip ? " skipped" : " played"));
      ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
      const i32 slot = row.type == RUN ? add_run() : sandbox_add({.type = row.type});
      harness_key(INPUT_KEY_TAB, skip);
      sandbox_run(row.hold - 1);
      EXPECT_TRUE(live(slot, row.type)) << "locked";
      sandbox_run(4);
      harness_key(INPUT_KEY_TAB, false);
      EXPECT_EQ(live(slot, row.type), !skip);
      if (row.type == SWORD && skip) {
        EXPECT_EQ(kx_sword_phase(), 1) << "the sword drawn";
        EXPECT_EQ(kx_intermission, 0);
      }
      if (row.type == RUN) {
        EXPECT_EQ(sandbox_record().levels_started, skip ? 1 : 0);
      }
    }
  }
}

// Without the sixth hero unlocked five machines run; with it all six.
TEST_F(Intermissions, FiveMachinesRunWithoutTheSixthHero) {
  for (const i32 unlocked : {5, 6}) {
    SCOPED_TRACE(unlocked);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_game.num_unlocked_vigilors = unlocked;
    add_run();
    sandbox_run(40);  // every run cycle passes its first frame
    for (i32 k = 0; k < 6; ++k) {
      const bool drawn = !sandbox_sprite_draws(k_machines[k]).empty();
      EXPECT_EQ(drawn, k < 5 || unlocked == 6) << k_machines[k];
    }
  }
}

// Past progress 0.75 the player's hero breaks away, its companion record
// speeding up by 0.12 a frame; a colour outside the heroes' touches none.
TEST_F(Intermissions, TheHeroesBreakAwayAcceleratingAndABadColourIsPassedOver) {
  for (const u32 colour : {4u, 9u}) {
    SCOPED_TRACE(colour);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_players[0].colour = colour;
    const i32 run = add_run();
    sandbox_run(200);  // progress 0.7
    for (i32 c = 0; c < 6; ++c) EXPECT_EQ(s_trovak[6 + c].vx, 0.0f);
    sandbox_run(30);
    ASSERT_GT(s_mobj[run].fmisc3, 0.75f);
    const f32 vx = s_trovak[6 + 4].vx, x = s_trovak[6 + 4].x;
    sandbox_run(1);
    if (colour == 4) {
      EXPECT_NEAR(s_trovak[6 + 4].vx - vx, 0.12f, 1e-4f);
      EXPECT_LT(s_trovak[6 + 4].x, x) << "away to the left";
    } else {
      for (i32 c = 0; c < 6; ++c) EXPECT_EQ(s_trovak[6 + c].vx, 0.0f);
    }
    EXPECT_EQ(s_trovak[0].type, (i32)colour) << "the vehicle's colour from the slot";
  }
}

// The run ends by itself once its progress passes 1.5 and loads the next
// level once; a skip while another level change holds the latch waits for it
// and still advances the story only once.
TEST_F(Intermissions, TheRunLoadsTheNextLevelOnceThroughTheLatch) {
  const i32 run = add_run();
  sandbox_run(440);
  EXPECT_FALSE(live(run, RUN));
  EXPECT_EQ(sandbox_record().levels_started, 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, LATCH), 1);

  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 held = add_run();
  sandbox_run(50);
  sandbox_add({.type = LATCH});
  sandbox_run(1);  // counted from the next frame on
  harness_key(INPUT_KEY_TAB, true);
  sandbox_run(5);
  EXPECT_TRUE(live(held, RUN)) << "the latch holds";
  EXPECT_EQ(sandbox_record().levels_started, 0);
  sandbox_run(20);
  harness_key(INPUT_KEY_TAB, false);
  EXPECT_FALSE(live(held, RUN));
  EXPECT_EQ(sandbox_record().levels_started, 1);
}

// Rocks and speed lines left more than 8000 and 18000 behind the camera go at once.
TEST_F(Intermissions, RocksAndLinesFarBehindTheCameraGoAtOnce) {
  const struct {
    i32 type;
    f32 beyond;
    bool stays;
  } rows[] = {{ROCK, 7000, true}, {ROCK, 8100, false}, {LINE, 17000, true}, {LINE, 18100, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.beyond);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_add({.type = row.type, .x = s_mcam[0].x + row.beyond, .y = s_mcam[0].y - 2000});
    sandbox_run(1);
    EXPECT_EQ(sandbox_live(row.type), row.stays ? 1 : 0);
  }
}

// Mid-run and mid-transformation the mode replays to one hash, and save, load, save gives equal bytes.
TEST_F(Intermissions, TheSequencesReplayAndSaveAlike) {
  for (const i32 type : {RUN, TRANSFORM, SWORD}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    if (type == RUN) {
      add_run();
    } else {
      sandbox_add({.type = type});
    }
    const u32 t0 = sandbox_tick();
    replay_check(240, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
  }
}

}  // namespace
