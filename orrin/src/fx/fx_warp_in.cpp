// The hero warp-in and the beam-only warp of the cutscenes.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "render2d/material.h"
#include "shell/app.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const char* const k_warp_names[6] = {"fx_warp_red",  "fx_warp_blue",   "fx_warp_black",
                                     "fx_warp_pink", "fx_warp_yellow", "fx_warp_green"};

// Handles of the records that end during one update. A record is queued at most once per walk, so
// the pool's capacity is enough room.
u32 s_warp_free_queue[FX_WARP_IN_POOL_CAPACITY];

f32 frac() { return (f32)game_rand() / 32767.0f; }

// Whether the hero's slot names one of the six (a streamed record may hold anything).
bool slot_valid(const hero_t* h) { return h->slot >= 0 && h->slot < (i32)PLAYER_COUNT; }

// Draws the warp animation at its time, then moves the time on, wrapping at its length.
void draw_beam(fx_warp_in_t* w, u16 material, f32 x, f32 y, f32 angle) {
  i32 ox, oy;
  actor_anim_origin(w->anim.anim, &ox, &oy);
  draw_sprite(w->queue, anim_get_sprite(w->anim.anim, w->anim.time), material, (u16)w->depth, x, y, (f32)ox,
              (f32)oy, angle, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
  ++w->anim.time;
  // A missing animation has length 0, and the test avoids a modulo by zero.
  w->anim.time = w->anim.length ? w->anim.time % w->anim.length : 0;
}

void draw_crackles(const fx_warp_in_t* w) {
  u16 depth = (u16)(w->depth - 5);
  // hero_frame stores the count it asked for, up to 20, while the fill ignores indices beyond the
  // array, so the count is held to the array here.
  u32 count = w->crackle_count < FX_WARP_CRACKLES ? w->crackle_count : FX_WARP_CRACKLES;
  for (u32 i = 0; i < count; ++i) {
    const fx_warp_crackle_t& c = w->crackles[i];
    i32 segments = c.segment_count < (i32)FX_WARP_CRACKLE_SEGMENTS ? c.segment_count : (i32)FX_WARP_CRACKLE_SEGMENTS;
    u32 glow = math_color_lerp(c.colour, 0xFFFFFFFF, 0.5f);
    for (i32 k = 0; k < segments; ++k) {
      f32 x0 = c.start_x[k], y0 = c.start_y[k], x1 = c.end_x[k], y1 = c.end_y[k];
      // The glow is drawn first and stops one width short of both ends: at width 3, a segment 10
      // long glows from 3 to 7. The white line then covers the full length. A segment of no length
      // gets a zero direction instead of a division by zero.
      if (c.width > 1.0f) {
        f32 dx = x1 - x0, dy = y1 - y0, len = sqrtf(dx * dx + dy * dy);
        f32 ux = len > 0.0f ? dx / len : 0.0f, uy = len > 0.0f ? dy / len : 0.0f;
        draw_line(w->queue, (u16)w->material, depth, x0 + c.width * ux, y0 + c.width * uy, x1 - c.width * ux,
                  y1 - c.width * uy, c.width, glow);
      }
      draw_line(w->queue, (u16)w->material, depth, x0, y0, x1, y1, 1.0f, 0xFFFFFFFF);
    }
  }
}

// The end of a hero's warp: its slot takes control, its tint clears and, outside cutscenes, it calls out.
void complete(hero_t* h) {
  // The beam-only warp passes null here and ends without touching a hero.
  if (!h) return;
  if (slot_valid(h)) player_get(h->slot)->input_active = 1;
  h->actor.colour = 0xFFFFFFFF;
  if (!s_game.cutscene_active) sound_play_join_voice(h->actor.type);
}

// The hero a record names, when it still resolves to one.
hero_t* hero_of(const fx_warp_in_t* w) {
  // The low 32 bits of the handle must say hero before the result is cast to hero_t.
  if ((u32)w->entity != ENTITY_HERO) return nullptr;
  return (hero_t*)entity_from_handle(w->entity);
}

// One frame of hero mode at time t of duration d.
void hero_frame(fx_warp_in_t* w, hero_t* h, i32 t, i32 duration) {
  actor_t* a = &h->actor;
  f32 t_f = (f32)t, d_f = (f32)duration;
  f32 x = a->pos.x, y_land = a->pos.z - a->pos.y;
  // The phases are fractions of the duration. At 120 ticks the beam lands at tick 30 and is drawn
  // through tick 59, the hero appears at 60, and the crackles peak at 78 and can be drawn from 37
  // to 119.
  f32 quarter = d_f * 0.25f, half = d_f * 0.5f;
  f32 beam_y = math_ease_clamped(t_f, 0.0f, quarter, y_land - 200.0f, y_land, MATH_EASE_EXPO_IN);
  // True on just one tick, even when the quarter is fractional: at duration 50 it is 12.5, so tick
  // 13 passes and tick 14 does not.
  if (t_f >= quarter && (f32)(t - 1) < quarter) {
    camera_shake_set(5.0f, 5.0f);
    rumble_impact(vec2{5.0f, 5.0f});
    if (slot_valid(h)) rumble_preset(player_get_device(h->slot), 2);
  }
  if (t_f < half) draw_beam(w, (u16)w->material, x, beam_y, 0.0f);

  f32 peak = (f32)((f64)duration * 0.65);
  f32 d = fabsf(peak - t_f);
  f32 width = math_remap_clamped(d, 6.0f, 0.0f, 1.0f, 5.0f);
  f32 spread = d_f * 0.35f;
  // These are the crackles of an earlier frame, as the refill comes at the end of this function.
  if (spread > d) draw_crackles(w);

  i32 shown = (i32)half;
  if (t >= shown) {
    // Time moves by one per update and half the duration is below the duration, so this one-time
    // entrance is reached once per warp.
    if (t == shown) {
      a->alive = 1;
      hero_set_state(h, FX_HERO_STATE_ENTRANCE, true);
      vec3 spot = {x, 0.0f, y_land}, none = {0.0f, 0.0f, 0.0f};
      fx_warp_landing_spawn(slot_valid(h) ? (u32)player_get_color(h->slot) : a->type, &spot, &none, w->depth - 5);
      enemies_knock_down_in_view();
    }
    // Both colours share their low 24 bits, so only the top byte fades. It starts falling ten
    // ticks after the hero appears.
    a->flash_colour =
        math_color_lerp(0xFFFFFFFF, 0x00FFFFFF, math_remap_clamped(t_f, (f32)(shown + 10), d_f, 0.0f, 1.0f));
  }

  // The crackles are rebuilt on even game frames and held on odd ones, which makes them flicker at
  // half the frame rate.
  if (s_game.frame % 2 == 0) {
    // The game_rand results below are dropped, but the calls still advance the shared sequence;
    // removing one would change the random numbers that follow.
    f32 across = math_remap_clamped(d, spread, 0.0f, 0.0f, 35.0f);
    (void)game_rand();
    f32 tall = math_remap_clamped(d, spread, 0.0f, 0.0f, 70.0f);
    (void)game_rand();
    // At duration 120 the spread is 42, so 21 ticks from the peak this asks for 10 crackles in a
    // box 17.5 by 35. Outside the spread it gives 0, which clears them.
    u32 n = (u32)(i32)math_remap_clamped(d, spread, 0.0f, 0.0f, 20.0f);
    w->crackle_count = n;
    fx_crackle_box_t box = {w->crackle_colour, x - across / 2.0f, x + across / 2.0f, y_land - tall / 2.0f - 30.0f,
                            y_land + tall / 2.0f - 30.0f, width};
    for (u32 i = 0; i < n; ++i) fx_warp_crackle_fill(w, &box, i);
  }
}

// One frame of the beam-only warp: a beam rising 540 pixels, masked below its start.
void beam_frame(fx_warp_in_t* w, i32 t, i32 duration) {
  f32 ground = w->pos.z - w->pos.y;
  // The rise takes the first half of the duration; after that the beam stays 540 pixels up until
  // the record ends.
  f32 y = math_ease_clamped((f32)t, 0.0f, (f32)duration * 0.5f, ground, ground - 540.0f, MATH_EASE_EXPO_IN);
  // With no renderer or no clone the index stays negative, and the beam is drawn unmasked with the
  // record's own material.
  i32 material = s_app.renderer ? material_clone(s_app.renderer, FX_WARP_RECT_MASK_MATERIAL) : -1;
  if (material >= 0) {
    material_t* m = material_get(s_app.renderer, (u32)material);
    material_set_float(m, "u_invert", 1.0f);
    material_set_vec2(m, "u_top_left", 0.0f, w->pos.z);
    material_set_vec2(m, "u_lower_right", 480.0f, 270.0f);
  }
  draw_beam(w, (u16)(material >= 0 ? material : (i32)w->material), w->pos.x, y, 180.0f);
}

}  // namespace

// Leaves queue, material and depth alone, so a caller that does not go through fx_warp_in_spawn
// has to set them itself.
void fx_warp_in_init(fx_warp_in_t* w, const fx_warp_in_desc_t* desc) {
  sound_play_by_name("sfx_player_enter", nullptr);
  w->entity = desc->entity;
  w->pos = desc->pos;
  w->delay = desc->delay;
  w->duration = desc->duration;
  w->beam_only = desc->beam_only;
  w->time = 0;
  w->crackle_count = 0;
  w->anim = anim_player_t{};
  w->anim.anim = anim_find(k_warp_names[desc->colour < 6 ? desc->colour : 0]);
  w->anim.length = w->anim.anim < 0 ? 0 : (u32)anim_get_length(w->anim.anim);
  const anim_library_t* library = anims_library();
  // A missing animation has a negative index, which must not reach the library's table.
  w->anim.play_mode = w->anim.anim < 0 || !library ? 0 : (u32)library->anims[w->anim.anim].end_action;
  for (fx_warp_crackle_t& c : w->crackles) c.segment_count = 0;
}

void fx_warp_in_spawn(i32 depth, const fx_warp_in_desc_t* desc) {
  fx_warp_in_t* w = s_warp_in_pool.lookup(s_warp_in_pool.try_alloc());
  if (!w) return;  // a seventh warp-in: the hero arrives without one
  fx_warp_in_init(w, desc);
  w->queue = 2;
  w->material = 1;
  w->depth = depth;
}

void fx_warp_crackle_fill(fx_warp_in_t* w, const fx_crackle_box_t* box, u32 index) {
  if (index >= FX_WARP_CRACKLES) return;
  fx_warp_crackle_t& c = w->crackles[index];
  f32 x = box->x_min + frac() * (box->x_max - box->x_min);
  f32 y = box->y_min + frac() * (box->y_max - box->y_min);
  // The bolt has one heading, and each segment strays up to 65 degrees from it rather than from
  // the segment before, so the bolt does not curl back. Lengths run from 2 to 5.
  f32 base = frac() * 360.0f;
  c.colour = box->colour;
  c.width = box->width;
  for (i32 k = 0; k < (i32)FX_WARP_CRACKLE_SEGMENTS; ++k) {
    f32 length = frac() * 3.0f + 2.0f;
    f32 a = (base + frac() * 130.0f - 65.0f) * 0.017453292f;
    f32 ex = x + length * cosf(a), ey = y + length * sinf(a);
    c.start_x[k] = x, c.start_y[k] = y;
    c.end_x[k] = ex, c.end_y[k] = ey;
    // Counted before the bounds test, so the segment that leaves the box is still drawn. The early
    // exit also makes the number of random draws vary from crackle to crackle.
    c.segment_count = k + 1;
    x = ex, y = ey;
    if (ex < box->x_min || ex > box->x_max || ey < box->y_min || ey > box->y_max) break;
  }
}

void fx_warp_ins_update() {
  u32 queued = 0;
  sparse_array<fx_warp_in_t>& pool = s_warp_in_pool;
  for (u32 i = 0; i < pool.used; ++i) {
    fx_warp_in_t* w = &pool.items[i];
    if (!pool.live(w)) continue;
    // A delay of 2 skips two updates, and the third shows time 0.
    if (w->delay >= 1) {
      --w->delay;
      continue;
    }
    // The handle is resolved again each frame, so no hero pointer is kept between updates.
    hero_t* h = w->beam_only ? nullptr : hero_of(w);
    if (!w->beam_only && !h) {  // the hero vanished: the record goes, touching nothing else
      s_warp_free_queue[queued++] = w->handle_word;
      continue;
    }
    if (w->duration < 1) {  // only a damaged stream holds one: the warp ends at once
      complete(h);
      s_warp_free_queue[queued++] = w->handle_word;
      continue;
    }
    if (w->beam_only) {
      beam_frame(w, w->time, w->duration);
    } else {
      hero_frame(w, h, w->time, w->duration);
    }
    // Time runs from 0 to duration - 1, so a duration of 120 draws 120 frames and completes on the
    // last.
    if (++w->time >= w->duration) {
      complete(h);
      s_warp_free_queue[queued++] = w->handle_word;
    }
  }
  // Freeing waits until the walk is over, so the pool does not change while it is being stepped
  // through.
  for (u32 q = 0; q < queued; ++q) pool.free(pool.lookup(s_warp_free_queue[q]));
}
