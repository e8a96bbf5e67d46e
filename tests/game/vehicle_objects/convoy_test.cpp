// The convoy in the sandbox on the bike level with the rewind: carriers whose
// armour and crystal take shots by the player count, a countdown that runs
// out and asks for the rewind the mode then plays back, the manager that
// counts it and places the next carrier, the finish request after the last
// with the achievement only for a run without a rewind, the medium manager's
// clock that waits for the bikes to land, replays, and damaged records.
#include <gtest/gtest.h>
#include <stdint.h>

#include "achievement/achievement.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/app.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  QUESSA_LAUGH = 214,
  CARRIER = 216,
  TANK = 217,
  FLASH = 218,
  MANAGER = 219,
  MANAGER_MEDIUM = 220,
  TIME_RING = 60,
  BIKE_LEVEL = 3,
  BIKES = 5,
};

class Convoy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    enter(1);
  }
  static void enter(i32 vehicles, i32 difficulty = 1) {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    scene.vehicles = vehicles;
    scene.difficulty = difficulty;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.cutscene_active = 0;
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].state > 0 && s_mobj[slot].type == type; }
  // One plain shot into the carrier's armour box or, once exposed, its crystal box.
  static void shoot_carrier(i32 slot) {
    const mobj_t& m = s_mobj[slot];
    const f32 s = 0.3f;
    if (m.misc2 == 0) {
      sandbox_shot(0, m.x, m.y + 150, m.z);
    } else {
      sandbox_shot(0, m.x - 50 * s, m.y + 150, m.z);
    }
  }
  // Shots until the carrier's phase changes or it breaks up; the number that hit.
  static i32 shoot_until(i32 slot, bool until_exposed, i32 limit) {
    i32 n = 0;
    while (n < limit && live(slot, CARRIER) && s_mobj[slot].state == 2 &&
           (until_exposed ? s_mobj[slot].misc2 == 0 : true)) {
      const i32 before = s_mobj[slot].health;
      const i32 phase = s_mobj[slot].misc2;
      shoot_carrier(slot);
      sandbox_run(1);
      if (s_mobj[slot].health != before || s_mobj[slot].misc2 != phase || s_mobj[slot].state != 2) ++n;
    }
    return n;
  }
  static i32 carrier_of(i32 manager) { return s_mobj[manager].misc4; }
  static u32 achievement_commands() { return s_app.achievement_service ? s_app.achievement_service->commands.used : 0; }
};

TEST_F(Convoy, CarrierArmourAndCrystalLastByThePlayerCount) {
  const struct {
    i32 vehicles, armour, crystal;
  } cases[] = {{1, 60, 16}, {6, 135, 96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vehicles);
    enter(c.vehicles);
    const i32 carrier = sandbox_add({.type = CARRIER, .y = s_mcam[0].y - 1500, .z = -60});
    sandbox_run(1);
    ASSERT_TRUE(live(carrier, CARRIER));
    EXPECT_EQ(s_mobj[carrier].health, c.armour);
    EXPECT_EQ(boss_angle_phase, (f32)c.armour) << "the bar's full value";
    shoot_carrier(carrier);
    sandbox_run(1);
    EXPECT_EQ(s_mobj[carrier].health, c.armour - 1);
    EXPECT_EQ(s_mobj[carrier].misc4, 3) << "hit flash of 4, drawn once";
    // The armour breaks on the hit that takes it below 0.
    EXPECT_EQ(shoot_until(carrier, true, 400), c.armour);
    EXPECT_EQ(s_mobj[carrier].misc2, 1);
    EXPECT_EQ(s_mobj[carrier].health, c.crystal);
    EXPECT_EQ(boss_angle_phase, (f32)c.crystal);
    EXPECT_EQ(s_mobj[carrier].misc1, 43) << "the armour burst, one frame on";
  }
}

TEST_F(Convoy, TheArmourHitPushesTheCarrierAheadByThePlayerCount) {
  const struct {
    i32 vehicles;
    f32 push;
  } cases[] = {{1, -16.0f}, {2, -8.0f}, {4, -4.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vehicles);
    enter(c.vehicles);
    const i32 carrier = sandbox_add({.type = CARRIER, .y = s_mcam[0].y - 1500, .z = -60});
    sandbox_run(1);
    shoot_carrier(carrier);
    sandbox_run(1);
    EXPECT_EQ(s_mobj[carrier].tr, c.push) << "set by the hit after the frame's motion";
  }
}

TEST_F(Convoy, ADestroyedCrystalFlashesBreaksUpAndSignalsTheManagerThatEndsTheStageWithTheAchievement) {
  const i32 manager = sandbox_add({.type = MANAGER, .x = 1, .y = s_mcam[0].y - 1500, .vy = -2000});
  sandbox_run(241);
  ASSERT_EQ(s_mobj[manager].state, 2);
  EXPECT_EQ(ss_crystal_manager_slot, manager);
  EXPECT_EQ(s_mobj[manager].health, 1);
  EXPECT_EQ(s_mobj[manager].misc2, 14400 - 1) << "difficulty 1's clock";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, QUESSA_LAUGH), 1);
  const i32 carrier = carrier_of(manager);
  ASSERT_TRUE(live(carrier, CARRIER));
  ASSERT_EQ(shoot_until(carrier, true, 200), 61);
  const u32 score = player_get_level_score(0);
  EXPECT_EQ(shoot_until(carrier, false, 200), 16);
  EXPECT_EQ(player_get_level_score(0) - score, 16u * 40);
  EXPECT_EQ(s_mobj[carrier].state, 3) << "breaking up";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, FLASH), 1);
  EXPECT_EQ(sandbox_live(TIME_RING), 0) << "the time rings go with the crystal";
  const u32 commands = achievement_commands();
  for (u32 k = 0; k < 200 && ss_flag_crystal == 0; ++k) sandbox_run(1);
  EXPECT_EQ(ss_flag_crystal, 1) << "the finish request";
  EXPECT_GE(ss_team_grace, 230) << "its 240-frame hold";
  EXPECT_EQ(s_mobj[manager].health, 0);
  EXPECT_FALSE(live(carrier, CARRIER) && s_mobj[carrier].state == 3);
  EXPECT_GT(achievement_commands(), commands) << "no rewind: the convoy achievement";
  EXPECT_EQ(sandbox_live(CARRIER), 1) << "the last kill still places a carrier";
}

TEST_F(Convoy, ACountdownRunOutRequestsTheRewindThatTheManagerCountsAndThatCostsTheAchievement) {
  const i32 manager = sandbox_add({.type = MANAGER, .x = 1, .y = s_mcam[0].y - 1500, .vy = -2000});
  // Long enough a stage that the rewind lands after the manager's start delay.
  sandbox_run(241 + 400);
  const i32 carrier = carrier_of(manager);
  ASSERT_TRUE(live(carrier, CARRIER));
  ASSERT_EQ(shoot_until(carrier, true, 200), 61);
  // Left alone, the exposed crystal's count runs down and, 60 frames below 11, asks for the rewind.
  u32 k = 0;
  for (; k < 600 && ss_rewind_frames == 0; ++k) sandbox_run(1);
  ASSERT_GT(ss_rewind_frames, 0) << "the rewind request";
  EXPECT_LT(s_mobj[carrier].misc7, 11);
  for (k = 0; k < 400 && (s_mobj[manager].color & 0xFF) == 0; ++k) sandbox_run(1);
  EXPECT_EQ(s_mobj[manager].color & 0xFF, 1u) << "the manager counted the rewind";
  EXPECT_EQ(ss_rewind_tick, 0) << "the playback is over";
  // Played back to before the armour broke, the carrier comes out of the rewind 10 counts up.
  ASSERT_TRUE(live(carrier, CARRIER));
  EXPECT_EQ(s_mobj[carrier].misc2, 0);
  EXPECT_EQ(s_mobj[carrier].misc7, 50);
  const u32 commands = achievement_commands();
  ASSERT_GT(shoot_until(carrier, true, 200), 0);
  EXPECT_EQ(shoot_until(carrier, false, 200), 16);
  for (k = 0; k < 200 && ss_flag_crystal == 0; ++k) sandbox_run(1);
  EXPECT_EQ(ss_flag_crystal, 1);
  EXPECT_EQ(achievement_commands(), commands) << "a rewind happened: no achievement";
}

TEST_F(Convoy, TheMediumManagersClockWaitsForEveryBikeOnTheGround) {
  const i32 manager = sandbox_add({.type = MANAGER_MEDIUM, .x = 2, .y = s_mcam[0].y - 1500, .vy = -2000});
  sandbox_run(2);
  ASSERT_EQ(s_mobj[manager].state, 2);
  EXPECT_EQ(s_mobj[manager].health, 2) << "the script's count on any difficulty";
  s_mobj[manager].misc2 = 1;
  s_trovak[0].z = -50;  // in the air
  sandbox_at(sandbox_tick(), [] { s_trovak[0].z = -50; });
  sandbox_run(1);
  EXPECT_EQ(s_mobj[manager].misc2, 0);
  EXPECT_EQ(ss_flag_crystal, 0) << "a bike in the air: the stage waits";
  EXPECT_EQ(s_mobj[manager].tr, 20.0f);
  s_trovak[0].z = 0;
  s_trovak[TROVAK_SLOTS].y_offset = 0;
  for (u32 k = 0; k < 60 && ss_flag_crystal == 0; ++k) sandbox_run(1);
  EXPECT_EQ(ss_flag_crystal, 1) << "every bike down: the finish request";
}

TEST_F(Convoy, DamagedRecordsRunWithoutAFault) {
  const f32 y = s_mcam[0].y - 1500;
  const i32 manager = sandbox_add({.type = MANAGER, .x = 2, .y = y});
  const i32 medium = sandbox_add({.type = MANAGER_MEDIUM, .x = -7, .y = y});
  const i32 deep = sandbox_add({.type = MANAGER_MEDIUM, .x = 2, .y = y});
  const i32 flash = sandbox_add({.type = FLASH, .health = 2999999, .y = y});
  const i32 carrier = sandbox_add({.type = CARRIER, .y = y, .z = -60});
  const i32 tank = sandbox_add({.type = TANK, .y = y - 200});
  sandbox_run(1);
  s_mobj[manager].state = 2;
  s_mobj[manager].misc4 = 123456789;  // a carrier slot outside the pool
  s_mobj[medium].misc4 = tank;        // a record of another type
  s_mobj[medium].misc7 = 50;
  s_mobj[medium].health = 400;        // no digit for it
  s_mobj[deep].health = INT32_MIN + 2;  // its count less this passes 32 bits
  s_mobj[carrier].color = 7;          // a loop channel no object owns
  s_mobj[carrier].misc2 = 1;
  s_mobj[carrier].misc7 = -2000000000;
  s_mobj[flash].health = carrier + 1;
  sandbox_run(5);
  EXPECT_TRUE(live(manager, MANAGER));
  EXPECT_TRUE(live(medium, MANAGER_MEDIUM));
  EXPECT_TRUE(live(deep, MANAGER_MEDIUM));
  EXPECT_TRUE(live(carrier, CARRIER));
  EXPECT_TRUE(live(tank, TANK));
}

TEST_F(Convoy, AConvoyReplaysAndSavesToTheSameBytes) {
  enter(2);
  const i32 manager = sandbox_add({.type = MANAGER, .x = 2, .y = s_mcam[0].y - 1500, .vy = -2000});
  sandbox_add({.type = TANK, .y = s_mcam[0].y - 900});
  sandbox_run(245);
  const u32 t0 = sandbox_tick();
  for (u32 t = 0; t < 300; t += 2) {
    sandbox_at(t0 + t, [manager] {
      const i32 c = s_mobj[manager].misc4;
      if (c >= 0 && c < MOBJ_CAPACITY && s_mobj[c].state == 2 && s_mobj[c].type == CARRIER) shoot_carrier(c);
    });
  }
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// A replay over the exposed crystal's countdown, loaded halfway while it
// runs; the run and the play on past its end stop short of the rewind request.
TEST_F(Convoy, AReplayLoadedWhileTheCrystalsCountdownRunsEndsOnTheSameCount) {
  const i32 manager = sandbox_add({.type = MANAGER, .x = 1, .y = s_mcam[0].y - 1500, .vy = -2000});
  sandbox_run(241 + 400);
  const i32 carrier = carrier_of(manager);
  ASSERT_TRUE(live(carrier, CARRIER));
  ASSERT_EQ(shoot_until(carrier, true, 200), 61);
  const i32 count = s_mobj[carrier].misc7;
  const std::vector<u8> exposed = harness_state_bytes();
  const u32 t0 = sandbox_tick();
  u32 until_rewind = 0;
  while (until_rewind < 600 && ss_rewind_frames == 0) {
    sandbox_run(1);
    ++until_rewind;
  }
  ASSERT_GT(ss_rewind_frames, 0);
  ASSERT_GT(until_rewind, 90u);
  // A state load leaves a rewind request or playback of before it running: let this one end first.
  for (u32 k = 0; k < 400 && (ss_rewind_frames > 0 || ss_rewind_tick > 0); ++k) sandbox_run(1);
  ASSERT_TRUE(harness_state_load(exposed));
  const u32 ticks = until_rewind * 2 / 3 - 4;
  sandbox_play(t0, t0 + ticks / 2);
  EXPECT_EQ(s_mobj[carrier].misc2, 1) << "still exposed";
  EXPECT_LT(s_mobj[carrier].misc7, count) << "its countdown running at the halfway load";
  ASSERT_TRUE(harness_state_load(exposed));
  replay_check(ticks, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_EQ(ss_rewind_frames, 0);
  EXPECT_LT(s_mobj[carrier].misc7, count);
}

}  // namespace
