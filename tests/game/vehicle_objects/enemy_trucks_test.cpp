// The road's trucks in the sandbox: the monster trucks' limit (counted
// within one frame and kept across a load), their shots, a bike's fire
// wearing one down, hits, explosion and jump-in; the oil trucks that blow up on contact or crash a bike met
// head-on; damaged records; and a road of trucks that replays and saves to
// the same bytes.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MONSTER = 224,
  COMPANION = 225,
  BIKE_MONSTER = 226,
  OIL = 227,
  BIKE_OIL = 228,
  SET_MAX_TRUCKS = 155,
  TURRET_BULLET = 186,
  TYRE = 39,
  RING_OF_FIRE = 262,
  DISMOUNT = 6,
  BIKE_LEVEL = 3,
  BIKES = 5,
};

class EnemyTrucks : public SandboxTest {
 protected:
  // A truck ahead of the vehicles, far to the side of them.
  static i32 truck(i32 type, f32 ahead, f32 x = 500, i32 health = 30) {
    return sandbox_add({.type = type, .health = health, .x = x, .y = s_mcam[0].y - ahead});
  }
  static void enter_bikes() {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.cutscene_active = 0;
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
    ASSERT_EQ(s_trovak[0].inv, 0);
  }
  static u32 frames_of(const char* name) {
    const gltf_model_t* e = gltf_model_get(gltf_model_load(name, "Tesk/Vehicles"));
    return e ? e->nframes : 0;
  }
};

TEST_F(EnemyTrucks, TheModelsAreThere) {
  for (const char* name : {"monster_truck_idle", "monster_truck_hit", "monster_truck_explode", "monster_truck_jump_1",
                           "monster_truck_jump_2", "monster_truck_jump_3", "oil_truck"})
    EXPECT_GT(frames_of(name), 1u) << name;
}

TEST_F(EnemyTrucks, TrucksSpawnedInOneFrameCountEachOtherAgainstTheLimit) {
  const struct {
    i32 limit, spawned, alive;
  } cases[] = {{0, 2, 0}, {1, 3, 1}, {2, 3, 2}, {5, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_max_trucks = c.limit;
    for (i32 k = 0; k < c.spawned; ++k) truck(MONSTER, 1500 + 300 * (f32)k, -400 + 400 * (f32)k);
    sandbox_run(1);
    EXPECT_EQ(sandbox_live(MONSTER), c.alive);
    EXPECT_EQ(sandbox_live(COMPANION), c.alive) << "one companion each";
  }
}

TEST_F(EnemyTrucks, ALoadedStateFromBeforeASetMaxTrucksBringsTheOldLimitBack) {
  ss_max_trucks = 3;
  const std::vector<u8> before = harness_state_bytes();
  sandbox_add({.type = SET_MAX_TRUCKS, .health = 1});
  sandbox_run(1);
  ASSERT_EQ(ss_max_trucks, 1);
  ASSERT_TRUE(harness_state_load(before));
  EXPECT_EQ(ss_max_trucks, 3);
  truck(MONSTER, 1500, -300);
  truck(MONSTER, 1800, 300);
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(MONSTER), 2);
}

TEST_F(EnemyTrucks, ATruckWithoutFiringValuesShootsEveryHundredFramesAtOnePhase) {
  truck(MONSTER, 1500);
  sandbox_run(400);
  std::vector<u32> shots;
  for (const sandbox_change_t& c : sandbox_record().spawns)
    if (c.type == TURRET_BULLET) shots.push_back(c.tick);
  ASSERT_GE(shots.size(), 3u);
  for (size_t k = 1; k < shots.size(); ++k) EXPECT_EQ(shots[k] - shots[k - 1], 100u);
}

TEST_F(EnemyTrucks, ShotsPushAndAnimateTheTruckUntilItExplodesAndGoesWithItsCompanion) {
  const i32 t = truck(MONSTER, 1200, 300, 20);
  sandbox_run(1);
  mobj_t& m = s_mobj[t];
  const i32 companion = m.misc8;
  ASSERT_TRUE(live(companion, COMPANION));
  EXPECT_EQ(s_mobj[companion].health, t);
  const u32 before = player_get_level_score(0);
  sandbox_shot(0, m.x, m.y, m.z - 90);
  sandbox_run(1);
  EXPECT_EQ(m.health, 10);
  EXPECT_EQ(m.misc3, 1) << "the hit animation starts";
  EXPECT_EQ(player_get_level_score(0) - before, 5u);
  // The hit animation plays each of its frames once.
  const u32 hit_frames = frames_of("monster_truck_hit");
  u32 frames = 0;
  for (; frames < 100 && m.misc3 != 0; ++frames) sandbox_run(1);
  EXPECT_EQ(frames, hit_frames);
  sandbox_shot(0, m.x, m.y, m.z - 90);
  sandbox_run(1);
  EXPECT_EQ(m.health, 0);
  sandbox_run(1);
  EXPECT_EQ(m.state, 3) << "exploding";
  const u32 explode = frames_of("monster_truck_explode");
  sandbox_run(2 * explode + 2);
  EXPECT_FALSE(live(t, MONSTER));
  EXPECT_FALSE(live(companion, COMPANION));
}

TEST_F(EnemyTrucks, ABikeFiringAtATruckAheadWearsItDownFivePointsAHit) {
  enter_bikes();
  const u32 fire_key = INPUT_KEY_A + ('c' - 'a');
  const trovak_t& v = s_trovak[0];
  const i32 t = sandbox_add({.type = BIKE_MONSTER, .health = 1000, .x = v.x, .y = v.y - 900, .vx = 1000000});
  const u32 before = player_get_level_score(0);
  harness_key(fire_key, true);
  for (i32 k = 0; k < 150; ++k) {
    s_mobj[t].x = s_trovak[0].x;  // kept in the line of fire while it weaves
    sandbox_run(1);
  }
  harness_key(fire_key, false);
  sandbox_run(1);
  ASSERT_TRUE(live(t, BIKE_MONSTER));
  const i32 hits = (1000 - s_mobj[t].health) / 10;
  EXPECT_GT(hits, 0);
  EXPECT_EQ(player_get_level_score(0) - before, 5u * (u32)hits);
}

// The model cache is not saved and empties when the game leaves the vehicle
// mode: a replay whose state names models this machine no longer holds runs
// the animations for as long as the first run did.
TEST_F(EnemyTrucks, AnExplosionLastsAsLongAfterTheModelCacheHasEmptied) {
  u32 frames[2] = {0, 0};
  for (i32 emptied = 0; emptied < 2; ++emptied) {
    SCOPED_TRACE(emptied);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 t = truck(MONSTER, 1200, 300, 0);
    sandbox_run(2);
    ASSERT_EQ(s_mobj[t].state, 3);
    if (emptied) vehicle_models_free();
    for (; frames[emptied] < 100 && live(t, MONSTER); ++frames[emptied]) sandbox_run(1);
  }
  EXPECT_GT(frames[0], 4u);
  EXPECT_EQ(frames[1], frames[0]);
}

TEST_F(EnemyTrucks, ATruckWithAJumpInMarkWaitsUnseenUntilTheLeaderPassesIt) {
  const f32 mark = trovak_leader_pos().y - 400;
  const i32 t = sandbox_add({.type = MONSTER, .health = 30, .x = 200, .y = s_mcam[0].y - 3000, .vy = mark});
  sandbox_run(1);
  mobj_t& m = s_mobj[t];
  const f32 y0 = m.y;
  sandbox_run(5);
  EXPECT_EQ(m.y, y0) << "dormant";
  EXPECT_EQ(m.state, 2);
  for (u32 k = 0; k < 2000 && !(trovak_leader_pos().y < mark); ++k) sandbox_run(1);
  ASSERT_LT(trovak_leader_pos().y, mark);
  sandbox_run(1);
  EXPECT_EQ(m.state, 4) << "jumping in";
  EXPECT_EQ(s_mobj[m.misc8].y, 0.0f) << "the mark is cleared";
  for (u32 k = 0; k < 40 && m.state == 4; ++k) sandbox_run(1);
  EXPECT_EQ(m.state, 2) << "driving after the jump";
}

TEST_F(EnemyTrucks, AnOilTruckTouchedByAVehicleExplodesTheNextFrame) {
  const trovak_t& v = s_trovak[0];
  const i32 t = sandbox_add({.type = OIL, .health = 30, .x = v.x, .y = v.y - 60});
  sandbox_run(2);
  EXPECT_EQ(s_mobj[t].state, 3);
  const sandbox_record_t& r = sandbox_record();
  // Its 24 tyres and parts fly off too, but a standing truck's pieces are
  // slower than 0.5 and end in the frame they were thrown, before the
  // recorder sees them.
  EXPECT_LE(sandbox_count(r.spawns, TYRE), 24);
  EXPECT_EQ(sandbox_count(r.spawns, RING_OF_FIRE), 1);
}

TEST_F(EnemyTrucks, AnOilTruckWaitsUntilTheFrontVehicleComesWithinItsRange) {
  const f32 y = trovak_front_pos().y - 2000;
  const i32 t = sandbox_add({.type = OIL, .health = 30, .x = 400, .y = y, .r = 1000});
  sandbox_run(3);
  EXPECT_EQ(s_mobj[t].state, 255);
  EXPECT_EQ(s_mobj[t].y, y);
  for (u32 k = 0; k < 3000 && s_mobj[t].state == 255; ++k) sandbox_run(1);
  ASSERT_EQ(s_mobj[t].state, 2);
  EXPECT_LT(s_mobj[t].y - trovak_front_pos().y, -990.0f + 30) << "woke about 1000 ahead";
}

TEST_F(EnemyTrucks, ABikeMeetingTheOncomingOilTruckCrashesUnlessInGrace) {
  for (const i32 grace : {60, 0}) {
    SCOPED_TRACE(grace);
    enter_bikes();
    trovak_t& bike = s_trovak[0];
    const i32 t = sandbox_add({.type = BIKE_OIL, .health = 30, .x = bike.x, .y = bike.y - 120});
    for (i32 k = 0; k < 4; ++k) {
      if (grace) bike.inv = grace;
      sandbox_run(1);
    }
    EXPECT_TRUE(live(t, BIKE_OIL));
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, DISMOUNT), grace ? 0 : 2);
  }
}

TEST_F(EnemyTrucks, DamagedRecordsRunWithoutAFault) {
  const i32 a = truck(MONSTER, 1200, -300);
  const i32 b = truck(BIKE_MONSTER, 1300, 0);
  const i32 c = truck(OIL, 1400, 300);
  sandbox_run(1);
  s_mobj[a].misc8 = b;         // a companion slot naming a truck
  s_mobj[a].misc3 = 1000000;   // a hit frame past the model
  s_mobj[b].state = 3;
  s_mobj[b].misc4 = 77;        // no such model
  s_mobj[c].state = 3;
  s_mobj[c].fmisc3 = 1e6f;     // an explode frame past the model
  sandbox_run(3);
  EXPECT_TRUE(live(a, MONSTER));
  EXPECT_EQ(s_mobj[a].misc3, 0);
  EXPECT_TRUE(live(b, BIKE_MONSTER));
  EXPECT_FALSE(live(c, OIL)) << "its explosion has ended";
  s_mobj[a].state = 4;
  s_mobj[a].color = 0xFFFF00C8u;  // a jump choice outside the three
  s_mobj[a].fmisc3 = 1e6f;
  sandbox_run(1);
  EXPECT_EQ(s_mobj[a].state, 2);
}

TEST_F(EnemyTrucks, ARoadOfTrucksReplaysAndSavesToTheSameBytes) {
  const u32 t0 = sandbox_tick();
  ss_max_trucks = 2;
  for (i32 k = 0; k < 3; ++k) truck(MONSTER, 1200 + 200 * (f32)k, -300 + 300 * (f32)k, 60);
  sandbox_add({.type = OIL, .health = 20, .x = -100, .y = s_mcam[0].y - 2500, .r = 1500});
  for (u32 t = 20; t < 300; t += 25) {
    sandbox_at(t0 + t, [] {
      for (const mobj_t& m : s_mobj)
        if (m.state == 2 && (m.type == MONSTER || m.type == OIL)) sandbox_shot(0, m.x, m.y, m.z - 90);
    });
  }
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_GT(sandbox_count(sandbox_record().spawns, TURRET_BULLET), 0);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
