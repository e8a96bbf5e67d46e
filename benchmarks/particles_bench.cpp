// The particle tick inside the running game (recording graphics backend, so
// only the particle work and its sprite commands are measured):
//   - 10,000 moving particles of one typical emitter: colour fade, gravity and
//     bounces inside the box, one sprite each into the world queue;
//   - the same with the noise field pushing every particle;
//   - one emitter tick of a sprite map over a 256 x 256 sprite: the scan of
//     every fourth pixel and the births of the level it finds.
// The commands counter is the sprite commands one tick records. Every record
// lives in the pools made at start-up: nothing is allocated while they run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "draw/draw.h"
#include "harness.h"
#include "particles/particles.h"
#include "render2d/render_list.h"
#include "render2d/sprite_file.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

// A particle as a typical emitter makes it: fading, falling and bouncing for ever.
void fill(bool noise) {
  particles_reset();
  for (u32 i = 0; i < PARTICLE_CAPACITY; ++i) {
    particle_t* p = particle_try_alloc();
    particle_set_defaults(p);
    p->x = (f32)(i % 480);
    p->y = (f32)(i % 190);
    p->speed = 2;
    p->direction = (f32)(i % 360);
    p->life = 1e9f;
    p->color_1 = 0xFFFFFFFF;
    p->color_2 = 0x00FF8040;
    p->grav_xy_amount = 0.05f;
    p->grav_xy_direction = 90;
    p->bounces = 1;
    p->x_max = 480;
    p->y_max = 192;
    p->blend_mode = 3;
    p->render_queue = 2;
    if (noise) p->noise_position_amount = 0.5f;
  }
}

void BM_ParticlesTick(benchmark::State& state) {
  start();
  fill(state.range(0) != 0);
  render_list_t* list = render_queue_get(2);
  u32 commands = 0;
  for (auto _ : state) {
    render_list_clear(list);
    particles_update();
    commands = list->count;
  }
  state.counters["particles"] = (f64)particles_live_count();
  state.counters["commands"] = (f64)commands;
  particles_reset();
}
BENCHMARK(BM_ParticlesTick)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMicrosecond);

void BM_SpriteMapScan(benchmark::State& state) {
  start();
  const i32 size = 256;
  std::vector<u8> pixels((size_t)size * size * 4, 0);
  for (i32 y = 0; y < size; y += 16) {
    for (i32 x = 0; x < size; x += 16) pixels[((size_t)y * size + x) * 4] = 204;  // 256 pixels of level 204
  }
  sprite_t sprite = {};
  sprite.width = sprite.height = sprite.source_width = sprite.source_height = size;
  sprite.atlas_width = sprite.atlas_height = size;
  sprite.pixels = pixels.data();

  u32 born = 0;
  for (auto _ : state) {
    state.PauseTiming();
    particles_reset();
    // A running map without a name to look up: the level is 255 x ticks left / 60, here 204.
    particle_emitter_t* e = particle_emitter_get(particle_emitter_alloc(1));
    e->shape = PARTICLE_SHAPE_SPRITE;
    e->sprite_map_life = 1;
    e->map_sprite = &sprite;
    e->map_active = 1;
    e->burst = 0;
    e->life_left = 48;
    e->render_queue = 2;
    state.ResumeTiming();
    benchmark::DoNotOptimize(particle_emitter_update(e));
    born = particles_live_count();
  }
  state.counters["born"] = (f64)born;
  particles_reset();
}
BENCHMARK(BM_SpriteMapScan)->Unit(benchmark::kMicrosecond);

}  // namespace
