// The space game's viruses and cells: the virus pool's routines, the cells'
// placement, the radar and the cell step in which viruses bite walls and a
// virus that reaches a nucleus turns its cell into three mutants.
#include <math.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/space_game.h"
#include "render2d/draw_values.h"
#include "shell/game_log.h"

// Keeps the virus pool and the cells of s_space and lets them meet. The first virus_count viruses
// are in use, and walls holds seven entries per cell: six orbiting walls and then the nucleus. In
// each frame space_update_cells places and draws a living entry, then tests the viruses against
// it; a touch goes to space_wall_touched or, for a nucleus, to space_nucleus_reached, which closes
// the cell and appends mutants to the pool. Placement must come before that step, because it marks
// which entries are nuclei.
const f32 space_cell_layouts[5][4][2] = {
    {{144, 128}, {1280, 128}, {144, 670}, {1275, 670}},
    {{160, 144}, {400, 400}, {1070, 400}, {1275, 670}},
    {{730, 128}, {144, 400}, {1280, 400}, {736, 670}},
    {{400, 190}, {1070, 190}, {400, 600}, {1070, 600}},
    {{160, 400}, {400, 400}, {1060, 400}, {1260, 400}},
};

// A drift of -0.40 to 0.40 a tick in steps of 0.01.
static f32 space_drift() { return (f32)(arcade_rand() % 81 - 40) * 0.01f; }

// The cells in use, never past the pool.
static i32 space_walls_in_use() {
  // Four cells use 28 entries.
  const i32 n = 7 * s_space.cell_count;
  return n < 0 ? 0 : n > SPACE_WALL_CAPACITY ? SPACE_WALL_CAPACITY : n;
}

// ---- the virus pool ---------------------------------------------------------------------

void arcade_space_scatter_viruses() {
  arcade_space_t& s = s_space;
  const i32 count = s.virus_start_count < SPACE_VIRUS_CAPACITY ? s.virus_start_count : SPACE_VIRUS_CAPACITY;
  for (i32 i = 0; i < count; ++i) {
    space_virus_t& v = s.viruses[i];
    v.vx = space_drift();
    v.vy = space_drift();
    // Covers -480 to 960 across and -270 to 540 down, three screens each way with the first view
    // in the middle. World and screen positions are set equal, which holds only while the ship is
    // at its home of 240, 135.
    v.x = (f32)(arcade_rand() % 1441 - 480);
    v.y = (f32)(arcade_rand() % 811 - 270);
    v.alive = 1, v.attached = 0, v.stuck = 0, v.homing = 0, v.type = 1, v.world_x = v.x, v.world_y = v.y;
  }
  // Setting the count drops mutants that were appended after the starting viruses.
  s.virus_count = count;
}

void arcade_space_release_stuck_viruses() {
  for (i32 i = 0; i < s_space.virus_count; ++i) {
    space_virus_t& v = s_space.viruses[i];
    if (!v.stuck) continue;
    v.stuck = 0;
    v.vx = space_drift();
    v.vy = space_drift();
  }
}

i32 arcade_space_count_live_viruses() {
  i32 n = 0;
  // Stops at virus_count because entries beyond it can still be marked alive, as
  // space_program_start marks the whole pool.
  for (i32 i = 0; i < s_space.virus_count; ++i) n += s_space.viruses[i].alive ? 1 : 0;
  return n;
}

i32 arcade_space_count_stuck_viruses() {
  i32 n = 0;
  for (i32 i = 0; i < s_space.virus_count; ++i) n += s_space.viruses[i].stuck ? 1 : 0;
  return n;
}

// Clears the whole pool but leaves virus_count, so the count stands until the next scatter.
void arcade_space_reset_viruses() {
  for (space_virus_t& v : s_space.viruses) v.alive = 0, v.type = 1;
}

// Takes a screen position and appends three type 2 viruses there. Slots of dead viruses are not
// reused, so virus_count grows with each successful call.
void arcade_space_spawn_mutants(f32 x, f32 y) {
  arcade_space_t& s = s_space;
  if (s.warp_active) return;
  // Three slots or none: with fewer left, no mutant is made and the pool is not overrun.
  if (s.virus_count + 3 > SPACE_VIRUS_CAPACITY) {
    LOG_WARN(g_log_game, "space game: the virus pool is full, three mutants are not spawned");
    return;
  }
  for (i32 i = 0; i < 3; ++i) {
    space_virus_t& v = s.viruses[s.virus_count + i];
    v.x = x, v.y = y;
    v.alive = 1, v.attached = 0, v.stuck = 0, v.homing = 0, v.type = 2;
    // The ship sits at screen 240, 135, so its world position gives the offset: with the ship at
    // world x 500, screen x 300 is world x 560.
    v.world_x = s.ship.world_x - 240 + x;
    v.world_y = s.ship.world_y - 135 + y;
    // With type 2 this reaches 2.4 a tick either way, against 0.4 for a scattered virus.
    v.vx = (f32)(arcade_rand() % 81 - 40) * 0.03f * (f32)v.type;
    v.vy = (f32)(arcade_rand() % 81 - 40) * 0.03f * (f32)v.type;
  }
  s.virus_count += 3;
}

// ---- the cells --------------------------------------------------------------------------

void arcade_space_place_cells(bool full) {
  arcade_space_t& s = s_space;
  i32 layout = 0;
  // Two numbers are drawn and dropped, so the layout comes from the third. Taking them out would
  // change the layouts a given seed leads to.
  if (full) {
    arcade_rand();
    arcade_rand();
  }
  layout = arcade_rand() % 5;
  const i32 in_use = space_walls_in_use();
  for (i32 r = 0; r < in_use; ++r) {
    space_wall_t& w = s.walls[r];
    // The seven entries of a cell share one point. The remainder keeps cells past the fourth
    // inside the layout's four points.
    const f32* point = space_cell_layouts[layout][(r / 7) % 4];
    w.x = w.world_x = point[0] - 500;
    w.y = w.world_y = point[1] - 270;
    // Entries 6, 13, 20 and 27 are nuclei. space_nucleus_reached relies on the nucleus coming last
    // in its group.
    w.is_nucleus = r % 7 == 6 ? 1 : 0;
    w.alive = 1;
    // Without full, health, infection and orbit keep their old values. The speed is one degree a
    // tick, in radians.
    if (full) w.orbit_angle = 0, w.orbit_speed = 3.14159f / 180, w.infected = 0, w.targeted = 0, w.health = 5;
  }
}

// ---- radar ------------------------------------------------------------------------------

static void space_radar_box(f32 wx, f32 wy, f32 size, u32 colour) {
  // Scales the world by 0.055 into the 80 by 45 frame at 200, 10: world x -480 falls on 200 and
  // 960 on 279.2.
  space_rect(1, 0, 226.4f + 0.055f * wx, 24.85f + 0.055f * wy, size, size, false, colour);
}

void space_draw_radar() {
  const arcade_space_t& s = s_space;
  const i32 in_use = space_walls_in_use();
  for (i32 r = 0; r < in_use; ++r) {
    const space_wall_t& w = s.walls[r];
    if (!w.is_nucleus) continue;
    space_radar_box(w.world_x, w.world_y, 4, w.alive ? color_rgba(236, 3, 252, 255) : color_rgba(50, 50, 50, 255));
  }
  space_rect(1, 0, 200, 10, 80, 45, false, color_rgba(0, 200, 50, 255));
  space_rect(1, 0, 200, 10, 80, 45, true, color_rgba(0, 0, 0, 150));
  // Outlines the part of the world on screen, 480 by 270 scaled to 26.4 by 14.85. With the ship at
  // home its left edge is at 226.4, where world x 0 falls.
  space_rect(1, 0, 200 + 13.2f + 0.055f * s.ship.world_x, 10 + 7.425f + 0.055f * s.ship.world_y, 26.4f, 14.85f,
             false, color_rgba(20, 20, 20, 175));
  space_radar_box(s.ship.world_x, s.ship.world_y, 1, color_rgba(200, 200, 50, 255));
  for (i32 i = 0; i < s.virus_count; ++i) {
    const space_virus_t& v = s.viruses[i];
    if (!v.alive || v.stuck) continue;
    if (v.type >= 2) {
      space_radar_box(v.world_x, v.world_y, 1, color_rgba(255, 0, 0, 255));
    } else if (v.attached) {
      space_radar_box(v.world_x, v.world_y, 2, color_rgba(255, 255, 255, (u32)(i32)space_osc(0, 255, 0.15f)));
    } else {
      space_radar_box(v.world_x, v.world_y, 1, color_rgba(3, 211, 252, 255));
    }
  }
}

// ---- the cell step ----------------------------------------------------------------------

static const space_burst_t k_burst_nucleus = {10, 15, 0.85f, 0xFF25F700, 60, 300};  // (0, 247, 37)
static const space_burst_t k_burst_wall = {10, 5, 0.85f, 0xFFD3ED0E, 60, 300};      // (14, 237, 211)

// Frees the viruses held by one wall and gives them a new drift that grows with their type.
// Setting wall to -1 ends the link, so a later release of the same wall passes them by.
static void space_release_from(i32 wall) {
  arcade_space_t& s = s_space;
  for (i32 i = 0; i < s.virus_count; ++i) {
    space_virus_t& v = s.viruses[i];
    if (v.wall != wall) continue;
    v.attached = 0, v.stuck = 0, v.wall = -1;
    v.vx = (f32)v.type * (f32)arcade_rand_range(-40, 40) * 0.01f;
    v.vy = (f32)v.type * (f32)arcade_rand_range(-40, 40) * 0.01f;
  }
}

static void space_nucleus_reached(i32 r, space_virus_t& v, f32 px, f32 py) {
  arcade_space_t& s = s_space;
  s.walls[r].alive = 0;
  v.alive = 0;
  arcade_space_spawn_mutants(px, py);
  // Walks back from the nucleus over its own six walls; nucleus 13 closes entries 13 to 7.
  // Infected walls let go of their viruses, which would otherwise stay linked to a dead wall.
  for (i32 k = r; k >= r - 6 && k >= 0; --k) {
    s.walls[k].alive = 0;
    if (s.walls[k].infected) space_release_from(k);
  }
  space_play("spawnMutants", 1);
  for (i32 n = 0; n < 200; ++n) space_particle_spawn(s.walls[r].x, s.walls[r].y, k_burst_nucleus);
}

static void space_wall_touched(i32 r, space_virus_t& v, f32 px, f32 py) {
  arcade_space_t& s = s_space;
  space_wall_t& w = s.walls[r];
  // Puts the virus on the wall's present point, so it rides the orbit. The wall moves about 0.6
  // pixels a tick on its circle of 35, so the virus is normally still within the 10 pixel reach on
  // the next tick.
  v.x = px, v.y = py, v.vx = 0, v.vy = 0, v.attached = 1, v.homing = 0, v.wall = r;
  w.infected = 1;
  s.top_banner = 3, s.top_banner_ticks = 2;
  // Contact is handled on each tick, but a bite falls only on multiples of 60. One virus needs
  // five bites for a health of 5; two on the same wall need three rounds.
  if (s.tick % 60 != 0) return;
  space_play("warningBlip", 1);
  w.health -= 1;
  if (w.health >= 1) return;
  w.alive = 0;
  space_play("wallDie", 1);
  v.attached = 0, v.homing = 0;
  v.vx = (f32)v.type * (f32)arcade_rand_range(-40, 40) * 0.01f;
  v.vy = (f32)v.type * (f32)arcade_rand_range(-40, 40) * 0.01f;
  for (i32 n = 0; n < 10; ++n) space_particle_spawn(v.x, v.y, k_burst_wall);
}

void space_update_cells() {
  arcade_space_t& s = s_space;
  const f64 c = cos((f64)s.heading_radians), sn = sin((f64)s.heading_radians), speed = (f64)s.ship.speed;
  const i32 in_use = space_walls_in_use();
  for (i32 r = 0; r < in_use; ++r) {
    space_wall_t& w = s.walls[r];
    // A dead entry no longer meets viruses. Dead walls vanish, while a dead nucleus is still drawn
    // with its other sprite.
    if (!w.alive) {
      if (w.is_nucleus) space_draw_centered(space_sprite("nucleusBad"), 2, w.x, w.y, 0, 1, 1, 0xFFFFFFFF);
      continue;
    }
    f32 px, py;
    if (w.is_nucleus) {
      space_draw_centered(space_sprite("nucleus"), 1, w.x, w.y, 0, 1, 1, 0xFFFFFFFF);
      px = (f32)((f64)w.x - c * speed);
      py = (f32)((f64)w.y - sn * speed);
    } else {
      w.sprite = space_sprite("cellWall");
      w.orbit_angle += w.orbit_speed;
      // The angle is in radians. 45 radians is seven full turns and about 58 degrees, so the six
      // walls of a cell spread almost evenly round the circle.
      const f64 phi = (f64)(w.orbit_angle + 45.0f * (f32)r);
      px = (f32)((f64)w.x + 35 * cos(phi) - c * speed);
      py = (f32)((f64)w.y + 35 * sin(phi) - sn * speed);
      // The direction from the wall to the cell's centre, in degrees, so the sprite turns with its
      // orbit.
      const f32 turn = (f32)(atan2((f64)(w.y - py), (f64)(w.x - px)) / 3.14 * 180);
      const u32 colour = w.infected ? color_rgba((u32)(i32)space_osc(0, 255, 0.5f), 255, 255, 255)
                                    : color_rgba(191, 10, 158, 255);
      space_draw_centered(w.sprite, 1, px, py, turn, 1, 1, colour);
    }
    // The count is read afresh on each pass, so mutants appended by a nucleus hit are visited too;
    // the type test below skips them.
    for (i32 j = 0; j < s.virus_count; ++j) {
      space_virus_t& v = s.viruses[j];
      if (!(fabsf(px - v.x) < 10 && fabsf(py - v.y) < 10 && v.alive && !v.stuck && !s.warp_active)) continue;
      if (v.type >= 2) continue;
      if (w.is_nucleus) {
        space_nucleus_reached(r, v, px, py);
      } else {
        space_wall_touched(r, v, px, py);
      }
    }
  }
}
