// The Direct3D 12 backend. Under Wine it runs on vkd3d over Vulkan: Debian
// 12's lavapipe (Mesa 22.3) offers 32 storage buffers per shader stage where
// feature level 11_1 needs 64, so the Windows test session gives the Wine
// processes the lavapipe of a newer Mesa (scripts/fetch_lavapipe.sh); when
// that could not be fetched, ORRIN_LAVAPIPE_ERROR says why and every test
// that needs the device fails with that reason.
//
// Beside the shared scene, the tests look into the backend's state (the
// render thread is idle between frames, or the test runs on it just before
// end_frame) for what a picture cannot show: which pipeline state, buffer
// half or staging part a frame used, and when a released object goes.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx_d3d12/d3d12_backend.h"
#include "gfx_d3d12/d3d12_sizes.h"
#include "gfx_d3d12/d3d12_state.h"
#include "picture.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"
#include "platform_win32/win32_platform.h"
#include "scene_test.h"
#include "win32_test_window.h"

namespace {

// ---- the device ------------------------------------------------------------------------

// False, with the reason as a failure, when the session could not provide the
// Vulkan driver Wine's Direct3D 12 needs.
bool vulkan_driver_present() {
  char reason[512];
  DWORD n = GetEnvironmentVariableA("ORRIN_LAVAPIPE_ERROR", reason, sizeof reason);
  if (n == 0) return true;
  ADD_FAILURE() << "no Direct3D 12 device under Wine: " << std::string(reason, n < sizeof reason ? n : sizeof reason - 1)
                << "; Debian 12's own lavapipe does not reach feature level 11_1";
  return false;
}

std::string init_failure() {
  char text[160];
  snprintf(text, sizeof text, "init failed (HRESULT 0x%08lX)", (unsigned long)(u32)dx12_backend_device_result());
  return text;
}

// The backend's table with a test's function run on the render thread just
// before each end_frame, while the frame's command list is open.
std::function<void()> s_before_end_frame;
gfx_backend_t s_probe_table;

void probe_end_frame() {
  if (s_before_end_frame) s_before_end_frame();
  g_gfx_d3d12.table->end_frame();
}

// Starts the front end on the Direct3D 12 backend (with the probe) and checks
// that the device exists.
bool start_dx12() {
  if (!vulkan_driver_present() || !win32_test_window()) return false;
  s_before_end_frame = nullptr;
  s_probe_table = *g_gfx_d3d12.table;
  s_probe_table.end_frame = probe_end_frame;
  static gfx_backend_module_t probe;
  probe = {&s_probe_table, g_gfx_d3d12.state_size};
  gfx_init_with_backend(GFX_BACKEND_DX12, &probe);
  EXPECT_EQ(dx12_backend_init_result(), 0) << init_failure();
  if (dx12_backend_init_result() == 0) return true;
  gfx_shutdown();
  return false;
}

void frame() {
  gfx_submit_frame();
  gfx_wait_idle();
}

// ---- a small drawing kit ----------------------------------------------------------------

// Vertices with a position in clip space, texture coordinates and a colour;
// one program draws the colour, the other the texture in slot 0.
const char* const KIT_VS =
    "struct VSOut { float4 position : SV_POSITION; float2 uv : TEXCOORD; float4 colour : COLOR; };\n"
    "VSOut main(float2 position : POSITION, float2 uv : TEXCOORD, float4 colour : COLOR) {\n"
    "  VSOut o; o.position = float4(position, 0.0, 1.0); o.uv = uv; o.colour = colour; return o; }\n";
const char* const KIT_COLOUR_PS =
    "float4 main(float4 position : SV_POSITION, float2 uv : TEXCOORD, float4 colour : COLOR) : SV_Target {\n"
    "  return colour; }\n";
const char* const KIT_TEXTURE_PS =
    "Texture2D picture : register(t0);\nSamplerState picture_sampler : register(s0);\n"
    "float4 main(float4 position : SV_POSITION, float2 uv : TEXCOORD, float4 colour : COLOR) : SV_Target {\n"
    "  return picture.Sample(picture_sampler, uv); }\n";

struct kit_vertex_t {
  f32 x, y, u, v;
  u32 colour;
};

const gfx_vertex_element_t KIT_ELEMENTS[3] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
                                              {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0},
                                              {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};

// Targets are TARGET x TARGET pixels.
const i32 TARGET = 16;

gfx_blob_t* text_blob(const char* text) {
  u32 n = (u32)strlen(text) + 1;
  gfx_blob_t* blob = gfx_blob_alloc(n);
  memcpy(blob->data, text, n);
  return blob;
}

gfx_blob_t* bytes_blob(const void* data, u32 size) {
  gfx_blob_t* blob = gfx_blob_alloc(size);
  memcpy(blob->data, data, size);
  return blob;
}

gfx_blob_t* solid_pixels(u32 width, u32 height, u32 colour) {
  std::vector<u32> px(width * height, colour);
  return bytes_blob(px.data(), (u32)(px.size() * 4));
}

struct kit_t {
  u16 vs, colour_program, texture_program, layout, vb, ib;
};

kit_t make_kit() {
  kit_t k;
  k.vs = gfx_create_vertex_shader(text_blob(KIT_VS));
  k.colour_program = gfx_create_program(k.vs, gfx_create_pixel_shader(text_blob(KIT_COLOUR_PS)));
  k.texture_program = gfx_create_program(k.vs, gfx_create_pixel_shader(text_blob(KIT_TEXTURE_PS)));
  gfx_vertex_layout_desc_t desc = gfx_vertex_layout_make(KIT_ELEMENTS, 3);
  k.layout = gfx_create_vertex_layout(&desc, k.vs);
  k.vb = gfx_create_vertex_buffer(4 * sizeof(kit_vertex_t));
  k.ib = gfx_create_index_buffer(12);
  const u16 indices[6] = {0, 1, 2, 2, 1, 3};
  gfx_update_index_buffer(k.ib, sizeof indices, 1, bytes_blob(indices, sizeof indices));
  return k;
}

// The quad over pixels [x0, x1) x [y0, y1) of a target, texture 0..1 across it.
void quad_vertices(kit_vertex_t out[4], i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
  auto cx = [](i32 x) { return 2.0f * (f32)x / TARGET - 1.0f; };
  auto cy = [](i32 y) { return 1.0f - 2.0f * (f32)y / TARGET; };
  out[0] = {cx(x0), cy(y0), 0, 0, colour};
  out[1] = {cx(x1), cy(y0), 1, 0, colour};
  out[2] = {cx(x0), cy(y1), 0, 1, colour};
  out[3] = {cx(x1), cy(y1), 1, 1, colour};
}

gfx_blob_t* quad_blob(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
  kit_vertex_t v[4];
  quad_vertices(v, x0, y0, x1, y1, colour);
  return bytes_blob(v, sizeof v);
}

// View `index` onto framebuffer `fb`, cleared to black.
void set_view(u32 index, u16 fb) {
  gfx_view_t* v = gfx_view(index);
  *v = {};
  v->clear_flags = GFX_CLEAR_COLOR;
  v->clear_colour = BLACK;
  v->width = v->height = TARGET;
  v->max_depth = 1.0f;
  v->rect = {0, 0, TARGET, TARGET};
  v->framebuffer = fb;
}

gfx_draw_t kit_draw(const kit_t& k, u32 view, u16 program, u16 texture = GFX_NONE, u16 blend = 0) {
  gfx_draw_t d = {};
  u64 key = 0;
  key = gfx_key_set(key, GFX_KEY_VIEW, view);
  key = gfx_key_set(key, GFX_KEY_PROGRAM, program);
  key = gfx_key_set(key, GFX_KEY_BLEND, blend);
  key = gfx_key_set(key, GFX_KEY_VERTEX_BUFFER, k.vb);
  key = gfx_key_set(key, GFX_KEY_INDEX_BUFFER, k.ib);
  key = gfx_key_set(key, GFX_KEY_LAYOUT, k.layout);
  key = gfx_key_set(key, GFX_KEY_FILL, 1);
  d.key = key;
  if (texture != GFX_NONE) gfx_binding_set(&d.bindings, GFX_BIND_TEXTURE, 0, texture);
  d.index_count = 6;
  return d;
}

// A framebuffer's picture, read back at the end of one more frame.
std::vector<u32> read_back(u16 fb) {
  std::vector<u32> px(TARGET * TARGET);
  dx12_backend_read_at_end_frame(fb, 0, 0, TARGET, TARGET, (u8*)px.data());
  frame();
  return px;
}

// Pixels of [x0, x1) x [y0, y1) that are not `want`.
u32 wrong_pixels(const std::vector<u32>& px, i32 x0, i32 y0, i32 x1, i32 y1, u32 want) {
  u32 wrong = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) wrong += !colors_near(px[(size_t)y * TARGET + x], want, 1, 3);
  }
  return wrong;
}

// ---- window size ------------------------------------------------------------------------

void send_size(u32 width, u32 height) {
  platform_msg_t msg = {};
  msg.message = PLATFORM_WM_SIZE;
  msg.lparam = (i64)(width | height << 16);
  platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &msg);
}

std::pair<u32, u32> back_buffer_size() {
  u64 size = gfx_framebuffer_size(0);
  return {(u32)size, (u32)(size >> 32)};
}

// An interface's reference count, read without changing it.
ULONG references(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

}  // namespace

// ---- arithmetic without a device ----------------------------------------------------------

TEST(D3d12Sizes, UploadsFitTheFrameBudgetOf16MiBAtMultiplesOf8) {
  struct case_t {
    u32 used, size;
    i64 start;  // -1: does not fit
  };
  const u32 CAP = DX12_UPLOAD_CAPACITY;
  const case_t cases[] = {
      {0, CAP, 0},            {0, CAP + 1, -1},       {1, 16, 8},  {8, 16, 8}, {13, 3, 16},
      {CAP - 8, 8, CAP - 8},  {CAP - 7, 1, -1},       {CAP, 0, CAP}, {CAP - 16, 17, -1},
  };
  EXPECT_EQ(CAP, 16u * 1024 * 1024);
  for (const case_t& c : cases) {
    EXPECT_EQ(dx12_upload_place(c.used, c.size, CAP), c.start) << c.used << " used, " << c.size << " asked";
  }
}

TEST(D3d12Sizes, TextureCopiesGoRowByRowAtPitchesOf256) {
  struct case_t {
    u32 format, width, height;
    dx12_rows_t rows;
  };
  const case_t cases[] = {
      {GFX_FORMAT_R8, 480, 270, {480, 270, 512}},      // row by row
      {GFX_FORMAT_RGBA8, 512, 4, {2048, 4, 2048}},     // one piece
      {GFX_FORMAT_RGBA8, 16, 16, {64, 16, 256}},
      {GFX_FORMAT_BC7, 100, 100, {400, 25, 512}},      // 25 block rows of 400 bytes
      {GFX_FORMAT_BC7, 8, 6, {32, 2, 256}},            // a part block row counts
      {GFX_FORMAT_R8, 256, 1, {256, 1, 256}},
  };
  for (const case_t& c : cases) {
    dx12_rows_t r = dx12_texture_rows(c.format, c.width, c.height);
    EXPECT_EQ(r.row_bytes, c.rows.row_bytes) << c.format << ": " << c.width << " x " << c.height;
    EXPECT_EQ(r.rows, c.rows.rows) << c.format << ": " << c.width << " x " << c.height;
    EXPECT_EQ(r.pitch, c.rows.pitch) << c.format << ": " << c.width << " x " << c.height;
  }
  EXPECT_EQ(dx12_constant_buffer_size(100), 256u);
  EXPECT_EQ(dx12_constant_buffer_size(256), 256u);
  EXPECT_EQ(dx12_constant_buffer_size(257), 512u);
}

TEST(D3d12Sizes, ADiscardTakesTheFirstFreeHalfFromTheCurrentOne) {
  struct case_t {
    i32 current;
    bool discard, free0, free1;
    i32 half;
  };
  const case_t cases[] = {
      {0, false, false, true, 0},  // no discard: the current half, busy or not
      {1, false, true, true, 1},   {0, true, true, true, 0},  {0, true, false, true, 1},
      {1, true, true, false, 0},   {1, true, true, true, 1},
      {0, true, false, false, 0},  // neither free: the current half anyway
      {1, true, false, false, 1},
  };
  for (const case_t& c : cases) {
    const bool free_half[2] = {c.free0, c.free1};
    EXPECT_EQ(dx12_choose_half(c.current, c.discard, free_half), c.half)
        << "current " << c.current << ", discard " << c.discard << ", free " << c.free0 << c.free1;
  }
  // A half drawn in a frame whose slot fence value was 7 is marked 8: busy
  // until the slot begins again with a higher value.
  EXPECT_TRUE(dx12_half_free(0, 0)) << "never drawn";
  EXPECT_FALSE(dx12_half_free(8, 7));
  EXPECT_TRUE(dx12_half_free(8, 8));
  EXPECT_TRUE(dx12_half_free(8, 9));
}

// ---- the device -----------------------------------------------------------------------------

TEST(SceneD3d12, TheSharedSceneMatchesItsExpectations) {
  ASSERT_TRUE(vulkan_driver_present());
  ASSERT_TRUE(win32_test_window());
  const scene_backend_t dx12 = {GFX_BACKEND_DX12, dx12_backend_read_at_end_frame};
  scene_test_run(&dx12);
  EXPECT_EQ(dx12_backend_init_result(), 0) << init_failure();
}

// The device comes on the first adapter at feature level 11_1 with a back
// buffer of the window's client size; init's results stay readable after
// shutdown and read 0.
TEST(D3d12Backend, InitMakesTheDeviceWithABackBufferOfTheClientSize) {
  ASSERT_TRUE(start_dx12());
  EXPECT_EQ(dx12_backend_device_result(), 0);
  EXPECT_EQ(s_gfx_dx12->feature_level, (u32)D3D_FEATURE_LEVEL_11_1);
  u64 client = platform_client_size();
  EXPECT_EQ(back_buffer_size(), std::make_pair((u32)client, (u32)(client >> 32)));
  frame();
  gfx_shutdown();
  EXPECT_EQ(dx12_backend_init_result(), 0);
  EXPECT_EQ(dx12_backend_device_result(), 0);
}

// Without a window there is no swap chain: init reports the failure by its
// result only; every later operation does nothing, so frames with resources,
// a clear and a draw without buffers go through and the front end shuts down
// as usual. Framebuffer 0 stays reserved for the back buffer, which has no
// size. The results stay readable after shutdown.
TEST(D3d12Backend, AFailedInitReturnsMinusOneAndTheProgramRunsOnWithoutDrawing) {
  ASSERT_TRUE(vulkan_driver_present());
  ASSERT_TRUE(win32_test_window());
  HWND window = s_platform.window;
  s_platform.window = nullptr;
  gfx_init(GFX_BACKEND_DX12);
  s_platform.window = window;
  EXPECT_EQ(gfx_backend_id(), (u32)GFX_BACKEND_DX12);
  EXPECT_EQ(dx12_backend_init_result(), -1);
  EXPECT_TRUE(FAILED(dx12_backend_device_result()));

  u16 texture = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE, 0, nullptr);
  u16 fb = gfx_create_framebuffer(16, 16, GFX_FORMAT_RGBA8);
  EXPECT_NE(texture, GFX_NONE);
  EXPECT_NE(fb, GFX_NONE);
  EXPECT_NE(fb, 0) << "framebuffer 0 stays the back buffer's";
  for (int n = 0; n < 3; ++n) {
    gfx_clear_framebuffer(fb, GFX_CLEAR_COLOR, 0xFF0000FFu, 1.0f, 0);
    set_view(0, 0);
    gfx_draw_t draw = {};
    draw.index_count = 6;
    ASSERT_EQ(gfx_draw_push(&draw), 0);
    gfx_submit_frame();
  }
  gfx_wait_idle();
  EXPECT_EQ(gfx_framebuffer_size(0), 0u);
  gfx_destroy_texture(texture);
  gfx_shutdown();
  EXPECT_EQ(dx12_backend_init_result(), -1);
  EXPECT_TRUE(FAILED(dx12_backend_device_result()));
}

// The back buffer follows the size messages from the next frame on (a
// minimised window's 0 x 0 asks for 1 x 1), and the resized buffers draw.
TEST(D3d12Backend, TheBackBufferFollowsTheWindowsSizeMessages) {
  ASSERT_TRUE(start_dx12());
  struct step_t {
    u32 width, height;   // sent with WM_SIZE
    u32 want_w, want_h;  // the back buffer after the next frame
  };
  const step_t steps[] = {{640, 360, 640, 360}, {0, 0, 1, 1}, {320, 0, 320, 1}, {200, 100, 200, 100}};
  for (const step_t& s : steps) {
    send_size(s.width, s.height);
    frame();
    EXPECT_EQ(back_buffer_size(), std::make_pair(s.want_w, s.want_h)) << "after WM_SIZE " << s.width << " x " << s.height;
  }
  // The last pixel of the 200 x 100 buffer takes the clear colour of both frame slots.
  for (int slot = 0; slot < 2; ++slot) {
    gfx_view_t* v = gfx_view(0);
    *v = {};
    v->clear_flags = GFX_CLEAR_COLOR;
    v->clear_colour = slot ? GREEN : BLUE;
    v->width = 200, v->height = 100, v->max_depth = 1.0f;
    v->rect = {0, 0, 200, 100};
    u32 pixel = 0;
    dx12_backend_read_at_end_frame(0, 199, 99, 1, 1, (u8*)&pixel);
    gfx_draw_t d = {};  // a draw makes the view take effect; without shaders it is passed over
    ASSERT_EQ(gfx_draw_push(&d), 0);
    frame();
    EXPECT_TRUE(colors_near(pixel, slot ? GREEN : BLUE, 0, 3)) << describe_color(pixel);
  }
  gfx_shutdown();
}

// One pipeline state per description: a second draw of the same state takes
// the cached one, another blend state makes another, and a layout destroyed
// and made again at the same handle (so at the same address in the state,
// which the description holds) does not get the old layout's pipeline: its
// quad draws with its own element order.
TEST(D3d12Backend, PipelineStatesAreCachedByTheirWholeDescription) {
  ASSERT_TRUE(start_dx12());
  kit_t k = make_kit();
  u16 fb = gfx_create_framebuffer(TARGET, TARGET, GFX_FORMAT_RGBA8);
  u16 additive = gfx_create_blend_state(gfx_blend_desc(GFX_BLEND_ENABLE | GFX_BLEND_WRITE_RGB | GFX_BLEND_WRITE_ALPHA,
                                                       GFX_BLEND_ONE, GFX_BLEND_ONE, GFX_BLEND_OP_ADD, GFX_BLEND_ONE,
                                                       GFX_BLEND_ONE, GFX_BLEND_OP_ADD));
  gfx_update_vertex_buffer(k.vb, 4 * sizeof(kit_vertex_t), 1, quad_blob(0, 0, TARGET, TARGET, RED));
  set_view(0, fb);
  gfx_draw_t d = kit_draw(k, 0, k.colour_program);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  frame();
  const dx12_pso_cache_t* cache = &s_gfx_dx12->pso_cache;
  EXPECT_EQ(cache->count, 1u) << "two draws of one state";
  ID3D12PipelineState* opaque = s_gfx_dx12->pipeline;
  ASSERT_NE(opaque, nullptr);

  set_view(0, fb);
  gfx_draw_t blended = kit_draw(k, 0, k.colour_program, GFX_NONE, additive);
  ASSERT_EQ(gfx_draw_push(&blended), 0);
  frame();
  EXPECT_EQ(cache->count, 2u) << "another blend state";
  EXPECT_NE(s_gfx_dx12->pipeline, opaque);

  set_view(0, fb);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  frame();
  EXPECT_EQ(cache->count, 2u) << "the first state again";
  EXPECT_EQ(s_gfx_dx12->pipeline, opaque);

  // The same handle with the colour first: x, y and u, v read the colour and
  // position bytes if the old layout's pipeline were used.
  gfx_destroy_vertex_layout(k.layout);
  frame();
  const gfx_vertex_element_t reordered[3] = {{GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0},
                                             {GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
                                             {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0}};
  gfx_vertex_layout_desc_t desc = gfx_vertex_layout_make(reordered, 3);
  u16 layout = gfx_create_vertex_layout(&desc, k.vs);
  ASSERT_EQ(layout, k.layout) << "the handle is taken again";
  struct reordered_vertex_t {
    u32 colour;
    f32 x, y, u, v;
  } vertices[4];
  kit_vertex_t q[4];
  quad_vertices(q, 4, 4, 12, 12, GREEN);
  for (int i = 0; i < 4; ++i) vertices[i] = {q[i].colour, q[i].x, q[i].y, q[i].u, q[i].v};
  gfx_update_vertex_buffer(k.vb, sizeof vertices, 1, bytes_blob(vertices, sizeof vertices));
  set_view(0, fb);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  frame();
  EXPECT_NE(s_gfx_dx12->pipeline, opaque) << "the pipeline of the destroyed layout";
  std::vector<u32> px = read_back(fb);
  EXPECT_EQ(wrong_pixels(px, 4, 4, 12, 12, GREEN), 0u) << "the quad drawn with the new layout";
  EXPECT_EQ(wrong_pixels(px, 0, 0, TARGET, 4, BLACK), 0u);
  EXPECT_EQ(wrong_pixels(px, 0, 12, TARGET, TARGET, BLACK), 0u);

  // A destroyed shader takes its pipeline states along: none is left to be
  // found by a shader made later at its bytecode's address.
  u16 ps = s_gfx_dx12->programs[k.colour_program].pixel_shader;
  const void* bytecode = s_gfx_dx12->pixel_shaders[ps].bytecode;
  auto states = [&](const void* with) {
    u32 n = 0;
    for (u32 i = 0; i < cache->count; ++i) n += cache->objects[i] && (!with || cache->descs[i].PS.pShaderBytecode == with);
    return n;
  };
  u32 live = states(nullptr), made_with = states(bytecode);
  EXPECT_EQ(live, 1u) << "the two states of the first layout went with it";
  EXPECT_EQ(made_with, 1u);
  gfx_destroy_pixel_shader(ps);
  frame();
  EXPECT_EQ(states(bytecode), 0u);
  EXPECT_EQ(states(nullptr), live - made_with);
  gfx_shutdown();
}

// Discard updates of a dynamic vertex buffer: within a frame, an update after
// a draw takes the other half, and one more after a draw of that half (both
// busy) writes it again; the next frame (the other slot) still finds both
// halves busy, the frame after it (the first slot again, its fence waited
// for) finds them free. Each draw reads the half it was given: the two quads
// of one frame show both colours.
TEST(D3d12Backend, DynamicBufferDiscardsSpareTheHalvesFramesInFlightRead) {
  ASSERT_TRUE(start_dx12());
  kit_t k = make_kit();
  u16 fb = gfx_create_framebuffer(TARGET, TARGET, GFX_FORMAT_RGBA8);
  set_view(0, fb);
  frame();
  const dx12_buffer_t* vb = &s_gfx_dx12->vertex_buffers[k.vb];
  const gfx_draw_t d = kit_draw(k, 0, k.colour_program);
  std::vector<i32> halves;
  auto update = [&](i32 x0, u32 colour) {
    kit_vertex_t v[4];
    quad_vertices(v, x0, 0, x0 + 8, TARGET, colour);
    dx12_update_vertex_buffer(k.vb, 0, sizeof v, 1, v, sizeof v);
    halves.push_back(vb->half);
  };
  s_before_end_frame = [&] {
    update(0, RED);
    dx12_submit_draws(&d, 1);
    update(8, GREEN);
    dx12_submit_draws(&d, 1);
    update(8, BLUE);
  };
  frame();
  EXPECT_EQ(halves, (std::vector<i32>{0, 1, 1}));

  halves.clear();
  s_before_end_frame = [&] { update(0, RED); };
  frame();
  EXPECT_EQ(halves, (std::vector<i32>{1})) << "both halves drawn by the frame in flight";
  const bool busy[2] = {!dx12_half_free(vb->half_fence[0], s_gfx_dx12->fence_values[vb->half_frame[0] & 1]),
                        !dx12_half_free(vb->half_fence[1], s_gfx_dx12->fence_values[vb->half_frame[1] & 1])};
  EXPECT_TRUE(busy[0]);
  EXPECT_FALSE(busy[1]) << "written again since its draw";

  halves.clear();
  s_before_end_frame = [&] {
    dx12_submit_draws(&d, 1);  // marks half 1
    update(0, RED);
  };
  frame();
  EXPECT_EQ(halves, (std::vector<i32>{0})) << "the first frame's slot has come round";
  s_before_end_frame = nullptr;

  // Through the front end: two quads of one frame, from the two halves.
  set_view(0, fb);
  gfx_update_vertex_buffer(k.vb, 4 * sizeof(kit_vertex_t), 1, quad_blob(0, 0, 8, TARGET, RED));
  frame();
  // Each call clears the views it draws to first: the second draw goes
  // through view 1, onto the same framebuffer without a clear.
  set_view(1, fb);
  gfx_view(1)->clear_flags = 0;
  const gfx_draw_t uncleared = kit_draw(k, 1, k.colour_program);
  s_before_end_frame = [&] {
    dx12_submit_draws(&d, 1);
    update(8, GREEN);
    dx12_submit_draws(&uncleared, 1);
  };
  std::vector<u32> px(TARGET * TARGET);
  dx12_backend_read_at_end_frame(fb, 0, 0, TARGET, TARGET, (u8*)px.data());
  frame();
  s_before_end_frame = nullptr;
  EXPECT_EQ(wrong_pixels(px, 0, 0, 8, TARGET, RED), 0u) << "the first draw's half";
  EXPECT_EQ(wrong_pixels(px, 8, 0, TARGET, TARGET, GREEN), 0u) << "the second draw's half";
  gfx_shutdown();
}

// An updatable texture drawn in one frame and updated in the next: the
// update goes to the staging part of its own frame slot, so the copy the
// previous frame still has to make keeps its data, and each frame's
// framebuffer shows its own colour.
TEST(D3d12Backend, ATextureUpdateLeavesThePreviousFramesPendingCopyAlone) {
  ASSERT_TRUE(start_dx12());
  kit_t k = make_kit();
  u16 first = gfx_create_framebuffer(TARGET, TARGET, GFX_FORMAT_RGBA8);
  u16 second = gfx_create_framebuffer(TARGET, TARGET, GFX_FORMAT_RGBA8);
  u16 texture = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE, 0, nullptr);
  gfx_update_vertex_buffer(k.vb, 4 * sizeof(kit_vertex_t), 1, quad_blob(0, 0, TARGET, TARGET, WHITE));
  frame();

  const dx12_texture_t* t = &s_gfx_dx12->textures[texture];
  u32 staged[2] = {};
  const u16 fbs[2] = {first, second};
  const u32 colours[2] = {RED, GREEN};
  for (int n = 0; n < 2; ++n) {
    gfx_update_texture(texture, solid_pixels(4, 4, colours[n]));
    set_view(0, fbs[n]);
    gfx_draw_t d = kit_draw(k, 0, k.texture_program, texture);
    ASSERT_EQ(gfx_draw_push(&d), 0);
    gfx_submit_frame();  // no wait: the first frame may still be on the GPU
  }
  gfx_wait_idle();
  ASSERT_NE(t->staging_mapped, nullptr);
  ASSERT_GT(t->staging_stride, 0u);
  memcpy(&staged[0], t->staging_mapped, 4);
  memcpy(&staged[1], t->staging_mapped + t->staging_stride, 4);
  EXPECT_NE(staged[0], staged[1]) << "one staging part for both frames";
  EXPECT_TRUE((staged[0] == RED && staged[1] == GREEN) || (staged[0] == GREEN && staged[1] == RED));

  EXPECT_EQ(wrong_pixels(read_back(first), 0, 0, TARGET, TARGET, RED), 0u);
  EXPECT_EQ(wrong_pixels(read_back(second), 0, 0, TARGET, TARGET, GREEN), 0u);
  gfx_shutdown();
}

// A texture destroyed in frame n is held until its frame slot comes round
// and is released at the start of frame n + 2; its handle can be made again
// at once.
TEST(D3d12Backend, DestroyedObjectsAreReleasedWhenTheirFrameSlotComesRound) {
  ASSERT_TRUE(start_dx12());
  kit_t k = make_kit();
  u16 fb = gfx_create_framebuffer(TARGET, TARGET, GFX_FORMAT_RGBA8);
  u16 texture = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, 0, solid_pixels(4, 4, RED));
  gfx_update_vertex_buffer(k.vb, 4 * sizeof(kit_vertex_t), 1, quad_blob(0, 0, TARGET, TARGET, WHITE));
  set_view(0, fb);
  gfx_draw_t d = kit_draw(k, 0, k.texture_program, texture);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  frame();
  ID3D12Resource* resource = s_gfx_dx12->textures[texture].resource;
  ASSERT_NE(resource, nullptr);
  resource->AddRef();  // the test's own reference, to watch the backend's go
  ASSERT_EQ(references(resource), 2u);

  gfx_destroy_texture(texture);
  frame();  // frame n: queued for release
  EXPECT_EQ(references(resource), 2u) << "released in the frame that destroyed it";
  u16 again = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, 0, solid_pixels(4, 4, GREEN));
  EXPECT_EQ(again, texture);
  set_view(0, fb);
  d = kit_draw(k, 0, k.texture_program, again);
  ASSERT_EQ(gfx_draw_push(&d), 0);
  frame();  // frame n + 1, the other slot
  EXPECT_EQ(references(resource), 2u) << "released while the frame slot may still be on the GPU";
  EXPECT_EQ(wrong_pixels(read_back(fb), 0, 0, TARGET, TARGET, GREEN), 0u) << "the handle made again";  // n + 2
  EXPECT_EQ(references(resource), 1u) << "still held after its frame slot came round";
  resource->Release();
  gfx_shutdown();
}
