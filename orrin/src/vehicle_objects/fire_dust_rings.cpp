// Rings of fire (262) and dust (263): 32 effect particles thrown outwards
// from a point at the angles 0, 0.2 .. 6.2. The ring of fire also shakes the
// screen for about 20 frames while the camera is near it. Neither draws
// anything itself.
//
// Spawner values: vx the outward speed, vy the particles' drag factor, vz
// their scale (24, 0.99 and 4 when all three are 0); health the ring of
// fire's plane (0 flat on the ground, 1 upright across the track, 2 flat at
// the centre's height).
#include <math.h>

#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 { RING_OF_FIRE_LAST_STATE = 20 };

void ring_defaults(mobj_t& m) {
  m.r = 0;
  if (m.vx + m.vy + m.vz == 0) {
    m.vx = 24;
    m.vy = 0.99f;
    m.vz = 4;
  }
}

// Each particle's angle in degrees and its drag factor, in that order.
struct particle_t {
  i32 angle;
  f32 drag;
};
particle_t ring_particle(const mobj_t& m) {
  particle_t p;
  p.angle = game_rand() % 360;
  p.drag = m.vy - 0.01f * game_randf();
  return p;
}

void fire_burst(const mobj_t& m) {
  if (m.health < 0 || m.health > 2) return;
  for (f32 a = 0; a < 6.28f; a += 0.2f) {
    const particle_t p = ring_particle(m);
    const f32 scale = m.vz - 0.5f * game_randf();
    const f32 c = cosf(a), s = sinf(a);
    if (m.health == 1) {
      const f32 across = m.vx * c * (0.5f + 0.5f * game_randf());
      const f32 up = m.vx * s * (0.5f + 0.5f * game_randf());
      bullet_fire(BULLET_EXPLOSION_DRAG, p.drag, m.x, m.y, m.z, across, 0, up, scale, p.angle);
    } else {
      bullet_fire(BULLET_EXPLOSION_DRAG, p.drag, m.x, m.y, m.health == 0 ? 0 : m.z, m.vx * c, m.vx * s, 0, scale,
                  p.angle);
    }
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_ring_of_fire) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    ring_defaults(m);
  }
  if (m.state == 2) fire_burst(m);
  const f32 d = fabsf(s_mcam[mcam_active_index()].y - 180 - m.y);
  if (d < 1800) ss_shake = 40 * ss_ease_out(0, 1, 1 - d / 1800);
  m.state += 1;
  if (m.state > RING_OF_FIRE_LAST_STATE) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_ring_of_dust) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  ring_defaults(m);
  const f32 spread = m.vz < 0.5f ? m.vz / 2 : 0.5f;
  for (f32 a = 0; a < 6.28f; a += 0.2f) {
    const particle_t p = ring_particle(m);
    const f32 scale = m.vz - spread * game_randf();
    const i32 b = bullet_fire(BULLET_DUST_DRAG, p.drag, m.x, m.y, m.z, 1.5f * m.vx * cosf(a), m.vx * sinf(a), 0,
                              scale, p.angle);
    // Out of step with each other.
    if (b >= 0) s_bullets[b].age = 1 + game_rand() % 8;
  }
  mobj_clear(slot);
  return true;
}
