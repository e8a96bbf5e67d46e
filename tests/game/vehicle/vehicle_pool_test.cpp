// The object pool, the vehicle records' queries and the waypoints, and a
// mode-18 game whose pools churn each tick replaying to one hash.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "harness.h"
#include "online/netplay.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "projectile_fixture.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/object_types.h"

namespace {

i32 spawn(i32 type) { return mobj_spawn(type, 10, 0, 0, 0, 0, 0, 0, 0); }

// A projectile in the lowest free slot, as firing leaves it. The record is
// written behind the pool's lookups, so they are rebuilt before their next
// use, as after a load.
i32 fire(i32 type, f32 target, i32 owner) {
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    if (s_bullets[i].state != 0) continue;
    s_bullets[i] = bullet_t{1, type, 0, 0, 0, 0, 0, 0, 0, target, 0, owner, -1, -1, 0};
    if (i > ss_last_bullet) ss_last_bullet = i;
    bullets_index_invalidate();
    return i;
  }
  return -1;
}

class VehiclePool : public ::testing::Test {
 protected:
  void SetUp() override { vehicle_state_init(); }
};

TEST_F(VehiclePool, ScanLimitsAndLookupsOnFreeSlots) {
  EXPECT_EQ(ss_last_mobj, 0);
  EXPECT_EQ(mobj_scan_limit(), 10);
  EXPECT_EQ(mobj_find_type(0), 0) << "a cleared record has type 0";
  ss_last_mobj = 2995;
  EXPECT_EQ(mobj_scan_limit(), 2999);
  s_mobj[2999] = mobj_t{};
  s_mobj[2999].state = 1;
  s_mobj[2999].type = 77;
  EXPECT_EQ(mobj_find_type(77), -1) << "slot 2999 lies past the scan";
  s_mobj[2998].type = 77;
  EXPECT_EQ(mobj_find_type(77), 2998);
  EXPECT_EQ(mobj_type_count(-1), 0);
  EXPECT_EQ(mobj_type_count(500), 0);
}

TEST_F(VehiclePool, SpawnsFillFromTheBottomAndRefuseBadTypesAndAFullPool) {
  EXPECT_EQ(spawn(5), 0);
  EXPECT_EQ(spawn(6), 1);
  mobj_clear(0);
  EXPECT_EQ(spawn(7), 0);
  EXPECT_EQ(ss_last_mobj, 1);
  EXPECT_EQ(spawn(382), -1);
  EXPECT_EQ(spawn(-1), -1);
  for (i32 i = 2; i < MOBJ_CAPACITY; ++i) ASSERT_EQ(spawn(1), i);
  EXPECT_EQ(ss_last_mobj, 2999);
  EXPECT_EQ(spawn(1), -1);
  mobj_spawn_sprite_trail(5, 1, 2, 1, 0, 0, 0, 0, 0, 0, 8, 8, 0xFFFFFFFFu, 0, 0, 0, 0, 0);
  EXPECT_EQ(mobj_spawn_targeted(9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
  // A sled on a full pool makes its random draw and touches nothing else.
  const i32 group = 10;
  s_mobj[group].type = MOBJ_TYPE_GRELL_SLED_WAVE;
  const mobj_t g = s_mobj[group];
  u32 rng = s_game.rng_state;
  rng_next(&rng);
  EXPECT_EQ(mobj_grell_sled_spawn(group), -1);
  EXPECT_EQ(s_game.rng_state, rng);
  EXPECT_EQ(memcmp(&s_mobj[group], &g, sizeof g), 0);
}

TEST_F(VehiclePool, ClearsAndMovesKeepEveryReferenceToTheSlot) {
  for (i32 i = 0; i < 12; ++i) spawn(40);
  mobj_clear(8);
  const i32 tracker = spawn(MOBJ_TYPE_GROUP_TRACKER);  // takes slot 8
  ASSERT_EQ(tracker, 8);
  s_mobj[tracker].y = 11.0f;
  const i32 missile = fire(BULLET_TYPE_HOMING_MISSILE, 11.0f, 0);
  const i32 other = fire(BULLET_TYPE_HOMING_MISSILE, 5.0f, 1);
  ss_lock_target[2] = 11;
  mobj_clear(9);
  mobj_clear(10);

  netplay_session_t* kept = s_netplay;
  s_netplay = (netplay_session_t*)&kept;  // an online session exists: the pool keeps its slots
  mobj_move_to_lower_slot(11);
  EXPECT_EQ(s_mobj[11].state, 1);
  s_netplay = kept;

  mobj_move_to_lower_slot(11);  // to the first free slot below: 10
  EXPECT_EQ(s_mobj[11].state, 0);
  EXPECT_EQ(s_mobj[10].type, 40);
  EXPECT_EQ(s_bullets[missile].target, 10.0f);
  EXPECT_EQ(s_bullets[other].target, 5.0f);
  EXPECT_EQ(s_mobj[tracker].y, 10.0f);
  EXPECT_EQ(ss_lock_target[2], 10);

  mobj_clear(10);
  EXPECT_EQ(s_bullets[missile].target, -1.0f);
  EXPECT_EQ(s_mobj[tracker].state, 3) << "its member is gone";
  EXPECT_EQ(s_bullets[other].target, 5.0f);

  mobj_move_to_lower_slot(1);  // slot 1 or less stays
  EXPECT_EQ(s_mobj[1].state, 1);
  mobj_move_to_lower_slot(20);  // not live
  EXPECT_EQ(s_mobj[20].state, 0);
}

TEST_F(VehiclePool, GroupsAndTheCensusAFrameLater) {
  const i32 reporter = spawn(MOBJ_TYPE_GROUP_REPORTER);
  EXPECT_FALSE(mobj_group_done(reporter));
  EXPECT_FALSE(mobj_group_gone(reporter));
  s_mobj[reporter].state = 3;
  EXPECT_TRUE(mobj_group_done(reporter));
  EXPECT_TRUE(mobj_group_gone(reporter + 1));
  const i32 tracker = spawn(MOBJ_TYPE_GROUP_TRACKER);
  s_mobj[tracker].y = 42.0f;
  mobj_group_notify(41);
  EXPECT_EQ(s_mobj[tracker].misc3, 0);
  mobj_group_notify(42);
  EXPECT_EQ(s_mobj[tracker].misc3, 1);

  for (i32 i = 0; i < 3; ++i) spawn(60);
  mobj_update_all(0);
  EXPECT_EQ(ss_live_count, 5);
  EXPECT_EQ(ss_last_mobj, 4);
  s_game.frame += 1;
  EXPECT_EQ(mobj_type_count(60), 3);
  EXPECT_EQ(s_mobj_census[60][(s_game.frame + 2) % 3], 0) << "the counter the next update fills";
  mobj_clear(4);
  mobj_update_all(0);
  s_game.frame += 1;
  EXPECT_EQ(mobj_type_count(60), 2);
}

TEST_F(VehiclePool, SledsSpawnInRowsOfFiveAcrossTheFormation) {
  const i32 group = spawn(MOBJ_TYPE_GRELL_SLED_WAVE);
  mobj_t& g = s_mobj[group];
  g.vx = 400, g.vy = 400, g.tx = -200, g.ty = 0;
  g.misc7 = 3, g.misc8 = -1;
  const f32 xs[] = {-200, -100, 0, 100, 200, -200};
  const f32 ys[] = {0, 0, 0, 0, 0, -100};
  for (i32 i = 0; i < 6; ++i) {
    const i32 sled = mobj_grell_sled_spawn(group);
    ASSERT_GE(sled, 0);
    EXPECT_EQ(s_mobj[sled].type, MOBJ_TYPE_GRELL_SLED);
    EXPECT_EQ(s_mobj[sled].x, xs[i]) << i;
    EXPECT_EQ(s_mobj[sled].y, ys[i]) << i;
    EXPECT_EQ(s_mobj[sled].misc8, group);
    EXPECT_EQ(s_mobj[s_mobj[sled].misc2].type, MOBJ_TYPE_PROCESS_WAYPOINTS);
    EXPECT_EQ(s_mobj[s_mobj[sled].misc2].health, 3);
    EXPECT_EQ(s_mobj[sled].misc1, -1);
  }
  EXPECT_EQ(s_mobj[group].misc5, 6);
}

TEST_F(VehiclePool, VehicleQueries) {
  player_t kept_players[PLAYER_COUNT];
  memcpy(kept_players, s_players, sizeof s_players);
  for (player_t& p : s_players) p.joined = p.out = 0;
  ss_pilot_slot = -1;
  s_mcam[0].y = 1000;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_trovak[i] = trovak_t{};
  auto vehicle = [](i32 i, f32 x, f32 y) {
    s_trovak[i].active = 1;
    s_trovak[i].x = x;
    s_trovak[i].y = y;
  };
  // No vehicle.
  EXPECT_EQ(trovak_leader_index(), -1);
  EXPECT_EQ(trovak_average_x(), 0.0f);
  EXPECT_EQ(trovak_front_pos().y, 900.0f);
  EXPECT_EQ(trovak_rear_pos().y, 0.0f);
  EXPECT_EQ(trovak_leader_pos().y, 0.0f);
  const u32 rng = s_game.rng_state;
  EXPECT_EQ(trovak_random_in_x_range(-100, 100), -1);
  EXPECT_EQ(s_game.rng_state, rng);
  EXPECT_EQ(trovak_copy_random_in_x_range(-100, 100).type, 0);
  EXPECT_TRUE(trovak_not_all_respawning());

  vehicle(0, 10, 951);   // 49 ahead of the camera
  vehicle(1, 30, 950);   // 50 ahead
  vehicle(2, 50, 700);   // furthest forward, with vehicle 3
  vehicle(3, 70, 700);
  vehicle(4, 90, 6001);  // more than 5000 behind camera 0: not forward, but the rearmost
  const struct {
    bool got, want;
    const char* what;
  } rows[] = {
      {trovak_in_play(0), false, "in play at 49"},
      {trovak_in_play(1), true, "in play at 50"},
      {trovak_is_untouchable(0), true, "untouchable at 49"},
      {trovak_is_untouchable(2), false, "touchable at 300"},
      {trovak_ahead_of_camera(1), false, "ahead at 50"},
      {trovak_ahead_of_camera(2), true, "ahead at 300"},
      {trovak_in_play(6), false, "slot 6"},
      {trovak_in_play(-1), false, "slot -1"},
      {trovak_is_untouchable(7), true, "slot 7"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  EXPECT_EQ(trovak_front_pos().x, 50.0f) << "the lower index wins a tie";
  EXPECT_EQ(trovak_leader_index(), 2);
  EXPECT_EQ(trovak_rear_pos().x, 90.0f);
  EXPECT_EQ(trovak_count_active(), 5);
  EXPECT_EQ(trovak_average_x(), 50.0f);
  EXPECT_EQ(trovak_adjust_target_y(s_trovak[0], 10), 10.0f);
  trovak_t pink = s_trovak[0];
  pink.type = 3;
  EXPECT_EQ(trovak_adjust_target_y(pink, 10), -140.0f);
  u32 expect_rng = s_game.rng_state;
  rng_next(&expect_rng);
  const i32 picked = trovak_random_in_x_range(0, 40);
  EXPECT_TRUE(picked == 0 || picked == 1);
  EXPECT_EQ(s_game.rng_state, expect_rng);
  ss_trovak_ammo[0] = 2.5f, ss_trovak_ammo[1] = 2.5f;
  s_trovak[0].weapon = s_trovak[1].weapon = 2;
  EXPECT_EQ(trovak_total_missile_ammo(), 4);

  ss_flag_crystal_run = 1;
  EXPECT_FALSE(trovak_not_all_respawning());
  ss_flag_crystal_run = 0;
  for (i32 i = 0; i < 5; ++i) s_trovak[i].vz = 1;
  EXPECT_FALSE(trovak_not_all_respawning());

  s_players[3].joined = 1;
  EXPECT_EQ(ss_next_active_player(0), 3);
  EXPECT_EQ(ss_next_active_player(5), 3);
  s_players[1].joined = 1;
  EXPECT_EQ(ss_next_active_player(3), 1);
  EXPECT_EQ(ss_next_active_player(1), 3);
  EXPECT_FALSE(ss_player_is_out(9));
  const u32 score = s_players[1].score_total;
  ss_add_score(1, 50);
  EXPECT_GT(s_players[1].score_total, score);
  ss_add_score(6, 50);  // not a slot: nothing
  memcpy(s_players, kept_players, sizeof s_players);
}

TEST_F(VehiclePool, WaypointSegmentsStraightAndCurved) {
  const f32 p0[3] = {0, 0, 0}, p1[3] = {10, 20, 30}, none[3] = {0, 0, 0}, q[3] = {4, 8, 12};
  waypoint_define(0, 0, 0, 1, p0, none);
  waypoint_define(1, 0, 0, 1, p1, q);
  waypoint_define(2, 0, 0, 1, p0, none);
  waypoint_set_define(0, 0, 2);
  f32 at[3];
  waypoint_eval(0, 0, 0.5f, at);
  EXPECT_EQ(at[0], 5.0f);
  EXPECT_EQ(at[2], 15.0f);
  waypoint_eval(0, 1, 0.5f, at);  // P0/4 + Q/2 + P1/4
  EXPECT_EQ(at[0], 10 / 4.0f + 2);
  EXPECT_EQ(at[1], 20 / 4.0f + 4);
  waypoint_eval(200, 0, 0.5f, at);
  EXPECT_EQ(at[0], 0.0f);
  waypoint_eval(1, 0, 0.5f, at);  // a free set: wp_start -1
  EXPECT_EQ(at[1], 0.0f);
  waypoint_set_define(1, 1999, 1999);
  waypoint_eval(1, 0, 0.5f, at);
  EXPECT_EQ(at[2], 0.0f);
  const f32 nan_q[3] = {0, __builtin_nanf(""), 0};
  waypoint_define(0, 0, 0, 1, p0, nan_q);
  waypoint_eval(0, 0, 0.0f, at);
  EXPECT_NE(at[1], at[1]) << "a NaN control point bends the segment";
}

// The types that end the stage or leave the mode (the next level, a game
// over, a cutscene, the tally, the next-level marker, the main menu's enter
// command, the story's opening titles, which load the next level once the
// camera stands): the churn stays on its stage, as a replay or a rollback does,
// since the model cache that records name by index lies outside the state
// and is rebuilt when the game leaves and comes back.
bool churn_leaves_the_stage(i32 type) {
  static const i32 k_types[] = {17, 118, 120, 140, 141, 156, 161, 174, 231, 377};
  for (const i32 t : k_types) {
    if (type == t) return true;
  }
  return false;
}

// One tick of churn, drawn from the game's random numbers: spawns, clears,
// moves, shots fired and freed, and waypoints defined.
void churn_tick() {
  const i32 spawns = game_rand_upto(6);
  for (i32 i = 0; i < spawns; ++i) {
    i32 type = game_rand_upto(381);
    if (churn_leaves_the_stage(type)) type = 20;  // an inert record in its place
    const i32 slot = mobj_spawn(type, game_rand_upto(50), game_randf_range(-300, 300),
                                game_randf_range(-3000, 0), 0, game_randf(), game_randf(), 0, 0);
    if (slot >= 0 && game_rand_upto(3) == 0) fire(BULLET_TYPE_HOMING_MISSILE, (f32)slot, game_rand_upto(5));
  }
  const i32 clears = game_rand_upto(4);
  for (i32 i = 0; i < clears; ++i) mobj_clear(game_rand_upto(ss_last_mobj));
  mobj_move_to_lower_slot(game_rand_upto(ss_last_mobj));
  for (i32 i = 0; i < 3; ++i) fire(game_rand_upto(28), game_randf_range(-1, 50), game_rand_upto(5));
  for (i32 i = 0; i < 2; ++i) {
    const i32 b = game_rand_upto(ss_last_bullet);
    if (s_bullets[b].state) bullet_clear(b);
  }
  if (game_rand_upto(4) == 0) {
    const i32 w = game_rand_upto(WAYPOINT_CAPACITY - 1);
    const f32 pos[3] = {game_randf(), game_randf(), game_randf()}, bez[3] = {0, game_randf(), 0};
    waypoint_define(w, game_rand_upto(3), 0, 1, pos, bez);
    waypoint_set_define(game_rand_upto(WAYPOINT_SET_CAPACITY - 1), w, w);
  }
  mobj_update_all(0);
}

TEST(VehicleChurn, AChurningPoolReplaysToOneHashAndSavesLoadAndSavesTheSameBytes) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  vehicle_state_init();
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      churn_tick();
      harness_ticks(1);
    }
  };
  replay_check(300, run);
  auto save_load_save = [](const char* when) {
    const std::vector<u8> first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << when;
    EXPECT_EQ(harness_state_bytes(), first) << when;
  };
  ASSERT_TRUE(harness_state_load(harness_state_bytes()));
  vehicle_state_init();
  harness_ticks(1);
  save_load_save("at 0");
  run(0, 150);
  save_load_save("at 150");
  EXPECT_GT(ss_live_count, 100);
  run(150, 300);
  save_load_save("at 300");
}

// The model cache lies outside the state, so a level holds from its first
// frame every model a stage object loads by name: the carrier's, the bin's and
// the lift bridge's first frames add no entry, and a cache index in a record
// (a placed model's) names the same model in a replay as in the first run.
TEST(VehicleChurn, TheCompanionModelsAreCachedFromTheLevelsFirstFrame) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  vehicle_state_init();
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  const i32 cached = s_gltf_model_count;
  const i32 cam_y = (i32)s_mcam[mcam_active_index()].y;
  for (const i32 type : {MOBJ_TYPE_LIFT_BRIDGE, MOBJ_TYPE_DRAW_CARRIER, MOBJ_TYPE_DRAW_CARRIER_EXPLODE,
                         MOBJ_TYPE_DRAW_BIN}) {
    const i32 slot = mobj_spawn(type, 0, 0, (f32)(cam_y - 1500), 0, 0, 0, 0, 0);
    ASSERT_GE(slot, 0) << type;
    harness_ticks(1);
    EXPECT_EQ(s_gltf_model_count, cached) << "type " << type << " loaded a model after the level's start";
  }
}

// The transformation object starts the intro video and the mode waits for
// it: a state saved while the video plays and loaded after it ended (the
// player, which is not in the state, no longer plays it) resumes the objects
// on the tick the unbroken run does, not never.
TEST(VehicleChurn, AStateLoadedDuringTheIntroVideoResumesOnTheUnbrokenRunsTick) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  vehicle_state_init();
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_GE(mobj_spawn(MOBJ_TYPE_TROVAK_XFORM, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  harness_ticks(2);
  ASSERT_EQ(ss_video_pending, 1);
  ASSERT_EQ(ss_video_started, 1);
  ASSERT_GT(ss_video_ticks_left, 40) << "the video lasts longer than the half of the run before the save";
  const i32 time = ss_scaler_time;
  replay_check(160, [](u32 from, u32 to) { harness_ticks(to - from); });
  EXPECT_EQ(ss_video_pending, 0);
  EXPECT_GT(ss_scaler_time, time + 40) << "the objects ran again after the video";
}

}  // namespace
