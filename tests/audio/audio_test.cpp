// The audio module on the null output: sounds and their pool, voices started
// with audio_play, streamed sources fed by a writer (also from another
// thread), the platform hook and the heap's FATAL stop. Samples are pulled
// from the engine by the test itself.
#include <gtest/gtest.h>

#include <math.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/wav_writer.h"
#include "audio/audio.h"
#include "audio/audio_stream.h"
#include "fatal_trap.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"
#include "temp_dir.h"
#include "wait_until.h"

namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { audio_init(mixer::output_null()); }
  void TearDown() override { audio_shutdown(); }

  // `frames` stereo frames from the engine, interleaved.
  std::vector<float> pull(u32 frames) {
    std::vector<float> out(2 * (u64)frames);
    s_audio->engine->mix(out.data(), frames);
    return out;
  }

  u16 load(const std::vector<u8>& file) { return audio_load_sound_memory(file.data(), (u32)file.size()); }
};

// Frames of `out` (interleaved stereo) whose left sample is not 0.
u32 sounding_frames(const std::vector<float>& out) {
  u32 n = 0;
  for (u64 i = 0; i < out.size(); i += 2) n += out[i] != 0.0f;
  return n;
}

// ---- start-up -------------------------------------------------------------------

i32 failing_start(mixer::engine*, u32, u32, u32) { return mixer::RESULT_OUTPUT_FAILED; }
void no_stop(mixer::engine*) {}
const mixer::output_ops_t k_failing_output = {"broken", 99, failing_start, no_stop, nullptr, nullptr};

TEST(AudioInit, WithoutADeviceRunsOnTheNullOutput) {
  audio_init(&k_failing_output);
  mixer::engine* e = s_audio->engine;
  EXPECT_EQ(e->get_backend_id(), (u32)mixer::OUTPUT_ID_NOSOUND);
  EXPECT_STREQ(e->get_backend_string(), "null driver");
  EXPECT_EQ(e->get_backend_samplerate(), 48000u);
  EXPECT_EQ(e->get_backend_buffer_size(), 2048u);

  // Every call keeps working: the voice plays, silently, and reports its time.
  std::vector<u8> file = wav_writer_constant(8000, 48000, AUDIO_SAMPLE_RATE);
  u32 voice = audio_play(audio_load_sound_memory(file.data(), (u32)file.size()), 1.0f, 0.0f, 1.0f, 0);
  ASSERT_NE(voice, 0u);
  std::vector<float> out(2 * 4800);
  e->mix(out.data(), 4800);
  EXPECT_NEAR(audio_voice_time(voice), 0.1f, 1e-6f);
  audio_shutdown();

  // The module comes up again after a shutdown, its hook registered once.
  audio_init(mixer::output_null());
  i32 hooks = 0;
  for (i32 i = 0; i < s_platform_hooks.count; ++i) hooks += s_platform_hooks.hooks[i].fn == audio_message_hook;
  EXPECT_EQ(hooks, 1);
  audio_shutdown();
}

TEST_F(AudioTest, ExhaustedHeapIsFatal) {
  EXPECT_FATAL(audio_heap_alloc(2ull * AUDIO_BLOCK_SIZE),
               "Out of memory!  Try increasing the heap size passed in to audio_init()");
}

// ---- sounds -------------------------------------------------------------------

TEST_F(AudioTest, SoundPoolHolds2048AndReusesAnUnloadedId) {
  std::vector<u8> file = wav_writer_constant(1000, 480, AUDIO_SAMPLE_RATE);
  std::vector<u16> ids;
  for (u32 i = 0; i < AUDIO_MAX_SOUNDS; ++i) ids.push_back(load(file));
  for (u16 id : ids) ASSERT_NE(id, AUDIO_NONE);
  EXPECT_NEAR(s_audio->sounds[ids[5]].length, 0.01f, 1e-6f);
  EXPECT_EQ(load(file), AUDIO_NONE);  // the 2,049th

  audio_unload_sound(ids[100]);
  audio_unload_sound(ids[100]);  // no longer loaded: ignored
  EXPECT_EQ(audio_play(ids[100], 1.0f, 0.0f, 1.0f, 0), 0u);
  EXPECT_EQ(load(file), ids[100]);
}

TEST_F(AudioTest, UndecodableBytesGetAnIdThatPlaysNothing) {
  const char junk[] = "this is not a sound file at all";
  u16 id = audio_load_sound_memory(junk, sizeof junk);
  ASSERT_NE(id, AUDIO_NONE);
  EXPECT_EQ(s_audio->sounds[id].length, 0.0f);
  u32 voice = audio_play(id, 1.0f, 0.0f, 1.0f, 0);
  EXPECT_EQ(sounding_frames(pull(1024)), 0u);
  EXPECT_TRUE(audio_voice_is_done(voice));
}

TEST_F(AudioTest, LoadsSoundFilesThroughTheFileSystem) {
  temp_dir_t dir;
  std::vector<u8> file = wav_writer_constant(1000, 12000, AUDIO_SAMPLE_RATE);
  ASSERT_TRUE(file_out_write(dir.path("quarter.wav").c_str(), file));
  ASSERT_TRUE(file_out_write(dir.path("empty.wav").c_str(), nullptr, 0));
  ASSERT_TRUE(fs_init());
  fs_device_t* device = fs_mount_directory(dir.root.c_str(), nullptr);
  ASSERT_EQ(fs_mount(device, "root", "/", FS_MOUNT_READ), 0);

  u16 id = audio_load_sound("quarter.wav");
  ASSERT_NE(id, AUDIO_NONE);
  EXPECT_NEAR(s_audio->sounds[id].length, 0.25f, 1e-6f);
  EXPECT_EQ(audio_load_sound("missing.wav"), AUDIO_NONE);
  EXPECT_EQ(audio_load_sound("empty.wav"), AUDIO_NONE);
  EXPECT_EQ(s_audio->sound_pool.count, 1);

  device->ops->destroy(device);
  fs_shutdown();
}

// ---- voices -------------------------------------------------------------------

TEST_F(AudioTest, PlayAppliesVolumeAndPan) {
  u16 id = load(wav_writer_constant(16384, 48000, AUDIO_SAMPLE_RATE));  // 0.5 in every sample
  struct {
    f32 volume, pan, left, right;
  } cases[] = {{1.0f, -1.0f, 0.5f, 0.0f}, {0.5f, -1.0f, 0.25f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.5f},
               {1.0f, 0.0f, 0.5f * 0.70710678f, 0.5f * 0.70710678f}};
  for (const auto& c : cases) {
    u32 voice = audio_play(id, c.volume, c.pan, 1.0f, 0);
    std::vector<float> out = pull(256);
    EXPECT_NEAR(out[200], c.left, 1e-6f) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[201], c.right, 1e-6f) << c.volume << " " << c.pan;
    audio_voice_stop(voice);
  }
}

// Under the test clock the module takes no device: each tick the platform
// reports mixes one tick of frames, so a 0.1 s sound lasts six ticks however
// fast they run; without the test clock the tick reports mix nothing.
TEST(AudioInit, UnderTheTestClockEachTickMixesOneTickOfFrames) {
  platform_use_test_clock(true);
  audio_init();
  platform_use_test_clock(false);
  EXPECT_EQ(s_audio->engine->get_backend_id(), (u32)mixer::OUTPUT_ID_NOSOUND);
  std::vector<u8> file = wav_writer_constant(1000, 4800, AUDIO_SAMPLE_RATE);  // 0.1 s
  u32 voice = audio_play(audio_load_sound_memory(file.data(), (u32)file.size()), 1.0f, 0.0f, 1.0f, 0);
  for (i32 tick = 1; tick <= 6; ++tick) {
    platform_send_to_hooks(PLATFORM_HOOK_TEST_TICK, nullptr);
    EXPECT_NEAR(audio_voice_time(voice), tick / 60.0f, 1e-6f);
  }
  platform_send_to_hooks(PLATFORM_HOOK_TEST_TICK, nullptr);
  EXPECT_TRUE(audio_voice_is_done(voice)) << "six ticks of 800 frames played the 4,800; the seventh finds the end";
  audio_shutdown();

  audio_init(mixer::output_null());
  voice = audio_play(audio_load_sound_memory(file.data(), (u32)file.size()), 1.0f, 0.0f, 1.0f, 0);
  platform_send_to_hooks(PLATFORM_HOOK_TEST_TICK, nullptr);
  EXPECT_EQ(audio_voice_time(voice), 0.0f) << "an output of the caller's own is mixed by the caller";
  audio_shutdown();
}

TEST_F(AudioTest, SpeedLoopAndStopDecideWhenAVoiceIsDone) {
  u16 id = load(wav_writer_constant(1000, 4800, AUDIO_SAMPLE_RATE));  // 0.1 s
  u32 normal = audio_play(id, 1.0f, 0.0f, 1.0f, 0);
  u32 fast = audio_play(id, 1.0f, 0.0f, 2.0f, 0);
  u32 looping = audio_play(id, 1.0f, 0.0f, 1.0f, 1);
  pull(3600);  // 0.075 s: the fast voice has played its 0.1 s
  EXPECT_FALSE(audio_voice_is_done(normal));
  EXPECT_TRUE(audio_voice_is_done(fast));
  EXPECT_EQ(audio_voice_time(fast), 0.0f);
  EXPECT_NEAR(audio_voice_time(normal), 0.075f, 1e-6f);

  pull(9600);  // 0.275 s in all
  EXPECT_TRUE(audio_voice_is_done(normal));
  EXPECT_FALSE(audio_voice_is_done(looping));
  EXPECT_NEAR(audio_voice_time(looping), 0.275f, 1e-6f);
  audio_voice_stop(looping);
  EXPECT_TRUE(audio_voice_is_done(looping));
  audio_voice_stop(looping);  // stale: ignored

  EXPECT_TRUE(audio_voice_is_done(0));
  EXPECT_TRUE(audio_voice_is_done(0xFFFFF001u));  // a voice-group handle
}

TEST_F(AudioTest, UnloadingStopsTheSoundsVoices) {
  u16 id = load(wav_writer_constant(1000, 48000, AUDIO_SAMPLE_RATE));
  u32 voice = audio_play(id, 1.0f, 0.0f, 1.0f, 1);
  pull(512);
  audio_unload_sound(id);
  EXPECT_TRUE(audio_voice_is_done(voice));
  EXPECT_EQ(sounding_frames(pull(1024)), 0u);
}

// ---- streams ------------------------------------------------------------------

// Commits `frames` frames of `value` (the stream's format) in as many spans as the ring needs.
template <typename sample_t>
void write_frames(u16 id, u32 channels, u32 frames, sample_t value) {
  while (frames) {
    u32 granted = 0;
    sample_t* at = (sample_t*)audio_stream_begin_write(id, (i32)frames, &granted);
    ASSERT_NE(at, nullptr);
    for (u64 i = 0; i < (u64)granted * channels; ++i) at[i] = value;
    audio_stream_end_write(id, granted);
    frames -= granted;
  }
}

TEST_F(AudioTest, StreamPoolAndRefusedShapes) {
  std::vector<u16> ids;
  for (u32 i = 0; i < AUDIO_MAX_STREAMS; ++i) ids.push_back(audio_stream_create(AUDIO_FORMAT_S16, 48000, 2, 4096));
  for (u16 id : ids) ASSERT_NE(id, AUDIO_NONE);
  EXPECT_EQ(audio_stream_create(AUDIO_FORMAT_S16, 48000, 2, 4096), AUDIO_NONE);
  audio_stream_destroy(ids[3]);
  audio_stream_destroy(ids[3]);  // no longer live: ignored
  EXPECT_EQ(audio_stream_create(7, 48000, 2, 4096), ids[3]);  // an unknown format is "none"
  EXPECT_EQ(s_audio->streams[ids[3]].stream->format, (u32)AUDIO_FORMAT_NONE);
  for (u16 id : ids) audio_stream_destroy(id);

  // Refused with an error line instead of stopping the program.
  struct {
    u32 channels, frames;
  } refused[] = {{2, 3000}, {2, 0}, {2, 4097}, {0, 4096}, {mixer::MAX_CHANNELS + 1, 4096}};
  for (const auto& r : refused) {
    EXPECT_EQ(audio_stream_create(AUDIO_FORMAT_F32, 48000, r.channels, r.frames), AUDIO_NONE)
        << r.channels << " channels, " << r.frames << " frames";
  }
  EXPECT_EQ(s_audio->stream_pool.count, 0);
}

TEST_F(AudioTest, StreamGrantsContiguousRoomUpToTheRingsEnd) {
  u16 id = audio_stream_create(AUDIO_FORMAT_S16, 48000, 1, 1024);
  audio_stream_t* stream = s_audio->streams[id].stream;
  const u8* base = stream->ring.buffer;
  stream->start_threshold = 1;
  write_frames<i16>(id, 1, 1014, 100);
  u32 granted = 99;
  EXPECT_EQ(audio_stream_begin_write(id, 0, &granted), nullptr);
  EXPECT_EQ(granted, 0u);

  // The mixer takes 512 frames: 522 are free, 10 of them before the ring's end.
  ASSERT_NE(s_audio->engine->play(*stream, 1.0f, -1.0f), 0u);
  pull(1);
  EXPECT_EQ(audio_stream_begin_write(id, 100, &granted), base + 2 * 1014);
  EXPECT_EQ(granted, 10u);
  audio_stream_end_write(id, 10);
  EXPECT_EQ(audio_stream_begin_write(id, 100, &granted), base);
  EXPECT_EQ(granted, 100u);

  write_frames<i16>(id, 1, 512, 100);
  EXPECT_EQ(audio_stream_begin_write(id, 1, &granted), nullptr);  // full
  EXPECT_EQ(granted, 0u);
}

TEST_F(AudioTest, StreamWaitsForItsThresholdAndAgainWhenItRunsDry) {
  // 16,384 frames of stereo float at 48 kHz: the threshold is 2,400 frames (50 ms).
  u16 id = audio_stream_create(AUDIO_FORMAT_F32, 48000, 2, 16384);
  audio_stream_t* stream = s_audio->streams[id].stream;
  ASSERT_EQ(stream->start_threshold, 2400u);
  s_audio->streams[id].voice = s_audio->engine->play(*stream, 1.0f, -1.0f);

  write_frames<f32>(id, 2, 2399, 0.25f);
  EXPECT_EQ(sounding_frames(pull(4096)), 0u);
  write_frames<f32>(id, 2, 1, 0.25f);
  // It plays whole requests of 512 frames while they can be met: 2,048 of the
  // 2,400, then it falls silent and waits with the other 352 kept.
  std::vector<float> out = pull(8192);
  EXPECT_EQ(sounding_frames(out), 2048u);
  for (float x : out) ASSERT_TRUE(x == 0.0f || x == 0.25f) << x;
  EXPECT_EQ(stream->waiting, 1);

  write_frames<f32>(id, 2, 2000, 0.5f);  // 2,352 stored: still below the threshold
  EXPECT_EQ(sounding_frames(pull(4096)), 0u);
  write_frames<f32>(id, 2, 48, 0.5f);
  EXPECT_EQ(sounding_frames(pull(8192)), 2048u);
  EXPECT_FALSE(audio_voice_is_done(s_audio->streams[id].voice));  // a stream never ends
  audio_stream_destroy(id);
  EXPECT_TRUE(audio_voice_is_done(s_audio->streams[id].voice));
}

TEST_F(AudioTest, StreamConvertsEachFormatToFloat) {
  struct {
    i32 format;
    u32 value_bits;  // one sample's bits
    u32 size;
    f32 expected;
  } cases[] = {
      {AUDIO_FORMAT_S8, (u8)(i8)-64, 1, -0.5f},
      {AUDIO_FORMAT_S16, (u16)(i16)8192, 2, 0.25f},
      {AUDIO_FORMAT_F32, 0x3F400000u /* 0.75f */, 4, 0.75f},
      {AUDIO_FORMAT_NONE, 0, 0, 0.0f},
  };
  for (const auto& c : cases) {
    u16 id = audio_stream_create(c.format, 48000, 1, 1024);
    audio_stream_t* stream = s_audio->streams[id].stream;
    stream->start_threshold = 512;
    u32 granted = 0;
    u8* at = (u8*)audio_stream_begin_write(id, 512, &granted);
    ASSERT_EQ(granted, 512u);
    for (u32 i = 0; i < 512; ++i) memcpy(at + i * c.size, &c.value_bits, c.size);
    audio_stream_end_write(id, 512);
    s_audio->engine->play(*stream, 1.0f, -1.0f);
    std::vector<float> out = pull(256);
    EXPECT_EQ(out[100], c.expected) << "format " << c.format;
    audio_stream_destroy(id);
  }
}

TEST_F(AudioTest, StreamFedFromAnotherThreadPlaysEveryFrameInOrder) {
  // The writer commits a numbered sequence in uneven pieces as room allows;
  // the mixer must hand on every frame once, in order, around its silences.
  const u32 total = 40 * 512;
  u16 id = audio_stream_create(AUDIO_FORMAT_S16, 48000, 1, 2048);
  audio_stream_t* stream = s_audio->streams[id].stream;
  stream->start_threshold = 512;
  s_audio->engine->play(*stream, 1.0f, -1.0f);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    u32 next = 0;
    u32 piece = 37;
    while (next < total && !stop) {
      u32 granted = 0;
      u32 want = piece < total - next ? piece : total - next;
      i16* at = (i16*)audio_stream_begin_write(id, (i32)want, &granted);
      if (!at) {
        std::this_thread::yield();
        continue;
      }
      for (u32 i = 0; i < granted; ++i) at[i] = (i16)(1 + (next + i) % 30000);
      audio_stream_end_write(id, granted);
      next += granted;
      piece = piece * 7 % 701 + 1;
    }
  });

  // Pulled until every frame was heard: as long as the writer takes, on a loaded machine too.
  std::vector<u32> heard;
  wait_until([&] {
    std::vector<float> out = pull(300);
    for (u64 i = 0; i < out.size(); i += 2) {
      if (out[i] != 0.0f) heard.push_back((u32)lrintf(out[i] * 32768.0f));
    }
    return heard.size() >= total;
  });
  stop = true;
  writer.join();
  ASSERT_EQ(heard.size(), total);
  for (u32 i = 0; i < total; ++i) ASSERT_EQ(heard[i], 1 + i % 30000) << "frame " << i;
}

// ---- platform hook ----------------------------------------------------------------

TEST_F(AudioTest, PauseAndResumeEmptyTheRings) {
  u16 id = audio_stream_create(AUDIO_FORMAT_S16, 48000, 2, 1024);
  write_frames<i16>(id, 2, 1000, 7);
  audio_message_hook(PLATFORM_HOOK_MESSAGE, nullptr, s_audio);  // other kinds are ignored
  u32 granted = 0;
  audio_stream_begin_write(id, 1024, &granted);
  EXPECT_EQ(granted, 24u);

  platform_send_to_hooks(PLATFORM_HOOK_PAUSE, nullptr);
  audio_stream_begin_write(id, 1024, &granted);
  EXPECT_EQ(granted, 1024u);
  // While paused the engine's lock is held: another thread's call waits for the resume.
  std::atomic<bool> calling{false}, answered{false};
  std::thread other([&] {
    calling = true;
    s_audio->engine->get_voice_count();
    answered = true;
  });
  // Once the call is under way, a while without an answer.
  ASSERT_TRUE(wait_until([&] { return calling.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(answered);
  write_frames<i16>(id, 2, 500, 7);
  platform_send_to_hooks(PLATFORM_HOOK_RESUME, nullptr);
  other.join();
  EXPECT_TRUE(answered);
  audio_stream_begin_write(id, 1024, &granted);
  EXPECT_EQ(granted, 1024u);
}

TEST_F(AudioTest, UnmatchedPauseOrResumeChangesNothing) {
  platform_send_to_hooks(PLATFORM_HOOK_RESUME, nullptr);  // no pause yet: ignored
  EXPECT_FALSE(s_audio->paused);
  platform_send_to_hooks(PLATFORM_HOOK_PAUSE, nullptr);
  platform_send_to_hooks(PLATFORM_HOOK_PAUSE, nullptr);  // already paused: ignored
  EXPECT_TRUE(s_audio->paused);
  platform_send_to_hooks(PLATFORM_HOOK_RESUME, nullptr);  // one resume releases the one lock taken
  EXPECT_FALSE(s_audio->paused);
  std::thread other([&] { s_audio->engine->get_voice_count(); });
  other.join();
}

}  // namespace
