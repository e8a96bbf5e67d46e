// The shared scene: its assets built in memory, one frame drawn through the
// 2D renderer, and the expectations on the picture read back.
#include "scene_test.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "asset_writers/font_writer.h"
#include "asset_writers/shader_writer.h"
#include "block_font.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "memory_device.h"
#include "picture.h"
#include "render2d/render2d.h"
#include "text/font.h"

namespace {

// ---- colours ---------------------------------------------------------------------------

static_assert(SCENE_SIZE == PICTURE_SIZE, "the scene is read back as one picture");

const u32 TRANSLUCENT_WHITE = color_rgba(255, 255, 255, 128);

// Channels of two colours may differ by this much (blending rounds differently).
const i32 TOLERANCE = 2;

// Text ink: a red channel past half.
bool inked(const picture_t& p, i32 x, i32 y) { return (p.at(x, y) & 255) > 127; }

// ---- assets ---------------------------------------------------------------------------

std::string read_host_file(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  fclose(f);
  return text;
}

// An uncompressed 32-bit TGA, top row first (the image decoder reads it from memory).
std::vector<u8> tga_image(u32 width, u32 height, const std::vector<u32>& rgba) {
  std::vector<u8> out(18, 0);
  out[2] = 2;  // true colour
  out[12] = (u8)width, out[13] = (u8)(width >> 8);
  out[14] = (u8)height, out[15] = (u8)(height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, origin at the top left
  for (u32 c : rgba) {
    const u8 bgra[4] = {(u8)(c >> 16), (u8)(c >> 8), (u8)c, (u8)(c >> 24)};
    out.insert(out.end(), bgra, bgra + 4);
  }
  return out;
}

// The block font, its page as a TGA image.
void add_font(memory_device_t* dev) {
  font_writer_desc_t d = block_font_desc();
  d.pages = {"scene_0.tga"};
  const std::vector<u32> page = solid_glyph_page(d, 0x00FFFFFF);
  std::vector<u8> file;
  ASSERT_TRUE(font_writer_write(d, &file));
  memory_device_add(dev, "fonts/scene.fnt", file.data(), file.size());
  std::vector<u8> image = tga_image(d.scale_width, d.scale_height, page);
  memory_device_add(dev, "fonts/scene_0.tga", image.data(), image.size());
}

// The engine's sprite shader, packed from its source as the packer does.
void add_sprite_shader(memory_device_t* dev) {
  std::string source = read_host_file(std::string(ORRIN_ASSETS_DIR) + "/shaders/sprite.shader.src");
  ASSERT_FALSE(source.empty()) << "cannot read the sprite shader source under " << ORRIN_ASSETS_DIR;
  shader_writer_desc_t desc;
  std::string error;
  ASSERT_TRUE(shader_source_parse(source, "sprite", &desc, &error)) << error;
  std::vector<u8> file;
  ASSERT_TRUE(shader_writer_write(desc, &file));
  memory_device_add(dev, "shaders/sprite.shader", file.data(), file.size());
}

// ---- drawing --------------------------------------------------------------------------

enum : u32 { MAT_OPAQUE = 0, MAT_ALPHA = 1, MAT_SCISSORED = 2 };
const gfx_scissor_rect_t SCISSOR = {8, 28, 20, 36};
const u32 SCISSOR_INDEX = 1;

// A rectangle drawn with scissor rectangle SCISSOR_INDEX instead of the view's.
void exec_scissored_rect(render_batch_t* b, const void* payload) {
  render2d_flush(b);
  const u8 previous = b->pending.bindings.scissor;
  b->pending.bindings.scissor = SCISSOR_INDEX;
  render2d_exec_rect(b, payload);
  render2d_flush(b);
  b->pending.bindings.scissor = previous;
}

void rect(render_list_t* list, render_cmd_fn exec, u32 depth, u32 material, i32 x0, i32 y0, i32 x1, i32 y1,
          u32 colour, u16 texture = 0) {
  auto* c = (render_rect_cmd_t*)render_list_push(list, exec, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, material, texture, 0));
  ASSERT_NE(c, nullptr);
  *c = {x0, y0, x1, y1, 0, colour};
}

void text(render_list_t* list, const font_t* font, f32 x, f32 y, const char* s) {
  u32 length = (u32)strlen(s);
  auto* c = (render_text_cmd_t*)render_list_push(list, render2d_exec_text, render_text_cmd_size(length, false),
                                                 render_key_make(0, MAT_ALPHA, font->pages[0].texture, 0));
  ASSERT_NE(c, nullptr);
  memset(c, 0, __builtin_offsetof(render_text_cmd_t, text));
  c->font = font;
  c->x = x, c->y = y;
  c->scale_x = c->scale_y = 1;
  c->colour = WHITE;
  c->length = (u16)length;
  c->snap = 1;
  memcpy(c->text, s, length + 1);
}

// Four 8 x 8 quadrants: red, green / blue, white.
u16 quadrant_texture(u16 sampler) {
  gfx_blob_t* blob = gfx_blob_alloc(16 * 16 * 4);
  u32* px = (u32*)blob->data;
  for (u32 y = 0; y < 16; ++y) {
    for (u32 x = 0; x < 16; ++x) px[y * 16 + x] = y < 8 ? (x < 8 ? RED : GREEN) : (x < 8 ? BLUE : WHITE);
  }
  return gfx_create_texture(16, 16, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, sampler, blob);
}

render_list_t* s_list;

void frame_hook(render2d_t* r, u32) {
  const view_desc_t v = picture_view(SCENE_CLEAR);
  *gfx_scissor(SCISSOR_INDEX) = SCISSOR;
  render2d_set_view(r, &v, 0);
  render_list_sort(s_list);
  render2d_execute_list(r, s_list, 0);
}

// ---- expectations ---------------------------------------------------------------------

// [first, end) of the inked columns of rows [y0, y1) within columns [x0, x1), or {0, 0}.
std::pair<i32, i32> ink_span(const picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1) {
  i32 first = x1, end = x0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      if (inked(p, x, y)) first = std::min(first, x), end = std::max(end, x + 1);
    }
  }
  return first < end ? std::make_pair(first, end) : std::make_pair(0, 0);
}

// The rectangles the parts of the scene may draw into; every other pixel
// keeps the clear colour, so a part one pixel too large shows.
const picture_rect_t SCENE_PARTS[] = {
    {4, 4, 20, 20},   // the textured quad
    {24, 4, 48, 20},  // the opaque rectangle and the blended one over it
    {8, 28, 20, 36},  // the green rectangle's part inside the scissor rectangle
    {36, 24, 52, 40}, // the render target drawn back
    {4, 46, 18, 54},  // the text
};

void expect_clear_outside_the_parts(const picture_t& p, u32 clear) {
  u32 wrong = 0;
  for (i32 y = 0; y < SCENE_SIZE; ++y) {
    for (i32 x = 0; x < SCENE_SIZE; ++x) {
      bool inside = false;
      for (const picture_rect_t& r : SCENE_PARTS) inside |= x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
      if (inside || colors_near(p.at(x, y), clear, TOLERANCE, 3)) continue;
      if (++wrong <= 4) ADD_FAILURE() << "clear: pixel (" << x << ", " << y << ") is " << describe_color(p.at(x, y));
    }
  }
  EXPECT_EQ(wrong, 0u) << "pixels outside the scene's parts that are not the clear colour";
}

void expect_scene(const picture_t& p) {
  const u32 clear = SCENE_CLEAR;
  // Clear: the corners and every gap between the parts.
  expect_clear_outside_the_parts(p, clear);

  // The textured quad, one texel a pixel.
  expect_area_near(p, "texture", 4, 4, 12, 12, RED, TOLERANCE);
  expect_area_near(p, "texture", 12, 4, 20, 12, GREEN, TOLERANCE);
  expect_area_near(p, "texture", 4, 12, 12, 20, BLUE, TOLERANCE);
  expect_area_near(p, "texture", 12, 12, 20, 20, WHITE, TOLERANCE);

  // Alpha blend: white at alpha 128 over red, and over the clear colour.
  const f32 a = 128.0f / 255.0f;
  auto blend = [a](u32 src, u32 dst) {
    u32 out = 0xFF000000u;
    for (u32 shift = 0; shift < 24; shift += 8) {
      f32 v = (f32)(src >> shift & 255) * a + (f32)(dst >> shift & 255) * (1 - a);
      out |= (u32)(v + 0.5f) << shift;
    }
    return out;
  };
  expect_area_near(p, "opaque", 24, 4, 32, 20, RED, TOLERANCE);
  expect_area_near(p, "blend over red", 32, 4, 40, 20, blend(WHITE, RED), TOLERANCE);
  expect_area_near(p, "blend over clear", 40, 4, 48, 20, blend(WHITE, clear), TOLERANCE);

  // Scissor: only the part of the green rectangle inside the scissor rectangle
  // (the rest of the rectangle, from (4, 24) to (28, 40), is clear above).
  expect_area_near(p, "scissored", SCISSOR.left, SCISSOR.top, SCISSOR.right, SCISSOR.bottom, GREEN, TOLERANCE);

  // The render target drawn back upright.
  expect_area_near(p, "render target", 36, 24, 52, 32, BLUE, TOLERANCE);
  expect_area_near(p, "render target", 36, 32, 52, 40, YELLOW, TOLERANCE);

  // Text: "AiA" inks columns [4, 18) of rows [46, 54), each glyph its whole cell.
  const i32 top = 46;
  EXPECT_EQ(ink_span(p, 0, top, 32, top + BLOCK_GLYPH_HEIGHT), std::make_pair(4, 4 + 6 + 2 + 6));
  EXPECT_EQ(ink_span(p, 0, 42, 32, top), std::make_pair(0, 0)) << "ink above the line";
  EXPECT_EQ(ink_span(p, 0, top + BLOCK_GLYPH_HEIGHT, 32, 58), std::make_pair(0, 0)) << "ink below the line";
  expect_area_near(p, "text", 4, top, 18, top + BLOCK_GLYPH_HEIGHT, WHITE, TOLERANCE);
}

}  // namespace

void scene_test_run(const scene_backend_t* backend) {
  ASSERT_TRUE(fs_init());
  memory_device_t* dev = memory_device_create();
  add_sprite_shader(dev);
  add_font(dev);
  ASSERT_EQ(fs_mount(&dev->base, "scene", "/", FS_MOUNT_READ), 0);

  gfx_init(backend->backend_id);
  EXPECT_EQ(gfx_backend_id(), backend->backend_id);
  render2d_t* r = render2d_init();
  render_list_t* list = render_list_create(64, 8192, nullptr);
  font_loader_t loader = {};
  font_t* font = nullptr;
  [&] {
    ASSERT_NE(shader_load(&r->shaders, "sprite", "shaders/sprite.shader"), nullptr);
    render_state_t opaque = render_state_make(0, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    render_state_t scissored = opaque;
    scissored.scissor = 1;
    ASSERT_EQ(render_state_add(r, "opaque", &opaque), 0);
    ASSERT_EQ(render_state_add(r, "alpha", &alpha), 1);
    ASSERT_EQ(render_state_add(r, "scissored", &scissored), 2);
    ASSERT_NE(material_create(r, "scene_opaque", {"sprite", "opaque"}), nullptr);
    ASSERT_NE(material_create(r, "scene_alpha", {"sprite", "alpha"}), nullptr);
    ASSERT_NE(material_create(r, "scene_scissored", {"sprite", "scissored"}), nullptr);
    font = font_load(&loader, "fonts/scene.fnt");
    ASSERT_NE(font, nullptr);

    u16 texture = quadrant_texture(r->samplers[2]);  // point filtering, clamped
    ASSERT_NE(texture, GFX_NONE);
    rect(list, render2d_exec_rect, 0, MAT_OPAQUE, 4, 4, 20, 20, WHITE, texture);
    rect(list, render2d_exec_rect, 10, MAT_OPAQUE, 24, 4, 40, 20, RED);  // deeper: drawn first
    rect(list, render2d_exec_rect, 0, MAT_ALPHA, 32, 4, 48, 20, TRANSLUCENT_WHITE);
    rect(list, exec_scissored_rect, 0, MAT_SCISSORED, 4, 24, 28, 40, GREEN);

    render_pass_desc_t want = {16, 1024, 16, 16, 1};
    render_pass_t* pass = render_target_acquire(r, &want);
    ASSERT_NE(pass, nullptr);
    rect(pass->list, render2d_exec_rect, 0, MAT_OPAQUE, 0, 0, 16, 8, BLUE);
    rect(pass->list, render2d_exec_rect, 0, MAT_OPAQUE, 0, 8, 16, 16, YELLOW);
    rect(list, render2d_exec_rect, 0, MAT_OPAQUE, 36, 24, 52, 40, WHITE, gfx_framebuffer_texture(pass->framebuffer));

    text(list, font, 4, 46, "AiA");

    s_list = list;
    r->frame_hook = frame_hook;
    render2d_submit(r);
    picture_t p;
    backend->read_at_end_frame(0, 0, 0, SCENE_SIZE, SCENE_SIZE, (u8*)p.pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    expect_scene(p);
  }();
  if (font) font_free(font);
  render_list_destroy(list);
  gfx_shutdown();
  render2d_destroy(r);
  fs_shutdown();
  memory_device_destroy(dev);
}
