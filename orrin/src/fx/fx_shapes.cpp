// Circle-mask particles, polygon rings and shock rings.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "core/hash.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "render2d/material.h"
#include "shell/app.h"

// Draws three kinds of shape, each moving from a start state to an end state. A spawner copies the
// caller's record into a pool slot, and the matching update eases the age into a fraction, mixes
// every start and end pair by it, draws the result and then ages the record. The walk callbacks
// return true once a record has reached its duration. Circle particles and shock rings share the
// masked material, and circle particles can also feed the afterimage pool.
sparse_array<fx_circle_particle_t> s_circle_particle_pool;
sparse_array<fx_tween_t> s_tween_pool;
sparse_array<fx_shock_ring_t> s_shock_ring_pool;

namespace {

const f32 k_deg = 0.017453292f;

// Gives a at e = 0 and b at e = 1; mix(10, 60, 0.25) is 7.5 + 15 = 22.5. e is not clamped, so a
// value outside 0 to 1 lands beyond the two ends.
f32 mix(f32 a, f32 b, f32 e) { return a * (1.0f - e) + b * e; }

// The fraction of the way from start to end at this age.
f32 progress(i32 age, i32 duration, i32 ease) { return fx_ease((f32)age, 0.0f, (f32)duration, 0.0f, 1.0f, ease); }

// The material to draw with: for the circle mask a copy of it for this
// frame with its centre, radius and inversion set.
u16 masked(u32 material, const f32 center[2], f32 radius, f32 invert) {
  // Other materials pass through unchanged, and so does the mask when there is no renderer to
  // clone it in.
  if (material != FX_MATERIAL_CIRCLE_MASK || !s_app.renderer) return (u16)material;
  i32 clone = material_clone(s_app.renderer, FX_MATERIAL_CIRCLE_MASK);
  // With no clone to be had, the shape is drawn with the shared material and its uniforms stay
  // untouched.
  if (clone < 0) return (u16)material;
  material_t* m = material_get(s_app.renderer, (u32)clone);
  // Hashed once: every circle particle sets them on a clone of its own each frame.
  static const u32 k_center = hash_name("u_center"), k_radius = hash_name("u_radius"),
                   k_invert = hash_name("u_invert");
  // The sizes are in bytes: 8 for the two floats of the centre, 4 for a single float.
  material_set_uniform_hash(m, k_center, center, 8);
  material_set_uniform_hash(m, k_radius, &radius, 4);
  material_set_uniform_hash(m, k_invert, &invert, 4);
  return (u16)clone;
}

template <typename T>
void copy_in(sparse_array<T>* pool, const T* record) {
  T* slot = pool->lookup(pool->try_alloc());
  if (!slot) return;
  // The handle word belongs to the slot, not to the caller. The whole-record copy overwrites it,
  // so it is saved first and put back afterwards.
  u32 handle = slot->handle_word;
  *slot = *record;
  slot->handle_word = handle;
  // Whatever age the caller left in the record is ignored.
  slot->age = 0;
}

}  // namespace

void fx_circle_particle_spawn(const fx_circle_particle_t* p) { copy_in(&s_circle_particle_pool, p); }
void fx_tween_spawn(const fx_tween_t* t) { copy_in(&s_tween_pool, t); }
void fx_shock_ring_spawn(const fx_shock_ring_t* r) { copy_in(&s_shock_ring_pool, r); }

void fx_circle_particles_update() {
  fx_pool_update(&s_circle_particle_pool, [](fx_circle_particle_t* p) {
    const f32 e = progress(p->age, p->duration, p->ease);
    const f32 x = mix(p->start_x, p->end_x, e), y = mix(p->start_y, p->end_y, e), z = mix(p->start_z, p->end_z, e);
    u32 colour = math_color_lerp(p->start_color, p->end_color, e);
    const f32 scale = mix(p->start_scale, p->end_scale, e);
    const f32 angle = mix(p->start_angle, p->end_angle, e);
    // A negative depth is worked out anew from the moving z: z = 150 gives 29850, and a larger z
    // gives a smaller depth.
    const i32 depth = p->depth < 0 ? fx_trunc(30000.0f - z) : p->depth;
    sprite_t* sprite = anim_get_sprite(p->anim, p->frame);
    i32 ox, oy;
    actor_anim_origin(p->anim, &ox, &oy);
    u16 material;
    // Even steps of age * blink_rate flash. At a rate of 0.25, ages 0 to 3 are white, 4 to 7
    // normal and 8 to 11 white again. The flash material replaces the mask for those ticks.
    if (p->blink_rate > 0.0f && fx_trunc((f32)p->age * p->blink_rate) % 2 == 0) {
      colour = 0xFFFFFFFF;
      material = (u16)FX_MATERIAL_FLASH;
    } else {
      material = masked(p->material, p->mask_center, p->mask_radius, 0.0f);
    }
    const f32 sx = (f32)fx_trunc(x), sy = (f32)fx_trunc(z - y);
    draw_sprite(p->render_queue, sprite, material, (u16)depth, sx, sy, (f32)ox, (f32)oy, angle, scale, scale, 0, 0,
                colour);
    const i64 length = anim_get_length(p->anim);
    // The frame moves on after the draw and wraps at the animation's length. The 64-bit sum cannot
    // overflow, and a length of 0 avoids the division.
    p->frame = length > 0 ? (i32)(((i64)p->frame + 1) % length) : 0;
    if (p->trail && p->age % 2 == 0) {
      fx_afterimage_desc_t d = {};
      // Every second tick leaves a copy halfway between the current colour and opaque black.
      // During a flash the current colour is white, so the copy turns grey.
      d.start_colour = math_color_lerp(colour, 0xFF000000, 0.5f);
      d.sprite = sprite;
      d.pos = {x, y, z};
      d.origin_x = ox, d.origin_y = oy;
      d.scale = scale;
      d.life = 16;
      d.hero_colour = -1;
      d.fade = 1;
      fx_afterimage_spawn(p->render_queue, FX_MATERIAL_TRAIL, (u32)(depth + 2), &d);
    }
    // A duration of 30 draws ages 0 to 29. A duration of 0 or less still gets one draw, because
    // the test follows it.
    if (++p->age < p->duration) return false;
    // The callback runs before the walk is told that the record is finished, so it can still read
    // the particle's fields.
    if (p->on_done) p->on_done(p);
    return true;
  });
}

void fx_tweens_update() {
  const bool advance = fx_anim_advances();
  fx_pool_update(&s_tween_pool, [advance](fx_tween_t* t) {
    const f32 e = progress(t->age, t->duration, t->ease);
    const f32 x = mix(t->start_x, t->end_x, e), y = mix(t->start_y, t->end_y, e), z = mix(t->start_z, t->end_z, e);
    const u32 colour = math_color_lerp(t->start_color, t->end_color, e);
    const i32 depth = t->depth < 0 ? fx_trunc(30000.0f - z) : t->depth;
    draw_polygon_ring(t->render_queue, (u16)t->material, (u16)depth, x, z - y, mix(t->start_radius, t->end_radius, e),
                      t->sides, mix(t->start_width, t->end_width, e), colour, colour, 0.0f, 0.0f);
    // While the world stands still the ring is redrawn at the same age instead of disappearing.
    if (advance) ++t->age;
    return t->age >= t->duration;
  });
}

void fx_shock_rings_update() {
  fx_pool_update(&s_shock_ring_pool, [](fx_shock_ring_t* r) {
    const f32 e = progress(r->age, r->duration, r->ease);
    vec3 start = {r->start_x, r->start_y, r->start_z}, end = {r->end_x, r->end_y, r->end_z};
    // With a followed entity the points are offsets, added to its position on local copies each
    // tick, so the record itself never accumulates them.
    if (r->follow) {
      if (const actor_t* a = entity_from_handle(r->follow)) {
        start = {start.x + a->pos.x, start.y + a->pos.y, start.z + a->pos.z};
        end = {end.x + a->pos.x, end.y + a->pos.y, end.z + a->pos.z};
      } else {
        r->follow = 0;  // the entity went: the ring stays where its points say
      }
    }
    // Height is subtracted from z to get the screen row.
    const f32 bx = mix(start.x, end.x, e), by = mix(start.z, end.z, e) - mix(start.y, end.y, e);
    const f32 a = (360.0f - mix(r->start_angle, r->end_angle, e)) * k_deg;
    const f32 length = mix(r->start_length, r->end_length, e);
    const f32 tx = bx + cosf(a) * length, ty = by + sinf(a) * length;
    // Widths are halved because the corners lie on both sides of the axis from base to tip.
    const f32 w1 = mix(r->start_base_width, r->end_base_width, e) / 2.0f;
    const f32 w2 = mix(r->start_tip_width, r->end_tip_width, e) / 2.0f;
    const f32 lx = cosf(a + 90.0f * k_deg), ly = sinf(a + 90.0f * k_deg);
    const f32 rx = cosf(a - 90.0f * k_deg), ry = sinf(a - 90.0f * k_deg);
    const u32 colour = math_color_lerp(r->start_color, r->end_color, e);
    // The corners go round the outline: base, tip, tip, base. The first texture coordinate runs
    // from 0 at the base to 1 at the tip, the second across the width.
    const vertex2d_t corners[4] = {
        {bx + w1 * lx, by + w1 * ly, 0.0f, 0.0f, 1.0f, colour},
        {tx + w2 * lx, ty + w2 * ly, 0.0f, 1.0f, 1.0f, colour},
        {tx + w2 * rx, ty + w2 * ry, 0.0f, 1.0f, 0.0f, colour},
        {bx + w1 * rx, by + w1 * ry, 0.0f, 0.0f, 0.0f, colour},
    };
    const u16 material = masked(r->material, r->mask_center, r->mask_radius, r->mask_invert);
    draw_quad_corners(r->render_queue, material, (u16)r->depth, corners, 4, colour);
    return ++r->age >= r->duration;
  });
}
