// The time grell: a glowing patroller that never fights. It warps about the
// view five times and back to where it was placed, blinks faster and faster
// for four seconds, and then bursts: every hero is knocked over, the enemies
// in view go down, the world slows to a near stop while forced snapshots are
// taken, and the time device winds the stage back. Beaten, it vanishes at
// once; once a rewind has run, every time grell still standing vanishes.
//
// Its snapshot pushes and the rewind start are made from inside the world
// update; the rewind module records them and runs them as the update's last
// step.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "fx/fx.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

enum : i32 {
  PHASE_MATERIALISE = 0,
  PHASE_LINGER = 1,
  PHASE_DEMATERIALISE = 2,
  PHASE_COUNTDOWN = 3,
  PHASE_BURST = 4,
  SHIMMER_TICKS = 25,
  LINGER_TICKS = 10,
  COUNTDOWN_TICKS = 240,
  BURST_TICKS = 40,
  RINGS = 8,
  TIMER = 2,          // the cooldown slot of the linger, the blinks and the snapshots
  WARPS = 2,          // the boss counter of the warps left
};
const u32 SNAPSHOT_BYTES = 524288;
const u32 FX_SPRITE_LIMIT = 2000;

// The recolour patroller's states and suffixes, under the green prefix.
struct anim_row_t {
  u32 state;
  const char* suffix;
};
const anim_row_t k_anims[] = {
    {ENEMY_IDLE, "idle"},          {ENEMY_WALK, "walk"},
    {ENEMY_RUN, "run"},            {ENEMY_JUMP, "jump"},
    {ENEMY_FALL, "fall"},          {ENEMY_LAND, "land"},
    {ENEMY_ATTACK_1, "attack_1"},  {ENEMY_ATTACK_2, "attack_2"},
    {ENEMY_QUICKCOMBO, "quickcombo"}, {ENEMY_DIVE_ATTACK, "dive_attack"},
    {ENEMY_RUNNING_KICK, "runningkick"}, {ENEMY_KNOCKDOWN, "knockdown"},
    {ENEMY_RECOVER, "recover"},    {ENEMY_HIT_LOW, "hit_low"},
    {ENEMY_HIT_HIGH, "hit_high"},  {ENEMY_HIT_BACK, "hit_back"},
    {ENEMY_STUN, "stun"},          {ENEMY_GRAB, "grab"},
    {ENEMY_DEATH, "death"},        {ENEMY_SPAWN_WARP, "spawn_warp"},
    {ENEMY_SPAWN_HIDING, "spawn_hiding"}, {ENEMY_SPAWN_FLIP, "spawn_flip"},
};

grell_attack_row_t attack_row(u32 state) {
  switch (state) {
    case ENEMY_ATTACK_1: return {5.0f, 12, 11, 5, 5.0f, 5.0f, 1, 0, 1, 0, 50};
    case ENEMY_ATTACK_2: return {5.0f, 12, 12, 5, 2.0f, 0.0f, 0, 0, 1, 0, 50};
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4: return {10.0f, 12, 13, 5, 6.0f, 6.0f, 1, 0, 1, 0, 0};
    case ENEMY_COMBO_5: return {2.0f, 6, 11, 5, 3.0f, 10.0f, 1, 0, 0, 0, 0};
    case ENEMY_AOE_ATTACK: return {10.0f, 12, 13, 5, 5.0f, 10.0f, 1, 0, 0, 0, 0};
    case ENEMY_DIVE_ATTACK: return {2.0f, 6, 11, 5, 3.0f, -3.0f, 0, 0, 1, 0, 0};
    case ENEMY_RUNNING_KICK: return {2.0f, 12, 11, 5, 5.0f, 5.0f, 1, 0, 1, 0, 0};
    case ENEMY_KNOCKDOWN: return {2.0f, 12, 11, 6, 1.5f, 5.0f, 1, 0, 0, 0, 0};
    case ENEMY_CHARGE: return {10.0f, 12, 13, 5, 3.0f, 6.0f, 1, 0, 0, 0, 0};
    case ENEMY_STUN: return {2.0f, 0, 11, 1, 5.0f, 5.0f, 1, 0, 0, 0, 0};
    case ENEMY_GRAB: return {0.0f, 0, 0, 1, 0.0f, 0.0f, 0, 1, 0, 0, 0};
    case ENEMY_THROW: return {2.0f, 0, 0, 5, 3.0f, 10.0f, 1, 0, 0, 0, 0};
    default: return {2.0f, 12, 11, 5, 0.0f, 0.0f, 0, 0, 0, 0, 0};
  }
}

void hide(actor_t* a) {
  a->colour &= 0x00FFFFFFu;
  a->shadow = 0;
}

// A random point of the view on the floor (two random steps, x first).
vec3 random_view_point() {
  f32 c = floorf(camera_x()), w = camera_half_play_width();
  vec3 p;
  p.x = (c - w) + game_randf() * 2.0f * w;
  p.y = 0.0f;
  f32 lo, hi;
  ground_height_at(p.x, &lo, &hi);
  p.z = lo + game_randf() * (hi - lo);
  return p;
}

// The countdown's last tick: the burst.
void burst(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 c = camera_x(), lo, hi;
  ground_height_at(c, &lo, &hi);
  e->phase = PHASE_BURST;
  e->cooldown[TIMER] = 0;
  e->carry_timer = 0;
  hide(a);
  s_snapshots_on = 0;
  const vec3 centre = {c, 0.0f, lo + (hi - lo) * 0.5f};
  fx_area_emitter_spawn(2, &centre, 40, 30, 20.0f, 240.0f, 0, 0);
  if (fx_sprite_count() < FX_SPRITE_LIMIT) {
    fx_sprite_spawn_once("fx_explosion_ground", a->pos, 2, 1, (u32)(a->depth + 1), 1.0f);
  }
  heroes_hit_all();
  enemies_knock_down_in_view();
  for (i32 i = 0; i < RINGS; i++) {
    // Both numbers are drawn whether or not the ring pool has room.
    f32 size = 10.0f + game_randf() * 50.0f;
    f32 reach = 50.0f + game_randf() * 200.0f;
    fx_tween_t ring = {};
    ring.start_x = ring.end_x = a->pos.x;
    ring.start_y = ring.end_y = a->pos.y + 25.0f;
    ring.start_z = ring.end_z = a->pos.z - 1.0f;
    ring.start_color = ring.end_color = 0xFFFFFFFFu;
    ring.start_radius = 25.0f;
    ring.end_radius = reach;
    ring.start_width = ring.end_width = size;
    ring.render_queue = 2;
    ring.depth = -1;
    // The ring's integer fields in the record's order: queue 2, depth -1,
    // material 5, ease 2, age 0, 45 ticks, 30 sides.
    ring.material = 5;
    ring.ease = 2;
    ring.age = 0;
    ring.duration = 45;
    ring.sides = 30;
    fx_tween_spawn(&ring);
  }
}

// One burst tick: the snapshots, the slowing world, and at its end the rewind; false once the grell is gone.
bool burst_tick(enemy_t* e) {
  if (e->carry_timer == BURST_TICKS) {
    enemy_destroy(e);
    s_game.time_scale = 1.0f;
    s_game.slowmo_accum = 0.0f;
    rewind_start();
    return false;
  }
  i32& timer = e->cooldown[TIMER];
  if (timer <= 0) {
    i32 pushes = 1 + (e->carry_timer > 10) + (e->carry_timer > 20) + (e->carry_timer > 30);
    for (i32 i = 0; i < pushes; i++) rewind_push_snapshot(SNAPSHOT_BYTES, true);
    timer = (i32)math_remap_clamped((f32)e->carry_timer, 0.0f, 30.0f, 5.0f, 0.0f);
  }
  f32 scale = math_remap_clamped((f32)e->carry_timer, 0.0f, (f32)BURST_TICKS, 1.0f, 0.02f);
  scale = scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
  s_game.time_scale = scale;
  if (scale == 1.0f) s_game.slowmo_accum = 0.0f;
  e->carry_timer++;
  timer--;
  return true;
}

}  // namespace

void grell_time_set_anims(enemy_t* e) {
  char name[64];
  for (const anim_row_t& row : k_anims) {
    snprintf(name, sizeof(name), "grell_patroller_green_%s", row.suffix);
    e->actor.state_anims[row.state] = (u32)anim_find(name);
  }
}

void grell_time_update(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  }
  f32 r = 10.0f + game_randf() * 20.0f;
  i32& timer = e->cooldown[TIMER];
  if (e->phase == PHASE_MATERIALISE) {
    f32 t = (f32)e->carry_timer / (f32)SHIMMER_TICKS;
    f32 eased = t * (2.0f - t);
    a->interlace = (1.0f - eased) * r;
    if (e->carry_timer < SHIMMER_TICKS) {
      e->carry_timer++;
      return;
    }
    if (e->boss_counter[WARPS] > 0) {
      e->boss_counter[WARPS]--;
      e->phase = PHASE_LINGER;
      timer = LINGER_TICKS;
    } else {
      e->phase = PHASE_COUNTDOWN;
      timer = 0;
    }
    a->interlace = 0.0f;
    e->carry_timer = 0;
  }
  if (e->phase == PHASE_LINGER) {
    if (timer > 0) {
      timer--;
      return;
    }
    e->phase = PHASE_DEMATERIALISE;
    timer = 0;
    e->carry_timer = 0;
  }
  if (e->phase == PHASE_DEMATERIALISE) {
    f32 t = (f32)e->carry_timer / (f32)SHIMMER_TICKS;
    a->interlace = t * t * r;
    if (e->carry_timer < SHIMMER_TICKS) {
      e->carry_timer++;
      return;
    }
    vec3 next = e->boss_counter[WARPS] > 0 ? random_view_point() : e->home;
    a->interlace = r;
    a->pos = next;
    e->phase = PHASE_MATERIALISE;
    e->carry_timer = 0;
    return;
  }
  if (e->phase == PHASE_COUNTDOWN) {
    if (e->carry_timer < COUNTDOWN_TICKS) {
      if (timer <= 0) a->flash_colour = 0xFFFFFFFFu;
      if (timer <= -3) {
        a->flash_colour &= 0x00FFFFFFu;
        timer = (i32)(30.0f - (f32)e->carry_timer * 25.0f / 240.0f);
      }
      timer--;
      e->carry_timer++;
    } else {
      burst(e);
    }
  }
  if (e->phase == PHASE_BURST) burst_tick(e);
}

void grell_time_attack_setup(enemy_t* e) { grell_fill_attack(e, attack_row(e->state)); }

u32 grell_time_on_think(enemy_t* e) {
  if (e->health > 0.0f && s_rewinding) {
    hide(&e->actor);
    return 0;
  }
  if (e->health > 0.0f && !s_rewind_used) return 0;
  enemy_destroy(e);
  return 0;
}
