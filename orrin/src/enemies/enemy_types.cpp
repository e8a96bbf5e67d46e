// The enemy record's defaults and the table of the 27 enemy types: names,
// movement constants, flags, health and how health scales with the
// difficulty and the number of players.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_blinkor.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_green.h"
#include "bosses/boss_quessa.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_wattlor.h"
#include "enemies/enemies.h"
#include "level/camera.h"
#include "level/level.h"
#include "state/game_state.h"

// Defines what each enemy type is: its name, base health, tuning values, callbacks and first
// state. enemy_reset_record gives a slot neutral defaults, and enemy_init_type overrides them for
// one type, so the reset has to run first. Most types then share a closing step that stores the
// type, scales the health and enters the first state, while some hand everything to their own init
// function. Health depends on the difficulty and player count at the moment it is computed.
const log_channel_t g_log_enemies = {"enemies", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};

namespace {

// Selects how health grows with players: FOOT ignores them, while MEGA and BOSS use a step for the
// second player and a slope beyond it.
enum health_rule_t : u8 { HEALTH_NONE, HEALTH_FOOT, HEALTH_MEGA, HEALTH_BOSS };

struct enemy_type_row_t {
  const char* name;
  f32 health_base;
  health_rule_t rule;
};

// Indexed directly by the type number, so a row's position is its type; moving one would change
// names and health for the rows it passes.
const enemy_type_row_t k_types[ENEMY_TYPE_COUNT] = {
    {"Grell (Patroller)", 8, HEALTH_FOOT},
    {"Grell (Patroller w/Kick)", 8, HEALTH_FOOT},
    {"Grell (Patroller w/Bomb)", 8, HEALTH_FOOT},
    {"Grell (Patroller w/Axe)", 8, HEALTH_FOOT},
    {"Grell (Patroller Punk)", 8, HEALTH_FOOT},
    {"Grell (Big Fist)", 6, HEALTH_FOOT},
    {"Grell (Blade)", 8, HEALTH_FOOT},
    {"Grell (Clown)", 8, HEALTH_FOOT},
    {"Grell (Mega)", 35, HEALTH_MEGA},
    {"Grell (Mega Tweedle Dee)", 70, HEALTH_MEGA},
    {"Grell (Mega Tweedle Dum)", 70, HEALTH_MEGA},
    {"Grell (Football)", 8, HEALTH_FOOT},
    {"Grell (Time)", 8, HEALTH_FOOT},
    {"Thrennik", 12, HEALTH_FOOT},
    {"Boss (Brannoc)", 90, HEALTH_BOSS},
    {"Boss (Ossvek Phase 1)", 90, HEALTH_BOSS},
    {"Boss (Ossvek Phase 2)", 90, HEALTH_BOSS},
    {"Boss (Ossvek Phase 3)", 70, HEALTH_BOSS},
    {"Boss (Blinkor)", 90, HEALTH_BOSS},
    {"Boss (Murla)", 90, HEALTH_BOSS},
    {"Boss (Green Vigilor)", 90, HEALTH_BOSS},
    {"Boss (Chuvvet Clukka)", 90, HEALTH_BOSS},
    {"Boss (Wattlor Snelter)", 90, HEALTH_BOSS},
    {"Boss (Grizzen Dromble SS ONLY)", 0, HEALTH_NONE},
    {"Boss (Serrakar SS ONLY)", 0, HEALTH_NONE},
    {"Boss (Vexora SS ONLY)", 0, HEALTH_NONE},
    {"Boss (Robo Quessa)", 125, HEALTH_BOSS},
};

// Values other than 0, 2 and 3 count as normal, so an unexpected difficulty leaves health
// unscaled.
f32 difficulty_factor() {
  switch (s_game.difficulty) {
    case 0: return 0.7f;
    case 2:
    case 3: return 1.5f;
    default: return 1.0f;
  }
}

// Health of a type 0-22 or 26 that sets itself up: both fields at the scaled base.
void set_health(enemy_t* e, u32 type) {
  e->health = e->max_health = enemy_max_health_for_type(type);
}

// The boss set-up shared by the boss rows (their own callbacks arrive with the bosses).
void boss_setup(enemy_t* e) {
  e->heavy = 1;
  e->not_grabbable = 1;
  e->never_targetable = 1;
  e->is_boss = 1;
  e->phase = 0;
  e->has_queued_state = 0;
  e->walk_speed = 2.0f;
  e->charge_speed = 5.0f;
  e->jump_speed = 10.0f;
  e->attack_distance = 50.0f;
}

// An animation id by name, -1 when the library lacks it.
u32 anim_id(const char* name) { return (u32)anim_find(name); }

}  // namespace

// Three players against a type 8 on difficulty 2: 35 * (1.5 + 0.25) = 61.25, times 1.5 gives
// 91.875. Four players against a 90 boss on difficulty 0: 90 * 2.75 = 247.5, times 0.7 gives
// 173.25. Unknown types give 0.
f32 enemy_max_health_for_type(u32 type) {
  if (type >= ENEMY_TYPE_COUNT) return 0.0f;
  const enemy_type_row_t& row = k_types[type];
  // Counts of 0 and 1 are treated alike, so a stage without players still gives the base health.
  i32 n = (i32)players_get_count();
  f32 p = 1.0f;
  switch (row.rule) {
    case HEALTH_NONE: return 0.0f;
    case HEALTH_FOOT: break;
    case HEALTH_MEGA: p = n <= 1 ? 1.0f : 1.5f + (f32)(n - 2) * 0.25f; break;
    case HEALTH_BOSS: p = n <= 1 ? 1.0f : 1.5f + (f32)(n - 2) * 0.625f; break;
  }
  f32 scaled = row.health_base * p;
  return scaled * difficulty_factor();
}

// The name is a pointer into the constant table; null for a number outside it.
const char* enemy_type_display_name(i32 type) {
  return type >= 0 && type < (i32)ENEMY_TYPE_COUNT ? k_types[type].name : nullptr;
}

// The match is exact, including case and brackets: "Grell (Blade)" gives 6, "Blade" gives -1.
i32 enemy_type_from_name(const char* name) {
  if (!name) return -1;
  for (i32 t = 0; t < (i32)ENEMY_TYPE_COUNT; t++) {
    if (strcmp(k_types[t].name, name) == 0) return t;
  }
  return -1;
}

void enemy_reset_record(enemy_t* e) {
  // The handle word is the one field that must outlive the wipe, as it ties the record to its pool
  // slot.
  u32 handle_word = e->handle_word;
  memset(e, 0, sizeof(*e));
  e->handle_word = handle_word;
  actor_t* a = &e->actor;
  a->kind = ENTITY_ENEMY;
  // Keeps the upper half of the entity handle, the part enemy_resolves looks up in the pool.
  a->handle = (u32)(entity_handle_of(a) >> 32);
  a->depth_radius = 8.0f;
  a->width = 20.0f;
  a->height = 60.0f;
  a->anim_speed = 1.0f;
  a->scale = 1.0f;
  a->queue = 2;
  a->material = 1;
  a->depth = 30000;
  a->shadow = 1;
  a->colour = 0xFFFFFFFF;
  a->overlay_anim = -1;
  a->events_tick = -1;
  a->pos = vec3{100.0f, 0.0f, 200.0f};

  e->pull_rate = 0.25f;
  e->controls.device = PLAYER_DEVICE_COMPUTER;
  e->walk_speed = 1.25f;
  e->fly_speed = 1.25f;
  e->charge_speed = 2.5f;
  e->jump_speed = 8.0f;
  e->health = 5.0f;
  e->max_health = 5.0f;
  e->grab_range = 20.0f;
  e->attack_distance = 45.0f;
  e->throw_range = 200.0f;
  e->block_limit = 1.0f;
  e->lunge = 3.0f;
  // A state that stands for none, so that the first enemy_set_state is not taken for a repeat and
  // skipped.
  e->state = ENEMY_STATE_NONE;
  e->input_repeat_period = 20;
  // A random start, up to 120, keeps enemies spawned together from roaming in the same tick.
  e->cooldown[ENEMY_COOLDOWN_ROAM] = (i32)(game_randf() * 120.0f);
  e->backflip_period = 120;
  // Belongs to no encounter until the spawn assigns one.
  e->encounter = -1;
  e->targetable = 1;
  e->can_block = 1;
  e->in_play = 1;
  e->activated = 1;
  // New enemies count as entering; the spawn, the activation or the type set-up clears this where
  // it does not apply.
  e->entering = 1;
  e->entering_from_outside = 1;
}

// Cases that return leave type, health and first state to their own init; cases that break get
// them from the shared steps at the end. A new type has to take one of these two ways.
void enemy_init_type(enemy_t* e, u32 type) {
  if (type >= ENEMY_TYPE_COUNT) return;
  actor_t* a = &e->actor;
  u32 initial = ENEMY_IDLE;
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: grell_axe_init(e, (i32)type); return;
    case 5:
      a->blocks = 1;
      e->walk_speed = 1.0f;
      e->block_limit = 0.5f;
      grell_bigfist_set_anims(e);
      break;
    case 6:
      e->never_targetable = 1;
      e->walk_speed = 2.0f;
      e->charge_speed = 4.0f;
      grell_blade_set_anims(e);
      break;
    case 7: grell_clown_set_anims(e); break;
    case 8:
    case 9:
    case 10:
      e->heavy = 1;
      e->not_grabbable = 1;
      e->grab_range = 50.0f;
      e->attack_distance = 80.0f;
      e->on_defeat = grell_mega_on_defeat;
      e->on_anim_frame = grell_mega_on_anim_frame;
      e->on_think = grell_mega_on_think;
      // Set ahead of the shared assignment below because the animation set-up needs it.
      a->type = type;  // the animations are named by the type
      grell_mega_set_anims(e);
      break;
    case 11:
      e->walk_speed = 2.0f;
      a->depth_radius = 12.0f;
      a->dodging = 1;
      e->on_anim_frame = grell_football_on_anim_frame;
      e->on_think = grell_football_on_think;
      a->state_anims[ENEMY_RUN] = anim_id("football_run");
      initial = ENEMY_RUN;
      break;
    case 12: {
      e->on_think = grell_time_on_think;
      e->heavy = 1;
      e->not_grabbable = 1;
      e->never_targetable = 1;
      e->can_block = 0;
      e->has_queued_state = 0;
      e->walk_speed = 2.0f;
      e->charge_speed = 5.0f;
      e->jump_speed = 10.0f;
      e->attack_distance = 50.0f;
      e->boss_counter[2] = 5;
      e->carry_timer = 0;
      e->phase = 0;
      // Saves the requested position before the random one replaces it.
      e->home = a->pos;
      f32 c = floorf(camera_x());
      f32 h = camera_half_play_width();
      // Somewhere across the visible width: camera x 400 and half width 160 give 240 to 560.
      a->pos.x = (c - h) + game_randf() * 2.0f * h;
      a->pos.y = 0.0f;
      f32 lo, hi;
      // Asked at the new x, since the walkable depth range may differ along the stage; z is then
      // drawn between its two limits.
      ground_height_at(a->pos.x, &lo, &hi);
      a->pos.z = lo + game_randf() * (hi - lo);
      grell_time_set_anims(e);
      break;
    }
    case 13: thrennik_init(e); return;
    case 19:
      boss_setup(e);
      boss_murla_init(e);
      break;
    case 26: boss_robo_quessa_init(e); return;
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
    case 22:
      boss_setup(e);
      // Type 17 alone in this group cannot block.
      e->can_block = type != 17;
      if (type == 14) {
        e->boss_counter[2] = 3;
        boss_brannoc_init(e);
      }
      if (type >= 15 && type <= 17) {
        e->lunge = 0.0f;
        a->type = type;  // the skeleton's set-up dispatches by type
        boss_ossvek_init(e);
      }
      // These two begin by recovering instead of standing idle.
      if (type == 16 || type == 17) initial = ENEMY_RECOVER;
      if (type == 21 || type == 22) {
        e->fly_speed = 4.0f;
        e->intro_done = 1;
        e->boss_counter[2] = 3;
      }
      if (type == 21) boss_clukka_init(e);
      if (type == 22) boss_wattlor_init(e);
      break;
    case 18:
      boss_setup(e);
      // Being marked as flying also makes enemy_spawn keep the requested state in the air instead
      // of starting a fall.
      e->flying = 1;
      e->can_block = 0;
      e->boss_counter[2] = 3;
      a->depth_override = 30000;
      a->state_anims[ENEMY_IDLE] = anim_id("blinkor_idle");
      e->on_think = boss_blinkor_on_think;
      break;
    case 20:
      // Does not use boss_setup, so heavy and not_grabbable keep their reset value of 0, unlike
      // the other bosses here.
      e->never_targetable = 1;
      e->entering = 0;
      e->is_boss = 1;
      e->phase = 1;
      e->walk_speed = 1.5f;
      e->charge_speed = 5.0f;
      e->jump_speed = 11.0f;
      e->attack_distance = 40.0f;
      e->input_repeat_period = 10;
      e->rising_attack_on_up = e->air_attacks = e->down_attack = e->throws_grabbed = e->chains_attacks = 1;
      // Backflips are three times as far apart on difficulty 0: 180 ticks against 60.
      e->backflip_period = s_game.difficulty == 0 ? 180 : 60;
      a->outline_colour = 0xFF4BDA38;
      a->outline_wave = 1;
      boss_green_init(e);
      break;
    default:
      // Vehicle-mode bosses: nothing is set up here.
      return;
  }
  // Must precede enemy_set_state, which chooses the attack set-up by this type.
  a->type = type;
  set_health(e, type);
  // The animations and callbacks have been assigned by now, so the first state finds its
  // animation.
  enemy_set_state(e, initial);
  if (type == 17) e->flying = 1;
}
