// The wattlor-clukka beaten on its stage by the vehicle driver, alone: its
// defeat closes the craters its slams tore open before it holds the machines
// at its camera (which may stand over one), so the win costs no life, and the
// stage asks for the desert's cockpit fight.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "scripted_player.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 BUDGET = 20000;  // ticks to the boss's defeat and on to the next level

bool clukka_beaten() {
  const i32 b = ss_boss_slot;
  return b >= 0 && b < MOBJ_CAPACITY && s_mobj[b].type == MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA && s_mobj[b].state == 8;
}

i32 live_pits() {
  i32 n = 0;
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == MOBJ_TYPE_OBSTACLE_PIT ? 1 : 0;
  return n;
}

struct ClukkaDefeat : ::testing::Test {
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

TEST_F(ClukkaDefeat, TheBeatenClukkaClosesItsCratersAndTheWinCostsNoLife) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_TROVAK_WATTLOR_CLUKKA"), 1, 17));
  i32 pits_seen = 0;
  while (s.ticks < BUDGET && !clukka_beaten() && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
    pits_seen = live_pits() > pits_seen ? live_pits() : pits_seen;
  }
  ASSERT_TRUE(clukka_beaten()) << scripted_stage_describe(&s);
  EXPECT_GT(pits_seen, 0) << "its slams opened craters";
  EXPECT_EQ(live_pits(), 0) << "closed with its defeat";
  EXPECT_EQ(scripted_stage_run(&s, BUDGET), SCRIPTED_EXIT) << scripted_stage_describe(&s);
  EXPECT_EQ(super_scaler_current_level(), level_id_from_name("SUPER_SCALER_LEVEL_DESERT"));
  EXPECT_EQ(scripted_stage_lives_lost(&s), 0);
}

}  // namespace
