// The vehicles under scripted keys in the running mode, per player type: the
// battle machines on the playground steering, jumping, dodging and firing,
// and 600 ticks of each type replaying to one hash with a save and load
// halfway; every machine down for 301 frames restarting the level; the bike
// camera keeping its pace under the fly-over while the bikes swoop in.
#include <math.h>
#include <string.h>

#include <vector>

#include "input/input.h"
#include "projectile_fixture.h"
#include "render2d/render_list.h"
#include "replay_check.h"
#include "scripted_keys.h"
#include "shell/game_mode.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle.h"

namespace {

// Runs the vehicle mode tick by tick under scripted keys and checks positions, camera values and
// the saved state's bytes. The tests start a level, write a few globals by hand, then alternate
// key changes with harness ticks. Long runs hand replay_check a function over a tick range, so its
// input has to depend on the tick number or the saved state alone. Player records outlast a level
// change, so cases that join more players clear them again.
const u32 k_key_x = INPUT_KEY_A + ('x' - 'a');
// Letter keys are consecutive codes, so c is INPUT_KEY_A + 2 and x is INPUT_KEY_A + 23.
const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

class VehiclePlay : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    // A key still down when an assertion ends a test would steer the next one. A key newly used by
    // a test has to join this list.
    for (u32 key : {(u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, (u32)INPUT_KEY_UP, (u32)INPUT_KEY_DOWN,
                    (u32)INPUT_KEY_SPACE, k_key_x, k_key_c}) {
      harness_key(key, false);
    }
    harness_reset_game();
    Projectiles::TearDown();
  }
  // The level is already one tick old when this returns, so a test that checks starting values has
  // to allow for one step.
  static void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    // The mode waits while a video is pending, which would stall the scripted run.
    ss_video_pending = 0;
  }
  // A key pattern over the tick: steering both ways, jumps, dodges and shots.
  static void keys(u32 t) {
    // Left covers ticks 0 to 29 of each 90 and right 50 to 74, so the two never overlap. Every key
    // is set on every tick, so a replay can begin at any tick without earlier key events. At tick
    // 100, for example, left (100 % 90 = 10), down (100 % 120 = 100) and c (100 % 11 = 1) are
    // held.
    harness_key(INPUT_KEY_LEFT, t % 90 < 30);
    harness_key(INPUT_KEY_RIGHT, t % 90 >= 50 && t % 90 < 75);
    harness_key(INPUT_KEY_UP, t % 120 < 80);
    harness_key(INPUT_KEY_DOWN, t % 120 >= 100);
    harness_key(INPUT_KEY_SPACE, t % 37 < 12);
    harness_key(k_key_x, t % 29 == 0);
    harness_key(k_key_c, t % 11 < 6);
  }
  static void tick(u32 t) {
    keys(t);
    harness_ticks(1);
  }
};

TEST_F(VehiclePlay, OnThePlaygroundTheKeysSteerJumpDodgeAndFire) {
  enter(20);
  // Forward is towards smaller y, so this puts the machine 300 ahead of camera 0.
  s_trovak[0].y = s_mcam[0].y - 300;
  const f32 x0 = s_trovak[0].x;  // at the lane's left limit
  harness_key(INPUT_KEY_RIGHT, true);
  for (i32 k = 0; k < 10; ++k) harness_ticks(1);
  const f32 x1 = s_trovak[0].x;
  EXPECT_GT(x1, x0 + 50) << "right steers";
  harness_key(INPUT_KEY_RIGHT, false);
  harness_key(INPUT_KEY_LEFT, true);
  for (i32 k = 0; k < 3; ++k) harness_ticks(1);
  EXPECT_LT(s_trovak[0].x, x1 - 20) << "left steers back";
  harness_key(INPUT_KEY_LEFT, false);

  harness_key(INPUT_KEY_SPACE, true);
  harness_ticks(2);
  // Height is negative z with the ground at 0, so a machine in the air is below zero here.
  EXPECT_LT(s_trovak[0].z, 0.0f) << "space jumps";
  harness_key(INPUT_KEY_SPACE, false);
  // The limit of 80 ticks turns a machine that never lands into a failed check instead of an
  // endless loop.
  for (i32 k = 0; k < 80 && s_trovak[0].z < 0; ++k) harness_ticks(1);
  EXPECT_EQ(s_trovak[0].z, 0.0f) << "and lands";

  s_trovak[0].dodge = 30;
  harness_key(INPUT_KEY_RIGHT, true);
  harness_key(k_key_x, true);
  harness_ticks(1);
  // The dodge speed of 12 is damped once within the same tick, giving 11.4. The product is taken
  // in double and rounded to f32 once; 0.95f could differ in the last bit, and the comparison is
  // exact.
  EXPECT_EQ(s_trovak[0].vx, (f32)(12 * 0.95)) << "x dodges (and the machine's pass moved it a frame)";
  EXPECT_GT(s_trovak[0].inv, 0);
  harness_key(k_key_x, false);
  harness_key(INPUT_KEY_RIGHT, false);

  i32 shots_seen = 0;
  harness_key(k_key_c, true);
  for (i32 k = 0; k < 20; ++k) {
    harness_ticks(1);
    for (const bullet_t& b : s_bullets) {
      // A bullet is counted again on each tick it lives, so the sum is not a number of shots; only
      // its being above zero matters. Types strictly between the two named ones are left out.
      shots_seen += b.state != 0 && b.owner == 0 && (b.type <= BULLET_BEAM || b.type >= BULLET_LOCK_MISSILE);
    }
  }
  EXPECT_GT(shots_seen, 0) << "c fires";
}

TEST_F(VehiclePlay, EveryPlayerTypeReplaysSixHundredTicksOfKeys) {
  const struct {
    i32 level, type, players;
    bool fight;
  } cases[] = {{0, 0, 1, false}, {20, 1, 6, false}, {20, 2, 1, false}, {20, 3, 1, false}, {18, 4, 1, true},
               {4, 5, 1, false}, {22, 6, 1, false},  {5, 6, 1, false},  {19, 7, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.type);
    for (i32 i = 1; i < c.players; ++i) s_players[i].joined = 1;
    enter(c.level);
    if (ss_player_type != c.type) ss_player_type = c.type;  // types 2 and 3 have no level of their own here
    const bool fight = c.fight;
    replay_check(600, [fight](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        if (fight) {  // the fight's counters as its blocks will leave them
          // These values come from t alone, so a replayed half writes the same ones: up for ticks
          // 0 to 29 of each 50, down for 40 to 49, and each dodge for a single tick in 70.
          ss_fp_up = t % 50 < 30;
          ss_fp_down = t % 50 >= 40;
          ss_dodge_left = t % 70 == 3;
          ss_dodge_right = t % 70 == 40;
          s_trovak[2].vy = 0.5f;
        }
        tick(t);
      }
    });
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
    // SetUp runs once for the whole table, so the next row would otherwise inherit the extra
    // players.
    for (i32 i = 1; i < c.players; ++i) s_players[i].joined = 0;
  }
}

TEST_F(VehiclePlay, SixMachinesOfEveryColourReplayTwoThousandTicksOnThePlaygroundAndTheBrannocStretch) {
  for (i32 level : {20, 12}) {
    SCOPED_TRACE(level);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      s_players[i].joined = 1;
      s_players[i].lives = 2;
      s_players[i].health = 100;
      s_players[i].colour = (u32)i;
    }
    enter(level);
    ASSERT_EQ(ss_player_type, SS_PLAYER_TROVAK);
    const f32 start_y = s_trovak[0].y;
    // This counter is outside the saved state, so ticks that are run again add to it as well. The
    // bound below, 2000 * 6 = 12000, is one draw per machine per tick of a single pass.
    u32 machine_draws = 0;
    replay_check(2000, [&](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        tick(t);
        machine_draws += render_queue_get(4)->count;
      }
    });
    EXPECT_GT(machine_draws, 2000u * 6);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) EXPECT_EQ(s_trovak[i].type, i) << "each in its player's colour";
    EXPECT_LT(s_trovak[0].y, start_y - 2000) << "the machines run down the track";
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
    for (i32 i = 1; i < TROVAK_SLOTS; ++i) s_players[i].joined = 0;
  }
}

TEST_F(VehiclePlay, TheBrannocStretchGlidesInAndItsRestartKeepsTheRespawnPoint) {
  enter(12);
  EXPECT_EQ(ss_cam_pitch_intro, (f32)(50 * 0.985f)) << "50 at the start, one frame of the glide run";
  EXPECT_EQ(ss_cam_z_intro, 245.0f);
  EXPECT_EQ(s_trovak[0].x, 800.0f) << "the script's start";
  // With a factor of 0.985 a frame the pitch falls below half after 46 frames; after 61 it would
  // be near 20, well under the 25 checked.
  for (i32 k = 0; k < 60; ++k) harness_ticks(1);
  EXPECT_LT(ss_cam_pitch_intro, 50.0f * 0.5f) << "the glide decays";
  EXPECT_LT(ss_cam_z_intro, 250.0f);
  // Every machine down too long: the restart skips the script's placement.
  ss_respawn_x = 300;
  s_trovak[0].inv = 0;
  trovak_destroy(0);
  // A negative ss_no_hit marks the restart as due, and the tick after the loop carries it out. The
  // cap of 400 ends the loop if that never comes.
  for (u32 frames = 0; ss_no_hit >= 0 && frames < 400; ++frames) {
    s_trovak[0].respawn = 300;
    harness_ticks(1);
  }
  harness_ticks(1);
  EXPECT_EQ(super_scaler_current_level(), 12);
  EXPECT_EQ(s_trovak[0].x, 300.0f) << "back at the respawn point, not the script's start";
}

TEST_F(VehiclePlay, EveryMachineDownFor301FramesRestartsTheLevel) {
  enter(20);
  s_trovak[0].y = s_mcam[0].y - 300;
  harness_ticks(1);
  s_trovak[0].inv = 0;
  trovak_destroy(0);
  ASSERT_EQ(s_trovak[0].respawn, 300);
  // The life is taken by trovak_destroy itself, before another tick runs: SetUp gave two.
  EXPECT_EQ(s_players[0].lives, 1);
  u32 frames = 0;
  while (ss_no_hit >= 0 && frames < 400) {
    s_trovak[0].respawn = 300;  // held: its countdown would bring it back
    harness_ticks(1);
    ++frames;
  }
  EXPECT_EQ(frames, 301u);
  harness_ticks(1);
  EXPECT_EQ(ss_no_hit, 0.0f) << "the level started again";
  EXPECT_EQ(s_players[0].health, 100.0f);
}

// A bike stage starts with its fly-over while the bikes swoop in. The
// camera pushes on at a steady step while every bike swoops in, but not under
// the fly-over: there it keeps its own pace, easing off by 0.998 a frame.
TEST_F(VehiclePlay, UnderTheFlyOverTheBikeCameraKeepsItsPaceWhileTheBikesSwoopIn) {
  // Started without enter(), so the freeze and pending video stay as the level set them.
  game_set_mode(GAME_MODE_VEHICLE, 1, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(ss_player_type, SS_PLAYER_VOLTRIKE);
  // A reference, so each read sees the camera as the last tick left it, while the copy in the loop
  // keeps the value from before.
  const f32& pace = s_mcam[4].y;
  i32 held = 0;
  for (i32 k = 0; k < 10; ++k) {
    // Sampled before the tick, because the state at its start decides how the camera moves. Ticks
    // outside the fly-over are skipped, and the count at the end keeps the test from passing with
    // none checked.
    const bool swooping = s_trovak[0].vz > 0 && s_game.cutscene_active;
    const f32 before = pace;
    harness_ticks(1);
    if (!swooping) continue;
    EXPECT_EQ(pace, before * 0.998f) << k;
    ++held;
  }
  EXPECT_GT(held, 0) << "the bike swooped in under the fly-over";
}

TEST_F(VehiclePlay, AStateWithAVehicleTypeOrCameraTheMovementCannotUseIsRefused) {
  enter(20);
  harness_ticks(1);
  const std::vector<u8> before = harness_state_bytes();
  // The bad value is live only while its bytes are taken. The field is restored before the load,
  // so the last comparison shows that a refused load changed nothing.
  auto refused = [&](const char* what, auto spoil) {
    SCOPED_TRACE(what);
    spoil(true);
    const std::vector<u8> bad = harness_state_bytes();
    spoil(false);
    ASSERT_EQ(harness_state_bytes(), before);
    EXPECT_FALSE(harness_state_load(bad));
    EXPECT_EQ(harness_state_bytes(), before);
  };
  const i32 colour = s_trovak[0].type;
  refused("a vehicle of colour 6", [&](bool on) { s_trovak[0].type = on ? 6 : colour; });
  // Camera index 0 is assumed as the level's own; if it were another, the byte comparison after
  // restoring would fail.
  refused("camera index 2", [&](bool on) { ss_active_cam_index = on ? 2 : 0; });
}

TEST_F(VehiclePlay, NanAndHugeVehiclesStepSixHundredTicksAndStillSaveAndLoad) {
  // 3e38 is close to the largest f32, so merely doubling it overflows to infinity.
  const f32 nan = nanf(""), huge = 3e38f;
  const f32 values[] = {nan, huge, -huge};
  for (const f32 v : values) {
    SCOPED_TRACE(v);
    enter(20);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      s_players[i].joined = 1;
      trovak_t& t = s_trovak[i];
      t.x = t.y = t.z = t.vx = t.vy = t.vz = t.mj = t.y_offset = t.drift = v;
    }
    ss_no_hit = v;
    const std::vector<u8> hostile = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(hostile));
    for (u32 t = 0; t < 600; ++t) tick(t);
    const std::vector<u8> after = harness_state_bytes();
    EXPECT_TRUE(harness_state_load(after)) << "no value the stream refuses appeared";
    // Comparing bytes works where comparing values would not, since a NaN never equals itself.
    EXPECT_EQ(harness_state_bytes(), after);
    for (i32 i = 1; i < TROVAK_SLOTS; ++i) s_players[i].joined = 0;
  }
}

}  // namespace
