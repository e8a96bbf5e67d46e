// Bombs: the bomber grell's and the ferris wheel's (behaviour 9) and the
// gobbler boss's cranberry bomb (behaviour 16). A bomb loops the part of its
// animation before the "explode" tag until it lands, then plays that part and
// goes off at the animation's end: an area attack with its own attack record,
// an explosion, a camera shake and a rumble. A bomb whose animation or tags
// are missing goes off as soon as it lands. props_pop_bombs makes every
// behaviour-9 bomb vanish in a small explosion that hurts nobody.
#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/prop_hazards.h"
#include "sound/rumble.h"
#include "sound/sound.h"

namespace {

enum : u32 {
  BOMB_FLYING = 0,
  BOMB_EXPLODING = 1,
  LOB_RISE_TICKS = 60,
  LOB_LAND_TICKS = 120,
  LOB_AOE_RANGE = 50,
  MARKER_DEPTH = 59500,
};
const f32 LOB_SPAWN_DEPTH = 120.0f;

const f32 BOMB_SHAKE = 5.0f;

const prop_bomb_data_t& lob(const prop_t* p) { return p->behavior_data.bomb; }

// The render depth of an effect at depth z.
i32 effect_depth(f32 z) { return prop_whole((f32)ACTOR_DEPTH_BASE - z); }

// The pop of a bomb asked to break: gone this tick, a puff, no damage.
void small_explosion(prop_t* p, u8* remove) {
  *remove = 1;
  const actor_t* a = &p->actor;
  if (fx_sprite_count() < PROP_FX_SPRITE_LIMIT) {
    fx_sprite_spawn_once("fx_explosion_1", a->pos, PROP_RENDER_QUEUE_WORLD, 1, (u32)effect_depth(a->pos.z), 1.0f);
  }
}

void explode(prop_t* p, u8* remove, const char* effect, const char* sound) {
  actor_t* a = &p->actor;
  *remove = 1;
  actor_hit_area(a, (f32)p->aoe_range, 0);
  fx_sprite_spawn_once(effect, a->pos, PROP_RENDER_QUEUE_WORLD, 1, (u32)effect_depth(a->pos.z), 1.0f);
  s_camera.shake.x = BOMB_SHAKE;
  s_camera.shake.y = BOMB_SHAKE;
  rumble_impact(vec2{BOMB_SHAKE, BOMB_SHAKE});
  sound_play_by_name(sound, nullptr);
}

// The ticks of the "loop" and "explode" tags (-1 when missing).
void bomb_tags(const prop_t* p, i64* loop, i64* boom) {
  *loop = anim_find_tag((i32)p->actor.anim, "loop");
  *boom = anim_find_tag((i32)p->actor.anim, "explode");
}

// A flying bomb's tick back to its loop once it reaches the explode part (or,
// without an "explode" tag, the animation's end).
void loop_back(actor_t* a, i64 loop, i64 boom) {
  const i64 end = boom >= 0 ? boom : (i64)a->anim_length;
  if ((i64)a->tick >= end) a->tick = loop >= 0 ? (u32)loop : 0;
}

// Shown while the bomb stands inside the world view (its drawn y below the top edge).
bool in_view(const actor_t* a) { return a->pos.z - a->pos.y > 0.0f; }

void show_frame(prop_t* p) { p->actor.sprite = anim_get_sprite((i32)p->actor.anim, p->actor.tick); }

// The lobbed bomb's arc: up to the view's top edge in a second, down onto its mark in the next.
void lob_step(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  const prop_bomb_data_t& d = lob(p);
  const f32 t = (f32)p->frames_alive;
  if (p->frames_alive < LOB_RISE_TICKS) {
    a->scale = math_ease_clamped(t, 0.0f, (f32)LOB_RISE_TICKS, 0.5f, 1.0f, MATH_EASE_QUAD_OUT);
    a->pos.y = math_ease_clamped(t, 0.0f, (f32)LOB_RISE_TICKS, d.start_height, d.target_z, MATH_EASE_QUAD_OUT);
  } else {
    a->scale = 1.0f;
    a->pos.y =
        math_ease_clamped(t, (f32)LOB_RISE_TICKS, (f32)LOB_LAND_TICKS, d.target_z, 0.0f, MATH_EASE_QUAD_IN);
  }
  a->pos.x = d.bomb_x;
  a->pos.z = d.target_z;
  if (p->frames_alive == LOB_LAND_TICKS || a->pos.y == 0.0f) {
    p->behavior_state = BOMB_EXPLODING;
  } else if (p->break_now) {
    small_explosion(p, remove);
  }
}

}  // namespace

void prop_bomb_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  p->deals_damage = 0;  // a bomb hurts by its explosion, not by touch
  if (p->thrown) {
    prop_physics_update(p);
    if (p->frames_alive > 0 && (f32)a->ground >= a->pos.y) {
      p->behavior_state = BOMB_EXPLODING;
    } else if (p->break_now) {
      small_explosion(p, remove);
    }
  } else if (p->behavior_state == BOMB_FLYING) {
    lob_step(p, remove);
  }
  prop_damage_update(p);
  prop_settle_on_props(p);
  prop_draw(p);
  prop_draw_shadow(p);

  if (in_view(a)) ++a->tick;
  i64 loop, boom;
  bomb_tags(p, &loop, &boom);
  if (p->behavior_state == BOMB_FLYING) {
    loop_back(a, loop, boom);
  } else if (p->behavior_state == BOMB_EXPLODING) {
    if (boom > (i64)a->tick) a->tick = (u32)boom;
    if (a->tick >= a->anim_length) {
      explode(p, remove, a->pos.y > 0.0f ? "fx_explosion_1" : "fx_explosion_ground", "sfx_big_bomb_explode");
    }
  }
  if (!*remove) show_frame(p);
}

void prop_wattlor_bomb_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  p->deals_damage = 0;
  i64 loop, boom;
  bomb_tags(p, &loop, &boom);
  if (p->behavior_state == BOMB_FLYING && p->frames_alive >= 1 && a->pos.y <= 0.0f) {
    p->behavior_state = BOMB_EXPLODING;
    a->tick = boom >= 0 ? (u32)boom : a->tick;
    sound_play_by_name("sfx_boss_wattlor_bomb_land", nullptr);
  } else if (p->break_now) {
    small_explosion(p, remove);
  }
  prop_physics_update(p);
  prop_damage_update(p);
  prop_settle_on_props(p);
  prop_draw(p);
  prop_draw_shadow(p);

  if (in_view(a)) ++a->tick;
  if (p->behavior_state == BOMB_EXPLODING) {
    if (a->tick >= a->anim_length) explode(p, remove, "fx_explosion_ground", "sfx_boss_wattlor_bomb_exp");
  } else {
    loop_back(a, loop, boom);
  }
  if (!*remove) show_frame(p);
}

entity_handle_t prop_bomb_lob(f32 x, f32 start_height, f32 target_z) {
  const entity_handle_t h =
      prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, "bomb", vec3{x, start_height, LOB_SPAWN_DEPTH}, 0);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p) return 0;
  actor_t* a = &p->actor;
  p->special_kind = PROP_SPECIAL_BOMB;
  p->behavior_data.bomb = prop_bomb_data_t{start_height, x, target_z};
  p->behavior_state = BOMB_FLYING;
  p->aoe_range = LOB_AOE_RANGE;
  attack_info_t& k = a->attack;
  k = attack_info_t{};
  k.target_kinds = ENTITY_HERO | ENTITY_PROP;
  k.damage = 5.0f;
  k.knockback = vec3{5.0f, 10.0f, 0.0f};
  k.knockdown = 1;
  k.hit_stop = 12;
  k.hit_fx = 13;
  k.active = 1;
  k.hits_downed = 0;
  k.source = h;
  const entity_handle_t m = prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, "bomb_marker", vec3{x, 0.0f, target_z}, 0);
  if (prop_t* marker = (prop_t*)entity_from_handle(m)) {
    marker->actor.depth_override = MARKER_DEPTH;  // under everything on the floor
    p->linked_prop = marker->handle_word;
  }
  return h;
}

void props_pop_bombs() {
  s_prop_pool.walk([](prop_t* p) {
    if (p->behavior == PROP_BEHAVIOUR_BOMB) p->break_now = 1;
  });
}

void prop_arm_bomb(prop_t* p) {
  p->thrown = 1;  // it ignores hits while it flies
  p->special_kind = PROP_SPECIAL_BOMB;
}
