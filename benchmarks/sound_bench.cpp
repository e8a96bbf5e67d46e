// The game's sound layer, in the running game on the mixer's null output: the
// main-thread cost of one frame of 64 plays (impacts, swishes and unique
// events, the unique ones refused after their first start), and the mixing
// cost of one second of 48 kHz audio through the bus graph with 32 filtered
// voices and the music queue.
#include <benchmark/benchmark.h>

#include <vector>

#include "harness.h"
#include "audio/audio.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

void BM_SoundFrameOf64Plays(benchmark::State& state) {
  start();
  static const char* const names[] = {"sfx_grell_impact_A", "sfx_player_punch_swish", "sfx_combat_impact_punch",
                                      "sfx_player_kick", "sfx_combat_impact_punch_hard", "sfx_grell_mega_swipe",
                                      "sfx_player_hit", "sfx_debug_variants"};
  u64 started_voices = 0;
  for (auto _ : state) {
    sound_frame_begin();
    for (u32 i = 0; i < 64; ++i) started_voices += sound_play_by_name(names[i % 8], nullptr) != 0;
    state.PauseTiming();
    sound_stop_all_sfx();
    ++s_game.frame;
    state.ResumeTiming();
  }
  state.counters["voices_per_frame"] = benchmark::Counter((f64)started_voices / (f64)state.iterations());
}
BENCHMARK(BM_SoundFrameOf64Plays)->Unit(benchmark::kMicrosecond);

void BM_SoundMixOneSecond(benchmark::State& state) {
  start();
  mixer::engine* engine = s_audio->engine;
  sound_stop_all_sfx();
  music_play("mus_main_title");
  static const char* const filtered[] = {"sfx_debug_lowpass", "sfx_debug_echo", "sfx_debug_lofi", "sfx_debug_flanger"};
  sound_override_t o;
  sound_override_init(&o);
  o.loop = 1;
  std::vector<u64> voices;
  for (u32 i = 0; i < 32; ++i) {
    o.bus = 2 + i % 4;
    voices.push_back(sound_play_by_name(filtered[i % 4], &o));
  }
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    for (u32 done = 0; done < 48000; done += 1024) {
      engine->mix(out.data(), 1024);
      music_refill();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices_mixed"] = engine->get_active_voice_count();
  for (u64 v : voices) voice_stop(v);
  music_stop();
}
BENCHMARK(BM_SoundMixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
