// The application's start-up choices: the graphics request of the command
// line, the letterbox of the screen view and the language with its line breaker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "gfx/gfx.h"
#include "opt/locale/locale.h"
#include "shell/app.h"
#include "shell/app_language.h"
#include "shell/app_view.h"
#include "text/font.h"

namespace {

TEST(AppStart, GraphicsRequestFromTheCommandLine) {
  struct row_t {
    std::vector<std::string> args;
    u32 request;
  };
  const row_t rows[] = {
      {{"orrin", "--gfx", "opengl"}, GFX_BACKEND_OPENGL},
      {{"orrin", "--gfx", "dx11"}, GFX_BACKEND_DX11},
      {{"orrin", "--gfx", "dx12"}, GFX_BACKEND_DX12},
      {{"orrin", "--gfx"}, GFX_BACKEND_DEFAULT},                    // last argument: no value
      {{"orrin", "--gfx", "--fullscreen"}, GFX_BACKEND_DEFAULT},    // the next one is an option
      {{"orrin", "--gfx", "vulkan"}, GFX_BACKEND_DEFAULT},          // unknown value
      {{"orrin", "-gfx", "opengl"}, GFX_BACKEND_DEFAULT},           // one dash is not the option
      {{"orrin", "--gfx", "dx12", "--gfx", "opengl"}, GFX_BACKEND_DX12},  // only the first counts
      {{"orrin", "--gfx", "dx11x"}, GFX_BACKEND_DEFAULT},
      {{"orrin"}, GFX_BACKEND_DEFAULT},
  };
  for (const row_t& row : rows) {
    // The pointers borrow the text of row.args, which outlives the call. The vector has no null
    // entry after the last argument, so the parser must stop at the count; the row ending in
    // "--gfx" exercises that limit.
    std::vector<char*> argv;
    for (const std::string& a : row.args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string line;
    for (const std::string& a : row.args) line += a + " ";
    EXPECT_EQ(app_gfx_request((i32)argv.size(), argv.data()), row.request) << line;
  }
}

// The expected box is the largest 16:9 rectangle that fits, centred, in whole pixels rounded down.
// At 1920 x 1200 the width limits it: 1920 * 9 / 16 = 1080 rows, leaving 60 above. At 1366 x 768
// the height does: 768 * 16 / 9 = 1365.33 becomes 1365, and the one spare column halves to x = 0.
// A window of no size must give an empty box.
TEST(AppStart, LetterboxRectangles) {
  struct row_t {
    u32 width, height;
    i32 x, y, w, h;
  };
  const row_t rows[] = {
      {1280, 720, 0, 0, 1280, 720},   {1920, 1200, 0, 60, 1920, 1080}, {2560, 1080, 320, 0, 1920, 1080},
      {1024, 768, 0, 96, 1024, 576},  {1366, 768, 0, 0, 1365, 768},    {3440, 1440, 440, 0, 2560, 1440},
      {960, 540, 0, 0, 960, 540},     {0, 0, 0, 0, 0, 0},
  };
  for (const row_t& row : rows) {
    // Left unset, so the call has to write all four values, for the 0 x 0 window too.
    i32 box[4];
    letterbox_rect_for(row.width, row.height, box);
    EXPECT_EQ((std::vector<i32>{box[0], box[1], box[2], box[3]}), (std::vector<i32>{row.x, row.y, row.w, row.h}))
        << row.width << " x " << row.height;
  }
}

// An unknown name and a null one both fall back to "en-us".
TEST(AppStart, SteamLanguagesMapToLocales) {
  struct row_t {
    const char* steam;
    const char* locale;
  };
  const row_t rows[] = {{"english", "en-us"}, {"french", "fr-fr"},   {"german", "de-de"},   {"italian", "it-it"},
                        {"japanese", "ja-jp"}, {"spanish", "es-es"}, {"klingon", "en-us"}, {nullptr, "en-us"}};
  for (const row_t& row : rows) EXPECT_STREQ(app_locale_for_steam_language(row.steam), row.locale);
}

TEST(AppStart, LanguageAliasesAndBreakers) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  struct row_t {
    const char* asked;
    const char* chosen;   // the current language block afterwards
    const char* breaker;  // the locale whose line breaker is in use
  };
  // The rows share one running state, so their order matters: "xx-yy" follows a Chinese row, which
  // shows that an unknown language switches to English instead of keeping the current one.
  const row_t rows[] = {
      {"ja", "ja-jp", "ja-jp"},      {"zh-hant", "zh-tw", "zh-tw"}, {"zh-mo", "zh-tw", "zh-tw"},
      {"xx-yy", "en-us", "en-us"},   {"en-us", "en-us", "en-us"},   {"ja-jp", "ja-jp", "ja-jp"},
  };
  for (const row_t& row : rows) {
    app_set_language(row.asked);
    EXPECT_STREQ(locale_language_name(s_locale->language), row.chosen) << row.asked;
    EXPECT_EQ(s_font_wrap_text, font_line_breaker_for(row.breaker)) << row.asked;
  }
  // The choice lives in globals that outlast this test, so English is put back; the loop's checks
  // don't abort, so this runs even after a mismatch.
  app_set_language("en-us");
}

}  // namespace
