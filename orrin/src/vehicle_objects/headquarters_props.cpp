// The props that dress the heroes' headquarters behind the main menu: the
// mentor's floating head in its column of light (14), a lens glare that is
// largest at the middle of the screen (15) and a console light that blinks in
// changing colours (16); and the enter command (17), which cues the
// headquarters' camera flight. None is hit, harms anybody or ends by itself.
//
// Fields: the head keeps camera 0's first Y in fmisc2 and its bob phase in
// vz; the glare's size factor is vx (vz a phase nothing reads); the light's
// state 2, 3 or 4 picks its colour and misc5 counts its blinks.
#include <math.h>
#include <stdint.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "render/draw_routines.h"
#include "state/game_state.h"
#include "sound/sound.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  WORLD_QUEUE = 4,
  HEAD_LAYER = 31,
  LIGHT_LAYER = 1,
  EFFECT_PLAIN = 1,
  BLINK_FRAMES = 20,
  TYPE_HALDRUM = 237,
  HALDRUM_WAITING = 3000,
  HALDRUM_CUED = 2,
};

// Colours as r | g << 8 | b << 16 | a << 24.
constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
const u32 k_white = rgba(255, 255, 255, 255);
const u32 k_head = rgba(155, 155, 155, 200);
const u32 k_light_dark = rgba(55, 55, 55, 255);
const u32 k_light_green = rgba(64, 242, 47, 255);
const u32 k_light_blue = rgba(15, 173, 239, 255);

// The light column's rows either side of the head, at fixed world places.
void draw_light_column(const mobj_t& m) {
  const i32 strip = ss_sprite_cached(ss_sprite_bank, "backgrounds/halvex_08");
  const f32 y0 = s_mcam[0].y;
  const f32 d = fabsf(m.fmisc2 - y0) / 20;
  for (i32 row = 0; row < 36; ++row) {
    const f32 t = 11.0f + 1.5f * (f32)row;
    f32 w = sqrtf(22500 - (2 * t) * (2 * t));
    if (y0 < 5100) w += (5100 - y0) / 48;
    ss_draw_scaled_sprite(ss_sprite_bank, strip, 1, 0, 800 - 1.45f * w + d, 4910 + t, 16 + d, 0, 86.5f, 46, 86.5f,
                          k_white, EFFECT_PLAIN, 0, 0, -1.0f);
    ss_draw_scaled_sprite(ss_sprite_bank, strip, 1, 0, 800 + 1.45f * w - d, 4910 + t, 16 + d, 0, 86.5f, 46, 86.5f,
                          k_white, EFFECT_PLAIN, 1, 0, -1.0f);
  }
}

// The colour a light shows while lit.
u32 light_colour(i32 state) {
  if (state == 2) return k_light_green;
  if (state == 3) return k_light_blue;
  return k_white;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_halvex_head) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = s_mcam[0].y;
  }
  m.vz += 0.015f;
  const mcam_projection_t p = mcam_project(ss_active_cam_index, m.x - 5, m.y, m.z + 8 * cosf(m.vz), 0);
  const i32 index = ss_sprite_cached(ss_sprite_bank, "props/nocrop_halvex");
  const sprite_t* head = index >= 0 ? sprite_lookup(ss_sprite_bank, index) : nullptr;
  const f32 scale = 1.3f * p.scale;
  if (head && mcam_scale_drawable(scale) && isfinite(p.sx) && isfinite(p.sy)) {
    const vec2 size = sprite_get_size(ss_sprite_bank, index);
    draw_sprite_region(WORLD_QUEUE, head, HEAD_LAYER, mcam_depth_key((f32)p.depth + 32), p.sx - 9.876f,
                       p.sy - 8.642f, 37.038f, 35.802f, vec2{10, 10}, vec2{size.x - 10, size.y - 10}, p.angle, scale,
                       scale, 0, 0, k_head);
  }
  draw_light_column(m);
  return true;
}

MOBJ_BEHAVIOUR(mobj_glare) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const i32 c = camera == 1 ? 1 : 0;
  const mcam_projection_t p = mcam_project(c, m.x, m.y, m.z, 0);
  const f32 k = p.sx < 0 || p.sx > 480 ? 0 : 1 - fabsf(240 - p.sx) / 240;
  const f32 s = m.vx * k;
  const f32 rotation = (f32)(fx_trunc(m.x - s_mcam[c].x) % 360) * 0.0174533f;
  m.vz += 0.05f;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "vfx/glare"), 1, rotation, m.x, m.y, m.z,
                        64 * s, 64 * s, 128 * s, 128 * s, k_white, EFFECT_PLAIN, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_glow_ring) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2 + game_rand() % 3;
    m.misc5 = game_rand() % 320;
  }
  m.misc5 = m.misc5 < INT32_MAX ? m.misc5 + 1 : 0;
  u32 colour = k_light_dark;
  if ((m.misc5 / BLINK_FRAMES) % 2 == 0) {
    m.state = 2 + game_rand() % 3;  // the colour of the next lit spell
  } else {
    colour = light_colour(m.state);
  }
  const mcam_projection_t p = mcam_project(camera == 1 ? 1 : 0, m.x, m.y, m.z, 0);
  const f32 scale = 1.694f * p.scale;
  ss_draw_screen_sprite(WORLD_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "backgrounds/halvex_11"),
                        LIGHT_LAYER, mcam_depth_key((f32)p.depth - 4), p.sx, p.sy, 0, scale, scale, 0, p.sy < 135,
                        colour);
  return true;
}

// Every headquarters waiting behind the menu starts its flight, now or on the
// frame it comes to wait; the command stays and looks again each frame.
MOBJ_BEHAVIOUR(mobj_enter_command) {
  (void)slot, (void)camera, (void)difficulty, (void)player_scale;
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    mobj_t& o = s_mobj[i];
    if (o.state != HALDRUM_WAITING || o.type != TYPE_HALDRUM) continue;
    o.state = HALDRUM_CUED;
    sound_play_by_name("sfx_ui_enter_haldrum", nullptr);
  }
  return true;
}
