/*
 * Checks how a log line is filtered, formatted and delivered, and how a fatal message stops the
 * program. Test channels send their lines to a sink that stores them in one shared list, which the
 * fixture empties before each test. Loops that log several times clear the list themselves. Fatal
 * messages are caught as exceptions, so the test can go on. The last test compares the engine's
 * own channels with a fixed table.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "fatal_trap.h"

namespace {

std::vector<std::string> s_lines;
// The sink is a bare function pointer without a context argument, so the lines go to a file-level
// list. Each is copied, so nothing depends on how long the caller's buffer lives.
void capture_sink(const char* line) { s_lines.emplace_back(line); }

const log_channel_t k_test_channel = {"test", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, capture_sink};
// Lets through nothing below fatal, so a debug message must leave no trace.
const log_channel_t k_fatal_only = {"gfx", LOG_LEVEL_FATAL, LOG_PREFIX_FORMAT, capture_sink};

struct LogTest : testing::Test {
  void SetUp() override { s_lines.clear(); }
};

const char k_path[] = "src/core/some_module.cpp";

}  // namespace

TEST_F(LogTest, LineCarriesPrefixAndMessage) {
  // The file name is passed with its length; the - 1 leaves out the terminator that sizeof counts.
  log_write(&k_test_channel, LOG_LEVEL_ERROR, k_path, sizeof k_path - 1, 42, "value %d", 7);
  ASSERT_EQ(s_lines.size(), 1u);
  // The whole line must match, including the line break that the message itself lacks. The time is
  // matched by shape only, since it changes from run to run.
  EXPECT_TRUE(std::regex_match(s_lines[0], std::regex(R"(\[test\] \d\d:\d\d:\d\d ERROR some_module\.cpp:42:value 7\n)")))
      << s_lines[0];
}

TEST_F(LogTest, LevelsBelowTheMinimumAreDropped) {
  const struct {
    i32 level;
    bool emitted;
  } cases[] = {
      {LOG_LEVEL_TRACE, false}, {LOG_LEVEL_DEBUG, false}, {LOG_LEVEL_INFO, false},
      {LOG_LEVEL_WARN, true},   {LOG_LEVEL_ERROR, true},  {LOG_LEVEL_FATAL, true},
  };
  for (const auto& c : cases) {
    s_lines.clear();
    // A fatal level passed straight to log_write is only written; the stop comes with the
    // LOG_FATAL macro used further down.
    log_write(&k_test_channel, c.level, "x.cpp", 5, 1, "m");
    EXPECT_EQ(s_lines.size(), c.emitted ? 1u : 0u) << "level " << c.level;
    if (c.emitted) {
      EXPECT_NE(s_lines[0].find(log_level_name(c.level)), std::string::npos);
    }
  }
}

TEST_F(LogTest, LevelNamesAreFiveCharacters) {
  for (i32 level = LOG_LEVEL_TRACE; level <= LOG_LEVEL_OFF; ++level) EXPECT_EQ(strlen(log_level_name(level)), 5u);
  EXPECT_STREQ(log_level_name(LOG_LEVEL_INFO), "INFO ");
}

TEST_F(LogTest, NullSinkDropsEverything) {
  // The lowest minimum level rules out filtering, so the null sink alone accounts for the silence.
  const log_channel_t silent = {"silent", LOG_LEVEL_TRACE, LOG_PREFIX_FORMAT, nullptr};
  log_write(&silent, LOG_LEVEL_ERROR, "x.cpp", 5, 1, "m");
  EXPECT_TRUE(s_lines.empty());
}

TEST_F(LogTest, ExistingLineBreakIsKept) {
  log_write(&k_test_channel, LOG_LEVEL_WARN, "x.cpp", 5, 1, "done\n");
  ASSERT_EQ(s_lines.size(), 1u);
  // The last six characters are the colon, the word and one line break; a second break would push
  // the colon out.
  EXPECT_EQ(s_lines[0].substr(s_lines[0].size() - 6), ":done\n");
}

TEST_F(LogTest, FileBaseNameStopsAtEitherSeparatorWithinTheLength) {
  const struct {
    const char* file;
    i32 length;
    const char* base;
  } cases[] = {
      {"a/b\\c.x", 7, " c.x:9:"},
      {"plain.cpp", 9, " plain.cpp:9:"},
      {"dir/name.cpp", 7, " nam:9:"},  // only the first `length` bytes count
      {"dir/", 4, " :9:"},
  };
  for (const auto& c : cases) {
    s_lines.clear();
    log_write(&k_test_channel, LOG_LEVEL_WARN, c.file, c.length, 9, "m");
    ASSERT_EQ(s_lines.size(), 1u);
    EXPECT_NE(s_lines[0].find(c.base), std::string::npos) << s_lines[0];
  }
}

TEST_F(LogTest, UnknownPrefixDirectivesWriteNothing) {
  const log_channel_t odd = {"odd", LOG_LEVEL_TRACE, "<%q%c>", capture_sink};
  log_write(&odd, LOG_LEVEL_INFO, "x.cpp", 5, 1, "m");
  ASSERT_EQ(s_lines.size(), 1u);
  // %q vanishes without a trace while %c still gives the channel name.
  EXPECT_EQ(s_lines[0], "<odd>m\n");
}

TEST_F(LogTest, LongMessageIsCutToOneTerminatedLine) {
  std::string message(5000, 'q');
  log_write(&k_test_channel, LOG_LEVEL_WARN, "x.cpp", 5, 1, "%s", message.c_str());
  ASSERT_EQ(s_lines.size(), 1u);
  EXPECT_LE(s_lines[0].size(), 4095u);
  EXPECT_EQ(s_lines[0].back(), '\n');
  // A 'q' right before the line break shows that the cut took the end of the message and kept the
  // break.
  EXPECT_EQ(s_lines[0][s_lines[0].size() - 2], 'q');
}

TEST_F(LogTest, DebugOnAFatalOnlyChannelIsSilentButFatalStops) {
  LOG_DEBUG(k_fatal_only, "not shown");
  EXPECT_TRUE(s_lines.empty());
  EXPECT_FATAL(LOG_FATAL(k_fatal_only, "device lost %d", 3), "device lost 3");
  // The line reaches the sink even though the fatal handler stops the call.
  ASSERT_EQ(s_lines.size(), 1u);
  EXPECT_NE(s_lines[0].find("[gfx]"), std::string::npos);
  // The macro supplies the source file, so renaming this file breaks the check.
  EXPECT_NE(s_lines[0].find("FATAL log_test.cpp:"), std::string::npos);
}

TEST_F(LogTest, FatalHandlerCanBeReplacedAndRestored) {
  // Static, because a lambda that becomes a plain function pointer cannot capture a local.
  static std::string seen;
  auto handler = +[](const char* line) {
    seen = line;
    // Throwing is how control gets back to the test.
    throw fatal_error("custom");
  };
  log_fatal_handler_fn previous = log_set_fatal_handler(handler);
  EXPECT_THROW(LOG_FATAL(k_fatal_only, "boom"), fatal_error);
  EXPECT_NE(seen.find("boom"), std::string::npos);
  // The setter returns the handler it replaces, so this one call both restores the old handler and
  // proves the custom one was installed. Without it later tests would run with the custom handler.
  EXPECT_EQ(log_set_fatal_handler(previous), handler);
}

TEST(LogChannels, SystemChannelsUseTheCommonPrefixAndTheirLevels) {
  const struct {
    const log_channel_t* channel;
    const char* name;
    i32 level;
  } cases[] = {
      {&g_log_achievement, "achievement", 0}, {&g_log_audio, "audio", 4},     {&g_log_opengl, "opengl", 4},
      {&g_log_dx12, "DX12", 4},               {&g_log_gfx, "gfx", 5},         {&g_log_ime, "ime", 0},
      {&g_log_input, "input", 0},             {&g_log_default, "DEFAULT", 5}, {&g_log_locale, "locale", 0},
      {&g_log_profanity_filter, "profanity_filter", 0},                       {&g_log_steam, "steam", 0},
      {&g_log_video, "video", 0},             {&g_log_webm, "webm", 0},       {&g_log_save_data, "save_data", 0},
      {&g_log_user, "user", 0},               {&g_log_net, "net", 4},         {&g_log_rollnet, "rollnet", 4},
      {&g_log_render2d, "render2d", 4},       {&g_log_gfx_frontend, "gfx_frontend", 4},
      {&g_log_debug_ui, "debug_ui", 4},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.channel->name, c.name);
    EXPECT_EQ(c.channel->min_level, c.level) << c.name;
    // The prefix is compared as text, so a channel with its own format fails.
    EXPECT_STREQ(c.channel->prefix, "[%c] %t %s %f:%l:");
    EXPECT_EQ(c.channel->sink, log_sink_stderr);
  }
}
