// Track pieces the vehicles drive on or fall into, and two markers: the
// obstacle ramp (54), a wedge the vehicles climb and are walled off by at its
// sides, drawn as a stack of slices, with its back face drawn by a ramp decal
// (101); the bike ramp (57) that launches the motorbikes, carries a bonus
// ring and a coin above its end, lifts traffic cars and is carried round a
// looping track; the pit (55) that vehicles fall into and lose a life in; the
// checkpoint (84) that moves the spawn anchor and puts fallen players back;
// and the blinking shoot marker (83).
//
// Ramp geometry: x the centre across the track and vx the width W; y the low
// edge and vz the length L (the ramp covers y - L to y); z the low edge's
// height and vy the rise H. A ramp of length 0 or less is neither solid nor
// drawn. On a vehicle, mj is its vertical speed, y_offset its push along the
// track, drift the pit's entry depth, fight_b the mark that a fall was
// counted, inv its grace frames and type its hero colour.
#include <math.h>
#include <stdint.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "render/draw_routines.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_CAR_01 = 4,
  TYPE_BONUS_RING = 58,
  VEHICLE_PLAYERS = 6,
  PINK = 3,
  BIKE_ASLEEP_TRAVEL = 40000,  // the camera travel before a bike ramp wakes
  BIKE_PICKUP_COOLDOWN = 80,
  RAMP_JUMP_VOICE = 12,  // the voice table's entry of the ramp's jump sound
  CHECKPOINT_GRACE = 240,
  // A tiny spacing from a script or a stream still ends the slice walk.
  MAX_SLICES = 4096,
  QUEUE = 4,
  MAT_RAINBOW = 36,
  BANK_BRAWLER = 4,
};
constexpr u32 WHITE = 0xFFFFFFFFu;
constexpr u32 STRIPE_LIGHT = 0xFF5F965Fu;  // 95, 150, 95
constexpr u32 STRIPE_DARK = 0xFF2D642Du;   // 45, 100, 45
constexpr u32 GUIDE_BAR = 0xFF00C8FFu;     // 255, 200, 0
constexpr u32 DECAL = 0xFF9BD79Bu;         // 155, 215, 155
constexpr f32 WALL_STEP = 80;  // a height change above this is a wall, not a slope

const mcam_t& level_camera() { return s_mcam[ss_active_cam_index == 1 ? 1 : 0]; }
const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }
i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

// The ramp's surface height at depth d: z at the low edge, z - H at the top.
f32 surface(const mobj_t& m, f32 d) { return m.z - m.vy * (m.y - d) / m.vz; }

// What a vehicle was before a ramp's contact: the wall rule puts it back.
struct before_t {
  f32 x, y, z, mj;
};

before_t note(const trovak_t& t) { return before_t{t.x, t.y, t.z, t.mj}; }

void wall_rule(trovak_t& t, const before_t& b) {
  if (fabsf(t.z - b.z) > WALL_STEP) t.z = b.z, t.x = b.x, t.y = b.y, t.mj = b.mj;
}

// The obstacle ramp's contact with vehicle k: along the track and across,
// then the wall rule.
void ramp_contact(const mobj_t& m, i32 k) {
  trovak_t& t = s_trovak[k];
  before_t b = note(t);
  const f32 half = m.vx / 2 + 20;
  const f32 s = surface(m, t.y);
  const f32 far = m.y - m.vz;
  const auto settle = [&](bool along) {
    if (s < t.floor_z && t.z + t.mj < s + 5) t.floor_z = s;
    if (s < t.z) {
      if (along) {
        b.y = t.prev_y;
      } else {
        b.x = t.prev_x;
      }
      t.z = s, t.mj = 0, t.on_block = 1;
      if (along && b.mj > 3.0f) trovak_obstacle_impact(k);
    }
  };
  if (fabsf(t.prev_x - m.x) < half && far < t.y && t.y < m.y) settle(true);
  if (fabsf(t.x - m.x) < half && far < t.prev_y && t.prev_y < m.y) settle(false);
  wall_rule(t, b);
}

bool in_level_band(const mobj_t& m) {
  const mcam_t& cam = level_camera();
  return cam.y - ss_draw_distance < m.y && m.y < cam.y + m.vz;
}

// The ramp's slices from the low edge every `health` units, thinned out
// with distance; a spacing of 0 or less draws the first slice only.
void draw_ramp(const mobj_t& m) {
  const f32 cam_y = level_camera().y;
  const f32 spacing = (f32)m.health;
  const i32 first = sprite("ramp_a"), rest = sprite("ramp_b");
  for (i32 u = 0; u < MAX_SLICES; ++u) {
    const f32 d = (f32)u * spacing;
    if (!(d < m.vz)) break;
    const f32 y = m.y - d;
    const i32 n = u + 1;
    if (u > 0) {
      // No slice further than 4000 ahead is drawn, so the walk ends there.
      if (!(y > cam_y - 4000)) break;
      const bool drawn = y > cam_y - 1000 || (n % 2 == 0 && y > cam_y - 2000) || n % 3 == 0;
      if (!drawn) continue;
    }
    const f32 h = m.vy * d / m.vz;
    ss_draw_scaled_sprite(ss_sprite_bank, u == 0 ? first : rest, 1, m.r, m.x, y, m.z - h, m.vx / 2, 0, m.vx, h, WHITE,
                          SS_EFFECT_FOG, 0, 0, 0);
    if (!(spacing > 0)) break;
  }
}

// ---- the bike ramp --------------------------------------------------------------------------------

// A car driving forward over the ramp below its surface takes off toward the ramp's right edge.
void lift_cars(const mobj_t& m) {
  const mcam_t& cam = active_camera();
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    mobj_t& c = s_mobj[i];
    if (c.state <= 0 || c.type != TYPE_CAR_01) continue;
    if (!(cam.y - ss_draw_distance / 2 < c.y && c.y < cam.y) || !(c.vy < 0)) continue;
    if (!(fabsf(c.x - m.x) < m.vx / 2 + 10 && m.y - m.vz < c.y && c.y < m.y)) continue;
    const f32 s = surface(m, c.y);
    if (!(s < c.z)) continue;
    c.z = s;
    c.x += ((m.x + m.vx / 2) - c.x) / 10;
    c.vz = -24;
  }
}

void ramp_jump_sound(const trovak_t& t) {
  sound_stop(ss_loop_voices[RAMP_JUMP_VOICE]);
  sound_override_t o;
  sound_override_init(&o);
  o.pan = t.x / 480;
  o.protect = 1;
  ss_loop_voices[RAMP_JUMP_VOICE] = sound_play(sound_find("sfx_motorcycle_ramp_jump"), &o);
}

// Bike k on the ramp: the bonus ring above its end, the launch over its top
// edge, the ride up its slope, the jump sound and the wall rule. The launch
// is marked for this bike alone, so the bikes after it keep the ramp.
void bike_contact(const mobj_t& m, i32 k) {
  trovak_t& t = s_trovak[k];
  const f32 ey = t.y + t.fmisc1 + t.y_offset;
  before_t b = note(t);
  const f32 half = m.vx / 2 + 10;
  const f32 top = m.y - m.vz;
  const f32 ring_y = top - 340, ring_z = m.z - 780;

  if (t.dodge == 0 && ss_distance3(t.x, t.z, 0, m.x, ring_z, 0) < 320 && fabsf(ey - ring_y) < 32) {
    player_set_super(k, 200);
    sound_play(sound_find("sfx_coin_schwing"), nullptr);
    mobj_spawn(TYPE_BONUS_RING, 0, m.x, ring_y, ring_z, 0, 0, 0, (f32)t.type);
    t.dodge = BIKE_PICKUP_COOLDOWN;
  } else if (t.dodge > 0) {
    t.dodge -= 1;
  }

  bool launched = false;
  if (fabsf(t.prev_x - m.x) < half && top < t.prev_y && t.prev_y < m.y && fabsf(t.x - m.x) < half && ey < top + 1) {
    t.mj = -20;
    launched = true;
  }
  if (!launched) {
    // Riding 40 above the slope, entered along the track or from the side.
    const f32 s = surface(m, ey);
    if (fabsf(t.prev_x - m.x) < half && top < ey && ey < m.y && s < t.z + 40) {
      b.y = t.prev_y;
      t.z = s - 40, t.mj = 0, t.on_block = 1;
    }
    if (fabsf(t.x - m.x) < half && top < t.prev_y && t.prev_y < m.y && s < t.z + 40) {
      b.x = t.prev_x;
      t.z = s - 40, t.mj = 0, t.on_block = 1;
    }
  }
  if (b.z == 0 && t.z != 0) {
    ramp_jump_sound(t);
    t.drift = 0;
  }
  if (!launched) wall_rule(t, b);
}

void draw_bike_ramp(const mobj_t& m) {
  const u32 f = s_game.frame;
  const mcam_t& cam = level_camera();
  const i32 stripe = ss_bank_sprite("ramp_01", 12), blank = sprite("blank");
  for (i32 k = 0; k < 75; ++k) {
    const i32 d = 4 * k;
    const f32 z = -262.5f * (f32)d / 300;
    ss_draw_scaled_sprite(ss_sprite_bank, stripe, 1, 0, m.x, m.y - (f32)d, z, 80, 0, 160, 10,
                          (k / 3) % 2 == 0 ? STRIPE_LIGHT : STRIPE_DARK, SS_EFFECT_FOG, 0, 0, 0);
    if (!(cam.y - 0.7f * ss_draw_distance < m.y)) continue;
    const i32 c = (d / 2 + 30 - (i32)((f % 15) * 2)) % 30;
    if (c >= 20) continue;
    const f32 w = 1 - (f32)c / 20;
    ss_draw_scaled_sprite(ss_sprite_bank, blank, 1, 0, m.x, m.y - (f32)d, z - 8, 40 * w, 8, 80 * w, 8, GUIDE_BAR,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
  for (i32 n = 0; n < 12; ++n) {
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("ramp_01", n), 1, 0, m.x, m.y - 50 - (f32)(300 - 24 * n), -165,
                          90, 0, 180, 180, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  }

  const f32 top = m.y - m.vz;
  f64 rgb[3];
  ss_hue_to_rgb(rgb, (i32)((3 * (u64)f) % 1024));
  const u32 hue = (u32)rgb[0] | (u32)rgb[1] << 8 | (u32)rgb[2] << 16 | 0xFFu << 24;
  const i32 ring = sprite("vfx/ring");
  for (const f32 y : {top - 340, top - 370}) {
    ss_draw_scaled_sprite(ss_sprite_bank, ring, 1, (f32)f, m.x, y, m.z - 780, 160, 160, 320, 320, hue, SS_EFFECT_PLAIN,
                          0, 0, 0);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("tb_max"), 1, 0, m.x, top - 370, m.z - 1000, 128, 160, 256, 160, WHITE,
                        SS_EFFECT_PLAIN, 0, 0, 0);

  // The coin over the end, in the rainbow's colours, while the front vehicle has not passed it.
  const f32 coin_y = top - 355;
  if (!(coin_y < trovak_front_pos().y)) return;
  const i32 first = ss_sprite_cached(BANK_BRAWLER, "items/pickup_glintcoin_01");
  const sprite_t* coin = first >= 0 ? sprite_lookup(BANK_BRAWLER, first + (i32)((f / 6) % 6)) : nullptr;
  const sprite_t* rainbow = sprite_find_by_name("noatlas_rainbow");
  if (!coin || !rainbow) return;
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, coin_y, m.z - 780, 0);
  const f32 scale = 5.25f * p.scale;
  if (!mcam_scale_drawable(scale)) return;
  draw_sprite_tex2(QUEUE, coin, rainbow->texture, MAT_RAINBOW, mcam_depth_key((f32)(p.depth - 1)), p.sx, p.sy, 12, 12,
                   p.angle, scale, scale, 0, 0, WHITE);
}

// ---- the pit ----------------------------------------------------------------------------------------

// The scenery on the ground across the pit's depth ends at its left edge, and
// a copy starts at its right edge. A second run finds the moved sprites
// already in place, and the copies stand 1 above the ground.
void cut_list(msprite_t* list, i32 count, const mobj_t& m) {
  const f32 near = m.y, far = m.y - m.vz;
  for (i32 i = 0; i < count; ++i) {
    msprite_t& s = list[i];
    if (s.state <= 0 || !(far <= s.y && s.y <= near) || s.z != 0) continue;
    s.x = m.x + s.rx - s.w;
    const msprite_t copy = s;
    ss_draw_scaled_sprite(copy.bank, copy.sprite, copy.lifecycle, copy.r, m.x + m.vx, copy.y, copy.z + 1, 0, copy.ry,
                          copy.w, copy.h, copy.color, copy.effect, copy.hflip, copy.vflip, 0);
  }
}

bool in_pit(const mobj_t& m, const trovak_t& t) {
  return m.x < t.x && t.x < m.x + m.vx && m.y - m.vz < t.y && t.y < m.y;
}

}  // namespace

bool mobj_obstacle_ramp(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  if (!(m.vz > 0)) return true;
  const mcam_t& cam = active_camera();
  if (!(cam.y - ss_draw_distance < m.y && m.y < cam.y + m.vz)) return true;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    if (s_trovak[k].active) ramp_contact(m, k);
  }
  if (m.tx == 0 && in_level_band(m)) draw_ramp(m);
  return true;
}

bool mobj_ramp_decal(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  if (m.health < 0) return true;
  const mobj_t& ramp = *mobj_at(m.health);
  if (ramp.tx != 0 || !(ramp.vz > 0) || !in_level_band(ramp)) return true;
  if (!(ramp.y > active_camera().y - ss_draw_distance)) return true;
  const f32 t = truncf(ramp.vz);
  ss_draw_depth_strip(sprite("underground_base/floor3"), SS_EFFECT_PLAIN, 40, ramp.x - ramp.vx / 2,
                      ramp.y - ramp.vz - 24, ramp.z, ramp.x + ramp.vx / 2, ramp.y - t, ramp.z - ramp.vy * t / ramp.vz,
                      DECAL, -1);
  return true;
}

bool mobj_bike_ramp(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.ty = active_camera().y;
  }
  if (ss_loopback_forward_range > 0) {
    const f32 cam_y = s_mcam[camera == 1 ? 1 : 0].y;
    const f32 range = (f32)ss_loopback_forward_range;
    bool moved = false;
    if (m.y > cam_y + (f32)ss_activation_range) {
      m.y -= range;
      moved = true;
    } else if (m.y < cam_y - range) {
      m.y += range;
      moved = true;
    }
    if (moved) m.x = game_rand() % 2 == 0 ? -400.0f : 400.0f;
  }
  const mcam_t& cam = active_camera();
  if (!(fabsf(cam.y - m.ty) >= (f32)BIKE_ASLEEP_TRAVEL) || !(m.vz > 0)) return true;

  lift_cars(m);
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    if (s_trovak[k].active) bike_contact(m, k);
  }
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y - m.vz / 2, m.z, m.vx / 2, m.vz / 2, m.vy / 2, 0)) {
    bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 133, ss_hit_z, 0, -12, 0, 1.0f, -1);
  }
  const f32 level_y = level_camera().y;
  if (level_y - ss_draw_distance < m.y - 300 && m.y - 300 < level_y) draw_bike_ramp(m);
  return true;
}

bool mobj_obstacle_pit(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.y - m.vz > active_camera().y) {
    mobj_clear(slot);
    return true;
  }
  if (m.state == 1) {
    m.state = 2;
    if (m.r != 0) {
      const i32 last = ss_msprite_last < MSPRITE_CAPACITY - 1 ? ss_msprite_last : MSPRITE_CAPACITY - 1;
      cut_list(s_msprite_active, last + 1, m);
      cut_list(s_msprite_inactive, MSPRITE_CAPACITY, m);
    }
  }
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || t.type == PINK) continue;
    if (t.pit && ss_player_type != SS_PLAYER_VOLTRIKE && m.x < t.x && t.x < m.x + m.vx && m.y - m.vz < t.drift &&
        t.drift < m.y && t.y + t.vy <= m.y - m.vz) {
      t.y = m.y - m.vz + 20;
      t.vy = 0;
      t.x = fminf(fmaxf(t.x, m.x), m.x + m.vx);
    }
    if (!t.pit && in_pit(m, t)) {
      t.pit = 1;
      t.fight_b = 0;  // a new fall, not counted yet: one life for each fall
      t.drift = t.y;
      if (t.floor_z == 0) t.floor_z = 100000;
    }
    if (t.z > 0 && in_pit(m, t)) {
      if (t.fight_b == 0) trovak_lose_life(k);
      t.fight_b = 1;
    }
  }
  return true;
}

bool mobj_trovak_scrimmage(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  if (ss_respawn_y < m.y) {
    mobj_clear(slot);
    return true;
  }
  bool passed = false;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) passed = passed || (s_trovak[k].active && s_trovak[k].y < m.y);
  if (!passed || !(m.y < ss_respawn_y)) return true;

  s_mcam[10] = s_mcam[0];
  s_mcam[11] = s_mcam[1];
  ss_respawn_x = (ss_xlimit_min + ss_xlimit_max) / 2;
  ss_respawn_y = m.y;
  ss_respawn_z = m.z > 0 ? 0 : m.z;
  for (i32 p = 0; p < VEHICLE_PLAYERS; ++p) {
    trovak_t& t = s_trovak[p];
    if (ss_player_is_out(p) || !t.active || !(t.z > 0) || t.respawn != 0) continue;
    const f32 side = p % 2 == 0 ? 1.0f : -1.0f;
    t.x = ss_respawn_x + side * (f32)((p + 1) / 2) * 100;
    t.y = ss_respawn_y + 800;
    t.z = ss_respawn_z;
    t.pit = 0, t.weapon = 0, t.vz = 0;
    t.vx = t.vy = t.mj = 0;
    t.y_offset = 0;
    t.inv = CHECKPOINT_GRACE;
    player_set_health(p, 100);
    player_set_super(p, 0);
  }
  return true;
}

bool mobj_shoot_marker(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = sprite("shoot");
  }
  const mcam_t& cam = level_camera();
  if (cam.y - ss_draw_distance / 2 < m.y && m.y < cam.y - 1000 && (s_game.frame / 10) % 2 == 0) {
    ss_draw_hit_indicator(m.x, m.y, m.z, -100);
  }
  if (m.y > cam.y) mobj_clear(slot);
  return true;
}
