// Feeds arbitrary bytes, as the script of a UI document behind an in-memory
// device, to a fresh UI world (no graphics; a render list in memory), then
// drives the document: shown, updated, drawn twice, clicked, sent events,
// hidden. The scripts may call every function of the world, document,
// context and media types. A script runs at most a million Lua instructions,
// holds at most 8 MiB, allocates at most 32 MiB in all and no block over
// 1 MiB, so endless loops and huge strings end as Lua errors and the
// sanitizer's heap (with a smaller quarantine) stays well under the fuzzer's
// memory limit; a read or write outside a buffer shows under AddressSanitizer.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "render2d/render_list.h"
#include "ui_script/ui_script.h"

namespace {

memory_device_t* s_fuzz_memory;
render_list_t* s_fuzz_list;

constexpr int FUZZ_HOOK_STEP = 1000;             // instructions between hook calls
constexpr i64 FUZZ_INSTRUCTIONS = 1000000;
constexpr i64 FUZZ_MEMORY = 8 << 20;
constexpr i64 FUZZ_ALLOCATED = 32 << 20;
constexpr size_t FUZZ_BLOCK = 1 << 20;

struct fuzz_budget_t {
  lua_Alloc alloc;
  void* user;
  i64 used;        // bytes held
  i64 allocated;   // bytes asked for, in all
  i64 instructions;
};
fuzz_budget_t s_budget;

// Lua's own allocator, refusing only single huge blocks: the engine's own
// unprotected calls make small allocations, which must not fail.
void* fuzz_alloc(void* ud, void* block, size_t old_size, size_t new_size) {
  auto* b = (fuzz_budget_t*)ud;
  if (new_size > FUZZ_BLOCK) return nullptr;
  const i64 old_bytes = block ? (i64)old_size : 0;
  void* out = b->alloc(b->user, block, old_size, new_size);
  if (out || new_size == 0) {
    b->used += (i64)new_size - old_bytes;
    if ((i64)new_size > old_bytes) b->allocated += (i64)new_size - old_bytes;
  }
  return out;
}

// The budgets end the script with a Lua error from inside its own code.
void fuzz_hook(lua_State* L, lua_Debug*) {
  s_budget.instructions += FUZZ_HOOK_STEP;
  if (s_budget.instructions > FUZZ_INSTRUCTIONS) luaL_error(L, "instruction budget spent");
  if (s_budget.used > FUZZ_MEMORY || s_budget.allocated > FUZZ_ALLOCATED) luaL_error(L, "memory budget spent");
}

f64 fuzz_clock() { return 1.0; }

}  // namespace

// Defaults that ASAN_OPTIONS may still override.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

namespace {

void fuzz_setup() {
  if (s_fuzz_memory) return;
  platform_set_time_source(fuzz_clock, nullptr);
  if (!fs_init()) abort();
  s_fuzz_memory = memory_device_create();
  if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  s_fuzz_list = render_list_create(1024, 1 << 18, nullptr);
  if (!s_fuzz_list) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  fuzz_setup();
  memory_device_add(s_fuzz_memory, "ui/doc.lua", data, size);
  ui_world_desc_t desc = {};
  desc.render_queue = s_fuzz_list;
  desc.size = {480, 270};
  desc.document_capacity = 8;
  ui_world_t* world = ui_world_create(&desc);
  if (!world) abort();
  lua_State* L = world->lua;
  s_budget = {};
  s_budget.alloc = lua_getallocf(L, &s_budget.user);
  s_budget.used = (i64)lua_gc(L, LUA_GCCOUNT, 0) * 1024;
  lua_setallocf(L, fuzz_alloc, &s_budget);
  lua_sethook(L, fuzz_hook, LUA_MASKCOUNT, FUZZ_HOOK_STEP);

  if (ui_document_t* document = ui_world_load_document(world, "doc", "ui/doc.lua")) {
    ui_document_show(document);
    for (int frame = 0; frame < 2; ++frame) {
      ui_world_update(world, 1.0f / 60);
      ui_world_draw(world);
      ui_world_pointer(world, "click", 16 + 100 * frame, 16 + 50 * frame, 1);
      render_list_clear(s_fuzz_list);
    }
    ui_mouse_event_t event = {};
    ui_world_mouse_event(world, "mousemove", &event);
    ui_world_notify(world, "custom", nullptr);
    ui_document_hide(document);
    if (lua_gettop(L) != 0) abort();  // callbacks leave the stack as they found it
  }
  ui_world_destroy(world);
  return 0;
}
