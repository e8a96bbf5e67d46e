// The power sword: a punch request swings it only once the aim has
// settled, the swing's steps of both tables, the camera pushed during a
// swing, the blade's angle easing the short or the long way, the servo
// freeze, the blade's six quads and trail history, and the same game random
// numbers drawn whether the burst pool has room or is full.
#include <math.h>

#include <vector>

#include "fp_fight_fixture.h"
#include "fx/fx_bursts.h"
#include "vehicle/power_sword.h"

namespace {

class PowerSword : public FirstPerson {
 protected:
  void SetUp() override {
    FirstPerson::SetUp();
    ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
    ss_sword_phase = 2;
    s_burst_pool.clear();
  }
  void TearDown() override {
    s_burst_pool.clear();
    FirstPerson::TearDown();
  }
  // The aim at rest on its target.
  static void settled() {
    ss_sword_aim_x = ss_sword_aim_target_x = 430;
    ss_sword_aim_y = ss_sword_aim_target_y = 200;
  }
  // The swing's step after each of `frames` frames.
  static std::vector<i32> steps(i32 frames) {
    std::vector<i32> out;
    for (i32 k = 0; k < frames; ++k) {
      ss_power_sword_update();
      ss_punch_left = ss_punch_right = 0;
      out.push_back(ss_sword_step);
    }
    return out;
  }
  // How many frames in a row each step held, in order.
  static std::vector<i32> runs(const std::vector<i32>& s) {
    std::vector<i32> out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (i == 0 || s[i] != s[i - 1]) out.push_back(0);
      out.back() += 1;
    }
    return out;
  }
  static i32 live_bolts() {
    i32 n = 0;
    for (u32 i = 0; i < s_burst_pool.used; ++i) n += s_burst_pool.live(&s_burst_pool.items[i]);
    return n;
  }
};

TEST_F(PowerSword, APunchSwingsOnlyOnceTheAimHasSettled) {
  ss_sword_table = 0;
  ss_sword_aim_x = 400;  // 30 from its target (430, 200)
  ss_sword_aim_y = 200;
  ss_punch_left = 1;
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_step, 0);
  settled();
  ss_dodge_left = 1;
  ss_punch_left = 1;
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_step, 0) << "not while a dodge is held";
  ss_dodge_left = 0;
  ss_punch_right = 1;
  ss_sword_table = 1;
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_step, 1);
  EXPECT_EQ(ss_sword_table, 0) << "a swing runs with table 0";
}

TEST_F(PowerSword, TheSwingStepsOfBothTables) {
  settled();
  ss_sword_table = 0;
  ss_punch_left = 1;
  const std::vector<i32> s0 = steps(60);
  ASSERT_EQ(s0.front(), 1);
  // Step 1 from the start through its table frame and 7 of its 8 frames
  // (the 8th advances it), step 2 likewise over its 33, step 3 for the frame
  // before its table row sends it back to rest.
  EXPECT_EQ(runs(s0), (std::vector<i32>{9, 34, 1, 16}));
  EXPECT_EQ(ss_sword_length_target, 300.0f);
  EXPECT_EQ(ss_sword_ease, 9.0f);

  // The objects select table 1 part-way: its own targets and lengths.
  settled();
  ss_sword_table = 1;
  ss_sword_step = 1;
  ss_sword_step_frames = 0;
  ss_sword_length_target = 123;
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_aim_target_x, -200.0f);
  EXPECT_EQ(ss_sword_aim_target_y, 300.0f);
  EXPECT_EQ(ss_sword_pivot_x, 480.0f);
  EXPECT_EQ(ss_sword_pivot_y, 130.0f);
  EXPECT_EQ(ss_sword_length_target, 123.0f) << "table 1 leaves the length";
  EXPECT_EQ(ss_sword_step_frames, 6);
  const std::vector<i32> s1 = steps(50);
  EXPECT_EQ(runs(s1), (std::vector<i32>{5, 29, 1, 15}));
}

TEST_F(PowerSword, TheFirstSwingFrameEasesByAThirdAndTheServoFreezesIt) {
  settled();
  ss_sword_table = 0;
  ss_punch_left = 1;
  ss_power_sword_update();  // starts the swing
  ss_punch_left = 0;
  ss_power_sword_update();  // step 1's targets, eased by a third
  EXPECT_EQ(ss_sword_ease, 3.0f);
  EXPECT_FLOAT_EQ(ss_sword_aim_x, 430 + (542 - 430) / 3.0f);
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_ease, 9.0f) << "then by a ninth";

  const i32 frames = ss_sword_step_frames;
  const f32 x = ss_sword_aim_x, k = ss_sword_length, slow = ss_sword_aim_slow_x;
  ss_servo_level = 5;
  ss_power_sword_update();
  EXPECT_EQ(ss_sword_step_frames, frames);
  EXPECT_EQ(ss_sword_aim_x, x);
  EXPECT_EQ(ss_sword_length, k);
  EXPECT_EQ(ss_sword_aim_slow_x, slow);
  EXPECT_EQ(ss_sword_aim_copy_x, x) << "the copy is taken every frame";
}

TEST_F(PowerSword, DuringASwingTheCameraIsPushedLeft) {
  settled();
  s_mcam[0].x = 1000;
  ss_power_sword_update();
  EXPECT_EQ(s_mcam[0].x, 1000.0f) << "at rest";
  ss_sword_step = 2;
  ss_sword_step_frames = 10;
  const f32 before = s_mcam[0].x;
  ss_power_sword_update();
  const f32 dx = (240 - ss_sword_aim_x) * 0.125f;
  EXPECT_FLOAT_EQ(s_mcam[0].x, before - (dx * 1.2f + 40));
}

TEST_F(PowerSword, TheBladeTurnsTheShortWayForPlusFourAndTheLongWayForMinusFour) {
  ss_servo_level = 1;  // nothing eases but the angle; the resting step keeps the pivot at (460, 240)
  const struct {
    f32 from, to, step;
  } cases[] = {{-2, 2, -0.57f}, {2, -2, -1.0f}, {0, 1, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ss_sword_aim_x = 460 + 100 * cosf(c.to);
    ss_sword_aim_y = 240 + 100 * sinf(c.to);
    ss_sword_angle = c.from;
    ss_servo_level = 1;
    ss_power_sword_update();
    EXPECT_NEAR(ss_sword_angle - c.from, c.step, 1e-4f);
  }
}

TEST_F(PowerSword, TheBladeIsSixQuadsAndItsTrailTheLastTwoFrames) {
  settled();
  ss_power_sword_update();
  const f32 tip_x = ss_sword_tip_x, base_y = ss_sword_base_y;
  world_clear();
  ss_power_sword_update();
  EXPECT_EQ(at_depth(51), 2);
  EXPECT_EQ(at_depth(71), 2);
  EXPECT_EQ(at_depth(52), 1);
  EXPECT_EQ(at_depth(53), 1);
  EXPECT_EQ(ss_sword_tip_prev_x, tip_x);
  EXPECT_EQ(ss_sword_base_prev_y, base_y);
  // At rest the blade points from the pivot (460, 240) toward the aim, about
  // 275 long, swayed 60 down and 80 + 2.5 x (240 - 430) / 8 across.
  const f32 px = 430 + 2.5f * (240 - 430) * 0.125f + 80, py = 200 + 60;
  EXPECT_NEAR(hypotf(ss_sword_tip_x - px, ss_sword_tip_y - py), 300 * 0.916f, 300 * 0.916f * 0.06f);
  // The base corners sit 1.57 either side of the blade's angle: that figure,
  // not a true quarter turn.
  const render_quad_cmd_t* blade = nullptr;
  for (u32 i = 0; i < world_count() && !blade; ++i) {
    if (queued_depth(world_queue(), i) == 51) blade = queued<render_quad_cmd_t>(world_queue(), i);
  }
  ASSERT_NE(blade, nullptr);
  const f32 c1 = atan2f(blade->vertices[0].y - py, blade->vertices[0].x - px);
  const f32 c2 = atan2f(blade->vertices[1].y - py, blade->vertices[1].x - px);
  EXPECT_NEAR(c1 - ss_sword_angle, -1.57f, 2e-5f);
  EXPECT_NEAR(c2 - ss_sword_angle, 1.57f, 2e-5f);
  EXPECT_EQ(blade->vertices[2].x, ss_sword_tip_x) << "then the tip";
}

// The members a sword frame moves, to run one frame twice from one state.
struct sword_state_t {
  f32 f[20];
  u32 rng;
  static f32* const* members() {
    static f32* const m[20] = {
        &ss_sword_aim_x, &ss_sword_aim_y, &ss_sword_aim_copy_x, &ss_sword_aim_copy_y, &ss_sword_aim_slow_x,
        &ss_sword_aim_slow_y, &ss_sword_tip_x, &ss_sword_tip_y, &ss_sword_base_x, &ss_sword_base_y,
        &ss_sword_tip_prev_x, &ss_sword_tip_prev_y, &ss_sword_base_prev_x, &ss_sword_base_prev_y, &ss_sword_angle,
        &ss_sword_length, &ss_sword_pivot_x, &ss_sword_pivot_y, &ss_sword_aim_target_x, &ss_sword_aim_target_y};
    return m;
  }
  static sword_state_t take() {
    sword_state_t t;
    for (i32 i = 0; i < 20; ++i) t.f[i] = *members()[i];
    t.rng = s_game.rng_state;
    return t;
  }
  void put() const {
    for (i32 i = 0; i < 20; ++i) *members()[i] = f[i];
    s_game.rng_state = rng;
  }
};

TEST_F(PowerSword, TheSparksDrawTheSameRandomNumbersWithTheBurstPoolFull) {
  settled();
  ss_power_sword_update();  // a blade in motion, with a trail
  const sword_state_t start = sword_state_t::take();
  ss_power_sword_update();
  const u32 with_room = s_game.rng_state;
  const f32 tip = ss_sword_tip_x;
  EXPECT_GE(live_bolts(), 10) << "five bursts a frame and their branches";

  s_burst_pool.clear();
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.delay = 100000;
  d.segment_count = 1;
  while (live_bolts() < (i32)FX_BURST_POOL_CAPACITY) fx_burst_spawn(4, 1, 0, &d);
  start.put();
  ss_power_sword_update();
  EXPECT_EQ(s_game.rng_state, with_room);
  EXPECT_EQ(ss_sword_tip_x, tip);
  EXPECT_EQ(live_bolts(), (i32)FX_BURST_POOL_CAPACITY);
}

TEST_F(PowerSword, TheBossTremorDrawsTwoNumbersFirstAndShakesTheHandNearIt) {
  settled();
  ss_power_sword_update();
  const sword_state_t start = sword_state_t::take();
  // Far off (1500 or more from the active camera) the tremor draws its two
  // numbers and moves nothing: the frame is the calm one two draws later.
  game_rand();
  game_rand();
  sword_state_t shifted = start;
  shifted.rng = s_game.rng_state;
  shifted.put();
  ss_power_sword_update();
  const u32 calm_rng = s_game.rng_state;
  const f32 calm_tip = ss_sword_tip_x, calm_tip_y = ss_sword_tip_y;

  s_mobj[0].state = 24;
  s_mobj[0].y = s_mcam[0].y - 1500;
  start.put();
  ss_power_sword_update();
  EXPECT_EQ(s_game.rng_state, calm_rng);
  EXPECT_EQ(ss_sword_tip_x, calm_tip);

  // Beside the camera it shakes the blade by up to 20 each way.
  s_mobj[0].y = s_mcam[0].y;
  start.put();
  const f32 r1 = game_randf(), r2 = game_randf();
  start.put();
  ss_power_sword_update();
  EXPECT_NEAR(ss_sword_tip_x - calm_tip, 40 * r1 - 20, 1e-3f);
  EXPECT_NEAR(ss_sword_tip_y - calm_tip_y, 40 * r2 - 20, 1e-3f);
}

}  // namespace
