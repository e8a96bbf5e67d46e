// The first vehicle loop, one frame at a time per player type: travel,
// steering, dodges, jumps, gravity and landing, the pit, the held levels, a
// boss's hold, the bikes' shots, sounds and crystal stop, and the ground
// wave's super with a full pool.
#include <math.h>
#include <string.h>

#include "projectile_fixture.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak_damage.h"

namespace {

// Fixture for one frame at a time of ss_vehicle_input: player 0 is joined and has health, and the
// side limits are set wide at -1000 to 1000. Tests write the button flags, the vehicle and the
// camera directly, then read back what one pass changed.
class VehicleInput : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    s_players[0].joined = 1;
    s_players[0].health = 100;
    ss_xlimit_min = -1000, ss_xlimit_max = 1000;
  }
  // Marks a button as down but not as newly pressed; press() sets both flags. Neither touches
  // held_left_any or held_right_any, so tests that steer set those themselves. The flags stay set
  // over later frames until release_all().
  static void hold(i32 slot, u32 action) { s_players[slot].held[action] = 1; }
  static void press(i32 slot, u32 action) { s_players[slot].held[action] = s_players[slot].pressed[action] = 1; }
  static void release_all(i32 slot) {
    player_t& p = s_players[slot];
    memset(p.held, 0, sizeof p.held);
    memset(p.pressed, 0, sizeof p.pressed);
    memset(p.released, 0, sizeof p.released);
    p.held_left_any = p.held_right_any = 0;
  }
  // Runs one pass and returns vehicle 0's steering, -1 for left and 0 for none. Pass an array of
  // six to keep the steering values; without one a local array takes them.
  static i32 frame(i32 steer[6] = nullptr) {
    i32 own[6];
    ss_vehicle_input(steer ? steer : own);
    return (steer ? steer : own)[0];
  }
  static i32 live_bullets(i32 type) {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == type;
    return n;
  }
};

TEST_F(VehicleInput, TravelByPlayerTypeInOneFrame) {
  const struct {
    i32 type;
    u32 action;
    f32 dy;
  } cases[] = {{0, PLAYER_ACTION_UP, -4}, {0, PLAYER_ACTION_DOWN, 4}, {1, PLAYER_ACTION_UP, 0},
               {1, PLAYER_ACTION_DOWN, 0}, {3, PLAYER_ACTION_UP, 0},   {2, PLAYER_ACTION_UP, -1.5f}};
  // Each case starts again from y -300 on the ground with only its own button down, so dy is one
  // frame's travel. Ahead is negative y: type 0 holding up goes from -300 to -304, while prev_y
  // keeps the -300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ss_player_type = c.type;
    s_trovak[0].y = -300, s_trovak[0].z = 0, s_trovak[0].mj = 0;
    release_all(0);
    hold(0, c.action);
    frame();
    EXPECT_EQ(s_trovak[0].y, -300 + c.dy);
    EXPECT_EQ(s_trovak[0].prev_y, -300.0f);
  }
  // The free camera flies with the arrows where the level lets it.
  ss_player_type = 6;
  release_all(0);
  hold(0, PLAYER_ACTION_UP);
  hold(0, PLAYER_ACTION_LEFT);
  s_players[0].held_left_any = 1;
  // Level 22 lets the camera move 4 units on each axis; level 19 leaves it in place with the same
  // buttons down.
  for (i32 level : {22, 19}) {
    ss_level_index = level;
    s_mcam[0].x = s_mcam[0].y = 0;
    frame();
    EXPECT_EQ(s_mcam[0].y, level == 22 ? -4.0f : 0.0f) << level;
    EXPECT_EQ(s_mcam[0].x, level == 22 ? -4.0f : 0.0f) << level;
  }
}

TEST_F(VehicleInput, SteeringEasesTheTiltAndBothDirectionsSteerLeft) {
  s_players[0].held_left_any = s_players[0].held_right_any = 1;
  i32 steer[6] = {};
  frame(steer);
  EXPECT_EQ(steer[0], -1);
  // The tilt jumps to its target of -20, while the eased value covers 1/48 of the way from 0,
  // about -0.417. The sideways step is 8 plus a tenth of that eased value, about 8.04 to the left.
  EXPECT_EQ(ss_trovak_tilt[0], -20.0f);
  EXPECT_FLOAT_EQ(ss_trovak_tilt_v[0], -20.0f / 48);
  EXPECT_FLOAT_EQ(s_trovak[0].x, -(20.0f / 48 / 10 + 8));
  // The pink machine eases twice as fast; no turn lets the roll decay.
  s_trovak[0].type = 3;
  // Back to 0, so the next frame shows a single easing step from rest.
  ss_trovak_tilt_v[0] = 0;
  frame();
  EXPECT_FLOAT_EQ(ss_trovak_tilt_v[0], -20.0f / 24);
  release_all(0);
  ss_cam_x_smooth = 1;
  EXPECT_EQ(frame(), 0);
  EXPECT_FLOAT_EQ(ss_cam_x_smooth, 0.96f);
}

TEST_F(VehicleInput, ABattleMachineDodgesEvery25FramesOnlyOnTheGround) {
  trovak_t& t = s_trovak[0];
  // One short of due: the frame counts to 25 first, then dodges and starts again from 0.
  t.dodge = 24;
  press(0, PLAYER_ACTION_B);
  hold(0, PLAYER_ACTION_LEFT);
  hold(0, PLAYER_ACTION_RIGHT);
  frame();
  EXPECT_EQ(t.vx, -12.0f) << "both held dodge left";
  EXPECT_EQ(t.dodge, 0);
  EXPECT_EQ(t.inv, 20);
  EXPECT_EQ(t.trail, 10.0f);
  // B stays pressed through the loop, so only the counter holds back the next dodge, and a vx of 0
  // makes a new one visible.
  t.vx = 0;
  for (i32 k = 0; k < 24; ++k) frame();
  EXPECT_EQ(t.vx, 0.0f) << "not before 25 frames";
  EXPECT_EQ(t.dodge, 24);
  t.mj = -3;  // in the air
  frame();
  EXPECT_EQ(t.vx, 0.0f);
  t.mj = 0, t.z = 0;
  t.dodge = 25;
  frame();
  EXPECT_EQ(t.vx, -12.0f);
}

TEST_F(VehicleInput, GravityFallsFasterWithJumpReleasedAndThePitHoldsAbove1000) {
  trovak_t& t = s_trovak[0];
  press(0, PLAYER_ACTION_A);
  frame();
  EXPECT_FLOAT_EQ(t.mj, -30 + 0.5f + 0.7f) << "the jump, then one frame of held gravity";
  EXPECT_EQ(t.jump_lock, 1);
  // Jump is still pressed here, yet the next frame only adds gravity: jump_lock prevents a second
  // jump.
  const f32 held = t.mj;
  frame();
  EXPECT_NEAR(t.mj - held, 1.2f, 1e-5f);
  release_all(0);
  const f32 released = t.mj;
  frame();
  EXPECT_NEAR(t.mj - released, 1.9f, 1e-5f);
  // A fall past 1000 stays in the pit until it comes back up.
  t.z = 999, t.mj = 5;
  frame();
  EXPECT_EQ(t.pit, 1);
  EXPECT_GT(t.z, 1000.0f);
  frame();
  EXPECT_GT(t.z, 1000.0f) << "no landing in the pit";
  // The pink machine, sinking from above its flight line, hovers at -1.
  t.type = 3, t.z = 0.5f, t.mj = 2, t.pit = 0;
  frame();
  EXPECT_EQ(t.z, -1.0f);
}

TEST_F(VehicleInput, HeldLevelsAndABossHold) {
  hold(0, PLAYER_ACTION_LEFT);
  s_players[0].held_left_any = 1;
  for (i32 level : {6, 10, 36, 37}) {
    ss_level_index = level;
    // Heights are negative z, so -50 is in the air, where gravity would show within one frame.
    s_trovak[0].x = 0, s_trovak[0].z = -50;
    frame();
    EXPECT_EQ(s_trovak[0].x, 0.0f) << level;
    EXPECT_EQ(s_trovak[0].z, -50.0f) << level << ": no gravity";
    EXPECT_EQ(ss_hold_a, 0) << "cleared after every pass";
  }
  // A hold set during the object update keeps only vehicle 0.
  ss_level_index = 20;
  s_players[1].joined = 1;
  s_trovak[1].active = 1, s_trovak[1].y = -300, s_trovak[1].z = -50;
  s_trovak[0].z = -50;
  s_players[1].held_left_any = 1;
  // Set by hand on a level that doesn't hold by itself; vehicle 1 is also in the air and steering
  // left, to show that it still falls and turns.
  ss_hold_a = 1;
  frame();
  EXPECT_EQ(s_trovak[0].z, -50.0f);
  EXPECT_NE(s_trovak[1].z, -50.0f);
  EXPECT_LT(s_trovak[1].x, 0.0f);
}

TEST_F(VehicleInput, TheGroundWaveNeedsARoomInThePool) {
  s_players[0].super = 200;
  press(0, PLAYER_ACTION_Y);
  // Takes every slot, so the wave has nowhere to spawn.
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0);
  frame();
  EXPECT_EQ(s_players[0].super, 200.0f) << "a full pool keeps the meter";
  EXPECT_EQ(ss_ground_offset, 0.0f);
  // Frees a single slot, so the wave must land in slot 7. Y still counts as pressed, so the same
  // press now succeeds and spends the meter.
  mobj_clear(7);
  frame();
  EXPECT_EQ(s_players[0].super, 0.0f);
  EXPECT_EQ(s_mobj[7].type, MOBJ_TYPE_TROVAK_GROUND_WAVE);
  EXPECT_EQ(s_mobj[7].health, 0);
  EXPECT_EQ(ss_ground_offset, 300.0f + 200);
  mobj_clear_all();
}

class BikeInput : public VehicleInput {
 protected:
  void SetUp() override {
    VehicleInput::SetUp();
    ss_player_type = 5;
    s_mcam[0].y = 0;
  }
};

TEST_F(BikeInput, HeldAttackShootsEvery7FramesAndTheLaserSoundsEvery9th) {
  hold(0, PLAYER_ACTION_X);
  i32 shots = 0, sounds = 0;
  // 63 frames is 9 shots of 7 frames and 7 sounds of 9 frames; starting at 900, a multiple of 9,
  // puts a sound on the first frame.
  for (u32 f = 0; f < 63; ++f) {
    s_game.frame = 900 + f;
    // Cleared before each frame, so a voice found afterwards was started by that frame.
    ss_loop_voices[SS_SHOT_VOICE] = 0;
    const i32 before = live_bullets(BULLET_SHOT);
    s_trovak[0].y = -300;
    frame();
    shots += live_bullets(BULLET_SHOT) > before;
    sounds += ss_loop_voices[SS_SHOT_VOICE] != 0;
    EXPECT_EQ(ss_loop_voices[SS_SHOT_VOICE] != 0, (900 + f) % 9 == 0) << f;
  }
  EXPECT_EQ(shots, 9);
  EXPECT_EQ(sounds, 7);
  // The last shot comes at f = 56 and leaves 6; six frames later, at f = 62, it is 0.
  EXPECT_EQ(s_trovak[0].next_fire, 6 - (63 - 1) % 7) << "the cooldown is lowered in the frame of the shot";
}

TEST_F(BikeInput, TheSuperBurstFiresPairsEvery4FramesFor300) {
  s_players[0].super = 200;
  press(0, PLAYER_ACTION_Y);
  frame();
  EXPECT_EQ(s_trovak[0].weapon, 1);
  EXPECT_EQ(s_players[0].super, 0.0f);
  // The burst goes on with no button down, so every bullet counted below comes from it and not
  // from held attack.
  release_all(0);
  i32 pairs = 0;
  for (i32 f = 0; f < 300; ++f) {
    const i32 before = live_bullets(BULLET_SHOT);
    s_trovak[0].y = -300;
    frame();
    const i32 fired = live_bullets(BULLET_SHOT) - before;
    EXPECT_TRUE(fired == 0 || fired == 2) << f;
    pairs += fired == 2;
  }
  EXPECT_EQ(s_trovak[0].weapon, 0);
  // One pair every 4 frames makes about 75 in 300; the bound leaves some room.
  EXPECT_GE(pairs, 70);
}

TEST_F(BikeInput, TheHopNeedsASettledBikeAndAFreshPress) {
  const struct {
    bool pressed;
    f32 aux_offset, floor_z;
    bool hops;
  } cases[] = {{true, 0, 0, true}, {false, 0, 0, false}, {true, -10, 0, true}, {true, -10, 5, false},
               {true, -30, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aux_offset);
    release_all(0);
    if (c.pressed) {
      press(0, PLAYER_ACTION_A);
    } else {
      hold(0, PLAYER_ACTION_A);
    }
    s_trovak[0].z = 0, s_trovak[0].mj = 0, s_trovak[0].floor_z = c.floor_z;
    // The entry just past the vehicle slots, whose y_offset also decides whether the bike counts
    // as settled: -10 still hops from floor_z 0, -30 does not.
    s_trovak[TROVAK_SLOTS].y_offset = c.aux_offset;
    frame();
    EXPECT_EQ(s_trovak[0].floor_z, c.hops ? -10.5f : c.floor_z);
  }
}

TEST_F(BikeInput, TheCrystalStopPlacesEveryBikeOnceAndSpawnsTheTally) {
  ss_flag_crystal = 1;
  s_mcam[4].y = 6;
  const u32 before = s_game.rng_state;
  frame();
  EXPECT_EQ(ss_flag_crystal_run, 1);
  EXPECT_EQ(s_mcam[5].y, 6.0f);
  EXPECT_EQ(s_mcam[4].y, 0.0f);
  EXPECT_EQ(s_mcam[5].z, 1.0f);
  i32 tallies = 0;
  for (const mobj_t& m : s_mobj) tallies += m.state != 0 && m.type == MOBJ_TYPE_TALLY_SCREEN;
  EXPECT_EQ(tallies, 1);
  const u32 after_first = s_game.rng_state;
  // Rewinds the generator and makes one draw per slot, joined or not; ending in the same state
  // proves how many the placement took.
  s_game.rng_state = before;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) game_rand();
  EXPECT_EQ(s_game.rng_state, after_first) << "one draw per bike";
  frame();
  EXPECT_EQ(s_game.rng_state, after_first) << "placed once";
  // Adds to the earlier count without resetting it, so one live tally screen makes 2.
  for (const mobj_t& m : s_mobj) tallies += m.state != 0 && m.type == MOBJ_TYPE_TALLY_SCREEN;
  EXPECT_EQ(tallies, 2) << "still the one tally screen";
  mobj_clear_all();
}

}  // namespace
