#include "scripted_training.h"

#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "props/training.h"
#include "scripted_player.h"
#include "state/game_state.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump
const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_Y = 1u << INPUT_BUTTON_Y;  // super
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const f32 ROOM_MIDDLE = 240.0f;
const i32 HOLOGRAM_SHOWN = 20;  // ticks of a hologram's appearing before it takes blows

bool standing(const hero_t* h) { return h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK; }

// Toward (x, z); 0 once within a few pixels.
u32 walk_to(const hero_t* h, f32 x, f32 z) {
  u32 b = 0;
  if (h->actor.pos.x < x - 4.0f) b |= PAD_RIGHT;
  if (h->actor.pos.x > x + 4.0f) b |= PAD_LEFT;
  if (h->actor.pos.z < z - 3.0f) b |= PAD_DOWN;
  if (h->actor.pos.z > z + 3.0f) b |= PAD_UP;
  return b;
}

// The hologram on the player's side of the room once it has appeared: the
// even slots take the left one, the odd the right.
const prop_t* hologram(const scripted_player_t* p, const prop_t* driver) {
  if (driver->behavior_data.training.show_timer < HOLOGRAM_SHOWN) return nullptr;
  const i32 type = prop_type_find("tutorial_enemy_hologram");
  const bool right = p->slot % 2 == 1;
  const prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* q) {
    if (type < 0 || q->type_index != type || !q->actor.alive || q->break_now) return;
    if ((q->actor.pos.x > ROOM_MIDDLE) == right) found = q;
  });
  return found;
}

// Where the player waits beside its side's hologram until it shows.
u32 wait_for_hologram(const scripted_player_t* p, const hero_t* h) {
  return walk_to(h, p->slot % 2 ? ROOM_MIDDLE + 80.0f : ROOM_MIDDLE - 80.0f, 210.0f);
}

// The button that faces the hologram, or 0 when the hero already does.
u32 turn_to(const hero_t* h, const prop_t* target) {
  const bool left_of_hero = target->actor.pos.x < h->actor.pos.x;
  if ((h->actor.facing != 0) == left_of_hero) return 0;
  return left_of_hero ? PAD_LEFT : PAD_RIGHT;
}

// `gap` from the hologram on the room's inner side, facing it, `press` every 18 ticks.
u32 strike_from(scripted_training_t* t, const hero_t* h, const prop_t* target, f32 gap, u32 press) {
  const f32 out = target->actor.pos.x < ROOM_MIDDLE ? 1.0f : -1.0f;
  if (const u32 b = walk_to(h, target->actor.pos.x + out * gap, target->actor.pos.z)) return b;
  if (const u32 b = turn_to(h, target)) return b;
  if (!standing(h)) return 0;
  return t->ticks % 18 < 2 ? press : 0;
}

// Jump, let go, jump again in the air; then wait to land.
u32 double_jump(scripted_training_t* t, const hero_t* h) {
  const u32 c = t->ticks % 50;
  if (c == 0 && !standing(h)) return t->ticks = 49, 0;  // not down yet: again next tick
  return c < 2 || (c >= 6 && c < 8) ? PAD_A : 0;
}

// A double tap held for a short run, one way and then the other.
u32 dash(scripted_training_t* t, const hero_t* h) {
  const u32 c = t->ticks % 50;
  if (c == 0 && !standing(h)) return t->ticks = 49, 0;
  if (c == 0) ++t->attempts;
  const u32 way = t->attempts % 2 ? PAD_RIGHT : PAD_LEFT;
  return c < 2 || (c >= 4 && c < 14) ? way : 0;
}

// In the zone's path, facing the side it comes from, a dodge as its trace on
// the floor comes near: the backflip goes through it.
u32 dodge(scripted_player_t* p, const hero_t* h, f32 sweep) {
  const f32 z = 215.0f + 10.0f * (f32)p->slot;
  if (sweep < 0.0f) return walk_to(h, ROOM_MIDDLE, z);
  // The trace runs from the sweep line at depth 155 to its far edge at depth 270.
  const f32 u = (h->actor.pos.z - 155.0f) / 115.0f;
  const f32 trace = sweep + u * (sweep * 980.0f / 480.0f - 250.0f - sweep);
  const f32 gap = h->actor.pos.x - trace;
  if (standing(h) && gap > 20.0f && gap < 34.0f) return ++p->training.dodges, PAD_B;
  if (!standing(h) || gap < 60.0f) return 0;
  if (const u32 b = walk_to(h, ROOM_MIDDLE, z)) return b;
  return h->actor.facing ? 0 : PAD_LEFT;
}

// From well off the hologram a dash toward it, kicking as it comes near.
u32 dash_kick(scripted_training_t* t, const hero_t* h, const prop_t* target) {
  const f32 out = target->actor.pos.x < ROOM_MIDDLE ? 1.0f : -1.0f;
  const f32 start = target->actor.pos.x + out * 160.0f;
  const u32 at = out > 0.0f ? PAD_LEFT : PAD_RIGHT;
  if (h->state == HERO_STATE_RUN) return fabsf(h->actor.pos.x - target->actor.pos.x) < 90.0f ? at | PAD_X : at;
  if (!standing(h)) return 0;
  if (const u32 b = walk_to(h, start, target->actor.pos.z)) return t->ticks = 0, b;
  const u32 c = t->ticks % 30;
  return c < 2 || c >= 4 ? at : 0;
}

// Beside the hologram, facing it: a double jump straight up and the attack at its top.
u32 down_smash(scripted_training_t* t, const hero_t* h, const prop_t* target) {
  const f32 out = target->actor.pos.x < ROOM_MIDDLE ? 1.0f : -1.0f;
  if (standing(h)) {
    if (const u32 b = walk_to(h, target->actor.pos.x + out * 40.0f, target->actor.pos.z)) return t->ticks = 0, b;
    if (const u32 b = turn_to(h, target)) return t->ticks = 0, b;
  }
  const u32 c = t->ticks % 60;
  if (c == 0 && !standing(h)) return t->ticks = 59, 0;
  return c < 2 || (c >= 8 && c < 10) ? PAD_A : (c >= 16 && c < 18) ? PAD_X : 0;
}

// The super once no other hero's is under way: a full meter's taunt while
// another super starts spends the meter without a super of its own.
u32 super_attack(scripted_training_t* t, const hero_t* h) {
  if (s_game.super_starting || s_game.super_active || s_game.super_freeze || !standing(h)) return t->ticks = 0, 0;
  return t->ticks % 20 < 2 ? PAD_Y : 0;
}

bool is(const char* move, const char* name) { return move && strcmp(move, name) == 0; }

}  // namespace

bool scripted_training_think(scripted_player_t* p, const hero_t* h, u32* buttons) {
  if (s_game.brawler_level != LEVEL_BRAWLER_TUTORIAL) return false;
  scripted_training_t* t = &p->training;
  *buttons = 0;
  if (s_game.cutscene_active) {
    p->policy = "read on";
    *buttons = ++t->reading % 30 < 2 ? PAD_A : 0;
    return true;
  }
  t->reading = 0;
  const prop_t* driver = prop_find_training_driver();
  if (!driver || !h || driver->behavior_state != 1) {
    p->policy = "wait for the lesson";
    return true;
  }
  const prop_training_data_t& lesson = driver->behavior_data.training;
  if (lesson.step != t->step) t->step = lesson.step, t->ticks = 0, t->attempts = 0;
  if (h->tutorial_checks >= 3) {
    p->policy = "lesson done";
    return true;
  }
  ++t->ticks;
  // The move the prompt names.
  const char* move = training_move_key(lesson.step);
  p->policy = move ? move : "no lesson";
  const prop_t* target = hologram(p, driver);
  if (is(move, "str_move_double_jump")) {
    *buttons = double_jump(t, h);
  } else if (is(move, "str_move_dash")) {
    *buttons = dash(t, h);
  } else if (is(move, "str_move_dodge")) {
    *buttons = dodge(p, h, lesson.sweep_x);
  } else if (is(move, "str_move_super_attack")) {
    *buttons = super_attack(t, h);
  } else if (!target) {
    *buttons = wait_for_hologram(p, h);
  } else if (is(move, "str_move_attack")) {
    *buttons = strike_from(t, h, target, 25.0f, PAD_X);
  } else if (is(move, "str_move_dash_kick")) {
    *buttons = dash_kick(t, h, target);
  } else if (is(move, "str_move_rising_attack")) {
    *buttons = strike_from(t, h, target, 35.0f, PAD_UP | PAD_X);
  } else if (is(move, "str_move_down_smash")) {
    *buttons = down_smash(t, h, target);
  }
  return true;
}
