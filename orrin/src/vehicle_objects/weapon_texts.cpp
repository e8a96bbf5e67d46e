// The label of a battle machine's power-up: it blinks where the pickup was
// taken, glides to just below its player's HUD frame and follows the
// power-up until it is gone. And the boss stages' dispenser that drops a
// random coin or weapon pickup far ahead each time the camera passes it.
//
// The record's per-type words: data5 is fmisc2 (the glide), data7 misc5 (the blink).
#include <stdio.h>

#include "hud/hud.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 BLACK = 0xFF000000u;

enum : i32 {
  SHOWS_MISSILES = 1,
  SHOWS_DOUBLE = 2,
  SHOWS_SHIELD = 3,
  WEAPON_NONE = 0,
  WEAPON_DOUBLE = 1,
  BLINK_FRAMES = 60,
  TEXT_FONT = 10,
  TEXT_CAPACITY = 100,
};

// The player a text belongs to, -1 outside 0..5.
i32 text_player(const mobj_t& m) {
  const f32 k = m.r;
  return k >= 0 && k < (f32)TROVAK_SLOTS ? (i32)k : -1;
}

// A new text meets the other texts of its player; false when it removed itself.
bool text_meets_others(i32 slot, const mobj_t& m, i32 player) {
  bool alive = true;
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    mobj_t& o = s_mobj[i];
    if (i == slot || o.state <= 0 || o.type != MOBJ_TYPE_TROVAK_WEAPON_TEXT || text_player(o) != player) continue;
    if (!alive) continue;
    bool remove_other = false, remove_self = false;
    if (m.health == SHOWS_MISSILES) {
      remove_other = true;
    } else if (m.health == SHOWS_DOUBLE) {
      remove_self = o.health == SHOWS_MISSILES || o.health == SHOWS_SHIELD;
      remove_other = o.health == SHOWS_DOUBLE;
    } else if (m.health == SHOWS_SHIELD) {
      remove_self = o.health == SHOWS_MISSILES;
      remove_other = !remove_self;
    }
    if (remove_other) mobj_clear(i);
    if (remove_self) {
      mobj_clear(slot);
      alive = false;
    }
  }
  return alive;
}

void text_draw(const mobj_t& m, i32 player, f32 x, f32 y) {
  char text[TEXT_CAPACITY];
  const i32 ammo = (i32)ss_trovak_ammo[player];
  if (m.health == SHOWS_MISSILES) {
    snprintf(text, sizeof text, "MISSILE\n%d", ammo);
  } else if (m.health == SHOWS_DOUBLE) {
    snprintf(text, sizeof text, "DOUBLE\n%d", ammo);
  } else {
    snprintf(text, sizeof text, "SHIELD");
  }
  ss_draw_centred_text(TEXT_FONT, text, x, y - 1, 1, 1, ss_gold_color, 2, 10);
  ss_draw_centred_text(TEXT_FONT, text, x + 2, y + 1, 1, 1, BLACK, 2, 11);
}

}  // namespace

bool mobj_trovak_weapon_text(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 k = text_player(m);
  if (k < 0 || !s_trovak[k].active || ss_player_is_out(k)) {
    mobj_clear(slot);
    return true;
  }
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
    m.misc5 = BLINK_FRAMES;
    if (!text_meets_others(slot, m, k)) return true;
  }
  const vec2 frame = hud_player_frame_position(k);
  const f32 x = ss_smoothstep(m.x, frame.x, m.fmisc2), y = ss_smoothstep(m.y, frame.y + 28, m.fmisc2);
  const bool blink_off = m.misc5 > 0 && (s_game.frame / 2) % 2 == 0;
  if (!blink_off && s_game.cutscene_freeze == 0 && !results_active()) text_draw(m, k, x, y);
  if (m.misc5 >= 1) {
    m.misc5 -= 1;
  } else if (m.fmisc2 < 1) {
    m.fmisc2 = m.fmisc2 + 0.03f < 1 ? m.fmisc2 + 0.03f : 1;
  }
  const trovak_t& v = s_trovak[k];
  const f32 ammo = ss_trovak_ammo[k];
  if (m.health == SHOWS_MISSILES && ammo > 0 && v.weapon == WEAPON_DOUBLE) m.health = SHOWS_DOUBLE;
  const bool gone = (m.health == SHOWS_MISSILES && ammo <= 0) || (m.health == SHOWS_SHIELD && v.inv <= 0) ||
                    ((m.health == SHOWS_MISSILES || m.health == SHOWS_DOUBLE) && v.weapon == WEAPON_NONE);
  if (v.respawn < 1 && ss_no_hit == 0 && !ss_player_is_out(k)) {
    if (gone) {
      if (v.inv >= 1) {
        m.health = SHOWS_SHIELD;
      } else if (v.weapon == WEAPON_DOUBLE) {
        m.health = SHOWS_DOUBLE;
      } else {
        mobj_clear(slot);
      }
    }
  } else {
    mobj_clear(slot);
  }
  return true;
}

bool mobj_trovak_boss_weapons(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    return true;
  }
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (m.y > cam_y) {
    m.y = cam_y - m.vy;
    const f32 a = game_randf();
    const i32 kind = game_rand() % 3;
    mobj_spawn(MOBJ_TYPE_TROVAK_RING, kind, m.x - m.vx + 2 * m.vx * a, cam_y - ss_draw_distance, -150, 0, 0, 0, 0);
  }
  return true;
}
