// Small objects a level script places to set a mode value, steer the road,
// warn of a boss, start a cutscene or play a model: the boss warning banner
// (246), random road bends (213), the player type held (221), the scenery
// loopback window (198), a fog factor for five frames (206), the bike
// stage's opening cutscene timer (118), the motorbike intro's city (111), a
// placed animated model (207), a building that collapses under the flying
// brannoc (245) and a white marker square (212).
//
// Warning words: health its delay, x the signs' scroll and vx its speed, vy
// the row's drop, ty the bars' spread, tr their opening at the end, vr the
// signs' height, misc5 (data7) its age showing, misc6 (data8) the alarm's
// count. Road bends: misc7 (data9) the phase (a wait above 0, then -1 to -4:
// bend left, straighten, bend right, straighten), fmisc2 (data5) the hold.
// Placed model: health the model, misc2 (data1) the play mode, misc5
// (data7) the first frame, fmisc2 (data5) the step, fmisc3 (data6) the
// frame, misc7 and misc8 (data9, data10) the range, misc6 (data8) the
// effect, (tx, ty, tz) and (vx, vy) its scales, r the depth the front
// vehicle must pass, misc3 (data2) playing. Building: misc5 (data7) its
// frame, misc6 (data8) frames the brannoc was near, health the brannoc's
// slot, misc8 (data10) the search cursor. The building and the bikes' intro
// city look their models up by name every frame: the model cache lies
// outside the saved state, so a record never keeps a cache index.
#include <math.h>

#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  BANNER_DEPTH = 30,
  SHADOW_DEPTH = 31,
  ALARM_PERIOD = 90,
  TYPE_TALLY = 174,
  TYPE_FLYING_BRANNOC = 244,
  PLAYER_TYPES = 8,
  FOG_FRAMES = 5,
  MODE_ONE_FRAME = 0,
  MODE_LOOP = 1,
  MODE_ONCE = 2,
  MODE_FREE = 100,
  PHASE_CHOOSE = 0,
  PHASE_LEFT = -1,
  PHASE_BACK_FROM_LEFT = -2,
  PHASE_RIGHT = -3,
  PHASE_BACK_FROM_RIGHT = -4,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;
const f32 INTRO_CITY_FRAMES = 389;  // the city plays frames 1 to 390

// The banner's lines and signs at an offset, in one colour and depth.
void banner_draw(const mobj_t& m, f32 dx, f32 dy, u32 colour, u16 depth) {
  const f32 low = (f32)fx_trunc(160 + 1.3f * m.ty) + m.tr, high = (f32)fx_trunc(110 - 1.3f * m.ty) - m.tr;
  draw_line(SCREEN_QUEUE, 1, depth, 0, low + dy, 480, low + dy, 2, colour);
  draw_line(SCREEN_QUEUE, 1, depth, 0, high + dy, 480, high + dy, 2, colour);
  const i32 sign = ss_sprite_cached(ss_sprite_bank, "HUD/warning2");
  if (sign < 0) return;
  const f32 x = 680 - fmodf(m.x, 880) + dx, y = 135 + m.vy + dy;
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sign, 1, depth, x, y, 0, 1, m.vr, 0, 0, colour);
  if (m.vy < 5) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sign, 1, depth, x - 440, y, 0, 1, m.vr, 0, 0, colour);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sign, 1, depth, x + 440, y, 0, 1, m.vr, 0, 0, colour);
  }
}

// The stage's closing has started once its tally is out.
bool stage_closing() { return mobj_type_count(TYPE_TALLY) >= 1; }

// One step of a bend toward `limit` (-200 or 200) and its hold, or back to straight.
void bend_toward(mobj_t& m, f32& hbend, f32 step, i32 next_phase) {
  if (step < 0 ? hbend > -200 : hbend < 200) {
    hbend += step;
    return;
  }
  // The hold ends once its count is no longer above 0, a whole number of frames too.
  if (m.fmisc2 > 0) m.fmisc2 -= 1;
  if (!(m.fmisc2 > 0)) m.misc7 = next_phase;
}

void straighten(mobj_t& m, f32& hbend, f32 step) {
  hbend += step;
  if (step > 0 ? hbend >= 0 : hbend <= 0) {
    hbend = 0;
    m.misc7 = 480 + game_rand() % 500;
  }
}

f32 model_length(const mobj_t& m, const gltf_model_t& model) {
  if (m.misc7 == 0 && m.misc8 == 0) return (f32)model.nframes - 1;
  return (f32)m.misc8 - (f32)m.misc7;
}

u32 frame_of(f32 frame) { return frame >= 0 && frame < 4294967040.0f ? (u32)frame : 0xFFFFFFFFu; }

}  // namespace

// health the frames before it shows.
MOBJ_BEHAVIOUR(mobj_warning) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Held by a cutscene or the results, it starts afresh.
  if (s_game.cutscene_freeze || results_active()) m.state = 1;
  if (m.state == 1) {
    if (m.health >= 1) {
      m.health -= 1;
    } else {
      m.state = 2;
      m.vy = 280, m.x = 440, m.vx = 0, m.ty = 280, m.tr = 0, m.vr = 1;
      m.misc5 = 0, m.misc6 = 0;
    }
  }
  if (m.misc6 % ALARM_PERIOD == 1) sound_play_by_name("sfx_ui_warning_prompt", nullptr);
  m.misc6 = (i32)((u32)m.misc6 + 1);
  if (m.state != 2) return true;

  // It blinks through its last part.
  if (!(m.misc5 >= 120 && (s_game.frame / 3) % 2 == 1)) {
    banner_draw(m, 0, 0, WHITE, BANNER_DEPTH);
    for (f32 d : {1.0f, 2.0f}) banner_draw(m, d, d, BLACK, SHADOW_DEPTH);
  }
  m.vy *= 0.9f;
  // The bars close in on the row as it starts to scroll.
  if (m.vy < 30 && m.vx < 6) {
    m.vx += 0.1f;
    m.ty *= 0.9f;
  }
  m.x += m.vx;
  m.misc5 += m.misc5 < 0x7FFFFFFF;
  if (m.misc5 > 180) {
    // The bars fly apart and the signs flatten.
    m.tr += m.tr / 3 + 0.001f;
    m.vr *= 0.7f;
    if (m.tr > 270) mobj_clear(slot);
  }
  return true;
}

// Bends camera 0's road to one side at random, holds it, straightens it and waits, forever.
MOBJ_BEHAVIOUR(mobj_road_bends) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (stage_closing()) return true;
  f32& hbend = s_mcam[0].hbend;
  switch (m.misc7) {
    case PHASE_CHOOSE:
      m.fmisc2 = 240 + 500 * game_randf();
      m.misc7 = game_rand() % 2 == 0 ? PHASE_RIGHT : PHASE_LEFT;
      break;
    case PHASE_LEFT: bend_toward(m, hbend, -0.25f, PHASE_BACK_FROM_LEFT); break;
    case PHASE_BACK_FROM_LEFT: straighten(m, hbend, 0.25f); break;
    case PHASE_RIGHT: bend_toward(m, hbend, 0.25f, PHASE_BACK_FROM_RIGHT); break;
    case PHASE_BACK_FROM_RIGHT: straighten(m, hbend, -0.25f); break;
    default:
      if (m.misc7 > 0) {
        m.misc7 -= 1;
      } else {
        m.misc7 = PHASE_CHOOSE;  // a damaged phase starts over
      }
  }
  return true;
}

// health the player type the mode keeps.
MOBJ_BEHAVIOUR(mobj_set_player_type) {
  (void)camera, (void)difficulty, (void)player_scale;
  const i32 type = s_mobj[slot].health;
  if (type >= 0 && type < PLAYER_TYPES) ss_player_type = type;  // no player type past the eight
  return true;
}

// y the loopback's forward range, vy the window's far end.
MOBJ_BEHAVIOUR(mobj_set_loopback) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  ss_loopback_forward_range = fx_trunc(m.y);
  ss_loopback_init = fx_trunc(m.vy - (f32)ss_loopback_forward_range);
  mobj_clear(slot);
  return true;
}

// r the fog factor for five frames.
MOBJ_BEHAVIOUR(mobj_fog_range) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  ss_fog_scale = m.r;
  // Frames counted so far; a damaged count outside 0..4 ends it now.
  if (m.misc5 < 0 || m.misc5 >= FOG_FRAMES - 1) {
    mobj_clear(slot);
  } else {
    m.misc5 += 1;
  }
  return true;
}

// health the delay; x 0 starts the bike stage's opening cutscene after it.
MOBJ_BEHAVIOUR(mobj_tick_cutscene) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.health >= 1) {
    m.health -= 1;
    return true;
  }
  if (m.x == 0.0f) cutscene_start("cs_ep2_bikes_0", nullptr);
  mobj_clear(slot);
  return true;
}

// The motorbike intro's city, fixed in front of the active camera and playing on.
MOBJ_BEHAVIOUR(mobj_bike_intro_sequence) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.misc2 = s_game.num_unlocked_vigilors == 6;  // the city with the green hero's colours
    m.state = 2;
    m.fmisc2 = 1.0f, m.fmisc3 = 1.0f, m.misc3 = 1;
  }
  // The city's frames run on whether or not this machine holds the model.
  const i32 city = gltf_model_load(m.misc2 == 1 ? "bikes_intro_city_green" : "bikes_intro_city", "backgrounds");
  if (gltf_model_get(city)) {
    const mcam_t& cam = s_mcam[mcam_active_index()];
    const f32 size[2] = {100, 100};
    gltf_model_draw_culled(1, city, frame_of(m.fmisc3), 1, {cam.x - 59.304f, cam.y - 288.23f, cam.z + 6.955f},
                           {100, 20, 100}, size, WHITE);
  }
  if (m.misc3) m.fmisc3 += m.fmisc2;
  if (m.fmisc3 < 0) m.fmisc3 += INTRO_CITY_FRAMES;
  if (m.fmisc3 > INTRO_CITY_FRAMES) m.fmisc3 -= INTRO_CITY_FRAMES;
  return true;
}

// A placed model that plays once the front vehicle passes its depth r (0: at once).
MOBJ_BEHAVIOUR(mobj_gltf_node) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state > 1 && mobj_type_count(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL) >= 1) {
    mobj_clear(slot);  // the level is changing
    return true;
  }
  if (m.state == 1) {
    m.fmisc3 = (f32)m.misc5;
    m.state = 2;
    m.misc3 = m.r == 0.0f;
  }
  if (!m.misc3 && trovak_front_pos().y < m.r) m.misc3 = 1;
  const gltf_model_t* model = gltf_model_get(m.health);
  if (!model) return true;
  const i32 mode = m.misc2;
  const f32 size[2] = {m.vx, m.vy};
  gltf_model_draw_culled(mode == MODE_ONE_FRAME || mode == MODE_FREE ? 0 : 1, m.health, frame_of(m.fmisc3), m.misc6,
                         {m.x, m.y, m.z}, {m.tx, m.ty, m.tz}, size, m.color);
  if (m.misc3) {
    m.fmisc3 += m.fmisc2;
    const f32 length = model_length(m, *model);
    if (mode == MODE_LOOP) {
      if (m.fmisc3 < 0) m.fmisc3 += length;
      if (m.fmisc3 > length) m.fmisc3 -= length;
    } else if (mode == MODE_ONCE) {
      m.fmisc3 = fminf(fmaxf(m.fmisc3, 0), length);
    }
  }
  if (mode == MODE_ONE_FRAME) mobj_clear(slot);
  return true;
}

// A building that shakes, sinks and throws dust once the flying brannoc
// comes over the stretch in front of it.
MOBJ_BEHAVIOUR(mobj_building_explode) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.misc5 = 0, m.misc6 = 0, m.health = -1;
    m.state = 2;
  }
  if (m.misc8 > ss_last_mobj + 100 || m.misc8 < 0) m.misc8 = 0;
  if (m.health < 0) {
    const i32 limit = mobj_scan_limit();
    for (i32 k = m.misc8; k < m.misc8 + 100 && k < limit; ++k) {
      const mobj_t& b = s_mobj[k];
      if (b.state > 0 && b.type == TYPE_FLYING_BRANNOC && fabsf(b.y - m.y) < 10000) m.health = k;
    }
    m.misc8 += 100;
  }
  const mobj_t& brannoc = *mobj_at(m.health);
  const bool found = brannoc.state > 0 && brannoc.type == TYPE_FLYING_BRANNOC;
  const f32 bx = found ? brannoc.x : 0, by = found ? brannoc.y : 0;
  if (fabsf(bx - m.x) < 200 && fabsf(by - (m.y - 800)) < 800) m.misc6 += m.misc6 < 0x7FFFFFFF;
  const i32 building = gltf_model_load("building_explode_1", "Tesk/Industrial/Debri");
  const gltf_model_t* model = gltf_model_get(building);
  if (model) {
    const f32 size[2] = {100, 100};
    gltf_model_draw_culled(1, building, frame_of((f32)m.misc5), 13, {m.x + m.vx, m.y, m.z}, {100, 50, 100}, size,
                           WHITE);
  }
  if (m.misc6 > 0 && model && (i64)m.misc5 < (i64)model->nframes - 2) {
    m.misc5 += 1;
    if ((s_game.frame / 2) % 2 == 0) m.vx = -20 + 40 * game_randf();
    m.vz = fminf(m.vz + 0.1f, 10);
    m.z += m.vz;
    const i32 puffs = 2 + game_rand() % 2;
    for (i32 k = 0; k < puffs; ++k) {
      const f32 x = m.x - 230 + (f32)(game_rand() % 460);
      const f32 y = m.y + 18 - (f32)(game_rand() % 16);
      const f32 z = 50 - (f32)(game_rand() % 140);
      const f32 size = 0.3f + 0.3f * game_randf();
      bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, size, -1);
    }
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

// A white square of 300 standing on its point; health mirrors it.
MOBJ_BEHAVIOUR(mobj_trovak_shooter) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "blank"), 1, 0, m.x, m.y, m.z, 150, 300, 300,
                        300, WHITE, 13, m.health != 0, 0, 0);
  return true;
}
