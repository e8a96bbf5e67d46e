// The props' tick: every live prop once in slot order through its
// behaviour, then the removal of the props that died. Also the steps of the
// standard prop tick that belong to no other module: collection, pits,
// bounds, the hit flash, animation markers, the animation advance and the
// afterimage trail, and four small behaviours that compose them (the
// looping prop, the floating prop, the follower and the collectables display).
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "coaster/coaster.h"
#include "anim/anim.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "props/prop_hazards.h"
#include "props/elevator.h"
#include "props/props.h"
#include "props/subway.h"
#include "props/training.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  FLASH_OPAQUE = 0xFFFFFFFF,
  FLASH_CLEAR = 0x00FFFFFF,
  COLLECTABLE_BITS = 0xFFFFF,  // the 20 collectables of the found mask
  PICKUP_BAND = 240,           // a pickup this near a locked camera's x is held in its band
};

// The pool handles of the props that died this tick, in the order they died.
struct remove_list_t {
  u32 handles[PROP_POOL_CAPACITY];
  u32 count;
};
remove_list_t s_remove;

entity_handle_t prop_entity(u32 pool_handle) { return (u64)ENTITY_PROP | (u64)pool_handle << 32; }

// Behaviours that drive whole stage machines run at any distance from the camera.
bool runs_when_far(i32 behaviour) {
  switch (behaviour) {
    case PROP_BEHAVIOUR_SWINGSET:
    case PROP_BEHAVIOUR_COASTER_TRACK:
    case PROP_BEHAVIOUR_COASTER_CART:
    case PROP_BEHAVIOUR_RIDER_SHOT:
    case PROP_BEHAVIOUR_DEMOLISH:
    case PROP_BEHAVIOUR_SERRAKAR: return true;
    default: return false;
  }
}

void show_tick(prop_t* p) { p->actor.sprite = anim_get_sprite((i32)p->actor.anim, p->actor.tick); }


// Behaviour 15: loops between its "loop" and "close" tags until closed, then
// plays on to its end and asks for its removal. An animation without ticks
// holds tick 0.
void looping_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  prop_draw(p);
  prop_draw_shadow(p);
  actor_run_frame_events_ex(a, remove);
  const i32 anim = (i32)a->anim;
  const i64 loop_tag = anim_find_tag(anim, "loop");
  const i64 loop_tick = loop_tag < 0 ? 0 : loop_tag;  // no loop tag: from the start
  const i64 close_tick = anim_find_tag(anim, "close");
  const i64 length = a->anim_length;
  i64 n = (i64)a->tick + 1;
  if (p->behavior_state == 0) {
    if (n == close_tick) n = loop_tick;
  } else if (p->behavior_state == 1) {
    if (close_tick > n) n = close_tick;
    if (n >= length) *remove = 1;
  }
  a->tick = length > 0 ? (u32)(n % length) : 0;
  show_tick(p);
}

// Behaviour 17: drifts on the water and splashes every third tick.
void floating_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_keep_in_bounds(p);
  prop_draw(p);
  prop_draw_shadow(p);
  actor_run_frame_events_ex(a, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
  if (p->frames_alive % 3 != 0) return;
  const vec3 at = {a->vel.x > 0.0f ? a->pos.x + 25.0f : a->pos.x - 25.0f, a->pos.y, a->pos.z};
  const f32 scale = game_randf_range(0.5f, 0.75f);
  const f32 life = game_randf_range(0.5f, 1.0f);
  fx_splash_spawn(&at, scale, life, 255);
}

// Behaviour 26: an invisible prop that follows an entity (a boss's looping
// sound); it goes, silencing its sounds, once the entity is gone.
void follower_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  if (!a->related) return;
  if (const actor_t* e = entity_from_handle(a->related)) {
    a->pos = e->pos;
    return;
  }
  prop_emitters_stop(p);
  *remove = 1;
}

// Behaviour 27: shows as many ticks in as collectables are found.
void collectables_display_update(prop_t* p) {
  actor_t* a = &p->actor;
  const u32 found = (u32)__builtin_popcount(s_game.found_collectables & COLLECTABLE_BITS);
  a->tick = a->anim_length == 0 ? 0 : found < a->anim_length ? found : a->anim_length - 1;
  show_tick(p);
  prop_flash_step(p);
  prop_draw(p);
}

void dispatch(prop_t* p, u8* remove) {
  switch (p->behavior) {
    case PROP_BEHAVIOUR_STANDARD: prop_standard_tick(p, remove); break;
    case PROP_BEHAVIOUR_BIRD: prop_bird_update(p, remove); break;
    case PROP_BEHAVIOUR_SCRIPTED: prop_scripted_update(p, remove); break;
    case PROP_BEHAVIOUR_LOOPING: looping_update(p, remove); break;
    case PROP_BEHAVIOUR_FLOATING: floating_update(p, remove); break;
    case PROP_BEHAVIOUR_FOLLOWER: follower_update(p, remove); break;
    case PROP_BEHAVIOUR_COLLECTABLES_DISPLAY: collectables_display_update(p); break;
    case PROP_BEHAVIOUR_GROUND_CRACK: prop_ground_crack_update(p); break;
    case PROP_BEHAVIOUR_TRAINING_DRIVER: training_driver_update(p); break;
    case PROP_BEHAVIOUR_COASTER_TRACK: coaster_track_update(p); break;
    case PROP_BEHAVIOUR_COASTER_CART: coaster_cart_update(p); break;
    case PROP_BEHAVIOUR_RIDER_SHOT:
      if (coaster_bullet_update(p)) *remove = 1;
      break;
    case PROP_BEHAVIOUR_FERRIS_WHEEL: prop_ferris_wheel_update(p); break;
    case PROP_BEHAVIOUR_BOMB: prop_bomb_update(p, remove); break;
    case PROP_BEHAVIOUR_WAND_LIGHTNING: prop_wand_lightning_update(p); break;
    case PROP_BEHAVIOUR_BOULDER: prop_boulder_update(p, remove); break;
    case PROP_BEHAVIOUR_DEMOLISH: demolish_prop_update(p, remove); break;
    case PROP_BEHAVIOUR_CHARGE_BALL: charge_ball_update(p, remove); break;
    case PROP_BEHAVIOUR_WARP_OUT: warp_out_prop_update(p, remove); break;
    case PROP_BEHAVIOUR_MUSIC_BOX: music_box_update(p); break;
    case PROP_BEHAVIOUR_SWINGSET: swingset_update(p); break;
    case PROP_BEHAVIOUR_HOLOGRAM_SPAWNER: hologram_spawner_update(p, remove); break;
    case PROP_BEHAVIOUR_ROBO_PILLAR: robo_pillar_update(p, remove); break;
    case PROP_BEHAVIOUR_TIME_CRYSTAL: time_crystal_update(p, remove); break;
    case PROP_BEHAVIOUR_CRANBERRY_BOMB: prop_wattlor_bomb_update(p, remove); break;
    case PROP_BEHAVIOUR_SERRAKAR: serrakar_prop_update(p, remove); break;
    case PROP_BEHAVIOUR_ELEVATOR_PLATFORM: elevator_platform_update(p); break;
    case PROP_BEHAVIOUR_ELEVATOR_ROOFTOP: elevator_rooftop_update(p); break;
    case PROP_BEHAVIOUR_SUBWAY_DOOR: subway_door_update(p); break;
    default: break;  // behaviours of the stage machines, bosses and devices; unknown ids do nothing
  }
}

// A constant-motion prop that has left the view and moves further away.
bool left_the_view(const prop_t* p) {
  const vec3& pos = p->actor.pos;
  const vec3& vel = p->actor.vel;
  const f32 cx = s_camera.pos.x, cz = s_camera.pos.y, d = (f32)PROP_EXIT_DISTANCE;
  return (pos.x < cx - d && vel.x < 0.0f) || (pos.x > cx + d && vel.x > 0.0f) || (pos.z > cz + d && vel.z > 0.0f) ||
         (pos.z < cz - d && vel.z < 0.0f);
}

void remove_dead() {
  for (u32 i = 0; i < s_remove.count; ++i) {
    const u32 handle = s_remove.handles[i];
    handle_list_remove(&s_world_entities, prop_entity(handle));
    prop_t* p = s_prop_pool.lookup(handle);
    if (!p) continue;  // an earlier entry took it with its owner
    prop_emitters_stop(p);
    if (p->linked_prop) {
      handle_list_remove(&s_world_entities, prop_entity(p->linked_prop));
      if (prop_t* linked = s_prop_pool.lookup(p->linked_prop)) s_prop_pool.free(linked);
    }
    const bool obstruction = p->pathfinding_obstruction;
    s_prop_pool.free(p);
    if (obstruction) nav_grid_build();
  }
  s_remove.count = 0;
}

}  // namespace

void prop_standard_tick(prop_t* p, u8* remove) {
  prop_damage_update(p);
  prop_collected_step(p, remove);
  // The motion, the hover and the settling pick no prop up and put none
  // down, so one look at what the enemies carry serves this prop and every
  // prop it settles on.
  carried_props_t carriers;
  carried_props_gather(&carriers);
  const bool carried = carried_props_hold(&carriers, p);
  prop_physics_update_with(p, carried);
  prop_hover_rotate_update(p);
  prop_settle_on_props_with(p, carried, &carriers);
  prop_holes_step(p, remove);
  prop_keep_in_bounds(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}

bool props_motion_frozen() { return s_game.super_freeze != 0; }
bool props_timer_frozen() { return s_game.super_active != 0; }

void props_update() {
  s_remove.count = 0;
  const bool timer_frozen = props_timer_frozen();
  for (u32 slot = 0; slot < s_prop_pool.used; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (!s_prop_pool.live(p) || !p->actor.alive) continue;
    u8 remove = 0;
    const bool far = !(fabsf(p->actor.pos.x - s_camera.pos.x) < (f32)PROP_FAR_DISTANCE);
    if (!far || p->has_constant_motion || runs_when_far(p->behavior)) dispatch(p, &remove);
    if (p->has_constant_motion && left_the_view(p)) remove = 1;
    // One entry per live prop: a slot is visited once a tick.
    if ((p->health == 0.0f || remove) && s_remove.count < PROP_POOL_CAPACITY) {
      s_remove.handles[s_remove.count++] = p->handle_word;
    }
    if (!timer_frozen) {
      ++p->frames_alive;
      ++p->behavior_state_frames;
    }
  }
  if (s_game.brawler_level == COASTER_LEVEL) coaster_stage_step();
  remove_dead();
}

void prop_collected_step(prop_t* p, u8* remove) {
  if (p->collected) *remove = 1;
}

void prop_holes_step(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  if (p->fixed_position || p->weight == 0.0f) return;
  a->on_top = 0;
  if (a->pos.y <= (f32)PROP_GROUND_OVER_HOLE) {
    *remove = 1;
  } else if (a->ground == PROP_GROUND_OVER_HOLE) {
    if (a->pos.y >= 0.0f) {
      if (!actor_check_holes(a, 0, 1)) a->ground = 0;  // it has left the pit
    } else {
      actor_check_holes(a, 2, 0);
      a->on_top = 1;
    }
  } else if (a->ground == 0 && actor_check_holes(a, 0, 1)) {
    a->ground = PROP_GROUND_OVER_HOLE;  // it starts to fall; gravity takes it down
    a->on_prop = 1;
  }
}

void prop_keep_in_bounds(prop_t* p) {
  actor_t* a = &p->actor;
  if (p->deals_buffs) {
    actor_clamp_to_walkable(a, 0);
    const f32 cx = s_camera.pos.x;
    if (s_camera.locked && fabsf(a->pos.x - cx) <= (f32)PICKUP_BAND) {
      const f32 lo = floorf(cx) - s_camera.actor_bounds.x, hi = floorf(cx) + s_camera.actor_bounds.x;
      a->pos.x = a->pos.x < lo ? lo : a->pos.x > hi ? hi : a->pos.x;
    }
  }
  if (p->destroy_on_world_collision && actor_clamp_to_walkable(a, 1) > 0) p->break_now = 1;
}

void prop_flash_step(prop_t* p) {
  actor_t* a = &p->actor;
  if (!a->flash_timer) return;
  --a->flash_timer;
  a->flash_colour = a->flash_timer == 0 ? FLASH_CLEAR : FLASH_OPAQUE;
}

void prop_markers_step(prop_t* p, u8* remove) { actor_run_frame_events_ex(&p->actor, remove); }

void prop_anim_advance(prop_t* p) {
  actor_t* a = &p->actor;
  if (a->anim_length <= 1 || !prop_type_of(p)->draw_sprite || props_motion_frozen() || a->anim_hold) return;
  if (a->hit_stop > 0) {
    --a->hit_stop;
  } else {
    ++a->tick;
  }
  if (a->anim_value == 0) {
    a->tick %= a->anim_length;
  } else if (a->anim_value == 1 && a->tick >= a->anim_length) {
    a->anim_hold = 1;
    a->tick = a->anim_length - 1;
  }
  show_tick(p);
}

void prop_afterimage_update(prop_t* p) {
  const prop_afterimage_t& t = p->afterimage;
  if (!t.enabled || t.interval < 1 || s_game.frame % t.interval != 0) return;
  const actor_t* a = &p->actor;
  fx_afterimage_desc_t copy = {};
  copy.start_colour = t.start_colour;
  copy.end_colour = t.end_colour;
  copy.sprite = a->sprite;
  actor_anim_origin((i32)a->anim, &copy.origin_x, &copy.origin_y);
  copy.pos = vec3{a->pos.x, a->pos.y - 1.0f, a->pos.z};
  const vec3& o = a->draw_offset;
  if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) {
    copy.pos.x += o.x;
    copy.pos.z += o.z;
    copy.pos.y = a->pos.y - 1.0f + o.y - 1.0f;
  }
  copy.facing = a->facing;
  copy.scale = t.scale;
  copy.life = t.lifetime;
  copy.hero_colour = t.hero_tint;
  fx_afterimage_spawn(a->queue, t.layer, (u32)(a->depth + 1), &copy);
}
