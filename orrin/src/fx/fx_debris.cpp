// Embers, flames and debris chunks.
#include <math.h>
#include <string.h>

#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "level/walkable.h"
#include "math/collision2d.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "render2d/material.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/game_state.h"

// Runs three kinds of short-lived pieces, each in its own pool, through fx_pool_update with a
// callback that returns true when its piece is finished. Embers are invisible emitters that move
// and drop sprites into the sprite pool. Flames stand still and draw one sprite blended between a
// start and an end state. Debris chunks are small actors that are drawn first and then moved,
// dropped into holes, bounced and aged. The ice and glass bursts reach the debris pool through
// shard and fx_debris_spawn, while the wall burst fills its records itself.
sparse_array<fx_ember_t> s_ember_pool;
sparse_array<fx_flame_t> s_flame_pool;
sparse_array<fx_debris_t> s_debris_pool;

namespace {

const f32 k_deg = 0.017453292f;

// Ember sprite effects by quarter of the ember's life.
const char* const k_ember_names[4] = {"fx_ember_3", "fx_ember_4", "fx_ember_2", "fx_ember_1"};

// The numbering skips 05 and 06. The wall burst picks with a remainder of 10, so the length of
// this table and that number must change together.
const char* const k_lair_wall_names[10] = {
    "lair_wall_chunk_00", "lair_wall_chunk_01", "lair_wall_chunk_02", "lair_wall_chunk_03", "lair_wall_chunk_04",
    "lair_wall_chunk_07", "lair_wall_chunk_08", "lair_wall_chunk_09", "lair_wall_chunk_10", "lair_wall_chunk_11",
};

const i32 k_debris_blink_frames = 60;

// The play mode of an animation: its own end action (0 loop, 1 hold).
u32 end_action(i32 anim) {
  const anim_library_t* library = anims_library();
  // The negative test comes before the cast, which would turn -1 into a huge index. An unknown
  // animation counts as looping.
  if (anim < 0 || !library || (u32)anim >= library->anim_count) return 0;
  return (u32)library->anims[anim].end_action;
}

// Sets the animation of a chunk: its length, play mode and first sprite.
void set_anim(fx_debris_t* d, const char* name) {
  actor_t& a = d->actor;
  i32 anim = anim_find(name);
  // A name that is not found keeps its negative id through the cast, and the casts back to i32
  // restore it. Its length of 0 keeps the update from stepping it.
  a.anim = (u32)anim;
  a.anim_length = anim < 0 ? 0 : (u32)anim_get_length(anim);
  a.anim_value = end_action(anim);
  a.tick = 0;
  a.sprite = anim_get_sprite(anim, 0);
}

// A chunk of ice or glass: eight game random numbers around the actor.
void shard(const actor_t* a, f32 z, const char* const* names, i32 name_count) {
  // All eight numbers are drawn into locals first, which fixes their order; inside one expression
  // or argument list the compiler could choose it.
  f32 f1 = game_randf(), f2 = game_randf(), f3 = game_randf(), f4 = game_randf(), f5 = game_randf();
  i32 r6 = game_rand(), r7 = game_rand(), r8 = game_rand();
  vec3 vel = {f1 * 10.0f - 5.0f, 2.0f * f2 + 3.0f, f3 * 0.4f - 0.2f};
  vec3 pos = {a->pos.x + f4 * 40.0f - 20.0f, a->pos.y + f5 * 75.0f, z};
  // The remainders give a lifetime of 60 to 179 frames and a facing of 0 or 1. name_count must be
  // the length of names.
  fx_debris_spawn(&pos, &vel, names[r8 % name_count], (u32)(r6 % 120 + 60), (u8)(r7 % 2), 0.0f, 1);
}

const char* const k_ice_names[7] = {
    "debris_frozen_particle_1", "debris_frozen_particle_2", "debris_frozen_particle_3", "debris_frozen_particle_4",
    "debris_frozen_particle_5", "debris_frozen_particle_6", "debris_frozen_particle_7",
};
const char* const k_glass_names[9] = {
    "particle_glass_01", "particle_glass_02", "particle_glass_03", "particle_glass_04", "particle_glass_05",
    "particle_glass_06", "particle_glass_07", "particle_glass_08", "particle_glass_09",
};

// The arena floor's depth at x: rising to the middle, level across it, falling beyond.
f32 lair_floor_z(f32 x) {
  // The three pieces meet at 100 and 380: x = 0 gives 200, 50 gives 172.5, 100 to 380 give 145,
  // and 480 gives 200 again.
  if (x < 100.0f) return 200.0f - x * 55.0f / 100.0f;
  if (x <= 380.0f) return 145.0f;
  return 145.0f + (x - 380.0f) * 55.0f / 100.0f;
}

}  // namespace

// ---- embers ------------------------------------------------------------------------------

void fx_embers_spawn(const vec3* pos, f32 speed, u32 count, u32 lifetime) {
  // The ring is made whole or not at all. Requiring more free records than count is also why the
  // loop can use each allocation without a null test.
  if (count == 0 || count >= FX_EMBER_POOL_CAPACITY - s_ember_pool.count) return;
  for (u32 i = 0; i < count; ++i) {
    fx_ember_t* e = s_ember_pool.lookup(s_ember_pool.try_alloc());
    f32 a = (f32)i * 360.0f / (f32)count * k_deg;
    e->pos = *pos;
    // The ring is evenly spaced, 45 degrees apart for a count of 8, and the halved z speed
    // flattens it into an ellipse.
    e->vel = {cosf(a) * speed, 0.0f, sinf(a) * speed * 0.5f};
    e->flip_x = cosf(a) * speed < 0.0f;
    e->queue = 2;
    e->interval = 3;
    e->lifetime = lifetime;
  }
}

void fx_embers_update() {
  fx_pool_update(&s_ember_pool, [](fx_ember_t* e) {
    // An interval of 0 drops an ember at age 0 only; a lifetime of 0 names the first.
    if (e->age == 0 || (e->interval && e->age % e->interval == 0)) {
      // The product is taken in 64 bits so that a large age cannot wrap. With a lifetime of 40,
      // age 9 is still quarter 0 and age 10 is quarter 1.
      u64 quarter = e->lifetime ? (u64)e->age * 4 / e->lifetime : 0;
      const char* name = k_ember_names[quarter < 4 ? quarter : 3];
      // Drawn before asking for a sprite, so a full sprite pool does not change the game's random
      // sequence.
      f32 f1 = game_randf(), f2 = game_randf();
      if (sprite_fx_t* s = fx_sprite_try_alloc()) {
        vec3 at = {e->pos.x + f1 * 20.0f - 10.0f, e->pos.y, e->pos.z + f2 * 10.0f - 5.0f};
        fx_sprite_fill(s, e->queue, name, &at, fx_trunc(30000.0f - e->pos.y));
        s->desc.flip_x = e->flip_x;
      }
    }
    e->pos.x += e->vel.x, e->pos.y += e->vel.y, e->pos.z += e->vel.z;
    ++e->age;
    // Age is raised before the test, so a lifetime of 40 covers ages 0 to 39 and, at an interval
    // of 3, tries to drop 14 sprites.
    return e->age >= e->lifetime;
  });
}

// ---- flames ------------------------------------------------------------------------------

void fx_flame_desc_defaults(fx_flame_t* f) {
  f32 f1 = game_randf(), f2 = game_randf();
  // The handle is carried across the memset, so the function can also reset a record that belongs
  // to a pool.
  u32 handle = f->handle_word;
  memset(f, 0, sizeof *f);
  f->handle_word = handle;
  f->start_angle = f1 * 360.0f;
  f->end_angle = f->start_angle + f2 * 5.0f + 10.0f;
  f->start_colour = 0xFFFFFFFF;
  // Alpha 0 at the end lets the flame fade out while it grows to four times its starting scale.
  f->end_colour = 0x00C0C0C0;
  f->start_scale = 0.25f;
  f->end_scale = 1.0f;
  f->lifetime = 240.0f;
  f->output_alpha = 0.5f;
  f->desc.queue = 2;
  f->desc.material = FX_FLAME_MATERIAL_DITHER;
  f->desc.depth = 30000;
  f->desc.colour = 0xFFFFFFFF;
  f->desc.sprite = sprite_find_by_name("particle_flame");
}

void fx_flame_spawn(const fx_flame_t* f) {
  fx_flame_t* slot = s_flame_pool.lookup(s_flame_pool.try_alloc());
  if (!slot) return;
  // The whole-record copy would replace the slot's handle with the one in the caller's record, and
  // the pool finds records by handle, so the slot's own is put back.
  u32 handle = slot->handle_word;
  *slot = *f;
  slot->handle_word = handle;
}

void fx_flames_update() {
  fx_pool_update(&s_flame_pool, [](fx_flame_t* f) {
    // A lifetime of 0 or less gives t = 1: the flame is drawn once in its end state and then
    // dropped.
    f32 t = f->lifetime > 0.0f ? (f32)f->age / f->lifetime : 1.0f;
    f32 scale = f->start_scale + (f->end_scale - f->start_scale) * t;
    f32 angle = f->start_angle + (f->end_angle - f->start_angle) * t;
    f->desc.colour = math_color_lerp(f->start_colour, f->end_colour, t);
    // The shared material, not a copy: every flame of the frame ends with the last one's alpha.
    if (f->desc.material == FX_FLAME_MATERIAL_DITHER && s_app.renderer) {
      if (material_t* m = material_find(s_app.renderer, "dither")) {
        material_set_float(m, "u_output_alpha", f->output_alpha);
      }
    }
    f->desc.depth = fx_trunc(30000.0f - f->pos.z + 1.0f);
    const sprite_desc_t& d = f->desc;
    draw_sprite_centered(d.queue, d.sprite, (u16)d.material, (u16)d.depth, (f32)fx_trunc(f->pos.x + d.offset.x),
                         (f32)(fx_trunc(f->pos.z) - fx_trunc(f->pos.y + d.offset.y)), angle, scale, scale, d.flip_x,
                         d.flip_y, d.colour);
    ++f->age;
    // Written as a negated less-than so that a lifetime that is no number also ends the flame.
    return !((f32)f->age < f->lifetime);
  });
}

// ---- debris chunks -----------------------------------------------------------------------

fx_debris_t* fx_debris_alloc(sparse_array<fx_debris_t>* pool) { return pool->lookup(pool->alloc()); }

u32 fx_debris_spawn(const vec3* pos, const vec3* vel, const char* name, u32 lifetime, u8 facing, f32 spin,
                    u8 shadow) {
  fx_debris_t* d = s_debris_pool.lookup(s_debris_pool.try_alloc());
  if (!d) return 0;
  actor_t& a = d->actor;
  a.pos = *pos;
  a.vel = *vel;
  a.facing = facing;
  d->shadow = shadow;
  d->spin = spin;
  a.queue = 2;
  a.material = 1;
  a.colour = 0xFFFFFFFF;
  // Both 0 and anything above the limit mean forever, which also keeps the value within a signed
  // field.
  d->lifetime = lifetime == 0 || lifetime > FX_DEBRIS_FOREVER ? (i32)FX_DEBRIS_FOREVER : (i32)lifetime;
  set_anim(d, name);
  if (u64 anchor = anim_find_anchor((i32)a.anim, 0, "render_depth")) {
    i32 ox, oy;
    actor_anim_origin((i32)a.anim, &ox, &oy);
    // The upper half of the anchor is its y. An origin at 40 with an anchor at 30 adds 10 to the
    // depth the update works out each frame.
    a.depth_bias = oy - (i32)(u32)(anchor >> 32);
  }
  return d->handle_word;
}

void fx_lair_wall_debris_spawn(i64 count, u8 fixed_height) {
  i64 live = (i64)s_debris_pool.count;
  // A request that does not fit is cut to leave one record free: with 10 free, asking for 20 makes
  // 9. The arithmetic is signed because a full pool gives -1, which makes the loop run no times.
  i64 n = live + count <= (i64)FX_DEBRIS_POOL_CAPACITY ? count : (i64)FX_DEBRIS_POOL_CAPACITY - 1 - live;
  for (i64 i = 0; i < n; ++i) {
    f32 vx = game_randf() * 20.0f - 10.0f;
    f32 vy = game_randf() * 6.0f;
    f32 x = game_randf() * 480.0f;
    // A fixed height skips a draw, so the two settings leave the random sequence at different
    // places.
    f32 height = fixed_height ? 200.0f : game_randf() * 200.0f;
    if (s_debris_pool.count >= FX_DEBRIS_POOL_CAPACITY) continue;
    fx_debris_t* d = fx_debris_alloc(&s_debris_pool);
    actor_t& a = d->actor;
    a.queue = 2;
    a.material = 1;
    a.facing = (u8)(game_rand() % 2);
    // The depth follows the floor at this x, so the chunk comes down on the floor's own row.
    a.pos = {x, height, lair_floor_z(x)};
    a.vel = {vx, vy, 0.0f};
    a.colour = 0xFFFFFFFF;
    d->lifetime = 120;
    d->spin = game_randf() * 20.0f - 10.0f;
    set_anim(d, k_lair_wall_names[game_rand() % 10]);
  }
}

void fx_ice_debris_spawn(const actor_t* a) {
  if (!a) return;
  sound_override_t o;
  sound_override_init(&o);
  o.unique = 1;
  sound_play(sound_find("sfx_player_ice_escape"), &o);
  for (i32 i = 0; i < 10; ++i) shard(a, a->pos.z, k_ice_names, 7);
}

void fx_glass_debris_spawn(const prop_t* prop, f32 z) {
  if (!prop) return;
  sound_play_at_actor("sfx_prop_glass_pane_break", &prop->actor, nullptr);
  for (i32 i = 0; i < 20; ++i) shard(&prop->actor, z, k_glass_names, 9);
}

bool fx_debris_fall_into_hole(fx_debris_t* d) {
  const world_holes_t& w = s_world_holes;
  if (!w.enabled) return false;
  const actor_t& a = d->actor;
  // The footprint is centred on x but reaches back from z by the depth radius, in whole units.
  const f32 x0 = (f32)fx_trunc(a.pos.x - a.width / 2.0f), x1 = (f32)fx_trunc(a.pos.x + a.width / 2.0f);
  const f32 z0 = (f32)fx_trunc(a.pos.z - a.depth_radius), z1 = (f32)fx_trunc(a.pos.z);
  const i32 count = w.count < WORLD_HOLE_CAPACITY ? w.count : WORLD_HOLE_CAPACITY;
  for (i32 i = 0; i < count; ++i) {
    const world_hole_t& h = w.holes[i];
    // Only a chunk at or below the height of the hole's first corner can fall in; one still above
    // it passes over.
    if (!((f32)h.p[0].height >= a.pos.y)) continue;
    collide_poly_t poly;
    collide_poly_from_corners(&poly, h.p);
    // The cheap bounds test runs before the exact one, and fewer than three corners enclose no
    // area.
    if (poly.count < 3 || !box_overlaps_poly_bounds(x0, z0, x1, z1, &poly) || !collide_aabb_poly(x0, z0, x1, z1, &poly)) {
      continue;
    }
    walkable_area_t edges;
    edges.edge_count = 4;
    for (i32 k = 0; k < 4; ++k) {
      // The remainder joins corner 3 back to corner 0 and closes the outline.
      const collider_corner_t &p = h.p[k], &q = h.p[(k + 1) % 4];
      edges.edges[k] = {(f32)p.x, (f32)p.z, (f32)q.x, (f32)q.z};
    }
    const vec2 out = walkable_nearest_edge(&a, &edges);
    // vec2 has no z, so its y carries the depth. The first hole that matches decides, and the
    // height is left as it was.
    d->actor.pos.x = out.x, d->actor.pos.z = out.y;
    return true;
  }
  return false;
}

void fx_debris_update() {
  fx_pool_update(&s_debris_pool, [](fx_debris_t* d) {
    actor_t& a = d->actor;
    const bool finite = d->lifetime != (i32)FX_DEBRIS_FOREVER;
    a.depth = fx_trunc(30000.0f - a.pos.z - 1.0f) + a.depth_bias;
    // Later lines win: a finite chunk at floor level takes the ground depth, and one that has gone
    // into a hole takes the fallen depth whatever else holds.
    if (a.pos.y <= 0.0f && finite) a.depth = (i32)FX_DEPTH_GROUND;
    if (a.reserved_flag) a.depth = (i32)FX_DEBRIS_DEPTH_FALLEN;

    if (d->spin != 0.0f) {
      // The first bounce stops the spin but leaves the angle, so the chunk lies as it landed.
      if (d->bounces > 0) d->spin = 0.0f;
      a.angle += d->spin;
    }

    // Resting in its last 60 frames, the chunk blinks four frames on, four off.
    const bool blinking = finite && d->bounces >= 2 && d->age >= d->lifetime - k_debris_blink_frames;
    // For a lifetime of 120, blinking starts at age 60: ages 60 to 63 are drawn, 64 to 67 are not.
    // A lifetime under 60 blinks from its first resting frame.
    if (!blinking || fx_trunc((f32)d->age * 0.25f) % 2 != 0) {
      i32 ox, oy;
      actor_anim_origin((i32)a.anim, &ox, &oy);
      const f32 x = (f32)fx_trunc(a.pos.x);
      draw_sprite(a.queue, a.sprite, (u16)a.material, (u16)a.depth, x, (f32)fx_trunc(a.pos.z - a.pos.y), (f32)ox,
                  (f32)oy, a.angle, 1.0f, 1.0f, a.facing, a.flip_y, a.colour);
      if (d->shadow) {
        // The shadow is the same sprite in half-transparent black, unrotated and squashed to a
        // quarter height, kept on the floor row whatever the chunk's height.
        draw_sprite(a.queue, a.sprite, 1, 59600, x, (f32)fx_trunc(a.pos.z), (f32)ox, (f32)oy, 0.0f, 1.0f, 0.25f,
                    a.facing, a.flip_y, 0x80000000);
      }
    }

    a.pos.x += a.vel.x, a.pos.y += a.vel.y, a.pos.z += a.vel.z;
    a.vel.y -= 0.1f;
    a.vel.x *= 0.95f;
    a.vel.z *= 0.95f;
    // This must come before the landing test: it lowers the ground, and otherwise the chunk would
    // bounce on the floor level across the hole.
    if (fx_debris_fall_into_hole(d)) {
      a.reserved_flag = 1;
      a.ground = FX_DEBRIS_HOLE_GROUND;
    }
    if (a.pos.y < (f32)a.ground) {
      // The count stops at 2, which means at rest. Each landing returns half the speed, so falling
      // at 4 rises at 2.
      d->bounces = d->bounces + 1 < 2 ? d->bounces + 1 : 2;
      a.pos.y = (f32)a.ground;
      a.vel.y *= -0.5f;
    }
    if (d->bounces >= 2) {
      // Clearing the velocity each frame cancels the gravity added above. Age moves only here, so
      // a lifetime counts from the second landing and a chunk in flight does not expire.
      a.vel = {0.0f, 0.0f, 0.0f};
      if (d->age < (i32)FX_DEBRIS_FOREVER) ++d->age;
    }
    // Lengths 0 and 1 have nothing to step, and leaving out 0 also protects the remainder below.
    // With 5 frames, a loop goes from 4 to 0 and a hold stays at 4.
    if (a.anim_length > 1) {
      ++a.tick;
      if (a.anim_value == 0) a.tick %= a.anim_length;
      if (a.anim_value == 1 && a.tick >= a.anim_length) a.tick = a.anim_length - 1;
      a.sprite = anim_get_sprite((i32)a.anim, a.tick);
    }
    return d->age >= d->lifetime;
  });
}
