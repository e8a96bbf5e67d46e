// Tickable-object registry: named objects with an update function, kept in a
// dense array and updated together once per tick.
//
// An object starts with a pointer to its function table, whose first entry is
// its update function:
//
//     struct spinner_t { const registry_object_vtable_t* vtable; f32 angle; };
//     registry_register("spinner", &spinner);   // dense index, -1 when refused
//     registry_update_all(dt);                  // spinner_update(&spinner, dt)
//     registry_unregister(&spinner);
//
// There is one static registry of REGISTRY_CAPACITY objects, reached through
// g_registry_ops or the functions themselves. Names are kept only as hashes:
// two names with the same hash count as the same name. Not thread-safe, and
// objects must not register or unregister from inside their update.
#pragma once

#include "core/types.h"

enum { REGISTRY_CAPACITY = 256 };

// Slot keys: name hashes with the top bit cleared, and these two markers.
static const u32 REGISTRY_KEY_NEVER_USED = 0;
static const u32 REGISTRY_KEY_REMOVED = 0x80000000u;

typedef void (*registry_update_fn)(void* object, f32 dt);

struct registry_object_vtable_t {
  registry_update_fn update;
};

struct registry_ops_t {
  i32 (*register_object)(const char* name, void* object);
  i32 (*unregister_object)(void* object);
  void (*update_all)(f32 dt);
};

struct registry_header_t {
  u32 capacity;
  u32 count;
  u32 element_size;  // bytes per dense element: one object pointer
};

struct registry_slot_t {
  u32 key;
  i32 dense_index;
};

struct registry_t {
  const registry_ops_t* ops;
  registry_header_t header;
  registry_slot_t slots[REGISTRY_CAPACITY];
  i32 dense_to_slot[REGISTRY_CAPACITY];  // -1 when unused
  void* objects[REGISTRY_CAPACITY];      // dense, registration order until a removal
};

extern const registry_ops_t g_registry_ops;

// Registers `object` under `name` and returns its dense index; -1, changing
// nothing, when the name is already registered or the registry is full.
i32 registry_register(const char* name, void* object);

// Removes `object` and returns the dense index it freed; the last object moves
// into that place. Returns the count when the object is not registered.
i32 registry_unregister(void* object);

// Removes the object registered under `key` as registry_unregister does;
// -1 when no object has that key.
i32 registry_remove_key(registry_t* registry, u32 key);

// Calls each registered object's update function with (object, dt), in dense order.
void registry_update_all(f32 dt);

// The static registry, for registry_remove_key and inspection.
registry_t* registry_instance();

// Empties the registry, as at program start.
void registry_reset();
