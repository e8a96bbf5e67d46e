// Music in the running game, heard through the mixer's null output: an entry
// asked twice keeps its voice, another replaces it and unloads the first; the
// repeating segment follows the opening without a gap and keeps repeating with
// at most two sources queued; an entry without repeat ends but still counts as
// playing; the pause low-pass clamps its amount; and the main menu's music,
// written to a WAV file beside the tests.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "asset_writers/wav_writer.h"
#include "audio/audio.h"
#include "core/hash.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : u32 { RATE = 48000, FRAME_SAMPLES = RATE / 60 };

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    engine = s_audio->engine;
    ASSERT_EQ(engine->get_backend_samplerate(), RATE);
    music_stop();
    sound_stop_all_sfx();
  }
  void TearDown() override {
    music_set_lowpass(0, 0.0f);
    music_stop();
  }

  // Mixes `frames` game frames of sound, refilling the music after each as the
  // game frame does; the left channel, and the largest queue count seen.
  std::vector<float> play_frames(u32 frames, u32* most_queued = nullptr) {
    std::vector<float> left;
    std::vector<float> block(2 * FRAME_SAMPLES);
    for (u32 f = 0; f < frames; ++f) {
      engine->mix(block.data(), FRAME_SAMPLES);
      for (u32 i = 0; i < FRAME_SAMPLES; ++i) left.push_back(block[2 * i]);
      music_refill();
      if (most_queued && s_music.queue) *most_queued = std::max(*most_queued, s_music.queue->get_queue_count());
    }
    return left;
  }

  // The longest run of silent samples in [from, to).
  static u32 longest_silence(const std::vector<float>& s, u32 from, u32 to) {
    u32 run = 0, longest = 0;
    for (u32 i = from; i < to && i < s.size(); ++i) {
      run = fabsf(s[i]) < 1e-7f ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  // The frequency in [from, to) seconds, from the sign changes.
  static f32 frequency(const std::vector<float>& s, f32 from, f32 to) {
    u32 changes = 0;
    for (u32 i = (u32)(from * (f32)RATE) + 1; i < (u32)(to * (f32)RATE); ++i) changes += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return (f32)changes / 2.0f / (to - from);
  }

  mixer::engine* engine = nullptr;
};

TEST_F(Music, TheSameNameKeepsTheVoiceAnotherReplacesIt) {
  music_play("mus_main_title");
  ASSERT_TRUE(music_is_playing());
  mixer::queue* queue = s_music.queue;
  const u32 voice = s_music.voice;
  ASSERT_TRUE(engine->is_valid_voice_handle(voice));
  EXPECT_EQ(engine->get_voice_bus(voice), s_sound_buses[SOUND_MUSIC_BUS].voice);
  EXPECT_FALSE(engine->get_pause(voice));
  ASSERT_EQ(s_music.segment_count, 2);
  const u16 loaded = s_audio->sound_pool.count;

  music_play("mus_main_title");
  EXPECT_EQ(s_music.queue, queue);
  EXPECT_EQ(s_music.voice, voice);

  music_play("mus_boss_colossar");
  EXPECT_FALSE(engine->is_valid_voice_handle(voice));
  EXPECT_EQ(s_audio->sound_pool.count, loaded);  // two segments unloaded, two loaded
  EXPECT_TRUE(engine->is_valid_voice_handle(s_music.voice));

  // An unknown name stops the music and leaves nothing playing; asked again it tries again.
  music_play("mus_no_such_entry");
  EXPECT_FALSE(music_is_playing());
  EXPECT_EQ(s_music.name_hash, 0u);
  music_play("mus_boss_colossar");
  EXPECT_TRUE(music_is_playing());
  music_stop();
  EXPECT_FALSE(music_is_playing());
  EXPECT_EQ(s_audio->sound_pool.count, loaded - 2);
  music_stop();
}

TEST_F(Music, TheRepeatingSegmentFollowsWithoutAGap) {
  music_play("mus_main_title");
  u32 most_queued = 0;
  // The opening is 600 ms, the repeating segment 1 s: three boundaries in 2.8 s.
  const std::vector<float> left = play_frames(168, &most_queued);
  EXPECT_LE(most_queued, 2u);
  EXPECT_GE(most_queued, 2u);  // the repeat is always queued behind the one playing
  for (u32 boundary : {RATE * 6 / 10, RATE * 16 / 10, RATE * 26 / 10}) {
    // Each tone fades in and out over 5 ms, so only its first and last samples are zero.
    EXPECT_LE(longest_silence(left, boundary - RATE / 10, boundary + RATE / 10), 3u) << boundary;
    float peak = 0.0f;
    for (u32 i = boundary + RATE / 100; i < boundary + RATE / 50; ++i) peak = fmaxf(peak, fabsf(left[i]));
    EXPECT_GT(peak, 0.1f) << "the next segment plays at once after " << boundary;
  }
  EXPECT_NEAR(frequency(left, 0.1f, 0.5f), 523.0f, 10.0f);
  EXPECT_NEAR(frequency(left, 0.7f, 1.5f), 392.0f, 10.0f);
  EXPECT_NEAR(frequency(left, 1.7f, 2.5f), 392.0f, 10.0f);
}

TEST_F(Music, AnEntryWithoutRepeatEndsButStillCounts) {
  music_play("stg_game_over");  // one segment of 800 ms
  const std::vector<float> left = play_frames(90);
  EXPECT_EQ(longest_silence(left, RATE * 9 / 10, (u32)left.size()), (u32)left.size() - RATE * 9 / 10);
  EXPECT_GT(longest_silence(left, 0, RATE / 2), 0u);
  EXPECT_TRUE(music_is_playing());
}

TEST_F(Music, TheLowPassClampsItsAmountAndTheSettingScalesTheBus) {
  const u32 bus = s_sound_buses[SOUND_MUSIC_BUS].voice;
  mixer::bus& music_bus = s_sound_buses[SOUND_MUSIC_BUS].bus;
  music_set_lowpass(0, 1.5f);
  EXPECT_EQ(music_bus.filters[1], &s_music.lowpass);
  EXPECT_FLOAT_EQ(engine->get_filter_parameter(bus, 1, mixer::biquad_resonant_filter::FREQUENCY), 10.0f);
  EXPECT_FLOAT_EQ(engine->get_filter_parameter(bus, 1, mixer::biquad_resonant_filter::RESONANCE), 0.1f);
  music_set_lowpass(0, 0.5f);  // the filter in place: its live parameters change
  EXPECT_FLOAT_EQ(engine->get_filter_parameter(bus, 1, mixer::biquad_resonant_filter::FREQUENCY), 11005.0f);
  EXPECT_FLOAT_EQ(engine->get_filter_parameter(bus, 1, mixer::biquad_resonant_filter::RESONANCE), 0.55f);
  music_set_lowpass(0, -0.2f);
  EXPECT_EQ(music_bus.filters[1], nullptr);
  EXPECT_EQ(sound_filter(1) == &s_music.lowpass, false);

  // The music setting scales the bus from 0 to its base volume.
  music_volume_apply(5);
  EXPECT_FLOAT_EQ(engine->get_volume(bus), 0.5f * s_music_base_volume);
  music_volume_apply(12);
  EXPECT_FLOAT_EQ(engine->get_volume(bus), s_music_base_volume);
  music_volume_apply(0);
  EXPECT_EQ(engine->get_volume(bus), 0.0f);
  music_bus_volume_reset();
  EXPECT_FLOAT_EQ(engine->get_volume(bus), s_music_base_volume);

  EXPECT_FLOAT_EQ(remap_clamped(2.0f, 0.0f, 1.0f, 22000.0f, 10.0f), 10.0f);
  EXPECT_FLOAT_EQ(remap_clamped(5.0f, 10.0f, 0.0f, 0.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(remap_clamped(3.0f, 1.0f, 1.0f, 4.0f, 8.0f), 4.0f);
}

TEST_F(Music, TheMainMenuMusicFromTheNullOutput) {
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(3);
  ASSERT_EQ(s_game.mode, GAME_MODE_MAIN_MENU);
  ASSERT_TRUE(music_is_playing());  // the main menu's entry starts its music
  EXPECT_EQ(s_music.name_hash, hash_name("mus_main_title"));

  // Two seconds, a game frame of sound for each tick, the tick refilling the music.
  std::vector<float> stereo;
  std::vector<float> block(2 * FRAME_SAMPLES);
  for (u32 f = 0; f < 120; ++f) {
    engine->mix(block.data(), FRAME_SAMPLES);
    stereo.insert(stereo.end(), block.begin(), block.end());
    harness_ticks(1);
  }
  std::vector<float> left(stereo.size() / 2);
  for (u64 i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  EXPECT_NEAR(frequency(left, 0.1f, 0.5f), 523.0f, 10.0f);
  EXPECT_NEAR(frequency(left, 0.7f, 1.9f), 392.0f, 10.0f);
  EXPECT_LE(longest_silence(left, RATE / 100, (u32)left.size()), 3u);

  std::vector<i16> samples(stereo.size());
  for (u64 i = 0; i < stereo.size(); ++i) samples[i] = (i16)lrintf(fmaxf(-1.0f, fminf(1.0f, stereo[i])) * 32767.0f);
  std::vector<u8> file;
  wav_writer_write(samples.data(), (u32)(samples.size() / 2), 2, RATE, &file);
  const std::string path = std::string(ORRIN_TEST_OUTPUT_DIR) + "/mus_main_title_from_null_output.wav";
  std::ofstream(path, std::ios::binary).write((const char*)file.data(), (std::streamsize)file.size());
  std::ifstream back(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ((u64)back.tellg(), file.size());
}

}  // namespace
