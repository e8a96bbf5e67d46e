// The scripted player's policies for bosses that ask for more than the
// general fight: what a player learns on meeting them, pressed as buttons.
//
// The sea witch: keep clear of her hair while she casts it from the side of
// the screen, step out from under the marks where her fireballs come down,
// and jump her rolling water waves.
//
// The skeleton: keep off the line its first form leaps to and sends its
// swoosh along; break the copies of its splits from lanes off their lines,
// drawing each copy's thrust and striking as it ends; leave the line its
// breath of fireballs and its hover laser are aimed along, and the paths of
// the fireballs in flight, and strike it from behind while it holds the
// breath's pose (beside its line, out of the blow held in front, where
// there is no room behind it); step out from under the head's fireball
// rain, wait out its eye laser at the back of the stage where the head
// never flies, jump its flights of wave heads and the fireballs they spit
// (looking ahead along the formation's rules for the tick to leave the
// ground, holding the jump and jumping again at its top where one jump is
// too short), and strike it while it drifts stunned.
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
const i32 OSSVEK_LEAP = 3;          // its first form's phase while it leaps across the screen
const f32 SWOOSH_CLEAR = 24.0f;     // how far off a swoosh's line it passes by (a prop's depth radius, and more)
const f32 BLOW_CLEAR = 30.0f;       // how far off the breath's line its blow held in front passes by
const i32 OSSVEK_SPLIT = 5;         // its first form's phase while it splits into copies
const i32 OSSVEK_STANDING = 6;      // and while it and its copies stand after the split
const f32 LINE_REACH = 8.0f;        // a blow strikes along a depth line within this of it (a body's depth radius)
const f32 LANE_CLEAR = 13.0f;       // a lane this far off every standing skeleton's line is out of their thrusts
const f32 COPY_REACH_X = 115.0f;    // a standing copy thrusts at a hero on its line this near in x, and a little
const f32 THRUST_REACH_X = 75.0f;   // and its thrust's blow reaches this far
const f32 STRIKE_X = 22.0f;         // how far off a copy's side the hero strikes it from
const u32 THRUST_PASSED = 8;        // the thrust's frame from which the hero steps back in (its blow ends at 10)
const f32 HOVER_OFF = 9.0f;         // how far off a thrusting copy's line the hero waits
const f32 STRIKE_DEPTH = 7.5f;      // and how near its line a blow is pressed
const f32 FIREBALL_LOOK_AHEAD = 70.0f;  // ticks of a fireball's flight looked ahead
const f32 FIREBALL_REACH_X = 24.0f;     // how near its path passes in x and in depth to strike
const f32 FIREBALL_REACH_Z = 14.0f;

bool on_ground(const actor_t* a) { return a->pos.y <= (f32)a->ground + 0.5f; }

u32 walk_to(const actor_t* a, f32 x, f32 z) {
  u32 b = 0;
  if (x > a->pos.x + 4.0f) b |= PAD_RIGHT;
  if (x < a->pos.x - 4.0f) b |= PAD_LEFT;
  if (z > a->pos.z + 4.0f) b |= PAD_DOWN;
  if (z < a->pos.z - 4.0f) b |= PAD_UP;
  return b;
}

// Up or down toward depth z, within half a pixel.
u32 walk_to_depth(const actor_t* a, f32 z) {
  if (z > a->pos.z + 0.5f) return PAD_DOWN;
  if (z < a->pos.z - 0.5f) return PAD_UP;
  return 0;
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

// A fireball of the skeleton's breath whose straight flight passes over the hero's place within the next
// second or so: the hero leaves the depth line that path crosses it on.
bool off_fireball(scripted_player_t* p, const actor_t* a, u32* buttons) {
  const i32 type = prop_type_find("ossvek_fireball");
  bool found = false;
  f32 line = 0.0f;
  s_prop_pool.walk([&](prop_t* q) {
    if (found || type < 0 || !q->actor.alive || q->type_index != type) return;
    const vec3 at = q->actor.pos, v = q->motion_velocity;
    for (f32 t = 0.0f; t <= FIREBALL_LOOK_AHEAD && !found; t += 2.0f) {
      const f32 x = at.x + v.x * t, z = at.z + v.z * t;
      found = fabsf(x - a->pos.x) < FIREBALL_REACH_X && fabsf(z - a->pos.z) < FIREBALL_REACH_Z;
      line = z;
    }
  });
  if (!found) return false;
  p->policy = "off a fireball's path";
  *buttons = leave_line(a, line, FIREBALL_REACH_Z + 4.0f);
  return *buttons != 0;
}

// The depth lines the split's skeletons stand on, or will once they have fanned out: the copies' places
// while they fan out, the real one's place at the middle of the screen while it walks there.
i32 split_lines(const enemy_t* main, f32* lines, i32 capacity) {
  i32 n = 0;
  s_enemy_pool.walk([&](enemy_t* o) {
    if (n >= capacity || !o->actor.alive || !o->is_boss || o->actor.type != BOSS_OSSVEK_PHASE_1) return;
    if (o->state == ENEMY_DEATH) return;
    f32 z = o->actor.pos.z;
    if (o->fragile && o->phase == OSSVEK_SPLIT) z = boss_dest(o).z;
    if (o == main && o->phase == OSSVEK_SPLIT) {
      f32 lo, hi;
      walkable_depth_range_at(s_camera.pos.x, &lo, &hi);
      z = (lo + hi) * 0.5f;
    }
    lines[n++] = z;
  });
  return n;
}

// The depth nearest `want` that lies at least LANE_CLEAR off every line and on the floor at x; `want`
// itself when there is none.
f32 clear_lane(const f32* lines, i32 n, f32 x, f32 want) {
  f32 lo, hi;
  walkable_depth_range_at(x, &lo, &hi);
  f32 best = want, best_d = 1e30f;
  auto consider = [&](f32 z) {
    if (z < lo + 3.0f || z > hi - 3.0f) return;
    for (i32 i = 0; i < n; ++i)
      if (fabsf(z - lines[i]) < LANE_CLEAR) return;
    if (fabsf(z - want) < best_d) {
      best_d = fabsf(z - want);
      best = z;
    }
  };
  for (f32 z = lo + 3.0f; z <= hi - 3.0f; z += 1.0f) consider(z);
  return best;
}

// The copies of a split stand still and thrust at a hero on their depth line, knocking it along the line
// onto the next: the hero keeps to lanes off every line, walks along one to beside a copy, then steps
// onto the copy's line striking, from the side where no other skeleton stands on that line. Any blow
// breaks a copy; once they are all broken the real one fights on.
bool split(scripted_player_t* p, const actor_t* a, enemy_t* main, u32* buttons) {
  if (main->actor.type != BOSS_OSSVEK_PHASE_1) return false;
  if (!boss_ossvek_clones_alive() && main->phase != OSSVEK_SPLIT) return false;
  f32 lines[16];
  const i32 n = split_lines(main, lines, 16);
  // Whether a skeleton other than `except` stands on depth z within a thrust of x (it turns to thrust).
  auto threatened = [&](const enemy_t* except, f32 x, f32 z) {
    bool found = false;
    s_enemy_pool.walk([&](enemy_t* o) {
      if (o == except || !o->actor.alive || !o->is_boss || o->actor.type != BOSS_OSSVEK_PHASE_1) return;
      if (o->state == ENEMY_DEATH || fabsf(o->actor.pos.z - z) >= LINE_REACH + 2.0f) return;
      if (fabsf(x - o->actor.pos.x) < THRUST_REACH_X) found = true;
    });
    return found;
  };
  // The place beside a copy it is struck from: the side no other skeleton on its line can thrust at,
  // on the screen; `open` false when neither side is.
  auto beside = [&](const enemy_t* o, f32 from_x, bool* open) {
    const f32 first = from_x < o->actor.pos.x ? -1.0f : 1.0f;
    for (const f32 side : {first, -first}) {
      const f32 x = o->actor.pos.x + side * STRIKE_X;
      if (x > s_camera.pos.x - HERO_BAND && x < s_camera.pos.x + HERO_BAND && !threatened(o, x, o->actor.pos.z)) {
        *open = true;
        return x;
      }
    }
    *open = false;
    return o->actor.pos.x + first * STRIKE_X;
  };
  enemy_t* target = nullptr;
  f32 best = 1e30f;
  s_enemy_pool.walk([&](enemy_t* o) {
    if (!o->actor.alive || !o->is_boss || o->actor.type != BOSS_OSSVEK_PHASE_1) return;
    if (!o->fragile && o->phase != OSSVEK_STANDING) return;  // the real one while it stands like a copy
    if (o->state == ENEMY_DEATH || o->phase == OSSVEK_SPLIT || boss_invulnerable(o)) return;
    bool open = false;
    const f32 x = beside(o, a->pos.x, &open);
    f32 d = fabsf(x - a->pos.x) + 2.0f * fabsf(o->actor.pos.z - a->pos.z) + (open ? 0.0f : 1e6f);
    if (o == p->target) d -= 60.0f;  // the one gone for is kept unless another is much nearer
    if (d < best) {
      best = d;
      target = o;
    }
  });
  if (!target) {
    p->policy = "wait out the split off its lines";
    *buttons = walk_to(a, a->pos.x, clear_lane(lines, n, a->pos.x, a->pos.z));
    return true;
  }
  const actor_t& c = target->actor;
  bool open = false;
  const f32 want_x = beside(target, a->pos.x, &open);
  const f32 lane = clear_lane(lines, n, want_x, c.pos.z);
  const f32 dz = c.pos.z - a->pos.z;
  // Once beside it the hero stays there while it turns and steps (which move it a little).
  const f32 off_side = (a->pos.x - c.pos.x) * (want_x > c.pos.x ? 1.0f : -1.0f);  // how far out on that side
  if (p->target != target || off_side < 2.0f || off_side > STRIKE_X + 20.0f) p->beside_copy = false;
  if (fabsf(want_x - a->pos.x) <= 4.0f) p->beside_copy = true;
  p->target = target;
  if (!p->beside_copy) {
    p->policy = "along a lane to beside a copy";
    const bool in_lane = fabsf(a->pos.z - lane) <= 3.0f;
    *buttons = in_lane ? walk_to(a, want_x, lane) : walk_to_depth(a, lane);
    if (in_lane && *buttons == 0) *buttons = want_x > a->pos.x ? PAD_RIGHT : PAD_LEFT;
    return true;
  }
  // A copy thrusts the moment a hero comes within a blow's depth of its line, and its blow comes as
  // fast as the hero's: the hero draws a thrust by stepping just within that depth, waits just outside
  // it while the thrust's blow is out, and steps in striking as the blow ends. Once the hero's combo
  // runs the copy starts no other thrust.
  const bool thrusting = target->state == ENEMY_ATTACK_1 || target->state == ENEMY_ATTACK_2;
  // The side of its line to wait on: the one no other skeleton's blow reaches, nearer the hero.
  f32 from_side = a->pos.z < c.pos.z ? -1.0f : 1.0f;
  auto reached = [&](f32 z) {
    bool found = false;
    s_enemy_pool.walk([&](enemy_t* o) {
      if (o == target || !o->actor.alive || !o->is_boss || o->actor.type != BOSS_OSSVEK_PHASE_1) return;
      if (o->state == ENEMY_DEATH) return;
      if (fabsf(o->actor.pos.z - z) < LINE_REACH + 1.0f && fabsf(a->pos.x - o->actor.pos.x) < COPY_REACH_X) found = true;
    });
    return found;
  };
  if (reached(c.pos.z + from_side * HOVER_OFF) && !reached(c.pos.z - from_side * HOVER_OFF)) from_side = -from_side;
  if (thrusting && c.tick < THRUST_PASSED) {
    p->policy = "just off the copy's line while it thrusts";
    *buttons = walk_to_depth(a, c.pos.z + from_side * HOVER_OFF);
    return true;
  }
  const bool facing = (c.pos.x < a->pos.x) == (a->facing != 0);
  if (!facing) {
    p->policy = "face the copy";
    *buttons = c.pos.x > a->pos.x ? PAD_RIGHT : PAD_LEFT;
    return true;
  }
  p->policy = thrusting ? "strike the copy as its thrust ends" : "draw the copy's thrust";
  *buttons = fabsf(dz) < STRIKE_DEPTH ? ((p->held & PAD_X) ? 0 : PAD_X) : (dz > 0.0f ? PAD_DOWN : PAD_UP);
  return true;
}

// The first form leaps to the far side of the screen at the hero's depth and, landing, sends its swoosh
// flying along that line: from the leap on the hero keeps off the skeleton's line, and off the line of a
// swoosh on its way.
bool off_swoosh(scripted_player_t* p, const actor_t* a, const enemy_t* e, u32* buttons) {
  f32 d = 0.0f;
  const prop_t* sw = nearest_prop(prop_type_find("ossvek_swoosh"), a, &d);
  const bool leaping = e->phase == OSSVEK_LEAP || e->state == ENEMY_ATTACK_2;
  if (!sw && !leaping) return false;
  const f32 line = sw ? sw->actor.pos.z : e->actor.pos.z;
  if (fabsf(a->pos.z - line) >= SWOOSH_CLEAR) return false;
  if (sw) {
    const f32 dx = sw->actor.pos.x - a->pos.x;
    const bool coming = (dx > 0.0f) == (sw->motion_velocity.x < 0.0f);
    if (!coming && fabsf(dx) > 30.0f) return false;
  }
  p->policy = "off the swoosh's line";
  *buttons = leave_line(a, line, SWOOSH_CLEAR);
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
  if (type == BOSS_OSSVEK_PHASE_1 && off_swoosh(p, a, e, buttons)) return true;
  if (split(p, a, e, buttons)) return true;
  if (type == BOSS_OSSVEK_PHASE_2 && off_fireball(p, a, buttons)) return true;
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
      if (ahead > -4.0f) {
        // No room behind it: the hero waits beside its line, out of the blow held in front.
        p->policy = "clear of the breath's blow";
        *buttons = leave_line(a, e->actor.pos.z, BLOW_CLEAR);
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
