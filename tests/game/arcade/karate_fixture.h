// The karate game driven through its own functions: entered as the cabinet
// enters it (seeded), stepped a tick at a time with or without a press, its
// render queue emptied after every tick so a test can count what one tick drew.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "arcade/arcade.h"
#include "arcade/karate_game.h"
#include "draw/draw.h"
#include "players/players.h"
#include "render2d/render_list.h"

// The cabinet's start for the karate game, with a fixed seed for the arcade generator.
inline void karate_enter(u32 seed, i32 high_score = 0) {
  arcade_srand(seed);
  arcade_karate_t& k = s_karate;
  k.state = KARATE_TITLE, k.tick = 0, k.high_score = high_score, k.level = 1, k.power = 0;
  k.chop_locked = 0, k.chop_ok = 0, k.broken = 0, k.intro_active = 0, k.intro_tick = 0;
  arcade_karate_reset_level(true);
}

// Commands the last tick recorded into queue 3 (the queue is emptied first).
inline u32 karate_step(bool press = false) {
  render_list_t* list = render_queue_get(3);
  if (list) render_list_clear(list);
  player_t player = {};
  player.pressed[PLAYER_ACTION_A] = press ? 1 : 0;
  arcade_karate_frame(3, 1.0f / 60, &player);
  return list ? list->count : 0;
}

// Ticks until the state is no longer `state` (at most `limit`): how many ran.
inline i32 karate_ticks_in(i32 state, i32 limit = 100000) {
  i32 n = 0;
  while (s_karate.state == state && n < limit) karate_step(), ++n;
  return n;
}

// A digest of what the game plays with (not the sprite indices it looked up).
inline u32 karate_digest() {
  const arcade_karate_t& k = s_karate;
  u32 h = 2166136261u;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ ((const u8*)p)[i]) * 16777619u;
  };
  const i32 words[] = {k.state, k.tick, k.level, k.stage, k.power, k.score, k.score_shown, k.high_score,
                       k.intro_tick, k.chop_ok, k.chop_locked, k.broken, k.intro_active};
  mix(words, sizeof words);
  for (const karate_piece_t& p : k.pieces) {
    const f32 f[] = {p.x, p.y, p.angle, p.vx, p.vy, p.floor_y};
    mix(f, sizeof f);
    mix(&p.landed, 1);
  }
  return h;
}

// A player that presses once the power has passed the stage's threshold.
inline bool karate_bot_wants_press() {
  const arcade_karate_t& k = s_karate;
  return k.state == KARATE_CHOP && !k.intro_active && !k.chop_locked && k.stage <= 4 &&
         k.power > karate_threshold(k.stage) && k.power <= KARATE_OVERLOAD;
}
