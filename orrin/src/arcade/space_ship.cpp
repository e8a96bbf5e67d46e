// The space game's ship (drawing, upkeep, controls, firing and movement up
// to the world's edge, where a warp starts), its shots and what they do to a
// virus, the hull pills, and the effect of a hit.
#include <math.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/space_game.h"
#include "audio/audio.h"
#include "players/players.h"
#include "render2d/draw_values.h"

// The ship never leaves the centre of the screen: flying changes only its world position, heading
// and speed, and the playfield scrolls by them. Hits lower max_energy while viruses on the hull
// drain energy, and at 0 space_upkeep moves the game to SPACE_SHIP_LOST. Shots turn kills into
// score and now and then a pill, which gives max_energy back. Firing and movement read
// heading_radians, which the turn in space_controls does not update.
void ship_hit() {
  arcade_space_t& s = s_space;
  space_ship_t& ship = s.ship;
  space_play("shipHit", 1);
  // A hit takes capacity, and energy falls only if it is above the new limit: 100 of 100 becomes
  // 75 of 75, but 40 of 100 stays 40. From 100, four hits without a pill leave 0, and space_upkeep
  // ends the ship.
  ship.max_energy -= 25;
  ship.speed = 1.0f;
  ship.heading = -ship.heading;
  ship.invulnerable = 120;
  s.shake = 30;
  if (ship.energy > ship.max_energy) ship.energy = ship.max_energy;
}

static void space_draw_ship_and_puffs() {
  arcade_space_t& s = s_space;
  const space_ship_t& ship = s.ship;
  i32 j = 0;
  if (s.shake > 0) j = arcade_rand_range(-3, 3), s.shake -= 1;
  const f32 dx = space_osc(0, (f32)j, 0.05f, 0), dy = space_osc(0, (f32)j, 0.1f, 0.1f);
  space_draw_centered(ship.sprite, 1, 236 + dx, 138 + dy, ship.heading, 1, 1, color_rgba(0, 0, 0, 150));
  for (smoke_puff_t& p : s.puffs) {
    if (!p.active) continue;
    // The clamp matters because a negative value would be cast to unsigned: from age 13 on the
    // result is below 0, so the puff is invisible until it ends past 20.
    i32 a = 255 - 20 * p.age;
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    space_draw_centered(s.puff_sprite, 1, p.x, p.y, 0, p.scale, p.scale, color_rgba(150, 150, 150, (u32)a));
    p.x += p.vx, p.y += p.vy, p.scale += 0.05f, p.age += 1;
    if (p.age > 20) p.active = 0;
  }
  const u32 alpha = ship.invulnerable > 0 ? (u32)(i32)space_osc(0, 255, 0.15f) : 255;
  space_draw_centered(ship.sprite, 1, 240 + dx, 135 + dy, ship.heading, 1, 1, color_rgba(255, 255, 255, alpha));
}

// +1, and +1 more when the hull is then above 0.
static void space_regenerate_once() {
  space_ship_t& ship = s_space.ship;
  ship.energy += 1;
  if (ship.energy > 0) ship.energy += 1;
}

static void space_upkeep() {
  arcade_space_t& s = s_space;
  space_ship_t& ship = s.ship;
  ship.invulnerable -= 1;
  if (ship.energy <= 0 && s.state != SPACE_SHIP_LOST) s.state = SPACE_SHIP_LOST, s.tick = 0;
  // Five stuck viruses cost 5 energy every 30 ticks. Each multiple of 60 is one of 30 too, so an
  // infected ship takes this branch and never regenerates; a free one goes from 90 of 100 to 94.
  if (ship.infected && s.tick % 30 == 0) {
    ship.energy -= arcade_space_count_stuck_viruses();
  } else if (s.tick % 60 == 0 && ship.energy < ship.max_energy) {
    space_regenerate_once();
    if ((ship.energy > 0 ? ship.energy : 0) < ship.max_energy) space_regenerate_once();
  }
}

static void space_controls(const player_t* player) {
  arcade_space_t& s = s_space;
  space_ship_t& ship = s.ship;
  const u8* held = player ? player->held : nullptr;
  const bool left = held && held[PLAYER_ACTION_LEFT], right = held && held[PLAYER_ACTION_RIGHT];
  if (left && !right) ship.heading -= 4;
  if (right && !left) ship.heading += 4;
  if (held && held[PLAYER_ACTION_DOWN] && ship.speed > 0) ship.speed -= 0.1f;
  if (held && (held[PLAYER_ACTION_UP] || held[PLAYER_ACTION_A])) {
    if (ship.speed < 3.0f) {
      ship.speed += 0.1f;
      if (audio_voice_is_done(s.thrust_voice)) s.thrust_voice = space_play("thrust", 1.5f, 1, true);
    }
    s.puff_cursor = s.puff_cursor + 1 > SPACE_PUFF_CAPACITY - 1 ? 0 : s.puff_cursor + 1;
    smoke_puff_t& p = s.puffs[s.puff_cursor];
    p.x = 240, p.y = 135;
    p.vx = (f32)arcade_rand_range(-20, 20) * 0.01f;
    p.vy = (f32)arcade_rand_range(-20, 20) * 0.01f;
    p.scale = 1, p.age = 0, p.active = 1;
  } else {
    space_thrust_stop();
    // Without thrust, 3.0 takes about 295 ticks to coast down, and the last 0.05 snaps to 0 so
    // that speed does not turn negative here.
    ship.speed = ship.speed > 0.05f ? ship.speed - 0.01f : 0;
  }
}

static void space_fire(const player_t* player) {
  arcade_space_t& s = s_space;
  if (!player || !player->pressed[PLAYER_ACTION_X]) return;
  space_play("playerShoot", 1);
  s.shot_cursor = s.shot_cursor + 1 > SPACE_SHOT_CAPACITY - 1 ? 0 : s.shot_cursor + 1;
  space_shot_t& shot = s.shots[s.shot_cursor];
  shot.x = 240, shot.y = 136;
  shot.world_x = s.ship.world_x, shot.world_y = s.ship.world_y;
  shot.vx = (f32)(cos((f64)s.heading_radians) * 5);
  shot.vy = (f32)(sin((f64)s.heading_radians) * 5);
  shot.sprite = space_sprite("playerBullet");
  shot.active = 1;
}

static void space_move_ship() {
  arcade_space_t& s = s_space;
  space_ship_t& ship = s.ship;
  if (ship.world_x > -480 && ship.world_x < 960) {
    ship.world_x = (f32)((f64)ship.world_x + cos((f64)s.heading_radians) * (f64)ship.speed);
  } else {
    // The ship crosses the edge on one tick and warps on the next. It lands 15 pixels inside the
    // far side, so it does not warp straight back; from -480 to 945 is the jump of 1425 that the
    // playfield must shift by.
    s.warp_active = 1, s.warp_step = 0;
    if (ship.world_x <= -480) {
      ship.world_x = 945, s.warp_jump_x = 1425;
    } else {
      ship.world_x = -465, s.warp_jump_x = -1425;
    }
  }
  if (ship.world_y > -270 && ship.world_y < 540) {
    ship.world_y = (f32)((f64)ship.world_y + sin((f64)s.heading_radians) * (f64)ship.speed);
  } else {
    s.warp_active = 1, s.warp_step = 0;
    if (ship.world_y <= -270) {
      ship.world_y = 525, s.warp_jump_y = 795;
    } else {
      ship.world_y = -255, s.warp_jump_y = -795;
    }
  }
}

void space_update_ship(const player_t* player) {
  const space_ship_t& ship = s_space.ship;
  if (!ship.visible) return;
  space_draw_ship_and_puffs();
  // With controls off the ship is still drawn, but its invulnerability, drain and regeneration
  // stand still as well.
  if (!ship.controls_on) return;
  space_upkeep();
  space_controls(player);
  space_fire(player);
  space_move_ship();
}

// ---- shots ------------------------------------------------------------------------------

static void virus_blast(space_virus_t& v, space_shot_t& shot) {
  arcade_space_t& s = s_space;
  v.alive = 0;
  shot.active = 0;
  s.score += v.type * 100;
  if (v.attached && v.wall >= 0 && v.wall < SPACE_WALL_CAPACITY) {
    space_wall_t& w = s.walls[v.wall];
    // Killing a clinging virus restores the wall to 5 bites and frees it to be targeted again.
    w.infected = 0, w.targeted = 0, w.health = 5;
  }
  space_play("blastVirus", 1.5f);
  const space_burst_t burst = {10, 5, 0.85f, color_rgba(14, 237, 211, 255), 60, 300};
  for (i32 n = 0; n < 10; ++n) space_particle_spawn(v.x, v.y, burst);
  // The type test comes first, so mutants do not count; the tenth ordinary kill leaves a pill
  // where the virus died.
  if (v.type < 2 && ++s.pill_kill_count > 9) {
    s.pill_kill_count = 0;
    s.pill_cursor = s.pill_cursor + 1 > SPACE_PILL_CAPACITY - 1 ? 0 : s.pill_cursor + 1;
    space_pill_t& p = s.pills[s.pill_cursor];
    p.x = v.x, p.y = v.y, p.world_x = v.world_x, p.world_y = v.world_y;
    p.sprite = space_sprite("pill");
    p.vx = (f32)(arcade_rand() % 3 - 1);
    p.vy = (f32)(arcade_rand() % 3 - 1);
    p.active = 1, p.age = 0;
  }
  // The alive flag is cleared above, before this count, or the last virus would still be counted
  // and the level would not end.
  if (arcade_space_count_live_viruses() < 1) s.tick = 0, s.state = SPACE_LEVEL_END;
}

void space_update_shots() {
  arcade_space_t& s = s_space;
  for (space_shot_t& shot : s.shots) {
    if (!shot.active || s.state != SPACE_PLAY) {
      shot.x = 20000, shot.y = 20000;
      continue;
    }
    space_draw_centered(shot.sprite, 1, shot.x, shot.y, 0, 1, 1, 0xFFFFFFFF);
    shot.x += shot.vx, shot.y += shot.vy, shot.world_x += shot.vx, shot.world_y += shot.vy;
    if (shot.world_x < -480 || shot.world_x > 960 || shot.world_y < -270 || shot.world_y > 540) shot.active = 0;
    if (shot.x < 0 || shot.x > 480 || shot.y < 0 || shot.y > 270) shot.active = 0;
    // The loop goes on after a hit, so one shot can blast several viruses that overlap it. Stuck
    // ones cannot be shot.
    for (i32 i = 0; i < s.virus_count; ++i) {
      space_virus_t& v = s.viruses[i];
      if (v.alive && !v.stuck && fabsf(v.x - shot.x) < 8 && fabsf(v.y - shot.y) < 8) virus_blast(v, shot);
    }
  }
}

// ---- pills ------------------------------------------------------------------------------

void space_update_pills() {
  arcade_space_t& s = s_space;
  for (space_pill_t& p : s.pills) {
    if (!p.active) continue;
    const f32 scale = p.age < 16 ? 0.25f : p.age < 30 ? 0.5f : p.age < 45 ? 0.75f : 1.0f;
    const u32 shadow = p.age <= 0 ? 150 : (u32)(i32)space_osc(0, 255, 0.1f);
    space_draw_centered(p.sprite, 1, p.x - 2, p.y + 2, p.angle, scale, scale, color_rgba(0, 0, 0, shadow));
    const u32 alpha = p.age <= 200 ? 255 : (u32)(i32)space_osc(0, 255, 0.1f);
    space_draw_centered(p.sprite, 1, p.x, p.y, p.angle, scale, scale, color_rgba(255, 255, 255, alpha));
    p.x += p.vx, p.y += p.vy, p.world_x += p.vx, p.world_y += p.vy, p.angle += 3, p.age += 1;
    if (p.age > 300) p.active = 0;
    if (p.world_x + p.vx < -480 || p.world_x + p.vx > 960) p.vx = -p.vx;
    if (p.world_y + p.vy < -270 || p.world_y + p.vy > 540) p.vy = -p.vy;
    // By age 45 the pill has reached full size, so one dropped right on the ship cannot be taken
    // at once.
    if (fabsf(p.x - 240) < 10 && fabsf(p.y - 135) < 10 && p.age > 45) {
      space_ship_t& ship = s.ship;
      // This undoes one ship_hit and refills: 10 of 50 becomes 75 of 75.
      ship.max_energy = ship.max_energy + 25 > 100 ? 100 : ship.max_energy + 25;
      ship.energy = ship.max_energy;
      p.active = 0;
      s.top_banner = 5, s.top_banner_ticks = 120;
      space_play("getPill", 1);
    }
    if (p.world_x < -480 || p.world_x > 960) p.vx = -p.vx;
    if (p.world_y < -270 || p.world_y > 540) p.vy = -p.vy;
  }
}
