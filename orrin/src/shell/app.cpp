#include "shell/app.h"

#include <stdlib.h>
#include <string.h>

#include "achievement/achievement.h"
#include "audio/audio.h"
#include "core/log.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "imgui_impl/imgui_impl.h"
#include "input/input.h"
#include "menus/menus.h"
#include "net/net.h"
#include "opt/locale/locale.h"
#include "opt/steam/steam.h"
#include "particles/noise.h"
#include "particles/particles.h"
#include "level/navigation.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "save/settings.h"
#include "save_data/save_data.h"
#include "shell/app_files.h"
#include "shell/app_language.h"
#include "shell/app_view.h"
#include "shell/debug_window.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "shell/game_tick.h"
#include "shell/renderer_setup.h"
#include "state/game_state.h"
#include "user/user.h"

#include <imgui.h>

app_record_t s_app;

app_start_ops_t s_app_start_ops = {gfx_init, [] { audio_init(); }};

namespace {

app_record_t* record_of(app_desc_t* app) { return (app_record_t*)app; }

// Smoke runs: ORRIN_QUIT_AFTER_TICKS=N ends the program after N ticks and
// reports how long start-up took to reach the first game frame: the time
// since the game's init, and the processor time since the process started,
// of every thread (the graphics driver's start and its threads included) and
// of the main thread, which runs the game. At the end it reports the
// longest tick after start-up, in time and in the main thread's processor
// time (which a machine busy with other work does not lengthen). The main
// thread's time is split into the graphics driver's start (everything before
// the game's init: the loader, SDL and the window; and the graphics backend's
// start) and the game's own part, which is the rest.
struct smoke_run_t {
  i32 quit_after_ticks;  // 0: run until the window closes
  u32 ticks;
  f64 start_seconds;  // the wall clock
  u8 loading_reported;
  f64 worst_tick;      // seconds, after start-up
  u32 worst_tick_at;   // its number
  f64 worst_tick_cpu;  // processor seconds of the main thread, after start-up
  f64 driver_start_cpu;  // processor seconds of the main thread before the game's init and in the graphics start
};
smoke_run_t s_smoke;

void smoke_run_start() {
  const char* quit_after = getenv("ORRIN_QUIT_AFTER_TICKS");
  s_smoke = smoke_run_t{quit_after ? atoi(quit_after) : 0, 0, platform_wall_seconds(), 0, 0.0, 0, 0.0, 0.0};
}

// The tick that began at `tick_start` (the platform clock and the main
// thread's processor time) has ended.
void smoke_run_tick(f64 tick_start, f64 tick_start_cpu) {
  if (s_smoke.quit_after_ticks <= 0) return;
  ++s_smoke.ticks;
  const f64 took = platform_wall_seconds() - tick_start, took_cpu = platform_thread_seconds() - tick_start_cpu;
  if (s_smoke.loading_reported && took > s_smoke.worst_tick) {
    s_smoke.worst_tick = took;
    s_smoke.worst_tick_at = s_smoke.ticks;
  }
  if (s_smoke.loading_reported && took_cpu > s_smoke.worst_tick_cpu) s_smoke.worst_tick_cpu = took_cpu;
  if (!s_smoke.loading_reported && !game_startup_loading()) {
    s_smoke.loading_reported = 1;
    const f64 main_cpu = platform_thread_seconds();
    LOG_INFO(g_log_game,
             "start-up took %u ticks, %.3f s; processor time from the process start: %.3f s over all threads, "
             "%.3f s on the main thread: %.3f s in the graphics driver's start and %.3f s the game's own",
             s_smoke.ticks, platform_wall_seconds() - s_smoke.start_seconds, platform_process_seconds(), main_cpu,
             s_smoke.driver_start_cpu, main_cpu - s_smoke.driver_start_cpu);
  }
  // The last frame's remaining ticks still run after the quit is asked for: report once.
  if ((i32)s_smoke.ticks == s_smoke.quit_after_ticks) {
    LOG_INFO(g_log_game,
             "the longest tick after start-up took %.3f ms (tick %u); the most processor time: %.3f ms; resident "
             "memory: %.1f MiB",
             s_smoke.worst_tick * 1000.0, s_smoke.worst_tick_at, s_smoke.worst_tick_cpu * 1000.0,
             (f64)platform_query(PLATFORM_QUERY_WORKING_SET) / (1024.0 * 1024.0));
  }
  if ((i32)s_smoke.ticks >= s_smoke.quit_after_ticks) s_platform.quit = 1;
}

// Queues the first read of the settings whenever the user service answers a sign-in.
void user_service_step(app_record_t* app, f32 dt) {
  user_api_t* user = app->user_service;
  user_update(user, dt);
  for (i32 i = 0; i < user->events.count; ++i) {
    if (user->events.events[i].type == USER_SIGN_IN) settings_read_request();
  }
  service_events_reset(&user->events);
}

}  // namespace

app_desc_t* app_record_descriptor() {
  s_app.desc = app_desc_t{"TVLK Quessas Torvel", app_init, app_shutdown, app_tick, app_draw,
                          [](app_desc_t*) -> i32 { return 0; }};
  return &s_app.desc;
}

u32 app_gfx_request(i32 argc, char** argv) {
  for (i32 i = 0; i < argc; ++i) {
    if (!argv[i] || strcmp(argv[i], "--gfx") != 0) continue;
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value || strncmp(value, "--", 2) == 0) return GFX_BACKEND_DEFAULT;
    if (strcmp(value, "dx11") == 0) return GFX_BACKEND_DX11;
    if (strcmp(value, "dx12") == 0) return GFX_BACKEND_DX12;
    if (strcmp(value, "opengl") == 0) return GFX_BACKEND_OPENGL;
    return GFX_BACKEND_DEFAULT;
  }
  return GFX_BACKEND_DEFAULT;
}

i32 app_init(app_desc_t* desc, i32 argc, char** argv) {
  app_record_t* app = record_of(desc);
  simplex_noise_init();
  smoke_run_start();
  const f64 before_init_cpu = platform_thread_seconds();

  steam_config_t steam = {1, STEAM_APP_ID};
  steam_init(&steam);
  app_mount_file_systems(desc);
  const f64 gfx_start_cpu = platform_thread_seconds();
  s_app_start_ops.gfx_start(app_gfx_request(argc, argv));
  const u32 backend = gfx_backend_id();
  LOG_INFO(g_log_game, "start-up: graphics backend %s",
           backend == GFX_BACKEND_DX11   ? "Direct3D 11"
           : backend == GFX_BACKEND_DX12 ? "Direct3D 12"
           : backend == GFX_BACKEND_OPENGL ? "OpenGL"
                                           : "other");
  s_smoke.driver_start_cpu = before_init_cpu + platform_thread_seconds() - gfx_start_cpu;
  s_app_start_ops.audio_start();
  app->renderer = renderer_setup();

  glyph_tracker_init();
  input_set_callback(input_device_changed, s_glyph_tracker);
  app_view_setup(app->renderer);

  imgui_impl_init();
  s_imgui_impl->gamepad_nav = 0;

  locale_desc_t locale = {"strings/locale.strings"};
  locale_init(&locale);
  app_set_language(app_locale_for_steam_language(SteamAPI_ISteamApps_GetCurrentGameLanguage(steam_apps())));

  app->user_service = user_create("Player");
  user_begin_sign_in(app->user_service);

  app->save_data_service = save_data_create(nullptr);
  if (!app->save_data_service) {
    LOG_FATAL(g_log_default, "Cannot create the save data service");
  }
  app->settings_listener = save_data_add_listener(app->save_data_service, settings_io_callback, app);
  settings_bind_service(app->save_data_service);

  app->achievement_service = achievement_create(&g_achievement_backend_steam);

  net_config_t net = {NET_BACKEND_STEAM};
  net_init(&net);
  net_listeners()->next_id = 1;
  online_join_request_clear();

  draw_init(app->renderer);
  game_init(app->render_lists);
  return 0;
}

i32 app_tick(app_desc_t* desc, f32 dt) {
  const f64 tick_start = platform_wall_seconds();
  const f64 tick_start_cpu = s_smoke.quit_after_ticks > 0 ? platform_thread_seconds() : 0.0;
  app_record_t* app = record_of(desc);
  render2d_reset_lists(app->renderer);
  imgui_impl_new_frame(dt);
  if (s_steam) steam_update();

  user_service_step(app, dt);
  save_data_update(app->save_data_service, dt);
  if (app->achievement_service) achievement_update(app->achievement_service, dt);
  net_frame_step(s_net, dt);

  render2d_reset_lists(app->renderer);
  draw_tick_update(s_input ? s_input->mouse.x : 0, s_input ? s_input->mouse.y : 0);

  game_tick(dt);
  debug_window_record(app);
  ImGui::EndFrame();
  smoke_run_tick(tick_start, tick_start_cpu);
  return 0;
}

i32 app_draw(app_desc_t* desc) {
  app_record_t* app = record_of(desc);
  app_view_setup(app->renderer);
  gfx_clear_framebuffer(0, GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  render2d_submit(app->renderer);
  s_imgui_impl->view = IMGUI_IMPL_VIEW;
  s_imgui_impl->first_scissor = 0;
  s_imgui_impl->clear_flags = 0;
  ImGui::Render();
  imgui_impl_render(ImGui::GetDrawData());
  gfx_submit_frame();
  return 0;
}

i32 app_shutdown(app_desc_t* desc) {
  app_record_t* app = record_of(desc);
  nav_storage_free();
  particle_editor_shutdown();
  // The save service's worker may still be reading or writing a file (the
  // settings read starts with the program): it ends its operation before
  // the file system goes.
  settings_bind_service(nullptr);
  save_data_destroy(app->save_data_service);
  app->save_data_service = nullptr;
  game_startup_cancel();
  fs_shutdown();
  gfx_shutdown();
  if (s_steam) steam_shutdown(s_steam);
  return 0;
}

bool online_join_request_pending(const net_lobby_t* request) {
  u32 lobby_word;
  memcpy(&lobby_word, &request->id, sizeof lobby_word);
  return lobby_word != 0 || request->text[0] != 0;
}

void online_join_request_clear() {
  net_lobby_t* request = net_pending_online_join();
  if (request) memset(request, 0, sizeof *request);
}
