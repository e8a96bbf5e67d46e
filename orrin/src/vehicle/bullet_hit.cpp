// The hit test of an object's box against the projectile pool.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/bullets_index.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_math.h"

namespace {

// One call's box, with the screen quads of its near and far faces projected
// the first time a beam needs them, and before that the bounds of their
// screen y, which settle most misses without the projection.
struct hit_box_t {
  i32 type, part, camera;
  f32 x, y, z, hx, hy, hz;
  bool projected;
  ss_point2_t near_quad[4], far_quad[4];
  i8 bounded;  // 0 not yet, 1 bounds below, -1 none hold
  f32 near_lo, near_hi, far_lo, far_hi;
};

bool within(f32 a, f32 b, f32 half) { return fabs((f64)a - (f64)b) < (f64)half; }

// The corners of a face, in the order of its quad.
void face_corners(const hit_box_t& box, f32 xs[4], f32 zs[4]) {
  xs[0] = xs[3] = box.x - box.hx;
  xs[1] = xs[2] = box.x + box.hx;
  zs[0] = zs[1] = box.z - box.hz;
  zs[2] = zs[3] = box.z + box.hz;
}

// Whether screen height sy lies outside both faces' quads for certain: a
// point below every corner or at or above every corner crosses no edge.
bool surely_outside_faces(hit_box_t& box, f32 sy) {
  if (box.bounded == 0) {
    f32 xs[4], zs[4];
    face_corners(box, xs, zs);
    const bool near = mcam_screen_y_range(box.camera, xs, box.y + box.hy, zs, &box.near_lo, &box.near_hi);
    const bool far = near && mcam_screen_y_range(box.camera, xs, box.y - box.hy, zs, &box.far_lo, &box.far_hi);
    box.bounded = far ? 1 : -1;
  }
  return box.bounded == 1 && (sy < box.near_lo || sy > box.near_hi) && (sy < box.far_lo || sy > box.far_hi);
}

void project_faces(hit_box_t& box) {
  if (box.projected) return;
  f32 xs[4], zs[4];
  face_corners(box, xs, zs);
  for (i32 k = 0; k < 4; ++k) {
    const mcam_projection_t n = mcam_project(box.camera, xs[k], box.y + box.hy, zs[k], 0);
    const mcam_projection_t f = mcam_project(box.camera, xs[k], box.y - box.hy, zs[k], 0);
    box.near_quad[k] = ss_point2_t{n.sx, n.sy};
    box.far_quad[k] = ss_point2_t{f.sx, f.sy};
  }
  box.projected = true;
}

void report(const bullet_t& b, f32 x, f32 y, f32 z) {
  ss_hit_state = b.state;
  ss_hit_x = x, ss_hit_y = y, ss_hit_z = z;
  ss_hit_vx = b.vx, ss_hit_vy = b.vy, ss_hit_vz = b.vz;
  ss_hit_damage = fx_trunc(b.param);
  ss_hit_owner = b.owner;
  ss_hit_target = b.target;
}

// A missile's explosion and the ring of fire it leaves at the hit point.
void missile_blast(f32 px, f32 py, f32 pz) {
  const i32 r1 = game_rand();
  const i32 r2 = game_rand();
  const i32 r3 = game_rand();
  bullet_fire(BULLET_EXPLOSION_LARGE, (f32)(r3 & 3) * 1.57f, px - 20 + (f32)r2 / 32767.0f * 40, py + 12,
              pz - 20 + (f32)r1 / 32767.0f * 40, 0, 0, 0, 0.25f, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 1, px, py, pz, 16.0f, 0.98f, 2.1f, 0);
}

bool consume(i32 slot) {
  const i32 owner = s_bullets[slot].owner;
  ss_bullet_hits += 1;
  ss_hit_flag = 23;
  bullet_clear(slot);
  if (owner >= 0 && owner < TROVAK_SLOTS) player_count_hit_landed(owner);
  return true;
}

// The beam's pick and hit; true on a hit.
bool beam_test(hit_box_t& box, i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (!(b.target > 0.6f)) return false;
  const ss_point2_t c = ss_crosshair_pos[b.owner];
  const bool picked = b.beam_slot == ss_current_mobj && b.beam_part == box.part;
  if (!picked && !box.projected && !s_bullets_index.plain && surely_outside_faces(box, c.y)) return false;
  project_faces(box);
  if (picked) {
    const ss_point2_t* f = box.near_quad;
    const f32 wide = f[1].x - f[0].x, high = f[2].y - f[1].y;
    const f32 hit_x = wide != 0 ? (box.x - box.hx) + 2 * box.hx * (c.x - f[0].x) / wide : box.x;
    const f32 hit_z = high != 0 ? (box.z - box.hz) + 2 * box.hz * (c.y - f[1].y) / high : box.z;
    const i32 owner = b.owner;
    report(b, hit_x, box.y + 10, hit_z);
    ss_hit_flag = 0;
    bullet_clear(slot);
    player_count_hit_landed(owner);
    return true;
  }
  if (ss_point_in_quad(c, box.near_quad) || ss_point_in_quad(c, box.far_quad)) {
    const f32 near_y = box.y + box.hy;
    if (near_y > (f32)b.beam_depth || b.beam_slot < 0) {
      b.beam_slot = ss_current_mobj;
      b.beam_part = box.part;
      b.beam_depth = fx_trunc(near_y);
    }
  }
  return false;
}

bool record_test(hit_box_t& box, i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (b.state <= 0) return false;
  if (b.type == BULLET_BEAM && box.type == 0 && ss_player_type == 1 && within(box.y, b.y, 3000) &&
      s_trovak[b.owner].y + 100 > box.y + box.hy) {
    return beam_test(box, slot);
  }
  if (b.type == BULLET_FREE_MISSILE) {
    const ss_point3_t p0 = {b.x, b.y, b.z}, c = {b.x + b.vz, b.y + 150, b.z - 700};
    const ss_point3_t e = bullet_free_missile_end(b.owner);
    ss_point3_t p;
    ss_bezier2(&p, &p0, &c, &e, b.vx);
    if (!(within(box.z, p.z, box.hz + 30) && within(box.x, p.x, box.hx + 30) && within(box.y, p.y, box.hy + 60))) {
      return false;
    }
    report(b, p.x, p.y, p.z);
    missile_blast(p.x, p.y, p.z);
    return consume(slot);
  }
  if (b.type != box.type) return false;
  ss_point3_t p = {b.x, b.y, b.z};
  if (box.type == BULLET_LOCK_MISSILE) {
    const i32 target = bullet_target_slot(b.target);
    if (target >= 0) {
      const mobj_t& m = s_mobj[target];
      const ss_point3_t a = mobj_aim_offset(m.type, target);
      const ss_point3_t p0 = {b.x, b.y, b.z}, c = {b.x, b.y + 150, b.z - 700};
      const ss_point3_t e = {m.x + a.x, m.y + a.y, m.z + a.z};
      ss_bezier2(&p, &p0, &c, &e, b.vx);
    }
    if (b.vx < 0.85f) p = ss_point3_t{0, 0, 10000};
  }
  if (!(within(box.z, p.z, box.hz) && within(box.x, p.x, box.hx) && within(box.y, p.y, box.hy))) return false;
  report(b, p.x, p.y, p.z);
  ss_rock_barrier_state = b.age;
  if (b.type == BULLET_LOCK_MISSILE) missile_blast(p.x, p.y, p.z);
  return consume(slot);
}

// The first index from `from` up to `to` whose slot is not below `slot`.
i32 lower_bound(const i16* list, i32 from, i32 to, i32 slot) {
  while (from < to) {
    const i32 mid = (from + to) / 2;
    if (list[mid] < slot) {
      from = mid + 1;
    } else {
      to = mid;
    }
  }
  return from;
}

// The first entry from `from` on of a list of slots whose record lies inside
// the box (the compares of the plain test, in double); `limit` when none does.
// Most records miss along the track: four at a time are first sifted there in
// single precision, whose rounded difference is within the half size whenever
// the double one is below it, so the sieve drops no record the test takes.
i32 first_inside(const i16* list, i32 from, i32 limit, f32 y, f32 hy, f64 bx, f64 bz, f64 bhx, f64 bhz) {
  const f64 by = y, bhy = hy;
  i32 j = from;
  for (;;) {
    for (; j + 4 <= limit; j += 4) {
      const f32 y0 = s_bullets[list[j]].y, y1 = s_bullets[list[j + 1]].y;
      const f32 y2 = s_bullets[list[j + 2]].y, y3 = s_bullets[list[j + 3]].y;
      if ((fabsf(y - y0) <= hy) | (fabsf(y - y1) <= hy) | (fabsf(y - y2) <= hy) | (fabsf(y - y3) <= hy)) break;
    }
    const i32 end = j + 4 <= limit ? j + 4 : limit;
    for (; j < end; ++j) {
      const bullet_t& b = s_bullets[list[j]];
      if (!(fabs(by - (f64)b.y) < bhy)) continue;
      if ((fabs(bz - (f64)b.z) < bhz) & (fabs(bx - (f64)b.x) < bhx)) return j;
    }
    if (j >= limit) return limit;
  }
}

}  // namespace

bool mobj_hit_by_bullets(i32 type, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz, i32 part) {
  hit_box_t box = {type, part, mcam_active_index(), x, y, z, hx, hy, hz, false, {}, {}, 0, 0, 0, 0, 0};
  const mcam_t& cam = s_mcam[box.camera];

  if (type == 0 && ss_ground_offset != 0 && within(y, cam.y - ss_ground_offset + 100, hy)) {
    ss_hit_state = 1;
    ss_hit_damage = 1;
    ss_hit_owner = 0;
    ss_hit_vx = ss_hit_vy = ss_hit_vz = 0;
    ss_hit_flag = 0;
    ss_hit_x = x + hx * 0.5f, ss_hit_y = y + 10, ss_hit_z = z;
    return true;
  }
  if (!(y + hy < cam.y && y - hy > cam.y - ss_draw_distance * 0.5f)) return false;

  const i32 end = ss_last_bullet + 100 < BULLET_CAPACITY ? ss_last_bullet + 100 : BULLET_CAPACITY;
  bullets_index_t& ix = s_bullets_index;
  if (ix.plain) {
    for (i32 i = 0; i < end; ++i) {
      if (record_test(box, i)) return true;
    }
    return false;
  }

  // The asked type's list in a tight loop, with the short lists of free
  // missiles and beams (which any query may meet) merged in slot order.
  bullets_index_ensure();
  const bool in_range = type >= 0 && type < BULLET_TYPE_COUNT;
  const i16* main = in_range ? ix.slots[type] : nullptr;
  const i32 main_count = in_range ? ix.count[type] : 0;
  i32 side_kind[2], sides = 0;
  if (type != BULLET_FREE_MISSILE) side_kind[sides++] = BULLET_FREE_MISSILE;
  if (type == 0 && ss_player_type == 1) side_kind[sides++] = BULLET_BEAM;
  i32 side_at[2] = {0, 0};
  auto next_side = [&](i32* which) {
    i32 slot = end;
    for (i32 k = 0; k < sides; ++k) {
      if (side_at[k] < ix.count[side_kind[k]] && ix.slots[side_kind[k]][side_at[k]] < slot) {
        slot = ix.slots[side_kind[k]][side_at[k]];
        *which = k;
      }
    }
    return slot;
  };
  // The side list's record at the head of list k, then the head moves on.
  auto side_test = [&](i32 k, i32 slot) {
    ++side_at[k];
    return s_bullets[slot].type == side_kind[k] && record_test(box, slot);
  };
  const i32 limit = lower_bound(main, 0, main_count, end);
  const bool plain_box = type != BULLET_LOCK_MISSILE && type != BULLET_FREE_MISSILE;
  const f64 bx = x, bz = z, bhx = hx, bhz = hz;
  i32 side = 0;
  i32 side_slot = next_side(&side);
  i32 j = 0;
  for (;;) {
    // The asked type's records before the next side record.
    const i32 stop = side_slot < end ? lower_bound(main, j, limit, side_slot) : limit;
    for (; j < stop; ++j) {
      if (plain_box) {
        j = first_inside(main, j, stop, y, hy, bx, bz, bhx, bhz);
        if (j >= stop) break;
      }
      const bullet_t& b = s_bullets[main[j]];
      if (b.state > 0 && b.type == type && record_test(box, main[j])) return true;
    }
    if (side_slot >= end) return false;
    if (side_test(side, side_slot)) return true;
    side_slot = next_side(&side);
  }
}
