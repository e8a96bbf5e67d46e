// Enemy groups in the sandbox: a wave destroyed by the players or escaping,
// what the stop line and the bonus dispenser make of either, nested stop
// lines, the dispenser's coins under shots, the lock-on marker, and the
// groups scene replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "state/game_state.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MEMBER = 20,  // a type without a behaviour of its own
  RING = 66,
  MARKER = 323,
  REPORTER = 324,
  TRACKER = 325,
  DISPENSER = 326,
  STOP_LINE = 331,
};

class EnemyGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // A reporter and `n` members with their trackers, spawned as the wave spawners do; the members' slots.
  static std::vector<i32> wave(i32* reporter, i32 n) {
    *reporter = sandbox_add({.type = REPORTER});
    std::vector<i32> members;
    for (i32 i = 0; i < n; ++i) {
      const i32 m = sandbox_add({.type = MEMBER, .x = (f32)(100 * i), .y = -2000});
      sandbox_add({.type = TRACKER, .x = (f32)*reporter, .y = (f32)m});
      members.push_back(m);
    }
    return members;
  }
  // A member the players destroyed tells its group, then leaves.
  static void destroyed(i32 member) {
    mobj_group_notify(member);
    mobj_clear(member);
  }
  static f32 leader_y() { return trovak_leader_pos().y; }
};

TEST_F(EnemyGroups, ADestroyedWaveIsFinishedAndShowsTheDispenserAnEscapedOneIsGone) {
  struct row_t {
    const char* what;
    bool escaped;
  } rows[] = {{"every member shot down", false}, {"the last member flew off", true}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    i32 reporter = -1;
    const std::vector<i32> members = wave(&reporter, 3);
    const i32 line = sandbox_add({.type = STOP_LINE, .x = (f32)reporter, .y = leader_y() - 500, .r = 10});
    const i32 dispenser = sandbox_add({.type = DISPENSER, .health = 3, .x = (f32)reporter, .y = -3000});
    sandbox_run(2);
    EXPECT_EQ(s_mobj[reporter].state, 2);
    EXPECT_EQ(s_mobj[reporter].health, 3);
    EXPECT_EQ(ss_y_stop, s_mobj[line].y) << "the vehicles held at the line";
    destroyed(members[0]);
    destroyed(members[1]);
    if (row.escaped) {
      mobj_clear(members[2]);
    } else {
      destroyed(members[2]);
    }
    sandbox_run(2);
    if (row.escaped) {
      EXPECT_TRUE(mobj_group_gone(reporter));
      EXPECT_EQ(sandbox_live(DISPENSER), 0) << "no reward";
      EXPECT_EQ(sandbox_record().shot_voice_changes, 0u);
    } else {
      EXPECT_TRUE(mobj_group_done(reporter));
      EXPECT_EQ(s_mobj[dispenser].state, 2);
      EXPECT_EQ(s_mobj[dispenser].misc6, 360) << "its life counts from the frame after it showed";
      EXPECT_EQ(sandbox_record().shot_voice_changes, 1u) << "the schwing";
    }
    EXPECT_EQ(s_mobj[line].state, 3) << "waiting out its frames";
    sandbox_run(11);
    EXPECT_EQ(sandbox_live(STOP_LINE), 0);
    EXPECT_EQ(ss_y_stop, 0) << "no line before it";
    if (!row.escaped) {
      sandbox_run(30);
      EXPECT_TRUE(mobj_group_gone(reporter)) << "finished for 31 frames, then gone";
    }
  }
}

TEST_F(EnemyGroups, AReporterWithoutTrackersWaitsForEverAndALateLineIsDroppedAtOnce) {
  const i32 reporter = sandbox_add({.type = REPORTER});
  const i32 late = sandbox_add({.type = STOP_LINE, .x = (f32)reporter, .y = leader_y() + 100});
  sandbox_run(200);
  EXPECT_EQ(s_mobj[reporter].state, 1);
  EXPECT_FALSE(mobj_group_done(reporter) || mobj_group_gone(reporter));
  EXPECT_FALSE(s_mobj[late].type == STOP_LINE && s_mobj[late].state > 0) << "the leader was already past it";
  EXPECT_EQ(ss_y_stop, 0);
}

TEST_F(EnemyGroups, NestedStopLinesRestoreTheOlderLineInReverseOrder) {
  i32 outer_group = -1, inner_group = -1;
  const std::vector<i32> outer_members = wave(&outer_group, 1);
  const f32 outer_y = leader_y() - 800, inner_y = leader_y() - 400;
  sandbox_add({.type = STOP_LINE, .x = (f32)outer_group, .y = outer_y, .r = 20});
  sandbox_run(1);
  const std::vector<i32> inner_members = wave(&inner_group, 1);
  sandbox_add({.type = STOP_LINE, .x = (f32)inner_group, .y = inner_y});
  sandbox_run(2);
  EXPECT_EQ(ss_y_stop, inner_y);
  // The outer group ends first, while the inner line holds: it waits out its 20 frames.
  destroyed(outer_members[0]);
  sandbox_run(5);
  destroyed(inner_members[0]);
  sandbox_run(3);
  EXPECT_EQ(ss_y_stop, outer_y) << "the inner line put back what it found";
  sandbox_run(20);
  EXPECT_EQ(ss_y_stop, 0) << "and the outer one its own";
}

// Waiting, the dispenser draws nothing; shown, it draws its box (one of its
// three frames by the game frame) at its point and, for its first 120
// frames, "Bonus!" in gold over eight black copies a pixel around it.
TEST_F(EnemyGroups, TheShownDispenserDrawsItsBoxAtItsPointAndItsTextForItsFirst120Frames) {
  i32 reporter = -1;
  const std::vector<i32> members = wave(&reporter, 1);
  const i32 dispenser = sandbox_add({.type = DISPENSER, .health = 3, .x = (f32)reporter});
  const char* const frames[] = {"props/bonus_01", "props/bonus_02", "props/bonus_03"};
  const auto boxes = [&](u32 tick) {
    size_t n = 0;
    for (const char* f : frames) n += sandbox_sprite_draws(f, tick).size();
    return n;
  };
  sandbox_run(3);
  EXPECT_EQ(boxes(2), 0u) << "waiting for its group";
  destroyed(members[0]);
  for (u32 k = 0; k < 3 && s_mobj[dispenser].state == 1; ++k) sandbox_run(1);  // the group ends through its tracker
  ASSERT_EQ(s_mobj[dispenser].state, 2);
  EXPECT_EQ(boxes(sandbox_tick() - 1), 0u) << "shown in this frame; it draws from the next";
  for (u32 k = 0; k < 121; ++k) {
    const u32 game_frame = s_game.frame;  // the frame the objects see
    sandbox_run(1);
    const u32 tick = sandbox_tick() - 1;
    SCOPED_TRACE(tick);
    const mobj_t& d = s_mobj[dispenser];
    ASSERT_EQ(d.type, DISPENSER);
    const mcam_projection_t at = sandbox_project(d.x, d.y, d.z);
    const char* frame = frames[(game_frame / 10) % 3];
    ASSERT_EQ(sandbox_sprite_draws(frame, tick, at.sx, at.sy, 0.01f).size(), 1u) << frame << " at its point";
    EXPECT_EQ(boxes(tick), 1u);
    const std::vector<sandbox_draw_t> texts = sandbox_text_draws("Bonus!", tick);
    if (k == 120) {
      EXPECT_TRUE(texts.empty()) << "the text is over";
      continue;
    }
    ASSERT_EQ(texts.size(), 9u);
    i32 gold = 0;
    for (const sandbox_draw_t& t : texts) {
      EXPECT_LE(fabsf(t.x - 240) + fabsf(t.y - 85), 2.0f);
      if (t.colour == ss_gold_color) {
        gold += 1;
        EXPECT_EQ(t.x, 240);
        EXPECT_EQ(t.y, 85);
        EXPECT_LT(t.depth, texts[0].depth) << "in front of its shadow";
      } else {
        EXPECT_EQ(t.colour, 0xFF000000u);
      }
    }
    EXPECT_EQ(gold, 1);
  }
}

TEST_F(EnemyGroups, ADispenserOfThreeCoinsYieldsOnFourPlainHitsAndAMissileEmptiesIt) {
  for (const bool missile : {false, true}) {
    SCOPED_TRACE(missile ? "a lock-on missile" : "plain shots");
    sandbox_scene_t scene;
    scene.draw_distance = 6000;  // the hits throw it forward: it stays within the hit test's reach
    ASSERT_TRUE(sandbox_enter(scene));
    i32 reporter = -1;
    const std::vector<i32> members = wave(&reporter, 1);
    const i32 dispenser = sandbox_add({.type = DISPENSER, .health = 3, .x = (f32)reporter});
    sandbox_run(1);
    destroyed(members[0]);
    sandbox_run(40);  // finished, shown and eased in before the camera
    ASSERT_EQ(s_mobj[dispenser].state, 2);
    const i32 hits = missile ? 1 : 4;
    for (i32 h = 0; h < hits; ++h) {
      const mobj_t& d = s_mobj[dispenser];
      ASSERT_EQ(d.type, DISPENSER) << "hit " << h;
      sandbox_shot(missile ? 23 : 0, d.x, d.y, d.z, dispenser);
      sandbox_run(1);
      if (h + 1 < hits) {
        EXPECT_EQ(s_mobj[dispenser].health, 2 - h);
        sandbox_run(5);
      }
    }
    EXPECT_EQ(sandbox_live(DISPENSER), 0);
    i32 coins = 0;
    for (const mobj_t& m : s_mobj) coins += m.state > 0 && m.type == RING && m.health == 0;
    EXPECT_EQ(coins, missile ? 3 : 4);
  }
}

// The marker draws its brackets over the target's aim point in its
// player's hero colour, fading as it grows, for ten frames; a marker of a
// player beyond the sixth draws nothing.
TEST_F(EnemyGroups, TheLockOnMarkerShowsTenFramesAndNoneForAPlayerBeyondSix) {
  s_trovak[2].type = 3;
  const i32 target = sandbox_add({.type = MEMBER, .y = -1500, .z = -40});
  const i32 shown = sandbox_add({.type = MARKER, .health = target, .z = 2});
  const i32 beyond = sandbox_add({.type = MARKER, .health = target, .z = 6});
  const mobj_t& t = s_mobj[target];
  const ss_point3_t aim = mobj_aim_offset(t.type, target);
  u32 alpha = 256;
  for (u32 tick = 0; tick < 11; ++tick) {
    SCOPED_TRACE(tick);
    sandbox_run(1);
    if (tick == 0) {
      EXPECT_FALSE(s_mobj[beyond].type == MARKER && s_mobj[beyond].state > 0);
      EXPECT_EQ(s_mobj[shown].state, 2);
    }
    const std::vector<sandbox_draw_t> all = sandbox_sprite_draws("HUD/zlockon2b", tick);
    if (tick == 10) {
      EXPECT_TRUE(all.empty()) << "gone";
      break;
    }
    ASSERT_EQ(all.size(), 1u) << "one marker's";
    const sandbox_draw_t& d = all[0];
    const mcam_projection_t at = sandbox_project(t.x + aim.x, t.y + aim.y, t.z + aim.z);
    EXPECT_NEAR(d.x, at.sx, 0.01f);
    EXPECT_NEAR(d.y, at.sy, 0.01f);
    EXPECT_EQ(d.queue, 4u);
    EXPECT_EQ(d.colour & 0xFFFFFFu, ss_hero_colors[3] & 0xFFFFFFu);
    EXPECT_LT(d.colour >> 24, alpha) << "fading";
    alpha = d.colour >> 24;
  }
  EXPECT_EQ(sandbox_live(MARKER), 0);
  EXPECT_EQ(sandbox_count(sandbox_record().clears, MARKER), 2);
  // Its progress passes 1 on the tenth step of 0.1.
  EXPECT_EQ(sandbox_record().clears.back().tick, 9u) << "on its tenth frame";
}

TEST_F(EnemyGroups, AGroupsSceneReplaysAndSavesToTheSameBytes) {
  i32 reporter = -1;
  const std::vector<i32> members = wave(&reporter, 4);
  sandbox_add({.type = STOP_LINE, .x = (f32)reporter, .y = leader_y() - 600, .r = 30});
  const i32 dispenser = sandbox_add({.type = DISPENSER, .health = 5, .x = (f32)reporter});
  for (size_t i = 0; i < members.size(); ++i) sandbox_at(40 + 30 * (u32)i, [m = members[i]] { destroyed(m); });
  for (u32 t = 200; t < 560; t += 20) {
    sandbox_at(t, [dispenser] {
      const mobj_t& d = s_mobj[dispenser];
      if (d.type == DISPENSER && d.state > 0) sandbox_shot(0, d.x, d.y, d.z);
    });
  }
  replay_check(600, sandbox_play);
  EXPECT_GT(sandbox_record().random_draws, 0u);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
