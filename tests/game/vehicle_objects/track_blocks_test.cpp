// Obstacle blocks, the stomper and shoot blocks in the sandbox: one table of
// contacts run through the object loop on vehicles placed around a block, a
// vehicle driven into a block through the running mode, the stomper's crush
// and lift, the shoot blocks' wear, breaks and the bike crash, and the guards
// on spacings a script or a stream may leave at zero.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { BLOCK = 50, BLOCK_CLEAR = 51, SHOOT_BLOCK = 70, BIKE_SHOOT_BLOCK = 71, STOMPER = 82 };
constexpr f32 NEAR_END = -600;  // every block of the table starts here, 200 long, 60 high, 100 wide

class TrackBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static trovak_t& v() { return s_trovak[0]; }
  // Vehicle 0 moved from (px, py) to (x, y) this frame at height z with vertical speed mj.
  static void place(f32 px, f32 py, f32 x, f32 y, f32 z, f32 mj) {
    trovak_t& t = v();
    t.prev_x = px, t.prev_y = py, t.x = x, t.y = y, t.z = z, t.mj = mj;
    t.y_offset = 0, t.on_block = 0, t.comp = 0, t.floor_z = 0, t.inv = 0;
  }
};

TEST_F(TrackBlocks, ContactsOfABlockWithAVehicle) {
  struct row_t {
    const char* what;
    f32 block_z, sway_z, sway_y;  // bottom, height sway amplitude, along-track sway amplitude
    f32 px, py, x, y, z, mj;
    f32 want_x, want_y, want_z;
    u8 on_block;
    i32 comp;  // 7 once a hard landing was reported
  } rows[] = {
      {"driven into the near face: held at its previous y", 0, 0, 0, 0, -590, 0, -610, 0, 0, 0, -590, 0, 1, 0},
      {"already inside along the track: not held again", 0, 0, 0, 0, -620, 0, -630, -80, 0, 0, -630, -80, 0, 0},
      {"driven in from the side: held at its previous x", 0, 0, 0, -80, -700, -40, -700, -30, 0, -80, -700, -30, 0, 0},
      {"landing hard on top: stands on it, the impact reported", 0, 0, 0, 0, -700, 0, -700, -62, 3, 0, -700, -60, 1, 7},
      {"landing gently: stands, no report", 0, 0, 0, 0, -700, 0, -700, -61, 2, 0, -700, -60, 1, 0},
      {"below the middle of a raised block: pushed out underneath", -50, 0, 0, 0, -700, 0, -700, 0, 0, 0, -700, 41, 1,
       0},
      {"beside the block: untouched", 0, 0, 0, 90, -700, 90, -700, 0, 0, 90, -700, 0, 0, 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 slot =
        sandbox_add({.type = BLOCK, .health = 20, .y = NEAR_END, .z = r.block_z, .vx = 100, .vy = 60, .vz = 200});
    s_mobj[slot].fmisc3 = r.sway_z;
    s_mobj[slot].r = r.sway_y;
    place(r.px, r.py, r.x, r.y, r.z, r.mj);
    mobj_update_all(0);
    EXPECT_FLOAT_EQ(v().x, r.want_x);
    EXPECT_FLOAT_EQ(v().y, r.want_y);
    EXPECT_FLOAT_EQ(v().z, r.want_z);
    EXPECT_EQ(v().on_block, r.on_block);
    EXPECT_EQ(v().comp, r.comp);
  }
}

TEST_F(TrackBlocks, AVehicleStandingOnASwayingBlockRidesAlongWithIt) {
  const i32 slot = sandbox_add({.type = BLOCK, .health = 20, .y = NEAR_END, .vx = 100, .vy = 60, .vz = 200, .tr = 0.05f});
  s_mobj[slot].fmisc2 = 30;  // sways across the track
  s_mobj[slot].fmisc3 = 20;  // and up and down
  f32 last_x = 0, z = -39;
  for (i32 i = 0; i < 20; ++i) {
    place(last_x, -700, last_x, -700, z, 0.5f);  // settling onto it
    mobj_update_all(0);
    const mobj_t& m = s_mobj[slot];
    const f32 bz = m.z + m.fmisc3 * cosf(m.tz);
    const f32 sh = bz - (m.z + m.fmisc3 * cosf(m.tz + m.tr));
    EXPECT_FLOAT_EQ(v().z, bz - 60 - sh) << i;
    EXPECT_FLOAT_EQ(v().y_offset, -sh) << i;
    EXPECT_EQ(v().on_block, 1);
    EXPECT_NE(v().x, last_x) << "carried across by the sway";
    last_x = v().x, z = v().z;
  }
}

TEST_F(TrackBlocks, ADrivenVehicleIsHeldAtTheFaceAndAnInvisibleBlockHoldsAlikeButDrawsNothing) {
  for (const i32 type : {BLOCK, BLOCK_CLEAR}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_run(2);
    const f32 face = v().y - 40;
    const i32 slot =
        sandbox_add({.type = type, .health = 20, .x = v().x, .y = face, .vx = 100, .vy = 60, .vz = 200});
    for (i32 i = 0; i < 60; ++i) {
      v().vy = -6;
      sandbox_run(1);
    }
    EXPECT_GT(v().y, face - 20) << "held at the near face";
    EXPECT_EQ(s_mobj[slot].type, BLOCK);
    EXPECT_EQ(s_mobj[slot].misc2, type == BLOCK_CLEAR ? 1 : 0);
  }
}

TEST_F(TrackBlocks, AFallingStomperCrushesAVehicleUnderIt) {
  const i32 slot =
      sandbox_add({.type = STOMPER, .health = 0, .y = NEAR_END, .z = 0, .vx = 100, .vy = 60, .vz = 100, .r = 200});
  i32 frames = 0;
  while (s_mobj[slot].misc3 != 1 && frames++ < 200) mobj_update_all(0);
  ASSERT_EQ(s_mobj[slot].misc3, 1) << "risen to the top of travel";
  const i32 lives = player_get_lives(0);
  for (frames = 0; frames < 100 && s_mobj[slot].misc3 == 1 && v().respawn == 0; ++frames) {
    place(0, -650, 0, -650, 0, 0);
    mobj_update_all(0);
  }
  EXPECT_GT(v().respawn, 0) << "crushed";
  EXPECT_EQ(player_get_lives(0), lives - 1);
  EXPECT_GT(s_mobj[slot].z, -80) << "only once the stomper came down to it";
}

TEST_F(TrackBlocks, AStomperHasTwoFiveOrSevenHitPointsAndBreaksUnderShots) {
  for (const i32 d : {0, 1, 2}) {
    SCOPED_TRACE(d);
    sandbox_scene_t scene;
    scene.difficulty = d;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 slot =
        sandbox_add({.type = STOMPER, .health = 0, .y = NEAR_END, .vx = 100, .vy = 60, .vz = 100, .r = 200});
    sandbox_run(1);
    const i32 hp = s_mobj[slot].health;
    EXPECT_EQ(hp, d == 0 ? 2 : d == 1 ? 5 : 7);
    for (i32 i = 0; i < hp; ++i) {
      EXPECT_EQ(sandbox_live(STOMPER), 1) << i;
      const mobj_t& m = s_mobj[slot];
      sandbox_shot(0, m.x, m.y - m.vz / 2, m.z - m.vy / 2 - 8);
      sandbox_run(1);
    }
    EXPECT_EQ(sandbox_live(STOMPER), 0);
  }
}

TEST_F(TrackBlocks, ShootBlocksAreWornByRammingBrokenByShotsAndTheBikeFormCrashesABikeDrivingIn) {
  // Pressed against the face: one hit point every 32 frames.
  sandbox_run(2);
  const f32 face = v().y - 40;
  const i32 worn = sandbox_add({.type = SHOOT_BLOCK, .health = 10, .x = v().x, .y = face, .vx = 100, .vy = 60, .vz = 100,
                                .r = 20});
  for (i32 i = 0; i < 128; ++i) {
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_GT(v().y, face - 20) << "held at the face";
  EXPECT_EQ(s_mobj[worn].health, 6);

  // Shots: one hit point each; the block breaks on the last.
  const i32 shot = sandbox_add({.type = SHOOT_BLOCK, .health = 2, .x = 300, .y = -900, .vx = 100, .vy = 60, .vz = 100,
                                .r = 20});
  for (i32 i = 0; i < 2; ++i) {
    sandbox_shot(0, 300, -950, -30);
    sandbox_run(1);
  }
  EXPECT_EQ(sandbox_count(sandbox_record().clears, SHOOT_BLOCK), 1);
  EXPECT_FALSE(s_mobj[shot].state > 0 && s_mobj[shot].type == SHOOT_BLOCK);

  // The bike form placed without hit points never breaks, by shots or by ramming.
  const i32 hard = sandbox_add({.type = BIKE_SHOOT_BLOCK, .x = -300, .y = -900, .vx = 100, .vy = 60, .vz = 100, .r = 20});
  for (i32 i = 0; i < 40; ++i) {
    sandbox_shot(0, -300, -950, -30);
    sandbox_run(1);
  }
  EXPECT_EQ(s_mobj[hard].health, 2000);

  // A bike running into its face while moving forward crashes; one rolling back is only held.
  for (const f32 vy : {-5.0f, 3.0f}) {
    SCOPED_TRACE(vy);
    player_set_health(0, 100);
    ss_bike_flag[0] = 0;
    place(-300, -890, -300, -910, 0, 0);
    v().vy = vy;
    mobj_update_all(0);
    EXPECT_FLOAT_EQ(v().y, -890) << "held";
    EXPECT_EQ(ss_bike_flag[0], vy < 0 ? 1 : 0);
    EXPECT_EQ(player_get_health(0) <= 0, vy < 0);
    if (vy < 0) {
      EXPECT_FLOAT_EQ(v().vy, 50) << "thrown back";
    }
  }
}

TEST_F(TrackBlocks, ZeroSpacingsAndDamagedRecordsRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  const struct {
    i32 type, health;
    f32 vz, r;
  } placed[] = {{BLOCK, 0, 200, 0}, {BLOCK, -5, 200, 0}, {SHOOT_BLOCK, 3, 200, 0}, {SHOOT_BLOCK, 3, 200, -4},
                {BIKE_SHOOT_BLOCK, 0, 200, 1e-30f}, {STOMPER, 0, 0, 0}, {BLOCK, 20, 0, 0}};
  for (const auto& p : placed) {
    const i32 slot = sandbox_add({.type = p.type, .health = p.health, .y = -800, .vx = 100, .vy = 60, .vz = p.vz,
                                  .r = p.r});
    ASSERT_GE(slot, 0);
  }
  sandbox_run(5);
  // Damaged words, as a damaged saved state would bring them.
  const i32 node = sandbox_add({.type = 52, .health = 4000, .y = -700, .vx = 100, .vy = 100, .vz = 60});
  s_mobj[node].misc5 = 777;  // model index past the cache
  s_mobj[node].misc4 = 3500;  // marker slot past the pool
  const i32 marker = sandbox_add({.type = 242, .health = 4, .y = -700});
  s_mobj[marker].misc4 = -9;
  s_mobj[marker].misc5 = 1 << 30;
  const i32 emitter = sandbox_add({.type = 242, .health = 1, .y = -700});
  s_mobj[emitter].misc6 = 0;  // period below 1: every 500 frames
  const i32 swaying = sandbox_add({.type = BLOCK, .health = 10, .y = -700, .vx = nan, .vy = 60, .vz = 1e30f});
  s_mobj[swaying].tr = nan;
  const i32 long_stomper = sandbox_add({.type = STOMPER, .y = -700, .vx = 100, .vy = 60, .vz = 1e30f, .r = 200});
  sandbox_run(1);
  s_mobj[long_stomper].health = INT32_MIN;  // its hit points, past any shot
  s_mobj[long_stomper].misc5 = INT32_MIN;   // its rest frames
  s_mobj[long_stomper].misc3 = 2;
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(TrackBlocks, TheBlockCourseReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  for (i32 i = 0; i < 6; ++i) {
    const f32 y = -500 - 300 * (f32)i;
    const i32 b = sandbox_add({.type = i % 2 ? BLOCK_CLEAR : BLOCK, .health = 25, .x = -250 + 60 * (f32)(i % 3),
                               .y = y, .z = i == 3 ? -40.0f : 0.0f, .vx = 120, .vy = 50, .vz = 150, .tr = 0.04f});
    s_mobj[b].fmisc2 = 20, s_mobj[b].fmisc3 = 10;
  }
  sandbox_add({.type = STOMPER, .health = 50, .x = -250, .y = -2600, .vx = 100, .vy = 60, .vz = 100, .r = 200});
  sandbox_add({.type = SHOOT_BLOCK, .health = 4, .x = 0, .y = -1200, .vx = 100, .vy = 60, .vz = 100, .r = 25});
  sandbox_add({.type = BIKE_SHOOT_BLOCK, .health = 3, .x = 200, .y = -1400, .vx = 100, .vy = 60, .vz = 100, .r = 25});
  for (u32 t = 0; t < 600; t += 15) {
    sandbox_at(t, [t] {
      sandbox_shot(0, (f32)(t % 3) * 100 - 100, -1250, -30);
      s_trovak[0].vy -= 3;
      s_trovak[1].mj = t % 45 == 0 ? -14.0f : s_trovak[1].mj;
    });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
