// A cabinet's start from the hub and the way back: the hero frozen with the
// hub, drop-in joins held, the game set up afresh in the arcade mode, only the
// playing slot's pause toggling the quit prompt, and the slot handed back.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/entity.h"
#include "arcade/arcade.h"
#include "arcade/karate_game.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "input/input.h"
#include "menus/hub_interact.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"

namespace {

enum : i32 { HUB_LEVEL = 23 };  // the placeholder hub, its cabinets out of the hero's reach

class ArcadeStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_BRAWLER, level(), TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    player_t& p = s_players[0];
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.joined = 1;
    hero = hero_spawn(0, 200.0f, 0.0f, 240.0f, 0, 1);
    ASSERT_NE(hero, nullptr);
    p.input_active = 1;
  }
  void press_escape() {
    harness_key(INPUT_KEY_ESCAPE, true);
    harness_ticks(1, true);
    harness_key(INPUT_KEY_ESCAPE, false);
    harness_ticks(1, true);
  }
  virtual i32 level() const { return HUB_LEVEL; }
  hero_t* hero = nullptr;
};

// The same start from a stage that is not a hub.
class ArcadeStartOffTheHub : public ArcadeStart {
 protected:
  i32 level() const override { return LEVEL_BRAWLER_CANYON; }
};

TEST_F(ArcadeStart, TheHubFreezesTheGameRunsAndTheQuitHandsTheHeroBack) {
  arcade_submit_score(ARCADE_GAME_KARATE, 4321);  // stored by an earlier run
  const vec3 stood = hero->actor.pos;
  arcade_start(ARCADE_GAME_KARATE, hero);
  EXPECT_EQ(s_players[0].input_active, 0) << "the hero ignores its player from the start";
  EXPECT_EQ(s_game.join_allowed, 0);
  EXPECT_EQ(s_hud_view.shown, 0) << "the HUD hides";
  EXPECT_FALSE(music_is_playing()) << "the music stops";
  EXPECT_EQ(s_karate.state, (i32)KARATE_TITLE);
  EXPECT_EQ(s_karate.level, 1);
  EXPECT_EQ(s_karate.score, 0);
  EXPECT_EQ(s_karate.high_score, 4321);
  harness_ticks(1, true);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER) << "the hub runs until the transition's midpoint";
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  EXPECT_TRUE(s_arcade_state.running);
  EXPECT_EQ(s_players[0].input_active, 1) << "the game reads the playing slot";

  press_escape();
  EXPECT_TRUE(s_arcade_state.quit_prompt) << "the playing slot's pause opens the prompt";
  EXPECT_FALSE(s_game.paused);
  press_escape();
  EXPECT_FALSE(s_arcade_state.quit_prompt) << "and closes it";

  game_set_mode(GAME_MODE_BRAWLER, 0, TRANSITION_PIXELATE, 60);  // what the prompt's "QUIT" does
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_FALSE(s_arcade_state.active);
  EXPECT_FALSE(s_arcade_state.running);
  EXPECT_EQ(s_arcade_state.slot, -1);
  EXPECT_EQ(s_players[0].input_active, 1) << "the same slot controls its hero again";
  EXPECT_EQ(s_game.join_allowed, 1);
  EXPECT_FLOAT_EQ(hero->actor.pos.x, stood.x) << "the hero stands where it stood";

  // A second start prepares the game afresh, with the score the last run stored.
  s_karate.state = KARATE_GAME_OVER, s_karate.level = 6;
  arcade_submit_score(ARCADE_GAME_KARATE, 5000);
  arcade_start(ARCADE_GAME_KARATE, hero);
  EXPECT_EQ(s_karate.state, (i32)KARATE_TITLE);
  EXPECT_EQ(s_karate.level, 1);
  EXPECT_EQ(s_karate.high_score, 5000);
}

TEST_F(ArcadeStart, OnlyAHeroWithAPlayerSlotStartsAGame) {
  hero_t stray = *hero;
  for (i32 slot : {-1, (i32)PLAYER_COUNT}) {
    stray.slot = slot;
    arcade_start(ARCADE_GAME_DRIVE, &stray);
    EXPECT_FALSE(s_game.transition_active) << slot;
    EXPECT_FALSE(s_arcade_state.active) << slot;
    EXPECT_EQ(s_players[0].input_active, 1) << slot;
  }
  arcade_start(7, hero);  // no such game: the arcade mode runs no frame, and the quit still leads back
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  press_escape();
  EXPECT_TRUE(s_arcade_state.quit_prompt);
}

TEST_F(ArcadeStart, LeavingForTheOnlineMenuAlsoEndsTheGame) {
  arcade_start(ARCADE_GAME_SPACE, hero);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  game_set_mode(GAME_MODE_ONLINE_MENU, 0, TRANSITION_INSTANT, 0);  // what a lobby join request does
  harness_ticks(2, true);
  ASSERT_EQ(s_game.mode, GAME_MODE_ONLINE_MENU);
  EXPECT_FALSE(s_arcade_state.active);
  EXPECT_FALSE(s_arcade_state.running);
  EXPECT_EQ(s_arcade_state.slot, -1);
  EXPECT_EQ(s_players[0].input_active, 1);
}

// A key held for one tick.
void tap(u32 key) {
  harness_key(key, true);
  harness_ticks(1, true);
  harness_key(key, false);
  harness_ticks(1, true);
}

TEST_F(ArcadeStart, TheQuitPromptMovesClosesAndLeadsBackToTheHub) {
  arcade_start(ARCADE_GAME_KARATE, hero);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));

  // Opened on "KEEP PLAYING"; the press that opened it is not read by its first update.
  harness_key(INPUT_KEY_DOWN, true);
  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1, true);
  harness_key(INPUT_KEY_DOWN, false);
  harness_key(INPUT_KEY_ESCAPE, false);
  harness_ticks(1, true);
  ASSERT_TRUE(s_arcade_state.quit_prompt);
  EXPECT_EQ(s_arcade_state.quit_selection, 0);
  const i32 karate_tick = s_karate.tick;
  harness_ticks(5, true);
  EXPECT_EQ(s_karate.tick, karate_tick) << "the game stands still under the prompt";
  EXPECT_GT(s_arcade_state.quit_frames, 5);

  struct { u32 key; i32 selection; } moves[] = {{INPUT_KEY_DOWN, 1}, {INPUT_KEY_DOWN, 1}, {INPUT_KEY_UP, 0}, {INPUT_KEY_UP, 0}};
  for (const auto& m : moves) {
    tap(m.key);
    EXPECT_EQ(s_arcade_state.quit_selection, m.selection) << "no wrap";
  }

  tap(INPUT_KEY_ESCAPE);
  EXPECT_FALSE(s_arcade_state.quit_prompt) << "Escape dismisses it and does not reopen it";
  harness_ticks(1, true);
  EXPECT_NE(s_karate.tick, karate_tick) << "the game runs again";

  tap(INPUT_KEY_ESCAPE);
  ASSERT_TRUE(s_arcade_state.quit_prompt);
  harness_ticks(1, true);
  tap(INPUT_KEY_DOWN);
  tap(INPUT_KEY_SPACE);  // accept and jump at once: accepted once
  EXPECT_FALSE(s_arcade_state.quit_prompt);
  EXPECT_TRUE(s_game.transition_active) << "QUIT asks for the hub";
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_FALSE(s_arcade_state.active);
  EXPECT_EQ(s_players[0].input_active, 1);
}

// Off a hub the arcade mode runs only the pause handling: no game frame, and
// the prompt that the pause press opens takes no input.
TEST_F(ArcadeStartOffTheHub, TheArcadeModeRunsOnlyThePauseHandling) {
  arcade_start(ARCADE_GAME_KARATE, hero);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
  const i32 karate_tick = s_karate.tick;
  harness_ticks(5, true);
  EXPECT_EQ(s_karate.tick, karate_tick);
  press_escape();
  EXPECT_TRUE(s_arcade_state.quit_prompt);
  harness_ticks(5, true);
  EXPECT_EQ(s_arcade_state.quit_frames, 0);
}

}  // namespace

// The hero walks up to the karate cabinet, starts it, plays a little, quits
// through the prompt and walks about the hub: the same keys from the same state
// give the same state, also from a state taken while the cabinet runs.
TEST_F(ArcadeStart, AVisitToACabinetAndTheWayBackReplayToOneHash) {
  s_game.found_arcade_parts = 7;
  s_hub_interact_cooldown = 0;  // an earlier test's use, which no level start clears
  prop_t* cabinet = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (strcmp(p->hub_text, "arcade_2") == 0) cabinet = p;
  });
  ASSERT_NE(cabinet, nullptr);
  hero->actor.pos = {cabinet->actor.pos.x, 0.0f, cabinet->actor.pos.z + 20.0f};
  harness_ticks(1, true);
  bool visited = false;
  replay_check(500, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_ENTER, t == 2 || t == 150 || t == 236);
      harness_key(INPUT_KEY_RIGHT, (t >= 160 && t < 190) || (t >= 400 && t < 430));
      harness_key(INPUT_KEY_ESCAPE, t == 220);
      harness_key(INPUT_KEY_DOWN, t == 230 || (t >= 380 && t < 450));
      harness_ticks(1);
      if (s_game.mode == GAME_MODE_ARCADE && s_arcade_state.running) visited = true;
    }
  });
  EXPECT_TRUE(visited) << "the run played the cabinet";
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_FALSE(s_arcade_state.active) << "the run went back to the hub";
  EXPECT_EQ(s_players[0].input_active, 1);
}
