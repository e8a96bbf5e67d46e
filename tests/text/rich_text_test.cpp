// Rich text without a window: the tokens of markup and of cut UTF-8, line
// breaking where markup takes no width, and the executor's quads (glyph
// limit, colour tags, CR, alignment, transform) written into a batch over
// plain memory by commands pushed into a real render list.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "core/hash.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "text/rich_text.h"

namespace {

// Every printable ASCII glyph is a 4 x 6 block at (8, 8) of a 64 x 64 page,
// one below the line top, advancing 5; '?' sits at (16, 8) so the fallback
// can be told apart. The space advances 3 and draws nothing. The icon
// "btn" (U+E000) is 8 x 8 at (32, 8) advancing 10. The pair "ab" kerns by -2.
// Lines are 10 apart and the base is 2.
struct test_font_t {
  std::vector<glyph_t> glyphs = std::vector<glyph_t>(129);
  u32 glyph_keys[2] = {}, glyph_values[2] = {};
  u32 name_keys[2] = {}, name_values[2] = {};
  u32 kerning[2 + 2 * 2 + 1] = {2, 1};  // capacity, pairs, keys, values, amounts
  font_t font = {};

  test_font_t() {
    for (u32 c = 0; c < 128; ++c) glyphs[c].id = c;
    for (u32 c = 33; c < 127; ++c) glyphs[c] = {c, 8, 8, 4, 6, 0, 1, 5, 0};
    glyphs['?'] = {'?', 16, 8, 4, 6, 0, 1, 5, 0};
    glyphs[' '] = {' ', 0, 0, 0, 0, 0, 0, 3, 0};
    glyphs[127] = glyphs['?'];
    glyphs[127].id = 127;
    glyphs[128] = {0xE000, 32, 8, 8, 8, 0, 0, 10, 0};
    glyph_keys[hash_u32(0xE000, 0) & 1] = hash_u32(0xE000, 0);
    glyph_values[hash_u32(0xE000, 0) & 1] = 128;
    name_keys[hash_name("btn") & 1] = hash_name("btn");
    name_values[hash_name("btn") & 1] = 128;
    const u32 pair = (u32)'a' << 16 | 'b';
    kerning[2 + (pair & 1)] = pair;
    kerning[4 + (pair & 1)] = 0;
    kerning[6] = (u32)-2;
    font.glyphs = glyphs.data();
    font.glyph_count = 129;
    font.glyph_keys = glyph_keys, font.glyph_values = glyph_values, font.glyph_capacity = 2;
    font.name_keys = name_keys, font.name_values = name_values, font.name_capacity = 2;
    font.kerning = (font_kerning_t*)kerning;
    font.page_count = 1;
    font.pages[0] = {7, 64, 64};
    font.line_height = 10;
    font.base = 2;
  }
};

struct glyph_quad_t {
  f32 x, y;  // top-left corner
  u32 colour;
  bool operator==(const glyph_quad_t& o) const { return x == o.x && y == o.y && colour == o.colour; }
};
std::ostream& operator<<(std::ostream& os, const glyph_quad_t& q) {
  return os << "{" << q.x << ", " << q.y << ", " << std::hex << q.colour << std::dec << "}";
}
typedef std::vector<glyph_quad_t> glyph_quads_t;

const u32 WHITE = 0xFFFFFFFF, RED = 0xFF0000FF, GREEN = 0xFF00FF00;

class RichText : public testing::Test {
 protected:
  void SetUp() override {
    text_style_init(&style);
    style.font = &f.font;
    style.wrap = 0;
    list = render_list_create(16, 4096, nullptr);
  }
  void TearDown() override { render_list_destroy(list); }

  // Pushes `text` in the current style, runs the command and returns its quads.
  glyph_quads_t draw(const char* text) {
    style.text = text;
    render_list_clear(list);
    text_draw_push(list, 2, 0, &style);
    EXPECT_EQ(list->count, 1u);
    first = b.batch.vertex_count;
    text_draw_execute(&b.batch, list_payload(list, 0));
    glyph_quads_t quads;
    for (i32 v = first; v < b.batch.vertex_count; v += 4) {
      quads.push_back({b.vertices[v].x, b.vertices[v].y, b.vertices[v].colour});
    }
    return quads;
  }

  test_font_t f;
  cpu_batch_t b;
  text_style_t style;
  render_list_t* list = nullptr;
  i32 first = 0;
};

// The tokens of a text as short strings, up to and including the end, which
// must then stay put.
std::vector<std::string> tokens(const char* text) {
  std::vector<std::string> out;
  char s[80];
  for (i32 at = 0; out.size() < 32;) {
    text_token_t t;
    text_next_token(text, &at, &t);
    switch (t.kind) {
      case TEXT_TOKEN_CHAR: snprintf(s, sizeof s, "U+%X@%d", t.code_point, at); break;
      case TEXT_TOKEN_ICON: snprintf(s, sizeof s, "{%s}%u@%d", t.name, t.length, at); break;
      case TEXT_TOKEN_TAG: snprintf(s, sizeof s, "<%s>%u@%d", t.name, t.length, at); break;
      case TEXT_TOKEN_UNTERMINATED: snprintf(s, sizeof s, "cut%d@%d", t.end, at); break;
      default: snprintf(s, sizeof s, "end@%d", at); break;
    }
    out.push_back(s);
    if (t.kind == TEXT_TOKEN_END) {
      text_next_token(text, &at, &t);
      if (t.kind != TEXT_TOKEN_END || out.back() != "end@" + std::to_string(at)) out.push_back("moved past the end");
      break;
    }
  }
  return out;
}

}  // namespace

TEST(RichTextTokens, MarkupEscapesAndTheEndOfTheText) {
  struct row_t {
    const char* text;
    std::vector<std::string> want;
  };
  const std::string long_name(60, 'x');
  const std::string long_icon = "{" + long_name + "}";
  std::string cut_icon = "{";
  cut_icon += long_name.substr(0, 47) + "}47@62";
  const row_t rows[] = {
      {"{{<<", {"U+7B@2", "U+3C@4", "end@4"}},
      {"{}", {"{}0@2", "end@2"}},
      {"a{btn}b", {"U+61@1", "{btn}3@6", "U+62@7", "end@7"}},
      {"<color=ff0000>x</color>", {"<color=ff0000>12@14", "U+78@15", "</color>6@23", "end@23"}},
      {"ab{cd", {"U+61@1", "U+62@2", "cut5@5", "end@5"}},
      {"<x", {"cut2@2", "end@2"}},
      {"{", {"cut1@1", "end@1"}},
      {"", {"end@0"}},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", {"U+20AC@3", "U+1F600@7", "end@7"}},
      // An overlong zero ends the text where it starts.
      {"a\xC0\x80z", {"U+61@1", "end@1"}},
      {long_icon.c_str(), {cut_icon, "end@62"}},
  };
  for (const row_t& row : rows) EXPECT_EQ(tokens(row.text), row.want) << row.text;
  EXPECT_EQ(tokens(nullptr), (std::vector<std::string>{"end@0"}));
}

TEST(RichTextTokens, CutUtf8AtTheEndIsNeverReadPastTheZero) {
  // Bytes after the terminating zero that must never come out.
  const char texts[][8] = {"a\xE2\x82\0zz", "\xF0\0zzzz", "\xE2\0zzzz", "b\xC3\0zz"};
  const std::vector<std::string> want[] = {
      {"U+61@1", "U+82@3", "end@3"}, {"end@0"}, {"U+2@1", "end@1"}, {"U+62@1", "U+3@2", "end@2"}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(tokens(texts[i]), want[i]) << i;
}

TEST_F(RichText, WrapsAtSpacesWhereMarkupTakesNoWidth) {
  struct row_t {
    const char* text;
    i32 width;
    const char* want;
    i32 breaks;
  };
  const row_t rows[] = {
      {"aaa bbb", 20, "aaa\nbbb", 1},
      {"<color=ff0000>aaa</color> bbb", 20, "<color=ff0000>aaa</color>\nbbb", 1},
      {"aaa <color=ff0000>bbb</color>", 20, "aaa\n<color=ff0000>bbb</color>", 1},
      {"{btn} aa", 15, "{btn}\naa", 1},
      {"{btn}{btn} a", 20, "{btn}{btn}\na", 1},
      {"aaaaaaaa", 20, "aaaaaaaa", 0},           // one word wider than the line stays
      {"aaaaaaaa b", 20, "aaaaaaaa b", 0},       // and uses none of it up
      {"aa\nbb cc", 100, "aa\nbb cc", 1},        // a line break in the text counts
      {"a b c d e f", 13, "a b\nc d\ne f", 2},
      {"aa {bb cc", 20, "aa {bb cc", 0},         // an unterminated brace ends the widths
  };
  for (const row_t& row : rows) {
    char out[64];
    EXPECT_EQ(text_wrap_rich(&f.font, out, sizeof out, row.text, row.width), row.breaks) << row.text;
    EXPECT_STREQ(out, row.want);
    EXPECT_EQ(strlen(out), strlen(row.text));  // breaks replace spaces
  }
  // A full buffer keeps its terminating zero.
  char small[4] = {'x', 'x', 'x', 'x'};
  text_wrap_rich(&f.font, small, sizeof small, "aaa bbb", 20);
  EXPECT_STREQ(small, "aaa");
}

TEST_F(RichText, PushCopiesTheStyleAndTheText) {
  char text[] = "ab";
  style.text = text;
  style.color = RED;
  style.snap = 1;
  text_draw_push(list, 5, 40, &style);
  text[0] = 'z';  // the command keeps its own copy
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(list->data_used, (2u + 82) & ~7u);
  EXPECT_EQ(list->keys[0], render_key_make(40, 5, 7, 0));
  const auto* c = (const text_draw_cmd_t*)(list->data + RENDER_CMD_HEADER);
  EXPECT_EQ(*(const render_cmd_fn*)list->data, text_draw_execute);
  EXPECT_EQ(c->font, &f.font);
  EXPECT_EQ(c->color, RED);
  EXPECT_EQ(c->snap, 1);
  EXPECT_EQ(c->max_glyphs, 0xFFFFFFFFu);
  EXPECT_EQ(c->length, 2);
  EXPECT_STREQ(c->text, "ab");
}

TEST_F(RichText, DrawsGlyphsAndIconsButNeverMarkup) {
  // "<<" and "{{" draw one glyph each, at the base plus the glyph's offset.
  EXPECT_EQ(draw("<<x{{"), (glyph_quads_t{{0, 3, WHITE}, {5, 3, WHITE}, {10, 3, WHITE}}));
  // An icon, an unknown icon (the fallback '?'), kerning of "ab", and an
  // unknown tag that draws nothing.
  EXPECT_EQ(draw("{btn}{nope}<b>ab"), (glyph_quads_t{{0, 2, WHITE}, {10, 3, WHITE}, {15, 3, WHITE}, {18, 3, WHITE}}));
  EXPECT_EQ(b.vertices[first + 4].u, 16.0f / 64);  // the fallback samples '?'
  EXPECT_EQ(b.vertices[first + 3].u, (32.0f + 8) / 64);
  // An unterminated brace ends the text; CR neither draws nor moves the pen.
  EXPECT_EQ(draw("a\rb{cd"), (glyph_quads_t{{0, 3, WHITE}, {5, 3, WHITE}}));
  // Each quad is indexed from its own first vertex, and the counts grow together.
  EXPECT_EQ(std::vector<u16>(b.indices.begin() + b.batch.index_count - 6, b.indices.begin() + b.batch.index_count),
            (std::vector<u16>{(u16)(first + 4), (u16)(first + 5), (u16)(first + 6), (u16)(first + 5),
                              (u16)(first + 7), (u16)(first + 6)}));
  EXPECT_EQ(b.batch.index_count * 4, b.batch.vertex_count * 6);
  EXPECT_EQ(b.batch.pending.index_count, (u32)b.batch.index_count);
}

TEST_F(RichText, GlyphLimitCountsQuadsOnly) {
  style.max_glyphs = 3;
  EXPECT_EQ(draw("a b c d"), (glyph_quads_t{{0, 3, WHITE}, {8, 3, WHITE}, {16, 3, WHITE}}));
  style.max_glyphs = 1;
  EXPECT_EQ(draw("{btn}a"), (glyph_quads_t{{0, 2, WHITE}}));
  style.max_glyphs = 0;
  EXPECT_EQ(draw("a"), glyph_quads_t{});
}

TEST_F(RichText, ColourTagsNestAndCanBeTurnedOff) {
  struct row_t {
    const char* text;
    std::vector<u32> want;
  };
  const row_t rows[] = {
      {"<color=ff0000>ab</color>c", {RED, RED, WHITE}},
      {"<color=#FF0000>a</color>b", {RED, WHITE}},
      {"<color=ffff0000>a", {RED}},  // an opacity byte in front falls out of the low 24 bits
      {"<color=00ff00>a<color=ff0000>b</color>c</color>d", {GREEN, RED, GREEN, WHITE}},
      {"</color>a", {WHITE}},                         // nothing to pop
      {"<color=ff0000=1>a<colour=ff0000>b", {WHITE, WHITE}},  // two '=' or another tag: ignored
      {"<color>a</color=1>b", {WHITE, WHITE}},
  };
  for (const row_t& row : rows) {
    std::vector<u32> got;
    for (const glyph_quad_t& q : draw(row.text)) got.push_back(q.colour);
    EXPECT_EQ(got, row.want) << row.text;
  }
  style.color_tags = 0;
  EXPECT_EQ(draw("<color=ff0000>ab</color>c"), (glyph_quads_t{{0, 3, WHITE}, {3, 3, WHITE}, {8, 3, WHITE}}));
}

TEST_F(RichText, ColourStackKeepsSixteenAndStaysBalanced) {
  // The style's colour and 15 pushed fit; the 16th and 17th nested tags still
  // colour their text, and closing them falls back to the 15th colour.
  std::string text;
  for (u32 i = 1; i <= 17; ++i) {
    char tag[24];
    snprintf(tag, sizeof tag, "<color=%06x>a", i);
    text += tag;
  }
  for (u32 i = 0; i < 18; ++i) text += "</color>a";  // one more close than open
  std::vector<u32> got;
  for (const glyph_quad_t& q : draw(text.c_str())) got.push_back(q.colour);
  ASSERT_EQ(got.size(), 35u);
  auto tagged = [](u32 i) { return 0xFF000000u | i << 16; };  // blue = the value's low byte
  for (u32 i = 1; i <= 17; ++i) EXPECT_EQ(got[i - 1], tagged(i)) << i;
  EXPECT_EQ(got[17], tagged(15));  // closing the 17th
  EXPECT_EQ(got[18], tagged(15));  // closing the 16th
  EXPECT_EQ(got[19], tagged(14));  // closing the 15th
  EXPECT_EQ(got[32], tagged(1));
  EXPECT_EQ(got[33], WHITE);       // every tag closed
  EXPECT_EQ(got[34], WHITE);       // and one close too many is ignored
}

TEST_F(RichText, AlignsLinesAndTheGlyphExtent) {
  style.size = {20, 40};
  style.align_x = 1;
  EXPECT_EQ(draw("aa\na"), (glyph_quads_t{{5, 3, WHITE}, {10, 3, WHITE}, {7.5f, 13, WHITE}}));
  style.align_x = 2;
  EXPECT_EQ(draw("aa\na"), (glyph_quads_t{{10, 3, WHITE}, {15, 3, WHITE}, {15, 13, WHITE}}));
  style.align_x = 7;  // other values count as left
  EXPECT_EQ(draw("a"), (glyph_quads_t{{0, 3, WHITE}}));
  style.align_x = 0;
  // Centring uses the glyphs' extent, 1 to 17: 20 - 16 / 2 - 1 = 11 down.
  style.align_y = 1;
  EXPECT_EQ(draw("a\na"), (glyph_quads_t{{0, 12, WHITE}, {0, 22, WHITE}}));
  // Any other value: the box height less the pen's final y.
  style.align_y = 2;
  EXPECT_EQ(draw("a\na"), (glyph_quads_t{{0, 31, WHITE}, {0, 41, WHITE}}));
  style.align_y = 0;
  // Wrapping breaks at the box width; the line height may be the style's.
  style.wrap = 1;
  style.line_height = 7;
  EXPECT_EQ(draw("aaa bb"), (glyph_quads_t{{0, 3, WHITE}, {5, 3, WHITE}, {10, 3, WHITE}, {0, 10, WHITE}, {5, 10, WHITE}}));
}

TEST_F(RichText, PlacesThePivotOnThePositionAndTurnsAboutIt) {
  style.size = {20, 10};
  style.pivot = {0.5f, 0.5f};
  style.position = {100, 50};
  style.scale = {2, 3};
  // Origin (100 - 0.5 * 20 * 2, 50 - 0.5 * 10 * 3); the glyph's corner (0, 3) scaled.
  EXPECT_EQ(draw("a"), (glyph_quads_t{{80, 44, WHITE}}));
  EXPECT_EQ(b.vertices[first + 3].x, 80 + 4 * 2);
  EXPECT_EQ(b.vertices[first + 3].y, 35 + 9 * 3);
  // A negative scale moves the pivot offset but does not mirror the glyph.
  style.scale = {-2, 3};
  EXPECT_EQ(draw("a"), (glyph_quads_t{{120, 44, WHITE}}));
  EXPECT_GT(b.vertices[first + 1].x, b.vertices[first].x);
  // A quarter turn: (x, y) about the origin becomes (-y, x).
  style.scale = {1, 1};
  style.pivot = {0, 0};
  style.rotation = (f32)M_PI / 2;
  draw("a");
  EXPECT_NEAR(b.vertices[first + 3].x, 100 - 9, 1e-4);
  EXPECT_NEAR(b.vertices[first + 3].y, 50 + 4, 1e-4);
  style.rotation = 0;
  style.position = {10.75f, 20.5f};
  style.snap = 1;
  EXPECT_EQ(draw("a"), (glyph_quads_t{{10, 23, WHITE}}));
}
