// Entity handles over the three actor pools, and the world list.
#include "actors/entity.h"

#include "actors/actors.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "props/props.h"
#include "state/game_state.h"

// Packs an actor's kind and pool handle into one 64-bit value and resolves it back to a record, so
// other code can hold entities without holding pointers. Allocation and lookup both switch on the
// kind to pick the pool, and anything unrecognised falls through to a result that resolves to
// null. The world list is separate state: allocating or looking up an entity never touches it, so
// joining and leaving it are steps for the caller. The pools must be created by actor_pools_init()
// before the first allocation.
const log_channel_t g_log_actors = {"actors", LOG_LEVEL_INFO, LOG_PREFIX_FORMAT, log_sink_stderr};

sparse_array<hero_t> s_hero_pool;
sparse_array<enemy_t> s_enemy_pool;
sparse_array<prop_t> s_prop_pool;
handle_list_t s_world_entities;

namespace {

// The frame whose refusal was logged, plus one (0: none yet).
u32 s_world_full_logged;

template <typename T>
entity_handle_t pool_alloc(sparse_array<T>* pool, u32 kind) {
  // Widening comes before the shift, so the pool handle lands whole in the high half: kind 4 with
  // pool handle 0x00010003 gives 0x0001000300000004.
  return (u64)kind | (u64)pool->alloc() << 32;
}

template <typename T>
entity_handle_t pool_handle_of(sparse_array<T>* pool, const actor_t* record) {
  // This cast relies on the actor being the first member of T, so that both share one address.
  const T* item = (const T*)record;
  if (item < pool->items || item >= pool->items + pool->used) return record->kind;
  return (u64)record->kind | (u64)item->handle_word << 32;
}

}  // namespace

void actor_pools_init() {
  // The hero pool stands for all three, so a repeated call only clears them.
  if (!s_hero_pool.items) {
    s_hero_pool.create(HERO_POOL_CAPACITY);
    s_enemy_pool.create(ENEMY_POOL_CAPACITY);
    s_prop_pool.create(PROP_POOL_CAPACITY);
  }
  actor_pools_clear();
}

void actor_pools_clear() {
  s_hero_pool.clear();
  s_enemy_pool.clear();
  s_prop_pool.clear();
  s_world_entities.count = 0;
}

void world_entities_clear() { s_world_entities.count = 0; }

// The world list keeps its entries here; world_entities_clear() empties it.
void hero_enemy_pools_clear() {
  s_hero_pool.clear();
  s_enemy_pool.clear();
  // The emptied pool hands its handles out again: a slot that kept its old one would take another's new
  // hero for its own, or count as having one and get none on the next stage.
  for (player_t& p : s_players) p.hero = 0;
}

void prop_pool_clear() { s_prop_pool.clear(); }

entity_handle_t entity_alloc(u32 kind) {
  switch (kind) {
    case ENTITY_HERO: return pool_alloc(&s_hero_pool, kind);
    case ENTITY_ENEMY: return pool_alloc(&s_enemy_pool, kind);
    case ENTITY_PROP: return pool_alloc(&s_prop_pool, kind);
    default: return kind;
  }
}

actor_t* entity_from_handle(entity_handle_t handle) {
  u32 pool_handle = (u32)(handle >> 32);
  switch ((u32)handle) {
    case ENTITY_HERO: {
      hero_t* h = s_hero_pool.lookup(pool_handle);
      return h ? &h->actor : nullptr;
    }
    case ENTITY_ENEMY: {
      enemy_t* e = s_enemy_pool.lookup(pool_handle);
      return e ? &e->actor : nullptr;
    }
    case ENTITY_PROP: {
      prop_t* p = s_prop_pool.lookup(pool_handle);
      return p ? &p->actor : nullptr;
    }
    default: return nullptr;
  }
}

entity_handle_t entity_handle_of(const actor_t* record) {
  switch (record->kind) {
    case ENTITY_HERO: return pool_handle_of(&s_hero_pool, record);
    case ENTITY_ENEMY: return pool_handle_of(&s_enemy_pool, record);
    case ENTITY_PROP: return pool_handle_of(&s_prop_pool, record);
    default: return 0;
  }
}

bool world_entities_has_room() { return s_world_entities.count < WORLD_ENTITIES_CAPACITY; }

bool world_entities_append(entity_handle_t handle) {
  if (!world_entities_has_room()) {
    // The plus one lets a refusal in frame 0 be logged: it compares 1 with the initial 0.
    if (s_world_full_logged != s_game.frame + 1) {
      s_world_full_logged = s_game.frame + 1;
      LOG_WARN(g_log_actors, "world list full (%u handles): entity %llx takes no part in combat",
               (u32)WORLD_ENTITIES_CAPACITY, (unsigned long long)handle);
    }
    return false;
  }
  s_world_entities.handles[s_world_entities.count++] = handle;
  return true;
}

void handle_list_remove(handle_list_t* list, entity_handle_t handle) {
  u32 count = list->count < WORLD_ENTITIES_CAPACITY ? list->count : WORLD_ENTITIES_CAPACITY;
  for (u32 i = 0; i < count; ++i) {
    if (list->handles[i] != handle) continue;
    // Shifting keeps the joining order: removing A from A, B, A leaves B, A.
    for (u32 j = i + 1; j < count; ++j) list->handles[j - 1] = list->handles[j];
    list->count = count - 1;
    return;
  }
}
