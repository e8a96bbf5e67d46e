// Every shipped brawler level played to its end by the scripted player, with
// one player and with four, through pad inputs alone: a stage to its results,
// a boss stage to the boss's fall and its results, a hub to its exit, the
// rollercoaster's first visit to its ride into the vehicle mode and its second
// visit (entered after a first) from the eye fight to its results. Each row
// prints the ticks it took, the lives lost and the bosses' health every 600
// ticks, and a row that does not end within its budget fails with where the
// run stands. The recorded inputs then play the run again from its start to
// the same state hash, also through a save and load at its midpoint.
#include <gtest/gtest.h>
#include <stdio.h>

#include "harness.h"
#include "level/level_ids.h"
#include "replay_check.h"
#include "scripted_coaster.h"
#include "scripted_player.h"

namespace {

struct row_t {
  const char* level;
  i32 players;
  u32 budget;  // ticks
  i32 visit = 1;  // the rollercoaster's second visit starts at its eye fight
};

const u32 COASTER_FIRST_VISIT_BUDGET = 4700;  // ticks of the ride before a second visit

std::ostream& operator<<(std::ostream& out, const row_t& r) {
  return out << r.level << (r.visit == 2 ? " second visit" : "") << " x" << r.players;
}

class StageTable : public ::testing::TestWithParam<row_t> {
 protected:
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

TEST_P(StageTable, TheScriptedPlayerReachesTheLevelsEndAndTheRunReplays) {
  const row_t& row = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  const i32 level = level_id_from_name(row.level);
  ASSERT_GE(level, 0) << row.level;

  const bool entered = row.visit == 2
                           ? scripted_coaster_enter_second_visit(&s, row.players, 17, COASTER_FIRST_VISIT_BUDGET)
                           : scripted_stage_enter(&s, level, row.players, 17);
  ASSERT_TRUE(entered) << scripted_stage_describe(&s);
  const std::vector<u8> start = harness_state_bytes();
  const scripted_end_t end = scripted_stage_run(&s, row.budget);
  printf("%s%s with %d: end %d after %u ticks, %d lives lost, bosses' health %s\n", row.level,
         row.visit == 2 ? " (second visit)" : "", row.players, end, s.ticks, scripted_stage_lives_lost(&s),
         s.boss_curve.empty() ? "-" : s.boss_curve.c_str());
  EXPECT_TRUE(end == SCRIPTED_RESULTS || end == SCRIPTED_EXIT) << scripted_stage_describe(&s);
  if (end == SCRIPTED_RESULTS || end == SCRIPTED_EXIT) {
    const u32 finish = harness_state_hash();
    ASSERT_TRUE(harness_state_load(start));
    replay_check(s.ticks, [&](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) scripted_stage_replay_tick(&s, t);
    });
    EXPECT_EQ(harness_state_hash(), finish) << "the inputs alone give the scripted run's end";
    EXPECT_TRUE(scripted_stage_at_end(&s));
  }
}

const row_t k_rows[] = {
    {"BRAWLER_LEVEL_HALDRUM_INTRO", 1, 8000},
    {"BRAWLER_LEVEL_HALDRUM_INTRO", 4, 8000},
    {"BRAWLER_LEVEL_CANYON", 1, 10000},
    {"BRAWLER_LEVEL_CANYON", 4, 10000},
    {"BRAWLER_LEVEL_ELEVATOR", 4, 12000},
    {"BRAWLER_LEVEL_ELEVATOR_ROOFTOP", 1, 8000},
    {"BRAWLER_LEVEL_ELEVATOR_ROOFTOP", 4, 8000},
    {"BRAWLER_LEVEL_SUBWAY", 4, 24000},
    {"BRAWLER_LEVEL_VINTA_PLAYGROUND", 1, 8000},
    {"BRAWLER_LEVEL_VINTA_PLAYGROUND", 4, 8000},
    {"BRAWLER_LEVEL_SERRAKAR", 1, 12000},
    {"BRAWLER_LEVEL_SERRAKAR", 4, 12000},
    {"BRAWLER_LEVEL_DOJO", 4, 12000},
    {"BRAWLER_LEVEL_ROOFTOPS", 4, 12000},
    {"BRAWLER_LEVEL_SUBWAY", 1, 24000},
    {"BRAWLER_LEVEL_ELEVATOR", 1, 12000},
    {"BRAWLER_LEVEL_DOJO", 1, 12000},
    {"BRAWLER_LEVEL_DEMO_END", 4, 20000},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_0", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_0", 4, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_1", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_1", 4, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_2", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_2", 4, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_3", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_3", 4, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_4", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_4", 4, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_5", 1, 600},
    {"BRAWLER_LEVEL_VELMO_BAR_HUB_5", 4, 600},
    {"BRAWLER_LEVEL_PARK", 1, 8000},
    {"BRAWLER_LEVEL_PARK", 4, 8000},
    {"BRAWLER_LEVEL_INDUSTRIAL", 4, 16000},
    {"BRAWLER_LEVEL_QUESSA_FINAL", 1, 20000},
    {"BRAWLER_LEVEL_QUESSA_FINAL", 4, 20000},
    {"BRAWLER_LEVEL_MURLA", 1, 16000},
    {"BRAWLER_LEVEL_MURLA", 4, 15000},
    {"BRAWLER_LEVEL_AMUSEMENT_PARK", 1, 100000},
    {"BRAWLER_LEVEL_AMUSEMENT_PARK", 4, 34000},
    {"BRAWLER_LEVEL_ROLLERCOASTER", 1, 2500},
    {"BRAWLER_LEVEL_ROLLERCOASTER", 4, 4700},
    {"BRAWLER_LEVEL_ROLLERCOASTER", 1, 2200, 2},
    {"BRAWLER_LEVEL_ROLLERCOASTER", 4, 2200, 2},
    {"BRAWLER_LEVEL_ROOFTOPS", 1, 4000},
    {"BRAWLER_LEVEL_INDUSTRIAL", 1, 10000},
    {"BRAWLER_LEVEL_DEMO_END", 1, 10000},
    {"BRAWLER_LEVEL_TUTORIAL", 1, 4000},
    {"BRAWLER_LEVEL_TUTORIAL", 4, 5000},
};

std::string row_name(const ::testing::TestParamInfo<row_t>& info) {
  std::string name = info.param.level + 14;  // past "BRAWLER_LEVEL_"
  for (char& c : name) c = c == '_' ? 'x' : c;
  if (info.param.visit == 2) name += "xSECONDxVISIT";
  return name + "_" + std::to_string(info.param.players);
}

INSTANTIATE_TEST_SUITE_P(Levels, StageTable, ::testing::ValuesIn(k_rows), row_name);

}  // namespace
