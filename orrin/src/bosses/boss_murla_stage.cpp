// The sea witch's stage: the wet background that fades in and wobbles while
// her waves soak the floor, the water material on the heroes, their splashes
// and ripples, the mist props that clear and return, and the water loop sound.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "bosses/boss_murla.h"
#include "bosses/bosses.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_ground.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

i16 s_murla_wet_level;
i16 s_murla_mist_level = 255;
u64 s_murla_water_voice;

namespace {

const f32 k_pi = 3.14159265f;
const u32 k_material_water = 29;
const u16 k_wet_depth = 59700;
const char k_wet_background[] = "backgrounds/nocrop_background_episode4_boss_wet";

// The game frame whose tick last renewed the heroes' water materials, + 1 (0
// never), and the copy each hero got then (by hero pool slot; 0 none). Neither
// is saved: a copy lives for the frame that made it.
u32 s_water_frame;
u32 s_water_clone[PLAYER_COUNT];

// The hero of each present slot (joined, not out) whose handle resolves.
template <typename F>
void present_heroes(F visit) {
  for (i32 i = 0; i < (i32)PLAYER_COUNT; i++) {
    player_t* p = player_get(i);
    if (!p || !p->joined || player_is_out(i)) continue;
    hero_t* h = s_hero_pool.lookup(p->hero);
    if (h && h->actor.alive) visit(h);
  }
}

// The sprite drawn row by row, each of its R source rows shifted by
// 5 sin(2 pi (5 r / R + t / 2)): five crests over its height, drifting.
void draw_wavy_background(const sprite_t* s, u32 colour, f32 t) {
  if (!s || s->source_height <= 0) return;
  const i32 rows = s->source_height;
  for (i32 r = 0; r < rows; r++) {
    const f32 shift = 5.0f * sinf(2.0f * k_pi * (5.0f * (f32)r / (f32)rows + t / 2.0f));
    const vec2 a = {0.0f, (f32)r / (f32)rows}, b = {1.0f, (f32)(r + 1) / (f32)rows};
    draw_sprite_crop(2, s, 1, k_wet_depth, -5.0f + shift, 0.0f, a, b, 1.0f, 1.0f, colour);  // the crop places the row
  }
}

// This tick's copy of the water material for the hero, its uniforms set; the
// hero's layer names the water material whether or not a copy could be had.
void water_on(hero_t* h, f32 strength) {
  h->actor.material = k_material_water;
  const u32 slot = h->handle_word & 0xFFFF;
  if (slot >= PLAYER_COUNT) return;
  render2d_t* r = s_app.renderer;
  const i32 clone = r ? material_clone(r, k_material_water) : -1;
  s_water_clone[slot] = clone < 0 ? 0u : (u32)clone;
  if (clone < 0) return;
  material_t* m = material_get(r, (u32)clone);
  material_set_float(m, "u_water_y", h->actor.pos.z - 8.0f);
  material_set_float(m, "u_water_a", strength);
}

bool on_floor(const actor_t* a) { return a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f; }

void splash(const hero_t* h, u16 wet) {
  const vec3 p = h->actor.pos;
  const vec3 at = {p.x, p.y, p.z + 1.0f};
  fx_splash_spawn(&at, 1.0f, 0.9f, wet);
  for (i32 k = 0; k < 5; k++) {
    const f32 x = p.x + 10.0f * game_randf() - 5.0f;
    const f32 z = p.z + 3.0f * game_randf() + 2.0f;
    const f32 scale = 0.25f + 0.5f * game_randf();
    const f32 life = 0.5f + 0.25f * game_randf();
    const vec3 drop = {x, p.y, z};
    fx_splash_spawn(&drop, scale, life, wet);
  }
  fx_ripple_spawn(&p);
}

}  // namespace

void boss_murla_wet_stage_update(enemy_t* witch) {
  if (s_murla_wet_level <= 0) return;
  const f32 t = (f32)s_game.frame / 60.0f;
  const u32 alpha = (u32)(s_murla_wet_level > 255 ? 255 : s_murla_wet_level);
  draw_wavy_background(sprite_find_by_name(k_wet_background), alpha << 24 | 0x00FFFFFFu, t);
  if (!(witch->state == ENEMY_SUMMON && witch->phase == BOSS_MURLA_WATER_WAVES)) {
    s_murla_wet_level = (i16)(s_murla_wet_level - 2);
    if (s_murla_wet_level <= 0) {
      s_murla_wet_level = 0;
      boss_murla_heroes_reset_layer();
      return;
    }
  }
  const u16 wet = (u16)s_murla_wet_level;
  const f32 strength = (f32)s_murla_wet_level / 255.0f;
  s_water_frame = s_game.frame + 1;
  memset(s_water_clone, 0, sizeof s_water_clone);
  present_heroes([&](hero_t* h) {
    actor_t* a = &h->actor;
    water_on(h, strength);
    const bool lands = h->state == HERO_STATE_LAND && a->tick == 1 && a->hit_stop == 0;
    const bool falls = h->state == HERO_STATE_KNOCKDOWN && on_floor(a) && a->tick == 2;
    if (lands || falls) splash(h, wet);
    if (on_floor(a)) {
      const u32 every = h->target_vel_x != 0.0f ? 4u : 20u;
      if (s_game.frame % every == 0) fx_ripple_spawn(&a->pos);
    }
  });
}

void boss_murla_heroes_reset_layer() {
  present_heroes([](hero_t* h) { h->actor.material = 1; });
}

u32 boss_murla_hero_draw_layer(const hero_t* h) {
  const u32 layer = h->actor.material;
  if (layer != k_material_water) return layer;
  const u32 slot = h->handle_word & 0xFFFF;
  const bool renewed = s_water_frame == s_game.frame + 1 && slot < PLAYER_COUNT && s_water_clone[slot];
  return renewed ? s_water_clone[slot] : 1u;
}

void boss_murla_mist_set_opacity(i32 level) {
  static i32 s_front = -2, s_mid = -2;  // the type rows, found once the table is loaded
  if (s_front == -2 || s_mid == -2) {
    if (s_prop_types.count == 0) return;
    s_front = prop_type_find("mist_front");
    s_mid = prop_type_find("mist_mid");
  }
  const u32 byte = (u32)(level < 0 ? 0 : level > 255 ? 255 : level) << 24;
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    if (!s_prop_pool.live(p) || !p->actor.alive || p->type_index < 0) continue;
    if (p->type_index != s_front && p->type_index != s_mid) continue;
    p->actor.colour = (p->actor.colour & 0x00FFFFFFu) | byte;
  }
}

void boss_murla_water_loop_start() {
  boss_murla_water_loop_stop();
  s_murla_water_voice = sound_play_by_name("sfx_boss_murla_water_loop", nullptr);
  voice_fade_volume(s_murla_water_voice, 0.5f, 1.0f);
}

void boss_murla_water_loop_fade_out() { voice_fade_volume(s_murla_water_voice, 0.0f, 2.0f); }

void boss_murla_water_loop_stop() {
  if (s_murla_water_voice) sound_stop(s_murla_water_voice);
  s_murla_water_voice = 0;
}
