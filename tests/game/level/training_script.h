// A player who plays the combat training through: each tick it looks at the
// lesson, its hero and the props as a player looks at the screen, and says
// which of the keyboard's game keys it holds for the next tick. It does each
// lesson's move (double jumps, dashes, a dodge timed against the danger
// zone's sweep, combos, dash kicks and rising attacks at the holograms, down
// smashes, the super) until the lesson moves on. The harness test and the
// route through the real program loop both play it.
#pragma once

#include "actors/entity.h"
#include "core/types.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "props/props.h"
#include "state/game_state.h"

// The game keys the player holds, one bit each.
constexpr u32 TRAINING_KEY_LEFT = 1u << 0;
constexpr u32 TRAINING_KEY_RIGHT = 1u << 1;
constexpr u32 TRAINING_KEY_UP = 1u << 2;
constexpr u32 TRAINING_KEY_DOWN = 1u << 3;
constexpr u32 TRAINING_KEY_JUMP = 1u << 4;    // space
constexpr u32 TRAINING_KEY_DODGE = 1u << 5;   // x
constexpr u32 TRAINING_KEY_ATTACK = 1u << 6;  // c
constexpr u32 TRAINING_KEY_SUPER = 1u << 7;   // z

struct training_player_t {
  bool reads_quickly = false;  // taps jump through each cutscene's lines as they come
  i32 step = -1;               // the lesson the player last saw
  u32 ticks = 0;               // ticks in the current manoeuvre
  u32 attempts = 0;            // manoeuvres begun in this lesson
  u32 dodges = 0;              // dodges begun
  u32 reading = 0;             // ticks into the cutscene's line

  // The keys held for the next tick.
  u32 keys() {
    const prop_t* driver = prop_find_training_driver();
    const hero_t* h = s_hero_pool.lookup(s_players[0].hero);
    if (s_game.cutscene_active) return reads_quickly && ++reading % 30 < 2 ? TRAINING_KEY_JUMP : 0;
    reading = 0;
    if (!driver || !h || driver->behavior_state != 1) return 0;
    const prop_training_data_t& t = driver->behavior_data.training;
    if (t.step != step) step = t.step, ticks = 0, attempts = 0;
    if (h->tutorial_checks >= 3) return 0;  // done: wait for the others and the lesson's end
    ++ticks;
    switch (step) {
      case 0: return double_jump(h);
      case 1: return dash(h);
      case 2: return dodge(h, t.sweep_x);
      case 3: return attack_from(h, 125.0f, TRAINING_KEY_ATTACK);
      case 4: return dash_kick(h);
      case 5: return attack_from(h, 135.0f, TRAINING_KEY_UP | TRAINING_KEY_ATTACK);
      case 6: return down_smash(h);
      case 7: return ticks % 20 < 2 ? TRAINING_KEY_SUPER : 0;
      default: return 0;
    }
  }

 private:
  static bool standing(const hero_t* h) { return h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK; }

  // Walks towards (x, z); 0 once there, within a few pixels.
  static u32 walk_to(const hero_t* h, f32 x, f32 z) {
    u32 k = 0;
    if (h->actor.pos.x < x - 4.0f) k |= TRAINING_KEY_RIGHT;
    if (h->actor.pos.x > x + 4.0f) k |= TRAINING_KEY_LEFT;
    if (h->actor.pos.z < z - 3.0f) k |= TRAINING_KEY_DOWN;
    if (h->actor.pos.z > z + 3.0f) k |= TRAINING_KEY_UP;
    return k;
  }

  // Jump, let go, jump again in the air; then wait to land.
  u32 double_jump(const hero_t* h) {
    const u32 c = ticks % 50;
    if (c == 0 && !standing(h)) return ticks = 49, 0;  // not down yet: try again next tick
    return c < 2 || (c >= 6 && c < 8) ? TRAINING_KEY_JUMP : 0;
  }

  // A double tap, held for a short run, one way then the other.
  u32 dash(const hero_t* h) {
    const u32 c = ticks % 50;
    if (c == 0 && !standing(h)) return ticks = 49, 0;
    if (c == 0) ++attempts;
    const u32 way = attempts % 2 ? TRAINING_KEY_RIGHT : TRAINING_KEY_LEFT;
    return c < 2 || (c >= 4 && c < 14) ? way : 0;
  }

  // Stands in the zone's path and dodges as its floor trace comes near.
  u32 dodge(const hero_t* h, f32 sweep) {
    if (sweep < 0.0f) return walk_to(h, 240.0f, 230.0f);
    const f32 u = (h->actor.pos.z - 155.0f) / 115.0f;
    const f32 trace = sweep + u * (sweep * 980.0f / 480.0f - 250.0f - sweep);
    const f32 gap = h->actor.pos.x - trace;  // how far the trace still has to come
    if (standing(h) && gap > 20.0f && gap < 34.0f) return ++dodges, TRAINING_KEY_DODGE;
    if (!standing(h) || gap < 60.0f) return 0;
    if (const u32 k = walk_to(h, 240.0f, 230.0f)) return k;
    return h->actor.facing ? 0 : TRAINING_KEY_LEFT;  // face the zone: the backflip then goes through it
  }

  // Faces the standing hologram at x 100 from `x` and presses `keys` every 18 ticks.
  u32 attack_from(const hero_t* h, f32 x, u32 keys) {
    if (!hologram_ready()) return walk_to(h, x + 60.0f, 210.0f);
    const u32 walk = walk_to(h, x, 210.0f);
    if (walk) return walk;
    if (!h->actor.facing) return TRAINING_KEY_LEFT;  // turn to face it
    if (!standing(h)) return 0;
    return ticks % 18 < 2 ? keys : 0;
  }

  // From x 260 a dash to the left, kicking as the hologram comes near.
  u32 dash_kick(const hero_t* h) {
    if (!hologram_ready()) return walk_to(h, 260.0f, 210.0f);
    if (h->state == HERO_STATE_RUN) return h->actor.pos.x < 190.0f ? TRAINING_KEY_LEFT | TRAINING_KEY_ATTACK : TRAINING_KEY_LEFT;
    if (!standing(h)) return 0;
    if (h->actor.pos.x < 250.0f) return ticks = 0, walk_to(h, 260.0f, 210.0f);
    if (const u32 k = walk_to(h, 260.0f, 210.0f)) return ticks = 0, k;
    const u32 c = ticks % 30;
    return c < 2 || c >= 4 ? TRAINING_KEY_LEFT : 0;
  }

  // Beside the hologram: a double jump straight up, then the attack at the top.
  u32 down_smash(const hero_t* h) {
    if (!hologram_ready()) return walk_to(h, 200.0f, 210.0f);
    if (standing(h)) {
      if (const u32 k = walk_to(h, 140.0f, 210.0f)) return ticks = 0, k;
      if (!h->actor.facing) return ticks = 0, TRAINING_KEY_LEFT;
    }
    const u32 c = ticks % 60;
    if (c == 0 && !standing(h)) return ticks = 59, 0;
    return c < 2 || (c >= 8 && c < 10) ? TRAINING_KEY_JUMP : (c >= 16 && c < 18) ? TRAINING_KEY_ATTACK : 0;
  }

  // The lesson's holograms are out and drawn.
  static bool hologram_ready() {
    const prop_t* driver = prop_find_training_driver();
    return driver && driver->behavior_data.training.show_timer >= 20;
  }
};
