// The level-flow, placement and test controllers in the sandbox: the
// cutscene window and the moon scenes' table, the start lines, the kill
// line, the truck cap, the latch between level-leaving objects, the
// game-over fade, and the pure steps of the profiler and the text copy.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "cutscene/cutscene.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/level_flow.h"

namespace {

// Type numbers as the objects carry them in s_mobj: sandbox_add takes them and live() compares
// them. The sound test writes its own number, 109, out in place.
enum : i32 {
  FADE_IN = 110,
  KILL_LINE = 112,
  BIKE_SPAWN = 113,
  TROVAK_SPAWN = 114,
  LATCH = 119,
  LOAD_NEXT_LEVEL = 120,
  SHOT_COMBO = 121,
  EARTHSHAKE = 122,
  REMOVE_Y_STOP = 123,
  SS_CUTSCENE = 140,
  SS_CUTSCENE_MOON = 141,
  SET_MAX_TRUCKS = 155,
  GAME_OVER = 156,
  TALLY = 174,
  REMOVE_SPRITES = 329,
};

// Every test begins in a freshly entered sandbox with the recording harness, whose record of
// cutscenes, spawns, level starts and random draws most checks read. A failed ASSERT in SetUp
// keeps the test's body from running. Tests with several rows enter the sandbox again for each
// row, so that one row's objects and records don't count in the next.
class LevelFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // Checks the type as well as the state: a slot whose object has gone can be taken by one of
  // another type, which must not pass for the first.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
};

// Vehicles drive towards smaller y, so the distance grows as they pass the object. Below 400 it
// waits, from 400 to 410 inclusive it starts the cutscene and goes, and above 410 it goes without
// starting one.
TEST_F(LevelFlow, TheCutsceneStartsOnlyWhileTheFrontVehicleIsFourHundredToFourHundredTenBeyondIt) {
  struct row_t {
    f32 beyond;  // the object's y minus the front vehicle's
    bool waits, starts;
  } rows[] = {{399, true, false}, {400, false, true}, {405, false, true}, {410, false, true}, {411, false, false}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.beyond);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 slot = sandbox_add({.type = SS_CUTSCENE, .y = trovak_front_pos().y + r.beyond});
    sandbox_run(1);
    EXPECT_EQ(live(slot, SS_CUTSCENE), r.waits);
    EXPECT_EQ(sandbox_record().cutscenes, r.starts ? std::vector<std::string>{"cs_ep4_dromble_0"}
                                                   : std::vector<std::string>{});
  }
  // Crossing the whole window within one frame skips the cutscene as well.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  // Starts 10 short of the window. Moving every vehicle on by 30 makes the distance about 420,
  // past 410 without a frame in between, so the object goes and records no cutscene.
  const i32 slot = sandbox_add({.type = SS_CUTSCENE, .y = trovak_front_pos().y + 390});
  sandbox_run(1);
  ASSERT_TRUE(live(slot, SS_CUTSCENE));
  for (trovak_t& t : s_trovak) t.y -= 30;
  sandbox_run(1);
  EXPECT_FALSE(live(slot, SS_CUTSCENE));
  EXPECT_TRUE(sandbox_record().cutscenes.empty());
}

// The object is gone after one frame in every row, with or without a cutscene. Level 12 stands for
// a level without an entry, and levels 36 and 42 share one.
TEST_F(LevelFlow, TheMoonSceneObjectStartsTheCutsceneOfItsLevelOnItsFirstFrame) {
  const struct {
    i32 level;
    const char* cutscene;
  } rows[] = {{6, "cs_ep1_quessas_0"}, {7, "cs_ep2_quessas_0"},  {8, "cs_ep3_quessas_0"},
              {9, "cs_ep3_quessas_1"}, {10, "cs_ep5_quessas_1"}, {36, "cs_ep1_setup_0"},
              {37, "cs_ep2_bikes_0"},  {42, "cs_ep1_setup_0"},   {12, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_game.vehicle_level = r.level;
    const i32 slot = sandbox_add({.type = SS_CUTSCENE_MOON});
    sandbox_run(1);
    EXPECT_FALSE(live(slot, SS_CUTSCENE_MOON));
    EXPECT_EQ(sandbox_record().cutscenes,
              r.cutscene ? std::vector<std::string>{r.cutscene} : std::vector<std::string>{});
  }
}

// The line's health is its delay in frames: with 3 it is still there after two frames and places
// the vehicles on the third. Both kinds share the placing; the resets of weapon, ammo, lock and
// invulnerability are checked for the bike line alone.
TEST_F(LevelFlow, TheStartLinesPlaceTheActiveVehiclesStaggeredAfterTheirDelay) {
  struct row_t {
    i32 type;
    f32 spacing;
  } rows[] = {{BIKE_SPAWN, 100}, {TROVAK_SPAWN, 160}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.type);
    sandbox_scene_t scene;
    scene.vehicles = 6;
    ASSERT_TRUE(sandbox_enter(scene));
    s_players[2].joined = 0;  // five active vehicles: slots 0, 1, 3, 4, 5
    s_trovak[2].active = 0;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      // Values a placement would not leave behind, so that a reset field can be told from one
      // never touched. Slot 2 gets them too, and its pit must still be 1 at the end.
      s_trovak[k].inv = 77, s_trovak[k].weapon = 2, s_trovak[k].pit = 1;
      ss_trovak_ammo[k] = 4, ss_lock_target[k] = 9;
    }
    ss_no_hit = 1;
    const i32 slot = sandbox_add({.type = r.type, .health = 3, .x = 40});
    sandbox_run(1);
    // Read between the first and second frames, because the line takes the camera's y as it stood
    // when its second frame began.
    const f32 camera_y = s_mcam[0].y;
    sandbox_run(1);
    ASSERT_TRUE(live(slot, r.type)) << "the delay of 3";
    EXPECT_EQ(s_mobj[slot].y, camera_y) << "the camera's y on its second frame";
    // The line's own draws: its behaviour run alone on the placing frame's
    // state, which is then put back for the frame itself (the frame's other
    // draws depend on where the line puts the vehicles).
    const std::vector<u8> before_line = harness_state_bytes();
    // Taken right before the direct call, so that the steps between this state and the one after
    // it are the line's own draws and no other object's.
    const u32 rng = s_game.rng_state;
    mobj_behaviour_of(r.type)(slot, 0, 0, 1.0f);
    const u32 draws = sandbox_random_steps(rng, s_game.rng_state);
    // Undoes the direct call, random state included. Without it the line would already have placed
    // the vehicles before the frame under test.
    ASSERT_TRUE(harness_state_load(before_line));
    sandbox_run(1);
    ASSERT_FALSE(live(slot, r.type));
    const i32 active[] = {0, 1, 3, 4, 5};
    // The first vehicle stands on the line's x and the next ones alternate left and right, moving
    // outwards. With x 40 and a spacing of 100 that gives 40, -60, 140, -160 and 240.
    const f32 offsets[] = {0, -1, 1, -2, 2};
    // Counts places among the active vehicles, not slots: slot 3 is third in the list and takes
    // offset 1, so the inactive slot 2 leaves no gap in the row.
    for (i32 n = 0; n < 5; ++n) {
      const trovak_t& t = s_trovak[active[n]];
      EXPECT_EQ(t.x, 40 + offsets[n] * r.spacing) << "vehicle " << active[n];
      EXPECT_EQ(t.pit, 0);
      if (r.type == BIKE_SPAWN) {
        EXPECT_EQ(t.fmisc2, 20.0f);
        EXPECT_EQ(t.inv, 0);
        EXPECT_EQ(t.weapon, 0);
        EXPECT_EQ(ss_trovak_ammo[active[n]], 0);
        EXPECT_EQ(ss_lock_target[active[n]], -1);
      }
    }
    EXPECT_EQ(s_trovak[2].pit, 1) << "an inactive vehicle is left alone";
    if (r.type == BIKE_SPAWN) {
      EXPECT_EQ(s_trovak[0].fmisc1, 200) << "the first ride-in distance";
      EXPECT_GE(s_trovak[1].fmisc1, 500);
      EXPECT_LE(s_trovak[1].fmisc1, 600);
      EXPECT_EQ(ss_no_hit, 0);
      EXPECT_EQ(draws, 5u) << "one draw per vehicle placed";
    }
    EXPECT_EQ(ss_respawn_x, 40);
    EXPECT_LE(ss_respawn_z, 0);
  }
}

TEST_F(LevelFlow, AKillLineKillsOnlyItsPlayerOnceThatOneCrossesIt) {
  sandbox_scene_t scene;
  scene.vehicles = 6;
  ASSERT_TRUE(sandbox_enter(scene));
  const f32 line = trovak_leader_pos().y - 200;
  // For a kill line health names the player's slot, here 3, not a delay.
  const i32 slot = sandbox_add({.type = KILL_LINE, .health = 3, .y = line});
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) s_players[k].health = 40;
  sandbox_run(1);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    EXPECT_EQ(s_players[k].health, 100.0f) << "its first frame heals every active player";
    EXPECT_EQ(s_players[k].lives, 2);
  }
  // Everyone but player 3 is put 10 past the line. Three frames without harm show that neither the
  // leader nor any other vehicle sets it off.
  for (const i32 k : {0, 1, 2, 4, 5}) s_trovak[k].y = line - 10;
  sandbox_run(3);
  ASSERT_TRUE(live(slot, KILL_LINE));
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) EXPECT_EQ(s_players[k].health, 100.0f);
  s_trovak[3].y = line - 1;
  sandbox_run(1);
  EXPECT_EQ(s_players[3].health, 0.0f);
  EXPECT_FALSE(live(slot, KILL_LINE));
}

// Health carries the new cap. A y left at 0 means no point to wait for, so the cap of 4 holds
// after one frame; the second object lies 100 ahead and keeps waiting until the move of 150 takes
// the leader past it.
TEST_F(LevelFlow, TheTruckCapIsSetAtOnceWithoutAPointOrOnceTheLeaderHasPassedIt) {
  const i32 now = sandbox_add({.type = SET_MAX_TRUCKS, .health = 4});
  sandbox_run(1);
  EXPECT_FALSE(live(now, SET_MAX_TRUCKS));
  EXPECT_EQ(ss_max_trucks, 4);
  const i32 ahead = sandbox_add({.type = SET_MAX_TRUCKS, .health = 2, .y = trovak_leader_pos().y - 100});
  sandbox_run(3);
  EXPECT_TRUE(live(ahead, SET_MAX_TRUCKS));
  EXPECT_EQ(ss_max_trucks, 4);
  for (trovak_t& t : s_trovak) t.y -= 150;
  sandbox_run(1);
  EXPECT_FALSE(live(ahead, SET_MAX_TRUCKS));
  EXPECT_EQ(ss_max_trucks, 2);
}

TEST_F(LevelFlow, AStateFromBeforeTheCapLoadsTheOldCapBackAndADamagedCapIsRefusedWhole) {
  ASSERT_EQ(ss_max_trucks, 100) << "the level start's";
  const std::vector<u8> before = harness_state_bytes();
  sandbox_add({.type = SET_MAX_TRUCKS, .health = 3});
  sandbox_run(1);
  ASSERT_EQ(ss_max_trucks, 3);
  ASSERT_TRUE(harness_state_load(before));
  EXPECT_EQ(ss_max_trucks, 100);

  // A pattern to look for: it is put into the cap for one save, and where it turns up in the bytes
  // is where the cap is stored. The test so needs no knowledge of the stream's layout.
  const u32 mark = 0x6B1D0E55u;
  for (const u32 bad_cap : {3001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad_cap);
    const i32 kept = ss_max_trucks;
    memcpy(&ss_max_trucks, &mark, 4);
    std::vector<u8> bad = harness_state_bytes();
    // Put back before anything else runs, since the mark is meant for the saved bytes only.
    ss_max_trucks = kept;
    size_t at = 0;
    while (at + 4 <= bad.size() && memcmp(bad.data() + at, &mark, 4) != 0) ++at;
    // Fails if the mark was not found: the search then stops with at + 4 one past the size.
    ASSERT_LE(at + 4, bad.size());
    // Only these four bytes differ from a good stream, so a refusal can come from the cap alone:
    // 3001 is too large, and 0xFFFFFFFF reads as -1 in a signed 32-bit value.
    memcpy(bad.data() + at, &bad_cap, 4);
    const std::vector<u8> now = harness_state_bytes();
    EXPECT_FALSE(harness_state_load(bad));
    // The load must check before it writes; a stream refused halfway would leave part of its state
    // behind.
    EXPECT_EQ(harness_state_bytes(), now);
  }
}

TEST_F(LevelFlow, TwoLevelLeavingObjectsInConsecutiveFramesLoadOnceAndTheLatchThenExpires) {
  // A cutscene holds the first one: it waits and loads on the first frame after.
  cutscene_start("cs_ep4_dromble_0", nullptr);
  const i32 first = sandbox_add({.type = LOAD_NEXT_LEVEL});
  sandbox_run(1);
  ASSERT_TRUE(live(first, LOAD_NEXT_LEVEL));
  // The tick on which the cutscene ends runs the objects unfrozen: that one loads.
  for (i32 k = 0; k < 40 && s_game.cutscene_freeze; ++k) {
    // Checked before each tick, so a load during the freeze is caught. The limit of 40 keeps a
    // cutscene that never ends from hanging the test, and the check after the loop tells the two
    // endings apart.
    ASSERT_EQ(sandbox_record().levels_started, 0);
    sandbox_run(1);
  }
  ASSERT_EQ(s_game.cutscene_freeze, 0);
  EXPECT_EQ(sandbox_record().levels_started, 1);
  EXPECT_FALSE(live(first, LOAD_NEXT_LEVEL));
  // The tally asks the latch (within the results' guard it goes on without results).
  sandbox_add({.type = TALLY});
  sandbox_run(1);
  EXPECT_EQ(sandbox_record().levels_started, 1);
  // One latch for two level-leaving objects: the first placed it, and the tally found it and
  // neither loaded nor placed another.
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, LATCH), 1);
}

TEST_F(LevelFlow, TheLatchCountsElevenFreeFramesAndTheComboTrackerOne) {
  const i32 latch = sandbox_add({.type = LATCH});
  const i32 combo = sandbox_add({.type = SHOT_COMBO});
  s_mobj[combo].misc1 = s_mobj[combo].misc8 = 5;
  sandbox_run(1);
  EXPECT_FALSE(live(combo, SHOT_COMBO)) << "its count starts at 0";
  sandbox_run(9);
  EXPECT_TRUE(live(latch, LATCH));
  sandbox_run(1);
  EXPECT_FALSE(live(latch, LATCH)) << "gone on its eleventh frame";
}

TEST_F(LevelFlow, ShakeStopLineFadeAndScenerySweepRunTheirCourse) {
  ss_y_stop = -900;
  const i32 lift = sandbox_add({.type = REMOVE_Y_STOP, .health = 5});
  const i32 fade = sandbox_add({.type = FADE_IN});
  const f32 near = s_mcam[0].y - 180;
  // Health is how long the shake lasts, vx its strength and r its reach; the point lies 180 ahead
  // of the camera.
  const i32 shake = sandbox_add({.type = EARTHSHAKE, .health = 30, .y = near, .vx = 8, .r = 500});
  // A permanent tree inside the stretch, one outside, one that lives for some frames inside.
  ASSERT_TRUE(ss_draw_scaled_sprite(5, 0, 0, 0, 0, -613, 0, 4, 8, 8, 8, 0xFFFFFFFF, 13, 0, 0, 0));
  ASSERT_TRUE(ss_draw_scaled_sprite(5, 0, 0, 0, 0, -2513, 0, 4, 8, 8, 8, 0xFFFFFFFF, 13, 0, 0, 0));
  // The stretch begins at -500 and runs towards smaller y, so the tree at -613 lies in it and the
  // one at -2513 beyond its end.
  const i32 sweep = sandbox_add({.type = REMOVE_SPRITES, .y = -500, .vy = -1000});
  sandbox_run(1);
  // Measured again after the frame, because the camera may have moved since the point was set. The
  // strength falls with the square of the distance: at 0 it would be 8 * 0.8 = 6.4, at 250 it
  // would be 0.75 * 8 * 0.8 = 4.8. From 500 on the formula no longer applies, hence the check
  // below.
  const f32 d = fabsf((s_mcam[0].y - 180) - near);
  ASSERT_LT(d, 500);
  // The camera placement after the objects lets the shake die down by 0.8 a frame.
  EXPECT_FLOAT_EQ(ss_shake, (1 - (d / 500) * (d / 500)) * 8 * 0.8f) << "full strength at the point";
  sandbox_run(5);
  EXPECT_FALSE(live(lift, REMOVE_Y_STOP));
  EXPECT_EQ(ss_y_stop, 0);
  // 1 + 5 + 58 makes the 64 frames of the fade. The 200 after them bring the count to 264, inside
  // the sweep's 800, and the last 600 take it to 864, past them.
  sandbox_run(58);
  EXPECT_FALSE(live(fade, FADE_IN)) << "64 frames of fading";
  sandbox_run(200);
  EXPECT_FALSE(live(shake, EARTHSHAKE));
  i32 inside = 0, outside = 0;
  // A sprite may sit in either list, so both are searched. Only permanent ones, with lifecycle 0,
  // are counted, each known by its exact y.
  for (const msprite_t* list : {s_msprite_active, s_msprite_inactive}) {
    for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
      const msprite_t& s = list[i];
      if (s.state <= 0 || s.lifecycle != 0) continue;
      inside += s.y == -613;
      outside += s.y == -2513;
    }
  }
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 1);
  EXPECT_TRUE(live(sweep, REMOVE_SPRITES)) << "four sweeps of 200 frames";
  sandbox_run(600);
  EXPECT_FALSE(live(sweep, REMOVE_SPRITES));
}

TEST_F(LevelFlow, TheSoundTestHoldsTheVehiclesAndFiresItsHeldCountOfSoundsEveryNthFrame) {
  // Its sliders start from the record once per program, held to their ranges (100 sounds at most).
  const i32 slot = sandbox_add({.type = 109, .y = -2000, .vx = 1000, .vy = 5});
  std::vector<u32> draws;
  for (i32 k = 0; k < 10; ++k) {
    const u32 before = sandbox_record().random_draws;
    sandbox_run(1);
    draws.push_back(sandbox_record().random_draws - before);
  }
  EXPECT_EQ(ss_y_stop, -1900);
  // A draw per sound on its 5th and 10th frames, over what a frame draws
  // anyway (which varies by a few from frame to frame).
  u32 plain = draws[0];
  // The quietest frame without sounds is the base. Sound frames must exceed it by at least 100 and
  // the others stay within 10 of it, a gap wide enough for the usual variation.
  for (i32 k = 0; k < 10; ++k) {
    if (k != 4 && k != 9) plain = std::min(plain, draws[k]);
  }
  for (i32 k = 0; k < 10; ++k) {
    if (k == 4 || k == 9) {
      EXPECT_GE(draws[k], plain + 100) << "frame " << k + 1;
    } else {
      EXPECT_LT(draws[k], plain + 10) << "frame " << k + 1;
    }
  }
  EXPECT_NE(ss_explosion_voice, 0u);
  EXPECT_TRUE(live(slot, 109)) << "it ends only when its interval is set to 0";
}

TEST_F(LevelFlow, GameOverFadesInFromItsFirstFrameToFullBlackAfter255) {
  const i32 slot = sandbox_add({.type = GAME_OVER});
  sandbox_run(1);
  EXPECT_EQ(s_mobj[slot].misc5, 1);
  EXPECT_FLOAT_EQ(s_mobj[slot].fmisc2, 2.0f * 0.993f);
  // One frame and 254 more make 255, where the count stops: ten further frames leave it there.
  sandbox_run(254);
  EXPECT_EQ(s_mobj[slot].misc5, 255);
  sandbox_run(10);
  EXPECT_EQ(s_mobj[slot].misc5, 255);
  EXPECT_TRUE(live(slot, GAME_OVER)) << "it never ends by itself";
}

TEST_F(LevelFlow, TheProfilersPeaksKeepTheirOrderAndTheMeanTruncatesEachSum) {
  memset(ss_profiler_peaks, 0, sizeof ss_profiler_peaks);
  for (const i32 peak : {5, 9, 7, 3, 9}) ss_profiler_record_peak(peak, (f32)peak * 10);
  const i32 expected[] = {9, 9, 7, 5, 3, 0};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(ss_profiler_peaks[i].peak, expected[i]) << i;
  EXPECT_EQ(ss_profiler_peaks[1].camera_y, 90) << "an equal peak goes below the older one";
  // Each new peak, 20 to 39, beats all before it and pushes the rest down, so the first ten places
  // end as 39 to 30 and the earlier nines are gone from them.
  for (i32 i = 0; i < 20; ++i) ss_profiler_record_peak(20 + i, 0);
  EXPECT_EQ(ss_profiler_peaks[0].peak, 39);
  EXPECT_EQ(ss_profiler_peaks[9].peak, 30);

  f32 kept[GAME_FRAME_TIME_SAMPLES];
  // The frame times are shared by the whole program, so they are kept here and put back at the end
  // of the test.
  memcpy(kept, s_frame_time_history, sizeof kept);
  for (f32& ms : s_frame_time_history) ms = 0.75f;  // every partial sum truncated: 0 + 0.75 -> 0
  EXPECT_EQ(ss_profiler_mean_ms(), 0);
  for (f32& ms : s_frame_time_history) ms = 2.5f;   // 2, 4, 7, 9, ... 2.5 x 120 truncated stepwise
  EXPECT_EQ(ss_profiler_mean_ms(), 299 / 120);
  memcpy(s_frame_time_history, kept, sizeof kept);
}

TEST_F(LevelFlow, TheGameOverTextIsCutAtACharacterBoundary) {
  char out[8];
  // Eight bytes hold seven characters and the terminator, so "Game Over" loses its last two.
  ss_copy_utf8(out, sizeof out, "Game Over");
  EXPECT_STREQ(out, "Game Ov");
  // 2 + 3 + 3 = 8 bytes against room for 7. A plain cut would leave two bytes of the last
  // character, so it is dropped whole and 5 bytes remain.
  ss_copy_utf8(out, sizeof out, "ab\xE3\x81\x8B\xE3\x81\x8B");  // two three-byte characters
  EXPECT_STREQ(out, "ab\xE3\x81\x8B");
  // A missing text still writes the terminator, so the earlier contents don't show through.
  ss_copy_utf8(out, sizeof out, nullptr);
  EXPECT_STREQ(out, "");
}

}  // namespace
