// The waypoint follower in the sandbox: the segments of a set walked and
// wrapped both ways, the hold, the mirror, the wait for the players, the
// origin held on a set without a segment, and the scene replayed.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mcam.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 { FOLLOWER = 322 };

class WaypointFollower : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    waypoints_reset();
  }
  void TearDown() override { waypoints_reset(); }
  // Set `set` of waypoints from `first` at the points given, each with `speed`.
  static void path(i32 set, i32 first, const std::vector<ss_point3_t>& points, f32 speed) {
    for (size_t i = 0; i < points.size(); ++i) {
      const f32 pos[3] = {points[i].x, points[i].y, points[i].z}, bez[3] = {0, 0, 0};
      waypoint_define(first + (i32)i, 1, 0, speed, pos, bez);
    }
    waypoint_set_define(set, first, first + (i32)points.size() - 1);
  }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
};

TEST_F(WaypointFollower, TheLastSegmentOfASetCountsItsInclusiveEnds) {
  path(0, 0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1);
  path(1, 3, {{0, 0, 0}, {1, 0, 0}}, 1);
  path(2, 5, {{0, 0, 0}}, 1);
  const struct {
    i32 set, last;
  } rows[] = {{0, 1}, {1, 0}, {2, -1}, {3, -1} /* free */, {-1, -1}, {200, -1}};
  for (const auto& r : rows) EXPECT_EQ(waypoint_set_last_segment(r.set), r.last) << "set " << r.set;
}

TEST_F(WaypointFollower, ThreeWaypointsRunSegmentZeroThenOneThenZeroAgainAndBackwardsWrapToTheLast) {
  path(0, 0, {{0, 0, 0}, {100, -100, 0}, {0, -200, -50}}, 0.25f);
  const i32 forward = sandbox_add({.type = FOLLOWER, .health = 0, .x = 1000, .y = -500, .r = 1});
  const i32 backward = sandbox_add({.type = FOLLOWER, .health = 0, .x = 1000, .y = -500, .r = -1});
  std::vector<i32> segments_forward, segments_backward;
  for (i32 k = 0; k < 12; ++k) {
    sandbox_run(1);
    segments_forward.push_back(at(forward).misc3);
    segments_backward.push_back(at(backward).misc3);
  }
  // The progress steps 0.25 a frame and moves on only once past 1.
  EXPECT_EQ(segments_forward, (std::vector<i32>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(segments_backward, (std::vector<i32>{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
  // At the end of segment 0: waypoint 1 laid around the follower's origin.
  EXPECT_EQ(at(forward).fmisc2, 1.0f);
  EXPECT_EQ(at(forward).tx, 1100);
  EXPECT_EQ(at(forward).ty, -600);
}

TEST_F(WaypointFollower, AHeldFollowerStaysSixtyFramesAndAMirroredOneRunsOnTheOtherSide) {
  path(0, 0, {{0, 0, 0}, {100, -100, 0}, {0, -200, 0}}, 0.01f);
  const i32 held = sandbox_add({.type = FOLLOWER, .x = 0, .y = -500, .vy = 60, .r = 1});
  const i32 plain = sandbox_add({.type = FOLLOWER, .x = 0, .y = -500, .vx = 2, .r = 1});
  const i32 mirrored = sandbox_add({.type = FOLLOWER, .x = 0, .y = -500, .vx = 2, .r = 1});
  s_mobj[mirrored].misc5 = -1;
  sandbox_run(60);
  EXPECT_EQ(at(held).fmisc2, 0) << "held for its 60 frames";
  EXPECT_EQ(at(held).tx, 0);
  sandbox_run(1);
  EXPECT_GT(at(held).fmisc2, 0);
  EXPECT_GT(at(plain).tx, 0);
  EXPECT_FLOAT_EQ(at(mirrored).tx, -at(plain).tx);
  EXPECT_FLOAT_EQ(at(mirrored).ty, at(plain).ty);
  EXPECT_FLOAT_EQ(at(plain).ty, -500 + 2 * at(plain).fmisc2 * -100) << "scaled by vx";
}

TEST_F(WaypointFollower, ATriggeredFollowerWaitsForTheLeaderAndABadSetHoldsItsOrigin) {
  path(0, 0, {{0, 0, 0}, {100, 0, 0}}, 0.1f);
  path(1, 2, {{0, 0, 0}}, 0.1f);
  const f32 leader = trovak_leader_pos().y;
  const i32 waiting = sandbox_add({.type = FOLLOWER, .x = 7, .y = leader - 1500, .vz = 1000, .r = 1});
  const i32 lone = sandbox_add({.type = FOLLOWER, .health = 1, .x = 5, .y = 6, .z = 7, .r = 1});
  const i32 bad = sandbox_add({.type = FOLLOWER, .health = 999, .x = -5, .y = -6, .z = -7, .r = 1});
  sandbox_run(5);
  EXPECT_EQ(at(waiting).state, 255);
  EXPECT_EQ(at(waiting).fmisc2, 0);
  for (const i32 slot : {lone, bad}) {
    EXPECT_EQ(at(slot).tx, at(slot).x);
    EXPECT_EQ(at(slot).ty, at(slot).y);
    EXPECT_EQ(at(slot).tz, at(slot).z);
  }
  for (i32 v = 0; v < TROVAK_SLOTS; ++v) s_trovak[v].y -= 600;  // the leader comes within 1000
  sandbox_run(1);
  EXPECT_EQ(at(waiting).state, 2);
  EXPECT_EQ(at(waiting).tx, 7) << "its origin on the frame it starts";
  sandbox_run(1);
  EXPECT_GT(at(waiting).tx, 7);
}

TEST_F(WaypointFollower, APathsSceneReplaysAndSavesToTheSameBytes) {
  path(0, 0, {{0, 0, 0}, {300, -100, -50}, {-200, -400, 0}, {0, -600, 0}}, 0.02f);
  const f32 bez[3] = {150, -300, -80};
  const f32 pos[3] = {300, -100, -50};
  waypoint_define(1, 1, 0, 0.03f, pos, bez);
  sandbox_add({.type = FOLLOWER, .x = 0, .y = -800, .vx = 1.5f, .r = 1});
  sandbox_add({.type = FOLLOWER, .x = 200, .y = -900, .vy = 30, .r = -0.5f});
  sandbox_add({.type = FOLLOWER, .x = -200, .y = -1000, .r = 2});
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// The developer's switch: a running follower draws a yellow circle at its
// point, its segment's hundred and one samples as small outlines, a white
// circle at each of its set's waypoints and the lines between them; nothing
// of it without the switch (the same frame run from the same state both ways).
TEST_F(WaypointFollower, TheDevelopersSwitchDrawsThePath) {
  path(0, 0, {{0, 0, 0}, {100, -100, 0}, {0, -200, 0}}, 0.01f);
  const i32 slot = sandbox_add({.type = FOLLOWER, .x = 0, .y = s_mcam[0].y - 800, .r = 1});
  sandbox_run(1);
  const std::vector<u8> state = harness_state_bytes();
  for (const u8 on : {1, 0}) {
    SCOPED_TRACE(on ? "on" : "off");
    ASSERT_TRUE(harness_state_load(state));
    ss_debug_paths = on;
    sandbox_run(1);
    ss_debug_paths = 0;
    const u32 tick = sandbox_tick() - 1;
    const mobj_t& m = at(slot);
    const mcam_projection_t point = sandbox_project(m.tx, m.ty, m.tz);
    EXPECT_EQ(sandbox_sprite_draws("circle", tick, point.sx, point.sy, 0.01f).size(), on ? 1u : 0u) << "its point";
    size_t waypoints = 0;
    for (const sandbox_draw_t& d : sandbox_sprite_draws("circle", tick)) waypoints += d.colour == 0xFFFFFFFFu;
    EXPECT_EQ(waypoints, on ? 3u : 0u);
    for (i32 w = 0; w < 3 && on; ++w) {
      const f32* p = s_waypoints[w].pos;
      const mcam_projection_t c = sandbox_project(m.x + m.vx * p[0], m.y + m.vx * p[1], m.z + m.vx * p[2]);
      EXPECT_EQ(sandbox_sprite_draws("circle", tick, c.sx, c.sy, 0.01f).size(), 1u) << "waypoint " << w;
    }
    EXPECT_EQ(sandbox_shape_draws(SANDBOX_DRAW_LINE, tick, 0x7837FFFFu).size(), on ? 4u * 101 : 0u) << "samples";
    EXPECT_EQ(sandbox_shape_draws(SANDBOX_DRAW_LINE, tick, 0x80FFFFFFu).size(), on ? 2u : 0u) << "lines";
  }
}

}  // namespace
