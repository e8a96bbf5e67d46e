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
// wave heads and the fireballs they spit (looking ahead along the
// formation's rules for the tick to leave the ground, holding the jump and
// jumping again at its top where one jump is too short), and strike it while
// it drifts stunned.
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
#include "state/game_state.h"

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

// Where a head of the skeleton's wave stands `ahead` ticks from now: the main head flies 3 pixels a tick
// along x, and each head of its formation keeps its place by the formation's rule (a swaying column, a
// turning ring, a snake behind it).
vec3 wave_head_at(enemy_t* main, enemy_t* w, i32 ahead) {
  f32 lo, hi;
  walkable_depth_range_at(s_camera.pos.x, &lo, &hi);
  if (lo > hi) {
    const f32 t = lo;
    lo = hi;
    hi = t;
  }
  const f32 middle = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f, pi = 3.14159265f;
  const i32 mode = boss_barrage_mode(main);
  const u32 frame = s_game.frame + (u32)ahead;
  const f32 t = (f32)frame / 60.0f;
  vec3 m = main->actor.pos;
  m.x += (main->actor.facing ? -3.0f : 3.0f) * (f32)ahead;
  if (mode == 2) m.z = middle + half * sinf(2.0f * pi * t / 1.5f);
  if (w == main) return m;
  static const f32 offsets[6] = {25.0f, 50.0f, 75.0f, -25.0f, -50.0f, -75.0f};
  const i32 i = boss_wave_slot(w);
  if (i < 0 || i >= 6) return w->actor.pos;
  const f32 o = offsets[i];
  if (mode == 0) return vec3{m.x + 10.0f * sinf(2.0f * pi * ((f32)i / 6.0f + t)), m.y, m.z + o};
  if (mode == 1) {
    const f32 r = (f32)((3u * frame) % 360u) * pi / 180.0f;
    return vec3{m.x + o * cosf(r), m.y, m.z + o * sinf(r)};
  }
  const f32 along = (f32)(i + 1) * 25.0f;
  return vec3{m.x + (w->actor.facing ? -along : along), m.y,
              middle + half * sinf(2.0f * pi * ((f32)(i + 1) * 0.75f / 6.0f + t / 1.5f))};
}

// The first tick within `horizon` at which the wave touches the hero, when the hero stands still for
// `wait` ticks and then jumps holding the button (which slows its rise for the jump's first 30 ticks),
// with `twice` jumping again at the top; `horizon` + 1 when nothing does. A head strikes a hero below its
// height within 20 pixels in x and depth; the fireballs the heads spit fly straight along x at about a
// standing hero's head height and strike within their depth radius (12).
i32 wave_first_touch(const hero_t* h, enemy_t* main, i32 wait, bool twice, i32 horizon) {
  const actor_t* a = &h->actor;
  const i32 fireball = prop_type_find("ossvek_fireball");
  const f32 head_reach = 23.0f, fireball_reach_x = 18.0f, fireball_reach_z = 12.5f, above_fireballs = 72.0f;
  f32 y = a->pos.y, vy = 0.0f;
  i32 held_for = 0;
  bool doubled = false, airborne = false;
  for (i32 k = 1; k <= horizon; k++) {
    if (k == wait + 1) vy = h->jump_speed, held_for = 0, airborne = true;
    if (airborne) {
      if (twice && !doubled && vy <= 0.0f) vy = h->jump_speed * 0.75f, held_for = 0, doubled = true;
      if (held_for++ < 30) vy += 0.15f;
      vy -= s_game.gravity;
      y += vy;
      if (y < (f32)a->ground) y = (f32)a->ground, vy = 0.0f, airborne = false;
    }
    bool touch = false;
    s_enemy_pool.walk([&](enemy_t* w) {
      if (touch || !w->actor.alive || w->state != ENEMY_QUICKCOMBO || w->actor.type != BOSS_OSSVEK_PHASE_3) return;
      const vec3 at = wave_head_at(main, w, k);
      touch = y < at.y + 2.0f && fabsf(at.x - a->pos.x) <= head_reach && fabsf(at.z - a->pos.z) <= head_reach;
    });
    s_prop_pool.walk([&](prop_t* q) {
      if (touch || fireball < 0 || !q->actor.alive || q->type_index != fireball || q->motion_velocity.x == 0.0f) return;
      const f32 x = q->actor.pos.x + q->motion_velocity.x * (f32)k;
      touch = y < above_fireballs && fabsf(x - a->pos.x) <= fireball_reach_x &&
              fabsf(q->actor.pos.z - a->pos.z) < fireball_reach_z;
    });
    if (touch) return k;
  }
  return horizon + 1;
}

// How many ticks the hero waits before it jumps the wave (0: now), or -1 when nothing of the wave touches
// it soon; `twice` whether that jump goes on with a second at its top. The plan chosen keeps the hero
// untouched the longest.
i32 wave_jump_wait(const hero_t* h, enemy_t* main, bool* twice) {
  const i32 horizon = 110, soon = 12;
  const i32 standing = wave_first_touch(h, main, horizon, false, horizon);
  *twice = false;
  if (standing > soon) return -1;
  i32 best_wait = 0, best_touch = -1;
  for (i32 wait = 0; wait < standing && best_touch <= horizon; wait++) {
    for (const bool second : {false, true}) {
      const i32 touch = wave_first_touch(h, main, wait, second, horizon);
      if (touch > best_touch) best_touch = touch, best_wait = wait, *twice = second;
    }
  }
  return best_wait;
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
    if (e->state == ENEMY_QUICKCOMBO && !on_ground(a) && p->wave_jump > 0) {
      // In the air over the wave: the button held, let go and pressed again at the top for a second jump.
      p->policy = "over the wave heads";
      *buttons = PAD_A;
      if (p->wave_jump == 2 && h->jump_count < 2 && a->vel.y <= 0.4f && (p->held & PAD_A)) *buttons = 0;
      return true;
    }
    if (on_ground(a)) p->wave_jump = 0;
    bool twice = false;
    if (e->state == ENEMY_QUICKCOMBO && on_ground(a) && wave_jump_wait(h, e, &twice) == 0) {
      p->policy = "jump the wave heads";
      *buttons = jump(p, a);
      if (*buttons) p->wave_jump = twice ? 2 : 1;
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
