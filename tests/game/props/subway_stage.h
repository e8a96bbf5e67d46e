// The subway level (15) entered through the mode switch with one keyboard
// hero, and a fight driven the way the combat pass leaves hits: every 15th
// tick each enemy in play on the car's floor takes a 10-point blow from the
// hero, whose health is kept up.
#pragma once

#include <gtest/gtest.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

inline hero_t* subway_hero() { return s_hero_pool.lookup(s_players[0].hero); }

// Call after the harness has started (on either backend).
inline void subway_enter() {
  players_reset();
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  p->colour = HERO_RED;
  p->health = 100.0f;
  p->lives = 2;
  s_player_count = 1;
  s_game.player_input_active = 1;
  const i32 level = level_id_from_name("BRAWLER_LEVEL_SUBWAY");
  ASSERT_EQ(level, 15);
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active && subway_hero() != nullptr; }));
}

inline void subway_strike() {
  hero_t* h = subway_hero();
  s_enemy_pool.walk([&](enemy_t* e) {
    actor_t* a = &e->actor;
    if (!a->alive || !e->in_play || a->untouchable || a->hit_in.active || a->outside_walkable) return;
    attack_info_t& r = a->hit_in;
    r = {};
    r.source = h ? actor_entity(&h->actor) : 0;
    r.damage = 10.0f;
    r.knockback = vec3{2.0f, 0.0f, 0.0f};
    r.hit_stop = 6;
    r.direction = h && h->actor.pos.x > a->pos.x ? -1 : 1;
    r.contact = vec3{a->pos.x, a->pos.y + 25.0f, a->pos.z};
    r.target_kinds = ENTITY_ENEMY;
    r.active = 1;
  });
}

// Tick `t` of the scripted fight.
inline void subway_fight_tick(u32 t) {
  if (t % 15 == 0) subway_strike();
  s_players[0].health = 100.0f;
  harness_ticks(1);
}
