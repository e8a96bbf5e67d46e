// Mode changes and screen transitions through the running game: what each
// mode's entry and exit set, the transitions' frames and curves, the guards
// of a request, and a run through the screens under several styles.
#include <gtest/gtest.h>

#include <math.h>

#include <string.h>

#include <string>

#include "actors/entity.h"
#include "bosses/boss_quessa.h"
#include "core/hash.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "harness.h"
#include "input/input.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// The tests share one process and the global s_game, so the fixture brings each of them to the
// same start: the logo mode with no transition running. A test may therefore stop in any mode,
// even in the middle of a transition.
class GameMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // Back to the logo mode where an earlier test of the process left another one.
    for (i32 i = 0; i < 600 && s_game.transition_active; ++i) harness_ticks(1);
    // The wait before this is needed because a request made during a transition is lost, and this
    // cut would then do nothing. The 600 ticks only bound the wait; the last assertion catches a
    // transition that outlasts them.
    if (s_game.mode != GAME_MODE_LOGOS) cut_to(GAME_MODE_LOGOS);
    ASSERT_EQ(s_game.mode, GAME_MODE_LOGOS);
    ASSERT_FALSE(s_game.transition_active);
  }
  // A cut: entered and left within the request; the next frame ends it.
  static void cut_to(u32 mode, i32 arg = 0) {
    // With no frames the mode changes inside the call, yet the transition still counts as active
    // until a frame has run. Without the tick, the next request of a test would be dropped.
    game_set_mode(mode, arg, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
};

TEST_F(GameMode, EntryAndExitSetTheModesState) {
  struct row_t {
    u32 from, to;
    i32 arg;
    u32 scene, prev_scene;
    u8 join_allowed;
  };
  // The rows form a chain: each row starts in the mode the row before it entered, and the first
  // starts in the logo mode SetUp leaves. A row put in or moved must keep the chain whole, or the
  // first assertion of the loop stops the test.
  const row_t rows[] = {
      {GAME_MODE_LOGOS, GAME_MODE_TITLE, 0, 3, 3, 0},
      {GAME_MODE_TITLE, GAME_MODE_MAIN_MENU, 0, 3, 3, 0},
      {GAME_MODE_MAIN_MENU, GAME_MODE_ONLINE_MENU, 5, 2, 2, 0},
      {GAME_MODE_ONLINE_MENU, GAME_MODE_COMBAT_TRAINING_PROMPT, 0, 3, 3, 0},
      {GAME_MODE_COMBAT_TRAINING_PROMPT, GAME_MODE_BRAWLER, 28, 1, 1, 1},
      {GAME_MODE_BRAWLER, GAME_MODE_BRAWLER, 28, 1, 1, 1},
      {GAME_MODE_BRAWLER, GAME_MODE_ARCADE, 0, 1, 1, 1},
      {GAME_MODE_ARCADE, GAME_MODE_BRAWLER, 0, 1, 1, 1},
      {GAME_MODE_BRAWLER, GAME_MODE_VEHICLE, 12, 2, 2, 1},
      {GAME_MODE_VEHICLE, GAME_MODE_VEHICLE, 11, 2, 2, 0},  // the level select's map lets nobody join
      {GAME_MODE_VEHICLE, GAME_MODE_GAME_OVER, 0, 3, 3, 0},
      {GAME_MODE_GAME_OVER, GAME_MODE_CREDITS, 0, 3, 3, 0},
      {GAME_MODE_CREDITS, GAME_MODE_OPTIONS, 0, 3, 3, 0},
      {GAME_MODE_OPTIONS, GAME_MODE_HERO_UNLOCK, 0, 3, 3, 0},
      {GAME_MODE_HERO_UNLOCK, GAME_MODE_ATTRACT, 0, 3, 3, 0},
      {GAME_MODE_ATTRACT, GAME_MODE_MAIN_MENU, 0, 3, 3, 0},
  };
  for (const row_t& row : rows) {
    ASSERT_EQ(s_game.mode, row.from);
    // These four values are set afresh for each row and differ from what a reset writes, so the
    // checks can tell a mode that resets a field from one that leaves it alone. Slot 2, for
    // example, becomes -1 in the main menu and stays 2 elsewhere.
    s_game.save_slot = 2;
    s_game.time_scale = 0.5f;
    s_game.cutscene_freeze = 1;
    s_snapshots_on = 1;
    cut_to(row.to, row.arg);
    std::string what = std::to_string(row.from) + " to " + std::to_string(row.to);
    EXPECT_EQ(s_game.mode, row.to) << what;
    EXPECT_EQ(s_game.mode_arg, row.arg) << what;
    EXPECT_EQ(s_game.scene_target, row.scene) << what;
    EXPECT_EQ(s_game.prev_scene_target, row.prev_scene) << what;
    EXPECT_EQ(s_game.join_allowed, row.join_allowed) << what;
    // The title, the options and the attract video leave player input to their screens.
    bool input = row.to != GAME_MODE_TITLE && row.to != GAME_MODE_OPTIONS && row.to != GAME_MODE_ATTRACT;
    EXPECT_EQ(s_game.player_input_active, input ? 1 : 0) << what;
    EXPECT_EQ(s_game.cutscene_freeze, 0) << what;
    EXPECT_FALSE(s_game.transition_active) << what;
    bool menu = row.to == GAME_MODE_MAIN_MENU;
    EXPECT_EQ(s_game.save_slot, menu ? -1 : 2) << what;
    bool full_speed = menu || row.to == GAME_MODE_GAME_OVER || row.to == GAME_MODE_CREDITS;
    EXPECT_EQ(s_game.time_scale, full_speed ? 1.0f : 0.5f) << what;
    // A stage entry takes its checkpoint, which starts the snapshots.
    bool keeps_snapshots = row.to == GAME_MODE_ONLINE_MENU || row.to == GAME_MODE_COMBAT_TRAINING_PROMPT ||
                           row.to == GAME_MODE_VEHICLE || row.to == GAME_MODE_OPTIONS || row.to == GAME_MODE_HERO_UNLOCK ||
                           row.to == GAME_MODE_ARCADE || row.to == GAME_MODE_BRAWLER;
    // A 1 here has two sources: a mode that leaves the seeded value alone, or a stage entry that
    // starts the snapshots itself. The title, main menu, game over, credits and attract rows must
    // have switched them off.
    EXPECT_EQ(s_snapshots_on, keeps_snapshots ? 1 : 0) << what;
  }
  // The last brawler row, back from the arcade, passes argument 0, yet the level is still 28: that
  // return sets mode_arg but keeps the stored level. The vehicle level is 11 from its last row,
  // and the menus entered afterwards do not touch resume_mode.
  EXPECT_EQ(s_game.brawler_level, 28);
  EXPECT_EQ(s_game.vehicle_level, 11);
  EXPECT_EQ(s_game.resume_mode, (i32)GAME_MODE_VEHICLE);
}

TEST_F(GameMode, EntriesSetTheirScreens) {
  // Both values lie outside what the menu's rows can show, and they must be set before the entry
  // that reads them. The delay of 12 is cut to 9, the last of ten values from 0, and the
  // prediction of -2 is raised to 0.
  s_net_frame_delay = 12;
  s_net_max_prediction = -2;
  cut_to(GAME_MODE_ONLINE_MENU, 5);
  EXPECT_TRUE(s_online_menu.active);
  // The argument of the online menu is an error code. With 5 the menu opens in phase 3 and keeps
  // the code; with 0, further down, it opens in phase 0 with no error.
  EXPECT_EQ(s_online_menu.phase, 3);
  EXPECT_EQ(s_online_menu.error, 5);
  EXPECT_EQ(s_online_menu.selected, 0);
  EXPECT_EQ(s_online_menu.items[4].value, 9) << "the delay row holds ten values";
  EXPECT_EQ(s_online_menu.items[5].value, 0);
  // Going through another mode makes the second visit a new entry, which has to clear the phase
  // and error left by the first.
  cut_to(GAME_MODE_COMBAT_TRAINING_PROMPT);
  cut_to(GAME_MODE_ONLINE_MENU, 0);
  EXPECT_EQ(s_online_menu.phase, 0);
  EXPECT_EQ(s_online_menu.error, 0);

  // The title resets the menu's cursor, scroll and timer and picks the
  // portrait from the frame counter; the menu keeps cursor and scroll.
  s_main_menu.cursor = 3;
  // Row 3 is under the cursor and partly highlighted, so the title's reset of both can be seen.
  s_main_menu.items[3].highlight_step = 4;
  s_game.num_unlocked_vigilors = 5;
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  // The portrait is picked among the unlocked vigilors plus three: 5 give frame % 8, and 6 give
  // frame % 9 below. The request is made without cut_to so that the checks come before the next
  // tick, which would move the frame counter on.
  EXPECT_EQ(s_main_menu.portrait, (i32)(s_game.frame % 8));
  EXPECT_EQ(s_main_menu.scroll, 400.0f);
  EXPECT_EQ(s_main_menu.title_t, -8);
  EXPECT_EQ(s_main_menu.items[3].highlight_step, 0);
  EXPECT_EQ(s_main_menu.cursor, 0);
  harness_ticks(1);
  s_game.num_unlocked_vigilors = 6;
  s_main_menu.scroll = 3.0f;
  s_main_menu.cursor = 2;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  EXPECT_EQ(s_main_menu.portrait, (i32)(s_game.frame % 9));
  EXPECT_EQ(s_main_menu.scroll, 3.0f) << "the menu keeps the scroll";
  EXPECT_EQ(s_main_menu.cursor, 2);
  harness_ticks(1);

  cut_to(GAME_MODE_CREDITS);
  EXPECT_TRUE(s_credits->active);
  EXPECT_EQ(s_credits->hint_timer, 180);
  EXPECT_EQ(s_credits->top, 269.5f) << "the cut's frame scrolled the roll once";
  EXPECT_NE(s_credits->on_finish, nullptr);
  cut_to(GAME_MODE_GAME_OVER);
  EXPECT_TRUE(s_game_over_screen.active);
  s_speed_run_menu.cursor = 1;
  s_speed_run_menu.frames = 40;
  cut_to(GAME_MODE_SPEED_RUN_MENU);
  EXPECT_EQ(s_speed_run_menu.cursor, 0);
  EXPECT_TRUE(s_speed_run_menu.active);
  // The entry clears the 40 set above, and the tick inside cut_to may already have counted one
  // frame.
  EXPECT_LE(s_speed_run_menu.frames, 1);
  cut_to(GAME_MODE_HERO_UNLOCK);
  EXPECT_TRUE(s_hero_unlock_screen.active);
  // Leaving the speed run menu has to switch it off; the entry of the next screen does not stand
  // in for that.
  EXPECT_FALSE(s_speed_run_menu.active);
}

TEST_F(GameMode, TheHudShowsInStagesWithPlayers) {
  struct row_t {
    u32 mode;
    i32 arg;
    bool joined;
    u8 shown;
  };
  // A vehicle stage shows the HUD only when a player has joined, as the two rows for level 12
  // show. The brawler shows it even with slot 1 empty, and the level select and the ending hide it
  // although slot 1 has joined.
  const row_t rows[] = {
      {GAME_MODE_VEHICLE, 11, true, 0},  // the level select
      {GAME_MODE_VEHICLE, 12, true, 1},
      {GAME_MODE_VEHICLE, 12, false, 0},
      {GAME_MODE_VEHICLE, 42, true, 0},  // the ending
      {GAME_MODE_BRAWLER, 28, false, 1},
      {GAME_MODE_MAIN_MENU, 0, true, 0},
  };
  for (const row_t& row : rows) {
    // Each row enters from the same mode without a HUD, so the stage of the row before has no part
    // in the result.
    cut_to(GAME_MODE_COMBAT_TRAINING_PROMPT);
    s_players[1].joined = row.joined;
    // The flag starts as the opposite of the wanted value, so a row passes only if the entry
    // really writes it. The slide offset likewise has to go from 0 to 7, in the hidden rows too.
    s_hud_view.shown = !row.shown;
    s_hud_view.slide_offset = 0;
    cut_to(row.mode, row.arg);
    EXPECT_EQ(s_hud_view.shown, row.shown) << row.mode << " " << row.arg << (row.joined ? " joined" : "");
    EXPECT_EQ(s_hud_view.slide_offset, 7.0f);
  }
}

TEST_F(GameMode, LeavingForTheMainMenuEmptiesTheSlots) {
  cut_to(GAME_MODE_BRAWLER, 28);
  // The slot is filled by hand, with the player count set to match, as no key press joins a player
  // here.
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].joined = 1;
  s_player_count = 1;
  cut_to(GAME_MODE_BRAWLER, 28);  // the next level keeps them
  EXPECT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  cut_to(GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_players[0].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(players_get_count(), 0u);
}

TEST_F(GameMode, LeavingAStageClearsItsLevelFlagsButNotTheHubs) {
  cut_to(GAME_MODE_BRAWLER, LEVEL_BRAWLER_ELEVATOR);
  ASSERT_TRUE(s_level.elevator_level) << "the elevator level's file sets it";
  cut_to(GAME_MODE_MAIN_MENU);
  EXPECT_FALSE(s_level.elevator_level) << "the stage's props are cleared, and its flags with them";

  cut_to(GAME_MODE_BRAWLER, LEVEL_BRAWLER_FIRST_HUB + 1);
  ASSERT_TRUE(s_level.level_hub);
  // The hub flag comes from the level itself, while these are set by hand, so that a single exit
  // shows which flags are cleared and which one is kept.
  s_level.players.enabled = s_level.spawn_teens = s_level.train_level = s_level.rooftop_level = 1;
  s_level.cutscene_pending = 1;
  cut_to(GAME_MODE_MAIN_MENU);
  EXPECT_FALSE(s_level.players.enabled);
  EXPECT_FALSE(s_level.spawn_teens);
  EXPECT_FALSE(s_level.train_level);
  EXPECT_FALSE(s_level.rooftop_level);
  EXPECT_FALSE(s_level.cutscene_pending);
  EXPECT_TRUE(s_level.level_hub) << "the hub flag stays";
}

TEST_F(GameMode, TheOnlineMenuClearsTheFinalBossesState) {
  const i32 level = level_id_from_name("BRAWLER_LEVEL_QUESSA_FINAL");
  // The level is looked up by name, and the test stops here on a negative id before it could be
  // passed on as a mode argument.
  ASSERT_GE(level, 0);
  cut_to(GAME_MODE_BRAWLER, level);
  // The pillars are bound some time after the level is entered, so the test ticks until both
  // handles are set, for 600 ticks at most. Without the wait the zeros checked at the end would
  // prove nothing.
  for (u32 n = 0; n < 600 && !(s_quessa_devices[0].device && s_quessa_devices[1].device); ++n) harness_ticks(1);
  ASSERT_NE(s_quessa_devices[0].device, 0u) << "her fight has begun and bound the pillars";
  cut_to(GAME_MODE_ONLINE_MENU);
  EXPECT_EQ(s_quessa_devices[0].device, 0u);
  EXPECT_EQ(s_quessa_devices[1].device, 0u);
  EXPECT_EQ(s_quessa.hit_indicator_anim, 0xFFFFFFFFu) << "no fight: no indicator";
}

TEST_F(GameMode, FadeFrames) {
  cut_to(GAME_MODE_TITLE);
  // A fade keeps the old mode until its half-way frame but takes player input away at once. A fade
  // of n frames needs n + 1 ticks: n frames are shown, and one more call ends it.
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_FADE, 60);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.player_input_active, 0);
  harness_ticks(30);  // frames 0 to 29
  EXPECT_EQ(s_game.mode, GAME_MODE_TITLE);
  harness_ticks(1);  // frame 30 swaps
  EXPECT_EQ(s_game.mode, GAME_MODE_COMBAT_TRAINING_PROMPT);
  EXPECT_EQ(s_game.player_input_active, 1);
  harness_ticks(29);  // frames 31 to 59
  EXPECT_TRUE(s_game.transition_active);
  harness_ticks(1);  // the 61st call ends it
  EXPECT_FALSE(s_game.transition_active);

  // For 60 frames the alpha climbs by 255 / 30 = 8.5 a frame, rounded down: frame 1 gives 8, frame
  // 2 gives 17, frame 28 gives 238. Frame 29 would give 246 but is raised to 255, so the screen is
  // fully covered before frame 30 swaps the mode. The way down counts from the end: frame 31 is 29
  // steps away and gives 246.
  const struct {
    i32 f;
    u32 alpha;
  } alphas[] = {{0, 0}, {1, 8}, {2, 17}, {28, 238}, {29, 255}, {30, 255}, {31, 246}, {58, 17}, {59, 8}};
  for (const auto& a : alphas) EXPECT_EQ(transition_fade_alpha(a.f, 60), a.alpha) << "frame " << a.f;
  // With one frame the half-way point is frame 0, so there is no rise to compute and the cover is
  // full from the start.
  EXPECT_EQ(transition_fade_alpha(0, 1), 255u);

  // One frame: frame 0 is the swap.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_FADE, 1);
  harness_ticks(1);
  EXPECT_EQ(s_game.mode, GAME_MODE_TITLE);
  EXPECT_TRUE(s_game.transition_active);
  harness_ticks(1);
  EXPECT_FALSE(s_game.transition_active);

  // No frames: switched within the request; the next frame only ends it.
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_FADE, 0);
  // The previous scene target has already reached 3 as well, so the old mode's exit also ran
  // inside the request.
  EXPECT_EQ(s_game.mode, GAME_MODE_COMBAT_TRAINING_PROMPT);
  EXPECT_EQ(s_game.prev_scene_target, 3u);
  EXPECT_TRUE(s_game.transition_active);
  harness_ticks(1);
  EXPECT_FALSE(s_game.transition_active);
}

TEST_F(GameMode, MaskStylesEnterAtOnceAndLeaveAtTheEnd) {
  cut_to(GAME_MODE_COMBAT_TRAINING_PROMPT);
  // The loop counts through the style values from the cross fade to the squares, so a style added
  // between them is tested too. The modes swap roles on each pass, as each pass starts where the
  // last one ended.
  for (u32 style = TRANSITION_CROSS_FADE; style <= TRANSITION_SQUARES; ++style) {
    u32 from = s_game.mode;
    u32 to = from == GAME_MODE_COMBAT_TRAINING_PROMPT ? GAME_MODE_BRAWLER : GAME_MODE_COMBAT_TRAINING_PROMPT;
    game_set_mode(to, to == GAME_MODE_BRAWLER ? 28 : 1, style, 20);
    EXPECT_EQ(s_game.mode, to) << style;
    EXPECT_EQ(s_game.transition_from_mode, from);
    EXPECT_EQ(s_game.player_input_active, 0) << "not left yet";
    // Twenty ticks show frames 0 to 19 with the new mode entered and the old one not yet left; the
    // 21st leaves it, and only then does input come back.
    harness_ticks(20);
    EXPECT_TRUE(s_game.transition_active) << style;
    EXPECT_EQ(s_game.player_input_active, 0);
    harness_ticks(1);
    EXPECT_FALSE(s_game.transition_active) << style;
    EXPECT_EQ(s_game.player_input_active, 1) << style;
    EXPECT_EQ(s_game.prev_scene_target, to == GAME_MODE_BRAWLER ? 1u : 3u);
  }
}

TEST_F(GameMode, RequestsAreGuarded) {
  struct row_t {
    const char* what;
    u32 from, to;
    u32 style;
    i32 frames;
    u32 style_taken;
    i32 frames_taken;
  };
  // Styles are given as raw numbers, so the table also covers values that no style has: 0 is the
  // fade, 1 pixelate, 2 wavy and 3 the cut. The wavy limit is tested on both sides: 30 frames keep
  // the style, 29 fall back to the fade.
  const row_t rows[] = {
      {"pixelate into the main menu fades", GAME_MODE_TITLE, GAME_MODE_MAIN_MENU, 1, 30, 0, 30},
      {"wavy out of the main menu fades", GAME_MODE_MAIN_MENU, GAME_MODE_TITLE, 2, 60, 0, 60},
      {"pixelate into the same mode fades", GAME_MODE_BRAWLER, GAME_MODE_BRAWLER, 1, 60, 0, 60},
      {"pixelate from the vehicle mode stays", GAME_MODE_VEHICLE, GAME_MODE_BRAWLER, 1, 60, 1, 60},
      {"wavy of 30 frames stays", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 2, 30, 2, 30},
      {"wavy below 30 frames fades", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 2, 29, 0, 29},
      {"an unknown style fades", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 9, 40, 0, 40},
      {"a far unknown style fades", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 0xFFFFFFFF, 40, 0, 40},
      {"negative frames count as none", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 4, -7, 4, 0},
      {"a cut is immediate", GAME_MODE_TITLE, GAME_MODE_BRAWLER, 3, 60, 3, 0},
  };
  for (const row_t& row : rows) {
    cut_to(row.from, row.from == GAME_MODE_BRAWLER ? 28 : 0);
    game_set_mode(row.to, row.to == GAME_MODE_BRAWLER ? 28 : 22, row.style, row.frames);
    EXPECT_EQ(s_game.transition_style, row.style_taken) << row.what;
    EXPECT_EQ(s_game.transition_frames, row.frames_taken) << row.what;
    if (row.frames_taken == 0) {
      EXPECT_EQ(s_game.mode, row.to) << row.what;
    }
    // The bound is inclusive because a transition takes one tick more than its frames: 30 frames
    // need 31 ticks, and a request without frames still needs one.
    for (i32 i = 0; i <= row.frames_taken && s_game.transition_active; ++i) harness_ticks(1);
    EXPECT_FALSE(s_game.transition_active) << row.what;
    EXPECT_EQ(s_game.mode, row.to) << row.what;
  }

  // A request during a transition is lost; the running one completes unchanged.
  cut_to(GAME_MODE_TITLE);
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_FADE, 10);
  harness_ticks(2);
  game_set_mode(GAME_MODE_BRAWLER, 4, TRANSITION_INSTANT, 0);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_COMBAT_TRAINING_PROMPT);
  // Two ticks have already run, so nine more make the eleven that a fade of ten frames takes. Had
  // the refused request restarted anything, the transition would still be active here.
  harness_ticks(9);
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_EQ(s_game.mode, GAME_MODE_COMBAT_TRAINING_PROMPT);

  // An unknown mode gets the common part only.
  s_game.scene_target = 7;
  // The scene target was set to 7, which none of the modes tested above uses, so finding it
  // unchanged shows that no mode's own entry code ran.
  cut_to(15, 4);
  EXPECT_EQ(s_game.mode, 15u);
  EXPECT_EQ(s_game.mode_arg, 4);
  EXPECT_EQ(s_game.scene_target, 7u);

  // The story's first vehicle level starts the game clock anew.
  s_game_time = 500;
  cut_to(GAME_MODE_VEHICLE, 34);
  EXPECT_EQ(s_game_time, 1u);  // counted once since, by the frame that ended the cut
}

TEST_F(GameMode, RequestsResetTheLevelState) {
  s_players[3].stats_level.hits_landed = 4;
  s_players[3].stats_stage.hits_landed = 4;
  s_game.gravity = 1.0f;
  s_rewind_ring.count = 12;
  s_rewind_ring.last_id = 40;
  // The checks follow without a tick, long before this fade's swap at frame 5, so they show that
  // the request itself does the resetting. It clears the level's statistics but keeps those of the
  // stage. The fade is left running, and the next SetUp waits for it.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_FADE, 10);
  EXPECT_EQ(s_players[3].stats_level.hits_landed, 0u);
  EXPECT_EQ(s_players[3].stats_stage.hits_landed, 4u);
  EXPECT_EQ(s_game.gravity, 0.4f);
  EXPECT_EQ(s_rewind_ring.count, 0u);
  EXPECT_EQ(s_rewind_ring.last_id, -1);
  EXPECT_EQ(s_game.transition_was_paused, 0);
}

TEST_F(GameMode, Curves) {
  // Pixelate: 1 rising to 20 at the half-way frame, then falling.
  EXPECT_EQ(transition_pixel_size(0, 60), 1.0f);
  // Half of the way up is 1 + 19 * 15 / 30 = 10.5, and frame 45 mirrors it on the way down.
  EXPECT_EQ(transition_pixel_size(15, 60), 10.5f);
  EXPECT_EQ(transition_pixel_size(30, 60), 20.0f);
  EXPECT_EQ(transition_pixel_size(45, 60), 10.5f);
  // Wavy of 60: a = 15, m = 30, b = 45.
  EXPECT_EQ(transition_wavy_amplitude(0, 60), 0.0f);
  // The rise fits 2 to the power 10 * (f / a - 1): at frame 12 that is 10 * (0.8 - 1) = -2. Frame
  // 0 is exactly 0, where the formula alone would leave 2 to the power -10. The fall after b
  // mirrors it: frame 51 is 6 / 15 = 0.4 of the way, which gives the power -4.
  EXPECT_FLOAT_EQ(transition_wavy_amplitude(12, 60), powf(2.0f, -2.0f));
  EXPECT_EQ(transition_wavy_amplitude(15, 60), 1.0f);
  EXPECT_EQ(transition_wavy_amplitude(30, 60), 1.0f);
  EXPECT_EQ(transition_wavy_amplitude(44, 60), 1.0f);
  EXPECT_EQ(transition_wavy_amplitude(45, 60), 1.0f);
  EXPECT_FLOAT_EQ(transition_wavy_amplitude(51, 60), powf(2.0f, -4.0f));
  // Squares at t = 0.5: columns 0-8 full, column 9 half grown, 10-15 empty.
  for (i32 c = 0; c < 16; ++c) {
    // The values fit columns that start 0.05 apart and take 0.1 to grow to 30. At t = 0.5 column
    // 8, started at 0.4, is just full; column 9, started at 0.45, is half grown; column 10 is only
    // starting. Column 15 starts at 0.75 and is therefore full at 0.85.
    f32 wanted = c < 9 ? 30.0f : c == 9 ? 15.0f : 0.0f;
    EXPECT_EQ(transition_square_width(0.5f, c), wanted) << "column " << c;
  }
  EXPECT_EQ(transition_square_width(0.85f, 15), 30.0f);
  EXPECT_EQ(transition_square_width(0.0f, 0), 0.0f);
}

// The same requests and keys from the same state give the same state and slots, twice over.
TEST_F(GameMode, ReplaysThroughTransitionsGiveTheSameState) {
  auto run = [] {
    actor_pools_clear();  // the training the prompt's answer leads to spawns a hero: the same handle each run
    const u32 styles[] = {TRANSITION_FADE, TRANSITION_SQUARES, TRANSITION_PIXELATE, TRANSITION_STAR, TRANSITION_WAVY};
    const u32 modes[] = {GAME_MODE_COMBAT_TRAINING_PROMPT, GAME_MODE_BRAWLER, GAME_MODE_VEHICLE};
    for (u32 t = 0; t < 400; ++t) {
      // Requests fall on ticks 0, 70, 140, 210, 280 and 350. Each transition takes 41 ticks, so it
      // is over before the next request, and none is lost. Three modes against five styles give
      // six different pairs, and the last one ends before tick 400.
      if (t % 70 == 0) game_set_mode(modes[t / 70 % 3], (i32)t, styles[t / 70 % 5], 40);
      harness_key(INPUT_KEY_RIGHT, t % 5 < 2);
      harness_key(INPUT_KEY_SPACE, t % 9 == 0);
      harness_ticks(1);
    }
    // The keys are released so that the second run does not start with one still held from the
    // first.
    harness_key(INPUT_KEY_RIGHT, false);
    harness_key(INPUT_KEY_SPACE, false);
    u32 hash = harness_state_hash();
    // The slots are hashed on top of the state hash, so a difference in either changes the result.
    // They are compared as raw bytes, so every byte of a slot has to match.
    return hash_bytes(hash, s_players, sizeof s_players);
  };
  players_reset();
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].input_active = 1;
  // A run changes all these records, so they are saved before the first run and put back before
  // the second. State that a run both reads and changes must be restored here or reset inside run,
  // or the two hashes differ for reasons unrelated to the replay.
  game_state_t start = s_game;
  const cutscene_state_t cutscene = s_cutscene;  // and starts its intro cutscene over this record
  hud_state_t hud = s_hud;
  u8 hud_shown = s_hud_view.shown;
  player_t slots[PLAYER_COUNT];
  memcpy(slots, s_players, sizeof slots);
  u32 first = run();
  s_game = start;
  s_cutscene = cutscene;
  s_hud = hud;
  s_hud_view.shown = hud_shown;
  memcpy(s_players, slots, sizeof slots);
  EXPECT_EQ(run(), first);
}

TEST_F(GameMode, AHeadlessRunThroughTheScreens) {
  // The capture has to begin before the first request, because the order of entries and exits is
  // read from the log afterwards.
  testing::internal::CaptureStderr();
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_FADE, 30);
  // Each wait is the transition's frames plus the one call that ends it. One tick fewer and the
  // next request would be lost, leaving its lines out of the log.
  harness_ticks(31);
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_STAR, 40);
  harness_ticks(41);
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_SQUARES, 30);
  harness_ticks(31);
  game_set_mode(GAME_MODE_BRAWLER, 28, TRANSITION_PIXELATE, 60);
  harness_ticks(61);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.brawler_level, 28);
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_WAVE, 30);
  harness_ticks(31);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_game.mode, GAME_MODE_MAIN_MENU);
  EXPECT_FALSE(s_game.transition_active);

  // The new mode is entered before the old one is left under each style used here. Fades do both
  // at the swap, while the mask styles enter at the request and leave at the end.
  const char* const order[] = {
      "mode 5 entered (argument 0) from mode 3", "mode 3 left for mode 5",
      "mode 6 entered (argument 0) from mode 5", "mode 5 left for mode 6",
      "mode 9 entered (argument 0) from mode 6", "mode 6 left for mode 9",
      "mode 17 entered (argument 28) from mode 9", "mode 9 left for mode 17",
      "mode 6 entered (argument 0) from mode 17", "mode 17 left for mode 6",
  };
  size_t at = 0;
  for (const char* line : order) {
    // The search goes on from the last match, so other lines may lie in between, but a line that
    // comes too early is not found. Neighbouring texts differ, so starting at the match itself
    // cannot find the same line twice.
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" in order in:\n" << log;
    at = found;
  }
}

}  // namespace
