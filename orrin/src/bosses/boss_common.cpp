// The rules every boss shares: the stagger rule, voice lines,
// the defeat sequence and the boss bar rule.
#include "bosses/boss_common.h"
#include "bosses/bosses.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_wattlor.h"

#include <stdio.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

// Gives bosses their common behaviour: stagger, voice lines, defeat, the health bar and small
// questions about the heroes. The stagger rule weighs the damage window and the hit count, and
// uses two counters that the enemy update runs down to decide when a boss flinches, is armoured or
// lies stunned. Defeat comes in two halves, boss_defeat_start at the last blow and
// boss_defeat_finish for the results screen; the first clears the same flag that boss_bar_shown
// reads.
void boss_stagger_step(enemy_t* e, f32 threshold) { boss_stagger_step_when(e, threshold, true, true); }

// With a threshold of 6, two hits of 4 make a window of 8 and start 180 ticks of armour; a window
// of exactly 6 does not. The order of the tests matters: armour set here keeps the next test from
// giving the flinch back in the same call.
void boss_stagger_step_when(enemy_t* e, f32 threshold, bool armour_may_lift, bool may_stun) {
  if (e->defeated || boss_invulnerable(e)) return;
  if (boss_damage_window(e) > threshold) {
    boss_armour_frames(e) = 180;
    // Zeroing the stun count also cuts a running stun short: the last test of this function then
    // finds a stunned boss with no frames left and sends it to idle, unless a 13th hit renews the
    // stun first.
    boss_stun_frames(e) = 0;
    boss_damage_window(e) = 0.0f;
    boss_flinches(e) = 0;
  }
  if (boss_armour_frames(e) == 0 && armour_may_lift) boss_flinches(e) = 1;
  if (e->hits_taken > 12 && may_stun) {
    e->hits_taken = 0;
    boss_invulnerable(e) = 0;
    boss_stun_frames(e) = 120;
    enemy_set_state(e, ENEMY_STUNNED);
  }
  if (boss_stun_frames(e) == 0 && e->state == ENEMY_STUNNED) {
    e->hits_taken = 0;
    boss_armour_frames(e) = 180;
    boss_stun_frames(e) = 0;
    boss_damage_window(e) = 0.0f;
    boss_flinches(e) = 0;
    enemy_set_state(e, ENEMY_IDLE);
  }
}

void boss_voice_line(enemy_t* e, const char* prefix, const char* name, f32 probability) {
  if (e->voice && sound_is_playing(e->voice)) return;
  char line[64];
  snprintf(line, sizeof line, "%s%s", prefix, name);
  sound_override_t o;
  sound_override_init(&o);
  if (probability >= 0.0f) o.probability = probability;
  e->voice = sound_play_at_actor(line, &e->actor, &o);
}

void boss_vo_attack(enemy_t* e, const char* name) { boss_voice_line(e, "vo_attack_", name, -1.0f); }
void boss_vo_laugh(enemy_t* e, const char* name) { boss_voice_line(e, "vo_laugh_", name, 0.25f); }
void boss_vo_winning(enemy_t* e, const char* name) { boss_voice_line(e, "vo_winning_", name, -1.0f); }

void boss_defeat_start(enemy_t* e, const char* name) {
  s_game.slowmo_frames = 200;
  s_game.time_scale = 0.2f;
  char line[64];
  snprintf(line, sizeof line, "vo_defeat_%s", name);
  sound_play_at_actor(line, &e->actor, nullptr);
  e->health = 1.0f;
  e->defeated = 1;
  boss_bar(e) = 0;
}

void boss_defeat_finish(const char* achievement, void (*on_done)()) {
  if (achievement) achievement_add_command(achievement);
  level_complete_request_t request;
  level_complete_request_init(&request);
  request.on_done = on_done;
  request.stage_clear = 1;
  level_complete(&request);
}

// intro_done is the slot that boss_bar names, so writing 0 there is what takes the bar away.
bool boss_bar_shown(const enemy_t* e) {
  return e->actor.alive && e->intro_done && !e->fragile && e->encounter == enemies_current_encounter();
}

void boss_grow_start(enemy_t* e) { boss_growing(e) = 1; }

// The birds' fly-away flag: the hen and the gobbler rise off the stage once
// beaten (their think callbacks fly them). Another boss keeps its record, as
// its own "floats" lies elsewhere and means something else.
void boss_fly_away_start(enemy_t* e) {
  if (e->actor.type == BOSS_CLUKKA || e->actor.type == BOSS_WATTLOR) boss_floats(e) = 1;
}

enemy_t* boss_find(u32 type) {
  enemy_t* found = nullptr;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!found && e->actor.alive && e->is_boss && e->actor.type == type) found = e;
  });
  return found;
}

// ---- the enemies' boss bar ----------------------------------------------------------

void enemy_draw_boss_bar(enemy_t* e) {
  if (!boss_bar_shown(e)) return;
  // Health 30 of 120 fills a quarter of the bar; a maximum of 0 gives an empty bar instead of a
  // division by zero.
  f32 full = e->max_health > 0.0f ? e->health / e->max_health : 0.0f;
  hud_boss_bar_draw((i32)e->actor.type, full, boss_invulnerable(e));
}

hero_t* boss_live_hero(entity_handle_t handle) {
  actor_t* a = entity_from_handle(handle);
  // A handle may name another kind of entity, so the kind is checked before the actor is treated
  // as a hero.
  return a && a->kind == ENTITY_HERO && a->alive ? (hero_t*)a : nullptr;
}

hero_t* boss_nearest_hero(const enemy_t* e) {
  hero_t* best = nullptr;
  f32 best_d = 0.0f;
  s_hero_pool.walk([&](hero_t* h) {
    if (!h->actor.alive) return;
    f32 dx = h->actor.pos.x - e->actor.pos.x, dz = h->actor.pos.z - e->actor.pos.z;
    // Squared distances sort the same as real ones, so no root is needed: 30 by 40 gives 2500. On
    // a tie the hero met first stays.
    f32 d = dx * dx + dz * dz;
    if (!best || d < best_d) {
      best = h;
      best_d = d;
    }
  });
  return best;
}

bool boss_hero_down(const hero_t* h) { return h->actor.untouchable != 0; }
// The range test comes first so that player_is_out is asked about real slots; a hero without one
// counts as not out.
bool boss_hero_out(const hero_t* h) { return h->slot >= 0 && h->slot < (i32)PLAYER_COUNT && player_is_out(h->slot); }

bool boss_grounded(const enemy_t* e) {
  const actor_t* a = &e->actor;
  // The speed test rules out the start of a jump, when the boss is still at floor height but
  // already rising.
  return a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f;
}

entity_handle_t boss_loop_emitter(const enemy_t* e, vec3 at, const char* sound, f32 range) {
  entity_handle_t h = prop_try_spawn(e->actor.queue, e->actor.material, "sound_emitter", at, 0);
  if (prop_t* p = (prop_t*)entity_from_handle(h)) prop_emitter_append(p, sound_id(sound), range, 0, 0);
  return h;
}

void boss_drop_attached(enemy_t* e) {
  entity_destroy(boss_attached(e));
  boss_attached(e) = 0;
}

// Stacked case labels share a row, so the quick combo strikes like the fourth combo step. The dive
// is the one row with a negative up value.
grell_attack_row_t boss_attack_row(u32 s) {
  grell_attack_row_t row;
  //          damage, pause, effect, kinds, along, up, knockdown, grab, side, bounces, sparks
  switch (s) {
    case ENEMY_ATTACK_1: row = {5, 12, 11, 5, 5, 5, 1, 0, 1, 0, 50}; break;
    case ENEMY_ATTACK_2: row = {5, 12, 12, 5, 2, 0, 0, 0, 1, 0, 50}; break;
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4: row = {10, 12, 13, 5, 6, 6, 1, 0, 1, 0, 0}; break;
    case ENEMY_COMBO_5: row = {2, 6, 11, 5, 3, 10, 1, 0, 0, 0, 0}; break;
    case ENEMY_AOE_ATTACK: row = {10, 12, 13, 5, 5, 10, 1, 0, 0, 0, 0}; break;
    case ENEMY_DIVE_ATTACK: row = {2, 6, 11, 5, 3, -3, 0, 0, 1, 0, 0}; break;
    case ENEMY_RUNNING_KICK: row = {2, 12, 11, 5, 5, 5, 1, 0, 1, 0, 0}; break;
    case ENEMY_KNOCKDOWN: row = {2, 12, 11, 6, 1.5f, 5, 1, 0, 0, 0, 0}; break;
    case ENEMY_CHARGE:
    case ENEMY_SUMMON: row = {10, 12, 13, 5, 3, 6, 1, 0, 0, 0, 0}; break;
    case ENEMY_STUN: row = {2, 0, 11, 1, 5, 5, 1, 0, 0, 0, 0}; break;
    case ENEMY_GRAB: row = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; break;
    case ENEMY_THROW: row = {2, 0, 0, 5, 3, 10, 1, 0, 0, 0, 0}; break;
    default: row = {2, 12, 11, 5, 0, 0, 0, 0, 0, 0, 0}; break;
  }
  return row;
}
