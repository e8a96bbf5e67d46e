// What the projectile pass's handlers share: the pass's camera and shake
// candidate, the view test, random numbers and the world sprite call.
#pragma once

#include "core/types.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

// The pass as the handlers see it.
struct bullets_pass_t {
  i32 cam;           // the camera the frame works with
  f32 shake;         // the largest shake this pass asked for
};

static inline u32 fx_rgba(u32 r, u32 g, u32 b, u32 a) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}
enum : u32 { FX_WHITE = 0xFFFFFFFFu };

// A record's counters step by one but stop at the ends of their range, so
// that a saved state's extreme values end the record instead of overflowing.
static inline i32 fx_count_up(i32 v) { return v < 0x7FFFFFFF ? v + 1 : v; }
static inline i32 fx_count_down(i32 v) { return v > -0x7FFFFFFF - 1 ? v - 1 : v; }

// Camera y > y > camera y - draw distance.
bool fx_in_view(i32 cam, f32 y);
// A game random number over 32767.
f32 fx_random_fraction();
// Frame `frame` of an animation starting at sprite `id`; -1 when the bank lacks it.
i32 fx_frame(ss_fx_sprite_t id, i32 frame);
// The scaled world sprite in ss_sprite_bank.
void fx_draw(i32 sprite, i32 lifecycle, i32 effect, f32 x, f32 y, f32 z, f32 w, f32 h, f32 rx, f32 ry, u32 colour,
             f32 r, u8 hflip, f32 depthmod);
// The round ground shadow under a shot or missile, `width` times as wide.
void fx_draw_shadow(f32 x, f32 y, f32 width);
// Whether the level's shadow colour is the purple (50, 40, 80).
bool fx_purple_shadow();

// The handlers of the smoke, dust and fire types (9 to 22, 27, 28) and of the missiles (23 to 25).
void bullet_update_smoke(bullets_pass_t* pass, i32 slot);
void bullet_update_missile(bullets_pass_t* pass, i32 slot);
