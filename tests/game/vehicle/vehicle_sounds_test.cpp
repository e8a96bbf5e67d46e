// The vehicle mode's sounds through the real mixer: the loop channels, the
// debris sound's fade with distance, the voices objects keep in the saved
// states, and the three ways out of a vehicle level that stop and empty the
// mode's voice table.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "../netplay_test_session.h"
#include "../section_check.h"
#include "cutscene/cutscene.h"
#include "harness.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "online/rollback_sound.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/state_sections.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

const char* const k_engine = "sfx_motorcycle_engine_loop";

class VehicleSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
  }
  void TearDown() override { super_scaler_loop_sounds_stop(); }
};

// The debris sound of an object at track position y, camera 0 at 5000, as a level in dB.
f32 debris_db(f32 y) {
  mobj_t rock = {};
  rock.y = y;
  ss_play_debris_sound(&rock);
  EXPECT_TRUE(sound_is_playing(ss_loop_voices[SS_SHOT_VOICE]));
  return 20.0f * log10f(voice_get_volume(ss_loop_voices[SS_SHOT_VOICE]));
}

TEST_F(VehicleSounds, NineLoopChannelsAndTheTenthRequestRefused) {
  for (i32 i = 0; i < 9; ++i) {
    const i32 channel = ss_sound_loop_channel(k_engine);
    ASSERT_EQ(channel, SS_LOOP_CHANNEL_FIRST + i);
    EXPECT_TRUE(sound_is_playing(ss_loop_voices[channel]));
  }
  EXPECT_EQ(ss_sound_loop_channel(k_engine), -1) << "the tenth";

  // The owner gives a channel back; only a sound that starts takes it.
  sound_stop(ss_loop_voices[24]);
  ss_loop_voices[24] = 0;
  EXPECT_EQ(ss_sound_loop_channel(nullptr), -1);
  EXPECT_EQ(ss_loop_voices[24], 0u);
  EXPECT_EQ(ss_sound_loop_channel("sfx_no_such_sound"), -1);
  EXPECT_EQ(ss_loop_voices[24], 0u);
  EXPECT_EQ(ss_sound_loop_channel(k_engine), 24);
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i < SS_LOOP_CHANNEL_FIRST || i > SS_LOOP_CHANNEL_LAST) {
      EXPECT_EQ(ss_loop_voices[i], 0u) << i;
    }
  }
}

TEST_F(VehicleSounds, DebrisFadesOverTwoThousandUnitsAheadOfTheCamera) {
  s_mcam[0].y = 5000;
  EXPECT_NEAR(debris_db(5000 - 160 - 1000), 20 * log10(0.4), 0.01) << "1000 ahead: about -8 dB";
  EXPECT_NEAR(debris_db(5000 - 160 - 1500), 20 * log10(0.2), 0.01);
  EXPECT_NEAR(debris_db(4950), 20 * log10(0.8), 0.01) << "level with the camera: full";
  EXPECT_NEAR(debris_db(5000 - 160 - 5000), -96, 0.01) << "beyond the fade: held at -96 dB";
  EXPECT_NEAR(debris_db(5000 - 160 - 2000), -96, 0.01) << "silence is -96 dB, not minus infinity";

  // Camera 1 decides what lies behind; camera 0 still measures the distance.
  ss_active_cam_index = 1;
  s_mcam[1].y = 3000;
  EXPECT_NEAR(debris_db(5000 - 160 - 1500), 20 * log10(0.8), 0.01);

  // Each new one replaces the shot voice.
  const u64 before = ss_loop_voices[SS_SHOT_VOICE];
  debris_db(0);
  EXPECT_NE(ss_loop_voices[SS_SHOT_VOICE], before);
  EXPECT_FALSE(sound_is_playing(before));
}

// The vehicle section as written now, and a load of it (the check pass, then the read).
std::vector<u8> vehicle_section() { return section_bytes(super_scaler_serialize); }
bool vehicle_section_load(std::vector<u8> bytes) {
  if (!section_bytes_read(super_scaler_serialize, bytes)) return false;
  state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
  super_scaler_serialize(&s);
  return !s.overflow;
}

TEST_F(VehicleSounds, SavedStatesHoldWhetherEachEntryPlaysAndALoadMatchesTheVoicesToThem) {
  const std::vector<u8> silent = vehicle_section();
  const i32 loop = ss_sound_loop_channel(k_engine);
  ASSERT_EQ(loop, SS_LOOP_CHANNEL_FIRST);
  ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_laser_single_shot", nullptr);
  const u64 first_loop = ss_loop_voices[loop], shot = ss_loop_voices[SS_SHOT_VOICE];
  ASSERT_TRUE(sound_is_playing(first_loop));
  ASSERT_TRUE(sound_is_playing(shot));
  const std::vector<u8> playing = vehicle_section();
  EXPECT_NE(playing, silent);

  // Silent in the state: the loop stops, the shot is forgotten and plays out.
  ASSERT_TRUE(vehicle_section_load(silent));
  EXPECT_EQ(ss_loop_voices[loop], 0u);
  EXPECT_FALSE(sound_is_playing(first_loop));
  EXPECT_EQ(ss_loop_voices[SS_SHOT_VOICE], 0u);
  EXPECT_TRUE(sound_is_playing(shot));

  // Playing in the state with no voice here: marked, taken, silent, harmless.
  ASSERT_TRUE(vehicle_section_load(playing));
  EXPECT_EQ(ss_loop_voices[loop], SS_VOICE_ELSEWHERE);
  EXPECT_EQ(ss_loop_voices[SS_SHOT_VOICE], SS_VOICE_ELSEWHERE);
  EXPECT_EQ(vehicle_section(), playing);
  EXPECT_FALSE(sound_is_playing(SS_VOICE_ELSEWHERE));
  EXPECT_EQ(voice_get_volume(SS_VOICE_ELSEWHERE), 0.0f);
  EXPECT_TRUE(sound_is_playing(shot)) << "stopping nothing stops no voice";
  sound_stop(SS_VOICE_ELSEWHERE);
  EXPECT_TRUE(sound_is_playing(shot));
  EXPECT_EQ(ss_sound_loop_channel(k_engine), loop + 1) << "the state's loop keeps its channel";

  // A loop that plays here in an entry the state has playing is kept, and
  // another handle in it writes the same bytes.
  ss_loop_voices[loop] = sound_play_by_name(k_engine, nullptr);
  const u64 second_loop = ss_loop_voices[loop];
  ASSERT_NE(second_loop, first_loop);
  sound_stop(ss_loop_voices[loop + 1]);
  ss_loop_voices[loop + 1] = 0;
  EXPECT_EQ(vehicle_section(), playing);
  ASSERT_TRUE(vehicle_section_load(playing));
  EXPECT_EQ(ss_loop_voices[loop], second_loop);
  EXPECT_TRUE(sound_is_playing(second_loop));
  sound_stop(shot);
}

// A kept voice as rollback_kept_voice_sync streams it, one handle alone.
u64 s_kept;
void kept_serialize(state_stream_t* s) { rollback_kept_voice_sync(s, &s_kept); }

bool kept_load(std::vector<u8> bytes) {
  state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
  kept_serialize(&s);
  return !s.overflow && s.position == (i32)bytes.size();
}

std::vector<u8> kept_bytes(u64 voice) {
  std::vector<u8> bytes(8);
  memcpy(bytes.data(), &voice, 8);
  return bytes;
}

// A voice an object keeps (the hero select's greeting and heroes) travels in
// the state when it is an online session's virtual voice, identical on every
// machine, and never as this machine's mixer voice.
TEST_F(VehicleSounds, AKeptVoiceTravelsInTheStateAsAVirtualVoiceAndNeverAsAMixerVoice) {
  const u64 virtual_voice = SOUND_VIRTUAL_VOICE | 7;
  s_kept = sound_play_by_name("sfx_laser_single_shot", nullptr);
  const u64 mixer = s_kept;
  ASSERT_NE(mixer, 0u);
  ASSERT_EQ(mixer & SOUND_VIRTUAL_VOICE, 0u);
  EXPECT_EQ(section_bytes(kept_serialize), kept_bytes(0)) << "a mixer voice is written as none";
  ASSERT_TRUE(kept_load(kept_bytes(0)));
  EXPECT_EQ(s_kept, mixer) << "and a load of none keeps it playing here";

  ASSERT_TRUE(kept_load(kept_bytes(virtual_voice)));
  EXPECT_EQ(s_kept, virtual_voice) << "a virtual voice is taken as it is";
  EXPECT_EQ(section_bytes(kept_serialize), kept_bytes(virtual_voice));
  ASSERT_TRUE(kept_load(kept_bytes(0)));
  EXPECT_EQ(s_kept, 0u) << "a virtual voice the loaded state does not hold is forgotten";

  // Only none and a virtual voice inside the table are read.
  EXPECT_FALSE(section_bytes_read(kept_serialize, kept_bytes(SOUND_VIRTUAL_VOICE | 256)));
  EXPECT_FALSE(section_bytes_read(kept_serialize, kept_bytes(mixer)));
  EXPECT_TRUE(section_bytes_read(kept_serialize, kept_bytes(SOUND_VIRTUAL_VOICE | 255)));
  sound_stop(mixer);
  s_kept = 0;
}

// A loop on a channel and a sequence's voice that start in an online frame
// play on virtual voices, and the vehicle section carries them: the frame
// rolled back and run again plays the same voices and writes the same bytes,
// and a machine whose own history holds another voice, or none, takes the
// state's when it loads it, so that the next frame's volume lands on the
// same record everywhere and a stop ends the state's voice.
TEST_F(VehicleSounds, AnOnlineLoopsVirtualVoiceTravelsInTheSavedState) {
  test_netplay_session_t online;
  s_netplay = online.session;
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  i32 loop = -1;
  auto advance = [&](auto step) {
    online.session->advancing = 1;
    step();
    online.session->advancing = 0;
  };
  auto start = [&] {
    loop = ss_sound_loop_channel(k_engine);
    kx_sequence_voices[0] = sound_play_by_name("sfx_scaler_sword_cin_whoosh", nullptr);
  };
  static voice_table_t before_table, playing_table;
  const std::vector<u8> before = vehicle_section();
  voice_table_save(&before_table);
  advance(start);
  ASSERT_EQ(loop, SS_LOOP_CHANNEL_FIRST);
  const u64 voice = ss_loop_voices[loop], sequence = kx_sequence_voices[0];
  ASSERT_NE(voice & SOUND_VIRTUAL_VOICE, 0u);
  ASSERT_NE(sequence & SOUND_VIRTUAL_VOICE, 0u);
  const std::vector<u8> playing = vehicle_section();
  voice_table_save(&playing_table);

  voice_table_load(before_table);
  ASSERT_TRUE(vehicle_section_load(before));
  EXPECT_EQ(ss_loop_voices[loop], 0u) << "the state from before the play holds no voice";
  EXPECT_EQ(kx_sequence_voices[0], 0u);
  advance(start);
  EXPECT_EQ(ss_loop_voices[loop], voice) << "the frame run again plays the same voice";
  EXPECT_EQ(kx_sequence_voices[0], sequence);
  EXPECT_EQ(vehicle_section(), playing);

  for (u64 held : {(u64)0, SOUND_VIRTUAL_VOICE | 200}) {
    SCOPED_TRACE(held);
    ss_loop_voices[loop] = held;
    kx_sequence_voices[0] = held;
    voice_table_load(playing_table);
    ASSERT_TRUE(vehicle_section_load(playing));
    EXPECT_EQ(ss_loop_voices[loop], voice) << "the state's voice, not a mark or this machine's own";
    EXPECT_EQ(kx_sequence_voices[0], sequence);
    EXPECT_EQ(vehicle_section(), playing);
    advance([&] { voice_set_volume(ss_loop_voices[loop], 0.25f); });
    EXPECT_EQ(s_rollback_voices[voice & 0xFF].volume, 0.25f) << "the next frame sets its volume";
    advance([&] { ss_loop_channel_release(&loop); });
    EXPECT_EQ(s_rollback_voices[voice & 0xFF].active, 0) << "and the owner's stop ends it";
    loop = SS_LOOP_CHANNEL_FIRST;
  }

  // A virtual voice outside the table, or any other word, is refused.
  std::vector<u8> bad = playing;
  const u64 outside = SOUND_VIRTUAL_VOICE | 256;
  const size_t at = (size_t)(std::search(bad.begin(), bad.end(), (const u8*)&voice, (const u8*)&voice + 8) - bad.begin());
  ASSERT_LT(at, bad.size());
  memcpy(&bad[at], &outside, 8);
  EXPECT_FALSE(section_bytes_read(super_scaler_serialize, bad));
  memcpy(&bad[at], &SS_VOICE_ELSEWHERE, 8);
  EXPECT_FALSE(section_bytes_read(super_scaler_serialize, bad));
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  memset(s_rollback_voices, 0, sizeof s_rollback_voices);
  for (u64& v : ss_loop_voices) v = 0;
  for (u64& v : kx_sequence_voices) v = 0;
  s_netplay = nullptr;
}

// Three loops and the shot voice of a running vehicle level.
void start_vehicle_voices() {
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, (u32)GAME_MODE_VEHICLE);
  for (i32 i = 0; i < 3; ++i) ASSERT_GE(ss_sound_loop_channel(k_engine), 0);
  mobj_t rock = {};
  ss_play_debris_sound(&rock);
  ASSERT_TRUE(sound_is_playing(ss_loop_voices[SS_SHOT_VOICE]));
}

void expect_voices_stopped_and_empty(const u64 (&voices)[LOOP_VOICE_COUNT]) {
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    EXPECT_EQ(ss_loop_voices[i], 0u) << i;
    if (voices[i]) {
      EXPECT_FALSE(sound_is_playing(voices[i])) << i;
    }
  }
}

TEST_F(VehicleSounds, QuittingFromThePauseMenuStopsTheModesVoices) {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].health = 100;  // a machine without health is destroyed by its first frame
  s_player_count = 1;
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  pause_menu_open(0);
  player_t& p = s_players[0];
  for (i32 n = 0; n < 100 && s_pause_menu.cursor != (i32)PAUSE_ITEM_LEAVE_OR_QUIT; ++n) {
    p.pressed[PLAYER_ACTION_DOWN] = s_pause_menu.settle_ticks >= (i32)PAUSE_SETTLE_TICKS;
    pause_menu_update();
    p.pressed[PLAYER_ACTION_DOWN] = 0;
  }
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  p.accept_pressed = 1;
  pause_menu_update();
  p.accept_pressed = 0;
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_MAIN_MENU);
  expect_voices_stopped_and_empty(voices);
}

TEST_F(VehicleSounds, TheGameOverAfterTheLastContinueStopsTheModesVoices) {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].health = 100;  // a machine without health is destroyed by its first frame
  s_player_count = 1;
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  s_game.continues = 0;
  s_players[0].out = 1;
  continue_screen_update();
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_GAME_OVER);
  expect_voices_stopped_and_empty(voices);
}

TEST_F(VehicleSounds, ACutsceneLoadingTheMainMenuStopsTheModesVoices) {
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  cutscene_start("cs_load_main_menu", nullptr);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU; }));
  expect_voices_stopped_and_empty(voices);
}

}  // namespace
