// The karate cabinet played through its own functions on the recording
// backend: the level table, the chop's windows and its edges, the outcome
// states' lengths, the level intro, the pieces, the count-up and the best
// score, whole games played by a bot, and long runs of random presses.
#include <gtest/gtest.h>

#include "harness.h"
#include "karate_fixture.h"
#include "draw/draw_lookup.h"
#include "render2d/render2d.h"

namespace {

class Karate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    karate_enter(1234);
  }

  // The chop of `level` and `stage` with the bar charging from this tick on.
  static void chop_charging(i32 level, i32 stage) {
    arcade_karate_t& k = s_karate;
    k.level = level, k.stage = stage, k.state = KARATE_CHOP, k.tick = 201, k.power = 0;
  }
  // The chop waiting with `power` on the bar and no charging on the next tick.
  static void chop_holding(i32 level, i32 stage, i32 power) {
    arcade_karate_t& k = s_karate;
    k.level = level, k.stage = stage, k.state = KARATE_CHOP, k.tick = 5, k.power = power;
  }
  // Plays the game with the bot from wherever it stands until it is back on the title.
  static void bot_until_title(bool early_press = false) {
    for (i32 n = 0; n < 200000; ++n) {
      const arcade_karate_t& k = s_karate;
      bool press = karate_bot_wants_press();
      if (early_press && k.state == KARATE_CHOP && !k.intro_active && k.tick > 140) press = true;
      karate_step(press);
      if (s_karate.state == KARATE_TITLE && !s_karate.intro_active) return;
    }
  }
  // From the title: the start press and the intro, to the first chop tick.
  static void start_game() {
    karate_step(true);
    while (s_karate.state == KARATE_TITLE) karate_step();
  }
};

TEST_F(Karate, LevelTableThresholdsAndBounds) {
  s_karate.level = 1;
  EXPECT_EQ(karate_threshold(1), 60);
  EXPECT_EQ(karate_threshold(4), 120);
  s_karate.level = 10;
  EXPECT_EQ(karate_threshold(1), 210);
  EXPECT_EQ(karate_threshold(4), 270);
  EXPECT_EQ(karate_level_slot(0), 0);
  EXPECT_EQ(karate_level_slot(11), 9);
  EXPECT_EQ(karate_level_pieces[karate_level_slot(6)], 5);
  EXPECT_STREQ(karate_level_titles[karate_level_slot(10)], "ANVIL");
}

TEST_F(Karate, LevelResetKeepsTheLevelInRange) {
  s_karate.level = 10;
  s_karate.state = KARATE_BROKEN;
  s_karate.score = 700;
  s_karate.pieces[3].y = 100;
  arcade_karate_reset_level(false);
  EXPECT_EQ(s_karate.level, 10) << "never an eleventh level";
  EXPECT_EQ(s_karate.state, KARATE_BROKEN) << "the state is left alone";
  EXPECT_EQ(s_karate.score, 700);
  EXPECT_EQ(s_karate.pieces[3].y, 400.0f);
  EXPECT_EQ(s_karate.set_power, 4000.0f);
  s_karate.level = 7;
  arcade_karate_reset_level(true);
  EXPECT_EQ(s_karate.level, 1);
  EXPECT_EQ(s_karate.score, 0);
}

// The charging ticks on which a press is weak, good or an overload.
TEST_F(Karate, GoodWindowsOfTheFirstAndLastLevel) {
  struct window_t {
    i32 level, stage, charging_ticks, state_after, stage_after;
  };
  const window_t cases[] = {
      {1, 1, 30, KARATE_WEAK, 5},     // 60: at the threshold
      {1, 1, 31, KARATE_CHOP, 2},     // 62
      {1, 1, 160, KARATE_CHOP, 2},    // 320
      {10, 4, 19, KARATE_WEAK, 5},    // 266
      {10, 4, 20, KARATE_BROKEN, 5},  // 280
      {10, 4, 22, KARATE_BROKEN, 5},  // 308
  };
  for (const window_t& c : cases) {
    karate_enter(1);
    chop_charging(c.level, c.stage);
    for (i32 i = 1; i < c.charging_ticks; ++i) karate_step();
    karate_step(true);
    EXPECT_EQ(s_karate.state, c.state_after) << c.level << "/" << c.stage << " tick " << c.charging_ticks;
    EXPECT_EQ(s_karate.stage, c.stage_after) << c.level << "/" << c.stage << " tick " << c.charging_ticks;
  }
  // Left to charge, level 1 stage 1 overloads on its 161st charging tick (322),
  // and level 10 stage 4 on its 23rd.
  karate_enter(1);
  chop_charging(1, 1);
  for (i32 i = 0; i < 160; ++i) karate_step();
  EXPECT_EQ(s_karate.state, KARATE_CHOP);
  karate_step();
  EXPECT_EQ(s_karate.state, KARATE_WORN_OUT);
  EXPECT_EQ(s_karate.power, 322) << "an overload by charging keeps the full bar";
  karate_enter(1);
  chop_charging(10, 4);
  for (i32 i = 0; i < 22; ++i) karate_step();
  EXPECT_EQ(s_karate.state, KARATE_CHOP);
  karate_step(true);
  EXPECT_EQ(s_karate.state, KARATE_WORN_OUT);
  EXPECT_EQ(s_karate.power, 0) << "an overload at a press empties the bar";
}

TEST_F(Karate, PressesAtTheThresholdAndTheOverload) {
  struct press_t {
    i32 stage, power, state_after, stage_after, score_after;
  };
  const press_t cases[] = {
      {1, 60, KARATE_WEAK, 5, 0},          // at T: weak, though the bar is yellow
      {1, 321, KARATE_CHOP, 2, 3210},      // the bar's end is good, and empties it
      {1, 322, KARATE_WORN_OUT, 1, 0},     // past it
      {4, 321, KARATE_BROKEN, 5, 3210},    // a break at the bar's end stays a break
  };
  for (const press_t& c : cases) {
    karate_enter(1);
    chop_holding(1, c.stage, c.power);
    karate_step(true);
    EXPECT_EQ(s_karate.state, c.state_after) << c.stage << " at " << c.power;
    EXPECT_EQ(s_karate.stage, c.stage_after) << c.stage << " at " << c.power;
    EXPECT_EQ(s_karate.score, c.score_after) << c.stage << " at " << c.power;
  }
  // A weak set earns nothing, but its marker moves to the power reached.
  karate_enter(1);
  chop_holding(1, 2, 50);
  karate_step(true);
  EXPECT_EQ(s_karate.last_gain, 0);
  EXPECT_EQ(s_karate.set_power, 50.0f);
  EXPECT_EQ(s_karate.set_flash, 255);
  // Without a press a power of exactly 321 overloads at the end of the tick.
  karate_enter(1);
  chop_holding(1, 1, 321);
  karate_step();
  EXPECT_EQ(s_karate.state, KARATE_WORN_OUT);
  // The break: the pieces fly, the table shakes, the state waits out its bonus.
  karate_enter(1);
  chop_holding(1, 4, 200);
  karate_step(true);
  EXPECT_TRUE(s_karate.broken);
  EXPECT_EQ(s_karate.shake, 7.5f) << "15, halved by the scene of the same tick";
  EXPECT_LT(s_karate.pieces[0].y, 300.0f);
  EXPECT_EQ(s_karate.tick, 1);
}

TEST_F(Karate, OutcomeStatesLastTheirTicks) {
  struct length_t {
    i32 state, level, ticks, next;
  };
  const length_t cases[] = {
      {KARATE_WEAK, 1, 410, KARATE_GAME_OVER},   {KARATE_WORN_OUT, 1, 121, KARATE_GAME_OVER},
      {KARATE_GAME_OVER, 1, 161, KARATE_TITLE},  {KARATE_COMPLETE, 10, 701, KARATE_TITLE},
      {KARATE_BROKEN, 1, 360, KARATE_CHOP},      {KARATE_BROKEN, 6, 360, KARATE_CHOP},
      {KARATE_BROKEN, 7, 178 + 30 * 7, KARATE_CHOP}, {KARATE_BROKEN, 10, 478, KARATE_COMPLETE},
  };
  for (const length_t& c : cases) {
    karate_enter(1);
    arcade_karate_t& k = s_karate;
    k.level = c.level, k.state = c.state, k.tick = 1, k.score = k.score_shown = 5000;
    EXPECT_EQ(karate_ticks_in(c.state), c.ticks) << "state " << c.state << " on level " << c.level;
    EXPECT_EQ(k.state, c.next) << "state " << c.state << " on level " << c.level;
  }
  // The weak chop's man sinks 289 pixels; the level bonus is level x 1000.
  karate_enter(1);
  s_karate.state = KARATE_WEAK, s_karate.tick = 1;
  karate_ticks_in(KARATE_WEAK);
  EXPECT_EQ(s_karate.man_drop, 290.5f);
  karate_enter(1);
  s_karate.level = 4, s_karate.state = KARATE_BROKEN, s_karate.tick = 1, s_karate.score = 300;
  s_karate.score_shown = 300;
  for (i32 i = 0; i < 180; ++i) karate_step();
  EXPECT_EQ(s_karate.score, 4300);
  karate_ticks_in(KARATE_BROKEN);
  EXPECT_EQ(s_karate.level, 5) << "the next level";
  EXPECT_TRUE(s_karate.intro_active);
}

TEST_F(Karate, LevelIntroSteps) {
  karate_step(true);  // the start press on the title's first tick
  ASSERT_TRUE(s_karate.intro_active);
  EXPECT_EQ(s_karate.wedge_pos, 30.0f);
  struct step_t {
    i32 tick;
    f32 wedge;
    i32 state;
  };
  const step_t steps[] = {{31, 930, KARATE_TITLE},   {129, 3870, KARATE_TITLE}, {130, 3900, KARATE_TITLE},
                          {131, 3870, KARATE_CHOP},  {220, 1200, KARATE_CHOP},  {259, 30, KARATE_CHOP},
                          {260, 0, KARATE_CHOP}};
  i32 at = 1;
  for (const step_t& s : steps) {
    while (at < s.tick) karate_step(), ++at;
    EXPECT_EQ(s_karate.intro_tick, s.tick);
    EXPECT_EQ(s_karate.wedge_pos, s.wedge) << "tick " << s.tick;
    EXPECT_EQ(s_karate.state, s.state) << "tick " << s.tick;
    if (s.tick == 130) {
      EXPECT_EQ(s_karate.tick, 1) << "restarted at the peak";
    }
    EXPECT_EQ(s_karate.intro_active, s.tick < 260) << "tick " << s.tick;
  }
  EXPECT_EQ(s_karate.tick, 131) << "the first chop tick of a new game finds tick 2, the intro's end 131";
}

TEST_F(Karate, PlacedPiecesWithAFixedSeed) {
  struct level_t {
    i32 level, count;
  };
  const level_t cases[] = {{1, 50}, {2, 50}, {3, 20}, {5, 50}, {6, 5}};
  for (const level_t& c : cases) {
    karate_enter(99);
    s_karate.level = c.level;
    karate_place_pieces();
    for (i32 i = 0; i < KARATE_PIECE_CAPACITY; ++i) {
      const karate_piece_t& p = s_karate.pieces[i];
      if (i >= c.count) {
        EXPECT_EQ(p.y, 400.0f) << "level " << c.level << " piece " << i << " stays at rest";
        continue;
      }
      EXPECT_EQ(p.x, 250.0f);
      EXPECT_EQ(p.y, 219.0f);
      EXPECT_NE(p.vx, 0.0f);
      EXPECT_GE(p.vx, -5.0f);
      EXPECT_LE(p.vx, 5.0f);
      EXPECT_GE(p.vy, -10.0f);
      EXPECT_LE(p.vy, 3.0f);
      EXPECT_GE(p.floor_y, 225.0f);
      EXPECT_LE(p.floor_y, 270.0f);
      EXPECT_GE(p.frame, 2);
      EXPECT_LE(p.frame, 5);
      EXPECT_EQ(p.weightless, c.level == 2 && p.frame == 4);
      EXPECT_EQ(p.pulsing, c.level == 3);
      EXPECT_EQ(p.can_land, c.level != 5);
    }
  }
  // The same seed places the same pieces.
  karate_enter(99);
  karate_place_pieces();
  const karate_piece_t first = s_karate.pieces[7];
  karate_enter(99);
  karate_place_pieces();
  EXPECT_EQ(s_karate.pieces[7].vx, first.vx);
  EXPECT_EQ(s_karate.pieces[7].floor_y, first.floor_y);
}

TEST_F(Karate, PiecesLandOnlyInsideTheBand) {
  struct band_t {
    f32 x;
    bool lands;
  };
  const band_t cases[] = {{59, false}, {60, false}, {61, true}, {424, true}, {425, false}};
  for (const band_t& c : cases) {
    karate_enter(3);
    s_karate.state = KARATE_CHOP, s_karate.tick = 5;
    karate_piece_t& p = s_karate.pieces[0];
    p = {};
    p.x = c.x - 1, p.vx = 1, p.y = 250, p.vy = 0, p.floor_y = 240, p.scale = 1, p.can_land = 1;
    karate_step();
    EXPECT_EQ(p.landed, c.lands) << "x " << c.x;
  }
  // A piece at y 300 is idle: neither moved nor drawn.
  karate_enter(3);
  s_karate.state = KARATE_CHOP, s_karate.tick = 5;
  s_karate.pieces[0] = {};
  s_karate.pieces[0].y = 300, s_karate.pieces[0].vy = -5;
  karate_step();
  EXPECT_EQ(s_karate.pieces[0].y, 300.0f);
}

TEST_F(Karate, ScoreCountsUpByHundredsToTheScore) {
  s_karate.state = KARATE_CHOP, s_karate.tick = 5, s_karate.score = 250, s_karate.count_interval = 1;
  const i32 shown[] = {100, 200, 250, 250};
  for (i32 expected : shown) {
    karate_step();
    EXPECT_EQ(s_karate.score_shown, expected);
  }
  EXPECT_FLOAT_EQ(s_karate.blip_pitch, 0.03f);
}

TEST_F(Karate, BestScoreTextOnATieAndNotOnZero) {
  // Two more text commands on a tick that shows the best score.
  s_karate.state = KARATE_GAME_OVER, s_karate.tick = 5;
  const u32 plain = karate_step();
  s_karate.state = KARATE_GAME_OVER, s_karate.tick = 5;
  s_karate.score = s_karate.score_shown = 700, s_karate.high_score = 700;
  EXPECT_EQ(karate_step(), plain + 2) << "a tie shows the text";
  EXPECT_EQ(s_karate.high_score, 700);
  s_karate.score = s_karate.score_shown = 900;
  karate_step();
  EXPECT_EQ(s_karate.high_score, 900);
  s_karate.score = s_karate.score_shown = 0, s_karate.high_score = 0;
  EXPECT_EQ(karate_step(), plain) << "a zero score shows nothing";
  s_karate.score = s_karate.score_shown = 100, s_karate.high_score = 500;
  EXPECT_EQ(karate_step(), plain) << "below the best";
  EXPECT_EQ(s_karate.high_score, 500);
}

TEST_F(Karate, BotPlaysAllTenLevelsToTheCompletionAndTheTitle) {
  const u32 game_state = harness_state_hash();
  u32 digests[2] = {};
  for (u32& digest : digests) {
    karate_enter(2024);
    start_game();
    bool completed = false;
    for (i32 n = 0; n < 200000 && !(s_karate.state == KARATE_TITLE && !s_karate.intro_active); ++n) {
      ASSERT_GE(s_karate.level, 1);
      ASSERT_LE(s_karate.level, 10);
      ASSERT_NE(s_karate.state, KARATE_WEAK) << "level " << s_karate.level;
      ASSERT_NE(s_karate.state, KARATE_WORN_OUT) << "level " << s_karate.level;
      completed |= s_karate.state == KARATE_COMPLETE;
      karate_step(karate_bot_wants_press());
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(s_karate.state, KARATE_TITLE);
    EXPECT_EQ(s_karate.level, 10);
    EXPECT_GT(s_karate.score, 55000) << "the level bonuses alone";
    EXPECT_EQ(s_karate.score_shown, s_karate.score);
    EXPECT_EQ(s_karate.high_score, s_karate.score_shown) << "the best is the final shown score";
    digest = karate_digest();
  }
  EXPECT_EQ(digests[0], digests[1]) << "the same seed and presses give the same game";
  EXPECT_EQ(harness_state_hash(), game_state) << "the cabinet game lives outside the game state";
}

TEST_F(Karate, EarlyPressEndsInTheWeakChopAndGameOver) {
  u32 digests[2] = {};
  for (u32& digest : digests) {
    karate_enter(5);
    start_game();
    while (s_karate.intro_active) karate_step();
    karate_step(true);  // the bar has not started to charge
    EXPECT_EQ(s_karate.state, KARATE_WEAK);
    EXPECT_TRUE(s_karate.chop_locked);
    EXPECT_EQ(karate_ticks_in(KARATE_WEAK), 410);
    EXPECT_EQ(s_karate.state, KARATE_GAME_OVER);
    karate_ticks_in(KARATE_GAME_OVER);
    EXPECT_EQ(s_karate.state, KARATE_TITLE);
    EXPECT_EQ(s_karate.high_score, 0) << "no score, no best";
    digest = karate_digest();
  }
  EXPECT_EQ(digests[0], digests[1]);
}

TEST_F(Karate, MissingBanksOnlyHideAndSilence) {
  karate_enter(77);
  start_game();
  bot_until_title();
  const u32 with_banks = karate_digest();
  ASSERT_GE(s_karate.mat_sprite, 0) << "the bank holds the materials";
  EXPECT_EQ(sprite_bank_find(KARATE_SPRITE_BANK, "mat_anvil_01"), (u32)s_karate.mat_sprite + 1) << "broken next";

  render2d_t* r = s_draw.renderer;
  sprite_bank_t* bank = r->sprite_banks[KARATE_SPRITE_BANK];
  r->sprite_banks[KARATE_SPRITE_BANK] = nullptr;
  karate_enter(77);
  start_game();
  bot_until_title();
  r->sprite_banks[KARATE_SPRITE_BANK] = bank;
  EXPECT_EQ(karate_digest(), with_banks);
  EXPECT_EQ(s_karate.mat_sprite, -1);
}

TEST_F(Karate, RandomPressesKeepTheGameInRange) {
  u32 presses = 12345;
  for (i32 n = 0; n < 100000; ++n) {
    presses = presses * 1103515245u + 12345u;
    karate_step((presses >> 16) % 23 == 0);
    const arcade_karate_t& k = s_karate;
    ASSERT_GE(k.level, 1) << n;
    ASSERT_LE(k.level, 10) << n;
    ASSERT_GE(k.stage, 1) << n;
    ASSERT_LE(k.stage, 5) << n;
    ASSERT_LE(k.score_shown, k.score) << n;
  }
}

}  // namespace
