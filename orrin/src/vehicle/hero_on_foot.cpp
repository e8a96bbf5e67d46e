// The hero on foot (player type 0): the running hero drawn leaning against
// the camera's sideways glide, turning when steered (mirrored to the right),
// in a jump pose while in the air, over a small shadow on the ground.
#include <math.h>

#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/frame_phases.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  RUN_FRAMES = 15,  // the straight run; the turning run follows at the next 15
};

const f64 JUMP_TOP = 7;    // the frame at the top of the jump; the rise runs from 0 to it
const f64 JUMP_LAST = 17;  // the last falling frame of the set
const u32 OPAQUE_WHITE = 0xFFFFFFFFu;
const f64 TAKE_OFF = -14;  // the jump's starting speed

// The jump frame's place after the first one: the rise runs from 0 (at the
// take-off speed) toward the top frame, the fall grows with its speed; held
// to the frames the set holds, so a rise faster than the take-off or a steep
// fall keeps to the first or the last frame.
i32 jump_offset(f64 frame) {
  if (!(frame > 0)) return 0;
  return (i32)(frame < JUMP_LAST ? frame : JUMP_LAST);
}

}  // namespace

void hero_on_foot_draw(i32 i, i32 steer) {
  const trovak_t& t = s_trovak[i];
  const u32 tick = s_game.frame;
  i32 sprite = ss_bank_sprite("running_man/running_man00", steer != 0 ? RUN_FRAMES : 0);
  const u32 n = steer != 0 ? tick + 1 : tick;
  if (sprite >= 0) sprite += (i32)((f32)n / 3) % RUN_FRAMES;

  const f64 mj = t.mj;
  if (mj < 0) {
    sprite = ss_bank_sprite("running_man/running_man45", jump_offset(trunc(7 * (1 - fabs(mj / TAKE_OFF)))));
  } else if (mj >= 0 && t.z != 0) {
    sprite = ss_bank_sprite("running_man/running_man45", jump_offset(JUMP_TOP + trunc(fabs(mj / TAKE_OFF * 10))));
  }

  const u8 mirrored = steer > 0;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, -2 * ss_cam_x_smooth, t.x, t.y, t.z - 7, 74, 143, 153, 153,
                        OPAQUE_WHITE, SS_EFFECT_FOG, mirrored, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("circle", 0), 1, 0, t.x, t.y - 1, -5, 22, 4, 45, 8,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}
