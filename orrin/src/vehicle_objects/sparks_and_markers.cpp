// The spark burst where a blow lands: a generator (160) throws its sparks
// (158) unless 100 are already flying, each spark leaves a short trail (159)
// behind it; and the stage's end marker (161), which starts the next story
// level once the leader has crossed its line.
//
// Spark words: tx, ty its drag factors, tz its gravity, health its sub-steps
// a frame (1 or 2), misc6 (data8) its life. Trail words: (x, y, z) and
// (vx, vy, vz) its ends, r its spark's slot, health frames left.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  MOBJ_TYPE_TROVAK_SPARK = 158,
  MOBJ_TYPE_TROVAK_SPARK_TRAIL = 159,
  SPARK_CAP = 100,
  SPARKS_BY_DEFAULT = 50,
  SCREEN_QUEUE = 4,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 TRAIL_COLOUR = 240u | (230u << 8) | (180u << 16) | (255u << 24);

void spark_dot(f32 x, f32 y, f32 z, u32 colour) {
  const mcam_projection_t p = mcam_project(mcam_active_index(), x, y, z, 0);
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "blank"), 1, (u16)p.depth, p.sx,
                        p.sy, 0, 0.05f * p.scale, 0.05f * p.scale, 0, 0, colour);
}

// One sub-step; true when the spark ended on the ground.
bool spark_step(mobj_t& m) {
  m.x += m.vx;
  m.vx *= m.tx;
  m.y += m.vy;
  m.vy *= m.ty;
  m.z += m.vz;
  bool ended = false;
  if (m.z >= 0) {
    m.z -= m.vz;
    m.vz = -0.8f * m.vz;
    ended = fabsf(m.vz) < 0.5f || m.z > 0;
  }
  m.vz += m.tz;
  if (m.vz > 20) m.vz = 20;
  return ended;
}

}  // namespace

// health the number of sparks (0 for 50); one frame.
MOBJ_BEHAVIOUR(mobj_trovak_spark_generator) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.health == 0) m.health = SPARKS_BY_DEFAULT;
  // Last frame's census: two generators in one frame may pass the cap together.
  if (mobj_type_count(MOBJ_TYPE_TROVAK_SPARK) < SPARK_CAP) {
    for (i32 i = 0; i < m.health; ++i) {
      const f32 a = 6.28f * game_randf();
      const f32 d = 13 + 13 * game_randf();
      const f32 vx = cosf(a) * (6 + 11 * game_randf());
      const f32 vy = -2 + 8 * game_randf();
      const f32 vz = -2 - 20 * game_randf();
      if (mobj_spawn(MOBJ_TYPE_TROVAK_SPARK, 0, m.x + d * cosf(a), m.y, m.z + d * sinf(a), vx, vy, vz, 0) < 0) break;
    }
  }
  mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_spark) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.tx = 0.92f + 0.05f * game_randf();
    m.ty = 0.92f + 0.05f * game_randf();
    m.tz = 0.55f + 0.45f * game_randf();
    m.misc6 = 10 + game_rand() % 10;
    m.health = 1 + game_rand() % 2;
  }
  // A trail segment every frame, from where the spark stands to where it goes next.
  const i32 trail = mobj_spawn(MOBJ_TYPE_TROVAK_SPARK_TRAIL, 1, m.x, m.y, m.z, 0, 0, 0, (f32)slot);
  bool ended = false;
  const i32 steps = m.health == 2 ? 2 : 1;
  for (i32 i = 0; i < steps && !ended; ++i) ended = spark_step(m);
  if (trail >= 0) {
    mobj_t& t = s_mobj[trail];
    t.vx = m.x + m.vx, t.vy = m.y + m.vy, t.vz = m.z + m.vz;
  }
  spark_dot(m.x, m.y, m.z, WHITE);
  spark_dot(m.x, m.y, 0, ss_shadow_color);
  m.misc6 -= 1;
  if (ended || m.misc6 < 0) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_spark_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mobj_t& spark = *mobj_at(fx_trunc(m.r));
  if (m.state == 1) {
    m.state = 2;
    if (m.vx == 0 && m.vy == 0 && m.vz == 0) m.vx = spark.x, m.vy = spark.y, m.vz = spark.z;
    return true;
  }
  if (spark.state <= 0 || spark.type != MOBJ_TYPE_TROVAK_SPARK) {
    mobj_clear(slot);
    return true;
  }
  const i32 act = mcam_active_index();
  const f32 cy = s_mcam[act].y;
  if (m.y < cy && m.vy < cy) {
    const mcam_projection_t a = mcam_project(act, m.x, m.y, m.z, 0);
    const mcam_projection_t b = mcam_project(act, m.vx, m.vy, m.vz, 0);
    const mcam_projection_t& near = m.y > m.vy ? a : b;
    const f32 thickness = 10 * near.scale;
    draw_line(SCREEN_QUEUE, 1, (u16)near.depth, a.sx, a.sy, b.sx, b.sy,
              thickness < 1 ? 1 : thickness > 4 ? 4 : thickness, TRAIL_COLOUR);
  }
  m.health -= 1;
  if (m.health < 0) mobj_clear(slot);
  return true;
}

// y the line to cross.
MOBJ_BEHAVIOUR(mobj_next_level_marker) {
  (void)camera, (void)difficulty, (void)player_scale;
  if (trovak_leader_pos().y < s_mobj[slot].y && ss_leave_stage()) mobj_clear(slot);
  return true;
}
