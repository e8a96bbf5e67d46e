// The scripted player's policies for bosses that ask for more than the
// general fight: what a player learns on meeting them, pressed as buttons.
//
// The sea witch: keep clear of her hair while she casts it from the side of
// the screen, step out from under the marks where her fireballs come down,
// and jump her rolling water waves.
#include <math.h>

#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "props/props.h"
#include "actors/entity.h"
#include "scripted_player.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const f32 HAIR_LEAVE_LINE = 50.0f;  // how far off her depth line the hero waits out her hair
const f32 HAIR_JUMP_AT = 95.0f;     // and a strand's tip this near is jumped
const f32 FIREBALL_SPLASH = 85.0f;  // a fireball's blast reaches this far from its mark
const f32 WAVE_JUMP_AT = 34.0f;     // a wave this near in x on the hero's depth line is jumped

// Where she comes in for her hair: the depth she aimed her teleport at.
f32 boss_aim_depth(const enemy_t* e) { return e->boss_point.z; }

bool on_ground(const actor_t* a) { return a->pos.y <= (f32)a->ground + 0.5f; }

u32 walk_to(const actor_t* a, f32 x, f32 z) {
  u32 b = 0;
  if (x > a->pos.x + 4.0f) b |= PAD_RIGHT;
  if (x < a->pos.x - 4.0f) b |= PAD_LEFT;
  if (z > a->pos.z + 4.0f) b |= PAD_DOWN;
  if (z < a->pos.z - 4.0f) b |= PAD_UP;
  return b;
}

// The nearest live prop of type `type` by the floor distance (depth counted double), and that distance.
const prop_t* nearest_prop(i32 type, const actor_t* from, f32* distance) {
  const prop_t* best = nullptr;
  f32 best_d = 1e30f;
  if (type < 0) return nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->type_index != type) return;
    const f32 dx = p->actor.pos.x - from->pos.x, dz = (p->actor.pos.z - from->pos.z) * 2.0f;
    const f32 d = sqrtf(dx * dx + dz * dz);
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  });
  *distance = best_d;
  return best;
}

bool sea_witch(scripted_player_t* p, const hero_t* h, u32* buttons) {
  const enemy_t* e = boss_murla_find();
  if (!e || e->defeated) return false;
  const actor_t* a = &h->actor;
  if (h->state == HERO_STATE_FROZEN || h->state == HERO_STATE_STUN) return false;

  f32 d = 0.0f;
  if (const prop_t* mark = nearest_prop(prop_type_find("bomb_marker"), a, &d); mark && d < FIREBALL_SPLASH) {
    p->policy = "out from under a fireball";
    const f32 away_x = a->pos.x < mark->actor.pos.x ? -1.0f : 1.0f;
    const f32 away_z = a->pos.z < mark->actor.pos.z ? -1.0f : 1.0f;
    *buttons = walk_to(a, a->pos.x + away_x * 60.0f, a->pos.z + away_z * 30.0f);
    return true;
  }
  if (const prop_t* wave = nearest_prop(prop_type_find("murla_water_wave"), a, &d); wave) {
    const f32 dx = wave->actor.pos.x - a->pos.x;
    const bool coming = (dx > 0.0f) == (wave->motion_velocity.x < 0.0f);
    if (coming && fabsf(dx) < WAVE_JUMP_AT && fabsf(wave->actor.pos.z - a->pos.z) < 14.0f) {
      p->policy = "jump the wave";
      *buttons = on_ground(a) ? ((p->held & PAD_A) ? 0 : PAD_A) : PAD_A;
      return true;
    }
  }
  if (e->phase == BOSS_MURLA_HAIR) {
    // Her strands sweep along her own depth line and seize what comes within reach of a tip (depth
    // counting double): the hero leaves her line by more than that reach, and jumps a tip that still
    // comes near.
    p->policy = "keep clear of her hair";
    f32 near_z, far_z;
    walkable_depth_range_at(a->pos.x, &near_z, &far_z);
    const f32 line = e->state == ENEMY_TELEPORT_OUT ? boss_aim_depth(e) : e->actor.pos.z;
    const f32 up = line - HAIR_LEAVE_LINE, down = line + HAIR_LEAVE_LINE;
    const f32 want_z = up - near_z > far_z - down ? up : down;
    *buttons = walk_to(a, a->pos.x, want_z);
    for (const murla_hair_strand_t& st : s_murla_hair) {
      const f32 dx = st.p3.x - a->pos.x, dz = 2.0f * (st.p3.z - a->pos.z);
      if (st.p3.x != 0.0f && dx * dx + dz * dz < HAIR_JUMP_AT * HAIR_JUMP_AT && on_ground(a)) {
        p->policy = "jump her hair";
        *buttons |= (p->held & PAD_A) ? 0 : PAD_A;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

bool scripted_boss_think(scripted_player_t* p, const hero_t* h, u32* buttons) {
  return sea_witch(p, h, buttons);
}
