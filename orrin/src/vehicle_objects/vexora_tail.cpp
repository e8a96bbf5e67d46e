// The vexora's tail (98): 101 beads strung along a curve that hangs from the
// boss's published position toward vehicle 0, the combined robot of that
// duel. The curve is shaped in a flat plane from a root toward the screen's
// far corner, at most 170 long; what the root cannot reach is slack that bows
// the curve out sideways. The plane is then laid into the world: its x along
// the track, its y as height and its third coordinate across, the tip swung
// toward the robot the more the tail is stretched. The flat shape is traced
// on the screen as a row of black dots. A single bead (99) stands where it was
// placed. Neither ends by itself.
//
// Fields: the tail keeps its root in the plane in vx, vy and its target there
// in tx, ty; x, y, z is its anchor in the world, set every frame.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  EFFECT_PLAIN = 1,
  EFFECT_FOG = 13,
};

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
const u32 k_white = rgba(255, 255, 255, 255);
const u32 k_black = rgba(0, 0, 0, 255);
const u32 k_yellow = rgba(255, 255, 55, 255);
const u32 k_red = rgba(255, 55, 55, 255);

const f32 TAIL_LENGTH = 170;
// The target of the curve: the far corner of the mode's virtual screen,
// which is 480 x 270 on every window, so the tail's shape never depends on
// the machine it runs on.
const f32 VIEW_W = 480, VIEW_H = 270;

// An offset from the root, truncated to a whole number as the shape keeps it.
f32 whole(f32 v) { return (f32)fx_trunc(v); }

void draw_bead(f32 x, f32 y, f32 z, f32 g, u32 colour) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, y, z, 50 * g, 50 * g, 100 * g, 100 * g,
                        colour, EFFECT_FOG, 0, 0, 0);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_boss_vexora_tail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vx = m.vy = 100;
    m.tx = 300;
    m.ty = 120;
  }
  m.tx = VIEW_W;
  m.ty = VIEW_H;

  // The shape in the plane.
  const f32 dx = m.tx - m.vx, dy = m.ty - m.vy;
  const f32 d = fminf(sqrtf(dx * dx + dy * dy), TAIL_LENGTH);
  const f32 s = TAIL_LENGTH - d;
  const f32 a = atan2f(dy, dx);
  const f32 b = a - 1.57f - s / 250;
  const ss_point3_t p0 = {m.vx, m.vy, 0};
  const ss_point3_t p1 = {m.vx + whole(0.25f * d * cosf(a) + s * cosf(b)),
                          m.vy + whole(0.25f * d * sinf(a) + s * sinf(b)), whole(s / 4)};
  const ss_point3_t p2 = {m.vx + whole(d * cosf(a)), m.vy + whole(d * sinf(a)), 0};

  s_mcam[0].offset_x = 0;  // the main camera holds still across while the tail lives
  m.x = boss_recoil_x;
  m.y = boss_recoil_y - 130;  // 10 in front of the boss
  m.z = ss_shot_vz - 640;     // 640 above it

  const bool leftward = cosf(a) < 0;
  const f32 stretch = d / TAIL_LENGTH;
  i32 n = 0;
  for (f32 t = 0; t < 1; t += 0.01f, ++n) {
    ss_point3_t q;
    ss_bezier2(&q, &p0, &p1, &p2, t);
    draw_line(SCREEN_QUEUE, EFFECT_PLAIN, 0, q.x, q.y, q.x + 1, q.y + 1, 1, k_black);
    f32 wy = m.y + 5 * (q.x - m.vx);
    const f32 wz = m.z + 5 * (q.y - m.vy);
    const f32 root_x = m.x + 5 * q.z;
    const f32 wx = ss_lerp(root_x, ss_lerp(root_x, s_trovak[0].x, stretch), t);
    if (leftward && wy > m.y) wy = m.y;
    draw_bead(wx, wy, wz, 0.5f + (1 - t) / 2, (n / 3) % 2 == 0 ? k_yellow : k_red);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_vexora_segment) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  draw_bead(m.x, m.y, m.z, 1, k_white);
  return true;
}
