// The rollback library's sync test on every shipped brawler stage, the
// city's bike stages, the game-over screen and the credits: six scripted
// players (drivers on a bike stage) for 3,000 frames (1,200 on a bike stage,
// 900 on a screen), each frame saved, and every 8 (or 17) frames the state
// from that many frames back loaded and the frames run again; every re-run
// state must match its first run's byte for byte. A row
// that does not match names the first frames that differ and where their
// states part (the block of the walk and the offset in it). Each row runs in
// its own process, in a temporary folder that takes the library's frame logs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"
#include "level/level_ids.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "sync_test_driver.h"

namespace {

const u32 FRAMES = 3000;
// A bike stage's frame costs several of a brawler stage's: its rows run 1,200.
const u32 BIKE_FRAMES = 1200;
const i32 PLAYERS = 6;

struct row_t {
  const char* level;
  i32 check_distance;
};

std::ostream& operator<<(std::ostream& out, const row_t& r) { return out << r.level << " every " << r.check_distance; }

// The library's logs go into a folder of the test's own, removed afterwards.
class SyncFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-sync-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    sync_run_leave(&run);
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  sync_run_t run;
  std::filesystem::path folder, previous;
};

class SyncTable : public SyncFolder, public ::testing::WithParamInterface<row_t> {};

// Every frame of the run was checked, and every re-run matched its first run.
void expect_in_step(const sync_run_t& run, u32 frames, i32 check_distance) {
  EXPECT_EQ(run.frames, frames);
  EXPECT_EQ(run.checked, frames - frames % (u32)check_distance);
  std::string first;
  for (size_t i = 0; i < run.mismatches.size() && i < 5; ++i) first += "\n  " + run.mismatches[i];
  EXPECT_TRUE(run.mismatches.empty()) << run.mismatches.size() << " mismatches, the first:" << first;
}

TEST_P(SyncTable, EveryReRunFrameMatchesItsFirstRun) {
  const row_t& row = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  const i32 level = level_id_from_name(row.level);
  ASSERT_GE(level, 0) << row.level;
  ASSERT_TRUE(sync_run_enter_mode(&run, level_mode_of_name(row.level), level, PLAYERS, 17)) << row.level;

  const u32 frames = level_mode_of_name(row.level) == GAME_MODE_VEHICLE ? BIKE_FRAMES : FRAMES;
  sync_run_start(&run, row.check_distance);
  sync_run_frames(&run, frames);
  printf("%s every %d: %u frames, %u checked, ended in mode %u, %zu mismatches\n", row.level, row.check_distance,
         run.frames, run.checked, s_game.mode, run.mismatches.size());
  expect_in_step(run, frames, row.check_distance);
}

const char* const k_levels[] = {
    "BRAWLER_LEVEL_HALDRUM_INTRO",  "BRAWLER_LEVEL_CANYON",         "BRAWLER_LEVEL_ROOFTOPS",
    "BRAWLER_LEVEL_QUESSA_FINAL",   "BRAWLER_LEVEL_VELMO_BAR_HUB_0", "BRAWLER_LEVEL_VELMO_BAR_HUB_1",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_2", "BRAWLER_LEVEL_VELMO_BAR_HUB_3", "BRAWLER_LEVEL_VELMO_BAR_HUB_4",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_5", "BRAWLER_LEVEL_ELEVATOR",       "BRAWLER_LEVEL_ELEVATOR_ROOFTOP",
    "BRAWLER_LEVEL_SUBWAY",         "BRAWLER_LEVEL_TUTORIAL",       "BRAWLER_LEVEL_DOJO",
    "BRAWLER_LEVEL_ROLLERCOASTER",  "BRAWLER_LEVEL_AMUSEMENT_PARK", "BRAWLER_LEVEL_VINTA_PLAYGROUND",
    "BRAWLER_LEVEL_DEMO_END",       "BRAWLER_LEVEL_MURLA",          "BRAWLER_LEVEL_PARK",
    "BRAWLER_LEVEL_INDUSTRIAL",     "BRAWLER_LEVEL_SERRAKAR",
    // The city's bike stages, with scripted drivers.
    "SUPER_SCALER_LEVEL_CITY",      "SUPER_SCALER_LEVEL_CITY_NIGHT", "SUPER_SCALER_LEVEL_CITY_EASY",
    "SUPER_SCALER_LEVEL_CITY_MEDIUM",
};

std::vector<row_t> rows() {
  std::vector<row_t> out;
  for (const char* level : k_levels) {
    out.push_back({level, 8});
    out.push_back({level, 17});
  }
  return out;
}

std::string row_name(const ::testing::TestParamInfo<row_t>& info) {
  std::string name = strchr(strchr(info.param.level, '_') + 1, '_') + 1;  // past "BRAWLER_LEVEL_" or "SUPER_SCALER_"
  if (level_mode_of_name(info.param.level) == GAME_MODE_VEHICLE) name = name.substr(6);  // past "LEVEL_"
  for (char& c : name) c = c == '_' ? 'x' : c;
  return name + "_" + std::to_string(info.param.check_distance);
}

INSTANTIATE_TEST_SUITE_P(Stages, SyncTable, ::testing::ValuesIn(rows()), row_name);

// The game-over screen and the credits, asked for from a stage as the game
// asks for them (all lives lost, the story's last cutscene), with the
// vehicle level they run behind them: 900 frames from the request on.
struct screen_row_t {
  u32 mode;
  i32 fade_frames;
  i32 check_distance;
};

std::ostream& operator<<(std::ostream& out, const screen_row_t& r) {
  return out << "mode " << r.mode << " every " << r.check_distance;
}

class SyncScreens : public SyncFolder, public ::testing::WithParamInterface<screen_row_t> {};

TEST_P(SyncScreens, EveryReRunFrameMatchesItsFirstRun) {
  const screen_row_t& row = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(sync_run_enter(&run, level_id_from_name("BRAWLER_LEVEL_HALDRUM_INTRO"), PLAYERS, 17));
  game_set_mode(row.mode, 0, TRANSITION_FADE, row.fade_frames);
  sync_run_start(&run, row.check_distance);
  sync_run_frames(&run, 900);
  expect_in_step(run, 900, row.check_distance);
}

const screen_row_t k_screen_rows[] = {
    {GAME_MODE_GAME_OVER, 120, 8},
    {GAME_MODE_GAME_OVER, 120, 17},
    {GAME_MODE_CREDITS, 240, 8},
    {GAME_MODE_CREDITS, 240, 17},
};

std::string screen_row_name(const ::testing::TestParamInfo<screen_row_t>& info) {
  return std::string(info.param.mode == GAME_MODE_CREDITS ? "Credits" : "GameOver") + "_" +
         std::to_string(info.param.check_distance);
}

INSTANTIATE_TEST_SUITE_P(Screens, SyncScreens, ::testing::ValuesIn(k_screen_rows), screen_row_name);

// Every brawler level with a name and a file is a row.
TEST(SyncTableRows, EveryShippedBrawlerLevelIsARow) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  for (i32 id = 0; id < LEVEL_BRAWLER_COUNT; ++id) {
    const char* name = level_name_from_id(GAME_MODE_BRAWLER, id);
    if (!name || !brawler_level_file_name(id)) continue;
    bool listed = false;
    for (const char* level : k_levels) listed = listed || strcmp(level, name) == 0;
    EXPECT_TRUE(listed) << name;
  }
}

// A mismatch report names the block of the walk and the offset in it, and a state that ends early.
TEST(SyncDifference, NamesTheBlockAndTheOffsetOfTheFirstByteThatDiffers) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  sync_run_t run;
  ASSERT_TRUE(sync_run_enter(&run, level_id_from_name("BRAWLER_LEVEL_ELEVATOR_ROOFTOP"), 1, 3));
  const std::vector<u8> saved = harness_state_bytes();
  sync_run_leave(&run);
  state_section_t sections[64];
  const i32 count = game_state_sections(saved.data(), (i32)saved.size(), sections, 64);
  ASSERT_GT(count, 2);
  EXPECT_STREQ(sections[0].name, "game block");
  EXPECT_STREQ(sections[count - 1].name, "end");
  EXPECT_EQ(sections[count - 1].start, (i32)saved.size());
  const state_section_t* elevator = nullptr;
  for (i32 i = 0; i < count; ++i) elevator = strcmp(sections[i].name, "elevator") == 0 ? &sections[i] : elevator;
  ASSERT_NE(elevator, nullptr);

  std::vector<u8> replayed = saved;
  EXPECT_EQ(harness_state_difference(saved.data(), (i32)saved.size(), replayed.data(), (i32)replayed.size()), "");
  const i32 at = elevator->start + 36;
  replayed[at] ^= 1;
  char expected[128];
  snprintf(expected, sizeof expected, "byte %d (elevator + 36): %u saved, %u replayed", at, saved[at], replayed[at]);
  EXPECT_EQ(harness_state_difference(saved.data(), (i32)saved.size(), replayed.data(), (i32)replayed.size()), expected);

  replayed = saved;
  replayed.pop_back();
  snprintf(expected, sizeof expected, "the lengths differ (%d saved, %d replayed) from byte %d (%s + ",
           (i32)saved.size(), (i32)replayed.size(), (i32)replayed.size(), sections[count - 2].name);
  const std::string report =
      harness_state_difference(saved.data(), (i32)saved.size(), replayed.data(), (i32)replayed.size());
  EXPECT_EQ(report.rfind(expected, 0), 0u) << report;
}

}  // namespace
