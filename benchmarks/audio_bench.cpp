// The mixing library's cost: how many seconds of audio one second of mixing
// makes (the real-time factor, counter "rtf"), with 64 voices each running a
// low-pass and an echo, at 48,000 Hz in blocks of 1,024 frames. The voices'
// sources run at 44,100 Hz, so every voice is resampled too. "voice_rtf" counts
// voice-seconds mixed per second. Each source copies from a looping table, so
// the figure is the mixer's and not the source's.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "mixer/mixer.h"

namespace {

const uint32_t RATE = 48000;
const uint32_t BLOCK = 1024;
const uint32_t VOICES = 64;

// An endless tone at 44,100 Hz: a table of `periods` whole periods of a sine
// in 4,410 samples (a tone at a multiple of 10 Hz), played in a loop.
const uint32_t TABLE = 4410;

struct table_source : mixer::audio_source {
  std::vector<float> table;
  explicit table_source(uint32_t periods) : table(TABLE) {
    base_samplerate = 44100.0f;
    for (uint32_t i = 0; i < TABLE; ++i) table[i] = 0.2f * sinf(6.2831853f * (float)(periods * i) / (float)TABLE);
  }
  ~table_source() override { stop(); }
  mixer::audio_source_instance* create_instance() override;
};

struct table_instance : mixer::audio_source_instance {
  const float* table;
  uint32_t at = 0;
  explicit table_instance(const float* t) : table(t) {}
  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t) override {
    for (uint32_t done = 0; done < frames;) {
      uint32_t run = frames - done < TABLE - at ? frames - done : TABLE - at;
      memcpy(buffer + done, table + at, run * sizeof(float));
      done += run;
      at = (at + run) % TABLE;
    }
    return frames;
  }
  bool has_ended() override { return false; }
};

mixer::audio_source_instance* table_source::create_instance() { return new table_instance(table.data()); }

void BM_Mix64VoicesTwoFilters(benchmark::State& state) {
  mixer::engine engine;
  engine.init(mixer::output_null(), RATE, BLOCK, 2);
  engine.set_max_active_voice_count(VOICES);
  mixer::biquad_resonant_filter low_pass;
  low_pass.set_params(mixer::biquad_resonant_filter::LOWPASS, 44100.0f, 1000.0f, 2.0f);
  mixer::echo_filter echo;
  echo.set_params(0.3f, 0.7f, 0.0f);
  std::vector<std::unique_ptr<table_source>> sources;
  for (uint32_t i = 0; i < VOICES; ++i) {
    sources.emplace_back(new table_source(11 + 2 * i));  // 110 Hz upwards in steps of 20 Hz
    sources.back()->set_filter(0, &low_pass);
    sources.back()->set_filter(1, &echo);
    engine.play(*sources.back(), 0.5f, (float)i / VOICES * 2.0f - 1.0f);
  }
  std::vector<float> out(BLOCK * 2);
  for (auto _ : state) {
    engine.mix(out.data(), BLOCK);
    benchmark::DoNotOptimize(out.data());
  }
  const double block_seconds = (double)BLOCK / RATE;
  state.counters["rtf"] = benchmark::Counter(block_seconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["voice_rtf"] =
      benchmark::Counter(block_seconds * VOICES, benchmark::Counter::kIsIterationInvariantRate);
  if (engine.get_active_voice_count() != VOICES) state.SkipWithError("not every voice was mixed");
}
BENCHMARK(BM_Mix64VoicesTwoFilters);

}  // namespace
