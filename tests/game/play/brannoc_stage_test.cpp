// The brannoc stages as the vehicle driver plays them from their starts to
// the results, through pad inputs alone. On the battle machines' stretch
// they meet every family the stage places (the general's fly-by, the
// strafing flyers, the air busters, the underground base, the boss's weapon
// drops), the HUD's coin counts run, and the stage's collectable is found by
// driving into it; the cockpit fight ends in the sword and the button mash.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "save/collectables.h"
#include "scripted_player.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const i32 COLLECTABLE = 7;  // the eighth collectable, the stage's secret of kind 0
const i32 BRAWLER_BANK = 4;
const i32 TROVAK_COIN_COUNTER = 210;
const i32 TROVAK_LIVES_STATUS = 359;

struct met_t {
  bool fly_by = false, counter = false, banner = false, drop = false;
  i32 busters_seen = 0,  // the most in the air at once
       busters_down = 0, flyers_down = 0;
};

TEST(BrannocStage, TheDriverMeetsEveryFamilyAndFindsTheCollectable) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_FALSE(secret_is_collected(COLLECTABLE));
  scripted_stage_t s;
  ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_TROVAK_BRANNOC"), 1, 17));
  met_t met;
  // Per slot, whether it held a flying air buster or strafing flyer on the tick before.
  static bool flying[MOBJ_CAPACITY];
  for (bool& f : flying) f = false;
  while (s.ticks < 13000 && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
    i32 busters = 0;
    for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
      const mobj_t& m = s_mobj[k];
      const bool buster = m.state > 0 && m.type == MOBJ_TYPE_OLM_AIR_BUSTER;
      const bool flyer = m.state > 0 && m.type == MOBJ_TYPE_TROVAK_FLYER;
      // Shot down, either one falls (state 4): counted on the tick it starts to.
      if ((buster || flyer) && m.state == 4 && flying[k]) (buster ? met.busters_down : met.flyers_down) += 1;
      flying[k] = (buster || flyer) && m.state != 4;
      busters += buster ? 1 : 0;
      if (m.state <= 0) continue;
      met.fly_by |= m.type == MOBJ_TYPE_FLYING_BRANNOC;
      met.counter |= m.type == TROVAK_COIN_COUNTER && ss_coin_counter_shown;
      met.banner |= m.type == TROVAK_LIVES_STATUS;
      met.drop |= m.type == MOBJ_TYPE_TROVAK_RING && m.z == -150;  // dropped into the boss's fight
    }
    met.busters_seen = busters > met.busters_seen ? busters : met.busters_seen;
  }
  EXPECT_EQ(s.end, SCRIPTED_RESULTS) << scripted_stage_describe(&s);
  EXPECT_TRUE(secret_is_collected(COLLECTABLE)) << "driven into";
  EXPECT_GE(ss_sprite_cached(BRAWLER_BANK, "items/collectibles/collectible_08"), 0) << "it shows";
  EXPECT_TRUE(met.fly_by);
  EXPECT_TRUE(met.counter);
  EXPECT_TRUE(met.banner);
  EXPECT_TRUE(met.drop) << "the dispenser dropped its pickups into the fight";
  EXPECT_EQ(met.busters_seen, 2) << "both at once";
  EXPECT_GE(met.busters_down, 1);
  EXPECT_GT(met.flyers_down, 0);
  scripted_stage_leave(&s);
}

// The general's stage boxed by the driver: the transformation skipped, every
// segment filled, the sword drawn and struck, and the button mash answered by
// every player, which destroys him (rather than leaving him beaten) before the tally.
TEST(BrannocStage, TheDriverBoxesTheGeneralThroughTheSwordAndTheMash) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  for (const i32 players : {1, 2}) {
    SCOPED_TRACE(players);
    scripted_stage_t s;
    ASSERT_TRUE(scripted_stage_enter_vehicle(&s, level_id_from_name("SUPER_SCALER_LEVEL_BRANNOC"), players, 17));
    bool sword = false, destroyed = false, beaten = false;
    while (s.ticks < 30000 && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
      const i32 b = ss_boss_slot;
      if (b < 0 || b >= MOBJ_CAPACITY || s_mobj[b].type != MOBJ_TYPE_BOSS_BLINKOR_V2) continue;
      sword |= kx_sword_phase() > 0;
      destroyed |= s_mobj[b].state == 24;
      beaten |= s_mobj[b].state == 33;
    }
    EXPECT_EQ(s.end, SCRIPTED_RESULTS) << scripted_stage_describe(&s);
    EXPECT_TRUE(sword);
    EXPECT_TRUE(destroyed) << "every player finished the mash";
    EXPECT_FALSE(beaten);
    scripted_stage_leave(&s);
  }
}

}  // namespace
