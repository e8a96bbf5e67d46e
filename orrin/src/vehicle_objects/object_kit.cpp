// The vehicle objects' helper kit (object_kit.h).
#include "vehicle_objects/object_kit.h"

#include <math.h>
#include <string.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "text/font.h"
#include "text/rich_text.h"
#include "save/story.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/object_types.h"

namespace {

// What a refused index reads and where its writes go; zeroed on every refusal.
mobj_t s_no_mobj;
trovak_t s_no_trovak;

}  // namespace

// ---- checked access -----------------------------------------------------------------

bool mobj_slot_valid(i32 slot) { return slot >= 0 && slot < MOBJ_CAPACITY; }

mobj_t* mobj_at(i32 slot) {
  if (mobj_slot_valid(slot)) return &s_mobj[slot];
  s_no_mobj = mobj_t{};
  return &s_no_mobj;
}

trovak_t* trovak_at(i32 index) {
  if (index >= 0 && index < TROVAK_COUNT) return &s_trovak[index];
  s_no_trovak = trovak_t{};
  return &s_no_trovak;
}

trovak_t* trovak_player_at(i32 player) { return trovak_at(player >= 0 && player < TROVAK_SLOTS ? player : -1); }

bool waypoint_set_valid(i32 set) { return set >= 0 && set < WAYPOINT_SET_CAPACITY; }
bool model_index_valid(i32 model) { return model >= 0 && model < OBJ_MODEL_CAPACITY; }

i32 ss_colour_index(i32 colour) { return colour < 0 ? 0 : colour > VEHICLE_COLORS - 1 ? VEHICLE_COLORS - 1 : colour; }

// ---- band, shots, vehicles ------------------------------------------------------------

bool ss_in_band(i32 camera, f32 y) {
  const mcam_t& c = s_mcam[camera == 1 ? 1 : 0];
  return y >= c.y - ss_draw_distance && y <= c.y;
}

i32 mobj_shot_test(f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz) {
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, x, y, z, hx, hy, hz, 0)) return OBJ_FILTER_MISSILE;
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, x, y, z, hx, hy, hz, 0)) return OBJ_FILTER_SHOT;
  return -1;
}

bool trovak_can_be_hurt(i32 i) {
  if (i < 0 || i >= TROVAK_SLOTS) return false;
  const trovak_t& t = s_trovak[i];
  return t.active && t.inv == 0 && t.respawn == 0 && !ss_player_is_out(i);
}

void trovak_throw(i32 i, f32 x, f32 y, f32 speed, i32 grace) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  trovak_t& t = s_trovak[i];
  const f32 a = atan2f(t.y - y, t.x - x);
  t.vx = cosf(a) * speed;
  t.vy = sinf(a) * speed;
  t.jump_lock = 1;
  t.comp = 0;
  t.mj = t.y_offset / 2 - 13;
  t.y_offset = 0;
  // Destroyed before the grace is raised: a vehicle in grace cannot be destroyed.
  if (player_get_health(i) <= 0) trovak_destroy(i);
  if (t.inv < grace) t.inv = grace;
}

void mobj_hit_flash_start(i32* counter) { *counter = OBJ_HIT_FLASH_FRAMES; }

i32 mobj_hit_flash_effect(i32* counter) {
  if (*counter > 0) {
    *counter -= 1;
    return 12;
  }
  return SS_EFFECT_FOG;
}

void mobj_draw_shadow(f32 x, f32 y, f32 w, f32 h) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, y, -16, w / 2, h / 2, w, h, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
}

// ---- sounds ---------------------------------------------------------------------------

f32 ss_linear_db(f32 v) {
  if (!(v > 0)) return -96.0f;
  const f32 db = 20.0f * log10f(v);
  return db > -96.0f ? db : -96.0f;
}

f32 ss_distance_fade(i32 camera, f32 y) {
  const f32 v = fabsf(s_mcam[camera == 1 ? 1 : 0].y - 160 - y) / 2000;
  return v >= 0 && v <= 1 ? v : 1;  // a position that is no number is silent
}

void ss_play_one_shot(const char* name, f32 volume_db) {
  sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = volume_db;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find(name), &o);
}

void ss_loop_channel_release(i32* channel) {
  if (*channel >= SS_LOOP_CHANNEL_FIRST && *channel <= SS_LOOP_CHANNEL_LAST) {
    sound_stop(ss_loop_voices[*channel]);
    ss_loop_voices[*channel] = 0;
  }
  *channel = -1;
}

// ---- text -----------------------------------------------------------------------------

namespace {

// The centred text style both text draws share: text in `font` centred on
// screen point (x, y), laid out `width` pixels wide (0: one line). False
// when the queue or the font is missing.
bool centred_style(u32 font, const char* text, f32 x, f32 y, f32 width, u32 colour, text_style_t* style) {
  const font_t* f = s_draw.renderer && font < RENDER_FONT_SLOTS ? font_get(s_draw.renderer, font) : nullptr;
  if (!render_queue_get(4) || !f) return false;
  text_style_init(style);
  style->text = text;
  style->font = f;
  style->position = vec2{x, y};
  style->size = vec2{width, 0};
  style->pivot = vec2{0.5f, 0.5f};
  style->color = colour;
  style->align_x = 1;
  style->align_y = 1;  // the centre of the glyphs' extent
  return true;
}

}  // namespace

void ss_draw_centred_text(u32 font, const char* text, f32 x, f32 y, f32 sx, f32 sy, u32 colour, u16 material,
                          u16 depth) {
  text_style_t style;
  if (!centred_style(font, text, x, y, 0, colour, &style)) return;
  style.scale = vec2{sx, sy};
  text_draw_push(render_queue_get(4), material, depth, &style);
}

void ss_draw_left_text(u32 font, const char* text, f32 x, f32 y, u32 colour, u16 material, u16 depth) {
  text_style_t style;
  if (!centred_style(font, text, x, y, 0, colour, &style)) return;
  style.pivot.x = 0;
  style.align_x = 0;
  text_draw_push(render_queue_get(4), material, depth, &style);
}

void ss_draw_wrapped_text(u32 font, const char* text, f32 x, f32 y, f32 wrap, u32 colour, u16 material, u16 depth) {
  text_style_t style;
  if (!centred_style(font, text, x, y, wrap, colour, &style)) return;
  style.wrap = 1;
  text_draw_push(render_queue_get(4), material, depth, &style);
}

// ---- sprites --------------------------------------------------------------------------

namespace {

enum : i32 { SPRITE_CACHE_CAPACITY = 64 };

// Lookups by name are kept outside the saved state; they only repeat what the bank answers.
struct sprite_cache_entry_t {
  i32 bank;
  const char* name;  // compared by content; callers pass literals
  i32 index;
};
sprite_cache_entry_t s_sprite_cache[SPRITE_CACHE_CAPACITY];
i32 s_sprite_cache_used;

}  // namespace

i32 ss_sprite_cached(i32 bank, const char* name) {
  // A literal is found again by its address first, without comparing its
  // characters; the same text at another address (a literal of another
  // file) is found by the comparison below.
  for (i32 i = 0; i < s_sprite_cache_used; ++i) {
    const sprite_cache_entry_t& e = s_sprite_cache[i];
    if (e.name == name && e.bank == bank) return e.index;
  }
  for (i32 i = 0; i < s_sprite_cache_used; ++i) {
    const sprite_cache_entry_t& e = s_sprite_cache[i];
    if (e.bank == bank && strcmp(e.name, name) == 0) return e.index;
  }
  const u32 found = sprite_bank_find(bank, name);
  const i32 index = found == SPRITE_INDEX_NONE ? -1 : (i32)found;
  if (s_sprite_cache_used < SPRITE_CACHE_CAPACITY) s_sprite_cache[s_sprite_cache_used++] = {bank, name, index};
  return index;
}

// ---- spawns, census, the latch -----------------------------------------------------------

i32 mobj_spawn_n(i32 n, i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r) {
  i32 made = 0;
  for (; made < n; ++made) {
    if (mobj_spawn(type, health, x, y, z, vx, vy, vz, r) < 0) break;
  }
  return made;
}

void mobj_census_bump(i32 type) {
  if (type < 0 || type >= MOBJ_CENSUS_TYPES) return;
  for (i32& column : s_mobj_census[type]) column += 1;
}

void ss_leave_stage_unlatched() {
  story_load_next_level(-1);
  mobj_spawn(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_census_bump(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL);
}

bool ss_leave_stage() {
  if (mobj_type_count(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL) >= 1) return false;
  ss_leave_stage_unlatched();
  return true;
}
