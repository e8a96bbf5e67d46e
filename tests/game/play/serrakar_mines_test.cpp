// The serrakar's mines (level 17) driven by the vehicle driver through pad
// inputs alone, watched for what a player meets on the way: a gunship shot
// down drops a grell by parachute, the crystal carrier climbs away with its
// bin and is shot down, the machines find the stage's collectable (18), the
// underground base's hall is emptied of its nodes and collapses, and the
// mines' exit leads on to the next story level.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "save/collectables.h"
#include "scripted_player.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 BUDGET = 20000;  // ticks
const i32 COLLECTABLE = 18;

struct seen_t {
  bool para_grell = false, carrier_lifting = false, drop = false, base_collapsing = false, elevator_ships = false;
};

void look(seen_t* seen) {
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    if (m.type == MOBJ_TYPE_OLM_PARA_GRELL) seen->para_grell = true;
    if (m.type == MOBJ_TYPE_TROVAK_CRYSTAL_CARRIER && m.state == 4) seen->carrier_lifting = true;
    if (m.type == MOBJ_TYPE_SECRET_DROP) seen->drop = true;
    if (m.type == MOBJ_TYPE_UNDERGROUND_BASE && m.misc2 == 3) seen->base_collapsing = true;
    if (m.type == MOBJ_TYPE_ELEVATOR_FLYER) seen->elevator_ships = true;
  }
}

TEST(SerrakarMines, TheDriverMeetsTheStagesFamiliesFindsItsCollectableAndLeavesByTheExit) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  // The collectable may have been found by an earlier test of this program:
  // it is forgotten for this run and the record put back as it was after it.
  const u32 found = s_game.found_collectables;
  s_game.found_collectables &= ~(1u << COLLECTABLE);
  scripted_stage_t s;
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_TROVAK_SERRAKAR"), 1, 17));
  seen_t seen;
  scripted_end_t end = SCRIPTED_RUNNING;
  while (s.ticks < BUDGET && end == SCRIPTED_RUNNING) {
    end = scripted_stage_tick(&s);
    look(&seen);
  }
  const bool collected = secret_is_collected(COLLECTABLE);
  const std::string where = scripted_stage_describe(&s);
  scripted_stage_leave(&s);
  s_game.found_collectables = found;
  EXPECT_EQ(end, SCRIPTED_EXIT) << where;
  EXPECT_TRUE(seen.para_grell) << "a gunship shot down drops a grell by parachute";
  EXPECT_TRUE(seen.carrier_lifting) << "the carrier climbs away with its bin";
  EXPECT_TRUE(seen.drop) << "shot down while it climbs, it drops the collectable";
  EXPECT_TRUE(collected) << "the machines take the collectable";
  EXPECT_TRUE(seen.elevator_ships) << "the elevator ships follow the machines down";
  EXPECT_TRUE(seen.base_collapsing) << "the hall's nodes destroyed, it collapses";
}

}  // namespace
