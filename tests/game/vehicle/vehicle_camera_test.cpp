// The camera choice and the projection: a golden table of projected points
// through camera 0 at the origin (roll, twist, both bends, the offsets, the
// shake and the ground wave), and the guards at the camera's own track
// position and for draw distances that are not above 0.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

class VehicleCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    vehicle_state_init();
    s_mcam[0].pitch = -135;
    s_mcam[1].pitch = -135;
    ss_draw_distance = 4000;
  }
  void TearDown() override { vehicle_state_init(); }
};

TEST_F(VehicleCamera, CameraOneIsActiveWhileItsXIsNotZero) {
  EXPECT_EQ(mcam_active_index(), 0);
  s_mcam[1].y = 500, s_mcam[1].z = 7;
  EXPECT_EQ(mcam_active_index(), 0) << "only x decides";
  s_mcam[1].x = -0.0f;
  EXPECT_EQ(mcam_active_index(), 0) << "minus zero is zero";
  s_mcam[1].x = 0.5f;
  EXPECT_EQ(mcam_active_index(), 1);
  s_mcam[1].x = NAN;
  EXPECT_EQ(mcam_active_index(), 1) << "a NaN is not zero";
}

TEST_F(VehicleCamera, GoldenProjections) {
  struct row_t {
    const char* what;
    void (*set)();
    f32 x, y, z, r;
    f32 sx, sy, angle;
    i32 depth;
    f32 dist, scale;
  } rows[] = {
      {"centre", [] {}, 0, -135, 0, 0, 240, 135, 0, 12519, 135, 1.0074074f},
      {"to the right", [] {}, 100, -135, 0, 0, 340.74074f, 135, 0, 12519, 135, 1.0074074f},
      {"own rotation", [] {}, 0, -135, 0, 0.5f, 240, 135, 28.6479f, 12519, 135, 1.0074074f},
      {"rolled a quarter turn", [] { s_mcam[0].r = 1.5707963f; }, 100, -135, 0, 0, 239, 234.74074f, 89.99998f, 12519,
       135, 1.0074074f},
      {"twist: half a turn at 4000, a quarter at 2000", [] { s_mcam[0].twist = 3.1415927f; }, 1000, -2000, 0, 0,
       239.9325f, 202.46625f, 89.99998f, 14384, 2000, 0.06753375f},
      {"horizontal bend at half the distance", [] { s_mcam[0].hbend = 100; }, 0, -2000, 0, 0, 190, 135, 0, 14384,
       2000, 0.06753375f},
      {"vertical bend at half the distance", [] { s_mcam[0].vbend = 100; }, 0, -2000, 0, 0, 240, 85, 0, 14384, 2000,
       0.06753375f},
      {"offsets move the camera point and the pitch",
       [] {
         s_mcam[0].offset_x = 50, s_mcam[0].offset_y = 100, s_mcam[0].offset_z = 10, s_mcam[0].offset_pitch = 5;
         s_mcam[0].offset_r = 1;  // read by the camera follow, not here
       },
       50, -35, 10, 0, 240, 130, 0, 12519, 135, 1.0074074f},
      {"shake", [] { ss_shake_x = 50, ss_shake_y = 100; }, 50, -35, 0, 0, 240, 135, 0, 12519, 135, 1.0074074f},
      {"ground wave crest",
       [] { ss_ground_offset = 500, ss_wave_half_length = 200, ss_wave_amplitude = -100; }, 0, -500, 0, 0, 240,
       107.946f, 0, 12884, 500, 0.27054f},
      {"ground wave half way down",
       [] { ss_ground_offset = 500, ss_wave_half_length = 200, ss_wave_amplitude = -100; }, 0, -600, 0, 0, 240,
       123.73125f, 0, 12984, 600, 0.225375f},
      {"ground wave edge is outside",
       [] { ss_ground_offset = 500, ss_wave_half_length = 200, ss_wave_amplitude = -100; }, 0, -700, 0, 0, 240, 135,
       0, 13084, 700, 0.19313265f},
      {"ground wave of no length", [] { ss_ground_offset = 500, ss_wave_amplitude = -100; }, 0, -500, 0, 0, 240, 135,
       0, 12884, 500, 0.27054f},
      {"behind the camera", [] {}, 0, 135, 0, 0, 240, 135, 0, 12249, 135, 1.0074074f},
  };
  for (const row_t& row : rows) {
    SetUp();
    row.set();
    const mcam_projection_t p = mcam_project(0, row.x, row.y, row.z, row.r);
    EXPECT_NEAR(p.sx, row.sx, 2e-4) << row.what;
    EXPECT_NEAR(p.sy, row.sy, 2e-4) << row.what;
    EXPECT_NEAR(p.angle, row.angle, 1e-3) << row.what;
    EXPECT_EQ(p.depth, row.depth) << row.what;
    EXPECT_FLOAT_EQ(p.dist, row.dist) << row.what;
    EXPECT_FLOAT_EQ(p.scale, row.scale) << row.what;
  }
}

TEST_F(VehicleCamera, CentreProjectsExactly) {
  // The screen centre comes out exactly: 240 and 135 are added before rounding.
  const mcam_projection_t p = mcam_project(0, 0, -135, 0, 0);
  EXPECT_EQ(p.sx, 240.0f);
  EXPECT_EQ(p.sy, 135.0f);
  s_mcam[5] = s_mcam[0];
  s_mcam[5].y = 1000;
  const mcam_projection_t q = mcam_project(5, 0, 865, 0, 0);
  EXPECT_EQ(q.sx, 240.0f) << "any record projects";
  EXPECT_EQ(q.depth, 12519);
}

TEST_F(VehicleCamera, APointAtTheCameraStaysFiniteAndIsNotDrawable) {
  const mcam_projection_t p = mcam_project(0, 10, 0, 0, 0);
  EXPECT_TRUE(isfinite(p.sx) && isfinite(p.sy) && isfinite(p.scale) && isfinite(p.dist));
  EXPECT_FALSE(mcam_scale_drawable(p.scale));
  EXPECT_EQ(p.depth, 16384 - 4000);
  EXPECT_TRUE(mcam_scale_drawable(mcam_project(0, 10, -135, 0, 0).scale));
}

TEST_F(VehicleCamera, ADrawDistanceNotAboveZeroBendsNothing) {
  s_mcam[0].hbend = s_mcam[0].vbend = 100;
  for (f32 dd : {0.0f, -10.0f, NAN}) {
    ss_draw_distance = dd;
    const mcam_projection_t p = mcam_project(0, 0, -135, 0, 0);
    EXPECT_EQ(p.sx, 240.0f) << dd;
    EXPECT_EQ(p.sy, 135.0f) << dd;
    EXPECT_GE(p.depth, 0) << dd;
    EXPECT_LE(p.depth, 65535) << dd;
  }
}

TEST_F(VehicleCamera, DepthKeysSaturate) {
  EXPECT_EQ(mcam_project(0, 0, 1e30f, 0, 0).depth, 0) << "far behind";
  EXPECT_EQ(mcam_project(0, 0, -1e30f, 0, 0).depth, 65535) << "far ahead";
  EXPECT_EQ(mcam_depth_key(12519.9f), 12519);
  EXPECT_EQ(mcam_depth_key(-3), 0);
  EXPECT_EQ(mcam_depth_key(1e9f), 65535);
  EXPECT_EQ(mcam_depth_key(NAN), 0);
  EXPECT_FALSE(mcam_scale_drawable(NAN));
  EXPECT_FALSE(mcam_scale_drawable(-500000));
  EXPECT_TRUE(mcam_scale_drawable(499999));
}

// Random cameras (rolled, twisted, bent, shaken, over the ground wave) and
// faces: every corner's projected sy lies inside the bounds given for its face.
TEST_F(VehicleCamera, ScreenHeightBoundsHoldEveryProjectedCorner) {
  u32 r = 99;
  auto next = [&r](f32 lo, f32 hi) {
    r = r * 1664525u + 1013904223u;
    return lo + (hi - lo) * (f32)(r >> 8) / 16777216.0f;
  };
  i32 bounded = 0;
  for (i32 n = 0; n < 20000; ++n) {
    mcam_t& k = s_mcam[0];
    k.x = next(-500, 500), k.y = next(-2000, 2000), k.z = next(-300, 0);
    k.r = n % 4 == 0 ? 0 : next(-0.5f, 0.5f);
    k.twist = n % 3 == 0 ? 0 : next(-2, 2);
    k.hbend = next(-300, 300), k.vbend = next(-300, 300);
    k.pitch = next(-200, 0), k.offset_pitch = next(-20, 20);
    k.offset_x = next(-50, 50), k.offset_y = next(-50, 50), k.offset_z = next(-50, 50);
    ss_shake_x = next(-5, 5), ss_shake_y = next(-5, 5);
    ss_ground_offset = n % 2 ? next(200, 1500) : 0;
    ss_wave_half_length = next(-100, 800), ss_wave_amplitude = next(-200, 200);
    const f32 x = next(-800, 800), z = next(-400, 100), hx = next(0, 300), hz = next(0, 300);
    const f32 y = k.y - next(n % 50 == 0 ? 0 : 1, 3000);
    const f32 xs[4] = {x - hx, x + hx, x + hx, x - hx}, zs[4] = {z - hz, z - hz, z + hz, z + hz};
    f32 lo = 0, hi = 0;
    if (!mcam_screen_y_range(0, xs, y, zs, &lo, &hi)) continue;
    ++bounded;
    for (i32 i = 0; i < 4; ++i) {
      const f32 sy = mcam_project(0, xs[i], y, zs[i], 0).sy;
      ASSERT_GE(sy, lo) << n << " corner " << i;
      ASSERT_LE(sy, hi) << n << " corner " << i;
    }
    EXPECT_LT(hi - lo, fabsf(lo) + fabsf(hi) + 1e6f) << n;
  }
  EXPECT_GT(bounded, 19000);

  // No bound where the angle or the result is no number or out of reach.
  const f32 xs[4] = {0, 1, 1, 0}, zs[4] = {0, 0, 1, 1};
  f32 lo = 7, hi = 7;
  s_mcam[0].r = NAN;
  EXPECT_FALSE(mcam_screen_y_range(0, xs, -500, zs, &lo, &hi));
  s_mcam[0].r = 1e6f;
  EXPECT_FALSE(mcam_screen_y_range(0, xs, -500, zs, &lo, &hi));
  EXPECT_EQ(lo, 7.0f);
  EXPECT_EQ(hi, 7.0f);
}

// The projection takes the distance along the track as |dy| where it once
// took the root of dy squared: equal for every difference of two floats.
TEST_F(VehicleCamera, TheTrackDistanceIsTheRootOfItsSquare) {
  u32 r = 7;
  auto any_float = [&r]() {
    r ^= r << 13, r ^= r >> 17, r ^= r << 5;
    f32 f;
    u32 bits = r & 0xFF7FFFFFu;  // every finite value, denormals included
    memcpy(&f, &bits, 4);
    return f;
  };
  for (i32 n = 0; n < 2000000; ++n) {
    const f32 a = any_float(), b = n % 4 == 0 ? a * 1.0001f : any_float();
    const double dy = (double)a - (double)b;
    ASSERT_EQ(sqrt(dy * dy), fabs(dy)) << a << " " << b;
  }
  for (const f32 y : {0.0f, -1e-45f, 1e-38f, -300.0f, 3e38f, -3e38f}) {
    s_mcam[0].y = -y;
    const double dy = (double)y - (double)(-y);
    const f32 want = (f32)(sqrt(dy * dy) < 1e-6 ? 1e-6 : sqrt(dy * dy));
    EXPECT_EQ(mcam_project(0, 0, y, 0, 0).dist, want) << y;
  }
}

// The screen fit's bound on a point's screen x while only the camera's x
// moves: the projection's screen x always inside it, the bound narrow at
// ordinary sizes, and none for no number or out of reach. Wide rolls, points
// close to the camera and far away, and the ground wave included.
TEST_F(VehicleCamera, ScreenXBoundsHoldEveryProjectionAsTheCameraMoves) {
  u32 r = 1234;
  auto next = [&r](f32 lo, f32 hi) {
    r = r * 1664525u + 1013904223u;
    return lo + (hi - lo) * (f32)(r >> 8) / 16777216.0f;
  };
  i32 bounded = 0, narrow = 0, ordinary = 0;
  for (i32 n = 0; n < 40000; ++n) {
    mcam_t& k = s_mcam[0];
    k.x = next(-3000, 3000), k.y = next(-20000, 20000), k.z = next(-1500, 0);
    k.r = n % 5 == 0 ? next(-1000, 1000) : next(-0.5f, 0.5f);
    k.twist = n % 3 == 0 ? 0 : next(-40, 40);
    k.hbend = next(-300, 300), k.vbend = next(-300, 300);
    k.pitch = next(-200, 0), k.offset_pitch = next(-20, 20);
    k.offset_x = next(-50, 50), k.offset_y = next(-50, 50), k.offset_z = next(-300, 50);
    ss_shake_x = next(-5, 5), ss_shake_y = next(-5, 5);
    ss_ground_offset = n % 2 ? next(200, 1500) : 0;
    ss_wave_half_length = next(-100, 800), ss_wave_amplitude = next(-200, 200);
    ss_draw_distance = n % 7 == 0 ? 0 : next(100, 8000);
    const f32 x = next(-5000, 5000), z = next(-400, 100);
    const f32 ahead = n % 9 == 0 ? next(0, 2) : next(1, 6000);
    const f32 y = k.y + k.offset_y + ss_shake_y - (n % 11 == 0 ? -ahead : ahead);
    const mcam_row_t row = mcam_row(0, y, z);
    for (i32 pass = 0; pass < 4; ++pass, k.x += 5) {
      double lo = 7, hi = 7;
      if (!mcam_row_sx_bounds(0, row, x, &lo, &hi)) continue;
      ++bounded;
      const f32 sx = mcam_project(0, x, y, z, 0).sx;
      ASSERT_GE(sx, lo) << n << " pass " << pass;
      ASSERT_LE(sx, hi) << n << " pass " << pass;
      if (fabsf(sx) < 10000 && fabsf(row.roll) < 10 && ahead >= 1) {
        ++ordinary;
        narrow += hi - lo < 3e-7 * fabsf(sx) + 1e-4;  // little more than single precision's rounding
      }
    }
  }
  EXPECT_GT(bounded, 150000);
  EXPECT_EQ(narrow, ordinary);

  double lo = 7, hi = 7;
  s_mcam[0] = mcam_t{};
  const mcam_row_t plain = mcam_row(0, -500, 0);
  EXPECT_FALSE(mcam_row_sx_bounds(0, plain, NAN, &lo, &hi));
  EXPECT_FALSE(mcam_row_sx_bounds(0, plain, 3e38f, &lo, &hi));
  s_mcam[0].r = NAN;
  EXPECT_FALSE(mcam_row_sx_bounds(0, mcam_row(0, -500, 0), 10, &lo, &hi));
  EXPECT_EQ(lo, 7.0);
  EXPECT_EQ(hi, 7.0);
}

}  // namespace
