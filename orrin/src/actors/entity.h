// Entity handles over the three actor pools, and the world list.
//
// Every hero, enemy and prop lives in one fixed pool and is named by a 64-bit
// entity handle wherever it outlives one call: its kind in the low 32 bits,
// its pool handle in the high 32. A handle kept after its record was freed
// and reused resolves to nothing.
//
// The world list holds the handles of the entities that take part in combat,
// in the order they joined; hit boxes, area attacks and searches walk it. It
// holds 256 handles against the pools' 280 records, so an append can find it
// full: it then refuses the handle (logged once per frame) and answers false.
// The spawners keep to this contract:
//   - an enemy or prop spawner checks world_entities_has_room() before it
//     allocates, and spawns nothing when the list is full: an entity off the
//     list could never be struck or targeted;
//   - a hero spawner allocates anyway, because its player slot needs the
//     record; a hero refused by the list plays outside combat.
#pragma once

#include "actors/actor.h"
#include "game_common/sparse_array.h"

struct hero_t;
struct enemy_t;
struct prop_t;

enum : u32 {
  HERO_POOL_CAPACITY = 6,
  ENEMY_POOL_CAPACITY = 64,
  PROP_POOL_CAPACITY = 210,
  WORLD_ENTITIES_CAPACITY = 256,
};

struct handle_list_t {
  entity_handle_t handles[WORLD_ENTITIES_CAPACITY];
  u32 count;
};

extern sparse_array<hero_t> s_hero_pool;
extern sparse_array<enemy_t> s_enemy_pool;
extern sparse_array<prop_t> s_prop_pool;
extern handle_list_t s_world_entities;

// A record in the pool of kind 1, 2 or 4 (not initialised: the spawner resets
// it); any other kind comes back alone. A full pool is FATAL.
entity_handle_t entity_alloc(u32 kind);

// The live record the handle names, or null (stale, empty, bare or foreign).
actor_t* entity_from_handle(entity_handle_t handle);

// The handle of a record of any kind, from its position in its pool: the kind
// alone for a pointer outside the pool's used slots, 0 for an unknown kind.
entity_handle_t entity_handle_of(const actor_t* record);

// Appends to the world list; false (and logged once per frame) when it is full.
bool world_entities_append(entity_handle_t handle);
bool world_entities_has_room();

// Removes the first entry equal to `handle`, keeping the others in order.
void handle_list_remove(handle_list_t* list, entity_handle_t handle);

// Empties the three pools and the world list (mode changes).
void actor_pools_clear();
