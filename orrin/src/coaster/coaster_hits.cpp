// What a hit on the coaster stage pays (points, a floating score in the
// shooter's colour, the hit streak and super meter), the floating scores
// themselves, and the damage that reaches the riders: every player at once,
// a life lost at no health, the ride left without lives.
#include <math.h>
#include <stdio.h>

#include "coaster/coaster.h"
#include "draw/color.h"
#include "draw/draw_calls.h"
#include "hud/hud.h"
#include "players/players.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

const u32 SCORE_LIFETIME = 60;
const u32 QUEUE_VIEW = 3;
const u16 MATERIAL_TEXT = 2, DEPTH_SCORE = 500;
const f32 SUPER_PER_HIT = 4.0f, SUPER_FULL = 200.0f;
const i32 LIVES_FLASH_TICKS = 180;
const f64 TAU = 6.283185307179586;

}  // namespace

coaster_ipoint_t coaster_rotate_point(coaster_ipoint_t p, coaster_ipoint_t q, f32 angle) {
  const f32 dx = (f32)(p.x - q.x), dy = (f32)(p.y - q.y);
  const f32 d = sqrtf(dx * dx + dy * dy);
  const f32 a = (atan2f((f32)(q.y - p.y), (f32)(q.x - p.x)) * 57.295776f + 180.0f + angle) * 0.017453292f;
  return {prop_whole(cosf(a) * d + (f32)q.x), prop_whole(sinf(a) * d + (f32)q.y)};
}

void coaster_score_popup_spawn(f32 x, f32 y, i32 points, u32 ignored, u32 colour, u32 style) {
  (void)ignored;
  sparse_array<coaster_score_popup_t>& pool = s_coaster.scores;
  if (!pool.items || pool.count + 1 >= COASTER_SCORE_CAPACITY) return;
  coaster_score_popup_t* s = pool.lookup(pool.alloc());
  s->pos[0] = x, s->pos[1] = y;
  s->colour = colour;
  s->points = points;
  s->lifetime = SCORE_LIFETIME;
  s->age = 0;
  s->style = style;
}

void coaster_score_popups_update() {
  sparse_array<coaster_score_popup_t>& pool = s_coaster.scores;
  if (!pool.items) return;
  u32 expired[COASTER_SCORE_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_score_popup_t* s) {
    char text[64];
    snprintf(text, sizeof text, "%d", s->points);
    u32 colour;
    if (s->style == 0) {
      // The number pulses between white and its colour every 6 ticks.
      const u32 hsv = color_rgb_to_hsv(s->colour);
      const u32 sat = (u32)(i32)(sin((f64)s_game.frame / 60.0 / 0.1 * TAU) * 127.5 + 127.5) & 0xFF;
      colour = color_hsv_to_rgb((hsv & ~0xFF00u) | sat << 8);
    } else {
      colour = color_hsv_to_rgb(((s->age * 20) % 256) | 0xFFFFFF00u);
    }
    draw_text_params_t t;
    draw_text_params_init(&t);
    t.font = 1;
    t.position = {floorf(s->pos[0]), floorf(s->pos[1])};
    t.colour = colour;
    t.text = text;
    draw_text(QUEUE_VIEW, MATERIAL_TEXT, DEPTH_SCORE, &t);
    s->pos[1] -= 1.0f;
    if (s->age >= s->lifetime && n < COASTER_SCORE_CAPACITY) expired[n++] = s->handle_word;
    ++s->age;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_score_popup_t* s = pool.lookup(expired[i])) pool.free(s);
  }
}

void coaster_award(f32 x, f32 y, i32 slot, u32 colour, i32 points, u32 style) {
  coaster_score_popup_spawn(x, y, points, 0, coaster_colour(colour), style);
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_add_score(slot, (u32)points);
  player_count_hit_landed(slot);
  if (colour < COASTER_RIDERS && s_coaster.riders[colour].laser_ticks == 0) {
    player_t& p = s_players[slot];
    p.super = fminf(fmaxf(p.super + SUPER_PER_HIT, 0.0f), SUPER_FULL);
  }
}

void coaster_riders_damage(f32 damage) {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t& p = s_players[slot];
    if (!p.joined || p.out) continue;
    player_take_damage(slot, damage);
    p.stats_level.streak = 0;
    player_count_hit_taken(slot);
    if (p.health <= 0.0f) coaster_rider_knocked_out(slot);
  }
}

void coaster_rider_knocked_out(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_t& p = s_players[slot];
  if (p.lives < 1) {
    if (!p.out) {
      if (s_coaster.seated_count > 0) --s_coaster.seated_count;
      p.hero = 0;  // the seat: the stage no longer runs this rider
      p.out = 1;
    }
    return;
  }
  player_clear_presses(slot);
  hud_lives_flash_start(slot, LIVES_FLASH_TICKS);
  p.lives = p.lives - 1 < 0 ? 0 : p.lives - 1 > 2 ? 2 : p.lives - 1;
  p.health = 100.0f;
  p.super = 0.0f;
}
