// The cameos and warps in the sandbox: the hero's arrival beam by colour and
// unlocked heroes, the power sword's sounds from the sword's phase to the
// tally, and the harvester warp's twist and rings by the state of its
// harvester, read only through its checked slot.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "harness.h"
#include "object_sandbox.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  POWERSWORD_SOUND = 106,
  HARVESTER_WARP = 107,
  CHARACTER_WARP = 128,
  TIME_RING = 60,
  TALLY = 174,
  HARVESTER = 313,
  HARVESTER_CLAW = 315,
  FAKE_HARVESTER = 4,  // any other type in the harvester's slot
};

class VillainCameos : public SandboxTest {
 protected:
  void TearDown() override { s_game.num_unlocked_vigilors = 6; }
};

TEST_F(VillainCameos, TheArrivalBeamFlashesAtItsColoursOffsetAndLeavesAfter30Or31Frames) {
  struct row_t {
    i32 colour, heroes;
    const char* word;
    f32 flash_x;
  };
  const row_t rows[] = {
      {0, 6, "red", 0},      {1, 6, "blue", 5},       {2, 6, "black", 16},   {2, 5, "black", 2},
      {3, 5, "pink", -25},   {4, 6, "yellow", 26},    {4, 5, "yellow", -6},  {5, 5, "green", 17},
      {9, 6, "blue", 5},  // any other value shows blue
  };
  for (const row_t& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_game.num_unlocked_vigilors = row.heroes;
    sandbox_add({.type = CHARACTER_WARP, .health = row.colour, .x = 0, .y = -1000, .z = 0});
    sandbox_run(1);
    const mcam_projection_t at = sandbox_project(row.flash_x, -1000, 20);
    const std::string flash = std::string("fx/vigilors/") + row.word + "/warp_12";
    EXPECT_EQ(sandbox_sprite_draws(flash.c_str(), 0, at.sx, at.sy, 0.75f).size(), 1u) << row.colour << " " << row.heroes;
    u32 ticks = 1;
    for (; ticks < 40 && sandbox_live(CHARACTER_WARP) > 0; ++ticks) sandbox_run(1);
    EXPECT_GE(ticks, 30u) << row.colour;
    EXPECT_LE(ticks, 31u) << row.colour;
  }
}

TEST_F(VillainCameos, ThePowerSwordLoopStartsWithTheSwordAndStopsAtTheTally) {
  const i32 slot = sandbox_add({.type = POWERSWORD_SOUND});
  sandbox_run(5);
  EXPECT_EQ(s_mobj[slot].misc5, 0) << "waiting for the sword";
  ss_sword_phase = 1;
  sandbox_run(1);
  EXPECT_EQ(s_mobj[slot].misc5, 1);
  sandbox_run(5);
  EXPECT_EQ(s_mobj[slot].misc5, 1) << "it starts once";
  sandbox_add({.type = TALLY, .health = 90});
  sandbox_run(3);
  EXPECT_EQ(s_mobj[slot].misc5, 2);
  EXPECT_EQ(ss_elevator_voice, -1) << "no loop channel kept";
}

TEST_F(VillainCameos, TheHarvesterWarpTwistsAndSendsRingsOnlyOnceTheHarvestersPartsAreGone) {
  struct row_t {
    const char* what;
    i32 harvester_type;  // 0: the warp names a slot past the pool
    bool parts_gone, claws;
    i32 state;  // the warp's state after 100 frames; 0 removed
    bool twist, rings;
  };
  const row_t rows[] = {
      {"no harvester in its slot", FAKE_HARVESTER, true, true, 1, false, false},
      {"a slot past the pool", 0, true, true, 1, false, false},
      {"the parts not all gone", HARVESTER, false, true, 3, false, false},
      {"the parts gone", HARVESTER, true, true, 3, true, true},
      {"no claw left: winds down", HARVESTER, true, false, 0, false, false},
  };
  for (const row_t& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Ahead of the vehicles, which reach it, but never behind the camera, where the harvester's fight would end.
    const i32 h = row.harvester_type ? sandbox_add({.type = row.harvester_type, .health = 50, .y = -900}) : 5000;
    // A harvester held where the row puts it, in a state its own fight leaves alone: it neither sets up, moves
    // nor spawns its parts, which the rows place themselves.
    if (row.harvester_type == HARVESTER) s_mobj[h].state = 100;
    if (row.claws) {
      const i32 claw = sandbox_add({.type = HARVESTER_CLAW, .y = -1000, .r = (f32)h});
      s_mobj[claw].state = 100;  // as the harvester: past its set-up, held
      s_mobj[claw].misc5 = h;
    }
    for (i32 k = 0; k < 5; ++k) ss_part_health[k] = row.parts_gone ? 0 : 5;
    sandbox_run(2);  // the census has counted the claws
    const i32 warp = sandbox_add({.type = HARVESTER_WARP, .health = h});
    f32 most_twist = 0;
    for (i32 k = 0; k < 100; ++k) {
      sandbox_run(1);
      most_twist = fmaxf(most_twist, fabsf(s_mcam[mcam_active_index()].twist));
    }
    const mobj_t& w = s_mobj[warp];
    if (row.state == 0) {
      EXPECT_FALSE(w.state > 0 && w.type == HARVESTER_WARP) << row.what;
      EXPECT_EQ(s_mcam[mcam_active_index()].twist, 0.0f) << row.what;
    } else {
      EXPECT_EQ(w.state, row.state) << row.what;
    }
    EXPECT_EQ(most_twist > 0.01f, row.twist) << row.what;
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, TIME_RING) > 0, row.rings) << row.what;
  }
}

}  // namespace
