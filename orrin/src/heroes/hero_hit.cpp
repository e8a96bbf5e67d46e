// A hero's reaction to the hit waiting in `hit_in`: whether it counts, the
// parry, the damage, the knockdown, freeze or stagger, the push, the hit
// effect and voice, the last hero's fall, the attacker's share and a grab
// taking hold; then, every tick, the shake and the blink countdowns.
#include <string.h>

#include "actors/entity.h"
#include "bosses/boss_murla.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// The first two sides use the same numbers as an actor's `facing` (0 right, 1 left), so `side ==
// a->facing` means the attacker is in front. The OPTION_ values are indices into the hit's
// `options`.
enum : u32 {
  SIDE_RIGHT = 0,  // the attacker stands to the right
  SIDE_LEFT = 1,
  SIDE_NONE = 2,
  OPTION_NO_PARRY_IN_SUPER = 2,
  OPTION_GRAB = 4,
  HIT_FX_GROUND = 6,
  SPRITE_FX_CAPACITY = 2000,
  BOSS_VO_ATTACK = 0,
  BOSS_VO_LAUGH = 1,
  BOSS_VO_WINNING = 2,
};

// The table ends before green, so an index must be below HERO_GREEN.
const char* const k_hurt_voices[HERO_GREEN] = {"vo_hurt_red", "vo_hurt_blue", "vo_hurt_black", "vo_hurt_pink",
                                              "vo_hurt_yellow"};

// The sprite effect of a hit's `hit_fx` kind as far as hero hits use them; null for none.
const char* hit_fx_name(u32 kind) {
  // The position is the `hit_fx` number itself: 6 must stay the ground effect (HIT_FX_GROUND) and
  // 10 the parry that parry() writes.
  static const char* const k_names[] = {nullptr,           "fx_hit_large_01", "fx_hit_small_01", "fx_hit_small_02",
                                        "fx_hit_small_03", "fx_hit_small_04", "fx_hit_ground",   "fx_explosion_1",
                                        "fx_explosion_2",  "fx_explosion_3",  "fx_parry_blue",   "fx_player_hit_1",
                                        "fx_player_hit_2", "fx_player_hit_3"};
  return kind < sizeof k_names / sizeof k_names[0] ? k_names[kind] : nullptr;
}

// Whether any joined slot still has health or lives.
bool anyone_standing() {
  for (const player_t& p : s_players) {
    if (p.joined && (p.health > 0.0f || p.lives > 0)) return true;
  }
  return false;
}

void spawn_hit_fx(const char* name, vec3 at, u32 depth) {
  if (!name || fx_sprite_count() >= SPRITE_FX_CAPACITY) return;
  fx_sprite_spawn_once(name, at, 2, 1, depth, 1.0f);
}

// The parry of a dodging hero: the effect, the sound and the statistics.
void parry(hero_t* h, attack_info_t* in) {
  // A hit without an effect, such as the freeze damage from input_frozen, gives no sound and no
  // lesson mark, but still counts as dodged.
  if (in->hit_fx != 0) {
    in->hit_fx = 10;
    spawn_hit_fx("fx_parry_blue", in->contact, 27500);
    sound_play_at_actor("sfx_combat_impact_punch", &h->actor, nullptr);
    hero_tutorial_check(h, HERO_LESSON_PARRY);
  }
  player_t* p = hero_player(h);
  ++p->stats_stage.hits_dodged;
  ++p->stats_level.hits_dodged;
}

// The hit is rewritten in place as it is judged, and later steps read the changed fields.
// Knockdown and knockback must therefore be settled before the velocity is set, and the velocity
// before the state and particles.
void apply(hero_t* h, attack_info_t* in) {
  actor_t* a = &h->actor;
  i32 slot = hero_slot(h);
  player_t* p = hero_player(h);
  actor_t* attacker = entity_from_handle(in->source);
  enemy_t* enemy = attacker && attacker->kind == ENTITY_ENEMY ? (enemy_t*)attacker : nullptr;
  if (enemy && attacker->type == ENEMY_TYPE_GREEN_HERO) enemy_boss_credit(enemy);
  boss_murla_wave_hit(attacker);

  u32 side = !attacker ? SIDE_NONE : attacker->pos.x > a->pos.x ? SIDE_RIGHT : SIDE_LEFT;
  // Outside a super the option is cleared, so it can defeat a dodge only while one runs.
  if (!s_game.super_active) in->options[OPTION_NO_PARRY_IN_SUPER] = 0;
  // A powered hero shrugs off knockdowns, but the checks for zero health and for being airborne
  // come later and can turn the knockdown on again.
  if (h->power_timer > 0) {
    in->knockdown = 0;
    in->knockback.y = 0.0f;
  }
  // A hit of 100 or more goes through a dodge. A parry returns before health, combo and state are
  // touched.
  if (a->dodging && !in->options[OPTION_NO_PARRY_IN_SUPER] && h->state != HERO_STATE_KNOCKDOWN &&
      in->damage < 100.0f) {
    parry(h, in);
    return;
  }

  // Taken in two steps so that it is true only for the hit that brings health from above zero to
  // zero or less, not for hits on a hero already down.
  bool defeated = p->health > 0.0f;
  player_take_damage(slot, in->damage);
  defeated = defeated && p->health <= 0.0f;
  h->combo_timer = 0;
  h->combo = 0;
  h->combo_scale = 1.0f;
  player_count_hit_taken(slot);
  i32 device = player_get_device(slot);
  if (s_rumble_setting && device != PLAYER_DEVICE_NONE) rumble_queue_preset(device, 1);

  // Losing the last health forces a knockdown, and clearing `freeze` makes the state choice below
  // take KNOCKDOWN over FROZEN. The sideways push is made positive because the side gives it a
  // sign later: -4 becomes 7.
  if (p->health == 0.0f && !in->knockdown) {
    if (h->state == HERO_STATE_FROZEN) {  // the ice breaks and lifts the hero out of it
      fx_ice_debris_spawn(a);
      a->pos.y += 20.0f;
      h->struggle = 0.0f;
    }
    in->knockdown = 1;
    in->freeze = 0;
    in->knockback.y = 8.0f;
    in->knockback.x = (in->knockback.x < 0.0f ? -in->knockback.x : in->knockback.x) + 3.0f;
  }
  // There is no stagger in the air, so a plain hit there becomes a knockdown with a fixed push. A
  // grab is exempt.
  bool in_air = a->pos.y > (f32)a->ground || a->vel.y > 0.0f;
  if (in_air && !in->knockdown && !in->options[OPTION_GRAB]) {
    in->knockdown = 1;
    in->knockback = vec3{3.0f, 5.0f, 0.0f};
  }
  if (in->knockdown && in->knockback.x == 0.0f && in->knockback.y == 0.0f && in->knockback.z == 0.0f) {
    in->knockback = vec3{3.0f, 5.0f, 0.0f};
  }

  // A frozen hero keeps its velocity, so a hit does not change how the ice slides.
  if (h->state != HERO_STATE_FROZEN) {
    if (h->state != HERO_STATE_HELD && h->state != HERO_STATE_STUN) {
      f32 g;
      if (side == SIDE_NONE) {
        // With no attacker and no direction a random one is drawn and stored in the hit.
        if (in->direction == 0) in->direction = (game_rand() & 1) ? 1 : -1;
        g = (f32)in->direction;
      } else {
        g = side == SIDE_LEFT ? 1.0f : -1.0f;
      }
      a->vel = vec3{in->knockback.x * g, in->knockback.y, in->knockback.z};
    } else {
      // A held or stunned hero is pushed along the hit's direction or the attacker's facing, not
      // away from the attacker's position, and upwards only by a knockdown.
      f32 x = in->knockback.x;
      if (in->direction != 0) {
        x *= (f32)in->direction;
      } else if (attacker) {
        x *= attacker->facing ? -1.0f : 1.0f;
      }
      a->vel = vec3{x, in->knockdown ? in->knockback.y : 0.0f, in->knockback.z};
    }
  }

  if (p->health > 0.0f) {
    h->hit_blink = 8;
    // The grab option sends a held hero back to HELD after the stagger below. A knockdown ignores
    // it and ends the hold.
    if (h->state == HERO_STATE_HELD) in->options[OPTION_GRAB] = 1;
  }
  if (in->hit_fx != 0) {
    spawn_hit_fx(hit_fx_name(in->hit_fx), in->contact, in->hit_fx == HIT_FX_GROUND ? 59500 : 27500);
    sound_play_on_player("sfx_player_hit", slot, nullptr);
  }

  h->shake = 5.0f;
  a->hit_stop = in->hit_stop;
  // A hero whose own attack was bound to one victim passes that attack on to the victim once,
  // without the grab.
  if (a->hits_related_only) {
    a->hits_related_only = 0;
    if (actor_t* victim = entity_from_handle(a->related)) {
      a->attack.options[OPTION_GRAB] = 0;
      victim->hit_in = a->attack;
    }
  }
  if (attacker) {
    if (!a->related) a->related = in->source;
    attacker->related = actor_entity(a);
  }
  if (in->knockdown) {
    hero_set_state(h, in->freeze ? HERO_STATE_FROZEN : HERO_STATE_KNOCKDOWN, false);
    // Only the hit that fells the last hero stops the music and slows time; a joined slot with
    // lives left prevents it.
    if (h->state == HERO_STATE_KNOCKDOWN && defeated && !anyone_standing()) {
      sound_play_colour_variant(a->type, "vo_death", nullptr);
      music_stop();
      s_game.slowmo_frames = 200;
      s_game.time_scale = 0.2f;
    } else if (a->type < HERO_GREEN) {
      sound_play_on_player(k_hurt_voices[a->type], slot, nullptr);
    }
    in->options[OPTION_GRAB] = 0;
  } else if (h->state != HERO_STATE_STUN && h->state != HERO_STATE_FROZEN) {
    // SIDE_NONE matches neither facing, so a hit without an attacker plays the back reaction.
    if (side == a->facing) {
      hero_set_state(h, in->low_hit == 1 ? HERO_STATE_HIT_LOW : HERO_STATE_HIT_HIGH, false);
    } else {
      hero_set_state(h, HERO_STATE_HIT_BACK, false);
    }
    if (in->options[OPTION_GRAB] && attacker) {
      if (actor_t* r = entity_from_handle(a->related)) a->facing = r->pos.x > a->pos.x ? 0 : 1;
      hero_set_state(h, HERO_STATE_HELD, false);
      // The hero is put 20 units from the attacker on the side it already stood: with the attacker
      // to its right at x 100, it goes to 80.
      a->pos.x = side == SIDE_RIGHT ? attacker->pos.x - 20.0f : attacker->pos.x + 20.0f;
    }
  }
  if (in->shake[0] != 0.0f || in->shake[1] != 0.0f) {
    camera_shake_set(in->shake[0], in->shake[1]);
    rumble_impact(vec2{in->shake[0], in->shake[1]});
  }
  if (in->particles > 0) {
    f32 g = a->vel.x < 0.0f ? -1.0f : 1.0f;
    vec3 base = {in->knockback.x * g, in->knockback.y, in->knockback.z};
    fx_particles_emit(2, &in->contact, &base, in->particles, 8.0f, 30, 0);
  }
  h->frames_since_hit = 0;
  // Only a knockdown grants invulnerability; staggers can follow one another.
  if (h->state == HERO_STATE_KNOCKDOWN) a->invuln_timer = (i32)in->invuln_ticks;
  if (!attacker) return;
  if (h->state != HERO_STATE_KNOCKDOWN) attacker->pending_spacing = 15;
  attacker->pending_hit_stop = in->hit_stop;
  attacker->pending = 1;
  if (enemy && enemy_is_boss(enemy)) {
    if (defeated) {
      enemy_boss_voice(enemy, BOSS_VO_WINNING);
    } else if (h->state == HERO_STATE_KNOCKDOWN) {
      enemy_boss_voice(enemy, BOSS_VO_LAUGH);
    } else if (h->state == HERO_STATE_FROZEN) {
      if (enemy_boss_has_voice(enemy, BOSS_VO_ATTACK)) sound_play_at_actor("sfx_player_ice_crack", a, nullptr);
    } else {
      enemy_boss_voice(enemy, BOSS_VO_ATTACK);
    }
  }
}

}  // namespace

void hero_apply_hit(hero_t* h) {
  actor_t* a = &h->actor;
  attack_info_t* in = &a->hit_in;
  // A hit that arrives during invulnerability, or on a downed hero it may not strike, is dropped
  // and not kept for later.
  if (a->invuln_timer >= 1 || (h->state == HERO_STATE_KNOCKDOWN && !in->hits_downed)) in->active = 0;
  if (in->active) {
    in->active = 0;
    apply(h, in);
  }
  if (h->shake > 0.5f) {
    // The random value is spread over -shake to +shake. A hit's shake of 5 shrinks by 15% a tick
    // and is set to zero on the fifteenth, when it first falls to 0.5 or less.
    a->draw_offset.x = (f32)(game_rand() & 0x7FFF) / 32767.0f * 2.0f * h->shake - h->shake;
    h->shake *= 0.85f;
    if (h->shake <= 0.5f) h->shake = 0.0f;
  }
  if (h->hit_blink > 0) --h->hit_blink;
  if (h->heal_blink > 0) --h->heal_blink;
  // Clears the top byte of the outline colour on the tick the countdown ends and keeps the other
  // three.
  if (h->join_blink > 0 && --h->join_blink == 0) a->outline_colour &= 0x00FFFFFFu;
}
