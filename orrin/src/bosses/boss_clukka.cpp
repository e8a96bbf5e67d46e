// The hen monster: set-up, its think (stagger, flight, the portal strikes),
// its AI step (fighting, repositioning by flight, walking out of the last
// portal), the frame callbacks of its landing, its fall and its portals, the
// attack set-up, the solo escape and its voice lines.
#include "bosses/boss_clukka.h"

#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/boss_duo.h"
#include "bosses/boss_portals.h"
#include "cutscene/cutscene.h"
#include "enemies/grell_common.h"
#include "fx/fx_debris.h"
#include "fx/fx_ground.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const char k_name[] = "clukka";
const f32 k_stagger_threshold = 5.0f;
const i32 k_portal_period = 1200;
const i32 k_first_portal = 600;
const f32 k_portal_side = 65.0f;  // a strike portal opens this far beside its hero
// Together with the 65 above, this puts the hen 100 pixels from its hero, the same as the
// `attack_distance` set in `boss_clukka_init`, so a peck out of a portal starts at the usual
// fighting range.
const f32 k_behind_portal = 35.0f;  // the hen comes out this far from its portal
const f32 k_parked_depth = 1000.0f;

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "chuvvet_idle"},           {ENEMY_WALK, "chuvvet_walk"},
    {ENEMY_JUMP, "chuvvet_jump"},           {ENEMY_FALL, "chuvvet_fall"},
    {ENEMY_LAND, "chuvvet_land"},           {ENEMY_ATTACK_1, "chuvvet_attack"},
    {ENEMY_KNOCKDOWN, "chuvvet_knockdown"}, {ENEMY_RECOVER, "chuvvet_getup"},
    {ENEMY_HIT_LOW, "chuvvet_hit_low"},     {ENEMY_HIT_HIGH, "chuvvet_hit_high"},
    {ENEMY_HIT_BACK, "chuvvet_hit_back"},   {ENEMY_STUNNED, "chuvvet_stunned"},
    {ENEMY_FLY, "chuvvet_fly"},             {ENEMY_SUMMON, "chuvvet_open_portal"},
};

bool hero_jumping(const hero_t* h) { return h->state == HERO_STATE_JUMP; }
bool hero_protected(const hero_t* h) { return h->hold_timer > 0; }


// Out of sight between two strikes: idle far behind the stage, every portal closing.
void park(enemy_t* e) {
  enemy_set_state(e, ENEMY_IDLE);
  boss_untargetable(e) = 1;
  // Only the depth changes here; `portal_strike` later overwrites the whole position.
  // `boss_untargetable` stays set through the strikes until `leave_portal_step` clears it.
  e->actor.pos.z = k_parked_depth;
  boss_portals_close_all();
}

// The stagger rule, with the hen's footing: armour lifts and the 13th hit
// stuns only while it stands on the ground, and never during a flight.
void stagger(enemy_t* e) {
  const bool grounded = boss_grounded(e);
  boss_stagger_step_when(e, k_stagger_threshold, grounded && e->phase != BOSS_CLUKKA_REPOSITIONING, grounded);
}

// Opens a portal beside `h` and brings the hen out of it, pecking while strikes are left.
void portal_strike(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  const vec3 hp = h->actor.pos;
  const f32 cx = camera_x();
  u8 side = (u8)(game_rand() & 1u);
  // Beyond 140 pixels from the camera the random side gives way to the one nearer the middle. With
  // the camera at 500 and the hero at 700, `side` is 1, the portal opens at 635 and the hen stands
  // at 600, facing 0 (right) towards the hero.
  if (fabsf(hp.x - cx) > 140.0f) side = hp.x > cx;
  const f32 px = side ? hp.x - k_portal_side : hp.x + k_portal_side;
  boss_mask_portal(e) = boss_portal_open_first(vec3{px, 0.0f, hp.z}, side);
  a->pos = vec3{side ? px - k_behind_portal : px + k_behind_portal, 0.0f, hp.z};
  a->related = actor_entity(&h->actor);
  a->facing = (u8)(1 - side);
  a->vel = vec3{0, 0, 0};
  // The count falls as a peck starts, so 3 gives pecks at 3, 2 and 1. At 0 the hen comes out idle,
  // and `leave_portal_step` walks it back into the fight.
  if (boss_repeat_count(e) > 0) {
    enemy_set_state(e, ENEMY_ATTACK_1);
    boss_repeat_count(e)--;
  } else {
    enemy_set_state(e, ENEMY_IDLE);
  }
}

// ---- the AI step ------------------------------------------------------------------------

// After the last strike: out of the portal until 30 pixels clear, then back to the fight.
void leave_portal_step(enemy_t* e) {
  actor_t* a = &e->actor;
  // With no portal to measure from, the walk is skipped and the fight resumes at once, so the hen
  // cannot stay stuck in this phase.
  if (const prop_t* p = boss_portal_prop(boss_mask_portal(e))) {
    f32 d;
    if (p->actor.facing) {
      grell_hold(e, PLAYER_ACTION_RIGHT);
      d = a->pos.x - p->actor.pos.x;
    } else {
      grell_hold(e, PLAYER_ACTION_LEFT);
      d = p->actor.pos.x - a->pos.x;
    }
    // The distance is signed along the walk and starts at -35, behind the portal. A portal at 635
    // with the hen at 600 keeps it walking right until it is past 665.
    if (d <= 30.0f) {
      boss_jump_when_blocked(e);
      return;
    }
  }
  // Undoes what the portal attack set up: `fight_step` made the hen invulnerable and `park` made
  // it untargetable, so both must be cleared as the phase returns to fighting.
  boss_portals_close_all();
  e->phase = BOSS_CLUKKA_FIGHTING;
  boss_untargetable(e) = 0;
  boss_invulnerable(e) = 0;
  boss_portal_mask_drop(e);
}

// A random point in the other half of the camera band.
void choose_flight(enemy_t* e) {
  actor_t* a = &e->actor;
  const f32 cam = camera_x(), c = floorf(cam), w = s_camera.actor_bounds.x;
  const f32 r = game_randf(), r2 = game_randf();
  vec3& aim = boss_aim(e);
  // The half is picked by the hen's own side of the camera. With the camera at 500, a band of 160
  // and the hen at 560, the aim falls between 340 and 500; from 440 it falls between 500 and 660.
  aim.x = a->pos.x > cam ? (c - w) + r * (cam - (c - w)) : cam + r * ((c + w) - cam);
  aim.y = 0.0f;
  // The depth range is looked up at the chosen x, so `aim.x` must be set first; the walkable strip
  // can differ from one x to another.
  f32 near_z, far_z;
  walkable_depth_range_at(aim.x, &near_z, &far_z);
  aim.z = near_z + r2 * (far_z - near_z);
}

// Flies the hen to the other half of the screen over many steps. From idle on the ground it jumps
// and picks an aim, `boss_clukka_on_think` turns the fall of that jump into flight, and the flight
// then steers, hovers and drops back into the fight.
void reposition_step(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_IDLE) {
    if (!boss_grounded(e)) return boss_jump_when_blocked(e);
    grell_press(e, PLAYER_ACTION_A);
    choose_flight(e);
  } else if (e->state == ENEMY_FLY) {
    const i32 hover = boss_special_frames(e);
    // Zero means the hen has not arrived yet, so the hover must end at 1. If it ran on to 0, the
    // steering below would take over again.
    if (hover == 1) {
      enemy_set_state(e, ENEMY_FALL);
      // The phase has to change together with the state, because `boss_clukka_on_think` turns a
      // fall back into flight for as long as the phase is repositioning.
      e->phase = BOSS_CLUKKA_FIGHTING;
      boss_floats(e) = 0;
      return;
    }
    if (hover == 0) {
      const vec3 aim = boss_aim(e);
      const f32 dx = aim.x - a->pos.x, dz = aim.z - a->pos.z;
      if (fabsf(dz) >= a->depth_radius) grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
      if (fabsf(dx) > e->fly_speed) grell_hold(e, dx > 0.0f ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
      // Arrival is a circle of 15 pixels around the aim, not an exact hit, and it starts a hover
      // of 30.
      if (sqrtf(dx * dx + dz * dz) < 15.0f) boss_special_frames(e) = 30;
    }
  }
  boss_jump_when_blocked(e);
}

// One step of the ordinary fight. The checks run in order of priority: a valid target, the solo
// escape, a duo move, the portal attack, a flight, and last walking and pecking. Each of the
// earlier ones ends the step when it applies.
void fight_step(enemy_t* e) {
  actor_t* a = &e->actor;
  if (!boss_grounded(e) || !waves_enabled()) return boss_jump_when_blocked(e);
  hero_t* h = boss_live_hero(a->related);
  // The hen keeps its hero until that one is gone, down or out. Choosing a new one uses up the
  // step, so the fight against it begins on the next.
  if (!h || boss_hero_down(h) || boss_hero_out(h)) {
    hero_t* nearest = hero_find_nearest(a);
    a->related = nearest ? actor_entity(&nearest->actor) : 0;
    if (nearest) e->target_side = a->pos.x > nearest->actor.pos.x;
    return boss_jump_when_blocked(e);
  }
  const vec3 hp = h->actor.pos;
  e->target_side = a->pos.x > hp.x;
  // Solo escape at a fifth of the health. `boss_phases_done` lets it start once, and the test
  // comes before the portal attack so that a cooldown ending on the same step cannot delay it.
  if (!boss_partner(e) && boss_phases_done(e) == 0 && e->health <= 0.2f * e->max_health) {
    cutscene_start("cs_ep2_chuvvet_2", nullptr);
    boss_phases_done(e) = 1;
    e->phase = BOSS_CLUKKA_ESCAPING;
    boss_damage_window(e) = 0.0f;
    boss_invulnerable(e) = 1;
    return;
  }
  if (boss_partner(e) && boss_duo_phase_start(e)) return;
  if (boss_clukka_portal_cooldown(e) == 0) {
    enemy_set_state(e, ENEMY_SUMMON);
    e->phase = BOSS_CLUKKA_PORTAL_ATTACK;
    boss_damage_window(e) = 0.0f;
    boss_repeat_count(e) = 3;
    // Lowers a high hit count and leaves a low one alone: 12 becomes 9, 4 stays 4. `ENEMY_LAND` in
    // the attack set-up does the same.
    if (e->hits_taken > 9) e->hits_taken = 9;
    boss_invulnerable(e) = 1;
    // The cooldown restarts as the attack begins, so the period runs from start to start and
    // includes the strikes.
    boss_clukka_portal_cooldown(e) = k_portal_period;
    return;
  }
  const f32 tx = e->target_side ? hp.x + e->attack_distance : hp.x - e->attack_distance;
  const f32 c = floorf(camera_x()), w = s_camera.actor_bounds.x;
  // The test is on the spot the hen wants to stand on, not on the hero. With the camera at 500 and
  // a band of 160, a hero at 600 with the hen on his right gives 700, past 660, so it flies
  // instead of walking.
  if (tx < c - w || tx > c + w) {
    e->phase = BOSS_CLUKKA_REPOSITIONING;
    boss_flinches(e) = 0;
    return;
  }
  if (!hero_jumping(h)) {
    const f32 dz = hp.z - a->pos.z;
    if (fabsf(dz) >= a->depth_radius) grell_hold(e, dz > 0.0f ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
    if (fabsf(tx - a->pos.x) > 10.0f) grell_hold(e, tx > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  }
  if (grell_moving(e)) return boss_jump_when_blocked(e);
  // The wait after a hero's last hit shrinks with the phases done: 40 frames at 0, 30 at 1, 20
  // from 2 on. While armour frames remain the wait is 0, so the hen can strike back almost at
  // once.
  const i32 delay = (i32)math_remap_clamped((f32)boss_phases_done(e), 0.0f, 2.0f, 40.0f, 20.0f);
  const i32 since = boss_armour_frames(e) < 1 ? delay : 0;
  const bool open = boss_recover_frames(e) <= 0 && !hero_protected(h) && !boss_hero_down(h) &&
                    h->frames_since_hit > since && !hero_jumping(h);
  if (open) grell_press(e, PLAYER_ACTION_X);
  boss_jump_when_blocked(e);
}

// ---- the frame callbacks ----------------------------------------------------------------

void land_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  // Limits the landing burst to one tick of the animation, outside hit stop. The area hit uses
  // `a->attack`, which the attack set-up must already have filled from the landing row with its
  // damage of 10.
  if (a->tick != 1 || a->hit_stop != 0) return;
  fx_motion_spawn(4, a->pos);
  combat_hit_area(a->pos, &a->attack, 100.0f, 1);
  fx_depth_sprite_spawn(a->queue, &a->pos, "impact_ground", 600, 60, a->facing);
  fx_embers_spawn(&a->pos, 5.0f, 12, 25);
}

// Drives the fall by hand: the animation is held on its last frame however long the drop takes,
// and reaching the ground ends it with a landing.
void fall_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  const u32 length = a->anim_length;
  // `length` is unsigned, so `length - 1` would wrap to a huge number for an empty animation; that
  // case is handled first.
  if (length == 0) a->tick = 0;
  else if (a->tick > length - 1) a->tick = length - 1;
  if (a->tick == 0) {
    a->vel.y = -10.0f;
    sound_play_at_actor("sfx_boss_clukka_vox_drop", a, nullptr);
  }
  if (a->pos.y <= (f32)a->ground) {
    a->vel = vec3{0, 0, 0};
    enemy_set_state(e, ENEMY_LAND);
  }
}

// Shared by the portal attack and the solo escape. The portal opens on frames where the animation
// has its anchor, and the phase decides at the end whether the hen is parked for its strikes or
// removed for good.
void open_portal_frame(enemy_t* e) {
  vec3 at;
  if (grell_anchor_world(e, "portal", &at)) boss_mask_portal(e) = boss_portal_open(at, e->actor.facing);
  if (!boss_anim_ended(e)) return;
  if (e->phase == BOSS_CLUKKA_ESCAPING) {
    enemy_destroy(e);  // nothing touches the record after this
    boss_portals_close_all();
    boss_defeat_finish(nullptr, boss_clukka_escape_cutscene);
    return;
  }
  park(e);
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

grell_attack_row_t boss_clukka_attack_row(u32 s) {
  //          damage, pause, effect, kinds, along, up, knockdown, grab, side, bounces, sparks
  switch (s) {
    case ENEMY_LAND: return {10, 12, 13, 5, 5, 5, 1, 0, 0, 0, 0};
    case ENEMY_STUNNED: return {2, 0, 11, 1, 5, 5, 1, 0, 0, 0, 0};
    case ENEMY_AOE_ATTACK:
    case ENEMY_STUN:
    case ENEMY_SUMMON: return boss_attack_row(ENEMY_IDLE);  // the plain row
    default: return boss_attack_row(s);
  }
}


// The cooldown has no field of its own: it is the record's `boss_leap_frames`, so a write to that
// also moves the next portal attack.
i32& boss_clukka_portal_cooldown(enemy_t* e) { return boss_leap_frames(e); }

void boss_clukka_init(enemy_t* e) {
  e->on_vo_attack = boss_clukka_vo_attack;
  e->on_vo_laugh = boss_clukka_vo_laugh;
  e->on_vo_winning = boss_clukka_vo_winning;
  e->on_defeat = boss_clukka_on_defeat;
  e->on_think = boss_clukka_on_think;
  e->on_anim_frame = boss_clukka_on_anim_frame;
  e->on_summon = nullptr;
  e->on_fire = nullptr;
  boss_flinches(e) = 1;
  boss_hold_loop(e) = 0;
  boss_bar(e) = 1;
  boss_phases_done(e) = 0;
  e->walk_speed = 2.0f;
  e->fly_speed = 4.0f;
  e->charge_speed = 5.0f;
  e->jump_speed = 10.0f;
  e->attack_distance = 100.0f;
  boss_clukka_portal_cooldown(e) = k_first_portal;
  boss_portals_clear();
  boss_clukka_set_anims(e);
}

void boss_clukka_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

// A scripted action sequence comes before everything else, and a growing hen does nothing. In the
// portal attack the strikes are launched from `boss_clukka_on_think`; this step takes over once
// the repeat count is 0.
void boss_clukka_update(enemy_t* e) {
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) return;
  switch (e->phase) {
    case BOSS_CLUKKA_FIGHTING: fight_step(e); return;
    case BOSS_CLUKKA_REPOSITIONING: reposition_step(e); return;
    case BOSS_CLUKKA_PORTAL_ATTACK:
      if (boss_repeat_count(e) == 0) return leave_portal_step(e);
      return boss_jump_when_blocked(e);
    case BOSS_CLUKKA_DUO_WIND:
    case BOSS_CLUKKA_DUO_CHARGE: boss_duo_hen_step(e); return;
    default: boss_jump_when_blocked(e); return;
  }
}

void boss_clukka_attack_setup(enemy_t* e) {
  // Wiped first, so that the early return below leaves no attack from the previous state behind.
  memset(&e->actor.attack, 0, sizeof e->actor.attack);
  if (!e->defeated && !boss_invulnerable(e) && !boss_floats(e) && e->state == ENEMY_IDLE && boss_stun_frames(e) > 0) {
    enemy_set_state(e, ENEMY_STUNNED);  // a stunned hen stays stunned until its stun ends
    return;
  }
  switch (e->state) {
    case ENEMY_STUNNED:
      boss_flinches(e) = 1;
      boss_hold_loop(e) = 0;
      boss_invulnerable(e) = 0;
      e->phase = BOSS_CLUKKA_FIGHTING;  // a stun ends any special move
      break;
    case ENEMY_LAND:
      if (e->hits_taken > 9) e->hits_taken = 9;
      // Caps the damage gathered so far: 4.5 becomes 3, 2 stays 2.
      if (boss_damage_window(e) > 3.0f) boss_damage_window(e) = 3.0f;
      break;
    case ENEMY_RECOVER: e->actor.facing = e->actor.pos.x > camera_x(); break;  // it gets up facing the middle
    default: break;
  }
  grell_fill_attack(e, boss_clukka_attack_row(e->state));
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_clukka_on_think(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->defeated) {
    if (boss_growing(e)) {
      // Growth is spread over thinks: 50 of them add 1.0 to the scale.
      a->scale += 0.02f;
      return 1;
    }
    if (!boss_floats(e)) {
      boss_portal_mask_update(e);
      return 0;
    }
    if (e->state != ENEMY_FLY) {
      enemy_set_state(e, ENEMY_FLY);
      // For a defeated hen the aim's x holds a sideways speed, not a position. It is chosen once
      // on entering flight and points across the middle, so right of the camera it drifts left.
      boss_aim(e).x = a->pos.x > camera_x() ? -1.5f : 1.5f;
    }
    a->pos.y += 1.0f;
    a->pos.x += boss_aim(e).x;
    return 1;
  }
  stagger(e);
  enemy_link_partner(e, 22);
  switch (e->phase) {
    case BOSS_CLUKKA_REPOSITIONING:
      if (e->state == ENEMY_FALL) enemy_set_state(e, ENEMY_FLY);  // the jump turns into flight
      break;
    case BOSS_CLUKKA_DUO_WIND:
    case BOSS_CLUKKA_DUO_CHARGE:
      // In the duo moves the hen must first climb past 65; clearing the velocity then stops the
      // rest of the jump from carrying into the flight.
      if (e->state != ENEMY_FLY && a->pos.y > 65.0f) {
        enemy_set_state(e, ENEMY_FLY);
        a->vel = vec3{0, 0, 0};
      }
      break;
    case BOSS_CLUKKA_PORTAL_ATTACK:
      e->input_repeat = 0;
      // Waits until the previous portals are gone. A strike also needs a hero who is neither down
      // nor protected, otherwise a new pick is made on a later think. The last exit, with no
      // strikes left, accepts whichever hero is picked, so the hen cannot be kept behind the
      // stage.
      if (e->state == ENEMY_IDLE && s_boss_portals.portal_count == 0) {
        hero_t* h = hero_pick_random();
        if (h && (boss_repeat_count(e) == 0 || (!boss_hero_down(h) && !hero_protected(h)))) portal_strike(e, h);
      }
      break;
    case BOSS_CLUKKA_ESCAPING:
      // The portal waits for the cutscene to release the game. The state test keeps the animation
      // from being restarted on each think, which would stop it from reaching its end.
      if (!s_game.cutscene_freeze && e->state != ENEMY_SUMMON) enemy_set_state(e, ENEMY_SUMMON);
      break;
    default: break;
  }
  boss_portal_mask_update(e);
  return 0;
}

u32 boss_clukka_on_anim_frame(enemy_t* e) {
  switch (e->state) {
    case ENEMY_LAND: land_frame(e); return 0;
    case ENEMY_RECOVER:
      // Getting up leads into the stun, whose attack set-up makes the hen vulnerable again and
      // returns it to the fighting phase.
      if (boss_anim_ended(e)) enemy_set_state(e, ENEMY_STUNNED);
      return 1;
    case ENEMY_SUMMON: open_portal_frame(e); return 0;
    case ENEMY_ATTACK_1:
      if (e->phase == BOSS_CLUKKA_PORTAL_ATTACK && boss_anim_ended(e)) park(e);
      return 0;
    case ENEMY_FALL: fall_frame(e); return 1;
    default: return 0;
  }
}

u32 boss_clukka_on_defeat(enemy_t* e) {
  if (enemy_t* g = boss_partner(e)) {
    boss_duo_defeat_common(e);
    e->phase = BOSS_CLUKKA_DOWN;
    // The fight ends with the second of the pair to fall: the first finds its partner undefeated
    // and just stays down.
    if (g->defeated) boss_duo_finish(boss_tally(g));
    sound_play_at_actor("vo_defeat_clukka", &e->actor, nullptr);
    return 0;
  }
  // Alone the hen cannot be beaten: it keeps a fifth of its health and escapes on its next fight step.
  boss_invulnerable(e) = 1;
  // The same product as in the escape test of `fight_step`, so its `<=` holds exactly: of 500
  // health 100 is left, and 100 passes.
  e->health = 0.2f * e->max_health;
  // `fight_step` does nothing until the hen is on the ground, so a hen beaten in flight has to be
  // dropped for the escape to start.
  if (boss_floats(e)) {
    enemy_set_state(e, ENEMY_FALL);
    boss_floats(e) = 0;
  }
  e->phase = BOSS_CLUKKA_FIGHTING;
  return 0;
}

void boss_clukka_escape_cutscene() { cutscene_start("cs_ep2_chuvvet_1", nullptr); }

void boss_clukka_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_clukka_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_clukka_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }
