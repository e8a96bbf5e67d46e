// Two scenes of the vehicle mode that play without the players: the moonshot
// (343), the finale of its stage, where the heroes pose before the combined
// robot, the second camera sweeps past them and they launch as rockets into a
// starry sky until the stage tally starts; and the moon (358) behind the
// credits, where the camera pulls back past the villain queen's robot on the
// moon, the music fades into the ending music and a ring of blades closes
// like an iris.
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8. The moonshot keeps its pose clock in data7 (misc5), the
// heroes' animation clock in data8 (misc6), the sky's brightness in health,
// the sweep's and the spread's progress in data5 (fmisc2), the rockets' tilt
// in data6 (fmisc3), the flight's frames in data3 (misc4) and the camera's
// extra height and its speed in tz and vz. The moon keeps the robot's turn in
// data5 (fmisc2), the fade in data8 (misc6), the music clock in data10
// (misc8), the blade ring's distance in vy and the blades' closing angle in
// data6 (fmisc3).
#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "hud/hud_state.h"
#include "players/players.h"
#include "save/story.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  SCREEN_LAYER = 1,
  EFFECT_PLAIN = 1,
  TYPE_TALLY_SCREEN = 174,
  MOONSHOT_SET_UP = 1,
  MOONSHOT_POSE = 2,
  MOONSHOT_FLIGHT = 3,
  POSE_CLOCK_START = 256,
  HERO_CLOCK_START = 80,
  TALLY_BRIGHTNESS = 400,
  LAUNCH_FRAME = 30,
  ROCKET_CIRCLES = 256,
  SPARKLE_EVERY = 16,
  MIST_SPRITES = 8,
  IRIS_BLADES = 24,
  MOON_DEBUG_STATE = 3,
  COUNTER_LIMIT = 1 << 30,  // counters stop here, so a damaged record never overflows them
};

// Colours as r | g << 8 | b << 16 | a << 24.
constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
const u32 k_white = rgba(255, 255, 255, 255);
const u32 k_sky = rgba(112, 130, 187, 255);

i32 clampi(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }
// A fraction held to lo..hi; no number reads as lo.
f32 held(f32 v, f32 lo, f32 hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
i32 count_up(i32 v, i32 by) { return v < COUNTER_LIMIT ? v + by : v; }
i32 count_down(i32 v, i32 by) { return v > -COUNTER_LIMIT ? v - by : v; }

u32 with_alpha(u32 colour, i32 alpha) { return (colour & 0x00FFFFFFu) | (u32)clampi(alpha, 0, 255) << 24; }

// Per channel from a toward b by t.
u32 blend(u32 a, u32 b, f32 t) {
  u32 out = 0;
  for (u32 shift = 0; shift < 32; shift += 8) {
    const f32 ca = (f32)((a >> shift) & 0xFF), cb = (f32)((b >> shift) & 0xFF);
    out |= (u32)(ca + (cb - ca) * t) << shift;
  }
  return out;
}

i32 sprite_of(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
i32 sprite_after(const char* name, i32 k) {
  const i32 first = sprite_of(name);
  return first >= 0 ? first + k : -1;
}
vec2 size_of(i32 sprite) {
  return sprite >= 0 && sprite_lookup(ss_sprite_bank, sprite) ? sprite_get_size(ss_sprite_bank, sprite) : vec2{1, 1};
}

// A sprite w x h world units at (x, y, z) turned by r, its pivot (rx, ry), drawn this frame.
void draw_world(i32 sprite, f32 r, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w, f32 h, u32 colour, f32 depthmod) {
  if (sprite < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, r, x, y, z, rx, ry, w, h, colour, EFFECT_PLAIN, 0, 0, depthmod);
}

void draw_screen(i32 sprite, u16 depth, f32 x, f32 y, f32 angle, f32 scale, u32 colour) {
  if (sprite < 0) return;
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite, SCREEN_LAYER, depth, x, y, angle, scale, scale, 0, 0,
                        colour);
}

void fill_screen(f32 depth, u32 colour) {
  draw_rect_outline(SCREEN_QUEUE, SCREEN_LAYER, mcam_depth_key(depth), 0, 0, 480, 270, 1, colour);
}

// ---- the moonshot ------------------------------------------------------------------------------------------

i32 hero_count() { return s_game.num_unlocked_vigilors == 6 ? 6 : 5; }

// Hero slot k's place along the line: 0, -90, 90, -180, 180, -270.
f32 hero_offset(i32 k) { return (k % 2 == 0 ? 1.0f : -1.0f) * (f32)((k + 1) / 2) * 90; }

struct pose_hero_t {
  const char* sprite;
  f32 w, h, shift;
};
const pose_hero_t k_pose_heroes[6] = {
    {"select/vigilor_1", 144, 161, 0}, {"select/vigilor_3", 110, 139, 0}, {"select/vigilor_4", 122, 133, 30},
    {"select/vigilor_2", 129, 145, 0}, {"select/vigilor_5", 137, 143, 0}, {"select/vigilor_6", 140, 175, 0},
};

// Where hero slot k stands, in x and y, before the pose point's depth.
ss_point2_t hero_place(const mobj_t& m, i32 k) {
  const f32 o = hero_offset(k);
  return {m.x + o + k_pose_heroes[k].shift, m.y + 24 - fabsf(o / 12)};
}

void draw_pose(const mobj_t& m) {
  const i32 clock = m.misc5;
  const i32 close = sprite_of("moonshot/colossar_close");
  draw_world(close, 0, m.x, m.y, m.z, 600, 337.5f, 1200, 675, k_white, 0);
  const bool lit = clock >= 0 && clock < POSE_CLOCK_START;
  if (lit && (clock < 200 || (clock / 2) % 2 == 0)) {
    draw_world(close >= 0 ? close + 1 : -1, 0, m.x, m.y, m.z, 600, 337.5f, 1200, 675, k_white, -1);
  }
}

void pose_clock(mobj_t& m) {
  if (m.misc5 < 0 || m.misc5 >= POSE_CLOCK_START) return;
  const i32 before = m.misc5;
  m.misc5 -= 3;
  if (before >= 255 && m.misc5 < 255) sound_play_by_name("sfx_moonshot_vigilor_pose", nullptr);
  static const struct {
    i32 at;
    const char* line;
  } k_lines[] = {{243, "vo_super_attack_black"},
                 {237, "vo_super_attack_blue"},
                 {225, "vo_super_attack_red"},
                 {213, "vo_super_attack_pink"},
                 {201, "vo_super_attack_yellow"}};
  for (const auto& line : k_lines) {
    if (m.misc5 == line.at) sound_play_by_name(line.line, nullptr);
  }
}

void draw_flare(const mobj_t& m) {
  const i32 clock = m.misc5;
  if (clock <= 180 || clock >= 255) return;
  const i32 flare = sprite_of("flare_1");
  const vec2 size = size_of(flare);
  const f32 g = (f32)(255 - clock) / 55 + 1;
  const u32 c = (u32)clock;
  draw_world(flare, 0, m.x, m.y, m.z - 25, size.x * g / 2, size.y * g / 2, size.x * g, size.y * g,
             rgba(c, c, c, 128), -2);
}

void draw_heroes(const mobj_t& m) {
  const i32 n = hero_count();
  for (i32 k = 0; k < n; ++k) {
    const pose_hero_t& hero = k_pose_heroes[k];
    const i32 frame = clampi(count_up(m.misc6, 2 * k) / 4, 0, 9);
    const ss_point2_t at = hero_place(m, k);
    const f32 w = hero.w * 1.25f, h = hero.h * 1.25f;
    draw_world(sprite_after(hero.sprite, frame), 0, at.x, at.y, m.z + 240, w / 2, h, w, h, k_white, 0);
  }
}

// The quadratic curve from a through b to c at t.
f32 bezier(f32 a, f32 b, f32 c, f32 t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c; }

void pose(mobj_t& m) {
  draw_pose(m);
  pose_clock(m);
  draw_flare(m);
  draw_heroes(m);
  const f32 t = held(m.fmisc2, 0, 1);
  mcam_t& cam = s_mcam[1];
  cam.x = m.x;
  cam.y = bezier(m.y + 10, m.y + 340, m.y + 320, t);
  cam.z = bezier(m.z, m.z + 110, m.z, t) + m.tz;
  m.tz += m.vz;
  if (t >= 0.45f) {
    m.vz -= 0.03f - m.vz / 8;
    if (m.misc5 > 255) m.misc5 = 255;
  }
  m.fmisc2 = t + fabsf(t - 0.5f) / 300 + 0.003f;
  if (m.fmisc2 > 0.25f) m.misc6 = count_down(m.misc6, 1);
  if (m.fmisc2 > 0.75f) {
    m.state = MOONSHOT_FLIGHT;
    m.misc5 = m.misc4 = 0;
    m.fmisc2 = m.fmisc3 = 0;
    m.vz = 8000;
  }
}

void draw_mist(const mobj_t& m) {
  const mcam_t& cam = s_mcam[1];
  const i32 alpha = 255 - clampi(m.misc4 / 2, 0, 255);
  if (alpha <= 0) return;
  for (i32 k = 0; k < MIST_SPRITES; ++k) {
    const i32 sprite = sprite_after("backgrounds/front_mist_1", (173 * k) % 5);
    const vec2 size = size_of(sprite);
    const f32 h = 3648 * size.y / size.x;
    const f32 sweep = 3000 - (f32)((80 * s_game.frame + 351 * (u32)k) % 6000);
    draw_world(sprite, 0, m.x, cam.y - 500 - 50 * (f32)k, cam.z - sweep, 1824, h / 2, 3648, h,
               with_alpha(k_white, alpha), 0);
  }
}

// The rockets' size curves along u = 0 (the trail's end) .. 1 (its head): the
// circles thin towards the trail's end, where the sparkles are the larger.
f32 circle_size(f32 u) { return 0.1f + 0.9f * u * u; }
f32 sparkle_size(f32 u) { return 0.15f + 0.45f * (1 - u); }

// A turn for a sparkle that looks random and is the same on every machine; it
// draws no game random number, so drawing fewer sparkles changes nothing else.
f32 sparkle_turn(u32 k, u32 j, u32 frame) {
  u32 h = k * 73856093u ^ j * 19349663u ^ frame * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (f32)(h % 360);
}

struct rocket_sprites_t {
  i32 circle, sparkle, glow;
  f32 circle_px, sparkle_px, glow_px;  // their widths in pixels
};

void draw_rocket(const mobj_t& m, const rocket_sprites_t& s, i32 k, i32 n, f32 hx, f32 hy) {
  const mcam_t& cam = s_mcam[1];
  const i32 c = mcam_active_index();
  const f32 a = m.fmisc3 - 1.65f;
  const f32 ca = cosf(a), sa = sinf(a);
  const f32 base_z = cam.z + m.vz - 200 * ((f32)k - (f32)n / 2);
  const u32 hero = hud_hero_colour(ss_colour_index(s_trovak[k].type));
  const u32 first = (u32)(2 * (s_game.frame % SPARKLE_EVERY));
  for (i32 j = -ROCKET_CIRCLES / 2; j < ROCKET_CIRCLES / 2; ++j) {
    const f32 u = (f32)(j + ROCKET_CIRCLES / 2) / (f32)ROCKET_CIRCLES;
    const f32 y = hy + 7.5f * (f32)j * ca, z = base_z + 7.5f * (f32)j * sa;
    f32 p = fminf(1.0f, 3.5f * (1 - u));
    p = (f32)(i32)(p / 0.05f) * 0.05f;
    const u32 colour = blend(k_white, hero, p * p);  // the curve through white, white and the hero's colour
    const mcam_projection_t at = mcam_project(c, hx, y, z, 0);
    if (!(y < s_mcam[c].y) || !mcam_scale_drawable(at.scale)) continue;
    const u16 depth = mcam_depth_key((f32)at.depth);
    const f32 size = 140 * circle_size(u), sparkle = 140 * sparkle_size(u);
    const bool sparkles = ((u32)(j + ROCKET_CIRCLES / 2) + first) % SPARKLE_EVERY == 0 && sparkle > size;
    const f32 on_screen = (sparkles ? sparkle : size) * at.scale;
    if (sparkles) {
      draw_screen(s.sparkle, depth, at.sx, at.sy, sparkle_turn((u32)k, (u32)(j + 128), s_game.frame),
                  on_screen / s.sparkle_px, colour);
    } else {
      draw_screen(s.circle, depth, at.sx, at.sy, 0, on_screen / s.circle_px, colour);
    }
    const u32 glow = blend(colour, k_white, 0.5f);
    draw_screen(s.glow, mcam_depth_key((f32)at.depth - 1), at.sx, at.sy, 0, 0.7f * on_screen / s.glow_px, glow);
    draw_screen(s.glow, mcam_depth_key((f32)at.depth - 2), at.sx, at.sy, 0, 0.45f * on_screen / s.glow_px, glow);
  }
}

void flight(mobj_t& m) {
  m.misc4 = count_up(m.misc4, 1);
  if (m.misc4 == LAUNCH_FRAME) {
    sound_play_by_name("sfx_moonshot_vigilor_launch", nullptr);
    ss_loop_channel_release(&ss_rocket_voice);
    ss_rocket_voice = ss_sound_loop_channel("sfx_moonshot_rocket_loop");
  }
  draw_mist(m);
  const i32 n = hero_count();
  const f32 step = 6.28f / (f32)n;
  if (m.misc5 < -1000) m.fmisc2 = fminf(1.0f, m.fmisc2 + 0.001f);
  const f32 t = held(m.fmisc2, 0, 1);
  m.fmisc3 = held(m.fmisc3, -1.4f, 0);
  rocket_sprites_t s;
  s.circle = sprite_of("circle_5");
  s.sparkle = sprite_of("circle_6");
  s.glow = sprite_of("circle");
  s.circle_px = size_of(s.circle).x, s.sparkle_px = size_of(s.sparkle).x, s.glow_px = size_of(s.glow).x;
  for (i32 k = 0; k < n; ++k) {
    const ss_point2_t from = hero_place(m, k);
    const f32 tx = m.x + 320 * cosf((f32)s_game.frame / 100 + (f32)k * step);
    const f32 ty = m.y + 120 * sinf(m.fmisc3 + (f32)k * step);
    draw_rocket(m, s, k, n, from.x + (tx - from.x) * t, from.y + (ty - from.y) * t);
  }
  m.vz *= 0.94f;
  if (m.vz < 0.4f) m.fmisc3 += (-1.4f - m.fmisc3) / 400;
  m.misc5 = count_down(m.misc5, 64);
  if (m.fmisc3 < -1.0f) m.health = count_up(m.health, 1);
}

// ---- the moon ----------------------------------------------------------------------------------------------

void draw_queen(const mobj_t& m, f32 camera_y) {
  i32 frame = 0;
  if (camera_y > 32230) {
    frame = 1;
  } else if (camera_y > 32200) {
    frame = (i32)((s_game.frame / 3) % 2);
  }
  const i32 queen = sprite_after("props/rquessa_3", frame);
  const vec2 size = size_of(queen);
  const f32 h = 864 * size.y / size.x;
  draw_world(queen, m.fmisc2, -90, 31400, -2300, 432, h / 2, 864, h, k_white, 0);
  if (camera_y > 31500) {
    const f32 sh = 518.4f * size.y / size.x;
    draw_world(queen, m.fmisc2, -356, 31400, -2000, 259.2f, sh / 2, 518.4f, sh, rgba(0, 0, 0, 135), 10);
  }
}

void draw_iris(mobj_t& m, const mcam_t& cam) {
  const f32 cy = m.vy + 32000;
  const f32 close = 0.62f * cosf(m.fmisc3) - 0.62f;
  const i32 blade = sprite_of("props/blade"), blank = sprite_of("blank");
  for (i32 i = 0; i < IRIS_BLADES; ++i) {
    const f32 a = (f32)i * 0.26166666f;
    const f32 ca = cosf(a), sa = sinf(a);
    draw_world(blade, a + close, cam.x + 1000 * ca, cy, cam.z + 1000 * sa, 240, 240, 480, 480, k_white, 0);
    // The dark squares stand outward from the ring, leaving the hole in the middle open.
    draw_world(blank, a, cam.x + 600 * ca, cy, cam.z + 600 * sa, 0, 2560, 5120, 5120, rgba(32, 0, 8, 255), 0);
    draw_world(blank, a, cam.x + 600 * ca, cy, cam.z + 600 * sa, 16, 16, 32, 32, rgba(48, 48, 48, 255), -2);
  }
  draw_world(sprite_of("props/ending_prop_2"), 0, cam.x, cy, cam.z - 1500, 507.5f, 507.5f, 1015, 1015, k_white, -20);
  m.vy = held(m.vy - 2, -1200, 0);
  if (m.vy < -800) m.fmisc3 = held(m.fmisc3 + 0.01f, 0, 3.14f);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_moonshot) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Placed at the end of a road, the finale waits unseen until the players'
  // camera comes within the draw distance of its pose point.
  if (m.state == MOONSHOT_SET_UP && s_mcam[0].y - m.y > ss_draw_distance) return true;
  players_set_join_allowed(0);
  const f32 far = 16384 - 0.2f * ss_draw_distance;
  fill_screen(far + 1, k_sky);
  const u32 sky = with_alpha(k_white, m.health);
  draw_screen(sprite_of("backgrounds/stars"), mcam_depth_key(far - 1), 240, 135, 0, 1, sky);
  const f32 moon = fminf(1.3f, 0.5f + 0.5f * (f32)clampi(m.health, 0, COUNTER_LIMIT) / 512);
  draw_screen(sprite_of("backgrounds/moon"), mcam_depth_key(far - 2), 240, 135, 0, moon, sky);
  if (m.health > TALLY_BRIGHTNESS && !results_active()) mobj_spawn(TYPE_TALLY_SCREEN, 0, 0, 0, 0, 0, 0, 0, 0);
  if (m.state == MOONSHOT_SET_UP) {
    m.state = MOONSHOT_POSE;
    m.misc5 = POSE_CLOCK_START;
    m.misc6 = HERO_CLOCK_START;
    m.health = 0;
  }
  if (m.state == MOONSHOT_POSE) {
    pose(m);
  } else if (m.state == MOONSHOT_FLIGHT) {
    flight(m);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_moon) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  players_set_join_allowed(0);
  ss_hold_a = 1;
  mcam_t& cam = s_mcam[mcam_active_index()];
  if (cam.y >= 33000) {
    cam.y += 0.1f;
    m.misc8 = 0;
  } else {
    cam.y += 0.5f;
  }
  const mcam_projection_t at = mcam_project(ss_active_cam_index, m.x, m.y, m.z, 0);
  const i32 backdrop = sprite_of("backgrounds/moon");
  if (isfinite(at.sx) && isfinite(at.sy)) draw_screen(backdrop, 10000, at.sx, at.sy, 0, 2 * m.r * at.scale, k_white);
  draw_queen(m, cam.y);
  if (cam.y > 31000) {
    if (m.misc8 == 0) music_fade_out(5);
    if (m.misc8 == 300) music_play_ending();
    m.misc8 = count_up(m.misc8, 1);
  }
  if (cam.y > 32300) {
    m.misc6 = clampi(m.misc6, 0, 255);
    fill_screen(14, with_alpha(rgba(0, 0, 0, 0), m.misc6));
    if (m.misc6 < 255) m.misc6 += 1;
  }
  m.fmisc2 += 0.001f;
  if (m.state != MOON_DEBUG_STATE && !(cam.y > 32000)) return true;
  draw_iris(m, cam);
  return true;
}
