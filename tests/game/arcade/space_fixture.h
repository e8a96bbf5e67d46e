// The space game driven through its own functions: entered as the cabinet
// enters it (then seeded), stepped a tick at a time with the player's flags,
// its render queue emptied before every tick so a test can count what one
// tick drew.
#pragma once

#include <math.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/space_game.h"
#include "draw/draw.h"
#include "players/players.h"
#include "render2d/render_list.h"

struct space_input_t {
  bool left = false, right = false, up = false, down = false, thrust_a = false;
  bool fire = false, start = false;
};

// The record as the program started, kept at the first call (before any
// test touches the game), so that every scripted run starts from the same
// pools, cursors and ages.
inline const arcade_space_t& space_program_start() {
  static const arcade_space_t* start = new arcade_space_t(s_space);
  return *start;
}

// The program start, the cabinet's entry, then a fixed seed for the arcade generator.
inline void space_enter(u32 seed) {
  s_space = space_program_start();
  arcade_space_init();
  arcade_srand(seed);
}

inline u32 space_step(const space_input_t& in = {}) {
  render_list_t* list = render_queue_get(3);
  if (list) render_list_clear(list);
  player_t player = {};
  player.held[PLAYER_ACTION_LEFT] = in.left;
  player.held[PLAYER_ACTION_RIGHT] = in.right;
  player.held[PLAYER_ACTION_UP] = in.up;
  player.held[PLAYER_ACTION_DOWN] = in.down;
  player.held[PLAYER_ACTION_A] = in.thrust_a || in.start;
  player.pressed[PLAYER_ACTION_X] = in.fire;
  player.pressed[PLAYER_ACTION_A] = in.start;
  arcade_space_frame(3, 1.0f / 60, &player);
  return list ? list->count : 0;
}

// From the title: the start press and the wipe, to the first tick of play with the controls on.
inline bool space_start_game() {
  for (i32 i = 0; i < 12; ++i) space_step();
  space_step({.start = true});
  for (i32 i = 0; i < 400 && !(s_space.state == SPACE_PLAY && s_space.ship.controls_on && !s_space.wipe_active); ++i) {
    space_step();
  }
  return s_space.state == SPACE_PLAY;
}

// A digest of what the game plays with (not the sprite indices it looked up).
inline u32 space_digest() {
  const arcade_space_t& s = s_space;
  u32 h = 2166136261u;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ ((const u8*)p)[i]) * 16777619u;
  };
  const i32 words[] = {s.state, s.tick, s.level, s.score, s.lives, s.virus_count, s.virus_start_count,
                       s.ship.energy, s.ship.max_energy, s.particle_cursor, s.shot_cursor, s.beam_cursor};
  mix(words, sizeof words);
  const f32 ship[] = {s.ship.world_x, s.ship.world_y, s.ship.heading, s.ship.speed};
  mix(ship, sizeof ship);
  for (i32 i = 0; i < s.virus_count && i < SPACE_VIRUS_CAPACITY; ++i) {
    const space_virus_t& v = s.viruses[i];
    const f32 f[] = {v.x, v.y, v.world_x, v.world_y, v.vx, v.vy};
    mix(f, sizeof f);
    mix(&v.alive, 4);
  }
  for (const space_wall_t& w : s.walls) mix(&w.alive, 4);
  return h;
}

// The screen angle in degrees from the ship to the nearest live virus that
// passes `keep`, and its distance; false when there is none.
template <typename F>
bool space_nearest(F keep, f32* angle, f32* distance) {
  const arcade_space_t& s = s_space;
  f32 best = 1e9f;
  for (i32 i = 0; i < s.virus_count; ++i) {
    const space_virus_t& v = s.viruses[i];
    if (!v.alive || v.stuck || !keep(v)) continue;
    const f32 d = hypotf(v.x - 240, v.y - 136);
    if (d < best) best = d, *angle = atan2f(v.y - 136, v.x - 240) * 180 / 3.14f;
  }
  *distance = best;
  return best < 1e9f;
}

// Turns towards `angle`: the input that brings the heading closer.
inline space_input_t space_turn_to(f32 angle, f32* off) {
  f32 d = fmodf(angle - s_space.ship.heading, 360);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  *off = fabsf(d);
  space_input_t in;
  if (d > 2) in.right = true;
  if (d < -2) in.left = true;
  return in;
}

// The game at its busiest, set up again before each measured tick: 104 live
// viruses, every particle, shot, puff and beam in use, all in the view and
// away from the ship, so that nothing is freed or hit on the tick.
inline void space_fill_busiest() {
  arcade_space_t& s = s_space;
  s.state = SPACE_PLAY, s.warp_active = 0, s.ship.visible = 1, s.ship.controls_on = 1, s.ship.speed = 0;
  s.virus_count = 104;
  for (i32 i = 0; i < 104; ++i) {
    space_virus_t& v = s.viruses[i];
    v = {};
    v.alive = 1, v.homing = 1, v.type = i < 92 ? 1 : 2;
    v.x = v.world_x = 20 + (f32)(i % 26) * 17, v.y = v.world_y = 20 + (f32)(i / 26) * 12, v.age = 1;
  }
  for (i32 i = 0; i < SPACE_PARTICLE_CAPACITY; ++i) {
    space_particle_t& p = s.particles[i];
    p = {};
    p.active = 1, p.x = (f32)(i % 400), p.y = 200 + (f32)(i % 50), p.lifetime = 1000, p.drag = 0.9f;
    p.opacity = 255, p.color = 0xFFFFFFFF, p.sprite = space_sprite("whtSquare");
  }
  for (i32 i = 0; i < SPACE_SHOT_CAPACITY; ++i) {
    space_shot_t& p = s.shots[i];
    p = {};
    p.active = 1, p.x = p.world_x = 10 + (f32)i * 4, p.y = p.world_y = 260, p.sprite = space_sprite("playerBullet");
  }
  for (i32 i = 0; i < SPACE_PUFF_CAPACITY; ++i) {
    smoke_puff_t& p = s.puffs[i];
    p = {};
    p.active = 1, p.x = 240, p.y = 150 + (f32)(i % 20), p.scale = 1;
  }
  for (i32 i = 0; i < SPACE_BEAM_CAPACITY; ++i) {
    space_beam_t& b = s.beams[i];
    b = {};
    b.active = 1, b.x = b.path_x = 40 + (f32)i * 8, b.y = b.path_y = 230, b.sprite = space_sprite("beam_001");
  }
}
