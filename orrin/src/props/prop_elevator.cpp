// The freight elevator's ride and rooftop rise: the state machine, the speed,
// the scrolling shaft (walls, foreground, far background), the rail sparks of
// a heavy load, the gears, the boarding prompt and the floor swaps.
//
// Larger sort keys draw first: the far background lies behind the walls, and
// the foreground covers the actors.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx_particles.h"
#include "fx/fx_random.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/elevator.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "shell/game_init.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Until a visit sets it up the elevator shows no gear animation.
elevator_t elevator_blank() {
  elevator_t e = {};
  e.gear_anims[0] = e.gear_anims[1] = 0xFFFFFFFFu;
  return e;
}

}  // namespace

elevator_t s_elevator = elevator_blank();

namespace {

const u32 NO_ANIM = 0xFFFFFFFFu;
const u16 DEPTH_FG = 25000, DEPTH_PLATFORM = 59700, DEPTH_WALL = 60100, DEPTH_BG = 60200;
const i32 DEPTH_ROOFTOP = 60000;
const u32 PROMPT_QUEUE = 3;
const f32 STOP_ALIGN = 125.0f, BRAKE_END = 260.0f;
const i32 WALL_TILE_LAST = 269;  // a wrap past this ends the braking
const f32 MAX_SLIDE = -10.0f;
const f32 ROOFTOP_START = -300.0f;

// A sound event's own volume as a linear gain; 1 for none.
f32 full_volume(const char* name) {
  const sound_event_t* e = sound_find(name);
  return powf(10.0f, (e ? e->volume_db : 0.0f) / 20.0f);
}

void set_volume(u64 voice, f32 v) {
  if (voice) voice_set_volume(voice, v);
}

// The shaft period H: wall 1's height; under 1 nothing scrolls.
i32 period() { return s_elevator.wall_size[1]; }

// (integer part of distance) mod H, 0 when the shaft has no period. Below the
// start, after a slide, it still runs from 0 to H - 1, so that a stop finds
// its floor within one period.
i32 shaft_phase() {
  const i32 h = period();
  if (h < 1) return 0;
  const i32 m = (i32)s_elevator.distance % h;
  return m < 0 ? m + h : m;
}

sprite_t* random_wall() {
  elevator_t& e = s_elevator;
  const i32 k = game_rand() % (e.fifth_wall_used ? ELEVATOR_WALLS - 1 : ELEVATOR_WALLS);
  if (k == ELEVATOR_WALLS - 1) e.fifth_wall_used = 1;
  return e.walls[k];
}

void use_floor(const walkable_area_t& floor, bool holes) {
  s_walkable_area = floor;
  s_world_holes.enabled = holes ? 1 : 0;
  nav_grid_build();
}

void emit_sparks() {
  const elevator_t& e = s_elevator;
  const f32 n = math_remap_clamped(e.speed, 0.0f, MAX_SLIDE, 0.0f, 2.0f);
  for (i32 k = 0; (f32)k < n; ++k) {
    f32 x = 132.0f + 13.0f * game_randf();
    // Which rail is cosmetic: the effects' own random numbers pick it, so the game's draws stay the same.
    if (fx_rand() & 1) x += 203.0f;
    const vec3 at = {x, 0.0f, 150.0f};
    const vec3 vel = {0.0f, 2.0f * fabsf(e.speed), 0.0f};
    fx_particles_emit(2, &at, &vel, 5, 5.0f, 20, 2);
  }
}

// A foreground wrap counts towards the every-fifth tile 2.
void fg_wrapped(elevator_layer_t* l) {
  elevator_t& e = s_elevator;
  e.fg_counter = (e.fg_counter + 1) % 5;
  l->sprite = e.fgs[e.fg_counter == 4 ? 1 : 0];
}

void scroll(f32 s) {
  elevator_t& e = s_elevator;
  e.distance += s;
  const f32 h = (f32)period();
  if (h < 1.0f) return;  // no shaft period: nothing scrolls
  for (elevator_layer_t& l : e.wall_layers) {
    l.offset += s;
    if (l.offset >= h) l.offset -= 2.0f * h, l.sprite = random_wall();
    if (l.offset < -h) l.offset += 2.0f * h, l.sprite = random_wall();
  }
  for (elevator_layer_t& l : e.fg_layers) {
    l.offset += 2.0f * s;
    if (l.offset >= h) l.offset -= 2.0f * h, fg_wrapped(&l);
    if (l.offset < -h) l.offset += 2.0f * h, fg_wrapped(&l);
  }
  const f32 b = (f32)e.bg_size[1];
  for (elevator_layer_t& l : e.bg_layers) {
    l.offset += s * 0.5f;
    if (l.offset >= 2.0f * b) l.offset -= 3.0f * b;
    if (l.offset < -2.0f * b) l.offset += 3.0f * b;
  }
}

void end_ride() {
  s_elevator.state = ELEVATOR_AT_REST;
  use_floor(s_elevator_collision.wide, false);
  waves_set_enabled(true);
}

// One tick of climbing back towards top speed: quickly out of a slide, gently
// above 0. True once at top speed, where the walls and far background snap to
// whole pixels.
bool climb() {
  elevator_t& e = s_elevator;
  e.speed += e.speed < 0.0f ? 0.1f : 0.025f;
  if (e.speed < e.top_speed) return false;
  e.speed = e.top_speed;
  for (elevator_layer_t& l : e.wall_layers) l.offset = floorf(l.offset);
  for (elevator_layer_t& l : e.bg_layers) l.offset = floorf(l.offset);
  return true;
}

void move() {
  elevator_t& e = s_elevator;
  if (e.heavy_load) {
    e.speed = fmaxf(e.speed - 0.1f, MAX_SLIDE);
    emit_sparks();
  }
  if (e.state == ELEVATOR_ACCELERATING) {
    if (climb()) e.state = ELEVATOR_CRUISING;
  } else if (e.state == ELEVATOR_STOP_REQUESTED) {
    // A stop asked for below top speed (the platform still climbing back from
    // a slide) keeps climbing, and brakes from top speed: sliding down, the
    // shaft would never come to the floor.
    if (e.speed < e.top_speed && !e.heavy_load) climb();
    // Without a shaft period there is no floor to align with: the stop ends the ride at once.
    if (period() < 1) {
      end_ride();
    } else if (e.speed >= e.top_speed && fabsf((f32)shaft_phase() - STOP_ALIGN) < 10.0f) {
      e.state = ELEVATOR_BRAKING;
      sound_play_by_name("sfx_prop_elevator_stop", nullptr);
    }
  } else if (e.state == ELEVATOR_BRAKING) {
    const i32 m = shaft_phase();
    if (m >= 1 && m <= WALL_TILE_LAST) {
      if (m > 100) e.speed = math_remap_clamped((f32)m, STOP_ALIGN, BRAKE_END, e.top_speed, 0.5f);
    } else {
      end_ride();
    }
  }
  scroll(e.speed);  // the tick that ends the ride still moves
}

void rest() {
  elevator_t& e = s_elevator;
  e.distance = 0.0f;
  for (elevator_layer_t& l : e.wall_layers) l.offset = (l.offset > -10.0f && l.offset < 10.0f) ? 0.0f : -(f32)period();
}

void draw_prompt() {
  const f32 t = (f32)s_game.frame / 60.0f;
  const f32 b0 = 12.5f * fabsf(sinf(2.0f * (f32)M_PI * t)) + 12.5f;
  const f32 b1 = 12.5f * fabsf(sinf(2.0f * (f32)M_PI * (t + 0.1f))) + 12.5f;
  struct piece_t {
    const char* anim;
    f32 x, y;
    u16 depth;
  } const pieces[2] = {{"hud_hop_on", 240.0f, 135.0f - b0, 500}, {"hud_hop_on_arrow", 275.0f, 135.0f - b1 + 10.0f, 501}};
  for (const piece_t& piece : pieces) {
    const i32 anim = anim_find(piece.anim);
    const sprite_t* s = anim_get_sprite(anim, 0);
    if (!s) continue;
    i32 ox = 0, oy = 0;
    actor_anim_origin(anim, &ox, &oy);
    draw_sprite(PROMPT_QUEUE, s, MATERIAL_SPRITE_ALPHA, piece.depth, piece.x, piece.y, (f32)ox, (f32)oy, 0.0f, 1.0f,
                1.0f, 0, 0, 0xFFFFFFFFu);
  }
}

// The gears turn with `phase`, drawn at (x, y).
void draw_gears(i32 phase, f32 x, f32 y) {
  for (u32 anim : s_elevator.gear_anims) {
    if (anim == NO_ANIM) continue;
    const i64 length = anim_get_length((i32)anim);
    const i64 tick = length < 1 ? 0 : ((length + (i64)phase % length) % length);
    const sprite_t* s = anim_get_sprite((i32)anim, tick);
    if (s) draw_sprite(PROP_RENDER_QUEUE_WORLD, s, MATERIAL_SPRITE_ALPHA, DEPTH_PLATFORM, x, y, 0.0f, 0.0f, -0.0f,
                       1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
  }
}

u32 gear_anim(const char* name) {
  const i32 a = anim_find(name);
  return a < 0 ? NO_ANIM : (u32)a;
}

}  // namespace

void elevator_reset() {
  elevator_t& e = s_elevator;
  e.top_speed = 2.0f;
  e.state = ELEVATOR_AT_REST;
  e.distance = 0.0f;
  e.speed = 0.0f;
  e.fifth_wall_used = 0;
  e.heavy_load = 0;
  e.fg_counter = 1;
  e.gear_anims[0] = gear_anim("elevator_gear_left");
  e.gear_anims[1] = gear_anim("elevator_gear_right");
  // A visit that starts over silences the last one's loops.
  if (e.loop_sound) sound_stop(e.loop_sound);
  if (e.squeak_sound) sound_stop(e.squeak_sound);
  e.loop_sound = sound_play_by_name("sfx_prop_elevator_loop", nullptr);
  e.squeak_sound = sound_play_by_name("sfx_prop_elevator_squeak_loop", nullptr);
  set_volume(e.loop_sound, 0.0f);
  set_volume(e.squeak_sound, 0.0f);
  static const char* const walls[ELEVATOR_WALLS] = {"backgrounds/elevator_wall_01", "backgrounds/elevator_wall_02",
                                                     "backgrounds/elevator_wall_03", "backgrounds/elevator_wall_04",
                                                     "backgrounds/elevator_wall_05"};
  for (i32 i = 0; i < ELEVATOR_WALLS; ++i) e.walls[i] = sprite_find_by_name(walls[i]);
  e.fgs[0] = sprite_find_by_name("backgrounds/elevator_fg_01");
  e.fgs[1] = sprite_find_by_name("backgrounds/elevator_fg_02");
  e.bg = sprite_find_by_name("backgrounds/elevator_bg_01");
  const sprite_t* w = e.walls[0];
  e.wall_size[0] = w ? (i32)w->source_width : 0;
  e.wall_size[1] = w ? (i32)w->source_height : 0;
  const f32 h = (f32)e.wall_size[1];
  e.wall_layers[0] = {e.walls[0], 0.0f};
  e.wall_layers[1] = {e.walls[1], -h};
  e.fg_layers[0] = {e.fgs[0], 0.0f};
  e.fg_layers[1] = {e.fgs[0], -h};
  e.bg_size[0] = e.bg ? (i32)e.bg->source_width : 0;
  e.bg_size[1] = e.bg ? (i32)e.bg->source_height : 0;
  const f32 b = (f32)e.bg_size[1];
  for (i32 i = 0; i < ELEVATOR_BG_LAYERS; ++i) e.bg_layers[i] = {e.bg, -b * (f32)i};
}

bool elevator_all_aboard() {
  bool aboard = true;
  const f32 cx = s_camera.pos.x;
  s_hero_pool.walk([&](hero_t* h) {
    if (fabsf(cx - h->actor.pos.x) > (f32)ELEVATOR_ABOARD_DISTANCE) aboard = false;
  });
  return aboard;
}

void elevator_start() {
  elevator_t& e = s_elevator;
  if (e.state >= ELEVATOR_ACCELERATING) return;
  if (!elevator_all_aboard()) {
    e.state = ELEVATOR_BOARDING;
    waves_set_enabled(false);
    return;
  }
  e.state = ELEVATOR_ACCELERATING;
  use_floor(s_elevator_collision.ride, true);
  waves_set_enabled(true);
  sound_play_by_name("sfx_prop_elevator_start", nullptr);
}

void elevator_stop() { s_elevator.state = ELEVATOR_STOP_REQUESTED; }

void elevator_check_heavy_load() {
  elevator_t& e = s_elevator;
  bool standing = false, alive = false;
  s_enemy_pool.walk([&](enemy_t* m) {
    if (m->actor.type != ELEVATOR_MEGA_GRELL || m->state == ENEMY_DEATH) return;
    alive = true;
    if (m->actor.pos.y == 0.0f) standing = true;
  });
  if (!e.heavy_load) {
    if (!standing) return;
    e.heavy_load = 1;
    s_camera.quake = {1.0f, 1.0f};
    sound_play_by_name("sfx_prop_elevator_creak", nullptr);
  } else if (!alive) {
    e.heavy_load = 0;
    // The shake ends with the load, whatever the speed.
    s_camera.quake = {0.0f, 0.0f};
    if (e.speed != e.top_speed) e.state = ELEVATOR_ACCELERATING;
  }
}

void elevator_draw_shaft() {
  const elevator_t& e = s_elevator;
  const u32 fg_colour = e.state == ELEVATOR_AT_REST ? 0x80FFFFFFu : 0xFFFFFFFFu;
  struct group_t {
    const elevator_layer_t* layers;
    i32 count;
    u16 depth;
    u32 colour;
  } const groups[3] = {{e.fg_layers, 2, DEPTH_FG, fg_colour},
                       {e.wall_layers, 2, DEPTH_WALL, 0xFFFFFFFFu},
                       {e.bg_layers, ELEVATOR_BG_LAYERS, DEPTH_BG, 0xFFFFFFFFu}};
  for (const group_t& g : groups) {
    for (i32 i = 0; i < g.count; ++i) {
      const elevator_layer_t& l = g.layers[i];
      if (l.sprite) draw_sprite(PROP_RENDER_QUEUE_WORLD, l.sprite, MATERIAL_SPRITE_ALPHA, g.depth, 0.0f, l.offset,
                                0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, g.colour);
    }
  }
}

void elevator_platform_update(prop_t* p) {
  elevator_t& e = s_elevator;
  if (p->frames_alive == 0) {
    p->actor.depth_override = DEPTH_PLATFORM;
    elevator_reset();
  }
  const f32 loop = e.state == ELEVATOR_AT_REST
                       ? 0.0f
                       : math_remap_clamped(fabsf(e.speed), 0.0f, e.top_speed, 0.0f, full_volume("sfx_prop_elevator_loop"));
  set_volume(e.loop_sound, loop);
  set_volume(e.squeak_sound,
             math_remap_clamped(e.speed, 0.0f, MAX_SLIDE, 0.0f, full_volume("sfx_prop_elevator_squeak_loop")));
  elevator_check_heavy_load();
  if (e.state >= ELEVATOR_ACCELERATING) move();
  if (e.state == ELEVATOR_AT_REST) rest();
  if (e.state == ELEVATOR_BOARDING) {
    if (elevator_all_aboard()) {
      elevator_start();
    } else {
      draw_prompt();
    }
  }
  elevator_draw_shaft();
  prop_draw(p);
  draw_gears((i32)((f32)(i32)e.distance * 0.5f), p->actor.pos.x, p->actor.pos.z);
}

void elevator_rooftop_update(prop_t* p) {
  elevator_t& e = s_elevator;
  vec3& pos = p->actor.pos;
  if (p->frames_alive == 0) {
    elevator_reset();
    sound_play_by_name("sfx_prop_elevator_stop", nullptr);
    pos.z = 0.0f;
    pos.y = ROOFTOP_START;
    waves_set_enabled(false);
  }
  if (pos.y < 0.0f) {
    const f32 v = math_remap_clamped(pos.y, -150.0f, 0.0f, 2.0f, 0.5f);
    p->actor.depth_override = DEPTH_ROOFTOP;
    pos.y += v;
    set_volume(e.loop_sound, full_volume("sfx_prop_elevator_loop") * (v - 0.5f) / 1.5f);
    if (pos.y >= 0.0f) {
      pos.y = 0.0f;
      props_broadcast_event("rooftop_reached");
      waves_set_enabled(true);
      if (e.loop_sound) sound_stop(e.loop_sound);
      if (e.squeak_sound) sound_stop(e.squeak_sound);
      e.loop_sound = e.squeak_sound = 0;
    }
    // The heroes ride the platform until it arrives, this tick included, then stand on their own.
    const f32 height = pos.y;
    s_hero_pool.walk([&](hero_t* h) {
      h->actor.pos.y = height;
      h->actor.ground = (i32)height;
      if (height == 0.0f) h->actor.no_ground_probe = 0;
    });
  }
  draw_gears((i32)floorf(pos.y), pos.x, (f32)(i32)pos.z - floorf(pos.y) - 49.0f);
  prop_draw(p);
}
