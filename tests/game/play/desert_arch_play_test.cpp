// The desert arch driven by the vehicle driver, alone, through its first
// stretches: the hidden collectable on the right verge entered in the
// collectable record because the machine shot it apart or drove into it, the
// harvester burst at its stop line, and the underground base's hall, whose
// laser ships fly while its nodes are shot apart, left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "level/level_ids.h"
#include "save/collectables.h"
#include "scripted_player.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 BUDGET = 9000;      // ticks to drive out of the base
const i32 COLLECTABLE = 9;    // the stage's collectable bit
const f32 PAST_IT = -9000.0f;  // a machine this far down the track has passed the collectable

i32 live(i32 type) {
  i32 n = 0;
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type ? 1 : 0;
  return n;
}

struct DesertArch : ::testing::Test {
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

TEST_F(DesertArch, TheDriverTakesTheCollectableAndBeatsTheHarvesterAndTheBase) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_DESERT_ARCH"), 1, 17));
  ASSERT_FALSE(secret_is_collected(COLLECTABLE));
  i32 secrets = 0, harvesters = 0, bases = 0, ships = 0;
  bool collected_on_the_verge = false;
  while (s.ticks < BUDGET && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
    secrets = std::max(secrets, live(MOBJ_TYPE_SECRET));
    harvesters = std::max(harvesters, live(MOBJ_TYPE_HARVESTER));
    bases = std::max(bases, live(MOBJ_TYPE_UNDERGROUND_BASE));
    ships = std::max(ships, live(MOBJ_TYPE_ELEVATOR_FLYER));
    if (s_trovak[0].y > PAST_IT) collected_on_the_verge = secret_is_collected(COLLECTABLE);
    if (bases > 0 && live(MOBJ_TYPE_UNDERGROUND_BASE) == 0) break;
  }
  EXPECT_EQ(secrets, 1) << "the script places one";
  EXPECT_TRUE(collected_on_the_verge) << "taken before the harvester";
  EXPECT_EQ(harvesters, 1);
  EXPECT_EQ(live(MOBJ_TYPE_HARVESTER), 0) << "beaten";
  EXPECT_EQ(bases, 1);
  EXPECT_GT(ships, 0) << "the base's laser ships flew";
  EXPECT_EQ(live(MOBJ_TYPE_UNDERGROUND_BASE), 0) << "left behind " << scripted_stage_describe(&s);
  EXPECT_EQ(scripted_stage_lives_lost(&s), 0);
}

}  // namespace
