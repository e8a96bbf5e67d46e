// The cave set in the sandbox: a buried crystal, crystals broken by a shot or
// a touch, where shards bounce, columns broken by missiles, shots and a
// vehicle driven into them, the excavator's saw loop, the zapper's post
// order, the zap's re-seeding, the activator's slot, a cave scene's replay
// and damaged records.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  INERT = 20,
  TROVAK_DAMAGE_FX = 134,
  CRYSTAL = 283,
  COLUMN = 288,
  EXCAVATOR = 289,
  SHARDS = 290,
  ZAPPER = 291,
  ZAP = 292,
  WATER_PIPE = 293,
  DEBRIS_TANK = 294,
  ACTIVATOR = 295,
  HARVESTER_BODY = 313,
  TROVAK_HIT = 344,
  CRYSTAL_H = 64,  // the placeholder glimmer crystal's height
  COLUMN_H = 416,  // the placeholder column's height, 3.25 times
};

// Each SandboxTest starts in a fresh scene; tests with rows enter another for each row, so records
// and scores do not carry over. at() is read-only, and damaged values are written through s_mobj.
class CaveSet : public SandboxTest {
 protected:
  static trovak_t& v() { return s_trovak[0]; }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
};

TEST_F(CaveSet, ACrystalBuriedDeeperThanItsHeightGoesInItsFirstFrame) {
  // Positive z is below the ground. At 65 the crystal is wholly under and goes, while at exactly
  // 64 it stays, so the limit itself still counts as standing.
  const i32 buried = sandbox_add({.type = CRYSTAL, .x = v().x + 1500, .y = v().y - 1500, .z = CRYSTAL_H + 1, .tz = 1});
  const i32 standing = sandbox_add({.type = CRYSTAL, .x = v().x + 1500, .y = v().y - 1600, .z = CRYSTAL_H, .tz = 1});
  sandbox_walk(1);
  EXPECT_FALSE(live(buried, CRYSTAL));
  EXPECT_TRUE(live(standing, CRYSTAL));
}

TEST_F(CaveSet, ACrystalBreaksOnAShotOrATouchWithoutHarmOrPoints) {
  const struct {
    const char* what;
    bool shot;
  } rows[] = {{"shot", true}, {"touched", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 c = sandbox_add({.type = CRYSTAL, .x = v().x + 1500, .y = v().y - 300, .z = 0, .tz = 1});
    // The crystal gets one frame to set itself up and must survive it, so that its end in the next
    // frame can only come from the shot or the touch.
    sandbox_walk(1);
    ASSERT_TRUE(live(c, CRYSTAL));
    const u32 score = player_get_level_score(0);
    // inv is the vehicle's grace, which a hurt would raise; an unchanged value stands for no harm.
    const i32 inv = v().inv;
    if (r.shot) {
      sandbox_shot(0, at(c).x, at(c).y, at(c).z - 10);
    } else {
      // The touch is made by placing the vehicle 50 off on both axes instead of driving it there,
      // so one frame decides the row.
      v().x = at(c).x + 50, v().y = at(c).y - 50, v().z = at(c).z;
    }
    sandbox_walk(1);
    EXPECT_FALSE(live(c, CRYSTAL));
    EXPECT_EQ(sandbox_live(SHARDS), 3);
    EXPECT_EQ(player_get_level_score(0), score);
    EXPECT_EQ(v().inv, inv) << "no harm";
  }
}

TEST_F(CaveSet, ShardsBounceOnlyWithHealthAndOutsideTheOpenFloor) {
  const struct {
    const char* what;
    i32 health;
    f32 x;
    bool bounces;
  } rows[] = {{"health 1 beside the road", 1, -1000, true},
              {"health 0", 0, -1000, false},
              {"over the open floor", 1, 750, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Vehicle 0 is switched off so that the outcome rests on the row's health and x.
    v().active = 0;
    const i32 s = sandbox_add({.type = SHARDS, .health = r.health, .x = r.x, .y = v().y - 1500, .z = -10});
    bool fell = false, bounced = false;
    for (i32 k = 0; k < 120 && live(s, SHARDS); ++k) {
      sandbox_walk(1);
      // Shards start out rising, with negative vz. A bounce is therefore a rise that comes after a
      // fall; without the fell flag the first throw would already count as one.
      if (at(s).vz >= 0) fell = true;
      if (fell && at(s).vz < 0) bounced = true;
    }
    EXPECT_EQ(bounced, r.bounces);
  }
}

TEST_F(CaveSet, AMissileBreaksAColumnAtOnceAndEveryHitGivesTwenty) {
  const struct {
    i32 filter, health, hits;
  } rows[] = {{23, 50, 1}, {0, 2, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.filter);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 c = sandbox_add({.type = COLUMN, .health = r.health, .x = v().x + 1500, .y = v().y - 800});
    sandbox_run(1);
    const u32 score = player_get_level_score(0);
    i32 hits = 0;
    // State 2 is a standing column and 3 its stump. The limit of 10 keeps a column that does not
    // break from hanging the test; the checks below then fail instead.
    while (at(c).state == 2 && hits < 10) {
      // The aim is half way up, at -416 / 2 = -208, because height is negative z.
      sandbox_shot(r.filter, at(c).x, at(c).y, -COLUMN_H / 2, c);
      sandbox_run(1);
      ++hits;
    }
    EXPECT_EQ(at(c).state, 3) << "a stump";
    EXPECT_EQ(hits, r.hits);
    // Points come with each hit, not with the break: the missile row gains 20 and the row of two
    // shots 40.
    EXPECT_EQ(player_get_level_score(0) - score, 20u * (u32)r.hits);
  }
}

TEST_F(CaveSet, AVehicleDrivenIntoAColumnBreaksItAndIsHurt) {
  sandbox_run(2);
  const i32 c = sandbox_add({.type = COLUMN, .health = 10, .x = v().x, .y = v().y - 200});
  for (i32 i = 0; i < 60 && at(c).state <= 2; ++i) {
    // The speed is set again before each tick because the vehicle's own update may change it.
    // State 1, a column not yet set up, also passes the loop's condition.
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_EQ(at(c).state, 3);
  // The vehicle can overlap the column for several ticks, so exactly one effect shows that the
  // contact does not hurt it again each tick.
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, TROVAK_DAMAGE_FX), 1) << "hurt once";
}

TEST_F(CaveSet, TheSawLoopStopsOnceTheLeaderIs500PastWhileTheMachineSawsOn) {
  const i32 e = sandbox_add({.type = EXCAVATOR, .health = 1, .x = v().x + 600, .y = v().y - 600, .r = 2000});
  // At 60 frames a second 1.25 s is 75 frames, so 80 walks leave the swing finished.
  sandbox_walk(80);
  ASSERT_EQ(at(e).state, 4) << "swung out in 1.25 s";
  EXPECT_GE(at(e).misc4, 20) << "the saw loop on a loop channel";
  // Past the machine means a smaller y, and 501 is one unit over the limit. misc4 holds the loop's
  // channel and drops to -1 when the sound stops, while state 4 shows that the sawing goes on.
  v().y = at(e).y - 501;
  sandbox_walk(1);
  EXPECT_EQ(at(e).misc4, -1);
  EXPECT_EQ(at(e).state, 4);
  EXPECT_TRUE(live(e, EXCAVATOR));
}

TEST_F(CaveSet, AZapperHurtsOnlyWhenItsFirstPostIsRightOfItsSecond) {
  const struct {
    f32 first_x, second_x;
    bool hurts;
  } rows[] = {{200, -200, true}, {-200, 200, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.first_x);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().x = 0, v().z = 0;
    const f32 y = v().y + 10;
    // A zapper's vx, vy and vz are the position of its second post, not a speed. The vehicle at x
    // 0 lies midway between posts at 200 and -200, so the two rows differ only in which post comes
    // first.
    sandbox_add({.type = ZAPPER, .health = 1, .x = r.first_x, .y = y, .z = -150, .vx = r.second_x, .vy = y, .vz = -150,
                 .r = 5000});
    sandbox_walk(3);
    EXPECT_EQ(sandbox_live(TROVAK_HIT) > 0, r.hurts);
  }
}

TEST_F(CaveSet, AZapWithoutAPeriodReseedsEveryTwoFramesAndEndsWithItsLife) {
  const i32 z = sandbox_add({.type = ZAP, .health = 10, .x = 0, .y = v().y, .z = -100, .r = 20, .tx = 300,
                             .ty = v().y, .tz = -100});
  sandbox_walk(1);
  for (i32 k = 0; k < 9; ++k) {
    // The seed and the frame's parity are both taken before the walk: a walk that starts on an
    // even frame must change the seed, one that starts on an odd frame must leave it.
    const i32 seed = at(z).misc7;
    const bool even = s_game.frame % 2 == 0;
    sandbox_walk(1);
    EXPECT_EQ(at(z).misc7 != seed, even) << k;
  }
  // One walk before the loop and nine in it use up the life of 10, one a frame. The zap is still
  // there at 0 and is cleared by the frame after.
  EXPECT_EQ(at(z).health, 0);
  sandbox_walk(1);
  EXPECT_FALSE(live(z, ZAP));
}

TEST_F(CaveSet, TheActivatorRaisesOnlyALiveHarvesterBody) {
  const struct {
    const char* what;
    i32 kind;  // 0 a harvester body, 1 another record, 2 a free slot, 3 past the pool
    bool raises;
  } rows[] = {{"a harvester body", 0, true}, {"another record", 1, false}, {"a free slot", 2, false},
              {"past the pool", 3, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // The default of 5000 serves the last row: it is beyond the pool, so the activator must reject
    // the number before it looks at a record.
    i32 target = 5000;
    if (r.kind == 0) target = sandbox_add({.type = HARVESTER_BODY, .x = 0, .y = -5000});
    if (r.kind == 1) target = sandbox_add({.type = INERT, .x = 0, .y = -5000});
    if (r.kind == 2) target = 2500;
    // The copy is taken only for a slot inside the pool, since at() does not check its index. For
    // the rows that must not raise anything it is compared byte by byte, so a change to any field
    // shows.
    const mobj_t before = target < MOBJ_CAPACITY ? at(target) : mobj_t{};
    // The activator finds its target by the slot number in its health. It is placed 100 behind the
    // vehicle, so it counts as already passed and acts within the two walks.
    const i32 a = sandbox_add({.type = ACTIVATOR, .health = target, .y = v().y + 100});
    sandbox_walk(2);
    EXPECT_FALSE(live(a, ACTIVATOR)) << "done either way";
    if (r.raises) {
      EXPECT_EQ(at(target).state, 3);
      EXPECT_EQ(at(target).misc3, -1);
    } else if (target < MOBJ_CAPACITY) {
      EXPECT_EQ(memcmp(&at(target), &before, sizeof(mobj_t)), 0) << "untouched";
    }
  }
}

TEST_F(CaveSet, ACaveSceneReplaysAndSavesToTheSameBytes) {
  const f32 y = v().y;
  sandbox_add({.type = CRYSTAL, .x = 900, .y = y - 900, .z = 0, .tz = 1});
  const i32 c = sandbox_add({.type = COLUMN, .health = 3, .x = -900, .y = y - 1000});
  sandbox_add({.type = EXCAVATOR, .health = 0, .x = -1200, .y = y - 1300, .r = 1500});
  sandbox_add({.type = ZAPPER, .health = 1, .x = 400, .y = y - 1400, .z = -150, .vx = -400, .vy = y - 1400, .vz = -150,
               .r = 1500});
  sandbox_add({.type = WATER_PIPE, .x = 1200, .y = y - 1200, .z = -600});
  sandbox_add({.type = DEBRIS_TANK, .x = 300, .y = y - 800, .z = -100});
  sandbox_add({.type = ZAP, .health = 60, .x = 0, .y = y - 700, .z = -100, .tx = 300, .ty = y - 700, .tz = -100});
  const u32 t0 = sandbox_tick();
  // The column's slot is captured, not its position, so each replay aims at where the column is at
  // that tick. The missile breaks it early, which leaves most of the 200 ticks to replay what
  // follows.
  sandbox_at(t0 + 20, [c] { sandbox_shot(23, at(c).x, at(c).y, -COLUMN_H / 2, c); });
  replay_check(200, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(CaveSet, DamagedRecordsLoadAndRunWithoutAFault) {
  const i32 types[] = {CRYSTAL, COLUMN, EXCAVATOR, SHARDS, ZAPPER, ZAP, WATER_PIPE, DEBRIS_TANK, ACTIVATOR};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY};
  i32 n = 0;
  for (i32 t : types) {
    for (i32 k = 0; k < 6; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = -1500});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      // Six rounds cover the states 2 to 5, with 2 and 3 used twice.
      m.state = 2 + k % 4;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 6];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k % 5];
      // These fields carry placement data as well as motion, such as a zapper's second post in vx
      // and vy, so not-a-number and infinite values reach the geometry too.
      m.r = m.vx = m.vy = m.tz = m.tr = floats[(k + 1) % 5];
      m.health = words[(k + 2) % 6];
    }
  }
  // Saving and loading come first so that the loader also meets the damaged records; after that,
  // finishing the 120 ticks is the whole test.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  SUCCEED();
}

}  // namespace
