// The hero on foot: the run frames straight and turning (mirrored to the
// right), the jump frames by the vertical speed, held to the set's frames,
// the roll against the camera's glide and the shadow on the ground; and on
// the forest level the arrows running the hero and Space jumping it.
#include <math.h>

#include "colossar_fixture.h"
#include "input/input.h"
#include "shell/game_mode.h"
#include "vehicle/vehicle.h"

namespace {

class HeroOnFoot : public Colossar {
 protected:
  void SetUp() override {
    Colossar::SetUp();
    ss_player_type = SS_PLAYER_VIGILOR;
    run0 = bank_sprite("running_man/running_man00");
    jump0 = bank_sprite("running_man/running_man45");
    ASSERT_GE(run0, 0);
    ASSERT_GE(jump0, 0);
  }
  void TearDown() override {
    s_game.frame = kept_frame;
    Colossar::TearDown();
  }
  static void draw(i32 steer) {
    world_clear();
    hero_on_foot_draw(0, steer);
  }
  i32 run0 = -1, jump0 = -1;
  u32 kept_frame = s_game.frame;
};

TEST_F(HeroOnFoot, RunFramesStraightAndTurning) {
  const struct {
    i32 steer;
    u32 tick;
    i32 frame;  // after running_man00
    u8 mirrored;
  } cases[] = {
      {0, 0, 0, 0},   {0, 2, 0, 0},   {0, 3, 1, 0},   {0, 44, 14, 0},  {0, 45, 0, 0},
      {-1, 0, 15, 0}, {-1, 2, 16, 0}, {-1, 43, 29, 0}, {-1, 44, 15, 0}, {1, 0, 15, 1},
      {1, 5, 17, 1},  {1, 44, 15, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tick);
    SCOPED_TRACE(c.steer);
    s_game.frame = c.tick;
    draw(c.steer);
    ASSERT_EQ(world_count(), 2u);
    EXPECT_TRUE(shows(drawn(0), run0 + c.frame));
    EXPECT_EQ(drawn(0)->flip_x, c.mirrored);
    EXPECT_TRUE(shows(drawn(1), bank_sprite("circle")));
    EXPECT_EQ(drawn(1)->flip_x, 0);
  }
}

TEST_F(HeroOnFoot, JumpFramesByTheVerticalSpeedHeldToTheSet) {
  const struct {
    f32 mj, z;
    i32 frame;  // after running_man45; -1 the run loop
  } cases[] = {
      {-14, -10, 0}, {-7, -50, 3}, {-1, -90, 6}, {0, -95, 7}, {7, -60, 12}, {14, -20, 17},
      {-40, -5, 0},  // a rise faster than the take-off keeps to the first frame
      {60, -20, 17}, {3e38f, -20, 17},  // a steep fall keeps to the last one
      {0, 0, -1},    // on the ground
      {nanf(""), -20, -1},
  };
  s_game.frame = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mj);
    s_trovak[0].mj = c.mj;
    s_trovak[0].z = c.z;
    for (const i32 steer : {0, 1}) {
      draw(steer);
      ASSERT_EQ(world_count(), 2u);
      EXPECT_TRUE(shows(drawn(0), c.frame < 0 ? run0 + 15 * steer : jump0 + c.frame));
      EXPECT_EQ(drawn(0)->flip_x, steer > 0) << "the jump keeps the run's mirroring";
    }
  }
}

TEST_F(HeroOnFoot, TheHeroRollsAgainstTheCameraGlideAndTheShadowStaysOnTheGround) {
  ss_cam_x_smooth = 0.05f;
  s_trovak[0].z = -80;
  s_trovak[0].mj = 2;
  draw(0);
  ASSERT_EQ(world_count(), 2u);
  const f32 rolled = drawn(0)->angle;
  EXPECT_EQ(drawn(1)->angle, 0.0f);
  const f32 shadow_y = drawn(1)->position.y;
  world_clear();
  ss_draw_scaled_sprite(ss_sprite_bank, run0, 1, -0.1f, 0, -300, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
  EXPECT_FLOAT_EQ(rolled, drawn(0)->angle) << "a roll of -0.1";
  s_trovak[0].z = 0;
  s_trovak[0].mj = 0;
  draw(0);
  EXPECT_EQ(drawn(1)->position.y, shadow_y) << "the shadow whatever the hero's height";
  EXPECT_GT(drawn(0)->position.y, drawn(1)->position.y - 1) << "a hero on the ground stands at the shadow";
}

class HeroOnFootPlay : public Colossar {
 protected:
  void SetUp() override {
    Colossar::SetUp();
    run0 = bank_sprite("running_man/running_man00");
    jump0 = bank_sprite("running_man/running_man45");
    ASSERT_GE(run0, 0);
    ASSERT_GE(jump0, 0);
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    for (const u32 key : {(u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, (u32)INPUT_KEY_SPACE}) harness_key(key, false);
    harness_reset_game();
    Colossar::TearDown();
  }
  // The hero's sprite in the world queue: the frame after running_man00 or
  // 100 + the frame after running_man45, and its command; -1 when none is drawn.
  i32 hero_frame(const sprite_cmd_t** command) const {
    for (u32 i = 0; i < world_count(); ++i) {
      *command = drawn(i);
      for (i32 k = 0; k < 30; ++k) {
        if (shows(*command, run0 + k)) return k;
      }
      for (i32 k = 0; k < 18; ++k) {
        if (shows(*command, jump0 + k)) return 100 + k;
      }
    }
    return -1;
  }
  i32 run0 = -1, jump0 = -1;
};

// On the forest level the arrows steer the hero, who turns (mirrored to the
// right) while steered, and Space jumps it through the jump's frames; the run
// replays to one hash with a save and load halfway.
TEST_F(HeroOnFootPlay, OnTheForestLevelTheArrowsRunTheHeroAndSpaceJumps) {
  game_set_mode(GAME_MODE_VEHICLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(super_scaler_current_level(), 0);
  ASSERT_EQ(ss_player_type, SS_PLAYER_VIGILOR);
  // The level's opening runs to its end as a player waits for it: the start
  // prompt holds jumps until it is over.
  for (i32 k = 0; k < 1000 && (ss_freeze != 0 || ss_go_prompt_state != 0); ++k) harness_ticks(1);
  ASSERT_EQ(ss_freeze, 0);
  ASSERT_EQ(ss_go_prompt_state, 0);
  bool turned_left = false, turned_right = false, jumped = false, landed = false;
  replay_check(300, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_LEFT, t % 100 < 30);
      harness_key(INPUT_KEY_RIGHT, t % 100 >= 50 && t % 100 < 80);
      harness_key(INPUT_KEY_SPACE, t % 100 == 85);
      world_clear();
      harness_ticks(1);
      const sprite_cmd_t* c = nullptr;
      const i32 f = hero_frame(&c);
      if (f >= 15 && f < 30) (c->flip_x ? turned_right : turned_left) = true;
      if (f >= 100) jumped = true;
      if (jumped && f >= 0 && f < 100) landed = true;
    }
  });
  EXPECT_TRUE(turned_left);
  EXPECT_TRUE(turned_right);
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(landed);
}

}  // namespace
