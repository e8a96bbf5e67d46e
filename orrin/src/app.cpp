// The game's application descriptor and its callbacks.
//
// For now the callbacks do only what the engine needs of them. With
// ORRIN_QUIT_AFTER_TICKS=N in the environment the program ends itself after
// N ticks and reports how long they took, for smoke runs without a display.
#include <stdio.h>
#include <stdlib.h>

#include "platform/app_desc.h"
#include "platform/platform.h"

static i32 s_quit_after_ticks;  // 0: run until the window closes
static i32 s_ticks;
static f64 s_start_time;

static i32 app_init(app_desc_t* app, i32 argc, char** argv) {
  (void)app, (void)argc, (void)argv;
  const char* quit_after = getenv("ORRIN_QUIT_AFTER_TICKS");
  s_quit_after_ticks = quit_after ? atoi(quit_after) : 0;
  s_start_time = platform_clock();
  return 0;
}

static i32 app_shutdown(app_desc_t* app) {
  (void)app;
  if (s_quit_after_ticks > 0) {
    fprintf(stderr, "orrin: %d ticks in %.3f s\n", s_ticks, platform_clock() - s_start_time);
  }
  return 0;
}

static i32 app_tick(app_desc_t* app, f32 dt) {
  (void)app, (void)dt;
  if (s_quit_after_ticks > 0 && ++s_ticks == s_quit_after_ticks) s_platform.quit = 1;
  return 0;
}

static i32 app_draw(app_desc_t* app) {
  (void)app;
  return 0;
}

static i32 app_final(app_desc_t* app) {
  (void)app;
  return 0;
}

static app_desc_t s_app = {"TVLK Quessas Torvel", app_init, app_shutdown, app_tick, app_draw, app_final};

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return &s_app;
}
