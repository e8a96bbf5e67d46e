// Draw records per second through the graphics front end, the handover and
// the render thread: on the recording backend (which diffs every draw as a
// real backend does but calls no graphics interface) and on OpenGL in a
// hidden window of SDL's offscreen driver (Mesa's llvmpipe without a GPU);
// and the cost of recording commands with their blobs.
//
//     build/release/benchmarks/gfx_bench --benchmark_filter=Draws
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "platform/platform.h"

namespace {

struct gfx_bench_context_t {
  gfx_bench_context_t() {
    gfx_recording_configure(0, 1280, 720);  // keep nothing: the log would measure itself
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  }
  ~gfx_bench_context_t() { gfx_shutdown(); }
};

// A sprite-like draw: view 0, program, blend, buffers and one texture; with
// `texture_changes` a new texture every draw, so each one binds again.
gfx_draw_t bench_draw(u32 i, bool texture_changes) {
  gfx_draw_t d = {};
  u64 key = 0;
  key = gfx_key_set(key, GFX_KEY_PROGRAM, 1);
  key = gfx_key_set(key, GFX_KEY_VERTEX_BUFFER, 1);
  key = gfx_key_set(key, GFX_KEY_INDEX_BUFFER, 1);
  key = gfx_key_set(key, GFX_KEY_FILL, 1);
  d.key = key;
  gfx_binding_set(&d.bindings, GFX_BIND_TEXTURE, 0, texture_changes ? (u16)(i & 1023) : 0);
  gfx_binding_set_sampler(&d.bindings, 0, GFX_NONE);
  gfx_binding_set_cbuffer(&d.bindings, GFX_CBUFFER_FRAME, 0, 0);
  d.first_index = i * 6;
  d.index_count = 6;
  return d;
}

// One frame of range(0) draws per iteration, handed over to the render thread.
// Real time: the render thread's share of the work counts too.
void BM_GfxDrawsPerFrame(benchmark::State& state) {
  gfx_bench_context_t context;
  const u32 draws = (u32)state.range(0);
  const bool texture_changes = state.range(1) != 0;
  for (auto _ : state) {
    for (u32 i = 0; i < draws; ++i) {
      gfx_draw_t d = bench_draw(i, texture_changes);
      gfx_draw_push(&d);
    }
    gfx_submit_frame();
  }
  gfx_wait_idle();
  state.SetItemsProcessed((i64)state.iterations() * draws);
}
BENCHMARK(BM_GfxDrawsPerFrame)->ArgsProduct({{256, 8192}, {0, 1}})->ArgNames({"draws", "texture_changes"})->UseRealTime();

// Constant-buffer updates with an inline blob each, as the 2D renderer makes
// them: range(0) per frame.
void BM_GfxConstantUpdatesPerFrame(benchmark::State& state) {
  gfx_bench_context_t context;
  const u32 updates = (u32)state.range(0);
  u16 cbuffer = gfx_create_constant_buffer(256, nullptr);
  u8 constants[64] = {};
  for (auto _ : state) {
    for (u32 i = 0; i < updates; ++i) {
      gfx_blob_t* blob = gfx_blob_alloc(sizeof constants);
      memcpy(blob->data, constants, sizeof constants);
      gfx_update_constant_buffer(cbuffer, sizeof constants, 1, blob);
    }
    gfx_submit_frame();
  }
  gfx_wait_idle();
  state.SetItemsProcessed((i64)state.iterations() * updates);
}
BENCHMARK(BM_GfxConstantUpdatesPerFrame)->Arg(1024)->UseRealTime();

// ---- OpenGL -------------------------------------------------------------------------------

const char GL_BENCH_VS[] =
    "#version 150\n"
    "in vec2 _position;\n"
    "in vec4 _color;\n"
    "out vec4 v_color;\n"
    "void main() { v_color = _color; gl_Position = vec4(_position, 0.0, 1.0); }\n";
const char GL_BENCH_PS[] =
    "#version 150\n"
    "in vec4 v_color;\n"
    "out vec4 o_color;\n"
    "void main() { o_color = v_color; }\n";

gfx_blob_t* bench_blob(const void* data, u32 size) {
  gfx_blob_t* blob = gfx_blob_alloc(size);
  memcpy(blob->data, data, size);
  return blob;
}

// One small quad drawn range(0) times a frame: what a frame of sprites costs
// the backend per draw, fill kept negligible.
void BM_GfxDrawsPerFrameOpenGL(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform_init();
  if (!platform_create_window("gfx bench")) {
    state.SkipWithError("no OpenGL window under the offscreen driver");
    return;
  }
  gfx_init(GFX_BACKEND_OPENGL);

  struct vertex_t {
    f32 x, y;
    u32 colour;
  };
  const vertex_t quad[4] = {{-0.01f, -0.01f, 0xFF0000FF}, {0.01f, -0.01f, 0xFF00FF00},
                            {0.01f, 0.01f, 0xFFFF0000}, {-0.01f, 0.01f, 0xFFFFFFFF}};
  const u16 indices[6] = {0, 1, 2, 0, 2, 3};
  const gfx_vertex_element_t elements[2] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
                                            {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};
  const gfx_vertex_layout_desc_t layout_desc = gfx_vertex_layout_make(elements, 2);
  u16 vs = gfx_create_vertex_shader(bench_blob(GL_BENCH_VS, sizeof GL_BENCH_VS));
  u16 ps = gfx_create_pixel_shader(bench_blob(GL_BENCH_PS, sizeof GL_BENCH_PS));
  u16 program = gfx_create_program(vs, ps);
  u16 layout = gfx_create_vertex_layout(&layout_desc, vs);
  u16 vb = gfx_create_vertex_buffer(sizeof quad);
  u16 ib = gfx_create_index_buffer(sizeof indices);
  gfx_update_vertex_buffer(vb, sizeof quad, 1, bench_blob(quad, sizeof quad));
  gfx_update_index_buffer(ib, sizeof indices, 1, bench_blob(indices, sizeof indices));

  gfx_view_t* view = gfx_view(0);
  *view = {};
  view->clear_flags = GFX_CLEAR_COLOR;
  view->width = 1280;
  view->height = 720;
  view->max_depth = 1.0f;
  view->rect = {0, 0, 1280, 720};

  gfx_draw_t draw = {};
  u64 key = 0;
  key = gfx_key_set(key, GFX_KEY_PROGRAM, program);
  key = gfx_key_set(key, GFX_KEY_VERTEX_BUFFER, vb);
  key = gfx_key_set(key, GFX_KEY_INDEX_BUFFER, ib);
  key = gfx_key_set(key, GFX_KEY_LAYOUT, layout);
  key = gfx_key_set(key, GFX_KEY_FILL, 1);
  draw.key = key;
  draw.index_count = 6;

  const u32 draws = (u32)state.range(0);
  for (auto _ : state) {
    for (u32 i = 0; i < draws; ++i) gfx_draw_push(&draw);
    gfx_submit_frame();
  }
  gfx_wait_idle();
  state.SetItemsProcessed((i64)state.iterations() * draws);
  gfx_shutdown();
}
BENCHMARK(BM_GfxDrawsPerFrameOpenGL)->Arg(1024)->UseRealTime();

}  // namespace
