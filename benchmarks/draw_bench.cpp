// Draw calls per frame: each iteration records range(0) calls of one family
// into a render queue, then submits the frame, so the draw module's frame
// hook sorts the queue and the composition executes it into vertices and
// draw records. The graphics backend is the recording one with nothing kept,
// so what is measured is the draw layer and the 2D renderer on the CPU;
// items per second are draw calls.
//
//     build/release/benchmarks/draw_bench
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/font.h"

namespace {

const u32 QUEUE = 2;

// The renderer, one queue of the game's largest size, a sprite and a font of
// 128 direct glyphs, 6 x 8 each.
struct draw_world_t {
  render2d_t* r = nullptr;
  render_list_t* lists[16] = {};
  sprite_t sprite = {};
  std::vector<glyph_t> glyphs = std::vector<glyph_t>(128);
  font_t font = {};

  draw_world_t() {
    gfx_recording_configure(0, 480, 270);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    r = render2d_init();
    draw_init(r);
    r->frame_hook = draw_frame_hook;
    draw_set_compose([] {
      render2d_t* renderer = s_draw.renderer;
      render2d_set_view(renderer, &renderer->views[0].desc, 0);
      render2d_execute_list(renderer, render_queue_get(QUEUE), 0);
    });
    render_queue_create(QUEUE, 32768, 8u << 20, lists);
    sprite = {16, 16, 24, 32, 32, 32, 4, 0, 256, 256, 0, {}, nullptr};
    for (u32 c = 32; c < 128; ++c) glyphs[c] = {c, (u16)(c % 16 * 8), (u16)(c / 16 * 8), 6, 8, 0, 0, 7, 0};
    font.glyphs = glyphs.data();
    font.glyph_count = 128;
    font.page_count = 1;
    font.pages[0] = {0, 128, 64};
    font.line_height = 10;
    r->fonts[0] = &font;
  }
  ~draw_world_t() {
    render_list_destroy(lists[QUEUE]);
    gfx_shutdown();
    render2d_destroy(r);
    memset(&s_draw, 0, sizeof s_draw);
  }

  void submit() {
    render2d_submit(r);
    gfx_submit_frame();
    render2d_reset_lists(r);
  }
};

void BM_DrawSprites(benchmark::State& state) {
  draw_world_t w;
  const i32 n = (i32)state.range(0);
  for (auto _ : state) {
    for (i32 i = 0; i < n; ++i) {
      const f32 x = (f32)(i * 7 % 480), y = (f32)(i * 13 % 270);
      draw_sprite(QUEUE, &w.sprite, (u16)(i & 3), (u16)(i & 15), x, y, 16, 16, (f32)(i % 360), 1, 1, (u8)(i & 1), 0,
                  0xFFFFFFFF);
    }
    w.submit();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawSprites)->Arg(1024)->Arg(4096)->Arg(16384);

void BM_DrawText(benchmark::State& state) {
  draw_world_t w;
  const i32 n = (i32)state.range(0);
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.text = "Score 0012345 x3";
  t.halign = RENDER_ALIGN_CENTRE;
  t.box = {100, 10};
  for (auto _ : state) {
    for (i32 i = 0; i < n; ++i) {
      t.position = {(f32)(i * 7 % 480), (f32)(i * 13 % 270)};
      draw_text(QUEUE, 1, (u16)(i & 15), &t);
    }
    w.submit();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawText)->Arg(256)->Arg(1024)->Arg(2048);

void BM_DrawShapes(benchmark::State& state) {
  draw_world_t w;
  const i32 n = (i32)state.range(0);
  for (auto _ : state) {
    for (i32 i = 0; i < n; ++i) {
      const f32 x = (f32)(i * 7 % 480), y = (f32)(i * 13 % 270);
      if (i & 1) {
        draw_polygon_ring(QUEUE, 1, (u16)(i & 15), x, y, 12, 6, 3, 0xFF00FFFF, 0xFFFFFFFF, 0, 0);
      } else {
        draw_arc(QUEUE, (u16)(i & 15), x, y, 6, 0, 270, 6, 4, 1, 0xFF0000FF, 0xFFFFFFFF);
      }
    }
    w.submit();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawShapes)->Arg(256)->Arg(1024)->Arg(4096);

// The sort of a busy frame's world queue alone: 44,000 keys as pushed, in
// runs of one key (a particle system's sprites), alternating keys (an
// effect's streak and dot) and keys at random, drawn from range(0) values of
// the stage's depths, the low materials and the clones' high ones; with
// range(1) 1 every key is drawn at random. "distinct" counts the keys that
// differ: 1,500 values give about the fullest frame of the effect pools,
// and 44,000 at random more than the ranking takes, so the radix sort does
// the work. The keys are put back, untimed, before each sort.
void BM_SortBusyFrame(benchmark::State& state) {
  const u32 n = 44000, values_count = (u32)state.range(0);
  const bool scattered = state.range(1) != 0;
  render_list_t* list = render_list_create(n, 8 * n, nullptr);
  std::mt19937 random(9);
  std::vector<u64> values(values_count);
  for (u64& v : values) {
    const u32 depth = random() % 160 * 200 + 30000, material = random() % 3 ? random() % 40 : 4095 - random() % 1000;
    v = render_key_make(depth, material, random() % 40, 0);
  }
  for (u32 i = 0; i < n;) {
    const u32 kind = scattered ? 2 : random() % 3, length = 1 + random() % (kind == 0 ? 4000 : 200);
    const u64 a = values[random() % values_count], b = values[random() % values_count];
    for (u32 k = 0; k < length && i < n; ++k, ++i) {
      const u64 key = kind == 0 ? a : kind == 1 ? (k % 2 ? a : b) : values[random() % values_count];
      render_list_push(list, nullptr, 8, key);
    }
  }
  std::vector<u64> pushed(list->keys, list->keys + n), upper(n);
  for (u32 i = 0; i < n; ++i) upper[i] = pushed[i] >> 20;
  std::sort(upper.begin(), upper.end());
  state.counters["distinct"] = (f64)(std::unique(upper.begin(), upper.end()) - upper.begin());
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(list->keys, pushed.data(), sizeof(u64) * n);
    state.ResumeTiming();
    render_list_sort(list);
  }
  render_list_destroy(list);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortBusyFrame)->Args({1500, 0})->Args({44000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
