// Invisible volumes along the track that act on the vehicles: two speed boxes
// (200 adds its speed to every vehicle while one is inside, 199 draws the
// vehicles inside toward a target speed), side limits set at once (85) or
// eased across a stretch (363), the stop line (312), and the fill (238) that
// lays a row of checkpoints over a stretch while keeping clear of pits and
// stompers. None of them draws or takes hits.
//
// The per-player values the boost box raises are the engine revs the
// motorbikes' sound follows (ss_bike_rev). data5 and data6 are fmisc2 and
// fmisc3.
#include <math.h>

#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  TYPE_PIT = 55,
  TYPE_STOMPER = 82,
  TYPE_SCRIMMAGE = 84,
  VEHICLE_PLAYERS = 6,
  // A stretch or spacing from a script or a stream that no track has still ends the fill.
  MAX_FILL_STEPS = 1 << 16,
};

const mcam_t& level_camera() { return s_mcam[ss_active_cam_index == 1 ? 1 : 0]; }

bool any_active_within(f32 lo, f32 hi) {
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && lo <= t.y && t.y <= hi) return true;
  }
  return false;
}

// A stretch of track where the fill lays nothing.
struct gap_t {
  f64 lo, hi;
};

}  // namespace

bool mobj_boost_box(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1 && any_active_within(m.y - m.vy, m.y)) m.state = 2;
  if (m.state != 2) return true;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    s_trovak[k].vy += m.r;
    ss_bike_rev[k] += 0.2f;
  }
  if (!any_active_within(m.y - m.vy, m.y)) m.state = 1;
  return true;
}

bool mobj_trovak_boost_box(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!(m.y > level_camera().y - ss_draw_distance)) return true;
  bool behind_far_end = false;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    if (m.vy <= t.y) behind_far_end = true;
    if (!(m.vy <= t.y && t.y <= m.y)) continue;
    const f32 target = fabsf(m.r);
    if (m.r > 0 && t.vy > -target) t.vy += (-target - t.vy) / 32;
    if (m.r < 0 && t.vy < target) t.vy += (target - t.vy) / 32;
  }
  if (!behind_far_end) mobj_clear(slot);
  return true;
}

bool mobj_xlimit_volume(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (m.vy <= cam_y && cam_y <= m.y && !(trovak_leader_pos().y < m.vy)) {
    ss_xlimit_min = m.x;
    ss_xlimit_max = m.vx;
  }
  return true;
}

bool mobj_xlimit_volume_smooth(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = m.y - m.vy;
  }
  // The open stretch between the ends: empty when they are equal, so such a
  // volume never engages.
  const f32 leader = trovak_leader_pos().y;
  const bool inside = m.vy < leader && leader < m.y;
  if (m.state == 2 && inside) {
    m.state = 3;
    m.fmisc3 = ss_xlimit_min;
    m.tr = ss_xlimit_max;
    m.r = m.x - ss_xlimit_min;
    m.vr = m.vx - ss_xlimit_max;
  }
  // A length a damaged record brings at 0 or below eases nothing.
  if (m.state == 3 && inside && m.fmisc2 > 0) {
    const f32 f = 1 - (leader - m.vy) / m.fmisc2;
    ss_xlimit_min = m.fmisc3 + m.r * f;
    ss_xlimit_max = m.tr + m.vr * f;
  }
  return true;
}

bool mobj_trovak_y_bounds(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  ss_y_stop = s_mobj[slot].y;
  mobj_clear(slot);
  return true;
}

bool mobj_auto_scrimmage(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    return true;
  }
  // A spacing below 1 would never carry the walk past a whole number.
  const f64 step = fabs((f64)m.r);
  if (!(step >= 1)) {
    mobj_clear(slot);
    return true;
  }

  static gap_t gaps[MOBJ_CAPACITY];
  i32 count = 0;
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& o = s_mobj[i];
    if (o.state <= 0) continue;
    if (o.type == TYPE_PIT) gaps[count++] = gap_t{(f64)o.y - (f64)o.vz - 820.0, (f64)o.y + 1200.0};
    if (o.type == TYPE_STOMPER) gaps[count++] = gap_t{(f64)o.y - 820.0, (f64)o.y + 1200.0};
  }

  f64 a = fmax((f64)m.y, (f64)m.vy);
  const f64 b = fmin((f64)m.y, (f64)m.vy);
  for (i32 n = 0; n < MAX_FILL_STEPS; ++n) {
    const f64 k = trunc(a);
    if (!(b < k)) break;
    bool blocked = false;
    for (i32 g = 0; g < count && !blocked; ++g) blocked = gaps[g].lo <= k && k <= gaps[g].hi;
    if (!blocked && mobj_spawn(TYPE_SCRIMMAGE, 0, m.x, (f32)k, m.z, 0, 0, 0, 0) < 0) break;
    // Where a float no longer tells k from k - step, the walk cannot go on.
    if (!(k - step < k)) break;
    a = k - step;
  }
  mobj_clear(slot);
  return true;
}
