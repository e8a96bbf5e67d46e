// The vehicle mode's level start over the rows of its level table, the soft
// restart, the vehicles of joining players, the level-select reset, and the
// frame's level control: the selected level's restart, the restarts after a
// loss and the shared grace.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../section_check.h"
#include "harness.h"
#include "players/players.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "core/hash.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_control.h"
#include "vehicle/level_start.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "state/state_sections.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

// Runs each test on the mode's global state: the vehicles in s_trovak, the cameras in s_mcam, the
// players and the ss_ values. A test writes its preconditions straight into those globals, calls
// super_scaler_start_level, trovak_init or ss_level_control, and reads the same globals back.
// Slots 0 and 1 are joined from the outset and the others are not, so both kinds of slot can be
// checked after a start. Vehicle state and players are reset on both sides of a test, while a test
// that changes other game fields has to allow for that itself.
class VehicleLevelStart : public ::testing::Test {
 protected:
  // The joins come last because they write into the player slots that players_reset has just
  // reset. A failed ASSERT here makes GoogleTest skip the test body, so no test runs on a
  // half-started harness.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    players_reset();
    join(0);
    join(1);
  }
  void TearDown() override {
    vehicle_state_init();
    players_reset();
  }
  // Fills in the player slot only. The vehicle of that slot follows when a level start or
  // trovak_init reads the players, so a join after a start needs its own trovak_init call.
  static void join(i32 slot) {
    s_players[slot].joined = 1;
    s_players[slot].lives = 2;
    s_players[slot].device = slot;
  }
};

// One level and the exact values its start must leave. Slot 2 shows the spread around vehicle 0:
// on level 12 the script puts vehicle 0 at 800 and slot 2 stands 100 to its right, at 900.
struct level_row_case_t {
  i32 level;
  u8 snap;
  i32 type;
  f32 slot2_x, slot2_y;  // slot 2 is not joined: where the placement put it
  f32 xmin, xmax;
  f32 cam_y_intro;
  i32 go_prompt;
  u8 join_allowed;  // after the start, from 1 before it
  u8 video;
};

// Starts every row from a freshly initialised mode and compares the globals exactly, then goes
// back to level 3 for the camera and model that the table has no columns for.
TEST_F(VehicleLevelStart, EachRowSetsItsSnapTypePlacementLimitsAndOpeningValues) {
  const level_row_case_t cases[] = {
      {0, 1, 0, 900, 5000, -10000, 10000, 0, 1, 1, 0},
      {3, 1, 5, 300, 140000, -431, 431, 0, 1, 1, 0},
      {5, 1, 6, 100, 0, -10000, 10000, 0, 0, 1, 0},
      {7, 0, 6, 900, 5000, -10000, 10000, 0, 0, 0, 0},
      {12, 1, 1, 900, -300, 0, 1600, 100, 1, 1, 0},  // its script puts vehicle 0 at (800, -300)
      {14, 1, 1, 900, -300, 80, 1600, 2300, 1, 1, 0},  // its script puts vehicle 0 at (800, -300)
      {15, 1, 1, 940, -300, 80, 1600, 2300, 1, 1, 1},  // its script puts vehicle 0 at (840, -300)
      {17, 0, 1, 900, -300, 0, 1600, 2300, 1, 1, 0},  // its script puts vehicle 0 at (800, -300)
      {20, 0, 1, 0, 0, 80, 1600, 0, 0, 1, 0},
      {27, 0, 1, 900, 5000, -10000, 10000, 0, 3, 1, 0},
      {29, 1, 4, 100, 0, -10000, 10000, 0, 0, 1, 0},
      {34, 0, 6, 900, 5000, -10000, 10000, 0, 0, 0, 0},
      {42, 0, 6, 900, 5000, -10000, 10000, 0, 0, 1, 0},
  };
  for (const level_row_case_t& c : cases) {
    SCOPED_TRACE(c.level);
    vehicle_state_init();
    // Set to 1 before each start, so that the 0 expected of levels 7 and 34 can only come from the
    // start itself.
    s_game.join_allowed = 1;
    super_scaler_start_level(c.level);
    EXPECT_EQ(ss_level_index, c.level);
    EXPECT_EQ(super_scaler_current_level(), c.level);
    EXPECT_EQ(ss_scenery_subpixel, c.snap);
    EXPECT_EQ(ss_player_type, c.type);
    EXPECT_EQ(s_trovak[2].x, c.slot2_x);
    EXPECT_EQ(s_trovak[2].y, c.slot2_y);
    EXPECT_EQ(s_trovak[2].active, 0);
    EXPECT_EQ(ss_xlimit_min, c.xmin);
    EXPECT_EQ(ss_xlimit_max, c.xmax);
    EXPECT_EQ(ss_cam_y_intro, c.cam_y_intro);
    EXPECT_EQ(ss_go_prompt_state, c.go_prompt);
    EXPECT_EQ(s_game.join_allowed, c.join_allowed);
    EXPECT_EQ(ss_video_pending, c.video);
    EXPECT_EQ(ss_bolt_scale, 0.005f);
    EXPECT_EQ(ss_max_trucks, 100);
    EXPECT_EQ(s_mcam[0].pitch, -135.0f);
    // The joined slots: active, lined up behind vehicle 0 at camera 0's track
    // position (but in the first-person fights, where slot 1 keeps its place).
    EXPECT_EQ(s_trovak[1].active, 1);
    if (c.type != SS_PLAYER_FIRST_PERSON) {
      // On level 12 this is 800 - 80 = 720, not the spread's place. The y comes from the camera
      // and not from vehicle 0.
      EXPECT_EQ(s_trovak[1].x, s_trovak[0].x - 80);
      EXPECT_EQ(s_trovak[1].y, s_mcam[0].y);
      EXPECT_EQ(s_trovak[1].next_fire, 1);
    } else {
      // The mirror of slot 2 in the same row: the spread puts slot 1 at -100 and slot 2 at +100
      // around a vehicle 0 at 0.
      EXPECT_EQ(s_trovak[1].x, -100.0f);
    }
    EXPECT_EQ(ss_respawn_x, s_trovak[0].x);
    EXPECT_EQ(ss_crosshair_pos[4].x, 240.0f);
  }
  // Level 3 sets its camera from vehicle 0 on the bike grid and copies it for the fly-over.
  vehicle_state_init();
  // Started afresh, since the loop has left the state of its last row behind.
  super_scaler_start_level(3);
  EXPECT_EQ(s_mcam[0].x, 200.0f);
  EXPECT_EQ(s_mcam[0].y, 140200.0f);
  EXPECT_EQ(s_mcam[0].z, -80.0f);
  EXPECT_EQ(s_mcam[0].offset_r, 8.0f);
  // Compares the raw bytes, so every member of camera 7 has to match camera 0, not just the ones
  // checked above.
  EXPECT_EQ(memcmp(&s_mcam[7], &s_mcam[0], sizeof(mcam_t)), 0);
  EXPECT_EQ(ss_freeze, 1);
  EXPECT_EQ(s_trovak[0].vy, -14.0f) << "a motorbike starts rolling";
  // The fly-over's model: the beach of the motorbike intro, its 390 frames.
  const gltf_model_t* city = gltf_model_get(ss_intermission_model);
  ASSERT_NE(city, nullptr);
  // 17 is the length of the name without its terminating zero; counting the zero would give
  // another hash.
  EXPECT_EQ(city->name_hash, hash_bytes(0, "bikes_intro_beach", 17));
  EXPECT_TRUE(city->usable);
  EXPECT_EQ(city->nframes, 390u);
  EXPECT_STREQ(city->label, "backgrounds");
}

// 43 is the first number past level 42, the highest one the table test starts. A refusal has to be
// visible in the log and leave both the state bytes and the random generator untouched.
TEST_F(VehicleLevelStart, ALevelAboveTheTableIsRefusedAndChangesNothing) {
  super_scaler_start_level(12);
  // Written before the snapshot, so that both snapshots are taken in the same mode and only the
  // refused call lies between them.
  s_game.mode = GAME_MODE_VEHICLE;
  const std::vector<u8> before = harness_state_bytes();
  const u32 rng = s_game.rng_state;
  testing::internal::CaptureStderr();
  super_scaler_start_level(43);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("level 43 refused"), std::string::npos) << log;
  EXPECT_EQ(harness_state_bytes(), before);
  EXPECT_EQ(s_game.rng_state, rng);
}

TEST_F(VehicleLevelStart, MotorbikesStartStaggeredAndLevel31GivesBackTwoLives) {
  join(2);
  s_players[0].lives = 0;
  s_players[1].lives = 1;
  super_scaler_start_level(1);
  EXPECT_EQ(s_trovak[0].fmisc1, 200.0f);
  // Each bike stands 300 to 400 beyond the one before it. Vehicle 0 is at 200, so vehicle 1 falls
  // between 500 and 600, and vehicle 2 is measured from wherever vehicle 1 landed.
  EXPECT_GE(s_trovak[1].fmisc1, 500.0f);
  EXPECT_LE(s_trovak[1].fmisc1, 600.0f);
  EXPECT_GE(s_trovak[2].fmisc1 - s_trovak[1].fmisc1, 300.0f);
  EXPECT_LE(s_trovak[2].fmisc1 - s_trovak[1].fmisc1, 400.0f);
  EXPECT_EQ(s_trovak[2].fmisc2, 20.0f);
  EXPECT_NE(ss_loop_voices[6], 0u) << "the engine loop plays";
  EXPECT_EQ(s_players[0].lives, 0);

  super_scaler_start_level(31);
  // Starting from 0 and 1 lives, both players end at 2: the start brings the count up to 2 and
  // does not add 2, which would have given the second player 3.
  EXPECT_EQ(s_players[0].lives, 2);
  EXPECT_EQ(s_players[1].lives, 2);
  EXPECT_EQ(s_trovak[0].fmisc1, 800.0f) << "no stagger off the motorbike levels";
}

// Covers the two ways a vehicle appears after the start: trovak_init for one slot, and
// trovak_enable_from_players for all the slots at once.
TEST_F(VehicleLevelStart, JoiningVehicles) {
  super_scaler_start_level(12);
  s_trovak[0].x = 500;
  s_mcam[0].y = 7000;
  const trovak_t before = s_trovak[6];
  // Slot 6 exists in the vehicle array but is past the last player slot, 5. Both out-of-range
  // calls must return without writing to it.
  trovak_init(6);
  trovak_init(-1);
  EXPECT_EQ(memcmp(&s_trovak[6], &before, sizeof before), 0);
  join(3);
  s_players[3].input_active = 0;
  trovak_init(3);
  // A joining vehicle lines up 80 to the left per slot: 500 - 3 * 80 = 260. Its y is the camera's,
  // which is why both were moved after the start.
  EXPECT_EQ(s_trovak[3].x, 260.0f);
  EXPECT_EQ(s_trovak[3].y, 7000.0f);
  EXPECT_EQ(s_trovak[3].type, 3);
  EXPECT_EQ(s_players[3].input_active, 1);

  // A first-person fight moves only vehicle 0: a joining slot keeps the spread.
  super_scaler_start_level(29);
  const f32 x = s_trovak[4].x;
  trovak_init(4);
  EXPECT_EQ(s_trovak[4].active, 1);
  EXPECT_EQ(s_trovak[4].x, x);

  s_players[1].out = 1;
  s_trovak[0].dodge = 5;
  s_game.join_allowed = 0;
  super_scaler_start_level(35);
  // Set again after the start, so that the 0 checked below is the work of
  // trovak_enable_from_players.
  s_trovak[0].dodge = 5;
  trovak_enable_from_players();
  EXPECT_EQ(s_trovak[0].active, 1);
  EXPECT_EQ(s_trovak[1].active, 0) << "out";
  EXPECT_EQ(s_trovak[0].dodge, 0);
  EXPECT_EQ(s_game.join_allowed, 1);
}

// Level -1 asks for a restart of the current level: the index and the clock stay. The two calls
// sit on either side of the 120-frame limit, at 100 and at 121.
TEST_F(VehicleLevelStart, SoftRestartKeepsTheLevelAndFadesInAfterTwoSeconds) {
  super_scaler_start_level(12);
  ss_scaler_time = 100;
  ss_respawn_y = 3000;
  super_scaler_start_level(-1);
  EXPECT_EQ(ss_level_index, 12);
  EXPECT_EQ(ss_scaler_time, 100);
  EXPECT_EQ(mobj_find_type(110), -1) << "no fade in the first 120 frames";
  // 800 less than the respawn point: 3000 - 800 = 2200. Coming back after a loss places the camera
  // 800 on the other side of it.
  EXPECT_EQ(s_mcam[0].y, 2200.0f);

  ss_scaler_time = 121;
  super_scaler_start_level(-1);
  const i32 fade = mobj_find_type(110);
  // Must stop the test when nothing is found, because -1 would then index s_mobj.
  ASSERT_GE(fade, 0);
  EXPECT_EQ(s_mobj[fade].state, 1);
  EXPECT_EQ(ss_scaler_time, 121);
}

// Every member the section streams, its pools and tables given values of no level's.
void dirty_the_mode() {
  u32 k = 1;
  auto fill = [&k](void* p, size_t n) {
    // The pattern depends on both the block and the byte: the first block begins 38, 49, 60.
    // Neighbouring members therefore differ, and a value left over is unlikely to pass for a start
    // value.
    for (size_t i = 0; i < n; ++i) ((u8*)p)[i] = (u8)(k * 37 + i * 11 + 1);
    ++k;
  };
#define DIRTY(T, name, ...) fill(&name, sizeof name);
// Voice handles are zeroed instead of patterned. Zero means that no voice plays, so the next start
// doesn't meet handles that no sound call ever gave out.
#define NO_VOICES(T, name, n) memset(name, 0, sizeof name);
  VEHICLE_ROWS_FRONT(DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, NO_VOICES)
  VEHICLE_ROWS_BACK(DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, NO_VOICES)
  VEHICLE_ROWS_OBJECTS(DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, DIRTY, NO_VOICES)
#undef DIRTY
#undef NO_VOICES
  fill(s_mobj_census, sizeof s_mobj_census);
  fill(ss_base_arms, sizeof ss_base_arms);
  fill(s_mobj, sizeof s_mobj);
  fill(s_bullets, sizeof s_bullets);
  fill(s_mcam, sizeof s_mcam);
  fill(ss_fp_commands, sizeof ss_fp_commands);
  fill(s_trovak, sizeof s_trovak);
  fill(s_map_nodes, sizeof s_map_nodes);
  const f32 p[3] = {1, 2, 3};
  // Gives forty waypoints a definition through the real call, so that the start also has paths to
  // replace.
  for (i32 i = 0; i < 40; ++i) waypoint_define(i, 1, i, 1.5f, p, p);
  ss_no_hit = 0;  // a restart's mark, which a start reads before anything else
}

// A full start reads nothing an earlier level left: with every streamed
// member dirtied, each level starts into the section it starts into from the
// program's start values. The map's paths drawn, the node the menus chose for
// the map's cursor and the developer's debug level stay as they were.
TEST_F(VehicleLevelStart, AFullStartLeavesNothingOfAnEarlierLevelButWhatTheModeCarries) {
  const game_state_t game = s_game;
  for (i32 level : {0, 1, 5, 11, 12, 19, 28, 29, 35}) {
    // Put back before each of the two starts, so that both begin with the same random state,
    // players and progress. Otherwise the bytes could differ for reasons other than leftovers.
    s_game = game;
    vehicle_state_init();
    super_scaler_start_level(level);
    const std::vector<u8> fresh = section_bytes(super_scaler_serialize);

    s_game = game;
    dirty_the_mode();
    // The values carried over a start get known contents after the pattern has been written over
    // everything, so that the checks below can tell kept from reset.
    ss_map_revealed = 3;
    ss_map_line_progress = 0.5f;
    ss_level_select_node = 7;
    ss_level_select_motion = 0;
    ss_debug_level = 0;
    super_scaler_start_level(level);
    EXPECT_EQ(ss_map_revealed, 3) << level;
    EXPECT_EQ(ss_map_line_progress, 0.5f) << level;
    EXPECT_EQ(ss_level_select_node, 7) << level;
    // The chosen node is meant to survive, so the 7 has to go before the comparison or it would
    // count as a leftover.
    ss_level_select_node = 0;
    // Compared inside EXPECT_TRUE so that a failure names the level instead of printing two whole
    // sections.
    EXPECT_TRUE(section_bytes(super_scaler_serialize) == fresh) << "level " << level;
  }
  ss_map_revealed = 0;
  ss_map_line_progress = 0;
  s_game = game;
}

TEST_F(VehicleLevelStart, ForestPathCentre) {
  // Both points lie on 900 + 800 cos(y / 900): 1700 at y = 0, and half a wave on, at 900 pi, 100.
  // The second needs a tolerance because 900 pi is rounded to a float.
  EXPECT_EQ(ss_forest_path_center(0), 1700.0f);
  EXPECT_NEAR(ss_forest_path_center((f32)(900 * M_PI)), 100.0f, 1e-3f);
}

TEST_F(VehicleLevelStart, LevelSelectCursorCountsTheStageStartsReached) {
  const u32 n = level_story_count(&s_level_table);
  // The loop below reads the first three records, and a progress of 3 has to stay short of the end
  // of the list.
  ASSERT_GT(n, 3u);
  i32 starts = 0;
  for (u32 p = 0; p < 3; ++p) {
    const level_record_t* record = level_story_record(&s_level_table, p);
    starts += record && record->is_stage_start;
  }
  const i32 kept = s_game.progress_max;
  s_game.progress_max = 3;
  ss_level_select_motion = 9;
  ss_level_select_reset();
  // With one stage start among the first three entries the node would be 3, with two it would be
  // 4. The expected value is counted from the loaded table, so it follows changes to the level
  // list.
  EXPECT_EQ(ss_level_select_node, 2 + starts);
  EXPECT_EQ(ss_level_select_motion, 0);
  s_game.progress_max = 1000;  // past the list: every entry counts once, and the node stays on the map
  ss_level_select_reset();
  EXPECT_LE(ss_level_select_node, 49);
  s_game.progress_max = kept;
}

// ---- the frame's level control ------------------------------------------------------

TEST_F(VehicleLevelStart, TheSelectorRestartsTheLevelAfterTheOneItLowered) {
  // The control adds one to the index before it starts the level. That matters for -1, which would
  // otherwise mean a soft restart: -1 + 1 starts level 0.
  const struct {
    i32 lowered, started;
  } cases[] = {{41, 42}, {-1, 0}};
  for (const auto& c : cases) {
    super_scaler_start_level(12);
    ss_level_index = c.lowered;
    ss_restart_request = 1;
    // An object of type 40 serves as a marker: once it can't be found, the object pool has been
    // cleared.
    mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0);
    ss_level_control();
    EXPECT_EQ(ss_level_index, c.started);
    EXPECT_EQ(ss_restart_request, 0);
    EXPECT_EQ(ss_freeze_timer, 50);
    EXPECT_EQ(mobj_find_type(40), -1);
    EXPECT_LE(ss_respawn_z, 0.0f);
  }
}

TEST_F(VehicleLevelStart, ALossBringsThePlayersBackBehindTheRespawnPoint) {
  super_scaler_start_level(12);
  ss_active_cam_index = 0;
  s_mcam[0].x = 55;
  ss_respawn_x = 400, ss_respawn_y = 9000, ss_respawn_z = -5;
  // Each value starts away from what the comeback should leave, so that none of the checks below
  // passes by default.
  for (i32 i = 0; i < 2; ++i) s_trovak[i].z = 10, s_players[i].health = 3, s_players[i].super = 50;
  s_trovak[1].next_fire = 7;
  ss_player_type = SS_PLAYER_TROVAK;
  mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0);
  // -1 is the mark of a loss that ss_level_control acts on. It clears the mark to 0 once the
  // comeback is done.
  ss_no_hit = -1;
  ss_level_control();
  EXPECT_EQ(ss_no_hit, 0.0f);
  EXPECT_EQ(mobj_find_type(40), -1);
  EXPECT_EQ(ss_player_type, SS_PLAYER_TROVAK) << "kept";
  EXPECT_EQ(s_mcam[0].x, 55.0f) << "the camera is written back";
  EXPECT_EQ(s_mcam[0].y, 9800.0f);
  // The vehicles fan out alternately left and right of the respawn x of 400, giving 400, 300, 500,
  // 200, 600 and 100. All six are placed, including those of players who never joined.
  const f32 dx[] = {0, -100, 100, -200, 200, -300};
  for (i32 k = 0; k < 6; ++k) {
    EXPECT_EQ(s_trovak[k].x, 400 + dx[k]) << k;
    EXPECT_EQ(s_trovak[k].y, 9800.0f);
    EXPECT_EQ(s_trovak[k].z, -5.0f);
    EXPECT_EQ(s_trovak[k].inv, 240);
    EXPECT_EQ(s_trovak[k].next_fire, 0);
  }
  EXPECT_EQ(s_players[1].health, 100.0f);
  EXPECT_EQ(s_players[1].super, 0.0f);

  // Everyone out: the level starts again from its beginning, still keeping
  // the vehicles where they are on a level with the restart guard.
  s_players[0].out = s_players[1].out = 1;
  ss_scaler_time = 500;
  ss_no_hit = -1;
  ss_level_control();
  EXPECT_EQ(ss_no_hit, 0.0f);
  // The clock tells the two cases apart: a soft restart keeps it, while a start from the beginning
  // takes it from 500 back to 0.
  EXPECT_EQ(ss_scaler_time, 0);
  EXPECT_EQ(s_trovak[3].x, 0.0f);
}

TEST_F(VehicleLevelStart, ABossFightLossBringsBackOnlyVehicle0OnceItsCountdownEnds) {
  super_scaler_start_level(12);
  ss_boss_fight = 1;
  ss_respawn_x = 300;
  s_mcam[0].y = 2000;
  s_trovak[0].respawn = 5;
  s_trovak[1].x = 77;
  ss_no_hit = -1;
  ss_level_control();
  // The mark is left standing while vehicle 0 still counts down, so the same call can be repeated
  // every frame until the comeback is due.
  EXPECT_EQ(ss_no_hit, -1.0f) << "waits for the countdown";
  s_trovak[0].respawn = 0;
  s_trovak[0].z = 30;
  ss_level_control();
  EXPECT_EQ(ss_no_hit, 0.0f);
  EXPECT_EQ(s_trovak[0].x, 300.0f);
  // In a boss fight the y is taken from the camera, 2000 + 400, while the x still comes from the
  // respawn point.
  EXPECT_EQ(s_trovak[0].y, 2400.0f);
  EXPECT_EQ(s_trovak[0].z, 0.0f);
  EXPECT_EQ(s_trovak[1].x, 77.0f);
}

TEST_F(VehicleLevelStart, SharedGraceOverwritesEveryVehiclesOwn) {
  super_scaler_start_level(12);
  ss_team_grace = 3;
  s_trovak[0].inv = 500;
  ss_level_control();
  // The grace is lowered first and then copied, so 3 gives every vehicle 2 in the same call, even
  // vehicle 0 with its longer 500.
  EXPECT_EQ(ss_team_grace, 2);
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(s_trovak[i].inv, 2);
  ss_level_control();
  ss_level_control();
  // The three further calls go 1, 0, 0: the last one shows that the count stops at 0.
  ss_level_control();
  EXPECT_EQ(ss_team_grace, 0);
  EXPECT_EQ(s_trovak[0].inv, 0);
}

TEST_F(VehicleLevelStart, ClearingThePoolAtOnceDetachesTheMissilesAimedIntoIt) {
  super_scaler_start_level(12);
  // Targets are slot numbers held as floats. 2999.5 still falls in slot 2999 and is detached,
  // while 3000 is past the pool and stays.
  const f32 targets[] = {0, 2999.5f, -1, 3000, 17};
  for (i32 i = 0; i < 5; ++i) {
    s_bullets[i] = bullet_t{1, BULLET_TYPE_HOMING_MISSILE, 0, 0, 0, 0, 0, 0, 0, targets[i], 0, 0, -1, -1, 0};
  }
  // Aimed at the same slot 17 but of another type, so its target has to survive the clearing.
  s_bullets[5] = bullet_t{1, 3, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, -1, -1, 0};
  ss_last_bullet = 5;
  for (i32 i = 0; i < 20; ++i) mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0);
  mobj_clear_all();
  const f32 expected[] = {-1, -1, -1, 3000, -1, 17};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(s_bullets[i].target, expected[i]) << i;
  // ASSERT ends the test at the first live object, where EXPECT could report thousands of them.
  for (const mobj_t& m : s_mobj) ASSERT_EQ(m.state, 0);
}

}  // namespace
