// Turret shots, towers and track hazards in the sandbox: shots that strike
// the vehicles they meet only once the camera is near their start, end on the
// ground, at their target or behind the camera, and can be shot down or
// split; gun towers that spray tracers, pay per hit and topple onto the track
// as a block for a frame; rocket towers worn down by player count, with the
// flyer door's paths and the wall that falls with the last tower; the mine
// that arms, homes in and explodes on every machine it touches (one it ends
// coming back once its countdown ends), the skimmer knocked back by shots,
// and records a damaged state may hold.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MINE = 0,
  BLOCK = 50,
  DEBRIS_ROCK = 35,
  SPOKES = 183,
  SKIMMER = 184,
  GUN_TOWER = 185,
  SHOT_1 = 186,
  SHOT_2 = 187,
  SHOT_2_TRAIL = 188,
  MISSILE = 191,
  FIREBALL = 192,
  FIREBALL_TRAIL = 193,
  XFORM = 194,
  ZAPPER = 196,
  RING_OF_FIRE = 262,
  RING_OF_DUST = 263,
  RUNNER = 322,
  REPORTER = 324,
  TRACKER = 325,
  FLYER = 370,
  TRACER = 357,
  TROVAK_HIT = 344,
  ROCKET_TOWER = 364,
  FLYER_DOOR = 366,
  WALL = 368,
  TROVAK_EXPLODE = 365,
};

class TowersAndHazards : public SandboxTest {
 protected:
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  static u32 score() { return player_get_level_score(0); }
  static f32 health() { return player_get_health(0); }
  // Shoots the record in `slot` at (x, y, z) each tick until it is gone or `limit` ticks have passed.
  static i32 shoot_until_gone(i32 slot, i32 type, f32 dz, i32 limit) {
    i32 shots = 0;
    while (live(slot, type) && shots < limit) {
      sandbox_shot(0, at(slot).x, at(slot).y, at(slot).z + dz);
      sandbox_run(1);
      ++shots;
    }
    return shots;
  }
};

TEST_F(TowersAndHazards, AShotStrikesAVehicleOnlyOnceTheCameraIsNearItsStart) {
  const struct {
    const char* what;
    f32 ahead;  // of the vehicle, where the shot starts
    bool strikes;
  } rows[] = {{"a near start", 400, true}, {"a start beyond half the draw distance", 1300, false}};
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.draw_distance = 2000;
    ASSERT_TRUE(sandbox_enter(scene));
    const trovak_t& v = s_trovak[0];
    const f32 h0 = health();
    // Straight along the track through the vehicle's contact point and on past it.
    const i32 shot = sandbox_add({.type = SHOT_1, .x = v.x, .y = v.y - 30 - r.ahead, .z = v.z - 100, .vx = v.x,
                                  .vy = v.y + 200, .vz = v.z - 100});
    for (i32 k = 0; k < 400 && live(shot, SHOT_1); ++k) sandbox_run(1);
    EXPECT_FALSE(live(shot, SHOT_1)) << r.what;
    EXPECT_EQ(health() < h0, r.strikes) << r.what;
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, TROVAK_HIT) > 0 || health() < h0, r.strikes) << r.what;
  }
}

TEST_F(TowersAndHazards, ShotsEndOnTheGroundAtTheirTargetOrOnceTheCameraHasPassedAShotThatCannotMove) {
  const struct {
    const char* what;
    i32 type;
    f32 tx, tz;  // target; the start is (0, -1500, -300), the target 300 further ahead
    bool backwards;  // a step of 0 or less: it ends once its point is behind the camera
  } rows[] = {
      {"a red shot into the ground", SHOT_2, 0, 0, false},
      {"a missile to a point in the air", MISSILE, 0, -600, false},
      {"a shot so long its step is gone", SHOT_1, 40000, -300, true},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 shot =
        sandbox_add({.type = r.type, .x = 600, .y = -1500, .z = -300, .vx = r.tx, .vy = -1800, .vz = r.tz});
    f32 progress = 0, point_y = 0;
    for (i32 k = 0; k < 1500 && live(shot, r.type); ++k) {
      progress = at(shot).fmisc2;
      point_y = at(shot).y + (at(shot).vy - at(shot).y) * fminf(progress, 1);
      sandbox_run(1);
    }
    EXPECT_FALSE(live(shot, r.type)) << r.what;
    if (r.backwards) {
      EXPECT_LT(progress, 0) << r.what;
      EXPECT_GT(point_y, s_mcam[0].y + 300) << r.what << ": it ended behind the camera";
    } else {
      EXPECT_GT(progress, 0.5f) << r.what;
      EXPECT_LT(point_y, s_mcam[0].y - 500) << r.what << ": it ended ahead of the camera";
    }
    if (r.type == SHOT_2) {
      EXPECT_GT(sandbox_count(sandbox_record().spawns, SHOT_2_TRAIL), 0);
    }
  }
}

TEST_F(TowersAndHazards, AMissileIsShotDownAndAFireballSplitsOnlyAfterItsFirstFiveFrames) {
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 missile = sandbox_add({.type = MISSILE, .x = 600, .y = -1500, .z = -300, .vx = 600, .vy = -500, .vz = -300});
  sandbox_run(1);
  EXPECT_EQ(shoot_until_gone(missile, MISSILE, 0, 5), 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING_OF_FIRE), 1);

  const struct {
    u32 shot_at;  // frames after the fireball's first
    i32 new_fireballs;
  } rows[] = {{2, 0}, {6, 2}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 ball = sandbox_add({.type = FIREBALL, .x = 600, .y = -1500, .z = -600, .vx = 600, .vy = -1000, .vz = -600});
    sandbox_run(r.shot_at);
    const u32 before = score();
    const mobj_t& b = at(ball);
    sandbox_shot(0, b.x + (b.vx - b.x) * b.fmisc2, b.y + (b.vy - b.y) * b.fmisc2, b.z + (b.vz - b.z) * b.fmisc2);
    sandbox_run(1);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, FIREBALL), r.new_fireballs) << r.shot_at;
    EXPECT_EQ(score() - before, r.new_fireballs ? 200u : 0u) << r.shot_at;
    EXPECT_GT(sandbox_count(sandbox_record().spawns, FIREBALL_TRAIL), 0);
  }
}

TEST_F(TowersAndHazards, AGunTowerThatCannotFallPaysOnEveryHitAfterItsHealthIsGone) {
  const struct {
    i32 shot;
    u32 points;
  } rows[] = {{1, 0}, {2, 125}, {3, 125}, {4, 125}};  // health 1: below 0 from the second hit on
  const i32 t = sandbox_add({.type = GUN_TOWER, .health = 1, .x = 700, .y = -1800});
  sandbox_run(1);
  for (const auto& r : rows) {
    const u32 before = score();
    sandbox_shot(0, 700, -1800, -87.5f);
    sandbox_run(1);
    EXPECT_EQ(score() - before, r.points) << "hit " << r.shot;
  }
  EXPECT_EQ(at(t).r, 0) << "it stands";
  EXPECT_GT(at(t).misc5, 0) << "and flashes";
}

TEST_F(TowersAndHazards, AShotDownGunTowerTopplesBlocksTheTrackForAFrameAndBlowsApart) {
  const i32 t = sandbox_add({.type = GUN_TOWER, .health = 0, .x = 700, .y = -1500, .vx = -1, .vr = 0.02f});
  sandbox_run(1);
  sandbox_shot(0, 700, -1500, -87.5f);
  sandbox_run(1);
  ASSERT_LT(at(t).health, 0);
  u32 landed = 0;
  for (i32 k = 0; k < 300 && landed == 0; ++k) {
    sandbox_run(1);
    // A block placed to clear is a plain block from its first frame.
    if (sandbox_count(sandbox_record().spawns, BLOCK) > 0) landed = sandbox_tick();
  }
  ASSERT_GT(landed, 0u) << "it reached its side";
  EXPECT_LE(at(t).r, -1.57f);
  sandbox_run(1);
  EXPECT_FALSE(live(t, GUN_TOWER)) << "burst the frame after it landed";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 5 * 18);
  EXPECT_EQ(sandbox_live(BLOCK), 0) << "its block is gone";
}

TEST_F(TowersAndHazards, AGunTowerSpraysTracersEveryTenthFrameThatHitTheVehiclesInFront) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  // The stream sweeps 400 to 650 in front of the tower, where the vehicles drive.
  sandbox_add({.type = GUN_TOWER, .health = 50, .x = s_trovak[0].x, .y = s_trovak[0].y - 1200});
  sandbox_run(300);
  std::vector<u32> fired;
  for (const sandbox_change_t& s : sandbox_record().spawns)
    if (s.type == TRACER) fired.push_back(s.tick);
  ASSERT_GT(fired.size(), 10u);
  for (size_t i = 1; i < fired.size(); ++i) EXPECT_EQ(fired[i] - fired[i - 1], 10u) << i;
  // A tracer that hits ends at once, so each hit of a vehicle ends one tracer that very tick.
  i32 hits = 0;
  for (const sandbox_change_t& s : sandbox_record().spawns) {
    if (s.type != TROVAK_HIT) continue;
    ++hits;
    i32 ended = 0;
    for (const sandbox_change_t& c : sandbox_record().clears)
      if (c.type == TRACER && c.tick == s.tick) ++ended;
    EXPECT_GE(ended, 1) << "tick " << s.tick;
  }
  EXPECT_GT(hits, 0);
  EXPECT_FALSE(sandbox_shape_draws(SANDBOX_DRAW_LINE, -1, 0xFF00FFFFu).empty()) << "yellow streaks";
}

TEST_F(TowersAndHazards, ARocketTowerTakesThreeFromAPlainShotTimesTheMissingPlayers) {
  const struct {
    i32 players, health_after_setup, health_after_shot;
  } rows[] = {{1, 18, 0}, {6, 18, 15}};
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.vehicles = r.players;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)r.players;
    const i32 t = sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = 700, .y = -1500});
    sandbox_run(1);
    EXPECT_EQ(at(t).health, r.health_after_setup);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, FLYER_DOOR), 1);
    sandbox_shot(0, 700, -1500, -87.5f);
    sandbox_run(1);
    s_player_count = 0;
    EXPECT_EQ(at(t).health, r.health_after_shot) << r.players << " players";
  }
  // With the stop line set, only once the front vehicle is within 100 of it.
  const struct {
    f32 stop_from_front;
    bool hit;
  } stops[] = {{1000, false}, {50, true}};
  for (const auto& r : stops) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 t = sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = 700, .y = -1500});
    sandbox_run(1);
    const i32 health = at(t).health;
    ss_y_stop = s_trovak[0].y - r.stop_from_front;
    sandbox_shot(0, 700, -1500, -87.5f);
    sandbox_run(1);
    ss_y_stop = 0;
    EXPECT_EQ(at(t).health < health, r.hit) << r.stop_from_front;
  }
}

TEST_F(TowersAndHazards, TheFlyerDoorWritesAPathOnlyWhereEightConsecutiveWaypointsAndASetAreFree) {
  const struct {
    const char* what;
    i32 free_run;  // consecutive free waypoints left at the end of the table
    bool free_sets;
    i32 runners;
  } rows[] = {{"room for both", 16, true, 2},
              {"room for one", 15, true, 1},
              {"seven in a row", 7, true, 0},
              {"no set", 16, false, 0}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    for (i32 i = 0; i < WAYPOINT_CAPACITY - r.free_run; ++i) s_waypoints[i].state = 0;
    for (i32 i = WAYPOINT_CAPACITY - r.free_run; i < WAYPOINT_CAPACITY; ++i) s_waypoints[i].state = -1;
    for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) s_waypoint_sets[i].wp_start = r.free_sets ? -1 : 0;
    sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = 700, .y = -2000});
    sandbox_run(2);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, RUNNER), r.runners) << r.what;
    if (r.runners > 0) {
      const waypoint_set_t& set = s_waypoint_sets[0];
      EXPECT_EQ(set.wp_start, WAYPOINT_CAPACITY - r.free_run) << r.what;
      EXPECT_EQ(set.wp_end, set.wp_start + 7) << r.what;
    }
  }
}

TEST_F(TowersAndHazards, TheFlyerDoorOpensAndLaunchesAPairOfTrackedFlyersThenClosesOnceItsTowerIsGone) {
  const i32 tower = sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = 700, .y = -1500, .vx = 1, .vr = 0.05f});
  sandbox_run(1);
  i32 door = -1;
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
    if (live(i, FLYER_DOOR)) door = i;
  ASSERT_GE(door, 0);
  EXPECT_EQ(at(door).health, tower) << "it knows its tower";
  i32 launched_at = -1;
  for (i32 k = 0; k < 300 && launched_at < 0; ++k) {
    sandbox_run(1);
    if (sandbox_count(sandbox_record().spawns, FLYER) > 0) launched_at = k;
  }
  // 120 frames of wind-up after the leader came near, then the hatch's ten steps on odd frames.
  EXPECT_GE(launched_at, 120 + 18);
  EXPECT_LE(launched_at, 120 + 22);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, FLYER), 2);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, TRACKER), 2);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, REPORTER), 1);
  // The door may have moved to a lower slot; it is the only one.
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
    if (live(i, FLYER_DOOR)) door = i;
  EXPECT_EQ(at(door).misc3, 10) << "the hatch open";
  // Shot down, the tower topples and bursts; then the hatch closes a step a frame.
  for (i32 k = 0; k < 10 && at(tower).health >= 0; ++k) {
    sandbox_shot(0, 700, -1500, -87.5f);
    sandbox_run(1);
  }
  for (i32 k = 0; k < 200 && live(tower, ROCKET_TOWER); ++k) sandbox_run(1);
  ASSERT_FALSE(live(tower, ROCKET_TOWER));
  sandbox_run(12);
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
    if (live(i, FLYER_DOOR)) door = i;
  EXPECT_EQ(at(door).misc3, 0) << "closed, a step a frame";
}

TEST_F(TowersAndHazards, AWallCollapsesOnItsSixthFrameWithoutARocketTowerAndHoldsWhileOneStands) {
  const i32 alone = sandbox_add({.type = WALL, .health = 4, .y = -2000});
  sandbox_run(5);
  EXPECT_TRUE(live(alone, WALL)) << "its first five frames";
  sandbox_run(1);
  EXPECT_FALSE(live(alone, WALL)) << "the sixth";

  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = 700, .y = -2500});
  const i32 wall = sandbox_add({.type = WALL, .health = 4, .y = -1500});
  sandbox_run(20);
  EXPECT_TRUE(live(wall, WALL));
  const u32 before = score();
  sandbox_shot(0, 800, -1400, -500);
  sandbox_run(1);
  EXPECT_TRUE(live(wall, WALL)) << "shots are absorbed";
  EXPECT_EQ(score(), before);
}

TEST_F(TowersAndHazards, EachVehicleInRangeCountsTheMineArmingDownSoTwoArmItTwiceAsFast) {
  const struct {
    i32 vehicles;
    u32 armed_after;  // frames from the first in range to the first homing frame
  } rows[] = {{1, 21}, {2, 11}};
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.vehicles = r.vehicles;
    ASSERT_TRUE(sandbox_enter(scene));
    // The vehicles start in range: 400 ahead of them, in the middle of the track.
    const i32 m = sandbox_add({.type = MINE, .health = 2, .x = s_trovak[0].x, .y = s_trovak[0].y - 400});
    u32 frames = 0;
    while (at(m).fmisc2 <= 0 && frames < 100 && live(m, MINE)) sandbox_run(1), ++frames;
    EXPECT_EQ(frames, r.armed_after) << r.vehicles << " vehicles";
  }
}

TEST_F(TowersAndHazards, AMineHomesInAndExplodesOnTheVehicleUnlessItIsOneThatStaysPut) {
  const struct {
    const char* what;
    f32 r;
    bool touches;
  } rows[] = {{"a homing mine", 0, true}, {"a mine that stays put", 1, false}};
  for (const auto& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // In range from the start, off the vehicle's line by more than the contact reach, on the side its
    // patrol (chosen on its first frame) leaves towards the vehicle.
    const i32 m = sandbox_add({.type = MINE, .health = 2, .x = s_trovak[0].x, .y = s_trovak[0].y - 590, .z = -40,
                               .r = row.r});
    sandbox_run(1);
    s_mobj[m].x = s_trovak[0].x + (s_mobj[m].misc3 == 1 ? -90.0f : 90.0f);
    const f32 x = at(m).x, y = at(m).y;
    const f32 h0 = health();
    for (i32 k = 0; k < 200 && live(m, MINE); ++k) sandbox_run(1);
    if (row.touches) {
      EXPECT_FALSE(live(m, MINE)) << row.what;
      EXPECT_LT(health(), h0) << row.what;
      EXPECT_GE(s_trovak[0].inv, 1) << row.what;
      EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING_OF_FIRE), 1) << row.what;
    } else {
      EXPECT_EQ(at(m).x, x) << row.what;
      EXPECT_EQ(at(m).y, y) << row.what;
      EXPECT_GT(at(m).misc7, 0) << row.what << ": it still pops up";
    }
  }
}

// A mine between two machines touches both in its frame: each is hurt and
// gets its grace.
TEST_F(TowersAndHazards, AMineTouchingTwoMachinesAtOnceHurtsBoth) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  const f32 between = (s_trovak[0].x + s_trovak[1].x) / 2;
  const i32 m = sandbox_add({.type = MINE, .health = 2, .x = between, .y = s_trovak[0].y, .z = -40, .r = 1});
  sandbox_run(1);
  EXPECT_FALSE(live(m, MINE));
  for (i32 k = 0; k < 2; ++k) {
    EXPECT_EQ(player_get_health(k), 75.0f) << k;
    EXPECT_GT(s_trovak[k].inv, 0) << k;
  }
}

// A mine ends one of two machines, on the run or waiting at a stop line: it
// loses one life, and when its countdown ends it comes back beside the
// other with fresh grace; its explosion stops, and no second life goes.
TEST_F(TowersAndHazards, AMachineAMineEndsInATwoPlayerStageComesBackBesideTheOtherOnceItsCountdownEnds) {
  const struct {
    const char* what;
    bool stop_line;
  } rows[] = {{"on the run", false}, {"waiting at the stop line", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    sandbox_scene_t scene;
    scene.vehicles = 2;
    ASSERT_TRUE(sandbox_enter(scene));
    if (row.stop_line) {
      ss_y_stop = s_trovak[0].y - 100;
      sandbox_run(40);
      ASSERT_NEAR(s_trovak[1].y, ss_y_stop, 20) << "held there";
    }
    s_players[1].health = 25;  // one mine's damage left
    const trovak_t& victim = s_trovak[1];
    sandbox_add({.type = MINE, .health = 2, .x = victim.x, .y = victim.y, .z = -40, .r = 1});
    sandbox_run(1);
    ASSERT_EQ(victim.respawn, 299) << "destroyed, its countdown running";
    EXPECT_EQ(s_players[1].lives, 1);
    sandbox_run(299);
    ASSERT_EQ(victim.respawn, 0);
    EXPECT_LE(victim.z, 0.0f) << "back on the track";
    EXPECT_EQ(player_get_health(1), 100.0f);
    EXPECT_GT(victim.inv, 200);
    EXPECT_EQ(fabsf(victim.x - s_trovak[0].x), 100.0f);
    EXPECT_LT(fabsf(victim.y - s_trovak[0].y), 20.0f);
    sandbox_run(200);
    EXPECT_EQ(sandbox_live(TROVAK_EXPLODE), 0);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, TROVAK_EXPLODE), 2) << "the emptying hit's and the end's";
    EXPECT_EQ(s_players[1].lives, 1);
    EXPECT_FALSE(s_players[1].out);
  }
}

TEST_F(TowersAndHazards, APowerOneShotTakesThreeFromAMineAndPaysTwentyFiveMore) {
  const struct {
    i32 health;
    i32 power;
    u32 points;
    bool gone;
  } rows[] = {{5, 0, 25, false}, {5, 1, 50, false}, {2, 1, 150, true}, {0, 0, 125, true}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 m = sandbox_add({.type = MINE, .health = r.health, .x = 900, .y = -1500, .r = 1});
    sandbox_run(1);
    const u32 before = score();
    sandbox_shot(0, 900, -1500, -110);
    if (r.power == 1) {
      for (bullet_t& b : s_bullets)
        if (b.state > 0 && b.type == 0) b.param = 1;
    }
    sandbox_run(1);
    EXPECT_EQ(score() - before, r.points) << r.health << " " << r.power;
    EXPECT_EQ(!live(m, MINE), r.gone) << r.health << " " << r.power;
    if (!r.gone) {
      EXPECT_EQ(at(m).health, r.health - 1 - 2 * r.power);
    }
  }
}

TEST_F(TowersAndHazards, AShotSkimmerIsKnockedAwayAndDriftsBack) {
  const i32 s = sandbox_add({.type = SKIMMER, .health = 3, .x = 600, .y = -1500, .z = -200, .r = 5000});
  sandbox_run(2);
  ASSERT_EQ(at(s).state, 2) << "awake";
  const f32 vy = at(s).vy;
  sandbox_shot(0, at(s).x + at(s).vx, at(s).y + at(s).vy, at(s).z);
  sandbox_run(1);
  EXPECT_LT(at(s).vy, vy - 20);
  sandbox_run(60);
  EXPECT_GT(at(s).vy, 0) << "drifting towards the camera again";
}

TEST_F(TowersAndHazards, TheSpokesZapperAndTriggerDraw) {
  sandbox_add({.type = SPOKES, .x = 0, .y = -2500, .z = -400, .vx = 0.02f});
  sandbox_add({.type = ZAPPER, .x = 0, .y = -2000, .vx = 300, .vy = 0.05f});
  const i32 x = sandbox_add({.type = XFORM, .y = -2000});
  sandbox_run(1);
  EXPECT_FALSE(live(x, XFORM));
  EXPECT_EQ(ss_video_pending, 1);
  ss_video_pending = 0;
  sandbox_run(3);
  EXPECT_GT(sandbox_sprite_draws("circle", sandbox_tick() - 1).size(), 8u * 24u);
}

// The stretch a player meets: a tower spraying tracers and toppling, and a mine homing in.
void industrial_stretch() {
  const f32 x = s_trovak[0].x, y = s_trovak[0].y;
  const i32 tower = sandbox_add({.type = GUN_TOWER, .health = 2, .x = x + 600, .y = y - 1200, .vx = -1, .vr = 0.01f});
  sandbox_add({.type = GUN_TOWER, .health = 50, .x = x - 600, .y = y - 3000, .vx = 1, .vr = 0.01f});
  sandbox_add({.type = MINE, .health = 2, .x = x + 200, .y = y - 1500});
  sandbox_add({.type = ROCKET_TOWER, .health = 3, .x = x + 800, .y = y - 4000, .vx = 1, .vr = 0.01f});
  sandbox_add({.type = SKIMMER, .health = 3, .x = x, .y = y - 3500, .z = -200, .r = 1500});
  const u32 t0 = sandbox_tick();
  for (u32 k = 0; k < 4; ++k)
    sandbox_at(t0 + 20 + k, [tower] { sandbox_shot(0, s_mobj[tower].x, s_mobj[tower].y, -87.5f); });
}

TEST_F(TowersAndHazards, TheIndustrialStretchReplaysAndSavesToTheSameBytesWithATowerFalling) {
  industrial_stretch();
  sandbox_run(40);
  bool falling = false;
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
    falling |= s_mobj[i].state > 0 && s_mobj[i].type == GUN_TOWER && s_mobj[i].r != 0;
  EXPECT_TRUE(falling);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  industrial_stretch();
  const u32 t1 = sandbox_tick();
  replay_check(600, [t1](u32 from, u32 to) { sandbox_play(t1 + from, t1 + to); });
  EXPECT_GT(sandbox_count(sandbox_record().spawns, TRACER), 0);
}

TEST_F(TowersAndHazards, DamagedRecordsRunWithoutAFault) {
  const f32 nan = NAN;
  const sandbox_object_t rows[] = {
      {.type = WALL, .health = 1000000, .y = -2000},
      {.type = WALL, .health = -5, .y = -2000},
      {.type = FLYER_DOOR, .health = 5000, .x = 0, .y = -2000},
      {.type = FLYER_DOOR, .health = -3, .y = -2000, .vx = 99999, .vy = -7},
      {.type = GUN_TOWER, .health = -2147483647, .x = 0, .y = -2000, .vx = 1, .vr = 0.3f},
      {.type = ROCKET_TOWER, .health = 2000000000, .x = 0, .y = -2000},
      {.type = TRACER, .x = 0, .y = -2000, .vx = 1e30f, .vy = 1e30f, .vz = nan, .r = 0.01f},
      {.type = TRACER, .x = 0, .y = -2000, .vx = 0, .vy = -1900, .r = 0},
      {.type = SHOT_1, .x = nan, .y = -2000, .vx = 1e30f, .vy = nan},
      {.type = FIREBALL_TRAIL, .health = -5, .y = -2000, .z = -300},
      {.type = 189, .y = -2000, .z = -300},
      {.type = MINE, .health = 3, .y = -2000, .vr = 0},
      {.type = SPOKES, .y = -2000, .vx = nan},
  };
  for (const auto& r : rows) sandbox_add(r);
  const i32 door = sandbox_add({.type = FLYER_DOOR, .health = 5, .y = -2000});
  sandbox_run(1);
  s_mobj[door].misc3 = 99;    // a hatch frame past the sprites
  s_mobj[door].misc8 = -40;   // no hatch sprite
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
    if (s_mobj[i].state > 0 && s_mobj[i].type == MINE) s_mobj[i].misc7 = 1 << 30, s_mobj[i].fmisc2 = 1;
  sandbox_run(60);
  SUCCEED();
}

}  // namespace
