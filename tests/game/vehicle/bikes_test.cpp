// The battle motorbikes' pass: crash requests performed or dropped, the out
// player's endless respawn, the fall behind and the swoop back, hops and
// their landing, the time stop, the caps on skid marks and afterimages, the
// random numbers it draws, hostile values, and motorbike runs in the running
// game replaying on the city levels.
#include <math.h>

#include <set>

#include "audio/audio.h"
#include "input/input.h"
#include "projectile_fixture.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"

namespace {

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

class Bikes : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    ss_player_type = SS_PLAYER_VOLTRIKE;
    s_players[0].joined = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
    s_players[0].colour = 0;
    s_trovak[0].prev_x = s_trovak[0].x;
    s_trovak[0].prev_y = s_trovak[0].y;
  }
  void TearDown() override {
    for (u32 key : {(u32)INPUT_KEY_UP, k_key_c}) harness_key(key, false);
    harness_reset_game();
    Projectiles::TearDown();
  }
  static i32 bullets_of(i32 type) {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == type;
    return n;
  }
  static i32 objects_of(i32 type) {
    i32 n = 0;
    for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
    return n;
  }
  // Recorded sprites of the world queue that show frame k of the red bike.
  static i32 red_frames(i32 k) {
    const i32 first = bank_sprite("voltrikes/red_bike_01");
    i32 n = 0;
    for (u32 c = 0; c < world_count(); ++c) n += shows(queued(world_queue(), c), first + k);
    return n;
  }
  static i32 bike_sprites() {
    i32 n = 0;
    for (i32 k = 0; k < 21; ++k) n += red_frames(k);
    return n;
  }
  // Mixer voices that `step` started.
  static i32 new_voices(const std::function<void()>& step) {
    mixer::engine* engine = s_audio->engine;
    auto voices = [engine] {
      std::set<u32> v;
      engine->lock_audio_mutex();
      for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
        if (const u32 h = engine->get_voice_handle_at(slot)) v.insert(h);
      }
      engine->unlock_audio_mutex();
      return v;
    };
    const std::set<u32> before = voices();
    step();
    i32 n = 0;
    for (u32 h : voices()) n += !before.count(h);
    return n;
  }
  static void pass() {
    world_clear();
    bike_update_and_draw(0);
  }
};

TEST_F(Bikes, ACrashRequestIsPerformedOnlyOnARidingBikeAndClearedEitherWay) {
  const struct {
    const char* what;
    i32 inv, flash;
    u8 time_stop;
    bool crashes;
  } cases[] = {{"riding", 0, 0, 0, true},
               {"invulnerable", 5, 0, 0, false},
               {"within 20 frames of its last crash", 0, 7, 0, false},
               {"in the time stop", 0, 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mobj_clear_all();
    s_players[0].lives = 2;
    trovak_t& b = s_trovak[0];
    b.inv = c.inv;
    b.weapon = 3, b.comp = 2, b.fmisc2 = 0;
    b.prev_y = b.y + 20;  // moved 20 along the track
    ss_trovak_flash[0] = c.flash;
    ss_flag_crystal_run = c.time_stop;
    ss_bike_flag[0] = 1;
    pass();
    EXPECT_EQ(ss_bike_flag[0], 0);
    EXPECT_EQ(s_players[0].lives, c.crashes ? 1 : 2);
    EXPECT_EQ(objects_of(6), c.crashes ? 2 : 0) << "the rider and the bike thrown off";
    if (c.crashes) {
      EXPECT_EQ(ss_trovak_flash[0], 19) << "20, counted down in the same pass";
      EXPECT_EQ(b.weapon, 0);
      EXPECT_EQ(b.comp, 0);
      i32 found = 0;
      for (const mobj_t& o : s_mobj) {
        if (o.state == 0 || o.type != 6) continue;
        EXPECT_FLOAT_EQ(o.vy, o.health == 0 ? -20 * 0.35f : -20 * 0.5f) << o.health;
        EXPECT_EQ(o.r, 0.0f);
        found |= 1 << o.health;
      }
      EXPECT_EQ(found, 3) << "health 0 and 1";
    }
    ss_flag_crystal_run = 0;
    b.weapon = b.comp = 0;
  }
}

TEST_F(Bikes, AnOutPlayersBikeRespawnsForEverAndIsNeverDrawn) {
  s_players[0].out = 1;
  s_players[0].lives = 0;
  for (i32 k = 0; k < 400; ++k) {
    pass();
    ASSERT_GT(s_trovak[0].vz, 0) << k;
    ASSERT_EQ(bike_sprites(), 0) << k;
  }
  EXPECT_EQ(s_trovak[0].fmisc1, 780.0f) << "held at 800, less one frame's swoop";
}

TEST_F(Bikes, ABikeFallenBehindRespawnsAfter180FramesAndSwoopsPastItsPlaceAndBack) {
  trovak_t& b = s_trovak[0];
  b.y = s_mcam[0].y + 250;
  s_players[0].health = 40;
  s_players[0].super = 50;
  pass();
  EXPECT_EQ(b.vz, 179.0f);
  EXPECT_EQ(b.fmisc1, 780.0f) << "held at 800 while respawning, less one frame's swoop";
  i32 frames = 1;
  while (b.vz > 0 && frames < 400) pass(), ++frames;
  EXPECT_EQ(frames, 180);
  EXPECT_EQ(s_players[0].health, 100.0f);
  EXPECT_EQ(s_players[0].super, 0.0f);

  // The swoop: from 800 behind it passes its place, reaches about 158
  // ahead, eases back and settles.
  f32 most_ahead = 0;
  i32 passed_at = -1, settled_at = -1;
  for (i32 k = 1; k <= 400 && settled_at < 0; ++k) {
    pass();
    if (b.fmisc1 < 0 && passed_at < 0) passed_at = k;
    most_ahead = fminf(most_ahead, b.fmisc1);
    if (fabsf(b.fmisc1) < 0.001f && fabsf(b.fmisc2) < 0.001f) settled_at = k;
  }
  EXPECT_NEAR(most_ahead, -158, 6);
  EXPECT_GT(passed_at, 30);
  EXPECT_GT(settled_at, 200);
  EXPECT_LT(settled_at, 320);
  EXPECT_GT(bike_sprites(), 0) << "drawn again";
}

TEST_F(Bikes, AHardLandingThumpsAndRaisesFivePuffsASmallOneBouncesSilently) {
  const struct {
    f32 hop, speed;
    bool thump;
  } cases[] = {{-2, 6.5f, true}, {-2, 3.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    for (i32 k = 0; k < BULLET_CAPACITY; ++k) bullet_clear(k);
    trovak_t& aux = s_trovak[6];
    aux.on_block = 1;  // its spawn sound played
    aux.y_offset = c.hop;
    s_trovak[0].floor_z = c.speed;
    s_trovak[0].vx = s_trovak[0].vy = 0;
    const i32 started = new_voices([] { pass(); });
    EXPECT_EQ(aux.y_offset, 0.0f);
    EXPECT_FLOAT_EQ(s_trovak[0].floor_z, -(c.speed + 0.65f) * 0.3f);
    EXPECT_EQ(bullets_of(BULLET_SMOKE_WHITE), c.thump ? 5 : 0);
    EXPECT_EQ(started, c.thump ? 1 : 0);
  }
}

TEST_F(Bikes, InTheTimeStopABikeKeepsItsPlaceShowsItsStillAndLaysPairsOfMarks) {
  trovak_t& b = s_trovak[0];
  trovak_t& aux = s_trovak[6];
  ss_flag_crystal_run = 1;
  b.vx = 5, b.vy = -8;
  aux.prev_y = b.y + 30;  // drawn 30 further back last frame
  b.x = b.prev_x = 10;
  pass();
  EXPECT_EQ(b.x, 10.0f);
  EXPECT_EQ(b.y, -300.0f);
  EXPECT_EQ(red_frames(16), 1);
  EXPECT_EQ(bike_sprites(), 1);
  std::vector<f32> xs;
  for (const bullet_t& p : s_bullets) {
    if (p.state != 0 && p.type == BULLET_GROUND_PATCH) xs.push_back(p.x);
  }
  ASSERT_EQ(xs.size(), 20u) << "a pair every 3 units of the 30";
  for (size_t k = 0; k < xs.size(); k += 2) EXPECT_FLOAT_EQ(xs[k] - xs[k + 1], 60);
  ss_flag_crystal_run = 0;
}

TEST_F(Bikes, SkidMarksAndAfterimagesStopAtTheirCaps) {
  trovak_t& b = s_trovak[0];
  trovak_t& aux = s_trovak[6];
  // A hard lean on the ground after a jump of 500 along the track.
  ss_trovak_tilt_v[0] = ss_bike_steer[0] = 80;
  b.prev_y = b.y + 500;
  pass();
  EXPECT_EQ(bullets_of(BULLET_GROUND_PATCH), 64);
  // No distance along the track, or a step backward: no marks and no slope.
  for (f32 moved : {0.0f, -10.0f}) {
    for (i32 k = 0; k < BULLET_CAPACITY; ++k) bullet_clear(k);
    ss_trovak_tilt_v[0] = ss_bike_steer[0] = 80;
    b.prev_y = b.y + moved;
    b.prev_x = b.x - 5;
    pass();
    EXPECT_EQ(bullets_of(BULLET_GROUND_PATCH), 0) << moved;
  }
  b.prev_x = b.x;

  // A strong dodge push at a hostile sideways speed.
  for (i32 k = 0; k < BULLET_CAPACITY; ++k) bullet_clear(k);
  ss_trovak_tilt_v[0] = ss_bike_steer[0] = 0;
  b.prev_y = b.y;
  aux.dodge_velocity = 10;
  b.vx = 1e30f;
  pass();
  EXPECT_EQ(bike_sprites(), 2 + 48) << "the bike, its faint copy and 48 afterimages";

  // A moderate one: 2 x |vx| taken up to the next whole number.
  b.x = b.prev_x = 0;
  b.vx = 20.3f / 0.9f - 2;  // 20.3 after the push and the damping
  aux.dodge_velocity = 2;
  pass();
  EXPECT_NEAR(b.vx, 20.3f, 1e-4f);
  EXPECT_EQ(bike_sprites(), 2 + 41);
}

TEST_F(Bikes, AQuietRidingBikeDrawsOneRandomNumberAFrameAndACrashedOneItsExplosionsToo) {
  // Slow, on the ground, nothing to puff: the engine's wobble alone.
  EXPECT_EQ(draws([] { pass(); }), 1);
  // Out of health: the wobble and the explosion's quarter turn.
  s_players[0].health = 0;
  EXPECT_EQ(draws([] { pass(); }), 2);
  EXPECT_EQ(ss_bike_flag[0], 1) << "performed by the next pass";
  EXPECT_EQ(s_trovak[0].vz, 180.0f);
  EXPECT_EQ(bullets_of(BULLET_EXPLOSION_LARGE), 1);
  // Fast: one exhaust puff of four numbers, also when the pool is full.
  s_players[0].health = 100;
  s_trovak[0].vz = 0;
  s_trovak[0].fmisc1 = s_trovak[0].fmisc2 = 0;
  s_trovak[0].vy = -20;
  EXPECT_EQ(draws([] { pass(); }), 5);
}

TEST_F(Bikes, HostileValuesDrawWithinTheBankAndStaySane) {
  trovak_t& b = s_trovak[0];
  ss_bike_steer[0] = ss_trovak_tilt_v[0] = 3e38f;
  b.comp = 40;
  s_players[0].colour = 40;
  b.dodge = 0x7FFFFFFF;
  b.inv = -5;
  for (i32 k = 0; k < 5; ++k) pass();
  ss_bike_steer[0] = NAN;
  b.y = NAN;
  for (i32 k = 0; k < 5; ++k) pass();
  s_players[0].colour = 0;
  SUCCEED();
}

// On the city the level start plays slot 0's engine, its bike sets the
// engine's volume as it rides, and the music plays under it at 0.4.
TEST_F(Bikes, TheMusicDipsUnderTheEngineOfARidingBike) {
  game_set_mode(GAME_MODE_VEHICLE, 4, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(ss_player_type, SS_PLAYER_VOLTRIKE);
  const u64 engine = ss_loop_voices[SS_ENGINE_VOICE_FIRST];
  ASSERT_TRUE(sound_is_playing(engine));
  harness_key(INPUT_KEY_UP, true);
  i32 t = 0;
  while (t < 1000 && voice_get_volume(engine) <= 0) ++t, harness_ticks(1);
  harness_ticks(1);
  ASSERT_GT(voice_get_volume(engine), 0.0f) << "the bike's engine is heard after " << t << " ticks";
  EXPECT_NEAR(voice_get_volume(s_sound_buses[0].voice), 0.4f, 1e-4f);
}

// Motorbike runs of the city levels through the game: up held, steering and
// shots, replayed from their start and from a halfway load.
TEST_F(Bikes, TheMotorbikeCityLevelsReplayUnderKeys) {
  for (i32 level : {1, 3, 4}) {
    SCOPED_TRACE(level);
    s_players[1].joined = 1;
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ASSERT_EQ(ss_player_type, SS_PLAYER_VOLTRIKE);
    replay_check(400, [](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        harness_key(INPUT_KEY_UP, t % 100 < 80);
        harness_key(INPUT_KEY_LEFT, t % 90 < 20);
        harness_key(INPUT_KEY_RIGHT, t % 90 >= 50 && t % 90 < 65);
        harness_key(k_key_c, t % 11 < 6);
        if (t == 200) ss_bike_flag[0] = 1;  // an obstacle
        harness_ticks(1);
      }
    });
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
    s_players[1].joined = 0;
  }
}

}  // namespace
