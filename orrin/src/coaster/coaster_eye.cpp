// The eye fight's pieces: the eye's health and the flying eyeballs that the
// eye launches at the carts, with what a bullet does to them.
#include <math.h>

#include "anim/anim.h"
#include "coaster/coaster.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 QUEUE_EYE = 4;
const i32 PAY_EYEBALL = 10, PAY_WAVE_CLEARED = 250;

}  // namespace

f32 coaster_eye_health(i32 difficulty, u32 players) {
  f32 factor = 1.0f;
  if (difficulty == 0) factor = 0.7f;
  if (difficulty == 2 || difficulty == 3) factor = 1.5f;
  return factor * 60.0f * (f32)players;
}

void coaster_eyeballs_reset() {
  // A restore runs the set-up again: the storage held is emptied, not made twice.
  if (s_coaster.eyeballs.items) {
    s_coaster.eyeballs.clear();
  } else {
    s_coaster.eyeballs.create(COASTER_EYEBALL_CAPACITY);
  }
}

void coaster_eyeballs_free() {
  if (s_coaster.eyeballs.items) s_coaster.eyeballs.destroy();
}

void coaster_eye_attack_launch(f32 target_x, f32 target_y, f32 flight) {
  sound_play_by_name("sfx_boss_blinkor_launch_eye", nullptr);
  // A launch with no room is skipped; the wave still counts it, so it ends.
  const u32 handle = s_coaster.eyeballs.items ? s_coaster.eyeballs.try_alloc() : 0;
  if (!handle) return;
  coaster_eye_attack_t* e = s_coaster.eyeballs.lookup(handle);
  actor_t& a = e->actor;
  a.handle = handle;
  a.alive = 1;
  a.anim = (u32)anim_find("coaster_eye_attack");
  a.anim_length = (u32)anim_get_length((i32)a.anim);
  a.tick = 0;
  a.sprite = anim_get_sprite((i32)a.anim, 0);
  a.queue = QUEUE_EYE;
  a.material = 1;
  a.scale = 1.0f;
  a.colour = 0xFFFFFFFF;
  const actor_t& eye = s_coaster.eye.actor;
  a.pos = vec3{eye.pos.x, eye.pos.y, 0.0f};
  e->start[0] = eye.pos.x, e->start[1] = eye.pos.y;
  e->flight = flight;
  e->target[0] = target_x, e->target[1] = target_y;
  e->hittable = 1;
  e->age = 0;
}

void coaster_eyeballs_hit(f32 x, f32 y, i32 slot, u32 colour) {
  if (!s_coaster.eyeballs.items) return;
  s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
    const actor_t& a = e->actor;
    const f32 width = a.sprite ? (f32)a.sprite->source_width : 0.0f;
    const f32 dx = x - a.pos.x, dy = y - a.pos.y;
    if (!(sqrtf(dx * dx + dy * dy) < width * 0.75f * a.scale)) return;
    // Already shot or not, every hit counts: two bullets in one tick count twice.
    ++s_coaster.wave_hits;
    sound_play_by_name("sfx_boss_blinkor_squish", nullptr);
    e->hittable = 0;
    const bool cleared = s_coaster.wave_hits == s_coaster.wave_size;
    coaster_award(x, y, slot, colour, cleared ? PAY_WAVE_CLEARED : PAY_EYEBALL, cleared ? 1 : 0);
  });
}
