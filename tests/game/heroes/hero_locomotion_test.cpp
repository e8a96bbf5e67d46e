// The hero's input rules and locomotion, with expected numbers worked out
// outside the code (single-precision speeds, the smoothing in double).
#include "hero_fixture.h"

namespace {

using Locomotion = HeroPlay;

// Each tick closes three tenths of the gap to the walk speed of 1.5: 0 + 0.3 * 1.5 = 0.45, then
// 0.45 + 0.3 * 1.05 = 0.765. With the key up the target is 0, so each tick keeps seven tenths of
// the speed.
TEST_F(Locomotion, WalkingSmoothsTowardsTheWalkSpeedAndStopsToIdle) {
  hero_t* h = spawn();
  input(slot0(), {PLAYER_ACTION_RIGHT});
  // Each row: the smoothed speed after the tick, worked out in double and rounded to float.
  const f32 k_speeds[] = {0.450000018f, 0.765000045f, 0.985500038f, 1.13985002f};
  for (f32 expected : k_speeds) {
    step();
    EXPECT_EQ(h->move_vel_x, expected);
    EXPECT_EQ(h->state, HERO_STATE_WALK);
  }
  input(slot0(), {});
  // From 1.13985 the seventh tick gives about 0.094, the first value not above 0.1. The bound of
  // 100 ends the loop if the hero never stops, and the idle check then fails.
  i32 ticks = 0;
  while (h->state == HERO_STATE_WALK && ticks < 100) step(), ++ticks;
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
  EXPECT_LE(h->move_vel_x, 0.1f) << "idle once the speed is 0.1 or less";
  // Dividing by the 0.7 kept per tick recovers the speed of the tick before.
  EXPECT_GT(h->move_vel_x / 0.699999988f, 0.1f) << "and not a tick before";
}

TEST_F(Locomotion, PowerModeRunsOnlyAboveTheScaledWalkSpeed) {
  hero_t* h = spawn();
  h->power_timer = 1000;
  // Speed and target are equal, so smoothing changes nothing and the hero sits exactly on the
  // limit, 1.5 * 1.5.
  h->move_vel_x = 2.25f;  // the scaled walk speed: walking still
  h->target_vel_x = 2.25f;
  hero_update_locomotion(h);
  EXPECT_EQ(h->state, HERO_STATE_WALK);
  h->target_vel_x = 2.3f;
  hero_update_locomotion(h);
  EXPECT_EQ(h->state, HERO_STATE_RUN);
}

TEST_F(Locomotion, ADoubleTapRunsAtOnceOrPivotsFirst) {
  hero_t* h = spawn();
  input(slot0(), {PLAYER_ACTION_RIGHT});
  // Set after input(), which clears double_tap.
  slot0()->double_tap = PLAYER_DOUBLE_TAP_RIGHT;
  step();
  EXPECT_EQ(h->state, HERO_STATE_RUN);
  EXPECT_GT(h->move_vel_x, 1.5f);

  join_slot(1, PLAYER_DEVICE_COMPUTER, HERO_BLUE);
  hero_t* other = spawn(1);
  // Facing away from the held direction is what makes this hero pivot, where the first one ran.
  other->actor.facing = 1;
  input(&s_players[1], {PLAYER_ACTION_RIGHT});
  step();
  EXPECT_EQ(other->state, HERO_STATE_PIVOT);
  s_players[1].double_tap = PLAYER_DOUBLE_TAP_RIGHT;
  step();
  // A double tap that comes during the pivot is kept as a buffered move.
  EXPECT_EQ(s_players[1].buffered_move, 12u);
}

TEST_F(Locomotion, UpThenAttackRisesWithinNineTicks) {
  struct row_t {
    i32 up_frames;
    u32 state;
    f32 vel_y;
    i32 jumps;
  };
  // The two rows sit on either side of the limit. A rising attack also leaves jump_count at 2.
  const row_t rows[] = {{9, HERO_STATE_RISING_ATTACK, 10.8000002f, 2}, {10, HERO_STATE_COMBO_1, 0.0f, 0}};
  for (const row_t& r : rows) {
    actor_pools_clear();
    hero_t* h = spawn();
    input(slot0(), {PLAYER_ACTION_UP}, {PLAYER_ACTION_X});
    slot0()->up_frames = r.up_frames;
    hero_handle_input(h);
    EXPECT_EQ(h->state, (i32)r.state) << r.up_frames;
    EXPECT_EQ(h->actor.vel.y, r.vel_y) << r.up_frames;
    EXPECT_EQ(h->jump_count, r.jumps) << r.up_frames;
  }
}

TEST_F(Locomotion, HoldingJumpLiftsForThirtyTicksAndTheFallAllowsAnEarlyDoubleJump) {
  hero_t* h = spawn();
  input(slot0(), {PLAYER_ACTION_A}, {PLAYER_ACTION_A});
  hero_handle_input(h);
  ASSERT_EQ(h->state, HERO_STATE_JUMP);
  EXPECT_EQ(h->actor.vel.y, 8.0f);
  EXPECT_EQ(slot0()->stats_stage.jumps, 1u);
  // A stays held but is no longer pressed, so the calls below test the lift and not a new jump.
  input(slot0(), {PLAYER_ACTION_A});
  // Thirty lifts of 0.15 take the speed from 8 to about 12.5; frames 30 and 31 show that it then
  // stays put.
  for (i32 f = 0; f < 32; ++f) {
    h->state_frames = f;
    f32 before = h->actor.vel.y;
    hero_handle_input(h);
    EXPECT_EQ(h->actor.vel.y, f < 30 ? before + 0.15f : before) << f;
  }

  struct row_t {
    i32 state_frames, jump_count;
    u32 state;
    f32 vel_y;
  };
  // After one jump, the second must come before the tenth frame of the fall; a hero who fell
  // without jumping can still jump at frame 50.
  const row_t rows[] = {{9, 1, HERO_STATE_JUMP, 6.0f}, {10, 1, HERO_STATE_FALL, -1.0f}, {50, 0, HERO_STATE_JUMP, 6.0f}};
  for (const row_t& r : rows) {
    h->actor.pos.y = 40.0f;
    h->actor.vel.y = -1.0f;
    hero_set_state(h, HERO_STATE_FALL, true);
    // Written after the state is entered, so that entering it cannot overwrite the row's values.
    h->state_frames = r.state_frames;
    h->jump_count = r.jump_count;
    input(slot0(), {}, {PLAYER_ACTION_A});
    hero_handle_input(h);
    EXPECT_EQ(h->state, (i32)r.state) << r.state_frames;
    EXPECT_EQ(h->actor.vel.y, r.vel_y) << r.state_frames;
  }
}

TEST_F(Locomotion, AirDepthLimits) {
  hero_t* h = spawn();
  h->actor.pos.y = 50.0f;
  h->air_speed = 1.5f;
  struct row_t {
    u32 state, key;
    f32 limit;
  };
  // With an air speed of 1.5, rising away from the viewer allows 1.5 times it (2.25), and the
  // other three cases half of it (0.75).
  const row_t rows[] = {{HERO_STATE_JUMP, PLAYER_ACTION_UP, -2.25f},
                        {HERO_STATE_JUMP, PLAYER_ACTION_DOWN, 0.75f},
                        {HERO_STATE_FALL, PLAYER_ACTION_UP, -0.75f},
                        {HERO_STATE_FALL, PLAYER_ACTION_DOWN, 0.75f}};
  for (const row_t& r : rows) {
    hero_set_state(h, r.state, true);
    h->state_frames = 40;
    h->actor.vel.z = 0.0f;
    input(slot0(), {r.key});
    // Far more calls than the limit needs, so a speed that kept growing would overshoot it.
    for (i32 i = 0; i < 100; ++i) hero_handle_input(h);
    EXPECT_EQ(h->actor.vel.z, r.limit) << r.state << " " << r.key;
  }
}

TEST_F(Locomotion, ABackflipMovesTwoAndAQuarterWalkSpeedsBackEveryTickInPowerModeToo) {
  for (i32 power : {0, 100}) {
    actor_pools_clear();
    hero_t* h = spawn();
    h->power_timer = power;
    input(slot0(), {}, {PLAYER_ACTION_B});
    hero_handle_input(h);
    ASSERT_EQ(h->state, HERO_STATE_BACKFLIP);
    ASSERT_EQ(h->actor.facing, 1) << "the backflip turns the hero; it moves away from the new facing";
    input(slot0(), {});
    f32 x = h->actor.pos.x;
    hero_update_state(h);
    // 2.25 * 1.5 = 3.375. Power mode's walk speed of 2.25 would give 5.0625 instead, so the second
    // pass shows that the scaling is left out.
    EXPECT_EQ(h->actor.pos.x, x + 3.375f) << power;
  }
}

TEST_F(Locomotion, SevenQuickPressesBreakTheIce) {
  hero_t* h = spawn();
  hero_set_state(h, HERO_STATE_FROZEN, true);
  ASSERT_EQ(h->actor.anim_hold, 1u);
  for (i32 press = 1; press <= 7; ++press) {
    input(slot0(), {}, {PLAYER_ACTION_X});
    hero_handle_input(h);
    hero_update_timers(h);
    EXPECT_EQ(h->actor.anim_hold, press < 7 ? 1u : 0u) << press;
    // A call without the button separates the presses, and the timers run in both halves.
    input(slot0(), {});
    hero_handle_input(h);
    hero_update_timers(h);
  }
}

TEST_F(Locomotion, AFrozenHeroTakesTwoDamageEverySixtyTicks) {
  hero_t* h = spawn();
  hero_set_state(h, HERO_STATE_FROZEN, true);
  input(slot0(), {});
  // The 121st step is the one that brings the third loss: 100 - 3 * 2 = 94, where 120 steps would
  // leave 96.
  step(121);
  EXPECT_EQ(slot0()->health, 94.0f) << "at 0, 60 and 120";
  EXPECT_EQ(h->state, HERO_STATE_FROZEN);
}

}  // namespace
