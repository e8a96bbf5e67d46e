// The desert arch's hidden collectable found by the vehicle driver, alone:
// it stands on the right verge before the harvester, and the machine that
// shoots it apart or drives into it enters it in the collectable record.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "save/collectables.h"
#include "scripted_player.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 BUDGET = 4000;         // ticks to drive past it
const i32 COLLECTABLE = 9;       // the stage's collectable bit
const f32 PAST_IT = -9000.0f;    // a machine this far down the track has passed it

i32 live_secrets() {
  i32 n = 0;
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == MOBJ_TYPE_SECRET ? 1 : 0;
  return n;
}

struct DesertArchSecret : ::testing::Test {
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

TEST_F(DesertArchSecret, TheDriverTakesTheStagesCollectableOnItsWay) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_DESERT_ARCH"), 1, 17));
  ASSERT_FALSE(secret_is_collected(COLLECTABLE));
  i32 seen = 0;
  while (s.ticks < BUDGET && s_trovak[0].y > PAST_IT && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
    seen = live_secrets() > seen ? live_secrets() : seen;
  }
  ASSERT_LE(s_trovak[0].y, PAST_IT) << scripted_stage_describe(&s);
  EXPECT_EQ(seen, 1) << "the script places one";
  EXPECT_EQ(live_secrets(), 0);
  EXPECT_TRUE(secret_is_collected(COLLECTABLE));
}

}  // namespace
