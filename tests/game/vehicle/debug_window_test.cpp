// The vehicle mode's developer window in the running mode: drawn while the
// debug level is above 0 and never online, its pointer editor only at level
// 2, the level picker restarting the chosen level through the next frame
// (also mid-intermission), and the player-type picker.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "harness.h"
#include "online/netplay.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/debug_window.h"
#include "vehicle/frame_phases.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_draw_fixture.h"

namespace {

const char* const k_title = "Vehicle mode";

// Whether the window was submitted in the last ImGui frame.
bool window_shown() {
  const ImGuiWindow* w = ImGui::FindWindowByName(k_title);
  // ImGui keeps a window's record after the window is no longer submitted, so finding it by name
  // is not enough. The frame count stays the same until the next frame begins, so this holds after
  // a tick has finished.
  return w && w->LastFrameActive == ImGui::GetFrameCount();
}

class DebugWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].lives = 2;
    s_players[0].health = 100;
    game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), 20);
    ss_freeze = 0;
  }
  void TearDown() override {
    // Cleared before the reset, which must not run with a pointer to a test's local variable.
    s_netplay = nullptr;
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
};

TEST_F(DebugWindow, ShownAboveLevel0WithTheEditorOnlyAt2) {
  // The window needs any level above 0, but the editor needs exactly 2, so level 3 shows the
  // window without it.
  const struct {
    i32 level;
    bool window, editor;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ss_debug_level = c.level;
    // Marker values set anew for each row, so that a write, or its absence, shows after the tick.
    ss_debug_count = 7;
    ss_cam_x_smooth = 3;
    ss_edit_mouse_x = -1;
    harness_ticks(1);
    EXPECT_EQ(window_shown(), c.window);
    EXPECT_EQ(ss_debug_count, c.window ? 0 : 7) << "shown, then cleared every frame the window is drawn";
    EXPECT_EQ(ss_edit_mouse_x, c.editor ? (f32)ss_mouse_x : -1.0f);
    if (c.editor) {
      EXPECT_EQ(ss_cam_x_smooth, 0.0f);
    }
  }
  ss_debug_level = 0;
}

TEST_F(DebugWindow, TheEditorDrawsFiveGuideLinesAndTheSheet) {
  ss_mouse_x = 240, ss_mouse_y = 200;
  world_clear();
  // Called directly, with no debug level set in this test: the level is not what the editor itself
  // goes by.
  ss_debug_mouse_edit();
  EXPECT_EQ(world_count(), 6u);
  EXPECT_EQ(ss_edit_mouse_y, 200.0f);
}

// Level 2 would show both parts offline. They are called directly instead of through a tick,
// because a whole frame could read through the fake session pointer.
TEST_F(DebugWindow, NothingIsDrawnOrWrittenOnline) {
  ss_debug_level = 2;
  i32 fake_session = 0;
  s_netplay = (netplay_session_t*)&fake_session;  // only its presence is read here
  ss_debug_count = 5;
  ss_edit_mouse_x = -1;
  ss_cam_x_smooth = 3;
  world_clear();
  ss_debug_window_draw();
  ss_debug_mouse_edit();
  s_netplay = nullptr;
  EXPECT_EQ(ss_debug_count, 5);
  EXPECT_EQ(ss_edit_mouse_x, -1.0f);
  EXPECT_EQ(ss_cam_x_smooth, 3.0f);
  EXPECT_EQ(world_count(), 0u);
  ss_debug_level = 0;
}

TEST_F(DebugWindow, PickingALevelRestartsItAtTheNextFrameAlsoMidIntermission) {
  for (i32 level : {0, 12, 42}) {
    SCOPED_TRACE(level);
    // The hold and the cutscene are set again for each level, so every pick has to clear them
    // itself.
    ss_freeze = 1;  // an intermission's hold
    s_game.cutscene_active = 1;
    // Picking 12 stores 11, and picking 0 stores -1, which stands as the level index until the
    // next frame takes up the request.
    ss_debug_pick_level(level);
    EXPECT_EQ(ss_level_index, level - 1) << "the restart adds the one back";
    EXPECT_EQ(ss_freeze, 0);
    EXPECT_EQ(s_game.cutscene_active, 0);
    EXPECT_EQ(ss_restart_request, 1);
    harness_ticks(1);
    EXPECT_EQ(ss_level_index, level);
    EXPECT_EQ(super_scaler_current_level(), level);
    EXPECT_EQ(ss_restart_request, 0);
  }
}

TEST_F(DebugWindow, ThePlayerTypePickIsSeenByTheRestOfTheFrame) {
  // No tick runs between the pick and the check, since the type is written at once, unlike a
  // level, which waits for the next frame.
  ss_debug_pick_player_type(SS_PLAYER_VOLTRIKE);
  EXPECT_EQ(ss_player_type, SS_PLAYER_VOLTRIKE);
  // A number outside the known types is ignored and the earlier pick stays.
  ss_debug_pick_player_type(8);
  EXPECT_EQ(ss_player_type, SS_PLAYER_VOLTRIKE) << "no such type";
}

}  // namespace
