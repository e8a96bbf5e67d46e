// The super tornadoes.
#include <math.h>

#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level.h"
#include "state/game_state.h"

// Draws at depth 30000 - y, so a tornado lower on the screen has the smaller depth and covers
// those above it.
sparse_array<fx_tornado_t> s_tornado_pool;

void fx_tornado_spawn(const fx_tornado_t* t) {
  fx_tornado_t* slot = s_tornado_pool.lookup(s_tornado_pool.try_alloc());
  if (!slot) return;
  // Copying the whole record also overwrites the handle the pool gave this slot, so it is kept
  // aside and put back afterwards.
  const u32 handle = slot->handle_word;
  *slot = *t;
  slot->handle_word = handle;
}

void fx_tornados_update() {
  fx_pool_update(&s_tornado_pool, [](fx_tornado_t* t) {
    if (t->anim == 0) {
      t->anim = anim_find("super_yellow_tornado");
      actor_anim_origin(t->anim, &t->pivot_x, &t->pivot_y);
      t->anim_length = t->anim < 0 ? 0 : (i32)anim_get_length(t->anim);
    }
    // A length above zero also guards the modulo that wraps the frame.
    if (t->anim_length > 0) {
      const sprite_t* sprite = anim_get_sprite(t->anim, t->frame);
      t->frame = (i32)(((i64)t->frame + 1) % t->anim_length);
      f32 top, bottom;
      ground_height_at(s_camera.pos.x, &top, &bottom);
      const f32 a = t->angle * 0.017453292f;
      const f32 x = s_camera.pos.x + cosf(a) * 150.0f;
      // With top 100, bottom 200 and angle 90, y is 150 + 75 = 225 and the depth 29775.
      const f32 y = top + (bottom - top) / 2.0f + sinf(a) * 75.0f;
      const i32 depth = fx_trunc(30000.0f - y);
      draw_sprite(2, sprite, 1, (u16)depth, x, y, (f32)t->pivot_x, (f32)t->pivot_y, 0.0f, 1.0f, 1.0f, 0, 0,
                  0xFFFFFFFF);
      t->angle += t->angle_speed;
      // The countdown can outlast the slash animation, which leaves a pause before the next slash.
      // A zeroed record picks its slash on the first update and shows it from the second.
      if (t->slash_countdown > 0) {
        if (t->slash_frame < t->slash_length) {
          i32 ox, oy;
          actor_anim_origin(t->slash_anim, &ox, &oy);
          draw_sprite(2, anim_get_sprite(t->slash_anim, t->slash_frame), 1, (u16)(depth - 1), x, y, (f32)ox,
                      (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
          ++t->slash_frame;
        }
        --t->slash_countdown;
      } else {
        t->slash_anim = anim_find(game_rand() % 2 ? "super_yellow_slash_1" : "super_yellow_slash_2");
        t->slash_length = t->slash_anim < 0 ? 0 : (i32)anim_get_length(t->slash_anim);
        t->slash_frame = 0;
        t->slash_countdown = fx_trunc(game_randf() * 30.0f + 30.0f);
      }
    }
    // A duration of -1 fails the first test and never ends here; duration 0 with age 0 ends on the
    // first update.
    return t->duration >= 0 && t->age >= t->duration;
  });
}
