// The hero record: its defaults, the state change with its entry effects and
// attack, the colour shades and the training check marks.
#include "heroes/hero.h"

#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : i32 { MOTION_LANDING = 3 };

// Brings any slot into the player range, so it can index player data: -1 gives 0, and a slot past
// the end gives the last player.
i32 slot_of(const hero_t* h) { return h->slot < 0 ? 0 : h->slot >= (i32)PLAYER_COUNT ? (i32)PLAYER_COUNT - 1 : h->slot; }

// A set facing means left, so speeds along x are multiplied by -1.
f32 facing_sign(const hero_t* h) { return h->actor.facing ? -1.0f : 1.0f; }

void play(const hero_t* h, const char* name) { sound_play_at_actor(name, &h->actor, nullptr); }

// A speed taken on entering the air, quickened in power mode.
f32 powered(const hero_t* h, f32 speed) { return h->power_timer > 0 ? speed * 1.5f : speed; }

// Jump, rising attack and rooftop jump: the sound, the motion effect and the air speed.
void enter_air(hero_t* h, u32 state, i32 old_state) {
  if (state == HERO_STATE_RISING_ATTACK) {
    play(h, "sfx_player_rise_attack");
  } else {
    // jump_count must be set before the state change, since the sound, the effect and the lesson
    // below all go by it.
    play(h, h->jump_count == 2 ? "sfx_player_jump_double" : "sfx_player_jump");
  }
  fx_motion_spawn(h->jump_count, h->actor.pos);  // 0 and 1 the jump, 2 the double jump
  // A jump from a run keeps the run speed, 4 or 6 in power mode, and one from another ground state
  // takes the walk speed, 1.5 or 2.25. From a jump or fall air_speed is left alone, so a second
  // jump keeps the speed of the first.
  if (old_state == HERO_STATE_RUN) {
    h->air_speed = powered(h, h->run_speed);
  } else if (old_state != HERO_STATE_JUMP && old_state != HERO_STATE_FALL) {
    h->air_speed = powered(h, h->walk_speed);
  }
  if (h->jump_count == 2) hero_tutorial_check(h, HERO_LESSON_DOUBLE_JUMP);
}

// The attack table's columns.
struct attack_row_t {
  u32 target_kinds;
  f32 damage;
  u32 hit_stop, hit_fx;
  u8 particles;  // 0 none, 1 by combo to 150, 2 by combo to 100
  u8 direction;  // set from the facing
  u8 knockdown;
  vec3 knockback;
};

// Used for states without a row of their own and for state -1, before the first state is entered.
const attack_row_t k_default_attack = {6, 2.0f, 12, 2, 0, 0, 0, {0, 0, 0}};

const attack_row_t* attack_row(u32 state) {
  static const attack_row_t combo_1 = {6, 2.0f, 12, 2, 1, 1, 0, {2, 0, 0}};
  static const attack_row_t combo_2 = {6, 2.0f, 12, 3, 1, 1, 0, {2, 0, 0}};
  static const attack_row_t combo_3 = {6, 2.0f, 12, 4, 1, 1, 0, {2, 0, 0}};
  static const attack_row_t combo_4 = {6, 2.0f, 12, 5, 1, 1, 0, {2, 0, 0}};
  static const attack_row_t combo_5 = {6, 2.0f, 12, 1, 1, 0, 1, {1.5f, 9, 0}};
  static const attack_row_t rising = {6, 2.0f, 12, 1, 1, 1, 1, {3, 8, 0}};
  static const attack_row_t dive = {6, 2.0f, 6, 2, 1, 1, 0, {3, -3, 0}};
  static const attack_row_t down = {6, 2.0f, 0, 2, 1, 0, 1, {4, 4, 0}};
  static const attack_row_t held = {2, 2.0f, 0, 2, 0, 0, 1, {5, 5, 0}};
  static const attack_row_t grab = {6, 0.0f, 0, 0, 0, 0, 0, {0, 0, 0}};
  static const attack_row_t grab_strike = {2, 2.0f, 12, 2, 0, 0, 0, {0, 0, 0}};
  static const attack_row_t throw_row = {6, 2.0f, 0, 0, 0, 0, 1, {7, 6, 0}};
  static const attack_row_t running_kick = {6, 2.0f, 12, 2, 2, 1, 1, {5, 5, 0}};
  // The rows are static, so the returned pointer stays valid and nobody frees it.
  switch (state) {
    case HERO_STATE_COMBO_1:
    case HERO_STATE_COMBO_1_MOVING: return &combo_1;
    case HERO_STATE_COMBO_2: return &combo_2;
    case HERO_STATE_COMBO_3: return &combo_3;
    case HERO_STATE_COMBO_4: return &combo_4;
    case HERO_STATE_COMBO_5: return &combo_5;
    case HERO_STATE_RISING_ATTACK: return &rising;
    case HERO_STATE_DIVE_ATTACK: return &dive;
    case HERO_STATE_DOWN_ATTACK: return &down;
    case HERO_STATE_HELD: return &held;
    case HERO_STATE_GRAB: return &grab;
    case HERO_STATE_GRAB_PUNCH:
    case HERO_STATE_GRAB_KICK: return &grab_strike;
    case HERO_STATE_THROW: return &throw_row;
    case HERO_STATE_RUNNING_KICK: return &running_kick;
    default: return &k_default_attack;
  }
}

// Steps 2 to 8 of the state change: the animation, the attack and the flags.
void enter_state(hero_t* h, u32 state, i32 old_state) {
  actor_t* a = &h->actor;
  // Cleared before hero_state_sounds, because entering the frozen state sets it there; clearing it
  // later would let the frozen hero animate.
  a->anim_hold = 0;
  // Runs before the attack is set, since a backflip turns the hero here and the attack's direction
  // is taken from the facing.
  hero_state_sounds(h, state, old_state);
  h->state = (i32)state;
  h->state_frames = 0;
  // A state past the table gets animation -1 instead of reading outside state_anims.
  a->anim = state < ACTOR_STATE_ANIMS ? a->state_anims[state] : (u32)-1;
  a->anim_length = (u32)anim_get_length((i32)a->anim);
  a->tick = 0;
  a->next_tick = 0;
  a->events_tick = -1;
  a->sprite = anim_get_sprite((i32)a->anim, 0);
  player_clear_buffered_move(slot_of(h));
  // Reads h->state, so it has to follow the assignment above.
  hero_set_attack(h);
  if (a->alive) {
    // The upward speed counts as well, so a hero still rising stays airborne in states outside
    // this list.
    a->airborne = state == HERO_STATE_JUMP || state == HERO_STATE_FALL || state == HERO_STATE_ROOFTOP_JUMP ||
                  a->vel.y > 0;
    a->untouchable = state == HERO_STATE_FROZEN || state == HERO_STATE_KNOCKDOWN || state == HERO_STATE_ENTRANCE;
    bool open = state == HERO_STATE_IDLE || state == HERO_STATE_WALK || state == HERO_STATE_RUN ||
                state == HERO_STATE_HIT_LOW || state == HERO_STATE_HIT_HIGH || state == HERO_STATE_HIT_BACK;
    // A hero in power mode cannot be grabbed, even in an open state.
    a->grabbable = open && h->power_timer == 0;
    a->dodging = state == HERO_STATE_BACKFLIP;
  } else {
    // A dead hero is out of play in whatever state it enters: it can be neither touched nor
    // grabbed.
    a->airborne = 0;
    a->untouchable = 1;
    a->grabbable = 0;
    a->dodging = 0;
  }
}

}  // namespace

void hero_reset_record(hero_t* h) {
  actor_t* a = &h->actor;
  // Saved because h->slot is set to 0 below, while the move buffers to clear belong to the old
  // slot.
  i32 slot = h->slot;

  a->kind = ENTITY_HERO;
  a->type = 0;
  entity_handle_t own = entity_handle_of(a);
  // The record keeps only the upper 32 bits of the entity handle.
  a->handle = (u32)(own >> 32);
  a->related = 0;
  a->depth_radius = 8.0f;
  a->width = 20.0f;
  a->height = 60.0f;
  // Zeroes the run of fields from alive to hits_related_only, both included, so it depends on
  // their order in actor_t: a field added between them is cleared too. It also leaves the hero not
  // alive.
  memset(&a->alive, 0, (size_t)(&a->hits_related_only + 1 - &a->alive));
  a->no_ground_probe = 0;
  a->ground = 0;
  a->blink_timer = 0;
  a->invuln_timer = 0;
  a->portal = 0;
  a->anim_speed = 1.0f;
  a->anim_accum = 0.0f;
  a->scale = 1.0f;
  a->hit_stop = 0;
  a->sprite = nullptr;

  // No state yet, so the attack code would fall back to the default row until idle is entered
  // below.
  h->state = -1;
  h->combo = 0;
  h->grab_hits = 0;
  h->combo_timer = 0;
  h->land_run = 0;
  h->backflip_cooldown = 0;
  h->taunt_cooldown = 0;
  h->tutorial_flash = 0;
  h->combo_scale = 1.0f;
  h->slot = 0;
  h->hit_blink = 0;
  h->heal_blink = 0;
  h->rooftop_delay = 0;
  h->jump_count = 0;
  h->backflips = 0;
  h->hold_timer = 0;
  h->frames_since_hit = 0;
  h->fall_frames = 0;
  h->walk_speed = 1.5f;
  h->run_speed = 4.0f;
  h->jump_speed = 8.0f;
  h->hit_spacing = 17.0f;
  h->air_speed = 1.5f;
  h->struggle = 0.0f;
  h->target_vel_x = h->target_vel_y = h->target_vel_z = 0.0f;
  h->move_vel_x = h->move_vel_y = h->move_vel_z = 0.0f;
  h->skip_walkable_clamp = 0;

  a->shadow_sprite = sprite_find_by_name("vigilors/test/vigilor_shadow");

  a->material = 1;
  a->queue = 2;
  a->depth = 30000;
  a->shadow = 1;
  a->outline_wave = 0;
  a->facing = 0;
  a->flip_y = 0;
  a->colour = 0xFFFFFFFF;
  a->outline_colour = 0x000000FF;
  a->interlace = 0.0f;
  a->pos = vec3{100.0f, 0.0f, 200.0f};
  a->vel = vec3{0.0f, 0.0f, 0.0f};

  // Cleared before the animation setters run, so an entry they do not write holds 0 and not an old
  // animation.
  memset(a->state_anims, 0, sizeof a->state_anims);
  a->anim = 0;
  a->anim_length = 0;
  a->tick = 0;
  a->next_tick = 0;
  a->anim_value = 0;
  a->anim_hold = 0;
  a->overlay_anim = -1;
  a->events_tick = -1;

  h->hit_spacing_frames = 0;
  h->hit_spacing_blend = 0.25f;
  h->power_timer = 0;
  h->tutorial_checks = 0;
  h->tutorial_flash = 0;

  // The record now sits in slot 0, so it takes player 0's colour. The civilian flag is not reset
  // here and must be right before the call, as it picks the animation set.
  i32 colour = player_get_color(0);
  if (h->civilian) {
    hero_set_civilian_anims(h, colour);
  } else {
    hero_set_anims(h, colour);
  }

  memset(&a->hit_in, 0, sizeof a->hit_in);
  memset(&a->attack, 0, sizeof a->attack);
  // Uses the saved slot, with 0 standing in for one outside the player range.
  player_clear_move_buffers(slot < 0 || slot >= (i32)PLAYER_COUNT ? 0 : slot);

  // Comes last because it needs the state animations in place. As alive is still 0, it plays no
  // entry effects and marks the hero untouchable; a later state change with alive set opens it up.
  enter_state(h, HERO_STATE_IDLE, -1);
}

void hero_set_state(hero_t* h, u32 state, bool force) {
  // Asking for the current state again does nothing, so callers can repeat it each frame. With
  // force the state is entered afresh: its animation restarts and its entry effects run again.
  if (h->state == (i32)state && !force) return;
  enter_state(h, state, h->state);
}

void hero_state_sounds(hero_t* h, u32 state, i32 old_state) {
  actor_t* a = &h->actor;
  // Cleared on every change and set again by the grab states and the throw, so it does not outlast
  // them. This happens even for a dead hero, before the return below.
  a->hits_related_only = 0;
  if (!a->alive || state > HERO_STATE_ROOFTOP_JUMP) return;
  switch (state) {
    case HERO_STATE_IDLE:
      h->jump_count = 0;
      if (old_state == HERO_STATE_BACKFLIP) {
        // The backflip reversed the facing, so on landing in idle the hero turns to the related
        // actor: at x 200 with the other at 150, facing becomes 1, left. If the handle finds
        // nobody, the facing stays.
        if (actor_t* other = entity_from_handle(a->related)) a->facing = a->pos.x > other->pos.x;
      }
      break;
    case HERO_STATE_RUN: hero_tutorial_check(h, HERO_LESSON_RUN); break;
    case HERO_STATE_JUMP:
    case HERO_STATE_RISING_ATTACK:
    case HERO_STATE_ROOFTOP_JUMP: enter_air(h, state, old_state); break;
    case HERO_STATE_FALL:
      if (old_state == HERO_STATE_RUN) h->land_run = h->target_vel_x != 0.0f ? 2 : 0;
      break;
    case HERO_STATE_LAND:
      // Landing gives control back and turns the walkable clamp on again, whatever switched them
      // off in the air.
      a->no_control = 0;
      h->skip_walkable_clamp = 0;
      play(h, "sfx_player_impact_land");
      fx_motion_spawn(MOTION_LANDING, a->pos);
      break;
    case HERO_STATE_COMBO_1:
    case HERO_STATE_COMBO_1_MOVING:
    case HERO_STATE_COMBO_2:
    case HERO_STATE_COMBO_4:
    case HERO_STATE_COMBO_5:
      play(h, "sfx_combat_swish_punch");
      // Holding either direction adds a step of 4, but the step goes where the hero faces, not
      // where the player points. It adds to the speed already there.
      if (player_holds_left_or_right(slot_of(h))) a->vel.x += 4.0f * facing_sign(h);
      break;
    case HERO_STATE_DIVE_ATTACK: play(h, "sfx_player_kick_attack"); break;
    case HERO_STATE_DOWN_ATTACK: play(h, "sfx_player_down_attack"); break;
    case HERO_STATE_BACKFLIP:
      ++h->backflips;
      h->backflip_cooldown = 60;
      a->facing = !a->facing;
      play(h, "sfx_player_flip");
      break;
    case HERO_STATE_FROZEN:
      a->anim_hold = 1;
      play(h, "sfx_player_frozen");
      break;
    case HERO_STATE_RECOVER: h->hold_timer = 10; break;
    case HERO_STATE_GRAB:
      a->hits_related_only = 1;
      h->hold_timer = 60;
      play(h, "sfx_player_grab");
      break;
    case HERO_STATE_GRAB_PUNCH:
    case HERO_STATE_GRAB_KICK: a->hits_related_only = 1; break;
    case HERO_STATE_THROW:
      a->hits_related_only = 1;
      if (actor_t* other = entity_from_handle(a->related)) {
        // The related entity can be of another kind, so the kind is tested before the cast.
        if (other->kind == ENTITY_ENEMY) enemy_struggle_reset((enemy_t*)other);
      }
      break;
    case HERO_STATE_RUNNING_KICK:
      // The dash is added to the current speed: a hero running right at 4 leaves at 16, or at 18
      // in power mode.
      a->vel.x += (h->power_timer > 0 ? 14.0f : 12.0f) * facing_sign(h);
      play(h, "sfx_player_dash_attack");
      break;
    default: break;
  }
}

void hero_set_attack(hero_t* h) {
  attack_info_t* at = &h->actor.attack;
  // Cleared first so that options, shake and direction of the previous state's attack do not carry
  // over.
  memset(at, 0, sizeof *at);
  const attack_row_t* row = h->state >= 0 ? attack_row((u32)h->state) : &k_default_attack;
  at->active = 1;
  at->source = actor_entity(&h->actor);
  at->target_kinds = row->target_kinds;
  at->damage = row->damage;
  at->hit_stop = row->hit_stop;
  at->hit_fx = row->hit_fx;
  at->knockdown = row->knockdown;
  at->knockback = row->knockback;
  // Rows without the direction flag leave it at 0.
  if (row->direction) at->direction = h->actor.facing ? -1 : 1;
  if (row->particles) {
    f32 top = row->particles == 2 ? 100.0f : 150.0f;
    // Grows with the combo up to 20 hits and then stays level: with a top of 150, a combo of 10
    // gives 75.
    at->particles = (u32)math_remap_clamped((f32)h->combo, 0.0f, 20.0f, 0.0f, top);
  }
  switch (h->state) {
    case HERO_STATE_COMBO_5: at->shake[0] = 5.0f; break;
    case HERO_STATE_GRAB:
    case HERO_STATE_GRAB_PUNCH:
    case HERO_STATE_GRAB_KICK: at->options[4] = 1; break;
    case HERO_STATE_THROW: at->options[0] = 1; break;
    default: break;
  }
  // Power mode raises particles only where there are some already, so an attack at combo 0 still
  // has none.
  if (h->power_timer > 0 && at->particles > 0) at->particles = 200;
}

u32 hero_color_shade(i32 colour, i32 shade) {
  // Rows go by hero colour, and columns from the darkest shade to the lightest.
  static const u32 k_shades[HERO_COLOUR_COUNT][4] = {
      {0xFF2E004B, 0xFF380096, 0xFF2222E1, 0xFF6D6DF0}, {0xFF49110D, 0xFF931500, 0xFFC64C00, 0xFFDD6E2A},
      {0xFF202020, 0xFF303030, 0xFF5C5C5C, 0xFF777777}, {0xFF321882, 0xFF702ACA, 0xFF944EEE, 0xFFCCAFF3},
      {0xFF0F5E9C, 0xFF0097CF, 0xFF18D0EA, 0xFF86E8F6}, {0xFF153407, 0xFF10720B, 0xFF119C1E, 0xFF22CE0B},
  };
  // An index outside the table gives opaque white.
  if (colour < 0 || colour >= HERO_COLOUR_COUNT || shade < 0 || shade > 3) return 0xFFFFFFFF;
  return k_shades[colour][shade];
}

void hero_tutorial_check(hero_t* h, i32 lesson) {
  if (s_game.brawler_level != HERO_TUTORIAL_LEVEL) return;
  prop_t* driver = prop_find_training_driver();
  // A mark counts only while the driver is at this very lesson and fewer than three are set, so
  // calls from other moves and repeats are harmless.
  if (!driver || driver->behavior_data.training.step != lesson || h->tutorial_checks >= 3) return;
  h->tutorial_flash = 20;
  // The super fills all three marks at once, while other lessons need three goes: the third makes
  // 2 into 3 and plays the final sound.
  i32 marks = h->tutorial_checks + (lesson == HERO_LESSON_SUPER ? 3 : 1);
  if (marks >= 3) {
    h->tutorial_checks = 3;
    sound_play_by_name("sfx_ui_tutorial_check_final", nullptr);
  } else {
    h->tutorial_checks = marks;
    sound_play_by_name("sfx_ui_tutorial_check", nullptr);
  }
}

void hero_end_ground_action(hero_t* h) {
  // Only the ground states listed here are cut short. Jumps, falls, hits and grabs are left to run
  // their course.
  switch (h->state) {
    case HERO_STATE_PIVOT:
    case HERO_STATE_LAND:
    case HERO_STATE_COMBO_1:
    case HERO_STATE_COMBO_1_MOVING:
    case HERO_STATE_COMBO_2:
    case HERO_STATE_COMBO_3:
    case HERO_STATE_COMBO_4:
    case HERO_STATE_COMBO_5:
    case HERO_STATE_DOWN_ATTACK:
    case HERO_STATE_DOWN_LANDING:
    case HERO_STATE_RUNNING_KICK:
    case HERO_STATE_TAUNT: hero_set_state(h, HERO_STATE_IDLE, true); break;
    default: break;
  }
}

void hero_reset(hero_t* h) {
  i32 slot = slot_of(h);
  player_clear_move_buffers(slot);
  // The buffers are cleared in any case, but outside this range of states, -1 included, nothing
  // else is touched. The test relies on the order of the state values.
  if (h->state < HERO_STATE_IDLE || h->state > HERO_STATE_SLIDE) return;
  hero_set_state(h, HERO_STATE_IDLE, true);
  // The speeds are zeroed after the state change, so the hero stands still whatever it was doing
  // before.
  h->target_vel_x = h->target_vel_y = h->target_vel_z = 0.0f;
  h->move_vel_x = h->move_vel_y = h->move_vel_z = 0.0f;
  h->actor.vel = vec3{0.0f, 0.0f, 0.0f};
  player_clear_presses(slot);
}
