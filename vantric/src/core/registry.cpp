// Tickable-object registry: an open-addressed table of name hashes over a
// dense array of object pointers.
#include "core/registry.h"

#include <string.h>

#include "core/hash.h"

const registry_ops_t g_registry_ops = {registry_register, registry_unregister, registry_update_all};

// The empty registry: set up at compile time, so the capacity is never zero.
static constexpr registry_t registry_empty() {
  registry_t r{};
  r.ops = &g_registry_ops;
  r.header = {REGISTRY_CAPACITY, 0, (u32)sizeof(void*)};
  for (i32 i = 0; i < REGISTRY_CAPACITY; ++i) r.dense_to_slot[i] = -1;
  return r;
}

constinit static registry_t s_registry = registry_empty();

registry_t* registry_instance() { return &s_registry; }

void registry_reset() { s_registry = registry_empty(); }

i32 registry_register(const char* name, void* object) {
  registry_t* r = &s_registry;
  u32 key = hash_bytes(0, name, (u32)strlen(name)) & 0x7fffffffu;
  u32 capacity = r->header.capacity;

  // The first free slot takes the object, but the probe goes on to a
  // never-used slot so that a name behind a removed slot is still found.
  i32 free_slot = -1;
  for (u32 i = 0; i < capacity; ++i) {
    u32 index = (key + i) % capacity;
    u32 slot_key = r->slots[index].key;
    if (slot_key == key) return -1;
    if (slot_key == REGISTRY_KEY_REMOVED || slot_key == REGISTRY_KEY_NEVER_USED) {
      if (free_slot < 0) free_slot = (i32)index;
      if (slot_key == REGISTRY_KEY_NEVER_USED) break;
    }
  }
  if (free_slot < 0) return -1;

  i32 dense = (i32)r->header.count;
  r->slots[free_slot] = {key, dense};
  r->dense_to_slot[dense] = free_slot;
  r->objects[dense] = object;
  r->header.count++;
  return dense;
}

i32 registry_remove_key(registry_t* r, u32 key) {
  if (key & REGISTRY_KEY_REMOVED) return -1;  // no stored key has the top bit set
  u32 capacity = r->header.capacity;
  for (u32 i = 0; i < capacity; ++i) {
    u32 index = (key + i) % capacity;
    registry_slot_t* slot = &r->slots[index];
    if (slot->key == REGISTRY_KEY_NEVER_USED) return -1;
    if (slot->key != key) continue;

    i32 dense = slot->dense_index;
    slot->key = REGISTRY_KEY_REMOVED;
    r->dense_to_slot[dense] = -1;
    i32 last = (i32)--r->header.count;
    if (dense != last) {
      i32 last_slot = r->dense_to_slot[last];
      r->slots[last_slot].dense_index = dense;
      r->dense_to_slot[dense] = last_slot;
      r->dense_to_slot[last] = -1;
      memcpy(&r->objects[dense], &r->objects[last], r->header.element_size);
    }
    return dense;
  }
  return -1;
}

i32 registry_unregister(void* object) {
  registry_t* r = &s_registry;
  for (u32 i = 0; i < r->header.count; ++i) {
    if (r->objects[i] == object) return registry_remove_key(r, r->slots[r->dense_to_slot[i]].key);
  }
  return (i32)r->header.count;
}

void registry_update_all(f32 dt) {
  registry_t* r = &s_registry;
  for (u32 i = 0; i < r->header.count; ++i) {
    void* object = r->objects[i];
    (*(const registry_object_vtable_t* const*)object)->update(object, dt);
  }
}
