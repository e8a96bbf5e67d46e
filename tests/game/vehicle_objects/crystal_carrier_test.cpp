// The crystal carrier in the sandbox: it waits for the vehicles, flies onto
// its bin and lifts it; shot down while lifting, the bin falls and lands with
// dust (and a secret drop when it carries one), or it escapes with the bin;
// the shield, the low carrier's score without damage, the scene camera's
// easing, a replay with a load while lifting, and damaged slots.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  DEBRIS_ROCK = 35,
  EYE_HIT_RING = 59,
  CARRIER = 136,
  BIN = 137,
  BIN_CAM = 138,
  SPARK = 158,
  METAL_DEBRIS = 309,
  SECRET_DROP = 373,
  DRAW_CARRIER = 350,
  DRAW_EXPLODE = 351,
  DRAW_BIN = 352,
  WAITING = 255,
  LIFTING = 4,
  FALLING = 8,
};

class CrystalCarrier : public SandboxTest {
 protected:
  static mobj_t& at(i32 slot) { return s_mobj[slot]; }
  static f32 leader() { return trovak_leader_pos().y; }
  static u32 score() { return player_get(0)->score_total; }
  // Shots reach half the draw distance ahead: far enough here for a carrier
  // high enough to hold its bin in the air.
  static void enter() { ASSERT_TRUE(sandbox_enter(sandbox_scene_t{.draw_distance = 8000})); }
  static i32 dust() {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state > 0 && b.type == 10;
    return n;
  }
  // The metal pieces that appeared in the last tick.
  static i32 metal_pieces_thrown() {
    i32 n = 0;
    for (const sandbox_change_t& c : sandbox_record().spawns) n += c.type == METAL_DEBRIS && c.tick + 1 == sandbox_tick();
    return n;
  }

  i32 bin = -1, carrier = -1;

  // A bin 2000 ahead of the vehicles (on ground `ground` lower than the track)
  // and a carrier 400 behind them, waiting for them to pull away.
  void scene(i32 health = 0, f32 vr = 0, f32 ground = 0) {
    bin = sandbox_add({.type = BIN, .x = 0, .y = leader() - 2000, .z = ground});
    carrier = sandbox_add(
        {.type = CARRIER, .health = health, .x = 0, .y = leader() + 400, .z = -800, .r = (f32)bin, .vr = vr});
  }
  // Runs until the carrier is lifting, higher than `z`, with its bin higher
  // than `bin_z`; false when it never got there.
  bool run_until_lifting(f32 z, f32 bin_z = INFINITY, u32 limit = 1500) {
    for (u32 k = 0; k < limit; ++k) {
      if (live(carrier, CARRIER) && at(carrier).state == LIFTING && at(carrier).z < z && at(bin).z < bin_z) {
        return true;
      }
      sandbox_run(1);
    }
    return false;
  }
  void shoot(i32 filter) {
    const mobj_t& c = at(carrier);
    sandbox_shot(filter, c.x, c.y, c.z - 65, carrier);
  }
};

TEST_F(CrystalCarrier, ItWaitsThenTakesItsBinAndShotDownTheBinLandsWithDust) {
  const struct {
    const char* what;
    f32 vr;
    i32 secret_drops;
  } rows[] = {{"no secret", 0, 0}, {"a secret drop", 1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    enter();
    scene(0, r.vr);
    sandbox_run(2);
    ASSERT_EQ(at(carrier).state, WAITING) << "the vehicles are only 400 past it";
    ASSERT_TRUE(live(at(bin).misc4, DRAW_BIN)) << "the bin made its model";
    ASSERT_TRUE(run_until_lifting(-500, -150));
    EXPECT_EQ(at(carrier).health, 8) << "0 becomes 8";
    const i32 model = at(carrier).misc4;
    ASSERT_TRUE(live(model, DRAW_CARRIER));
    EXPECT_EQ(at(model).health, carrier);
    EXPECT_LT(at(bin).z, 0) << "the bin is off the ground";
    const u32 before = score();
    shoot(23);
    sandbox_run(1);
    EXPECT_FALSE(live(carrier, CARRIER)) << "one missile takes 60";
    EXPECT_FALSE(live(model, DRAW_CARRIER));
    EXPECT_EQ(score() - before, 200u);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, DRAW_EXPLODE), 1);
    // A piece thrown out of view leaves in the frame it was thrown.
    EXPECT_GE(metal_pieces_thrown(), 15);
    EXPECT_LE(metal_pieces_thrown(), 18);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SECRET_DROP), r.secret_drops);
    ASSERT_TRUE(live(bin, BIN));
    EXPECT_EQ(at(bin).state, FALLING);
    const i32 rocks = sandbox_count(sandbox_record().spawns, DEBRIS_ROCK);
    for (u32 k = 0; k < 400 && at(bin).misc8 >= 0; ++k) sandbox_run(1);
    ASSERT_EQ(at(bin).misc8, -1) << "it landed";
    // The ring of dust lets out its dust at once.
    EXPECT_GE(dust(), 20);
    EXPECT_EQ(at(bin).z, 0);
    EXPECT_EQ(at(at(bin).misc4).state, 3) << "the landed look";
    EXPECT_GT(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), rocks) << "dust while it fell";
    sandbox_run(30);
    EXPECT_EQ(at(bin).z, 0) << "it stays on the ground";
    EXPECT_EQ(at(bin).misc8, -1);
  }
}

TEST_F(CrystalCarrier, AnEscapingCarrierTakesItsBinAndBothModels) {
  scene();
  ASSERT_TRUE(run_until_lifting(0));
  const i32 model = at(carrier).misc4, bin_model = at(bin).misc4;
  for (u32 k = 0; k < 2000 && live(carrier, CARRIER); ++k) sandbox_run(1);
  EXPECT_FALSE(live(carrier, CARRIER));
  EXPECT_FALSE(live(model, DRAW_CARRIER));
  EXPECT_FALSE(live(bin, BIN));
  EXPECT_FALSE(live(bin_model, DRAW_BIN));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, DRAW_EXPLODE), 0);
}

TEST_F(CrystalCarrier, ShotsSparkOnTheShieldAndALowCarrierScoresWithoutDamage) {
  const struct {
    const char* what;
    bool lifting;   // else while it settles onto the bin
    i32 filter;
    i32 score, health;
    bool sparks, hit_rings;
  } rows[] = {
      {"a shot at an empty carrier", false, 0, 0, 8, true, false},
      {"a missile at an empty carrier", false, 23, 0, 8, true, false},
      {"a shot at a low lifting carrier", true, 0, 10, 8, false, false},
      {"a missile at a low lifting carrier", true, 23, 10, 8, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    enter();
    scene(0, 0, 200);  // a bin on lower ground: the carrier starts lifting below -500
    if (r.lifting) {
      ASSERT_TRUE(run_until_lifting(0));
      ASSERT_GE(at(carrier).z, -500 + 12);
    } else {
      for (u32 k = 0; k < 400 && at(carrier).state != 3; ++k) sandbox_run(1);
      sandbox_run(5);
      ASSERT_EQ(at(carrier).state, 3);
    }
    const u32 before = score();
    const i32 sparks = sandbox_count(sandbox_record().spawns, SPARK);
    const i32 rings = sandbox_count(sandbox_record().spawns, EYE_HIT_RING);
    shoot(r.filter);
    sandbox_run(2);  // the spark generator lets out its sparks in the frame after
    ASSERT_TRUE(live(carrier, CARRIER));
    EXPECT_EQ(score() - before, (u32)r.score);
    EXPECT_EQ(at(carrier).health, r.health);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SPARK) > sparks, r.sparks);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, EYE_HIT_RING) > rings, r.hit_rings);
    EXPECT_EQ(at(at(carrier).misc4).misc8, 2) << "its model flashes (4, counted down twice)";
  }
}

TEST_F(CrystalCarrier, APlainShotOnAHighCarrierTakesTenAndEightHealthGoesDown) {
  enter();
  scene(30);
  ASSERT_TRUE(run_until_lifting(-520));
  const u32 before = score();
  shoot(0);
  sandbox_run(1);
  EXPECT_EQ(at(carrier).health, 20);
  EXPECT_EQ(score() - before, 10u);
  shoot(0), sandbox_run(1);
  shoot(0), sandbox_run(1);
  EXPECT_FALSE(live(carrier, CARRIER));
  EXPECT_EQ(score() - before, 10u + 10u + 200u);
  EXPECT_EQ(at(bin).state, FALLING);
}

TEST_F(CrystalCarrier, VehiclesAlreadyPastOnItsFirstFrameClearItAndItsBin) {
  bin = sandbox_add({.type = BIN, .x = 0, .y = leader() - 3000});
  sandbox_run(1);
  const i32 bin_model = at(bin).misc4;
  ASSERT_TRUE(live(bin_model, DRAW_BIN));
  carrier = sandbox_add({.type = CARRIER, .x = 0, .y = leader() + 600, .z = -800, .r = (f32)bin});
  sandbox_run(1);
  EXPECT_FALSE(live(carrier, CARRIER));
  EXPECT_FALSE(live(bin, BIN));
  EXPECT_FALSE(live(bin_model, DRAW_BIN));
}

TEST_F(CrystalCarrier, ACarrierWithoutALiveBinClearsItselfAlone) {
  const struct {
    const char* what;
    i32 kind;  // 0 a slot outside the pool, 1 a free slot, 2 a record of another type
  } rows[] = {{"outside the pool", 0}, {"a free slot", 1}, {"another type", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 other = sandbox_add({.type = DRAW_BIN, .x = 0, .y = leader() - 3000});
    f32 named = 5000;
    if (r.kind == 1) named = 2900;
    if (r.kind == 2) named = (f32)other;
    carrier = sandbox_add({.type = CARRIER, .x = 0, .y = leader() + 400, .z = -800, .r = named});
    for (u32 k = 0; k < 200 && live(carrier, CARRIER); ++k) sandbox_run(1);
    EXPECT_FALSE(live(carrier, CARRIER));
    EXPECT_EQ(sandbox_live(DRAW_CARRIER), 0);
    EXPECT_TRUE(live(other, DRAW_BIN)) << "a foreign record is left alone";
  }
}

TEST_F(CrystalCarrier, FreedModelSlotsOtherObjectsTookAreNeverCleared) {
  scene();
  ASSERT_TRUE(run_until_lifting(0));
  // Both models went and other records now hold their slots: a record of
  // another type, and a carrier model of some other carrier.
  const i32 bin_model = at(bin).misc4, model = at(carrier).misc4;
  mobj_clear(bin_model);
  mobj_clear(model);
  const auto put = [](i32 slot, i32 type, i32 health) {
    mobj_t& m = at(slot);
    m = mobj_t{};
    m.state = 2, m.type = type, m.health = health, m.y = leader() - 1000;
  };
  put(bin_model, 20, 0);
  put(model, DRAW_CARRIER, -1);
  at(model).y = leader() - 40000;  // far ahead: it outlives the escape
  for (u32 k = 0; k < 2000 && live(carrier, CARRIER); ++k) sandbox_run(1);
  EXPECT_FALSE(live(carrier, CARRIER)) << "it escaped";
  EXPECT_FALSE(live(bin, BIN));
  EXPECT_TRUE(live(bin_model, 20));
  EXPECT_EQ(at(model).type, DRAW_CARRIER);
  EXPECT_GT(at(model).state, 0) << "another carrier's model";
}

TEST_F(CrystalCarrier, TheSceneCameraEasesInAndBack) {
  mcam_t& cam = s_mcam[mcam_active_index()];
  const f32 oy = cam.offset_y, op = cam.offset_pitch;
  const i32 c = sandbox_add({.type = BIN_CAM, .y = leader() - 100, .vy = leader() - 1100, .r = 10, .vr = 20,
                             .ty = oy + 100, .tz = op + 5});
  for (u32 k = 0; k < 600 && at(c).state != 2; ++k) sandbox_run(1);
  ASSERT_EQ(at(c).state, 2);
  EXPECT_EQ(at(c).fmisc2, oy);
  sandbox_run(1);
  EXPECT_GT(cam.offset_y, oy);
  for (u32 k = 0; k < 1200 && at(c).state != 3; ++k) sandbox_run(1);
  ASSERT_EQ(at(c).state, 3);
  const f32 eased = cam.offset_y;
  EXPECT_GT(eased, oy + 50);
  sandbox_run(200);
  EXPECT_NEAR(cam.offset_y, oy, 0.5f) << "back to where it started";
  EXPECT_NEAR(cam.offset_pitch, op, 0.1f);
}

TEST_F(CrystalCarrier, ALiftingCarrierReplaysAndSavesToTheSameBytes) {
  enter();
  scene();
  const u32 t0 = sandbox_tick();
  const i32 c = carrier;
  for (u32 t = 0; t < 700; t += 20) {
    sandbox_at(t0 + t, [c] {
      if (s_mobj[c].state == LIFTING) sandbox_shot(0, s_mobj[c].x, s_mobj[c].y, s_mobj[c].z - 65);
    });
  }
  replay_check(700, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });

  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  scene();
  ASSERT_TRUE(run_until_lifting(-100));
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(CrystalCarrier, DamagedRecordsLoadAndRunWithoutAFault) {
  const i32 types[] = {CARRIER, BIN, BIN_CAM, DRAW_CARRIER, DRAW_EXPLODE, DRAW_BIN};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000, 1000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY, 2999};
  i32 n = 0;
  for (i32 t : types) {
    for (i32 k = 0; k < 7; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = leader() - 1500});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      m.state = k == 0 ? WAITING : k == 1 ? FALLING : 2 + k % 3;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 7];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k % 6];
      m.r = m.vr = m.tx = m.ty = m.tr = floats[(k + 1) % 6];
      m.vx = m.vy = m.vz = floats[(k + 2) % 6];
      m.health = words[(k + 2) % 7];
    }
  }
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  SUCCEED();
}

}  // namespace
