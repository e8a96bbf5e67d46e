// Objects that only draw: the crystal carrier's model (350), its explosion
// (351) and the crystal bin's model (352), which their owners move; the
// trench lift bridge (348), a model that rises once an enemy group has been
// dealt with; and the animated scenery node (208), a sprite strip placed by
// the stage data.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. A model object keeps its model in data1
// (the bin also its wheels in data8 and its explosion in data9) and its
// model frame + 1 in data2.
//
// The model cache lies outside the saved state and empties when the game
// leaves the vehicle mode, so every frame looks the models up again by name
// and writes their indices back. A frame handed to a model draw is held to
// the model's frames 0..count-1; a model without frames draws frame 0, which
// the draw then refuses.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  ST_SHOWN = 2,
  ST_BIN_LANDED = 3,
  CARRIER_LAST_DATA2 = 59,
  BIN_EXPLODE_LAST = 90,
  EFFECT_FLASH = 12,
  EFFECT_MODEL = 13,
  END_LOOP = 0,
  END_HOLD = 1,
};

const char* const k_label = "Tesk/Murla";
const u32 WHITE = 0xFFFFFFFFu;
const i32 CARRIER_REST_FRAME = 30;

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

bool even_frame() { return s_game.frame % 2 == 0; }

// The frames model `model` can draw; 0 for a missing or unusable one.
i64 model_frames(i32 model) {
  const gltf_model_t* e = gltf_model_get(model);
  return e ? (i64)e->nframes : 0;
}

// `frame` held to 0..count-1 of the model; 0 for a model without frames.
u32 model_frame(i32 model, i64 frame) {
  const i64 n = model_frames(model);
  if (frame > n - 1) frame = n - 1;
  return frame < 0 ? 0 : (u32)frame;
}

// A model at (x, y, z) scaled (s, s / 2, s) with the size pair (s, s), only while the cache holds a model.
void draw_model(i32 model, i64 frame, i32 effect, f32 x, f32 y, f32 z, f32 s) {
  if (s_gltf_model_count <= 0) return;
  const f32 size[2] = {s, s};
  gltf_model_draw_culled(1, model, model_frame(model, frame), effect, {x, y, z}, {s, s / 2, s}, size, WHITE);
}

// The band the carrier's and bin's models draw in: (camera Y - draw distance, camera Y + 500).
bool in_model_band(f32 y) {
  const f32 cy = active_cam().y;
  return cy - ss_draw_distance < y && y < cy + 500;
}

bool behind_camera(f32 y, f32 reach) { return y > active_cam().y + reach; }

}  // namespace

bool mobj_lift_bridge(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 reporter = fx_trunc(m.vx);
  if (mobj_group_done(reporter) || mobj_group_gone(reporter)) m.misc1 = 1;
  m.misc2 = gltf_model_load("q_ground_trench_lift", k_label);
  if (m.state == 1) {
    m.fmisc3 = 1.0f;
    m.state = ST_SHOWN;
    m.misc3 = 1;
    m.misc1 = 0;
  }
  if (m.state == ST_SHOWN) {
    draw_model(m.misc2, (i64)m.misc3 - 1, EFFECT_MODEL, m.x, m.y, m.z, 100);
    if (m.misc1 == 1 && even_frame() && (i64)m.misc3 < model_frames(m.misc2) - 1) m.misc3 += 1;
  }
  if (behind_camera(m.y, 1000)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

bool mobj_draw_carrier(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  m.misc2 = gltf_model_load("carrier", k_label);
  if (m.state == 1) {
    m.fmisc3 = 1.0f;
    m.state = ST_SHOWN;
    m.misc3 = CARRIER_REST_FRAME;
    m.misc1 = m.misc8 = 0;
  }
  if (m.state == ST_SHOWN) {
    i32 effect = EFFECT_MODEL;
    if (m.misc8 > 0) {
      m.misc8 -= 1;
      const mobj_t& owner = *mobj_at(m.health);
      if (owner.state >= 4 && owner.type == MOBJ_TYPE_TROVAK_CRYSTAL_CARRIER) effect = EFFECT_FLASH;
    }
    if (in_model_band(m.y)) draw_model(m.misc2, (i64)m.misc3 - 1, effect, m.x, m.y, m.z, 150);
    // The frame follows the speed forward: 30 at rest, higher when moving on.
    m.fmisc2 = (m.vy - m.y) / 2 + (f32)CARRIER_REST_FRAME;
    m.fmisc3 += (m.fmisc2 - m.fmisc3) / 32;
    const f32 f = floorf(m.fmisc3 + 0.5f);
    m.misc3 = f >= (f32)CARRIER_LAST_DATA2 ? CARRIER_LAST_DATA2 : f >= 1 ? (i32)f : 1;  // a NaN holds 1
    m.vy = m.y;
  }
  if (behind_camera(m.y, 500)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

bool mobj_draw_carrier_explode(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  m.misc2 = gltf_model_load("carrier_explode", k_label);
  if (m.state == 1) {
    m.fmisc3 = 1.0f;
    m.state = ST_SHOWN;
    m.misc3 = 2;
    m.misc1 = m.misc8 = 0;
  }
  if (m.state == ST_SHOWN) {
    i32 effect = EFFECT_MODEL;
    if (m.misc8 > 0) {
      m.misc8 -= 1;
      effect = EFFECT_FLASH;
    }
    if (in_model_band(m.y)) draw_model(m.misc2, (i64)m.misc3 - 1, effect, m.x, m.y, m.z, 150);
    m.vy = m.y;
    // Two game frames a model frame; cleared once it has played through.
    if (even_frame()) {
      if ((i64)m.misc3 + 1 > model_frames(m.misc2)) {
        mobj_clear(slot);
        return false;
      }
      m.misc3 += 1;
    }
  }
  if (behind_camera(m.y, 500)) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

bool mobj_draw_bin(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  m.misc2 = gltf_model_load("harvester", k_label);
  m.misc6 = gltf_model_load("harvester_wheels", k_label);
  m.misc7 = gltf_model_load("harvester_explode", k_label);
  if (m.state == 1) {
    m.misc8 = 0;
    m.fmisc3 = 1.0f;
    m.state = ST_SHOWN;
    m.misc3 = 1;
    m.misc1 = 0;
  }
  const bool shown = in_model_band(m.y);
  if (m.state == ST_SHOWN && shown) {
    draw_model(m.misc2, 1, EFFECT_MODEL, m.x, m.y, m.z, 150);
    const f32 h = fminf(m.z, 0);  // a NaN height stands on the ground
    draw_model(m.misc6, (i64)m.misc3 - 1, EFFECT_MODEL, m.x, m.y, h, 150);
    // The wheels hang lower the higher the bin: frame 0 on the ground, the last 120 above it.
    if (h > -120) {
      const i64 n = model_frames(m.misc6);
      m.misc3 = (i32)(n - (i64)((1 - fabsf(h / 120)) * (f32)(n - 1)));
    }
  } else if (m.state == ST_BIN_LANDED) {
    if (shown) draw_model(m.misc7, m.misc8, EFFECT_MODEL, m.x, m.y, m.z, 150);
    if (even_frame() && m.misc8 < BIN_EXPLODE_LAST) m.misc8 += 1;
  }
  return true;
}

bool mobj_anim_node(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const f32 span = (f32)m.misc5;
  if (m.state == 1) {
    m.fmisc3 = 0;
    m.state = ST_SHOWN;
    if (m.vz > span) m.vz = span;
    m.misc3 = m.fmisc1 != 0 ? 1 : 0;
  }
  if (m.misc3 == 1 && trovak_leader_pos().y - m.y < m.fmisc1) m.misc3 = 0;
  const mcam_t& cam = active_cam();
  if (m.state == ST_SHOWN && cam.y - ss_draw_distance < m.y && m.y < cam.y) {
    const i64 sprite = (i64)m.health + fx_trunc(m.fmisc3);
    const i32 s = sprite >= 0 && sprite <= 0x7FFFFFFF ? (i32)sprite : -1;
    ss_draw_scaled_sprite(ss_sprite_bank, s, m.misc2, m.tz, m.x, m.y, m.z, m.vx, m.vy, m.tx, m.ty, m.color, m.misc6,
                          m.misc8 != 0, m.misc4 != 0, 0);
    if (m.misc3 != 1) m.fmisc3 += m.vz;
    if (m.misc5 <= 0 && (m.misc7 == END_LOOP || m.misc7 == END_HOLD)) {
      m.fmisc3 = 0;  // no span to play through: the first frame holds
    } else if (m.misc7 == END_LOOP) {
      if (m.fmisc3 >= 0 && m.fmisc3 > span) {
        m.fmisc3 -= span;
      } else if (m.fmisc3 < 0) {
        m.fmisc3 += span;
      }
      // A speed past the span (a damaged record) still wraps into the strip.
      if (!(m.fmisc3 >= 0 && m.fmisc3 <= span)) {
        m.fmisc3 = fmodf(m.fmisc3, span);
        if (m.fmisc3 < 0) m.fmisc3 += span;
        if (!(m.fmisc3 >= 0 && m.fmisc3 <= span)) m.fmisc3 = 0;
      }
    } else if (m.misc7 == END_HOLD) {
      if (m.fmisc3 >= 0 && m.fmisc3 > span) {
        m.fmisc3 = span;
      } else if (m.fmisc3 < 0) {
        m.fmisc3 = 0;
      }
    }
    m.tz += m.tr;
  }
  if (m.misc2 == 0) {
    mobj_clear(slot);  // a one-frame placement: the scenery store keeps its draw
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}
