// The hero select on its stage (level 5) in the sandbox, with players who drop
// in by the keyboard's Enter and pads' A, step along the line-up with left and
// right and take a hero with the menu confirm: the ring with five and six
// heroes, a taken hero pushing the other player on by one step, the press
// that joins passing, the markers' layout, the beams and the turn to the map,
// and what a loaded state may hold.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { SELECT = 18, TILT = 19, WARP = 128, LEVEL_SELECT = 243, HALVEX = 5 };

class HeroSelect : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    heroes_ = s_game.num_unlocked_vigilors;
    enter(5);
  }
  void TearDown() override {
    for (i32 pad : pads_) harness_pad_unplug(pad);
    harness_key(INPUT_KEY_ENTER, false);
    harness_key(INPUT_KEY_LEFT, false);
    harness_key(INPUT_KEY_RIGHT, false);
    players_reset();
    s_game.num_unlocked_vigilors = heroes_;
  }
  // Level 5 as its script places it, with nobody in a slot yet.
  void enter(i32 heroes) {
    sandbox_scene_t scene;
    scene.level = HALVEX;
    scene.vehicles = 0;
    scene.player_type = 6;
    scene.script_objects = true;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.num_unlocked_vigilors = heroes;
    s_game.join_allowed = 1;
    ASSERT_GE(find(SELECT), 0);
    sandbox_run(2);
  }
  // A key tapped: held for one tick.
  static void tap(u32 key) {
    harness_key(key, true);
    harness_key(key, false);
    sandbox_run(2);
  }
  // A pad's buttons pressed for one tick.
  static void press(i32 pad, u32 buttons) {
    harness_pad(pad, buttons, 0, 0);
    sandbox_run(1);
    harness_pad(pad, 0, 0, 0);
    sandbox_run(1);
  }
  // A pad plugged in and its player dropped in with A; the pad.
  i32 pad_player() {
    const i32 pad = harness_pad_plug();
    EXPECT_GE(pad, 0);
    pads_.push_back(pad);
    press(pad, 1u << INPUT_BUTTON_A);
    return pad;
  }
  static i32 pointed(i32 k) { return (i32)s_trovak[k].x; }
  static mobj_t& select() { return s_mobj[find(SELECT)]; }

  std::vector<i32> pads_;
  i32 heroes_ = 5;
};

TEST_F(HeroSelect, EnterJoinsASlotWithoutChoosingAndTheNextConfirmTakesTheCentreHero) {
  tap(INPUT_KEY_ENTER);
  ASSERT_EQ(players_get_count(), 1u) << "Enter dropped a player in";
  EXPECT_EQ(s_players[0].joined, 0) << "the press that joined took no hero";
  EXPECT_EQ(s_trovak[0].type, -1);
  EXPECT_EQ(pointed(0), 2) << "a new player points at the centre";
  tap(INPUT_KEY_ENTER);
  EXPECT_EQ(s_players[0].joined, 1);
  EXPECT_EQ(s_players[0].colour, 0u) << "the centre hero is red";
  EXPECT_EQ(s_trovak[0].type, 0);
  EXPECT_EQ(select_taken[2], 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, WARP), 1) << "the chosen hero beams away";
  EXPECT_EQ(s_game.join_allowed, 0) << "everybody in a slot has chosen";
}

TEST_F(HeroSelect, LeftWalksTheLineUpRingWithFiveAndWithSixHeroes) {
  struct row_t {
    i32 heroes;
    u32 key;
    std::vector<i32> walk;
  };
  const row_t rows[] = {
      {5, INPUT_KEY_LEFT, {1, 0, 4, 3, 2}},
      {6, INPUT_KEY_LEFT, {1, 0, 4, 3, 5, 2}},
      {6, INPUT_KEY_RIGHT, {5, 3, 4, 0, 1, 2}},
  };
  for (const row_t& row : rows) {
    enter(row.heroes);
    tap(INPUT_KEY_ENTER);
    std::vector<i32> walk;
    for (size_t k = 0; k < row.walk.size(); ++k) {
      tap(row.key);
      walk.push_back(pointed(0));
    }
    EXPECT_EQ(walk, row.walk) << row.heroes << " heroes";
    EXPECT_EQ(select().health, 13 + pointed(0)) << "the voice of the hero moved to";
    EXPECT_EQ(s_players[0].joined, 0);
    players_reset();
  }
}

TEST_F(HeroSelect, ATakenHeroPushesTheOtherPlayerOneStepOnAndAMoveSkipsTakenHeroes) {
  tap(INPUT_KEY_ENTER);
  const i32 pad = pad_player();
  ASSERT_EQ(players_get_count(), 2u);
  EXPECT_EQ(pointed(0), 2);
  EXPECT_EQ(pointed(1), 0) << "a player who drops in later points at the first hero nobody points at";
  tap(INPUT_KEY_LEFT);
  tap(INPUT_KEY_LEFT);
  ASSERT_EQ(pointed(0), 0) << "two players may point at one hero";
  // Both markers over the pink hero, side by side 26 apart.
  sandbox_run(60);
  EXPECT_NEAR(select_marker_pos[1].x - select_marker_pos[0].x, 26, 1.5f);
  EXPECT_NEAR(select_marker_pos[1].y, select_marker_pos[0].y, 1.5f);
  EXPECT_EQ(sandbox_sprite_draws("HUD/rs1p", sandbox_tick() - 1, select_marker_pos[0].x, select_marker_pos[0].y, 1)
                .size(),
            1u);

  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);
  sandbox_run(1);
  harness_pad(pad, 0, 0, 0);
  ASSERT_EQ(s_players[1].joined, 1) << "the pad's player took pink";
  EXPECT_EQ(s_players[1].colour, 3u);
  sandbox_run(1);
  EXPECT_EQ(pointed(0), 1) << "the keyboard's player is pushed one step on";
  EXPECT_EQ(s_players[0].joined, 0);

  // Left from blue (1) reaches pink (0), in use, and goes on to black (4).
  tap(INPUT_KEY_LEFT);
  EXPECT_EQ(pointed(0), 4) << "a move passes the taken pink hero";
}

TEST_F(HeroSelect, WhenEveryoneHasChosenAndTheBeamsAreGoneTheCameraTurnsToTheMap) {
  tap(INPUT_KEY_ENTER);
  const i32 pad = pad_player();
  tap(INPUT_KEY_ENTER);
  tap(INPUT_KEY_LEFT);  // chosen already: no move
  EXPECT_EQ(pointed(0), 2);
  press(pad, 1u << INPUT_BUTTON_A);
  EXPECT_EQ(s_players[1].colour, 3u) << "the pad's player took pink";
  EXPECT_EQ(select_all_chosen, 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, WARP), 2);
  u32 ticks = 0;
  while (sandbox_live(WARP) > 0 && ticks < 600) sandbox_run(1), ++ticks;
  sandbox_run(2);
  EXPECT_EQ(select().fmisc2, 2.0f) << "the map view";
  sandbox_run(120);
  EXPECT_NEAR(s_mcam[0].x, 800, 1);
  EXPECT_NEAR(s_mcam[0].y, 4913, 1);
  EXPECT_EQ(ss_map_zoom, 1.0f) << "the monitor's picture fills the screen";
  EXPECT_EQ(select_marker_pos[0].y, -10000) << "the markers are parked";
}

TEST_F(HeroSelect, APointedIndexOf9IsHeldToTheLineUpAndAFullLineUpEndsItsWalkAfterOneLap) {
  tap(INPUT_KEY_ENTER);
  s_trovak[0].x = 9;
  sandbox_run(1);
  EXPECT_EQ(pointed(0), 4) << "held to the last place";
  // More players than free heroes: every hero is in use, so a move walks one lap and stops.
  for (i32 k = 1; k < 6; ++k) {
    s_players[k].joined = 1;
    s_players[k].colour = (u32)(k - 1);
  }
  s_players[0].colour = 5;
  tap(INPUT_KEY_LEFT);
  EXPECT_GE(pointed(0), 0);
  EXPECT_LE(pointed(0), 4);
}

TEST_F(HeroSelect, AStreamWithAHeroFlagOf9IsRefusedWhole) {
  tap(INPUT_KEY_ENTER);
  sandbox_run(10);
  const std::vector<u8> good = harness_state_bytes();
  struct row_t {
    const char* what;
    void (*damage)();
  };
  const row_t rows[] = {
      {"taken 9", [] { select_taken[0] = 9; }},
      {"shine 16", [] { select_shine[3] = 16; }},
      {"idle frame 10", [] { select_idle_frame[5] = 10; }},
      {"all chosen 2", [] { select_all_chosen = 2; }},
      {"revealed node 50", [] { ss_map_revealed = 50; }},
      {"vehicle colour 9", [] { s_trovak[1].type = 9; }},
  };
  for (const row_t& row : rows) {
    ASSERT_TRUE(harness_state_load(good));
    row.damage();
    const std::vector<u8> bad = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_FALSE(harness_state_load(bad)) << row.what;
    EXPECT_EQ(harness_state_bytes(), good) << row.what;
  }
}

TEST_F(HeroSelect, UnderTheOnlineMenuWithNobodyInASlotNothingStarts) {
  s_game.mode = GAME_MODE_ONLINE_MENU;
  mobj_t& m = select();
  m.state = 1;
  const i32 progress = s_game.progress;
  sandbox_walk(200);
  s_game.mode = GAME_MODE_VEHICLE;
  EXPECT_EQ(select().state, 1) << "without players the set-up waits";
  EXPECT_EQ(select().r, 1.0f) << "the online menu opens on the map view";
  EXPECT_EQ(s_game.progress, progress);
  EXPECT_FALSE(s_game.transition_active);
}

TEST_F(HeroSelect, ASelectReplaysToOneHashAndSavesAgainToTheSameBytes) {
  harness_key(INPUT_KEY_ENTER, true);
  sandbox_run(1);
  harness_key(INPUT_KEY_ENTER, false);
  sandbox_run(1);
  const u32 base = sandbox_tick();
  // From here on the script: left twice, then a confirm.
  sandbox_at(base + 10, [] { harness_key(INPUT_KEY_LEFT, true); });
  sandbox_at(base + 11, [] { harness_key(INPUT_KEY_LEFT, false); });
  sandbox_at(base + 30, [] { harness_key(INPUT_KEY_LEFT, true); });
  sandbox_at(base + 31, [] { harness_key(INPUT_KEY_LEFT, false); });
  sandbox_at(base + 60, [] { harness_key(INPUT_KEY_ENTER, true); });
  sandbox_at(base + 61, [] { harness_key(INPUT_KEY_ENTER, false); });
  replay_check(240, [base](u32 from, u32 to) { sandbox_play(base + from, base + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(HeroSelect, TheEarlierSelectTakesAHeroWithJumpAndStartsTheStoryWithTheNextJump) {
  mobj_clear_all();
  sandbox_add({.type = TILT});
  tap(INPUT_KEY_ENTER);
  ASSERT_EQ(players_get_count(), 1u);
  tap(INPUT_KEY_RIGHT);
  EXPECT_EQ(pointed(0), 1) << "yellow";
  tap(INPUT_KEY_ENTER);
  EXPECT_EQ(s_players[0].joined, 0) << "the menu confirm takes nobody here";
  tap(INPUT_KEY_SPACE);
  ASSERT_EQ(s_players[0].joined, 1);
  EXPECT_EQ(s_players[0].colour, 4u);
  EXPECT_EQ(select_all_chosen, 1);
  tap(INPUT_KEY_SPACE);
  EXPECT_TRUE(s_game.transition_active) << "the story starts";
}

}  // namespace
