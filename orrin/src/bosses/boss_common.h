// What every boss shares: the boss fields by the roles the bosses give them,
// the stagger rule, voice lines, the defeat sequence and the boss bar rule.
//
// A boss is an enemy record (types 14 to 22 and 26) and adds no record of its
// own. Its fields live in the enemy record's generic boss slots; the accessors
// below are the one place that says which slot holds which role, so a boss
// reads as its behaviour is told:
//
//     if (boss_damage_window(e) > 6.0f) ...       // the record's block meter
//     boss_armour_frames(e) = 180;                // a self-counting cooldown
//
// Everything here runs inside the enemy update or the hit pass of the game tick
// and draws only the game's random numbers (the voice lines draw none).
#pragma once

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"

// ---- the boss fields --------------------------------------------------------------------

// Hits are not taken (parried); the boss bar shows its grey look.
inline u8& boss_invulnerable(enemy_t* e) { return e->actor.dodging; }
// Pool handle of the portal prop the boss is clipped at; 0 none.
inline u32& boss_mask_portal(enemy_t* e) { return e->actor.portal; }
// The boss bar is shown for this enemy.
inline u8& boss_bar(enemy_t* e) { return e->intro_done; }
// The summon animation jumps back to its "loop" tag instead of ending.
inline u8& boss_hold_loop(enemy_t* e) { return e->boss_flag; }
// Set by the grow level event: the boss grows instead of fighting.
inline u8& boss_growing(enemy_t* e) { return e->drifting; }
// Hits interrupt the boss with a reaction and knockback.
inline u8& boss_flinches(enemy_t* e) { return e->can_block; }

// Damage taken since the stagger rule last reset it (the hit pass adds each hit's damage).
inline f32& boss_damage_window(enemy_t* e) { return e->block_meter; }

// The general counters and modes.
inline i32& boss_phases_done(enemy_t* e) { return e->boss_counter[0]; }
inline i32& boss_barrage_mode(enemy_t* e) { return e->boss_counter[1]; }
// Preset to 3 for some types; every boss sets it before it reads it.
inline i32& boss_repeat_count(enemy_t* e) { return e->boss_counter[2]; }
// Raised by the heroes' hit handling (a hero struck by the boss's water).
inline i32& boss_tally(enemy_t* e) { return e->boss_counter[3]; }
inline i32& boss_special_count(enemy_t* e) { return e->boss_counter[4]; }
inline i32& boss_wave_slot(enemy_t* e) { return e->boss_word[0]; }
// While set the boss is neither kept inside the walkable area and the camera
// band nor targetable: it is leaving or crossing the screen.
inline i32& boss_untargetable(enemy_t* e) { return e->boss_word[1]; }

// The general target and start points.
inline vec3& boss_dest(enemy_t* e) { return e->destination; }
inline vec3& boss_start_pos(enemy_t* e) { return e->home; }
inline vec3& boss_aim(enemy_t* e) { return e->boss_point; }
// A prop attached to the boss, as a rule the looping sound emitter of an attack.
inline u64& boss_attached(enemy_t* e) { return e->boss_handle; }

// Tick counters that the enemy update counts down by one a tick while above zero
// (cooldowns 0 and 1 belong to blocking and roaming).
inline i32& boss_armour_frames(enemy_t* e) { return e->cooldown[2]; }
inline i32& boss_stun_frames(enemy_t* e) { return e->cooldown[3]; }
inline i32& boss_leap_frames(enemy_t* e) { return e->cooldown[4]; }
inline i32& boss_special_frames(enemy_t* e) { return e->cooldown[5]; }
inline i32& boss_action_frames(enemy_t* e) { return e->cooldown[6]; }
inline i32& boss_recover_frames(enemy_t* e) { return e->cooldown[7]; }
// The roaming cooldown's slot: bosses do not roam.
inline i32& boss_cooldown_frames(enemy_t* e) { return e->cooldown[1]; }

// A tick counter that only the boss's own step counts down.
inline i32& boss_countdown(enemy_t* e) { return e->boss_timer; }

// ---- shared rules -----------------------------------------------------------------------

// The stagger rule, run at the start of a boss's think step: armour after more
// than `threshold` damage, a 120-tick stun on the 13th hit, then armour again.
// Does nothing for a defeated or invulnerable boss.
void boss_stagger_step(enemy_t* e, f32 threshold);
// The same rule for a boss whose footing matters: the armour lifts only while
// `armour_may_lift` holds and the 13th hit stuns only while `may_stun` does.
void boss_stagger_step_when(enemy_t* e, f32 threshold, bool armour_may_lift, bool may_stun);

// A voice line `prefix` + `name` at the boss, kept in its `voice`, started only
// when the boss's previous line has stopped. `probability` below 0 keeps the
// sound's own; the sound layer draws the chance from its own random state.
void boss_voice_line(enemy_t* e, const char* prefix, const char* name, f32 probability);
// The three voice callbacks of a boss named `name`.
void boss_vo_attack(enemy_t* e, const char* name);
void boss_vo_laugh(enemy_t* e, const char* name);
void boss_vo_winning(enemy_t* e, const char* name);

// The shared steps of a last phase's defeat: slow motion, the defeat voice,
// health 1 and the bar off, the achievement (null none) and the results screen
// that runs `on_done` (a registered callback) when it closes.
void boss_defeat_start(enemy_t* e, const char* name);
void boss_defeat_finish(const char* achievement, void (*on_done)());

// Whether the boss bar of this enemy shows this tick: a live boss of the
// current encounter (or none) with its bar on and not fragile.
bool boss_bar_shown(const enemy_t* e);

// The first live enemy of `type`, null none.
enemy_t* boss_find(u32 type);

// ---- what the bosses ask of the heroes and of themselves ----------------------------

// The live hero `handle` names, or null.
hero_t* boss_live_hero(entity_handle_t handle);
// The live hero nearest the boss in the floor plane, or null.
hero_t* boss_nearest_hero(const enemy_t* e);
// A hero lying down (untouchable), and a hero whose player is out of the game.
bool boss_hero_down(const hero_t* h);
bool boss_hero_out(const hero_t* h);
// Whether the boss stands on the ground (not rising).
bool boss_grounded(const enemy_t* e);

// ---- the looping sounds of the bosses' attacks ----------------------------------------

// A "sound_emitter" prop at `at` in the boss's render queue and layer playing
// the loop `sound` heard within `range`; 0 when the prop pool is full.
entity_handle_t boss_loop_emitter(const enemy_t* e, vec3 at, const char* sound, f32 range);
// Destroys the boss's attached prop (its loop stops) and forgets it.
void boss_drop_attached(enemy_t* e);

// The skeleton's attack table, which the other bosses share: the outgoing
// attack of state `s` (the summon strikes as the charge; any state it does not
// name gets the plain row).
grell_attack_row_t boss_attack_row(u32 s);

// ---- what the hen and the gobbler add ---------------------------------------------------

// Gravity does not act (entering state 59 sets it, entering state 5 clears it).
inline u8& boss_floats(enemy_t* e) { return e->flying; }
// The other boss of a duo while it lives, or null.
inline enemy_t* boss_partner(const enemy_t* e) {
  enemy_t* p = e->partner ? s_enemy_pool.lookup(e->partner) : nullptr;
  return p && p->actor.alive ? p : nullptr;
}
// The boss's animation has played to its end.
inline bool boss_anim_ended(const enemy_t* e) { return e->actor.tick >= e->actor.anim_length; }
// Presses jump when a prop blocks the way: how the AI steps end.
inline void boss_jump_when_blocked(enemy_t* e) {
  if (e->blocked_by_prop) e->controls.pressed[PLAYER_ACTION_A] = 1;
}
