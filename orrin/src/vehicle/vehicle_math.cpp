// The vehicle mode's pure helpers (vehicle_math.h).
#include "vehicle/vehicle_math.h"

#include <math.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"

// ---- arithmetic, easing and waves ----------------------------------------------------------

f32 ss_lerp(f32 a, f32 b, f32 t) { return (b - a) * t + a; }

// Starts slowly: halfway in t it has covered a quarter of the way. t is not held to 0..1, so
// values outside it run past the ends.
f32 ss_ease_in(f32 a, f32 b, f32 t) { return (b - a) * t * t + a; }

// The mirror of ss_ease_in: fast at first, with three quarters of the way covered at t = 0.5.
f32 ss_ease_out(f32 a, f32 b, f32 t) {
  const f32 u = 1.0f - t;
  return (1.0f - u * u) * (b - a) + a;
}

f32 ss_smoothstep(f32 a, f32 b, f32 t) { return (3.0f - 2.0f * t) * (t * t) * (b - a) + a; }

// Outside the range the result is 0, not the nearer end. This form gives exactly b at t = 1, which
// (b - a) * t + a can miss by rounding.
f32 ss_lerp_unit_or_zero(f32 a, f32 b, f32 t) {
  if (t < 0.0f || t > 1.0f) return 0.0f;
  return (1.0f - t) * a + b * t;
}

f32 ss_ping_pong(f32 x, f32 a, f32 b) {
  const f32 d = fabsf(b - a);
  // For a = 2, b = 5 and x = 0.75, d is 3 and u is 4.5, which folds back to 1.5. At x = -0.25 u is
  // -1.5 and is returned as it is.
  const f32 u = (f32)fmod((f64)x, 1.0) * (2.0f * d);
  return u <= d ? u : 2.0f * d - u;
}

// Both waves take the remainder with the sign of the dividend (C's %), in 64
// bits so that no sum of two i32 overflows; a wave of no height stays at lo.
i32 ss_ping_pong_int(i32 x, i32 lo, i32 hi) {
  const i64 d = (i64)hi - lo;
  if (d == 0) return lo;
  // With lo 2 and hi 5 the period is 6: x = 6 gives m = 4 and a result of 4 on the way down, x = 9
  // gives m = 1 and 3. An x of 1 gives m = -1 and so 1, below lo.
  const i64 m = ((i64)x - lo) % (2 * d);
  return (i32)(m < d ? lo + m : hi - (m - d));
}

i32 ss_triangle_int(i32 x, i32 lo, i32 hi) {
  const i64 d = (i64)hi - lo;
  if (d == 0) return lo;
  // Shifting by d before the remainder and back after it puts m in -d to d - 1 for x of -d or
  // more. With lo 2 and hi 5, x = 1 gives 3, x = 3 gives 5 and x = 4 gives 4.
  const i64 m = ((i64)x + d) % (2 * d) - d;
  return (i32)(lo + (m < 0 ? -m : m));
}

f32 ss_x_cos_x(f32 x) { return (f32)((f64)x * cos((f64)x)); }

u32 ss_rgb(u8 r, u8 g, u8 b) { return (u32)r | (u32)g << 8 | (u32)b << 16 | 0xFFu << 24; }

u32 ss_lerp_rgba(f32 t, i32 r1, i32 g1, i32 b1, i32 a1, i32 r2, i32 g2, i32 b2, i32 a2) {
  const i32 from[4] = {r1, g1, b1, a1}, to[4] = {r2, g2, b2, a2};
  u32 packed = 0;
  for (i32 i = 0; i < 4; ++i) {
    // Halfway from 255 to 0 is 127.5 and becomes 127. At t = 1.5 from 0 to 255 the 382 keeps its
    // low byte, 126.
    const i32 c = fx_trunc(((f32)to[i] - (f32)from[i]) * t + (f32)from[i]);
    packed |= ((u32)c & 0xFFu) << (8 * i);
  }
  return packed;
}

void ss_hue_to_rgb(f64 out[3], i32 hue) {
  // Red, green and blue in each sixth of the wheel: 1 full, 0 off, -1 the part X.
  static const i8 k_sectors[6][3] = {{1, -1, 0}, {-1, 1, 0}, {0, 1, -1}, {0, -1, 1}, {-1, 0, 1}, {1, 0, -1}};
  // Dividing by 1023 makes the last hue close the circle: 1023 gives x = 6 and pure red, like hue
  // 0. Hue 512 gives x = 3.003, sector 3 and about (0, 254.25, 255).
  const f64 x = (f64)(hue % 1024) / 1023.0 * 360.0 / 60.0;
  const f64 X = 1.0 - fabs(fmod(x, 2.0) - 1.0);
  const i32 sector = x >= 0 && x < 5 ? (i32)x : 5;  // x of 5 or more, and negative x, in the last
  for (i32 i = 0; i < 3; ++i) out[i] = (k_sectors[sector][i] < 0 ? X : (f64)k_sectors[sector][i]) * 255.0;
}

// ---- vectors and geometry --------------------------------------------------------------------

void ss_vec3_sub(ss_point3_t* out, const ss_point3_t* a, const ss_point3_t* b) {
  *out = ss_point3_t{a->x - b->x, a->y - b->y, a->z - b->z};
}

bool ss_vec3_equal(const ss_point3_t* a, const ss_point3_t* b) {
  // Floats of 1 or more lie at least 1.19e-7 apart, so for components that large this is exact
  // equality. A component that is no number makes the points unequal.
  const f64 limit = (f64)1e-7f;
  return (f64)fabsf(a->x - b->x) <= limit && (f64)fabsf(a->y - b->y) <= limit && (f64)fabsf(a->z - b->z) <= limit;
}

f32 ss_distance3(f64 x1, f64 y1, f64 z1, f64 x2, f64 y2, f64 z2) {
  const f32 dx = (f32)(x2 - x1), dy = (f32)(y2 - y1), dz = (f32)(z2 - z1);
  return (f32)sqrt((f64)(dx * dx + dy * dy + dz * dz));
}

void ss_lerp_rotate_y(const ss_point3_t* a, const ss_point3_t* b, f32 t, f32 angle, ss_point3_t* out) {
  // The blended point is finished before out is written, so out may be a or b. A quarter turn
  // takes a point on +z to +x.
  const ss_point3_t p = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
  const f32 s = sinf(angle), c = cosf(angle);
  *out = ss_point3_t{s * p.z + c * p.x, p.y, c * p.z - s * p.x};
}

ss_point3_t* ss_bezier2(ss_point3_t* out, const ss_point3_t* p0, const ss_point3_t* c, const ss_point3_t* p2, f32 t) {
  const f32 u = 1.0f - t, w0 = u * u, w1 = 2.0f * u * t, w2 = t * t;
  *out = ss_point3_t{w0 * p0->x + w1 * c->x + w2 * p2->x, w0 * p0->y + w1 * c->y + w2 * p2->y,
                     w0 * p0->z + w1 * c->z + w2 * p2->z};
  return out;
}

void ss_mat3_transform_point(ss_point2_t* out, const f32 m[9], ss_point2_t p) {
  *out = ss_point2_t{m[0] * p.x + m[3] * p.y + m[6], m[1] * p.x + m[4] * p.y + m[7]};
}

bool ss_point_in_quad(ss_point2_t p, const ss_point2_t q[4]) {
  bool inside = false;
  for (i32 i = 0, j = 3; i < 4; j = i++) {  // edges (q3, q0), (q0, q1), (q1, q2), (q2, q3)
    const ss_point2_t a = q[j], b = q[i];
    // An edge with both ends on the same side of p's line cannot cross it. This also drops level
    // edges, so the division below never has a zero divisor.
    if ((a.y > p.y) == (b.y > p.y)) continue;
    const f32 x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
    // Only crossings to the right of p count, and an odd number means inside. For a square from 0
    // to 10, p = (4, 5) meets one, at x = 10; p = (-2, 5) meets two.
    if (x > p.x) inside = !inside;
  }
  return inside;
}

namespace {

// The quad's corners projected onto the axis, as [lo, hi].
void project_quad(const ss_point2_t q[4], f32 ax, f32 ay, f32* lo, f32* hi) {
  *lo = *hi = q[0].x * ax + q[0].y * ay;
  for (i32 i = 1; i < 4; ++i) {
    const f32 v = q[i].x * ax + q[i].y * ay;
    if (v < *lo) *lo = v;
    if (v > *hi) *hi = v;
  }
}

// Whether a normal of one of `edges`' four edges separates the two quads.
bool separated_by_edges_of(const ss_point2_t edges[4], const ss_point2_t a[4], const ss_point2_t b[4]) {
  for (i32 i = 0; i < 4; ++i) {
    const ss_point2_t p0 = edges[i], p1 = edges[(i + 1) % 4];
    // The axis need not have unit length, since both quads are measured on the same one. An edge
    // of no length gives a zero axis, on which nothing is separated.
    const f32 ax = -(p1.y - p0.y), ay = p1.x - p0.x;
    f32 a_lo, a_hi, b_lo, b_hi;
    project_quad(a, ax, ay, &a_lo, &a_hi);
    project_quad(b, ax, ay, &b_lo, &b_hi);
    if (b_lo > a_hi || a_lo > b_hi) return true;
  }
  return false;
}

}  // namespace

bool ss_quads_overlap(const ss_point2_t a[4], const ss_point2_t b[4]) {
  // Both quads must supply axes, because a gap may lie along an edge of just one of them. The
  // method relies on convex quads.
  return !separated_by_edges_of(a, a, b) && !separated_by_edges_of(b, a, b);
}

bool ss_quads_overlap_depth(const ss_point2_t a[4], const ss_point2_t b[4], f32 depth_a, f32 depth_b, f32 tolerance) {
  return ss_quads_overlap(a, b) && (f64)tolerance > (f64)fabsf(depth_a - depth_b);
}

bool ss_point_in_ring_panels(i32 slot, f32 x, f32 y, f32 z) {
  if (slot < 0 || slot >= MOBJ_CAPACITY) return false;
  const mobj_t& o = s_mobj[slot];
  const i32 c = mcam_active_index();
  const mcam_projection_t hit = mcam_project(c, x, y, z, 0.0f);
  const ss_point2_t p = {hit.sx, hit.sy};
  const f32 a0 = -(o.r / 2400.0f) - 624.0f;
  const f32 centre_y = o.y - 1800.0f;
  const f32 yp = o.y - 1280.0f - 352.0f - 10.0f;
  const f32 zt = o.z + 9720.0f + 1500.0f, zb = zt - 12288.0f;
  // Eight panels a 0.785 turn apart (the sum taken in double reaches 6.28 after the eighth).
  for (f64 k = 0.0; k < 6.28; k += 0.785) {
    const f64 theta = (f64)a0 + k;
    // This reduces to sin(theta) * 825 > 158, a sine above about 0.19, which leaves three or four
    // of the eight panels to project.
    if (!((f32)(sin(theta) * 1500.0 * 0.55 + (f64)centre_y) > yp)) continue;  // only the near side counts
    const f32 xc = (f32)(cos(theta) * 1500.0 * 1.8 + (f64)o.x);
    // The corners go round the panel because ss_point_in_quad joins each to the next; a crossed
    // order would test a bow-tie shape.
    const f32 xs[4] = {xc - 84.0f, xc + 84.0f, xc + 84.0f, xc - 84.0f}, zs[4] = {zb, zb, zt, zt};
    ss_point2_t quad[4];
    for (i32 i = 0; i < 4; ++i) {
      const mcam_projection_t q = mcam_project(c, xs[i], yp, zs[i], 0.0f);
      quad[i] = ss_point2_t{q.sx, q.sy};
    }
    if (ss_point_in_quad(p, quad)) return true;
  }
  return false;
}

// ---- random numbers and time -----------------------------------------------------------------

f32 ss_lcg_random01(u32* state) {
  *state = *state * 1664525u + 1013904223u;
  return (f32)*state * 0x1p-32f;
}

f32 ss_random_signed(f32 range, f32 base) {
  // The sign is drawn separately, so a base above 0 leaves a gap around zero: range 10 and base 5
  // give sizes from 5 to 15 on either side.
  const f32 v = game_randf() * range + base;
  return game_rand() % 2 != 0 ? v : -v;
}

f32 ss_random_quarter_turn() { return (f32)((f64)(game_rand() % 4) * 1.57); }

void ss_scaler_time_min_sec(i32 time, i32* minutes, i32* seconds) {
  (void)time;
  // The counter runs in sixtieths of a second and the part second is dropped: 3725 gives 62
  // seconds, shown as 1 and 2.
  const i32 s = ss_scaler_time / 60;
  *minutes = s / 60;
  *seconds = s - 60 * *minutes;
}

bool ss_any_player_pressed() {
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    if (s_players[i].pressed[PLAYER_ACTION_X] || s_players[i].pressed[PLAYER_ACTION_A]) return true;
  }
  return false;
}

// ---- ropes -------------------------------------------------------------------------------------

void ss_rope_integrate(ss_rope_point_t* ropes, i32 count, i32 rope) {
  ss_rope_point_t* r = ropes + SS_ROPE_POINTS * rope;
  for (i32 i = 1; i < count; ++i) {
    ss_rope_point_t& p = r[i];
    // The speed is implied by the last two positions: z = 10 after 9 moves on to 11.788. Nothing
    // is damped here, and the loop starts at 1 so the anchor stays put.
    const f64 x = 2.0 * p.x - p.prev_x, y = 2.0 * p.y - p.prev_y, z = 2.0 * p.z - p.prev_z + 0.788;
    // The new value is built in full before it is assigned, so the prev fields receive the
    // position from before this step.
    p = ss_rope_point_t{x, y, z, p.x, p.y, p.z};
  }
}

void ss_rope_constrain(ss_rope_point_t* ropes, i32 count, f32 stiffness, i32 rope) {
  ss_rope_point_t* r = ropes + SS_ROPE_POINTS * rope;
  for (i32 j = 0; j + 1 < count; ++j) {
    ss_rope_point_t& a = r[j];
    ss_rope_point_t& b = r[j + 1];
    const f64 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const f64 length = sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0) continue;  // no direction to pull along
    // Half the excess at stiffness 0.5: a segment of 12 moves each end by 1 and becomes 10. One
    // shorter than 10 gives a negative k and is pushed apart.
    const f64 k = (f64)stiffness * ((length - 10.0) / length);
    // The first segment moves only its far end, so it closes just part of its error. Each later
    // segment also shifts the point it shares with the one before, which is why several passes are
    // needed.
    if (j != 0) {
      a.x += k * dx;
      a.y += k * dy;
      a.z += k * dz;
    }
    b.x -= k * dx;
    b.y -= k * dy;
    b.z -= k * dz;
  }
}
