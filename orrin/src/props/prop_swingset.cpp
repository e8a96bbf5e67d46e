// The playground swingset (behaviour 1): two seats, each hanging from two
// chains of twelve point masses (Verlet integration with distance
// constraints), swaying in a constant breeze and shoved sideways by the
// bodies that walk through a seat. The swingset draws everything itself and
// runs none of the standard prop steps.
//
// The chain records live in a pool of ten outside the saved state. A record
// names the swingset it belongs to, so that a swingset brought back by a
// restored state (whose stored record handle predates its record) finds its
// chains again instead of taking a new record on every rewind; records whose
// swingset is gone are freed before a new one is taken.
#include <math.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "game_common/sparse_array.h"
#include "math/collision2d.h"
#include "props/prop_hazards.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  SWINGSET_POOL_CAPACITY = 10,
  CHAINS = 4,
  LINKS = 12,
  LAST_LINK = LINKS - 1,
  CONSTRAINT_PASSES = 10,
  BLUE_LINKS = 7,  // links 0 to 6; the rest are red
  SHADOW_DEPTH = 59600,
  BASE_DEPTH = 59700,
  SHADOW_COLOUR = 0x80000000,
  WHITE = 0xFFFFFFFF,
};

const f32 LINK_LENGTH = 5.0f;
const f32 DAMPING = 0.99f;
const f32 GRAVITY = 0.083333336f;  // 1/12 pixel a tick squared, height up-positive
const f32 BREEZE = 0.03f;
const f32 SEAT_DEPTH_REACH = 8.0f;
const f32 TWO_PI = 6.28318531f;
const f32 RAD_TO_DEG = 180.0f / 3.14159265f;

struct swing_link_t {
  f32 rest_length;
  vec3 pos;   // x, height, depth
  vec3 prev;  // the position of the previous tick
};

struct swing_chain_t {
  vec3 anchor;  // the fixed top point
  swing_link_t links[LINKS];
};

struct swing_chains_t {
  entity_handle_t owner;  // the swingset the record belongs to
  u32 seat_anim;          // 0xFFFFFFFF when missing
  swing_chain_t chains[CHAINS];  // 0 and 1 carry seat 0, 2 and 3 seat 1
  u32 handle_word;
};

// Anchors relative to the swingset's position (x, height, depth) when its record is built.
const vec3 ANCHORS[CHAINS] = {{98, 90, 115}, {88, 90, 127}, {76, 90, 141}, {66, 90, 153}};

sparse_array<swing_chains_t> s_swingset_pool;

sparse_array<swing_chains_t>* pool() {
  if (!s_swingset_pool.items) s_swingset_pool.create(SWINGSET_POOL_CAPACITY);
  return &s_swingset_pool;
}

bool owner_is_swingset(entity_handle_t owner) {
  const actor_t* a = entity_from_handle(owner);
  return a && a->kind == ENTITY_PROP && ((const prop_t*)a)->behavior == PROP_BEHAVIOUR_SWINGSET;
}

void build(swing_chains_t* r, const prop_t* p) {
  r->owner = actor_entity(&p->actor);
  r->seat_anim = (u32)anim_find("prop_swingset_seat");
  for (u32 c = 0; c < CHAINS; ++c) {
    swing_chain_t& chain = r->chains[c];
    chain.anchor = vec3{p->actor.pos.x + ANCHORS[c].x, p->actor.pos.y + ANCHORS[c].y, p->actor.pos.z + ANCHORS[c].z};
    for (u32 k = 0; k < LINKS; ++k) {
      swing_link_t& l = chain.links[k];
      l.rest_length = LINK_LENGTH;
      const vec3 at = {chain.anchor.x, chain.anchor.y - LINK_LENGTH * (f32)k, chain.anchor.z};
      l.pos = at;
      l.prev = at;
    }
  }
}

// The swingset's own record: the one its handle names, else the one that
// names it, else a new one (after freeing the records of swingsets that are
// gone); null when the pool has none to give.
swing_chains_t* resolve(prop_t* p) {
  sparse_array<swing_chains_t>* chains = pool();
  const entity_handle_t self = actor_entity(&p->actor);
  u32& handle = p->behavior_data.swingset.chain_handle;
  swing_chains_t* r = handle ? chains->lookup(handle) : nullptr;
  if (r && r->owner == self) return r;
  r = nullptr;
  chains->walk([&](swing_chains_t* c) {
    if (!r && c->owner == self) r = c;
  });
  if (r) {
    handle = r->handle_word;
    return r;
  }
  p->special_kind = PROP_SPECIAL_SWINGSET;
  u32 orphans[SWINGSET_POOL_CAPACITY], n = 0;
  chains->walk([&](swing_chains_t* c) {
    if (!owner_is_swingset(c->owner) && n < SWINGSET_POOL_CAPACITY) orphans[n++] = c->handle_word;
  });
  for (u32 i = 0; i < n; ++i) chains->free(chains->lookup(orphans[i]));
  handle = chains->count < SWINGSET_POOL_CAPACITY ? chains->try_alloc() : 0;
  r = handle ? chains->lookup(handle) : nullptr;
  if (r) build(r, p);
  return r;
}

// One Verlet step of every link: damped carry-over of its motion and the pull of gravity.
void swing_chain_integrate(swing_chain_t* chain) {
  for (swing_link_t& l : chain->links) {
    const vec3 v = {l.pos.x - l.prev.x, l.pos.y - l.prev.y, l.pos.z - l.prev.z};
    l.prev = l.pos;
    l.pos.x += DAMPING * v.x;
    l.pos.z += DAMPING * v.z;
    l.pos.y += DAMPING * v.y - GRAVITY;
  }
}

// The links pulled back to their length as measured on screen; the top link stays put.
void swing_chain_constrain(swing_chain_t* chain) {
  for (u32 pass = 0; pass < CONSTRAINT_PASSES; ++pass) {
    for (u32 k = 0; k < LAST_LINK; ++k) {
      vec3& a = chain->links[k].pos;
      vec3& b = chain->links[k + 1].pos;
      const f32 sx = b.x - a.x, sy = (b.z - b.y) - (a.z - a.y);
      const f32 d = sqrtf(sx * sx + sy * sy);
      if (d == LINK_LENGTH) continue;
      const f32 e = fabsf(d - LINK_LENGTH);
      vec3 n = {a.x - b.x, a.y - b.y, a.z - b.z};
      const f32 len = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
      if (!(len > 0.0f)) continue;  // two links on one point have no direction to part along
      const f32 s = (d > LINK_LENGTH ? 1.0f : -1.0f) / len;
      n = vec3{n.x * s * e, n.y * s * e, n.z * s * e};
      if (k == 0) {
        b.x += n.x, b.y += n.y, b.z += n.z;
      } else {
        a.x -= 0.5f * n.x, a.y -= 0.5f * n.y, a.z -= 0.5f * n.z;
        b.x += 0.5f * n.x, b.y += 0.5f * n.y, b.z += 0.5f * n.z;
      }
    }
  }
}

i32 depth_at(f32 z) { return prop_whole((f32)ACTOR_DEPTH_BASE - z); }

void draw_links(const prop_t* p, const swing_chain_t& chain, const sprite_t* blue, const sprite_t* red) {
  for (u32 k = 0; k < LINKS; ++k) {
    const vec3& l = chain.links[k].pos;
    f32 angle = 90.0f;
    if (k < LAST_LINK) {
      const vec3& next = chain.links[k + 1].pos;
      angle = atan2f((l.z - l.y) - (next.z - next.y), l.x - next.x) * RAD_TO_DEG + 180.0f;
    }
    draw_sprite_simple(p->actor.queue, k < BLUE_LINKS ? blue : red, (u16)p->actor.material, (u16)depth_at(l.z), l.x,
                       l.z - l.y, angle, 1.0f, 1.0f, 0, WHITE);
  }
}

// Rebuilds the combat code's body-box table from the "body" regions of every
// entity of the world list, as far as the table reaches.
void refill_body_boxes() {
  body_boxes_t* list = &s_body_boxes;
  list->count = 0;
  for (u32 i = 0; i < s_world_entities.count && i < WORLD_ENTITIES_CAPACITY; ++i) {
    const entity_handle_t h = s_world_entities.handles[i];
    const actor_t* a = entity_from_handle(h);
    if (!a) continue;
    const i32 anim = (i32)a->anim;
    const u16 regions = anim_count_regions(anim, a->tick);
    i32 ox, oy;
    actor_anim_origin(anim, &ox, &oy);
    for (u16 r = 0; r < regions; ++r) {
      const anim_region_t* region = anim_get_region(anim, a->tick, r);
      if (!region || memcmp(region->name, "body", 5) != 0) continue;
      if (list->count >= BODY_BOXES_CAPACITY) return;
      const i32 rx = a->facing ? 2 * ox - region->x - region->w : region->x;
      hitbox_t& b = list->boxes[list->count++];
      b = hitbox_t{};
      b.entity = h;
      b.x = prop_whole(a->pos.x - (f32)ox + (f32)rx);
      b.y = prop_whole(a->pos.z - (f32)oy - a->pos.y + (f32)region->y);
      b.w = region->w;
      b.h = region->h;
      b.box_depth = a->pos.z;
      b.box_radius = a->depth_radius;
    }
  }
}

void swing_seats_collide(swing_chains_t* r) {
  refill_body_boxes();
  const i32 seat = (i32)r->seat_anim;
  i32 rect[4];
  anim_find_region(rect, seat, 0, 0);
  i32 ox, oy;
  actor_anim_origin(seat, &ox, &oy);
  for (u32 s = 0; s < 2; ++s) {
    const vec3& h = r->chains[2 * s].links[LAST_LINK].pos;
    const i32 x = prop_whole(h.x - (f32)ox + (f32)rect[0]), y = prop_whole(h.z - h.y - (f32)oy + (f32)rect[1]);
    const collide_aabb_t seat_box = {(f32)x, (f32)y, (f32)x + (f32)rect[2], (f32)y + (f32)rect[3]};
    for (u32 i = 0; i < s_body_boxes.count; ++i) {
      const hitbox_t& b = s_body_boxes.boxes[i];
      const f32 reach = b.box_radius > SEAT_DEPTH_REACH ? b.box_radius : SEAT_DEPTH_REACH;
      if (!(fabsf(b.box_depth - h.z) < reach)) continue;
      const collide_aabb_t body = {(f32)b.x, (f32)b.y, (f32)b.x + (f32)b.w, (f32)b.y + (f32)b.h};
      if (!(seat_box.min_x < body.max_x && body.min_x < seat_box.max_x && seat_box.min_y < body.max_y &&
            body.min_y < seat_box.max_y)) {
        continue;
      }
      collide_manifold_t m = {};
      collide_aabb_aabb_manifold(&seat_box, &body, &m);
      if (m.count == 0) continue;
      const f32 push = -(m.normal.x * m.depths[0]);
      r->chains[2 * s].links[LAST_LINK].pos.x += push;
      r->chains[2 * s + 1].links[LAST_LINK].pos.x += push;
    }
  }
}

void draw_frame(const prop_t* p, const swing_chains_t* r) {
  const actor_t* a = &p->actor;
  const u16 material = (u16)a->material;
  const sprite_t* seat = sprite_find_by_name("props/swingset/props_swingset_seat");
  for (u32 s = 0; s < 2; ++s) {
    const vec3& h = r->chains[2 * s].links[LAST_LINK].pos;
    draw_sprite(a->queue, seat, material, (u16)depth_at(h.z), h.x, h.z - h.y, 15.0f, -5.0f, 0.0f, 1.0f, 1.0f, 0, 0,
                WHITE);
    f32 q = h.z - h.y;
    q = q < 0.0f ? 0.0f : q > 150.0f ? 150.0f : q;
    f32 squash = 1.0f - q * 0.5f / 150.0f;
    squash = squash < 0.5f ? 0.5f : squash > 1.0f ? 1.0f : squash;
    draw_sprite(a->queue, seat, material, SHADOW_DEPTH, h.x, h.z, 15.0f, -5.0f, 0.0f, 1.0f, 0.25f * squash, 0, 0,
                SHADOW_COLOUR);
  }
  const i32 depth = depth_at(a->pos.z);
  draw_sprite_simple(a->queue, sprite_find_by_name("props/swingset/props_swingset_base"), material, BASE_DEPTH,
                     a->pos.x, a->pos.z, 0.0f, 1.0f, 1.0f, 0, WHITE);
  draw_sprite_simple(a->queue, sprite_find_by_name("props/swingset/props_swingset_swingset2"), material,
                     (u16)(depth - 106), a->pos.x, a->pos.z, 0.0f, 1.0f, 1.0f, 0, WHITE);
  draw_sprite_simple(a->queue, sprite_find_by_name("props/swingset/props_swingset_swingset1"), material,
                     (u16)(depth - 168), a->pos.x, a->pos.z, 0.0f, 1.0f, 1.0f, 0, WHITE);
}

}  // namespace

void swingset_update(prop_t* p) {
  swing_chains_t* r = resolve(p);
  if (!r) return;  // an eleventh swingset has nothing to simulate or draw
  for (swing_chain_t& chain : r->chains) chain.links[0].pos = chain.anchor;
  const f32 t = (f32)s_game.frame / 60.0f;
  const f32 breeze[2] = {BREEZE * sinf(TWO_PI * 0.5f * t), BREEZE * sinf(TWO_PI * t / 1.8915f)};
  const sprite_t* blue = sprite_find_by_name("props/swingset/props_swingset_chainlink_blue");
  const sprite_t* red = sprite_find_by_name("props/swingset/props_swingset_chainlink_red");
  for (u32 s = 0; s < 2; ++s) {
    for (u32 c = 2 * s; c < 2 * s + 2; ++c) {
      swing_chain_t& chain = r->chains[c];
      chain.links[LAST_LINK].pos.x += breeze[s];
      swing_chain_integrate(&chain);
      swing_chain_constrain(&chain);
      draw_links(p, chain, blue, red);
    }
  }
  swing_seats_collide(r);
  draw_frame(p, r);
}

void swingset_pool_clear() { pool()->clear(); }

u32 swingset_pool_live() { return pool()->count; }

vec3 swingset_seat_point(const prop_t* p, u32 seat) {
  const u32 handle = p->behavior_data.swingset.chain_handle;
  const swing_chains_t* r = handle && seat < 2 ? pool()->lookup(handle) : nullptr;
  return r ? r->chains[2 * seat].links[LAST_LINK].pos : vec3{0.0f, 0.0f, 0.0f};
}
