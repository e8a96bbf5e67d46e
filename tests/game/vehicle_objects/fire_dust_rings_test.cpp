// Rings of fire and dust in the sandbox: the defaults, each plane of the
// ring of fire and its screen shake, a plane it does not know, the dust
// ring's small scales and out-of-step ages, and particles refused outside
// the view.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Puts one ring record at a time into a fresh sandbox scene, runs a few ticks, then reads back the
// ring's own slot, the bullets it threw and the shared screen shake. Rings are placed relative to
// camera 0, since their particles and shake depend on where they lie from the view. Each ring
// throws its particles in its first tick, so the bullet pool is read right after it.
enum : i32 { RING_OF_FIRE = 262, RING_OF_DUST = 263 };

class FireDustRings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // Returns copies of the live bullets of one type, so a list taken after one tick stays unchanged
  // while later ticks run.
  static std::vector<bullet_t> bullets(i32 type) {
    std::vector<bullet_t> out;
    for (const bullet_t& b : s_bullets) {
      if (b.state > 0 && b.type == type) out.push_back(b);
    }
    return out;
  }
  // The track runs towards negative y, so a point d ahead of the camera has the smaller y.
  static f32 ahead(f32 d) { return s_mcam[0].y - d; }
};

TEST_F(FireDustRings, ARingOfFireWithoutValuesThrows32ParticlesAtTheDefaultsInItsPlane) {
  const struct {
    const char* what;
    i32 plane;
    size_t particles;
  } rows[] = {{"flat on the ground", 0, 32}, {"upright", 1, 32}, {"flat at its height", 2, 32}, {"unknown", 3, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 ring = sandbox_add({.type = RING_OF_FIRE, .health = row.plane, .x = 700, .y = ahead(1500), .z = -200});
    sandbox_run(1);
    // The record left these three at zero, so the values read here were filled in by the ring. The
    // last two are also the upper ends of the particles' ranges below: target up to 0.99, param up
    // to 4.
    EXPECT_EQ(s_mobj[ring].vx, 24.0f);
    EXPECT_EQ(s_mobj[ring].vy, 0.99f);
    EXPECT_EQ(s_mobj[ring].vz, 4.0f);
    const std::vector<bullet_t> fire = bullets(BULLET_EXPLOSION_DRAG);
    EXPECT_EQ(fire.size(), row.particles);
    for (const bullet_t& b : fire) {
      EXPECT_GE(b.param, 3.5f);
      EXPECT_LE(b.param, 4.0f);
      EXPECT_GE(b.target, 0.98f);
      EXPECT_LE(b.target, 0.99f);
      EXPECT_GE(b.owner, 0);
      EXPECT_LT(b.owner, 360);
      EXPECT_EQ(row.plane == 1 ? b.vy : b.vz, 0.0f) << "upright: across the track and up";
    }
    // Shaking for as long as it lives, whatever its plane.
    for (i32 f = 1; f < 19; ++f) {
      // Cleared before each tick, so a positive value must come from that tick and not linger from
      // an earlier one.
      ss_shake = 0;
      sandbox_run(1);
      EXPECT_GT(ss_shake, 0.0f) << f;
    }
    EXPECT_EQ(bullets(BULLET_EXPLOSION_DRAG).size() <= row.particles, true) << "emitted in its first frame only";
    EXPECT_FALSE(s_mobj[ring].type == RING_OF_FIRE && s_mobj[ring].state > 0) << "gone after its 19th frame";
  }
}

TEST_F(FireDustRings, TheShakeEasesOutWithDistanceAndStopsBeyond1800) {
  // Plane 3 throws no particles, which leaves the shake alone to measure.
  const i32 near = sandbox_add({.type = RING_OF_FIRE, .health = 3, .y = s_mcam[0].y - 180});
  sandbox_run(1);
  EXPECT_GT(ss_shake, 30.0f) << "40 at the ring, before the mode's own decay";
  // The near ring would otherwise still be shaking while the far one is measured.
  mobj_clear(near);
  sandbox_add({.type = RING_OF_FIRE, .health = 3, .y = s_mcam[0].y - 180 - 1800});
  ss_shake = 0;
  sandbox_run(1);
  EXPECT_LT(ss_shake, 1.0f) << "set, not added, and nothing at 1800";
}

TEST_F(FireDustRings, ADustRingWithASmallScaleNeverGoesNegativeAndItsPuffsAreOutOfStep) {
  // A spread of 0.5 below the scale, as the ring of fire has, would reach -0.3 from 0.2; the puffs
  // must stay at 0.1 or more.
  const i32 ring = sandbox_add({.type = RING_OF_DUST, .x = 700, .y = ahead(1500), .vx = 10, .vy = 0.9f, .vz = 0.2f});
  sandbox_run(1);
  EXPECT_FALSE(s_mobj[ring].type == RING_OF_DUST && s_mobj[ring].state > 0) << "one frame only";
  const std::vector<bullet_t> dust = bullets(BULLET_DUST_DRAG);
  ASSERT_EQ(dust.size(), 32u);
  bool ages_differ = false;
  for (const bullet_t& b : dust) {
    EXPECT_GE(b.param, 0.1f);
    EXPECT_LE(b.param, 0.2f);
    if (b.age != dust[0].age) ages_differ = true;
  }
  EXPECT_TRUE(ages_differ);
}

TEST_F(FireDustRings, ParticlesOutsideTheViewAreRefusedAndNotRetried) {
  sandbox_add({.type = RING_OF_DUST, .y = s_mcam[0].y + 2000});
  sandbox_add({.type = RING_OF_FIRE, .y = s_mcam[0].y + 2000});
  // The second tick would show a retry by the ring of fire, which outlives its first frame.
  sandbox_run(2);
  EXPECT_TRUE(bullets(BULLET_DUST_DRAG).empty());
  EXPECT_TRUE(bullets(BULLET_EXPLOSION_DRAG).empty());
}

}  // namespace
