// The full brawler world of the state benchmarks: the canyon stage with six
// heroes, 64 enemies with full hit lists and 210 props.
#pragma once

#include <stdlib.h>

#include <vector>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

inline void fill_attack(attack_info_t* attack, u32 seed) {
  for (u32 i = 0; i < ATTACK_HITS_CAPACITY; ++i) attack->hits[i] = (u64)ENTITY_ENEMY | (u64)(seed + i) << 32;
  attack->hit_count = ATTACK_HITS_CAPACITY;
}

inline actor_t* spawn(u32 kind, u32 n) {
  entity_handle_t handle = entity_alloc(kind);
  actor_t* a = entity_from_handle(handle);
  a->kind = kind;
  a->handle = (u32)(handle >> 32);
  a->anim = (u32)anim_find("grell_idle");
  a->overlay_anim = -1;
  a->pos = vec3{(f32)n, 0.0f, 150.0f};
  if (world_entities_has_room()) world_entities_append(handle);
  return a;
}

// Starts the game, enters the canyon and fills it: six heroes, every enemy
// with full hit lists, every prop; the whole state's stream.
inline std::vector<u8> bench_full_world() {
  std::vector<u8> bytes;
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  actor_pools_clear();
  for (u32 i = 0; i < HERO_POOL_CAPACITY; ++i) {
    hero_t* h = (hero_t*)spawn(ENTITY_HERO, i);
    hero_reset_record(h);
    h->actor.handle = h->handle_word;
    h->actor.type = i;
    h->slot = (i32)i;
    hero_set_anims(h, (i32)i);
    hero_set_state(h, HERO_STATE_IDLE, true);
  }
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; ++i) {
    actor_t* a = spawn(ENTITY_ENEMY, i);
    fill_attack(&a->attack, i);
    fill_attack(&a->hit_in, i + 100);
  }
  for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) spawn(ENTITY_PROP, i);
  bytes.resize(STATE_STREAM_LIMIT);
  const i32 length = game_state_write(bytes.data(), (i32)bytes.size());
  if (length <= 0) abort();
  bytes.resize((size_t)length);
  return bytes;
}

