// The harvester walker boss in the sandbox: the whole fight from its warning
// through the rise, the leap and the walk to its burst, its arms shot off by
// plain shots and by missiles on their lock-on points, the laser, the damage a
// hit costs it, the stride's knock-back and the direction's bounce, the posed
// form from standing to its defeat, the state it streams, and damaged records.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  SEGMENT = 124,
  CRYSTAL_BURST = 130,
  REMOVE_Y_STOP = 123,
  WARNING = 246,
  HIT_RING = 59,
  BODY = 313,
  LEG = 314,
  CLAW = 315,
  LOCK_POINT = 316,
  BODY_POSED = 318,
  LEG_POSED = 319,
  CLAW_POSED = 320,
  ACTIVATOR = 295,
  LIGHTNING = 330,
  UNDERGROUND = 255,
  RISING = 2,
  WALKING = 3,
  ATTACK = 4,
  LEAP = 5,
  RESURFACING = 6,
  STANDING = 7,
};

const f32 CAMERA = -20000;

class Harvester : public SandboxTest {
 protected:
  void TearDown() override { s_player_count = 0; }
  // A harvester 2500 ahead of the camera, which the vehicles reach within a few frames.
  static i32 fight(i32 vehicles = 1, i32 health = 5, i32 level = 20, f32 x = 1000) {
    sandbox_scene_t scene;
    scene.camera_y = CAMERA;
    scene.vehicles = vehicles;
    scene.level = level;
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)vehicles;
    return sandbox_add({.type = BODY, .health = health, .x = x, .y = CAMERA - 2500});
  }
  static bool run_to(i32 body, i32 state, u32 limit) {
    for (u32 k = 0; k < limit && s_mobj[body].state != state; ++k) sandbox_run(1);
    return s_mobj[body].state == state;
  }
  static mobj_t& rotor(i32 body) { return s_mobj[s_mobj[body].misc1]; }
  // The arm's hub as the rotor will draw it next frame (its spin advances
  // first); whether it faces the players there.
  static bool hub(i32 body, i32 k, f32* x, f32* y, f32* z) {
    const mobj_t& b = s_mobj[body];
    const mobj_t& r = rotor(body);
    const f32 a = r.r + r.vr + (f32)r.misc6 / 100 + 1.256f * (f32)k;
    *x = b.x + 40 * cosf(a), *y = b.y + 40 * sinf(a), *z = b.z;
    return sinf(a) > 0.4f;
  }
  static void plain_shot(f32 x, f32 y, f32 z, f32 power = 0) {
    bullet_fire(BULLET_SHOT, 0, x, y, z, 0, 0, 0, power, 0);
  }
  static void shoot_body(i32 body, bool missile, f32 power = 0) {
    const mobj_t& b = s_mobj[body];
    if (missile) {
      sandbox_shot(23, b.x, b.y, b.z + 240, body);
    } else {
      plain_shot(b.x, b.y, b.z + 240, power);
    }
  }
  static i32 standing_arms() {
    i32 n = 0;
    for (i32 k = 0; k < 5; ++k) n += ss_part_health[k] > 0;
    return n;
  }
  // A body walking with its arms gone (set by hand: the damage it takes is what follows).
  static i32 walking_without_arms(i32 vehicles) {
    const i32 body = fight(vehicles);
    EXPECT_TRUE(run_to(body, WALKING, 1200));
    for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;
    sandbox_run(2);
    return body;
  }
};

TEST_F(Harvester, EmergesRisesLeapsWalksLosesItsArmsFiresItsLaserAndBursts) {
  const i32 body = fight();
  std::vector<i32> states;
  f32 stop_line = 0;
  bool laser = false, missile_broke_arm = false;
  i32 lock_points = 0;
  u32 k = 0;
  for (; k < 6000 && live(body, BODY); ++k) {
    const mobj_t& b = s_mobj[body];
    if (states.empty() || states.back() != b.state) states.push_back(b.state);
    if (ss_y_stop != 0) stop_line = ss_y_stop;
    lock_points = std::max(lock_points, sandbox_live(LOCK_POINT));
    const bool arms_open = b.state == WALKING || (b.state == ATTACK && b.misc2 == 1);
    if (arms_open && standing_arms() == 5 && !missile_broke_arm) {
      // The first arm goes to a missile on its lock-on point.
      for (i32 s = 0; s < MOBJ_CAPACITY; ++s) {
        const mobj_t& p = s_mobj[s];
        if (live(s, LOCK_POINT) && p.z < 10000 && (i32)p.r == 0) sandbox_shot(23, p.x, p.y, p.z, s);
      }
    } else if (arms_open && standing_arms() > 1 && k % 4 == 0) {
      for (i32 a = 0; a < 5; ++a) {
        f32 x, y, z;
        if (ss_part_health[a] > 0 && hub(body, a, &x, &y, &z)) {
          plain_shot(x, y, z);
          break;
        }
      }
    }
    if (standing_arms() == 5 - 1 && ss_part_health[0] < 0) missile_broke_arm = true;
    if (rotor(body).fmisc3 > 0) laser = true;
    if (laser && rotor(body).misc6 == 0 && k % 3 == 0) shoot_body(body, false);
    sandbox_run(1);
  }
  ASSERT_FALSE(live(body, BODY)) << "burst after " << k << " ticks " << testing::PrintToString(states);
  // Underground, rising, the leap, resurfacing, then the walk and the lunges.
  ASSERT_GE(states.size(), 7u);
  EXPECT_EQ(std::vector<i32>(states.begin(), states.begin() + 7),
            (std::vector<i32>{1, UNDERGROUND, RISING, LEAP, RESURFACING, WALKING, ATTACK}));
  EXPECT_NEAR(stop_line, CAMERA - 2500 + 600, 1);
  EXPECT_EQ(lock_points, 5);
  EXPECT_TRUE(missile_broke_arm);
  EXPECT_TRUE(laser) << "the laser fires once the fifth arm snaps";
  const sandbox_record_t& r = sandbox_record();
  EXPECT_EQ(sandbox_count(r.spawns, WARNING), 1);
  EXPECT_TRUE(r.cutscenes.empty()) << "the mines' cutscene plays on their level only";
  EXPECT_EQ(sandbox_count(r.spawns, CRYSTAL_BURST), 1);
  EXPECT_EQ(sandbox_count(r.spawns, REMOVE_Y_STOP), 1);
  EXPECT_GT(sandbox_count(r.spawns, HIT_RING), 5);
  sandbox_run(2);
  EXPECT_GT(sandbox_count(r.spawns, SEGMENT), 10) << "the legs fall apart into plates";
  EXPECT_EQ(sandbox_live(LEG) + sandbox_live(CLAW) + sandbox_live(LOCK_POINT), 0);
  // The stop line lifts 120 frames after the burst.
  EXPECT_NE(ss_y_stop, 0);
  u32 lifted = 0;
  for (; lifted < 200 && ss_y_stop != 0; ++lifted) sandbox_run(1);
  EXPECT_EQ(ss_y_stop, 0);
  EXPECT_NEAR((f32)lifted, 119, 2);
}

TEST_F(Harvester, OnTheMinesLevelItsWalkStartsWithTheMinesCutscene) {
  const i32 body = fight(1, 5, 14);
  ASSERT_EQ(ss_level_index, 14);
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  const std::vector<std::string>& cutscenes = sandbox_record().cutscenes;
  EXPECT_EQ(cutscenes, (std::vector<std::string>{"cs_ep3_mines_1"}));
}

// Legs in the order they finish a stride, over `ticks`.
std::vector<i32> stride_order(i32 body, u32 ticks) {
  std::vector<i32> order;
  for (u32 k = 0; k < ticks && order.size() < 4; ++k) {
    for (i32 j = 0; j < 4; ++j) {
      const i32 leg = (&s_mobj[body].misc5)[j];
      if (s_mobj[leg].misc2 == 2 && std::find(order.begin(), order.end(), j) == order.end()) order.push_back(j);
    }
    sandbox_run(1);
  }
  return order;
}

TEST_F(Harvester, TheLegsStepOneAtATimeInTheWalkingDirection) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  // Walking left the legs step from the last to the first, one stepping at a time.
  EXPECT_EQ(stride_order(body, 400), (std::vector<i32>{3, 2, 1, 0}));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, 122), 4) << "an earthshake at every step";
  s_mobj[body].misc3 = 1;
  for (u32 k = 0; k < 200 && s_mobj[body].misc2 != 0; ++k) sandbox_run(1);
  sandbox_run(2);
  EXPECT_EQ(stride_order(body, 400), (std::vector<i32>{0, 1, 2, 3}));
}

TEST_F(Harvester, AHitCostsByWeaponAndPlayerCount) {
  struct row_t {
    const char* name;
    i32 players;
    bool missile;
    f32 power;
    i32 loss;
  } rows[] = {
      {"a missile, one player", 1, true, 0, 90},  {"a missile, six players", 6, true, 0, 15},
      {"a shot, one player", 1, false, 0, 12},    {"a shot, six players", 6, false, 0, 2},
      {"a power 1 shot, one player", 1, false, 1, 6},
  };
  for (const row_t& row : rows) {
    const i32 body = walking_without_arms(row.players);
    ASSERT_EQ(rotor(body).misc6, 0) << row.name;
    s_mobj[body].health = 10000;
    shoot_body(body, row.missile, row.power);
    sandbox_run(1);
    EXPECT_EQ(10000 - s_mobj[body].health, row.loss) << row.name;
  }
}

TEST_F(Harvester, NoShotHurtsTheBodyWhileAnArmIsDrawn) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  const i32 health = s_mobj[body].health;
  for (i32 k = 0; k < 20; ++k) {
    shoot_body(body, k % 2 == 0);
    sandbox_run(1);
  }
  EXPECT_GT(rotor(body).misc6, 0);
  EXPECT_EQ(s_mobj[body].health, health);
}

TEST_F(Harvester, AHitDuringAStrideThrowsTheBodyBackAndSlowsTheSteppingLeg) {
  const i32 body = walking_without_arms(1);
  i32 stepping = -1;
  for (u32 k = 0; k < 300 && stepping < 0; ++k) {
    for (i32 j = 0; j < 4; ++j) {
      const i32 leg = (&s_mobj[body].misc5)[j];
      if (s_mobj[leg].state == 3 && s_mobj[leg].fmisc2 > 0.4f) stepping = leg;
    }
    if (stepping < 0) sandbox_run(1);
  }
  ASSERT_GE(stepping, 0);
  const f32 y = s_mobj[body].y, progress = s_mobj[stepping].fmisc2;
  shoot_body(body, false);
  sandbox_run(1);
  EXPECT_LT(s_mobj[body].y, y - 150) << "thrown 168 along the track";
  EXPECT_NEAR(s_mobj[stepping].fmisc2, progress + 0.02f - 0.13f, 0.001f);
}

TEST_F(Harvester, TheWalkingDirectionBouncesInsideTheTrackLimits) {
  const i32 body = fight(1, 5, 20, 0);
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  sandbox_run(1);
  const f32 x_min = ss_xlimit_min;
  s_mobj[body].x = x_min + 100;
  s_mobj[body].misc2 = 0;  // the next frame begins a stride
  sandbox_run(1);
  EXPECT_EQ(s_mobj[body].misc3, 1) << "a body at the left limit strides right";
  s_mobj[body].x = ss_xlimit_max - 100;
  s_mobj[body].misc2 = 0;
  sandbox_run(1);
  EXPECT_EQ(s_mobj[body].misc3, -1);
}

TEST_F(Harvester, ArmsTakeShotsOnlyOnFacingPlatesWhileWalking) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  auto arm_hit = [&](bool facing) {
    for (u32 k = 0; k < 400; ++k) {
      for (i32 a = 0; a < 5; ++a) {
        f32 x, y, z;
        const bool faces = hub(body, a, &x, &y, &z);
        const f32 s = sinf(atan2f(y - s_mobj[body].y, x - s_mobj[body].x));
        if (ss_part_health[a] > 0 && (facing ? faces : s < -0.6f)) {
          const i32 before = ss_part_health[a];
          plain_shot(x, y, z);
          sandbox_run(1);
          return before - ss_part_health[a];
        }
      }
      sandbox_run(1);
    }
    return -100;
  };
  EXPECT_EQ(arm_hit(false), 0) << "a plate behind the body";
  EXPECT_EQ(arm_hit(true), 1) << "a plate facing the players";
}

// The posed rotor never spins: the arms that face the players can be shot
// off, the others hold, and the body falls once the vehicles leave it behind.
TEST_F(Harvester, ThePosedFormStandsWalksOnItsActivatorAndFallsBehindTheVehicles) {
  sandbox_scene_t scene;
  scene.camera_y = CAMERA;
  ASSERT_TRUE(sandbox_enter(scene));
  s_player_count = 1;
  const i32 body = sandbox_add({.type = BODY_POSED, .health = 3, .x = 1000, .y = CAMERA - 2500, .z = -550, .vx = 600,
                                .vy = 450, .vz = -100});
  sandbox_run(3);
  ASSERT_EQ(s_mobj[body].state, STANDING);
  EXPECT_EQ(sandbox_live(LEG_POSED), 4);
  EXPECT_EQ(sandbox_live(CLAW_POSED), 1);
  EXPECT_EQ(sandbox_live(LOCK_POINT), 0);
  EXPECT_EQ(ss_part_health[0], 5);
  ss_y_stop = CAMERA - 1000;
  sandbox_run(100);
  EXPECT_EQ(s_mobj[body].state, STANDING) << "it stands until its activator";
  sandbox_add({.type = ACTIVATOR, .health = body, .y = CAMERA - 100});
  ASSERT_TRUE(run_to(body, WALKING, 400));
  bool attacked = false, healed = false;
  for (u32 k = 0; k < 3000 && !attacked; ++k) {
    attacked = s_mobj[body].state == ATTACK;
    for (i32 a = 0; a < 5 && k % 2 == 0; ++a) {
      f32 x, y, z;
      if (ss_part_health[a] > 0 && hub(body, a, &x, &y, &z)) {
        plain_shot(x, y, z);
        break;
      }
    }
    sandbox_run(1);
  }
  ASSERT_TRUE(attacked) << "a broken arm starts the attack";
  for (i32 a = 0; a < 5; ++a) healed = healed || ss_part_health[a] == 5;
  EXPECT_TRUE(healed) << "the standing arms heal back to 5";
  EXPECT_EQ(rotor(body).r, 0) << "it never spins";
  // The vehicles drive on past it.
  ss_y_stop = CAMERA - 30000;
  for (u32 k = 0; k < 3000 && live(body, BODY_POSED); ++k) sandbox_run(1);
  ASSERT_FALSE(live(body, BODY_POSED));
  EXPECT_EQ(ss_y_stop, 0) << "the stop line lifts at once";
  EXPECT_EQ(sandbox_live(LEG_POSED) + sandbox_live(CLAW_POSED), 0);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, CRYSTAL_BURST), 0);
}

TEST_F(Harvester, APosedBodyWithoutArmsLosesOneAHitOnEveryFifthFrame) {
  sandbox_scene_t scene;
  scene.camera_y = CAMERA;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 body = sandbox_add({.type = BODY_POSED, .health = 30, .x = 1000, .y = CAMERA - 1200, .z = -550, .vx = 600,
                                .vy = 450});
  sandbox_run(3);
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;  // set by hand: the damage is what follows
  sandbox_run(1);
  ASSERT_EQ(rotor(body).misc6, 0);
  // Shots on the two frames about each fifth (the legs' armour takes the others).
  for (i32 k = 0; k < 10; ++k) {
    const u32 f = s_game.frame + (u32)body;
    if (f % 5 == 0 || (f + 1) % 5 == 0) shoot_body(body, false);
    sandbox_run(1);
  }
  EXPECT_EQ(s_mobj[body].health, 28) << "one on each fifth frame of ten";
}

// A shard tied to its body (a script's placement leaves data7 at 0: the tie
// is set by hand) is thrown onto the stop line, bursts there and is thrown
// again after its delay; a shot sends a flying one back to orbit; without its
// body it clears itself.
TEST_F(Harvester, AShardIsThrownBurstsAndIsThrownAgainAndGoesWithItsBody) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  ss_xlimit_min = 0, ss_xlimit_max = 2000;  // the track its landing point is drawn across
  const i32 shard = sandbox_add({.type = 317, .health = 5, .x = 30});
  s_mobj[shard].misc5 = body;
  sandbox_run(1);
  ASSERT_EQ(s_mobj[shard].misc4, 30) << "its re-throw delay";
  u32 k = 0;
  for (; k < 400 && s_mobj[shard].fmisc3 < 1; ++k) sandbox_run(1);
  ASSERT_GE(s_mobj[shard].fmisc3, 1) << "landed";
  EXPECT_NEAR((f32)k, 5 + 167, 3);
  EXPECT_NEAR(s_mobj[shard].ty, ss_y_stop - 30, 40) << "on the stop line";
  for (k = 0; k < 60 && s_mobj[shard].fmisc3 >= 1; ++k) sandbox_run(1);
  EXPECT_EQ(s_mobj[shard].fmisc3, 0) << "burst and back in orbit";
  EXPECT_GE(s_mobj[shard].misc6, 28) << "waiting out its delay";
  // In flight a shot knocks it back.
  for (k = 0; k < 200 && s_mobj[shard].fmisc3 < 0.7f; ++k) sandbox_run(1);
  ASSERT_GT(s_mobj[shard].fmisc3, 0.7f);
  plain_shot(s_mobj[shard].tx, s_mobj[shard].ty, s_mobj[shard].tz);
  sandbox_run(1);
  EXPECT_LT(s_mobj[shard].fmisc3, 0.1f);
  mobj_clear(body);
  sandbox_run(1);
  EXPECT_FALSE(live(shard, 317));
}

TEST_F(Harvester, TheFightReplaysAndSavesTheSameBytesMidLeapAndMidLaser) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, LEAP, 400));
  sandbox_run(100);
  replay_check(160, sandbox_play);
  const std::vector<u8> leap = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(leap));
  EXPECT_EQ(harness_state_bytes(), leap);
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;  // the arms gone: the laser fires
  sandbox_run(60);
  ASSERT_GT(rotor(body).fmisc3, 0);
  ss_harvester_arm_recoil[2] = 3;
  const std::vector<u8> laser = harness_state_bytes();
  ss_harvester_arm_recoil[2] = 0;
  ASSERT_TRUE(harness_state_load(laser));
  EXPECT_EQ(ss_harvester_arm_recoil[2], 3);
  EXPECT_EQ(harness_state_bytes(), laser);
}

TEST_F(Harvester, DamagedSlotsAndValuesRunWithoutAFault) {
  const i32 body = fight();
  ASSERT_TRUE(run_to(body, WALKING, 1200));
  mobj_t& b = s_mobj[body];
  const i32 foreign = sandbox_add({.type = 33, .y = CAMERA - 9000});
  const i32 leg0 = b.misc5, claw = b.misc1;
  b.misc5 = -1;          // a leg that never spawned
  b.misc6 = foreign;     // a leg slot naming another record
  b.misc7 = 2999;        // a freed record
  s_mobj[b.misc8].misc5 = foreign;  // a leg whose body slot names another record
  ss_part_health[0] = 2147483647;
  ss_part_health[1] = -2147483647 - 1;
  rotor(body).color = 0xFFFFFFFFu;  // 255 arms of health 255
  mobj_clear(leg0);
  sandbox_run(30);
  EXPECT_TRUE(live(body, BODY));
  // A rotor and a lock-on point whose body is gone clear themselves.
  const i32 point = sandbox_add({.type = LOCK_POINT, .health = foreign, .r = 9});
  b.misc1 = foreign;
  sandbox_run(20);
  EXPECT_FALSE(live(point, LOCK_POINT));
  EXPECT_TRUE(live(claw, CLAW)) << "its body is still live";
  s_mobj[claw].misc5 = foreign;
  sandbox_run(1);
  EXPECT_FALSE(live(claw, CLAW));
  sandbox_run(20);
}

}  // namespace
