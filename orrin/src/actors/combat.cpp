// Hit boxes, hit resolution, pickups, the ball's deflection and area attacks.
#include "actors/combat.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "actors/actors.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "save/collectables.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

// Finds which attacks meet which bodies and leaves each result in the target's hit_in record for a
// later step. combat_collect_boxes fills the two box tables from the world list,
// combat_resolve_hits tests them against each other, and actors_apply_hits then hands the waiting
// hits to heroes and enemies, so the three must run in that order. Rectangles are in screen
// pixels, where the row is depth minus height, and depth is compared separately. Area attacks
// bypass the tables and write hit_in directly.
body_boxes_t s_body_boxes;
hit_boxes_t s_hit_boxes;
// Non-zero outlines the boxes, their meetings and the colliders; it does not change which hits
// land.
u8 s_debug_draw_hitboxes;

namespace {

enum : u32 {
  DEBUG_QUEUE = 2,
  DEBUG_MATERIAL = 1,
  DEBUG_DEPTH = 1,
  COLOUR_BODY = 0x4000FF00,      // green, opacity 64
  COLOUR_HIT = 0x80F7005C,       // violet, opacity 128
  COLOUR_MEETING = 0xFF0000FF,   // opaque red
  COLOUR_COLLIDER = 0x40FFFFFF,  // white, opacity 64
  COLOUR_COLLIDER_SLICE = 0xC0FFFFFF,
  PICKUP_HEAL_BLINK = 16,
  PROP_HIT_INVULN = 60,
  FX_SPRITE_CAPACITY = 2000,
};

void outline(const hitbox_t& b, u32 colour) {
  draw_rect_outline(DEBUG_QUEUE, DEBUG_MATERIAL, DEBUG_DEPTH, (f32)b.x, (f32)b.y, (f32)b.w, (f32)b.h, 0, colour);
}

// One log line per collection step for each table that overflowed.
struct refusals_t {
  bool body, hit;
};

// A full list drops the target, but attack_has_struck then reports every target as struck, so no
// unlisted one can be hit repeatedly.
void attack_add_hit(attack_info_t* attack, entity_handle_t target) {
  if (attack->hit_count < ATTACK_HITS_CAPACITY) attack->hits[attack->hit_count++] = target;
}

// A prop's collider cut at depth `depth`: false when the depth lies outside its corners.
bool collider_slice(const prop_t* p, f32 depth, hitbox_t* out) {
  i32 c[4][3];
  prop_collider_quad(p, c);
  i32 lo = c[0][2], hi = c[0][2];
  for (auto& corner : c) lo = corner[2] < lo ? corner[2] : lo, hi = corner[2] > hi ? corner[2] : hi;
  // Both ends are excluded, so a depth exactly on an edge gives no slice and leaves the output
  // untouched.
  if (!(depth > (f32)lo && depth < (f32)hi)) return false;
  // Two points that only fix the direction of the cutting line; the crossing may lie far outside
  // them.
  vec2 h0 = {0.0f, depth}, h1 = {1.0f, depth};
  vec2 i1 = math_line_intersection(vec2{(f32)c[0][0], (f32)c[0][2]}, vec2{(f32)c[3][0], (f32)c[3][2]}, h0, h1);
  vec2 i2 = math_line_intersection(vec2{(f32)c[1][0], (f32)c[1][2]}, vec2{(f32)c[2][0], (f32)c[2][2]}, h0, h1);
  f32 height = (f32)c[0][1];
  out->x = prop_whole(i1.x);
  out->y = prop_whole(i1.y - height);
  out->w = prop_whole(fabsf(i1.x - i2.x));
  out->h = (i32)c[0][1];
  out->box_depth = depth;
  out->box_radius = 2.0f;
  return true;
}

// A frame region as a screen rectangle of the entity.
hitbox_t region_box(const actor_t* e, const anim_region_t* r, i32 ox, i32 oy) {
  i32 rx = r->x;
  if (e->facing) {
    // Mirrors the rectangle by its middle about the origin column: with origin 40, a box at 50 and
    // 20 wide moves to 10.
    i32 half = r->w / 2;
    rx = ox - ((rx + half) - ox) - half;
  }
  hitbox_t b = {};
  b.entity = actor_entity(e);
  b.x = prop_whole(e->pos.x - (f32)ox + (f32)rx);
  b.y = prop_whole(e->pos.z - (f32)oy - e->pos.y + (f32)r->y);
  b.w = r->w;
  b.h = r->h;
  b.box_depth = e->pos.z;
  b.box_radius = e->depth_radius;
  return b;
}

// Turns the entity's current frame regions into table entries. A full table sets the refusal flag
// and the loop goes on, since the other table may still have room.
void collect_entity(actor_t* e, refusals_t* refused) {
  i32 anim = (i32)e->anim, ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  const prop_t* prop = e->kind == ENTITY_PROP ? (const prop_t*)e : nullptr;
  bool had_body = false;
  u16 n = anim_count_regions(anim, e->tick);
  for (u16 i = 0; i < n; ++i) {
    const anim_region_t* r = anim_get_region(anim, e->tick, i);
    if (!r) continue;
    if (strcmp(r->name, "body") == 0) {
      // Set before the capacity test, so a prop whose body box was refused does not try for a
      // collider box as well.
      had_body = true;
      if (s_body_boxes.count >= BODY_BOXES_CAPACITY) {
        refused->body = true;
        continue;
      }
      s_body_boxes.boxes[s_body_boxes.count++] = region_box(e, r, ox, oy);
    } else if (strcmp(r->name, "hit") == 0) {
      // A prop that deals neither damage nor buffs has hit regions without effect, so they take up
      // no table space.
      if (prop && !prop->deals_damage && !prop->deals_buffs) continue;
      if (s_hit_boxes.count >= HIT_BOXES_CAPACITY) {
        refused->hit = true;
        continue;
      }
      s_hit_boxes.boxes[s_hit_boxes.count++] = region_box(e, r, ox, oy);
    }
  }
  // A breakable prop without a body region is struck through its collider. The entry has no
  // rectangle yet: resolve_pair cuts one at the depth of each hit box it meets.
  if (prop && !had_body && prop->has_collider && prop->takes_damage) {
    if (s_body_boxes.count >= BODY_BOXES_CAPACITY) {
      refused->body = true;
      return;
    }
    hitbox_t b = {};
    b.entity = actor_entity(e);
    b.whole_body = 1;
    s_body_boxes.boxes[s_body_boxes.count++] = b;
  }
}

// A buff prop's hit box on a hero's body: the gains go to the hero's slot.
void pickup(prop_t* prop, hero_t* hero) {
  // The slot indexes player data, so a value outside the range is held to the nearest valid slot.
  i32 slot = hero->slot < 0 ? 0 : hero->slot >= (i32)PLAYER_COUNT ? (i32)PLAYER_COUNT - 1 : hero->slot;
  if (prop->amount_health > 0) {
    hero->heal_blink = PICKUP_HEAL_BLINK;
    player_pickup_health(slot, prop->amount_health);
  }
  player_add_super(slot, prop->amount_special);
  // Whole seconds only, and 0 starts nothing; 5 gives a power time of 300 ticks.
  i32 seconds = (i32)prop->amount_zestra;
  if (seconds > 0) {
    fx_sparkle_start(actor_entity(&hero->actor), (u32)seconds * 60, 60);
    s_game.super_hero = 0;
    s_game.super_freeze = 1;
    s_game.super_active = 1;
    screen_tint_set(0xFF404040);
    hero->power_timer = seconds * 60;
    hero->actor.anim_speed = 2.0f;
    // Makes the outline fully opaque and keeps its colour.
    hero->actor.outline_colour = (hero->actor.outline_colour & 0x00FFFFFF) | 0xFF000000;
  }
  player_add_points(slot, (u32)prop->amount_points);
  // A number outside the tables (a u32 past i32's range turns negative) finds nothing.
  if (prop->collectable) secret_collect((i32)prop->collectable_type);
  if (prop->arcade_part) arcade_part_found((i32)prop->arcade_part_type);
  prop->collected = 1;
  prop->actor.hit_in.hit_fx = 0;
}

// A blow on the ball sends it back at its thrower, or straight along the striker's facing.
void ball_deflect(prop_t* ball, const actor_t* striker) {
  actor_t* t = &ball->actor;
  t->attack.target_kinds = ENTITY_ENEMY;
  // A weight of 0 simply reverses the ball a quarter faster, -8 becoming 10. Any other weight aims
  // it afresh, then sets the weight to 0.
  if (ball->weight == 0) {
    t->vel.x *= -1.25f;
  } else {
    actor_t* thrower = entity_from_handle(t->attack.source);
    if (thrower && thrower->kind == ENTITY_ENEMY) {
      f64 dx = t->pos.x - thrower->pos.x;
      // Rows on screen, aimed at a point 25 pixels above the thrower's feet.
      f64 dy = (t->pos.z - t->pos.y) - (thrower->pos.z - thrower->pos.y - 25.0f);
      // The angle runs from thrower to ball, and half a turn points it back. With the ball 200
      // pixels to the right on the same row it is 180 degrees, so the ball leaves at -8 along x.
      f64 a = (atan2(dy, dx) * 180.0 / M_PI + 180.0) * M_PI / 180.0;
      t->vel.x = (f32)(cos(a) * 8.0);
      // Negated because rows grow downwards while height grows upwards.
      t->vel.y = (f32)(-sin(a) * 8.0);
    } else {
      t->vel.x = striker->facing ? -8.0f : 8.0f;
      t->vel.y = 0.0f;
    }
    ball->weight = 0;
  }
  if (t->attack.hit_count < ATTACK_HITS_CAPACITY) ++t->attack.hit_count;
  ++ball->behavior_data.ball.returns_made;
  if (fx_sprite_count() < FX_SPRITE_CAPACITY) {
    fx_sprite_spawn_once("fx_parry_blue", vec3{t->pos.x, t->pos.y + 10.0f, t->pos.z}, 2, 1, 27500, 1.0f);
  }
  sound_play_by_name("sfx_quessa_ball_deflect_vigilor", nullptr);
}

// The kind is tested first, since only a prop record may be read as prop_t.
bool is_ball(const actor_t* a) { return a->kind == ENTITY_PROP && ((const prop_t*)a)->behavior == PROP_BEHAVIOUR_BALL; }

// Carries one pair through the depth, rectangle and eligibility tests, and then writes the hit.
// The order matters: pickups and balls branch off before the ordinary hit is recorded.
void resolve_pair(const hitbox_t& h, hitbox_t* b, actor_t* s, actor_t* t) {
  if (b->whole_body && t->kind == ENTITY_PROP) {
    hitbox_t slice = *b;
    if (collider_slice((const prop_t*)t, h.box_depth, &slice)) {
      slice.entity = b->entity;
      // The mark stays set, so the next hit box cuts the collider anew at its own depth.
      slice.whole_body = 1;
      *b = slice;
      if (s_debug_draw_hitboxes) outline(*b, COLOUR_COLLIDER);
    }
  }
  // The larger radius decides, not the sum: radii of 10 and 25 meet at 20 apart but not at 25.
  f32 reach = h.box_radius > b->box_radius ? h.box_radius : b->box_radius;
  if (!(fabsf(h.box_depth - b->box_depth) < reach)) return;
  // Boxes that merely touch do not meet, so the overlap computed below is at least one pixel each
  // way.
  if (!(h.x < b->x + b->w && b->x < h.x + h.w && h.y < b->y + b->h && b->y < h.y + h.h)) return;
  i32 x0 = h.x > b->x ? h.x : b->x, y0 = h.y > b->y ? h.y : b->y;
  i32 w = (h.x + h.w < b->x + b->w ? h.x + h.w : b->x + b->w) - x0;
  i32 hh = (h.y + h.h < b->y + b->h ? h.y + h.h : b->y + b->h) - y0;

  entity_handle_t target = b->entity;
  if (h.entity == target || !(t->kind & s->attack.target_kinds)) return;
  if (s_debug_draw_hitboxes) {
    draw_rect_outline(DEBUG_QUEUE, DEBUG_MATERIAL, DEBUG_DEPTH, (f32)x0, (f32)y0, (f32)w, (f32)hh, 0, COLOUR_MEETING);
  }
  if (attack_has_struck(&s->attack, target)) return;
  if (s->hits_related_only && s->related != target) return;
  // A prop does not strike the entity named as its attack's source, such as the thrower of a ball.
  if (s->kind == ENTITY_PROP && s->attack.source == target) return;

  if (s->kind == ENTITY_PROP) {
    prop_t* prop = (prop_t*)s;
    if (prop->deals_buffs) {
      // A fresh pickup does nothing until its delay has passed, even if a hero already stands on
      // it.
      if (prop->frames_alive < PICKUP_DELAY_TICKS) return;
      if (t->kind == ENTITY_HERO) {
        pickup(prop, (hero_t*)t);
        return;
      }
    }
  }
  // A ball never receives a hit record: it is either deflected or left alone.
  if (is_ball(t)) {
    if (t->attack.target_kinds & ENTITY_HERO) ball_deflect((prop_t*)t, s);
    return;
  }
  if (is_ball(s) && t->kind != ENTITY_PROP) {
    if (t->kind == ENTITY_ENEMY && !enemy_is_boss((const enemy_t*)t)) {
      // Must precede the copy into hit_in below, which carries the knockback to the enemy.
      s->attack.knockback.x = 5.0f;
      s->attack.knockback.y = 5.0f;
    } else if (t->kind == ENTITY_HERO) {
      sound_play_by_name("sfx_quessa_ball_impact_vigilor", nullptr);
    }
  }
  if (!s->attack.active) return;

  // The whole record is copied, so a later hit on the same target in this step replaces an earlier
  // one.
  t->hit_in = s->attack;
  // An attack that names no source is credited to the entity whose box struck.
  if (t->hit_in.source == 0) t->hit_in.source = h.entity;
  t->hit_in.overlap[0] = x0;
  t->hit_in.overlap[1] = y0;
  t->hit_in.overlap[2] = w;
  t->hit_in.overlap[3] = hh;
  f32 mid_y = (f32)y0 + (f32)hh * 0.5f;
  // The contact's height is depth minus row: an overlap starting at row 150, 20 high, at depth 200
  // has its middle at row 160 and so a height of 40.
  t->hit_in.contact = vec3{(f32)x0 + (f32)w * 0.5f, b->box_depth - mid_y, b->box_depth};
  t->hit_in.active = 1;
  t->hit_in.low_hit = mid_y > (f32)b->y + (f32)b->h * 0.25f ? 1 : 0;
  if (s->kind == ENTITY_PROP) t->hit_in.invuln_ticks = PROP_HIT_INVULN;
  // Recorded only once the hit is written, so an inactive attack does not use up its targets.
  attack_add_hit(&s->attack, target);
  if (s->kind == ENTITY_ENEMY) s->related = target;
  // A prop that lands a hit takes 1 damage itself, unless the hero it met is in a backflip.
  if (s->kind == ENTITY_PROP && !(t->kind == ENTITY_HERO && ((hero_t*)t)->state == HERO_STATE_BACKFLIP)) {
    s->hit_in.active = 1;
    s->hit_in.damage = 1.0f;
  }
}

// Strikes every eligible entity near the centre without using the box tables. The record is copied
// as given, its active flag included, so the caller must have set that already.
void hit_area(vec3 centre, const attack_info_t* record, f32 radius, u8 ground_only, actor_t* self) {
  players_rumble_by_strength(radius);
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count; ++i) {
    entity_handle_t handle = s_world_entities.handles[i];
    actor_t* e = entity_from_handle(handle);
    if (!e || e->untouchable || !(e->kind & record->target_kinds) || e == self) continue;
    f32 dx = fabsf(centre.x - e->pos.x), dy = fabsf(centre.y - e->pos.y), dz = fabsf(centre.z - e->pos.z);
    // The reach in depth is half that of the other axes: radius 100 covers less than 100 in x and
    // height, but less than 50 in depth.
    if (!(radius > dx && radius > dy && radius > 2.0f * dz)) continue;
    // Ground-only demands exactly the centre's height.
    if (ground_only && dy != 0.0f) continue;
    if (self) {
      if (attack_has_struck(&self->attack, handle)) continue;
      // The target is listed before its regions are read, so one without a body region counts as
      // struck too. Without an actor of its own the attack keeps no list, and a second call can
      // strike the same targets again.
      attack_add_hit(&self->attack, handle);
    }
    i32 anim = (i32)e->anim;
    u16 n = anim_count_regions(anim, e->tick);
    for (u16 r = 0; r < n; ++r) {
      const anim_region_t* region = anim_get_region(anim, e->tick, r);
      if (!region || strcmp(region->name, "body") != 0) continue;
      e->hit_in = *record;
      e->hit_in.contact = vec3{e->pos.x, e->pos.y + (f32)region->h * 0.5f, e->pos.z};
      // A target straight at the centre is pushed to the left.
      e->hit_in.direction = e->pos.x > centre.x ? 1 : -1;
    }
  }
}

// The body boxes of a step as columns, so that a hit box is tested against
// four of them at once before any pair is resolved. A pair the depth and the
// rectangle tests refuse does nothing, so the columns hand on only the boxes
// those tests may pass, in their order. Two kinds of box skip the columns: one
// whose target is gone is never met (its depth is NaN, which no test passes),
// and a prop's whole-body box, which each pair first sets to the collider's
// slice at the hit's depth, is always handed on.
enum : u32 { BODY_COLUMN_WORDS = (BODY_BOXES_CAPACITY + 63) / 64, BODY_COLUMNS = BODY_COLUMN_WORDS * 64 };
struct body_columns_t {
  // The aligned loads in body_columns_meeting need these columns on 16-byte boundaries.
  alignas(16) f32 depth[BODY_COLUMNS];
  alignas(16) f32 radius[BODY_COLUMNS];
  alignas(16) i32 x0[BODY_COLUMNS];
  alignas(16) i32 x1[BODY_COLUMNS];
  alignas(16) i32 y0[BODY_COLUMNS];
  alignas(16) i32 y1[BODY_COLUMNS];
  u64 always[BODY_COLUMN_WORDS];
};
body_columns_t s_body_columns;

// A box's far edge, held to the i32 range: the columns take every box's
// edges, also those of boxes whose depth no test passes, where a hostile
// state may have put them at the range's end.
i32 box_end(i32 at, i32 length) {
  // Added in 64 bits, because the sum could overflow before it is limited.
  const i64 end = (i64)at + length;
  return end > INT32_MAX ? INT32_MAX : end < INT32_MIN ? INT32_MIN : (i32)end;
}

// Fills the words the step's boxes reach (the walk reads no further); the
// rest of the last word is never met.
void body_columns_fill(actor_t* const* targets, u32 bodies) {
  body_columns_t& c = s_body_columns;
  memset(c.always, 0, sizeof c.always);
  // Rounded up to whole words because the test reads 64 columns at a time: 70 boxes fill 128.
  const u32 filled = (bodies + 63) / 64 * 64;
  for (u32 j = 0; j < filled; ++j) {
    const hitbox_t* b = j < bodies ? &s_body_boxes.boxes[j] : nullptr;
    const bool met = b && targets[j];
    c.depth[j] = met ? b->box_depth : NAN;
    c.radius[j] = met ? b->box_radius : 0.0f;
    c.x0[j] = met ? b->x : 0, c.x1[j] = met ? box_end(b->x, b->w) : 0;
    c.y0[j] = met ? b->y : 0, c.y1[j] = met ? box_end(b->y, b->h) : 0;
    // Bit j % 64 of word j / 64 stands for box j, the same layout as the result of
    // body_columns_meeting.
    if (met && b->whole_body && targets[j]->kind == ENTITY_PROP) c.always[j / 64] |= 1ull << (j % 64);
  }
}

// The boxes of word `word` that the hit box may meet, a bit each: those
// within its reach of depth whose rectangles overlap it, and the whole-body ones.
u64 body_columns_meeting(const hitbox_t& h, u32 word) {
  const body_columns_t& c = s_body_columns;
  u64 meet = 0;
  const i32 hx1 = box_end(h.x, h.w), hy1 = box_end(h.y, h.h);
#if defined(__SSE2__) || defined(_M_X64)
  const __m128 depth = _mm_set1_ps(h.box_depth), radius = _mm_set1_ps(h.box_radius);
  // Clears the sign bit, which gives the absolute value of all four differences at once.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128i x0 = _mm_set1_epi32(h.x), x1 = _mm_set1_epi32(hx1), y0 = _mm_set1_epi32(h.y), y1 = _mm_set1_epi32(hy1);
  for (u32 k = 0; k < 64; k += 4) {
    const u32 at = word * 64 + k;
    // reach = h.box_radius > b.box_radius ? h.box_radius : b.box_radius, as _mm_max_ps picks.
    const __m128 reach = _mm_max_ps(radius, _mm_load_ps(&c.radius[at]));
    const __m128 apart = _mm_and_ps(_mm_sub_ps(depth, _mm_load_ps(&c.depth[at])), magnitude);
    const __m128i near = _mm_castps_si128(_mm_cmplt_ps(apart, reach));
    const __m128i across = _mm_and_si128(_mm_cmplt_epi32(x0, _mm_load_si128((const __m128i*)&c.x1[at])),
                                         _mm_cmplt_epi32(_mm_load_si128((const __m128i*)&c.x0[at]), x1));
    const __m128i down = _mm_and_si128(_mm_cmplt_epi32(y0, _mm_load_si128((const __m128i*)&c.y1[at])),
                                       _mm_cmplt_epi32(_mm_load_si128((const __m128i*)&c.y0[at]), y1));
    const __m128i both = _mm_and_si128(near, _mm_and_si128(across, down));
    // Each group of four yields four bits, moved to the group's place in the word.
    meet |= (u64)_mm_movemask_ps(_mm_castsi128_ps(both)) << k;
  }
#else
  for (u32 k = 0; k < 64; ++k) {
    const u32 at = word * 64 + k;
    const f32 reach = h.box_radius > c.radius[at] ? h.box_radius : c.radius[at];
    const bool near = fabsf(h.box_depth - c.depth[at]) < reach;
    const bool overlap = h.x < c.x1[at] && c.x0[at] < hx1 && h.y < c.y1[at] && c.y0[at] < hy1;
    meet |= (u64)(near && overlap) << k;
  }
#endif
  return meet | c.always[word];
}

}  // namespace

// With the list full the answer is true for any target, so one attack can strike at most 32.
bool attack_has_struck(const attack_info_t* attack, entity_handle_t target) {
  if (attack->hit_count >= ATTACK_HITS_CAPACITY) return true;
  for (u32 i = 0; i < attack->hit_count; ++i) {
    if (attack->hits[i] == target) return true;
  }
  return false;
}

// Only the counts are reset; older entries stay in the tables but are no longer read.
void combat_boxes_clear() {
  s_body_boxes.count = 0;
  s_hit_boxes.count = 0;
}

void combat_collect_boxes() {
  combat_boxes_clear();
  refusals_t refused = {};
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count; ++i) {
    if (actor_t* e = entity_from_handle(s_world_entities.handles[i])) collect_entity(e, &refused);
  }
  if (refused.body) LOG_WARN(g_log_actors, "body boxes full (%u): further boxes of this step dropped", (u32)BODY_BOXES_CAPACITY);
  if (refused.hit) LOG_WARN(g_log_actors, "hit boxes full (%u): further boxes of this step dropped", (u32)HIT_BOXES_CAPACITY);
  if (!s_debug_draw_hitboxes) return;
  for (u32 i = 0; i < s_body_boxes.count; ++i) {
    // Whole-body entries have no rectangle until a hit box cuts them, so resolve_pair outlines
    // those.
    if (!s_body_boxes.boxes[i].whole_body) outline(s_body_boxes.boxes[i], COLOUR_BODY);
  }
  for (u32 i = 0; i < s_hit_boxes.count; ++i) outline(s_hit_boxes.boxes[i], COLOUR_HIT);
}

void combat_resolve_hits() {
  // The targets are resolved once per step; a resolution frees no record.
  actor_t* targets[BODY_BOXES_CAPACITY];
  u32 bodies = s_body_boxes.count;
  for (u32 j = 0; j < bodies; ++j) targets[j] = entity_from_handle(s_body_boxes.boxes[j].entity);
  if (s_hit_boxes.count == 0) return;
  // One filling serves the whole step. Collider slices written later change the table but not the
  // columns, which is why whole-body props are always handed on.
  body_columns_fill(targets, bodies);
  for (u32 i = 0; i < s_hit_boxes.count; ++i) {
    const hitbox_t& h = s_hit_boxes.boxes[i];
    actor_t* s = entity_from_handle(h.entity);
    // The attacker may be gone since collection; a missing target is already kept out by the
    // columns.
    if (!s) continue;
    for (u32 word = 0; word * 64 < bodies; ++word) {
      // Takes the set bits from lowest to highest and clears each in turn, so bits 1 and 3 give
      // box 1, then box 3. The loop ends at 0, for which counting trailing zeros is undefined.
      for (u64 meet = body_columns_meeting(h, word); meet; meet &= meet - 1) {
        const u32 j = word * 64 + (u32)__builtin_ctzll(meet);
        resolve_pair(h, &s_body_boxes.boxes[j], s, targets[j]);
      }
    }
  }
}

// Props are not visited here, so a hit waiting on a prop is left in its record.
void actors_apply_hits() {
  s_hero_pool.walk([](hero_t* h) { hero_apply_hit(h); });
  s_enemy_pool.walk([](enemy_t* e) { enemy_apply_hit(e); });
}

// Passes the actor as well, so it is spared and its attack remembers whom it struck.
void actor_hit_area(actor_t* a, f32 radius, u8 ground_only) { hit_area(a->pos, &a->attack, radius, ground_only, a); }

void combat_hit_area(vec3 centre, const attack_info_t* attack, f32 radius, u8 ground_only) {
  attack_info_t record = *attack;  // the caller's record may be a target's own
  hit_area(centre, &record, radius, ground_only, nullptr);
}

// Scales the strength to 0-1, full from 200 upwards: an area attack of radius 50 rumbles at a
// quarter. Slots not joined or out of play are passed over.
void players_rumble_by_strength(f32 strength) {
  f32 s = strength < 0 ? 0 : strength > 200 ? 200 : strength;
  f32 amount = s / 200.0f;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (!s_players[slot].joined || player_is_out(slot)) continue;
    rumble_scaled(player_get_device(slot), amount);
  }
}

// Outlines each collider as cut at this actor's depth; those that do not span that depth are not
// drawn.
void debug_draw_prop_colliders(const actor_t* a) {
  if (!s_debug_draw_hitboxes) return;
  s_prop_pool.walk([a](prop_t* p) {
    if (!p->has_collider) return;
    hitbox_t slice = {};
    if (collider_slice(p, a->pos.z, &slice)) {
      draw_rect_outline(DEBUG_QUEUE, DEBUG_MATERIAL, DEBUG_DEPTH, (f32)slice.x, (f32)slice.y, (f32)slice.w,
                        (f32)slice.h, 0, COLOUR_COLLIDER_SLICE);
    }
  });
}
