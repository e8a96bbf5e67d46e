// The green hero boss: set-up, attack table, the escape's landing and taunt,
// the juggle break-out, the outline sparkle, the orb and the defeat.
#include "bosses/boss_green.h"

#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "core/hash.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "enemies/grell_common.h"
#include "fx/fx_missiles.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "particles/particles.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

// Runs the green boss: his steering towards the heroes, his attacks, his two escapes and his
// defeat. boss_green_update picks a target and turns the situation into pressed and held controls,
// roaming beside the hero until something sends him to engage. At two health limits engage throws
// him into an escape: the think callback drops him at mid-screen, and the frame callback lands
// him, sets the machine prop firing and holds his taunt until it is done. The orb follows the same
// busy test, and the tick counts here belong to its layers.
u32 s_boss_green_orb_ticks[BOSS_GREEN_ORB_LAYERS] = {2147483647u, 2147483647u, 2147483647u, 2147483647u};

namespace {

const char k_name[] = "green_vigilor";
const char k_orb_loop[] = "sfx_orb_green_loop";
// Indexed by the number of escapes done: with 300 health he leaves below 198 and again below 99.
const f32 k_escape_limits[2] = {0.66f, 0.33f};
const f32 k_escape_jump = 20.0f;

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "green_idle"},
    {ENEMY_WALK, "green_walk"},
    {ENEMY_RUN, "green_run"},
    {ENEMY_SLIDE, "green_slide"},
    {ENEMY_JUMP, "green_jump"},
    {ENEMY_FALL, "green_fall"},
    {ENEMY_LAND, "green_land"},
    {ENEMY_ATTACK_1, "green_combo_1"},
    {ENEMY_ATTACK_1_MOVING, "green_combo_1_moving"},
    {ENEMY_ATTACK_2, "green_combo_2"},
    {ENEMY_QUICKCOMBO, "green_combo_3"},
    {ENEMY_COMBO_4, "green_combo_4"},
    {ENEMY_COMBO_5, "green_combo_5"},
    {ENEMY_RISING_ATTACK, "green_rising_attack"},
    {ENEMY_DIVE_ATTACK, "green_dive_attack"},
    {ENEMY_DOWN_ATTACK, "green_down_attack"},
    {ENEMY_DOWN_LANDING, "green_down_landing"},
    {ENEMY_RUNNING_KICK, "green_runningkick"},
    {ENEMY_ENTRANCE, "green_entrance"},
    {ENEMY_BACKFLIP, "green_backflip"},
    {ENEMY_KNOCKDOWN, "green_knockdown"},
    {ENEMY_RECOVER, "green_recover"},
    {ENEMY_HIT_LOW, "green_hit_low"},
    {ENEMY_HIT_HIGH, "green_hit_high"},
    {ENEMY_HIT_BACK, "green_hit_back"},
    {ENEMY_STUN, "green_stun"},
    {ENEMY_GRAB, "green_grab"},
    {ENEMY_GRAB_PUNCH, "green_grab_punch"},
    {ENEMY_GRAB_KICK, "red_grab_kick"},
    {ENEMY_THROW, "green_throw"},
    {ENEMY_TAUNT, "green_taunt"},
    {ENEMY_SUMMON, "green_summon"},
};

// One drawn layer of the orb; depth_offset is added to his own draw depth, and the order in
// k_orb_layers matches the counts in s_boss_green_orb_ticks.
struct orb_layer_t {
  const char* anim;
  u32 colour;
  i32 depth_offset;
};
const orb_layer_t k_orb_layers[BOSS_GREEN_ORB_LAYERS] = {
    {"green_orb", 0x80FFFFFFu, 1},
    {"green_electricity", 0xFFFFFFFFu, -1},
    {"green_swirl_front", 0xFFFFFFFFu, -1},
    {"green_swirl_back", 0xFFFFFFFFu, 1},
};

// His outgoing attack of state `s`: a hero's moves, struck at heroes and props.
grell_attack_row_t attack_row(u32 s) {
  // Differs from the shared boss table in its numbers and in having rows for the rising and the
  // down attack, the second being the move that ends a juggle in boss_green_on_think. A state
  // without a row, such as the summon, gets the plain 2 damage.
  grell_attack_row_t row;
  //          damage, pause, effect, kinds, along, up, knockdown, grab, side, bounces, sparks
  switch (s) {
    case ENEMY_ATTACK_1: row = {2, 12, 11, 5, 2, 0, 0, 0, 1, 0, 50}; break;
    case ENEMY_ATTACK_2: row = {2, 12, 12, 5, 2, 0, 0, 0, 1, 0, 50}; break;
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4: row = {2, 12, 13, 5, 2, 0, 0, 0, 1, 0, 0}; break;
    case ENEMY_COMBO_5: row = {5, 12, 11, 5, 3, 9.9f, 1, 0, 0, 0, 0}; break;
    case ENEMY_RISING_ATTACK: row = {2, 12, 1, 5, 3, 8, 1, 0, 1, 0, 0}; break;
    case ENEMY_AOE_ATTACK: row = {10, 12, 13, 5, 5, 10, 1, 0, 0, 0, 0}; break;
    case ENEMY_DIVE_ATTACK: row = {2, 6, 11, 5, 3, -3, 0, 0, 1, 0, 0}; break;
    case ENEMY_DOWN_ATTACK: row = {5, 12, 13, 5, 3, 6, 1, 0, 0, 0, 0}; break;
    case ENEMY_RUNNING_KICK: row = {2, 12, 11, 5, 5, 5, 1, 0, 1, 0, 0}; break;
    case ENEMY_KNOCKDOWN: row = {2, 12, 11, 6, 1.5f, 5, 1, 0, 0, 0, 0}; break;  // his tumble strikes enemies and props
    case ENEMY_CHARGE: row = {10, 12, 13, 5, 3, 6, 1, 0, 0, 0, 0}; break;
    case ENEMY_STUN: row = {2, 0, 11, 1, 5, 5, 1, 0, 0, 0, 0}; break;
    case ENEMY_GRAB: row = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; break;
    case ENEMY_THROW: row = {2, 0, 0, 5, 10, 6, 1, 0, 0, 0, 0}; break;
    default: row = {2, 12, 11, 5, 0, 0, 0, 0, 0, 0, 0}; break;
  }
  return row;
}

// The machine attacks, or missiles it (or anything) launched are still in flight.
bool machine_busy() {
  const prop_t* machine = prop_find_serrakar();
  const bool attacking =
      machine && (machine->behavior_state == SERRAKAR_MISSILES || machine->behavior_state == SERRAKAR_LASER);
  return attacking || s_missile_pool.count > 0;
}

bool animation_done(const actor_t* a) { return a->tick >= a->anim_length; }

// The escape's landing, then the taunt held at its "hold" tick while the machine is busy.
u32 escape_frame(enemy_t* e, bool busy) {
  // Returns 1 when it has dealt with the frame, which makes the frame callback stop there, and 0
  // in the jump and fall, where the sparkle goes on.
  actor_t* a = &e->actor;
  if (e->state == ENEMY_LAND) {
    if (!animation_done(a)) return 1;
    enemy_set_state(e, ENEMY_TAUNT);
    if (prop_t* machine = prop_find_serrakar()) {
      // engage drew the mode when the escape began: 1 is missiles, 0 the laser.
      serrakar_prop_set_phase(machine, boss_barrage_mode(e) == 1 ? (i32)SERRAKAR_MISSILES : (i32)SERRAKAR_LASER);
    }
    return 1;
  }
  if (e->state != ENEMY_TAUNT) return 0;
  // A taunt without a "hold" tag is not held: it plays to its end.
  const i32 hold = anim_find_tag((i32)a->anim, "hold");
  if (busy && hold >= 0) {
    // tick and next_tick are set back together so that both stay on the held frame. With the tag
    // at 24, a tick of 25 becomes 24 again until the machine is quiet.
    if (a->tick > (u32)hold) a->tick = a->next_tick = (u32)hold;
    return 1;
  }
  if (!animation_done(a)) return 1;
  enemy_set_state(e, ENEMY_IDLE);
  e->phase = BOSS_GREEN_ROAM;
  // Takes back the invulnerability that engage gave him at the start of the escape; until then
  // hits are not taken.
  boss_invulnerable(e) = 0;
  return 1;
}

// Green sparks about the rim of his body on every fifth game frame.
void outline_sparkle(enemy_t* e) {
  actor_t* a = &e->actor;
  const i32 anim = (i32)a->anim;
  i32 body = -1;
  for (u16 i = 0, n = anim_count_regions(anim, a->tick); i < n && body < 0; ++i) {
    const anim_region_t* r = anim_get_region(anim, a->tick, i);
    if (r && strcmp(r->name, "body") == 0) body = i;
  }
  if (body < 0) return;  // a frame without a body shows no sparkle
  i32 region[4];
  anim_find_region(region, anim, a->tick, body);
  const i32 rx = region[0], ry = region[1], w = region[2], h = region[3];
  if (w < 1 || h < 1) return;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  const i32 hw = w / 2;
  // Mirrors the region about the animation's origin when he faces left: origin 64, region 40 and
  // width 30 have their middle at 55, which moves to 73, so the left edge becomes 58.
  const i32 left = a->facing ? ox - (rx + hw - ox) - hw : rx;
  // These four draws come from the game's shared random sequence; changing their number or order
  // changes later draws too.
  const f32 r1 = (f32)(game_rand() & 0x7fff) / 32767.0f;
  const f32 r2 = (f32)(game_rand() & 0x7fff) / 32767.0f;
  const f32 r3 = (f32)(game_rand() & 0x7fff) / 32767.0f;
  const u32 r4 = (u32)game_rand();
  particle_options_t o;
  particle_options_set_defaults(&o);
  o.x = (f32)(i32)(a->pos.x - (f32)ox + (f32)left) + r1 * (f32)w + (r2 * 30.0f - 15.0f);
  // The two depths cancel but for rounding, leaving a height above the floor: with oy 100, ry 20
  // and h 80 it runs from 80 down to 0, plus his own height.
  o.y = a->pos.z - (f32)(i32)(a->pos.z - (f32)oy + (f32)ry) - r3 * (f32)h + a->pos.y;
  o.z = a->pos.z;
  o.render_queue = 2;
  o.depth = a->depth + 1;
  static const char* const k_sparkles[3] = {"fx_outline", "fx_outline_2", "fx_outline_3"};
  spawn_particle_effect(k_sparkles[(r4 & 0x7fff) % 3], &o);
}

// ---- the AI step's pieces ----------------------------------------------------------------

const f32 k_attacker_reach = 85.0f;
const f32 k_dodge_band = 240.0f;
const f32 k_anti_air_height = 50.0f, k_anti_air_min = 10.0f, k_anti_air_max = 80.0f;
const f32 k_arrival = 5.0f;
// k_escape_cooldown spaces the two kinds of leap in engage and has no part in the escape;
// k_kick_cooldown spaces the running kicks.
const i32 k_escape_cooldown = 360, k_kick_cooldown = 120;

bool grounded(const actor_t* a) { return a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f; }
bool chance(u32 n) { return ((u32)game_rand() & 0x7fff) % n == 0; }
i32 slot_of(const hero_t* h) { return h->slot < 0 ? 0 : h->slot > (i32)PLAYER_COUNT - 1 ? (i32)PLAYER_COUNT - 1 : h->slot; }

bool moving(const enemy_t* e) {
  const u8* h = e->controls.held;
  return h[PLAYER_ACTION_RIGHT] || h[PLAYER_ACTION_LEFT] || h[PLAYER_ACTION_UP] || h[PLAYER_ACTION_DOWN];
}

// The nearest hero within reach in x and depth that faces him and is not knocked down.
const hero_t* hero_facing_within_reach(const enemy_t* e) {
  const actor_t* a = &e->actor;
  const hero_t* best = nullptr;
  f32 best_gap = 0.0f;
  s_hero_pool.walk([&](hero_t* h) {
    const actor_t& t = h->actor;
    if (!t.alive || h->state == HERO_STATE_KNOCKDOWN) return;
    const f32 gap = fabsf(t.pos.x - a->pos.x);
    if (!(gap < e->attack_distance + 40.0f) || !(fabsf(t.pos.z - a->pos.z) < a->depth_radius)) return;
    const bool faces = t.pos.x < a->pos.x ? !t.facing : t.facing;
    if (faces && (!best || gap < best_gap)) best = h, best_gap = gap;
  });
  return best;
}

// One search towards (x, depth): 1 with the next cell in s_nav_path; 0 or 2 drops the target.
i32 path_to(enemy_t* e, f32 x, f32 z, i32* sx, i32* sy) {
  i32 gx, gy;
  nav_grid_cell_of(e->actor.pos.x, e->actor.pos.z, sx, sy);
  nav_grid_cell_of(x, z, &gx, &gy);
  s_nav_path.location = 0;
  const i32 r = astar_find_path(&s_nav_grid.search, &s_nav_path, *sx, *sy, gx, gy);
  // Clearing the target handle makes the next boss_green_update choose the nearest hero afresh
  // instead of holding on to one without a path.
  if (r != ASTAR_FOUND) e->actor.related = 0;
  return r;
}

void steer(enemy_t* e, i32 sx, i32 sy, f32 target_z) {
  const i32 nx = s_nav_path.x, ny = s_nav_path.y;
  if (ny - sy == -1) grell_hold(e, PLAYER_ACTION_UP);
  if (ny - sy == 1) grell_hold(e, PLAYER_ACTION_DOWN);
  if (nx - sx == -1) grell_hold(e, PLAYER_ACTION_LEFT);
  if (nx - sx == 1) grell_hold(e, PLAYER_ACTION_RIGHT);
  const actor_t* a = &e->actor;
  // Once he is in the goal's cell the grid is too coarse to help, so he lines up in depth directly
  // until within depth_radius.
  if (nx == sx && ny == sy && fabsf(target_z - a->pos.z) >= a->depth_radius) {
    if (a->pos.z > target_z) grell_hold(e, PLAYER_ACTION_UP);
    if (target_z > a->pos.z) grell_hold(e, PLAYER_ACTION_DOWN);
  }
}

void release_directions(enemy_t* e) {
  for (u32 i : {PLAYER_ACTION_RIGHT, PLAYER_ACTION_DOWN, PLAYER_ACTION_LEFT, PLAYER_ACTION_UP}) e->controls.held[i] = 0;
}

// Engaging the target: escape, path to the stand point, dive, runs, jumps and attacks.
// False when the step ends without the tail.
bool engage(enemy_t* e, hero_t* target, f32 stand_x, f32 ds, bool jumping) {
  actor_t* a = &e->actor;
  const actor_t& t = target->actor;
  const i32 done = boss_phases_done(e);
  // The bounds on done guard the table and limit him to two escapes. A false return also skips the
  // jump over props at the end of the update.
  if (grounded(a) && done >= 0 && done <= 1 && e->health < e->max_health * k_escape_limits[done]) {
    a->vel.y = k_escape_jump;
    boss_phases_done(e) = done + 1;
    enemy_set_state(e, ENEMY_JUMP);
    e->phase = BOSS_GREEN_ESCAPE;
    boss_barrage_mode(e) = game_rand() & 1;
    boss_damage_window(e) = 0.0f;
    boss_invulnerable(e) = 1;
    return false;
  }
  // For a grab he walks into the hero instead of stopping at attack distance.
  if (a->grab_intent) stand_x = t.pos.x;
  // gx is measured to the stand point, not to the hero, and the ranges below are in those terms:
  // with the hero at 300 and a stand point of 350, he has a gx of 50 at 400.
  const f32 gx = fabsf(stand_x - a->pos.x), gz = fabsf(t.pos.z - a->pos.z);
  i32 sx, sy;
  const i32 r = path_to(e, stand_x, t.pos.z, &sx, &sy);
  if (r != ASTAR_FOUND) return false;
  // When the target is in a jump and he is already within 5 of his place, he holds no direction
  // and lets it come down.
  if (!jumping || ds > k_arrival) steer(e, sx, sy, t.pos.z);

  if (!grounded(a) && s_game.difficulty > 0 && (e->state == ENEMY_JUMP || e->state == ENEMY_FALL)) {
    const hero_t* under = nullptr;
    s_hero_pool.walk([&](hero_t* h) {
      // A hero lying down is passed over, and so is one 30 or more away in x or 15 or more in
      // depth; the first match is enough to dive on.
      if (!under && h->actor.alive && fabsf(h->actor.pos.x - a->pos.x) < 30.0f &&
          fabsf(h->actor.pos.z - a->pos.z) < 15.0f && !boss_hero_down(h)) {
        under = h;
      }
    });
    if (under) {
      grell_press(e, PLAYER_ACTION_DOWN);
      grell_hold(e, PLAYER_ACTION_DOWN);
      grell_press(e, PLAYER_ACTION_X);
      return false;
    }
  }
  // Relies on the order of the state numbers to cover the combo steps. Letting go of the
  // directions makes the moving test below fail, so the step goes on to the attack code and the
  // combo can continue.
  if (gx < e->attack_distance && gz < a->depth_radius && e->state >= ENEMY_ATTACK_1 && e->state <= ENEMY_COMBO_4) {
    release_directions(e);
    a->grab_intent = 0;
  }
  if (moving(e)) {
    if (!(gz <= a->depth_radius) || s_game.difficulty < 1) return true;
    const bool rising = t.vel.y > 0.0f;
    // A follow-up leap at a hero still flying upwards from a knockdown. The countdown of 20 makes
    // boss_green_update press the attack 20 steps later.
    if (boss_leap_frames(e) == 0 && gx < 100.0f && target->state == HERO_STATE_KNOCKDOWN && rising &&
        (e->state == ENEMY_IDLE || e->state == ENEMY_WALK)) {
      grell_press(e, PLAYER_ACTION_A);
      boss_leap_frames(e) = k_escape_cooldown;
      boss_countdown(e) = 20;
    }
    if (target->state != HERO_STATE_KNOCKDOWN && target->state != HERO_STATE_RECOVER) {
      if (e->state == ENEMY_WALK && gx > 90.0f) {
        a->facing = !(t.pos.x > a->pos.x);
        grell_press(e, stand_x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
      } else if (e->state == ENEMY_RUN) {
        // While running, a leap starts between 120 and 150 and a kick between 60 and 90, so the
        // two cannot fall in the same step.
        if (boss_leap_frames(e) == 0 && gx > 120.0f && gx < 150.0f) {
          grell_press(e, PLAYER_ACTION_A);
          boss_leap_frames(e) = k_escape_cooldown;
          boss_countdown(e) = 25;
        }
        if (boss_action_frames(e) == 0 && gx > 60.0f && gx < 90.0f) {
          boss_action_frames(e) = k_kick_cooldown;
          grell_press(e, PLAYER_ACTION_X);
        }
      }
    }
    return true;
  }
  if (e->state == ENEMY_RUN || e->state == ENEMY_DIVE_ATTACK || e->state == ENEMY_BACKFLIP || a->grab_intent) {
    return true;
  }
  const i32 protection = t.invuln_timer;
  const bool reacting = target->state >= HERO_STATE_HIT_LOW && target->state <= HERO_STATE_HIT_BACK;
  hero_t* nearest = nullptr;
  f32 best_gap = 0.0f;
  // A hero on the ground in striking range who is not reeling from a hit takes over as target,
  // even if he came for another.
  s_hero_pool.walk([&](hero_t* h) {
    const actor_t& o = h->actor;
    if (!o.alive || !grounded(&o) || (h->state >= HERO_STATE_HIT_LOW && h->state <= HERO_STATE_HIT_BACK)) return;
    const f32 gap = fabsf(o.pos.x - a->pos.x);
    if (!(gap < e->attack_distance) || !(fabsf(o.pos.z - a->pos.z) < a->depth_radius)) return;
    if (!nearest || gap < best_gap) nearest = h, best_gap = gap;
  });
  if (nearest) {
    target = nearest;
    a->related = actor_entity(&nearest->actor);
    a->facing = !(nearest->actor.pos.x > a->pos.x);
  }
  // A hero already reeling may be struck again from 16 frames after the last hit, another from 21,
  // as the test below is strict.
  const i32 spacing = reacting ? 15 : 20;
  if (boss_recover_frames(e) <= 0 && protection <= 0 && !boss_hero_down(target) &&
      target->frames_since_hit > spacing && !jumping) {
    grell_press(e, PLAYER_ACTION_X);
  }
  return true;
}

// Roaming beside the target, now and then engaging. False when the step ends without the tail.
bool roam(enemy_t* e, const hero_t* target) {
  actor_t* a = &e->actor;
  const actor_t& t = target->actor;
  if (chance(500)) {
    e->phase = BOSS_GREEN_ENGAGE;
    return false;
  }
  vec3& dest = boss_dest(e);
  const f32 eps = 1.1920929e-7f;
  // A destination of zero stands for none chosen yet; boss_green_init and the jump attack set it
  // to that. The new point lies 150 from the hero on the camera's side: hero at 900, camera at
  // 1000 gives 1050.
  if (fabsf(dest.x) <= eps && fabsf(dest.y) <= eps && fabsf(dest.z) <= eps) {
    boss_aim(e) = vec3{s_camera.pos.x > t.pos.x ? t.pos.x + 150.0f : t.pos.x - 150.0f, 0.0f, t.pos.z};
    dest = boss_aim(e);
  }
  if (chance(30)) {
    // Starting again from boss_aim keeps the shifts within 20 of the chosen point instead of
    // letting them add up.
    dest = boss_aim(e);
    dest.x += (f32)(game_rand() & 0x7fff) / 32767.0f * 40.0f - 20.0f;
  }
  dest.z = t.pos.z;
  const f32 dx = dest.x - a->pos.x, dz = dest.z - a->pos.z;
  const f32 d = sqrtf(dx * dx + dz * dz);
  i32 sx, sy;
  const i32 r = path_to(e, dest.x, dest.z, &sx, &sy);
  if (r != ASTAR_FOUND) return false;
  if (d > k_arrival) {
    steer(e, sx, sy, dest.z);
    if (e->state == ENEMY_WALK && d >= 130.0f) {
      a->facing = !e->controls.held[PLAYER_ACTION_RIGHT];
      grell_press(e, PLAYER_ACTION_B);
    }
  }
  return true;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

void boss_green_init(enemy_t* e) {
  e->phase = BOSS_GREEN_ROAM;
  e->actor.grab_intent = 0;
  boss_phases_done(e) = 0;
  boss_dest(e) = vec3{0.0f, 0.0f, 0.0f};
  e->on_summon = boss_green_on_anim_end;
  e->on_vo_attack = boss_green_vo_attack;
  e->on_vo_laugh = boss_green_vo_laugh;
  e->on_vo_winning = boss_green_vo_winning;
  e->on_defeat = boss_green_on_defeat;
  e->on_think = boss_green_on_think;
  e->on_anim_frame = boss_green_on_anim_frame;
  boss_green_set_anims(e);
}

void boss_green_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

void boss_green_attack_setup(enemy_t* e) {
  const u32 s = e->state;
  // About half of his recoveries leave him wanting a grab, which engage turns into a walk right up
  // to the hero.
  if (s == ENEMY_RECOVER) e->actor.grab_intent = (game_rand() & 1) == 0;
  // The bar appears with the first state other than idle or taunt, outside a cutscene freeze; the
  // defeated test keeps it off after the last blow.
  if (!e->defeated && !boss_bar(e) && s != ENEMY_IDLE && s != ENEMY_TAUNT && !s_game.cutscene_freeze) boss_bar(e) = 1;
  grell_fill_attack(e, attack_row(s));
  if (s == ENEMY_THROW) e->actor.attack.options[ATTACK_OPTION_THROW_HIT] = 1;
}

void boss_green_update(enemy_t* e) {
  if (e->defeated) return;
  actor_t* a = &e->actor;
  hero_t* target = boss_live_hero(a->related);
  const hero_t* attacker = enemy_find_attacking_hero(e, k_attacker_reach);
  const hero_t* facing_him = hero_facing_within_reach(e);
  // True on the one step where the count goes from 1 to 0. It runs before the branches, so an
  // expiry during a stun, a grab or an action sequence is lost.
  const bool timer_expired = boss_countdown(e) > 0 && --boss_countdown(e) == 0;

  // The target stays while it can be fought; otherwise the nearest hero.
  if (!target || boss_hero_down(target) || boss_hero_out(target)) {
    if (hero_t* nearest = hero_find_nearest(a)) {
      a->related = actor_entity(&nearest->actor);
      target = nearest;
    }
  }
  if (target) e->target_side = a->pos.x > target->actor.pos.x ? 1 : 0;

  if (e->state == ENEMY_STUN) {
    if (s_game.frame % 10 == 0) grell_press(e, PLAYER_ACTION_A);
  } else if (e->state == ENEMY_GRAB) {
    if (s_game.frame % 10 == 0) {
      a->facing = !(s_camera.pos.x > a->pos.x);  // towards the screen's centre
      grell_press(e, PLAYER_ACTION_X);
      a->grab_intent = 0;
    }
  } else if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  } else if (e->phase == BOSS_GREEN_ESCAPE) {
    // The escape's landing and taunt run in the frame hook.
  } else if (attacker) {
    // Being attacked ends the roaming, whether or not he dodges: the B press needs the backflip
    // cooldown at 0 and the camera within 240 of him.
    e->phase = BOSS_GREEN_ENGAGE;
    if (attacker->state == HERO_STATE_RUNNING_KICK) {
      grell_press(e, PLAYER_ACTION_A);  // over the kick
    } else if (e->backflip_cooldown == 0 && fabsf(s_camera.pos.x - a->pos.x) < k_dodge_band) {
      grell_press(e, PLAYER_ACTION_B);
    }
  } else if (!target) {
    if (e->carried) {
      enemy_approach_target(e);
    } else {
      enemy_choose_destination(e);
    }
  } else if (timer_expired) {
    // The attack at the top of a jump, unless the target lies on the floor.
    if (!(target->state == HERO_STATE_KNOCKDOWN && grounded(&target->actor))) {
      grell_press(e, PLAYER_ACTION_X);
      e->phase = BOSS_GREEN_ROAM;
      boss_dest(e) = vec3{0.0f, 0.0f, 0.0f};
    }
  } else {
    if (facing_him) e->phase = BOSS_GREEN_ENGAGE;
    const actor_t& t = target->actor;
    const bool t_airborne = t.pos.y > (f32)t.ground || t.vel.y > 0.0f;
    const f32 gap = fabsf(a->pos.x - t.pos.x);
    // A hero over 50 high and between 10 and 80 to the side is met with up and attack. The return
    // keeps the steering below from adding other input to it.
    if (t_airborne && t.pos.y > k_anti_air_height && gap > k_anti_air_min && gap < k_anti_air_max &&
        target->state != HERO_STATE_KNOCKDOWN && s_game.difficulty >= 1) {
      a->facing = a->pos.x > t.pos.x;
      grell_press(e, PLAYER_ACTION_UP);
      grell_press(e, PLAYER_ACTION_X);
      return;
    }
    // Coming down at 70 or below no longer counts as jumping, so with a hero at height 40 and
    // speed -3 he may close in and strike again.
    const bool jumping = target->state == HERO_STATE_JUMP || target->state == HERO_STATE_LAND ||
                         (target->state == HERO_STATE_FALL && (t.pos.y > 70.0f || t.vel.y >= 0.0f));
    // He keeps to the side he is already on: hero at 500 and attack distance 50 give 550 from the
    // right.
    const f32 stand_x = e->target_side ? t.pos.x + e->attack_distance : t.pos.x - e->attack_distance;
    const f32 dx = stand_x - a->pos.x, dz = t.pos.z - a->pos.z;
    const f32 ds = sqrtf(dx * dx + dz * dz);
    if (e->phase == BOSS_GREEN_ENGAGE) {
      if (s_players[slot_of(target)].health <= 0.0f) {
        e->phase = BOSS_GREEN_ROAM;
        return;
      }
      if (!engage(e, target, stand_x, ds, jumping)) return;
    } else if (e->phase == BOSS_GREEN_ROAM) {
      if (!roam(e, target)) return;
    }
  }
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);  // over the prop he ran into
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_green_on_think(enemy_t* e) {
  actor_t* a = &e->actor;
  // The test on x keeps the move from repeating while the camera stands still; if it shifts during
  // the fall, he is moved along with it.
  if (e->phase == BOSS_GREEN_ESCAPE && e->state == ENEMY_FALL && a->pos.x != s_camera.pos.x) {
    a->pos.x = s_camera.pos.x;
    f32 near, far;
    walkable_depth_range_at(a->pos.x, &near, &far);
    a->pos.z = near + (far - near) * 0.5f;  // he drops into the middle of the screen
  }
  // After at least four juggle hits and no longer rising, he has about one chance in 20 on each
  // call to break out; the speed is cleared first so the slam starts from rest.
  if (e->state == ENEMY_KNOCKDOWN && e->juggle_hits >= 4 && a->vel.y <= 0.0f) {
    if ((game_rand() & 0x7fff) % 20 == 0) {
      a->vel = vec3{0.0f, 0.0f, 0.0f};
      enemy_set_state(e, ENEMY_DOWN_ATTACK);  // he slams out of the juggle
    }
  }
  return 0;
}

u32 boss_green_on_anim_frame(enemy_t* e) {
  const bool busy = machine_busy();
  if (e->encounter == encounter_find_active()) boss_green_orb_update(e, busy);
  if (e->phase == BOSS_GREEN_ESCAPE) {
    if (escape_frame(e, busy)) return 1;
  }
  if (s_game.frame % 5 == 0) outline_sparkle(e);
  return 0;
}

void boss_green_on_anim_end(enemy_t* e) {
  if (e->state == ENEMY_SUMMON && animation_done(&e->actor)) enemy_set_state(e, ENEMY_IDLE);
}

u32 boss_green_on_defeat(enemy_t* e) {
  e->health = 1.0f;
  e->defeated = 1;
  e->activated = 0;  // his AI step stops
  boss_bar(e) = 0;
  achievement_add_command("boss_green_vigilor");
  if (boss_tally(e) == 0) achievement_add_command("boss_green_vigilor_untouched");
  boss_defeat_finish(nullptr, boss_green_defeat_cutscene);
  s_game.slowmo_frames = 200;
  s_game.time_scale = 0.2f;
  return 0;
}

void boss_green_defeat_cutscene() { cutscene_start("cs_ep5_green_4", nullptr); }

void boss_green_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_green_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_green_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }

// ---- the orb ----------------------------------------------------------------------------

void boss_green_orb_update(enemy_t* e, bool on) {
  if (!e) return;
  actor_t* a = &e->actor;
  // boss_special_count remembers whether the orb is on, so the sounds and the emitter change just
  // when the busy state flips, not on each frame.
  if (boss_special_count(e) == 1 && !on) {
    boss_special_count(e) = 0;
    entity_destroy(boss_attached(e));
    boss_attached(e) = 0;
    sound_play(sound_find("sfx_orb_green_end"), nullptr);
  } else if (boss_special_count(e) == 0 && on) {
    boss_special_count(e) = 1;
    const entity_handle_t h = prop_try_spawn(2, 1, "sound_emitter", a->pos, 0);
    if (prop_t* p = (prop_t*)entity_from_handle(h)) {
      p->actor.related = enemy_entity(e);
      const u32 id = sound_id(k_orb_loop);
      if (prop_emitter_append(p, id, 0.0f, 1, 0)) {
        prop_sound_emitter_t* em = &p->emitters[p->emitter_count - 1];
        em->name_hash = hash_bytes(0, k_orb_loop, (u32)strlen(k_orb_loop));
        em->voice = sound_play(sound_find_id(id), nullptr);
        em->playing = 1;
      }
    }
    boss_attached(e) = h;
    sound_play(sound_find("sfx_orb_green_start"), nullptr);
  }
  for (u32 i = 0; i < BOSS_GREEN_ORB_LAYERS; ++i) {
    const orb_layer_t& layer = k_orb_layers[i];
    const i32 anim = anim_find(layer.anim);
    const i64 length = anim < 0 ? 0 : anim_get_length(anim);
    if (length <= 0) continue;  // a missing layer is not drawn and keeps its count
    u32& c = s_boss_green_orb_ticks[i];
    // A count at or past the length draws nothing, which is why the huge starting values keep the
    // orb hidden. The count is raised before the draw, so the tick shown is c - 1.
    if ((i64)c < length) {
      ++c;
      if (const sprite_t* s = anim_get_sprite(anim, (i64)c - 1)) {
        i32 ox, oy;
        actor_anim_origin(anim, &ox, &oy);
        draw_sprite(2, s, 1, (u16)(a->depth + layer.depth_offset), a->pos.x, a->pos.z - a->pos.y, (f32)ox, (f32)oy,
                    0.0f, 1.0f, 1.0f, 0, 0, layer.colour);
      }
    }
    // While off, the count runs on to the length and stops. With loop 10, end 30 and length 40, an
    // orb that is on goes from 30 back to 10, and one switched off plays on through 30 to 40 as
    // its ending.
    if (!on) continue;
    const i32 loop = anim_find_tag(anim, "loop"), end = anim_find_tag(anim, "end");
    if (loop < 0 || end < 0) {
      c = (u32)((i64)c % length);
    } else if ((i64)c >= end) {
      c = (u32)loop;
    }
  }
}
