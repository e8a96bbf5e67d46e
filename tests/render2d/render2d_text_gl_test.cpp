// Text drawn the way the game draws it: the engine's "sprite" shader packed
// from its source into an archive, a bitmap font packed beside it, both read
// back through the file system, and the text executor's quads rendered on
// Mesa's llvmpipe (SDL's offscreen driver) and read back pixel by pixel. The
// inked columns must span what the font's measurement and wrapping report.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "picture_fixture.h"
#include "render2d/render2d.h"
#include "text/font.h"

namespace {

const u16 MAT_ALPHA = 0;  // "sprite_alpha", the one material

// The text's ink: more than half red.
bool inked(const picture_t& p, i32 x, i32 y) { return (p.at(x, y) & 255) > 127; }

// The block font, its page transparent white, with one kerning pair: only the
// kerning test's text holds "A?". Its glyphs' ink fills their advance, so a
// line's ink spans exactly its measured width.
void write_font(const std::string& folder) {
  font_writer_desc_t d = block_font_desc();
  d.kerning = {{'A', '?', -2}};
  write_font_files(folder, "blocks", d, solid_glyph_page(d, 0x00FFFFFF));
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
  i32 first = PICTURE_SIZE, end = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = 0; x < PICTURE_SIZE; ++x) {
      if (inked(p, x, y)) first = std::min(first, x), end = std::max(end, x + 1);
    }
  }
  return first < end ? std::make_pair(first, end) : std::make_pair(0, 0);
}

// Every pixel is the text's white or the clear black, each channel within 8:
// blurred or misplaced sampling leaves greys.
void expect_two_tone(const picture_t& p) {
  picture_t want;
  for (i32 y = 0; y < PICTURE_SIZE; ++y) {
    for (i32 x = 0; x < PICTURE_SIZE; ++x) want.pixels[(size_t)y * PICTURE_SIZE + x] = inked(p, x, y) ? WHITE : BLACK;
  }
  expect_picture_near(p, want, 8);
}

}  // namespace

class Render2dTextGl : public PictureFixture {
 protected:
  void SetUp() override {
    // The asset folder as the game ships it: the real shader source and the font.
    ASSERT_NO_FATAL_FAILURE(open_assets());
    ASSERT_NO_FATAL_FAILURE(write_font(asset_dir("fonts")));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    ASSERT_NO_FATAL_FAILURE(add_materials({{"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA}},
                                          {{"sprite_alpha", {"sprite", "alpha"}}}));
    font_ = load_font("fonts/blocks.fnt");
    ASSERT_NE(font_, nullptr);
    list_ = render_list_create(64, 4096, nullptr);
  }

  void TearDown() override {
    if (list_) render_list_destroy(list_);
    PictureFixture::TearDown();
  }

  // A white, left-aligned, unscaled text command at (x, y).
  void text(f32 x, f32 y, const char* s, i32 wrap_width = 0) {
    u32 length = (u32)strlen(s);
    auto* c = (render_text_cmd_t*)render_list_push(list_, render2d_exec_text,
                                                   render_text_cmd_size(length, wrap_width > 0),
                                                   render_key_make(0, MAT_ALPHA, font_->pages[0].texture, 0));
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

  // Draws the list on the back buffer's top-left 64 x 64, cleared black, and reads the picture back.
  picture_t frame() { return draw_list(list_); }

  font_t* font_ = nullptr;
  render_list_t* list_ = nullptr;
};

TEST_F(Render2dTextGl, InkSpansTheMeasuredWidthOfALine) {
  const char* line = "Ai AA iA";
  const i32 width = font_measure_text(font_, line);
  ASSERT_EQ(width, 36);
  text(5, 7, line);
  picture_t p = frame();
  expect_two_tone(p);
  EXPECT_EQ(ink_span(p, 7, 7 + BLOCK_GLYPH_HEIGHT), std::make_pair(5, 5 + width));
  EXPECT_EQ(ink_span(p, 0, 7), std::make_pair(0, 0));
  EXPECT_EQ(ink_span(p, 7 + BLOCK_GLYPH_HEIGHT, PICTURE_SIZE), std::make_pair(0, 0));
  // Each glyph's ink fills its cell; the spaces stay dark.
  for (i32 y = 7; y < 7 + BLOCK_GLYPH_HEIGHT; ++y) {
    for (i32 x = 5; x < 5 + width; ++x) {
      bool space = (x >= 13 && x < 17) || (x >= 29 && x < 33);
      ASSERT_EQ(inked(p, x, y), !space) << "(" << x << ", " << y << ")";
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
  EXPECT_EQ(ink_span(p, 7, 7 + BLOCK_GLYPH_HEIGHT), std::make_pair(5, 5 + width));
}

TEST_F(Render2dTextGl, WrappedTextDrawsTheBreakersLines) {
  const char* source = "AAA AA AAAA i AA";
  const i32 wrap = 30;
  char wrapped[64];
  const i32 breaks = font_wrap_text(font_, wrapped, sizeof wrapped, source, wrap);
  std::vector<std::string> lines = split_lines(wrapped);
  ASSERT_EQ((i32)lines.size(), breaks + 1);
  ASSERT_GE(breaks, 2) << wrapped;
  ASSERT_LE((i32)lines.size() * BLOCK_LINE_HEIGHT, PICTURE_SIZE - 2);

  text(2, 2, source, wrap);
  picture_t p = frame();
  expect_two_tone(p);
  for (size_t k = 0; k < lines.size(); ++k) {
    const i32 top = 2 + (i32)k * BLOCK_LINE_HEIGHT, width = font_measure_text(font_, lines[k].c_str());
    EXPECT_LE(width, wrap) << "line " << k << " \"" << lines[k] << "\"";
    EXPECT_EQ(ink_span(p, top, top + BLOCK_GLYPH_HEIGHT), std::make_pair(2, 2 + width)) << "line " << k;
    EXPECT_EQ(ink_span(p, top + BLOCK_GLYPH_HEIGHT, top + BLOCK_LINE_HEIGHT), std::make_pair(0, 0))
        << "below line " << k;
  }
  EXPECT_EQ(ink_span(p, 2 + (i32)lines.size() * BLOCK_LINE_HEIGHT, PICTURE_SIZE), std::make_pair(0, 0));
}
