// The cameos and warps in the sandbox: the hero's arrival beam by colour and
// unlocked heroes, the power sword's sounds from the sword's phase to the
// tally, the harvester warp's twist and rings by the state of its harvester,
// read only through its checked slot, the eye monster's cameo from its wake
// window to its low pass and a shot at it, and the burning patch a vehicle
// drives into.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/bullets.h"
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
  BRANNOC_FLAME = 56,
  BLINKOR_CAMEO = 143,
  DEBRIS_ROCK = 35,
};

i32 live_bullets(i32 type) {
  i32 n = 0;
  for (const bullet_t& b : s_bullets) n += b.state > 0 && b.type == type;
  return n;
}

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

TEST_F(VillainCameos, AVehicleInTheFlameIsThrownAndBurnedAndHurtOnlyOutOfGrace) {
  struct row_t {
    const char* what;
    i32 grace, player_type;
    f32 health;
    f32 health_after;
    bool destroyed;
  };
  const row_t rows[] = {
      {"in grace: thrown and burned, no damage", 60, 1, 100, 100, false},
      {"out of grace: a third of its health", 0, 1, 100, 100 - 33.33333f, false},
      {"the last of its health: destroyed", 0, 1, 30, 0, true},
      {"the last of its health with player type 5: kept", 0, 5, 30, 0, false},
  };
  for (const row_t& row : rows) {
    sandbox_scene_t scene;
    scene.player_type = row.player_type;
    ASSERT_TRUE(sandbox_enter(scene));
    trovak_t& v = s_trovak[0];
    v.inv = row.grace;
    player_set_health(0, row.health);
    // The patch a little to the vehicle's right: the throw is to the left, 22 plus 8 away from the flame.
    sandbox_add({.type = BRANNOC_FLAME, .x = v.x + 10, .y = v.y, .z = 0});
    sandbox_run(1);
    EXPECT_LT(v.vx, -8.0f) << row.what;
    EXPECT_GE(live_bullets(BULLET_EXPLOSION_LARGE), 2) << row.what << ": the vehicle's and the patch's flames";
    EXPECT_NEAR(player_get_health(0), row.health_after, 0.01f) << row.what;
    EXPECT_EQ(v.respawn != 0, row.destroyed) << row.what;
    if (row.health_after > 0) {
      EXPECT_GE(v.inv, 49) << row.what << ": grace of at least 50";
    }
  }
}

TEST_F(VillainCameos, TheFlameFlickersOnItsBaseUntilThePlayersHavePassedIt) {
  const f32 y = s_mcam[0].y - 1000;
  sandbox_add({.type = BRANNOC_FLAME, .x = 400, .y = y, .z = 0});
  sandbox_run(8);
  std::vector<f32> heights;
  for (const sandbox_draw_t& d : sandbox_sprite_draws("backgrounds/crater_04")) heights.push_back(d.scale_y);
  ASSERT_EQ(heights.size(), 8u);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  EXPECT_EQ(heights.size(), 4u) << "four heights";
  for (i32 k = 0; k < 6 && sandbox_live(BRANNOC_FLAME) > 0; ++k) {
    s_mcam[mcam_active_index()].y = y - 1;  // the camera passes it
    sandbox_run(1);
  }
  EXPECT_EQ(sandbox_live(BRANNOC_FLAME), 0);
}

TEST_F(VillainCameos, TheEyeCameoWakesInItsWindowOrLeavesWhenPassedInOneFrame) {
  struct row_t {
    const char* what;
    f32 ahead;  // the cameo's y minus the front vehicle's
    i32 state;  // after a frame; 0 removed
    bool cutscene;
  };
  const row_t rows[] = {
      {"far ahead: waiting", 600, 1, false},
      {"near: the cutscene starts, still waiting", 200, 1, true},
      {"in the wake window", 405, 2, false},
      {"passed without waking", 420, 0, false},
  };
  for (const row_t& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const f32 front = s_trovak[0].y;
    // The cameo is ahead (lower y) in the waiting rows and behind in the others.
    const f32 y = row.state == 1 && !row.cutscene ? front - row.ahead : front + row.ahead;
    const i32 slot = sandbox_add({.type = BLINKOR_CAMEO, .health = 300, .x = 0, .y = y, .z = -400});
    sandbox_run(1);
    const mobj_t& m = s_mobj[slot];
    if (row.state == 0) {
      EXPECT_FALSE(live(slot, BLINKOR_CAMEO)) << row.what;
      EXPECT_EQ(sandbox_sprite_draws("bosses/eye/eye").size(), 0u) << row.what << ": never shown";
    } else {
      EXPECT_EQ(m.state, row.state) << row.what;
    }
    const bool started = !sandbox_record().cutscenes.empty() && sandbox_record().cutscenes[0] == "cs_ep3_mines_0";
    EXPECT_EQ(started, row.cutscene) << row.what;
  }
}

TEST_F(VillainCameos, TheAwakeCameoStaysAbove300ThrowsUpRocksLowAndAShotOnlyFlashesIt) {
  const f32 front = s_trovak[0].y;
  const i32 slot = sandbox_add({.type = BLINKOR_CAMEO, .health = 600, .x = 0, .y = front + 405, .z = 0});
  s_mobj[slot].misc3 = 1;  // its cutscene already seen on the way in
  sandbox_run(1);
  const mobj_t& m = s_mobj[slot];
  ASSERT_EQ(m.state, 2);
  f32 lowest = -1e9f;
  for (i32 k = 0; k < 40; ++k) {
    sandbox_run(1);
    lowest = fmaxf(lowest, m.z);
  }
  EXPECT_LE(lowest, -300.0f) << "never lower than 300 above the track";
  EXPECT_GT(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 0) << "rocks thrown up on its low pass";
  EXPECT_EQ(sandbox_sprite_draws("bosses/eye/tendril_sphere", sandbox_tick() - 1).size(), 16u + 11u + 11u);
  const i32 stay = m.health;
  sandbox_shot(0, m.x, m.y - 100, m.z - 220);
  sandbox_run(1);
  EXPECT_EQ(m.misc8, 4) << "the hit flash";
  EXPECT_EQ(m.health, stay - 1) << "only its stay counting down: no damage";
  EXPECT_TRUE(live(slot, BLINKOR_CAMEO));
  // After its stay it rises and runs ahead, and stays in the pool.
  s_mobj[slot].health = 0;
  const f32 z = m.z, pace = m.vr;
  sandbox_run(60);
  EXPECT_LT(m.z, z - 60) << "rising";
  EXPECT_LT(m.vr, pace - 600) << "running ahead";
  EXPECT_TRUE(live(slot, BLINKOR_CAMEO));
}

TEST_F(VillainCameos, TheCameoAndTheFlameReplayToOneHashAndSaveAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 3;
  ASSERT_TRUE(sandbox_enter(scene));
  const f32 front = s_trovak[0].y;
  const i32 slot = sandbox_add({.type = BLINKOR_CAMEO, .health = 400, .x = 0, .y = front + 405, .z = -320});
  s_mobj[slot].misc3 = 1;  // its cutscene already seen on the way in
  for (i32 k = 0; k < 3; ++k) sandbox_add({.type = BRANNOC_FLAME, .x = s_trovak[k].x, .y = front - 200, .z = 0});
  sandbox_run(5);  // awake, its tendrils hanging
  const u32 t0 = sandbox_tick();
  replay_check(160, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
