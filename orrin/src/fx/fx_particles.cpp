// Small particles, afterimages, area emitters and spark emitters.
#include <math.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "math/math_routines.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "state/game_state.h"

sparse_array<fx_particle_t> s_small_particle_pool;
sparse_array<fx_afterimage_t> s_afterimage_pool;
sparse_array<fx_area_emitter_t> s_area_emitter_pool;
sparse_array<fx_spark_emitter_t> s_spark_emitter_pool;

namespace {

const u32 k_palettes[3][4] = {
    {0xFF52F0F6, 0xFF31BCF1, 0xFF2258E2, 0xFF2222B2},
    {0xFFFFFFFF, 0xFFFDFBD0, 0xFFF29956, 0xFFF9FB99},
    {0xFFFFFFFF, 0xFFFFE1E1, 0xFFC8C8C8, 0xFFC864C8},
};
const u32 k_particle_fade_colour = 0xFF52F0F6;
const f32 k_deg = 0.017453292f;

u32 palette_colour(u32 palette) {
  if (palette == 0) {
    i32 a = fx_rand(), b = fx_rand();
    return b % 11 == 0 ? 0xFFFFFFFF : k_palettes[0][a % 4];
  }
  if (palette <= 2) return k_palettes[palette][fx_rand() % 4];
  return 0xFFFFFFFF;
}

// The brightness of a particle's dot, 32 to 255 (one effects random number).
i32 dot_brightness() { return (i32)((f32)fx_rand() / 32767.0f * 223.0f + 32.0f); }

// The dot of a particle: a filled 1- or 2-pixel grey square of brightness `b`
// written straight into its queue's list (null: none), without a draw call of
// its own.
void push_dot(render_list_t* list, u32 depth, i32 x, i32 y, i32 b) {
  i32 side = b > 225 ? 2 : 1;
  u32 grey = (u32)b;
  if (!list) return;
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, FX_PARTICLE_DOT_MATERIAL, 0, 0));
  if (c) *c = {x, y, x + side, y + side, 0.0f, grey | grey << 8 | grey << 16 | 0xFF000000u};
}

render_line_pair_cmd_t* push_streak(render_list_t* list, u16 material, u16 depth) {
  if (!list) return nullptr;
  return (render_line_pair_cmd_t*)render_list_push(list, render2d_exec_line_pair,
                                                    render_cmd_size<render_line_pair_cmd_t>(),
                                                    render_key_make(depth, material, 0, 0));
}

// The shade of an afterimage in a hero's colour: darkest first, lighter as it ages.
u32 hero_shade(i32 hero_colour, i32 age) {
  i32 shade = age < 4 ? 0 : age < 8 ? 1 : 2;
  return (hero_color_shade(hero_colour, shade) & 0x00FFFFFFu) | 0x80000000u;
}

}  // namespace

void fx_particles_emit(u32 queue, const vec3* pos, const vec3* vel, u32 count, f32 speed, i32 max_life,
                       u32 palette) {
  // A batch of the whole pool or more never fits, whatever is live: it draws nothing.
  if (count < 1 || count >= FX_PARTICLE_POOL_CAPACITY) return;
  bool fits = count < FX_PARTICLE_POOL_CAPACITY - s_small_particle_pool.count;
  for (u32 i = 0; i < count; ++i) {
    fx_particle_desc_t d;
    d.life = fx_trunc(game_randf() * ((f32)max_life - 1.0f) + 1.0f);
    d.thickness = game_rand() % 11 == 0 ? 2 : 1;
    f32 a = game_randf() * 360.0f * k_deg;
    f32 s = game_randf() * (speed - speed / 2.0f) + speed / 2.0f;
    d.vel.x = cosf(a) * s + vel->x;
    d.vel.y = sinf(a) * s + vel->y;
    d.vel.z = game_randf() * 2.0f * vel->z - vel->z;
    d.damping = game_randf() * 0.2f + 0.75f;
    d.pos = *pos;
    d.palette = palette;
    if (fits) fx_particle_spawn(queue, FX_PARTICLE_AUTO_DEPTH, &d);
  }
}

void fx_particle_spawn(u32 queue, u32 depth, const fx_particle_desc_t* desc) {
  fx_particle_t* p = s_small_particle_pool.lookup(s_small_particle_pool.try_alloc());
  if (!p) return;
  p->pos = desc->pos;
  p->vel = desc->vel;
  p->damping = desc->damping;
  p->life = desc->life;
  p->thickness = desc->thickness;
  p->prev = desc->pos;
  p->material = 1;
  p->queue = queue;
  p->depth = depth;
  p->colour = palette_colour(desc->palette);
}

void fx_particles_update() {
  // The queue's list, looked up again only when the queue differs from the last particle's.
  u32 queue = 0xFFFFFFFF;
  render_list_t* list = nullptr;
  fx_pool_update(&s_small_particle_pool, [&queue, &list](fx_particle_t* p) {
    // The dot's random number is the step's only one: drawn first, its long
    // chain of float steps runs beside the streak's work.
    const i32 brightness = dot_brightness();
    u32 depth = p->depth == FX_PARTICLE_AUTO_DEPTH ? (u32)fx_trunc(30000.0f - p->pos.z) : p->depth;
    // The streak from the last place to this one and on to the next, as one
    // command of two lines.
    if (p->queue != queue) queue = p->queue, list = render_queue_get(queue);
    render_line_pair_cmd_t* streak = push_streak(list, (u16)p->material, (u16)depth);
    const i32 thickness = (i32)(f32)p->thickness;
    if (streak) {
      streak->lines[0] = {p->prev.x, p->prev.z - p->prev.y, p->pos.x, p->pos.z - p->pos.y, thickness, 0.0f, p->colour};
    }
    p->prev = p->pos;
    vec3 before = p->pos;
    p->pos.x += p->vel.x, p->pos.y += p->vel.y, p->pos.z += p->vel.z;
    p->pos.x += p->drift.x, p->pos.y += p->drift.y, p->pos.z += p->drift.z;
    if (streak) {
      streak->lines[1] = {before.x, before.z - before.y, p->pos.x, p->pos.z - p->pos.y, thickness, 0.0f, p->colour};
    }
    p->colour = math_color_lerp(p->colour, k_particle_fade_colour, 0.02f);
    push_dot(list, (u16)depth, fx_trunc(p->pos.x), fx_trunc(p->pos.z - p->pos.y), brightness);
    p->vel.x *= p->damping, p->vel.y *= p->damping, p->vel.z *= p->damping;
    p->pos.x += p->drift.x, p->pos.y += p->drift.y, p->pos.z += p->drift.z;
    p->drift.y -= 0.08f;
    if (p->pos.y <= 0.0f) {
      p->drift.y *= -0.25f;
      p->pos.y = fmaxf(0.0f, p->pos.y);
    }
    return --p->life <= 0;
  });
}

void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_desc_t* desc) {
  fx_afterimage_t* a = s_afterimage_pool.lookup(s_afterimage_pool.try_alloc());
  if (!a) return;
  a->sprite = desc->sprite;
  a->colour = desc->start_colour;
  a->angle = desc->angle;
  a->scale = desc->scale;
  a->queue = queue;
  a->material = material;
  a->depth = (i32)depth;
  a->flip_x = desc->facing;
  a->pos = desc->pos;
  a->pivot_x = desc->origin_x;
  a->pivot_y = desc->origin_y;
  a->lifetime = desc->life;
  a->hero_colour = desc->hero_colour;
  a->fade = desc->fade;
}

void fx_afterimages_update() {
  bool advance = fx_anim_advances();
  fx_pool_update(&s_afterimage_pool, [advance](fx_afterimage_t* a) {
    // A lifetime of 0 or less shows the end state once.
    i32 age = a->age < 0 ? 0 : a->age > a->lifetime ? a->lifetime : a->age;
    f32 t = a->lifetime > 0 ? (f32)age / (f32)a->lifetime : 1.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    u32 colour = math_color_lerp(a->colour, 0x00000000, t);
    if (a->hero_colour >= 0) colour = hero_shade(a->hero_colour, a->age);
    if (a->fade) {
      f32 alpha = a->lifetime > 0 ? 255.0f - (f32)age * 255.0f / (f32)a->lifetime : 0.0f;
      i32 byte = (i32)alpha;
      byte = byte < 0 ? 0 : byte > 255 ? 255 : byte;
      colour = (colour & 0x00FFFFFFu) | (u32)byte << 24;
    }
    draw_sprite(a->queue, a->sprite, (u16)a->material, (u16)a->depth, (f32)fx_trunc(a->pos.x),
                (f32)fx_trunc(a->pos.z - a->pos.y), (f32)a->pivot_x, (f32)a->pivot_y, a->angle, a->scale, a->scale,
                a->flip_x, 0, colour);
    bool ended = a->age >= a->lifetime;
    if (advance) ++a->age;
    return ended;
  });
}

void fx_area_emitter_spawn(u32 queue, const vec3* pos, u32 total, u32 duration, f32 height_range, f32 half_width,
                           u8 alternative_kinds, u8 direct) {
  fx_area_emitter_t* e = s_area_emitter_pool.lookup(s_area_emitter_pool.try_alloc());
  if (!e) return;
  e->pos = *pos;
  e->half_width = half_width;
  e->height_range = height_range;
  e->duration = (f32)duration;
  e->queue = queue;
  e->total_count = total;
  e->alternative_kinds = alternative_kinds;
  e->direct = direct;
}

void fx_area_emitters_update() {
  fx_pool_update(&s_area_emitter_pool, [](fx_area_emitter_t* e) {
    if (e->duration > 0.0f) {
      e->accumulator += (f32)e->total_count / e->duration;
      // More explosions than the sprite pool holds could never show: a damaged
      // record's count is held there (and a value that is no number spawns none).
      f32 whole = e->accumulator >= 1.0f ? floorf(e->accumulator) : 0.0f;
      u32 n = whole < (f32)FX_SPRITE_POOL_CAPACITY ? (u32)whole : FX_SPRITE_POOL_CAPACITY;
      e->accumulator -= whole;
      for (u32 i = 0; i < n; ++i) {
        u32 kind = e->alternative_kinds ? (u32)(game_rand() % 2) + 8 : (u32)(game_rand() % 3) + 7;
        vec3 at;
        at.x = game_randf() * 2.0f * e->half_width - e->half_width + e->pos.x;
        at.y = game_randf() * e->height_range + e->pos.y;
        at.z = game_randf() * e->half_width - e->half_width / 2.0f + e->pos.z;
        u8 flip = (u8)(game_rand() % 2);
        i32 depth = fx_trunc(30000.0f - at.z);
        if (!e->direct) {
          fx_sprite_spawn_kind(e->queue, kind, &at, flip, depth, 0.0f);
        } else if (sprite_fx_t* s = fx_sprite_try_alloc()) {
          fx_sprite_fill(s, e->queue, fx_sprite_kind_name(kind), &at, depth);
          s->desc.material = 24;
          s->desc.colour = 0xFFFFFFC0;
          s->desc.flip_x = flip;
        }
      }
    }
    bool ended = (f32)e->age >= e->duration || !(e->duration > 0.0f);
    ++e->age;
    return ended;
  });
}

void fx_spark_emitters_update() {
  fx_pool_update(&s_spark_emitter_pool, [](fx_spark_emitter_t* e) {
    if (e->countdown <= 0) {
      e->countdown = fx_trunc(game_randf() * ((f32)e->max_interval - (f32)e->min_interval) + (f32)e->min_interval);
      fx_particles_emit(e->queue, &e->pos, &e->vel, e->count < 1 ? 0u : (u32)e->count, e->speed, e->max_life,
                        e->palette);
    }
    --e->countdown;
    return false;
  });
}
