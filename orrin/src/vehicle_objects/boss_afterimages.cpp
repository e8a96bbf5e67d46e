// The small decorations of the cockpit duels: a charging boss's red
// afterimage (28) that keeps the image the boss drew when it was left and
// fades in 30 frames; a tinted silhouette of a beaten boss (29) that flies
// back past the viewer; an eye that drifts on three springs around the boss's
// published position (30); and an eye that comes in from a far point and
// settles on its own point, so that many of them form a shape (31).
//
// Fields: 28 and 29 keep their life in data7 (misc5), the image's bank and
// sprite in data8 and data9 (misc6, misc7) and the mirror flag in health; 29
// its drift speed in vy and its tint in colour. 30 keeps its velocity in vx,
// vy, vz, the phases of its three drift waves in tx, ty, tz, its speed factor
// in data5 (fmisc2) and its size pulse's phase in vr. 31 keeps the far point
// in tx, ty, tz, the way still to go in data5, the way per frame in r and its
// size factor in data6 (fmisc3).
#include <math.h>

#include "state/game_state.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  WORLD_QUEUE = 4,
  EFFECT_PLAIN = 1,
  EFFECT_FLASH = 12,
  EFFECT_FOG = 13,
  BOSS_STRUCK = 10,  // the boss's state once its charge has struck (or it reels from a punch)
  TRAIL_FRAMES = 30,
  OUTLINE_FRAMES = 100,
  LEVEL_BRANNOC = 29,
  LEVEL_SERRAKAR = 31,
};

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return (r & 255) | (g & 255) << 8 | (b & 255) << 16 | (a & 255) << 24; }
const u32 k_white = rgba(255, 255, 255, 255);

// The outline of each duel: its sprite, the tint its blend runs toward and its anchor.
struct outline_look_t {
  const char* sprite;
  i32 r, g, b;
  f32 anchor_x, anchor_y;
};
const outline_look_t k_brannoc_outline = {"bosses/brannoc/b_outline", 255, 220, 13, 250 * 0.86f, 384.285f * 0.86f};
const outline_look_t k_serrakar_outline = {"bosses/serrakar/s_outline", 0, 230, 64, 200 * 0.86f, 307.428f * 0.86f};
const outline_look_t k_blinkor_outline = {"bosses/blinkor/bq_outline", 198, 115, 255, 175, 269};

const outline_look_t& outline_look() {
  if (ss_level_index == LEVEL_BRANNOC) return k_brannoc_outline;
  if (ss_level_index == LEVEL_SERRAKAR) return k_serrakar_outline;
  return k_blinkor_outline;
}

bool boss_struck() { return mobj_at(ss_boss_slot)->state == BOSS_STRUCK; }

// The boss's image at the record's point through the active camera, 4.5 times
// the projection's scale, in front of the scenery there.
void draw_boss_image(const mobj_t& m, u16 material, f32 anchor_x, f32 anchor_y, u32 colour) {
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, m.z, 0);
  const f32 scale = 4.5f * p.scale;
  ss_draw_screen_sprite_ex(WORLD_QUEUE, m.misc6, m.misc7, material, mcam_depth_key((f32)p.depth + 400), p.sx, p.sy,
                           anchor_x, anchor_y, p.angle, scale, scale, m.health != 0, 0, colour);
}

// A life count one frame on: down by 1 while above 0.
i32 life_left(i32 v) { return v > 0 ? v - 1 : v; }

}  // namespace

MOBJ_BEHAVIOUR(mobj_boss_blinkor_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.misc5 = TRAIL_FRAMES;
    m.misc6 = kx_boss_sprite_bank;
    m.misc7 = kx_boss_sprite;
    m.state = 2;
  }
  if (m.state >= 1 && m.state <= 4) {
    const u32 k = (u32)m.misc5;  // 30 down to 1: from (175, 30, 30) to dark red
    draw_boss_image(m, EFFECT_FLASH, 175, 269, rgba(4 * k + 55, k, k, 255));
  }
  m.misc5 = life_left(m.misc5);
  if (m.y > s_mcam[0].y + 40 || m.misc5 == 0 || boss_struck()) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_blinkor_outline) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const outline_look_t& look = outline_look();
  if (m.state == 1) {
    m.vy = 1.0f;
    m.misc5 = OUTLINE_FRAMES;
    m.misc6 = ss_sprite_bank;
    m.misc7 = ss_sprite_cached(ss_sprite_bank, look.sprite);
    m.color = ss_lerp_rgba(game_randf(), 255, 255, 255, 255, look.r, look.g, look.b, 255);
    m.state = 2;
  }
  const f32 camera_y = s_mcam[mcam_active_index()].y;
  if (m.state >= 1 && m.state <= 4 && m.y < camera_y) {
    draw_boss_image(m, EFFECT_PLAIN, look.anchor_x, look.anchor_y, m.color);
  }
  m.misc5 = life_left(m.misc5);
  if (m.y > camera_y + 40 || m.misc5 == 0 || boss_struck()) {
    mobj_clear(slot);
    return false;
  }
  m.y += m.vy + 5;  // from 6 to 21 units a frame back toward and past the viewer
  if (m.vy < 16) m.vy += 0.5f;
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_floater) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 bx = boss_recoil_x, by = boss_recoil_y, bz = ss_shot_vz;
  if (m.state == 1) {
    m.vx = -20 + 40 * game_randf();
    m.vz = -20 + 40 * game_randf();
    m.vy = -20 + 40 * game_randf();
    m.x = bx;
    m.y = by;
    m.z = -200 - 400 * game_randf();
    m.tx = 6.28f * game_randf();
    m.ty = 6.28f * game_randf();
    m.tz = 6.28f * game_randf();
    m.fmisc2 = 0.6f + 0.4f * game_randf();
    m.state = 2;
  }
  const f32 speed = m.fmisc2;

  // Along the track: a wave, then a spring toward just behind the boss,
  // firmer while the eye is behind that point than ahead of it.
  m.ty += 0.02f;
  m.vy += 0.3f * sinf(m.ty);
  m.y += m.vy * speed;
  const f32 ey = fabsf((m.y - by) + 1);
  if (m.y > by + 1 && m.vy > -20) {
    m.vy -= ey / 100;
  } else if (m.y < by + 1 && m.vy < 10) {
    m.vy += ey / 250;
  }

  // Across, with a little random give in the pull.
  m.x += m.vx * speed;
  m.tx += 0.03f;
  m.vx += 0.2f * cosf(m.tx);
  const f32 ex = fabsf(m.x - bx);
  if (m.x > bx && m.vx > -20) {
    m.vx -= ex / 300 - 0.1f * game_randf();
  } else if (m.x < bx && m.vx < 20) {
    m.vx += ex / 300 + 0.1f * game_randf();
  }

  // Height: a steady push toward 400 above the boss.
  m.tz += 0.1f;
  m.vz += 0.8f * cosf(m.tz);
  m.z += m.vz * speed;
  const f32 h = bz - 400;
  if (m.z > h && m.vz > -10) {
    m.vz -= 1.2f - 0.1f * game_randf();
  } else if (m.z < h && m.vz < 20) {
    m.vz += 1.2f + 0.1f * game_randf();
  }

  const f32 s = 0.6f + 0.1f * cosf(m.vr);
  m.vr += 0.1f;
  m.tr += 0.13f;
  if (m.y < s_trovak[0].y - 200) {
    ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "bosses/blinkor/boss_blinkor_04"), 1, 0,
                          m.x, m.y, fminf(m.z, -120), 66 * s, 66 * s, 133 * s, 132 * s, k_white, EFFECT_FOG, 0, 0, 0);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 36.3f, 6.6f, 74.25f, 9.9f,
                        ss_shadow_color, EFFECT_FOG, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_form) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc2 = 1.0f;
    const f32 d = 2000 + 3000 * game_randf();
    const f32 a = 6.28f * game_randf();
    m.tx = m.x + d * cosf(a);
    m.ty = m.y + d * sinf(a);
    m.tz = (m.z + 2000) - 8000 * game_randf();
    m.r = 0.005f + 0.008f * game_randf();
    m.fmisc3 = 0.25f + 0.25f * game_randf();
    m.state = 2;
  }
  // The eye flashes with a boss that is flying in.
  i32 effect = EFFECT_FOG;
  const mobj_t& boss = *mobj_at(ss_boss_slot);
  if (boss.state == 2) {
    const i64 flight = (i64)boss.misc5 - 1200;
    if (flight < 400 || (flight < 600 && (s_game.frame / 3) % 2 == 0)) effect = EFFECT_FLASH;
  }
  const f32 t = m.fmisc2, size = m.fmisc3;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "bosses/blinkor/boss_blinkor_04"), 1, 0,
                        ss_ease_in(m.x, m.tx, t), ss_ease_in(m.y, m.ty, t), ss_ease_in(m.z, m.tz, t), 100 * size,
                        100 * size, 200 * size, 200 * size, k_white, effect, 0, 0, 0);
  if (!(m.fmisc2 > 0)) {  // arrived (or no number: it ends all the same)
    mobj_clear(slot);
    return false;
  }
  m.fmisc2 -= m.r;
  return true;
}
