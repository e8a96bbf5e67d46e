// The game tick and the game frame: the online session's step, the clocks,
// the deferred settings save, camera triggers, the full-screen key and the
// reaction to an online invitation; and that the same inputs from the same
// state give the same state.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "harness.h"
#include "data/json.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "net/net.h"
#include "netplay_test_session.h"
#include "online/netplay.h"
#include "platform/platform.h"
#include "save/settings.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "shell/game_tick.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/rewind.h"
#include "temp_dir.h"

namespace {

class GameFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    saved = s_game;
  }
  void TearDown() override {
    s_netplay = nullptr;
    EXPECT_TRUE(test_net_leave_lobby());
    s_game = saved;
    s_level = level_state_t{};
    online_join_request_clear();
  }
  game_state_t saved;
};

TEST_F(GameFrame, OnlineSessionRunsTheFramesItself) {
  test_netplay_session_t online;
  s_netplay = online.session;
  s_game.mode = GAME_MODE_BRAWLER;
  u32 frame = s_game.frame, stage_time = s_game.stage_time;
  harness_ticks(3);
  EXPECT_EQ(s_game.frame, frame);  // neither a frame nor the counter in a play mode
  EXPECT_EQ(s_game.stage_time, stage_time);

  s_game.mode = GAME_MODE_ONLINE_MENU;
  harness_ticks(3);
  EXPECT_EQ(s_game.frame, frame + 3);  // the online menu runs its own frames
}

TEST_F(GameFrame, AnEndedSessionLeadsToTheMenus) {
  struct row_t {
    u32 mode;
    i32 end_code;
    u32 mode_after;
    i32 arg_after;
  };
  const row_t rows[] = {
      {GAME_MODE_BRAWLER, 1, GAME_MODE_MAIN_MENU, 0},
      {GAME_MODE_BRAWLER, 5, GAME_MODE_ONLINE_MENU, 5},
      {GAME_MODE_ONLINE_MENU, 1, GAME_MODE_MAIN_MENU, 0},
      {GAME_MODE_ONLINE_MENU, 5, GAME_MODE_ONLINE_MENU, 0},  // the online menu shows the error itself
  };
  for (const row_t& row : rows) {
    test_netplay_session_t online;
    online.session->finished = 1;
    online.session->result = row.end_code;
    // Ending through its shutdown, past the state's first update.
    online.session->lobby_state = NETPLAY_LOBBY_SHUTDOWN;
    online.session->state_time = 1.0f;
    s_netplay = online.session;
    s_game.mode = row.mode;
    s_game.mode_arg = 0;
    s_game.transition_active = 0;
    s_game.num_unlocked_vigilors = 5;
    s_local_unlocks = local_unlocks_t{1, 6, 0x4};
    s_game.found_arcade_parts = 0x1;
    s_game.headache_unlocked = 0;
    harness_ticks(1);
    EXPECT_EQ(s_netplay, nullptr);
    online.session = nullptr;  // the game tick destroyed it
    // A request starts a transition towards the mode; the online menu's own error display needs none.
    u32 mode_after = s_game.transition_active ? s_game.transition_to_mode : s_game.mode;
    i32 arg_after = s_game.transition_active ? s_game.transition_to_arg : s_game.mode_arg;
    EXPECT_EQ(mode_after, row.mode_after) << row.mode << " ended with " << row.end_code;
    EXPECT_EQ(arg_after, row.arg_after) << row.mode << " ended with " << row.end_code;
    EXPECT_EQ(s_game.found_arcade_parts, 0x5u);  // the local unlocks are merged back
    EXPECT_EQ(s_game.headache_unlocked, 1);
    EXPECT_EQ(s_game.num_unlocked_vigilors, 6);
  }
  s_local_unlocks = local_unlocks_t{0, 5, 0};
}

// A session that ends while a transition runs (a stage starting from the
// map, say) still leads to the online menu and its error, once the
// transition has ended.
TEST_F(GameFrame, ASessionEndedDuringATransitionLeadsToTheMenusAfterIt) {
  test_netplay_session_t online;
  online.session->finished = 1;
  online.session->result = 2;
  online.session->lobby_state = NETPLAY_LOBBY_SHUTDOWN;
  online.session->state_time = 1.0f;
  s_netplay = online.session;
  s_game.mode = GAME_MODE_VEHICLE;
  s_game.transition_active = 0;
  game_set_mode(GAME_MODE_BRAWLER, 1, TRANSITION_FADE, 30);
  harness_ticks(1);
  EXPECT_EQ(s_netplay, nullptr);
  online.session = nullptr;  // the game tick destroyed it
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_BRAWLER) << "the running transition goes on";
  EXPECT_TRUE(harness_ticks_until(
      [] { return s_game.transition_active && s_game.transition_to_mode == GAME_MODE_ONLINE_MENU; }));
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_ONLINE_MENU);
  EXPECT_EQ(s_game.transition_to_arg, 2) << "the session's end, for the menu's error";
}

TEST_F(GameFrame, StageTimeStopsWhileTheStageDoes) {
  struct row_t {
    const char* what;
    void (*set)();
    bool runs;
  };
  const row_t rows[] = {
      {"playing", [] {}, true},
      {"paused", [] { s_game.paused = 1; }, false},
      {"transition",
       [] {
         s_game.transition_active = 1;
         s_game.transition_frames = 100;
         s_game.transition_to_mode = GAME_MODE_BRAWLER;
       },
       false},
      {"cutscene", [] { s_game.cutscene_active = 1; }, false},
      {"frozen", [] { s_game.cutscene_freeze = 1; }, false},
      {"completed", [] { s_game.level_completed = 1; }, false},
      {"level select",
       [] {
         s_game.mode = GAME_MODE_VEHICLE;
         s_game.mode_arg = 11;
       },
       false},
      {"another vehicle level",
       [] {
         s_game.mode = GAME_MODE_VEHICLE;
         s_game.mode_arg = 12;
       },
       true},
  };
  for (const row_t& row : rows) {
    s_game = saved;
    s_game.mode = GAME_MODE_BRAWLER;
    row.set();
    u32 before = s_game.stage_time, game_time = s_game_time;
    harness_ticks(4);
    EXPECT_EQ(s_game.stage_time - before, row.runs ? 4u : 0u) << row.what;
    EXPECT_EQ(s_game_time - game_time, s_game.paused ? 0u : 4u) << row.what;
  }
}

TEST_F(GameFrame, DeferredSettingsSaveRunsOnceOnItsFrame) {
  std::string file = harness_save_folder() + "/orrin_settings.json";
  for (i32 countdown : {60, 1}) {
    s_game.mode = 9;  // a mode without an update of its own: the frame's bookkeeping still runs
    std::string probe = "deferred_" + std::to_string(countdown);
    json_ref_set_int(json_ref_t{s_settings_doc, 0}, probe.c_str(), 1);
    s_save_countdown = countdown;
    harness_ticks((u32)countdown - 1);
    EXPECT_EQ(s_save_countdown, 1);
    harness_ticks(1);
    EXPECT_EQ(s_save_countdown, 0);
    static std::string wanted;
    wanted = probe;
    EXPECT_TRUE(harness_ticks_until([] { return host_file_text(harness_save_folder() + "/orrin_settings.json").find(wanted) != std::string::npos; }))
        << probe << " never reached " << file;
    harness_ticks(5);
    EXPECT_EQ(s_save_countdown, 0);  // and nothing schedules it again
  }
}

TEST_F(GameFrame, CameraTriggersFireInTheBrawlerModeOnly) {
  s_level.waves_enabled = 1;
  s_level.trigger_count = 3;
  s_level.triggers[0].x = 100;
  s_level.triggers[1].x = 150;
  s_level.triggers[2].x = 400;
  camera_reset(90, 135, 0, 0, 0);

  s_game.mode = GAME_MODE_TITLE;
  camera_reset(200, 135, 0, 0, 0);
  harness_ticks(1);
  EXPECT_FALSE(s_level.triggers[0].fired);  // no brawler world runs on the title screen

  s_game.mode = GAME_MODE_BRAWLER;
  s_game.paused = 1;
  harness_ticks(1);
  EXPECT_FALSE(s_level.triggers[0].fired);  // nor while paused
  s_game.paused = 0;
  harness_ticks(1);
  EXPECT_TRUE(s_level.triggers[0].fired);  // both passed in one jump fire in the same frame
  EXPECT_TRUE(s_level.triggers[1].fired);
  EXPECT_FALSE(s_level.triggers[2].fired);
  camera_reset(240, 135, 0, 0, 0);
}

TEST_F(GameFrame, AltEnterSwitchesFullScreen) {
  struct row_t {
    const char* what;
    u32 key;
    bool alt_first;
    bool toggles;
  };
  const row_t rows[] = {
      {"alt, then enter", INPUT_KEY_ENTER, true, true},
      {"alt, then the keypad's enter", INPUT_KEY_KP_ENTER, true, false},
      {"enter held, then alt", INPUT_KEY_ENTER, false, false},
  };
  for (const row_t& row : rows) {
    u32 mode = s_platform.window_mode;
    if (row.alt_first) {
      harness_key(INPUT_KEY_LEFT_ALT, true);
      harness_ticks(1);
      harness_key(row.key, true);
    } else {
      harness_key(row.key, true);
      harness_ticks(1);
      harness_key(INPUT_KEY_LEFT_ALT, true);
    }
    harness_ticks(1);
    harness_key(row.key, false);
    harness_key(INPUT_KEY_LEFT_ALT, false);
    harness_ticks(1);
    EXPECT_EQ(s_platform.window_mode != mode, row.toggles) << row.what;
    EXPECT_EQ(s_fullscreen, s_platform.window_mode == PLATFORM_FULLSCREEN) << row.what;
  }
}

TEST_F(GameFrame, AnInvitationWaitsForAPlayableMoment) {
  net_pending_online_join()->id.kind = 2;  // an invitation accepted outside the game
  s_game.save_slot = 2;
  s_game.mode = GAME_MODE_TITLE;
  harness_ticks(2);
  EXPECT_EQ(s_game.mode, GAME_MODE_TITLE);  // never from the title screen

  s_game.mode = GAME_MODE_BRAWLER;
  s_game.paused = 1;
  harness_ticks(2);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);  // nor while paused
  s_game.paused = 0;
  s_game.mode = GAME_MODE_VEHICLE;
  s_rewinding = 1;
  s_game.time_scale = 0.2f;
  harness_ticks(1);
  EXPECT_EQ(s_game.mode, GAME_MODE_VEHICLE);  // nor during a rewind
  s_rewinding = 0;
  harness_ticks(1);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_ONLINE_MENU);
  EXPECT_EQ(s_game.transition_style, 1u);  // pixelated
  EXPECT_EQ(s_game.save_slot, -1);
  EXPECT_EQ(s_game.time_scale, 1.0f);
  EXPECT_TRUE(online_join_request_pending(net_pending_online_join()));  // the online menu consumes it
}

// The same inputs from the same state give the same state, twice over.
TEST_F(GameFrame, ReplaysGiveTheSameState) {
  auto run = [] {
    for (u32 t = 0; t < 300; ++t) {
      harness_key(INPUT_KEY_ENTER, t % 7 == 0);
      harness_key(INPUT_KEY_LEFT_ALT, false);
      harness_ticks(1);
      if (t % 13 == 0) game_rand_upto(t);
    }
    harness_key(INPUT_KEY_ENTER, false);
    return harness_state_hash();
  };
  s_game.mode = GAME_MODE_BRAWLER;
  game_state_t start = s_game;
  results_state_t results = s_results;  // its guard counts the frames since start-up
  const u32 game_time = s_game_time;     // counts the frames of play, in the state since it is saved
  u32 first = run();
  s_game = start;
  s_results = results;
  s_game_time = game_time;
  EXPECT_EQ(run(), first);
  EXPECT_NE(first, (s_game = start, harness_state_hash()));
}

}  // namespace
