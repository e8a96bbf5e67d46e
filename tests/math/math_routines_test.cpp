/*
 * Checks the scalar, vector and colour helpers against worked values, mostly as tables whose loop
 * prints a row's name or input when it fails. Floating-point results are compared within small
 * tolerances, or exactly where the arithmetic leaves no rounding, and colours must match bit for
 * bit. One colour test also runs two million generated inputs against a plain formula written out
 * in the test. One oscillator test swaps the platform's clock for a fake one, sets the time before
 * its readings and takes the fake out again at its end.
 */
#include "math/math_routines.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>

#include "platform/platform.h"

namespace {

// The largest finite f32, which math_line_intersection is expected to give for both coordinates
// when the lines are parallel.
const f32 k_flt_max = 3.4028235e38f;

// Seconds that the platform reads through fake_clock, so a test decides the exact moment an
// oscillator sees.
f64 s_fake_clock;
f64 fake_clock() { return s_fake_clock; }

}  // namespace

// ---- remapping and easing -----------------------------------------------------

TEST(MathRemap, Table) {
  struct remap_case_t {
    const char* name;
    f32 value, in_min, in_max, out_min, out_max;
    f32 plain, clamped;
  };
  // With output 100 to 200, plain is 100 + (value - in_min) / (in_max - in_min) * 100: 15 gives
  // 250, which the clamped form cuts to 200. With the input reversed, -1 gives (-1 - 10) / (0 -
  // 10) = 1.1, so 210 and again 200.
  const remap_case_t cases[] = {
      {"inside", 5, 0, 10, 100, 200, 150, 150},
      {"above", 15, 0, 10, 100, 200, 250, 200},
      {"below", -5, 0, 10, 100, 200, 50, 100},
      {"reversed input range", 5, 10, 0, 100, 200, 150, 150},
      {"reversed input range, below", -1, 10, 0, 100, 200, 210, 200},
      {"reversed output range", 15, 0, 10, 200, 100, 50, 100},
      {"NaN clamps to the lower bound", NAN, 0, 10, 100, 200, NAN, 100},
  };
  for (const remap_case_t& c : cases) {
    f32 plain = math_remap(c.value, c.in_min, c.in_max, c.out_min, c.out_max);
    // NaN is unequal to everything, itself included, so EXPECT_NEAR could not pass and this row
    // needs its own check.
    if (isnan(c.plain)) {
      EXPECT_TRUE(isnan(plain)) << c.name;
    } else {
      EXPECT_NEAR(plain, c.plain, 1e-4f) << c.name;
    }
    EXPECT_NEAR(math_remap_clamped(c.value, c.in_min, c.in_max, c.out_min, c.out_max), c.clamped, 1e-4f) << c.name;
  }
}

TEST(MathEase, EveryCurveAtItsEndsAndMidpoints) {
  struct ease_case_t {
    i32 type;
    f32 at_quarter, at_half;  // e at t = 0.25 and 0.5; every curve is 0 at t = 0 and 1 at t = 1
  };
  // The last three rows pass bare numbers, -1 among them, and expect the values of the linear
  // curve.
  const ease_case_t cases[] = {
      {MATH_EASE_LINEAR, 0.25f, 0.5f},
      {MATH_EASE_SINE_IN, 0.07612047f, 0.29289322f},
      {MATH_EASE_SINE_OUT, 0.38268343f, 0.70710678f},
      {MATH_EASE_SINE_IN_OUT, 0.14644661f, 0.5f},
      {MATH_EASE_QUAD_IN, 0.0625f, 0.25f},
      {MATH_EASE_QUAD_OUT, 0.4375f, 0.75f},
      {MATH_EASE_QUAD_IN_OUT, 0.125f, 0.5f},
      {MATH_EASE_CIRC_IN, 0.03175416f, 0.1339746f},
      {MATH_EASE_CIRC_OUT, 0.66143783f, 0.8660254f},
      {MATH_EASE_CIRC_IN_OUT, 0.0669873f, 0.5f},
      {MATH_EASE_EXPO_IN, 0.00552427f, 0.03125f},
      {MATH_EASE_EXPO_OUT, 0.82322330f, 0.96875f},
      {MATH_EASE_EXPO_IN_OUT, 0.015625f, 0.5f},
      {MATH_EASE_BACK_IN, -0.05800608f, -0.0713495f},
      {MATH_EASE_BACK_OUT, 0.7990182f, 1.0713495f},
      {MATH_EASE_BACK_IN_OUT, -0.08721653f, 0.5f},
      {16, 0.25f, 0.5f},
      {17, 0.25f, 0.5f},
      {-1, 0.25f, 0.5f},
  };
  for (const ease_case_t& c : cases) {
    // Over (0, 4) to (10, 30) so that the input and output mapping show too.
    auto eased = [&](f32 t) { return math_ease(4 * t, 0, 4, 10, 30, c.type); };
    EXPECT_NEAR(eased(0), 10, 2e-5f) << "type " << c.type;
    EXPECT_NEAR(eased(1), 30, 2e-5f) << "type " << c.type;
    // For quad in, 0.25 squared is 0.0625, and that share of the output span of 20 gives 11.25.
    EXPECT_NEAR(eased(0.25f), 10 + 20 * c.at_quarter, 2e-5f) << "type " << c.type;
    EXPECT_NEAR(eased(0.5f), 10 + 20 * c.at_half, 2e-5f) << "type " << c.type;
    // The in-out curves are symmetric about their midpoint.
    if (c.type == MATH_EASE_SINE_IN_OUT || c.type == MATH_EASE_QUAD_IN_OUT || c.type == MATH_EASE_CIRC_IN_OUT ||
        c.type == MATH_EASE_EXPO_IN_OUT || c.type == MATH_EASE_BACK_IN_OUT) {
      // Symmetry means e(0.75) = 1 - e(0.25), hence the same share counted back from 30: quad
      // in-out has 0.125 at a quarter and so 27.5 here.
      EXPECT_NEAR(eased(0.75f), 30 - 20 * c.at_quarter, 2e-5f) << "type " << c.type;
    }
  }
}

TEST(MathEase, ExamplesExtrapolationAndClamping) {
  EXPECT_FLOAT_EQ(math_ease(5, 0, 10, 0, 100, MATH_EASE_QUAD_IN), 25);
  EXPECT_FLOAT_EQ(math_ease(15, 0, 10, 0, 100, MATH_EASE_LINEAR), 150);
  // Nothing is clamped here: 20 is t = 2, and 2 squared times 100 is 400.
  EXPECT_FLOAT_EQ(math_ease(20, 0, 10, 0, 100, MATH_EASE_QUAD_IN), 400);
  EXPECT_NEAR(math_ease(0.5f, 0, 1, 0, 1, MATH_EASE_BACK_IN), -0.0713495f, 1e-6f);

  // The overshoot of back out is cut at the output range; values outside the
  // input range are clamped first.
  EXPECT_FLOAT_EQ(math_ease_clamped(5, 0, 10, 0, 100, MATH_EASE_BACK_OUT), 100);
  // Clamping the output alone would not pass: -5 is t = -0.5, whose square gives 25, a value well
  // inside the output range.
  EXPECT_FLOAT_EQ(math_ease_clamped(-5, 0, 10, 0, 100, MATH_EASE_QUAD_IN), 0);
  EXPECT_FLOAT_EQ(math_ease_clamped(20, 0, 10, 0, 100, MATH_EASE_QUAD_IN), 100);
  EXPECT_FLOAT_EQ(math_ease_clamped(5, 10, 0, 0, 100, MATH_EASE_QUAD_IN), 25);
  // NaN counts as the lower input bound, as in the clamped remap.
  EXPECT_FLOAT_EQ(math_ease_clamped(NAN, 0, 10, 0, 100, MATH_EASE_QUAD_IN), 0);
}

TEST(MathEase, ExpoInOutFromStartByChange) {
  // The arguments are time, start, change and duration. Both ends are compared exactly, because
  // the bare exponential would leave 10 * 2^-10, about 0.01, over at time 0.
  EXPECT_EQ(math_ease_expo_in_out(0, 10, 20, 4), 10);
  EXPECT_EQ(math_ease_expo_in_out(4, 10, 20, 4), 30);
  EXPECT_FLOAT_EQ(math_ease_expo_in_out(2, 10, 20, 4), 20);
  // Time 1 of 4 is halfway through the first half, so the exponent is 10 * (0.5 - 1) = -5 and the
  // result 10.3125. Time 3 mirrors it at 29.6875.
  EXPECT_FLOAT_EQ(math_ease_expo_in_out(1, 10, 20, 4), 10 + 10 * powf(2, -5));
  EXPECT_FLOAT_EQ(math_ease_expo_in_out(3, 10, 20, 4), 10 + 10 * (2 - powf(2, -5)));
}

// ---- oscillators ----------------------------------------------------------------

TEST(MathOscillate, EndsAndMidpointsOfAPeriod) {
  struct osc_case_t {
    f32 phase, time, expected;
  };
  // The wave runs between 1 and 5 about a middle of 3, with a period of 2, and the phase is a
  // fraction of a period. Time 0.5 is a quarter period and gives the top, 5; adding a phase of 0.5
  // makes it three quarters and gives the bottom, 1.
  const osc_case_t cases[] = {
      {0.25f, 0, 5}, {0, 0, 3}, {0, 0.5f, 5}, {0, 1, 3}, {0, 1.5f, 1}, {0.5f, 0.5f, 1}, {0, 2, 3},
  };
  for (const osc_case_t& c : cases) {
    EXPECT_NEAR(math_oscillate(1, 5, 2, c.phase, c.time), c.expected, 1e-5f) << c.phase << " " << c.time;
  }
}

TEST(MathOscillate, NowReadsThePlatformClockInWholeMilliseconds) {
  platform_set_time_source(fake_clock, nullptr);
  // 0.5001 and 0.5009 both come to 500 whole milliseconds, so the two readings must be equal to
  // the last bit, not merely close.
  s_fake_clock = 0.5001;
  f32 early = math_oscillate_now(1, 5, 2, 0);
  s_fake_clock = 0.5009;
  EXPECT_EQ(math_oscillate_now(1, 5, 2, 0), early) << "the same millisecond";
  EXPECT_NEAR(early, 5, 1e-6f);
  s_fake_clock = 1.5;
  EXPECT_NEAR(math_oscillate_now(1, 5, 2, 0), 1, 1e-6f);
  s_fake_clock = 7.25;
  EXPECT_NEAR(math_oscillate_now(1, 5, 1, 0.5f), math_oscillate(1, 5, 1, 0.5f, 7.25f), 1e-5f);
  // The time source outlasts a test, so the fake has to go before another one runs. The checks
  // above use EXPECT, which carries on to this line after a failure.
  platform_set_time_source(nullptr, nullptr);
}

// ---- polar, distances and the 3D circle ----------------------------------------------

TEST(MathPolar, DegreesToCoordinates) {
  EXPECT_NEAR(math_polar_x(2, 0), 2, 1e-6f);
  EXPECT_NEAR(math_polar_y(2, 0), 0, 1e-6f);
  // The cosine of 90 degrees in radians does not come out as exactly 0 in floating point, hence
  // the tolerance.
  EXPECT_NEAR(math_polar_x(2, 90), 0, 1e-6f);
  EXPECT_NEAR(math_polar_y(2, 90), 2, 1e-6f);
  EXPECT_NEAR(math_polar_x(1, 180), -1, 1e-6f);
  EXPECT_NEAR(math_polar_y(1, -90), -1, 1e-6f);
}

TEST(MathDistance, TwoAndThreeDimensions) {
  EXPECT_EQ(math_distance_2d(1, 1, 4, 5), 5);
  EXPECT_EQ(math_distance_2d_vec({1, 1}, {-2, -3}), 5);
  vec3 a = {1, 2, 3}, b = {4, 6, 15};
  // The differences 3, 4 and 12 have squares that add up to 169, a whole root, so exact comparison
  // is possible.
  EXPECT_EQ(math_distance_3d(&a, &b), 13);
  EXPECT_EQ(math_distance_3d(&a, &a), 0);
}

TEST(MathCirclePoint3d, TiltsTurnThePlane) {
  struct circle_case_t {
    const char* name;
    f32 tilt_a, tilt_b, angle;
    vec3 expected;
  };
  // The "both" row fixes the order of the tilts. At 90 degrees the flat offset is (0, 2, 0);
  // tilt_a turns it to (0, 0, 2), then tilt_b to (-2, 0, 0), which gives (-1, 1, 1). Tilting in
  // the other order would end at (1, 1, 3).
  const circle_case_t cases[] = {
      {"flat, at 0", 0, 0, 0, {3, 1, 1}},
      {"flat, at 90", 0, 0, 90, {1, 3, 1}},
      {"about x: y turns into z", 90, 0, 90, {1, 1, 3}},
      {"about y: x turns into z", 0, 90, 0, {1, 1, 3}},
      {"both", 90, 90, 90, {-1, 1, 1}},
  };
  for (const circle_case_t& c : cases) {
    vec3 centre = {1, 1, 1}, out;
    // The function also returns its output pointer.
    EXPECT_EQ(math_circle_point_3d(&out, &centre, 2, c.tilt_a, c.tilt_b, c.angle), &out) << c.name;
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(out.z, c.expected.z, 1e-5f) << c.name;
  }
  vec3 p = {1, 1, 1};
  // Centre and output are the same vec3, so each coordinate of the centre must be read before it
  // is overwritten.
  math_circle_point_3d(&p, &p, 2, 0, 0, 90);
  EXPECT_NEAR(p.y, 3, 1e-5f) << "out may be the centre";
  EXPECT_NEAR(p.x, 1, 1e-5f);
}

// ---- colour step ------------------------------------------------------------------

TEST(MathColorLerp, Table) {
  struct colour_case_t {
    const char* name;
    u32 from, to;
    f32 t;
    u32 expected;
  };
  // In the first row the low byte differs by 15, so t = 0.01 is raised to 1/15 and FF moves by one
  // to FE. In the wrapping row 240 * 1.25 is 300, or 0x12C, of which the low byte 2C stays.
  const colour_case_t cases[] = {
      {"at least one step", 0x000000FF, 0x000000F0, 0.01f, 0x000000FE},
      {"one step per channel at t 0", 0x00000000, 0xFFFFFFFF, 0, 0x01010101},
      {"equal colours unchanged", 0x12345678, 0x12345678, 0.5f, 0x12345678},
      {"t 1 arrives", 0x10203040, 0xF0E0D0C0, 1, 0xF0E0D0C0},
      {"half way, truncated", 0x00000000, 0x000000FF, 0.5f, 0x0000007F},
      {"channels apart, both directions", 0x10FF2000, 0x20002000, 0.5f, 0x187F2000},
      {"downward", 0x00000080, 0x00000000, 0.5f, 0x00000040},
      {"a little past 1 wraps each channel", 0x00000000, 0x000000F0, 1.25f, 0x0000002C},
      {"far past 1 keeps the end", 0x10203040, 0xF0E0D0C0, 1e10f, 0xF0E0D0C0},
      {"not a number takes one step", 0x00000000, 0x000000FF, NAN, 0x00000001},
  };
  for (const colour_case_t& c : cases) {
    EXPECT_EQ(math_color_lerp(c.from, c.to, c.t), c.expected) << c.name;
  }
}

// Machines that take the four channels at once and machines that take one
// at a time must agree on every byte (game states are compared between
// them): random colours and t, t of every bit pattern, and the edges of the
// truncation, against the one-channel form written out.
TEST(MathColorLerp, EveryChannelAsTheOneChannelFormGivesIt) {
  const auto one_channel = [](u32 from, u32 to, f32 t) {
    u32 out = 0;
    for (i32 shift = 0; shift < 32; shift += 8) {
      const i32 a = (i32)(from >> shift & 0xFF), d = (i32)(to >> shift & 0xFF) - a;
      // The smallest t that moves this channel by one whole unit. Equal channels take 1 to keep
      // clear of a division by zero.
      const f32 step = d == 0 ? 1.0f : 1.0f / (f32)(d < 0 ? -d : d);
      // The comparison has to stand this way round: it is false for NaN, which then takes the
      // single step.
      const f32 tt = t > step ? t : step;
      const f32 value = (f32)a + (f32)d * tt;
      // Converting a NaN or a value outside i32's range is undefined in C++, so those cases take a
      // + d, the target channel. That also covers equal channels with an infinite t, where 0 *
      // infinity is NaN.
      out |= (u32)(fabsf(value) < 2147483520.0f ? (i32)value & 0xFF : a + d) << shift;
    }
    return out;
  };
  // With a difference of 255, t = 8388608 gives 2139095040, which i32 still holds, while 16777216
  // goes past it, so the list falls on both sides of the conversion's limit.
  const f32 edges[] = {0.0f, -0.0f, 0.02f, 1.0f, -1.0f, 8388608.0f, 16777216.0f, 8.4e6f, -8.4e6f, 2.1e7f,
                       1e9f, -1e9f, 3e38f, INFINITY, -INFINITY, NAN, -NAN, 1e-40f};
  std::mt19937 random(3);
  u32 mismatches = 0;
  for (u32 i = 0; i < 2000000; ++i) {
    // Every third pair shares two channels, since random bytes would be equal just once in 256.
    // Those are also the rounds that use the edge values, so infinities meet a zero difference.
    const u32 from = random(), to = i % 3 == 0 ? (from & 0x00FF00FF) | (random() & 0xFF00FF00) : random();
    f32 t;
    if (i % 3 == 0) {
      t = edges[i / 3 % (sizeof edges / sizeof edges[0])];
    } else if (i % 3 == 1) {
      const u32 bits = random();
      memcpy(&t, &bits, sizeof t);
    } else {
      // Ordinary values, from -0.5 to just under 2, reach below 0 and past 1 as well.
      t = (f32)(random() % 100000) / 40000.0f - 0.5f;
    }
    // The counter rises on each mismatch, but just the first five are printed.
    if (math_color_lerp(from, to, t) != one_channel(from, to, t) && mismatches++ < 5) {
      ADD_FAILURE() << std::hex << from << " to " << to << " at " << t;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// ---- segments and lines -------------------------------------------------------------

TEST(MathSegments, IntersectionTable) {
  struct segment_case_t {
    const char* name;
    vec2 a0, a1, b0, b1;
    bool hit;
    vec2 point;
  };
  // Ends count as part of a segment, while collinear segments are a miss even where they overlap,
  // as there is no single crossing point. In the last row the lines would meet at (1, 0), but the
  // second segment starts at y = 0.5.
  const segment_case_t cases[] = {
      {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},
      {"off the end", {0, 0}, {2, 0}, {3, -1}, {3, 1}, false, {}},
      {"uneven crossing", {0, 0}, {4, 0}, {1, -1}, {1, 3}, true, {1, 0}},
      {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {"touching at an end", {0, 0}, {2, 0}, {2, 0}, {2, 2}, true, {2, 0}},
      {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},
      {"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
      {"short of the other", {0, 0}, {2, 0}, {1, 0.5f}, {1, 3}, false, {}},
  };
  for (const segment_case_t& c : cases) {
    // No row expects -7, so finding it afterwards shows that a miss leaves the output alone.
    vec2 out = {-7, -7};
    EXPECT_EQ(math_segment_intersect(c.a0, c.a1, c.b0, c.b1, &out), c.hit) << c.name;
    // The output is optional, and the answer must not depend on it.
    EXPECT_EQ(math_segment_intersect(c.a0, c.a1, c.b0, c.b1, nullptr), c.hit) << c.name;
    EXPECT_EQ(math_segment_intersect_test(c.a0, c.a1, c.b0, c.b1), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(out.x, c.point.x, 1e-6f) << c.name;
      EXPECT_NEAR(out.y, c.point.y, 1e-6f) << c.name;
    } else {
      EXPECT_EQ(out.x, -7) << c.name;
    }
  }
}

TEST(MathSegments, LinesAndClosestPoints) {
  vec2 p = math_line_intersection({0, 0}, {1, 1}, {0, 2}, {2, 0});
  EXPECT_NEAR(p.x, 1, 1e-6f);
  EXPECT_NEAR(p.y, 1, 1e-6f);
  p = math_line_intersection({0, 0}, {1, 0}, {5, 3}, {5, 4});  // beyond both segments
  EXPECT_NEAR(p.x, 5, 1e-6f);
  EXPECT_NEAR(p.y, 0, 1e-6f);
  p = math_line_intersection({0, 0}, {1, 0}, {0, 1}, {3, 1});
  EXPECT_EQ(p.x, k_flt_max);
  EXPECT_EQ(p.y, k_flt_max);

  struct closest_case_t {
    vec2 p, expected;
  };
  // The point is projected on the segment and the share along it is held to 0 to 1: (1, 2) gives 4
  // / 16 = 0.25 and so x = 1, while (9, -1) gives 2.25 and stops at the end.
  const closest_case_t cases[] = {
      {{-3, 1}, {0, 0}}, {{0, 5}, {0, 0}}, {{1, 2}, {1, 0}}, {{9, -1}, {4, 0}}, {{4, 4}, {4, 0}},
  };
  for (const closest_case_t& c : cases) {
    vec2 q = math_closest_point_on_segment({0, 0}, {4, 0}, c.p);
    EXPECT_NEAR(q.x, c.expected.x, 1e-6f) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(q.y, c.expected.y, 1e-6f) << c.p.x << "," << c.p.y;
  }
}

// The start-up's seed: the GNU C library's first unseeded rand(), computed
// by the engine so that every build's runtime gives the game the same one.
TEST(MathRoutines, FirstUnseededRandIsTheGnuLibrarysFirstRand) {
  EXPECT_EQ(math_first_unseeded_rand(), 1804289383u);
#ifdef __GLIBC__
  srand(1);  // what an unseeded generator starts from
  // Where the real library is present it confirms the literal above. Reseeding comes first because
  // an earlier draw would have moved the generator on.
  EXPECT_EQ((u32)rand(), math_first_unseeded_rand());
#endif
}
