// The cockpit view: the pure view's cleared requests, the fists' punch cycle
// (wind-up, a thrust stopping at -30 or at the eye boss's front, hits owed
// scored once a frame, the draw-back, the power trail), the pilots' poses,
// the sparks of the hit pose, the dodge and its return to the fight's centre
// with the fists back at their heights, and a run of the pure view in the
// hit pose replaying to one hash.
#include <math.h>

#include "boss_driver.h"
#include "colossar_fixture.h"
#include "shell/game_mode.h"
#include "vehicle/vehicle.h"

namespace {

class Cockpit : public Colossar {
 protected:
  void SetUp() override {
    Colossar::SetUp();
    ss_player_type = SS_PLAYER_COCKPIT;
    s_game.frame = 1;  // no sparks unless a test asks for them
  }
  void TearDown() override {
    s_game.frame = kept_frame;
    Colossar::TearDown();
  }
  // One frame of the view, the game's frame counter advanced after it as a tick does.
  static void step(i32 n = 1) {
    for (i32 k = 0; k < n; ++k) {
      world_clear();
      ss_cockpit_draw();
      ++s_game.frame;
    }
  }
  // The world queue's sprites showing `name` + k for k in 0..frames-1.
  static i32 drawn_of(const char* name, i32 frames = 1) {
    i32 n = 0;
    const i32 first = bank_sprite(name);
    for (u32 i = 0; i < world_count(); ++i) {
      for (i32 k = 0; k < frames; ++k) n += shows(drawn(i), first + k);
    }
    return n;
  }
  u32 kept_frame = s_game.frame;
};

TEST_F(Cockpit, OnlyTheFightsStartPunchesFromTheirRequests) {
  const struct {
    i32 type;
    i32 left, right;
    i32 state0, state1, draws, sounds;
  } cases[] = {
      {SS_PLAYER_COCKPIT, 1, 0, 0, 0, 0, 0},
      {SS_PLAYER_COCKPIT, 0, 1, 0, 0, 0, 0},
      {SS_PLAYER_FIRST_PERSON, 1, 0, 3, 0, 1, 1},
      {SS_PLAYER_FIRST_PERSON_V2, 0, 1, 0, 3, 1, 1},
      {SS_PLAYER_FIRST_PERSON, 1, 1, 3, 0, 1, 1},  // one fist at a time, the left first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    lstate[0] = lstate[1] = 0;
    ss_player_type = c.type;
    ss_punch_left = c.left, ss_punch_right = c.right;
    ss_cam_x_smooth = 0.5f;
    i32 n = 0;
    const i32 started = sounds([&] { n = draws([] { step(); }); });
    EXPECT_EQ(lstate[0], c.state0);
    EXPECT_EQ(lstate[1], c.state1);
    EXPECT_EQ(n, c.draws) << "the bob target";
    EXPECT_EQ(started, c.sounds) << "the servo";
    if (c.type == SS_PLAYER_COCKPIT) {
      EXPECT_EQ(ss_punch_left + ss_punch_right, 0);
      EXPECT_EQ(ss_cam_x_smooth, 0.0f);
    }
  }
}

TEST_F(Cockpit, AThrustWithNothingOwedStopsAtMinus30FiresOneProbeAndDrawsBack) {
  for (const i32 type : {(i32)SS_PLAYER_COCKPIT, (i32)SS_PLAYER_FIRST_PERSON}) {
    SCOPED_TRACE(type);
    ss_player_type = type;
    for (bullet_t& b : s_bullets) b = bullet_t{};
    bullets_index_invalidate();
    ss_punch_left = ss_punch_right = 0;
    lstate[0] = 1, lfy[0] = 0, ss_fist_speed[0] = 0;  // as a boss object sets it going
    ss_boss_track = 10000;                           // nothing in reach
    const f32 y0 = s_trovak[0].y, cam_y = s_mcam[0].y;
    i32 frames = 0;
    while (lstate[0] == 1 && frames < 30) step(), ++frames;
    ASSERT_EQ(lstate[0], 2);
    EXPECT_EQ(lfy[0], -30.0f);
    EXPECT_EQ(ss_fist_speed[0], 0.001f);
    EXPECT_EQ(ss_shake, 20.0f);
    EXPECT_EQ(live_bullets(BULLET_SIGNAL), 1);
    if (type == SS_PLAYER_COCKPIT) {
      EXPECT_EQ(s_trovak[0].y, y0) << "the pure view does not lunge";
    } else {
      EXPECT_LT(s_trovak[0].y, y0) << "the fight lunges";
      EXPECT_EQ(s_trovak[0].y - y0, s_mcam[0].y - cam_y) << "with its camera";
    }
    step();
    EXPECT_EQ(lfy[0], -30.0f + 0.001f);
    EXPECT_EQ(ss_fist_speed[0], 0.0015f);
    for (i32 k = 0; k < 40 && lstate[0] == 2; ++k) step();
    EXPECT_EQ(lstate[0], 0) << "drawn fully back";
    EXPECT_EQ(lfy[0], 0.0f);
    EXPECT_EQ(live_bullets(BULLET_SIGNAL), 1) << "one probe";
  }
}

TEST_F(Cockpit, HitsOwedScoreOnceAFrameAndAFistDrawingBackThrustsAgain) {
  ss_boss_track = 10000;
  lstate[0] = 1, lfy[0] = -12, ss_fist_speed[0] = 3;
  ss_punch_hits = 3;
  for (const f32 left : {2.0f, 1.0f, 0.0f}) {
    step();
    EXPECT_EQ(ss_punch_hits, left) << "one hit a frame";
    EXPECT_EQ(lstate[0], 1);
    EXPECT_EQ(lfy[0], -12.0f) << "where it stands";
    EXPECT_EQ(ss_shake, 20.0f);
  }
  EXPECT_EQ(live_bullets(BULLET_SIGNAL), 0) << "a scoring fist fires no probe";
  step();
  EXPECT_LT(lfy[0], -12.0f) << "nothing owed: it flies on";

  lstate[0] = 2, lfy[0] = -30, ss_punch_hits = 1;
  step();
  EXPECT_EQ(lstate[0], 1) << "thrusting again from the draw-back";
  EXPECT_EQ(ss_punch_hits, 0.0f) << "and scoring in the same frame";
}

TEST_F(Cockpit, AFistMeetsTheEyeBossAtItsFrontUnlessTheBossLetsItPass) {
  boss_driver_t boss;
  boss.ahead = 150;  // its front 30 beyond the resting fists
  ASSERT_TRUE(boss_driver_start(&boss));
  EXPECT_EQ(boss.slot, 0) << "slot 0 is a boss slot like any other";
  for (const i32 state : {2, 16}) {
    SCOPED_TRACE(state);
    boss.state = state;
    boss_driver_tick(&boss);
    lstate[0] = 1, lfy[0] = 0, ss_fist_speed[0] = 0;
    for (i32 k = 0; k < 30 && lstate[0] == 1; ++k) step();
    ASSERT_EQ(lstate[0], 2);
    if (state == 16) {
      EXPECT_EQ(lfy[0], -30.0f);
      EXPECT_EQ(ss_fist_speed[0], 0.001f);
    } else {
      EXPECT_GT(lfy[0], -30.0f) << "held at the front";
      EXPECT_EQ(ss_fist_speed[0], 0.05f);
    }
    lstate[0] = 0;
  }
}

// Frames of ticks 1 to `ticks`: the idle pose shows the last tick's frame;
// the others step red on every third tick and the rest on every fourth, up
// to frame 14, the catchphrase only for the pilot it names (255 all).
TEST_F(Cockpit, ThePilotsPosesAndTheirFrames) {
  const struct {
    f32 pose;
    i32 anim;
    i32 ticks;
    i32 frames[5];
  } cases[] = {
      {0, 255, 1, {0, 0, 0, 0, 0}},        {0, 255, 13, {3, 3, 3, 3, 3}},       {0, 255, 40, {1, 1, 1, 1, 1}},
      {1, 2, 12, {0, 0, 3, 0, 0}},         {1, 255, 12, {4, 3, 3, 3, 3}},       {1, 255, 120, {14, 14, 14, 14, 14}},
      {255, 2, 12, {4, 3, 3, 3, 3}},       {255, 0, 600, {14, 14, 14, 14, 14}}, {7, 255, 12, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pose);
    SCOPED_TRACE(c.ticks);
    for (i32& f : ss_cockpit_frame) f = 0;
    s_trovak[0].fmisc1 = c.pose;
    ss_cockpit_pilot_anim = c.anim;
    s_game.frame = 1;
    step(c.ticks);
    for (i32 k = 0; k < 5; ++k) EXPECT_EQ(ss_cockpit_frame[k], c.frames[k]) << k;
    const char* const blue[] = {"cockpit/Blue/Cockpit_Blue_Idle_00", "cockpit/Blue/Cockpit_Blue_Zestra_00",
                                "cockpit/Blue/Cockpit_Blue_HitReaction_00"};
    const i32 row = c.pose == 0 ? 0 : c.pose == 1 ? 1 : 2;
    EXPECT_EQ(drawn_of(blue[row], 15), c.pose == 7 ? 0 : 1);
    EXPECT_EQ(drawn_of("cockpit/kx_cockpit_4"), 1) << "the frame whatever the pose";
  }
}

// The frame flashes dark on every other four frames of the hit pose.
TEST_F(Cockpit, TheFrameFlashesDarkInTheHitPose) {
  const i32 frame_sprite = bank_sprite("cockpit/kx_cockpit_4");
  auto frame_rgb = [&] {
    for (u32 i = 0; i < world_count(); ++i) {
      if (shows(drawn(i), frame_sprite)) return drawn(i)->colour & 0xFFFFFFu;
    }
    return 0xDEADu;
  };
  const struct {
    f32 pose;
    u32 tick, rgb;
  } cases[] = {{255, 1, 0x191919u}, {255, 4, 0xFFFFFFu}, {255, 8, 0x191919u}, {0, 1, 0xFFFFFFu}, {1, 8, 0xFFFFFFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tick);
    s_trovak[0].fmisc1 = c.pose;
    s_game.frame = c.tick;
    step();
    EXPECT_EQ(frame_rgb(), c.rgb);
  }
}

// Every seventh frame of the hit pose in the pure view: fifty sparks, three
// draws for their point and six for each; their depth key never below 0.
TEST_F(Cockpit, TheHitPoseThrowsSparksEverySeventhFrameOfThePureView) {
  const struct {
    i32 type;
    f32 pose;
    u32 tick;
    f32 draw_distance;
    i32 sparks, draws;
    u32 depth;
  } cases[] = {
      {SS_PLAYER_COCKPIT, 255, 14, 4000, 50, 303, 12444},  {SS_PLAYER_COCKPIT, 255, 14, 20000, 50, 303, 0},
      {SS_PLAYER_COCKPIT, 255, 15, 4000, 0, 0, 0},         {SS_PLAYER_COCKPIT, 0, 14, 4000, 0, 0, 0},
      {SS_PLAYER_FIRST_PERSON, 255, 14, 4000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw_distance);
    SCOPED_TRACE(c.type);
    fx_pool_empty(&s_small_particle_pool);
    ss_player_type = c.type;
    s_trovak[0].fmisc1 = c.pose;
    ss_draw_distance = c.draw_distance;
    s_game.frame = c.tick;
    EXPECT_EQ(draws([] { step(); }), c.draws);
    ASSERT_EQ((i32)s_small_particle_pool.count, c.sparks);
    if (c.sparks) {
      EXPECT_EQ(s_small_particle_pool.items[0].depth, c.depth);
    }
  }
}

// The sparks' point comes from three draws, then each spark draws its
// life, thickness, angle, speed, height speed and drag.
TEST_F(Cockpit, TheSparksDrawTheirNumbersInTheirOrder) {
  s_trovak[0].fmisc1 = 255;
  s_game.frame = 21;
  s_game.rng_state = 1234;
  const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf();
  const i32 life = (i32)game_randf_range(5, 30);
  game_rand_upto(10);
  game_randf_range(0, 360);
  game_randf_range(4, 8);
  const f32 vz = game_randf_range(-1, 1);
  const f32 drag = game_randf_range(0.75f, 0.95f);
  s_game.rng_state = 1234;
  step();
  ASSERT_EQ(s_small_particle_pool.count, 50u);
  const fx_particle_t& p = s_small_particle_pool.items[0];
  EXPECT_EQ(p.pos.x, r3 * 480);
  EXPECT_EQ(p.pos.y, r2 * 50);
  EXPECT_EQ(p.pos.z, 200 + r1 * 40);
  EXPECT_EQ(p.life, life);
  EXPECT_EQ(p.vel.z, vz);
  EXPECT_EQ(p.damping, drag);
}

TEST_F(Cockpit, APoweredFistDrawingBackWithAFullMeterLeavesATrail) {
  ss_powered = 1;
  lstate[0] = 2, lfy[0] = -30, ss_fist_speed[0] = 0.001f;
  s_trovak[9].next_fire = 100;
  step();
  EXPECT_EQ(s_trovak[9].inv, 118) << "120 frames, counted down by each fist";
  EXPECT_EQ(s_trovak[9].next_fire, 0) << "the meter spent";
  EXPECT_EQ(live_objects(MOBJ_TYPE_SPRITE_TRAIL), 6);
  step();
  EXPECT_EQ(live_objects(MOBJ_TYPE_SPRITE_TRAIL), 12);
  ss_powered = 0;
  step();
  EXPECT_EQ(s_trovak[9].inv, 0) << "the trail ends with the power";
}

// A dodge moves the colossar and camera 0 sideways together, spreads the
// fists, and once back at the fight's centre leaves the fists exactly at
// their heights of the dodge's start; held, it lasts longer.
TEST_F(Cockpit, ADodgeOutAndBackLeavesTheFistsAtTheirHeights) {
  boss_driver_t boss;
  boss.ahead = 700;
  ASSERT_TRUE(boss_driver_start(&boss));
  ss_boss_x = -1;
  const i32 kept_left = dodge_lfz[0], kept_right = dodge_lfz[1];
  for (const i32 dir : {1, -1}) {
    for (const i32 held : {0, 40}) {
      SCOPED_TRACE(dir);
      SCOPED_TRACE(held);
      lfz[0] = 10, lfz[1] = 12;
      s_trovak[0].dodge = 1;
      s_trovak[0].dodge_velocity = 50.0f * (f32)dir;
      const f32 offset = s_mcam[0].x - s_trovak[0].x;
      i32 frames = 0, out_frames = 0;
      f32 widest = 0, spread = 0;
      while (s_trovak[0].dodge != 0 && frames < 400) {
        (dir > 0 ? ss_dodge_right : ss_dodge_left) = frames < held;
        boss_driver_tick(&boss);
        step();
        ++frames;
        out_frames += s_trovak[0].dodge == 1;
        if (s_trovak[0].dodge != 0) {
          EXPECT_NEAR(s_mcam[0].x - s_trovak[0].x, offset, 1e-3f);
        }
        widest = fmaxf(widest, fabsf(s_trovak[0].x - ss_boss_x));
        spread = fmaxf(spread, fabsf(lfz[0] - 10) + fabsf(lfz[1] - 12));
      }
      ss_dodge_left = ss_dodge_right = 0;
      EXPECT_EQ(s_trovak[0].dodge, 0);
      EXPECT_EQ(ss_dodge_dir, 0);
      EXPECT_EQ(ss_boss_x, 0.0f) << "the boss seen";
      EXPECT_GT(widest, 250.0f);
      EXPECT_GT(spread, 2.0f);
      EXPECT_EQ(lfz[0], 10.0f);
      EXPECT_EQ(lfz[1], 12.0f);
      EXPECT_GE(out_frames, held);
    }
  }
  dodge_lfz[0] = kept_left, dodge_lfz[1] = kept_right;
}

// With no boss slot named, the tests on the boss count as not met: the dodge
// stays out until the fight ends it.
TEST_F(Cockpit, WithNoBossSlotOnlyTheFightEndsADodge) {
  ss_boss_slot = -1;
  ss_boss_x = 0;
  s_trovak[0].dodge = 1;
  s_trovak[0].dodge_velocity = 2;
  step(100);
  EXPECT_EQ(s_trovak[0].dodge, 1);
  s_trovak[3].fight_b = 1;
  step();
  EXPECT_EQ(s_trovak[0].dodge, 2);
  s_trovak[3].fight_b = 0;
}

class CockpitPlay : public Cockpit {
 protected:
  void SetUp() override {
    Cockpit::SetUp();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    harness_reset_game();
    Cockpit::TearDown();
  }
};

// The pure view on the playground in the hit pose with a boss that makes the
// fists punch: the sparks' and bob targets' draws replay to one hash.
TEST_F(CockpitPlay, ThePureViewInTheHitPoseReplays) {
  game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(super_scaler_current_level(), 20);
  ss_freeze = 0;
  ss_player_type = SS_PLAYER_COCKPIT;  // the playground has no view of its own
  boss_driver_t boss;
  boss.pose = 255;
  ASSERT_TRUE(boss_driver_start(&boss));
  const i32 slot = boss.slot;
  i32 sparks = 0;
  replay_check(300, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      boss_driver_t b = boss;
      b.slot = slot;
      b.ahead = 400 + (f32)(t % 100);
      if (t % 60 == 0) b.fist_state[t % 120 == 0 ? 0 : 1] = 1;
      if (t % 90 == 0) b.hits_owed = 2;
      boss_driver_tick(&b);
      world_clear();
      harness_ticks(1);
      sparks += (i32)s_small_particle_pool.count > 0;
    }
  });
  EXPECT_GT(sparks, 0);
}

}  // namespace

namespace {

// A state whose cockpit words hold what no frame leaves there (no numbers,
// huge values, states and frames outside their ranges) runs the view for
// 300 ticks and still saves and loads to the same bytes.
TEST_F(CockpitPlay, HostileCockpitWordsRunAndStillSaveAndLoad) {
  const f32 nan = nanf(""), huge = 3e38f;
  const i32 words[] = {0x7FFFFFFF, (i32)0x80000000, 7, -3};
  for (const i32 type : {(i32)SS_PLAYER_COCKPIT, (i32)SS_PLAYER_FIRST_PERSON}) {
    for (const f32 v : {nan, huge, -huge}) {
      SCOPED_TRACE(v);
      game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
      harness_ticks(1);
      ss_freeze = 0;
      ss_player_type = type;
      trovak_t& t = s_trovak[0];
      t.x = t.y = t.z = t.dodge_velocity = t.fmisc1 = v;
      for (i32 s = 0; s < 2; ++s) {
        lfy[s] = lfz[s] = lhook[s] = lbob[s] = ss_fist_speed[s] = ss_fist_bob_phase[s] = v;
        lstate[s] = words[s];
        dodge_lfz[s] = words[s + 2];
      }
      for (i32 k = 0; k < 8; ++k) ss_cockpit_frame[k] = words[k % 4];
      t.dodge = words[(i32)(v > 0) + 2];
      ss_dodge_dir = words[(i32)(v > 0)];
      ss_boss_x = ss_boss_track = ss_boss_y = ss_punch_hits = ss_fist_reach = ss_fist_height = v;
      ss_draw_distance = v;
      const std::vector<u8> hostile = harness_state_bytes();
      ASSERT_TRUE(harness_state_load(hostile));
      for (u32 k = 0; k < 300; ++k) {
        world_clear();
        harness_ticks(1);
      }
      const std::vector<u8> after = harness_state_bytes();
      EXPECT_TRUE(harness_state_load(after));
      EXPECT_EQ(harness_state_bytes(), after);
    }
  }
}

}  // namespace
