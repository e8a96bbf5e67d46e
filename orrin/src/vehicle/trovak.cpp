// Queries over the vehicle records 0..5.
#include "vehicle/trovak.h"

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "state/game_state.h"

namespace {

bool slot_valid(i32 slot) { return slot >= 0 && slot < TROVAK_SLOTS; }

// The active camera's y. Some searches below start from camera 0 instead, so the two are not
// interchangeable.
f32 cam_y() { return s_mcam[mcam_active_index()].y; }

bool slot_in_play(i32 slot) { return s_players[slot].joined && !s_players[slot].out; }

}  // namespace

// Clamps the slot instead of rejecting it: -1 answers for slot 0 and 9 for slot 5.
bool ss_player_is_out(i32 slot) {
  const i32 c = slot < 0 ? 0 : slot > 5 ? 5 : slot;
  return s_players[c].out;
}

// Two players turn 10 into 50, and six leave it unchanged. The product is unsigned so that an
// overflow wraps instead of being undefined.
i32 ss_scale_by_missing_players(i32 value) { return (i32)((u32)(7 - (i32)players_get_count()) * (u32)value); }

// With fewer than two players in play there is nothing to rotate through: the one in play is
// returned, or the given slot when there is none. Otherwise the walk starts after the slot and
// tests the slot itself last.
i32 ss_next_active_player(i32 slot) {
  i32 n = 0, highest = -1;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (slot_in_play(i)) ++n, highest = i;
  }
  if (n < 2) return highest >= 0 ? highest : slot;
  for (i32 step = 1; step <= TROVAK_SLOTS; ++step) {
    // The second modulo keeps a negative slot in range: slot -3 at step 1 gives -2, then 4.
    const i32 c = ((slot + step) % TROVAK_SLOTS + TROVAK_SLOTS) % TROVAK_SLOTS;
    if (s_players[c].joined || c == ss_pilot_slot) return c;
  }
  return slot;
}

// z above 0 means below the ground or parked, so an airborne vehicle, with negative z, still
// counts.
bool trovak_in_play(i32 i) {
  if (!slot_valid(i)) return false;
  const trovak_t& t = s_trovak[i];
  return t.active && !(t.z > 0) && t.y <= cam_y() - 50;
}

bool trovak_ahead_of_camera(i32 i) {
  if (!slot_valid(i)) return false;
  const trovak_t& t = s_trovak[i];
  return t.y <= cam_y() - 150 && !(t.z > 0);
}

// An invalid slot answers true, so a caller that skips untouchable vehicles skips it too.
bool trovak_is_untouchable(i32 i) {
  if (!slot_valid(i)) return true;
  const trovak_t& t = s_trovak[i];
  return t.z > 0 || t.respawn != 0 || ss_no_hit != 0 || t.y >= cam_y() - 50;
}

i32 trovak_random_in_x_range(f32 xmin, f32 xmax) {
  i32 candidates[TROVAK_SLOTS];
  i32 n = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (t.active && xmin <= t.x && t.x <= xmax && t.z <= 0) candidates[n++] = i;
  }
  // The random step is taken only when there is a candidate, so an empty range leaves the random
  // sequence where it was.
  if (n == 0) return -1;
  return candidates[game_rand() % n];
}

trovak_t trovak_copy_random_in_x_range(f32 xmin, f32 xmax) {
  const i32 i = trovak_random_in_x_range(xmin, xmax);
  return i >= 0 ? s_trovak[i] : trovak_t{};
}

// False when at least one vehicle is active and each active one has positive vz or the crystal run
// flag is set. With no active vehicle the answer is true.
bool trovak_not_all_respawning() {
  i32 n = 0, m = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (!t.active) continue;
    ++n;
    if (ss_flag_crystal_run || t.vz > 0) ++m;
  }
  return !(n == m && m > 0);
}

void ss_add_score(i32 slot, i32 points) {
  if (!slot_valid(slot)) return;
  player_add_points(slot, (u32)points);
}

i32 trovak_count_active() {
  i32 n = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) n += s_trovak[i].active != 0;
  return n;
}

i32 ss_count_players_out() {
  i32 n = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) n += s_players[i].out != 0;
  return n;
}

f32 trovak_average_x() {
  f32 sum = 0;
  i32 n = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (s_trovak[i].active) sum += s_trovak[i].x, ++n;
  }
  return n ? sum / (f32)n : 0.0f;
}

ss_point3_t trovak_front_pos() {
  ss_point3_t out = {0, 0, 0};
  f32 bound = s_mcam[0].y + 5000;
  bool any_in_play = false;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    any_in_play = any_in_play || slot_in_play(i);
    // Strict comparison gives a tie to the lower slot. A vehicle 5000 or more behind camera 0 does
    // not count.
    if (t.active && t.y < bound) out = {t.x, t.y, t.z}, bound = t.y;
  }
  // With no player in play this replaces whatever y the search found by a point 100 ahead of the
  // active camera.
  if (!any_in_play) out.y = cam_y() - 100;
  return out;
}

ss_point3_t trovak_rear_pos() {
  ss_point3_t out = {0, 0, 0};
  f32 bound = s_mcam[0].y - 5000;
  const f32 cy = cam_y();
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    bool counts = t.active;
    if (ss_player_type == SS_PLAYER_VOLTRIKE) {
      counts = counts && ss_trovak_flash[i] <= 0 && cy > t.fmisc1 + t.y + t.y_offset;
    }
    if (counts && t.y > bound) out = {t.x, t.y, t.z}, bound = t.y;
  }
  return out;
}

namespace {
// Ranks by y + vy, where the vehicle is about to be, and reports that y. The output is written
// only on a find, so callers must initialise it.
i32 leader_search(f32 bound, ss_point3_t* out) {
  i32 index = -1;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    const f32 y = t.y + t.vy;
    if (t.active && y < bound) *out = {t.x, y, t.z}, bound = y, index = i;
  }
  return index;
}
}  // namespace

ss_point3_t trovak_leader_pos() {
  ss_point3_t out = {0, 0, 0};
  leader_search(cam_y() + 5000, &out);
  return out;
}

i32 trovak_leader_index() {
  ss_point3_t out = {0, 0, 0};
  return leader_search(s_mcam[0].y + 5000, &out);
}

i32 trovak_total_missile_ammo() {
  f32 total = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    // Truncates after each addition, not just at the end: 1.5 and 1.5 give 1, then 2.
    if (s_trovak[i].active && s_trovak[i].weapon == 2) total = (f32)fx_trunc(total + ss_trovak_ammo[i]);
  }
  return fx_trunc(total);
}

f32 trovak_adjust_target_y(trovak_t record, f32 value) { return record.type == 3 ? value - 150 : value; }

void trovak_extent_points(trovak_extent_points_t* p, bool rows) {
  const i32 c = ss_active_cam_index;
  p->active = mcam_active_index();
  const f32 cy = s_mcam[p->active].y;
  p->x[0] = 0;
  p->y[0] = trovak_leader_pos().y;
  p->z[0] = 0;
  i32 n = 1;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (!(t.z <= 0) || !t.active || ss_player_is_out(i) || !(cy > t.y)) continue;
    p->x[n] = t.x;
    p->y[n] = t.y;
    // The y_offset comes from the record TROVAK_SLOTS further on, so s_trovak must hold a second
    // set of records behind the vehicles.
    p->z[n] = t.z - 1 + s_trovak[i + TROVAK_SLOTS].y_offset;
    ++n;
  }
  p->count = n;
  if (!rows) return;
  for (i32 k = 0; k < n; ++k) p->row[k] = mcam_row(c, p->y[k], p->z[k]);
}

namespace {
// Point 0 takes its x from the camera at the time of the call, which lets a gathered set be reused
// while the camera moves sideways.
f32 point_x(const trovak_extent_points_t& p, i32 k) { return k == 0 ? s_mcam[ss_active_cam_index].x : p.x[k]; }
}  // namespace

void trovak_extents_of(const trovak_extent_points_t& p, f32* left, f32* right) {
  const i32 c = ss_active_cam_index;
  f32 l = mcam_project(c, point_x(p, 0), p.y[0], p.z[0], 0).sx, r = l;
  for (i32 k = 1; k < p.count; ++k) {
    const f32 sx = mcam_project(c, p.x[k], p.y[k], p.z[k], 0).sx;
    if (sx < l) l = sx;
    if (sx > r) r = sx;
  }
  *left = l;
  *right = r;
}

// Needs points gathered with rows. The left extent is a minimum, so both of its bounds are minima;
// the right one takes maxima. Points within [10, 20] and [15, 18] give a left extent in [10, 18]
// and a right one in [15, 20].
bool trovak_extents_bounds(const trovak_extent_points_t& p, double lo[2], double hi[2]) {
  const i32 c = ss_active_cam_index;
  double a, b;
  if (!mcam_row_sx_bounds(c, p.row[0], point_x(p, 0), &a, &b)) return false;
  lo[0] = lo[1] = a;
  hi[0] = hi[1] = b;
  for (i32 k = 1; k < p.count; ++k) {
    if (!mcam_row_sx_bounds(c, p.row[k], p.x[k], &a, &b)) return false;
    if (a < lo[0]) lo[0] = a;
    if (b < hi[0]) hi[0] = b;
    if (a > lo[1]) lo[1] = a;
    if (b > hi[1]) hi[1] = b;
  }
  return true;
}

void trovak_update_extents() {
  trovak_extent_points_t p;
  trovak_extent_points(&p, false);
  trovak_extents_of(p, &ss_trovak_extent_left, &ss_trovak_extent_right);
}
