// Ground decals, water drops, ripples and splashes.
#include <math.h>

#include "anim/anim.h"
#include "bosses/bosses.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

// Keeps four independent pools of short-lived floor and water sprites. A spawner claims a slot and
// fills it; counters it leaves unset, such as age, rely on the slot arriving zeroed. Each update
// draws a record in its present state, then advances it and returns true once it has ended, so a
// new record is seen as it was spawned. Height is subtracted from z to get the screen row, and the
// moving water sorts by 30000 - z while decals and ripples use floor depths.
sparse_array<fx_depth_sprite_t> s_depth_sprite_pool;
sparse_array<fx_water_drop_t> s_water_particle_pool;
sparse_array<fx_ripple_t> s_ripple_pool;
sparse_array<fx_splash_t> s_splash_pool;

// For the ripple: 12 bytes of position, 4 of padding before the 8-byte pointer, 8 of times, 12 of
// byte fields and the 4-byte handle word make 48.
static_assert(sizeof(fx_water_drop_t) == 36 && sizeof(fx_ripple_t) == 48 && sizeof(fx_splash_t) == 48,
              "the water records keep their sizes");

namespace {

// White with the given alpha in the top byte. The clamp comes before the shift because a larger
// value would lose its high bits: 256 would turn fully transparent.
u32 white(i32 alpha) { return (u32)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24 | 0x00FFFFFFu; }

// Indexed by the drop's image number, which steps up as it ages, so the order here is the order
// shown.
const char* const k_water_drop_names[4] = {
    "fx/bosses/murla/particle_water_03", "fx/bosses/murla/particle_water_04", "fx/bosses/murla/particle_water_05",
    "fx/bosses/murla/particle_water_06"};

}  // namespace

void fx_depth_sprite_spawn(u32 render_queue, const vec3* position, const char* anim_name, i32 life, i32 fade,
                           u8 hflip) {
  fx_depth_sprite_t* d = s_depth_sprite_pool.lookup(s_depth_sprite_pool.try_alloc());
  if (!d) return;
  d->queue = render_queue;
  d->x = position->x, d->y = position->y, d->z = position->z;
  d->hflip = hflip;
  d->life = d->life_left = life;
  d->fade = fade;
  d->material = 1;
  d->anim = anim_find(anim_name);
  // An unknown name gives a negative index, which must not reach the library's array; length and
  // loop mode then stay 0.
  d->anim_length = d->anim < 0 ? 0 : (i32)anim_get_length(d->anim);
  const anim_library_t* library = anims_library();
  d->loop_mode = d->anim < 0 || !library ? 0 : library->anims[d->anim].end_action;
  d->sprite = anim_get_sprite(d->anim, 0);
  u64 anchor = anim_find_anchor(d->anim, 0, "render_depth");
  // The anchor's y sits in the upper 32 bits. A y of 0 counts as no anchor and adds no offset;
  // with the origin at 40 and the anchor at 30 the decal draws at 59700 + 10.
  i32 anchor_y = (i32)(u32)(anchor >> 32);
  if (anchor_y != 0) {
    i32 ox, oy;
    actor_anim_origin(d->anim, &ox, &oy);
    d->depth_offset = oy - anchor_y;
  }
}

void fx_depth_sprites_update() {
  fx_pool_update(&s_depth_sprite_pool, [](fx_depth_sprite_t* d) {
    d->depth = d->depth_offset + (i32)FX_DEPTH_DECAL;
    i32 alpha = 255;
    // With a fade of 60 and 30 ticks left, alpha is 127; before the fade begins it stays 255.
    if (d->life_left < d->fade) {  // a fade of 0 or less shows its end, transparent
      i32 left = d->life_left < 0 ? 0 : d->life_left;
      alpha = d->fade > 0 ? (i32)(255.0f * (f32)left / (f32)d->fade) : 0;
    }
    i32 ox, oy;
    actor_anim_origin(d->anim, &ox, &oy);
    draw_sprite(d->queue, d->sprite, (u16)d->material, (u16)d->depth, (f32)fx_trunc(d->x), (f32)fx_trunc(d->z - d->y),
                (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, d->hflip, d->vflip, white(alpha));
    if (d->anim_length > 1) {
      // A frame is one tick. With a length of 4, looping goes from 3 back to 0 and holding stays
      // at 3.
      ++d->frame;
      if (d->loop_mode == 0) d->frame %= d->anim_length;
      if (d->loop_mode == 1 && d->frame >= d->anim_length) d->frame = d->anim_length - 1;
      d->sprite = anim_get_sprite(d->anim, d->frame);
    }
    return --d->life_left <= 0;
  });
}

void fx_murla_water_update() {
  if (!s_water_particle_pool.count) return;
  sprite_t* images[4];
  // Looked up once per update and shared by all drops, instead of once per drop.
  for (i32 k = 0; k < 4; ++k) images[k] = sprite_find_by_name(k_water_drop_names[k]);
  fx_pool_update(&s_water_particle_pool, [&images](fx_water_drop_t* w) {
    if (w->image >= 0 && w->image < 4) {
      const sprite_t* s = images[w->image];
      f32 half = s ? (f32)s->source_width * 0.5f : 0.0f;
      draw_sprite(2, s, 1, (u16)fx_trunc(30000.0f - w->z), (f32)fx_trunc(w->x), (f32)fx_trunc(w->z - w->y), half, half,
                  0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
    }
    // The drop moves on its present speed before gravity lowers it: a vy of 1 lifts it by 1 now
    // and by 0.8 next tick.
    w->x += w->vx, w->y += w->vy, w->z += w->vz;
    w->vy -= 0.2f;
    --w->ticks_left;
    // Tested after the countdown, so a drop starting at 35 ticks changes image at 30, 20 and 10.
    if (w->ticks_left % 10 == 0) ++w->image;
    return w->ticks_left < 1 || w->y <= 0.0f || w->image >= 4 || w->image < 0;
  });
}

void fx_ripple_spawn(const vec3* position) {
  fx_ripple_t* r = s_ripple_pool.lookup(s_ripple_pool.try_alloc());
  // These draws must stay above the early return, or the game's random sequence would depend on
  // the room in this pool.
  u8 hflip = (u8)(game_rand() & 1), vflip = (u8)(game_rand() & 1);
  if (!r) return;
  r->x = position->x, r->y = position->y, r->z = position->z;
  r->sprite = sprite_find_by_name(fx_rand() % 2 ? "fx/water/water_ripples_1" : "fx/water/water_ripples_0");
  r->duration = fx_rand() % 60 + 30;
  r->hflip = hflip, r->vflip = vflip;
  i32 wet = s_murla_wet_level;
  // Clamped before narrowing to a byte. On a dry floor the ripple still takes a slot but starts
  // transparent.
  r->start_alpha = (u8)(wet < 0 ? 0 : wet > 255 ? 255 : wet);
}

void fx_ripples_update() {
  fx_pool_update(&s_ripple_pool, [](fx_ripple_t* r) {
    f32 age = (f32)r->age, duration = (f32)r->duration;
    i32 alpha = fx_trunc(fx_ease_clamped(age, 0.0f, duration, (f32)r->start_alpha, 0.0f, MATH_EASE_QUAD_OUT));
    // Grows evenly from 0.2 towards 0.9: at age 30 of 60 it is 0.55. The test avoids dividing by a
    // zero duration.
    f32 scale = r->duration > 0 ? age * 0.7f / duration + 0.2f : 0.9f;
    draw_sprite_centered(2, r->sprite, 1, (u16)FX_DEPTH_GROUND, (f32)fx_trunc(r->x), (f32)fx_trunc(r->z - r->y), 0.0f,
                         scale, scale, r->hflip, r->vflip, white(alpha));
    ++r->age;
    return r->age >= r->duration;
  });
}

void fx_splash_spawn(const vec3* position, f32 scale, f32 duration_factor, u16 start_alpha) {
  fx_splash_t* s = s_splash_pool.lookup(s_splash_pool.try_alloc());
  u8 hflip = (u8)(game_rand() & 1);
  if (!s) return;
  static const char* const names[3] = {"fx/water/water_splash_0", "fx/water/water_splash_1",
                                       "fx/water/water_splash_2"};
  s->x = position->x, s->y = position->y, s->z = position->z;
  s->sprite = sprite_find_by_name(names[fx_rand() % 3]);
  // A base of 45 with a factor of 0.5 gives 22 ticks. A result of 0 is still drawn once, since the
  // update tests the age after drawing.
  s->duration = fx_trunc((f32)(fx_rand() % 30 + 30) * duration_factor);
  s->scale = scale;
  s->hflip = hflip;
  s->start_alpha = (u8)(start_alpha & 0xFF);
}

void fx_splashes_update() {
  fx_pool_update(&s_splash_pool, [](fx_splash_t* s) {
    f32 duration = (f32)s->duration;
    f32 a = (f32)(s->age < 0 ? 0 : s->age > s->duration ? s->duration : s->age);
    f32 w = fminf(fmaxf(fx_ease(a, 0.0f, duration, 0.25f, 0.9f, MATH_EASE_QUAD_OUT), 0.25f), 0.9f) * s->scale;
    // Height is a multiple of the current width, so it carries the splash's scale as well: at
    // scale 1 the splash starts 0.25 wide and 1.5 * 0.25 = 0.375 high, and ends 0.9 wide with no
    // height.
    f32 h = fminf(fmaxf(fx_ease(a, 0.0f, duration, 1.5f, 0.0f, MATH_EASE_QUAD_IN), 0.0f), 1.5f) * w;
    i32 alpha = fx_trunc(fx_ease_clamped((f32)s->age, 0.0f, duration, (f32)s->start_alpha, 0.0f, MATH_EASE_QUAD_IN));
    // The pivot is the middle of the bottom edge, which keeps the foot on the floor while the
    // height shrinks.
    draw_sprite_pivot_norm(2, s->sprite, 1, (u16)fx_trunc(30000.0f - s->z), (f32)fx_trunc(s->x),
                           (f32)fx_trunc(s->z - s->y), 0.5f, 1.0f, 0.0f, w, h, s->hflip, s->vflip, white(alpha));
    ++s->age;
    return s->age >= s->duration;
  });
}
