// The sea witch: set-up, her AI step (the approach, slash and breath of
// ordinary fighting, the start of the hair attack), the think that staggers
// her and runs her casts, the phase schedule and teleports, the cast and
// breath frames, the attack set-up and the defeat.
#include "bosses/boss_murla.h"

#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/bosses.h"
#include "cutscene/cutscene.h"
#include "enemies/grell_common.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

namespace {

const char k_name[] = "murla";
const char k_achievement[] = "boss_murla";
const char k_no_wave_hit[] = "boss_murla_no_wave_hit";
const f32 k_stagger_threshold = 8.0f;
const u32 k_white = 0xFFFFFFFFu;
const u32 k_rain_tint = 0xFF404040u;
// In frames. It is loaded into boss_special_frames at set-up and again after a cast or a hair
// attack; once that count is no longer above zero, the AI step starts the next hair attack.
const i32 k_hair_period = 600;
const i32 k_breath_cooldown = 240;
// Eight waves leave seven gaps between them, which is the 7 that volley() divides the depth by.
// Change both together.
const i32 k_volley = 8;

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "murla_idle"},           {ENEMY_WALK, "murla_walk"},
    {ENEMY_ATTACK_1, "murla_slash"},      {ENEMY_ATTACK_2, "murla_breath"},
    {ENEMY_KNOCKDOWN, "murla_knockdown"}, {ENEMY_RECOVER, "murla_getup"},
    {ENEMY_HIT_LOW, "murla_hit_low"},     {ENEMY_HIT_HIGH, "murla_hit_high"},
    {ENEMY_HIT_BACK, "murla_hit_back"},   {ENEMY_TELEPORT_IN, "murla_teleport_in"},
    {ENEMY_SPAWN_WARP, "murla_teleport_in"}, {ENEMY_TELEPORT_OUT, "murla_teleport_out"},
    {ENEMY_STUNNED, "murla_stunned"},     {ENEMY_SUMMON, "murla_cast"},
};

// What each threshold phase starts: its phase and its fireballs or volleys (the wave phases start the water loop).
struct phase_row_t {
  i32 phase;
  i32 repeats;
};
// Row n belongs to k_thresholds[n], and boss_phases_done is the index into both tables. With 1000
// maximum health she starts 20 fireballs below 800, 5 volleys below 600, 40 fireballs below 400
// and 10 volleys below 200.
const phase_row_t k_phases[4] = {
    {BOSS_MURLA_FIREBALL_RAIN, 20},
    {BOSS_MURLA_WATER_WAVES, 5},
    {BOSS_MURLA_FIREBALL_RAIN, 40},
    {BOSS_MURLA_WATER_WAVES, 10},
};
const f32 k_thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f};

bool at_end(const actor_t* a) { return a->tick >= a->anim_length; }

// 1 + the tick of her breath animation whose breath has left, 0 none yet (her countdown slot, which
// she has no other use for).
i32& breath_left_at(enemy_t* e) { return boss_countdown(e); }

void jump_if_blocked(enemy_t* e) {
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);
}

// State 34 now and state 33 once it has played.
void teleport_out(enemy_t* e) {
  // The old queue entry is dropped before the state change and the new one is flagged last, so the
  // queue is empty while enemy_set_state runs.
  e->has_queued_state = 0;
  enemy_set_state(e, ENEMY_TELEPORT_OUT);
  e->queued_state = ENEMY_TELEPORT_IN;
  e->queued_velocity = vec3{0.0f, 0.0f, 0.0f};
  e->has_queued_state = 1;
}

// The end of a cast: out, and in again at a random point of the screen.
void random_teleport(enemy_t* e) {
  // The aim set here is not applied yet: boss_murla_attack_setup moves her to it when state 33
  // begins. The phase must already be FIGHTING by then, since that is what makes the set-up lift
  // her invulnerability instead of queueing another cast.
  teleport_out(e);
  e->phase = BOSS_MURLA_FIGHTING;
  boss_special_frames(e) = k_hair_period;
  const f32 x = camera_x() + game_randf() * 384.0f - 192.0f;
  f32 near_z, far_z;
  walkable_depth_range_at(x, &near_z, &far_z);
  boss_aim(e) = vec3{x, 0.0f, near_z + game_randf() * (far_z - near_z)};
}

// The hero of player slot `slot`, null when the slot has none alive.
hero_t* slot_hero(i32 slot) {
  player_t* p = player_get(slot);
  hero_t* h = p ? s_hero_pool.lookup(p->hero) : nullptr;
  return h && h->actor.alive ? h : nullptr;
}

// Distance is measured along x from the camera centre, and INFINITY accepts a prop at any
// distance. A negative type index counts as "none alive", so a caller waiting for props to clear
// does not wait on an unknown type.
bool any_live_prop(i32 type_index, f32 within_x) {
  if (type_index < 0) return false;
  const f32 cx = camera_x();
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    if (s_prop_pool.live(p) && p->type_index == type_index && fabsf(p->actor.pos.x - cx) < within_x) return true;
  }
  return false;
}

// ---- the casts --------------------------------------------------------------------------

void drop_fireball(const vec3& at) {
  prop_t* f = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "fireball_rain", at, 0));
  prop_t* m = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "bomb_marker", at, 0));
  if (f) {
    f->behavior_state = 0;
    f->aoe_range = 75;
    attack_info_t* k = &f->actor.attack;
    // Zeroed first, so the attack fields not set below hold nothing from an earlier use of the
    // prop.
    memset(k, 0, sizeof *k);
    k->target_kinds = ENTITY_HERO | ENTITY_PROP;
    k->damage = 5.0f;
    k->hit_stop = 12;
    k->hit_fx = 13;
    k->knockdown = 1;
    k->knockback = vec3{5.0f, 10.0f, 0.0f};
    k->active = 1;
    k->source = actor_entity(&f->actor);
    if (m) f->linked_prop = m->actor.handle;  // removed together
  }
  if (m) {
    // The marker was spawned at the fireball's height of 405, so it has to be brought down to the
    // floor here.
    m->actor.pos.y = 0.0f;
    m->actor.depth_override = 59500;  // drawn on the floor layer
  }
}

// Runs on each think of the rain phase but acts only on frames divisible by the period.
// boss_phases_done was already raised when the phase began, so it is 1 in the first rain and 3 in
// the second: 20 fireballs at 30 frames apart take about 600 frames, 40 at 20 apart about 800.
void rain_step(enemy_t* e) {
  const u32 period = boss_phases_done(e) >= 2 ? 20u : 30u;
  if (s_game.frame % period != 0) return;
  f32 x = camera_x() + game_randf() * 384.0f - 192.0f;
  f32 near_z, far_z;
  walkable_depth_range_at(x, &near_z, &far_z);
  // The falling count doubles as the turn order: each fireball considers the next player slot. The
  // correction below keeps the slot in range, because the remainder of a negative number is
  // negative in C++.
  i32 slot = boss_repeat_count(e) % (i32)PLAYER_COUNT;
  if (slot < 0) slot += (i32)PLAYER_COUNT;
  hero_t* h = slot_hero(slot);
  // An odd draw drops the fireball on the slot's hero; an even one, or a slot with no living hero,
  // leaves it at the random x and a random walkable depth.
  const u32 b = game_rand();
  f32 z;
  if (h && (b & 1)) {
    x = h->actor.pos.x;
    z = h->actor.pos.z;
  } else {
    z = near_z + game_randf() * (far_z - near_z);
  }
  if (boss_repeat_count(e) > 0) {
    drop_fireball(vec3{x, 405.0f, z});
    if (--boss_repeat_count(e) > 0) return;
  }
  // Reached once the count is zero. Clearing the hold lets the looping cast animation run out into
  // idle, while this step comes back each period until no fireball is alive and then teleports
  // her.
  boss_hold_loop(e) = 0;
  if (any_live_prop(s_prop_types.fireball_rain, INFINITY)) return;
  random_teleport(e);
}

// Lays a slanted row across the walkable depth, starting 480 outside the camera centre, each wave
// 30 further out than the last. With near_z 0 and far_z 150 the step is 20, so the waves stand at
// depths 10, 30, 50 and so on up to 150.
void volley(enemy_t* e) {
  const f32 cx = camera_x();
  f32 near_z, far_z;
  walkable_depth_range_at(cx, &near_z, &far_z);
  const f32 z0 = near_z + 10.0f, step = (far_z - z0) / 7.0f;
  const bool from_right = boss_barrage_mode(e) == 1;
  const f32 dx = from_right ? 30.0f : -30.0f, x0 = from_right ? cx + 480.0f : cx - 480.0f;
  for (i32 i = 0; i < k_volley; i++) {
    const vec3 at = {x0 + (f32)i * dx, 0.0f, z0 + (f32)i * step};
    prop_t* w = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "murla_water_wave", at, 0));
    const u32 r = game_rand();  // drawn whether or not the wave found room
    if (!w) continue;
    actor_t* a = &w->actor;
    // A random starting tick keeps the waves from animating in step. The length test avoids a
    // remainder by zero.
    a->tick = a->anim_length > 0 ? r % a->anim_length : 0;
    if (from_right) {
      w->motion_velocity.x = -w->motion_velocity.x;
      a->facing = 1;
    }
    if (boss_phases_done(e) >= 3) w->motion_velocity.x *= 1.5f;
  }
}

void waves_step(enemy_t* e) {
  // Done before the period test, so the stage gets wetter on each think and not just with each
  // volley: from 0 it takes 128 calls to reach the cap of 255.
  if (s_murla_wet_level < 255) s_murla_wet_level = (i16)(s_murla_wet_level + 2 > 255 ? 255 : s_murla_wet_level + 2);
  const u32 period = boss_phases_done(e) >= 3 ? 45u : 60u;
  if (s_game.frame % period != 0) return;
  if (boss_repeat_count(e) > 0) {
    volley(e);
    if (--boss_repeat_count(e) > 0) return;
  }
  boss_hold_loop(e) = 0;
  // Only waves within 192 of the camera centre hold the phase open; one further out does not delay
  // the teleport.
  if (any_live_prop(prop_type_find("murla_water_wave"), 192.0f)) return;
  boss_murla_water_loop_fade_out();
  random_teleport(e);
  // random_teleport has already left the wave phase, so this test is met once, at the end of the
  // fourth phase. Starting a phase does not clear the tally, so a wave hit in the earlier wave
  // phase counts too.
  if (boss_phases_done(e) == 4 && boss_tally(e) == 0) achievement_add_command(k_no_wave_hit);
}

// The mist thins by 2 a call during the rain and wave casts and thickens by 2 otherwise, clamped
// to 0 and 255. Once the stage is fully wet it no longer thickens, and its opacity stays as it
// was.
void mist_step(enemy_t* e) {
  if (e->phase == BOSS_MURLA_FIREBALL_RAIN || e->phase == BOSS_MURLA_WATER_WAVES) {
    if (s_murla_mist_level > 0) s_murla_mist_level = (i16)(s_murla_mist_level < 2 ? 0 : s_murla_mist_level - 2);
    boss_murla_mist_set_opacity(s_murla_mist_level);
  } else if (s_murla_wet_level < 255) {
    s_murla_mist_level = (i16)(s_murla_mist_level > 253 ? 255 : s_murla_mist_level + 2);
    boss_murla_mist_set_opacity(s_murla_mist_level);
  }
}

// ---- the AI step ------------------------------------------------------------------------

hero_t* keep_target(enemy_t* e) {
  // She stays on her current hero while he is alive and neither down nor out, so a nearer hero
  // does not draw her away. A null return means there is nobody to fight.
  actor_t* a = &e->actor;
  hero_t* h = boss_live_hero(a->related);
  if (h && !boss_hero_down(h) && !boss_hero_out(h)) return h;
  h = hero_find_nearest(a);
  if (!h) return nullptr;
  a->related = actor_entity(&h->actor);
  e->target_side = a->pos.x > h->actor.pos.x;
  return h;
}

// Steers by pressing buttons like a player. She heads for a spot 200 to her own side of the hero,
// chosen again when boss_action_frames reaches zero, so depth is compared with a spot that may be
// out of date while the sideways distance uses the hero's present position.
void fight_step(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  const vec3 hp = h->actor.pos;
  e->target_side = a->pos.x > hp.x;
  if (boss_action_frames(e) == 0) {
    boss_dest(e) = vec3{e->target_side ? hp.x + 200.0f : hp.x - 200.0f, 0.0f, hp.z};
    boss_action_frames(e) = 60;
  }
  const vec3 d = boss_dest(e);
  const f32 dz = fabsf(d.z - a->pos.z), dx = fabsf(a->pos.x - hp.x);
  const bool in_line = dz <= a->depth_radius;
  // Both ranges can hold at once: at 50 away with the breath ready, close and far are true and the
  // slash wins below. The 205 limit lies just beyond the 200 she walks to, so arriving there puts
  // her in breath range.
  const bool close = in_line && dx < 65.0f;
  const bool far = in_line && dx < 205.0f && boss_cooldown_frames(e) == 0;
  if (dz >= a->depth_radius) grell_hold(e, d.z > a->pos.z ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
  if (fabsf(d.x - a->pos.x) > 5.0f) grell_hold(e, d.x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  if (!close && !far) return;
  // Without armour frames she waits until more than 20 frames have passed since the hero was last
  // hit; with them, one frame is enough.
  const i32 since = boss_armour_frames(e) < 1 ? 20 : 0;
  if (boss_recover_frames(e) >= 1 || h->hold_timer >= 1 || boss_hero_down(h) || h->frames_since_hit <= since) return;
  if (h->state == HERO_STATE_JUMP && !far) return;
  grell_press(e, PLAYER_ACTION_X);
  if (close) {
    // Leftover stun frames would turn the idle after the slash into the stunned state, see
    // boss_murla_attack_setup.
    boss_stun_frames(e) = 0;  // the slash
  } else {
    grell_press(e, PLAYER_PRESSED_LEFT_SHOULDER);  // the breath
  }
}

// Sends her out and in again at the screen edge opposite the hero: if he stands at or left of the
// centre she appears 192 to the right, at his depth. The HAIR phase makes the teleport-in queue
// the cast.
void hair_attack_start(enemy_t* e, hero_t* h) {
  for (murla_hair_strand_t& s : s_murla_hair) s.sweep_ticks = 0;
  teleport_out(e);
  e->phase = BOSS_MURLA_HAIR;
  const f32 cx = floorf(camera_x());
  if (h) {
    boss_aim(e) = vec3{h->actor.pos.x <= camera_x() ? cx + 192.0f : cx - 192.0f, 0.0f, h->actor.pos.z};
  } else {
    const f32 x = (game_rand() & 1) ? cx - 192.0f : cx + 192.0f;  // even: right
    f32 near_z, far_z;
    walkable_depth_range_at(x, &near_z, &far_z);
    boss_aim(e) = vec3{x, 0.0f, (near_z + far_z) * 0.5f};
  }
  boss_damage_window(e) = 0.0f;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------

void boss_murla_init(enemy_t* e) {
  e->on_vo_attack = boss_murla_vo_attack;
  e->on_vo_laugh = boss_murla_vo_laugh;
  e->on_vo_winning = boss_murla_vo_winning;
  e->on_think = boss_murla_on_think;
  e->on_anim_frame = boss_murla_on_anim_frame;
  e->on_defeat = boss_murla_on_defeat;
  e->on_summon = nullptr;
  e->on_fire = nullptr;
  e->is_boss = 1;
  e->never_targetable = 1;
  e->heavy = 1;
  e->not_grabbable = 1;
  boss_flinches(e) = 1;
  boss_hold_loop(e) = 0;
  boss_bar(e) = 0;
  e->fragile = 0;
  e->has_queued_state = 0;
  e->phase = BOSS_MURLA_FIGHTING;
  e->voice = 0;
  for (i32& c : e->boss_counter) c = 0;
  e->walk_speed = 2.0f;
  e->charge_speed = 5.0f;
  e->jump_speed = 10.0f;
  e->attack_distance = 50.0f;
  boss_special_frames(e) = k_hair_period;
  boss_murla_hair_seed();
  boss_murla_set_anims(e);
}

void boss_murla_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof *k_anims); }

enemy_t* boss_murla_find() { return boss_find(BOSS_MURLA); }

void boss_murla_summon() {
  enemy_t* e = boss_murla_find();
  if (!e) return;
  boss_bar(e) = 0;
  // boss_murla_attack_setup sets the hold for this state, so the cast loops until boss_hold_loop
  // is cleared.
  enemy_set_state(e, ENEMY_SUMMON);
}

void boss_murla_wave_hit(const actor_t* attacker) {
  if (!attacker || attacker->kind != ENTITY_PROP) return;
  const prop_t* p = (const prop_t*)attacker;
  // A negative type is refused first, so it can never match a failed lookup of the wave's name.
  if (p->type_index < 0 || p->type_index != prop_type_find("murla_water_wave")) return;
  if (enemy_t* w = boss_murla_find()) boss_tally(w)++;
}

// Starts at most one phase per call. If a hit takes her from 85% to 55%, the rain starts first and
// the waves follow at the first check after she is fighting again. A return of 1 tells the AI step
// that her state has changed and it must do nothing more.
u32 boss_murla_phase_check(enemy_t* e) {
  const i32 n = boss_phases_done(e);
  if (n < 0 || n >= 4 || !(e->health < k_thresholds[n] * e->max_health)) return 0;
  boss_phases_done(e) = n + 1;
  teleport_out(e);
  // Rolled once per phase, so all its volleys come from the same side: 1 is the right.
  boss_barrage_mode(e) = (i32)(game_rand() & 1);
  boss_untargetable(e) = 1;
  boss_aim(e) = vec3{camera_x(), 0.0f, 100.0f};  // the middle of the screen at the back of the stage
  boss_damage_window(e) = 0.0f;
  boss_invulnerable(e) = 1;
  e->phase = k_phases[n].phase;
  boss_repeat_count(e) = k_phases[n].repeats;
  if (e->phase == BOSS_MURLA_WATER_WAVES) boss_murla_water_loop_start();
  return 1;
}

// A scripted action sequence comes before everything else. The health thresholds are tested only
// while she is fighting, on the ground, with waves enabled and a hero to target, so damage taken
// at other times takes effect at the next such step.
void boss_murla_update(enemy_t* e) {
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) return;
  if (e->phase != BOSS_MURLA_FIGHTING || !boss_grounded(e) || !waves_enabled()) {
    jump_if_blocked(e);
    return;
  }
  hero_t* h = keep_target(e);
  if (!h) {
    jump_if_blocked(e);
    return;
  }
  if (boss_murla_phase_check(e)) return;
  if (boss_special_frames(e) > 0) {
    fight_step(e, h);
  } else {
    hair_attack_start(e, h);
  }
  jump_if_blocked(e);
}

void boss_murla_attack_setup(enemy_t* e) {
  actor_t* a = &e->actor;
  const u32 s = e->state;
  if (s == ENEMY_ATTACK_2) {
    boss_cooldown_frames(e) = k_breath_cooldown;
    // Forgets the last breath's tick, which could otherwise match a tick of this one and swallow
    // it.
    breath_left_at(e) = 0;
  }
  // Any phase but FIGHTING means she has come in to cast, so the cast is queued and her protection
  // stays. In the FIGHTING phase this is the end of a cast: the tint goes back to white and she
  // can be hurt and targeted again.
  if (s == ENEMY_TELEPORT_IN) {
    a->pos = boss_aim(e);
    if (e->phase != BOSS_MURLA_FIGHTING) {
      e->queued_state = ENEMY_SUMMON;
      e->queued_velocity = vec3{0.0f, 0.0f, 0.0f};
      e->has_queued_state = 1;
    } else {
      screen_tint_set(k_white);
      boss_invulnerable(e) = 0;
      boss_untargetable(e) = 0;
      boss_special_frames(e) = k_hair_period;
    }
  }
  if (s == ENEMY_SUMMON) {
    boss_hold_loop(e) = 1;
    if (e->phase == BOSS_MURLA_FIREBALL_RAIN) screen_tint_set(k_rain_tint);
  }
  if (!e->defeated && !boss_invulnerable(e) && s == ENEMY_IDLE && boss_stun_frames(e) >= 1) {
    enemy_set_state(e, ENEMY_STUNNED);
    // Leaves at once, so the idle's attack row is not filled in after the change to the stunned
    // state.
    return;
  }
  if (s == ENEMY_STUNNED) boss_flinches(e) = 1;
  grell_attack_row_t row;
  if (s == ENEMY_ATTACK_2) {
    //     damage, pause, effect, kinds, along, up, knockdown, grab, side
    row = {5, 12, 12, ENTITY_HERO, 3, 6, 1, 0, 1};
  } else {
    row = boss_attack_row(s == ENEMY_SUMMON ? (u32)ENEMY_IDLE : s);  // the cast takes the plain row
  }
  grell_fill_attack(e, row);
  if (s == ENEMY_ATTACK_2) a->attack.freeze = 1;  // a hero it knocks down is frozen instead
}

// ---- callbacks --------------------------------------------------------------------------

u32 boss_murla_on_think(enemy_t* e) {
  if (e->state != ENEMY_ATTACK_1) boss_stagger_step(e, k_stagger_threshold);  // a slash is never interrupted
  boss_murla_wet_stage_update(e);
  mist_step(e);
  if (boss_growing(e)) {
    e->actor.scale += 0.02f;
    boss_murla_shock_loop_check();
    return 1;
  }
  switch (e->phase) {
    case BOSS_MURLA_HAIR:
      if (e->state == ENEMY_SUMMON) {
        boss_murla_hair_update(e);
      } else if (e->state == ENEMY_IDLE) {
        e->phase = BOSS_MURLA_FIGHTING;
        boss_special_frames(e) = k_hair_period;
      }
      break;
    // The rain and the waves go by the phase alone, not by her state, so they can begin while she
    // is still teleporting.
    case BOSS_MURLA_FIREBALL_RAIN: rain_step(e); break;
    case BOSS_MURLA_WATER_WAVES: waves_step(e); break;
    default: break;
  }
  boss_murla_shock_loop_check();
  return 0;
}

u32 boss_murla_on_anim_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_SUMMON) {
    if (at_end(a)) {
      if (boss_hold_loop(e)) {
        a->tick = a->next_tick = 0;  // the cast loops
      } else {
        enemy_set_state(e, ENEMY_IDLE);
      }
    }
    return 1;
  }
  if (e->state == ENEMY_ATTACK_2) {
    const u64 packed = anim_find_anchor((i32)a->anim, a->tick, "breath");
    // x is in the low 32 bits and y in the high 32. A zero or negative coordinate is taken below
    // as no anchor on this tick.
    const i32 ax = (i32)(u32)packed, ay = (i32)(u32)(packed >> 32);
    // A hit pause holds her animation on one tick, and a breath that strikes pauses her: the breath
    // leaves once for each tick the animation reaches, or it would strike again on every tick of the
    // pause and hold her and the frozen hero there for good.
    const bool new_tick = breath_left_at(e) != (i32)a->tick + 1;
    vec3 at;
    if (new_tick && ax >= 1 && ay >= 1 && grell_anchor_world(e, "breath", &at)) {
      // Stored before the spawn, so a failed spawn is not tried again on the same tick. At tick 12
      // it holds 13: a pause on 12 matches and does nothing, while tick 13 gives 14 and may
      // breathe again.
      breath_left_at(e) = (i32)a->tick + 1;
      // The breath strikes through its prop: without one it has no effect.
      prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(a->queue, a->material, "fx_murla_breath", at, a->facing));
      if (p) {
        sound_play_at_actor("sfx_boss_murla_breath", a, nullptr);
        if (a->attack.direction == 0) a->attack.direction = 1;
        p->actor.attack = a->attack;
      }
    }
    return 0;
  }
  if (!e->defeated) return 0;
  // From here on she is defeated: frozen heroes have their animation hold cleared on each call, so
  // none stays stuck in her ice.
  s_hero_pool.walk([](hero_t* h) {
    if (h->actor.alive && h->state == HERO_STATE_FROZEN) h->actor.anim_hold = 0;
  });
  if (e->state == ENEMY_RECOVER) {
    // Getting up leads to the stunned state instead of idle, where she stays until the cutscene
    // sends her out.
    if (at_end(a)) enemy_set_state(e, ENEMY_STUNNED);
    return 1;
  }
  if (e->phase == BOSS_MURLA_LEAVING && e->state == ENEMY_TELEPORT_OUT && at_end(a)) {
    a->alive = 0;  // she is gone
    boss_murla_water_loop_stop();
    boss_murla_shock_loop_check();
  }
  return 0;
}

u32 boss_murla_on_defeat(enemy_t* e) {
  actor_t* a = &e->actor;
  boss_defeat_start(e, k_name);
  boss_flinches(e) = 1;
  // The hit that defeats her is rewritten while it is still in hit_in: heavy is dropped and
  // knockdown forced, with fixed push along and up but the hit's own push in depth.
  e->heavy = 0;  // this hit knocks her down
  a->hit_in.knockdown = 1;
  a->hit_in.knockback = vec3{5.0f, 8.0f, a->hit_in.knockback.z};
  achievement_add_command(k_achievement);
  // Covers a defeat before the fourth phase has ended, when waves_step has not awarded it.
  if (boss_tally(e) == 0) achievement_add_command(k_no_wave_hit);
  boss_defeat_finish(nullptr, boss_murla_defeat_cutscene);
  return 0;
}

void boss_murla_defeat_cutscene() {
  if (enemy_t* e = boss_murla_find()) {
    e->phase = BOSS_MURLA_LEAVING;
    // With the queue empty no teleport-in follows, so the end of this animation can remove her in
    // boss_murla_on_anim_frame. The cutscene starts even if she is not found.
    e->has_queued_state = 0;
    enemy_set_state(e, ENEMY_TELEPORT_OUT);
  }
  cutscene_start("cs_ep4_murla_2", nullptr);
}

void boss_murla_vo_attack(enemy_t* e) { boss_vo_attack(e, k_name); }
void boss_murla_vo_laugh(enemy_t* e) { boss_vo_laugh(e, k_name); }
void boss_murla_vo_winning(enemy_t* e) { boss_vo_winning(e, k_name); }
