// Every drivable vehicle stage of the story driven to its end by the vehicle
// driver (scripted_vehicle.h), with one player and with four, through pad
// inputs alone: a stage to its results, a stage whose boss asks for the next
// level to that level's start. Each row prints the ticks it took, the lives
// lost and, for a boss stage, the boss's health every 600 ticks; a row that
// does not end within its budget fails with where the run stands. The
// recorded inputs then play the run again from its start to the same state
// hash, also through a save and load at its midpoint.
#include <gtest/gtest.h>
#include <stdio.h>

#include <vector>

#include "harness.h"
#include "level/level_ids.h"
#include "replay_check.h"
#include "scripted_player.h"

namespace {

struct vehicle_row_t {
  const char* level;
  i32 players;
  u32 budget;  // ticks
};

std::ostream& operator<<(std::ostream& out, const vehicle_row_t& r) { return out << r.level << " x" << r.players; }

class VehicleStageTable : public ::testing::TestWithParam<vehicle_row_t> {
 protected:
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

TEST_P(VehicleStageTable, TheDriverReachesTheStagesEndAndTheRunReplays) {
  const vehicle_row_t& row = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  const i32 level = level_id_from_name(row.level);
  ASSERT_GE(level, 0) << row.level;
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level, row.players, 17)) << scripted_stage_describe(&s);
  const std::vector<u8> start = harness_state_bytes();
  const scripted_end_t end = scripted_stage_run(&s, row.budget);
  printf("%s with %d: end %d after %u ticks, %d lives lost, boss's health %s\n", row.level, row.players, end, s.ticks,
         scripted_stage_lives_lost(&s), s.boss_curve.empty() ? "-" : s.boss_curve.c_str());
  EXPECT_TRUE(end == SCRIPTED_RESULTS || end == SCRIPTED_EXIT) << scripted_stage_describe(&s);
  if (end == SCRIPTED_RESULTS || end == SCRIPTED_EXIT) {
    const u32 finish = harness_state_hash();
    ASSERT_TRUE(harness_state_load(start));
    replay_check(s.ticks, [&](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) scripted_stage_replay_tick(&s, t);
    });
    EXPECT_EQ(harness_state_hash(), finish) << "the inputs alone give the driven run's end";
    EXPECT_TRUE(scripted_stage_at_end(&s));
  }
}

const std::vector<vehicle_row_t> k_rows = {
    {"SUPER_SCALER_LEVEL_KX_TRAINING", 1, 12000},
    {"SUPER_SCALER_LEVEL_KX_TRAINING", 4, 18000},
    {"SUPER_SCALER_LEVEL_DESERT", 1, 8000},
    {"SUPER_SCALER_LEVEL_DESERT", 4, 14000},
    {"SUPER_SCALER_LEVEL_TROVAK_WATTLOR_CLUKKA", 1, 20000},
    {"SUPER_SCALER_LEVEL_TROVAK_WATTLOR_CLUKKA", 4, 16000},
    {"SUPER_SCALER_LEVEL_CITY", 1, 15000},
    {"SUPER_SCALER_LEVEL_CITY", 4, 16000},
    {"SUPER_SCALER_LEVEL_CITY_EASY", 1, 12000},
    {"SUPER_SCALER_LEVEL_CITY_EASY", 4, 10000},
    {"SUPER_SCALER_LEVEL_TROVAK_BRANNOC", 1, 13000},
    {"SUPER_SCALER_LEVEL_TROVAK_BRANNOC", 4, 13000},
    {"SUPER_SCALER_LEVEL_BRANNOC", 1, 20000},
    {"SUPER_SCALER_LEVEL_BRANNOC", 4, 36000},
    {"SUPER_SCALER_LEVEL_CITY_MEDIUM", 1, 14000},
    {"SUPER_SCALER_LEVEL_CITY_MEDIUM", 4, 14000},
    {"SUPER_SCALER_LEVEL_MOONSHOT", 1, 14000},
    {"SUPER_SCALER_LEVEL_MOONSHOT", 4, 14000},
    {"SUPER_SCALER_LEVEL_TROVAK_MURLA", 1, 14000},
    {"SUPER_SCALER_LEVEL_TROVAK_MURLA", 4, 14000},
    {"SUPER_SCALER_LEVEL_TROVAK_SERRAKAR", 1, 10000},
    {"SUPER_SCALER_LEVEL_TROVAK_SERRAKAR", 4, 10000},
    {"SUPER_SCALER_LEVEL_SERRAKAR_BOSS", 1, 10000},
    {"SUPER_SCALER_LEVEL_SERRAKAR_BOSS", 4, 10000},
    {"SUPER_SCALER_LEVEL_SERRAKAR", 1, 6000},
    {"SUPER_SCALER_LEVEL_SERRAKAR", 4, 8000},
    {"SUPER_SCALER_LEVEL_DESERT_ARCH", 1, 24000},
    {"SUPER_SCALER_LEVEL_DESERT_ARCH", 4, 24000},
    {"SUPER_SCALER_LEVEL_BLINKOR", 1, 8000},
    {"SUPER_SCALER_LEVEL_BLINKOR", 4, 14000},
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VehicleStageTable);

std::string row_name(const ::testing::TestParamInfo<vehicle_row_t>& info) {
  std::string name = info.param.level + 19;  // past "SUPER_SCALER_LEVEL_"
  for (char& c : name) c = c == '_' ? 'x' : c;
  return name + "_" + std::to_string(info.param.players);
}

INSTANTIATE_TEST_SUITE_P(Levels, VehicleStageTable, ::testing::ValuesIn(k_rows), row_name);

}  // namespace
