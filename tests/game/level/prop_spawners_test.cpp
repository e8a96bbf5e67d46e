// The level's prop spawners and ambient sounds in the running game: a range
// spawner works only strictly inside its stretch and drops its props beyond
// the view's right edge, a respawner spawns at its place while the camera is
// near, and an ambient stretch fades in and out with the camera.
#include <math.h>
#include <string.h>

#include <vector>

#include "../props/prop_fixture.h"
#include "level/camera.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Fixture for calling the spawner and ambient updates directly, one call standing for one tick, on
// top of the prop world of the base fixture. The tests write straight into the two global tables,
// s_prop_spawners and s_ambient_sounds, so both are emptied before and after a test; a record left
// behind would be walked by the next one.
class PropSpawners : public PropWorld {
 protected:
  // The base is set up first and the level's own tables are cleared on top of it. The ambient
  // table goes through its stop function, not a plain reset, because a record may own a playing
  // voice. Pause is cleared because a paused game does not start ambient loops.
  void SetUp() override {
    PropWorld::SetUp();
    s_prop_spawners = prop_spawners_t{};
    level_ambient_sounds_stop();
    s_game.paused = 0;
  }
  // Runs in the reverse order of SetUp: voices and spawner records go while the base's world still
  // stands, and the base is torn down last.
  void TearDown() override {
    level_ambient_sounds_stop();
    s_prop_spawners = prop_spawners_t{};
    PropWorld::TearDown();
  }

  // Appends a zeroed record, so counter, interval and active start at 0 and the test sets what it
  // needs. Frequencies are in seconds, though interval and counter are in ticks, 60 to the second.
  // The pointer leads into the global table, so the test sees what an update writes. There must be
  // a free record at the current count.
  prop_spawner_t* add(const char* type, f32 fmin, f32 fmax) {
    prop_spawner_t* sp = &s_prop_spawners.records[s_prop_spawners.count++];
    *sp = prop_spawner_t{};
    snprintf(sp->type_name, sizeof sp->type_name, "%s", type);
    sp->frequency_min = fmin;
    sp->frequency_max = fmax;
    return sp;
  }

  u32 count_of(const char* type) {
    const i32 row = prop_type_find(type);
    u32 n = 0;
    // Adds 1 for a prop whose type row matches and 0 otherwise, over the live pool.
    s_prop_pool.walk([&](prop_t* p) { n += p->type_index == row; });
    return n;
  }
};

// Counts the random draws made since a remembered generator state by winding the generator back to
// it and drawing until the present state comes up again. The present state is put back at the end,
// so measuring does not disturb the run. The cap of 1000 ends the search if the state is never
// met, and the result is then 1000.
u32 draws_since(u32 start) {
  const u32 now = s_game.rng_state;
  s_game.rng_state = start;
  u32 n = 0;
  while (s_game.rng_state != now && n < 1000) game_rand(), ++n;
  s_game.rng_state = now;
  return n;
}

// The stretch runs from 1000 to 1000 + 500 = 1500, and both ends count as outside. Outside, active
// drops to 0 but the counter keeps its 5, so on entering at 1001 it carries on to 6 instead of
// starting over.
TEST_F(PropSpawners, ARangeSpawnerWorksOnlyStrictlyInsideItsStretch) {
  prop_spawner_t* sp = add("pickup_health_1", 1.0f, 2.0f);
  sp->range_x_min = 1000;
  sp->range_x_size = 500;
  sp->active = 1;
  sp->interval = 100;
  sp->counter = 5;
  for (f32 x : {1000.0f, 1500.0f, 999.0f, 1600.0f}) {
    s_camera.pos.x = x;
    prop_spawners_update();
    EXPECT_EQ(sp->active, 0) << x;
    EXPECT_EQ(sp->counter, 5) << x << ": the counter holds";
  }
  s_camera.pos.x = 1001.0f;
  prop_spawners_update();
  EXPECT_EQ(sp->active, 1);
  EXPECT_EQ(sp->counter, 6);
  s_game.super_active = 1;  // the world's timer is frozen
  prop_spawners_update();
  EXPECT_EQ(sp->counter, 6);
  s_game.super_active = 0;
}

// One to two seconds at 60 ticks a second give an interval of 60 to 120. The short first interval
// of 3 brings the first spawn early, so nearly all of the 2000 ticks measure drawn intervals.
TEST_F(PropSpawners, SpawnsBeyondTheViewAtIntervalsOfSixtyToOneHundredTwentyTicks) {
  prop_spawner_t* sp = add("pickup_health_1", 1.0f, 2.0f);
  sp->range_x_min = 0;
  sp->range_x_size = 100000;
  sp->range_z_min = 180;
  sp->range_z_size = 60;
  sp->active = 1;
  sp->interval = 3;
  s_camera.pos.x = 700.0f;
  u32 spawned = 0, last_spawn = 0;
  for (u32 t = 0; t < 2000; ++t) {
    // The generator state is remembered before the update so that the draws of this tick alone can
    // be counted. A tick without a spawn must draw nothing, since an extra draw would shift all
    // later random results and break replays.
    const u32 rng = s_game.rng_state;
    const u32 before = count_of("pickup_health_1");
    prop_spawners_update();
    if (count_of("pickup_health_1") == before) {
      EXPECT_EQ(draws_since(rng), 0u);
      continue;
    }
    EXPECT_EQ(draws_since(rng), 2u) << "the interval, then the depth";
    EXPECT_EQ(sp->counter, 1) << "the counter reads 1 after the spawn's tick";
    EXPECT_GE(sp->interval, 60);
    EXPECT_LE(sp->interval, 120);
    if (spawned > 0) { EXPECT_GE(t - last_spawn, 60u); }
    last_spawn = t;
    ++spawned;
  }
  // Gaps of about 60 to 120 ticks fit roughly 17 to 34 spawns into 2000 ticks; the lower bound
  // leaves one to spare.
  EXPECT_GE(spawned, 16u);
  EXPECT_LE(spawned, 34u);
  s_prop_pool.walk([&](prop_t* p) {
    EXPECT_EQ(p->actor.pos.x, 1180.0f) << "camera x + 480, whatever the range";
    EXPECT_GE(p->actor.pos.z, 180.0f);
    EXPECT_LE(p->actor.pos.z, 240.0f);
  });
}

TEST_F(PropSpawners, ARespawnerSpawnsAtItsPlaceWhileTheCameraIsNear) {
  prop_spawner_t* sp = add("crate_00", 0.5f, 0.5f);
  sp->positioned = 1;
  sp->position[0] = 900.0f, sp->position[1] = 0.0f, sp->position[2] = 210.0f;
  sp->interval = 30;
  s_camera.pos.x = 420.0f;  // 480 away
  for (i32 i = 0; i < 100; ++i) prop_spawners_update();
  EXPECT_EQ(sp->counter, 0) << "480 or more away, the counter holds";
  EXPECT_EQ(count_of("crate_00"), 0u);
  s_camera.pos.x = 421.0f;
  u32 draws = 0;
  for (i32 i = 0; i < 100; ++i) {
    const u32 rng = s_game.rng_state;
    prop_spawners_update();
    draws += draws_since(rng);
  }
  // Spawns at ticks 30, 61 and 92 whether or not the earlier crate stands; one draw each.
  EXPECT_EQ(count_of("crate_00"), 3u);
  EXPECT_EQ(draws, 3u);
  s_prop_pool.walk([&](prop_t* p) {
    EXPECT_EQ(p->actor.pos.x, 900.0f);
    EXPECT_EQ(p->actor.pos.z, 210.0f);
  });
}

// Values from a saved state can be anything a field can hold, so the update has to survive them.
// With min 3 and max 1 the span is negative and is taken as one tick, which leaves 3 * 60 = 180.
// The unknown type name does not keep the interval from being drawn.
TEST_F(PropSpawners, StreamedValuesOutOfRangeNeitherDivideByZeroNorOverflow) {
  prop_spawner_t* sp = add("no_such_type", 3.0f, 1.0f);  // a max below the min
  sp->positioned = 1;
  sp->interval = 0;
  s_camera.pos.x = 0.0f;
  prop_spawners_update();
  EXPECT_EQ(sp->interval, 180) << "a span below one tick counts as one";
  sp->frequency_min = NAN, sp->frequency_max = 1e30f;
  // Both at the largest integer: adding one to the counter unchecked would overflow, while a NaN
  // minimum and a huge maximum go into the next interval.
  sp->counter = sp->interval = INT32_MAX;
  prop_spawners_update();
  EXPECT_GE(sp->interval, 0);
  s_prop_spawners.count = 99;  // beyond the records: only 16 are walked
  prop_spawners_update();
}

// ---- ambient sounds ----

ambient_sound_t* add_ambient(f32 left, f32 right, f32 falloff) {
  // Fills the next record of the global table and returns a pointer into it, so a test can watch
  // playing and voice change. The table must have room; the fixture empties it before each test.
  ambient_sound_t* r = &s_ambient_sounds.records[s_ambient_sounds.count++];
  *r = ambient_sound_t{};
  snprintf(r->sound_id, sizeof r->sound_id, "amb_level_wind_loop");
  r->left_x = left, r->right_x = right, r->falloff = falloff;
  r->in_use = 1;
  return r;
}

// 10^(-12/20), the volume the loop has at full level. The tests multiply it by the expected fade
// level.
const f32 WIND = 0.25118864f;  // -12 dB

// The level falls linearly over the falloff outside the stretch: at 900 it is (900 - 800) / 200 =
// 0.5, at 1550 it is (1600 - 1550) / 200 = 0.25. The steps share one record and run in order, so
// 900 stands twice: the first update starts the voice silent, the second gives it its level.
TEST_F(PropSpawners, AnAmbientStretchFadesWithTheCamera) {
  ambient_sound_t* r = add_ambient(1000.0f, 1400.0f, 200.0f);
  struct step_t {
    f32 x;
    u8 playing;
    f32 level;  // of the event's own volume; -1 for the silent start
  };
  const step_t steps[] = {
      {800.0f, 0, 0.0f},    // exactly at the fade band's outer end: level 0
      {900.0f, 1, -1.0f},   // starts silent...
      {900.0f, 1, 0.5f},    // ...and takes its level a tick later
      {1000.0f, 1, 1.0f},   // the stretch's ends play at full level
      {1400.0f, 1, 1.0f},
      {1550.0f, 1, 0.25f},
      {1600.0f, 0, 0.0f},   // at right x + falloff: stopped
  };
  u64 voice = 0;
  for (const step_t& s : steps) {
    s_camera.pos.x = s.x;
    level_ambient_sounds_update();
    EXPECT_EQ(r->playing, s.playing) << s.x;
    if (s.playing) {
      // Kept outside the loop because the check at the end needs the voice that was playing before
      // the last step stopped it.
      voice = r->voice;
      ASSERT_NE(voice, 0u);
      if (s.level < 0.0f) {
        EXPECT_LT(voice_get_volume(voice), 0.001f) << s.x;
      } else {
        EXPECT_NEAR(voice_get_volume(voice), WIND * s.level, 1e-4) << s.x;
      }
    }
  }
  EXPECT_FALSE(sound_is_playing(voice));
}

// Unlike a range spawner's stretch, both ends belong to this one: 500 and 600 play, 499.9 and
// 600.1 do not. With a falloff of 0 there is no fade band, so the level is full or nothing.
TEST_F(PropSpawners, WithoutFalloffAStretchPlaysExactlyInsideItsEnds) {
  ambient_sound_t* r = add_ambient(500.0f, 600.0f, 0.0f);
  // Its stretch covers all the tested positions, so being out of use is the one thing that keeps
  // it silent.
  ambient_sound_t* unused = add_ambient(0.0f, 2000.0f, 0.0f);
  unused->in_use = 0;
  for (f32 x : {499.9f, 500.0f, 550.0f, 600.0f, 600.1f}) {
    s_camera.pos.x = x;
    // Two updates for each position: the first may start the voice, which is silent until the
    // second sets its level.
    level_ambient_sounds_update();
    level_ambient_sounds_update();
    const bool inside = x >= 500.0f && x <= 600.0f;
    EXPECT_EQ(r->playing, inside ? 1 : 0) << x;
    if (inside) { EXPECT_NEAR(voice_get_volume(r->voice), WIND, 1e-4) << x; }
    EXPECT_EQ(unused->playing, 0) << "a record out of use is skipped";
  }
}

TEST_F(PropSpawners, PauseHoldsTheSoundsAndStopEmptiesTheTable) {
  ambient_sound_t* r = add_ambient(0.0f, 1000.0f, 0.0f);
  s_camera.pos.x = 500.0f;
  s_game.paused = 1;
  level_ambient_sounds_update();
  EXPECT_EQ(r->playing, 0);
  s_game.paused = 0;
  level_ambient_sounds_update();
  ASSERT_EQ(r->playing, 1);
  const u64 voice = r->voice;
  // Switching off goes by sound id, and it both retires the record and stops its voice. Stopping
  // the whole table, below, also resets the count.
  level_ambient_sound_switch_off("amb_level_wind_loop");
  EXPECT_EQ(r->in_use, 0);
  EXPECT_FALSE(sound_is_playing(voice));
  add_ambient(0.0f, 1000.0f, 0.0f);
  level_ambient_sounds_update();
  level_ambient_sounds_stop();
  EXPECT_EQ(s_ambient_sounds.count, 0u);
  for (const ambient_sound_t& a : s_ambient_sounds.records) EXPECT_EQ(a.in_use, 0);
}

// ---- the test stage in the running game ----

// A stage 4000 pixels wide with a range spawner of pickups over 600 to 2000
// (every 1 to 1.5 seconds), a crate that respawns every second at x 1500, and
// a wind loop over 1200 to 1400 fading over 200 pixels on each side.
const char k_stage[] = R"({
  "prop_spawners": {"pickup_health_1": [{"range_x": {"min": 600, "max": 2000}, "range_z": {"min": 180, "max": 240},
                                         "frequency": {"min": 1, "max": 1.5}}]},
  "props": {"crate_00": [{"position": {"x": 1500, "y": 0, "z": 200},
                          "spawner": {"respawns": true, "frequency": {"min": 1, "max": 1}}}]},
  "ambient_sounds": [{"sound_id": "amb_level_wind_loop", "position": 1300, "width": 200, "falloff": 200}]
})";

// Runs whole game ticks on the stage above. The fixed random seed makes the spawn times repeat
// from run to run. The mode change gets one tick before the level text is loaded, and stage width
// and camera are set after the load.
class TestStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    s_game.rng_state = 4242;
    game_set_mode(GAME_MODE_BRAWLER, 28, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    // The size leaves out the literal's closing zero byte.
    ASSERT_EQ(brawler_level_load_text(k_stage, sizeof k_stage - 1, "levels/test_stage.json"), LEVEL_LOAD_OK);
    s_level.stage_width = 4000.0f;
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  }

  // 900 ticks with the camera carried right 2 pixels a tick from x 240; `each` runs after every tick.
  template <typename F>
  void play(F&& each) {
    // The camera is placed before the tick, so the tick works with the new position. It ends at
    // 240 + 2 * 899 = 2038, past the spawner's range and the wind's fade band.
    for (u32 t = 0; t < 900; ++t) {
      s_camera.pos.x = 240.0f + 2.0f * (f32)t;
      harness_ticks(1);
      each(t);
    }
  }
};

TEST_F(TestStage, SpawnersAndTheWindFollowTheCamera) {
  ASSERT_EQ(s_prop_spawners.count, 2u);
  ASSERT_EQ(s_ambient_sounds.count, 1u);
  const i32 pickup = prop_type_find("pickup_health_1"), crate = prop_type_find("crate_00");
  // Compared by handle, not by address, because a pool slot can be used again for a new prop.
  std::vector<u32> seen;  // handles of the props already counted
  u32 pickups = 0, crates = 0, first_pickup = 0, last_pickup = 0;
  bool wind_started_silent = false, wind_stopped = false;
  f32 loudest = 0.0f;
  s_prop_pool.walk([&](prop_t* p) { seen.push_back(p->handle_word); });  // the placed crate
  play([&](u32 t) {
    // Read after the tick, while the spawn happened during it; the checks below therefore allow 2
    // pixels, one tick's travel.
    const f32 cx = s_camera.pos.x;
    s_prop_pool.walk([&](prop_t* p) {
      for (u32 h : seen) {
        if (h == p->handle_word) return;
      }
      seen.push_back(p->handle_word);
      if (p->type_index == pickup) {
        EXPECT_NEAR(p->actor.pos.x, cx + 480.0f, 2.0f) << "beyond the view's right edge, tick " << t;
        EXPECT_GT(cx, 600.0f);
        EXPECT_LT(cx, 2000.0f);
        if (pickups > 0) { EXPECT_GE(t - last_pickup, 60u); }
        if (pickups == 0) first_pickup = t;
        last_pickup = t, ++pickups;
      } else if (p->type_index == crate) {
        EXPECT_EQ(p->actor.pos.x, 1500.0f);
        EXPECT_LT(fabsf(1500.0f - cx), 482.0f) << "respawned only with the camera near";
        ++crates;
      }
    });
    const ambient_sound_t& wind = s_ambient_sounds.records[0];
    if (wind.playing) {
      const f32 v = voice_get_volume(wind.voice);
      // Holds only until the first audible reading: if the loop's first volume were not silent,
      // loudest would already be above 0 and the flag could never be set.
      if (loudest == 0.0f && !wind_started_silent) wind_started_silent = v < 0.001f;
      loudest = fmaxf(loudest, v);
      EXPECT_GT(cx, 1000.0f - 2.0f);
      EXPECT_LT(cx, 1600.0f + 2.0f);
    }
    wind_stopped = wind_stopped || (loudest > 0.0f && !wind.playing);
  });
  EXPECT_GT(first_pickup, 0u);
  EXPECT_GE(pickups, 8u) << "camera x 600 to 2000 takes 700 ticks: one every 61 to 91";
  EXPECT_LE(pickups, 12u);
  EXPECT_EQ(crates, 7u) << "one a second (61 ticks) over the 478 ticks the camera is within 480";
  EXPECT_TRUE(wind_started_silent);
  EXPECT_NEAR(loudest, WIND, 1e-3) << "full level inside the stretch";
  EXPECT_TRUE(wind_stopped);
}

// The first run is live from the fixture, the second starts from a load of the same state, and
// equal hashes show that the bytes hold all that the outcome depends on. The third loads at tick
// 450, camera x 1140, where the range spawner, the crate's respawner and the wind's fade are all
// at work.
TEST_F(TestStage, TheStageReplaysToTheSameStateAlsoAcrossASaveAndLoad) {
  const std::vector<u8> start = harness_state_bytes();
  play([](u32) {});
  const u32 first = harness_state_hash();
  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  play([](u32) {});
  EXPECT_EQ(harness_state_hash(), first);
  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  play([&](u32 t) {
    // Returns from the lambda alone, as a failed ASSERT in it would; the run goes on with the next
    // tick.
    if (t != 450) return;
    const std::vector<u8> middle = harness_state_bytes();
    ASSERT_TRUE(game_state_load(middle.data(), (i32)middle.size()));
    EXPECT_EQ(harness_state_bytes(), middle) << "save, load, save gives the same bytes";
  });
  EXPECT_EQ(harness_state_hash(), first) << "across a save and load in the middle";
}

// Four loads cover the cases of playing now against playing in the state: both, live only, state
// only. The reference to the record stays good because a load writes the table in place.
TEST_F(TestStage, ALoadKeepsTheVoiceOfAPlayingStretchAndStopsOneTheStateDoesNotPlay) {
  const std::vector<u8> silent = harness_state_bytes();
  s_camera.pos.x = 1300.0f;
  level_ambient_sounds_update();
  const ambient_sound_t& wind = s_ambient_sounds.records[0];
  ASSERT_EQ(wind.playing, 1);
  const u64 voice = wind.voice;
  const std::vector<u8> playing = harness_state_bytes();
  ASSERT_TRUE(game_state_load(playing.data(), (i32)playing.size()));
  EXPECT_EQ(wind.voice, voice) << "voices are not streamed: the live one is kept";
  EXPECT_TRUE(sound_is_playing(voice));
  ASSERT_TRUE(game_state_load(silent.data(), (i32)silent.size()));
  EXPECT_EQ(wind.playing, 0);
  EXPECT_FALSE(sound_is_playing(voice)) << "a loop the loaded state does not play is stopped";
  ASSERT_TRUE(game_state_load(playing.data(), (i32)playing.size()));
  EXPECT_EQ(wind.playing, 1);
  EXPECT_TRUE(sound_is_playing(wind.voice)) << "a loop the loaded state plays starts again";
  EXPECT_LT(voice_get_volume(wind.voice), 0.001f) << "silent until the next update gives its level";
  // Equal although the voice is a new one, since voices are not part of the bytes.
  EXPECT_EQ(harness_state_bytes(), playing);
}

// A waterfall's loop plays while the hero stands by it: a state taken then,
// loaded after the hero walked away and the loop stopped, starts it again; a
// state taken away from it stops it.
TEST_F(TestStage, ALoadStartsAPropsLoopItsStatePlaysAndStopsOneItDoesNot) {
  const char stage[] = R"({"props": {"waterfall": [{"position": {"x": 1300, "y": 0, "z": 200}}]}})";
  ASSERT_EQ(brawler_level_load_text(stage, sizeof stage - 1, "levels/test_stage.json"), LEVEL_LOAD_OK);
  s_level.stage_width = 4000.0f;
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  s_player_count = 1;
  hero_t* hero = hero_spawn(0, 1300.0f, 0.0f, 210.0f, 0, 0);
  ASSERT_NE(hero, nullptr);
  prop_t* fall = nullptr;
  // Picks the prop that has a sound emitter; the stage places just the waterfall.
  s_prop_pool.walk([&](prop_t* q) { fall = q->emitter_count > 0 ? q : fall; });
  ASSERT_NE(fall, nullptr);
  const prop_sound_emitter_t& loop = fall->emitters[0];
  camera_reset(1300.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  hero->actor.pos = {1300.0f, 0.0f, 210.0f};
  harness_ticks(2);

  ASSERT_EQ(loop.playing, 1);
  const std::vector<u8> playing = harness_state_bytes();
  const u64 before = loop.voice;

  // Camera and hero both move 1200 pixels off, and the ticks that follow stop the loop. The state
  // taken then is the one that must silence it at the end.
  camera_reset(2500.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  hero->actor.pos = {2500.0f, 0.0f, 210.0f};
  harness_ticks(2);
  ASSERT_EQ(loop.playing, 0);
  EXPECT_FALSE(sound_is_playing(before));
  const std::vector<u8> away = harness_state_bytes();

  ASSERT_TRUE(game_state_load(playing.data(), (i32)playing.size()));
  EXPECT_EQ(loop.playing, 1);
  EXPECT_TRUE(sound_is_playing(loop.voice)) << "the loaded state's loop plays";
  EXPECT_EQ(harness_state_bytes(), playing);
  const u64 started = loop.voice;
  ASSERT_TRUE(game_state_load(playing.data(), (i32)playing.size()));
  EXPECT_EQ(loop.voice, started) << "a loop that plays keeps its voice";
  ASSERT_TRUE(game_state_load(away.data(), (i32)away.size()));
  EXPECT_EQ(loop.playing, 0);
  EXPECT_FALSE(sound_is_playing(started)) << "a loop the loaded state does not play is stopped";
}

}  // namespace
