// Prop colliders against actors: pushing actors out of solid props, standing
// on them, hazard props hurting what they touch, projectiles hitting a
// damageable prop once, and the probe for a collider to an actor's right.
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "actors/actor.h"
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/collision2d.h"
#include "players/players.h"
#include "props/props.h"

namespace {

const f32 PROP_RANGE = 960.0f;       // props this far from the camera's x or further are not met
const i32 STAND_STEP = 15;           // an actor this far below a top or less steps onto it
const u32 SPECIAL_KIND_RIDDEN_BALL = 4;
const i32 PROP_HOLE_GROUND = -270;  // the ground of a prop falling into a pit
const u32 HAZARD_DOWN_GRACE = 60;  // ticks a hero knocked down by a hazard ignores further hits

bool prop_airborne(const prop_t* p) { return p->actor.pos.y > (f32)p->actor.ground || p->actor.vel.y > 0.0f; }

f32 surface_height(const prop_t* p) { return (f32)p->surface[0].height; }

// The actor's vertical extent: its body's height, a collider prop's surface height.
f32 vertical_extent(const actor_t* a) {
  if (a->kind == ENTITY_PROP && ((const prop_t*)a)->has_collider) return surface_height((const prop_t*)a);
  return a->height;
}

bool immune(const actor_t* a) {
  if (a->kind == ENTITY_ENEMY) return !(((const enemy_t*)a)->health > 0.0f);
  if (a->kind == ENTITY_HERO) {
    i32 slot = ((const hero_t*)a)->slot;
    slot = slot < 0 ? 0 : slot > (i32)PLAYER_COUNT - 1 ? (i32)PLAYER_COUNT - 1 : slot;
    return !(s_players[slot].health > 0.0f);
  }
  return a->kind == ENTITY_PROP && !((const prop_t*)a)->takes_damage;
}

// P's own attack, stamped at the contact and handed to the actor.
void stamp_hazard(prop_t* p, actor_t* a, vec2 contact) {
  attack_info_t& at = p->actor.attack;
  at.source = entity_handle_of(&p->actor);
  at.contact = vec3{contact.x, p->actor.pos.y, contact.y};
  at.direction = p->actor.vel.x > 0.0f ? 1 : -1;
  at.invuln_ticks = a->kind == ENTITY_HERO ? HAZARD_DOWN_GRACE : 0;
  at.active = 1;
  at.hits_downed = 0;
  a->hit_in = at;
}

// A plain hit of 1 from `source` written into the prop's incoming record.
void hit_prop(prop_t* p, entity_handle_t source, vec3 vel) {
  attack_info_t hit = {};
  hit.source = source;
  hit.damage = 1.0f;
  hit.knockback = vec3{vel.x / 2.0f, 2.0f, vel.z};
  hit.active = 1;
  p->actor.hit_in = hit;
}

// Whether the attack's list holds the prop; a full list counts as holding it, so nothing is written past it.
bool listed(const attack_info_t& at, entity_handle_t h) {
  const u32 n = at.hit_count < ATTACK_HITS_CAPACITY ? at.hit_count : ATTACK_HITS_CAPACITY;
  if (at.hit_count >= ATTACK_HITS_CAPACITY) return true;
  for (u32 i = 0; i < n; ++i) {
    if (at.hits[i] == h) return true;
  }
  return false;
}

// One axis of a push out of a prop: under a pixel becomes a whole pixel, then the floor.
f32 push_axis(f32 v, f32 n, f32 depth) {
  if (n == 0.0f) return v;
  f32 m = -n * depth;
  if (m > 0.0f && m < 1.0f) m = 1.0f;
  if (m < 0.0f && m > -1.0f) m = -1.0f;
  return floorf(v + m);
}

// A collider prop's footprint in the world as the pair test last saw it: the
// corners' bounds (kept as the floats the test compares), kept while the
// prop's place and animation stay (a prop's collider quad changes only with
// them, or when the slot is made anew, which marks it), and the corners and
// their polygon once a pair has needed them. The test runs for every pair of
// a tick: what it reads of every prop is its place and the animation after
// it (one load), the place and animation the footprint was taken at (kept
// apart, sixteen bytes a slot) and the bounds; the rest, needed only for a
// prop the actor's box meets, lies apart. The place is kept as its bits (the
// test is for the same bytes). The bounds are kept apart too, one array each
// of lx, lz, -hx and -hz for all the slots, so that comparing them with (x1,
// z1, -x0, -z0) tells a box apart from four footprints at once. A slot whose
// footprint is not valid keeps bounds of minus infinity, which no box lies
// apart from: a slot the bounds call apart always has a valid footprint.
struct footprint_t {
  u32 generation;  // counts the times the slot's footprint was taken; 0 before the first
  u8 valid;
  u8 poly_valid;
};
struct footprint_shape_t {
  collider_corner_t corners[4];
  collide_poly_t poly;
};
footprint_t s_footprints[PROP_POOL_CAPACITY];
footprint_shape_t s_footprint_shapes[PROP_POOL_CAPACITY];
struct alignas(16) footprint_place_t {
  u32 bits[4];  // the place's x, y and z as bits, then the animation
};
footprint_place_t s_footprint_places[PROP_POOL_CAPACITY];
enum : u32 { FOOTPRINT_SLOTS = PROP_COLLIDER_SLOT_WORDS * 64 };  // whole words, for the screening's groups
alignas(16) f32 s_footprint_bounds[4][FOOTPRINT_SLOTS];

// Bounds no box lies apart from, for a slot whose footprint is not valid.
void footprint_bounds_open(u32 slot) {
  for (u32 k = 0; k < 4; ++k) s_footprint_bounds[k][slot] = -INFINITY;
}

// A box (x0, z0, x1, z1) as the lanes the bounds are compared with.
struct footprint_box_t {
  f32 lanes[4];  // x1, z1, -x0, -z0
};
footprint_box_t footprint_box(f32 x0, f32 z0, f32 x1, f32 z1) { return {{x1, z1, -x0, -z0}}; }

// Whether the box lies apart from the slot's bounds: a lane of the box below its bound.
bool footprint_apart(u32 slot, const footprint_box_t& box) {
  const f32(&b)[4][FOOTPRINT_SLOTS] = s_footprint_bounds;
  return (box.lanes[0] < b[0][slot]) | (box.lanes[1] < b[1][slot]) | (box.lanes[2] < b[2][slot]) |
         (box.lanes[3] < b[3][slot]);
}

// footprint_apart for the 64 slots of word `word`, a bit each.
u64 footprints_apart(u32 word, const footprint_box_t& box) {
  u64 apart = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128 x1 = _mm_set1_ps(box.lanes[0]), z1 = _mm_set1_ps(box.lanes[1]);
  const __m128 x0 = _mm_set1_ps(box.lanes[2]), z0 = _mm_set1_ps(box.lanes[3]);
  for (u32 k = 0; k < 64; k += 4) {
    const u32 at = word * 64 + k;
    const __m128 x = _mm_or_ps(_mm_cmplt_ps(x1, _mm_load_ps(&s_footprint_bounds[0][at])),
                               _mm_cmplt_ps(x0, _mm_load_ps(&s_footprint_bounds[2][at])));
    const __m128 z = _mm_or_ps(_mm_cmplt_ps(z1, _mm_load_ps(&s_footprint_bounds[1][at])),
                               _mm_cmplt_ps(z0, _mm_load_ps(&s_footprint_bounds[3][at])));
    apart |= (u64)_mm_movemask_ps(_mm_or_ps(x, z)) << k;
  }
#else
  for (u32 k = 0; k < 64; ++k) apart |= (u64)footprint_apart(word * 64 + k, box) << k;
#endif
  return apart;
}

u32 footprint_slot(const prop_t* p) { return (p->handle_word & 0xFFFF) % PROP_POOL_CAPACITY; }

const collide_poly_t& footprint_poly(const prop_t* p) {
  const u32 slot = footprint_slot(p);
  footprint_shape_t& shape = s_footprint_shapes[slot];
  if (!s_footprints[slot].poly_valid) {
    collide_poly_from_corners(&shape.poly, shape.corners);
    s_footprints[slot].poly_valid = 1;
  }
  return shape.poly;
}

// Whether the slot's footprint was taken at the prop's present place and
// animation, valid or not; without branches, as the walk asks it of most slots.
bool footprint_place_current(u32 slot, const prop_t* p) {
  static_assert(offsetof(actor_t, anim) == offsetof(actor_t, pos) + sizeof(vec3), "the animation follows the place");
  const footprint_place_t& kept = s_footprint_places[slot];
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i place = _mm_loadu_si128((const __m128i*)(const void*)&p->actor.pos);
  const __m128i bits = _mm_load_si128((const __m128i*)(const void*)kept.bits);
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(place, bits))) == 15;
#else
  u32 place[4];
  memcpy(place, &p->actor.pos, sizeof(vec3));
  place[3] = p->actor.anim;
  return (place[0] == kept.bits[0]) & (place[1] == kept.bits[1]) & (place[2] == kept.bits[2]) &
         (place[3] == kept.bits[3]);
#endif
}

const footprint_t& footprint_of(const prop_t* p) {
  const u32 slot = footprint_slot(p);
  footprint_t& f = s_footprints[slot];
  if (f.valid && footprint_place_current(slot, p)) return f;
  f.poly_valid = 0;
  const collider_corner_t* c = prop_collider_corners(s_footprint_shapes[slot].corners, p);
  i32 lx = c[0].x, hx = c[0].x, lz = c[0].z, hz = c[0].z;
  for (i32 k = 1; k < 4; ++k) {
    lx = c[k].x < lx ? c[k].x : lx, hx = c[k].x > hx ? c[k].x : hx;
    lz = c[k].z < lz ? c[k].z : lz, hz = c[k].z > hz ? c[k].z : hz;
  }
  s_footprint_bounds[0][slot] = (f32)lx, s_footprint_bounds[1][slot] = (f32)lz;
  s_footprint_bounds[2][slot] = -(f32)hx, s_footprint_bounds[3][slot] = -(f32)hz;
  memcpy(s_footprint_places[slot].bits, &p->actor.pos, sizeof(vec3));
  s_footprint_places[slot].bits[3] = p->actor.anim;
  f.generation = f.generation + 1 == 0 ? 1 : f.generation + 1;
  f.valid = 1;
  return f;
}

// The manifold of a pool prop's footprint against another's, kept while
// neither footprint is taken anew: a prop at rest among others meets the same
// neighbours with the same footprints tick after tick, and the manifold is a
// function of the two polygons alone. An entry names its two slots and the
// generations of their footprints; a pair that lands on an entry of another
// pair takes it over.
struct pair_manifold_t {
  u32 slots;  // the actor's slot << 16 | the met prop's slot, plus 1: 0 names no pair
  u32 own_generation, generation;
  collide_manifold_t m;
};
enum : u32 { PAIR_MANIFOLDS = 2048 };
pair_manifold_t s_pair_manifolds[PAIR_MANIFOLDS];

// The manifold of the polygons `own` (the footprint of slot `own_slot` in
// generation `own_generation`) and `poly` (slot `slot`'s present footprint),
// nothing when their bounds are apart.
void footprint_pair_manifold(const collide_poly_t& own, u32 own_slot, u32 own_generation, const collide_poly_t& poly,
                             u32 slot, collide_manifold_t* m) {
  pair_manifold_t& e = s_pair_manifolds[(own_slot * PROP_POOL_CAPACITY + slot) % PAIR_MANIFOLDS];
  const u32 key = (own_slot << 16 | slot) + 1;
  const u32 generation = s_footprints[slot].generation;
  if (e.slots == key && e.own_generation == own_generation && e.generation == generation) {
    *m = e.m;
    return;
  }
  *m = {};
  if (own.count >= 3 && collide_poly_bounds_overlap(&own, &poly)) collide_poly_poly_manifold(&own, &poly, m);
  e = {key, own_generation, generation, *m};
}

// The manifold of an actor's floor box against a prop's footprint, kept the
// same way: an actor at rest among props (a pickup on the ground, a hero
// standing) meets the same footprints with the same box tick after tick. An
// entry names the box's bounds by their bits, the met prop's slot and its
// footprint's generation.
struct box_manifold_t {
  u32 box[4];  // x0, z0, x1, z1 as bits
  u32 slot;    // the met prop's slot, plus 1: 0 names no pair
  u32 generation;
  collide_manifold_t m;
};
enum : u32 { BOX_MANIFOLDS = 1024 };
box_manifold_t s_box_manifolds[BOX_MANIFOLDS];

// The manifold of the box (x0, z0, x1, z1) and `poly`, slot `slot`'s present footprint.
void footprint_box_manifold(f32 x0, f32 z0, f32 x1, f32 z1, const collide_poly_t& poly, u32 slot,
                            collide_manifold_t* m) {
  const f32 bounds[4] = {x0, z0, x1, z1};
  u32 box[4];
  memcpy(box, bounds, sizeof box);
  u32 hash = (slot + 1) * 0x9E3779B1u;
  for (u32 k = 0; k < 4; ++k) hash = (hash ^ box[k]) * 0x85EBCA6Bu;
  box_manifold_t& e = s_box_manifolds[(hash >> 16) % BOX_MANIFOLDS];
  const u32 generation = s_footprints[slot].generation;
  if (e.slot == slot + 1 && e.generation == generation && memcmp(e.box, box, sizeof box) == 0) {
    *m = e.m;
    return;
  }
  *m = {};
  collide_aabb_poly_manifold(x0, z0, x1, z1, &poly, m);
  e = {{box[0], box[1], box[2], box[3]}, slot + 1, generation, *m};
}

// The live props of the slots that may hold a collider, in slot order, whose
// x lies within `range` of `cam_x` and whose footprint's bounds meet the box
// (x0, z0, x1, z1). A slot whose footprint is current and apart from the box,
// or out of range, is passed over before its record's handle word is read:
// most props are, and what is skipped is what the live props' tests refuse.
// The kept bounds of a word's 64 slots are compared with the box first: in a
// walk only the slot at hand has its footprint taken anew, so the answers for
// the later slots of the word stand.
template <typename F>
void walk_colliders_meeting(f32 x0, f32 z0, f32 x1, f32 z1, f32 cam_x, f32 range, F&& visit) {
  const u32 used = s_prop_pool.used < PROP_POOL_CAPACITY ? s_prop_pool.used : PROP_POOL_CAPACITY;
  const footprint_box_t box = footprint_box(x0, z0, x1, z1);
  prop_t* const items = s_prop_pool.items;
  for (u32 word = 0; word * 64 < used; ++word) {
    u64 bits = s_prop_collider_slots[word];
    if (used - word * 64 < 64) bits &= (1ull << (used - word * 64)) - 1;
    if (!bits) continue;
    const u64 apart = footprints_apart(word, box);
    for (; bits; bits &= bits - 1) {
      const u32 bit = (u32)__builtin_ctzll(bits), slot = word * 64 + bit;
      prop_t* p = &items[slot];
      if ((apart >> bit & 1) && footprint_place_current(slot, p)) continue;
      if (!(fabsf(p->actor.pos.x - cam_x) < range)) continue;
      if (!s_prop_pool.live(p)) continue;
      footprint_of(p);
      if (footprint_apart(footprint_slot(p), box)) continue;
      visit(p);
    }
  }
}

}  // namespace

u64 s_prop_collider_slots[PROP_COLLIDER_SLOT_WORDS];
static_assert(PROP_COLLIDER_SLOT_WORDS * 64 >= PROP_POOL_CAPACITY, "a bit for every slot");

void prop_collider_slot_mark(const prop_t* p) {
  const u32 slot = p->handle_word & 0xFFFF;
  if (slot >= PROP_POOL_CAPACITY) return;
  s_footprints[slot].valid = 0;
  footprint_bounds_open(slot);
  if (p->has_collider) s_prop_collider_slots[slot / 64] |= 1ull << (slot % 64);
}

void prop_collider_slots_clear() { memset(s_prop_collider_slots, 0, sizeof s_prop_collider_slots); }

namespace {

// actor_collide_props, asking whether a met prop is carried of `carriers`
// when given, else of what the enemies carry at the first prop that needs it.
i32 collide_props(actor_t* a, f32* ground, u32* surface_prop, f32* contact_top, u8* shadow_surface,
                  const carried_props_t* carriers) {
  i32 pushes = 0;
  const bool actor_is_prop = a->kind == ENTITY_PROP;
  const prop_t* self = actor_is_prop ? (const prop_t*)a : nullptr;
  const bool self_collider = self && self->has_collider;
  const bool solid = !(self && !self->has_body && !self->has_collider);
  // A prop of the pool takes its own polygon from its slot's footprint, as
  // the pairs that meet it do; the actor's later pushes leave this copy be.
  collide_poly_t own = {};
  u32 own_slot = 0, own_generation = 0;  // generation 0: the polygon is not a footprint's
  if (self_collider && &s_prop_pool.items[footprint_slot(self)] == self) {
    own_slot = footprint_slot(self);
    own_generation = footprint_of(self).generation;
    own = footprint_poly(self);
  } else if (self_collider) {
    collider_corner_t c[4];
    collide_poly_from_corners(&own, prop_collider_corners(c, self));
  }
  // The actor's box: its own footprint's bounds, or its body's floor box.
  struct {
    f32 x0, z0, x1, z1;
  } box = {};
  if (self_collider) {
    box = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (i32 k = 0; k < own.count; ++k) {
      box.x0 = fminf(box.x0, own.verts[k].x), box.x1 = fmaxf(box.x1, own.verts[k].x);
      box.z0 = fminf(box.z0, own.verts[k].y), box.z1 = fmaxf(box.z1, own.verts[k].y);
    }
  } else {
    const i32 w = prop_whole(a->width), d = prop_whole(a->depth_radius);
    const f32 left = (f32)prop_whole(a->pos.x - (f32)(w / 2)), top = (f32)prop_whole(a->pos.z - (f32)d);
    box = {left, top, left + (f32)w, top + (f32)d};
  }
  const f32 cam_x = s_camera.pos.x;
  // What the enemies carry, gathered once at the first prop that needs it
  // when the caller has not: nothing here picks a prop up or puts one down,
  // so the one look serves every prop this actor meets.
  carried_props_t gathered;
  const auto carried = [&](const prop_t* p) {
    if (!carriers) {
      carried_props_gather(&gathered);
      carriers = &gathered;
    }
    return carried_props_hold(carriers, p);
  };
  // The corners' bounds are the footprint's: a box apart from them meets nothing.
  walk_colliders_meeting(box.x0, box.z0, box.x1, box.z1, cam_x, PROP_RANGE, [&](prop_t* p) {
    actor_t& pa = p->actor;
    if (&pa == a || !pa.alive || !p->has_collider) return;
    if (carried(p)) return;
    const collide_poly_t& poly = footprint_poly(p);
    if (poly.count < 3) return;  // a degenerate footprint blocks nothing
    collide_manifold_t m = {};
    if (self_collider && own_generation != 0) {
      footprint_pair_manifold(own, own_slot, own_generation, poly, footprint_slot(p), &m);
    } else if (self_collider) {
      if (own.count >= 3 && collide_poly_bounds_overlap(&own, &poly)) collide_poly_poly_manifold(&own, &poly, &m);
    } else {
      footprint_box_manifold(box.x0, box.z0, box.x1, box.z1, poly, footprint_slot(p), &m);
    }
    if (m.count == 0) return;
    const bool hazard = p->deals_damage && !p->explosive;
    if (!hazard && prop_airborne(p) && p->weight != 0.0f) return;  // a thrown prop flies through

    const f32 extent = vertical_extent(a);
    const f32 top = pa.pos.y + surface_height(p);
    const bool overlaps = top > a->pos.y && a->pos.y + extent > pa.pos.y;
    if (hazard && !(p->only_when_airborne && !prop_airborne(p)) && (p->actor.attack.target_kinds & a->kind)) {
      if (!immune(a) && overlaps) {
        stamp_hazard(p, a, m.contacts[0]);
        if (p->takes_damage) {
          hit_prop(p, entity_handle_of(&pa), pa.vel);
          p->break_now = p->destroy_on_landing;
        }
      }
    }
    *surface_prop = pa.handle;
    *contact_top = fmaxf(*ground, top);
    const entity_handle_t ph = entity_handle_of(&pa);
    if (p->takes_damage && a->thrown && (a->pos.y == top || overlaps) && !listed(a->attack, ph)) {
      a->attack.hits[a->attack.hit_count++] = ph;
      hit_prop(p, entity_handle_of(a), a->vel);
    }
    if (a->kind == ENTITY_HERO && a->pos.y == top && p->special_kind == SPECIAL_KIND_RIDDEN_BALL) {
      stamp_hazard(p, a, m.contacts[0]);
    }
    const f32 step = (f32)prop_whole(fmaxf(top - (f32)STAND_STEP, 0.0f));
    if (a->pos.y >= step) {
      *shadow_surface = p->captures_shadows;
      *ground = fmaxf(*ground, top);
    } else if (pa.pos.y < a->pos.y + extent && !(self && (self->fixed_position || self->deals_buffs)) && solid) {
      if (!p->pathfinding_obstruction) ++pushes;
      a->pos.x = push_axis(a->pos.x, m.normal.x, m.depths[0]);
      a->pos.z = push_axis(a->pos.z, m.normal.y, m.depths[0]);
    }
  });
  return pushes;
}

}  // namespace

i32 actor_collide_props(actor_t* a, f32* ground, u32* surface_prop, f32* contact_top, u8* shadow_surface) {
  return collide_props(a, ground, surface_prop, contact_top, shadow_surface, nullptr);
}

// The enemies' form: out holds ground, surface prop, shadow surface and contact top.
u32 actor_collide_props_into(actor_t* a, f32 out[4]) {
  f32 ground = 0.0f, top = 0.0f;
  u32 surface = 0;
  u8 shadow = 0;
  const i32 pushes = actor_collide_props(a, &ground, &surface, &top, &shadow);
  out[0] = ground, out[1] = (f32)surface, out[2] = (f32)shadow, out[3] = top;
  return (u32)pushes;
}

// The heroes' form.
prop_ground_t actor_prop_ground(actor_t* a) {
  prop_ground_t g = {};
  actor_collide_props(a, &g.ground, &g.surface_prop, &g.landing_height, &g.on_prop);
  return g;
}

void prop_settle_on_props(prop_t* p) {
  prop_settle_on_props_with(p, !p->fixed_position && prop_is_carried(p), nullptr);
}

void prop_settle_on_props_with(prop_t* p, bool carried, const carried_props_t* carriers) {
  if (p->fixed_position || carried) return;
  actor_t* a = &p->actor;
  f32 ground = 0.0f, top = 0.0f;
  u32 surface = 0;
  u8 shadow = 0;
  collide_props(a, &ground, &surface, &top, &shadow, carriers);
  if (a->ground == PROP_HOLE_GROUND) return;
  a->ground = prop_whole(ground);
  a->surface_prop = surface;
  a->on_prop = shadow;
  a->landing_height = fmaxf(a->landing_height, top);
}

f32 actor_probe_props_right(const actor_t* a) {
  const f32 right = floorf(s_camera.pos.x) + s_camera.actor_bounds.x;
  f32 result = -1.0f;
  bool decided = false;
  s_prop_pool.walk([&](prop_t* p) {
    if (decided || &p->actor == a || !p->actor.alive || !p->has_collider || prop_is_carried(p)) return;
    if (actor_over_prop_collider(a, p)) {
      result = a->pos.x, decided = true;
      return;
    }
    collider_corner_t c[4];
    collide_poly_t poly;
    collide_poly_from_corners(&poly, prop_collider_corners(c, p));
    if (poly.count < 3) return;
    f32 distance = 0.0f;
    vec2 normal;
    if (collide_ray_poly({a->pos.x, a->pos.z}, {right, a->pos.z}, &poly, &distance, &normal)) {
      result = a->pos.x + distance + 25.0f, decided = true;
    }
  });
  return result;
}
