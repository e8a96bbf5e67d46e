// A stage played through the real game as a player would: taunts fill the
// meter, a full meter's taunt sets off the super attack and the world holds
// still until it ends, then the stage's results open and Enter presses leave
// them; Escape pauses and resumes the stage. A super attack of each colour
// replays to one hash.
#include "hero_fixture.h"
#include "heroes/super_attack.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/stage_flow.h"

namespace {

hero_t* enter_stage(u32 colour = HERO_RED) {
  EXPECT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  players_reset();
  fixture_stage();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, colour);
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  return s_hero_pool.lookup(s_players[0].hero);
}

// Holds the key for one tick, then lets it go for `rest` ticks.
void tap(u32 key, u32 rest) {
  harness_key(key, true);
  harness_ticks(1);
  harness_key(key, false);
  harness_ticks(rest);
}

const u32 KEY_Z = INPUT_KEY_A + ('z' - 'a');

TEST(StageFlowPlay, TauntsFillTheMeterSetOffTheSuperAndTheResultsAreLeftWithEnter) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);

  for (i32 taunt = 0; taunt < 40 && s_players[0].super < 200.0f; ++taunt) tap(KEY_Z, 80);
  ASSERT_EQ(s_players[0].super, 200.0f);
  tap(KEY_Z, 0);
  ASSERT_EQ(s_game.super_active, 1);
  u32 ticks = 0;
  while (s_game.super_active && ticks < 400) {
    harness_ticks(1);
    ++ticks;
  }
  EXPECT_EQ(s_game.super_active, 0);
  EXPECT_GT(ticks, SUPER_ATTACK_FRAMES + SUPER_ENDING_FRAMES - 1);
  harness_ticks(90);
  EXPECT_EQ(s_players[0].super, 0.0f) << "the meter is spent";

  tap(INPUT_KEY_ESCAPE, 5);
  EXPECT_EQ(s_game.paused, 1);
  tap(INPUT_KEY_ESCAPE, 5);
  EXPECT_EQ(s_game.paused, 0);

  // The stage's end, as its last trigger calls it.
  ASSERT_TRUE(harness_ticks_until([] { return s_results.state_frames >= RESULTS_GUARD_FRAMES; }));
  level_complete_request_t r;
  level_complete_request_init(&r);
  level_complete(&r);
  ASSERT_TRUE(results_active());
  harness_ticks(60 + 61);
  tap(INPUT_KEY_ENTER, 61);
  EXPECT_EQ(s_results.state, RESULTS_RANK);
  tap(INPUT_KEY_ENTER, 0);
  EXPECT_EQ(s_results.state, RESULTS_CLOSING);
  harness_ticks(70);
  EXPECT_FALSE(results_active());
  EXPECT_EQ(s_game.level_completed, 0);
}

class SuperReplay : public ::testing::TestWithParam<u32> {};

TEST_P(SuperReplay, ATauntWithAFullMeterReplaysToOneHash) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_NE(enter_stage(GetParam()), nullptr);
  s_players[0].super = 200.0f;
  bool struck = false;
  replay_check(240, [&](u32 from, u32 to) {
    if (from == 0) {
      tap(KEY_Z, 0);
      ++from;
    }
    for (u32 t = from; t < to; ++t) {
      harness_ticks(1);
      struck = struck || s_super.phase == SUPER_PHASE_ATTACK;
    }
  });
  EXPECT_TRUE(struck);
  EXPECT_EQ(s_game.super_active, 0) << "over within the script";
}

INSTANTIATE_TEST_SUITE_P(Colours, SuperReplay, ::testing::Values(0u, 1u, 2u, 3u, 4u, 5u));

}  // namespace
