// Feeds arbitrary bytes, as the one prop type file "props/fuzz.json" behind
// an in-memory device, through the game's type loader, then spawns, draws
// and removes a prop of the type when it loaded. Every text of the row must
// end inside its field and every list count keep to its 16 entries (a write
// past a field inside the table is no overflow AddressSanitizer could see);
// the conversions run under UndefinedBehaviorSanitizer. An accepted type's
// surface is whole pixels, and a collider's encloses something.
#include <stdlib.h>
#include <string.h>

#include "../tests/support/memory_device.h"
#include "actors/entity.h"
#include "fs/fs.h"
#include "props/props.h"

static memory_device_t* s_fuzz_memory;

static void fuzz_setup() {
  if (s_fuzz_memory) return;
  if (!fs_init()) abort();
  s_fuzz_memory = memory_device_create();
  if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  s_prop_pool.create(PROP_POOL_CAPACITY);
}

static void fuzz_check_text(const char* field, size_t capacity) {
  if (!memchr(field, 0, capacity)) abort();
}

static void fuzz_check_list(i32 count, const char (*list)[PROP_TYPE_TEXT_CAPACITY]) {
  if (count < 0 || count > (i32)PROP_TYPE_LIST_CAPACITY) abort();
  for (i32 i = 0; i < (i32)PROP_TYPE_LIST_CAPACITY; ++i) {
    fuzz_check_text(list[i], PROP_TYPE_TEXT_CAPACITY);
    if (i >= count && list[i][0]) abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  fuzz_setup();
  memory_device_add(s_fuzz_memory, "props/fuzz.json", data, size, true);
  prop_types_load();
  if (s_prop_types.count < 0 || s_prop_types.count > 1) abort();
  if (s_prop_types.count == 0) {
    if (prop_type_find("fuzz") != -1) abort();
    return 0;
  }
  const prop_type_t* t = &s_prop_types.rows[0];
  if (strcmp(t->name, "fuzz") != 0) abort();
  fuzz_check_text(t->animation, sizeof t->animation);
  fuzz_check_text(t->shadow_sprite, sizeof t->shadow_sprite);
  fuzz_check_text(t->death_script, sizeof t->death_script);
  fuzz_check_list(t->damaged_state_count, t->damaged_states);
  fuzz_check_list(t->damage_debris_count, t->damage_debris);
  fuzz_check_list(t->death_debris_count, t->death_debris);
  // Its surface is whole pixels, and a collider's encloses something.
  i64 twice_area = 0;
  for (u32 i = 0; i < 4; ++i) {
    const prop_point_t &a = t->surface[i], &b = t->surface[(i + 1) % 4];
    if (llabs(a.x) > 16777216 || llabs(a.height) > 16777216 || llabs(a.z) > 2 * 16777216) abort();
    twice_area += (i64)a.x * b.z - (i64)b.x * a.z;
  }
  if (t->has_collider && twice_area == 0) abort();
  for (const prop_type_t* rest = t + 1; rest < s_prop_types.rows + PROP_TYPES_CAPACITY; ++rest) {
    if (rest->name[0] || rest->animation[0]) abort();
  }

  actor_pools_clear();
  entity_handle_t h = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "fuzz", vec3{100, 0, 200}, size & 1);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p || p->emitter_count < 0 || p->emitter_count > (i32)PROP_EMITTERS_CAPACITY) abort();
  prop_draw(p);
  prop_draw_shadow(p);
  i32 corners[4][3];
  prop_collider_quad(p, corners);
  entity_destroy(h);
  if (entity_from_handle(h) || s_world_entities.count != 0) abort();
  return 0;
}
