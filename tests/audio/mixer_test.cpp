// The mixing library, heard through the null output: the tests mix blocks
// themselves and look at the samples.
#include <gtest/gtest.h>
#include <math.h>
#include <sndfile.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mixer/mixer.h"
#include "temp_dir.h"
#include "wait_until.h"

namespace {

// The engine of the fixture, the default source and the frequency measurement share this rate, so
// an unscaled source advances one frame per output frame and 4800 frames are 0.1 s.
const uint32_t RATE = 48000;
const float PI_F = 3.14159265f;

// ---- Test sources ----

// A source whose samples come from a function of the frame index; `length`
// frames long (0: endless). Its instance rewinds, so it can loop.
struct signal_source : mixer::audio_source {
  // Runs on whichever thread mixes, once per frame and channel. It gets the instance's own frame
  // index, which starts again at 0 after a rewind.
  std::function<float(uint64_t frame, uint32_t channel)> sample;
  // Counted in source frames, not output frames: at speed 1.5 a length of 24000 fills only 16000
  // output frames.
  uint64_t length;

  signal_source(std::function<float(uint64_t, uint32_t)> fn, uint64_t frames = 0, float rate = RATE,
                uint32_t channel_count = 1)
      : sample(std::move(fn)), length(frames) {
    base_samplerate = rate;
    channels = channel_count;
  }
  // The call belongs in this destructor, not in a base one: the members are destroyed before a
  // base destructor runs, and an instance still playing would then call a dead function.
  ~signal_source() override { stop(); }
  mixer::audio_source_instance* create_instance() override;
};

struct signal_instance : mixer::audio_source_instance {
  // A reference, not a copy, so an instance must not outlive its source.
  const signal_source& src;
  // Each instance counts for itself, so two voices of one source, such as a looping and a plain
  // one, keep separate places.
  uint64_t frame = 0;

  explicit signal_instance(const signal_source& s) : src(s) {}
  // Writes planar samples, channel c starting at c * stride, and returns how many frames it wrote.
  // At the end of the source the count falls short: with length 600, a request for 512 frames
  // gives 512 and the next gives 88. The buffer behind the returned count is left untouched.
  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) override {
    uint32_t n = 0;
    for (; n < frames && !(src.length && frame >= src.length); ++n, ++frame)
      for (uint32_t c = 0; c < channels; ++c) buffer[c * stride + n] = src.sample(frame, c);
    return n;
  }
  // An endless source has length 0, which fails the first operand, so it never reports an end.
  bool has_ended() override { return src.length && frame >= src.length; }
  int32_t rewind() override {
    frame = 0;
    return mixer::RESULT_OK;
  }
};

// Defined here because signal_instance has to be a complete type before it can be created. Each
// call returns a new object that starts at frame 0.
mixer::audio_source_instance* signal_source::create_instance() { return new signal_instance(*this); }

// Reducing the frame index modulo one second keeps the argument of sinf small, where a float still
// resolves single frames. The wrap is seamless only when freq is a whole number of Hz, since the
// wave then completes whole periods each second. The parameters are captured by value because the
// function outlives this call.
std::function<float(uint64_t, uint32_t)> tone(float freq, float amp, float rate = RATE) {
  return [=](uint64_t f, uint32_t) { return amp * sinf(2.0f * PI_F * freq * (float)(f % (uint64_t)rate) / rate); };
}

// With a constant source, any settled output sample shows the voice's gain directly: level 0.5 at
// gain 1 reads 0.5.
std::function<float(uint64_t, uint32_t)> level(float value) {
  return [=](uint64_t, uint32_t) { return value; };
}

// ---- Measuring ----

std::vector<float> channel(const std::vector<float>& interleaved, uint32_t c, size_t from = 0, size_t to = ~0ul) {
  std::vector<float> out;
  // The step of 2 means this fits two-channel mixes only. Both bounds are frame indices, `to` is
  // exclusive, and a range past the end is cut short rather than read.
  for (size_t i = from; i * 2 + c < interleaved.size() && i < to; ++i) out.push_back(interleaved[i * 2 + c]);
  return out;
}

// Over whole periods a sine of amplitude A gives A / sqrt(2), so 0.5 gives about 0.354. Empty
// input gives 0 instead of dividing by zero.
double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float x : s) sum += (double)x * x;
  return s.empty() ? 0 : sqrt(sum / s.size());
}

// Frequency from the rising zero crossings of `s`, played at RATE.
double frequency(const std::vector<float>& s) {
  // N crossings enclose N - 1 periods. A 1000 Hz tone crosses every 48 frames, so 11 crossings lie
  // 480 frames apart and give 10 * 48000 / 480 = 1000. Fewer than two crossings enclose no period
  // and give 0; -1 marks that none has been found yet.
  int first = -1, last = -1, crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = (int)i;
      last = (int)i;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * (double)RATE / (last - first);
}

struct MixerTest : ::testing::Test {
  // Being a fixture member, the engine outlives the sources and filters a test body declares, so
  // their destructors run while it still exists.
  mixer::engine engine;

  // A failed assertion here keeps the test body from running on an engine that never started. Two
  // channels are assumed by mix() and channel().
  void SetUp() override { ASSERT_EQ(engine.init(mixer::output_null(), RATE, 1024, 2), mixer::RESULT_OK); }

  // Returns interleaved stereo, frames * 2 samples. Successive calls continue the voices where the
  // previous block left them, so tests count output frames across calls.
  std::vector<float> mix(uint32_t frames) {
    std::vector<float> out(frames * 2);
    engine.mix(out.data(), frames);
    return out;
  }
};

// ---- Voices ----

using MixerVoice = MixerTest;

// The expected gains are cos and sin of (pan + 1) * pi / 4. Pan 0 gives pi / 4 and 0.7071 on both
// sides; pan 0.5 gives 67.5 degrees, about 0.383 left and 0.924 right. The squares add up to 1 at
// any pan, which keeps the power constant.
TEST_F(MixerVoice, ToneLevelFollowsVolumeAndConstantPowerPan) {
  struct {
    float volume, pan, left, right;
  } cases[] = {
      {1.0f, -1.0f, 1.0f, 0.0f},
      {0.5f, 0.0f, 0.5f * 0.70710678f, 0.5f * 0.70710678f},
      {0.8f, 1.0f, 0.0f, 0.8f},
      {1.0f, 0.5f, cosf(1.5f * PI_F / 4), sinf(1.5f * PI_F / 4)},
  };
  signal_source src(tone(1000.0f, 0.5f));
  const double tone_rms = 0.5 / sqrt(2.0);
  for (const auto& c : cases) {
    mixer::handle_t v = engine.play(src, c.volume, c.pan);
    // 4800 frames hold exactly 100 periods of the 1000 Hz tone, so no partial period disturbs the
    // measured level.
    std::vector<float> out = mix(4800);
    EXPECT_NEAR(rms(channel(out, 0)), tone_rms * c.left, 1e-3) << "volume " << c.volume << " pan " << c.pan;
    EXPECT_NEAR(rms(channel(out, 1)), tone_rms * c.right, 1e-3) << "volume " << c.volume << " pan " << c.pan;
    // The source is endless, so without this the voice would add to the next case.
    engine.stop(v);
  }

  // A fade reaches its target and leaves the voice playing at it.
  mixer::handle_t v = engine.play(src, 1.0f, -1.0f);
  // 0.1 s is 4800 frames: the first mix below uses up the fade, and the second one hears only the
  // target volume.
  engine.fade_volume(v, 0.0f, 0.1);
  mix(4800);
  EXPECT_NEAR(rms(channel(mix(4800), 0)), 0.0, 1e-6);
  EXPECT_TRUE(engine.is_valid_voice_handle(v));
  EXPECT_EQ(engine.get_volume(v), 0.0f);
}

TEST_F(MixerVoice, SpeedScalesPitchAndLength) {
  signal_source src(tone(1000.0f, 0.5f), 24000);
  mixer::handle_t v = engine.play(src, 1.0f, -1.0f);
  EXPECT_EQ(engine.set_relative_play_speed(v, 1.5f), mixer::RESULT_OK);
  // The refused speed must leave the earlier one in force, which the next line reads back.
  EXPECT_EQ(engine.set_relative_play_speed(v, 0.0f), mixer::RESULT_INVALID_PARAMETER);
  EXPECT_EQ(engine.get_relative_play_speed(v), 1.5f);
  // At speed 1.5 these 14000 frames consume 21000 of the 24000 source frames, so the tone fills
  // the whole block being measured.
  std::vector<float> out = mix(14000);
  EXPECT_NEAR(frequency(channel(out, 0, 0, 14000)), 1500.0, 5.0);
  // 24000 source frames at 1.5 last 16000 output frames.
  EXPECT_TRUE(engine.is_valid_voice_handle(v));
  // The voice ends at output frame 16000, which is index 2000 of this second block. The checks
  // keep ten frames away from that edge on either side. Index 1990 reads source frame 23985, which
  // is 33 frames into a 48-frame period and so not a zero of the sine.
  out = mix(4000);
  EXPECT_FALSE(engine.is_valid_voice_handle(v));
  EXPECT_GT(fabsf(channel(out, 0)[1990]), 0.0f);
  EXPECT_EQ(rms(channel(out, 0, 2010)), 0.0);

  // A source at another rate is resampled to the output's.
  signal_source slow(tone(441.0f, 0.5f, 44100.0f), 0, 44100.0f);
  // The earlier voice has ended, so this one is heard alone. Played without resampling, the tone
  // would come out at 441 * 48000 / 44100 = 480 Hz, far outside the tolerance.
  engine.play(slow, 1.0f, -1.0f);
  EXPECT_NEAR(frequency(channel(mix(9600), 0)), 441.0, 2.0);
}

// A ramp read at any speed is its own straight line, so every output frame
// shows the position it was read at, across refills and block ends.
TEST_F(MixerVoice, ResampledFramesReadTheirExactPositions) {
  struct {
    float rate, speed;
  } cases[] = {{44100, 1.0f}, {22050, 1.3f}, {48000, 0.37f}, {96000, 1.5f}, {48000, 1.0f}};
  // Small enough to stay clear of clipping: the fastest case steps 3 source frames per output
  // frame, so 8858 output frames reach only about 0.27.
  const double slope = 1e-5;
  for (const auto& c : cases) {
    signal_source ramp([=](uint64_t f, uint32_t) { return (float)(slope * (double)f); }, 0, c.rate);
    mixer::handle_t v = engine.play(ramp, 1.0f, -1.0f);
    ASSERT_EQ(engine.set_relative_play_speed(v, c.speed), mixer::RESULT_OK);
    std::vector<float> left;
    // The sizes include a single frame and blocks well over 1024, so positions must carry over
    // between blocks of uneven length.
    for (uint32_t frames : {1000u, 333u, 1024u, 1u, 4000u, 2500u}) {
      std::vector<float> part = channel(mix(frames), 0);
      left.insert(left.end(), part.begin(), part.end());
    }
    // Source frames per output frame: 44100 at speed 1 gives 0.91875, and 96000 at speed 1.5 gives
    // 3.
    const double step = (double)c.rate * c.speed / RATE;
    double worst = 0;
    // One source frame is worth 1e-5 here, so the limit of 2e-6 catches a position that is off by
    // a fifth of a frame. The expected position is computed from i each time, so a slow drift
    // shows up as well.
    for (size_t i = 0; i < left.size(); ++i) worst = std::max(worst, fabs(left[i] - slope * step * (double)i));
    EXPECT_LT(worst, 2e-6) << "rate " << c.rate << " speed " << c.speed;
    engine.stop(v);
  }
}

// Mono voices into stereo, frame by frame as the mixer defines them: a
// voice reads its source at 32.32 fixed-point positions k * step (the
// buffer's refills continue the same positions), interpolates its two
// neighbours with the fraction's top 24 bits, and adds the sample times its
// gain, which ramps linearly across a block after a change of volume or pan.
// Voices add in the order they were started; the sum is clipped. The mix must
// match this to the bit.
TEST_F(MixerVoice, MonoVoicesIntoStereoMatchTheirFrameByFrameDefinitionBitForBit) {
  // Neighbouring frames differ widely, for example -0.5 at frame 0 and about 0.458 at frame 1, so
  // a wrong position or fraction changes the result. The value depends on the index alone, which
  // lets the model below read any frame directly.
  auto source = [](uint64_t f, uint32_t) { return (float)((f * 7919) % 2001) / 2000.0f - 0.5f; };
  struct voice_case {
    float rate, speed, volume, pan;
  } cases[] = {{44100, 1.0f, 0.5f, -0.3f}, {22050, 1.3f, 0.9f, 0.4f}, {48000, 0.37f, 0.7f, 1.0f},
               {96000, 1.5f, 0.6f, -1.0f}, {44100, 1.0f, 1.0f, 0.0f}};
  // The upper 32 bits of a position are the source frame and the lower 32 the fraction. The gains
  // are those reached at the end of the last block, from which the next ramp starts.
  struct model_t {
    int64_t position, step;
    float gain[2];
  };
  // Computed in float and in this order of operations, because even a last-bit difference in a
  // gain would fail the comparison of bytes.
  auto gains = [](float volume, float pan, float* out) {
    const float angle = (pan + 1.0f) * 3.14159265358979f / 4.0f;
    out[0] = volume * cosf(angle);
    out[1] = volume * sinf(angle);
  };
  std::vector<std::unique_ptr<signal_source>> sources;
  std::vector<mixer::handle_t> handles;
  std::vector<model_t> model;
  for (const voice_case& c : cases) {
    // Held by pointer so that growth of the vector does not move the sources, which playing
    // instances refer to.
    sources.emplace_back(new signal_source(source, 0, c.rate));
    handles.push_back(engine.play(*sources.back(), c.volume, c.pan));
    ASSERT_EQ(engine.set_relative_play_speed(handles.back(), c.speed), mixer::RESULT_OK);
    const double step = (double)c.rate * c.speed / (float)RATE;
    // The step is rounded to the nearest 1 / 2^32: 0.91875 becomes 3946001203. The lower bound of
    // 1 keeps a position moving even when a tiny speed would round to 0.
    model.push_back({0, std::max<int64_t>(1, (int64_t)llround(step * 4294967296.0)), {}});
    gains(c.volume, c.pan, model.back().gain);
  }
  // This is 2^-24. Dropping the lowest 8 bits of the fraction leaves 24, which a float holds
  // exactly, so the conversion and the product add no rounding.
  const float FRACTION = 1.0f / 16777216.0f;
  const uint32_t blocks[] = {1000, 333, 1024, 1, 700, 1024, 5};
  for (uint32_t block = 0; block < std::size(blocks); ++block) {
    const uint32_t frames = blocks[block];
    float start[std::size(cases)][2], target[std::size(cases)][2];
    // Start and target begin equal, which makes the ramp below collapse to the constant gain; only
    // a change made for this block separates them.
    for (size_t v = 0; v < model.size(); ++v) {
      memcpy(start[v], model[v].gain, sizeof start[v]);
      memcpy(target[v], model[v].gain, sizeof target[v]);
    }
    if (block == 2) {  // a new volume ramps in across the block
      // Set before the mix, so voice 1 goes from the gains of volume 0.9 to those of 0.2 within
      // this block.
      engine.set_volume(handles[1], 0.2f);
      gains(0.2f, cases[1].pan, target[1]);
    }
    if (block == 4 || block == 5) {  // so does a new pan, and a change of both
      // Voice 3 started at pan -1; block 4 takes it to 0 and block 5 to 0.25.
      engine.set_pan(handles[3], 0.25f * (float)block - 1.0f);
      gains(cases[3].volume, 0.25f * (float)block - 1.0f, target[3]);
    }
    const std::vector<float> got = mix(frames);
    std::vector<float> want(frames * 2);
    // The ramp factor k / frames starts at 0 and stops one step short of 1, so the full target
    // gain is first heard in the following block.
    const float inv_frames = 1.0f / (float)frames;
    for (uint32_t k = 0; k < frames; ++k) {
      float sum[2] = {0.0f, 0.0f};
      for (size_t v = 0; v < model.size(); ++v) {
        model_t& m = model[v];
        const uint64_t a = (uint64_t)(m.position >> 32);
        // Evaluate these expressions in this order and precision. Rearranging them algebraically
        // changes the rounding, and the comparison below allows none.
        const float frac = (float)((uint32_t)m.position >> 8) * FRACTION;
        const float x0 = source(a, 0), x1 = source(a + 1, 0);
        const float sample = x0 + (x1 - x0) * frac;
        const float t = (float)k * inv_frames;
        // Float addition is not associative, so the voices have to be added in their starting
        // order here too.
        for (int c = 0; c < 2; ++c) sum[c] += sample * (start[v][c] + (target[v][c] - start[v][c]) * t);
        m.position += m.step;
      }
      // Clipping applies to the finished sum, not to single voices, so voices that cancel each
      // other may exceed the range on the way.
      for (int c = 0; c < 2; ++c) want[k * 2 + c] = sum[c] > 1.0f ? 1.0f : sum[c] < -1.0f ? -1.0f : sum[c];
    }
    // The targets become the starting gains of the next block, whether or not anything changed.
    for (size_t v = 0; v < model.size(); ++v) memcpy(model[v].gain, target[v], sizeof target[v]);
    ASSERT_EQ(got.size(), want.size());
    // Comparing bytes is stricter than comparing floats: it even tells 0.0 from -0.0.
    EXPECT_EQ(memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << "block " << block;
  }
}

TEST_F(MixerVoice, PauseHoldsThePlaceAndStopEnds) {
  // Multiples of 1 / 8192 are exact in a float, so a sample names its frame and can be compared
  // for equality.
  signal_source ramp([](uint64_t f, uint32_t) { return (float)(f % 8192) / 8192.0f; });
  mixer::handle_t v = engine.play(ramp, 1.0f, -1.0f, true);
  EXPECT_EQ(rms(channel(mix(1024), 0)), 0.0) << "started paused";
  // Time does not advance for a paused voice, although 1024 frames have been mixed.
  EXPECT_EQ(engine.get_stream_time(v), 0.0);

  engine.set_pause(v, false);
  std::vector<float> out = channel(mix(1000), 0);
  EXPECT_EQ(out[999], 999.0f / 8192.0f);
  engine.set_pause(v, true);
  EXPECT_TRUE(engine.get_pause(v));
  EXPECT_EQ(rms(channel(mix(1000), 0)), 0.0);
  engine.set_pause(v, false);
  out = channel(mix(10), 0);
  EXPECT_EQ(out[0], 1000.0f / 8192.0f) << "resumes where it paused";
  // Only the 1000 + 10 frames that were heard count; the 1000 mixed during the pause do not.
  EXPECT_NEAR(engine.get_stream_time(v), 1010.0 / RATE, 1e-9);

  engine.stop(v);
  EXPECT_FALSE(engine.is_valid_voice_handle(v));
  EXPECT_EQ(rms(channel(mix(1024), 0)), 0.0);
  EXPECT_EQ(engine.get_voice_count(), 0u);
}

TEST_F(MixerVoice, StaleHandleIsRefused) {
  signal_source a(level(0.25f)), b(level(0.5f));
  mixer::handle_t old_voice = engine.play(a, 1.0f, -1.0f);
  engine.stop(old_voice);
  mixer::handle_t new_voice = engine.play(b, 1.0f, -1.0f);
  // The low 12 bits of a handle are the slot and the rest tells its successive users apart. The
  // assertion makes sure both voices share a slot, since otherwise the calls below would prove
  // nothing.
  ASSERT_EQ(new_voice & 0xFFF, old_voice & 0xFFF) << "the slot is reused";
  ASSERT_NE(new_voice, old_voice);

  // Each of these calls would silence, hold, move or end the voice now in the slot if only the low
  // bits were looked at.
  engine.set_volume(old_voice, 0.0f);
  engine.set_pause(old_voice, true);
  engine.set_pan(old_voice, 1.0f);
  engine.stop(old_voice);
  EXPECT_FALSE(engine.is_valid_voice_handle(old_voice));
  // A handle that names no voice reads as volume 0, while the new voice in that slot plays at 1.
  EXPECT_EQ(engine.get_volume(old_voice), 0.0f);
  EXPECT_EQ(channel(mix(16), 0)[15], 0.5f) << "the new voice is untouched";

  // These are the zero handle, two whose upper bits belong to no voice here, and one that has
  // valid upper bits but a different slot.
  for (mixer::handle_t bad : {0u, 0xFFFFF001u, new_voice | 0xFFFFF000u, (new_voice & ~0xFFFu) | 0xFFFu})
    EXPECT_FALSE(engine.is_valid_voice_handle(bad)) << std::hex << bad;
}

TEST_F(MixerVoice, EndsAtItsEndUnlessLooping) {
  // Counting from f + 1 makes the first frame non-zero, so a restart can be told from silence.
  signal_source ramp([](uint64_t f, uint32_t) { return (float)(f + 1) / 1024.0f; }, 600);
  mixer::handle_t once = engine.play(ramp, 1.0f, -1.0f);
  // The two voices are panned to opposite sides so that each channel shows one of them. 1500
  // frames cover two and a half passes of 600.
  mixer::handle_t looped = engine.play(ramp, 1.0f, 1.0f);
  engine.set_looping(looped, true);
  std::vector<float> out = mix(1500);
  EXPECT_FALSE(engine.is_valid_voice_handle(once));
  EXPECT_TRUE(engine.is_valid_voice_handle(looped));
  std::vector<float> left = channel(out, 0), right = channel(out, 1);
  // Pan 1 leaves a trace of cos(pi / 2) on the left.
  EXPECT_NEAR(left[599], 600.0f / 1024.0f, 1e-6);
  EXPECT_NEAR(left[600], 0.0f, 1e-6);
  EXPECT_EQ(right[600], 1.0f / 1024.0f) << "the looping voice starts over";
  // Frame 1201 is the second frame of the third pass, since 1201 - 2 * 600 = 1, and so reads 2 /
  // 1024.
  EXPECT_EQ(right[1201], 2.0f / 1024.0f);
}

TEST_F(MixerVoice, ActiveVoiceLimitAndStealingSpareProtectedVoices) {
  // With room for two, the protected quiet voice and the loudest one are heard.
  signal_source src(level(0.1f));
  // The voices contribute 0.01, 0.1 and 0.3. Keeping the protected one and the loudest gives 0.31,
  // whereas the two loudest would give 0.4.
  engine.set_max_active_voice_count(2);
  mixer::handle_t q = engine.play(src, 0.1f, -1.0f);
  engine.play(src, 1.0f, -1.0f);
  engine.play(src, 3.0f, -1.0f);
  engine.set_protect_voice(q, true);
  EXPECT_NEAR(channel(mix(8), 0)[7], 0.31f, 1e-6);
  EXPECT_EQ(engine.get_active_voice_count(), 2u);
  engine.stop_all();

  // A full table gives up its oldest unprotected voice for a new one.
  signal_source s(level(0.0f));
  mixer::handle_t first = engine.play(s);
  engine.set_protect_voice(first, true);
  mixer::handle_t second = engine.play(s);
  // Starts at 2 because first and second already hold slots; after the loop the table is exactly
  // full and the next play has to take a voice over.
  for (uint32_t i = 2; i < mixer::VOICE_COUNT; ++i) ASSERT_NE(engine.play(s), 0u);
  EXPECT_NE(engine.play(s), 0u);
  EXPECT_TRUE(engine.is_valid_voice_handle(first));
  // The first voice is older but protected, so the second is the one given up.
  EXPECT_FALSE(engine.is_valid_voice_handle(second));
  EXPECT_EQ(engine.get_voice_count(), mixer::VOICE_COUNT);
}

// The output's thread mixes under the engine's lock; asking whether a voice
// still plays does not wait for that mix to end.
TEST_F(MixerVoice, ValidityIsAnsweredWhileAMixRuns) {
  std::atomic<bool> inside{false}, release{false}, gave_up{false};
  // The source blocks at its first frame, which stops the mix halfway with the lock held until the
  // test sets release.
  signal_source held([&](uint64_t frame, uint32_t) {
    if (frame == 0) {
      inside = true;
      // Where the answers wait for the mix, the mix waits here in vain.
      gave_up = !wait_until([&] { return release.load(); }, 10.0);
    }
    return 0.1f;
  });
  signal_source quiet(level(0.0f));
  const mixer::handle_t playing = engine.play(held);
  const mixer::handle_t stopped = engine.play(quiet);
  // Played and stopped before the output thread starts, so that the stale handle exists without a
  // call that might wait for the blocked mix.
  engine.stop(stopped);
  std::thread output([&] { mix(256); });
  // Without waiting for the mix to reach the source, the questions below could be answered before
  // it began.
  ASSERT_TRUE(wait_until([&] { return inside.load(); }));
  EXPECT_TRUE(engine.is_valid_voice_handle(playing));
  EXPECT_FALSE(engine.is_valid_voice_handle(stopped));
  EXPECT_FALSE(engine.is_valid_voice_handle(0));
  release = true;
  output.join();
  // The answers would be correct even if they had waited. Only the source running out its 10
  // seconds reveals it, and that limit also turns a deadlock into a failure.
  EXPECT_FALSE(gave_up.load()) << "the answers waited for the mix to end";
  EXPECT_TRUE(engine.is_valid_voice_handle(playing));
  engine.stop(playing);
  EXPECT_FALSE(engine.is_valid_voice_handle(playing));
}

// ---- Buses ----

TEST_F(MixerTest, BusVolumeScalesItsVoicesAndStoppingItStopsThem) {
  mixer::bus bus;
  mixer::handle_t bus_voice = engine.play(bus, 0.5f, -1.0f);
  ASSERT_EQ(bus.get_handle(), bus_voice);
  signal_source a(level(0.2f)), b(level(0.1f));
  mixer::handle_t va = bus.play(a, 1.0f, -1.0f);
  mixer::handle_t vb = bus.play(b, 1.0f, -1.0f);
  signal_source direct(level(0.05f));
  // This voice goes straight to the engine, so the volume of the bus must not reach it: (0.2 +
  // 0.1) * 0.5 + 0.05 = 0.2.
  engine.play(direct, 1.0f, -1.0f);
  EXPECT_EQ(bus.get_active_voice_count(), 2u);
  EXPECT_EQ(engine.get_voice_bus(va), bus_voice);
  EXPECT_NEAR(channel(mix(64), 0)[63], 0.5f * 0.3f + 0.05f, 1e-6);

  // Stopping the voices of one bus under the lock, as a caller walks them.
  engine.lock_audio_mutex();
  // Holding the lock keeps a slot from changing between reading its handle and stopping it. The
  // engine calls inside the loop therefore have to work for the thread that already holds the
  // lock.
  for (uint32_t i = 0; i < engine.get_voice_slot_count(); ++i) {
    mixer::handle_t h = engine.get_voice_handle_at(i);
    // An empty slot yields handle 0 and is skipped. The bus's own voice is not on the bus, so it
    // survives the walk.
    if (h && engine.get_voice_bus(h) == bus_voice) engine.stop(h);
  }
  engine.unlock_audio_mutex();
  EXPECT_FALSE(engine.is_valid_voice_handle(va));
  EXPECT_FALSE(engine.is_valid_voice_handle(vb));

  // The bus itself still plays after losing its voices, so it accepts a new one; stopping the
  // bus's voice then takes that one along.
  va = bus.play(a, 1.0f, -1.0f);
  engine.stop(bus_voice);
  EXPECT_FALSE(engine.is_valid_voice_handle(va));
  EXPECT_EQ(bus.get_handle(), 0u);
  EXPECT_EQ(bus.play(a), 0u) << "a bus that does not play takes no voices";
}

// ---- Filters ----

using MixerFilter = MixerTest;

TEST_F(MixerFilter, LowPassAttenuatesAHighToneAndPassesALowOne) {
  mixer::biquad_resonant_filter low_pass;
  ASSERT_EQ(low_pass.set_params(mixer::biquad_resonant_filter::LOWPASS, 44100.0f, 1000.0f, 2.0f), mixer::RESULT_OK);
  for (float freq : {8000.0f, 200.0f}) {
    signal_source src(tone(freq, 0.5f));
    // The source keeps a pointer to the filter, which is declared outside the loop and so outlives
    // each source.
    src.set_filter(0, &low_pass);
    mixer::handle_t v = engine.play(src, 1.0f, -1.0f);
    mix(4800);  // let the filter settle
    // The ratio to the unfiltered level. 8000 Hz lies three octaves above the cut-off, and a
    // second-order low pass falls about 12 dB per octave, leaving roughly 1 / 64.
    double ratio = rms(channel(mix(4800), 0)) / (0.5 / sqrt(2.0));
    if (freq > 1000.0f)
      EXPECT_LT(ratio, 0.05);
    else
      EXPECT_NEAR(ratio, 1.0, 0.1);
    // Parameters change on the live instance: a cut-off above the tone lets it through.
    engine.set_filter_parameter(v, 0, mixer::biquad_resonant_filter::FREQUENCY, 20000.0f);
    // A resonance of 0.7071 gives a flat pass band, so what is measured next is not raised by a
    // peak near the cut-off.
    engine.set_filter_parameter(v, 0, mixer::biquad_resonant_filter::RESONANCE, 0.7071f);
    // Discards the transient that follows the change of parameters.
    mix(4800);
    EXPECT_NEAR(rms(channel(mix(4800), 0)) / (0.5 / sqrt(2.0)), 1.0, 0.15) << freq;
    EXPECT_EQ(engine.get_filter_parameter(v, 0, mixer::biquad_resonant_filter::FREQUENCY), 20000.0f);
    engine.stop(v);
  }
}

TEST_F(MixerFilter, EchoRepeatsAtItsDelay) {
  mixer::echo_filter echo;
  ASSERT_EQ(echo.set_params(0.1f, 0.5f), mixer::RESULT_OK);
  // The click is followed by silence up to one second, which keeps the voice alive during the
  // 16000 frames in which the echoes are heard.
  signal_source click([](uint64_t f, uint32_t) { return f == 0 ? 0.8f : 0.0f; }, RATE);
  click.set_filter(0, &echo);
  engine.play(click, 1.0f, -1.0f);
  std::vector<float> left = channel(mix(16000), 0);
  EXPECT_EQ(left[0], 0.8f);
  // The delay of 0.1 s is 4800 frames, and each repeat is half the one before: 0.8, 0.4, 0.2, 0.1.
  EXPECT_NEAR(left[4800], 0.4f, 1e-6);
  EXPECT_NEAR(left[9600], 0.2f, 1e-6);
  EXPECT_NEAR(left[14400], 0.1f, 1e-6);
  double elsewhere = 0;
  for (size_t i = 1; i < left.size(); ++i)
    if (i % 4800) elsewhere = std::max(elsewhere, (double)fabsf(left[i]));
  EXPECT_EQ(elsewhere, 0.0);
}

// A signal with both fast and slow parts, different on each channel.
float test_signal(uint32_t i, uint32_t c) {
  // The channel changes the phase of the slow part and the pitch of the fast one, so swapped or
  // shared channel state shows. The sum stays within 0.7.
  return 0.4f * sinf(0.05f * (float)i + (float)c) + 0.3f * sinf(0.9f * (float)i * (1.0f + 0.1f * (float)c));
}

// Runs `f` over `channels` planar channels of `total` frames in the calls
// sizes of `calls` (repeated), as a voice's filters run.
std::vector<float> run_filter(mixer::filter_instance* f, uint32_t total, uint32_t channels,
                              const std::vector<uint32_t>& calls, float rate) {
  std::vector<float> out;
  std::vector<float> block;
  // `calls` must not be empty, since its size is the divisor, and needs at least one non-zero
  // entry for the loop to finish. Varying the sizes checks that the filter carries its state from
  // one call to the next.
  for (uint32_t done = 0, n = 0, call = 0; done < total; done += n, ++call) {
    // The last call is shortened so that exactly `total` frames are produced.
    n = std::min(calls[call % calls.size()], total - done);
    block.assign((size_t)n * channels, 0.0f);
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < n; ++i) block[c * n + i] = test_signal(done + i, c);
    // The block is planar with a stride of n, so channels lie directly behind each other; the
    // result is collected interleaved.
    f->filter(block.data(), n, n, channels, rate, 0.0);
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t c = 0; c < channels; ++c) out.push_back(block[c * n + i]);
  }
  return out;
}

// The echo, written out sample by sample: each output goes into the ring,
// and the delayed value blends the slot with the one written before it.
std::vector<float> reference_echo(uint32_t total, uint32_t channels, uint32_t length, float decay, float smooth,
                                  float wet) {
  // One ring of `length` slots per channel, initially silent, so the first echo appears `length`
  // frames after the start.
  std::vector<float> ring((size_t)length * channels, 0.0f), out;
  uint32_t o = 0, p = 0;
  for (uint32_t i = 0; i < total; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      float* d = ring.data() + (size_t)c * length;
      float x = test_signal(i, c);
      // At this point d[o] holds the output from `length` frames ago and d[p] the one from the
      // frame just before. With smooth 0.25 the feedback is a quarter of the latter plus three
      // quarters of the former, times the decay.
      float n = x + (smooth * d[p] + (1.0f - smooth) * d[o]) * decay;
      // The ring stores the value before wet and dry are blended, so the wet setting does not
      // alter how the echo decays.
      d[o] = n;
      out.push_back(n * wet + x * (1.0f - wet));
    }
    // The indices are shared by the channels and therefore move only after all of them have been
    // handled.
    p = o;
    o = o + 1 == length ? 0 : o + 1;
  }
  return out;
}

TEST(MixerFilterExact, EchoMatchesItsRecurrenceBitForBit) {
  struct {
    float delay, decay, smooth, wet;
    uint32_t channels;
  } cases[] = {
      {0.3f, 0.7f, 0.0f, 1.0f, 1},     // the ring longer than a call
      {0.3f, 0.7f, 0.6f, 1.0f, 2},     // smoothed
      {0.005f, 0.5f, 0.0f, 0.5f, 2},   // a ring of 221 frames: it wraps inside every call
      {0.005f, 0.5f, 0.25f, 0.3f, 1},  // the same, smoothed
  };
  const float rate = 44100.0f;
  for (const auto& c : cases) {
    mixer::echo_filter echo;
    ASSERT_EQ(echo.set_params(c.delay, c.decay, c.smooth), mixer::RESULT_OK);
    std::unique_ptr<mixer::filter_instance> f(echo.create_instance());
    f->set_filter_parameter(mixer::echo_filter::WET, c.wet);
    // Long enough to pass more than twice around the ring of 0.3 s, so echoes of echoes are
    // compared too.
    const uint32_t total = 30000;
    std::vector<float> got = run_filter(f.get(), total, c.channels, {512, 37, 1, 300}, rate);
    // The rounding up has to agree with the filter's: 0.005 s at 44100 Hz is 220.5 frames and
    // makes a ring of 221. One frame of difference would shift each echo.
    std::vector<float> want =
        reference_echo(total, c.channels, (uint32_t)ceilf(c.delay * rate), c.decay, c.smooth, c.wet);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0)
        << "delay " << c.delay << " smooth " << c.smooth << " wet " << c.wet << " channels " << c.channels;
  }
}

TEST(MixerFilterExact, BiquadFollowsItsDirectForm) {
  const float rate = 44100.0f;
  for (int32_t type : {mixer::biquad_resonant_filter::LOWPASS, mixer::biquad_resonant_filter::HIGHPASS,
                       mixer::biquad_resonant_filter::BANDPASS}) {
    for (double wet : {0.8, 1.0}) {  // partly wet, and fully wet (no dry part at all)
      mixer::biquad_resonant_filter biquad;
      ASSERT_EQ(biquad.set_params(type, rate, 1000.0f, 4.0f), mixer::RESULT_OK);
      std::unique_ptr<mixer::filter_instance> f(biquad.create_instance());
      f->set_filter_parameter(mixer::biquad_resonant_filter::WET, (float)wet);
      const uint32_t total = 20000, channels = 2;
      // The odd and very short calls split the recurrence at uneven places, where the last two
      // inputs and outputs must be carried over.
      std::vector<float> got = run_filter(f.get(), total, channels, {512, 7, 2, 301}, rate);
      // The audio-EQ cookbook's coefficients, one sample at a time in double.
      double omega = 6.283185307179586 * 1000.0 / rate, alpha = sin(omega) / 8.0, cosw = cos(omega);
      // Here the a coefficients weigh the inputs and the b coefficients the past outputs. The
      // factor s normalises them, so the current output needs no division.
      double s = 1.0 / (1.0 + alpha), a0, a1, a2;
      if (type == mixer::biquad_resonant_filter::HIGHPASS) {
        a0 = 0.5 * (1.0 + cosw) * s, a1 = -(1.0 + cosw) * s, a2 = a0;
      } else if (type == mixer::biquad_resonant_filter::BANDPASS) {
        a0 = alpha * s, a1 = 0.0, a2 = -a0;
      } else {
        a0 = 0.5 * (1.0 - cosw) * s, a1 = (1.0 - cosw) * s, a2 = a0;
      }
      double b1 = -2.0 * cosw * s, b2 = (1.0 - alpha) * s;
      double worst = 0.0;
      for (uint32_t c = 0; c < channels; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (uint32_t i = 0; i < total; ++i) {
          double x = test_signal(i, c);
          double y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
          // The older value is moved before the newer one is overwritten; reversing either pair
          // would lose a sample of history.
          x2 = x1, x1 = x, y2 = y1, y1 = y;
          // The dry share is the unfiltered input. The limit leaves room for the rounding of float
          // samples against this double reference.
          worst = std::max(worst, fabs(got[(size_t)i * channels + c] - (wet * y + (1.0 - wet) * x)));
        }
      }
      EXPECT_LT(worst, 1e-4) << "type " << type << " wet " << wet;
    }
  }
}

TEST_F(MixerFilter, LofiReducesBitDepthAndRate) {
  mixer::lofi_filter lofi;
  // At 4000 Hz a value is held for 48000 / 4000 = 12 output frames, and 3 bits give steps of 1 /
  // 2^3.
  ASSERT_EQ(lofi.set_params(4000.0f, 3.0f), mixer::RESULT_OK);
  signal_source src(tone(300.0f, 0.9f));
  src.set_filter(0, &lofi);
  mixer::handle_t v = engine.play(src, 1.0f, -1.0f);
  std::vector<float> left = channel(mix(4800), 0);
  for (size_t i = 0; i < left.size(); ++i) {
    ASSERT_EQ(left[i] * 8.0f, floorf(left[i] * 8.0f)) << "sample " << i << " is no step of 1/8";
    // i - i % 12 is the first frame of the group: frame 30 is compared with frame 24.
    ASSERT_EQ(left[i], left[i - i % 12]) << "sample " << i << " is not held for 12 frames";
  }
  // Fully dry, the tone comes back.
  engine.set_filter_parameter(v, 0, mixer::lofi_filter::WET, 0.0f);
  // Discarded so that samples from before the change do not enter the count.
  mix(512);
  left = channel(mix(4800), 0);
  int off_step = 0;
  // Counts the samples that are not multiples of 1 / 8. A dry tone rarely lands on one, while the
  // filtered tone was always on one.
  for (float x : left) off_step += x * 8.0f != floorf(x * 8.0f);
  EXPECT_GT(off_step, 4000);
}

TEST_F(MixerFilter, FlangerSweepsNotchesThroughATone) {
  mixer::flanger_filter flanger;
  ASSERT_EQ(flanger.set_params(0.005f, 1.0f), mixer::RESULT_OK);
  signal_source src(tone(2000.0f, 0.5f));
  src.set_filter(0, &flanger);
  engine.play(src, 1.0f, -1.0f);
  std::vector<float> left = channel(mix(RATE / 2), 0);
  // Peak per millisecond: the sweeping delay cancels the tone at some moments and doubles it at others.
  float lowest = 1.0f, highest = 0.0f;
  // Starts after 10 ms, longer than the 5 ms delay setting, so the delayed tone is present. A
  // window of 48 frames holds two periods of the 2000 Hz tone, so its peak shows the amplitude and
  // not the phase.
  for (size_t w = 480; w + 48 <= left.size(); w += 48) {
    float peak = 0.0f;
    for (size_t i = w; i < w + 48; ++i) peak = std::max(peak, fabsf(left[i]));
    lowest = std::min(lowest, peak);
    highest = std::max(highest, peak);
  }
  EXPECT_LT(lowest, 0.1f);
  EXPECT_GT(highest, 0.45f);
}

TEST(MixerFilterParams, OutOfRangeParametersAreRefused) {
  mixer::biquad_resonant_filter biquad;
  mixer::echo_filter echo;
  mixer::flanger_filter flanger;
  mixer::lofi_filter lofi;
  // The calls happen while the table is built, in row order, and the loop only looks at their
  // results. The NaN row matters because NaN fails ordered comparisons, so a check written only as
  // "not above zero" could miss it.
  struct {
    const char* what;
    int32_t result;
  } cases[] = {
      {"biquad type 4", biquad.set_params(4, 44100, 1000, 2)},
      {"biquad rate 0", biquad.set_params(1, 0, 1000, 2)},
      {"biquad resonance 0", biquad.set_params(1, 44100, 1000, 0)},
      {"echo delay 0", echo.set_params(0.0f, 0.5f)},
      {"echo filter 1", echo.set_params(0.3f, 0.5f, 1.0f)},
      {"flanger freq 0", flanger.set_params(0.005f, 0.0f)},
      {"lofi depth 0", lofi.set_params(4000.0f, 0.0f)},
      {"lofi rate NaN", lofi.set_params(NAN, 3.0f)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, mixer::RESULT_INVALID_PARAMETER) << c.what;
  EXPECT_EQ(biquad.frequency, 1000.0f);
  EXPECT_EQ(echo.delay, 0.3f) << "a refused call changes nothing";
}

// ---- Queue ----

TEST_F(MixerTest, QueuePlaysSourcesBackToBackThenEnds) {
  mixer::queue q;
  // The second source has two channels although the queue takes its format from the mono first
  // one, so the queue has to cope with the mismatch.
  signal_source first(level(0.25f), 1000), second(level(0.5f), 1000, RATE, 2);
  ASSERT_EQ(q.set_params_from_audio_source(first), mixer::RESULT_OK);
  // Started paused so that both sources can be added before the voice is mixed; a queue that runs
  // empty ends its voice, as the end of this test shows.
  mixer::handle_t v = engine.play(q, 1.0f, -1.0f, true);
  EXPECT_EQ(q.play(first), mixer::RESULT_OK);
  EXPECT_EQ(q.play(second), mixer::RESULT_OK);
  EXPECT_EQ(q.get_queue_count(), 2u);
  EXPECT_TRUE(q.is_currently_playing(first));
  engine.set_pause(v, false);

  // 1000 frames of the first source and 500 of the second, so the change falls inside the block at
  // index 1000.
  std::vector<float> left = channel(mix(1500), 0);
  EXPECT_EQ(left[999], 0.25f);
  EXPECT_EQ(left[1000], 0.5f) << "no gap between the sources";
  EXPECT_EQ(q.get_queue_count(), 1u);
  EXPECT_TRUE(q.is_currently_playing(second));
  mix(1500);
  EXPECT_EQ(q.get_queue_count(), 0u);
  EXPECT_FALSE(engine.is_valid_voice_handle(v));

  // The voice is gone, so nothing drains the queue while it is filled to its limit. One source may
  // be queued many times.
  for (uint32_t i = 0; i < mixer::QUEUE_CAPACITY; ++i) ASSERT_EQ(q.play(first), mixer::RESULT_OK);
  EXPECT_EQ(q.play(first), mixer::RESULT_INVALID_PARAMETER);
}

// ---- Threads ----

// A source fed by another thread through a single-producer ring; it plays
// silence while the ring runs dry.
struct fed_source : mixer::audio_source {
  // The counters below run freely and are reduced only when indexing. As 4096 divides 2^32, the
  // slot order stays intact even when a counter wraps.
  static const uint32_t CAPACITY = 4096;
  float ring[CAPACITY];
  // Only the producer stores `write` and only the mixing thread stores `read`; write - read is the
  // number of samples waiting.
  std::atomic<uint32_t> write{0}, read{0};

  fed_source() { base_samplerate = RATE; }
  // As with signal_source, voices have to end before the ring they read from is destroyed.
  ~fed_source() override { stop(); }
  mixer::audio_source_instance* create_instance() override;
};

struct fed_instance : mixer::audio_source_instance {
  fed_source& src;
  explicit fed_instance(fed_source& s) : src(s) {}
  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t) override {
    uint32_t r = src.read.load(std::memory_order_relaxed);
    // The acquire pairs with the producer's release store, so the samples counted here are
    // visible. The thread's own counter needs no ordering.
    uint32_t n = std::min(frames, src.write.load(std::memory_order_acquire) - r);
    for (uint32_t i = 0; i < n; ++i) buffer[i] = src.ring[(r + i) % fed_source::CAPACITY];
    // Published after the copy, because from here on the producer may overwrite these slots.
    src.read.store(r + n, std::memory_order_release);
    return n;
  }
  // A short read only means that the ring is empty for now; reporting an end would drop the voice
  // at the first shortage.
  bool has_ended() override { return false; }
};

mixer::audio_source_instance* fed_source::create_instance() { return new fed_instance(*this); }

using MixerThreads = MixerTest;

TEST_F(MixerThreads, StreamedSourceFedFromAnotherThreadPlaysEverySampleInOrder) {
  const uint32_t total = 30000;
  fed_source src;
  engine.play(src, 1.0f, -1.0f);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    // Counting from 1 keeps zero free to mean silence. The values k / 32768 are exact in a float
    // and stay below 1, so they are neither rounded nor clipped.
    for (uint32_t k = 1; k <= total;) {
      uint32_t w = src.write.load(std::memory_order_relaxed);
      // A difference equal to the capacity means the ring is full, and writing now would overwrite
      // a sample not yet read.
      if (w - src.read.load(std::memory_order_acquire) == fed_source::CAPACITY) {
        std::this_thread::yield();
        continue;
      }
      src.ring[w % fed_source::CAPACITY] = (float)k++ / 32768.0f;
      // The sample must be stored before the counter makes it visible to the mixing thread.
      src.write.store(w + 1, std::memory_order_release);
    }
    done = true;
  });
  // Once the producer is done and the ring empty, a few blocks play out what the voice holds.
  std::vector<float> heard;
  // The limit on the tail ends the loop even if samples were lost, so a loss appears as a wrong
  // count and not as a hang.
  for (int tail = 0; heard.size() < total && tail < 8;) {
    for (float x : channel(mix(256), 0))
      if (x != 0.0f) heard.push_back(x);
    // `done` is set after the last write, so an empty ring seen afterwards stays empty.
    if (done && src.read == src.write) ++tail;
  }
  producer.join();
  ASSERT_EQ(heard.size(), total);
  for (uint32_t k = 1; k <= total; ++k) ASSERT_EQ(heard[k - 1], (float)k / 32768.0f) << k;
}

TEST_F(MixerThreads, QueueFedFromAnotherThreadPlaysWithoutGaps) {
  const uint32_t count = 60, frames = 300;
  std::vector<std::unique_ptr<signal_source>> parts;
  // Each source has its own level, an exact multiple of 1 / 128, so a heard sample tells which
  // source it came from.
  for (uint32_t i = 0; i < count; ++i) parts.emplace_back(new signal_source(level((i + 1) / 128.0f), frames));
  mixer::queue q;
  q.set_params(RATE, 1);
  // Queued before the voice starts, so it does not meet an empty queue and end.
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(q.play(*parts[i]), mixer::RESULT_OK);
  mixer::handle_t v = engine.play(q, 1.0f, -1.0f);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (uint32_t i = 3; i < count;) {
      if (q.get_queue_count() >= 6) {
        // Once the voice has gone nothing empties the queue, and without this exit the producer
        // would wait forever.
        if (!engine.is_valid_voice_handle(v)) break;  // ran dry: the test fails below
        std::this_thread::yield();
        continue;
      }
      EXPECT_EQ(q.play(*parts[i]), mixer::RESULT_OK);
      ++i;
    }
    done = true;
  });
  std::vector<float> heard;
  while (engine.is_valid_voice_handle(v)) {
    // A voice pulls SAMPLE_GRANULARITY frames at once: mixing only while three
    // sources wait keeps the queue from running dry before the end.
    if (!done && q.get_queue_count() < 3) {
      std::this_thread::yield();
      continue;
    }
    std::vector<float> left = channel(mix(128), 0);
    heard.insert(heard.end(), left.begin(), left.end());
  }
  producer.join();
  // The last block is padded with silence, so more may be heard than was queued: 60 * 300 = 18000
  // frames need 141 blocks of 128, or 18048.
  ASSERT_GE(heard.size(), count * frames);
  for (uint32_t i = 0; i < count * frames; ++i) ASSERT_EQ(heard[i], (i / frames + 1) / 128.0f) << i;
}

// ---- Wave streams ----

// Writes `frames` frames of a 440 Hz tone at 44100 Hz with libsndfile.
std::vector<uint8_t> write_sound(const std::string& path, int format, uint32_t frames, float amp) {
  SF_INFO info = {};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    // Records the failure and returns nothing, so callers check for empty bytes before going on.
    // The null argument asks libsndfile why the open failed, as there is no file object to ask.
    ADD_FAILURE() << "libsndfile cannot write " << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<float> samples(frames);
  for (uint32_t i = 0; i < frames; ++i) samples[i] = amp * sinf(2.0f * PI_F * 440.0f * i / 44100.0f);
  sf_writef_float(f, samples.data(), frames);
  // Closing completes the file, so it has to come before reading it back.
  sf_close(f);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using MixerWavStream = MixerTest;

TEST_F(MixerWavStream, DecodesEachFormatFromMemory) {
  temp_dir_t dir;
  struct {
    const char* name;
    int format;
    // Both are relative to the expected value. The lossless formats must have the exact length,
    // while the lossy ones may differ in length and level: 0.06 allows the 0.5 s tone 0.03 s.
    double length_tolerance, level_tolerance;
  } cases[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.0, 0.005},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.0, 0.005},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.02, 0.05},
      {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.06, 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = write_sound(dir.path(c.name), c.format, 22050, 0.5f);
    ASSERT_FALSE(bytes.empty());
    mixer::wav_stream sound;
    ASSERT_EQ(sound.load_mem(bytes.data(), (uint32_t)bytes.size()), mixer::RESULT_OK);
    bytes.assign(bytes.size(), 0);  // the stream keeps its own copy
    EXPECT_EQ(sound.channels, 1u);
    EXPECT_EQ(sound.base_samplerate, 44100.0f);
    EXPECT_NEAR(sound.get_length(), 0.5, 0.5 * c.length_tolerance + 1e-9);

    mixer::handle_t v = engine.play(sound, 1.0f, -1.0f);
    // Leaves out the first 0.1 s and measures the next 0.3 s, which are 132 periods at 440 Hz. The
    // block ends at 0.4 s, before the sound does.
    std::vector<float> left = channel(mix(19200), 0, 4800);
    EXPECT_NEAR(frequency(left), 440.0, 2.0);
    EXPECT_NEAR(rms(left), 0.5 / sqrt(2.0), 0.5 / sqrt(2.0) * c.level_tolerance);
    EXPECT_EQ(engine.seek(v, 0.1), mixer::RESULT_OK);
    EXPECT_NEAR(engine.get_stream_position(v), 0.1, 1e-9);
    // About 0.4 s remain after the seek, so a full second passes the end even where a codec
    // lengthened the sound.
    mix(RATE);
    EXPECT_FALSE(engine.is_valid_voice_handle(v)) << "the voice ends with the sound";
  }
}

// libsndfile sees a WAV file's format and data chunks and nothing else: the
// other chunks, on some of which libsndfile 1.2 never returns (a LIST
// sub-chunk or its header running past its list, a short fact chunk before
// such a list, the same bytes inside a data chunk that claims more than the
// file holds), are left out of the copy it reads. Kinds other than WAV,
// FLAC, Ogg and MP3, and WAV files without their two chunks (by the RIFF
// rules), are refused.
TEST_F(MixerWavStream, WavFilesPlayFromTheirFormatAndDataAlone) {
  // The lengths are given explicitly because these literals contain NUL bytes, where a string
  // built from the pointer alone would stop.
  const std::string fmt("RIFF\x4e\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 36);
  const std::string data("data\x08\0\0\0\0\0\x10\0\0\0\x10\0", 16);
  const std::string list_past_end("LIST\x1a\0\0\0INFOI[FT\xf3\xff\xff\xffLavf14.27.100\0", 34);
  const std::string header_past_list("LIST\x0a\0\0\0INFOI[FT\xf3\xff", 18);
  const std::string short_fact("fact\x02\0\0\0\xb9\x01", 10);
  // Frames are 2 bytes here, so the 8 bytes of plain data make 4 frames, and the chunk that holds
  // only 23 of its claimed bytes makes 11, the odd byte being dropped. In the row with the hidden
  // chunk, two extra bytes shift the walk so that no chunk begins at "data".
  const struct {
    const char* what;
    std::string bytes;
    uint32_t frames;  // 0: refused
  } rows[] = {
      {"a plain file", fmt + data, 4},
      {"a LIST sub-chunk past its list", fmt + list_past_end + data, 4},
      {"a short fact chunk and a LIST sub-chunk header past its list", fmt + short_fact + header_past_list + data,
       4},
      {"a streamed data chunk of unknown size", fmt + std::string("data\xff\xff\xff\xff\0\0\x10\0\0\0\x10\0", 16),
       4},
      {"a data chunk claiming past the end that holds chunks' bytes",
       fmt + std::string("data\x00\x01\0\0", 8) + list_past_end.substr(0, 23), 11},
      {"no data chunk", fmt + list_past_end, 0},
      {"a chunk that hides the data chunk", fmt + header_past_list + std::string("\xff\xff", 2) + data,
       0},
      {"a format chunk past the end", fmt.substr(0, 30), 0},
      {"an AIFF file", std::string("FORM\0\0\0\x04" "AIFF", 12), 0},
  };
  for (const auto& row : rows) {
    // Without a copy the stream may keep reading the caller's bytes; the row outlives the sound,
    // as that needs.
    for (bool copy : {true, false}) {
      mixer::wav_stream sound;
      EXPECT_EQ(sound.load_mem(row.bytes.data(), (uint32_t)row.bytes.size(), copy),
                row.frames ? mixer::RESULT_OK : mixer::RESULT_FILE_LOAD_FAILED)
          << row.what;
      EXPECT_EQ(sound.sample_count, row.frames) << row.what;
    }
  }
}

// Ogg Vorbis files are read by libvorbisfile, which frees what it began when
// a file fails: a whole file plays, and files cut short, damaged or with headers
// the sound fuzz target found broken are refused without losing memory (the
// sanitizers' build checks for leaks at its end), among them one whose three
// headers libvorbis reads on their own that libsndfile 1.2.0 opened and
// abandoned, keeping about 6 KB of the Vorbis set-up.
TEST_F(MixerWavStream, DamagedOggVorbisFilesAreRefusedWithoutLosingMemory) {
  temp_dir_t dir;
  const std::vector<uint8_t> tone = write_sound(dir.path("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 0.5f);
  ASSERT_GT(tone.size(), 200u);
  // The second page, holding the comment and set-up headers, starts at the next "OggS".
  size_t second = 4;
  while (second + 4 <= tone.size() && memcmp(&tone[second], "OggS", 4) != 0) ++second;
  // Confirms that a second page was found, since the offsets below are taken from it.
  ASSERT_LT(second + 4, tone.size());
  std::vector<uint8_t> damaged = tone;
  // The XOR is sure to change the byte, and an Ogg page carries a checksum over its contents, so
  // the page no longer verifies.
  damaged[second + 40] ^= 0x55;
  const auto corpus_file = [](const char* name) {
    std::ifstream in(std::string(ORRIN_SOUND_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t result;
  } rows[] = {
      {"the whole file", tone, mixer::RESULT_OK},
      {"the first page alone", std::vector<uint8_t>(tone.begin(), tone.begin() + (long)second),
       mixer::RESULT_FILE_LOAD_FAILED},
      {"a damaged second page", damaged, mixer::RESULT_FILE_LOAD_FAILED},
      {"the fuzz target's broken set-up header", corpus_file("vorbis_setup_header_broken.ogg"),
       mixer::RESULT_FILE_LOAD_FAILED},
      {"headers libvorbis reads in a file it refuses", corpus_file("vorbis_headers_read_file_refused.ogg"),
       mixer::RESULT_FILE_LOAD_FAILED},
  };
  for (const auto& row : rows) {
    // A corpus file that cannot be opened reads as empty. Without this check it would be refused
    // like a damaged one and the row would pass for the wrong reason.
    ASSERT_FALSE(row.bytes.empty()) << row.what;
    mixer::wav_stream sound;
    EXPECT_EQ(sound.load_mem(row.bytes.data(), (uint32_t)row.bytes.size()), row.result) << row.what;
  }
}

TEST_F(MixerWavStream, BytesThatAreNoSoundPlayNothing) {
  const char junk[] = "RIFF\x10\0\0\0WAVEfmt this is not a sound";
  mixer::wav_stream sound;
  EXPECT_EQ(sound.load_mem(junk, sizeof junk), mixer::RESULT_FILE_LOAD_FAILED);
  EXPECT_EQ(sound.get_length(), 0.0);
  // Playing a sound that failed to load is allowed: the voice gives silence and is gone after the
  // first block.
  mixer::handle_t v = engine.play(sound);
  EXPECT_EQ(rms(channel(mix(1024), 0)), 0.0);
  EXPECT_FALSE(engine.is_valid_voice_handle(v));
}

// ---- Allocation and outputs ----

struct counting_hooks_t {
  std::atomic<int> allocs{0}, frees{0};
  // While set, allocations fail, which lets a test choose the exact call that runs out of memory.
  bool refuse = false;
};

void* counting_alloc(size_t size, void* user) {
  counting_hooks_t* h = (counting_hooks_t*)user;
  // A refused request is not counted, as no free will follow it and the two totals are compared at
  // the end.
  if (h->refuse) return nullptr;
  ++h->allocs;
  return malloc(size);
}

void counting_free(void* ptr, void* user) {
  ++((counting_hooks_t*)user)->frees;
  free(ptr);
}

TEST(MixerAlloc, EveryAllocationGoesThroughTheHooksAndFailuresAreSafe) {
  counting_hooks_t hooks;
  // Installed before the first engine exists, so that no memory from the default allocator is
  // later released through the counting hook.
  mixer::set_alloc_hooks(counting_alloc, counting_free, &hooks);
  {
    mixer::engine engine;
    hooks.refuse = true;
    // The failed start must leave the engine able to start, which the second call tries on the
    // same object.
    EXPECT_EQ(engine.init(mixer::output_null()), mixer::RESULT_OUT_OF_MEMORY);
    hooks.refuse = false;
    ASSERT_EQ(engine.init(mixer::output_null()), mixer::RESULT_OK);

    mixer::echo_filter echo;
    mixer::lofi_filter lofi;
    signal_source src(tone(440.0f, 0.5f));
    src.set_filter(0, &echo);
    src.set_filter(1, &lofi);
    mixer::bus bus;
    engine.play(bus);
    bus.play(src);
    std::vector<float> out(2048);
    engine.mix(out.data(), 1024);
    EXPECT_GT(hooks.allocs.load(), 6);

    hooks.refuse = true;
    EXPECT_EQ(engine.play(src), 0u) << "no instance, no voice";
    mixer::wav_stream sound;
    // The result must name the memory and not the contents, although three letters are no sound
    // either.
    EXPECT_EQ(sound.load_mem("abc", 3), mixer::RESULT_OUT_OF_MEMORY);
    hooks.refuse = false;
  }
  // Restored only after the scope above has destroyed the engine, sources and filters, so what
  // they held has gone back through counting_free and the totals can match.
  mixer::set_alloc_hooks(nullptr, nullptr, nullptr);
  EXPECT_EQ(hooks.allocs.load(), hooks.frees.load());
}

TEST(MixerOutput, NullOutputIsTheNullDriverAndInitChecksItsArguments) {
  mixer::engine engine;
  EXPECT_EQ(engine.init(nullptr), mixer::RESULT_INVALID_PARAMETER);
  EXPECT_EQ(engine.init(mixer::output_null(), 48000, 1024, mixer::MAX_CHANNELS + 1), mixer::RESULT_INVALID_PARAMETER);
  // Succeeds on the same engine that refused two calls, so a refused start leaves nothing behind
  // that counts as running.
  ASSERT_EQ(engine.init(mixer::output_null(), 48000, 2048), mixer::RESULT_OK);
  EXPECT_EQ(engine.init(mixer::output_null()), mixer::RESULT_INVALID_PARAMETER) << "already running";
  EXPECT_STREQ(engine.get_backend_string(), "null driver");
  EXPECT_EQ(engine.get_backend_id(), (uint32_t)mixer::OUTPUT_ID_NOSOUND);
  EXPECT_EQ(engine.get_backend_buffer_size(), 2048u);
  signal_source src(level(0.5f));
  mixer::handle_t v = engine.play(src);
  // Shutting down ends the voices, and the engine then takes no new ones although the source is
  // still alive.
  engine.deinit();
  EXPECT_FALSE(engine.is_valid_voice_handle(v));
  EXPECT_EQ(engine.play(src), 0u);
}

TEST(MixerOutput, Sdl2OutputMixesOnItsOwnThread) {
  // SDL's dummy driver runs the device thread without sound hardware.
  const char* old = getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the string that getenv returned. Afterwards `old`
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  // Has to be in place before init opens the device, because SDL chooses its driver then.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    mixer::engine engine;
    ASSERT_EQ(engine.init(mixer::output_sdl2(), 48000, 1024), mixer::RESULT_OK);
    EXPECT_EQ(engine.get_backend_id(), (uint32_t)mixer::OUTPUT_ID_SDL2);
    ASSERT_NE(engine.get_output()->pause, nullptr);
    signal_source src(tone(440.0f, 0.5f));
    mixer::handle_t v = engine.play(src);
    // Nothing here calls mix, so the stream time can only grow through the device thread. 0.05 s
    // are 2400 frames, more than two buffers of 1024.
    EXPECT_TRUE(wait_until([&] { return engine.get_stream_time(v) >= 0.05; }));
    // Stops the output while the source still exists; leaving the scope would destroy the source
    // before the engine.
    engine.deinit();
  }
  // An unset variable is removed again and not set to an empty string, so later tests see the
  // environment as it was.
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
