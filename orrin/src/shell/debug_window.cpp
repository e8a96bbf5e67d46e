/*
 * Draws a small ImGui window of live values, shown or hidden by F1; s_shown keeps the choice
 * between calls.
 */
#include "shell/debug_window.h"

#include "draw/draw_lookup.h"
#include "input/input.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "state/game_state.h"

#include <imgui.h>

namespace {
bool s_shown;
}

void debug_window_record(app_record_t* app) {
  (void)app;
  // Toggles only when the key goes down, so holding F1 does not make the window flicker.
  if (s_input && s_input->keys[INPUT_KEY_F1] && !s_input->previous_keys[INPUT_KEY_F1]) s_shown = !s_shown;
  if (!s_shown) return;
  ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_FirstUseEver);
  ImGui::Begin("Engine", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Text("frame %u, mode %u (%d)", s_game.frame, s_game.mode, s_game.mode_arg);
  ImGui::Text("start-up %s", game_startup_loading() ? "loading" : "done");
  // Scales from 1280 x 720: a mouse x of 640 shows as 240.
  ImGui::Text("mouse %d, %d on the game screen", mouse_get_x() * 480 / 1280, mouse_get_y() * 270 / 720);
  ImGui::End();
}

bool debug_window_gamepad_navigation() {
  return ImGui::GetCurrentContext() && (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) != 0;
}
