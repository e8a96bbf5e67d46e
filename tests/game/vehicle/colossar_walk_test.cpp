// The walking colossar's pass: the step sound one count after each foot
// lands, the stomps at counts 0 (once walking), 60, 120, ... with the game
// random numbers each draws on level 31 and elsewhere, the walk frame held
// for three counts, and the walk under the Up key in the running mode.
#include "colossar_fixture.h"
#include "input/input.h"
#include "shell/game_mode.h"
#include "vehicle/vehicle.h"

namespace {

const i32 k_dust_ring = 263;

class ColossarWalk : public Colossar {
 protected:
  // Entering as the colossar and finding the first walk sprite happen once per test. The sprites
  // of the walk are numbered in a row, so the tests name frame n as walk_frame0 + n, which only
  // means something if the lookup succeeded, hence the assert.
  void SetUp() override {
    Colossar::SetUp();
    ss_player_type = SS_PLAYER_COLOSSAR;
    walk_frame0 = bank_sprite("colossar/NewWalk/KX_walk_0001");
    ASSERT_GE(walk_frame0, 0);
  }
  // Runs one pass by hand, without the mode's tick, so nothing else moves the counter, spawns
  // objects or draws random numbers. The queue is emptied first so that drawn(0) and drawn(1)
  // belong to this pass alone.
  static void pass(u32 counter, u8 flag) {
    ss_step_counter = counter;
    s_trovak[12].on_block = flag;
    world_clear();
    colossar_walk_update();
  }
  i32 walk_frame0 = -1;
};

TEST_F(ColossarWalk, SoundsStompsAndFramesByTheStepCounter) {
  // The frame is (counter % 120) / 3, a cycle of 40 frames: 59 gives 19, 119 gives 39, 120 is back
  // at 0 and 180 gives 60 / 3 = 20. The first and last rows differ only in the flag: count 0
  // stomps when the flag is set and stays quiet when it is not.
  const struct {
    u32 counter;
    u8 flag;
    bool sound, stomp;
    i32 frame;
  } cases[] = {
      {0, 0, false, false, 0},  {1, 1, true, false, 0},    {2, 1, false, false, 0},  {3, 1, false, false, 1},
      {5, 1, false, false, 1},  {59, 1, false, false, 19}, {60, 1, false, true, 20}, {61, 1, true, false, 20},
      {62, 1, false, false, 20}, {119, 1, false, false, 39}, {120, 1, false, true, 0}, {121, 1, true, false, 0},
      {180, 1, false, true, 20}, {181, 1, true, false, 20}, {0, 1, false, true, 0},
  };
  ss_level_index = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    // Rings of earlier rows are still alive, since nothing steps the objects between passes, so
    // each row checks the difference.
    const i32 rings = live_objects(k_dust_ring);
    const i32 started = sounds([&] { pass(c.counter, c.flag); });
    EXPECT_EQ(started, c.sound ? 1 : 0);
    EXPECT_EQ(live_objects(k_dust_ring) - rings, c.stomp ? 1 : 0);
    ASSERT_EQ(world_count(), 2u) << "the robot and its shadow";
    EXPECT_TRUE(shows(drawn(0), walk_frame0 + c.frame));
    EXPECT_TRUE(shows(drawn(1), bank_sprite("circle")));
    // Count 0 clears the flag, so a colossar standing still stomps once there and not on every
    // frame. Other counts leave it set.
    EXPECT_EQ(s_trovak[12].on_block, c.counter != 0 ? 1 : 0);
  }
}

// The pass keeps no record of a stomp already made at a count other than 0, so calling it again
// with the same counter stomps again.
TEST_F(ColossarWalk, ACounterStandingOnAStompCountStompsEveryFrame) {
  ss_level_index = 20;
  for (i32 k = 0; k < 3; ++k) pass(60, 1);
  EXPECT_EQ(live_objects(k_dust_ring), 3);
}

TEST_F(ColossarWalk, EachStompElsewhereRaisesARingAndTenPuffsWithTenDraws) {
  ss_level_index = 20;
  const f32 x0 = s_trovak[0].x, y0 = s_trovak[0].y;
  for (const u32 counter : {60u, 120u}) {
    SCOPED_TRACE(counter);
    // Without this the second count would find the first one's puffs too, 20 in all and half of
    // them at the other foot. The slots are written directly, so the index over them is
    // invalidated as well.
    for (bullet_t& b : s_bullets) b = bullet_t{};
    bullets_index_invalidate();
    EXPECT_EQ(draws([&] { pass(counter, 1); }), 10);
    // The feet alternate: 60 % 120 is 60, the right foot at x0 + 80, and 120 % 120 is 0, the left
    // foot at x0 - 80.
    const f32 side = counter % 120 == 0 ? -1.0f : 1.0f;
    EXPECT_EQ(live_bullets(BULLET_DUST), 10);
    for (const bullet_t& b : s_bullets) {
      if (b.state == 0) continue;
      EXPECT_EQ(b.x, x0 + 80 * side);
      EXPECT_GE(b.z, 20.0f);
      EXPECT_LT(b.z, 60.0f);
      EXPECT_TRUE(b.param == 0.5f || b.param == 0.35f);
      EXPECT_LE(b.y, y0 + 6);
      EXPECT_GE(b.y, y0 - 44) << "two rows stretching 40 ahead of the foot";
    }
  }
}

TEST_F(ColossarWalk, EachStompOnLevel31ThrowsOneToFourPiecesWithTheirDraws) {
  ss_level_index = 31;
  const f32 x0 = s_trovak[0].x, y0 = s_trovak[0].y;
  // Both start outside the possible 1 to 4, so the first seed sets them both.
  i32 fewest = 5, most = 0;
  for (u32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    for (bullet_t& b : s_bullets) b = bullet_t{};
    bullets_index_invalidate();
    s_game.rng_state = seed;
    const i32 n = draws([&] { pass(60, 1); });
    const i32 pieces = live_bullets(BULLET_COLUMN_TINTED);
    ASSERT_GE(pieces, 1);
    ASSERT_LE(pieces, 4);
    // The first piece takes 4 draws, the three parity draws are made whatever they decide, and
    // each extra piece takes 4 more: 7 draws for one piece, 19 for four.
    EXPECT_EQ(n, 4 + 3 + 4 * (pieces - 1));
    EXPECT_EQ(live_objects(k_dust_ring), 0) << "no dust there";
    fewest = pieces < fewest ? pieces : fewest;
    most = pieces > most ? pieces : most;
    for (const bullet_t& b : s_bullets) {
      if (b.state == 0) continue;
      EXPECT_GE(b.x, x0 + 80 - 140);
      EXPECT_LE(b.x, x0 + 80 + 140);
      EXPECT_GE(b.y, y0 - 16);
      EXPECT_LE(b.y, y0 + 16);
      EXPECT_GE(b.z, 0.0f);
      EXPECT_LE(b.z, 20.0f);
      EXPECT_EQ(b.param, 1.0f);
    }
  }
  EXPECT_LT(fewest, most) << "the parity draws decide the extra pieces";
}

// Each piece draws its upward speed, height, depth and place across in that
// order; a parity draw comes before each extra piece.
TEST_F(ColossarWalk, TheDebrisDrawsItsNumbersInTheirOrder) {
  ss_level_index = 31;
  const trovak_t& t = s_trovak[0];
  s_game.rng_state = 77;
  // The product is worked out in f64 and narrowed once at the end, because the comparison below is
  // exact and another rounding could miss by a bit.
  const f32 vz = (f32)((f64)game_randf() * 5.5 * 7 + 8.4);
  const f32 z = game_randf() * 20;
  const f32 y = t.y - 16 + game_randf() * 32;
  const f32 x = t.x - 80 - 140 + game_randf() * 280;  // the left foot
  const bool second = game_rand() % 2 == 0;
  const f32 vz2 = (f32)((f64)game_randf() * 5.5 * 7 + 8.4);
  // Rewinds the generator, so the pass gets the same numbers that were just drawn by hand.
  s_game.rng_state = 77;
  pass(120, 1);
  ASSERT_EQ(s_bullets[0].type, BULLET_COLUMN_TINTED);
  EXPECT_EQ(s_bullets[0].vz, vz);
  EXPECT_EQ(s_bullets[0].z, z);
  EXPECT_EQ(s_bullets[0].y, y);
  EXPECT_EQ(s_bullets[0].x, x);
  if (second) {
    EXPECT_EQ(s_bullets[1].vz, vz2);
  } else {
    // After an odd parity draw the next number is another parity draw, not a speed. Slot 1 is then
    // empty or holds a piece made from later numbers.
    EXPECT_NE(s_bullets[1].vz, vz2);
  }
}

class ColossarWalkPlay : public Colossar {
 protected:
  void SetUp() override {
    Colossar::SetUp();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    // The key is released first, so a test that stops early does not leave it held for the next
    // one.
    harness_key(INPUT_KEY_UP, false);
    harness_reset_game();
    Colossar::TearDown();
  }
  static void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
    ss_player_type = SS_PLAYER_COLOSSAR;  // neither level is a walk of its own
  }
};

// Up walks the colossar: its counter runs, and its feet raise dust on the
// playground and throw debris on level 31, replaying to one hash with a save
// and load halfway.
TEST_F(ColossarWalkPlay, UpWalksTheColossarAndItsFeetStompOnLevels20And31) {
  for (const i32 level : {20, 31}) {
    SCOPED_TRACE(level);
    enter(level);
    i32 rings = 0, debris = 0;
    replay_check(400, [&](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        // Up is held for 150 ticks and released for 50, twice over. It depends on t alone, so a
        // replay starting at any tick presses the same keys.
        harness_key(INPUT_KEY_UP, t % 200 < 150);
        world_clear();
        harness_ticks(1);
        // These count ticks with something alive, and replayed ticks add to them again, so only
        // zero or more than zero is checked.
        rings += live_objects(k_dust_ring) > 0;
        debris += live_bullets(BULLET_COLUMN_TINTED) > 0;
      }
    });
    // The run ends with 50 ticks of Up released, so this also shows that stopping does not put the
    // counter back to 0.
    EXPECT_GT(ss_step_counter, 200u);
    EXPECT_GT(level == 20 ? rings : debris, 0);
    EXPECT_EQ(level == 20 ? debris : rings, 0);
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
  }
}

}  // namespace
