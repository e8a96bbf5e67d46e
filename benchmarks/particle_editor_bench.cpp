// The particle effect editor inside the running game (recording graphics backend):
//   - the noise preview of one frame: 9,216 samples of the noise field into the
//     128 x 72 pixel block and the texture update that takes it (under 1 ms);
//   - writing and reading an eight-emitter effect through the developer folder,
//     which only Save and Load do, never a frame.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gfx/gfx.h"
#include "harness.h"
#include "particles/particle_editor.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

void BM_NoisePreview(benchmark::State& state) {
  start();
  const particle_editor_t* ed = &s_particle_editor;
  u32 frame = 0;
  for (auto _ : state) {
    gfx_blob_t* blob = gfx_blob_alloc(PARTICLE_NOISE_WIDTH * PARTICLE_NOISE_HEIGHT * 4);
    particle_editor_noise_pixels((u32*)blob->data, 3, 0.01f, ++frame);
    gfx_update_texture(ed->noise_texture, blob);
    state.PauseTiming();
    gfx_submit_frame();  // hands the frame's commands on, so the frame arena starts empty again
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * PARTICLE_NOISE_WIDTH * PARTICLE_NOISE_HEIGHT);
}
BENCHMARK(BM_NoisePreview)->Unit(benchmark::kMicrosecond);

// Eight emitters, each with its modifiers and texts set, as the editor holds them.
void eight_emitters() {
  particle_editor_t* ed = &s_particle_editor;
  particles_reset();
  strcpy(ed->effect_name, "bench_eight");
  ed->num_emitters = 0;
  for (i32 i = 0; i < 8; ++i) {
    ed->emitters[ed->num_emitters++] = particle_emitter_alloc(0);
    particle_emitter_t* e = particle_emitter_get(ed->emitters[i]);
    snprintf(e->emitter_name, sizeof e->emitter_name, "emitter_%d", i);
    strcpy(e->death_effect, "demo");
    e->speed = 1.5f + (f32)i;
    e->mod_speed.mode = PARTICLE_MOD_RANDOM;
  }
}

void BM_EffectWriteJson(benchmark::State& state) {
  start();
  eight_emitters();
  for (auto _ : state) {
    if (!particle_effect_write_json("bench_eight")) state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_EffectWriteJson)->Unit(benchmark::kMicrosecond);

void BM_EffectReadJson(benchmark::State& state) {
  start();
  eight_emitters();
  if (!particle_effect_write_json("bench_eight")) state.SkipWithError("the write failed");
  for (auto _ : state) {
    if (particle_effect_read_json("bench_eight") != 1) state.SkipWithError("the read failed");
  }
}
BENCHMARK(BM_EffectReadJson)->Unit(benchmark::kMicrosecond);

}  // namespace
