// Short-lived actors and effects around the villains and heroes: the track
// twist of the harvester fight (107), the hero's arrival beam of the hero
// select (128) and the power sword's sounds (106).
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8: the warp keeps its twist strength in data5 and its ring timer
// in data7; the arrival beam its flash countdown in data10 and its clock in
// data9; the sword's sound its step in data7.
#include <math.h>

#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  TYPE_HARVESTER = 313,
  TYPE_HARVESTER_CLAW = 315,
  TYPE_TIME_RING = 60,
  TYPE_TALLY_SCREEN = 174,
  HARVESTER_PARTS = 5,
  EFFECT_FLAT = 1,
  WARP_FLASH_FRAMES = 30,
  WARP_BEAM_END = 580,
};

const u32 WHITE = 0xFFFFFFFFu;

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

bool harvester_parts_gone() {
  for (i32 k = 0; k < HARVESTER_PARTS; ++k) {
    if (ss_part_health[k] > 0) return false;
  }
  return true;
}

// The arrival beam's colour row: its word and the flash's and beam's x offsets.
struct warp_row_t {
  const char* word;
  f32 flash_x, beam_x, flash_x_five, beam_x_five;
};
const warp_row_t k_warp_rows[6] = {
    {"red", 0, 0, 0, 0},          {"blue", 5, 5, 5, 5},     {"black", 16, 35, 2, 21},
    {"pink", -25, -25, -25, -25}, {"yellow", 26, 36, -6, 4}, {"green", 17, 17, 17, 17},
};

}  // namespace

MOBJ_BEHAVIOUR(mobj_harvester_warp) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // The harvester is read only through its checked slot and only while the slot holds one.
  const mobj_t& h = *mobj_at(m.health);
  const bool harvester = h.state > 0 && h.type == TYPE_HARVESTER;
  if (m.state == 1) {
    if (!harvester) return true;
    m.state = 2;
    m.fmisc2 = 0;
    m.misc5 = 0;
  }
  if (m.state >= 2 && m.state <= 4 && harvester) {
    m.x = h.x, m.y = h.y, m.z = h.z + 250;
  }
  if (m.state == 2 && fabsf(m.y - trovak_leader_pos().y) < 400) m.state = 3;
  if (m.state == 3) {
    if (mobj_type_count(TYPE_HARVESTER_CLAW) < 1) {
      m.state = 5;
    } else if (harvester_parts_gone()) {
      active_cam().twist = cosf((f32)s_game.frame / 80) * m.fmisc2;
      const i32 every = (harvester ? h.health / 10 : 0) + 20;
      if (m.misc5 > every) {
        m.misc5 = 0;
        mobj_spawn(TYPE_TIME_RING, slot, m.x, m.y, m.z, 0, 0, 0, -1);
      }
      if (m.misc5 < 0x7FFFFFFF) m.misc5 += 1;
      if (m.fmisc2 < 1.5f) m.fmisc2 += 0.02f;
    }
  }
  if (m.state == 5) {
    m.fmisc2 *= 0.96f;
    active_cam().twist = cosf((f32)s_game.frame / 80) * m.fmisc2;
    if (!(m.fmisc2 >= 0.1f)) {
      active_cam().twist = 0;
      mobj_clear(slot);
      return false;
    }
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_character_warp) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc8 = WARP_FLASH_FRAMES;
    m.misc7 = 0;
    sound_play_by_name("sfx_player_enter", nullptr);
  }
  const warp_row_t& row = k_warp_rows[m.health >= 0 && m.health < 6 ? m.health : 1];
  const bool five = s_game.num_unlocked_vigilors != 6;
  const f32 o1 = five ? row.flash_x_five : row.flash_x, o2 = five ? row.beam_x_five : row.beam_x;
  char name[48];
  if (m.misc8 > 12 && m.misc8 <= WARP_FLASH_FRAMES) {
    snprintf(name, sizeof name, "fx/vigilors/%s/warp_12", row.word);
    const f32 w = 191 * 1.1686f, h = 94 * 1.1686f;
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, (WARP_FLASH_FRAMES - m.misc8) / 2), 1, 0, m.x + o1, m.y,
                          m.z + 20, w / 2, h, w, h, WHITE, EFFECT_FLAT, 0, 0, -31);
  }
  if (m.misc7 <= WARP_BEAM_END) m.misc7 += 20;
  const f32 wf = m.misc7 > 380 ? 1 - (f32)(m.misc7 - 380) / 200 : 1;
  snprintf(name, sizeof name, "fx/vigilors/%s/warp_01", row.word);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, (i32)((s_game.frame / 3) % 11)), 1, 3.14f, m.x + o2,
                        m.y - 15, m.z + 100 - (f32)m.misc7, 135 * wf, 810, 288 * wf, 810, WHITE, EFFECT_FLAT, 0, 0, -2);
  if ((s_game.frame & 1) == 0 && m.misc8 >= 1) {
    m.misc8 -= 1;
    if (m.misc8 > 15) ss_shake = (f32)(m.misc8 - 15) * 2;
  } else if (m.misc7 > WARP_BEAM_END) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_powersword_sound) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0;
  }
  if (kx_sword_phase() != 0 && m.misc5 == 0) {
    m.misc5 = 1;
    sound_play_by_name("sfx_scaler_power_sword_activated", nullptr);
    ss_loop_channel_release(&ss_elevator_voice);
    ss_elevator_voice = ss_sound_loop_channel("sfx_scaler_power_sword_loop");
  } else if (m.misc5 == 1 && mobj_type_count(TYPE_TALLY_SCREEN) > 0) {
    m.misc5 = 2;
    ss_loop_channel_release(&ss_elevator_voice);
  }
  return true;
}
