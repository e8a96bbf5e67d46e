// The game's application descriptor and its callbacks.
//
// Start-up mounts the file systems, starts graphics and sound, sets up the 2D
// renderer with the draw module, the render queues, targets and views, and
// loads the locale tables; the first frames then stream in the sprite banks,
// fonts and animations, one per frame. Until the game's own screens exist,
// every tick records the engine's demonstration scene; F1 shows the debug UI's
// engine window over it.
//
// With ORRIN_QUIT_AFTER_TICKS=N in the environment the program ends itself after
// N ticks and reports how long they took, for smoke runs without a display.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "anim/anim.h"
#include "app_files.h"
#include "app_language.h"
#include "audio/audio.h"
#include "demo_scene.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fs/fs.h"
#include "game_render.h"
#include "game_state.h"
#include "gfx/gfx.h"
#include "imgui_impl/imgui_impl.h"
#include "input/input.h"
#include "opt/locale/locale.h"
#include "opt/steam/steam.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "renderer_setup.h"

#include <imgui.h>

namespace {

struct app_state_t {
  render2d_t* renderer;
  bool assets_ready;  // the start-up stream has finished
  bool debug_window;  // F1 shows and hides the engine's debug window
};
app_state_t s_app_state;

i32 s_quit_after_ticks;  // 0: run until the window closes
f64 s_start_time;

// The backend of "--gfx dx11 | dx12 | opengl"; anything else is the default.
u32 gfx_backend_from_arguments() {
  for (i32 i = 1; i + 1 < s_platform_hooks.argc; ++i) {
    if (strcmp(s_platform_hooks.argv[i], "--gfx") != 0) continue;
    const char* name = s_platform_hooks.argv[i + 1];
    if (strcmp(name, "dx11") == 0) return GFX_BACKEND_DX11;
    if (strcmp(name, "dx12") == 0) return GFX_BACKEND_DX12;
    if (strcmp(name, "opengl") == 0) return GFX_BACKEND_OPENGL;
  }
  return GFX_BACKEND_DEFAULT;
}

i32 app_init(app_desc_t* app, i32 argc, char** argv) {
  (void)argc, (void)argv;
  const char* quit_after = getenv("ORRIN_QUIT_AFTER_TICKS");
  s_quit_after_ticks = quit_after ? atoi(quit_after) : 0;
  s_start_time = platform_clock();

  steam_config_t steam = {1, STEAM_APP_ID};
  steam_init(&steam);
  app_mount_file_systems(app);
  gfx_init(gfx_backend_from_arguments());
  audio_init();
  s_app_state.renderer = renderer_setup();

  locale_desc_t locale = {"strings/locale.strings"};
  locale_init(&locale);
  app_set_language(app_locale_for_steam_language(SteamAPI_ISteamApps_GetCurrentGameLanguage(steam_apps())));

  imgui_impl_init();
  s_imgui_impl->gamepad_nav = 0;
  draw_init(s_app_state.renderer);
  game_render_init(s_app_state.renderer);
  return 0;
}

i32 app_shutdown(app_desc_t* app) {
  (void)app;
  if (s_quit_after_ticks > 0) {
    fprintf(stderr, "orrin: %u ticks in %.3f s\n", s_game.frame, platform_clock() - s_start_time);
  }
  game_render_release(s_app_state.renderer);
  imgui_impl_shutdown();
  fs_shutdown();
  gfx_shutdown();
  render2d_destroy(s_app_state.renderer);
  if (s_steam) steam_shutdown(s_steam);
  return 0;
}

// The engine's debug window: frame count, the start-up stream and the mouse.
void debug_window_record() {
  if (s_input && s_input->keys[INPUT_KEY_F1] && !s_input->previous_keys[INPUT_KEY_F1]) {
    s_app_state.debug_window = !s_app_state.debug_window;
  }
  if (!s_app_state.debug_window) return;
  ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_FirstUseEver);
  ImGui::Begin("Engine", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Text("tick %u", s_game.frame);
  ImGui::Text("assets %s", s_app_state.assets_ready ? "loaded" : "streaming");
  ImGui::Text("mouse %d, %d on the game screen", mouse_get_x() * 480 / 1280, mouse_get_y() * 270 / 720);
  ImGui::End();
}

i32 app_tick(app_desc_t* app, f32 dt) {
  (void)app;
  render2d_t* r = s_app_state.renderer;
  render2d_reset_lists(r);
  imgui_impl_new_frame(dt);
  if (s_steam) steam_update();
  draw_tick_update(s_input ? s_input->mouse.x : 0, s_input ? s_input->mouse.y : 0);

  if (!s_app_state.assets_ready) s_app_state.assets_ready = game_startup_stream(r);
  if (s_app_state.assets_ready) demo_scene_record(s_game.frame);
  debug_window_record();
  ++s_game.frame;
  if (s_quit_after_ticks > 0 && (i32)s_game.frame == s_quit_after_ticks) s_platform.quit = 1;
  return 0;
}

i32 app_draw(app_desc_t* app) {
  (void)app;
  game_views_setup(s_app_state.renderer);
  gfx_clear_framebuffer(0, 7, 0xFF000000, 1.0f, 0);
  render2d_submit(s_app_state.renderer);
  s_imgui_impl->view = IMGUI_IMPL_VIEW;
  s_imgui_impl->first_scissor = 0;
  s_imgui_impl->clear_flags = 0;
  ImGui::Render();
  imgui_impl_render(ImGui::GetDrawData());
  gfx_submit_frame();
  return 0;
}

i32 app_final(app_desc_t* app) {
  (void)app;
  return 0;
}

app_desc_t s_app = {"TVLK Quessas Torvel", app_init, app_shutdown, app_tick, app_draw, app_final};

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return &s_app;
}
