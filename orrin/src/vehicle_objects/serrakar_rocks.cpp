// The rocks of the serrakar fight (261) standing in the sea: each draws
// itself and throws up spray every 40 frames; the one that carries the green
// warrior (vx 1, set by the fight) counts down his arrival, plays his flute,
// draws him on its top with his notes and the hit indicator, and keeps the
// point where he was last seen (tx, ty, tz) under a green beam that fades
// once he has left. A rock far behind the camera moves ahead again.
#include <math.h>

#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  // The beach where the rocks never show the warrior.
  LEVEL_TROVAK_SERRAKAR = 17,
};

const u32 WHITE = 0xFFFFFFFFu;

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

void warrior_on_top(mobj_t& m, f32 camera_y) {
  const f32 q = 0.45f * m.r;
  const f32 ox = m.health == 0 ? -30.0f : 28.0f, oz = m.health == 0 ? 20.0f : 0.0f;
  const f32 wx = m.x + ox, wy = m.y + 3, wz = m.z - 153.6f * m.r + oz;
  i32& arrival = m.misc6;
  if (arrival > 0) {
    arrival -= 1;
    if (arrival == 1) {
      sound_override_t o;
      sound_override_init(&o);
      o.volume_db = math_remap_clamped(fabsf(m.y - camera_y), 0, 4000, -5, -18);
      sound_play_by_name("sfx_green_vigilor_flute", &o);
    }
  }
  if (arrival != 0 || ss_level_index == LEVEL_TROVAK_SERRAKAR) return;
  if (ss_player_aux[0] >= 1.0f) ss_draw_hit_indicator(wx, wy, wz - 10, -10);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("entrance_04"), 1, 0, wx, wy, wz, 128 * q, 88 * q, 256 * q, 256 * q,
                        WHITE, 1, 0, 0, -20);
  if (s_game.frame % 20 == 0) mobj_spawn(MOBJ_TYPE_DORAN_NOTES, 0, wx + 4 * m.r, wy, wz + 8 * m.r, 0, 0, 0, 0);
  m.tx = wx, m.ty = wy, m.tz = wz;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_serrakar_rock) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 camera_y = s_mcam[mcam_active_index()].y;
  if (m.state == 1) {
    m.state = 2;
    m.misc6 = 0;
    if (m.y > camera_y) m.y -= ss_draw_distance;
  }
  if (m.y >= camera_y - ss_draw_distance - 500) {
    const f32 r = m.r;
    const i32 first = sprite("backgrounds/dragon_rock_01");
    ss_draw_scaled_sprite(ss_sprite_bank, first < 0 || m.health < 0 || m.health > 255 ? -1 : first + m.health, 1, 0, m.x, m.y, 0, 82.5f * r, 128 * r,
                          165 * r, 128 * r, WHITE, 13, 0, 0, 0);
    if (s_game.frame % 40 == 0) {
      const f32 a = game_randf(), b = game_randf();
      bullet_fire(BULLET_COLUMN_TINTED, 0, m.x - 82.5f * r + 165 * r * a, m.y + 8, 0, 0, 0, 2 * r + 5 * r * b, 1.0f,
                  -1);
    }
    if (m.vx == 1.0f) warrior_on_top(m, camera_y);
    m.tr += m.vx == 1.0f ? (128 - m.tr) / 8 : (0 - m.tr) / 24;
    if (ss_player_aux[0] >= 1.0f && m.misc6 == 0) {
      const f32 s = fminf(fmaxf(m.tr, 0), 255);
      const u32 v = (u32)s;
      ss_draw_scaled_sprite(ss_sprite_bank, sprite("vfx/green_beam"), 1, 0, m.tx, m.ty - 1, m.tz + 185, 59, 8000, 118,
                            8000, v | v << 8 | v << 16 | v << 24, 3, 0, 0, -2);
    }
  }
  if (m.y > camera_y + 3000) m.state = 1;
  return true;
}
