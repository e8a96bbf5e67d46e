// The eye fight's pieces: the eye's health and the flying eyeballs that the
// eye launches at the carts, with what a bullet does to them.
#include <math.h>

#include "actors/actor.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 QUEUE_EYE = 4, QUEUE_LATE = 3, MATERIAL_SOLID = 12, TRAIL_TICKS = 30;
const i32 DEPTH_EYEBALL = 30000;
const f32 TOP_Y = 40.0f, DAMAGE = 5.0f, RAD_TO_DEG = 57.29578f, QUARTER_TURN = 1.5707964f;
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

void coaster_eye_attacks_update() {
  sparse_array<coaster_eye_attack_t>& pool = s_coaster.eyeballs;
  if (!pool.items) return;
  u32 gone[COASTER_EYEBALL_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_eye_attack_t* e) {
    actor_t& a = e->actor;
    const f32 age = (f32)e->age, f = e->flight, half = 0.5f * f;
    const f32 mid_x = e->target[0] + (240.0f - e->target[0]) * 0.5f;
    a.angle = s_camera.rotation * RAD_TO_DEG;
    a.sprite = anim_get_sprite((i32)a.anim, a.tick);
    // A flight below one tick arrives at once.
    a.scale = f >= 1.0f ? age / f + 0.5f : 1.5f;
    if (a.sprite) {
      i32 ox = 0, oy = 0;
      actor_anim_origin((i32)a.anim, &ox, &oy);
      const f32 x = (f32)prop_whole(a.pos.x), y = (f32)prop_whole(a.pos.y);
      draw_sprite(a.queue, a.sprite, (u16)a.material, (u16)(DEPTH_EYEBALL - (i32)e->age), x, y, (f32)ox, (f32)oy,
                  a.angle, a.scale, a.scale, 0, 0, a.colour);
      fx_afterimage_desc_t trail = {};
      trail.start_colour = 0xFF0000FF;  // opaque red
      trail.end_colour = 0xFF000000;    // opaque black
      trail.pos = vec3{a.pos.x, a.pos.y, 0.0f};
      trail.origin_x = ox, trail.origin_y = oy;
      trail.sprite = a.sprite;
      trail.scale = 0.9f * a.scale;
      trail.angle = a.angle;
      trail.life = (i32)TRAIL_TICKS;
      trail.hero_colour = -1;
      fx_afterimage_spawn(a.queue, MATERIAL_SOLID, (u32)(DEPTH_EYEBALL + 1 - (i32)e->age), &trail);
    }
    if (age < half) {
      const f32 s = sinf(age / half * QUARTER_TURN);
      a.queue = QUEUE_EYE;
      a.pos.y = (1.0f - s) * e->start[1] + s * TOP_Y;
      a.pos.x = s * mid_x + (1.0f - s) * e->start[0];
    } else {
      const f32 p = f - half > 0.0f ? (age - half) / (f - half) : 1.0f, b = 1.0f - cosf(p * QUARTER_TURN);
      a.queue = QUEUE_LATE;
      a.pos.y = b * e->target[1] + (1.0f - b) * TOP_Y;
      a.pos.x = (1.0f - b) * mid_x + b * e->target[0];
      // Half way it plays its attack once and holds the last frame.
      if (a.anim_length >= 1 && a.tick + 1 < a.anim_length) ++a.tick;
    }
    if (e->hittable == 0 || age > f) {
      sound_play_by_name("sfx_explosion_sharp_short", nullptr);
      if (!(age > f)) {
        coaster_explosion_at("fx_explosion_2", a.pos.x, a.pos.y);
      } else {
        coaster_riders_damage(DAMAGE);
        s_camera.shake = {10.0f, 10.0f};
        rumble_impact(vec2{10.0f, 10.0f});
        coaster_explosion_at("fx_explosion_1", a.pos.x, a.pos.y);
        sound_play_by_name("sfx_explosion_sharp_long", nullptr);
      }
      gone[n++] = e->handle_word;
    }
    ++e->age;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_eye_attack_t* e = pool.lookup(gone[i])) pool.free(e);
  }
}
