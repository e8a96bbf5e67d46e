// The driving game's road: the row spawners (road, edges, barriers, the car
// spawn attempt, background tiles and decorations), the tile pass that scrolls,
// draws and pushes, the course step that winds and widens the road, and the
// background and decoration loops.
#include <cmath>
#include <cstdlib>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"

namespace {

// The top byte is opacity, so SHADOW is black at 100 of 255.
enum : u32 { WHITE = 0xffffffff, SHADOW = 0x64000000 };

f32 absf(f32 v) { return v < 0.0f ? -v : v; }

// A missing base sprite (-1) draws nothing, whatever set is added to it.
i32 with_set(i32 sprite, i32 set) { return sprite < 0 ? -1 : sprite + set; }

// Replaces the whole slot, so nothing is left of the tile that used it before. The initialiser is
// positional and must follow the struct's field order. The road centre is stored as it stands now,
// cut to a whole pixel: the tile pass later pushes towards the centre this row was laid with, not
// the current one.
void lay_tile(i32 slot, i32 kind_sprite, i32 x, i32 set, u8 flip_x, u8 solid, u8 barrier, u8 surface, i32 depth) {
  s_drive_road_tiles[slot] =
      drive_road_tile_t{x, -20, kind_sprite, set, (i32)s_drive.road_centre_x, 0, 0, flip_x, solid, barrier, 0, surface, depth};
}

void car_spawn_attempt() {
  drive_state_t& s = s_drive;
  // Drawn before the conditions are tested, so the generator advances once per road row whether or
  // not a car can appear.
  i32 r = arcade_rand();
  if (!(r % 50 == 4 && s.cars_on_road < 4 && s.phase_ticks > 200)) return;
  // car_index is left one past the last slot tried, so the wrap to slot 0 has to come before the
  // array access.
  if (s.car_index > 9) s.car_index = 0;
  drive_car_t& c = s_drive_cars[s.car_index];
  if (!c.active) {
    c.boom_ticks = 0;
    if (s.car_meter < 10) {
      if (arcade_rand() % 2 == 1) {
        // This car comes from below, behind the player at y = 220, within 5 pixels of the player's
        // x and at speed 4 to 7. The other branch starts one above the view, near the road centre,
        // at speed 1 to 5.
        c.speed = arcade_rand() % 4 + 4;
        c.x = (i32)((f32)(arcade_rand() % 11 - 5) + s_drive_player.x);
        c.y = 300;
      } else {
        c.speed = arcade_rand() % 5 + 1;
        c.y = -25;
        c.x = (i32)((f32)(arcade_rand() % 11 - 5) + s.road_centre_x);
      }
      c.is_truck = 0;
      c.variant = arcade_rand() % 5;
      c.active = 1;
      c.exploding = 0;
      c.drift = arcade_rand() % 3 - 1;
    } else {
      // A meter of 10 or more brings a truck instead of a car and is emptied here. Variant 5 lies
      // just past the 0 to 4 that ordinary cars draw from.
      c.active = 1, c.speed = 1, c.y = 320, c.variant = 5, c.exploding = 0;
      s.car_meter = 0;
      c.x = (i32)((f32)(arcade_rand() % 11 - 5) + s_drive_player.x);
      c.is_truck = 1;
      c.drift = arcade_rand() % 3 - 1;
      s.horn_voice = drive_sound("truckHorn", 1.5f, 1.0f);
    }
  }
  s.car_index += 1;
  s.cars_on_road += 1;
}

}  // namespace

void arcade_drive_spawn_scenery() {
  drive_state_t& s = s_drive;
  // The set changes on the call that takes the counter past 300, so once in 301 rows. The road
  // spawner reads the same scenery_set, which keeps edges and background in step.
  s.scenery_set_rows += 1;
  if (s.scenery_set_rows > 300) {
    s.scenery_set_rows = 0;
    s.scenery_set = arcade_rand() % 3;
  }
  bool placed = false;
  for (i32 x = 0; x <= 450; x += 30) {
    // The index moves on before use and wraps, so each new tile overwrites the oldest one;
    // background tiles have no active flag.
    s.scenery_index += 1;
    if (s.scenery_index >= (i32)DRIVE_SCENERY) s.scenery_index = 0;
    drive_scenery_t& t = s_drive_scenery[s.scenery_index];
    t.x = x, t.y = -30, t.sprite = drive_sprite_find("tile_back001"), t.set = s.scenery_set;
    t.road_centre_x = (i32)s.road_centre_x, t.road_width = (i32)s.road_width;
    i32 r = arcade_rand();
    if (!(s.phase_ticks % 10 == 0 && s.phase_ticks > 200)) continue;
    // Counts each tile of an eligible row, whether or not a decoration is placed, so the index can
    // run past the array. The wrap just before the access keeps it in range.
    s.deco_index += 1;
    if (placed || r % 6 != 2) continue;
    placed = true;
    if (s.deco_index >= (i32)DRIVE_DECOS) s.deco_index = 0;
    drive_deco_t& d = s_drive_decos[s.deco_index];
    d.y = -50.0f;
    f32 xt = (f32)x, c = (f32)t.road_centre_x, w = (f32)t.road_width;
    // Keeps the decoration 80 pixels clear of the road, whose half-width is 5 pixels per unit.
    // With centre 240 and width 20 the limits are 60 and 420: a tile at x = 150 gives 60, one at x
    // = 300 gives 420. The left limit can fall below 0 when the road runs far left, which puts the
    // decoration outside the view.
    d.x = c > xt ? fminf(fmaxf(xt, 0.0f), c - 5.0f * w - 80.0f) : fminf(fmaxf(xt, c + 5.0f * w + 80.0f), 480.0f);
    d.active = 1;
    d.set = s.scenery_set;
    d.sprite = drive_sprite_find(arcade_rand() % 2 == 1 ? "tile_deco_b_001" : "tile_deco_a_001");
  }
}

void arcade_drive_spawn_road() {
  drive_state_t& s = s_drive;
  car_spawn_attempt();

  i32 n = (i32)ceilf(s.road_width);
  if (n <= 0) return;
  f32 c = s.road_centre_x;
  i32 ci = (i32)c;
  i32 road = drive_sprite_find("tile_road001");
  i32 edge = drive_sprite_find("tile_edge001");
  i32 barrier = drive_sprite_find("barrier");
  // Works outwards from the centre in 5-pixel steps, laying a left and a right tile per step. At
  // centre 240 and width 20 the last step, i = 19, lays the edges at 135 and 335.
  for (i32 i = 0; i < n; ++i) {
    // Tested once per step, though a step may also write slot + 1, so DRIVE_ROAD_RING_LAST must
    // stay below the array's last index.
    if (s.road_index > (i32)DRIVE_ROAD_RING_LAST) s.road_index = 0;
    i32 slot = s.road_index;
    // The barrier replaces the centre pair and takes a single slot. It is laid with set 0, so its
    // sprite does not change with the scenery.
    if (i == 0 && s.phase_ticks % 10 == 0 && s.road_width > 18.0f && s.stage >= 4) {
      lay_tile(slot, barrier, ci, 0, 1, 1, 1, 0, 2);
      s.road_index += 1;
    } else if (i == n - 1) {
      lay_tile(slot, edge, (i32)((f32)(-5 * i) + c - 10.0f), s.scenery_set, 0, 1, 0, 0, 2);
      lay_tile(slot + 1, edge, (i32)((f32)(5 * i) + c), s.scenery_set, 1, 1, 0, 0, 2);
      s.road_index += 2;
    } else {
      lay_tile(slot, road, (i32)((f32)(-5 * i) + c), s.scenery_set, 0, 0, 0, 1, 3);
      lay_tile(slot + 1, road, (i32)((f32)(5 * i) + c), s.scenery_set, 0, 0, 0, 1, 3);
      s.road_index += 2;
    }
  }
}

void arcade_drive_update_road_tiles() {
  drive_state_t& s = s_drive;
  drive_player_t& p = s_drive_player;
  for (drive_road_tile_t& t : s_drive_road_tiles) {
    t.y += s.speed;

    i32 sprite = t.surface ? t.sprite : with_set(t.sprite, t.set);
    f32 angle = (f32)(t.spin * 45);
    // Lower depths are drawn in front: edges and barriers at 2 cover the road at 3, which covers
    // the background at 4.
    draw_bank_sprite_centered(DRIVE_QUEUE, DRIVE_SPRITE_BANK, sprite, DRIVE_MATERIAL, (u16)t.depth, (f32)t.x, (f32)t.y,
                              angle, 1.0f, 1.0f, t.flip_x, 0, WHITE);
    if (!t.surface && t.barrier) {
      draw_bank_sprite_centered(DRIVE_QUEUE, DRIVE_SPRITE_BANK, sprite, DRIVE_MATERIAL, (u16)(t.depth + 1), (f32)t.x,
                                (f32)(t.y + 17), angle, 1.0f, 1.0f, t.flip_x, 1, SHADOW);
    }

    if (t.solid) {
      // Moves target_x rather than x, towards the centre stored in the tile. Several tiles touched
      // in one tick add up, 6 pixels each.
      if (absf((f32)t.x - p.x) < 15.0f && absf((f32)t.y - p.y) < 15.0f) {
        if ((f32)t.centre_x > p.x) {
          p.target_x += 6.0f;
        } else if ((f32)t.centre_x < p.x) {
          p.target_x -= 6.0f;
        }
        if (t.barrier) {
          t.flying = 1;
          p.y += 5.0f;
          s.speed = 1;
          // The tile moves by minus this amount each tick, away from the player: player at 246 and
          // tile at 240 give 6, so it flies left.
          t.fly_dx = (i32)(p.x - (f32)t.x);
          drive_sound("donk", 1.0f, 1.0f);
        }
      }
      for (drive_car_t& c : s_drive_cars) {
        // The car's active flag is not read here. Idle cars stay out of it only by their position,
        // which is why the reset parks them at y = -1000.
        if (!(std::abs(t.x - c.x) < 15 && std::abs(t.y - c.y) < 15)) continue;
        if (c.x < t.centre_x) c.x = t.x + 15;
        if (c.x > t.centre_x) c.x = t.x - 15;
        c.drift = -c.drift;
      }
    }

    if (t.flying) {
      // Cancels the scroll added at the top of the loop, leaving a net climb of 10 pixels a tick
      // while the speed is steady.
      t.y += -10 - s.speed;
      t.x -= t.fly_dx;
      t.spin += 45;
    }

    if (t.barrier) {
      for (const drive_crater_t& c : s_drive_craters) {
        // A blast leaves fly_dx at the 0 it was laid with, so the barrier goes straight up,
        // starting next tick.
        if (c.active && absf((f32)t.x - c.x) < 15.0f && absf((f32)t.y - c.y) < 15.0f) t.flying = 1;
      }
    }
  }
}

void arcade_drive_update_course() {
  drive_state_t& s = s_drive;
  // A new width, 8 to 25, is picked only while the centre is within 2 pixels of its target, so a
  // change does not begin in the middle of a bend.
  if (s.width_change_count > s.width_change_at && absf(s.road_centre_x - s.road_centre_target) < 2.0f) {
    s.width_change_count = 0;
    s.road_width_target = (f32)(arcade_rand() % 18 + 8);
    s.width_change_at = arcade_rand() % 441 + 60;
  }
  if (s.distance % 3 == 0) s.width_change_count += s.speed;
  if (s.phase_ticks > 200 && s.distance % 240 < 6) {
    i32 a = arcade_rand();
    i32 b = arcade_rand();
    if (a % 4 == 1) {
      f32 t = (f32)(b % 241 - 120) + s.road_centre_target;
      // The target shifts by up to 120 pixels either way and is held to 120 to 370: from 300, a
      // shift of +120 gives 420, held to 370.
      if (t <= 120.0f) t = 120.0f;
      if (t >= 370.0f) t = 370.0f;
      s.road_centre_target = t;
    }
  }
  // Paces the steps by speed: at speed 1 the road steps on every third call, at 3 or more on each
  // call. The count is cleared, not reduced by 3, so the centre moves at most one pixel a call.
  s.centre_step_count += s.speed;
  if (s.centre_step_count < 3) return;
  s.centre_step_count = 0;
  if (absf(s.road_centre_x - s.road_centre_target) < 1.0f) {
    s.road_width = s.road_width_target * 0.05f + s.road_width * 0.95f;
    s.road_centre_x = s.road_centre_target;
    return;
  }
  // Easing by a tenth would approach the target without reaching it, so within 1 the target takes
  // the current width and the easing ends.
  if (absf(s.road_width - s.road_width_target) < 1.0f) {
    s.road_width_target = s.road_width;
  } else {
    s.road_width = s.road_width * 0.9f + s.road_width_target * 0.1f;
  }
  s.road_centre_x += s.road_centre_target > s.road_centre_x ? 1.0f : -1.0f;
  if (s.road_centre_x <= 80.0f) s.road_centre_x = 80.0f;
  if (s.road_centre_x >= 440.0f) s.road_centre_x = 440.0f;
}

void drive_scenery_loops() {
  i32 speed = s_drive.speed;
  for (drive_scenery_t& t : s_drive_scenery) {
    t.y += speed;
    draw_bank_sprite_rq3(DRIVE_SPRITE_BANK, with_set(t.sprite, t.set), 4, (f32)t.x, (f32)t.y, 0.0f, 1.0f, 1.0f, t.flip_x, 0,
                         WHITE);
  }
  for (drive_deco_t& d : s_drive_decos) {
    if (!d.active) continue;
    d.y += (f32)speed;
    const sprite_t* sprite = sprite_lookup(DRIVE_SPRITE_BANK, with_set(d.sprite, d.set));
    // Without a sprite the decoration still scrolls and retires below, so its slot is freed all
    // the same.
    if (sprite) {
      f32 h = sprite_get_size(DRIVE_SPRITE_BANK, with_set(d.sprite, d.set)).y;
      draw_sprite(DRIVE_QUEUE, sprite, DRIVE_MATERIAL, 2, d.x, d.y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, WHITE);
      // The shadow is the same sprite, flipped vertically and squashed to half height, placed
      // lower by 1.45 times the sprite's height.
      draw_sprite(DRIVE_QUEUE, sprite, DRIVE_MATERIAL, 2, d.x, d.y + 1.45f * h, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0, 1,
                  SHADOW);
    }
    if (d.y > 280.0f) d.active = 0;
  }
}
