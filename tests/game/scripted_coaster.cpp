#include "scripted_coaster.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "coaster/coaster.h"
#include "harness.h"
#include "hud/mash_prompt.h"
#include "input/input.h"
#include "level/camera.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "scripted_player.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 PAD_X = 1u << INPUT_BUTTON_X;  // fire
const u32 PAD_Y = 1u << INPUT_BUTTON_Y;  // the super laser
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

// What the ride shows of the crosshair and the shots: it moves 3 px a tick
// within its box, and a shot lands nine tenths of the way from the gun to
// where the crosshair stands when the shot ends, 10 ticks after it leaves.
const f32 AIM_STEP = 3.0f;
const f32 CROSS_X_MIN = 20.0f, CROSS_X_MAX = 460.0f, CROSS_Y_MIN = 20.0f, CROSS_Y_MAX = 150.0f;
const f32 SHOT_REACH = 0.9f;
const f32 SHOT_TICKS = 10.0f;
const f32 SUPER_FULL = 200.0f;
const f32 DEAD_ZONE = 1.5f;  // the crosshair is left alone this close to where it should be
const f32 MARGIN = 4.0f;     // aimed this far inside a target's reach
const f32 THREAT_KEPT_TICKS = 30.0f;  // a threat aimed at is kept over one due this much sooner at most
const f32 TAKEN_WITHIN = 30.0f;       // another rider's crosshair this near a target is on it

// What the stage shows of its targets: a pie grows from 15 to 25 px of reach
// over its flight, an eyeball's reach is three quarters of its drawn width, a
// grell's body is 16 by 32 px about its position and a shot's splash there
// 10 px, the eye's reach 15 px.
const f32 PIE_REACH = 15.0f, PIE_GROWTH = 10.0f;
const f32 EYEBALL_REACH = 0.75f;
const f32 GRELL_REACH = 10.0f, GRELL_HALF_HEIGHT = 16.0f;
const f32 EYE_REACH = 15.0f;
const u32 TARGETS_MAX = COASTER_PIE_CAPACITY + COASTER_EYEBALL_CAPACITY + COASTER_GRELL_CAPACITY + 1;

const f32 NOT_A_THREAT = 1e9f;

enum target_kind_t { TARGET_PIE, TARGET_EYEBALL, TARGET_GRELL, TARGET_EYE };

struct target_t {
  const void* id;
  target_kind_t kind;
  f32 x, y;     // where a shot should land
  f32 reach;    // how far from that point it still hits
  f32 ticks;    // until it lands on the carts (a threat), or NOT_A_THREAT
  f32 aim_x, aim_y;  // where the crosshair must stand for that
};

struct rider_view_t {
  i32 slot;
  u32 colour;
  f32 cross_x, cross_y;
  f32 gun_x, gun_y;
  bool laser;  // instant shots at the crosshair itself
};

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The gun as the screen shows it: where this rider's latest shot left from,
// or with none in flight the rider's cart.
void gun_point(u32 colour, f32* x, f32* y) {
  *x = 240.0f, *y = 235.0f;
  if (const prop_t* cart = coaster_cart(coaster_cart_of_colour(colour))) {
    const vec3 at = {cart->actor.pos.x, 0.0f, cart->actor.pos.z - cart->actor.pos.y};
    const u64 view = camera_project_point(&at);
    *x = (f32)(i32)(u32)view, *y = (f32)(i32)(u32)(view >> 32);
  }
  u32 youngest = ~0u;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->behavior != PROP_BEHAVIOUR_RIDER_SHOT) return;
    coaster_bullet_data_t d;
    memcpy(&d, p->behavior_data.bytes, sizeof d);
    if (d.colour != colour || d.flight < 2.0f || p->frames_alive >= youngest) return;
    youngest = p->frames_alive;
    *x = d.start[0], *y = d.start[1];
  });
}

// Where the crosshair must stand for a shot to land on (x, y), kept in its
// box; false when a shot from there still misses by `reach` or more.
bool aim_for(const rider_view_t& r, target_t* t) {
  f32 ax = t->x, ay = t->y;
  if (!r.laser) {
    ax = r.gun_x + (t->x - r.gun_x) / SHOT_REACH;
    ay = r.gun_y + (t->y - r.gun_y) / SHOT_REACH;
  }
  ax = clampf(ax, CROSS_X_MIN, CROSS_X_MAX);
  ay = clampf(ay, CROSS_Y_MIN, CROSS_Y_MAX);
  f32 hx = ax, hy = ay;
  if (!r.laser) {
    hx = r.gun_x + (ax - r.gun_x) * SHOT_REACH;
    hy = r.gun_y + (ay - r.gun_y) * SHOT_REACH;
  }
  t->aim_x = ax, t->aim_y = ay;
  return hypotf(hx - t->x, hy - t->y) < t->reach;
}

// Ticks the crosshair needs to stand where `t` asks, and the shot's flight.
f32 ticks_to_hit(const rider_view_t& r, const target_t& t) {
  const f32 d = fmaxf(fabsf(t.aim_x - r.cross_x), fabsf(t.aim_y - r.cross_y));
  return d / AIM_STEP + (r.laser ? 1.0f : SHOT_TICKS);
}

// Everything on the screen a shot can land on, with where to aim for it.
u32 targets_seen(const rider_view_t& r, target_t* out, u32 capacity) {
  u32 n = 0;
  auto add = [&](target_t t) {
    if (n < capacity && aim_for(r, &t)) out[n++] = t;
  };
  if (s_coaster.pies.items) {
    s_coaster.pies.walk([&](coaster_pie_t* q) {
      if (q->hits_left == 0 || q->flight <= 0) return;
      const f32 reach = (f32)q->age * PIE_GROWTH / (f32)q->flight + PIE_REACH;
      add({q, TARGET_PIE, q->pos[0], q->pos[1], reach - MARGIN, (f32)q->flight - (f32)q->age, 0, 0});
    });
  }
  if (s_coaster.eyeballs.items) {
    s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
      if (!e->hittable || !e->actor.sprite) return;
      const f32 reach = (f32)e->actor.sprite->source_width * EYEBALL_REACH * e->actor.scale;
      add({e, TARGET_EYEBALL, e->actor.pos.x, e->actor.pos.y, reach - MARGIN, e->flight - (f32)e->age, 0, 0});
    });
  }
  if (s_coaster.grells.items) {
    s_coaster.grells.walk([&](enemy_t* g) {
      if (g->state == COASTER_GRELL_FALL || g->health <= 0.0f) return;
      // Its body, or, below the crosshair's reach, the top of it.
      const f32 x = g->actor.pos.x, y = g->actor.pos.y;
      const u32 before = n;
      const f32 reach = GRELL_REACH - MARGIN * 0.5f;
      add({g, TARGET_GRELL, x, y, reach, NOT_A_THREAT, 0, 0});
      if (n == before) add({g, TARGET_GRELL, x, y - GRELL_HALF_HEIGHT, reach, NOT_A_THREAT, 0, 0});
    });
  }
  const enemy_t& eye = s_coaster.eye;
  if (eye.actor.alive && eye.state == COASTER_EYE_FIGHT) {
    add({&eye, TARGET_EYE, eye.actor.pos.x, eye.actor.pos.y, EYE_REACH - MARGIN, NOT_A_THREAT, 0, 0});
  }
  return n;
}

bool is_threat(const target_t& t) { return t.kind == TARGET_PIE || t.kind == TARGET_EYEBALL; }

// Whether a rider of a lower slot has its crosshair on `t` already: riders
// share out what the view holds rather than all shooting at one target.
bool taken(const rider_view_t& r, const target_t& t) {
  for (i32 slot = 0; slot < r.slot; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined || p.hero == 0 || p.colour >= COASTER_RIDERS) continue;
    const f32* cross = s_coaster.riders[p.colour].crosshair;
    if (hypotf(cross[0] - t.x, cross[1] - t.y) < TAKEN_WITHIN) return true;
  }
  return false;
}

// The threat due first that a shot can still meet in time (the one aimed at
// last tick while it is not much later); else the target aimed at last tick
// while it can be hit; else the one nearest the crosshair. A target another
// rider is on comes after every other.
const target_t* choose(const rider_view_t& r, const target_t* t, u32 n, const void* last) {
  for (const bool share : {true, false}) {
    const target_t *first = nullptr, *kept = nullptr;
    for (u32 i = 0; i < n; ++i) {
      if (!is_threat(t[i]) || ticks_to_hit(r, t[i]) >= t[i].ticks || (share && taken(r, t[i]))) continue;
      if (!first || t[i].ticks < first->ticks) first = &t[i];
      if (t[i].id == last) kept = &t[i];
    }
    if (first) return kept && kept->ticks <= first->ticks + THREAT_KEPT_TICKS ? kept : first;
  }
  for (const bool share : {true, false}) {
    for (u32 i = 0; i < n; ++i) {
      if (t[i].id == last && !(share && taken(r, t[i]))) return &t[i];
    }
    const target_t* nearest = nullptr;
    f32 best = 1e30f;
    for (u32 i = 0; i < n; ++i) {
      if (share && taken(r, t[i])) continue;
      const f32 d = hypotf(t[i].aim_x - r.cross_x, t[i].aim_y - r.cross_y);
      if (d < best) best = d, nearest = &t[i];
    }
    if (nearest) return nearest;
  }
  return nullptr;
}

}  // namespace

bool scripted_coaster_riding() { return s_coaster_active && s_game.brawler_level == COASTER_LEVEL; }

u32 scripted_coaster_think(scripted_player_t* p) {
  const player_t& pl = s_players[p->slot];
  if (pl.hero == 0 || pl.colour >= COASTER_RIDERS || s_game.cutscene_freeze) {
    p->policy = "ride";
    return 0;
  }
  rider_view_t r = {};
  r.slot = p->slot;
  r.colour = pl.colour;
  const coaster_rider_t& rider = s_coaster.riders[pl.colour];
  r.cross_x = rider.crosshair[0], r.cross_y = rider.crosshair[1];
  r.laser = rider.laser_ticks > 0;
  gun_point(r.colour, &r.gun_x, &r.gun_y);

  target_t seen[TARGETS_MAX];
  const u32 n = s_coaster.shooting_enabled ? targets_seen(r, seen, TARGETS_MAX) : 0;
  const target_t* t = choose(r, seen, n, p->target);
  if (!t) {
    p->target = nullptr;
    p->policy = s_coaster.shooting_enabled ? "nothing to shoot" : "wait to shoot";
    return 0;
  }
  p->target = t->id;
  u32 b = 0;
  if (t->aim_x > r.cross_x + DEAD_ZONE) b |= PAD_RIGHT;
  if (t->aim_x < r.cross_x - DEAD_ZONE) b |= PAD_LEFT;
  if (t->aim_y > r.cross_y + DEAD_ZONE) b |= PAD_DOWN;
  if (t->aim_y < r.cross_y - DEAD_ZONE) b |= PAD_UP;
  // Fire once the crosshair stands where the shot lands on the target.
  const f32 off = hypotf(t->aim_x - r.cross_x, t->aim_y - r.cross_y) * (r.laser ? 1.0f : SHOT_REACH);
  if (off < t->reach) b |= PAD_X;
  if (!r.laser && pl.super >= SUPER_FULL && !(p->held & PAD_Y)) b |= PAD_Y;
  static const char* const k_what[] = {"shoot the pie", "shoot the eyeball", "shoot the grell", "shoot the eye"};
  p->policy = k_what[t->kind];
  return b;
}

f32 scripted_coaster_boss_health(bool* any) {
  const enemy_t& eye = s_coaster.eye;
  *any = scripted_coaster_riding() && eye.actor.alive;
  return *any && eye.health > 0.0f ? eye.health : 0.0f;
}

std::string scripted_coaster_describe() {
  if (!scripted_coaster_riding()) return "";
  const coaster_phase_t& ph = s_coaster.phase;
  char line[256];
  snprintf(line, sizeof line,
           "\n  coaster phase %u timer %u, grells %u spawned %u beaten of %d, end %u at %u, shooting %u, "
           "camera follows %u, final segment %u, eye %s state %u health %.0f, mash %d",
           ph.phase, ph.phase_timer, ph.grells_spawned, ph.grells_defeated, ph.grell_quota, s_coaster.end_state,
           s_coaster.end_timer, s_coaster.shooting_enabled, s_coaster.camera_follows, s_coaster.final_segment,
           s_coaster.eye.actor.alive ? "on" : "off", s_coaster.eye.state, s_coaster.eye.health, s_mash.mash_count);
  std::string out = line;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined || p.colour >= COASTER_RIDERS) continue;
    const coaster_rider_t& r = s_coaster.riders[p.colour];
    snprintf(line, sizeof line, "\n  rider %d: seat %u crosshair (%.0f, %.0f) health %.0f lives %d super %.0f laser %d",
             slot, p.hero, r.crosshair[0], r.crosshair[1], p.health, p.lives, p.super, r.laser_ticks);
    out += line;
  }
  if (s_coaster.grells.items) {
    s_coaster.grells.walk([&](enemy_t* g) {
      snprintf(line, sizeof line, "\n  grell at (%.0f, %.0f) state %u health %.0f", g->actor.pos.x, g->actor.pos.y,
               g->state, g->health);
      out += line;
    });
  }
  return out;
}

bool scripted_coaster_enter_second_visit(scripted_stage_t* s, i32 players, u64 seed, u32 first_budget,
                                         i32 story_position) {
  if (!scripted_stage_enter(s, COASTER_LEVEL, players, seed)) return false;
  if (story_position >= 0) s_game.progress = story_position;
  if (scripted_stage_run(s, first_budget) != SCRIPTED_EXIT) return false;
  for (i32 i = 0; i < s->players; ++i) scripted_player_release(&s->slots[i]);
  if (!harness_ticks_until([] { return !s_game.transition_active && s_game.mode == GAME_MODE_VEHICLE; })) {
    return false;
  }
  // The vehicle mode's ride ends where its level's script takes the story on:
  // back on level 7, whose phase record the first visit left in the balloons.
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
  if (!harness_ticks_until([] { return !s_game.transition_active && scripted_coaster_riding() && s_players[0].hero; }))
    return false;
  s->lives_lost = 0;
  s->ticks = 0;
  s->inputs.clear();
  s->boss_max = 0.0f;
  s->boss_curve.clear();
  s->end = SCRIPTED_RUNNING;
  return s_coaster.phase.phase == COASTER_PHASE_EYE;
}
