// How props move by themselves: ordinary props fall under their weight and
// slide to a stop when they land; constant-motion props fly, roll or float
// at their set velocity and bounce on the ground; both may hover, tremble
// and spin. A prop an enemy carries, and every prop while a super move or
// the zestra power holds the world, stands still.
#include <math.h>

#include "fx/fx.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : i32 {
  FX_MOTION_LANDING_LARGE = 4,
  DIRT_DEPTH_BASE = 59600,
};

const f32 HARD_LANDING_SPEED = -10.0f;  // a landing faster than this raises dust
const f32 BOULDER_IMPACT_SPEED = 2.0f;  // a boulder bouncing faster than this booms

// The hit a prop gives itself when it lands and must break.
void landing_hit(prop_t* p) {
  attack_info_t hit = {};
  hit.knockback = vec3{p->actor.vel.x * 0.5f, 2.0f, p->actor.vel.z};
  hit.damage = 1.0f;
  hit.active = 1;
  p->actor.hit_in = hit;
}

bool is_boulder(const prop_t* p) {
  return p->type_index >= 0 && (p->type_index == s_prop_types.boulder || p->type_index == s_prop_types.boulder_dark);
}

// A boulder's bounce: dirt, and above a gentle bounce a boom panned and
// faded by its distance from the camera, with a rumble.
void boulder_bounce(const prop_t* p, f32 speed) {
  const actor_t* a = &p->actor;
  if (fx_sprite_count() < PROP_FX_SPRITE_LIMIT) {
    fx_sprite_spawn_once("fx_dirt", a->pos, PROP_RENDER_QUEUE_WORLD, 1,
                         (u32)prop_whole((f32)DIRT_DEPTH_BASE - a->pos.z), 1.0f);
  }
  if (!(speed > BOULDER_IMPACT_SPEED)) return;
  const f32 d = s_camera.pos.x - a->pos.x, far = fabsf(d);
  const sound_event_t* boom = sound_find("sfx_prop_boulder_impact");
  sound_override_t o;
  sound_override_init(&o);
  o.pan = math_remap_clamped(d, 240.0f, -240.0f, -1.0f, 1.0f);
  o.volume_db = math_remap_clamped(far, 480.0f, 0.0f, -20.0f, boom ? boom->volume_db : 0.0f);
  sound_play(boom, &o);
  const f32 r = math_remap_clamped(far, 240.0f, 0.0f, 0.0f, 100.0f);
  rumble_impact(vec2{r, r});
}

void constant_motion(prop_t* p) {
  actor_t* a = &p->actor;
  const f32 g = (f32)a->ground;
  const vec3 mv = p->motion_velocity;
  if (!p->physics_object) {
    a->vel = mv;
  } else {
    if (mv.x == 0.0f && mv.y == 0.0f && mv.z == 0.0f) {
      a->vel.x *= 0.94f;
      a->vel.z *= 0.94f;
    } else {
      a->vel.x += mv.x, a->vel.y += mv.y, a->vel.z += mv.z;
      a->vel.x *= 0.92f;
      a->vel.z *= 0.92f;
    }
    a->vel.y -= p->weight;
  }
  if (g >= a->pos.y) {
    const f32 speed = fabsf(a->vel.y);
    a->vel.y = p->bounce_min + game_randf() * (p->bounce_max - p->bounce_min);
    if (p->special_kind == PROP_SPECIAL_BALL_RIDE) {
      sound_play_at_actor("sfx_prop_ball_bounce", a, nullptr);
    } else if (is_boulder(p)) {
      boulder_bounce(p, speed);
    }
  }
  a->pos.x += a->vel.x, a->pos.y += a->vel.y, a->pos.z += a->vel.z;
  if (g >= a->pos.y) {
    a->pos.y = g;
    a->vel.x *= 0.25f;
    if (p->destroy_on_landing) {
      landing_hit(p);
      p->break_now = 1;
    }
  }
}

}  // namespace

void prop_physics_update(prop_t* p) { prop_physics_update_with(p, !props_motion_frozen() && prop_is_carried(p)); }

void prop_physics_update_with(prop_t* p, bool carried) {
  if (props_motion_frozen() || carried) return;
  if (p->has_constant_motion) {
    constant_motion(p);
    return;
  }
  actor_t* a = &p->actor;
  const f32 g = (f32)a->ground;
  if (!(a->pos.y > g) && !(a->vel.y > 0.0f)) return;  // at rest
  a->pos.x += a->vel.x, a->pos.y += a->vel.y, a->pos.z += a->vel.z;
  if (a->pos.y > g) {
    a->vel.y -= p->weight;
    return;
  }
  a->pos.y = g;
  a->vel.x *= 0.25f;
  if (a->vel.y < HARD_LANDING_SPEED) fx_motion_spawn(FX_MOTION_LANDING_LARGE, a->pos);
  if (p->destroy_on_landing) {
    landing_hit(p);
    p->break_now = 1;
  } else if (p->takes_damage && p->thrown) {
    landing_hit(p);
  }
}

void prop_hover_rotate_update(prop_t* p) {
  if (props_motion_frozen()) return;
  if (p->hover_max > 0.0f && p->hover_period > 0) {
    const f32 a = (p->hover_max - p->hover_min) / 2.0f, t = (f32)p->frames_alive;
    p->actor.draw_offset.y = p->hover_min + a + a * sinf(2.0f * 3.14159265f * (t / 60.0f) / (f32)p->hover_period);
  }
  if (p->tremble_amount > 0.0f) p->tremble = p->tremble_amount;
  if (p->rotation_speed != 0.0f) {
    p->rotation += p->rotation_speed;
    if (p->snap_to_45_degrees) {
      // The nearest multiple of 45 (halves away from zero), within one turn.
      p->actor.angle = fmodf(roundf(p->rotation / 45.0f) * 45.0f, 360.0f);
    } else {
      p->actor.angle = p->rotation;
    }
  }
}
