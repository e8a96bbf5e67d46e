// A state saved in the brawler mode, loaded after the game has gone on into
// the vehicle mode, and the same inputs played from it again: every state on
// the way, and the vehicle level entered the second time, are what they were
// the first time, although the brawler mode's stream carries no vehicle
// section and the vehicle mode's no brawler world. Once along a hub's exit
// into the level-select map, once along the rollercoaster's first visit,
// which rides into the vehicle mode, from a state saved before the stage set
// itself up. A rollback across such a switch replays it just so.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "../section_check.h"
#include "harness.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "scripted_player.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 EXIT_BUDGET = 6000;   // ticks to the brawler level's way into the vehicle mode
const u32 VEHICLE_TICKS = 400;  // and on past the switch: the map's paths draw, the ride starts
const u32 LOOK_PERIOD = 50;     // ticks between two looks at the whole state
const i32 VEHICLE_COASTER_RIDE = 28;

// The ticks before which the runs look at the whole state: the level's first
// (which sets its stage up) and one every LOOK_PERIOD.
bool looks_at(u32 t) { return t == 1 || t % LOOK_PERIOD == 0; }

struct member_t {
  const char* name;
  std::vector<u8> bytes;
};

// The vehicle mode's members and tables by name, for a message that names what differs.
std::vector<member_t> vehicle_members() {
  std::vector<member_t> out;
  auto add = [&out](const char* name, const void* p, size_t n) {
    out.push_back(member_t{name, std::vector<u8>((const u8*)p, (const u8*)p + n)});
  };
#define ADD_MEMBER(T, name, ...) add(#name, &name, sizeof name);
  VEHICLE_ROWS_FRONT(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
  VEHICLE_ROWS_BACK(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
  VEHICLE_ROWS_OBJECTS(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
  VEHICLE_ROWS_CARRIED(ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER, ADD_MEMBER)
#undef ADD_MEMBER
  add("s_mobj_census", s_mobj_census, sizeof s_mobj_census);
  add("ss_base_arms", ss_base_arms, sizeof ss_base_arms);
  add("s_mobj", s_mobj, sizeof s_mobj);
  add("s_mcam", s_mcam, sizeof s_mcam);
  add("s_trovak", s_trovak, sizeof s_trovak);
  add("s_map_nodes", s_map_nodes, sizeof s_map_nodes);
  return out;
}

std::string differing(const std::vector<member_t>& a, const std::vector<member_t>& b) {
  std::string out;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].bytes != b[i].bytes) out += std::string(out.empty() ? "" : ", ") + a[i].name;
  }
  return out.empty() ? "(none named: a pool's records past its marks)" : out;
}
struct run_t {
  std::vector<std::vector<u8>> states;  // the whole state every LOOK_PERIOD ticks
  std::vector<u8> section;              // the vehicle section at the end
  std::vector<member_t> members;
  u32 mode = 0;
  i32 level = -1;
};

class ReplayIntoTheVehicleMode : public ::testing::Test {
 protected:
  void TearDown() override { scripted_stage_leave(&s_); }

  // The recorded ticks [from, to) played, with a look at the whole state every LOOK_PERIOD ticks.
  void replay(run_t& run, u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      if (looks_at(t)) run.states.push_back(harness_state_bytes());
      scripted_stage_replay_tick(&s_, t);
    }
  }

  void finish(run_t& run) {
    run.section = section_bytes(super_scaler_serialize);
    run.members = vehicle_members();
    run.mode = s_game.mode;
    run.level = s_game.vehicle_level;
  }

  // The brawler level at story position `position`, the story standing
  // there, and the state saved (with `again_before_first_tick`, the level
  // entered once more and the state saved before its first tick). The scripted player
  // plays it to its exit, the game runs on into the vehicle mode; then the
  // saved state is loaded and the recorded inputs are played again. Both runs
  // must stand alike every LOOK_PERIOD ticks and VEHICLE_TICKS after the exit.
  void play_twice(const char* position, i32 vehicle_level, bool again_before_first_tick = false) {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    const i32 level = level_id_from_name(position);
    ASSERT_TRUE(scripted_stage_enter(&s_, level, 1, 17));
    s_game.progress = level_story_position(&s_level_table, position);
    ASSERT_GE(s_game.progress, 0);
    if (again_before_first_tick) game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
    ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
    const std::vector<u8> start = harness_state_bytes();

    run_t first;
    while (s_.ticks < EXIT_BUDGET && s_.end == SCRIPTED_RUNNING) {
      if (looks_at(s_.ticks)) first.states.push_back(harness_state_bytes());
      scripted_stage_tick(&s_);
    }
    ASSERT_EQ(s_.end, SCRIPTED_EXIT) << scripted_stage_describe(&s_);
    const u32 end = s_.ticks + VEHICLE_TICKS;
    replay(first, s_.ticks, end);
    finish(first);
    ASSERT_EQ(first.mode, GAME_MODE_VEHICLE);
    ASSERT_EQ(first.level, vehicle_level);

    ASSERT_TRUE(harness_state_load(start));
    run_t again;
    replay(again, 0, end);
    finish(again);
    ASSERT_EQ(again.states.size(), first.states.size());
    for (size_t i = 0; i < first.states.size(); ++i) {
      ASSERT_TRUE(again.states[i] == first.states[i])
          << "look " << i << ": " << harness_state_difference(first.states[i], again.states[i]);
    }
    EXPECT_TRUE(again.section == first.section) << "members that differ: " << differing(first.members, again.members);
    EXPECT_EQ(again.mode, first.mode);
    EXPECT_EQ(again.level, first.level);
  }

  scripted_stage_t s_;
};

TEST_F(ReplayIntoTheVehicleMode, AHubsExitIntoTheLevelSelectMap) {
  play_twice("BRAWLER_LEVEL_VELMO_BAR_HUB_0", LEVEL_VEHICLE_LEVEL_SELECT);
}

TEST_F(ReplayIntoTheVehicleMode, TheRollercoastersFirstVisitIntoItsRide) {
  play_twice("BRAWLER_LEVEL_ROLLERCOASTER", VEHICLE_COASTER_RIDE, true);
}

}  // namespace
