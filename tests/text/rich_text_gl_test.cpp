// Rich text drawn the way the game draws it: the placeholder locale sources,
// the engine's "sprite" shader source and a small test font packed into an
// archive and read back through the file system; the hint text with its icon
// and colour tag fetched in "en-us" and in "ja-jp", wrapped, pushed as a text
// command, rendered on Mesa's llvmpipe (SDL's offscreen driver) and compared
// pixel by pixel with the picture the layout must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opt/locale/locale.h"
#include "picture_fixture.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "text/rich_text.h"

namespace {

// The test font: every glyph is a solid block sampled from one white 7 x 7
// square of the page, so a glyph's ink is its rectangle in the vertex colour;
// the icon "button_a" (U+E000) is an 8 x 7 green block. Upper-case letters
// advance 6 (5 wide), 'M' 8 (7 wide), 'I' 2 (1 wide), the space 4; "TO" kerns
// by -1. The Japanese glyphs advance 8 (7 wide), the small ャ 6 (5 wide), and
// 。 is a 3 x 3 block at the bottom of its cell. Lines are 10 apart and the
// base is 1. The font has no glyphs for the markup's characters (lower-case
// letters, digits, '<', '=', '/', '>'): the Japanese breaker, which knows only
// "{name}" markup, measures the colour tags as nothing.
const u32 BUTTON_A = 0xE000;

void write_font(const std::string& folder) {
  font_writer_desc_t d;
  d.line_height = 10;
  d.base = 1;
  d.scale_width = 32, d.scale_height = 16;
  d.pages = {"rich_0.png"};
  for (char c : std::string("PRESTOJUHG?")) d.glyphs.push_back({(u32)c, 1, 1, 5, 7, 0, 0, 6, 0});
  d.glyphs.push_back({'M', 1, 1, 7, 7, 0, 0, 8, 0});
  d.glyphs.push_back({'I', 1, 1, 1, 7, 0, 0, 2, 0});
  d.glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 4, 0});
  // を 押 し て ジ ン プ す る
  for (u32 c : {0x3092u, 0x62BCu, 0x3057u, 0x3066u, 0x30B8u, 0x30F3u, 0x30D7u, 0x3059u, 0x308Bu}) {
    d.glyphs.push_back({c, 1, 1, 7, 7, 0, 0, 8, 0});
  }
  d.glyphs.push_back({0x30E3, 1, 1, 5, 7, 0, 0, 6, 0});  // ャ
  d.glyphs.push_back({0x3002, 1, 1, 3, 3, 0, 4, 8, 0});  // 。
  d.glyphs.push_back({BUTTON_A, 10, 1, 8, 7, 0, 0, 10, 0});
  d.names = {{"button_a", BUTTON_A}};
  d.kerning = {{'T', 'O', -1}};
  std::vector<u32> page(32 * 16, 0x00FFFFFF);
  for (u32 y = 1; y < 8; ++y) {
    for (u32 x = 1; x < 8; ++x) page[y * 32 + x] = WHITE;
    for (u32 x = 10; x < 18; ++x) page[y * 32 + x] = GREEN;
  }
  write_font_files(folder, "rich", d, page);
}

// A glyph's ink: x, y, width, height, colour.
struct ink_t {
  i32 x, y, w, h;
  u32 colour;
};

// The inks on the clear black.
picture_t expected_picture(const std::vector<ink_t>& inks) {
  picture_t p;
  p.pixels.assign(p.pixels.size(), BLACK);
  for (const ink_t& k : inks) {
    for (i32 y = k.y; y < k.y + k.h; ++y) {
      for (i32 x = k.x; x < k.x + k.w; ++x) p.pixels[(size_t)y * PICTURE_SIZE + x] = k.colour;
    }
  }
  return p;
}

const u16 MAT_ALPHA = 0;  // "sprite_alpha", the one material

}  // namespace

class RichTextGl : public PictureFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_assets());
    ASSERT_NO_FATAL_FAILURE(copy_engine_asset("strings"));
    ASSERT_NO_FATAL_FAILURE(write_font(asset_dir("fonts")));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    locale_desc_t desc = {"strings/locale.strings"};
    locale_init(&desc);
    ASSERT_NE(s_locale->data, nullptr);

    ASSERT_NO_FATAL_FAILURE(start_renderer());
    ASSERT_NO_FATAL_FAILURE(add_materials({{"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA}},
                                          {{"sprite_alpha", {"sprite", "alpha"}}}));
    font_ = load_font("fonts/rich.fnt");
    ASSERT_NE(font_, nullptr);
    // The hints name actions; the game makes each an alias of the glyph of the device in use.
    font_add_glyph_alias(font_, "game_jump", "button_a");
    list_ = render_list_create(64, 4096, nullptr);
  }

  void TearDown() override {
    if (list_) render_list_destroy(list_);
    locale_shutdown();
    s_font_wrap_text = font_wrap_text;
    PictureFixture::TearDown();
  }

  // Draws the list on the back buffer's top-left 64 x 64, cleared black, and reads the picture back.
  picture_t frame() { return draw_list(list_); }

  // The style of both pictures: the box's top-left corner at (2, 2), snapped.
  text_style_t style(const char* text, f32 box_width) {
    text_style_t s;
    text_style_init(&s);
    s.text = text;
    s.font = font_;
    s.position = {2, 2};
    s.size = {box_width, 40};
    s.snap = 1;
    return s;
  }

  font_t* font_ = nullptr;
  render_list_t* list_ = nullptr;
};

TEST_F(RichTextGl, EnglishHintWrapsAtSpacesWithItsIconAndColour) {
  locale_set_language("en-us");
  const char* hint = locale_get("str_hint_jump");
  ASSERT_STREQ(hint, "PRESS {game_jump} TO <color=ff0000>JUMP</color> HIGH");
  // The executor breaks at spaces to the box width: "PRESS {game_jump}",
  // "TO JUMP" and "HIGH". Line tops are 2 + base 1 + 10 per line.
  text_style_t s = style(hint, 48);
  text_draw_push(list_, MAT_ALPHA, 0, &s);
  const picture_t got = frame();
  const std::vector<ink_t> inks = {
      {2, 3, 5, 7, WHITE},  {8, 3, 5, 7, WHITE},   {14, 3, 5, 7, WHITE}, {20, 3, 5, 7, WHITE},  // PRES
      {26, 3, 5, 7, WHITE}, {36, 3, 8, 7, GREEN},                                             // S, the icon
      {2, 13, 5, 7, WHITE}, {7, 13, 5, 7, WHITE},                                             // T, O kerned by -1
      {17, 13, 5, 7, RED},  {23, 13, 5, 7, RED},   {29, 13, 7, 7, RED},  {37, 13, 5, 7, RED},    // JUMP
      {2, 23, 5, 7, WHITE}, {8, 23, 1, 7, WHITE},  {10, 23, 5, 7, WHITE}, {16, 23, 5, 7, WHITE},  // HIGH
  };
  expect_picture_near(got, expected_picture(inks), 8);
}

TEST_F(RichTextGl, JapaneseHintBreaksThroughTheJapaneseBreaker) {
  locale_set_language("ja-jp");
  ASSERT_EQ(s_font_wrap_text, font_wrap_text_ja_jp);
  const char* hint = locale_get("str_hint_jump");
  ASSERT_STREQ(hint, "{game_jump}を押して<color=ff0000>ジャンプ</color>する。");
  // Without spaces the rich text's own breaking leaves one line...
  char wrapped[256];
  EXPECT_EQ(text_wrap_rich(font_, wrapped, sizeof wrapped, hint, 50), 0);
  // ...so the text is broken by the language's breaker first: ャ may not
  // start a line and 。 may not either, so ジャ and る。 move down whole.
  ASSERT_EQ(s_font_wrap_text(font_, wrapped, sizeof wrapped, hint, 50), 2);
  ASSERT_STREQ(wrapped, "{game_jump}を押して<color=ff0000>\nジャンプ</color>す\nる。");
  // Right-aligned in the 50-wide box: the lines end at 42, 38 and 16.
  text_style_t s = style(wrapped, 50);
  s.wrap = 0;
  s.align_x = 2;
  text_draw_push(list_, MAT_ALPHA, 0, &s);
  const picture_t got = frame();
  const std::vector<ink_t> inks = {
      {10, 3, 8, 7, GREEN},  {20, 3, 7, 7, WHITE},  {28, 3, 7, 7, WHITE},                       // icon, を, 押
      {36, 3, 7, 7, WHITE},  {44, 3, 7, 7, WHITE},                                              // し, て
      {14, 13, 7, 7, RED},   {22, 13, 5, 7, RED},   {28, 13, 7, 7, RED},  {36, 13, 7, 7, RED},  // ジャンプ
      {44, 13, 7, 7, WHITE},                                                                    // す
      {36, 23, 7, 7, WHITE}, {44, 27, 3, 3, WHITE},                                             // る。
  };
  expect_picture_near(got, expected_picture(inks), 8);
}
