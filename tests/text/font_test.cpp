// Bitmap fonts: loading (and refusing) font files with real page images in a
// temporary folder, glyph and name lookups, text walking, measuring and the
// line breakers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/font_writer.h"
#include "asset_writers/psf_font_source.h"
#include "packer/packer.h"
#include "core/hash.h"
#include "core/thread.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_recording_backend.h"
#include "temp_dir.h"
#include "text/font.h"

namespace {

typedef std::vector<u8> bytes_t;

// Printable ASCII with advance 8 (the space and '?' included), a few glyphs of
// code points 128 and up, and one named icon.
font_writer_desc_t test_font_desc() {
  font_writer_desc_t d;
  d.line_height = 10;
  d.base = 8;
  d.scale_width = d.scale_height = 4;
  d.pages = {"t_0.pnm"};
  for (u32 c = 32; c < 127; ++c) d.glyphs.push_back({c, (u16)c, 1, 6, 8, 0, 1, 8, 0});
  d.glyphs.push_back({0xE9, 5, 5, 6, 8, 0, 0, 7, 0});      // é
  d.glyphs.push_back({0x3001, 9, 9, 8, 8, 0, 0, 8, 0});    // 、
  d.glyphs.push_back({0xE000, 1, 2, 8, 8, 0, 0, 12, 0});   // an icon
  d.names.push_back({"button_a", 0xE000});
  d.names.push_back({"letter_a", 'a'});  // below 128: ignored
  d.kerning.push_back({'A', 'V', -2});
  return d;
}

// How many lines of `log` hold `text`.
static u32 log_lines_with(const std::string& log, const std::string& text) {
  u32 n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

class Font : public testing::Test {
 protected:
  void SetUp() override {
    gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    ASSERT_TRUE(fs_init());
    ASSERT_TRUE(fs_make_dirs(temp_.path("fonts").c_str()));
    ASSERT_EQ(fs_mount(fs_mount_directory(temp_.root.c_str(), nullptr), "root", "/", FS_MOUNT_READ), 0);
    // A 4 x 2 page image.
    std::string pnm = "P6\n4 2\n255\n" + std::string(4 * 2 * 3, '\x7f');
    for (const char* page : {"t_0.pnm", "t_1.pnm", "t_2.pnm", "t_3.pnm", "t_4.pnm"}) {
      ASSERT_TRUE(file_out_write(temp_.path(std::string("fonts/") + page).c_str(), pnm.data(), pnm.size()));
    }
  }
  void TearDown() override {
    font_free(font_);
    fs_shutdown();
    if (s_gfx) gfx_shutdown();
  }

  font_t* load_bytes(const bytes_t& file) {
    EXPECT_TRUE(file_out_write(temp_.path("fonts/t.fnt").c_str(), file));
    font_loader_t loader = {};
    return font_load(&loader, "fonts/t.fnt");
  }
  font_t* load(const font_writer_desc_t& d) {
    bytes_t file;
    EXPECT_TRUE(font_writer_write(d, &file));
    return load_bytes(file);
  }

  temp_dir_t temp_;
  font_t* font_ = nullptr;
};

TEST_F(Font, LoadsGlyphsPagesAndNames) {
  font_ = load(test_font_desc());
  ASSERT_NE(font_, nullptr);
  EXPECT_EQ(font_->line_height, 10);
  EXPECT_EQ(font_->base, 8);
  EXPECT_EQ(font_->glyph_margin, 0);
  EXPECT_EQ(font_->glyph_count, 128u + 3u);
  EXPECT_EQ(font_->glyph_capacity, 256u);  // 98 records, twice that rounded up
  EXPECT_EQ(font_->name_capacity, 4u);
  ASSERT_EQ(font_->page_count, 1);
  EXPECT_EQ(font_->pages[0].width, 4u);
  EXPECT_EQ(font_->pages[0].height, 2u);

  const glyph_t* a = font_find_glyph(font_, 'a');
  EXPECT_EQ(a->id, (u32)'a');
  EXPECT_EQ(a->x, 'a');
  EXPECT_EQ(a->yoffset, 1);
  const glyph_t* e = font_find_glyph(font_, 0xE9);
  EXPECT_EQ(e->id, 0xE9u);
  EXPECT_EQ(e->xadvance, 7);
  // A code point below 128 the font lacks is its empty direct slot, not the fallback.
  EXPECT_EQ(font_find_glyph(font_, 7)->id, 7u);
  EXPECT_EQ(font_find_glyph(font_, 7)->xadvance, 0);
  // Unknown code points above 127 and unknown names give slot 127: '?' with id 127.
  const glyph_t* fallback = font_find_glyph(font_, 0x4E00);
  EXPECT_EQ(fallback, &font_->glyphs[127]);
  EXPECT_EQ(fallback->id, 127u);
  EXPECT_EQ(fallback->x, '?');
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("button_a"))->id, 0xE000u);
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("letter_a"))->id, 127u);
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("nothing"))->id, 127u);
}

TEST_F(Font, FreeDestroysThePages) {
  font_writer_desc_t d = test_font_desc();
  d.pages = {"t_0.pnm", "t_1.pnm", "t_2.pnm", "t_3.pnm", "t_4.pnm"};  // the fifth is ignored
  font_ = load(d);
  ASSERT_NE(font_, nullptr);
  EXPECT_EQ(font_->page_count, 4);
  u16 first = font_->pages[0].texture;
  font_free(font_);
  font_ = nullptr;
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_DESTROY_TEXTURE), 4u);
  EXPECT_EQ(gfx_recording_find(GFX_SLOT_DESTROY_TEXTURE, 0)->handle, first);
}

TEST_F(Font, FallbackWithoutQuestionMarkAndFontWithoutChars) {
  font_writer_desc_t d = test_font_desc();
  d.glyphs.clear();
  d.names.clear();
  font_ = load(d);
  ASSERT_NE(font_, nullptr);
  const glyph_t* g = font_find_glyph(font_, 0xE9);
  EXPECT_EQ(g->id, 127u);
  EXPECT_EQ(g->width, 0);
  EXPECT_EQ(g->xadvance, 0);
  EXPECT_EQ(font_measure_text(font_, "abc"), 0);
}

TEST_F(Font, AliasesResolveAndReplace) {
  font_writer_desc_t d = test_font_desc();
  d.glyphs.push_back({0xE001, 0, 0, 8, 8, 0, 0, 9, 0});
  d.names.push_back({"button_b", 0xE001});
  font_ = load(d);
  ASSERT_NE(font_, nullptr);
  font_add_glyph_alias(font_, "confirm", "button_a");
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("confirm"))->id, 0xE000u);
  font_add_glyph_alias(font_, "confirm", "button_b");
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("confirm"))->id, 0xE001u);
  font_add_glyph_alias(font_, "again", "confirm");  // aliases are not followed
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name("again"))->id, 127u);
  EXPECT_EQ(font_measure_text(font_, "{confirm}"), 9);
}

TEST_F(Font, WalksTextWithEscapesAndUtf8) {
  font_writer_desc_t d = test_font_desc();
  d.glyphs.push_back({0xE002, 0, 0, 8, 8, 0, 0, 5, 0});
  d.names.push_back({"", 0xE002});  // the empty name, for "{}"
  font_ = load(d);
  ASSERT_NE(font_, nullptr);
  struct walk_case_t {
    const char* text;
    std::vector<u32> ids;  // glyph ids until null
    i32 end;               // the position at the end
  };
  const walk_case_t cases[] = {
      {"a{{b", {'a', '{', 'b'}, 4},
      {"{button_a}x", {0xE000, 'x'}, 11},
      {"{zz}", {'{', 'z', 'z', '}'}, 4},  // unknown names come out literally
      {"ab{cd", {'a', 'b'}, 5},           // an open brace ends the text
      {"a{", {'a'}, 2},
      {"{}", {0xE002}, 2},
      {"\xC3\xA9\xE3\x80\x81", {0xE9, 0x3001}, 5},
      {"\x85", {5}, 1},        // a stray continuation byte gives its low bits
      {"\xE3\x80", {127}, 2},  // a cut sequence stops at the terminator (code point 0xC0)
  };
  for (const walk_case_t& c : cases) {
    std::vector<u32> ids;
    i32 at = 0;
    while (const glyph_t* g = font_next_char(font_, c.text, &at)) ids.push_back(g->id);
    EXPECT_EQ(ids, c.ids) << c.text;
    EXPECT_EQ(at, c.end) << c.text;
  }
  i32 at = 0;
  EXPECT_EQ(font_next_char(font_, nullptr, &at), nullptr);
}

TEST_F(Font, MeasuresWithKerning) {
  font_writer_desc_t d = test_font_desc();
  d.kerning.push_back({0, 'A', 3});  // the first glyph kerns against id 0
  font_ = load(d);
  ASSERT_NE(font_, nullptr);
  EXPECT_EQ(font_measure_text(font_, ""), 0);
  EXPECT_EQ(font_measure_text(font_, nullptr), 0);
  EXPECT_EQ(font_measure_text(font_, "VA"), 16);
  EXPECT_EQ(font_measure_text(font_, "AV"), 8 + 3 + 8 - 2);
  EXPECT_EQ(font_measure_text(font_, "a\nb"), 16);  // a line break is an ordinary (empty) glyph here
  EXPECT_EQ(font_measure_text(font_, "{button_a}\xC3\xA9"), 12 + 7);
}

TEST_F(Font, LaterBlockOfATypeReplacesTheEarlier) {
  bytes_t file;
  ASSERT_TRUE(font_writer_write(test_font_desc(), &file));
  bytes_t common = {20, 0, 16, 0};
  font_writer_block(&file, 2, common);
  font_ = load_bytes(file);
  ASSERT_NE(font_, nullptr);
  EXPECT_EQ(font_->line_height, 20);
  EXPECT_EQ(font_->base, 16);
}

TEST_F(Font, RefusesMalformedFiles) {
  bytes_t good;
  ASSERT_TRUE(font_writer_write(test_font_desc(), &good));
  auto without_block = [](u8 type) {
    font_writer_desc_t d = test_font_desc();
    bytes_t out = {'B', 'M', 'F', 3};
    bytes_t all;
    font_writer_write(d, &all);
    for (size_t at = 4; at + 5 <= all.size();) {
      u32 size = all[at + 1] | all[at + 2] << 8 | all[at + 3] << 16 | (u32)all[at + 4] << 24;
      if (all[at] != type) out.insert(out.end(), all.begin() + (long)at, all.begin() + (long)(at + 5 + size));
      at += 5 + size;
    }
    return out;
  };
  struct bad_t {
    const char* what;
    bytes_t file;
  };
  std::vector<bad_t> bad = {
      {"too short", {'B', 'M', 'F'}},
      {"wrong signature", bytes_t(good.begin(), good.end())},
      {"version 2", bytes_t(good.begin(), good.end())},
      {"no info", without_block(1)},
      {"no common", without_block(2)},
      {"no pages", without_block(3)},
      {"no chars", without_block(4)},
      {"block past the end", bytes_t(good.begin(), good.end() - 1)},
  };
  bad[1].file[0] = 'X';
  bad[2].file[3] = 2;
  bytes_t negative = good;
  font_writer_block(&negative, 5, {});
  negative[negative.size() - 1] = 0x80;  // byte count -2^31 + ...
  bad.push_back({"negative block size", negative});
  font_writer_desc_t unterminated = test_font_desc();
  bytes_t pages_cut;
  font_writer_write(unterminated, &pages_cut);
  bytes_t name_open = {'B', 'M', 'F', 3};
  font_writer_block(&name_open, 1, {0});
  font_writer_block(&name_open, 2, {10, 0, 8, 0});
  font_writer_block(&name_open, 3, {'t', '_', '0', '.', 'p', 'n', 'm'});  // no terminator
  font_writer_block(&name_open, 4, {});
  bad.push_back({"page name without its zero", name_open});
  font_writer_desc_t far_page = test_font_desc();
  far_page.glyphs.push_back({0xE100, 0, 0, 1, 1, 0, 0, 1, 4});
  bytes_t far;
  font_writer_write(far_page, &far);
  bad.push_back({"glyph on page 4", far});
  font_writer_desc_t missing_page = test_font_desc();
  missing_page.pages = {"t_0.pnm", "nowhere.png"};
  bytes_t missing;
  font_writer_write(missing_page, &missing);
  bad.push_back({"page image missing", missing});

  for (const bad_t& b : bad) EXPECT_EQ(load_bytes(b.file), nullptr) << b.what;
  font_loader_t loader = {};
  EXPECT_EQ(font_load(&loader, nullptr), nullptr);
  EXPECT_EQ(font_load(&loader, "fonts/none.fnt"), nullptr);
  // The page that loaded before the missing one was released again.
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE) - 1, gfx_recording_count(GFX_SLOT_DESTROY_TEXTURE));
}

// A refused or unreadable font is skipped with one line naming it.
TEST_F(Font, ASkippedFontLogsOneLineNamingIt) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_bytes({'B', 'M', 'F', 3, 9}), nullptr);
  font_loader_t loader = {};
  EXPECT_EQ(font_load(&loader, "fonts/none.fnt"), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_lines_with(log, "font [fonts/t.fnt] is damaged"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "font [fonts/none.fnt] cannot be read"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "\n"), 2u) << log;
}

void decode_font_job(void* arg) {
  font_loader_t* loader = (font_loader_t*)arg;
  font_decode(loader, loader->path);
}

// Decodes `path` into a fresh loader on a thread of its own.
void decode_on_a_thread(font_loader_t* loader, const char* path) {
  *loader = font_loader_t{};
  loader->path = path;
  thread_t thread;
  ASSERT_EQ(thread_start(&thread, decode_font_job, loader, THREAD_STACK_SIZE), 0);
  thread_join(&thread);
}

// A font decoded on another thread and finished on the graphics thread is the
// font one load gives, its pages made only by the finish; a decode given up
// leaves no texture; refusals log from the finish as one load logs.
TEST_F(Font, DecodingOnAnotherThreadThenFinishingMatchesOneLoad) {
  font_writer_desc_t d = test_font_desc();
  d.pages = {"t_0.pnm", "t_1.pnm"};
  bytes_t file;
  ASSERT_TRUE(font_writer_write(d, &file));
  ASSERT_TRUE(file_out_write(temp_.path("fonts/t.fnt").c_str(), file));
  ASSERT_TRUE(file_out_write(temp_.path("fonts/bad.fnt").c_str(), bytes_t{'B', 'M', 'F', 3, 9}));

  font_loader_t loader;
  decode_on_a_thread(&loader, "fonts/t.fnt");
  EXPECT_EQ(loader.status, 0);
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 1u);  // the white texture only
  font_ = font_finish(&loader);
  ASSERT_NE(font_, nullptr);
  font_loader_t once = {};
  font_t* one = font_load(&once, "fonts/t.fnt");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(font_->page_count, 2);
  ASSERT_EQ(one->page_count, 2);
  for (i32 p = 0; p < 2; ++p) {
    EXPECT_EQ(font_->pages[p].width, one->pages[p].width);
    EXPECT_EQ(font_->pages[p].height, one->pages[p].height);
  }
  EXPECT_EQ(memcmp(font_->glyphs, one->glyphs, sizeof(glyph_t) * one->glyph_count), 0);
  EXPECT_EQ(font_measure_text(font_, "AVA {button_a}"), font_measure_text(one, "AVA {button_a}"));
  font_free(one);

  decode_on_a_thread(&loader, "fonts/t.fnt");
  font_decoded_drop(&loader);
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 5u);  // the two loads' pages only

  testing::internal::CaptureStderr();
  decode_on_a_thread(&loader, "fonts/bad.fnt");
  EXPECT_EQ(loader.status, FONT_REFUSED);
  EXPECT_EQ(font_finish(&loader), nullptr);
  decode_on_a_thread(&loader, "fonts/none.fnt");
  EXPECT_EQ(loader.status, FONT_UNREADABLE);
  EXPECT_EQ(font_finish(&loader), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log_lines_with(log, "font [fonts/bad.fnt] is damaged"), 1u) << log;
  EXPECT_EQ(log_lines_with(log, "font [fonts/none.fnt] cannot be read"), 1u) << log;
}

// ---- placeholder fonts ------------------------------------------------------------------

// The packer's placeholder font from a Debian console font: ASCII glyphs drawn
// on the page inside their rectangles, the icon by name, the kerning pairs.
TEST_F(Font, PlaceholderFromAConsoleFont) {
  const char* console_font = "/usr/share/consolefonts/Lat15-VGA8.psf.gz";
  ASSERT_EQ(packer_font_placeholder(console_font, temp_.path("fonts").c_str(), "body", stderr), 0);
  font_loader_t loader = {};
  font_ = font_load(&loader, "fonts/body.fnt");
  ASSERT_NE(font_, nullptr);
  EXPECT_EQ(font_->line_height, 8);
  const glyph_t* a = font_find_glyph(font_, 'A');
  EXPECT_EQ(a->width, 8);
  EXPECT_EQ(a->xadvance, 8);
  EXPECT_EQ(font_measure_text(font_, "AV"), 15);
  EXPECT_EQ(font_measure_text(font_, "{icon_confirm}"), 8);
  EXPECT_EQ(font_find_glyph_by_name(font_, hash_name(PSF_PLACEHOLDER_ICON_NAME))->id, (u32)PSF_PLACEHOLDER_ICON);

  gfx_submit_frame();
  gfx_wait_idle();
  const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 1);  // 0 is the white texture
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->arg[0], font_->pages[0].width);
  const u32* pixels = (const u32*)(s_gfx_recording->data + op->data_offset);
  auto opaque_in = [&](i32 x0, i32 y0, i32 w, i32 h) {
    i32 n = 0;
    for (i32 y = y0; y < y0 + h; ++y) {
      for (i32 x = x0; x < x0 + w; ++x) n += pixels[y * (i32)op->arg[0] + x] >> 24 == 255;
    }
    return n;
  };
  EXPECT_GT(opaque_in(a->x, a->y, a->width, a->height), 8);
  EXPECT_EQ(opaque_in(a->x - 1, a->y - 1, a->width + 2, a->height + 2), opaque_in(a->x, a->y, a->width, a->height));
  EXPECT_EQ(opaque_in(font_find_glyph(font_, ' ')->x, font_find_glyph(font_, ' ')->y, 8, 8), 0);

  psf_font_t psf;
  std::string error;
  EXPECT_FALSE(psf_font_read(temp_.path("fonts/body.fnt").c_str(), &psf, &error));
  EXPECT_FALSE(psf_font_read(temp_.path("none.psf").c_str(), &psf, &error));
}

// ---- line breakers ----------------------------------------------------------------------

class FontWrap : public Font {
 protected:
  void SetUp() override {
    Font::SetUp();
    font_ = load(test_font_desc());
    ASSERT_NE(font_, nullptr);
  }
};

struct wrap_case_t {
  font_line_breaker_fn breaker;
  const char* text;
  i32 width;
  const char* expected;
  i32 breaks;
};

TEST_F(FontWrap, BreaksLines) {
  const wrap_case_t cases[] = {
      // Spaces: the space before a word that does not fit becomes the break.
      {font_wrap_text, "aaa bbb", 40, "aaa\nbbb", 1},
      {font_wrap_text, "aaaaaaaa", 40, "aaaaaaaa", 0},         // one word wider than the line stays
      {font_wrap_text, "aa bb cc dd", 48, "aa bb\ncc dd", 1},
      {font_wrap_text, "a\nbbbb cc", 48, "a\nbbbb\ncc", 2},     // a break in the text counts
      {font_wrap_text, "AV AV", 40, "AV AV", 0},                // kerning is ignored
      {font_wrap_text, "", 40, "", 0},
      // Chinese and Japanese: a break is inserted, spaces are ordinary characters.
      {font_wrap_text_zh_cn, "aaa bbb", 40, "aaa b\nbb", 1},
      {font_wrap_text_zh_cn, "aaaab,", 40, "aaaa\nb,", 1},      // ',' never starts a line
      {font_wrap_text_zh_cn, "aaaa(b", 40, "aaaa\n(b", 1},      // '(' never ends one
      {font_wrap_text_zh_cn, "aaa b", 28, "aaa\n b", 1},
      {font_wrap_text_ja_jp, "aaa b", 28, "aa\na b", 1},       // no break before a space in Japanese
      {font_wrap_text_zh_tw, "aaa b", 28, "aa\na b", 1},
      {font_wrap_text_ja_jp, "ab\ncdefgh", 40, "ab\ncdefg\nh", 2},
      {font_wrap_text_zh_cn, "aaa\xE3\x80\x81", 24, "aa\na\xE3\x80\x81", 1},  // 、 takes its character along
  };
  for (const wrap_case_t& c : cases) {
    char out[64];
    memset(out, 'Z', sizeof out);
    EXPECT_EQ(c.breaker(font_, out, sizeof out, c.text, c.width), c.breaks) << c.text;
    EXPECT_STREQ(out, c.expected) << c.text;
  }
}

TEST_F(FontWrap, StopsAtTheEndOfTheOutput) {
  for (font_line_breaker_fn breaker : {font_wrap_text, font_wrap_text_zh_cn}) {
    char out[6];
    breaker(font_, out, sizeof out, "aaa bbb ccc", 40);
    EXPECT_EQ(strlen(out), 5u);
    EXPECT_EQ(breaker(font_, nullptr, 0, "aaa bbb", 40), 1);
  }
}

TEST(FontLineBreakers, ChosenByLocale) {
  EXPECT_EQ(font_line_breaker_for("zh-cn"), font_wrap_text_zh_cn);
  EXPECT_EQ(font_line_breaker_for("zh-tw"), font_wrap_text_zh_tw);
  EXPECT_EQ(font_line_breaker_for("ja-jp"), font_wrap_text_ja_jp);
  EXPECT_EQ(font_line_breaker_for("ko-kr"), font_wrap_text);
  EXPECT_EQ(font_line_breaker_for("zh-CN"), font_wrap_text);
  EXPECT_EQ(font_line_breaker_for(nullptr), font_wrap_text);
  EXPECT_EQ(s_font_wrap_text, font_wrap_text);
}

}  // namespace
