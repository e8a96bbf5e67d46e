// Invisible objects a level script places along the track that change the
// stage as the players drive past a line: the colour box (339) fades the
// overlay colour, the fog and a full-screen tint in and back out; 332 sets
// the shadow colour at once and 333 blends it over a time; the voice manager
// (374) cheers for a player who scores fast; the stop condition (371) holds
// the players at a line until a group of enemies is finished; and the
// cutscene trigger (377) starts the mines' cutscene.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. Colour box: y the start line, vy the end
// line, vx the fade speed, (tx, ty, tz) the target colour, x the target fog;
// misc5..misc7 (data7..data9) the colour bytes before it, fmisc3 (data6) the
// fog before it, fmisc2 (data5) the fade 0..1. Shadow setters: y the line,
// (tx, ty, tz) the colour, r the blend seconds, fmisc2 (data5) the seconds
// since the line. Voice manager: the six countdowns in misc5..misc8, misc3
// and health, the six noted scores in fmisc2, fmisc3, r, x, y, z; ty the
// ground wave of the last frame, misc4 (data3) the cooldown, tr the frames
// since the last line. Stop condition: y the line, x the group reporter's
// slot (-1 none), r the frames held after the group is done.
//
// The overlay tint itself lives in the material, outside the saved state:
// the vehicle section's read sets it again from ss_level_color.
#include <math.h>

#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  VOICE_START_COUNT = 120,
  VOICE_COUNT = 300,
  VOICE_RESPAWN_COUNT = 600,
  VOICE_COOLDOWN = 600,
  MINES_LEVEL = 17,
  STOP_APPROACH = 1,
  STOP_SET = 2,
  STOP_WAIT = 3,
  STOP_HOLD = 4,
};

const f32 TICK_SECONDS = 1.0f / 60.0f;

// A colour channel of a script value or a blend: its whole part as a byte.
u32 channel(f32 v) { return (u32)fx_trunc(v) & 255u; }

u32 with_rgb(u32 colour, u32 r, u32 g, u32 b) { return (colour & 0xFF000000u) | r | g << 8 | b << 16; }

f32 active_camera_y() { return s_mcam[mcam_active_index()].y; }

// The colour box puts back the colour and fog it found and ends.
void colour_box_finish(i32 slot, mobj_t& m) {
  ss_level_color = with_rgb(ss_level_color, (u32)m.misc5 & 255u, (u32)m.misc6 & 255u, (u32)m.misc7 & 255u);
  ss_fog_scale = m.fmisc3;
  ss_overlay_from_level_color();
  mobj_clear(slot);
}

// The voice manager's per-player words.
i32* voice_countdown(mobj_t& m, i32 k) {
  i32* const words[TROVAK_SLOTS] = {&m.misc5, &m.misc6, &m.misc7, &m.misc8, &m.misc3, &m.health};
  return words[k];
}
f32* voice_noted(mobj_t& m, i32 k) {
  f32* const words[TROVAK_SLOTS] = {&m.fmisc2, &m.fmisc3, &m.r, &m.x, &m.y, &m.z};
  return words[k];
}

const char* winning_line(i32 colour) {
  static const char* const lines[VEHICLE_COLORS] = {"vo_winning_red",  "vo_winning_blue",   "vo_winning_black",
                                                    "vo_winning_pink", "vo_winning_yellow", "vo_winning_green"};
  return colour >= 0 && colour < VEHICLE_COLORS ? lines[colour] : nullptr;
}

bool respawning(i32 k) { return s_trovak[k].respawn > 0; }

}  // namespace

MOBJ_BEHAVIOUR(mobj_trovak_fog_and_color_box) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 leader = trovak_leader_pos().y;
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = (i32)(ss_level_color & 255), m.misc6 = (i32)(ss_level_color >> 8 & 255);
    m.misc7 = (i32)(ss_level_color >> 16 & 255);
    m.fmisc3 = ss_fog_scale;
    if (leader < m.vy) {
      colour_box_finish(slot, m);
      return true;
    }
  }
  if (m.vy < leader && leader < m.y) {
    m.fmisc2 = fminf(m.fmisc2 + m.vx, 1);
  } else if (leader < m.vy) {
    m.fmisc2 -= m.vx;
    if (m.fmisc2 < 0) {
      m.fmisc2 = 0;
      colour_box_finish(slot, m);
      return true;
    }
  }
  const f32 t = m.fmisc2;
  ss_level_color = with_rgb(ss_level_color, channel(ss_smoothstep((f32)m.misc5, (f32)fx_trunc(m.tx), t)),
                            channel(ss_smoothstep((f32)m.misc6, (f32)fx_trunc(m.ty), t)),
                            channel(ss_smoothstep((f32)m.misc7, (f32)fx_trunc(m.tz), t)));
  ss_overlay_from_level_color();
  ss_fog_scale = ss_smoothstep(m.fmisc3, m.x, t);
  const f32 alpha = 255 * t;
  const u32 a = alpha > 0 ? (alpha < 255 ? (u32)alpha : 255u) : 0u;
  draw_rect_outline(SCREEN_QUEUE, 1, mcam_depth_key(16384 - 0.2f * ss_draw_distance - 10), 0, 0, 480, 270, 1,
                    with_rgb(a << 24, channel(m.tx), channel(m.ty), channel(m.tz)));
  return true;
}

MOBJ_BEHAVIOUR(mobj_level_set_background_values) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (trovak_leader_pos().y < m.y) {
    ss_shadow_color = with_rgb(0xFF000000u, channel(m.tx), channel(m.ty), channel(m.tz));
    mobj_clear(slot);
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_level_set_shadow_color) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc2 = 0;
    if (m.r == 0) m.r = 1;
    m.state = 2;
  }
  if (trovak_leader_pos().y < m.y) {
    m.fmisc2 += TICK_SECONDS;
    const u32 target = with_rgb(0xFF000000u, channel(m.tx), channel(m.ty), channel(m.tz));
    // Blending from the last frame's colour, so the approach speeds up towards its end.
    ss_shadow_color = math_color_lerp(ss_shadow_color, target, m.fmisc2 / m.r);
    if (m.fmisc2 >= m.r) {
      ss_shadow_color = target;
      mobj_clear(slot);
      return true;
    }
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

// It never leaves by itself.
MOBJ_BEHAVIOUR(mobj_trovak_vox_manager) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const u32 players = players_get_count();
  const i32 c = players <= 1 ? 1 : players <= 4 ? 2 : 3;  // ceil(sqrt(n)) for 1..6 players
  if (fabsf(m.ty) < 1e-7f && ss_ground_offset != m.ty) {
    m.tr = 0, m.misc4 = 0;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) *voice_countdown(m, k) = VOICE_START_COUNT;
  }
  m.ty = ss_ground_offset;
  if (m.misc4 > (i32)0x80000000) m.misc4 -= 1;

  if (m.misc4 < 0) {
    i32 candidates[TROVAK_SLOTS], colours[TROVAK_SLOTS], count = 0;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      i32& countdown = *voice_countdown(m, k);
      if (respawning(k)) {
        countdown = VOICE_RESPAWN_COUNT;
        continue;
      }
      if (!s_trovak[k].active || player_is_out(k)) continue;
      if (countdown > (i32)0x80000000) countdown -= 1;
      if (countdown >= 0) continue;
      const i64 gain = (i64)player_get_level_score(k) - fx_trunc(*voice_noted(m, k));
      if (gain >= 400 / c) {
        candidates[count] = k;
        colours[count] = s_trovak[k].type;
        ++count;
      }
      countdown = VOICE_COUNT;
      *voice_noted(m, k) = (f32)player_get_level_score(k);
    }
    if (count > 0) {
      const i32 pick = game_rand_upto(count - 1);
      const i32 k = candidates[pick];
      sound_override_t o;
      sound_override_init(&o);
      o.protect = 1;
      o.pad = player_get_pad_index(k);
      const char* line = winning_line(colours[pick]);
      if (!player_is_out(k) && !respawning(k) && line && !results_active()) sound_play_by_name(line, &o);
      for (i32 j = 0; j < TROVAK_SLOTS; ++j) *voice_countdown(m, j) = 0;
      m.misc4 = VOICE_COOLDOWN;
      m.tr = 0;
    }
  }
  // Points scored during the cooldown never count.
  if (m.misc4 >= 0) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) *voice_noted(m, k) = (f32)player_get_level_score(k);
  }
  m.tr += 1;
  return true;
}

MOBJ_BEHAVIOUR(mobj_olm_y_stop_condition) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.y > active_camera_y()) {
    mobj_clear(slot);
    return true;
  }
  switch (m.state) {
    case STOP_APPROACH:
      if (trovak_leader_pos().y - m.y < 500) m.state = STOP_SET;
      break;
    case STOP_SET:
      m.state = STOP_WAIT;
      ss_y_stop = m.y;
      break;
    case STOP_WAIT: {
      // Without a group it holds the line until the camera passes it, and leaves the line set.
      if (m.x == -1) break;
      const i32 group = fx_trunc(m.x);
      if (mobj_group_done(group) || mobj_group_gone(group)) m.state = STOP_HOLD;
      break;
    }
    default:
      if (m.r > 0) {
        m.r -= 1;
      } else {
        ss_y_stop = 0;
        mobj_clear(slot);
      }
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_cutscene_loader) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 y = active_camera_y();
  if (m.y >= y - ss_draw_distance && fabsf(m.y - trovak_leader_pos().y) < 200 && m.state == 1) {
    m.state = 2;
    if (ss_level_index == MINES_LEVEL) cutscene_start("cs_ep5_mines_0", nullptr);
  }
  if (m.state == 2 || m.y > y) mobj_clear(slot);
  return true;
}
