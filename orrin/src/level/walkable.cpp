// The walkable area and the pits: the inside test, nearest wall, clamp and
// depth band of the floor polygon; the hole record, collider footprints and
// the hole queries.
#include "level/walkable.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "data/json.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "math/collision2d.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

walkable_area_t s_walkable_area;
world_holes_t s_world_holes;

namespace {

// The floor of a stage without a walkable area: open between these depths.
const f32 OPEN_FLOOR_NEAR = 150.0f, OPEN_FLOOR_FAR = 300.0f;
const f32 WALL_SPACING = 10.0f;

f32 cast_end_x() { return s_level.stage_width + 500.0f; }

// Crossings of the segment from p to the stage's far right with the edges,
// a crossing through an end point counted only when the segment lowered by
// 0.01 at its far end crosses too; stops at `limit` crossings.
i32 count_crossings(vec2 p, const walkable_edge_t* edges, i32 count, i32 limit) {
  const vec2 far = {cast_end_x(), p.y};
  const vec2 low = {far.x, p.y + 0.01f};
  i32 n = 0;
  for (i32 i = 0; i < count && n < limit; ++i) {
    const walkable_edge_t& e = edges[i];
    // Only an edge spanning the cast's depth and reaching right of p can be met.
    if ((p.y < e.z0 && p.y < e.z1) || (p.y > e.z0 && p.y > e.z1) || (e.x0 < p.x && e.x1 < p.x)) continue;
    const vec2 a = {e.x0, e.z0}, b = {e.x1, e.z1};
    vec2 hit;
    if (!math_segment_intersect(p, far, a, b, &hit)) continue;
    if (hit.y == e.z0 || hit.y == e.z1) {
      if (math_segment_intersect_test(p, low, a, b)) ++n;
    } else {
      ++n;
    }
  }
  return n;
}

void corners_to_edges(const collider_corner_t c[4], walkable_edge_t out[4]) {
  for (i32 i = 0; i < 4; ++i) {
    const collider_corner_t &a = c[i], &b = c[(i + 1) % 4];
    out[i] = {(f32)a.x, (f32)a.z, (f32)b.x, (f32)b.z};
  }
}

// The point of edge a-b nearest to p; a for an edge of no length, whose
// direction is undefined (the library's form divides by the length).
vec2 closest_on_edge(vec2 a, vec2 b, vec2 p) {
  const f32 dx = b.x - a.x, dz = b.y - a.y;
  if (!(dx * dx + dz * dz > 0.0f)) return a;
  const vec2 c = math_closest_point_on_segment(a, b, p);
  return isfinite(c.x) && isfinite(c.y) ? c : a;
}

vec2 floor_point(const actor_t* a) { return vec2{a->pos.x, a->pos.z}; }

bool inside_area(vec2 p) {
  return (count_crossings(p, s_walkable_area.edges, s_walkable_area.edge_count, WALKABLE_EDGE_CAPACITY) & 1) != 0;
}

}  // namespace

i32 walkable_area_set_points(const f32* xz, i32 count) {
  if (count < 0 || count > WALKABLE_EDGE_CAPACITY || (count > 0 && !xz)) return -1;
  walkable_area_t& w = s_walkable_area;
  for (i32 i = 0; i < count; ++i) {
    const i32 j = (i + 1) % count;
    w.edges[i] = {xz[2 * i], xz[2 * i + 1], xz[2 * j], xz[2 * j + 1]};
  }
  for (i32 i = count; i < WALKABLE_EDGE_CAPACITY; ++i) w.edges[i] = {};
  w.edge_count = count;
  return 0;
}

i32 walkable_area_load(json_ref_t root) {
  const json_ref_t list = json_ref_at_key(root, "world_collision");
  const i32 count = json_ref_size(list);  // 0 for a missing member or one that is no array or object
  if (count > WALKABLE_EDGE_CAPACITY) return -1;
  f32 xz[2 * WALKABLE_EDGE_CAPACITY];
  for (i32 i = 0; i < count; ++i) {
    const json_ref_t point = json_ref_at_index(list, i);
    xz[2 * i] = json_ref_as_float(json_ref_at_key(point, "x"), 0.0f);
    xz[2 * i + 1] = json_ref_as_float(json_ref_at_key(point, "y"), 0.0f);
  }
  walkable_area_set_points(xz, count);
  const json_ref_t top = json_ref_at_key(root, "world_collision_top_range");
  s_walkable_area.top_range_start = (f32)json_ref_as_int(json_ref_at_key(top, "start"), 0);
  s_walkable_area.top_range_end = (f32)json_ref_as_int(json_ref_at_key(top, "end"), 0);
  return 0;
}

bool actor_inside_walkable(const actor_t* a) {
  if (s_walkable_area.edge_count < 1) return true;  // an open floor
  return inside_area(floor_point(a));
}

vec2 walkable_nearest_edge(const actor_t* a, const walkable_area_t* area) {
  const vec2 p = floor_point(a);
  vec2 best = p;
  f32 best_d2 = FLT_MAX;
  for (i32 i = 0; i < area->edge_count; ++i) {
    const walkable_edge_t& e = area->edges[i];
    const vec2 c = closest_on_edge({e.x0, e.z0}, {e.x1, e.z1}, p);
    const f32 dx = c.x - p.x, dz = c.y - p.y, d2 = dx * dx + dz * dz;
    if (d2 < best_d2) best_d2 = d2, best = c;
  }
  const f32 dx = best.x - p.x, dz = best.y - p.y, d = sqrtf(dx * dx + dz * dz);
  if (!(d > 0.0f)) return best;
  return vec2{best.x + dx / d, best.y + dz / d};
}

i32 actor_clamp_to_walkable(actor_t* a, i32 top_only) {
  const walkable_area_t& w = s_walkable_area;
  if (w.edge_count < 1) return 0;
  if (!top_only && !inside_area(floor_point(a))) {
    const vec2 q = walkable_nearest_edge(a, &w);
    a->pos.x = q.x, a->pos.z = q.y;
  }
  // Every push is measured from the point after the pull-in, so a corner
  // pushes the actor out along both of its walls.
  const vec2 p = floor_point(a);
  i32 pushes = 0;
  for (i32 i = 0; i < w.edge_count; ++i) {
    if (top_only && !((f32)i >= w.top_range_start && (f32)i <= w.top_range_end)) continue;
    const walkable_edge_t& e = w.edges[i];
    // An edge whose box lies a wall spacing or more from p cannot push.
    if (p.x + WALL_SPACING <= fminf(e.x0, e.x1) || p.x - WALL_SPACING >= fmaxf(e.x0, e.x1) ||
        p.y + WALL_SPACING <= fminf(e.z0, e.z1) || p.y - WALL_SPACING >= fmaxf(e.z0, e.z1)) {
      continue;
    }
    const vec2 c = closest_on_edge({e.x0, e.z0}, {e.x1, e.z1}, p);
    const f32 vx = p.x - c.x, vz = p.y - c.y;
    const f32 dist = fmaxf(sqrtf(vx * vx + vz * vz), 1.0f);
    if (!(WALL_SPACING - dist > 0.0f)) continue;
    a->pos.x += vx / dist * (WALL_SPACING - dist);
    a->pos.z += vz / dist * (WALL_SPACING - dist);
    ++pushes;
  }
  return pushes;
}

void walkable_depth_range_at(f32 x, f32* lo, f32* hi) {
  f32 slot[2] = {0.0f, 0.0f};
  i32 taken = 0;
  const vec2 top = {x, -100.0f}, bottom = {x, 370.0f}, beside = {x + 0.001f, 370.0f};
  const walkable_area_t& w = s_walkable_area;
  for (i32 i = 0; i < w.edge_count && taken < 2; ++i) {
    const walkable_edge_t& e = w.edges[i];
    const vec2 a = {e.x0, e.z0}, b = {e.x1, e.z1};
    vec2 hit;
    if (!math_segment_intersect(top, bottom, a, b, &hit)) continue;
    if (e.x0 == x || e.x1 == x) {
      if (!math_segment_intersect(top, beside, a, b, &hit)) continue;
    }
    slot[taken++] = hit.y;
  }
  if (slot[0] > slot[1]) {
    const f32 t = slot[0];
    slot[0] = slot[1], slot[1] = t;
  }
  *lo = slot[0], *hi = slot[1];
}

void ground_height_at(f32 x, f32* lo, f32* hi) {
  if (s_walkable_area.edge_count < 1) {
    *lo = OPEN_FLOOR_NEAR, *hi = OPEN_FLOOR_FAR;
    return;
  }
  walkable_depth_range_at(x, lo, hi);
}

// ---- pits and collider footprints ----

collide_poly_t* collide_poly_from_corners(collide_poly_t* out, const collider_corner_t c[4]) {
  return collide_poly_from_quad(out, {(f32)c[0].x, (f32)c[0].z}, {(f32)c[1].x, (f32)c[1].z},
                                {(f32)c[2].x, (f32)c[2].z}, {(f32)c[3].x, (f32)c[3].z});
}

collider_corner_t* prop_collider_corners(collider_corner_t out[4], const prop_t* p) {
  i32 ox = 0, oy = 0;
  actor_anim_origin((i32)p->actor.anim, &ox, &oy);
  const vec3 pos = p->actor.pos;
  for (i32 i = 0; i < 4; ++i) {
    const prop_point_t& s = p->surface[i];
    out[i] = {prop_whole((f32)s.x + (pos.x - (f32)ox)), prop_whole((f32)s.height + pos.y),
              prop_whole((f32)s.z + (pos.z - (f32)oy))};
  }
  return out;
}

bool prop_is_carried(const prop_t* p) {
  const entity_handle_t h = entity_handle_of(&p->actor);
  // The carried handle is read before the slot's handle word: they lie on
  // different lines of the record, and most enemies carry something else.
  for (u32 i = 0; i < s_enemy_pool.used; ++i) {
    enemy_t* e = &s_enemy_pool.items[i];
    if (e->carried == h && s_enemy_pool.live(e)) return true;
  }
  return false;
}

void carried_props_gather(carried_props_t* out) {
  static_assert((u32)carried_props_t::CAPACITY == (u32)ENEMY_POOL_CAPACITY, "a handle for every enemy");
  out->count = 0;
  const u32 used = s_enemy_pool.used < ENEMY_POOL_CAPACITY ? s_enemy_pool.used : ENEMY_POOL_CAPACITY;
  for (u32 i = 0; i < used; ++i) {
    enemy_t* e = &s_enemy_pool.items[i];
    if (e->carried != 0 && s_enemy_pool.live(e)) out->handles[out->count++] = e->carried;
  }
}

bool carried_props_hold(const carried_props_t* c, const prop_t* p) {
  const entity_handle_t h = entity_handle_of(&p->actor);
  if (h == 0) return prop_is_carried(p);
  for (u32 i = 0; i < c->count; ++i) {
    if (c->handles[i] == h) return true;
  }
  return false;
}

bool actor_over_prop_collider(const actor_t* a, const prop_t* p) {
  collider_corner_t c[4];
  prop_collider_corners(c, p);
  if ((f32)c[0].height > a->pos.y) return false;
  walkable_edge_t edges[4];
  corners_to_edges(c, edges);
  return (count_crossings(floor_point(a), edges, 4, 2) & 1) != 0;
}

namespace {

// A collider prop near the actor that holds it up over a pit.
bool held_up_by_prop(const actor_t* a) {
  bool held = false;
  s_prop_pool.walk([&](prop_t* p) {
    if (held || &p->actor == a || !p->has_collider || !(fabsf(p->actor.pos.x - a->pos.x) < 960.0f)) return;
    // The enemies' walk comes last: few props lie under the actor.
    held = actor_over_prop_collider(a, p) && !prop_is_carried(p);
  });
  return held;
}

// The x where the line through a and b meets the depth z (a's x for a level line).
f32 side_at(const collider_corner_t& a, const collider_corner_t& b, f32 z) {
  const vec2 hit = math_line_intersection({(f32)a.x, (f32)a.z}, {(f32)b.x, (f32)b.z}, {0.0f, z}, {1.0f, z});
  return isfinite(hit.x) ? hit.x : (f32)a.x;
}

// The hole's polygon, kept for its slot while its corners stay: holes stand
// still while every actor asks about them each tick.
struct hole_poly_t {
  world_hole_t corners;
  collide_poly_t poly;
  u8 valid;
};
hole_poly_t s_hole_polys[WORLD_HOLE_CAPACITY];

const collide_poly_t& hole_poly(i32 slot, const world_hole_t& h) {
  hole_poly_t& kept = s_hole_polys[slot];
  if (!kept.valid || memcmp(&kept.corners, &h, sizeof h) != 0) {
    collide_poly_from_corners(&kept.poly, h.p);
    kept.corners = h;
    kept.valid = 1;
  }
  return kept.poly;
}

}  // namespace

bool actor_check_holes(actor_t* a, i32 mode, i32 any_height) {
  const world_holes_t& w = s_world_holes;
  if (!w.enabled || w.count < 1) return false;
  // Whole pixels, added up as floats: a state or a level may put the actor anywhere.
  const f32 width = (f32)prop_whole(a->width), depth = (f32)prop_whole(a->depth_radius);
  const f32 left = (f32)prop_whole(a->pos.x - width / 2.0f), top = (f32)prop_whole(a->pos.z - depth);
  const f32 box_w = mode == 1 ? 2.0f * width : width, box_d = mode == 1 ? 2.0f * depth : depth;
  const i32 count = w.count < WORLD_HOLE_CAPACITY ? w.count : WORLD_HOLE_CAPACITY;
  const world_hole_t* found = nullptr;
  collide_poly_t poly;
  for (i32 i = 0; i < count && !found; ++i) {
    const world_hole_t& h = w.holes[i];
    if (!((f32)h.p[0].height > a->pos.y) && !any_height) continue;
    poly = hole_poly(i, h);
    if (poly.count < 3) continue;
    const f32 x0 = left, z0 = top, x1 = left + box_w, z1 = top + box_d;
    if (box_overlaps_poly_bounds(x0, z0, x1, z1, &poly) && collide_aabb_poly(x0, z0, x1, z1, &poly)) found = &h;
  }
  if (!found) return false;

  if (mode == 1) {
    const f32 probe = actor_probe_props_right(a);
    const f32 left_side = side_at(found->p[0], found->p[3], top);
    const f32 right_side = side_at(found->p[1], found->p[2], top);
    f32 x = right_side + box_w;
    if (probe > -1.0f) x = fminf(x, probe);
    if (x > floorf(s_camera.pos.x) + s_camera.actor_bounds.x) x = left_side - box_w;
    a->pos.x = x;
    return true;
  }
  if (mode == 2) {
    const f32 far = cast_end_x();
    f32 distance = 0.0f;
    vec2 normal;
    const f32 left_wall =
        collide_ray_poly({-500.0f, a->pos.z}, {far, a->pos.z}, &poly, &distance, &normal) ? -500.0f + distance : -FLT_MAX;
    const f32 right_wall =
        collide_ray_poly({far, a->pos.z}, {-500.0f, a->pos.z}, &poly, &distance, &normal) ? far - distance : FLT_MAX;
    a->pos.x = fmaxf(a->pos.x, left_wall + 10.0f);
    a->pos.x = fminf(a->pos.x, right_wall - 10.0f);
    if (a->kind == ENTITY_HERO && a->pos.y < 0.0f) {
      hero_t* h = (hero_t*)a;
      if (h->state == HERO_STATE_DIVE_ATTACK) hero_set_state(h, HERO_STATE_FALL, true);
    }
    return true;
  }
  return !held_up_by_prop(a);
}

bool box_overlaps_poly_bounds(f32 x0, f32 z0, f32 x1, f32 z1, const collide_poly_t* poly) {
  if (poly->count < 1) return false;
  f32 lx = poly->verts[0].x, hx = lx, lz = poly->verts[0].y, hz = lz;
  for (i32 i = 1; i < poly->count; ++i) {
    lx = fminf(lx, poly->verts[i].x), hx = fmaxf(hx, poly->verts[i].x);
    lz = fminf(lz, poly->verts[i].y), hz = fmaxf(hz, poly->verts[i].y);
  }
  return x0 <= hx && x1 >= lx && z0 <= hz && z1 >= lz;
}

bool collide_poly_bounds_overlap(const collide_poly_t* a, const collide_poly_t* b) {
  if (a->count < 1) return false;
  f32 lx = a->verts[0].x, hx = lx, lz = a->verts[0].y, hz = lz;
  for (i32 i = 1; i < a->count; ++i) {
    lx = fminf(lx, a->verts[i].x), hx = fmaxf(hx, a->verts[i].x);
    lz = fminf(lz, a->verts[i].y), hz = fmaxf(hz, a->verts[i].y);
  }
  return box_overlaps_poly_bounds(lx, lz, hx, hz, b);
}

// ---- the saved state ----

STATE_RUN_BYTES(walkable_area_t, top_range_start, edge_count, 12);
STATE_RUN_BYTES(world_holes_t, holes, count, WORLD_HOLE_CAPACITY * 48 + 4);

// The walkable area (its 100 edges, the back wall's range, the edge count),
// then the holes behind their record count (16), their count and the
// switch. A count beyond its record refuses the stream.
void level_world_serialize(state_stream_t* s) {
  walkable_area_t w = s_walkable_area;
  state_sync(s, w.edges, (i32)sizeof w.edges);
  STATE_SYNC_RUN(s, &w, walkable_area_t, top_range_start, edge_count);
  state_check(s, w.edge_count >= 0 && w.edge_count <= WALKABLE_EDGE_CAPACITY);
  state_sync_count(s, WORLD_HOLE_CAPACITY);
  world_holes_t h = s_world_holes;
  STATE_SYNC_RUN(s, &h, world_holes_t, holes, count);
  state_sync(s, &h.enabled, 1);
  state_check(s, h.count >= 0 && h.count <= WORLD_HOLE_CAPACITY);
  if (state_committing(s) && !s->overflow) {
    s_walkable_area = w;
    s_world_holes = h;
  }
}
