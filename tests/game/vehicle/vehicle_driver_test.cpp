// The vehicle mode's driver and frame in the running game: the rewind of the
// city level with its sounds, the intro videos, the pause, the gameplay
// check, the continue and mash callbacks (also through the stream), damaged
// sections, the names, and the frame's vehicle activation and grace holds.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "harness.h"
#include "hud/mash_prompt.h"
#include "menus/fullscreen_video.h"
#include "players/players.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

// Drives the vehicle mode in two ways: through whole game ticks after a real mode change, or by
// starting a level and calling the mode's tick, frame or callbacks directly. Both work on the same
// global state, which the tests set by hand to reach a situation and then read back.
// ss_scaler_time is the main witness: it goes up by one for a frame that runs, stands still when
// frames are held and goes back during a rewind. The fixture resets the vehicle and player state
// before and after each test and seats one keyboard player in slot 0.
class VehicleDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave the pause on, so it is lifted here.
    s_game.paused = 0;
    vehicle_state_init();
    players_reset();
  }
  // The instant transition needs one tick before the mode and level can be checked. A failing
  // ASSERT in here returns from this helper only, not from the test that called it.
  static void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(s_game.mode, (u32)GAME_MODE_VEHICLE);
    ASSERT_EQ(super_scaler_current_level(), level);
  }
};

// A tick steps back four saved frames. It then saves the state it restored, and that copy is the
// first of the next tick's four, so later ticks gain only three: t - 4, t - 7, t - 10, t - 13.
TEST_F(VehicleDriver, ARewindOnTheCityPlaysBackFourThenThreeFramesATickWithItsSounds) {
  enter(3);
  ss_freeze = 0;  // ends the opening fly-over, as its end does
  s_game.cutscene_active = 0;
  // Builds up the history that the rewind uses: 120 ticks at that pace need 4 + 119 * 3 = 361
  // frames.
  harness_ticks(400);
  const i32 t = ss_scaler_time;
  ASSERT_GE(t, 400);
  // Starts from 0 so that both the change to 2 and the return to 0 at the end can be seen.
  s_crt_setting = 0;
  ss_rewind_frames = 120;
  harness_ticks(1);
  EXPECT_EQ(ss_scaler_time, t - 4);
  EXPECT_EQ(ss_rewind_tick, 1);
  EXPECT_NE(ss_loop_voices[3], 0u) << "the start sound";
  EXPECT_EQ(s_crt_setting, 2) << "the rewind look";
  // The end sound goes into the same entry, so the old handle is kept to tell the two apart.
  const u64 start_voice = ss_loop_voices[3];
  harness_ticks(1);
  EXPECT_EQ(ss_scaler_time, t - 7) << "the copy pushed after the last restore counts";
  // A paused tick plays a rewind frame too; the state it restores was taken
  // unpaused, so the tick's copy is pushed as on any other.
  s_game.paused = 1;
  harness_ticks(1);
  EXPECT_EQ(ss_scaler_time, t - 10);
  EXPECT_EQ(s_game.paused, 0);
  harness_ticks(1);
  EXPECT_EQ(ss_scaler_time, t - 13);
  EXPECT_EQ(ss_rewind_loop_voice, 0u);
  // Four rewind ticks have run, so 35 more make 39, one short of the loop's start.
  harness_ticks(35);
  EXPECT_EQ(ss_rewind_tick, 39);
  EXPECT_EQ(ss_rewind_loop_voice, 0u);
  harness_ticks(1);
  EXPECT_NE(ss_rewind_loop_voice, 0u) << "the loop from the 40th tick";
  EXPECT_EQ(ss_loop_voices[4], ss_rewind_loop_voice);
  // 40 + 79 = 119 ticks, which leaves one of the 120.
  harness_ticks(79);
  EXPECT_EQ(ss_rewind_frames, 1);
  EXPECT_EQ(ss_rewind_done, 0);
  harness_ticks(1);
  EXPECT_EQ(ss_rewind_frames, 0);
  EXPECT_EQ(ss_rewind_done, 1) << "the tick of the last rewind frame";
  EXPECT_NE(ss_rewind_loop_voice, 0u);
  // The done mark stands for one tick. The tick after it stops the loop, plays the end sound and
  // puts the counter and the screen setting back.
  harness_ticks(1);
  EXPECT_EQ(ss_rewind_done, 0);
  EXPECT_EQ(ss_rewind_loop_voice, 0u);
  EXPECT_EQ(ss_loop_voices[4], 0u);
  EXPECT_NE(ss_loop_voices[3], 0u);
  EXPECT_NE(ss_loop_voices[3], start_voice) << "the end sound";
  EXPECT_EQ(ss_rewind_tick, 0);
  EXPECT_EQ(s_crt_setting, 0);
}

TEST_F(VehicleDriver, ARewindWaitsInTheMainMenuAndOnlinePlayCancelsIt) {
  super_scaler_start_level(35);
  s_game.mode = GAME_MODE_MAIN_MENU;
  ss_rewind_frames = 10;
  super_scaler_tick();
  EXPECT_EQ(ss_rewind_frames, 10);
  EXPECT_EQ(ss_rewind_done, 0);
  // The mode is still the main menu, so the cancelling works even where the rewind itself would
  // wait.
  s_game.rewind_allowed = 0;
  super_scaler_tick();
  EXPECT_EQ(ss_rewind_frames, 0);
  // TearDown does not set this flag, so the test puts it back itself.
  s_game.rewind_allowed = 1;
}

TEST_F(VehicleDriver, AnIntroVideoHoldsTheFramesUntilItEndsAndStartsWhilePaused) {
  enter(15);
  EXPECT_EQ(ss_video_started, 1);
  EXPECT_EQ(s_fullscreen_video.state, 1u);
  EXPECT_EQ(s_fullscreen_video.depth, 10u);
  EXPECT_EQ(s_fullscreen_video.on_done, ss_intro_video_done);
  const i32 t = ss_scaler_time;
  harness_ticks(10);
  EXPECT_EQ(ss_scaler_time, t) << "no frame while the video plays";
  // The limit of 300 ticks turns a video that does not end into a failure instead of an endless
  // loop.
  for (i32 i = 0; i < 300 && ss_video_pending; ++i) harness_ticks(1);
  ASSERT_EQ(ss_video_pending, 0) << "the one-second video ends";
  harness_ticks(2);
  EXPECT_GT(ss_scaler_time, t);

  s_game.paused = 1;
  // Puts the mode back to waiting for a video that has not started, this time with the game
  // paused.
  ss_video_pending = 1, ss_video_started = 0, ss_intro_video_kind = 2;
  const i32 paused_at = ss_scaler_time;
  super_scaler_tick();
  EXPECT_EQ(ss_video_started, 1);
  EXPECT_EQ(s_fullscreen_video.state, 1u);
  EXPECT_EQ(ss_scaler_time, paused_at);
  s_fullscreen_video.hold_counter = SKIP_RING_FRAMES;  // a skip held to the end of its ring
  // Called directly, as the player would at the end; the full hold counter set above makes it
  // count as a skip.
  ss_intro_video_done();
  s_game.paused = 0;
  super_scaler_tick();
  EXPECT_EQ(ss_video_pending, 0) << "the skip ends the wait";
  super_scaler_tick();
  // Two ticks have passed since the skip but only one frame has run.
  EXPECT_EQ(ss_scaler_time, paused_at + 1);
}

// The distance is camera y minus vehicle y: 1000 - 900 = 100 is too close, and 1000 - 850 = 150 is
// just enough. From there each condition is broken alone and repaired before the next, so a false
// result has one cause.
TEST_F(VehicleDriver, TheGameplayCheck) {
  super_scaler_start_level(12);
  s_mcam[0].y = 1000;
  s_trovak[0].y = 900;  // within 150 units of the camera
  EXPECT_FALSE(ss_gameplay_active());
  s_trovak[0].y = 850;
  EXPECT_TRUE(ss_gameplay_active());
  s_trovak[0].z = 1;
  EXPECT_FALSE(ss_gameplay_active()) << "down";
  s_trovak[0].z = 0;
  ss_boss_slot = 3000;  // not a slot: no boss
  EXPECT_TRUE(ss_gameplay_active());
  const struct {
    u8* flag;
  } holds[] = {{&s_game.cutscene_active}, {&ss_hold_a}, {&ss_hold_b}};
  for (const auto& h : holds) {
    *h.flag = 1;
    EXPECT_FALSE(ss_gameplay_active());
    *h.flag = 0;
  }
  ss_freeze = 1;
  EXPECT_FALSE(ss_gameplay_active());
  ss_freeze = 0;

  // A tally screen counted in the last object update.
  const i32 tally = mobj_spawn(174, 0, 0, 0, 0, 0, 0, 0, 0);
  // The check goes by the counts of the last object update, not by the objects themselves.
  // Spawning or clearing the tally screen therefore shows only after an update and a step of the
  // frame number.
  mobj_update_all(0);
  s_game.frame += 1;
  EXPECT_FALSE(ss_gameplay_active());
  mobj_clear(tally);
  mobj_update_all(0);
  s_game.frame += 1;
  EXPECT_TRUE(ss_gameplay_active());

  // The cockpit boss counts every player in play wherever, unless it holds.
  const i32 boss = mobj_spawn(22, 0, 0, 0, 0, 0, 0, 0, 0);
  ss_boss_slot = boss;
  s_mobj[boss].state = 2;
  // Level with the camera, where the distance rule alone would say no; only the boss in state 2
  // makes the check pass.
  s_trovak[0].y = 1000;
  EXPECT_TRUE(ss_gameplay_active());
  s_mobj[boss].state = 5;
  EXPECT_FALSE(ss_gameplay_active());
}

TEST_F(VehicleDriver, TheTallyContinueHandsTheDesertArchToAnObject) {
  super_scaler_start_level(14);
  // Starting a level directly does not go through a mode change, so the mode is set by hand.
  s_game.mode = GAME_MODE_VEHICLE;
  ss_tally_continue();
  EXPECT_GE(mobj_find_type(120), 0);
  EXPECT_GE(mobj_find_type(119), 0);
  // No object update runs in this test, so these counts must be in place as soon as the callback
  // returns.
  for (i32 k = 0; k < 3; ++k) EXPECT_EQ(s_mobj_census[119][k], 1);
  EXPECT_EQ(s_game.transition_active, 0) << "the story waits for the object";

  super_scaler_start_level(12);
  ss_tally_continue();
  // This also shows that starting the level removed the object of type 120 left from the first
  // half.
  EXPECT_EQ(mobj_find_type(120), -1);
  EXPECT_GE(mobj_find_type(119), 0);
  EXPECT_EQ(s_game.transition_active, 1) << "the next story level";
}

TEST_F(VehicleDriver, TheMashResultAndTheNames) {
  ss_mash_attack_result(3, 0);
  EXPECT_EQ(ss_mash_progress, 3);
  // A call with 0 leaves the earlier progress of 3 standing instead of overwriting it.
  ss_mash_attack_result(0, 0);
  EXPECT_EQ(ss_mash_progress, 3);
  EXPECT_EQ(ss_mash_result, 0);
  // The result stayed 0 while the second argument was 0, and is set once that is 1.
  ss_mash_attack_result(2, 1);
  EXPECT_EQ(ss_mash_result, 3);
  EXPECT_STREQ(super_scaler_level_name(11), "SUPER_SCALER_LEVEL_LEVEL_SELECT");
  EXPECT_STREQ(super_scaler_level_name(43), "SUPER_SCALER_LAST_LEVEL");
  // An index just past the last name, or below 0, must give an empty string; a null pointer would
  // fail this comparison.
  EXPECT_STREQ(super_scaler_level_name(44), "");
  EXPECT_STREQ(super_scaler_level_name(-1), "");
  EXPECT_STREQ(super_scaler_player_type_name(5), "Voltrike");
  EXPECT_STREQ(super_scaler_player_type_name(8), "pscale_last_type");
  EXPECT_STREQ(super_scaler_player_type_name(9), "");
}

// A refused load must leave the game byte for byte as it was. Level 43 is refused although it has
// a name.
TEST_F(VehicleDriver, DamagedSectionsAreRefusedAndTheCallbacksSurviveTheStream) {
  enter(12);
  const std::vector<u8> good = harness_state_bytes();
  struct {
    i32* field;
    i32 value;
  } damages[] = {{&ss_level_index, 43}, {&ss_intro_video_kind, 3}, {&ss_boss_slot, 3000}};
  for (const auto& d : damages) {
    // The bad value is in the live game only while the bytes are taken, so the comparison with the
    // good state is fair.
    const i32 kept = *d.field;
    *d.field = d.value;
    const std::vector<u8> bad = harness_state_bytes();
    *d.field = kept;
    EXPECT_FALSE(harness_state_load(bad)) << d.value;
    EXPECT_EQ(harness_state_bytes(), good) << d.value;
  }

  level_complete_request_t request;
  level_complete_request_init(&request);
  request.on_done = ss_tally_continue;
  s_results.state_frames = RESULTS_GUARD_FRAMES;
  level_complete(&request);
  ASSERT_TRUE(results_active());
  hud_mash_start(2, vec2{240, 135}, ss_mash_attack_result);
  const std::vector<u8> held = harness_state_bytes();
  // Both pointers are cleared so that only the load can bring them back.
  s_results.request.on_done = nullptr;
  s_mash.mash_callback = nullptr;
  ASSERT_TRUE(harness_state_load(held));
  EXPECT_EQ(s_results.request.on_done, ss_tally_continue);
  EXPECT_EQ(s_mash.mash_callback, ss_mash_attack_result);
  EXPECT_EQ(harness_state_bytes(), held);

  // The same function was accepted above as the results callback, so what is refused here is its
  // kind. The cast pointer is only stored and saved, not called.
  s_mash.mash_callback = (mash_callback_t)ss_tally_continue;  // entry 70 is no mash callback
  const std::vector<u8> wrong = harness_state_bytes();
  // Put back before the load, since the state afterwards is compared with the held one.
  s_mash.mash_callback = ss_mash_attack_result;
  EXPECT_FALSE(harness_state_load(wrong));
  EXPECT_EQ(harness_state_bytes(), held);
  hud_mash_start(0, vec2{0, 0}, nullptr);
  results_close();
}

// ---- the frame ------------------------------------------------------------------

TEST_F(VehicleDriver, JoiningPlayersStartAtCamera0WithGraceButNotOnTheCoaster) {
  // The machine's pass counts a grace frame off in the same frame; on the
  // coaster the record is the rider's crosshair, which the ride puts in the
  // middle of the screen.
  const struct {
    i32 level, grace;
    f32 y;
  } cases[] = {{12, 239, 4000}, {28, 0, 135}};
  for (const auto& c : cases) {
    super_scaler_start_level(c.level);
    s_mcam[0].y = 4000;
    // A different value from camera 0, so that a start at the wrong camera would show.
    s_mcam[1].y = 9;
    // Slot 2 is used because SetUp has already joined player 0.
    s_players[2].joined = 1;
    super_scaler_frame();
    EXPECT_EQ(s_trovak[2].active, 1) << c.level;
    EXPECT_EQ(s_trovak[2].prev_y, c.y) << c.level << ": where the frame's vehicle pass found it";
    EXPECT_EQ(s_trovak[2].inv, c.grace) << c.level;
    // Leaving works the same way: the next frame takes the vehicle out of play.
    s_players[2].joined = 0;
    super_scaler_frame();
    EXPECT_EQ(s_trovak[2].active, 0);
  }
  // A player who lost the last life is back one frame later, still out.
  super_scaler_start_level(12);
  s_players[0].out = 1;
  s_trovak[0].active = 0;
  s_trovak[0].inv = 0;
  super_scaler_frame();
  EXPECT_EQ(s_trovak[0].active, 1);
  EXPECT_EQ(s_trovak[0].inv, 239);
}

// A cutscene sets the grace to 10 outright, so 240 drops to 10. The results screen only lifts a
// smaller value: 3 becomes 10, while 30 is neither cut nor counted down.
TEST_F(VehicleDriver, CutsceneAndResultsHoldTheGraceAndOnlyACutsceneFreezeStopsTheFrames) {
  enter(12);
  s_trovak[0].inv = 240;
  s_game.cutscene_active = 1;  // the mode's own holds (an intermission) raise this one
  const i32 t = ss_scaler_time;
  harness_ticks(3);
  EXPECT_EQ(ss_scaler_time, t + 3) << "the frames run on";
  EXPECT_EQ(s_trovak[0].inv, 10);
  s_game.cutscene_active = 0;

  s_game.cutscene_freeze = 1;
  harness_ticks(3);
  EXPECT_EQ(ss_scaler_time, t + 3) << "a cutscene holding the game stops them";
  s_game.cutscene_freeze = 0;
  harness_ticks(1);
  EXPECT_EQ(ss_scaler_time, t + 4);

  // The results state is set by hand and switched off at the end, without going through a real
  // level end.
  s_results.state = RESULTS_TALLY;
  s_trovak[0].inv = 3;
  super_scaler_frame();
  EXPECT_EQ(s_trovak[0].inv, 10);
  s_trovak[0].inv = 30;
  super_scaler_frame();
  EXPECT_EQ(s_trovak[0].inv, 30);
  s_results.state = RESULTS_OFF;
}

TEST_F(VehicleDriver, AFrozenWorldNeitherUpdatesObjectsNorCountsTimeAndTheCockpitRollDecays) {
  super_scaler_start_level(12);
  mobj_clear_all();  // the level's boss out of the count
  mobj_spawn(20, 0, 0, 0, 0, 0, 0, 0, 0);  // inert
  ss_freeze = 1;
  super_scaler_frame();
  // The object exists, but the live count is made by the update, which the freeze skips.
  EXPECT_EQ(ss_live_count, 0);
  EXPECT_EQ(ss_scaler_time, 0);
  ss_freeze = 0;
  super_scaler_frame();
  EXPECT_EQ(ss_live_count, 1);
  EXPECT_EQ(ss_scaler_time, 1);

  ss_player_type = SS_PLAYER_COCKPIT;
  s_mcam[0].offset_r = 10;
  super_scaler_frame();
  // One frame takes the roll from 10 to 7, so it eases out over several frames rather than
  // snapping to 0.
  EXPECT_EQ(s_mcam[0].offset_r, 7.0f);
}

}  // namespace
