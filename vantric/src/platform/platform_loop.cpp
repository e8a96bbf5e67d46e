// The message-hook table and the fixed-step frame loop: the same on every
// window system, around its own pump (platform_pump_messages) and cursor lock
// (platform_centre_cursor).
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "core/log.h"
#include "input/input.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

platform_hooks_t s_platform_hooks;
app_desc_t* s_app_desc;

// ---- message hooks ------------------------------------------------------------------

i32 platform_add_message_hook(platform_hook_fn fn, void* user) {
  platform_hooks_t* table = &s_platform_hooks;
  if (table->count >= PLATFORM_HOOK_CAPACITY) {
    LOG_ERROR(g_log_default, "message hook table full (%d entries): hook refused", PLATFORM_HOOK_CAPACITY);
    return -1;
  }
  table->hooks[table->count++] = {fn, user};
  return 0;
}

void platform_remove_message_hook(platform_hook_fn fn) {
  platform_hooks_t* table = &s_platform_hooks;
  i32 kept = 0;
  for (i32 i = 0; i < table->count; ++i) {
    if (table->hooks[i].fn != fn) table->hooks[kept++] = table->hooks[i];
  }
  for (i32 i = kept; i < table->count; ++i) table->hooks[i] = {};
  table->count = kept;
}

void platform_send_to_hooks(u32 kind, void* data) {
  for (i32 i = 0; i < s_platform_hooks.count; ++i) {
    const platform_hook_t* hook = &s_platform_hooks.hooks[i];
    hook->fn(kind, data, hook->user);
  }
}

// ---- frame loop ---------------------------------------------------------------------

static const f64 PLATFORM_TICK = 1.0 / 60.0;
static const f64 PLATFORM_MAX_FRAME_TIME = 1.0 / 30.0;  // a stall never brings more than two ticks
static const f32 PLATFORM_TICK_F32 = 1.0f / 60.0f;

// The test clock: the ticks run so far, read by the platform clock from any
// thread (the video decoders read it too).
static std::atomic<u64> s_test_clock_ticks;
static bool s_test_clock;

static f64 platform_test_clock_seconds() {
  return (f64)s_test_clock_ticks.load(std::memory_order_relaxed) * PLATFORM_TICK;
}

void platform_use_test_clock(bool on) {
  s_test_clock = on;
  s_test_clock_ticks.store(0, std::memory_order_relaxed);
  platform_set_time_source(on ? platform_test_clock_seconds : nullptr, nullptr);
}

bool platform_test_clock() { return s_test_clock; }

void platform_test_clock_from_environment() {
  const char* value = getenv(PLATFORM_TEST_CLOCK_VARIABLE);
  if (value && value[0] && strcmp(value, "0") != 0) platform_use_test_clock(true);
}

static void platform_tick() {
  platform_centre_cursor();
  platform_pump_messages();
  input_update(PLATFORM_TICK_F32);
  s_app_desc->tick(s_app_desc, PLATFORM_TICK_F32);
}

i32 platform_frame() {
  platform_t* p = &s_platform;
  if (s_test_clock) {
    // One tick and one draw a pass, as fast as the machine runs them.
    platform_tick();
    s_test_clock_ticks.fetch_add(1, std::memory_order_relaxed);
    platform_send_to_hooks(PLATFORM_HOOK_TEST_TICK, nullptr);
    s_app_desc->draw(s_app_desc);
    return 1;
  }
  f64 now = platform_clock();
  if (!p->frame_started) {
    p->frame_started = 1;
    p->frame_last_time = now;
  }
  f64 delta = now - p->frame_last_time;
  p->frame_last_time = now;
  p->frame_accumulator += delta < PLATFORM_MAX_FRAME_TIME ? delta : PLATFORM_MAX_FRAME_TIME;
  if (p->frame_accumulator < PLATFORM_TICK) return 0;

  // The quit flag does not cut a frame short: the ticks due and the draw run.
  while (p->frame_accumulator >= PLATFORM_TICK) {
    platform_tick();
    p->frame_accumulator -= PLATFORM_TICK;
  }
  s_app_desc->draw(s_app_desc);
  return 1;
}
