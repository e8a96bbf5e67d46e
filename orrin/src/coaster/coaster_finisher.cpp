// The eye's finisher: the button-mash prompt held over the beaten eye, then,
// by its result, the destruction sequence (two spinning triangles of cloud in
// a ring of fire that swell at the view's centre and shrink back onto the
// eye, 300 ticks) or the laser volley (every rider's laser on the eye, 120
// ticks), and the end of the eye in a spread of explosions.
//
// Random order of a destruction tick: the cloud's texture shift, the fire
// ring's angle, then the burst's numbers.
#include <math.h>

#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_bursts.h"
#include "fx/fx_particles.h"
#include "hud/mash_prompt.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const f32 CENTRE_X = 240.0f, CENTRE_Y = 135.0f;
const f32 HALF_TICKS = 150.0f, RADIUS_MAX = 150.0f, RADIUS_END = 20.0f, INNER_RADIUS = 0.65f;
const f32 SPIN_START = 2.0f, SPIN_END = 10.0f, DEG = 0.017453292f;
const u32 QUEUE = 3, QUEUE_EXPLOSIONS = 4;
const u16 MATERIAL_LINE = 1, MATERIAL_CLOUD = 3, MATERIAL_RING = 9;
const u16 DEPTH_LINES = 900, DEPTH_INNER_BACK = 901, DEPTH_INNER_FRONT = 902, DEPTH_OUTER = 903;
const u32 OUTER_COLOUR = 0x00C0C080, INNER_COLOUR = 0xFF2020FF, LINE_COLOUR = 0x80FFFFFF;
const u32 BURST_CORE = 0xFFFB6B9F, BURST_GLOW = 0xFFBE2234;
const i32 VOLLEY_LASER_TICKS = 10;
const u32 EXPLOSIONS = 45, EXPLOSION_TICKS = 120;
const f32 EXPLOSION_HEIGHT = 30.0f, EXPLOSION_HALF_WIDTH = 100.0f;

struct triangle_t {
  vec2 v[3];
};

vec2 eye_point() { return vec2{s_coaster.eye.actor.pos.x, s_coaster.eye.actor.pos.y}; }

// The triangle of radius `radius` about `c` whose first corner lies at
// `theta` degrees, in whole pixels.
triangle_t triangle(vec2 c, f32 radius, f32 theta) {
  triangle_t t;
  for (u32 k = 0; k < 3; ++k) {
    const f32 a = (theta + 120.0f * (f32)k) * DEG;
    t.v[k] = vec2{truncf(c.x + radius * cosf(a)), truncf(c.y + radius * sinf(a))};
  }
  return t;
}

// The cloud over the triangle, as a quad whose last two corners meet; the
// texture is a half-wide window shifted by `shift` (0 to 1) across the sprite.
void cloud(const sprite_t* sprite, const triangle_t& t, f32 shift, u16 depth, u32 colour) {
  if (!sprite) return;
  const f32 u0 = 0.5f * shift, u1 = u0 + 0.5f;
  const vertex2d_t q[4] = {{t.v[0].x, t.v[0].y, 0.0f, u0, 0.0f, colour},
                           {t.v[1].x, t.v[1].y, 0.0f, u1, 0.0f, colour},
                           {t.v[2].x, t.v[2].y, 0.0f, u1, 1.0f, colour},
                           {t.v[2].x, t.v[2].y, 0.0f, u0, 1.0f, colour}};
  draw_sprite_vertices(QUEUE, sprite, MATERIAL_CLOUD, depth, q);
}

// The triangle's edges; every other pair of frames, its spokes to the centre too.
void edges(const triangle_t& t, vec2 c) {
  const bool spokes = (s_game.frame / 2) % 2 == 0;
  for (u32 k = 0; k < 3; ++k) {
    const vec2 a = t.v[k], b = t.v[(k + 1) % 3];
    draw_line(QUEUE, MATERIAL_LINE, DEPTH_LINES, a.x, a.y, b.x, b.y, 1.0f, LINE_COLOUR);
    if (spokes) draw_line(QUEUE, MATERIAL_LINE, DEPTH_LINES, a.x, a.y, c.x, c.y, 1.0f, LINE_COLOUR);
  }
}

// A bolt from the centre whose size grows with `g`.
void burst(vec2 c, f32 g) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = (i32)c.x, d.start_y = (i32)c.y;
  d.segment_count = (u32)game_rand_range((i32)(2.0f * g + 3.0f), (i32)(10.0f * g + 5.0f));
  d.segment_length = (f32)game_rand_range((i32)(2.0f * g + 3.0f), (i32)(20.0f * g + 5.0f));
  d.width = (f32)game_rand_range(1, (i32)(3.0f * g + 1.0f));
  d.heading = game_randf() * 360.0f;
  d.core_colour = BURST_CORE;
  d.glow_colour_1 = BURST_GLOW;
  d.glow_colour_2 = math_color_lerp(BURST_GLOW, 0xFF000000, 0.5f);
  d.jaggedness = 0.75f;
  d.thin_min = 0.0f, d.thin_range = 0.1f;
  d.start_taper = d.end_taper = 2;
  d.delay = 2, d.fade = 6, d.glow_layers = 2;
  fx_burst_spawn(QUEUE, MATERIAL_LINE, DEPTH_LINES, &d);
}

// The eye goes: explosions spread about `at` for two seconds, and the stage ends.
void eye_end(vec2 at) {
  coaster_t& c = s_coaster;
  c.finisher_timer = 0;
  c.finisher_armed = 0;
  c.eye.actor.alive = 0;
  sound_play_by_name("sfx_boss_blinkor_explosions", nullptr);
  const vec3 centre = {at.x, 0.0f, at.y};
  fx_area_emitter_spawn(QUEUE_EXPLOSIONS, &centre, EXPLOSIONS, EXPLOSION_TICKS, EXPLOSION_HEIGHT, EXPLOSION_HALF_WIDTH,
                        0, 0);
  c.end_state = 2;
  c.end_timer = 0;
  for (coaster_eye_hit_t& hit : c.eye_hits) hit = {0, 0};
}

void destruction_tick() {
  coaster_t& co = s_coaster;
  const f32 t = (f32)co.finisher_timer;
  const vec2 eye = eye_point();
  // Out to the view's centre growing to 150, then back onto the eye shrinking to 20.
  vec2 c;
  f32 radius, g;
  if (t < HALF_TICKS) {
    const f32 p = t / HALF_TICKS;
    c = vec2{eye.x + (CENTRE_X - eye.x) * p, eye.y + (CENTRE_Y - eye.y) * p};
    radius = RADIUS_MAX * (2.0f * p - p * p);
    g = p;
  } else {
    const f32 q = (t - HALF_TICKS) / HALF_TICKS;
    c = vec2{CENTRE_X + (eye.x - CENTRE_X) * q, CENTRE_Y + (eye.y - CENTRE_Y) * q};
    radius = RADIUS_MAX * (1.0f - q * q) + RADIUS_END * q * q;
    g = 1.0f - 0.25f * q;
  }
  co.finisher_spin -= math_remap_clamped(t, 0.0f, (f32)COASTER_DESTRUCTION_TICKS, SPIN_START, SPIN_END);
  f32 theta = fmodf(truncf(co.finisher_spin), 360.0f);
  if (theta < 0.0f) theta += 360.0f;

  const sprite_t* cloud_sprite = sprite_find_by_name("cloud");
  const f32 shift = game_randf();
  const triangle_t outer = triangle(c, radius, theta);
  cloud(cloud_sprite, outer, shift, DEPTH_OUTER, OUTER_COLOUR);
  cloud(cloud_sprite, outer, shift, DEPTH_OUTER, OUTER_COLOUR);
  edges(outer, c);

  const i32 ring_turn = game_rand() % 361;
  if (const sprite_t* ring = sprite_find_by_name("fx/fire_ring")) {
    const f32 s = radius * 3.4f / 100.0f;
    const u32 alpha = (u32)(i32)(sinf((f32)s_game.frame / 60.0f * 6.2831855f) * 32.0f + 160.0f);
    draw_sprite(QUEUE, ring, MATERIAL_RING, DEPTH_OUTER, c.x, c.y, (f32)ring->source_width * 0.5f,
                (f32)ring->source_height * 0.5f, -(f32)ring_turn, s, s, 0, 0, alpha << 24 | 0xFFFFFF);
  }

  const triangle_t inner = triangle(c, INNER_RADIUS * radius, theta + 300.0f);
  cloud(cloud_sprite, inner, shift, DEPTH_INNER_BACK, INNER_COLOUR);
  cloud(cloud_sprite, inner, shift, DEPTH_INNER_FRONT, INNER_COLOUR);
  edges(inner, c);

  if (g > 0.0f) burst(c, g);
  if (co.finisher_timer < COASTER_DESTRUCTION_TICKS) {
    ++co.finisher_timer;
  } else {
    eye_end(c);
  }
}

// Every rider still in fires the laser at the eye; the beaten eye only flashes.
void volley_tick() {
  coaster_t& co = s_coaster;
  const vec2 eye = eye_point();
  if (co.finisher_timer >= COASTER_VOLLEY_TICKS) {
    co.shooting_enabled = 0;
    eye_end(eye);
    return;
  }
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined || p.out || p.colour >= COASTER_RIDERS) continue;
    coaster_rider_t& r = co.riders[p.colour];
    r.laser_ticks = VOLLEY_LASER_TICKS;
    r.crosshair[0] = eye.x;
    r.crosshair[1] = eye.y;
  }
  co.shooting_enabled = 1;
  ++co.finisher_timer;
}

}  // namespace

bool coaster_mash_succeeds(i32 difficulty, i32 completed, u32 players) {
  if (difficulty == 0) return completed >= 1;
  if (difficulty >= 1 && difficulty <= 3) return completed == (i32)players;
  return false;
}

void coaster_eye_mash_done(i32 completed, u8 finished) {
  if (!finished) return;
  coaster_t& c = s_coaster;
  const bool success = coaster_mash_succeeds(s_game.difficulty, completed, s_player_count);
  if (success) sound_play_by_name("sfx_boss_blinkor_destroy_seq", nullptr);
  c.finisher_result = success ? 1 : 0;
  c.finisher_desc = {};
  c.finisher_timer = 0;
  c.finisher_spin = 0.0f;
  c.finisher_armed = 1;
}

void coaster_eye_finisher_update() {
  coaster_t& c = s_coaster;
  if (c.finisher_armed) {
    if (c.finisher_result == 1) {
      destruction_tick();
    } else {
      volley_tick();
    }
    return;
  }
  if (!c.eye.actor.alive) return;
  if (s_mash.mash_count > 0) {
    hud_mash_set_target(eye_point());
    return;
  }
  for (coaster_rider_t& r : c.riders) r.laser_ticks = 0;
  if (c.laser_voice) sound_stop(c.laser_voice);
  c.laser_voice = 0;
  c.shooting_enabled = 0;
  hud_mash_start((i32)COASTER_MASH_PRESSES, eye_point(), coaster_eye_mash_done);
}
