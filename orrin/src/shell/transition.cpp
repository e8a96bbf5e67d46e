// Mode requests and the screen transitions: the request's guards, the nine
// styles' drawing into the mask queue (or through the pixelate and wavy
// materials), the swap of the modes and the old mode kept running under the
// mask styles.
#include <math.h>

#include "actors/actors.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "level/level.h"
#include "menus/menus.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "shell/game_tick.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

const u32 OPAQUE_BLACK = 0xFF000000;
const u32 WHITE = 0xFFFFFFFF;
const f32 SCREEN_W = 480.0f, SCREEN_H = 270.0f;
const f32 WAVE_TRAVEL = 430.0f;  // pixels the wave mask slides up
const f32 MASK_SCALE_MAX = 6.0f;
const i32 SQUARE = 30;           // the squares' grid, 16 columns by 9 rows
const i32 SQUARE_COLUMNS = 16, SQUARE_ROWS = 9;
const f32 STAR_TURN = -5.0f;     // degrees per game frame
const f32 GRAVITY = 0.4f;

f32 clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// f / F, clamped to 0..1 (1 for a transition without frames).
f32 progress(i32 f, i32 frames) { return frames > 0 ? clamp01((f32)f / (f32)frames) : 1.0f; }

void material_uniform(const char* material, const char* uniform, f32 value) {
  render2d_t* r = s_draw.renderer;
  if (material_t* m = r ? material_find(r, material) : nullptr) material_set_uniform(m, uniform, &value, sizeof value);
}

void mask_clear(u16 depth) {
  draw_rect_outline(TRANSITION_MASK_QUEUE, MATERIAL_SPRITE_ALPHA, depth, 0, 0, SCREEN_W, SCREEN_H, 1, OPAQUE_BLACK);
}

// What the half-way styles clear before the swap: the cutscene, the props and
// the actors of a brawler stage.
void stage_clear(bool clear_spawn_markers) {
  cutscene_stop_running();
  s_game.cutscene_active = 0;
  props_clear_all();
  hero_enemy_pools_clear();
  world_entities_clear();
  if (clear_spawn_markers) {
    for (player_t& p : s_players) p.input_active = 0;
  }
  s_game.transition_was_paused = 0;
}

void swap_modes() {
  u32 from = s_game.mode;
  game_enter_mode(s_game.transition_to_mode, s_game.transition_to_arg);
  game_leave_mode(s_game.mode, from);
}

// The arcade cabinets and the gallery open from the hub, which stays loaded.
bool keeps_hub() {
  u32 to = s_game.transition_to_mode, from = s_game.transition_from_mode;
  return to == GAME_MODE_ARCADE || to == GAME_MODE_GALLERY || from == GAME_MODE_ARCADE || from == GAME_MODE_GALLERY;
}

void draw_fade(i32 f, i32 frames) {
  i32 half = (i32)((f32)frames * 0.5f);
  if (f == half) {
    stage_clear(true);
    swap_modes();
  }
  u32 alpha = transition_fade_alpha(f, frames);
  draw_rect_outline(TRANSITION_COMPOSE_QUEUE, MATERIAL_SPRITE_ALPHA, 15, 0, 0, SCREEN_W, SCREEN_H, 1, alpha << 24);
}

void transition_draw_pixelate(i32 f, i32 frames) {
  i32 half = (i32)((f32)frames * 0.5f);
  if (f == half) {
    if (!keeps_hub()) stage_clear(false);
    swap_modes();
  }
  material_uniform("pixelate", "u_pixel_size", floorf(transition_pixel_size(f, frames)));
}

void transition_draw_wavy(i32 f, i32 frames) {
  i32 a = (i32)((f32)frames * 0.5f - 15.0f);
  i32 m = (i32)((f32)frames * 0.5f);
  bool keep = !keeps_hub();
  if (f == a && keep) {
    cutscene_stop_running();
    s_game.cutscene_active = 0;
    hero_enemy_pools_clear();
    prop_pool_clear();
    world_entities_clear();
    s_game.transition_was_paused = 0;
  }
  if (f == m) {
    if (keep) {
      props_clear_all();
      world_entities_clear();
    }
    swap_modes();
  }
  material_uniform("wavy", "u_amplitude", transition_wavy_amplitude(f, frames));
}

void draw_mask_sprite(const char* name, f32 scale, f32 angle) {
  const sprite_t* sprite = sprite_find_by_name(name);
  if (!sprite) return;  // the mask stays empty this frame
  draw_sprite_centered(TRANSITION_MASK_QUEUE, sprite, MATERIAL_SPRITE_ALPHA, 0, SCREEN_W * 0.5f, SCREEN_H * 0.5f, angle,
                       scale, scale, 0, 0, WHITE);
}

void transition_draw_star(i32 f, i32 frames) {
  // -5 degrees per frame; the frame counter is taken modulo a full turn so the angle stays exact.
  f32 angle = STAR_TURN * (f32)(s_game.frame % 72);
  draw_mask_sprite("fx/mask_star", progress(f, frames) * MASK_SCALE_MAX, angle);
}

void transition_draw_bolt(i32 f, i32 frames) { draw_mask_sprite("fx/mask_bolt", progress(f, frames) * MASK_SCALE_MAX, 0.0f); }

void draw_wave(i32 f, i32 frames) {
  const sprite_t* sprite = sprite_find_by_name("fx/mask_wave");
  if (!sprite) return;
  f32 y = progress(f, frames) * WAVE_TRAVEL;
  draw_sprite(TRANSITION_MASK_QUEUE, sprite, MATERIAL_SPRITE_ALPHA, 0, 0.0f, -y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, WHITE);
}

void draw_cross_fade(i32 f, i32 frames) {
  u32 g = (u32)(progress(f, frames) * 255.0f);
  draw_rect_outline(TRANSITION_MASK_QUEUE, MATERIAL_SPRITE_ALPHA, 0, 0, 0, SCREEN_W, SCREEN_H, 1,
                    OPAQUE_BLACK | g << 16 | g << 8 | g);
}

void draw_squares(i32 f, i32 frames) {
  f32 t = frames > 0 ? (f32)f / (f32)frames : 1.0f;
  for (i32 c = 0; c < SQUARE_COLUMNS; ++c) {
    f32 width = transition_square_width(t, c);
    i32 w = (i32)width;
    if (w <= 0) continue;  // an empty column records nothing
    i32 x = (i32)((f32)(SQUARE / 2 + SQUARE * c) - width / 2.0f);
    for (i32 r = 0; r < SQUARE_ROWS; ++r) {
      draw_rect_outline(TRANSITION_MASK_QUEUE, MATERIAL_SPRITE_ALPHA, 0, (f32)x, (f32)(SQUARE * r), (f32)w, (f32)SQUARE, 1,
                        WHITE);
    }
  }
}

// What the old mode keeps doing while a mask style reveals the new one.
void old_mode_update(u32 mode) {
  switch (mode) {
    case GAME_MODE_MAIN_MENU: main_menu_update(); super_scaler_tick(); break;
    case GAME_MODE_OPTIONS: options_menu_update(); break;
    case GAME_MODE_BRAWLER: hud_update(); brawler_world_update(); break;
    case GAME_MODE_VEHICLE: hud_update(); super_scaler_tick(); break;
    case GAME_MODE_GAME_OVER: game_over_update(); super_scaler_tick(); break;
    case GAME_MODE_CREDITS: credits_update(s_game.dt); super_scaler_tick(); break;
    case GAME_MODE_HERO_UNLOCK: hero_unlock_update(); break;
    default: break;
  }
}

// The style a request really gets.
u32 request_style(u32 mode, u32 style, i32 frames) {
  if (style >= TRANSITION_STYLE_COUNT) style = TRANSITION_FADE;
  if ((style == TRANSITION_PIXELATE || style == TRANSITION_WAVY) &&
      (mode == GAME_MODE_MAIN_MENU || s_game.mode == GAME_MODE_MAIN_MENU || mode == s_game.mode)) {
    style = TRANSITION_FADE;
  }
  // Below 30 frames the wavy clean-up frame would come before frame 0.
  if (style == TRANSITION_WAVY && frames < (i32)TRANSITION_WAVY_MIN_FRAMES) style = TRANSITION_FADE;
  return style;
}

}  // namespace

u32 transition_fade_alpha(i32 f, i32 frames) {
  i32 half = (i32)((f32)frames * 0.5f);
  if (f < half) return f + 1 >= half ? 255u : (u32)((f32)f * 255.0f / (f32)half);
  if (f == half || frames <= half) return 255u;
  return (u32)(255.0f - (f32)(f - half) * 255.0f / (f32)(frames - half));
}

f32 transition_pixel_size(i32 f, i32 frames) {
  i32 half = (i32)((f32)frames * 0.5f);
  if (f < half) return 1.0f + 19.0f * (f32)f / (f32)half;
  if (f == half || frames <= half) return 20.0f;
  return 20.0f - 19.0f * (f32)(f - half) / (f32)(frames - half);
}

f32 transition_wavy_amplitude(i32 f, i32 frames) {
  i32 a = (i32)((f32)frames * 0.5f - 15.0f);
  i32 b = a + 30;
  if (f < a) {
    f32 t = (f32)f / (f32)a;
    return t == 0.0f ? 0.0f : powf(2.0f, 10.0f * (t - 1.0f));
  }
  if (f < b || frames <= b) return 1.0f;
  f32 t = (f32)(f - b) / (f32)(frames - b);
  return t == 1.0f ? 0.0f : powf(2.0f, -10.0f * t);
}

f32 transition_square_width(f32 t, i32 column) {
  // Column c grows over t = 0.05 c to 0.05 c + 0.1, formed so that the
  // halves come out exact (t = 0.5 gives column 9 a width of 15).
  f32 p = clamp01((20.0f * t - (f32)column) / 2.0f);
  return (f32)SQUARE * p;
}

void game_set_mode(u32 mode, i32 arg, u32 style, i32 frames) {
  if (s_game.transition_active) return;
  if (frames < 0) frames = 0;
  if (frames > (i32)TRANSITION_FRAMES_MAX) frames = (i32)TRANSITION_FRAMES_MAX;
  style = request_style(mode, style, frames);
  if (style == TRANSITION_INSTANT) frames = 0;  // a cut always switches within the request
  if (mode == GAME_MODE_VEHICLE && arg == SUPER_SCALER_LEVEL_STORY_START) s_game_time = 0;

  s_game.transition_was_paused = s_game.paused;
  s_game.transition_from_mode = s_game.mode;
  s_game.transition_to_mode = mode;
  s_game.transition_to_arg = arg;
  s_game.transition_frames = frames;
  s_game.transition_style = style;
  s_game.transition_frame = 0;
  s_game.transition_active = 1;
  s_game.player_input_active = 0;

  players_reset_level_stats();
  results_reset();
  rewind_ring_reset();
  s_game.gravity = GRAVITY;
  level_ambient_sounds_stop();
  if (style != TRANSITION_FADE && style != TRANSITION_INSTANT) sound_play_by_name("sfx_ui_transition", nullptr);

  if (style >= TRANSITION_CROSS_FADE) {
    game_enter_mode(mode, arg);
    return;
  }
  mask_clear(100);
  if (style == TRANSITION_PIXELATE) material_uniform("pixelate", "u_pixel_size", 1.0f);
  if (style == TRANSITION_WAVY) material_uniform("wavy", "u_amplitude", 0.0f);
  if (frames == 0) {
    u32 from = s_game.mode;
    game_enter_mode(mode, arg);
    game_leave_mode(s_game.mode, from);
  }
}

void transition_update() {
  i32 frames = s_game.transition_frames, f = s_game.transition_frame;
  u32 style = s_game.transition_style;
  if (f >= frames) {
    if (s_game.transition_active) {
      s_game.transition_active = 0;
      heroes_spawn_for_level(1);
      if (style >= TRANSITION_INSTANT) game_leave_mode(s_game.mode, s_game.transition_from_mode);
    }
    return;
  }
  switch (style) {
    case TRANSITION_FADE: draw_fade(f, frames); break;
    case TRANSITION_PIXELATE: transition_draw_pixelate(f, frames); break;
    case TRANSITION_WAVY: transition_draw_wavy(f, frames); break;
    case TRANSITION_CROSS_FADE: draw_cross_fade(f, frames); break;
    case TRANSITION_STAR: transition_draw_star(f, frames); break;
    case TRANSITION_BOLT: transition_draw_bolt(f, frames); break;
    case TRANSITION_WAVE: draw_wave(f, frames); break;
    case TRANSITION_SQUARES: draw_squares(f, frames); break;
    default: break;  // the cut draws nothing
  }
  if (style >= TRANSITION_INSTANT) old_mode_update(s_game.transition_from_mode);
  s_game.transition_frame = f + 1;
}
