// The vehicle mode's pure helpers: easing and waves, colours, vectors and
// screen-space quads, the random shapes and the seeded generator, the clock
// split and the rope.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

// Runs curves of one signature, two ends and a time, through a single table. With ends 0 and 8 at
// half time the shapes are easy to tell apart: ease in gives 8 * 0.25 = 2, ease out 8 * 0.75 = 6,
// smoothstep 4. ss_lerp carries on past its end, whereas ss_lerp_unit_or_zero drops to 0 outside
// the closed range 0 to 1 and doesn't hold the nearer end; nextafterf gives the very first float
// beyond 1.
TEST(VehicleMath, EasingCurvesAndTheUnitWindow) {
  struct row_t {
    const char* name;
    f32 (*curve)(f32, f32, f32);
    f32 a, b, t, expected;
  } rows[] = {
      {"lerp", ss_lerp, 2, 4, 0.5f, 3},
      {"lerp past its end", ss_lerp, 2, 4, 1.5f, 5},
      {"ease in", ss_ease_in, 0, 8, 0.5f, 2},
      {"ease out: three quarters at half time", ss_ease_out, 0, 8, 0.5f, 6},
      {"smoothstep: half-way at half time", ss_smoothstep, 0, 8, 0.5f, 4},
      {"smoothstep's end", ss_smoothstep, 2, 6, 1.0f, 6},
      {"unit window at its end", ss_lerp_unit_or_zero, 2, 4, 1.0f, 4},
      {"unit window at its start", ss_lerp_unit_or_zero, 2, 4, 0.0f, 2},
      {"just past the window", ss_lerp_unit_or_zero, 2, 4, nextafterf(1.0f, 2.0f), 0},
      {"before the window", ss_lerp_unit_or_zero, 2, 4, -0.001f, 0},
  };
  for (const row_t& row : rows) EXPECT_EQ(row.curve(row.a, row.b, row.t), row.expected) << row.name;
}

// The float wave has a period of 1 and the integer waves a period of twice their height, so with
// ends 0 and 3 they are back at the bottom at x = 6.
TEST(VehicleMath, WavesRiseAndFallOverEachPeriod) {
  EXPECT_EQ(ss_ping_pong(0.75f, 0, 10), 5.0f);
  EXPECT_EQ(ss_ping_pong(-0.25f, 0, 10), -5.0f) << "the sign of x carries through";
  EXPECT_EQ(ss_ping_pong(1.5f, 0, 10), 10.0f) << "the top at each half unit";
  EXPECT_EQ(ss_ping_pong(0.25f, 13, 3), 5.0f) << "the height is |b - a|; a is not added";

  const i32 ping[] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (i32 x = 0; x < 8; ++x) EXPECT_EQ(ss_ping_pong_int(x, 0, 3), ping[x]) << x;
  const i32 triangle[] = {0, 1, 2, 3, 2, 1, 0};
  for (i32 x = 0; x < 7; ++x) EXPECT_EQ(ss_triangle_int(x, 0, 3), triangle[x]) << x;
  // The two integer waves count from different origins. ss_ping_pong_int measures x from lo, so 12
  // is two steps up from 10, while ss_triangle_int measures from 0, so 3 is three steps up from
  // 10.
  EXPECT_EQ(ss_ping_pong_int(12, 10, 13), 12) << "the wave starts at lo for x = lo";
  EXPECT_EQ(ss_triangle_int(3, 10, 13), 13);

  // A wave of no height stays at lo instead of dividing by zero.
  for (i32 x : {-5, 0, 7}) {
    EXPECT_EQ(ss_ping_pong_int(x, 4, 4), 4);
    EXPECT_EQ(ss_triangle_int(x, 4, 4), 4);
  }
  // The widest range does not overflow.
  EXPECT_EQ(ss_ping_pong_int(INT32_MAX, INT32_MIN, INT32_MAX), INT32_MAX);
  // The rising half of this wave is 2^32 - 1 steps long, more than an i32 can hold. Adding 2^31 -
  // 1 steps to the lowest value, -2^31, gives -1.
  EXPECT_EQ(ss_triangle_int(INT32_MAX, INT32_MIN, INT32_MAX), -1);

  EXPECT_NEAR(ss_x_cos_x(3.14159265f), -3.14159265f, 1e-6f);
}

TEST(VehicleMath, ColoursPackBlendAndWrapWithinTheirBytes) {
  // Red sits in the lowest byte and an alpha of 255 in the highest, so the hex digits read in the
  // order alpha, blue, green, red.
  EXPECT_EQ(ss_rgb(1, 2, 3), 0xFF030201u);
  EXPECT_EQ(ss_lerp_rgba(0.5f, 0, 0, 0, 255, 255, 255, 255, 255), 0xFF7F7F7Fu) << "127.5 truncates to 127";
  // Read from the top byte down, 28 1E 14 0A is 40, 30, 20, 10: alpha is blended like the other
  // channels.
  EXPECT_EQ(ss_lerp_rgba(1.0f, 0, 0, 0, 0, 10, 20, 30, 40), 0x281E140Au);
  // Nothing is clamped when the time runs outside 0 to 1: 400 - 256 = 144, and in the next check
  // -100 + 256 = 156.
  EXPECT_EQ(ss_lerp_rgba(2.0f, 0, 0, 0, 0, 200, 0, 0, 0) & 0xFF, 144u) << "400 wraps to its low byte";
  EXPECT_EQ(ss_lerp_rgba(-1.0f, 0, 0, 0, 0, 100, 0, 0, 0) & 0xFF, 156u) << "-100 wraps";

  // The hue circle has six sectors over 0 to 1023. Hue 200 is at 200 / 1023 * 6 = 1.173, in the
  // second sector, where red is falling and stands near 210.9. Hue 512 is at 3.003, just inside
  // the fourth, with green near 254.3.
  struct row_t {
    i32 hue;
    f64 r, g, b;
  } rows[] = {
      {0, 255, 0, 0},
      {1023, 255, 0, 0},  // x = 6 falls in the last sector
      {1024, 255, 0, 0},  // wraps to 0
      {512, 0, 255 * (1 - fabs(fmod(512.0 / 1023 * 6, 2) - 1)), 255},
      {200, 255 * (1 - fabs(fmod(200.0 / 1023 * 6, 2) - 1)), 255, 0},
  };
  for (const row_t& row : rows) {
    f64 c[3];
    ss_hue_to_rgb(c, row.hue);
    EXPECT_DOUBLE_EQ(c[0], row.r) << row.hue;
    EXPECT_DOUBLE_EQ(c[1], row.g) << row.hue;
    EXPECT_DOUBLE_EQ(c[2], row.b) << row.hue;
  }
}

TEST(VehicleMath, VectorsDistancesCurvesAndTransforms) {
  const ss_point3_t a = {1, 2, 3}, b = {4, 6, 3};
  ss_point3_t d;
  // The result is the second argument minus the third, here b - a; swapped operands would turn the
  // signs of 3 and 4.
  ss_vec3_sub(&d, &b, &a);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 4);
  EXPECT_EQ(d.z, 0);
  // Floats near 2 lie about 2.4e-7 apart, so a step of 1e-6 survives the rounding and exceeds the
  // tolerance.
  const ss_point3_t far = {1, 2 + 1e-6f, 3};
  EXPECT_TRUE(ss_vec3_equal(&a, &a));
  EXPECT_FALSE(ss_vec3_equal(&a, &far));
  const ss_point3_t zero = {0, 0, 0}, tiny = {1e-7f, -1e-7f, 0}, small = {2e-7f, 0, 0};
  EXPECT_TRUE(ss_vec3_equal(&zero, &tiny)) << "a difference of 1e-7 is equal";
  EXPECT_FALSE(ss_vec3_equal(&zero, &small));

  EXPECT_EQ(ss_distance3(1, 2, 3, 4, 6, 3), 5.0f);
  // Floats near 1e9 are 64 apart, so rounding the coordinates first would make both ends equal and
  // the distance 0 instead of 12.
  EXPECT_EQ(ss_distance3(0, 0, 1e9, 0, 0, 1e9 + 12), 12.0f) << "the differences are formed before rounding";

  ss_point3_t r;
  const ss_point3_t from = {0, 5, 0}, to = {2, 7, 0};
  // Interpolates first and then turns about the y axis. A quarter turn takes the midpoint's x of 1
  // to z = -1 and leaves its height of 6 alone.
  ss_lerp_rotate_y(&from, &to, 0.5f, 3.14159265f / 2, &r);  // p = (1, 6, 0)
  EXPECT_NEAR(r.x, 0, 1e-6f);
  EXPECT_EQ(r.y, 6);
  EXPECT_NEAR(r.z, -1, 1e-6f);

  const ss_point3_t p0 = {0, 0, 0}, c = {4, 8, 0}, p2 = {8, 0, 4};
  ss_point3_t out;
  // At half time the weights are 1/4, 1/2 and 1/4: x = 2 + 2, y = 4, z = 1. The function also
  // returns its output pointer, so a call can be used inside an expression.
  EXPECT_EQ(ss_bezier2(&out, &p0, &c, &p2, 0.5f), &out);
  EXPECT_EQ(out.x, 4);
  EXPECT_EQ(out.y, 4);
  EXPECT_EQ(out.z, 1);

  const f32 m[9] = {2, 0.5f, 0, -1, 3, 0, 5, 7, 1};  // columns: (2, 0.5), (-1, 3), translation (5, 7)
  ss_point2_t t;
  ss_mat3_transform_point(&t, m, ss_point2_t{1, 2});
  EXPECT_EQ(t.x, 5);      // 2 - 2 + 5
  EXPECT_EQ(t.y, 13.5f);  // 0.5 + 6 + 7
}

TEST(VehicleMath, PointsInQuadsAndOverlapsOfQuads) {
  const ss_point2_t square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The same square with its corners in the opposite order, since the inside test must not depend
  // on the winding.
  const ss_point2_t reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  // (2, 5) lies in the notch between the two left corners: inside the outline's convex hull, yet
  // outside the quad itself.
  const ss_point2_t dart[4] = {{0, 0}, {10, 5}, {0, 10}, {4, 5}};  // concave at (4, 5)
  struct row_t {
    const ss_point2_t* quad;
    ss_point2_t p;
    bool inside;
  } points[] = {
      {square, {5, 5}, true},      {reversed, {5, 5}, true},    {square, {15, 5}, false}, {square, {-1, 5}, false},
      {square, {5, -0.5f}, false}, {square, {5, 10.5f}, false}, {dart, {7, 5}, true},     {dart, {2, 5}, false},
  };
  for (const row_t& row : points) {
    EXPECT_EQ(ss_point_in_quad(row.p, row.quad), row.inside) << row.p.x << ", " << row.p.y;
  }

  const ss_point2_t beside[4] = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};  // shares the square's right edge
  const ss_point2_t apart[4] = {{10.5f, 0}, {20, 0}, {20, 10}, {10.5f, 10}};
  const ss_point2_t inner[4] = {{2, 2}, {3, 2}, {3, 3}, {2, 3}};
  // A diamond off the square's corner: their boxes overlap, but its own edge separates them.
  const ss_point2_t diamond[4] = {{13, 8}, {18, 13}, {13, 18}, {8, 13}};
  // The overlap test includes the boundary, so quads that only touch count. Several pairs are
  // tried both ways round because the order of the arguments must not matter.
  EXPECT_TRUE(ss_quads_overlap(square, beside)) << "a shared edge touches";
  EXPECT_FALSE(ss_quads_overlap(square, apart));
  EXPECT_TRUE(ss_quads_overlap(square, inner)) << "one inside the other";
  EXPECT_TRUE(ss_quads_overlap(inner, square));
  // The square reaches at most x + y = 20 and the diamond starts at x + y = 21. Only an axis taken
  // from the diamond's slanted edges finds that gap.
  EXPECT_FALSE(ss_quads_overlap(square, diamond));
  EXPECT_FALSE(ss_quads_overlap(diamond, square));

  // Needs both an overlap on screen and a depth gap below the tolerance: 4 is under 5, a gap of
  // exactly 5 is not, and an equal depth doesn't help quads that are apart.
  EXPECT_TRUE(ss_quads_overlap_depth(square, inner, 10, 14, 5));
  EXPECT_FALSE(ss_quads_overlap_depth(square, inner, 10, 15, 5)) << "the tolerance must exceed the gap";
  EXPECT_FALSE(ss_quads_overlap_depth(square, apart, 10, 10, 5));
}

TEST(VehicleMath, PointsOnTheRingsNearPanelsSeenThroughTheCamera) {
  vehicle_state_init();
  s_mcam[0].pitch = -135;
  ss_draw_distance = 4000;
  mobj_t& ring = s_mobj[7];
  ring.state = 2;
  ring.x = 100;
  ring.y = -6000;
  ring.r = 1200;
  // Each panel's centre: those on the near part of the ring are hit, each seen where it stands.
  const f32 a0 = -(ring.r / 2400.0f) - 624.0f, yp = ring.y - 1642.0f;
  const f32 zt = ring.z + 11220.0f, zb = zt - 12288.0f;
  i32 near = 0;
  for (i32 panel = 0; panel < 8; ++panel) {
    const f64 theta = (f64)a0 + 0.785 * panel;
    const f32 xc = (f32)(cos(theta) * 2700.0 + ring.x);
    // Reduces to sin(theta) * 825 > 158, so a panel counts as near when its sine is above about
    // 0.19. The others are skipped, with nothing claimed about them.
    const bool near_side = (f32)(sin(theta) * 825.0 + (ring.y - 1800.0f)) > yp;
    near += near_side;
    if (!near_side) continue;
    EXPECT_TRUE(ss_point_in_ring_panels(7, xc, yp, (zt + zb) / 2)) << panel;
    EXPECT_FALSE(ss_point_in_ring_panels(7, xc + 200, yp, (zt + zb) / 2)) << "beside panel " << panel;
  }
  // Keeps the loop from passing without having probed anything.
  EXPECT_GE(near, 2);
  EXPECT_FALSE(ss_point_in_ring_panels(7, 100000, yp, 0));
  // Slots below, just past and far beyond the pool have to give false without an object being
  // read.
  for (i32 slot : {-1, (i32)MOBJ_CAPACITY, 1 << 30}) EXPECT_FALSE(ss_point_in_ring_panels(slot, 0, yp, 0)) << slot;
  vehicle_state_init();
}

// The state whose next step gives `target` (the step is a bijection: the multiplier is odd).
u32 lcg_state_before(u32 target) {
  // Newton's iteration for an inverse modulo 2^32. An odd number is its own inverse in the lowest
  // 3 bits, and each round doubles the correct bits: 6, 12, 24, 48. Five rounds are therefore more
  // than the 32 bits need.
  u32 inverse = 1664525u;
  for (i32 i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  return (target - 1013904223u) * inverse;
}

TEST(VehicleMath, TheSeededGeneratorSpansZeroToOne) {
  u32 s = 0;
  // From state 0 the step leaves just the increment, and 1013904223 / 2^32 is about 0.236.
  EXPECT_NEAR(ss_lcg_random01(&s), 0.236f, 0.0005f);
  EXPECT_EQ(s, 1013904223u);
  s = lcg_state_before(0xFFFFFFFFu);
  // 0xFFFFFFFF has no exact float and rounds up to 2^32, so the range includes 1. Code that scales
  // the result to an index has to allow for that.
  EXPECT_EQ(ss_lcg_random01(&s), 1.0f) << "the largest states round to exactly 1";
  EXPECT_EQ(s, 0xFFFFFFFFu);
  s = lcg_state_before(0);
  EXPECT_EQ(ss_lcg_random01(&s), 0.0f);
}

TEST(VehicleMath, RandomShapesStepTheGameGeneratorAsTheyShould) {
  s_game.rng_state = 12345;
  u32 copy = s_game.rng_state;
  bool seen_negative = false, seen_positive = false;
  for (i32 i = 0; i < 64; ++i) {
    // A copy of the generator runs alongside the game's. The draws must come in this order, size
    // first and sign second, or the two drift apart.
    const f32 fraction = (f32)rng_next(&copy) / 32767.0f;
    const bool odd = rng_next(&copy) % 2 != 0;
    const f32 v = fraction * 3.0f + 1.0f;
    const f32 got = ss_random_signed(3.0f, 1.0f);
    // ASSERT, because once one value is out of step the later ones mean nothing.
    ASSERT_EQ(got, odd ? v : -v) << i;
    (odd ? seen_positive : seen_negative) = true;
  }
  EXPECT_TRUE(seen_negative && seen_positive);

  // The turns are rounded constants, so the half turn is 3.14 and not the float nearest to pi; the
  // check against M_PI below holds that difference.
  const f32 turns[4] = {0.0f, 1.57f, 3.14f, 4.71f};
  i32 seen[4] = {};
  for (i32 i = 0; i < 400; ++i) {
    const u32 expected = rng_next(&copy) % 4;
    const f32 got = ss_random_quarter_turn();
    ASSERT_EQ(got, turns[expected]) << i;
    ASSERT_NE(got, (f32)M_PI);
    ++seen[expected];
  }
  for (i32 n : seen) EXPECT_GT(n, 0);
  EXPECT_EQ(s_game.rng_state, copy) << "one step a turn, two a signed value";
}

TEST(VehicleMath, TheClockSplitsTheScalerTime) {
  // The clock runs at 60 frames a second and drops the fraction: 7259 frames are 120.98 seconds,
  // shown as 2:00. The last row is 3719 seconds, 61:59, as minutes don't roll over into hours.
  struct row_t {
    i32 frames, minutes, seconds;
  } rows[] = {{7259, 2, 0}, {7500, 2, 5}, {59, 0, 0}, {60 * 61 * 60 + 59 * 60, 61, 59}};
  const i32 kept = ss_scaler_time;
  for (const row_t& row : rows) {
    ss_scaler_time = row.frames;
    // Starting from -1 shows that both outputs are written, even when the result is 0.
    i32 minutes = -1, seconds = -1;
    ss_scaler_time_min_sec(0, &minutes, &seconds);  // the argument is not read
    EXPECT_EQ(minutes, row.minutes) << row.frames;
    EXPECT_EQ(seconds, row.seconds) << row.frames;
  }
  ss_scaler_time = kept;
}

TEST(VehicleMath, AnyPlayerPressedSeesAttackOrJumpOfAnySlot) {
  for (player_t& p : s_players) memset(p.pressed, 0, sizeof p.pressed);
  EXPECT_FALSE(ss_any_player_pressed());
  s_players[5].pressed[PLAYER_ACTION_B] = 1;
  s_players[5].pressed[PLAYER_ACTION_Y] = 1;
  EXPECT_FALSE(ss_any_player_pressed()) << "dodge and special do not skip";
  s_players[5].pressed[PLAYER_ACTION_X] = 1;
  EXPECT_TRUE(ss_any_player_pressed());
  // Slot 5 is released before slot 0 is pressed, so the next true can only come from slot 0.
  memset(s_players[5].pressed, 0, sizeof s_players[5].pressed);
  s_players[0].pressed[PLAYER_ACTION_A] = 1;
  EXPECT_TRUE(ss_any_player_pressed());
  s_players[0].pressed[PLAYER_ACTION_A] = 0;
}

TEST(VehicleMath, RopesSwingUnderGravityAndRelaxTowardTheirLength) {
  ss_rope_point_t ropes[3 * SS_ROPE_POINTS] = {};
  ss_rope_point_t* r = ropes + SS_ROPE_POINTS;  // rope 1
  // The anchor is given a previous position that would make it move like any other point, so its
  // staying put is a real check.
  r[0] = {1, 1, 1, 0, 0, 0};
  r[1] = {5, 0, 2, 4, 0, 1};  // moving by (1, 0, 1) a step
  ss_rope_integrate(ropes, 2, 1);
  EXPECT_EQ(r[0].x, 1) << "the anchor stays";
  EXPECT_EQ(r[0].prev_x, 0);
  EXPECT_EQ(r[1].x, 6);
  // Speed is the current position minus the previous one. In z that is 2 + 1, plus 0.788 of
  // gravity, so gravity acts toward larger z.
  EXPECT_DOUBLE_EQ(r[1].z, 3.788);
  EXPECT_EQ(r[1].prev_x, 5);
  EXPECT_EQ(r[1].prev_z, 2);
  ss_rope_integrate(ropes, 0, 1);
  EXPECT_EQ(r[1].x, 6) << "nothing moves for a count below 1";
  for (i32 i = 2; i < 3 * SS_ROPE_POINTS; ++i) {
    if (i == SS_ROPE_POINTS || i == SS_ROPE_POINTS + 1) continue;
    const ss_rope_point_t& p = ropes[i];
    ASSERT_EQ(p.x + p.y + p.z + p.prev_x + p.prev_y + p.prev_z, 0.0) << "point " << i << " of another rope";
  }

  // Three points 20 apart: the first segment is corrected from its far end only.
  ss_rope_point_t line[SS_ROPE_POINTS] = {};
  line[1].x = 20;
  line[2].x = 40;
  // The numbers imply a rest length of 10. The first segment is 10 too long, and half of that
  // moves point 1 to 15. The second is then 25 long, 15 too long, and both its ends move by 7.5:
  // 15 + 7.5 = 22.5 and 40 - 7.5 = 32.5.
  ss_rope_constrain(line, 3, 0.5f, 0);
  EXPECT_EQ(line[0].x, 0);
  EXPECT_EQ(line[1].x, 22.5);  // 20 - 5 after the first segment, then + 0.5 x 0.6 x 25
  EXPECT_EQ(line[2].x, 32.5);
  ss_rope_constrain(line, 1, 0.5f, 0);
  EXPECT_EQ(line[2].x, 32.5) << "a single point has no segment";

  // A point on its anchor: a segment of no length stays as it is (no direction to pull along).
  ss_rope_point_t stacked[SS_ROPE_POINTS] = {};
  stacked[0] = stacked[1] = {5, 5, 5, 5, 5, 5};
  ss_rope_constrain(stacked, 2, 1.0f, 0);
  EXPECT_EQ(stacked[1].x, 5);
  EXPECT_EQ(stacked[1].y, 5);
  EXPECT_EQ(stacked[1].z, 5);
}

}  // namespace
