// The stage's backdrop, background layers, foreground and the two boss
// arenas' lightning, recorded into the world queue once per world tick.
#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "render2d/sprite_file.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "render/draw_routines.h"
#include "state/game_state.h"

namespace {

// Records the stage into the world queue and steps its animation on the way: outside the
// rollercoaster and elevator stages, each level_draw_backgrounds call also advances the tint fade
// and the drift of moving layers, so a second call in a tick would double both speeds. The tint
// moves first because the layers and then the foreground read it.
const u32 QUEUE_WORLD = 2;
const u16 MATERIAL_SPRITE = 1, MATERIAL_ADD = 3, MATERIAL_PORTAL = 23;
const u16 DEPTH_BACKDROP = 60100, DEPTH_LAYER_0 = 60000, DEPTH_FOREGROUND = 25000;
const u16 DEPTH_LIGHTNING = 60021, DEPTH_LIGHTNING_PORTAL = 60020;
const i32 LEVEL_QUESSA = 0, LEVEL_ROLLERCOASTER = 7, LEVEL_QUESSA_FINAL = 21;

i32 whole(f32 v) { return prop_whole(v); }

// Positions are in world coordinates, so parallax 0 keeps a layer fixed to the stage and 1 fixes
// it to the screen. With view_pos.x 640 and parallax 0.5 it starts at world x 200, 200 pixels left
// of the view's edge at 400.
void draw_layer(i32 i, parallax_layer_t* l) {
  const f32 px = floorf(s_camera.view_pos.x - 240.0f) * l->parallax;
  const f32 py = floorf(s_camera.view_pos.y - 135.0f) * l->vertical_parallax;
  const bool arena = s_game.brawler_level == LEVEL_QUESSA || s_game.brawler_level == LEVEL_QUESSA_FINAL;
  // Only layer 1 of the two arenas, with a parallax of exactly 0, takes the additive material and
  // has the lightning recorded before it.
  const bool special = arena && i == 1 && l->parallax == 0.0f;
  const u16 depth = (u16)(DEPTH_LAYER_0 + 10 * i);
  const u16 material = special ? MATERIAL_ADD : MATERIAL_SPRITE;
  f32 r = 0.0f;
  const i32 n = l->sprite_count < (i32)LEVEL_LAYER_SPRITES ? l->sprite_count : (i32)LEVEL_LAYER_SPRITES;
  for (i32 j = 0; j < n; ++j) {
    const sprite_t* s = l->sprites[j];
    if (!s) continue;
    // This follows the null check, so the override replaces filled slots only, and its own width
    // then spaces the row.
    if (i == s_background.main_layer && s_background.main_override) s = s_background.main_override;
    if (special) level_draw_lightning();
    const f32 x = (f32)whole(px + r) + l->offset[0];
    const f32 y = (f32)whole(py) + l->offset[1];
    if (l->wave_frequency > 0.0f && l->wave_amount > 0.0f) {
      draw_sprite_wave(QUEUE_WORLD, s, material, depth, x, y, 0.0f, 0.0f, 1.0f, 1.0f, l->wave_frequency,
                       l->wave_amount, l->wave_duration, 0, s_background.tint);
    } else {
      draw_sprite(QUEUE_WORLD, s, material, depth, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, s_background.tint);
      // Plain sprites sit end to end: widths 512 and 256 put a third at 768. An empty slot leaves
      // no gap.
      r += (f32)s->source_width;
    }
  }
  const sprite_t* first = n > 0 ? l->sprites[0] : nullptr;
  // fmodf by 0 gives NaN, which would stay in the offset, hence the size checks. It keeps the
  // sign: a motion of -1 over a width of 512 runs down to -511, then restarts at 0.
  if ((l->motion[0] != 0.0f || l->motion[1] != 0.0f) && first && first->source_width > 0 && first->source_height > 0) {
    l->offset[0] = fmodf(l->offset[0] + l->motion[0], (f32)first->source_width);
    l->offset[1] = fmodf(l->offset[1] + l->motion[1], (f32)first->source_height);
  }
}

void draw_foreground() {
  const u32 colour = (s_background.tint & 0x00FFFFFFu) | (s_foreground.opacity & 255u) << 24;
  // The minus sign makes the foreground pass faster than the stage: view_pos.x 640 with parallax
  // 0.5 shifts it by -200.
  const f32 scroll = floorf(s_camera.view_pos.x - 240.0f) * -s_foreground.parallax;
  const i32 n = s_foreground.count < (i32)LEVEL_FOREGROUND_CAPACITY ? s_foreground.count : (i32)LEVEL_FOREGROUND_CAPACITY;
  for (i32 k = 0; k < n; ++k) {
    const foreground_sprite_t& f = s_foreground.sprites[k];
    if (!f.sprite) continue;
    const f32 x = scroll + f.x;
    draw_sprite(QUEUE_WORLD, f.sprite, MATERIAL_SPRITE, DEPTH_FOREGROUND, (f32)whole(x), (f32)whole(f.y),
                floorf((f32)f.sprite->source_width / 2.0f), (f32)f.sprite->source_height, 0.0f, 1.0f, 1.0f, f.hflip,
                0, colour);
  }
}

}  // namespace

void level_background_override_set(sprite_t* sprite) { s_background.main_override = sprite; }

void level_draw_lightning() {
  const sprite_t* s = sprite_find_by_name("lightning");
  if (!s) return;
  // Taking the angle from the frame counter needs no stored state. The second sprite turns the
  // other way, at -190 when the first is at 10.
  const f32 a = (f32)s_game.frame * (fx_warp_beam_state() == 2 ? 5.0f : 1.0f);
  const u32 grey = 0xFF808080u;
  draw_sprite_centered(QUEUE_WORLD, s, MATERIAL_SPRITE, DEPTH_LIGHTNING, 240.0f, 135.0f, a, 1.0f, 1.0f, 0, 0, grey);
  draw_sprite_centered(QUEUE_WORLD, s, MATERIAL_PORTAL, DEPTH_LIGHTNING_PORTAL, 240.0f, 135.0f, -(a + 180.0f), 1.0f,
                       1.0f, 0, 0, grey);
}

void level_draw_backgrounds() {
  if (s_game.brawler_level != LEVEL_ROLLERCOASTER && !s_level.elevator_level) {
    draw_rect_outline(QUEUE_WORLD, MATERIAL_SPRITE, DEPTH_BACKDROP, 0.0f, 0.0f,
                      (f32)whole(s_background.stage_width + 480.0f), 270.0f, 1, 0xFF000000u);
    s_background.tint = math_color_lerp(s_background.tint, s_background.tint_target, 0.05f);
    if (s_level.train_level) subway_train_update();
    const i32 n = s_background.layer_count < (i32)LEVEL_LAYER_CAPACITY ? s_background.layer_count
                                                                         : (i32)LEVEL_LAYER_CAPACITY;
    for (i32 i = 0; i < n; ++i) draw_layer(i, &s_background.layers[i]);
  }
  draw_foreground();
}
