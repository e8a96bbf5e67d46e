// The scripted player's policies for bosses that ask for more than the
// general fight: what a player learns on meeting them, pressed as buttons.
//
// The sea witch: keep clear of her hair while she casts it from the side of
// the screen, step out from under the marks where her fireballs come down,
// and jump her rolling water waves.
//
// The skeleton: leave the line its breath of fireballs and its hover laser
// are aimed along, and strike it from behind while it holds the breath's
// pose; step out from under the head's fireball rain, wait out its eye laser
// at the back of the stage where the head never flies, jump its flights of
// wave heads, and strike it while it drifts stunned.
#include <math.h>

#include "actors/entity.h"
#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_ossvek.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "props/props.h"
#include "scripted_player.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;
const u32 PAD_X = 1u << INPUT_BUTTON_X;
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const f32 HAIR_LEAVE_LINE = 50.0f;  // how far off her depth line the hero waits out her hair
const f32 HAIR_JUMP_AT = 95.0f;     // and a strand's tip this near is jumped
const f32 FIREBALL_SPLASH = 85.0f;  // a fireball's blast reaches this far from its mark
const f32 REACH_BEHIND = 20.0f;     // where a blow from behind is struck from
const f32 REACH_UNDER = 16.0f;      // how far off a low floating head a blow is struck from
const f32 WAVE_JUMP_AT = 34.0f;     // a wave this near in x on the hero's depth line is jumped
const f32 HERO_BAND = 190.0f;       // how far from the camera's middle a hero may stand
const i32 OSSVEK_LASER = 7;         // the skeleton's phase while it hovers for its laser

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

// Walks to `depth_off` off the depth line `line`, on the side with more room, keeping x; nothing once there.
u32 leave_line(const actor_t* a, f32 line, f32 depth_off) {
  f32 near_z, far_z;
  walkable_depth_range_at(a->pos.x, &near_z, &far_z);
  const f32 up = line - depth_off, down = line + depth_off;
  if (fabsf(a->pos.z - line) >= depth_off) return 0;
  return walk_to(a, a->pos.x, up - near_z > far_z - down ? up : down);
}

// A jump pressed from the ground.
u32 jump(const scripted_player_t* p, const actor_t* a) { return on_ground(a) && !(p->held & PAD_A) ? PAD_A : 0; }

// Away from the nearest mark of a fireball on its way down (`depth_step` 0: along x alone), when one lies
// within `radius`.
bool step_off_mark(scripted_player_t* p, const actor_t* a, f32 radius, f32 depth_step, u32* buttons) {
  f32 d = 0.0f;
  const prop_t* mark = nearest_prop(prop_type_find("bomb_marker"), a, &d);
  if (!mark || d >= radius) return false;
  p->policy = "out from under a fireball";
  const f32 away_x = a->pos.x < mark->actor.pos.x ? -1.0f : 1.0f;
  const f32 away_z = a->pos.z < mark->actor.pos.z ? -1.0f : 1.0f;
  *buttons = walk_to(a, a->pos.x + away_x * 60.0f, a->pos.z + away_z * depth_step);
  return true;
}

// The sea witch while she fights.
enemy_t* sea_witch_fighting() {
  enemy_t* e = boss_murla_find();
  return e && !e->defeated ? e : nullptr;
}

// The skeleton in one of its three forms while it fights.
enemy_t* skeleton_fighting() {
  enemy_t* e = boss_ossvek_find_main();
  if (!e || e->defeated) return nullptr;
  const u32 type = e->actor.type;
  const bool form = type == BOSS_OSSVEK_PHASE_1 || type == BOSS_OSSVEK_PHASE_2 || type == BOSS_OSSVEK_PHASE_3;
  return form ? e : nullptr;
}

bool sea_witch(scripted_player_t* p, const hero_t* h, u32* buttons) {
  enemy_t* e = sea_witch_fighting();
  if (!e) return false;
  const actor_t* a = &h->actor;
  if (h->state == HERO_STATE_FROZEN || h->state == HERO_STATE_STUN) return false;

  if (step_off_mark(p, a, FIREBALL_SPLASH, 30.0f, buttons)) return true;
  f32 d = 0.0f;
  if (const prop_t* wave = nearest_prop(prop_type_find("murla_water_wave"), a, &d); wave) {
    const f32 dx = wave->actor.pos.x - a->pos.x;
    const bool coming = (dx > 0.0f) == (wave->motion_velocity.x < 0.0f);
    if (coming && fabsf(dx) < WAVE_JUMP_AT && fabsf(wave->actor.pos.z - a->pos.z) < 14.0f) {
      p->policy = "jump the wave";
      *buttons = on_ground(a) ? jump(p, a) : PAD_A;  // held in the air: the whole jump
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
    const f32 line = e->state == ENEMY_TELEPORT_OUT ? boss_aim(e).z : e->actor.pos.z;  // where she comes in
    const f32 up = line - HAIR_LEAVE_LINE, down = line + HAIR_LEAVE_LINE;
    const f32 want_z = up - near_z > far_z - down ? up : down;
    *buttons = walk_to(a, a->pos.x, want_z);
    for (const murla_hair_strand_t& st : s_murla_hair) {
      const f32 dx = st.p3.x - a->pos.x, dz = 2.0f * (st.p3.z - a->pos.z);
      if (st.p3.x != 0.0f && dx * dx + dz * dz < HAIR_JUMP_AT * HAIR_JUMP_AT && on_ground(a)) {
        p->policy = "jump her hair";
        *buttons |= jump(p, a);
      }
    }
    return true;
  }
  return false;
}

bool skeleton(scripted_player_t* p, const hero_t* h, u32* buttons) {
  enemy_t* e = skeleton_fighting();
  if (!e) return false;
  const u32 type = e->actor.type;
  const actor_t* a = &h->actor;
  if (step_off_mark(p, a, 60.0f, 0.0f, buttons)) return true;
  if (type == BOSS_OSSVEK_PHASE_2) {
    // The breath's fireballs fly at the point it aimed at, the laser sweeps the aim's depth line.
    const bool breathing = e->state == ENEMY_ATTACK_1 && e->state_frames < 60;
    const bool lasering = e->state == ENEMY_SUMMON && e->phase == OSSVEK_LASER;
    if (breathing || lasering) {
      p->policy = breathing ? "leave the breath's line" : "leave the laser's line";
      *buttons = leave_line(a, boss_aim(e).z, lasering ? 45.0f : 25.0f);
      if (*buttons != 0 || lasering) return true;
    }
    if (e->state == ENEMY_ATTACK_1) {
      // It holds the breath's pose with its blow out in front: where there is room behind it, the
      // hero goes round at a depth beside its line and strikes from behind.
      const f32 facing = e->actor.facing ? -1.0f : 1.0f;  // +1: it faces right
      const f32 ahead = (a->pos.x - e->actor.pos.x) * facing;
      const f32 behind_x = e->actor.pos.x - facing * REACH_BEHIND;
      const f32 cx = s_camera.pos.x;
      const bool room = behind_x > cx - HERO_BAND && behind_x < cx + HERO_BAND;
      if (ahead > -4.0f && room) {
        f32 near_z, far_z;
        walkable_depth_range_at(a->pos.x, &near_z, &far_z);
        const f32 side_z = e->actor.pos.z + (e->actor.pos.z - near_z > far_z - e->actor.pos.z ? -30.0f : 30.0f);
        p->policy = "round behind it";
        const bool beside = fabsf(a->pos.z - e->actor.pos.z) >= 24.0f;
        *buttons = walk_to(a, beside ? behind_x : a->pos.x, beside ? e->actor.pos.z : side_z);
        if (beside && fabsf(a->pos.z - side_z) > 6.0f) *buttons = walk_to(a, behind_x, side_z);
        return true;
      }
    }
    return false;
  }
  if (type == BOSS_OSSVEK_PHASE_3) {
    // Wave heads fly low across the screen: a hero above their height lets them pass.
    bool wave_near = false;
    s_enemy_pool.walk([&](enemy_t* w) {
      if (!w->actor.alive || w->state != ENEMY_QUICKCOMBO || w->actor.type != BOSS_OSSVEK_PHASE_3) return;
      const f32 dx = w->actor.pos.x - a->pos.x, dz = w->actor.pos.z - a->pos.z;
      const bool coming = (dx > 0.0f) == (w->actor.facing != 0);
      if (fabsf(dz) < 22.0f && fabsf(dx) < 30.0f && (coming || fabsf(dx) < 18.0f)) wave_near = true;
    });
    if (wave_near) {
      p->policy = "jump the wave heads";
      *buttons = jump(p, a);
      return true;
    }
    if (e->state == ENEMY_ATTACK_2 || e->state == ENEMY_QUICKCOMBO) {
      p->policy = "wait for the wave heads";  // it cannot be struck until they have crossed
      *buttons = 0;
      return true;
    }
    if (e->state == ENEMY_ATTACK_1) {
      // The beam runs along the head's depth, and the head's path never comes nearer the back of the
      // stage than 25 pixels: the hero waits out the beam there.
      f32 near_z, far_z;
      walkable_depth_range_at(s_camera.pos.x, &near_z, &far_z);
      const f32 safe_z = near_z + 8.0f;
      if (a->pos.z > safe_z + 4.0f) {
        p->policy = "to the back, out of the eye laser's way";
        *buttons = walk_to(a, a->pos.x, safe_z);
        return true;
      }
      p->policy = "wait out the eye laser";
      *buttons = 0;
      return true;
    }
    if (e->state == ENEMY_KNOCKDOWN && !e->defeated) {
      // Stunned, it drifts low: the hero stands right under it and strikes, jumping when it floats up.
      const f32 dx = e->actor.pos.x - a->pos.x, dz = e->actor.pos.z - a->pos.z;
      const f32 want_x = e->actor.pos.x + (dx > 0.0f ? -REACH_UNDER : REACH_UNDER);
      if (fabsf(want_x - a->pos.x) > 6.0f || fabsf(dz) > 4.0f) {
        p->policy = "under the stunned head";
        *buttons = walk_to(a, want_x, e->actor.pos.z);
        return true;
      }
      const bool facing = (dx < 0.0f) == (a->facing != 0);
      if (!facing) {
        p->policy = "face the stunned head";
        *buttons = dx > 0.0f ? PAD_RIGHT : PAD_LEFT;
        return true;
      }
      p->policy = "strike the stunned head";
      const u32 strike = (p->held & PAD_X) ? 0 : PAD_X;
      *buttons = e->actor.pos.y > 24.0f && on_ground(a) ? jump(p, a) : strike;
      return true;
    }
  }
  return false;
}

}  // namespace

// The general fight's flips (away from a wind-up, out of getting up) cost these two fights more than they
// save: the hero spends on flips the moments it should strike in (the witch falls about half as fast), and
// against the skeleton it loses more lives. Their own policies step off what the witch and the skeleton
// throw; in their fights the hero stays on its feet.
bool scripted_boss_lets_dodge() { return !sea_witch_fighting() && !skeleton_fighting(); }

bool scripted_boss_think(scripted_player_t* p, const hero_t* h, u32* buttons) {
  return sea_witch(p, h, buttons) || skeleton(p, h, buttons);
}
