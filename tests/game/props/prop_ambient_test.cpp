// Props that make a stage feel alive: the bird that walks about its home and
// flies off when someone comes near, and the props' positional sounds, which
// start silent, follow the nearest hero's distance and stop out of range.
#include <math.h>
#include <string.h>

#include <vector>

#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "netplay_test_session.h"
#include "online/rollback_sound.h"
#include "players/players.h"
#include "prop_fixture.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Steps two kinds of ambient prop, the walking bird and the looping positional sound, and checks
// the exact distances and volumes at which they change. The fixture supplies one keyboard hero and
// a fixed camera; a test spawns a prop, moves the hero, runs props_update for behaviour or
// prop_sounds_update for sound, then reads the prop's fields. A volume means something only from
// the second sound update on, because the first one just starts the voice in silence. The last
// test adds an online session and runs a frame again from saved state.
class PropAmbient : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    hero_ = keyboard_hero_at(100.0f);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use hero_ without
    // a null check.
    ASSERT_NE(hero_, nullptr);
    s_game.super_active = s_game.super_freeze = 0;
  }
  void TearDown() override {
    // The player table is global and one test marks player 0 as out, so the flag is cleared here
    // for whatever runs next.
    s_players[0].out = 0;
    PropWorld::TearDown();
  }

  // Writes the position directly, with no tick in between, so the next update sees exactly this
  // distance.
  void place_hero(f32 x, f32 z) { hero_->actor.pos = vec3{x, 0.0f, z}; }

  hero_t* hero_ = nullptr;
};

// ---- the bird ----

TEST_F(PropAmbient, ABirdFliesOffFromAnyoneNearerThanForty) {
  // The limit is strict: at x 260 the hero is exactly 40 away and the bird stays below state 4,
  // while at 39.9 it takes off.
  for (f32 distance : {40.0f, 39.9f}) {
    SCOPED_TRACE(distance);
    prop_t* bird = spawn_prop("bird", 300, 0, 200);
    place_hero(300.0f - distance, 200.0f);
    props_update();
    EXPECT_EQ(bird->behavior_state >= 4, distance < 40.0f);
    entity_destroy(actor_entity(&bird->actor));
  }
}

TEST_F(PropAmbient, ABirdFarFromHomeWalksBackAtItsNextDecision) {
  place_hero(-500.0f, 200.0f);
  prop_t* bird = spawn_prop("bird", 300, 0, 200);
  props_update();  // the first tick remembers home and sets the timer
  f32 home;
  // The first four bytes of the behaviour data hold the home x as a raw f32; copying them out
  // avoids reading a byte array through a float pointer.
  memcpy(&home, bird->behavior_data.bytes, sizeof home);
  EXPECT_EQ(home, 300.0f);
  bird->actor.pos.x = 269.0f;  // 31 left of home
  // An age of 60 makes the decision due in the next update. That update both picks state 3 and
  // takes the first step of 1.5, so 269 becomes 270.5.
  bird->frames_alive = 60;
  bird->behavior_state = 0;
  props_update();
  EXPECT_EQ(bird->behavior_state, 3u) << "walking right, whatever the draw";
  EXPECT_EQ(bird->actor.pos.x, 270.5f);
}

TEST_F(PropAmbient, AFlyingBirdIsGoneWhenItPassesTheTopOfTheView) {
  place_hero(-500.0f, 200.0f);
  prop_t* bird = spawn_prop("bird", 300, 0, 200);
  props_update();
  bird->behavior_state = 5;
  // The bird is destroyed inside the loop, so its end is watched through the handle; the pointer
  // must not be read after that.
  const entity_handle_t h = actor_entity(&bird->actor);
  int ticks = 1;
  while (entity_from_handle(h) && ticks < 200) {
    props_update();
    ++ticks;
  }
  // The counter starts at 1, so the loop ran ticks - 1 updates. After 135 of them the bird is at
  // 270, which is not yet above the limit; the 136th brings it to 272.
  EXPECT_EQ(ticks - 1, 136) << "2 a tick from the floor: 272 is the first height above 270";
}

TEST_F(PropAmbient, ABirdWhoseAnimationHasNoTicksHoldsTickZero) {
  place_hero(-500.0f, 200.0f);
  prop_t* bird = spawn_prop("bird", 300, 0, 200);
  props_update();
  bird->behavior_state = 2;
  bird->actor.anim_length = 0;  // as a saved state may carry it
  props_update();
  EXPECT_EQ(bird->actor.tick, 0u);
}

// ---- positional sounds ----

f32 volume_of(const prop_sound_emitter_t& e) { return voice_get_volume(e.voice); }

TEST_F(PropAmbient, ARangedLoopStartsSilentRisesAsTheHeroNearsAndStopsOutOfRange) {
  prop_t* fall = spawn_prop("waterfall", 300, 0, 200);
  ASSERT_EQ(fall->emitter_count, 1);
  prop_sound_emitter_t& e = fall->emitters[0];
  ASSERT_EQ(e.range, 200.0f);
  place_hero(0.0f, 200.0f);
  prop_sounds_update();
  EXPECT_EQ(e.playing, 0);
  place_hero(150.0f, 200.0f);
  prop_sounds_update();
  ASSERT_EQ(e.playing, 1);
  EXPECT_NE(e.voice, 0u);
  EXPECT_LT(volume_of(e), 0.001f) << "started silent";
  // The loop's own level is -6 dB, a factor of about 0.501. Distance scales it by (range -
  // distance) / range: 150 away gives 50 / 200 = 0.25, 50 away gives 0.75, and no distance gives
  // the full level.
  const f32 g = powf(10.0f, -6.0f / 20.0f);
  prop_sounds_update();
  EXPECT_NEAR(volume_of(e), g * 0.25f, 1e-4);
  place_hero(250.0f, 200.0f);
  prop_sounds_update();
  EXPECT_NEAR(volume_of(e), g * 0.75f, 1e-4);
  place_hero(300.0f, 200.0f);
  prop_sounds_update();
  EXPECT_NEAR(volume_of(e), g, 1e-4);
  // The id is kept before the stop so that the check below asks about the voice that was really
  // playing, whatever the emitter holds by then.
  const u64 voice = e.voice;
  place_hero(600.0f, 200.0f);
  prop_sounds_update();
  EXPECT_EQ(e.playing, 0);
  EXPECT_FALSE(sound_is_playing(voice));
}

TEST_F(PropAmbient, DepthCountsTwiceAndWithoutAHeroEverythingFallsSilent) {
  prop_t* beside = spawn_prop("waterfall", 300, 0, 200);
  prop_t* deeper = spawn_prop("waterfall", 200, 0, 250);
  // With depth doubled both props are 100 away, one by 100 across and the other by 2 x 50 in
  // depth, so both play at half level.
  place_hero(200.0f, 200.0f);  // 100 beside the first, 50 shallower than the second
  prop_sounds_update();
  prop_sounds_update();
  EXPECT_NEAR(volume_of(beside->emitters[0]), volume_of(deeper->emitters[0]), 1e-5);
  EXPECT_GT(volume_of(beside->emitters[0]), 0.0f);
  s_players[0].out = 1;
  prop_sounds_update();
  EXPECT_EQ(beside->emitters[0].playing, 0);
  EXPECT_EQ(deeper->emitters[0].playing, 0);
}

TEST_F(PropAmbient, ARangeOfZeroNeverPlaysAndACameraBasedOneIgnoresDepth) {
  prop_t* none = spawn_prop("waterfall", 100, 0, 200);
  // The hero stands right on this prop, so only the zero range can be what keeps it silent.
  none->emitters[0].range = 0.0f;
  // It lies 700 deeper than the hero, far beyond the range of 200. Measured from the camera it is
  // 100 across, which gives (200 - 100) / 200 = 0.5.
  prop_t* cam = spawn_prop("waterfall", s_camera.pos.x + 100.0f, 0, 900);
  cam->emitters[0].camera_based_vol = 1;
  place_hero(100.0f, 200.0f);
  prop_sounds_update();
  prop_sounds_update();
  EXPECT_EQ(none->emitters[0].playing, 0);
  ASSERT_EQ(cam->emitters[0].playing, 1);
  EXPECT_NEAR(volume_of(cam->emitters[0]), powf(10.0f, -6.0f / 20.0f) * 0.5f, 1e-4);
}

TEST_F(PropAmbient, AnEmitterWithoutRangeIsLeftToItsOwner) {
  prop_t* p = spawn_prop("sound_emitter", s_camera.pos.x + 300.0f, 0, 200);
  prop_emitter_append(p, sound_id("sfx_prop_waterfall_loop"), 0.0f, 0, 1);
  prop_sound_emitter_t& e = p->emitters[0];
  // The test acts as the owner here: it starts the voice itself and must also stop it at the end,
  // because the update leaves an emitter without range alone.
  e.voice = sound_play(sound_find("sfx_prop_waterfall_loop"), nullptr);
  e.playing = 1;
  place_hero(-900.0f, 200.0f);
  prop_sounds_update();
  EXPECT_EQ(e.playing, 1) << "no range: never stopped here";
  EXPECT_TRUE(sound_is_playing(e.voice));
  sound_stop(e.voice);
}

// A positional loop that starts in an online frame plays on a virtual voice,
// and the saved state carries that voice: the frame rolled back and run again
// plays the same voice, and a machine whose own history holds another voice,
// or none, takes the state's when it loads it, so that the next frame's
// volume lands on the same record everywhere.
TEST_F(PropAmbient, AnOnlineLoopsVirtualVoiceTravelsInTheSavedState) {
  test_netplay_session_t online;
  s_netplay = online.session;
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  const u32 mode = s_game.mode;
  s_game.mode = GAME_MODE_BRAWLER;  // the states hold the stage's world
  place_hero(100.0f, 200.0f);
  prop_t* p = spawn_prop("sound_emitter", 150.0f, 0, 200);
  ASSERT_TRUE(prop_emitter_append(p, sound_id("sfx_prop_waterfall_loop"), 200.0f, 0, 0));
  const entity_handle_t handle = actor_entity(&p->actor);
  // Looks the prop up by handle on each use, because loading a state rewrites the world and an
  // older pointer or reference may not survive that.
  auto emitter = [&]() -> prop_sound_emitter_t& { return prop_of(handle)->emitters[0]; };
  auto advance = [&] {
    // The flag is up only around the update, so that a sound started in it counts as part of an
    // online frame and gets a virtual voice.
    online.session->advancing = 1;
    prop_sounds_update();
    online.session->advancing = 0;
  };
  static voice_table_t before_table, playing_table;
  const std::vector<u8> before = harness_state_bytes();
  voice_table_save(&before_table);
  advance();
  const u64 voice = emitter().voice;
  ASSERT_NE(voice & SOUND_VIRTUAL_VOICE, 0u);
  ASSERT_EQ(emitter().playing, 1);
  const std::vector<u8> playing = harness_state_bytes();
  voice_table_save(&playing_table);

  // World and voice table are saved separately and must go back together; a table still holding
  // the first run's voice would not match a world from before it.
  voice_table_load(before_table);
  ASSERT_TRUE(harness_state_load(before));
  EXPECT_EQ(emitter().voice, 0u) << "the state from before the play holds no voice";
  advance();
  EXPECT_EQ(emitter().voice, voice) << "the frame run again plays the same voice";
  EXPECT_EQ(harness_state_bytes(), playing);

  // Stands for two other histories: a machine that holds no voice, and one that holds a different
  // virtual voice.
  for (u64 held : {(u64)0, SOUND_VIRTUAL_VOICE | 200}) {
    SCOPED_TRACE(held);
    emitter().voice = held;
    emitter().playing = held != 0;
    voice_table_load(playing_table);
    ASSERT_TRUE(harness_state_load(playing));
    EXPECT_EQ(emitter().voice, voice) << "the state's voice, not one this machine starts";
    EXPECT_EQ(harness_state_bytes(), playing);
    advance();
    // The low byte of the voice id is the index of its record. The hero is 50 away with a range of
    // 200, so the new volume cannot be zero.
    EXPECT_NE(s_rollback_voices[voice & 0xFF].volume, 0.0f) << "the next frame sets its volume";
  }
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  memset(s_rollback_voices, 0, sizeof s_rollback_voices);
  s_game.mode = mode;
  // The session belongs to a local object, so the global pointer has to be dropped before the test
  // returns.
  s_netplay = nullptr;
}

}  // namespace
