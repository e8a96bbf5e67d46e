// The title screen: the logo assembled piece by piece at 30 steps a second,
// then bobbing with its glow, sparks and bolts under the prompt.
#include <math.h>
#include <stdio.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "fx/fx_random.h"
#include "input/input.h"
#include "math/math_routines.h"
#include "menus/main_menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "opt/locale/locale.h"
#include "particles/particles.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/font.h"

namespace {

// The sprites, text, rectangles and effects drawn in this file go to this one queue, so their
// depth numbers are what order them against each other.
const u32 QUEUE = MENU_QUEUE;
const f32 TWO_PI = 6.28318530718f;
const i32 CHARGE_ANIMS = 7;

// Rises quickly and flattens out at 1: an input of 0.5 gives 0.75. Past 1 the curve falls again,
// so callers pass a value already clamped to 0..1 by remap.
f32 ease_out(f32 x) { return x * (2.0f - x); }
f32 remap(f32 v, f32 a, f32 b, f32 c, f32 d) { return math_remap_clamped(v, a, b, c, d); }

void piece(const char* name, f32 x, f32 y, u16 depth, f32 scale_x, u32 colour) {
  // A sprite that isn't found is skipped, so a missing image leaves a gap in the logo and the rest
  // still draws.
  const sprite_t* s = sprite_find_by_name(name);
  if (s) draw_sprite_centered(QUEUE, s, MENU_MATERIAL_ALPHA, depth, x, y, 0, scale_x, 1, 0, 0, colour);
}

void full_rect(u16 material, u16 depth, u32 colour) {
  draw_rect_outline(QUEUE, material, depth, 0, 0, 480, 270, 1, colour);
}

// The bolt's spring from the strike on: flashes at steps 4 and 7.
void spring_step(main_menu_t* m) {
  if (m->title_s < 4) return;
  // A step lasts two updates, so this reset runs twice and the swing really starts from the second
  // one. There d is 20 * 5 / 20 = 5, spring_a becomes -10 and spring_b 0.75 * 20 - 10 = 5. The
  // next update gives -7.5, and the bolt swings past upright.
  if (m->title_s == 4) {
    m->spring_a = -5;
    m->spring_b = 20;
    m->flash = 200;
  }
  if (m->title_s == 7) m->flash = 200;
  // The pull grows with the distance from zero and acts against its sign, while the factor 0.75
  // below damps the swing until it settles.
  const f32 d = fabsf(m->spring_b) * 5.0f / 20.0f;
  if (m->spring_b < 0) m->spring_a += d;
  if (m->spring_b > 0) m->spring_a -= d;
  m->spring_b = 0.75f * m->spring_b + m->spring_a;
}

// One spark on the subtitle: its animation from the effects' own random
// numbers, its place from the game's.
void charge_spark(f32 y) {
  const sprite_t* subtitle = sprite_find_by_name("title/title_subtitle");
  // A full pool returns before any random draw, so neither random sequence advances on that call.
  if (fx_sprite_count() >= FX_SPRITE_POOL_CAPACITY) return;
  const i32 w = subtitle ? (i32)subtitle->source_width : 0, h = subtitle ? (i32)subtitle->source_height : 0;
  char name[24];
  snprintf(name, sizeof name, "fx_logo_charge_%d", 1 + fx_rand() % CHARGE_ANIMS);
  // The box is centred on the subtitle, with the same offset of 205 that words() uses. A 200 wide
  // sprite gives x0 = 140 and a right end of 340; without the sprite the box shrinks to its centre
  // point.
  const i32 x0 = 240 - w / 2, y0 = (i32)(y + 205.0f) - h / 2;
  const i32 x = game_rand_range(x0, x0 + w);
  const i32 sy = game_rand_range(y0, y0 + h);
  fx_sprite_spawn_once(name, vec3{(f32)x, 0, (f32)sy}, QUEUE, MENU_MATERIAL_ALPHA, 790, 1.0f);
}

void crackle() {
  const sprite_t* rainbow = sprite_find_by_name("noatlas_rainbow_color_map");
  for (i32 i = 0; i < 5; ++i) {
    // The defaults go in first because only some of the fields are set below. Heading and width
    // come from the game's random numbers, drawn anew for each of the five bursts.
    fx_burst_desc_t d;
    fx_burst_desc_defaults(&d);
    d.start_x = 240;
    d.start_y = 105;
    d.texture = rainbow;
    d.heading = game_randf_range(0, 360);
    d.segment_length = 10;
    d.width = game_randf_range(2, 4);
    d.thin_range = 0.15f;
    d.fade = 15;
    fx_burst_spawn(QUEUE, 7, 850, &d);
  }
}

void prompt() {
  const render2d_t* r = s_draw.renderer;
  // The renderer or the font may be null; the line height then falls back to 0.
  const font_t* font = r ? r->fonts[MENU_FONT_HINT] : nullptr;
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = MENU_FONT_HINT;
  t.text = locale_get("str_press_accept_to_continue");
  t.position = {240, 250};
  t.box = {0, 0};
  t.halign = 1;
  t.valign = 2;
  t.line_height = font ? font->line_height + 2 : 0;
  draw_text(QUEUE, MENU_MATERIAL_TEXT, 500, &t);
}

// The logo's words, their stack, the shine, the subtitle and its effects.
void words(i32 t, f32 y) {
  piece("title/title_kalvoran", 244, y + 148, 805, ease_out(remap((f32)t, 20, 50, 0, 1)), MENU_WHITE);
  if (t > 30) {
    // The stack grows from 0 to 8 layers: at t = 45 the remap gives 0.5, eased to 0.75, hence 6
    // layers. The last layer takes the top image. One word steps right and the other left by a
    // pixel a layer, and both drop a pixel every second layer.
    const i32 n = (i32)(8.0f * ease_out(remap((f32)t, 30, 60, 0, 1)));
    for (i32 i = 0; i < n; ++i) {
      const bool top = i == n - 1;
      piece(top ? "title/title_power_top" : "title/title_power_bottom", (f32)(190 + i), 164 + y + (f32)(i / 2), 800,
            1, MENU_WHITE);
      piece(top ? "title/title_vigilors_top" : "title/title_vigilors_bottom", (f32)(297 - i),
            163 + y + (f32)(i / 2), 800, 1, MENU_WHITE);
    }
  }
  if (t >= 60) piece("title/title_shine", 245, y + 149, 800, 1, MENU_WHITE);
  piece("title/title_subtitle", 244, y + 205, 805, 1, MENU_WHITE);
  if (t % 7 == 0) charge_spark(y);
  prompt();
  if (s_game.frame % 3 == 0) crackle();
}

bool title_accepts(i32 t) {
  // title_t starts at -8, so the first 19 updates ignore the keys and the pads.
  if (t <= 10 || menu_alt_held() || !platform_window_in_front() || s_game.transition_active) return false;
  if (save_slots_is_open()) return false;
  return menu_key_pressed(INPUT_KEY_ENTER) || menu_key_pressed(INPUT_KEY_SPACE) ||
         menu_any_pad_pressed(INPUT_BUTTON_MENU_ACCEPT);
}

}  // namespace

void title_screen_enter() {
  main_menu_t* m = &s_main_menu;
  m->cursor = 0;
  m->state = MAIN_MENU_ENTERING;
  m->frames = 0;
  for (main_menu_item_t& item : m->items) {
    item.highlight_step = 0;
    item.frames_highlighted = 0;
  }
  m->scroll = 400.0f;
  m->portrait = (i32)(s_game.frame % (s_game.num_unlocked_vigilors >= 6 ? 9u : 8u));
  // The negative start delays the sounds, which wait for title_t 0, and the first step by eight
  // updates.
  m->title_t = -8;
  m->title_s = 0;
  m->bump = m->spring_a = m->spring_b = 0;
  particle_options_t mist;
  particle_options_set_defaults(&mist);
  mist.x = 240.0f;
  mist.y = 105.0f;
  mist.depth = 60000;
  spawn_particle_effect("the_mist", &mist);
}

void title_screen_update() {
  main_menu_t* m = &s_main_menu;
  // Both counters are read once here and advanced at the end, so one update draws a single
  // consistent moment.
  const i32 t = m->title_t, s = m->title_s;
  full_rect(MENU_MATERIAL_NONE, 60000, MENU_BLACK);

  // The bump is held at 50 during step 4 and then shrinks by 7.5% an update. The first update of
  // step 5 has 46.25, which throws the logo down before it eases back to its bob of 5 pixels
  // either side of -30, one cycle in 180 frames.
  m->bump *= 0.925f;
  f32 y = -30;
  if (s == 4) {
    m->bump = 50;
  } else if (s > 4) {
    y = (f32)(i32)(5.0f * sinf(TWO_PI * ((f32)s_game.frame / 60.0f) / 3.0f) - 30.0f + m->bump);
  }

  if (const sprite_t* circle = sprite_find_by_name("title/title_circle")) {
    if (s <= 4) {
      draw_sprite_centered(QUEUE, circle, MENU_MATERIAL_ALPHA, 825, 240, y + 145, 0, 1, 1, 0, 0, MENU_WHITE);
    } else {
      // The random alpha starts at 96 and spans 96 more: a draw of 0.5 gives 144, the colour
      // 0x90FFFFFF.
      const u32 glow = (u32)(96.0f + 96.0f * game_randf());
      draw_sprite_centered(QUEUE, circle, MENU_MATERIAL_ALPHA, 820, 240, y + 145, 0, 1, 1, 0, 0,
                           glow << 24 | 0xFFFFFF);
      draw_sprite_centered(QUEUE, circle, MENU_MATERIAL_ALPHA, 820, 240, y + 145, 0, 1, 1, 0, 0, MENU_WHITE);
    }
  }

  if (t == 0) {
    sound_play(sound_find("ui_title_bolt_anim"), nullptr);
    m->ambient_voice = sound_play(sound_find("sfx_ui_title_amb_loop"), nullptr);
  }
  spring_step(m);
  if (const sprite_t* bolt = sprite_find_by_name("title/title_bolt")) {
    // The bolt falls from -50 to its place over steps 0 to 4. The clamp then keeps it at y + 173,
    // so it bobs with the logo.
    draw_sprite(QUEUE, bolt, MENU_MATERIAL_ALPHA, 800, 242, remap((f32)s, 0, 4, -50, y + 173), 22, 102,
                -m->spring_b, 1, 1, 0, 0, MENU_WHITE);
  }
  if (m->flash > 0) {
    full_rect(MENU_MATERIAL_ALPHA, 810, (u32)(m->flash & 255) << 24 | 0xFFFFFF);
    // Drawn first, then halved, so a strike shows at its full 200. The cut to a whole number
    // brings it down to 0 (3, 1, 0) and ends the flash.
    m->flash = (i32)((f32)m->flash * 0.5f);
  }
  if (t > 20) words(t, y);
  if (t < 0) full_rect(MENU_MATERIAL_ALPHA, 0, (u32)remap((f32)t, -60, -30, 255, 0) << 24);

  if (title_accepts(t)) {
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_FADE, 30);
    voice_stop(m->ambient_voice);
    m->ambient_voice = 0;
    sound_play(sound_find("sfx_ui_title_select"), nullptr);
  }

  m->title_t = t + 1;
  // Every second update makes a step: title_t reaching 0 gives step 1, and 6 gives step 4, the
  // strike.
  if (m->title_t >= 0 && m->title_t % 2 == 0) m->title_s = s + 1;
}
