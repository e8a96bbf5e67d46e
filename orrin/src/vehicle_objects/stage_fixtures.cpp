// Small self-contained pieces of the vehicle stages: the forest's running
// water (2) and the beach surf (3); the curling sea wave (341) that sprays
// over whatever it breaks on; the timed flame jet (241) that throws and
// burns the machines it touches; the bike stages' boost pad (239); a plain
// screen sprite for scripts (342); and the training stage's vector floor
// (166).
//
// Words: the surf keeps its clock in fmisc2 (data5) and last frame's camera
// track position in vr. The wave keeps its width growth in fmisc3 (data6),
// its sprite counter in misc5 (data7), last frame's highest point in tz and
// its splash frames in misc4 (data3). The flame keeps its cycle counter in
// misc5 (data7). The pad keeps its pulse in fmisc3 (data6), its sound latch
// in misc1 (data0) and its scan place in misc5 (data7).
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  EFFECT_PLAIN = 1,
  EFFECT_FOG = 13,
  MOBJ_TYPE_BOSS_BLINKOR_V2 = 22,
  MOBJ_TYPE_DROMBLE_SLAB = 12,
  MOBJ_TYPE_BIKE_RAMP = 57,
  SURF_STRIPS = 400,
  WAVE_FRAMES = 9,
  FOAM_FRAMES = 10,
  FLAME_FRAMES = 41,
  PAD_SCAN = 100,
  GRID_DEPTH = 15384,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;
const u32 ORANGE = 255u | (200u << 8) | (0u << 16) | (255u << 24);
const u32 GRID_COLOUR = 81u | (4u << 8) | (214u << 16) | (255u << 24);
const f32 HALF_PI = 1.57f;

// Each channel taken as a byte.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24; }

mcam_t& camera_of(i32 camera) { return s_mcam[camera == 1 ? 1 : 0]; }
mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

// Frame k of a run of n sprites starting at `first`, held to the run.
i32 run_frame(const char* first, i32 k, i32 n) {
  const i32 base = ss_sprite_cached(ss_sprite_bank, first);
  return base < 0 ? -1 : base + (k >= 0 && k < n ? k : 0);
}

void draw_world(i32 sprite, f32 x, f32 y, f32 z, f32 angle, f32 ax, f32 ay, f32 w, f32 h, u32 colour, i32 effect,
                u8 flip, f32 depthmod) {
  if (sprite < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, angle, x, y, z, ax, ay, w, h, colour, effect, flip, 0, depthmod);
}

// Whether point (x, y) of a thing lies where the wave breaks: at its bottom
// line and inside its width.
bool under_wave(const mobj_t& wave, f32 width, f32 bottom, f32 x, f32 y) {
  return fabsf(y - bottom) < 30 && x > wave.x - width / 2 && x < wave.x + width / 2;
}

void spray(f32 x, f32 y, f32 z, f32 vz) { bullet_fire(BULLET_COLUMN_TINTED, 0, x, y, z, 0, 0, vz, 1, -1); }

// The crest's splash and the spray where the wave breaks on the boss and the players' vehicles.
void wave_breaks(const mobj_t& m, f32 width, f32 bottom) {
  const mobj_t& boss = *mobj_at(ss_boss_slot);
  if (ss_boss_slot >= 0 && boss.state > 0 && under_wave(m, width, bottom, boss.x, boss.y)) {
    const f32 rx = game_randf(), ry = game_randf(), rz = game_randf(), rv = game_randf();
    spray(boss.x - 140 + 280 * rx, boss.y - 28 + 30 * ry, 20 * rz, 8 * (1.2f + 5.5f * rv));
  }
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& v = s_trovak[k];
    if (!v.active || !under_wave(m, width, bottom, v.x, v.y)) continue;
    const f32 rx = game_randf(), ry = game_randf(), rz = game_randf(), rv = game_randf();
    spray(v.x - 20 + 40 * rx, v.y - 2 + 48 * ry, -40 + 20 * rz, 0.4f * (0.8f + 2.5f * rv));
  }
}

// The flame's quad against vehicle k's, each corner projected at its own track position.
bool flame_touches(const mobj_t& m, f32 f, const trovak_t& v) {
  const i32 c = mcam_active_index();
  auto screen = [c](f32 x, f32 y, f32 z) {
    const mcam_projection_t p = mcam_project(c, x, y, z, 0);
    return ss_point2_t{p.sx, p.sy};
  };
  const f32 lx = m.x + 79.5f * f * cosf(m.r - HALF_PI), lz = m.z + 79.5f * f * sinf(m.r - HALF_PI);
  const f32 rx = m.x + 79.5f * f * cosf(m.r + HALF_PI), rz = m.z + 79.5f * f * sinf(m.r + HALF_PI);
  const f32 dx = 397.5f * f * cosf(m.r), dz = 397.5f * f * sinf(m.r);
  const ss_point2_t flame[4] = {screen(lx, m.y, lz), screen(rx, m.y, rz), screen(rx + dx, m.y, rz + dz),
                                screen(lx + dx, m.y, lz + dz)};
  const ss_point2_t body[4] = {screen(v.x - 48, v.y, v.z), screen(v.x + 48, v.y, v.z),
                               screen(v.x + 48, v.y, v.z - 180), screen(v.x - 48, v.y, v.z - 180)};
  return ss_quads_overlap_depth(flame, body, m.y, v.y, 40);
}

void flame_burns(const mobj_t& m, i32 k) {
  trovak_t& v = s_trovak[k];
  v.vy += (fabsf(1.25f * v.vy) + 4) * 0.1f;
  v.mj = 10 * sinf(m.r);
  v.vx = 30 * cosf(m.r);
  v.y_offset = 0;
  v.jump_lock = 1;
  v.comp = 0;
  trovak_hurt(k, 20);
  if (player_get_health(k) > 0) {
    if (v.inv < 50) v.inv = 50;
    return;
  }
  for (i32 e = 0; e < 3; ++e) {
    const f32 size = game_randf(), vz = game_randf(), rx = game_randf(), ry = game_randf(), rz = game_randf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, v.x - 20 + 40 * rx, v.y + 40 * ry, v.z - 20 + 40 * rz, 0, 0, 20 * vz,
                0.8f + 0.8f * size, -1);
  }
  trovak_destroy(k);
}

// Whether a slab or a ramp lies close enough along the track for the pad to give way to it.
bool pad_gives_way(const mobj_t& pad, const mobj_t& o) {
  if (o.state <= 0) return false;
  if (o.type == MOBJ_TYPE_DROMBLE_SLAB) return fabsf(o.y - pad.y) < 800;
  if (o.type == MOBJ_TYPE_BIKE_RAMP) return fabsf(o.y - pad.y) < 1200;
  return false;
}

// Twenty stripes rising away from the riders, lit ones chasing along the
// pad over a black one each; only in the nearer 70% of the draw distance.
void pad_stripes(const mobj_t& m, f32 s) {
  if (!(m.y > active_camera().y - 0.7f * ss_draw_distance)) return;
  const u32 frame = s_game.frame;
  const u32 lit = (frame / 3) % 2 == 0 ? WHITE : ORANGE;
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, "blank");
  for (i32 j = 0; j < 80; j += 4) {
    const f32 y = m.y - (f32)j, z = -5.625f * ((f32)j / 80) - 8;
    const i32 c = ((j / 2) + 30 - (i32)((u32)(1.5 * frame) % 30)) % 30;
    const f32 g = 1 - (f32)c / 20;
    if (c < 20) draw_world(sprite, m.x, y, z, 0, 40 * g * s, 0, 80 * g * s, 3 * s, lit, EFFECT_FOG, 0, 0);
    draw_world(sprite, m.x, y, z, 0, 40 * s, 0, 80 * s, 3 * s, BLACK, EFFECT_FOG, 0, 10);
  }
}

}  // namespace

// x, y, z; vy the flow along the track; health mirrors the strip.
MOBJ_BEHAVIOUR(mobj_forest_water) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = camera_of(camera).y;
  m.y += m.vy;
  if (m.y > cam_y) {
    m.y -= ss_draw_distance / 2;
  } else if (m.y < cam_y - ss_draw_distance / 2) {
    m.y += ss_draw_distance;
  }
  const f32 w = 580 + 200 * cosf(m.y / 28), h = 64 + 10 * sinf(m.y / 28);
  draw_world(ss_sprite_cached(ss_sprite_bank, "vfx/forest_water_01"), m.x + 800 * cosf(m.y / 900), m.y,
             m.z + 16 * sinf(m.y / 128), 0, w / 2, h, w, h, WHITE, EFFECT_FOG, m.health != 0, 0);
  return true;
}

// x, z; health mirrors the strips. Four hundred strips roll toward the
// camera, faster while it moves forward.
MOBJ_BEHAVIOUR(mobj_beach_water) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = active_camera().y;
  m.fmisc2 += 0.05f * fminf((m.vr - cam_y) / 40, 1) + 0.02f;
  m.vr = cam_y;
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, "vfx/beach_water3");
  if (sprite < 0) return true;
  const f32 clock = m.fmisc2;
  for (i32 k = 0; k < SURF_STRIPS; ++k) {
    const f32 y = cam_y - 20 * (f32)k + 3 * clock;
    const f32 x = m.x + 320 * cosf((y + clock) / 200) + 320 * sinf(clock + cosf(y / 500));
    const f32 z = m.z - 20 + 20 * cosf((y + 100 * clock) / 100);
    // A strip deeper than 60 wraps to a dark grey, as a byte does.
    const u32 grey = (255u + (u32)fx_trunc(-(1 - z / 60) * 18)) & 0xFF;
    draw_world(sprite, x, y, z, 0, 4280, 0, 4280, 80, grey | grey << 8 | grey << 16 | 255u << 24, EFFECT_FOG,
               m.health != 0, 0);
  }
  return true;
}

// x, y its spawn point. It rises, curls over and falls toward the players,
// throwing spray where it breaks; it does no harm.
MOBJ_BEHAVIOUR(mobj_water_wave) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.z = 80;
    m.vz = -1 - 3 * game_randf();
    m.fmisc3 = 0;
  }
  const u32 frame = s_game.frame;
  m.fmisc3 += (m.fmisc3 + 1) / 15;
  if (frame % 3 == 0) m.misc5 = (i32)((u32)m.misc5 - 1);  // only its remainder by 9 is read
  const f32 width = (520 + 80 * cosf(m.y / 1800) + m.fmisc3) * 8;
  const mobj_t& boss = *mobj_at(ss_boss_slot);
  const f32 bias = ss_boss_slot >= 0 && boss.state > 0 && boss.type == MOBJ_TYPE_BOSS_BLINKOR_V2 ? 200.0f : -100.0f;

  const ss_point3_t foot = {m.x, m.y, m.z};
  const ss_point3_t bend = {m.x, m.y - 200 + 80 * sinf((f32)frame / 17), m.z - 300};
  const ss_point3_t lip = {m.x, m.y + 80, m.z - 200 + 80 * cosf((f32)frame / 13)};
  const ss_point3_t deep = {55, 55, 230}, light = {0, 255, 255}, pale = {200, 200, 255};
  f32 top = INFINITY, bottom = -INFINITY;
  u32 n = (u32)m.misc5;
  for (i32 step = 0; step < 40; ++step, ++n) {
    const f32 t = 0.025f * (f32)step;
    ss_point3_t p, k;
    ss_bezier2(&p, &foot, &bend, &lip, t);
    ss_bezier2(&k, &deep, &light, &pale, t);
    const f32 w = ss_ease_in(width, width / 2, t);
    const i32 sprite = t > 0.85f ? ss_sprite_cached(ss_sprite_bank, "circle")
                                 : run_frame("water/water_01", (i32)(((i32)n < 0 ? 0u - n : n) % WAVE_FRAMES),
                                             WAVE_FRAMES);
    u32 colour = rgba((u32)fx_trunc(k.x), (u32)fx_trunc(k.y), (u32)fx_trunc(k.z), 255);
    if (t > 0.95f) {
      colour = WHITE;
      const i32 foam = run_frame("vfx/smoke_03", (i32)(((u32)slot + frame / 8) % FOAM_FRAMES), FOAM_FRAMES);
      draw_world(foam, p.x, p.y, p.z, 0, w / 2, 24, w, 72, WHITE, EFFECT_FOG, 0, bias);
    }
    if (p.z < 0) draw_world(sprite, p.x, p.y, p.z, 0, w / 2, 0, w, 32, colour, EFFECT_FOG, 0, bias);
    top = fminf(top, p.z);
    bottom = fmaxf(bottom, p.y);
  }

  // The crest fell below 30 this frame: forty frames of splash.
  if (top > -30 && m.tz <= -30) m.misc4 = 40;
  m.tz = top;
  if (m.misc4 > 0 && frame % 3 == 0) {
    m.misc4 -= 1;
    const f32 spread = fminf(width, 6048);
    for (i32 j = 0; j < 30; ++j) {
      if (game_rand() % 2 != 0) continue;
      const f32 rz = game_randf(), rv = game_randf();
      spray(m.x - spread / 2 + spread * (f32)j / 30, bottom + 8, 50 * rz, 8 * (0.2f + 2.5f * rv));
    }
  }
  if (top < -10 || m.misc4 > 0) wave_breaks(m, width, bottom);

  m.z += m.vz;
  m.vz += 0.07f;
  m.y += 3;
  if (m.y > active_camera().y) mobj_clear(slot);
  return true;
}

// x, y, z; r its angle in degrees (0 up); vx its size; vy frames on, vz frames off.
MOBJ_BEHAVIOUR(mobj_trovak_flame) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 on = fx_trunc(m.vy);
  if (m.state == 1) {
    m.state = 2;
    m.r = (m.r - 90) * 0.0174533f;
    i32 cycle = fx_trunc(m.vy + m.vz);
    if (cycle <= 0) cycle = 1;  // a cycle of no frames, or a damaged negative one, burns on one frame
    m.misc5 = game_rand() % cycle;
  }
  if (m.y < active_camera().y) {
    const f32 f = m.misc5 >= on ? m.vx / 4 : m.vx;  // the off part of the cycle shows a pilot flame
    const u32 frame = ((s_game.frame + 3461u * (u32)slot) / 3) % FLAME_FRAMES;
    draw_world(run_frame("Tesk/Industrial/Flame_2/tile000", (i32)frame, FLAME_FRAMES), m.x, m.y, m.z,
               m.r + HALF_PI, 79.5f * f, 397.5f * f, 159 * f, 397.5f * f, WHITE, EFFECT_PLAIN, 0, 0);
  }
  if (m.misc5 < on) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      const trovak_t& v = s_trovak[k];
      if (v.active && v.inv == 0 && flame_touches(m, m.vx, v)) flame_burns(m, k);
    }
  }
  // One on, past the cycle's last frame back to 0.
  m.misc5 = m.misc5 >= fx_trunc(m.vy + m.vz) ? 0 : m.misc5 + 1;
  return true;
}

// x, y; vy its slide along the track. A bike riding over it is pushed
// forward; it gives way to slabs and ramps near it.
MOBJ_BEHAVIOUR(mobj_vtrike_boost) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0, m.fmisc3 = 0, m.misc1 = 0;
  }
  const i32 limit = mobj_scan_limit();
  i32 at = m.misc5 >= 0 && m.misc5 < limit ? m.misc5 : 0;
  for (i32 k = 0; k < PAD_SCAN && limit > 0; ++k) {
    if (pad_gives_way(m, s_mobj[at])) {
      mobj_clear(slot);
      return true;
    }
    at = at + 1 < limit ? at + 1 : 0;
  }
  m.misc5 = at;

  const f32 x0 = m.x, y0 = m.y;
  m.y += m.vy;
  m.vy *= 0.98f;
  m.fmisc3 *= 0.7f;
  // The pulse after each use: a curve from 1 through 3 back to 1 as the pulse fades.
  const f32 t = 1 - m.fmisc3;
  const f32 s = (1 - t) * (1 - t) + 6 * t * (1 - t) + t * t;
  if (ss_in_band(mcam_active_index(), m.y - 80)) pad_stripes(m, s);

  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active || ss_player_is_out(k)) continue;
    const bool on_pad = fabsf(v.x - x0) < 60 && fabsf(v.y + v.fmisc1 + v.y_offset - y0) < 37.5f && v.z > -10;
    if (!on_pad) {
      m.misc1 = 0;
      continue;
    }
    if (v.fmisc2 < 16 && m.misc1 == 0) {
      m.misc1 = 1;
      sound_play_by_name("sfx_motorcycle_boost", nullptr);
    }
    v.fmisc1 -= 1;
    v.fmisc2 = 20;
    s_trovak[TROVAK_SLOTS + k].fmisc2 = 20;
    v.vy = -9;
    m.fmisc3 = 1;
  }
  if (m.y > active_camera().y) mobj_clear(slot);
  return true;
}

// health the sprite; x, y the screen point; z the depth; r the angle in
// degrees; vx, vy the scale; tx, ty, tz red, green and blue.
MOBJ_BEHAVIOUR(mobj_ss_draw_sprite) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, m.health, 1, (u16)fx_trunc(m.z), (f32)fx_trunc(m.x),
                        (f32)fx_trunc(m.y), m.r, m.vx, m.vy, 0, 0,
                        rgba((u32)fx_trunc(m.tx), (u32)fx_trunc(m.ty), (u32)fx_trunc(m.tz), 255));
  return true;
}

// The training stage's floor: lines along the track every 1000 across, and
// cross lines every 1000 ahead, following the camera.
MOBJ_BEHAVIOUR(mobj_training_grid) {
  (void)slot, (void)camera, (void)difficulty, (void)player_scale;
  const i32 c = mcam_active_index();
  const mcam_t& cam = s_mcam[c];
  auto line = [c](f32 x0, f32 y0, f32 x1, f32 y1) {
    const mcam_projection_t a = mcam_project(c, x0, y0, 0, 0);
    const mcam_projection_t b = mcam_project(c, x1, y1, 0, 0);
    draw_line(SCREEN_QUEUE, 1, GRID_DEPTH, a.sx, a.sy, b.sx, b.sy, 1.0f, GRID_COLOUR);
  };
  const f32 x_base = cam.x + 1000 - fmodf(cam.x, 1000);
  for (i32 k = -10000; k <= 9000; k += 1000) line(x_base + (f32)k, cam.y - 100, x_base + (f32)k, cam.y - 9200);
  const f32 y_base = cam.y + 1000 - fmodf(cam.y, 1000);
  for (i32 k = -10000; k <= 0; k += 1000) {
    const f32 y = y_base + (f32)k;
    if (y < cam.y) line(-20000, y, 20000, y);
  }
  return true;
}
