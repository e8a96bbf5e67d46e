// The game's sound layer in the running game, through the real mixer on its
// null output: the shipped table with its bank and buses, unique plays per
// frame, the shared random draw, probability, overrides, the rewind, the colour
// and pan wrappers, join voices, tracked loops, the event filters after a
// pause, and that no play touches the game's random numbers.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>

#include <vector>

#include "harness.h"
#include "actors/actor.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "audio/audio.h"
#include "arcade/karate_game.h"
#include "arcade/space_game.h"
#include "audio/wavebank.h"
#include "core/hash.h"
#include "level/camera.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// Puts a player in slot `slot`: its device, colour and whether it is out.
void seat(i32 slot, i32 device, u32 colour, u8 out = 0) {
  s_players[slot].device = device;
  s_players[slot].joined = 1;
  s_players[slot].colour = colour;
  s_players[slot].out = out;
}

class SoundPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    saved_game = s_game;
    engine = s_audio->engine;
    sound_stop_all_sfx();
    sound_frame_begin();
  }
  void TearDown() override {
    sound_loops_stop_all();
    sound_stop_all_sfx();
    s_rewinding = 0;
    s_join_voice_queue.count = 0;
    players_reset();
    s_game = saved_game;
  }

  static sound_override_t keep() {
    sound_override_t o;
    sound_override_init(&o);
    return o;
  }
  static sound_override_t unique() {
    sound_override_t o = keep();
    o.unique = 1;
    return o;
  }
  bool plays(u64 voice) { return voice != 0 && engine->is_valid_voice_handle((u32)voice); }

  game_state_t saved_game;
  mixer::engine* engine = nullptr;
};

TEST_F(SoundPlay, TheShippedTableLoadsItsBankAndBuses) {
  ASSERT_NE(s_sound_ids.payload, nullptr);
  ASSERT_NE(s_wave_banks[0], nullptr);
  for (u32 bus = 0; bus < SOUND_BUS_COUNT; ++bus) EXPECT_TRUE(engine->is_valid_voice_handle(s_sound_buses[bus].voice)) << bus;
  EXPECT_EQ(engine->get_voice_bus(s_sound_buses[4].voice), s_sound_buses[0].voice);  // bus 4 plays into bus 0
  EXPECT_EQ(engine->get_voice_bus(s_sound_buses[1].voice), 0u);                       // the music into the output
  EXPECT_NEAR(s_music_base_volume, powf(10.0f, -3.0f / 20.0f), 1e-6f);
  EXPECT_EQ(engine->get_max_active_voice_count(), SOUND_MAX_ACTIVE_VOICES);

  EXPECT_EQ(sound_find(nullptr), nullptr);
  EXPECT_EQ(sound_find(""), nullptr);
  EXPECT_EQ(sound_find("sfx_no_such_event"), nullptr);
  EXPECT_EQ(sound_play(nullptr, nullptr), 0u);
  EXPECT_EQ(sound_play_by_name(nullptr, nullptr), 0u);
  EXPECT_EQ(sound_play_by_name("sfx_no_such_event", nullptr), 0u);
  const xbd_name_table_t* music = (const xbd_name_table_t*)(s_sound_ids.payload + SOUND_TABLE_MUSIC_AT);
  EXPECT_NE(xbd_packed_find(music, "mus_main_title"), nullptr);
  EXPECT_EQ(xbd_packed_find(music, "sfx_ui_transition"), nullptr);
  EXPECT_TRUE(plays(sound_play_by_name("sfx_ui_transition", nullptr)));
}

// The karate and space cabinets play from banks 11 and 12 by name; each name
// they use is found there and sounds.
TEST_F(SoundPlay, TheCabinetBanksHoldEverySoundTheirGamesPlay) {
  EXPECT_EQ(sound_table_bank_count(&s_sound_ids), 13u);
  struct row_t {
    u32 bank;
    std::vector<const char*> names;
  };
  const row_t rows[] = {
      {KARATE_WAVE_BANK,
       {"coinFall", "gong", "karate_complete", "levelIntro", "lose", "powerSet", "scoreBlip", "smash_bad",
        "smash_good", "splat", "win_arpeggio", "wornOut"}},
      {SPACE_WAVE_BANK,
       {"blastVirus", "enemyShoot", "getPill", "grabVirus", "levelEnd", "playerShoot", "shipExplode", "shipHit",
        "spawnMutants", "stinger", "tally_bad", "tally_good", "thrust", "virusRemain", "wallDie", "warningBlip",
        "warp"}},
  };
  for (const row_t& row : rows) {
    ASSERT_NE(s_wave_banks[row.bank], nullptr) << row.bank;
    for (const char* name : row.names) {
      const i32 wave = audio_bank_find(row.bank, name);
      EXPECT_GE(wave, 0) << row.bank << " " << name;
      const u32 voice = audio_bank_play(row.bank, wave, 0.0f, 0.0f, 1.0f, 0);
      EXPECT_TRUE(plays(voice)) << row.bank << " " << name;
      engine->stop(voice);
    }
  }
}

TEST_F(SoundPlay, UniqueEventsStartAWaveOncePerFrameWaveZeroIncluded) {
  const wavebank_t* bank = s_wave_banks[0];
  const i32 low = wavebank_find(bank, "tone_low");
  ASSERT_GE(low, 0);
  ASSERT_EQ(bank->sound_ids[low], 0u) << "the bank is the first sound the game loads";

  // Two events on the same wave: the second is refused in the frame, and both play again in the next.
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_unique", nullptr)));
  EXPECT_EQ(sound_play_by_name("sfx_debug_unique_again", nullptr), 0u);
  EXPECT_EQ(sound_play_by_name("sfx_debug_unique", nullptr), 0u);
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_loop", nullptr)));  // not unique: not refused, not recorded
  EXPECT_EQ(s_sound_frame_ids.count, 1u);
  harness_ticks(1);  // the game frame empties the list first thing
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_unique_again", nullptr)));

  // With every entry taken, a unique play goes ahead unrecorded.
  sound_frame_begin();
  for (u32 i = 0; i < SOUND_FRAME_ID_CAPACITY; ++i) s_sound_frame_ids.ids[i] = 1000 + i;
  s_sound_frame_ids.count = SOUND_FRAME_ID_CAPACITY;
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_unique", nullptr)));
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_unique", nullptr)));
  EXPECT_EQ(s_sound_frame_ids.count, SOUND_FRAME_ID_CAPACITY);
}

TEST_F(SoundPlay, EveryPlayOfAFrameDrawsTheSameVariant) {
  // "variants" lists low, mid, high and "variants_turned" mid, high, low: the
  // same draw picks the same number in both, so different waves.
  for (u32 frame : {0u, 1u, 2u, 3u, 4u, 5u}) {
    s_game.frame = frame;
    sound_frame_begin();
    const sound_override_t o = unique();
    const u32 pick = hash_u32(frame, 0) % 3;
    EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_variants", &o)));
    EXPECT_EQ(sound_play_by_name("sfx_debug_variants", &o), 0u);  // the same variant, so the same wave
    EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_variants_turned", &o)));
    // tone_low is variant 0 of the first list: refused exactly when the draw picked it.
    EXPECT_EQ(sound_play_by_name("sfx_debug_unique", nullptr) == 0, pick == 0 || pick == 2) << frame;
  }
}

TEST_F(SoundPlay, ProbabilityComparesTheFramesDraw) {
  u32 loud = 0, quiet = 0;
  bool found_loud = false, found_quiet = false;
  for (u32 f = 0; f < 64 && !(found_loud && found_quiet); ++f) {
    const f32 u = (f32)hash_u32(f, 0) * 0x1p-32f;
    if (u <= 0.25f && !found_loud) loud = f, found_loud = true;
    if (u > 0.25f && !found_quiet) quiet = f, found_quiet = true;
  }
  ASSERT_TRUE(found_loud && found_quiet);
  s_game.frame = loud;
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_chance", nullptr)));
  s_game.frame = quiet;
  EXPECT_EQ(sound_play_by_name("sfx_debug_chance", nullptr), 0u);
  sound_override_t always = keep();
  always.probability = 0.0f;
  EXPECT_TRUE(plays(sound_play_by_name("sfx_debug_chance", &always)));
}

TEST_F(SoundPlay, OverridesReplaceOnlyWhatTheyHold) {
  // sfx_ui_transition: -6 dB, centre, no spread, bus 2.
  sound_override_t o = keep();
  u64 v = sound_play_by_name("sfx_ui_transition", &o);
  ASSERT_TRUE(plays(v));
  EXPECT_NEAR(engine->get_volume((u32)v), powf(10.0f, -6.0f / 20.0f), 1e-5f);
  EXPECT_EQ(engine->get_pan((u32)v), 0.0f);
  EXPECT_EQ(engine->get_voice_bus((u32)v), s_sound_buses[2].voice);

  o.volume_db = -12.0f;
  o.pan = NAN;  // keeps
  o.bus = 3;
  o.loop = 0x80;  // keeps
  v = sound_play_by_name("sfx_ui_transition", &o);
  ASSERT_TRUE(plays(v));
  EXPECT_NEAR(engine->get_volume((u32)v), powf(10.0f, -12.0f / 20.0f), 1e-5f);
  EXPECT_EQ(engine->get_pan((u32)v), 0.0f);
  EXPECT_EQ(engine->get_voice_bus((u32)v), s_sound_buses[3].voice);
  EXPECT_FALSE(engine->get_looping((u32)v));

  o = keep();
  o.pitch = 1.5f;
  o.loop = 7;  // any other value sets the flag
  o.pan = -0.25f;
  v = sound_play_by_name("sfx_ui_transition", &o);
  ASSERT_TRUE(plays(v));
  EXPECT_FLOAT_EQ(engine->get_relative_play_speed((u32)v), 1.5f);
  EXPECT_TRUE(engine->get_looping((u32)v));
  EXPECT_FLOAT_EQ(engine->get_pan((u32)v), -0.25f);
  engine->stop((u32)v);
  EXPECT_EQ(s_sound_loops.count, 0u);  // only the event's own loop flag tracks a loop

  struct row_t {
    const char* what;
    void (*set)(sound_override_t*);
  };
  const row_t silent[] = {
      {"bus 8", [](sound_override_t* x) { x->bus = 8; }},
      {"bank 16", [](sound_override_t* x) { x->bank = WAVEBANK_SLOTS; }},
      {"bank 15, empty", [](sound_override_t* x) { x->bank = WAVEBANK_SLOTS - 1; }},
      {"variant 1 of one", [](sound_override_t* x) { x->variant = 1; }},
  };
  for (const row_t& row : silent) {
    o = keep();
    row.set(&o);
    EXPECT_EQ(sound_play_by_name("sfx_ui_transition", &o), 0u) << row.what;
  }
  o = keep();
  o.bus = 0x7FFFFFFFu;  // keeps, as does every value above
  EXPECT_TRUE(plays(sound_play_by_name("sfx_ui_transition", &o)));
}

TEST_F(SoundPlay, TheRewindSilencesAllButItsOwnSounds) {
  s_rewinding = 1;
  EXPECT_EQ(sound_play_by_name("sfx_ui_transition", nullptr), 0u);
  EXPECT_TRUE(plays(sound_play_by_name("sfx_time_device_end", nullptr)));
  sound_override_t o = keep();
  o.while_rewinding = 1;
  EXPECT_TRUE(plays(sound_play_by_name("sfx_ui_transition", &o)));
  o.while_rewinding = 0;
  EXPECT_EQ(sound_play_by_name("sfx_time_device_end", &o), 0u);
}

TEST_F(SoundPlay, ColourVariantsAndTheirFallback) {
  // Colour 7 plays the debug beep: recorded as unique, the beep itself is then refused.
  sound_override_t o = unique();
  EXPECT_TRUE(plays(sound_play_colour_variant(7, "vo_hurt", &o)));
  EXPECT_EQ(sound_play_by_name("sfx_debug_sine_beep", &o), 0u);
  EXPECT_TRUE(plays(sound_play_colour_variant(0, "vo_hurt", nullptr)));  // vo_hurt_red
  EXPECT_EQ(sound_play_colour_variant(1, "vo_no_such", nullptr), 0u);

  // A caller's override gets the colour's pad only when it has none.
  seat(2, -2, 3);  // pink on the keyboard
  EXPECT_EQ(player_slot_of_colour(3), 2);
  EXPECT_EQ(player_slot_of_colour(4), -1);
  o = keep();
  sound_play_colour_variant(3, "vo_hurt", &o);
  EXPECT_EQ(o.pad, -2);
  o.pad = 5;
  sound_play_colour_variant(3, "vo_hurt", &o);
  EXPECT_EQ(o.pad, 5);

  const u32 voices = engine->get_voice_count();
  sound_play_select_colour(6);
  EXPECT_EQ(engine->get_voice_count(), voices);
  sound_play_select_colour(5);
  EXPECT_EQ(engine->get_voice_count(), voices + 1);
}

TEST_F(SoundPlay, ScreenPanAndTheExWrapper) {
  camera_reset(240.0f, 135.0f, 0, 0, 0);  // the view covers x 0 to 480
  EXPECT_FLOAT_EQ(sound_screen_pan(0.0f), -0.7f);
  EXPECT_FLOAT_EQ(sound_screen_pan(480.0f), 0.7f);
  EXPECT_NEAR(sound_screen_pan(240.0f), 0.0f, 1e-6f);
  EXPECT_EQ(sound_play_at_actor("sfx_ui_transition", nullptr, nullptr), 0u);
  EXPECT_EQ(sound_play_at_actor(nullptr, nullptr, nullptr), 0u);

  // A hero at the right edge pans to +0.7 with its slot's pad; a caller's own pad and pan stay.
  hero_t hero = {};
  hero.actor.kind = ENTITY_HERO;
  hero.actor.pos.x = 480.0f;
  hero.slot = 1;
  seat(1, -2, 1);
  u64 at = sound_play_at_actor("sfx_ui_transition", &hero.actor, nullptr);
  ASSERT_TRUE(plays(at));
  EXPECT_FLOAT_EQ(engine->get_pan((u32)at), 0.7f);
  sound_override_t mine = keep();
  sound_play_at_actor("sfx_ui_transition", &hero.actor, &mine);
  EXPECT_EQ(mine.pad, -2);  // it held -1: the hero's pad
  mine.pad = 4;
  mine.pan = -0.3f;
  at = sound_play_at_actor("sfx_ui_transition", &hero.actor, &mine);
  EXPECT_EQ(mine.pad, 4);
  EXPECT_FLOAT_EQ(engine->get_pan((u32)at), -0.3f);

  sound_override_t o = keep();
  const u64 v = sound_play_ex("sfx_ui_transition", -3.0f, 0.7f, 1.25f, &o);
  ASSERT_TRUE(plays(v));
  EXPECT_FLOAT_EQ(engine->get_pan((u32)v), 0.7f);
  EXPECT_FLOAT_EQ(engine->get_relative_play_speed((u32)v), 1.25f);
  EXPECT_EQ(o.volume_db, -3.0f);  // written into the caller's record
  EXPECT_EQ(o.pan, 0.7f);
  EXPECT_EQ(sound_play_ex(nullptr, 0, 0, 1, nullptr), 0u);
  EXPECT_TRUE(plays(sound_play_on_player("sfx_ui_transition", 0, nullptr)));
}

TEST_F(SoundPlay, ThreeJoinsInAFrameGiveOneVoice) {
  seat(0, 0, 0);
  sound_play_join_voice(0);
  sound_play_join_voice(1);
  sound_play_join_voice(9);  // no join voice: the debug beep
  EXPECT_EQ(s_join_voice_queue.count, 3u);
  const u32 voices = engine->get_voice_count();
  const u32 rng = s_game.rng_state;
  sound_join_voices_flush();
  EXPECT_EQ(engine->get_voice_count(), voices + 1);
  EXPECT_EQ(s_join_voice_queue.count, 0u);
  EXPECT_EQ(s_game.rng_state, rng);
  sound_join_voices_flush();
  EXPECT_EQ(engine->get_voice_count(), voices + 1);

  for (u32 i = 0; i < SOUND_JOIN_QUEUE_CAPACITY + 3; ++i) sound_play_join_voice(i % 6);
  EXPECT_EQ(s_join_voice_queue.count, SOUND_JOIN_QUEUE_CAPACITY);
}

TEST_F(SoundPlay, LoopsAreTrackedUpToThirtyTwo) {
  std::vector<u64> voices;
  for (u32 i = 0; i < SOUND_LOOP_CAPACITY + 1; ++i) voices.push_back(sound_play_by_name("sfx_debug_loop", nullptr));
  for (u64 v : voices) ASSERT_TRUE(plays(v));
  EXPECT_EQ(s_sound_loops.count, SOUND_LOOP_CAPACITY);
  EXPECT_EQ(s_sound_loops.items[0].handle_word, 1u << 16 | 0);
  EXPECT_EQ(s_sound_loops.items[31].voice, voices[31]);

  // Muting silences the tracked loops and restores them; the untracked one plays on.
  sound_loops_mute(1);
  EXPECT_EQ(engine->get_volume((u32)voices[0]), 0.0f);
  EXPECT_GT(engine->get_volume((u32)voices[32]), 0.0f);
  sound_loops_mute(0);
  EXPECT_EQ(engine->get_volume((u32)voices[0]), s_sound_loops.items[0].volume);
  EXPECT_GT(engine->get_volume((u32)voices[0]), 0.0f);

  // An ended loop is forgotten by the update; its slot is taken again first.
  engine->stop((u32)voices[5]);
  sound_loops_update();
  EXPECT_EQ(s_sound_loops.count, SOUND_LOOP_CAPACITY - 1);
  const u64 again = sound_play_by_name("sfx_debug_loop", nullptr);
  EXPECT_EQ(s_sound_loops.items[5].voice, again);
  EXPECT_EQ(s_sound_loops.items[5].handle_word >> 16, 33u);  // the 33rd handle given out

  sound_loops_stop_all();
  EXPECT_EQ(s_sound_loops.count, 0u);
  for (u32 i = 0; i < SOUND_LOOP_CAPACITY; ++i) EXPECT_FALSE(plays(voices[i])) << i;
  EXPECT_FALSE(plays(again));
  EXPECT_TRUE(plays(voices[32]));
  engine->stop((u32)voices[32]);
}

TEST_F(SoundPlay, EventFiltersKeepTheirSettingsAfterThePauseLowPass) {
  music_set_lowpass(0, 0.96f);
  const u32 bus1 = s_sound_buses[SOUND_MUSIC_BUS].voice;
  EXPECT_NEAR(engine->get_filter_parameter(bus1, 1, mixer::biquad_resonant_filter::FREQUENCY), 889.6f, 0.01f);
  EXPECT_NEAR(engine->get_filter_parameter(bus1, 1, mixer::biquad_resonant_filter::RESONANCE), 0.136f, 1e-5f);
  const u64 v = sound_play_by_name("sfx_debug_lowpass", nullptr);
  ASSERT_TRUE(plays(v));
  EXPECT_EQ(engine->get_filter_parameter((u32)v, 0, mixer::biquad_resonant_filter::FREQUENCY), 1000.0f);
  EXPECT_EQ(engine->get_filter_parameter((u32)v, 0, mixer::biquad_resonant_filter::RESONANCE), 2.0f);
  music_set_lowpass(0, 0.0f);

  // Every filter value sets slot 0 of the wave's source; a play of filter 5 or more empties it.
  struct row_t {
    const char* name;
    u32 value;
  };
  const row_t rows[] = {{"sfx_debug_lowpass", 1}, {"sfx_debug_echo", 2}, {"sfx_debug_lofi", 3}, {"sfx_debug_flanger", 4}};
  mixer::wav_stream* mid = audio_sound_source(s_wave_banks[0]->sound_ids[wavebank_find(s_wave_banks[0], "tone_mid")]);
  for (const row_t& row : rows) {
    ASSERT_TRUE(plays(sound_play_by_name(row.name, nullptr)));
    EXPECT_EQ(mid->filters[0], sound_filter(row.value)) << row.name;
  }
  sound_play_by_name("sfx_ui_transition", nullptr);  // filter 0 leaves the wave's slot as it is
  EXPECT_EQ(mid->filters[0], sound_filter(4));
  sound_override_t o = keep();
  o.filter = 5;
  sound_play_by_name("sfx_ui_transition", &o);
  EXPECT_EQ(mid->filters[0], nullptr);

  // Mixed, each filter's voice makes sound.
  for (const row_t& row : rows) {
    sound_stop_all_sfx();
    ASSERT_TRUE(plays(sound_play_by_name(row.name, nullptr)));
    std::vector<float> out(2 * 4096);
    engine->mix(out.data(), 4096);
    float peak = 0.0f;
    for (float x : out) peak = fmaxf(peak, fabsf(x));
    EXPECT_GT(peak, 0.01f) << row.name;
  }
}

TEST_F(SoundPlay, NoPlayTouchesTheGamesRandomNumbers) {
  seat(0, 0, 0);
  const u32 rng = s_game.rng_state;
  actor_t actor = {};
  enemy_t enemy = {};
  sound_override_t o = keep();
  for (u32 frame = 0; frame < 8; ++frame) {
    s_game.frame = frame;
    sound_frame_begin();
    sound_play_by_name("sfx_debug_variants", nullptr);
    sound_play_by_name("sfx_grell_impact_A", nullptr);
    sound_play_by_name("sfx_debug_chance", nullptr);
    sound_play_on_player("sfx_ui_transition", 0, nullptr);
    sound_play_ex("sfx_player_punch_swish", -3, 0.5f, 1.1f, &o);
    sound_play_at_actor("sfx_ui_transition", &actor, nullptr);
    sound_play_colour_variant(frame % 8, "vo_hurt", nullptr);
    sound_play_select_colour(frame % 7);
    sound_play_join_voice(frame % 6);
    sound_play_join_voice((frame + 1) % 6);
    sound_join_voices_flush();
    enemy.actor.type = frame * 3;
    sound_play_impact(&enemy);
    sound_play_enemy_death(&enemy);
    sound_play_swish(&enemy);
    music_play(frame % 2 ? "mus_main_title" : "stg_game_over");
    music_refill();
    rumble_impact(vec2{10.0f, 0.0f});
    rumble_update();
  }
  music_stop();
  EXPECT_EQ(s_game.rng_state, rng);
}

TEST_F(SoundPlay, VoiceControlsOnRealAndMissingVoices) {
  const u64 v = sound_play_by_name("sfx_debug_loop", nullptr);
  ASSERT_TRUE(plays(v));
  voice_set_volume(v, 0.3f);
  voice_set_pan(v, -0.5f);
  voice_set_speed(v, 2.0f);
  EXPECT_FLOAT_EQ(voice_get_volume(v), 0.3f);
  EXPECT_FLOAT_EQ(engine->get_pan((u32)v), -0.5f);
  EXPECT_FLOAT_EQ(engine->get_relative_play_speed((u32)v), 2.0f);
  EXPECT_FALSE(voice_finished(v));
  voice_stop(v);
  EXPECT_TRUE(voice_finished(v));
  EXPECT_EQ(voice_get_volume(v), 0.0f);
  voice_set_volume(v, 1.0f);  // an ended voice changes nothing

  // No session runs: a virtual handle has no real voice and plays nothing.
  const u64 virtual_voice = SOUND_VIRTUAL_VOICE | 3;
  voice_set_volume(virtual_voice, 1.0f);
  EXPECT_EQ(voice_get_volume(virtual_voice), 0.0f);
  EXPECT_TRUE(voice_finished(virtual_voice));
  EXPECT_TRUE(voice_finished(0));
  voice_stop(0);
}

TEST_F(SoundPlay, EnemyTypesChooseTheirSounds) {
  enemy_t enemy = {};
  struct row_t {
    u32 type;
    void (*play)(const enemy_t*);
    u32 voices;  // started
  };
  const row_t rows[] = {
      {0, sound_play_impact, 1},       {15, sound_play_impact, 2},      {19, sound_play_impact, 1},
      {23, sound_play_impact, 0},      {99, sound_play_impact, 0},      {7, sound_play_enemy_death, 2},
      {8, sound_play_enemy_death, 1},  {24, sound_play_enemy_death, 0}, {3, sound_play_swish, 0},
      {9, sound_play_swish, 1},        {26, sound_play_swish, 1},
  };
  for (const row_t& row : rows) {
    sound_stop_all_sfx();
    sound_frame_begin();
    enemy.actor.type = row.type;
    const u32 before = engine->get_voice_count();
    row.play(&enemy);
    EXPECT_EQ(engine->get_voice_count() - before, row.voices) << row.type;
  }
  sound_play_impact(nullptr);
}

TEST_F(SoundPlay, StoppingEffectsSparesTheMusicAndTheTimeDevice) {
  const u64 ui = sound_play_by_name("sfx_ui_transition", nullptr);
  const u64 combat = sound_play_by_name("sfx_player_punch_swish", nullptr);
  const u64 device = sound_play_by_name("sfx_time_device_end", nullptr);
  music_play("mus_main_title");
  sound_stop_all_sfx();
  EXPECT_FALSE(plays(ui));
  EXPECT_FALSE(plays(combat));
  EXPECT_TRUE(plays(device));
  EXPECT_TRUE(engine->is_valid_voice_handle(s_music.voice));
  for (u32 bus = 0; bus < SOUND_BUS_COUNT; ++bus) EXPECT_TRUE(engine->is_valid_voice_handle(s_sound_buses[bus].voice));
  music_stop();
  engine->stop((u32)device);

  EXPECT_FLOAT_EQ(sound_linear_to_db(0.5f), 20.0f * log10f(0.5f));
  sound_fade_bus0(0, -6.0f, 0.0f);
  EXPECT_NEAR(engine->get_volume(s_sound_buses[0].voice), powf(10.0f, -6.0f / 20.0f), 1e-6f);
  sound_fade_bus0(0, 0.0f, 0.0f);
}

// Records keep a sound as the hash of its name: the same on every machine, and
// only for events the table holds.
TEST_F(SoundPlay, EventsAreKeptByTheHashOfTheirName) {
  const u32 id = sound_id("sfx_ui_transition");
  EXPECT_EQ(id, hash_name("sfx_ui_transition"));
  EXPECT_EQ(sound_find_id(id), sound_find("sfx_ui_transition"));
  EXPECT_NE(sound_find_id(id), nullptr);
  EXPECT_EQ(sound_id("no_such_sound"), 0u);
  EXPECT_EQ(sound_find_id(0), nullptr);
  EXPECT_EQ(sound_find_id(hash_name("no_such_sound")), nullptr);
}

}  // namespace
