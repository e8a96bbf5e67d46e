// The model companions, the lift bridge and the animated nodes in the
// sandbox: the carrier model's frame following its speed, the explosion
// playing through once, model frames held within their models, the lift
// bridge rising once its group is done or gone, and an animated node's speed,
// wrap, hold, start distance and visible band; damaged records.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MEMBER = 20,  // a type without a behaviour of its own
  ANIM_NODE = 208,
  REPORTER = 324,
  TRACKER = 325,
  LIFT_BRIDGE = 348,
  DRAW_CARRIER = 350,
  DRAW_EXPLODE = 351,
  DRAW_BIN = 352,
};

class ModelCompanions : public SandboxTest {
 protected:
  static mobj_t& at(i32 slot) { return s_mobj[slot]; }
  // Forward along the track is falling y, so a positive d lies in front of the active camera and a
  // negative one, such as -100, behind it.
  static f32 ahead(f32 d) { return s_mcam[mcam_active_index()].y - d; }
  // Gives -1 when no model comes back, so callers can tell a missing model from a count; the bin's
  // test raises that to 0.
  static i64 frames_of(const char* name) {
    const gltf_model_t* e = gltf_model_get(gltf_model_load(name, "Tesk/Murla"));
    return e ? (i64)e->nframes : -1;
  }
};

TEST_F(ModelCompanions, TheCarrierModelsFrameFollowsItsSpeed) {
  // The rows fit 30 + speed / 2 held to 1..59: 20 gives 40, while 200 would give 130 and ends at
  // 59, and -200 would give -70 and ends at 1.
  const struct {
    f32 speed;  // forward per frame
    i32 data2;
  } rows[] = {{0, 30}, {20, 40}, {200, 59}, {-200, 1}};
  ASSERT_EQ(frames_of("carrier"), 60);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.speed);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Moving back it starts far enough ahead to stay short of the camera.
    const f32 y = ahead(1000 + (r.speed < 0 ? -300 * r.speed : 0));
    const i32 d = sandbox_add({.type = DRAW_CARRIER, .health = -1, .y = y, .vy = y});
    // Enough walks for the frame to settle. At -200 the record starts 61000 ahead and backs up
    // 60000 in all, ending 1000 ahead of where the camera stood at the start.
    for (i32 k = 0; k < 300; ++k) {
      sandbox_walk(1);
      // The test moves the record by hand after each walk, so the next walk finds it displaced by
      // one frame's speed.
      at(d).y -= r.speed;
    }
    ASSERT_TRUE(live(d, DRAW_CARRIER));
    EXPECT_EQ(at(d).misc3, r.data2);
  }
}

TEST_F(ModelCompanions, TheExplosionPlaysThroughOnceAtTwoFramesAModelFrame) {
  const i64 n = frames_of("carrier_explode");
  ASSERT_GT(n, 2);
  const i32 e = sandbox_add({.type = DRAW_EXPLODE, .y = ahead(1000)});
  i32 highest = 0, walks = 0;
  // The cap of 1000 turns an explosion that never ends into a failed check below instead of an
  // endless loop. The frame is read before each walk, while the record is still live.
  while (live(e, DRAW_EXPLODE) && walks < 1000) {
    highest = std::max(highest, at(e).misc3);
    sandbox_walk(1);
    ++walks;
  }
  EXPECT_FALSE(live(e, DRAW_EXPLODE));
  EXPECT_EQ(highest, n) << "its last drawn frame is the model's last";
  EXPECT_NEAR(walks, 2 * (n - 1), 2);
}

TEST_F(ModelCompanions, ModelFramesStayWithinTheirModels) {
  // Frames of 10^6 and below zero are held to 0..count-1: the draws go on without a fault.
  const struct {
    i32 type, state, data2, data10;
  } rows[] = {{LIFT_BRIDGE, 2, 1000000, 0}, {DRAW_CARRIER, 2, 1000000, 0}, {DRAW_EXPLODE, 2, 1000000, 0},
              {DRAW_BIN, 2, 1000000, 0},    {DRAW_BIN, 3, 1, 1000000},      {DRAW_BIN, 3, 1, -1000000},
              {LIFT_BRIDGE, 2, -5, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 s = sandbox_add({.type = r.type, .health = -1, .y = ahead(1000), .vx = 5000, .vy = ahead(1000)});
    // One walk comes first, so that nothing set up on it can replace the damaged values written
    // next.
    sandbox_walk(1);
    at(s).state = r.state, at(s).misc3 = r.data2, at(s).misc8 = r.data10;
    sandbox_run(3);
    if (r.type == DRAW_CARRIER) {
      EXPECT_LE(at(s).misc3, 59);
      EXPECT_GE(at(s).misc3, 1);
    }
    // The bridge and bin rows have no check of their own: they pass by getting through the three
    // frames.
    if (r.type == DRAW_EXPLODE) {
      EXPECT_FALSE(live(s, DRAW_EXPLODE)) << "past its end it is done";
    }
  }
}

TEST_F(ModelCompanions, TheLiftBridgeRisesOnceItsGroupIsDoneOrGone) {
  const struct {
    const char* what;
    i32 outcome;  // 0 the group still flying, 1 shot down, 2 a member escaped
    bool rises;
  } rows[] = {{"a group still flying", 0, false}, {"a group shot down", 1, true}, {"a group gone", 2, true}};
  const i64 n = frames_of("q_ground_trench_lift");
  ASSERT_EQ(n, 30);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 reporter = sandbox_add({.type = REPORTER});
    const i32 member = sandbox_add({.type = MEMBER, .y = ahead(2000)});
    // The records are linked by slot numbers kept in float fields: the tracker names reporter and
    // member, and the bridge names the reporter in vx. Both must therefore be spawned before the
    // records that point at them.
    sandbox_add({.type = TRACKER, .x = (f32)reporter, .y = (f32)member});
    const i32 bridge = sandbox_add({.type = LIFT_BRIDGE, .y = ahead(3000), .vx = (f32)reporter});
    sandbox_walk(5);
    ASSERT_EQ(at(bridge).misc3, 1);
    // The notice has to come before the clear, while the member's slot is still live. Outcome 2
    // clears without a notice, and the bridge must rise all the same.
    if (r.outcome == 1) mobj_group_notify(member);
    if (r.outcome > 0) mobj_clear(member);
    sandbox_walk(100);
    EXPECT_EQ(at(bridge).misc1, r.rises ? 1 : 0);
    EXPECT_EQ(at(bridge).misc3, r.rises ? n - 1 : 1) << "it rises and stays up";
  }
}

TEST_F(ModelCompanions, AModelWithoutFramesDrawsFrameZero) {
  // The bin's three models belong to the harvester's set; without them the bin's model draws nothing.
  const i32 b = sandbox_add({.type = DRAW_BIN, .y = ahead(1000), .z = -60});
  sandbox_walk(3);
  // Half way up: frame n - (n - 1) / 2 of the wheels; 0 frames (a missing model) give 0.
  const i64 n = std::max<i64>(frames_of("harvester_wheels"), 0);
  // The cast drops the fraction: a count of 41 would give 41 - 20 = 21, and a count of 0 gives 0 -
  // (i64)(-0.5) = 0.
  EXPECT_EQ(at(b).misc3, (i32)(n - (i64)(0.5f * (f32)(n - 1))));
  at(b).state = 3;
  sandbox_walk(300);
  EXPECT_EQ(at(b).misc8, 90) << "the explosion holds at 90";
}

class AnimNode : public ModelCompanions {
 protected:
  // Rule 0 wraps at the span, 1 holds at its ends and 2 does neither; start is the distance from
  // the leader at which the node begins to play.
  static i32 node(f32 vz, i32 span, i32 rule, f32 start = 0, f32 d = 1000) {
    const i32 s = sandbox_add({.type = ANIM_NODE, .health = 0, .y = ahead(d), .vz = vz});
    mobj_t& m = s_mobj[s];
    // A misc2 of 1 keeps the node alive from walk to walk; with 0 it is cleared after a single
    // one.
    m.misc2 = 1, m.misc5 = span, m.misc7 = rule, m.fmisc1 = start;
    return s;
  }
};

TEST_F(AnimNode, ItPlaysItsSpanThenWrapsHoldsOrRunsOn) {
  // The frame wraps only once past the span: 12 steps of 1 over a span of 10 pass through 10 and 1
  // to end at 2. A speed above the span is cut to it in the record itself, so 25 becomes 10 and
  // two walks go 10, then 20 - 10 = 10. Backwards, three steps from 0 give 9, 8, 7.
  const struct {
    const char* what;
    f32 vz;
    i32 span, rule;
    i32 walks;
    f32 vz_after, frame;
  } rows[] = {
      {"a loop", 1, 10, 0, 12, 1, 2},
      {"faster than its span", 25, 10, 0, 1, 10, 10},
      {"faster than its span, twice", 25, 10, 0, 2, 10, 10},
      {"backwards", -1, 10, 0, 3, -1, 7},
      {"played once and held", 1, 10, 1, 30, 1, 10},
      {"backwards, held at 0", -1, 10, 1, 5, -1, 0},
      {"no rule", 2, 10, 2, 8, 2, 16},
      {"a span of 0", 3, 0, 0, 5, 0, 0},
      {"a span of -4 held", 3, -4, 1, 5, -4, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 s = node(r.vz, r.span, r.rule);
    sandbox_walk((u32)r.walks);
    ASSERT_TRUE(live(s, ANIM_NODE));
    EXPECT_EQ(at(s).vz, r.vz_after);
    EXPECT_FLOAT_EQ(at(s).fmisc3, r.frame);
  }
}

TEST_F(AnimNode, ItWaitsForTheLeaderAndStandsStillOutOfView) {
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const f32 lead = trovak_leader_pos().y;
  const i32 waiting = node(1, 10, 0, 200);
  // node() places by the camera, but the start distance counts from the leader, so y is set again:
  // at 500 away a start of 200 still waits and one of 800 has begun.
  at(waiting).y = lead - 500;
  const i32 near = node(1, 10, 0, 800);
  at(near).y = lead - 500;
  const i32 hidden = node(1, 10, 0, 0, -100);  // behind the camera
  // Gives the node a turn to make; with tr at 0, an unchanged tz would prove nothing.
  at(hidden).tr = 0.5f;
  sandbox_walk(4);
  EXPECT_EQ(at(waiting).misc3, 1);
  EXPECT_EQ(at(waiting).fmisc3, 0) << "waiting";
  EXPECT_EQ(at(near).misc3, 0);
  EXPECT_EQ(at(near).fmisc3, 4) << "started at once";
  EXPECT_EQ(at(hidden).fmisc3, 0);
  EXPECT_EQ(at(hidden).tz, 0) << "out of view neither frame nor angle moves";
}

TEST_F(AnimNode, AOneFramePlacementClearsItselfAfterItsDraw) {
  const i32 s = node(1, 10, 0);
  at(s).misc2 = 0;
  sandbox_walk(1);
  EXPECT_FALSE(live(s, ANIM_NODE));
}

TEST_F(ModelCompanions, DamagedRecordsLoadAndRunWithoutAFault) {
  const i32 types[] = {ANIM_NODE, LIFT_BRIDGE, DRAW_CARRIER, DRAW_EXPLODE, DRAW_BIN};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000, 1000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY, 2999, 1e30f};
  // The shifted indexes mix different bad values in one record: k = 3 puts 2999 in misc1 to misc4,
  // 1000000 in misc5 to misc8, NAN in the fmisc fields and minus infinity in the speeds.
  i32 n = 0;
  for (i32 t : types) {
    for (i32 k = 0; k < 7; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = ahead(1000)});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      m.state = 2 + k % 2;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 7];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k];
      m.vx = m.vz = m.tz = m.tr = floats[(k + 1) % 7];
      m.health = words[(k + 2) % 7];
    }
  }
  // The records go through a save and a load first, so the 120 frames run on what was loaded.
  // Reaching the end is the whole check.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  SUCCEED();
}

}  // namespace
