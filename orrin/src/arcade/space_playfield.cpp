// The space game's playfield around the ship: what every virus does on a
// tick (drift, homing, the mutants' beams, sticking to the ship), the beams,
// the scroll that moves every pool by the ship's motion, the background and
// the two banner lines.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "arcade/arcade.h"
#include "arcade/space_game.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "render2d/draw_values.h"

// The ship stays fixed at screen (240, 135), and its flight is shown by moving everything else the
// opposite way. The virus step advances world positions, draws and fires beams, which
// space_update_beams flies and tests against the ship; space_scroll_playfield applies the ship's
// step and any warp jump to the screen positions. Both sides read the same heading_radians, speed
// and scroll values, so changing one of these between them would split screen from world. Banners
// are picked from this table by index.
const char* const space_banner_texts[9] = {
    "VIRUS REMAINING",
    "SHIPS REMAINING",
    "WARNING! HULL BREACH IMMINENT!",
    "WARNING! CELL ATTACK!",
    "SYSTEM INNOCULATED!",
    "HULL REPAIR",
    "CELL PROTECTION BONUS",
    "GO TO THE BOUNDARIES TO WARP AND DESTROY STUCK VIRUSES!",
    "GAME OVER",
};

// A frame that follows a base sprite; nothing for a missing base.
static i32 space_frame(i32 base, i32 offset) { return base < 0 ? -1 : base + offset; }

// Outside play the beams are parked at 20000 with their active flag left alone, so one still in
// flight when play stops fails the screen test and ends on its first step back.
void space_update_beams() {
  arcade_space_t& s = s_space;
  for (space_beam_t& b : s.beams) {
    if (!b.active || s.state != SPACE_PLAY) {
      b.x = 20000, b.y = 20000;
      continue;
    }
    b.age += 1;
    space_draw_centered(space_frame(b.sprite, (b.age / 6) % 2), 1, b.x, b.y, 0, 1, 1, 0xFFFFFFFF);
    b.x += b.vx, b.y += b.vy, b.path_x += b.vx, b.path_y += b.vy;
    // Age rises twice a step, so the two sprite frames, six counts each, swap every three ticks.
    b.age += 1;
    if (b.path_x < -480 || b.path_x > 960 || b.path_y < -270 || b.path_y > 540) b.active = 0;
    if (b.x < 0 || b.x > 480 || b.y < 0 || b.y > 270) b.active = 0;
    if (fabsf(b.x - 240) < 10 && fabsf(b.y - 135) < 10 && s.ship.invulnerable <= 0 && !s.warp_active) {
      b.active = 0;
      ship_hit();
    }
  }
}

static void space_fire_beam(const space_virus_t& v) {
  arcade_space_t& s = s_space;
  // The draw comes before the view test, so a mutant off screen uses up a number too; about one
  // tick in 51 passes, and a shot costs two more draws for its aim.
  if (arcade_rand() % 51 != 5 || !(v.x > 0 && v.x < 480 && v.y > 0 && v.y < 270)) return;
  const f32 tx = (f32)(240 + (arcade_rand() % 41 - 20));
  const f32 ty = (f32)(135 + (arcade_rand() % 41 - 20));
  const f64 a = atan2((f64)(ty - v.y), (f64)(tx - v.x));
  s.beam_cursor = s.beam_cursor > SPACE_BEAM_CAPACITY - 2 ? 0 : s.beam_cursor + 1;
  space_play("enemyShoot", 1);
  space_beam_t& b = s.beams[s.beam_cursor];
  b.x = b.path_x = v.x, b.y = b.path_y = v.y;
  b.vx = (f32)(3 * cos(a)), b.vy = (f32)(3 * sin(a));
  b.sprite = space_sprite("beam_001");
  b.active = 1;
}

static void space_virus_step(space_virus_t& v, f64 c, f64 sn) {
  arcade_space_t& s = s_space;
  // The first draw is made before the type test, so mutants use up a number as well. With 10
  // records in use n is 0 to 10 and two values of eleven pass; with 20 it is 0 and passes every
  // time.
  if (v.age % 100 == 0 && !v.homing && !v.attached) {
    const i32 n = arcade_rand_range(0, 20 - s.virus_count);
    if ((n == 0 || n == 1) && v.type == 1) {
      const i32 k = arcade_rand_range(0, 7 * s.cell_count - 1);
      if (k >= 0 && k < SPACE_WALL_CAPACITY && !s.walls[k].targeted) {
        space_wall_t& w = s.walls[k];
        w.targeted = 1;
        v.homing = 1;
        const f64 a = atan2((f64)(w.y - v.y), (f64)(w.x - v.x));
        v.vx = (f32)(2 * cos(a)), v.vy = (f32)(2 * sin(a));
      }
    }
  }
  if (!v.alive) {
    v.x = v.y = -20000, v.attached = 0;
  } else {
    if (v.type == 1) {
      v.sprite = space_sprite("enemy_001"), v.frames = 1;
    } else {
      v.sprite = space_sprite("enemy_002"), v.frames = 2;
      space_fire_beam(v);
    }
    const i32 frame = space_frame(v.sprite, v.frames > 0 ? (v.age / 6) % v.frames : 0);
    space_draw_centered(frame, 1, v.x - 3, v.y + 2, v.angle, 1, 1, color_rgba(0, 0, 0, 150));
    space_draw_centered(frame, 1, v.x, v.y, v.angle, 1, 1, 0xFFFFFFFF);
    if (v.age % 15 == 0) v.angle += 45;
    if (v.world_x + v.vx < -480 || v.world_x + v.vx > 960) v.vx = -v.vx;
    if (v.world_y + v.vy < -270 || v.world_y + v.vy > 540) v.vy = -v.vy;
    if (!v.stuck) {
      v.world_x += v.vx, v.world_y += v.vy;
    } else {
      // A stuck virus takes the ship's own step in the world, and the scroll skips it, so it stays
      // put on the hull on screen.
      v.world_x = (f32)((f64)v.world_x + c * (f64)s.ship.speed + (f64)s.scroll_x);
      v.world_y = (f32)((f64)v.world_y + sn * (f64)s.ship.speed + (f64)s.scroll_y);
    }
    v.age += 1;
    if (v.age % 300 == 0 && !v.homing && !v.attached) {
      v.vx = (f32)(arcade_rand() % 81 - 40) * 0.01f;
      v.vy = (f32)(arcade_rand() % 81 - 40) * 0.01f;
    }
    if (fabsf(v.x - 240) < 10 && fabsf(v.y - 135) < 10 && !v.stuck && s.ship.visible && !v.attached &&
        s.state != SPACE_SHIP_LOST && !s.warp_active) {
      // An ordinary virus sticks even to an invulnerable ship and costs nothing yet; the drain
      // follows in space_upkeep. A mutant hits at once, then is held off by the invulnerability
      // ship_hit sets.
      if (v.type == 1) {
        space_play("grabVirus", 1);
        v.stuck = 1;
        s.ship.infected = 1;
        if (!s.grab_hint_shown) s.bottom_banner = 7, s.bottom_banner_ticks = 360, s.grab_hint_shown = 1;
      } else if (s.ship.invulnerable < 1) {
        ship_hit();
      }
    }
  }
  // A live virus was already aged above, so its age grows by two a step and a dead record's by
  // one.
  v.age += 1;
}

void space_update_viruses() {
  arcade_space_t& s = s_space;
  const f64 c = cos((f64)s.heading_radians), sn = sin((f64)s.heading_radians);
  for (i32 i = 0; i < s.virus_count; ++i) space_virus_step(s.viruses[i], c, sn);
}

// ---- background, scroll and banners -----------------------------------------------------

static void space_draw_background() {
  arcade_space_t& s = s_space;
  space_rect(1, 3, s.border_x - 400, s.border_y - 400, 2240, 1610, true, color_rgba(30, 0, 0, 255));
  const i32 tile = space_frame(space_sprite("tile_000"), s.level % 4);
  // 45 columns of 32 by 27 rows of 30 make 1215 tiles and cover 1440 x 810, the three by three
  // screens; the cursor must stand at the tile origin on entry.
  for (i32 n = 1; n <= 1215; ++n) {
    space_draw_corner(tile, 2, s.tile_cursor_x, s.tile_cursor_y, 0, 0xFFFFFFFF);
    if (n % 45 == 0) {
      s.tile_cursor_y += 30, s.tile_cursor_x = s.tile_origin_x;
    } else {
      s.tile_cursor_x += 32;
    }
  }
  space_rect(3, 3, s.border_x, s.border_y, 1440, 810, true, color_rgba(21, 16, 74, 255));
  space_rect(3, 3, s.border_x + 10, s.border_y + 10, 1420, 790, true, color_rgba(9, 6, 46, 255));
  space_rect(3, 3, s.border_x + 20, s.border_y + 20, 1400, 770, true, color_rgba(4, 2, 28, 255));
  // Each outline grows by 4 to 20 times i while its corner moves out by 2 to 10 times i, half as
  // much, which keeps it centred on the border; red falls from 255 to 75 as blue climbs to 180.
  for (i32 i = 0; i < 10; ++i) {
    const f32 fi = (f32)i;
    const f32 height = 810 + space_osc(4, 20, 3, fi) * fi;
    const f32 width = 1440 + space_osc(4, 20, 3, fi) * fi;
    const f32 top = s.border_y - space_osc(2, 10, 3, fi) * fi;
    const f32 left = s.border_x - space_osc(2, 10, 3, fi) * fi;
    space_rect(1, 1, left, top, width, height, false, color_rgba((u32)(255 - 20 * i), 0, (u32)(20 * i), 255));
  }
}

void space_scroll_playfield() {
  arcade_space_t& s = s_space;
  const f64 c = cos((f64)s.heading_radians), sn = sin((f64)s.heading_radians), v = (f64)s.ship.speed;
  const f64 sx = c * v + (f64)s.scroll_x, sy = sn * v + (f64)s.scroll_y;
  auto shift = [sx, sy](f32& x, f32& y) { x = (f32)((f64)x - sx), y = (f32)((f64)y - sy); };
  for (i32 i = 0; i < s.virus_count; ++i) {
    space_virus_t& r = s.viruses[i];
    if (r.stuck) continue;
    // A free virus's own motion reaches the screen only here, as its step moved just the world
    // position: at heading 0 and speed 3, one with vx 1 slides 2 pixels left.
    r.x = (f32)((f64)r.x - (c * v - (f64)r.vx + (f64)s.scroll_x));
    r.y = (f32)((f64)r.y - (sn * v - (f64)r.vy + (f64)s.scroll_y));
  }
  shift(s.border_x, s.border_y);
  shift(s.tile_origin_x, s.tile_origin_y);
  s.tile_cursor_x = s.tile_origin_x, s.tile_cursor_y = s.tile_origin_y;
  space_draw_background();
  const i32 walls = 7 * s.cell_count < SPACE_WALL_CAPACITY ? 7 * s.cell_count : SPACE_WALL_CAPACITY;
  for (i32 i = 0; i < walls; ++i) shift(s.walls[i].x, s.walls[i].y);
  for (space_shot_t& p : s.shots) shift(p.x, p.y);
  for (space_pill_t& p : s.pills) shift(p.x, p.y);
  for (space_beam_t& p : s.beams) shift(p.x, p.y);
  for (smoke_puff_t& p : s.puffs) shift(p.x, p.y);
  for (space_particle_t& p : s.particles) {
    if (p.active) shift(p.x, p.y);
  }
}

static void space_draw_banner(i32& index, i32& ticks, f32 y) {
  if (ticks <= 0) return;
  ticks -= 1;
  // An index outside the nine texts shows an empty line but still runs its time down.
  const char* text = index >= 0 && index < 9 ? space_banner_texts[index] : "";
  const f32 x = (f32)(240 - font_measure_text_by_index(SPACE_FONT, text) / 2);
  space_text(x, y, 0, 2, 1, color_rgba(0, 0, 0, 255), text);
  space_text(x, y - 2, 0, 2, 1, color_rgba(255, 255, 255, 255), text);
}

void space_draw_banners() {
  arcade_space_t& s = s_space;
  space_draw_banner(s.top_banner, s.top_banner_ticks, 100);
  space_draw_banner(s.bottom_banner, s.bottom_banner_ticks, 230);
}
