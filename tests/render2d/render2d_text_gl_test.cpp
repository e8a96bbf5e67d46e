// Text drawn the way the game draws it: the engine's "sprite" shader packed
// from its source into an archive, a bitmap font packed beside it, both read
// back through the file system, and the text executor's quads rendered on
// Mesa's llvmpipe (SDL's offscreen driver) and read back pixel by pixel. The
// inked columns must span what the font's measurement and wrapping report.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/font_writer.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "packer/packer.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "temp_dir.h"
#include "text/font.h"
#include "gl_test_window.h"

namespace {

const i32 SIZE = 64;  // the pictures are the top-left 64 x 64 of the back buffer
const u32 WHITE = color_rgba(255, 255, 255, 255), BLACK = color_rgba(0, 0, 0, 255);

struct picture_t {
  std::vector<u32> pixels = std::vector<u32>(SIZE * SIZE);
  u32 at(i32 x, i32 y) const { return pixels[(size_t)y * SIZE + x]; }
  bool inked(i32 x, i32 y) const { return (at(x, y) & 255) > 127; }
};

// The placeholder font: solid blocks, so a glyph's ink fills its advance and a
// line's ink spans exactly its measured width. 'A' is 6 wide, 'i' 2, the space
// 4 and blank ('?' is there for the fallback glyph). Glyphs sit one pixel apart
// on a 32 x 16 page (the executor samples a one-texel border around each).
const i32 LINE_HEIGHT = 10, GLYPH_HEIGHT = 8;

void write_font(const std::string& folder) {
  font_writer_desc_t d;
  d.line_height = LINE_HEIGHT;
  d.base = 0;
  d.scale_width = 32, d.scale_height = 16;
  d.pages = {"blocks_0.png"};
  d.glyphs = {{'A', 1, 1, 6, GLYPH_HEIGHT, 0, 0, 6, 0},
              {'i', 9, 1, 2, GLYPH_HEIGHT, 0, 0, 2, 0},
              {'?', 13, 1, 6, GLYPH_HEIGHT, 0, 0, 6, 0},
              {' ', 0, 0, 0, 0, 0, 0, 4, 0}};
  d.kerning = {{'A', '?', -2}};  // only the kerning test's text holds this pair
  std::vector<u32> page(32 * 16, 0x00FFFFFF);
  for (const font_writer_glyph_t& g : d.glyphs) {
    for (u32 y = g.y; y < (u32)g.y + g.height; ++y) {
      for (u32 x = g.x; x < (u32)g.x + g.width; ++x) page[y * 32 + x] = 0xFFFFFFFF;
    }
  }
  std::vector<u8> file;
  ASSERT_TRUE(font_writer_write(d, &file));
  ASSERT_TRUE(file_out_write((folder + "/blocks.fnt").c_str(), file));
  ASSERT_TRUE(font_writer_page_png((folder + "/blocks_0.png").c_str(), 32, 16, page));
}

// The lines of a text broken at LF.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// [first, last + 1) of the inked columns of rows [y0, y1), or {0, 0} when none.
std::pair<i32, i32> ink_span(const picture_t& p, i32 y0, i32 y1) {
  i32 first = SIZE, end = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = 0; x < SIZE; ++x) {
      if (p.inked(x, y)) first = std::min(first, x), end = std::max(end, x + 1);
    }
  }
  return first < end ? std::make_pair(first, end) : std::make_pair(0, 0);
}

// Every pixel is the text's white or the clear black, each channel within 8:
// blurred or misplaced sampling leaves greys.
void expect_two_tone(const picture_t& p) {
  i32 wrong = 0;
  for (i32 y = 0; y < SIZE; ++y) {
    for (i32 x = 0; x < SIZE; ++x) {
      u32 c = p.at(x, y), want = p.inked(x, y) ? WHITE : BLACK;
      bool near = true;
      for (u32 shift = 0; shift < 32; shift += 8) {
        near = near && abs((i32)(c >> shift & 255) - (i32)(want >> shift & 255)) <= 8;
      }
      if (!near && wrong++ == 0) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << c;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

class Render2dTextGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    // The asset folder as the game ships it: the real shader source and the font.
    ASSERT_TRUE(fs_make_dirs(temp_.path("in/shaders").c_str()));
    ASSERT_TRUE(fs_make_dirs(temp_.path("in/fonts").c_str()));
    std::string source = host_file_text(std::string(ORRIN_ASSETS_DIR) + "/shaders/sprite.shader.src");
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(file_out_write(temp_.path("in/shaders/sprite.shader.src").c_str(), source.data(), source.size()));
    write_font(temp_.path("in/fonts"));
    ASSERT_EQ(packer_pack(temp_.path("in").c_str(), temp_.path("assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);

    ASSERT_TRUE(fs_init());
    folder_ = fs_mount_directory(temp_.root.c_str(), nullptr);
    archive_ = fs_mount_archive(folder_, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(fs_mount(archive_, "assets", "/", FS_MOUNT_READ), 0);

    gfx_init(GFX_BACKEND_OPENGL);
    r_ = render2d_init();
    ASSERT_NE(shader_load(&r_->shaders, "sprite", "shaders/sprite.shader"), nullptr);
    render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(render_state_add(r_, "alpha", &alpha), 0);
    material_t* m = material_create(r_, "sprite_alpha", {"sprite", "alpha"});
    ASSERT_NE(m, nullptr);
    material_ = m->index;
    font_loader_t loader = {};
    font_ = font_load(&loader, "fonts/blocks.fnt");
    ASSERT_NE(font_, nullptr);
    list_ = render_list_create(64, 4096, nullptr);
  }

  void TearDown() override {
    if (list_) render_list_destroy(list_);
    if (font_) font_free(font_);
    if (r_) {
      gfx_shutdown();
      render2d_destroy(r_);
    }
    if (archive_) archive_->ops->destroy(archive_);
    if (folder_) folder_->ops->destroy(folder_);
    fs_shutdown();
  }

  // A white, left-aligned, unscaled text command at (x, y).
  void text(f32 x, f32 y, const char* s, i32 wrap_width = 0) {
    u32 length = (u32)strlen(s);
    auto* c = (render_text_cmd_t*)render_list_push(list_, render2d_exec_text,
                                                   render_text_cmd_size(length, wrap_width > 0),
                                                   render_key_make(0, material_, font_->pages[0].texture, 0));
    ASSERT_NE(c, nullptr);
    memset(c, 0, __builtin_offsetof(render_text_cmd_t, text));
    c->font = font_;
    c->x = x, c->y = y;
    c->scale_x = c->scale_y = 1;
    c->colour = WHITE;
    c->length = (u16)length;
    c->wrap_width = wrap_width;
    c->snap = 1;
    memcpy(c->text, s, length + 1);
  }

  // Draws the list through a camera on the back buffer's top-left 64 x 64,
  // cleared black, and reads the picture back.
  picture_t frame() {
    r_->frame_hook = [](render2d_t* r, u32) {
      camera2d_t cam = {};
      cam.x = SIZE / 2, cam.y = SIZE / 2, cam.width = SIZE, cam.height = SIZE, cam.zoom = 1;
      camera2d_compute(&cam);
      view_desc_t v;
      view_from_camera(&v, &cam, 0);
      v.clear_flags = GFX_CLEAR_COLOR;
      v.clear_colour = BLACK;
      render2d_set_view(r, &v, 0);
      render_list_sort(s_list);
      render2d_execute_list(r, s_list, 0);
    };
    s_list = list_;
    render2d_submit(r_);
    picture_t p;
    gl_backend_read_at_end_frame(0, 0, 0, SIZE, SIZE, (u8*)p.pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    render_list_clear(list_);
    return p;
  }

  static render_list_t* s_list;
  temp_dir_t temp_;
  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  render2d_t* r_ = nullptr;
  u32 material_ = 0;
  font_t* font_ = nullptr;
  render_list_t* list_ = nullptr;
};

render_list_t* Render2dTextGl::s_list = nullptr;

TEST_F(Render2dTextGl, InkSpansTheMeasuredWidthOfALine) {
  const char* line = "Ai AA iA";
  const i32 width = font_measure_text(font_, line);
  ASSERT_EQ(width, 36);
  text(5, 7, line);
  picture_t p = frame();
  expect_two_tone(p);
  EXPECT_EQ(ink_span(p, 7, 7 + GLYPH_HEIGHT), std::make_pair(5, 5 + width));
  EXPECT_EQ(ink_span(p, 0, 7), std::make_pair(0, 0));
  EXPECT_EQ(ink_span(p, 7 + GLYPH_HEIGHT, SIZE), std::make_pair(0, 0));
  // Each glyph's ink fills its cell; the spaces stay dark.
  for (i32 y = 7; y < 7 + GLYPH_HEIGHT; ++y) {
    for (i32 x = 5; x < 5 + width; ++x) {
      bool space = (x >= 13 && x < 17) || (x >= 29 && x < 33);
      ASSERT_EQ(p.inked(x, y), !space) << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(Render2dTextGl, KerningMovesGlyphsAsMeasuringCountsIt) {
  const char* line = "A?A";
  const i32 width = font_measure_text(font_, line);
  ASSERT_EQ(width, 6 + 6 - 2 + 6);
  text(5, 7, line);
  picture_t p = frame();
  expect_two_tone(p);
  EXPECT_EQ(ink_span(p, 7, 7 + GLYPH_HEIGHT), std::make_pair(5, 5 + width));
}

TEST_F(Render2dTextGl, WrappedTextDrawsTheBreakersLines) {
  const char* source = "AAA AA AAAA i AA";
  const i32 wrap = 30;
  char wrapped[64];
  const i32 breaks = font_wrap_text(font_, wrapped, sizeof wrapped, source, wrap);
  std::vector<std::string> lines = split_lines(wrapped);
  ASSERT_EQ((i32)lines.size(), breaks + 1);
  ASSERT_GE(breaks, 2) << wrapped;
  ASSERT_LE((i32)lines.size() * LINE_HEIGHT, SIZE - 2);

  text(2, 2, source, wrap);
  picture_t p = frame();
  expect_two_tone(p);
  for (size_t k = 0; k < lines.size(); ++k) {
    const i32 top = 2 + (i32)k * LINE_HEIGHT, width = font_measure_text(font_, lines[k].c_str());
    EXPECT_LE(width, wrap) << "line " << k << " \"" << lines[k] << "\"";
    EXPECT_EQ(ink_span(p, top, top + GLYPH_HEIGHT), std::make_pair(2, 2 + width)) << "line " << k;
    EXPECT_EQ(ink_span(p, top + GLYPH_HEIGHT, top + LINE_HEIGHT), std::make_pair(0, 0)) << "below line " << k;
  }
  EXPECT_EQ(ink_span(p, 2 + (i32)lines.size() * LINE_HEIGHT, SIZE), std::make_pair(0, 0));
}
