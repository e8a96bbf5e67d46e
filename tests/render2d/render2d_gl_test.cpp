// The 2D renderer drawing real pictures through the front end, the render
// thread and the OpenGL backend on Mesa's llvmpipe (SDL's offscreen driver),
// read back pixel by pixel; plus the registries that need a live front end.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/hash.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx_opengl/gl_backend.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "gl_test_window.h"
#include "picture.h"

namespace {

// A sprite program: view constants in block 1, a material tint in block 2.
const char VS_SOURCE[] = R"(#version 150
layout(std140) uniform cbuffer1 {
  mat4 view_proj;
  vec2 target_size;
};
in vec3 _position;
in vec2 _texcoord;
in vec4 _color;
out vec2 uv;
out vec4 colour;
void main() {
  uv = _texcoord;
  colour = _color;
  gl_Position = view_proj * vec4(_position, 1.0);
}
)";

const char PS_SOURCE[] = R"(#version 150
layout(std140) uniform cbuffer2 {
  vec4 tint;
};
uniform sampler2D _texture0;
in vec2 uv;
in vec4 colour;
out vec4 frag;
void main() { frag = colour * texture(_texture0, uv) * tint; }
)";

const i32 SIZE = PICTURE_SIZE;  // the pictures are the top-left 64 x 64 of the back buffer

gfx_blob_t* text_blob(const char* text) {
  gfx_blob_t* blob = gfx_blob_alloc((u32)strlen(text) + 1);
  memcpy(blob->data, text, blob->size);
  return blob;
}

std::function<void(render2d_t*)>* s_hook = nullptr;
void call_hook(render2d_t* r, u32) { (*s_hook)(r); }

// A camera view of the scene onto framebuffer 0 (or `framebuffer`), cleared opaque black.
view_desc_t camera_view(f32 x, f32 y, f32 w, f32 h, u16 framebuffer = 0) {
  camera2d_t cam = {};
  cam.x = x, cam.y = y, cam.width = w, cam.height = h, cam.zoom = 1;
  camera2d_compute(&cam);
  view_desc_t v;
  view_from_camera(&v, &cam, framebuffer);
  v.clear_flags = GFX_CLEAR_COLOR;
  v.clear_colour = BLACK;
  return v;
}

enum : u32 { MAT_NONE = 0, MAT_ALPHA = 1, MAT_TINTED = 2 };

}  // namespace

class Render2dGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    gfx_init(GFX_BACKEND_OPENGL);
    r_ = render2d_init();
    add_sprite_shader();
    render_state_t none = render_state_make(0, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(render_state_add(r_, "none", &none), 0);
    ASSERT_EQ(render_state_add(r_, "alpha", &alpha), 1);
    for (const char* name : {"sprite_none", "sprite_alpha", "tinted"}) {
      material_t* m = material_create(r_, name, {"sprite", strcmp(name, "sprite_alpha") == 0 ? "alpha" : "none"});
      ASSERT_NE(m, nullptr) << name;
      set_tint(m, 1, 1, 1);
    }
    list_ = render_list_create(20000, 20000 * 40, nullptr);
    second_ = render_list_create(64, 4096, nullptr);
  }

  void TearDown() override {
    render_list_destroy(list_);
    render_list_destroy(second_);
    gfx_shutdown();
    render2d_destroy(r_);
  }

  // The program and a uniform table declaring "tint" (16 bytes at offset 0),
  // entered as shader "sprite".
  void add_sprite_shader() {
    u16 vs = gfx_create_vertex_shader(text_blob(VS_SOURCE));
    u16 ps = gfx_create_pixel_shader(text_blob(PS_SOURCE));
    const gfx_vertex_element_t elements[3] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 3, 0},
                                              {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0},
                                              {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};
    gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 3);
    u8* unif = (u8*)allocator_alloc(nullptr, 60, 8);
    memset(unif, 0, 60);
    const u32 head[3] = {1, 16, hash_name("tint")};
    memcpy(unif, head, sizeof head);
    shader_table_t* t = &r_->shaders;
    t->name_hashes[t->count] = hash_name("sprite");
    t->shaders[t->count++] = {gfx_create_program(vs, ps), vs, ps, gfx_create_vertex_layout(&layout, vs), 0, unif};
  }

  static void set_tint(material_t* m, f32 r, f32 g, f32 b) {
    const f32 tint[4] = {r, g, b, 1};
    material_set_uniform(m, "tint", tint, sizeof tint);
  }

  void rect(render_list_t* list, u32 depth, u32 material, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour,
            u16 texture = 0) {
    auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                   render_key_make(depth, material, texture, 0));
    ASSERT_NE(c, nullptr);
    *c = {x0, y0, x1, y1, 0, colour};
  }

  void line(render_list_t* list, f32 x0, f32 y0, f32 x1, f32 y1, i32 thickness, u32 colour) {
    auto* c = (render_line_cmd_t*)render_list_push(list, render2d_exec_line, render_cmd_size<render_line_cmd_t>(),
                                                   render_key_make(0, MAT_NONE, 0, 0));
    ASSERT_NE(c, nullptr);
    *c = {x0, y0, x1, y1, thickness, 0, colour};
  }

  // Sets views 0 onto the back buffer with `view` and executes the lists in
  // order, each sorted first.
  static void draw_lists(render2d_t* r, const view_desc_t& view, std::initializer_list<render_list_t*> lists) {
    render2d_set_view(r, &view, 0);
    for (render_list_t* l : lists) {
      render_list_sort(l);
      render2d_execute_list(r, l, 0);
    }
  }

  // Submits one frame whose hook is `hook` and reads the picture back.
  picture_t frame(std::function<void(render2d_t*)> hook) {
    s_hook = &hook;
    r_->frame_hook = call_hook;
    render2d_submit(r_);
    draws_ = std::vector<gfx_draw_t>(s_gfx->recording->draws, s_gfx->recording->draws + gfx_draw_count());
    picture_t p;
    gl_backend_read_at_end_frame(0, 0, 0, SIZE, SIZE, (u8*)p.pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    render_list_clear(list_);
    render_list_clear(second_);
    return p;
  }

  render2d_t* r_ = nullptr;
  render_list_t* list_ = nullptr;
  render_list_t* second_ = nullptr;
  std::vector<gfx_draw_t> draws_;
};

TEST_F(Render2dGl, RectanglesOutlinesAndLines) {
  const i32 filled[4] = {0, 0, 32, 32}, outline[4] = {36, 4, 24, 24};
  render2d_push_rect_outline(list_, MAT_NONE, 0, filled, 1, 0, RED);
  render2d_push_rect_outline(list_, MAT_NONE, 0, outline, 0, 0, GREEN);
  line(list_, 0, 40, 64, 40, 4, BLUE);
  line(list_, 5, 50, 5, 50, 4, WHITE);  // length 0: nothing
  picture_t p = frame([&](render2d_t* r) { draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_}); });
  expect_area(p, 0, 0, 32, 32, RED);
  expect_area(p, 36, 3, 60, 5, GREEN);   // top edge, 2 wide about y = 4
  expect_area(p, 36, 27, 60, 29, GREEN); // bottom edge about y = 28
  expect_area(p, 35, 4, 37, 28, GREEN);  // left edge about x = 36
  expect_area(p, 59, 4, 61, 28, GREEN);  // right edge about x = 60
  expect_area(p, 38, 6, 58, 26, BLACK);  // the hollow inside
  expect_area(p, 0, 38, SIZE, 42, BLUE);
  expect_area(p, 0, 42, SIZE, SIZE, BLACK);
  expect_area(p, 0, 32, SIZE, 38, BLACK);
  // One material and one texture: one draw for all six quads.
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].index_count, 36u);
}

TEST_F(Render2dGl, DepthSortsWithinAQueueAndQueuesDrawInTurn) {
  rect(list_, 1, MAT_NONE, 16, 16, 48, 48, GREEN);       // nearer, pushed first
  rect(list_, 100, MAT_NONE, 0, 0, SIZE, SIZE, RED);     // farther: drawn first
  rect(second_, 1000, MAT_NONE, 0, 0, 16, 16, BLUE);     // a later queue covers both
  picture_t p = frame([&](render2d_t* r) { draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_, second_}); });
  expect_area(p, 0, 0, 16, 16, BLUE);
  expect_area(p, 16, 16, 48, 48, GREEN);
  expect_area(p, 48, 0, SIZE, SIZE, RED);
  expect_area(p, 16, 0, 48, 16, RED);

  // Descending mode reverses the order: the near green goes under the red.
  rect(list_, 1, MAT_NONE, 16, 16, 48, 48, GREEN);
  rect(list_, 100, MAT_NONE, 0, 0, SIZE, SIZE, RED);
  list_->sort_mode = RENDER_SORT_DESCENDING;
  p = frame([&](render2d_t* r) { draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_}); });
  expect_area(p, 0, 0, SIZE, SIZE, RED);
}

TEST_F(Render2dGl, MaterialUniformsAndPerFrameClonesReachTheShader) {
  material_t* tinted = material_get(r_, MAT_TINTED);
  set_tint(tinted, 0, 1, 0);
  auto scene = [&](render2d_t* r) {
    i32 clone = material_clone(r, MAT_TINTED);
    ASSERT_EQ(clone, 4095);
    set_tint(material_get(r, (u32)clone), 1, 0, 0);
    rect(list_, 0, MAT_TINTED, 0, 0, 32, SIZE, WHITE);
    rect(list_, 0, (u32)clone, 32, 0, SIZE, SIZE, WHITE);
    draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_});
  };
  picture_t p = frame(scene);
  expect_area(p, 0, 0, 32, SIZE, GREEN);
  expect_area(p, 32, 0, SIZE, SIZE, RED);
  EXPECT_EQ(r_->materials.clone_count, 0u);  // clones end with the frame
  EXPECT_EQ(tinted->dirty, 0);
  // and with a tick's lists, when no frame is drawn between two ticks
  ASSERT_EQ(material_clone(r_, MAT_TINTED), 4095);
  render2d_reset_lists(r_);
  EXPECT_EQ(r_->materials.clone_count, 0u);

  // A changed uniform is uploaded again; an undeclared one changes nothing.
  set_tint(tinted, 0, 0, 1);
  material_set_float(tinted, "not_declared", 5);
  p = frame(scene);
  expect_area(p, 0, 0, 32, SIZE, BLUE);
  tinted->dirty = 0;
  material_set_float(tinted, "not_declared", 5);
  EXPECT_EQ(tinted->dirty, 0);
}

TEST_F(Render2dGl, RenderTargetDrawnIntoAnotherComesOutUpright) {
  // B is acquired first and samples A, so A must be rendered before B.
  render_pass_desc_t want_b = {16, 1024, SIZE, SIZE, 2}, want_a = {16, 1024, 32, 32, 1};
  render_pass_t* b = render_target_acquire(r_, &want_b);
  render_pass_t* a = render_target_acquire(r_, &want_a);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  u16 texture_a = gfx_framebuffer_texture(a->framebuffer), texture_b = gfx_framebuffer_texture(b->framebuffer);
  rect(a->list, 0, MAT_NONE, 0, 0, 32, 16, RED);
  rect(a->list, 0, MAT_NONE, 0, 16, 32, 32, GREEN);
  rect(b->list, 10, MAT_NONE, 0, 0, SIZE, SIZE, WHITE, texture_a);  // A magnified twice
  rect(b->list, 0, MAT_NONE, 0, 0, 8, 8, BLUE);
  picture_t p = frame([&](render2d_t* r) {
    rect(list_, 0, MAT_NONE, 0, 0, SIZE, SIZE, WHITE, texture_b);
    draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_});
  });
  expect_area(p, 0, 0, 8, 8, BLUE);
  expect_area(p, 8, 0, SIZE, 8, RED);
  expect_area(p, 0, 8, SIZE, 30, RED);  // linear filtering blends the rows about y = 32
  expect_area(p, 0, 34, SIZE, SIZE, GREEN);
  EXPECT_EQ(r_->pass_count, 0u);
}

TEST_F(Render2dGl, CameraShowsTheScrolledPartOfTheScene) {
  rect(list_, 0, MAT_NONE, 0, 0, 100, SIZE, BLUE);
  rect(list_, 0, MAT_NONE, 100, 0, 132, SIZE, RED);
  rect(list_, 0, MAT_NONE, 132, 0, 164, SIZE, GREEN);
  picture_t p = frame([&](render2d_t* r) { draw_lists(r, camera_view(132, 32, SIZE, SIZE), {list_}); });
  expect_area(p, 0, 0, 32, SIZE, RED);
  expect_area(p, 32, 0, SIZE, SIZE, GREEN);
}

TEST_F(Render2dGl, SegmentsSplitAt65536VerticesAndKeepBothHalves) {
  // 16,384 rects fill one segment exactly; the next starts a new one.
  for (i32 i = 0; i < 16384; ++i) rect(list_, 0, MAT_NONE, 0, 0, 32, SIZE, GREEN);
  rect(list_, 0, MAT_NONE, 32, 0, SIZE, SIZE, RED);
  picture_t p = frame([&](render2d_t* r) { draw_lists(r, camera_view(32, 32, SIZE, SIZE), {list_}); });
  ASSERT_EQ(draws_.size(), 2u);
  EXPECT_EQ(draws_[0].base_vertex, 0);
  EXPECT_EQ(draws_[0].index_count, 16384u * 6);
  EXPECT_EQ(draws_[1].base_vertex, 65536);
  EXPECT_EQ(draws_[1].first_index, 16384u * 6);
  EXPECT_EQ(draws_[1].index_count, 6u);
  expect_area(p, 0, 0, 32, SIZE, GREEN);
  expect_area(p, 32, 0, SIZE, SIZE, RED);
}

TEST_F(Render2dGl, CommandsPastTheFrameBuffersAreDropped) {
  // 262,144 vertices a frame, with six indices for every four: 65,536 quads fit, the next is dropped.
  const u32 quads = RENDER_FRAME_VERTICES / 4;
  render_list_t* big = render_list_create(quads + 1, (quads + 1) * 32, nullptr);
  for (u32 i = 0; i <= quads; ++i) rect(big, 0, MAT_NONE, 0, 0, SIZE, SIZE, GREEN);
  frame([&](render2d_t* r) { draw_lists(r, camera_view(32, 32, SIZE, SIZE), {big}); });
  u32 indices = 0;
  for (const gfx_draw_t& d : draws_) indices += d.index_count;
  EXPECT_EQ(indices, quads * 6);
  EXPECT_EQ(r_->refused_last_frame, 1u);
  render_list_destroy(big);
}

// ---- registries ---------------------------------------------------------------------------

TEST_F(Render2dGl, RegistriesRefuseDuplicatesAndOverflow) {
  // Render states: a second registration under a name keeps the first.
  render_state_t add = render_state_make(1, GFX_BLEND_ONE, GFX_BLEND_ONE);
  EXPECT_EQ(render_state_add(r_, "alpha", &add), -1);
  EXPECT_EQ(r_->states.states[1].colour_src, (u32)GFX_BLEND_SRC_ALPHA);
  render_states_refresh(r_);
  EXPECT_NE(r_->states.states[1].blend_state, GFX_NONE);
  EXPECT_EQ(r_->states.states[1].blend_dirty, 0);

  // Materials: same name refused; a missing shader file or render state fails.
  EXPECT_EQ(material_create(r_, "tinted", {"sprite", "none"}), nullptr);
  EXPECT_EQ(material_create(r_, "other", {"no_such_shader", "none"}), nullptr);
  EXPECT_EQ(material_create(r_, "other", {"sprite", "no_such_state"}), nullptr);
  EXPECT_EQ(material_find(r_, "tinted"), material_get(r_, MAT_TINTED));
  EXPECT_EQ(r_->materials.count, 3u);

  // Render targets: "back_buffer" is entry 0; 16 names at most.
  EXPECT_EQ(render_target_name_add(r_, "back_buffer"), nullptr);
  char name[16];
  for (i32 k = 0; k < 15; ++k) {
    snprintf(name, sizeof name, "rt_%d", k);
    EXPECT_NE(render_target_name_add(r_, name), nullptr) << name;
  }
  EXPECT_EQ(render_target_name_add(r_, "rt_15"), nullptr);
}

TEST_F(Render2dGl, PassesAreReusedBySizeAndTheOldestIdleOneIsRebuilt) {
  render_pass_desc_t square = {16, 256, 256, 256, 3}, wide = {16, 256, 256, 128, 3}, big_wide = {64, 1024, 256, 128, 3};
  render_pass_t* first = render_target_acquire(r_, &square);
  render_pass_t* second = render_target_acquire(r_, &square);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  render2d_reset_lists(r_);
  render_pass_t* big = render_target_acquire(r_, &big_wide);
  EXPECT_NE(big, first);
  EXPECT_NE(big, second);  // 256 x 128 never takes a 256 x 256 pass
  render2d_reset_lists(r_);
  EXPECT_EQ(render_target_acquire(r_, &wide), big);  // a larger list serves
  EXPECT_EQ(render_target_acquire(r_, &square), first);
  render2d_reset_lists(r_);

  // Fill the pool; then a new size rebuilds the idle pass used longest ago.
  for (u32 i = 3; i < RENDER_PASS_CAPACITY; ++i) {
    render_pass_desc_t other = {16, 256, 8 + i, 8, 0};
    ASSERT_NE(render_target_acquire(r_, &other), nullptr);
  }
  render2d_reset_lists(r_);
  for (u32 i = 0; i < RENDER_PASS_CAPACITY; ++i) r_->pass_last_use[i] = 1000 + i;
  r_->pass_last_use[7] = 5;
  render_pass_desc_t fresh = {16, 256, 100, 100, 0};
  render_pass_t* rebuilt = render_target_acquire(r_, &fresh);
  EXPECT_EQ(rebuilt, &r_->passes[7]);
  EXPECT_EQ(r_->pass_requests[7].width, 100u);
  EXPECT_EQ(rebuilt->view.viewport[2], 100);
  // With all 32 in use this frame, nothing is left.
  for (u32 i = 1; i < RENDER_PASS_CAPACITY; ++i) ASSERT_NE(render_target_acquire(r_, &fresh), nullptr);
  EXPECT_EQ(render_target_acquire(r_, &fresh), nullptr);
  render2d_reset_lists(r_);
}
