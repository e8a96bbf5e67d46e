// The sound library on the real mixer (null output), and the checks every
// media function makes of its first argument.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "lua_fixture.h"
#include "ui_script/ui_script.h"

namespace {

// A mono 16-bit PCM WAV file of `frames` frames at 48 kHz, a square wave.
std::string wav_file(u32 frames) {
  std::vector<u8> out;
  // Shifting out the low byte first writes little-endian, as WAV requires, whatever the byte order
  // of the host.
  auto u32le = [&](u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back((u8)(v >> (8 * i)));
  };
  auto u16le = [&](u16 v) {
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out the first 8 bytes: 36 bytes of headers follow it, then 2 bytes per
  // frame. For 4800 frames that is 9636.
  u32le(36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  u32le(16);
  u16le(1);
  u16le(1);
  u32le(48000);
  // Bytes per second: 48000 frames of one 2-byte sample.
  u32le(96000);
  u16le(2);
  u16le(16);
  tag("data");
  u32le(frames * 2);
  // The sign flips every 50 frames, so one period is 100 frames, or 480 Hz. As signed 16-bit
  // values the levels are 16384 and -16384.
  for (u32 i = 0; i < frames; ++i) u16le((i / 50) % 2 ? 0x4000 : 0xC000);
  return std::string(out.begin(), out.end());
}

// Scripts start and control voices, the tests look at the same voices through s_audio->engine, and
// mix() moves playback forward by a chosen number of frames.
class UiScriptMedia : public LuaFiles {
 protected:
  void SetUp() override {
    LuaFiles::SetUp();
    audio_init(mixer::output_null());
    // 4800 frames at 48 kHz last 0.1 seconds, the duration the tests expect.
    add("sfx/beep.wav", wav_file(4800));
    ui_world_desc_t desc = {};
    desc.size = {64, 64};
    world_ = ui_world_create(&desc);
    ASSERT_NE(world_, nullptr);
    L_ = world_->lua;
  }
  void TearDown() override {
    // The reverse of SetUp: the world, whose scripts hold samples and voices, goes before the
    // mixer.
    ui_world_destroy(world_);
    audio_shutdown();
    LuaFiles::TearDown();
  }

  std::string lua(const std::string& code) {
    lua_getfield(L_, LUA_REGISTRYINDEX, "g_world");
    std::string error;
    return run(L_, "local world = ... " + code, 1, &error) == LUA_OK ? "" : error;
  }

  // Booleans cannot be concatenated, so callers turn them into words with "and ... or".
  std::string eval(const std::string& expression) {
    std::string error = lua("result = table.concat({" + expression + "}, ',')");
    if (!error.empty()) return "error: " + error;
    lua_getglobal(L_, "result");
    std::string out = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return out;
  }

  // The voice held by the global `name`.
  u32 voice(const char* name) {
    lua_getglobal(L_, name);
    // Runs outside a protected call, so the global must really hold a voice_t; a type error here
    // would not be caught as a script error.
    const u32 v = *(u32*)luaL_checkudata(L_, -1, "voice_t");
    lua_pop(L_, 1);
    return v;
  }

  void mix(u32 frames) {
    // Room for two channels per frame. The mixed samples are dropped, since only the progress of
    // the voices matters.
    std::vector<float> out(2 * (size_t)frames);
    s_audio->engine->mix(out.data(), frames);
  }

  ui_world_t* world_ = nullptr;
  lua_State* L_ = nullptr;
};

TEST_F(UiScriptMedia, SamplesPlayPauseAndEnd) {
  ASSERT_EQ(lua("s = sound.create_sample('sfx/beep.wav') v = sound.play_sample(s)"), "");
  EXPECT_NEAR(std::stof(eval("sound.get_duration(s)")), 0.1f, 1e-4f);
  mixer::engine* e = s_audio->engine;
  // A call with just the sample plays at volume 1 without looping.
  EXPECT_FLOAT_EQ(e->get_volume(voice("v")), 1);
  EXPECT_FALSE(e->get_looping(voice("v")));
  // The answer is true while the voice still plays and false once it has ended, so the words are
  // chosen in that order.
  EXPECT_EQ(eval("sound.is_done(v) and 'playing' or 'ended'"), "playing");
  // Without a second argument, pause means true.
  ASSERT_EQ(lua("sound.pause(v)"), "");
  EXPECT_TRUE(e->get_pause(voice("v")));
  ASSERT_EQ(lua("sound.pause(v, false)"), "");
  EXPECT_FALSE(e->get_pause(voice("v")));
  ASSERT_EQ(lua("sound.pause(v, true)"), "");
  EXPECT_TRUE(e->get_pause(voice("v")));
  // Seeking to 0.05 leaves about 2400 of the 4800 frames. Mixing 480 keeps the voice alive for
  // tell, and 9600 more run past its end.
  ASSERT_EQ(lua("sound.pause(v, false) sound.seek(v, 0.05)"), "");
  mix(480);
  EXPECT_GT(std::stof(eval("sound.tell(v)")), 0.0f);
  mix(9600);
  EXPECT_EQ(eval("sound.is_done(v) and 'playing' or 'ended'"), "ended");

  ASSERT_EQ(lua("w = sound.play_sample(s, 0.5, true)"), "");
  EXPECT_FLOAT_EQ(e->get_volume(voice("w")), 0.5f);
  EXPECT_TRUE(e->get_looping(voice("w")));
  // Twice the length of the sample, enough to end a voice that does not loop.
  mix(9600);
  EXPECT_EQ(eval("sound.is_done(w) and 'playing' or 'ended'"), "playing") << "a looping voice goes on";
  ASSERT_EQ(lua("sound.stop(w)"), "");
  EXPECT_EQ(eval("sound.is_done(w) and 'playing' or 'ended'"), "ended");
}

// Samples that did not load play nothing; a destroyed sample forgets its id.
TEST_F(UiScriptMedia, FailedAndDestroyedSamples) {
  EXPECT_EQ(eval("sound.get_duration(sound.create_sample('sfx/missing.wav'))"), "0.0");
  // Neither a missing file nor a missing name raises an error; the sample is simply unusable, and
  // playing it gives voice 0.
  ASSERT_EQ(lua("v = sound.play_sample(sound.create_sample())"), "");
  EXPECT_EQ(voice("v"), 0u);
  ASSERT_EQ(lua("s = sound.create_sample('sfx/beep.wav') sound.destroy_sample(s) v = sound.play_sample(s)"), "");
  EXPECT_EQ(voice("v"), 0u);
  // s was already destroyed above, so this second call must not touch t.
  ASSERT_EQ(lua("t = sound.create_sample('sfx/beep.wav') sound.destroy_sample(s)"), "");
  EXPECT_NE(eval("sound.get_duration(t)"), "0.0") << "destroying s twice leaves the sound that reused its id";
}

// Every media function checks its first argument's type before using it.
TEST_F(UiScriptMedia, HandlesOfOneKindAreRefusedByAnother) {
  // One handle of each kind for the table below. No file "x" was added, so n is a video that
  // failed to load.
  ASSERT_EQ(lua("s = sound.create_sample('sfx/beep.wav') v = sound.play_sample(s) n = video.create{filename = 'x'}"),
            "");
  const struct {
    const char* code;
    const char* message;
  } CASES[] = {
      {"sound.play_sample(v)", "sound_t expected, got voice_t"},
      {"sound.destroy_sample(5)", "sound_t expected, got number"},
      {"sound.get_duration(n)", "sound_t expected, got video_t"},
      {"sound.pause(s)", "voice_t expected, got sound_t"},
      {"sound.stop()", "voice_t expected, got no value"},
      {"sound.seek(v)", "number expected, got no value"},
      {"sound.tell(world)", "voice_t expected, got ui_world_t"},
      {"sound.is_done(nil)", "voice_t expected, got nil"},
      {"sound.play_sample(s, 'loud')", "number expected, got string"},
      {"video.update(s, 1)", "video_t expected, got sound_t"},
      {"video.destroy(v)", "video_t expected, got voice_t"},
      {"video.seek(n)", "number expected, got no value"},
      {"video.is_done(0)", "video_t expected, got number"},
      {"video.get_paused({})", "video_t expected, got table"},
      {"video.set_paused(n, 0.5)", "number has no integer representation"},
      {"video.get_time('x')", "video_t expected, got string"},
      {"video.get_duration(world)", "video_t expected, got ui_world_t"},
      {"video.create(5)", "video description expected"},
      {"video.create{filename = {}}", "string expected for filename, got table"},
      {"image.size(5)", "sprite_t expected, got number"},
      {"image.size(n)", "sprite_t expected, got video_t"},
  };
  for (const auto& c : CASES) {
    const std::string error = lua(c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
  }
  // The failed video is the null video, which every function accepts.
  EXPECT_EQ(eval("video.is_done(n) and 'done' or '-', video.get_paused(n) and 'paused' or '-', video.get_time(n), "
                 "video.get_duration(n)"),
            "done,-,0.0,0.0");
  // The calls share one chunk, so an empty result means that none of them raised.
  EXPECT_EQ(lua("video.update(n, 1) video.seek(n, 1) video.set_paused(n, 1) video.destroy(n)"), "");
}

}  // namespace
