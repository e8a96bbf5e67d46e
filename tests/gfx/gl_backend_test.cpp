// The OpenGL backend drawing real pictures on Mesa's llvmpipe, headless (SDL's
// offscreen driver over EGL), read back pixel by pixel.
//
// GlBackend drives the operation table directly on the test thread, which
// holds the context; GlFrame goes the whole way through the front end, the
// render thread and gfx_submit_frame.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/hash.h"
#include "fatal_trap.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/texture_file.h"
#include "gfx_opengl/gl_backend.h"
#include "platform/platform.h"
#include "gl_test_window.h"

namespace {

// ---- shaders and the 2D vertex ----------------------------------------------------------

const char VS_SOURCE[] = R"(#version 150
in vec3 _position;
in vec2 _texcoord;
in vec4 _color;
out vec2 uv;
out vec4 colour;
void main() {
  uv = _texcoord;
  colour = _color;
  gl_Position = vec4(_position, 1.0);
}
)";

const char PS_SOURCE[] = R"(#version 150
layout(std140) uniform cbuffer0 {
  vec4 tint;
  vec4 extra[2];
  float scale;
};
uniform sampler2D _texture0;
in vec2 uv;
in vec4 colour;
out vec4 frag;
void main() { frag = (colour * texture(_texture0, uv) * tint + extra[1]) * scale; }
)";

// The same inputs at other attribute locations; the output swaps red and green.
const char VS_MOVED_SOURCE[] = R"(#version 150
#extension GL_ARB_explicit_attrib_location : require
layout(location = 5) in vec4 _color;
layout(location = 3) in vec3 _position;
layout(location = 1) in vec2 _texcoord;
out vec4 colour;
void main() {
  colour = _color + vec4(0.0 * _texcoord, 0.0, 0.0);
  gl_Position = vec4(_position, 1.0);
}
)";

const char PS_SWAP_SOURCE[] = R"(#version 150
in vec4 colour;
out vec4 frag;
void main() { frag = colour.grba; }
)";

struct vertex2d_t {
  f32 x, y, z, u, v;
  u32 colour;  // RGBA, red in the low byte
};

gfx_vertex_layout_desc_t vertex2d_layout() {
  const gfx_vertex_element_t elements[3] = {
      {GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 3, 0},
      {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0},
      {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0},
  };
  return gfx_vertex_layout_make(elements, 3);
}

// Constant buffer contents: tint, extra[2], scale, std140.
struct constants_t {
  f32 tint[4];
  f32 extra[2][4];
  f32 scale;
  f32 pad[3];
};

// ---- colours and pictures ---------------------------------------------------------------

u32 rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

const u32 RED = rgba(255, 0, 0), GREEN = rgba(0, 255, 0), BLUE = rgba(0, 0, 255), WHITE = rgba(255, 255, 255),
          BLACK = rgba(0, 0, 0);

const std::map<char, u32> PALETTE = {{'R', RED}, {'G', GREEN}, {'B', BLUE}, {'W', WHITE}, {'K', BLACK}};

std::string describe(u32 c) {
  char text[32];
  snprintf(text, sizeof text, "(%u, %u, %u, %u)", c & 255, c >> 8 & 255, c >> 16 & 255, c >> 24);
  return text;
}

bool close_to(u32 a, u32 b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > tolerance) return false;
  }
  return true;
}

struct picture_t {
  i32 width = 0, height = 0;
  std::vector<u32> pixels;
  u32 at(i32 x, i32 y) const { return pixels[(size_t)y * width + x]; }
};

// Every pixel of each block against the palette colour of its letter: the
// rows divide the picture evenly into blocks, top row first.
void expect_picture(const picture_t& p, const std::vector<std::string>& rows, int tolerance = 0) {
  i32 block_h = p.height / (i32)rows.size();
  for (size_t r = 0; r < rows.size(); ++r) {
    i32 block_w = p.width / (i32)rows[r].size();
    for (size_t c = 0; c < rows[r].size(); ++c) {
      u32 want = PALETTE.at(rows[r][c]);
      i32 wrong = 0, first_x = 0, first_y = 0;
      for (i32 y = (i32)r * block_h; y < (i32)(r + 1) * block_h; ++y) {
        for (i32 x = (i32)c * block_w; x < (i32)(c + 1) * block_w; ++x) {
          if (!close_to(p.at(x, y), want, tolerance) && wrong++ == 0) first_x = x, first_y = y;
        }
      }
      EXPECT_EQ(wrong, 0) << "block '" << rows[r][c] << "' at row " << r << " column " << c << ": pixel ("
                          << first_x << ", " << first_y << ") is " << describe(p.at(first_x, first_y));
    }
  }
}

// ---- the window ---------------------------------------------------------------------------

const i32 WINDOW_W = 1280, WINDOW_H = 720;

// Scene handles every GlBackend test creates.
enum : u16 {
  SAMPLER_LINEAR = 0,  // the default
  SAMPLER_POINT = 1,
  BLEND_ALPHA = 0,  // the default
  BLEND_OPAQUE = 1,
  BLEND_ADD = 2,
  BLEND_NO_WRITE = 3,
  DEPTH_OFF = 0,  // the default
  TEXTURE_WHITE = 0,
  CB_TINTS = 0,  // white tint at byte 0, green tint at byte 512
};

const u32 SAMPLER_POINT_DESC = gfx_sampler_desc(GFX_FILTER_POINT, GFX_FILTER_POINT, GFX_FILTER_POINT, GFX_ADDRESS_CLAMP,
                                                GFX_ADDRESS_CLAMP, GFX_ADDRESS_CLAMP, GFX_SAMPLER_CMP_NEVER);

// A quad in view pixels (y down) with its texture rectangle and colour.
struct quad_spec_t {
  f32 left, top, right, bottom;
  u32 colour = WHITE;
  f32 z = 0;
  f32 u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// What one draw record uses; the quad is its index in the frame's quad list.
struct draw_spec_t {
  u32 view = 0;
  u32 quad = 0;
  u32 program = 0;
  u32 blend = BLEND_OPAQUE;
  u32 depth = DEPTH_OFF;
  u16 texture = TEXTURE_WHITE;
  u16 sampler = GFX_NONE;
  u8 cbuffer_offset = 0;
  u8 scissor = 0;
  bool scissor_on = false;
  u32 cull = GFX_CULL_NONE;
  bool front_ccw = false;
};

gfx_draw_t make_draw(const draw_spec_t& s) {
  gfx_draw_t d = {};
  u64 k = 0;
  k = gfx_key_set(k, GFX_KEY_VIEW, s.view);
  k = gfx_key_set(k, GFX_KEY_PROGRAM, s.program);
  k = gfx_key_set(k, GFX_KEY_BLEND, s.blend);
  k = gfx_key_set(k, GFX_KEY_DEPTH, s.depth);
  k = gfx_key_set(k, GFX_KEY_FILL, 1);
  k = gfx_key_set(k, GFX_KEY_SCISSOR, s.scissor_on);
  k = gfx_key_set(k, GFX_KEY_CULL, s.cull);
  k = gfx_key_set(k, GFX_KEY_FRONT_CCW, s.front_ccw);
  d.key = k;
  gfx_binding_set(&d.bindings, GFX_BIND_TEXTURE, 0, s.texture);
  if (s.sampler != GFX_NONE) gfx_binding_set_sampler(&d.bindings, 0, s.sampler);
  gfx_binding_set_cbuffer(&d.bindings, 0, CB_TINTS, s.cbuffer_offset);
  d.bindings.scissor = s.scissor;
  d.index_count = 6;
  d.base_vertex = (i32)s.quad * 4;
  return d;
}

gfx_view_t make_view(i32 x, i32 y, i32 w, i32 h, u32 clear_flags = 0, u32 clear_colour = BLACK, u16 framebuffer = 0) {
  gfx_view_t v = {};
  v.clear_flags = clear_flags;
  v.clear_colour = clear_colour;
  v.clear_depth = 1.0f;
  v.x = x, v.y = y, v.width = w, v.height = h;
  v.min_depth = 0, v.max_depth = 1;
  v.rect = {x, y, x + w, y + h};
  v.framebuffer = framebuffer;
  return v;
}

// Four corners of a quad in clip space for a view of w x h pixels, in the
// order the index buffer's two triangles (0 1 2, 2 1 3) expect.
void quad_vertices(const quad_spec_t& q, f32 w, f32 h, vertex2d_t out[4]) {
  f32 x0 = 2 * q.left / w - 1, x1 = 2 * q.right / w - 1;
  f32 y0 = 1 - 2 * q.top / h, y1 = 1 - 2 * q.bottom / h;
  out[0] = {x0, y0, q.z, q.u0, q.v0, q.colour};
  out[1] = {x1, y0, q.z, q.u1, q.v0, q.colour};
  out[2] = {x0, y1, q.z, q.u0, q.v1, q.colour};
  out[3] = {x1, y1, q.z, q.u1, q.v1, q.colour};
}

const u16 QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

constants_t tint_constants(f32 r, f32 g, f32 b) { return {{r, g, b, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 1, {0, 0, 0}}; }

}  // namespace

// ---- the operation table, driven directly ---------------------------------------------

class GlBackend : public testing::Test {
 protected:
  // The render thread never takes the context: the test thread does.
  static void no_thread() {}

  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    table_ = *g_gfx_opengl.table;
    table_.thread_attach = no_thread;
    table_.thread_detach = no_thread;
    module_ = {&table_, g_gfx_opengl.state_size};
    gfx_init_with_backend(GFX_BACKEND_OPENGL, &module_);
    be_ = g_gfx_opengl.table;
    be_->thread_attach();
    make_scene();
  }

  void TearDown() override {
    be_->thread_detach();
    gfx_shutdown();
  }

  void make_shader_program(u16 program, const char* vs, const char* ps) {
    be_->create_vertex_shader(program, vs, (u32)strlen(vs) + 1);
    be_->create_pixel_shader(program, ps, (u32)strlen(ps) + 1);
    be_->create_program(program, program, program);
  }

  void make_scene() {
    be_->create_sampler(SAMPLER_LINEAR, GFX_SAMPLER_DEFAULT);
    be_->create_sampler(SAMPLER_POINT, SAMPLER_POINT_DESC);
    const u32 writes = GFX_BLEND_WRITE_RGB | GFX_BLEND_WRITE_ALPHA;
    be_->create_blend_state(BLEND_ALPHA, GFX_BLEND_DEFAULT);
    be_->create_blend_state(BLEND_OPAQUE, writes);
    const u32 one = GFX_BLEND_ONE, add = GFX_BLEND_OP_ADD;
    be_->create_blend_state(BLEND_ADD, gfx_blend_desc(GFX_BLEND_ENABLE | writes, one, one, add, one, one, add));
    be_->create_blend_state(BLEND_NO_WRITE, 0);
    be_->create_depth_state(DEPTH_OFF, GFX_DEPTH_DEFAULT);
    make_shader_program(0, VS_SOURCE, PS_SOURCE);
    gfx_vertex_layout_desc_t layout = vertex2d_layout();
    be_->create_vertex_layout(0, &layout, 0);
    be_->create_vertex_buffer(0, 1 << 16, GFX_BUFFER_DYNAMIC, nullptr, 0);
    be_->create_index_buffer(0, sizeof QUAD_INDICES, 0, QUAD_INDICES, sizeof QUAD_INDICES);
    constants_t tints[2] = {tint_constants(1, 1, 1), tint_constants(0, 1, 0)};
    std::vector<u8> cb(1024, 0);
    memcpy(cb.data(), &tints[0], sizeof tints[0]);
    memcpy(cb.data() + 512, &tints[1], sizeof tints[1]);
    be_->create_constant_buffer(CB_TINTS, (u32)cb.size(), GFX_BUFFER_DYNAMIC, cb.data(), (u32)cb.size());
    std::vector<u8> white(8 * 8 * 4, 0xFF);
    be_->create_texture(TEXTURE_WHITE, 8, 8, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, SAMPLER_LINEAR, white.data(),
                        (u32)white.size());
  }

  gfx_view_t& view(u32 index) { return s_gfx->executing->views[index]; }
  gfx_scissor_rect_t& scissor(u32 index) { return s_gfx->executing->scissors[index]; }

  // Uploads the quads (each laid out for the size of the view it is drawn in)
  // and replays the draws: one submit_draws call.
  void draw(const std::vector<std::pair<quad_spec_t, u32>>& quads, const std::vector<draw_spec_t>& draws) {
    std::vector<vertex2d_t> vertices(quads.size() * 4);
    for (size_t i = 0; i < quads.size(); ++i) {
      const gfx_view_t& v = view(quads[i].second);
      quad_vertices(quads[i].first, (f32)v.width, (f32)v.height, &vertices[i * 4]);
    }
    u32 bytes = (u32)(vertices.size() * sizeof(vertex2d_t));
    be_->update_vertex_buffer(0, 0, bytes, 1, vertices.data(), bytes);
    std::vector<gfx_draw_t> records;
    for (const draw_spec_t& s : draws) records.push_back(make_draw(s));
    be_->submit_draws(records.data(), (i32)records.size());
  }

  picture_t read(u16 framebuffer, i32 x, i32 y, i32 w, i32 h) {
    picture_t p{w, h, std::vector<u32>((size_t)w * h)};
    EXPECT_TRUE(gl_backend_read_pixels(framebuffer, x, y, w, h, (u8*)p.pixels.data()));
    return p;
  }

  gfx_backend_t table_ = {};
  gfx_backend_module_t module_ = {};
  const gfx_backend_t* be_ = nullptr;
};

TEST_F(GlBackend, ClearsAndViewsClearOnceAtTheirFirstDraw) {
  be_->begin_frame();
  be_->clear_framebuffer(0, GFX_CLEAR_COLOR, rgba(0x20, 0x40, 0xFF, 0x80), 1.0f, 0);
  EXPECT_EQ(read(0, 640, 360, 1, 1).at(0, 0), rgba(0x20, 0x40, 0xFF, 0x80));

  // A clear covers the whole target: view 5's first draw wipes view 3's first
  // quad; view 3 is not cleared again at its second draw, view 4 never draws.
  view(3) = make_view(0, 0, 32, 32, GFX_CLEAR_COLOR, RED);
  view(4) = make_view(0, 0, 64, 32, GFX_CLEAR_COLOR, BLUE);
  view(5) = make_view(32, 0, 32, 32, GFX_CLEAR_COLOR, GREEN);
  draw({{{0, 0, 16, 32, WHITE}, 3}, {{16, 0, 32, 32, WHITE}, 5}, {{16, 0, 32, 32, BLUE}, 3}},
       {{.view = 3, .quad = 0}, {.view = 5, .quad = 1}, {.view = 3, .quad = 2}});
  expect_picture(read(0, 0, 0, 64, 32), {"GBGW"});
  EXPECT_EQ(read(0, 1000, 600, 1, 1).at(0, 0), GREEN);
  be_->end_frame();
}

TEST_F(GlBackend, TexturedQuadShowsTheTopRowFirst) {
  const char* rows[4] = {"RGBW", "GBWR", "BWRG", "WRGB"};
  std::vector<u32> texels;
  for (const char* row : rows) {
    for (const char* c = row; *c; ++c) texels.push_back(PALETTE.at(*c));
  }
  be_->create_texture(1, 4, 4, GFX_FORMAT_RGBA8, 0, SAMPLER_POINT, texels.data(), 64);
  be_->begin_frame();
  view(0) = make_view(0, 0, 16, 16, GFX_CLEAR_COLOR, BLACK);
  draw({{{0, 0, 16, 16}, 0}}, {{.texture = 1}});
  expect_picture(read(0, 0, 0, 16, 16), {rows[0], rows[1], rows[2], rows[3]});

  // All zeros rewrites the whole texture.
  std::vector<u32> red(16, RED);
  be_->update_texture(1, 0, 0, 0, 0, red.data(), 64);
  draw({{{0, 0, 16, 16}, 0}}, {{.texture = 1}});
  expect_picture(read(0, 0, 0, 16, 16), {"R"});
  be_->end_frame();
}

TEST_F(GlBackend, SamplersFilterAndR8ReadsAsLuminance) {
  const u32 black_white[2] = {BLACK, WHITE};
  be_->create_texture(1, 2, 1, GFX_FORMAT_RGBA8, 0, SAMPLER_LINEAR, black_white, sizeof black_white);
  const u8 luminance = 200;
  be_->create_texture(2, 1, 1, GFX_FORMAT_R8, GFX_TEXTURE_IMMUTABLE, SAMPLER_LINEAR, &luminance, 1);
  be_->begin_frame();
  view(0) = make_view(0, 0, 16, 2, GFX_CLEAR_COLOR, BLUE);
  view(1) = make_view(0, 8, 4, 4);

  // No sampler in the slot: the texture's default, linear, blends the two texels.
  draw({{{0, 0, 16, 2}, 0}, {{0, 0, 4, 4}, 1}}, {{.quad = 0, .texture = 1}, {.view = 1, .quad = 1, .texture = 2}});
  picture_t linear = read(0, 0, 0, 16, 1);
  EXPECT_TRUE(close_to(linear.at(0, 0), BLACK, 0)) << describe(linear.at(0, 0));
  EXPECT_TRUE(close_to(linear.at(7, 0), rgba(112, 112, 112), 8)) << describe(linear.at(7, 0));
  EXPECT_TRUE(close_to(linear.at(8, 0), rgba(143, 143, 143), 8)) << describe(linear.at(8, 0));
  EXPECT_TRUE(close_to(linear.at(15, 0), WHITE, 0)) << describe(linear.at(15, 0));
  picture_t grey = read(0, 0, 8, 4, 4);
  for (u32 p : grey.pixels) EXPECT_TRUE(close_to(p, rgba(200, 200, 200), 1)) << describe(p);

  // A new default takes effect at the next draw, the draw record unchanged.
  be_->set_texture_sampler(1, SAMPLER_POINT);
  draw({{{0, 0, 16, 2}, 0}}, {{.quad = 0, .texture = 1}});
  expect_picture(read(0, 0, 0, 16, 2), {"KW"});
  // So does a sampler changed behind its handle.
  be_->update_sampler(SAMPLER_POINT, GFX_SAMPLER_DEFAULT);
  draw({{{0, 0, 16, 2}, 0}}, {{.quad = 0, .texture = 1}});
  EXPECT_TRUE(close_to(read(0, 7, 0, 1, 1).at(0, 0), rgba(112, 112, 112), 8));
  be_->end_frame();
}

TEST_F(GlBackend, BlendStatesMixWithTheTarget) {
  be_->begin_frame();
  view(0) = make_view(0, 0, 64, 8, GFX_CLEAR_COLOR, BLUE);
  struct blend_case_t {
    u32 blend;
    u32 colour;
    u32 expected;
  } cases[] = {
      {BLEND_ALPHA, rgba(255, 0, 0, 128), rgba(128, 0, 127, 191)},  // alpha: 0.5 x 0.5 + 1 x 0.5
      {BLEND_ADD, rgba(255, 0, 0, 255), rgba(255, 0, 255, 255)},
      {BLEND_NO_WRITE, rgba(255, 255, 255, 255), BLUE},
      {BLEND_OPAQUE, rgba(10, 20, 30, 40), rgba(10, 20, 30, 40)},
  };
  std::vector<std::pair<quad_spec_t, u32>> quads;
  std::vector<draw_spec_t> draws;
  for (u32 i = 0; i < 4; ++i) {
    quads.push_back({{(f32)i * 16, 0, (f32)i * 16 + 16, 8, cases[i].colour}, 0});
    draws.push_back({.quad = i, .blend = cases[i].blend});
  }
  draw(quads, draws);
  picture_t p = read(0, 0, 0, 64, 8);
  for (u32 i = 0; i < 4; ++i) {
    u32 got = p.at((i32)i * 16 + 8, 4);
    EXPECT_TRUE(close_to(got, cases[i].expected, 2)) << "case " << i << ": " << describe(got);
  }
  be_->end_frame();
}

TEST_F(GlBackend, ScissorRectanglesCutDrawsInFramebufferPixels) {
  be_->begin_frame();
  view(0) = make_view(0, 0, WINDOW_W, WINDOW_H, GFX_CLEAR_COLOR, BLACK);
  scissor(1) = {10, 20, 110, 70};
  scissor(2) = {60, 5, 70, 15};
  // The second draw differs only in its scissor index.
  draw({{{0, 0, (f32)WINDOW_W, (f32)WINDOW_H}, 0}},
       {{.scissor = 1, .scissor_on = true}, {.scissor = 2, .scissor_on = true}});
  picture_t p = read(0, 0, 0, 128, 80);
  for (i32 y = 0; y < p.height; ++y) {
    for (i32 x = 0; x < p.width; ++x) {
      bool inside = (x >= 10 && x < 110 && y >= 20 && y < 70) || (x >= 60 && x < 70 && y >= 5 && y < 15);
      ASSERT_EQ(p.at(x, y), inside ? WHITE : BLACK) << "pixel (" << x << ", " << y << ")";
    }
  }
  be_->end_frame();
}

// A view's first-use clear opens the write masks and turns the scissor test
// off; the next draw gets its own state back although its key did not change.
TEST_F(GlBackend, ViewClearMidFrameKeepsTheDrawState) {
  be_->create_texture(5, 32, 32, GFX_FORMAT_RGBA8, GFX_TEXTURE_RENDER_TARGET, SAMPLER_POINT, nullptr, 0);
  const u16 targets[1] = {5};
  be_->create_framebuffer(1, targets, 1);
  be_->begin_frame();
  view(0) = make_view(0, 0, 32, 32);
  view(1) = make_view(0, 0, 32, 32, GFX_CLEAR_COLOR, GREEN, 1);
  scissor(1) = {8, 8, 16, 16};
  draw({{{0, 0, 32, 32}, 0}}, {{.view = 0, .blend = BLEND_NO_WRITE, .scissor = 1, .scissor_on = true},
                              {.view = 1, .blend = BLEND_NO_WRITE, .scissor = 1, .scissor_on = true},
                              {.view = 1, .blend = BLEND_OPAQUE, .scissor = 1, .scissor_on = true}});
  expect_picture(read(1, 0, 0, 32, 32), {"GGGG", "GWGG", "GGGG", "GGGG"});
  be_->end_frame();
}

TEST_F(GlBackend, RasterBitsCullByWinding) {
  // The quads wind clockwise on screen.
  struct cull_case_t {
    u32 cull;
    bool front_ccw;
    char seen;
  } cases[] = {{GFX_CULL_NONE, false, 'W'}, {GFX_CULL_BACK, false, 'W'}, {GFX_CULL_FRONT, false, 'K'},
               {GFX_CULL_BACK, true, 'K'}};
  be_->begin_frame();
  view(0) = make_view(0, 0, 64, 8, GFX_CLEAR_COLOR, BLACK);
  std::vector<std::pair<quad_spec_t, u32>> quads;
  std::vector<draw_spec_t> draws;
  std::string expected;
  for (u32 i = 0; i < 4; ++i) {
    quads.push_back({{(f32)i * 16, 0, (f32)i * 16 + 16, 8}, 0});
    draws.push_back({.quad = i, .cull = cases[i].cull, .front_ccw = cases[i].front_ccw});
    expected += cases[i].seen;
  }
  draw(quads, draws);
  expect_picture(read(0, 0, 0, 64, 8), {expected});
  be_->end_frame();
}

TEST_F(GlBackend, RenderToTextureReadsBackAndSamples) {
  be_->create_texture(5, 16, 16, GFX_FORMAT_RGBA8, GFX_TEXTURE_RENDER_TARGET, SAMPLER_POINT, nullptr, 0);
  const u16 targets[1] = {5};
  be_->create_framebuffer(1, targets, 1);
  be_->begin_frame();
  view(1) = make_view(0, 0, 16, 16, GFX_CLEAR_COLOR, GREEN, 1);
  view(0) = make_view(0, 0, 16, 16, GFX_CLEAR_COLOR, BLACK, 0);
  // Render targets keep their rows bottom-up, as OpenGL draws them: sampling
  // one upright takes v from 1 at the top to 0 at the bottom.
  quad_spec_t upright = {0, 0, 16, 16};
  upright.v0 = 1, upright.v1 = 0;
  draw({{{0, 0, 8, 8, RED}, 1}, {upright, 0}}, {{.view = 1, .quad = 0}, {.view = 0, .quad = 1, .texture = 5}});
  expect_picture(read(1, 0, 0, 16, 16), {"RG", "GG"});
  expect_picture(read(0, 0, 0, 16, 16), {"RG", "GG"});
  be_->end_frame();
  be_->destroy_framebuffer(1);
  EXPECT_FALSE(gl_backend_read_pixels(1, 0, 0, 1, 1, nullptr));
}

TEST_F(GlBackend, DepthAndStencilTestsDecideWhatSurvives) {
  be_->create_texture(5, 32, 32, GFX_FORMAT_RGBA8, GFX_TEXTURE_RENDER_TARGET, SAMPLER_POINT, nullptr, 0);
  const u16 targets[1] = {5};
  be_->create_framebuffer(1, targets, 1);
  const gfx_stencil_face_t keep_always = {GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_CMP_ALWAYS};
  const gfx_stencil_face_t replace_always = {GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_STENCIL_REPLACE, GFX_CMP_ALWAYS};
  const gfx_stencil_face_t keep_equal = {GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_CMP_EQUAL};
  const u16 DEPTH_LESS = 1, STENCIL_WRITE = 2, STENCIL_EQUAL = 3;
  be_->create_depth_state(DEPTH_LESS, gfx_depth_desc(GFX_DEPTH_TEST | GFX_DEPTH_WRITE, GFX_CMP_LESS, keep_always,
                                                     keep_always, 0xFF, 0xFF, 0));
  be_->create_depth_state(STENCIL_WRITE, gfx_depth_desc(GFX_DEPTH_STENCIL_TEST, GFX_CMP_LESS, replace_always,
                                                        replace_always, 0xFF, 0xFF, 1));
  be_->create_depth_state(STENCIL_EQUAL, gfx_depth_desc(GFX_DEPTH_STENCIL_TEST, GFX_CMP_LESS, keep_equal, keep_equal,
                                                        0xFF, 0xFF, 1));
  be_->begin_frame();
  view(1) = make_view(0, 0, 32, 32, GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL, BLACK, 1);
  // Near red on the left, then far blue everywhere; then stencil 1 into the
  // top half without colour, then green where the stencil is 1.
  quad_spec_t near_left = {0, 0, 16, 32, RED, 0.2f};
  quad_spec_t far_all = {0, 0, 32, 32, BLUE, 0.6f};
  quad_spec_t top = {0, 0, 32, 16};
  quad_spec_t all_green = {0, 0, 32, 32, GREEN};
  draw({{near_left, 1}, {far_all, 1}, {top, 1}, {all_green, 1}},
       {{.view = 1, .quad = 0, .depth = DEPTH_LESS},
        {.view = 1, .quad = 1, .depth = DEPTH_LESS},
        {.view = 1, .quad = 2, .blend = BLEND_NO_WRITE, .depth = STENCIL_WRITE},
        {.view = 1, .quad = 3, .depth = STENCIL_EQUAL}});
  expect_picture(read(1, 0, 0, 32, 32), {"GG", "RB"});
  be_->end_frame();
}

TEST_F(GlBackend, ConstantBufferOffsetAndProgramReflection) {
  be_->begin_frame();
  view(0) = make_view(0, 0, 16, 8, GFX_CLEAR_COLOR, BLACK);
  // Offset byte 2 reads the block from byte 512: the green tint.
  draw({{{0, 0, 8, 8}, 0}, {{8, 0, 16, 8}, 0}}, {{.quad = 0}, {.quad = 1, .cbuffer_offset = 2}});
  expect_picture(read(0, 0, 0, 16, 8), {"WG"});
  be_->end_frame();

  // Variables come in the driver's index order: find each by its name.
  const gfx_cbuffer_layout_t& block = s_gfx->programs[0].slots[0];
  EXPECT_EQ(block.size, 64u);
  ASSERT_EQ(block.var_count, 3u);
  struct var_t {
    const char* name;
    u8 type, count;
    u16 offset;
  } expected[] = {
      {"tint", GFX_UNIFORM_FLOAT4, 1, 0}, {"extra", GFX_UNIFORM_FLOAT4, 2, 16}, {"scale", GFX_UNIFORM_FLOAT, 1, 48}};
  for (const var_t& want : expected) {
    const gfx_cbuffer_var_t* got = nullptr;
    for (u32 i = 0; i < block.var_count; ++i) {
      if (block.vars[i].name == hash_name(want.name)) got = &block.vars[i];
    }
    ASSERT_NE(got, nullptr) << want.name;
    EXPECT_EQ(got->type, want.type) << want.name;
    EXPECT_EQ(got->count, want.count) << want.name;
    EXPECT_EQ(got->offset, want.offset) << want.name;
  }
  for (u32 slot = 1; slot < GFX_CBUFFER_SLOTS; ++slot) EXPECT_EQ(s_gfx->programs[0].slots[slot].size, 0u);
}

TEST_F(GlBackend, EachProgramGetsItsOwnAttributeLocations) {
  make_shader_program(1, VS_MOVED_SOURCE, PS_SWAP_SOURCE);
  be_->begin_frame();
  be_->clear_framebuffer(0, GFX_CLEAR_COLOR, BLACK, 1.0f, 0);
  view(6) = make_view(0, 0, 8, 8);
  view(7) = make_view(8, 0, 8, 8);
  // The same vertices, layout and buffer; only the program changes.
  draw({{{0, 0, 8, 8, RED}, 6}}, {{.view = 6, .quad = 0}, {.view = 7, .quad = 0, .program = 1}});
  expect_picture(read(0, 0, 0, 16, 8), {"RG"});
  be_->end_frame();
}

TEST_F(GlBackend, ShaderCompileErrorsStopTheProgram) {
  const char broken[] = "#version 150\nvoid main() { this is not glsl; }\n";
  EXPECT_FATAL(be_->create_vertex_shader(9, broken, sizeof broken), "vertex shader failed to compile with error: ");
  EXPECT_FATAL(be_->create_pixel_shader(9, broken, sizeof broken), "pixel shader failed to compile with error: ");
}

// The name behind the text's zero (the shader file's path) is in the line.
TEST_F(GlBackend, ShaderCompileErrorsNameTheirFile) {
  const char broken[] = "#version 150\nvoid main() { this is not glsl; }\n\0shaders/bad.shader";
  EXPECT_FATAL(be_->create_vertex_shader(9, broken, sizeof broken),
               "vertex shader of shaders/bad.shader failed to compile with error: ");
  EXPECT_FATAL(be_->create_pixel_shader(9, broken, sizeof broken),
               "pixel shader of shaders/bad.shader failed to compile with error: ");
}

// ---- the whole way: front end, render thread, window --------------------------------------

// Every id starts OpenGL here; only a Direct3D choice says so, naming both.
TEST(GlFrame, EveryBackendChoiceStartsOpenGl) {
  ASSERT_TRUE(gl_test_window());
  const struct {
    u32 id;
    const char* line;  // null: nothing is logged
  } cases[] = {
      {GFX_BACKEND_DEFAULT, nullptr},
      {GFX_BACKEND_OPENGL, nullptr},
      {GFX_BACKEND_DX11, "ERROR gfx_backend_choice.cpp:"},
      {GFX_BACKEND_DX12, "ERROR gfx_backend_choice.cpp:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    testing::internal::CaptureStderr();
    gfx_init(c.id);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gfx_backend_id(), (u32)GFX_BACKEND_OPENGL);
    if (!c.line) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(c.line), std::string::npos) << log;
      const char* name = c.id == GFX_BACKEND_DX11 ? "Direct3D 11 is not available here: using OpenGL\n"
                                                  : "Direct3D 12 is not available here: using OpenGL\n";
      EXPECT_NE(log.find(name), std::string::npos) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    gfx_shutdown();
  }
}

TEST(GlFrame, FrontEndFrameReachesTheWindow) {
  ASSERT_TRUE(gl_test_window());
  gfx_init(GFX_BACKEND_OPENGL);
  EXPECT_EQ(gfx_backend_id(), (u32)GFX_BACKEND_OPENGL);

  auto text_blob = [](const char* text) {
    gfx_blob_t* blob = gfx_blob_alloc((u32)strlen(text) + 1);
    memcpy(blob->data, text, blob->size);
    return blob;
  };
  u16 vs = gfx_create_vertex_shader(text_blob(VS_SOURCE));
  u16 ps = gfx_create_pixel_shader(text_blob(PS_SOURCE));
  u16 program = gfx_create_program(vs, ps);
  gfx_vertex_layout_desc_t layout_desc = vertex2d_layout();
  u16 layout = gfx_create_vertex_layout(&layout_desc, vs);
  u16 vb = gfx_create_vertex_buffer(4096);
  u16 ib = gfx_create_index_buffer(64);
  constants_t white = tint_constants(1, 1, 1);
  gfx_blob_t* constants = gfx_blob_alloc(sizeof white);
  memcpy(constants->data, &white, sizeof white);
  u16 cb = gfx_create_constant_buffer(sizeof white, constants);
  u16 opaque = gfx_create_blend_state(GFX_BLEND_WRITE_RGB | GFX_BLEND_WRITE_ALPHA);

  // One BC7 block of mode 6 whose two endpoints are (127, 0, 0, 127) with
  // p-bit 1 and every index 0: solid (255, 1, 1, 255).
  u8 block[16] = {};
  u32 bit = 0;
  auto put = [&](u32 value, u32 bits) {
    for (u32 i = 0; i < bits; ++i, ++bit) block[bit / 8] |= (u8)((value >> i & 1) << (bit % 8));
  };
  put(1u << 6, 7);
  for (u32 channel : {127u, 0u, 0u, 127u}) put(channel, 7), put(channel, 7);
  put(1, 1), put(1, 1);
  std::vector<u8> dds(148, 0);
  const u32 fields[][2] = {{0, 0x20534444}, {4, 124}, {8, 0x1007}, {12, 4}, {16, 4}, {76, 32}, {80, 4},
                           {84, 0x30315844}, {128, 98}, {132, 3}, {140, 1}};
  for (const auto& f : fields) memcpy(dds.data() + f[0], &f[1], 4);
  dds.insert(dds.end(), block, block + 16);
  u16 bc7 = texture_load_dds_ktx(dds.data(), dds.size());
  ASSERT_NE(bc7, GFX_NONE);

  vertex2d_t vertices[8];
  quad_vertices({0, 0, 8, 16, GREEN}, 16, 16, vertices);
  quad_vertices({8, 0, 16, 16}, 16, 16, vertices + 4);
  gfx_blob_t* vertex_blob = gfx_blob_alloc(sizeof vertices);
  memcpy(vertex_blob->data, vertices, sizeof vertices);
  gfx_update_vertex_buffer(vb, sizeof vertices, 1, vertex_blob);
  gfx_blob_t* index_blob = gfx_blob_alloc(sizeof QUAD_INDICES);
  memcpy(index_blob->data, QUAD_INDICES, sizeof QUAD_INDICES);
  gfx_update_index_buffer(ib, sizeof QUAD_INDICES, 1, index_blob);

  *gfx_view(0) = make_view(0, 0, 16, 16, GFX_CLEAR_COLOR, BLUE);
  for (u32 i = 0; i < 2; ++i) {
    gfx_draw_t d = {};
    d.key = gfx_key_set(d.key, GFX_KEY_PROGRAM, program);
    d.key = gfx_key_set(d.key, GFX_KEY_BLEND, opaque);
    d.key = gfx_key_set(d.key, GFX_KEY_VERTEX_BUFFER, vb);
    d.key = gfx_key_set(d.key, GFX_KEY_INDEX_BUFFER, ib);
    d.key = gfx_key_set(d.key, GFX_KEY_LAYOUT, layout);
    d.key = gfx_key_set(d.key, GFX_KEY_FILL, 1);
    gfx_binding_set(&d.bindings, GFX_BIND_TEXTURE, 0, i == 0 ? 0 : bc7);  // texture 0 is the white default
    gfx_binding_set_cbuffer(&d.bindings, 0, cb, 0);
    d.index_count = 6;
    d.base_vertex = (i32)i * 4;
    ASSERT_EQ(gfx_draw_push(&d), 0);
  }

  picture_t p{32, 16, std::vector<u32>(32 * 16)};
  gl_backend_read_at_end_frame(0, 0, 0, 32, 16, (u8*)p.pixels.data());
  gfx_submit_frame();
  gfx_wait_idle();
  for (i32 y = 0; y < 16; ++y) {
    for (i32 x = 0; x < 32; ++x) {
      u32 want = x < 8 ? GREEN : x < 16 ? rgba(255, 1, 1) : BLUE;
      ASSERT_EQ(describe(p.at(x, y)), describe(want)) << "pixel (" << x << ", " << y << ")";
    }
  }

  // An empty frame and shutdown with every object still alive.
  gfx_destroy_texture(bc7);
  gfx_submit_frame();
  gfx_shutdown();
  EXPECT_EQ(s_gfx, nullptr);
}

// The process's threads by id: their name and scheduling policy.
struct thread_row_t {
  std::string name;
  int policy;
};
static std::map<int, thread_row_t> process_threads() {
  std::map<int, thread_row_t> threads;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return threads;
  while (dirent* entry = readdir(dir)) {
    const int tid = atoi(entry->d_name);
    if (tid <= 0) continue;
    char path[64], name[32] = {};
    snprintf(path, sizeof path, "/proc/self/task/%d/comm", tid);
    FILE* f = fopen(path, "r");
    if (!f) continue;
    if (fgets(name, sizeof name, f)) threads[tid] = {std::string(name, strcspn(name, "\n")), sched_getscheduler(tid)};
    fclose(f);
  }
  closedir(dir);
  return threads;
}

// The threads that draw yield to the thread that runs the game: the render
// thread and the rasterizer's threads (named "llvmpipe-N" by Mesa, kept from
// the first context on; every context of this program is made through the
// backend) run as batch threads, and the thread that starts them keeps its own policy.
TEST(GlFrame, DrawingThreadsRunAsBatchThreads) {
  ASSERT_TRUE(gl_test_window());
  ASSERT_EQ(sched_getscheduler(0), SCHED_OTHER);
  const std::map<int, thread_row_t> before = process_threads();
  gfx_init(GFX_BACKEND_OPENGL);
  gfx_wait_idle();
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
  u32 started = 0, rasterizers = 0;
  for (const auto& [tid, row] : process_threads()) {
    const bool rasterizer = row.name.rfind("llvmpipe-", 0) == 0;
    if (before.count(tid) && !rasterizer) continue;
    started += before.count(tid) == 0;
    rasterizers += rasterizer;
    EXPECT_EQ(row.policy, SCHED_BATCH) << "thread " << tid << " " << row.name;
  }
  EXPECT_GT(started, 0u);  // the render thread at least
  EXPECT_GT(rasterizers, 0u);
  gfx_shutdown();
}
