// The coaster's three carts (prop behaviour 5). Cart 0 drives the train: its
// speed rises downhill and falls uphill, carts 1 and 2 ride fixed distances
// ahead of it; it also sets the ride's loop volumes, supplies track and, until
// the tunnel, moves and tilts the camera.
#include <math.h>
#include <string.h>

#include "anim/anim.h"
#include "actors/entity.h"
#include "coaster/coaster.h"
#include "fx/fx_particles.h"
#include "level/camera.h"
#include "props/props.h"
#include "sound/music.h"
#include "state/game_state.h"

namespace {

const f32 DEG = 0.017453292f;
// The lead's first update cuts the spawn speed of 15 to the maximum of 10, since coaster_pace
// clamps its result.
const f32 SPEED_MIN = 2.0f, SPEED_MAX = 10.0f, SPEED_SPAWN = 15.0f;
const f32 DISTANCE_PER_SPEED = 1.35f;
const f32 CART_SPACING = 125.0f;
const f32 SUPPLY_LOOK_AHEAD = 480.0f;
// The 105 units are spread over the 8 steps between speeds 2 and 10, so the camera looks 170 units
// ahead at speed 2 and 275 at speed 10.
const f32 CAMERA_LOOK_AHEAD = 170.0f, CAMERA_LOOK_PER_SPEED = 105.0f * 0.125f, CAMERA_INSIDE = 100.0f;
const f32 WHEEL_OFFSET = 30.0f;
const u32 SPECIAL_KIND_CART = 2;

// Corrects by one turn only, so t must lie from -360 up to, but not including, 720. The second
// test also catches a tiny negative t that rounds to exactly 360.
f32 bring_into_circle(f32 t) {
  if (t < 0.0f) t += 360.0f;
  if (t >= 360.0f) t -= 360.0f;
  return t;
}

void wheel_sparks(const prop_t* p, vec3 old_pos, f32 angle) {
  const vec3 at = p->actor.pos;
  // The cart has already moved, so this is its step reversed and the sparks trail behind it.
  const vec3 vel = {old_pos.x - at.x, old_pos.y - at.y, old_pos.z - at.z};
  for (f32 a : {angle, angle + 180.0f}) {
    const vec3 wheel = {at.x + WHEEL_OFFSET * cosf(a * DEG), at.y, at.z + WHEEL_OFFSET * sinf(a * DEG)};
    fx_particles_emit(PROP_RENDER_QUEUE_WORLD, &wheel, &vel, 2, 2.0f, 30, 0);
  }
}

}  // namespace

// Returns a copy: changes reach the prop only through coaster_cart_data_set.
coaster_cart_data_t coaster_cart_data(const prop_t* p) {
  coaster_cart_data_t d;
  memcpy(&d, p->behavior_data.bytes, sizeof d);
  return d;
}

void coaster_cart_data_set(prop_t* p, const coaster_cart_data_t* d) {
  memcpy(p->behavior_data.bytes, d, sizeof *d);
}

prop_t* coaster_cart(u32 index) {
  return index < COASTER_CARTS ? s_prop_pool.lookup(s_coaster.cart_handles[index]) : nullptr;
}

f32 coaster_pace(f32 speed, f32 angle) {
  f32 s = sinf(angle * DEG);
  // Climbs gentler than 30 degrees cost half. At 340 degrees the sine of -0.342 takes off about
  // 0.017 a tick instead of 0.034, while a 30 degree descent adds 0.075.
  if (s > -0.5f && s < 0.0f) {
    s *= 0.5f;
  } else if (s > 0.0f) {
    s *= 1.5f;
  }
  s *= 0.1f;
  speed = fmaxf(speed + s, SPEED_MIN);
  return speed >= SPEED_MAX ? SPEED_MAX : speed;
}

f32 coaster_ease_angle(f32 c, f32 t) {
  // The shorter way round in whole degrees, from -179 to 180. From 350 to 10 it is 20, giving 355;
  // from 10 to 350 it is -20, giving 5. Once the whole degrees match, the exact target is
  // returned, so the easing ends. The result may pass 360.
  const i32 d = 180 - (((prop_whole(c) - prop_whole(t)) % 360 + 540) % 360);
  return (d >= 1 || d <= -1) ? c + 0.25f * (f32)d : t;
}

bool coaster_upside_down(f32 angle) {
  while (angle < 0.0f) angle += 360.0f;
  while (angle >= 360.0f) angle -= 360.0f;
  return angle > 90.0f && angle < 270.0f;
}

// NaN fails both comparisons and is refused too.
bool coaster_cart_angle_ok(f32 angle) { return angle >= -720.0f && angle <= 720.0f; }

void coaster_carts_spawn(f32 distance) {
  const prop_t* track = s_prop_pool.lookup(s_coaster.track_prop);
  const vec3 at = track ? track->actor.pos : vec3{0.0f, 0.0f, 0.0f};
  static const char* const anims[COASTER_CARTS] = {nullptr, "prop_carts_1", "prop_carts_2"};
  for (u32 i = 0; i < COASTER_CARTS; ++i) {
    // Cleared first, so a failed spawn leaves no old handle behind.
    s_coaster.cart_handles[i] = 0;
    const entity_handle_t h = prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, "coaster_cart", at, 0);
    prop_t* p = h ? s_prop_pool.lookup((u32)(h >> 32)) : nullptr;
    if (!p) continue;
    // All carts start at one distance; the lead's first update moves the others 125 and 250 ahead.
    const coaster_cart_data_t d = {distance, SPEED_SPAWN, i, 0};
    coaster_cart_data_set(p, &d);
    p->actor.angle = 0.0f;
    p->special_kind = SPECIAL_KIND_CART;
    s_coaster.cart_handles[i] = p->handle_word;
    if (anims[i]) {
      p->actor.anim = (u32)anim_find(anims[i]);
      p->actor.sprite = anim_get_sprite((i32)p->actor.anim, p->actor.tick);
    }
  }
}

void coaster_cart_update(prop_t* p) {
  coaster_cart_data_t d = coaster_cart_data(p);
  const bool lead = d.cart_index == 0;
  if (lead) {
    // Uses the angle eased on the previous tick, as this tick's is worked out further down.
    d.speed = coaster_pace(d.speed, p->actor.angle);
    d.distance += d.speed * DISTANCE_PER_SPEED;
    for (u32 i = 1; i < COASTER_CARTS; ++i) {
      prop_t* other = coaster_cart(i);
      if (!other) continue;
      coaster_cart_data_t od = coaster_cart_data(other);
      od.distance = d.distance + CART_SPACING * (f32)i;
      coaster_cart_data_set(other, &od);
    }
    // Runs from 0.3 at speed 2 to 1.0 at speed 10.
    if (s_coaster.ride_voice) voice_set_volume(s_coaster.ride_voice, (d.speed - 2.0f) * 0.7f * 0.125f + 0.3f);
  }

  const prop_t* track = s_prop_pool.lookup(s_coaster.track_prop);
  const f32 track_z = track ? track->actor.pos.z : 0.0f;
  const coaster_point_t at = coaster_track_point_at(d.distance);
  const vec3 old_pos = p->actor.pos;
  p->actor.pos.x = at.x;
  p->actor.pos.y = track_z - at.y;
  p->actor.pos.z = track_z + (f32)d.cart_index;

  const f32 t = bring_into_circle(at.angle);
  const f32 c = p->actor.angle;
  const f32 angle = coaster_ease_angle(c, t);
  p->actor.angle = angle;
  const bool now = coaster_upside_down(angle);
  if (now && !coaster_upside_down(c)) {
    d.upside_down = 1;
  } else if (d.upside_down && !now) {
    d.upside_down = 0;
  }
  if (angle != c) {
    if (lead) {
      s_coaster.squeak_volume = (d.speed - 2.0f) * 0.5f * 0.125f + 0.2f;
      if (s_coaster.squeak_voice) voice_set_volume(s_coaster.squeak_voice, s_coaster.squeak_volume);
    }
    wheel_sparks(p, old_pos, angle);
  } else if (s_coaster.squeak_volume > 0.0f && s_coaster.squeak_voice) {
    voice_set_volume(s_coaster.squeak_voice, 0.0f);
  }
  // Must follow the last change to d, or the new distance, speed and upside-down flag are lost.
  coaster_cart_data_set(p, &d);

  if (lead) {
    // Tested once a tick, so at most one supply call is made per tick.
    if (coaster_track_point_at((f32)prop_whole(d.distance + SUPPLY_LOOK_AHEAD)).slot == COASTER_SLOT_NONE) {
      coaster_track_supply();
    }
    if (s_coaster.camera_follows) {
      const coaster_point_t q =
          coaster_track_point_at(d.distance + (d.speed - 2.0f) * CAMERA_LOOK_PER_SPEED + CAMERA_LOOK_AHEAD);
      // A quarter turn from the track's direction: at track angle 0 the camera sits 100 below q.y
      // in value, at the same x.
      s_coaster.rear_angle = q.angle - 90.0f;
      s_camera.pos.x = q.x + CAMERA_INSIDE * cosf(s_coaster.rear_angle * DEG);
      s_camera.pos.y = q.y + CAMERA_INSIDE * sinf(s_coaster.rear_angle * DEG);
      const prop_t* second = coaster_cart(1);
      // Turned against the second cart's tilt, in radians; without that cart the view stays level.
      s_camera.rotation = -(second ? second->actor.angle : 0.0f) * DEG;
    }
  }
  prop_draw(p);
}
