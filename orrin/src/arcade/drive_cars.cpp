// The driving game's other cars: the pass that moves, frees, draws and
// explodes them and knocks them off each other and off the player's car.
#include <cstdlib>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "math/math_routines.h"

namespace {

enum : u32 { WHITE = 0xffffffff, SHADOW = 0x64000000 };

f32 absf(f32 v) { return v < 0.0f ? -v : v; }

void knock() { drive_sound("sideKnock", 0.5f, 1.0f); }

}  // namespace

void drive_car_pass() {
  drive_state_t& s = s_drive;
  drive_player_t& p = s_drive_player;
  i32 base = drive_sprite_find("enemyCar_001");
  for (i32 i = 0; i < (i32)DRIVE_CARS; ++i) {
    drive_car_t& c = s_drive_cars[i];
    if (c.exploding) {
      // The two axes differ only in the last argument, so the picture's width and height do not
      // swell together.
      f32 sx = math_oscillate_now(1.0f, 1.25f, 0.25f, 0.0f);
      f32 sy = math_oscillate_now(1.0f, 1.25f, 0.25f, 0.5f);
      drive_sprite(drive_sprite_find("boom"), 0, (f32)c.x, (f32)c.y, 0.0f, sx, sy, WHITE);
      c.y += s.speed;
      c.boom_ticks += 1;
      if (c.boom_ticks > 60) {
        s.cars_on_road -= 1;
        c.active = 0;
        c.exploding = 0;
      }
      continue;
    }
    if (!c.active) continue;
    // A car may start above the view. It has to be seen between 21 and 249 before passing -50 can
    // free it, while the lower limit of 325 applies from the start.
    if (c.y >= 21 && c.y <= 249) c.entered = 1;
    if (c.is_truck) {
      // The truck climbs 2 px a tick whatever the road does. Other cars move relative to it: car
      // speed 3 on road speed 5 slides 2 px down.
      c.y -= 2;
    } else {
      c.y = c.y - c.speed + s.speed;
    }
    c.x += c.drift;
    if ((c.entered && c.y < -50) || c.y > 325) {
      s.cars_on_road -= 1;
      c.active = 0;
    }
    // A missing first picture draws nothing, whatever the variant.
    i32 sprite = base < 0 ? -1 : base + c.variant;
    drive_sprite(sprite, 2, (f32)(c.x - 3), (f32)(c.y + 2), 0.0f, 1.0f, 1.0f, SHADOW);
    drive_sprite(sprite, 2, (f32)c.x, (f32)c.y, 0.0f, 1.0f, 1.0f, WHITE);
    // A car freed just above is drawn one last time but takes no part in collisions.
    if (!c.active) continue;

    // The first overlapping car is the only one handled for this car in a tick. Both are pushed 6
    // px, so cars 10 px apart end 22 apart, outside the 20 px test, and both drifts turn round.
    for (i32 j = 0; j < (i32)DRIVE_CARS; ++j) {
      drive_car_t& o = s_drive_cars[j];
      if (j == i || !o.active || !((f32)std::abs(c.x - o.x) < 20.0f && (f32)std::abs(c.y - o.y) < 20.0f)) continue;
      knock();
      if (c.x > o.x) {
        c.x += 6, o.x -= 6;
      } else if (c.x < o.x) {
        c.x -= 6, o.x += 6;
      }
      if (c.y > o.y && !c.is_truck) {
        c.speed -= 1;
      } else if (c.y < o.y) {
        c.speed += 1;
      }
      c.drift = -c.drift;
      o.drift = -o.drift;
      break;
    }

    // Only p.x is pushed here, not target_x, so drive_end_of_tick eases the player back to the
    // steered line.
    if (absf((f32)c.x - p.x) < 20.0f && absf((f32)c.y - p.y) < 20.0f && s.phase == DRIVE_PHASE_DRIVING) {
      knock();
      if ((f32)c.x > p.x) {
        p.x -= 6.0f, c.x += 6;
      } else if (p.x > (f32)c.x) {
        p.x += 6.0f, c.x -= 6;
      }
      if ((f32)c.y > p.y) {
        c.speed -= 1;
      } else if (p.y > (f32)c.y) {
        c.speed += 1;
      }
      c.drift = -c.drift;
      // Integer halving takes 7 to 3 and then to 1, and the test keeps a knock from stopping the
      // road altogether.
      if (s.speed > 1) s.speed /= 2;
      // The pass ends at the first hit, so the player is knocked and slowed at most once per tick;
      // cars in later slots wait for the next one.
      return;
    }
  }
}
