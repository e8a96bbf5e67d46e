// The scenery lists: stores into the active and the inactive list, the draw
// pass (compaction, parking, drawing, pixel snapping, ageing), the
// activation sweep and its wrap, the loopback window, the refresh, the
// scenery that a load of an earlier state drops, and the test scene of 10,000
// trees streaming past a moving camera in mode 18, replayed.
#include <math.h>

#include <vector>

#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle_draw_fixture.h"
#include "vehicle_scene.h"

namespace {

i32 live_active() {
  i32 n = 0;
  for (const msprite_t& m : s_msprite_active) n += m.state != 0;
  return n;
}
i32 live_inactive() {
  i32 n = 0;
  for (const msprite_t& m : s_msprite_inactive) n += m.state != 0;
  return n;
}

// A free inactive slot becomes known the way the game finds one: the sweep passes it.
void know_free_inactive_slot() {
  msprite_activate_in_range(0, 1);
  ASSERT_GE(ss_msprite_free_inactive, 0);
}

TEST_F(VehicleDraw, AFarPermanentStoreIsParkedAndAdvancesTheSweep) {
  EXPECT_TRUE(world_sprite(square, 0, 0, 10000)) << "no free inactive slot known yet: active";
  EXPECT_EQ(s_msprite_active[0].state, 1);
  know_free_inactive_slot();
  const i32 slot = ss_msprite_free_inactive;
  const i32 cursor = ss_msprite_cursor;
  EXPECT_TRUE(world_sprite(square, 0, 0, 10000));
  EXPECT_EQ(s_msprite_inactive[slot].state, 1);
  EXPECT_EQ(s_msprite_inactive[slot].y, 10000);
  EXPECT_EQ(ss_msprite_cursor, cursor + 100);
  EXPECT_EQ(ss_msprite_free_inactive, slot + 1) << "the store's sweep met the next free slot";
  EXPECT_EQ(live_active(), 1);
  EXPECT_TRUE(world_sprite(square, 0, 0, -20000));
  EXPECT_EQ(live_inactive(), 2);
  EXPECT_TRUE(world_sprite(square, 5, 0, 10000)) << "timed scenery is never parked on its store";
  EXPECT_EQ(live_active(), 2);

  // The range test is against camera 0 even while camera 1 is the active one.
  vehicle_draw_start();
  know_free_inactive_slot();
  s_mcam[1].x = 1, s_mcam[1].y = 10000;
  EXPECT_TRUE(world_sprite(square, 0, 0, 10000));
  EXPECT_EQ(live_inactive(), 1);
}

TEST_F(VehicleDraw, StoresFillTheLowestFreeRecordsUntilTheListIsFull) {
  for (i32 i = 0; i < 5; ++i) EXPECT_TRUE(world_sprite(square, 0, (f32)i, -100));
  s_msprite_active[2].y = -1000;
  s_msprite_inactive[7] = s_msprite_active[2];
  s_msprite_inactive[8] = s_msprite_active[3];
  ss_loopback_init = 0, ss_loopback_forward_range = 500;  // the window -500..0
  msprite_cull_loopback();
  ss_loopback_forward_range = 0;
  ASSERT_EQ(s_msprite_active[2].state, 0) << "outside the loopback window";
  EXPECT_EQ(s_msprite_inactive[7].state, 0);
  EXPECT_EQ(s_msprite_inactive[8].state, 1);
  EXPECT_EQ(live_active(), 4);
  EXPECT_TRUE(world_sprite(square, 0, 9, -100));
  EXPECT_EQ(s_msprite_active[2].x, 9) << "the hole is filled first";
  EXPECT_TRUE(world_sprite(square, 0, 10, -100));
  EXPECT_EQ(s_msprite_active[5].x, 10);

  for (i32 i = 6; i < MSPRITE_CAPACITY; ++i) ASSERT_TRUE(world_sprite(square, 0, 0, -100)) << i;
  EXPECT_FALSE(world_sprite(square, 0, 0, -100)) << "a full active list refuses the store";
  EXPECT_FALSE(world_sprite(square, 1, 0, 50)) << "so does a lifecycle-1 sprite outside the view";
  EXPECT_EQ(live_active(), MSPRITE_CAPACITY);
}

TEST_F(VehicleDraw, TheLoopbackStartRefusesStoresBeyondItButNotImmediateDraws) {
  ss_loopback_init = -1000;
  EXPECT_FALSE(world_sprite(square, 0, 0, -2000));
  EXPECT_FALSE(world_sprite(square, 7, 0, -2000));
  EXPECT_EQ(live_active(), 0);
  EXPECT_FALSE(world_sprite(square, 1, 0, -2000));
  EXPECT_EQ(world_count(), 1u) << "drawn at once";
  EXPECT_TRUE(world_sprite(square, 0, 0, -500));
}

TEST_F(VehicleDraw, ATimedSpriteIsDrawnInFivePassesThenFreedAndAgesWhileFrozen) {
  EXPECT_TRUE(world_sprite(square, 5, 0, -300));
  for (i32 pass = 1; pass <= 5; ++pass) {
    world_clear();
    msprite_draw_all(0);
    EXPECT_EQ(world_count(), 1u) << pass;
    EXPECT_EQ(ss_msprite_listed, 1);
    EXPECT_EQ(ss_msprite_drawn, 1);
  }
  EXPECT_EQ(live_active(), 0);
  world_clear();
  msprite_draw_all(0);
  EXPECT_EQ(world_count(), 0u);

  EXPECT_TRUE(world_sprite(square, 3, 0, -300));
  EXPECT_TRUE(world_sprite(square, 0, 0, -300));
  ss_freeze = 1;
  for (i32 pass = 0; pass < 3; ++pass) msprite_draw_all(0);
  EXPECT_EQ(world_count(), 0u) << "an intermission draws no scenery";
  EXPECT_EQ(ss_msprite_drawn, 0);
  EXPECT_EQ(live_active(), 1) << "but the timed one aged away";
}

TEST_F(VehicleDraw, ThePassDrawsLikeTheImmediateSpriteAndSnapsToWholePixels) {
  const f32 x = (7.5f - 240.0f) / 1.0074074f;  // projected near x 7.5
  ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0, x, -135, 0, 4.5f, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
  ASSERT_EQ(world_count(), 1u);
  const sprite_cmd_t immediate = *queued(world_queue(), 0);
  const f32 sx = immediate.position.x;
  ASSERT_NEAR(sx, 7.5f, 1e-3);
  EXPECT_TRUE(ss_draw_scaled_sprite(ss_sprite_bank, square, 0, 0, x, -135, 0, 4.5f, 8, 16, 16, 0xFFFFFFFFu,
                                    SS_EFFECT_FOG, 0, 0, 0));
  const struct {
    u8 subpixel;
    u32 drawn;
    f32 x, pivot_x;
  } rows[] = {{1, 1, sx, 4.5f}, {0, 1, 7, 4}, {2, 0, 0, 0}};
  for (const auto& row : rows) {
    world_clear();
    ss_scenery_subpixel = row.subpixel;
    msprite_draw_all(0);
    ASSERT_EQ(world_count(), row.drawn) << (i32)row.subpixel;
    if (!row.drawn) continue;
    const sprite_cmd_t* c = queued(world_queue(), 0);
    EXPECT_EQ(c->position.x, row.x) << (i32)row.subpixel;
    EXPECT_EQ(c->pivot_offset.x, row.pivot_x) << (i32)row.subpixel;
    EXPECT_EQ(c->colour, immediate.colour);
    EXPECT_EQ(c->scale.x, immediate.scale.x);
  }
}

TEST_F(VehicleDraw, FarScenerySitsParkedUntilTheCameraComesNear) {
  for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(world_sprite(square, 0, (f32)i, -100));
  EXPECT_TRUE(world_sprite(square, 0, 3, -30000));  // far ahead, no free inactive slot known yet
  msprite_draw_all(0);
  EXPECT_EQ(live_active(), 4) << "the first pass learns a free inactive slot only at its end";
  msprite_draw_all(0);
  EXPECT_EQ(live_active(), 3) << "the next one parks the far record";
  EXPECT_EQ(live_inactive(), 1);
  EXPECT_EQ(ss_msprite_last, 2);

  // The camera drives up to it; the sweep brings it back within the range.
  s_mcam[0].y = -27000;
  auto far_one_active = [] { return s_msprite_active[0].state && s_msprite_active[0].x == 3; };
  for (i32 pass = 0; pass < 80 && !far_one_active(); ++pass) msprite_draw_all(0);
  EXPECT_TRUE(far_one_active());
  EXPECT_EQ(live_inactive(), 3) << "the three near ones were parked behind the camera";
  ASSERT_EQ(live_active(), 1);
  world_clear();
  msprite_draw_all(0);
  EXPECT_EQ(ss_msprite_drawn, 1);
  EXPECT_EQ(ss_msprite_listed, 1);
}

TEST_F(VehicleDraw, ThePassCompactsHolesAndTracksTheLastLiveRecord) {
  for (i32 i = 0; i < 30; ++i) EXPECT_TRUE(world_sprite(square, i < 25 ? 2 : 0, (f32)i, -100));
  msprite_draw_all(0);  // the 25 timed ones drop to a lifecycle of 1
  msprite_draw_all(0);  // and are freed, leaving 25 holes under 5 permanent records
  EXPECT_EQ(live_active(), 5);
  EXPECT_EQ(ss_msprite_first_free, 0);
  msprite_draw_all(0);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(s_msprite_active[i].x, (f32)(25 + i)) << "moved down in order";
  EXPECT_EQ(ss_msprite_last, 4);
  EXPECT_EQ(ss_msprite_first_free, 5);
  EXPECT_EQ(ss_msprite_listed, 5);
}

TEST_F(VehicleDraw, TheSweepWrapsAndNeverExaminesTheLastInactiveRecord) {
  s_msprite_inactive[MSPRITE_SWEEP_END] = s_msprite_inactive[0];
  s_msprite_inactive[MSPRITE_SWEEP_END].state = 1;  // in range, but the sweep never looks at it
  s_msprite_inactive[MSPRITE_SWEEP_END - 1].state = 1;
  s_msprite_inactive[MSPRITE_SWEEP_END - 1].y = 99999;
  ss_msprite_cursor = MSPRITE_SWEEP_END - 1;
  ss_msprite_inactive_running = 7;
  msprite_activate_in_range(0, 1);
  EXPECT_EQ(ss_msprite_cursor, 0) << "99,998 wraps to 0";
  EXPECT_EQ(ss_msprite_inactive_total, 8) << "the last record counted on the way, then published";
  EXPECT_EQ(ss_msprite_inactive_running, 0);
  ss_rewind_refresh_scenery();
  EXPECT_EQ(s_msprite_inactive[MSPRITE_SWEEP_END].state, 1);
  EXPECT_EQ(live_active(), 0);
  EXPECT_NE(ss_msprite_free_inactive, MSPRITE_SWEEP_END);
  ss_msprite_cursor = -4;
  msprite_activate_in_range(0, 5);
  EXPECT_EQ(ss_msprite_cursor, -4) << "a cursor outside the list: nothing";
}

TEST_F(VehicleDraw, TheLoopbackWindowShiftsAndActivatesScenery) {
  for (i32 loop : {0, 3000}) {
    vehicle_draw_start();
    ss_loopback_forward_range = loop;
    EXPECT_TRUE(world_sprite(square, 0, 0, 2000));   // behind the range
    EXPECT_TRUE(world_sprite(square, 0, 1, -3500));  // beyond the loop, in view
    msprite_draw_all(0);
    if (loop == 0) {
      EXPECT_EQ(s_msprite_active[0].y, 2000) << "no shift without a window";
      EXPECT_EQ(s_msprite_active[1].y, -3500);
    } else {
      EXPECT_EQ(s_msprite_active[0].y, -1000) << "behind the range: one loop ahead";
      EXPECT_EQ(s_msprite_active[1].y, -500) << "beyond the loop: one loop back";
    }
    // A parked record beyond the loop is due at once, whatever the range.
    vehicle_draw_start();
    ss_loopback_forward_range = loop;
    s_msprite_inactive[0] = msprite_t{1, 0, ss_sprite_bank, square, 13, 0, 0, -9000, 0, 8, 8, 16, 16, 0, 0,
                                      0xFFFFFFFFu, 0, 0};
    msprite_activate_in_range(0, 1);
    EXPECT_EQ(live_active(), loop ? 1 : 0) << loop;
  }
}

TEST_F(VehicleDraw, TheRefreshSweepsEverythingAroundAPointBehindTheCamera) {
  s_mcam[0].y = 0.1f;
  const f32 ys[] = {2500, 3000, -5000, -5100, -8000};  // within 1000 + 2200 behind; ahead within 4000 + 2200 - 1000
  for (i32 i = 0; i < 5; ++i) {
    s_msprite_inactive[i * 20000] = msprite_t{1, 0, ss_sprite_bank, square, 13, 0, 0, ys[i], 0, 8, 8, 16, 16, 0, 0,
                                              0xFFFFFFFFu, 0, 0};
  }
  ss_msprite_cursor = 12345;
  ss_rewind_refresh_scenery();
  EXPECT_EQ(live_active(), 4);
  EXPECT_EQ(s_msprite_inactive[80000].state, 1) << "-8000 lies beyond the widened range";
  EXPECT_EQ(s_mcam[0].y, 0.1f) << "the camera comes back exactly";
  EXPECT_EQ(ss_activation_range, 500);
  EXPECT_EQ(ss_msprite_cursor, 12346) << "one turn of 99,999 records and one step";
}

TEST_F(VehicleDraw, TheDebugPickMeasuresTheSpriteUnderThePointer) {
  EXPECT_TRUE(world_sprite(square, 0, 0, -135));
  ss_debug_level = 2;
  ss_mouse_x = 240, ss_mouse_y = 135;
  msprite_draw_all(0);
  EXPECT_FLOAT_EQ(ss_edit_w, 16 * 1.0074074f);
  EXPECT_FLOAT_EQ(ss_edit_h, 16 * 1.0074074f);
  EXPECT_GT(world_count(), 1u) << "the sprite and its outline";
  render_list_clear(render_queue_get(3));
}

// A harness game in mode 18 whose level start stored scenery; a state is
// saved, later frames store more, and a load of the state drops what those
// frames stored, so that replaying them stores it once.
TEST_F(VehicleDraw, ALoadDropsTheSceneryOfFramesItHasNotRunYet) {
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  mobj_clear_all();       // the level's boss stores no sprites of its own here
  msprite_lists_reset();  // as the level start does
  EXPECT_TRUE(world_sprite(square, 0, 1, -100));
  know_free_inactive_slot();
  EXPECT_TRUE(world_sprite(square, 0, 2, -30000));  // parked
  const std::vector<u8> level_start = harness_state_bytes();
  harness_ticks(1);
  EXPECT_TRUE(world_sprite(square, 0, 3, -100));  // as the frame the next tick runs stores it
  harness_ticks(1);
  const std::vector<u8> saved = harness_state_bytes();
  for (i32 frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(world_sprite(square, 0, 4, -100));
    know_free_inactive_slot();
    EXPECT_TRUE(world_sprite(square, 0, 5, -30000));
    EXPECT_TRUE(world_sprite(square, 9, 6, -100));
    harness_ticks(1);
  }
  EXPECT_EQ(live_active() + live_inactive(), 12);
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(live_active() + live_inactive(), 3) << "the level's two and the one of the saved state's own frames";
  ASSERT_TRUE(harness_state_load(level_start));
  EXPECT_EQ(live_active() + live_inactive(), 2) << "the level start's own scenery stays";
  EXPECT_EQ(live_inactive(), 1);
}

}  // namespace

// ---- the test scene in mode 18 -------------------------------------------------------

namespace {

// One tick of the test scene: the camera 8 units on, the scenery pass and the
// road, a bolt and the mega ring drawn, then the game's tick.
void scene_tick(u32 t) {
  s_mcam[0].y -= 8;
  vehicle_scene_frame();
  const f32 y = s_mcam[0].y;
  const ss_point3_t from = {-100, y - 600, -200}, to = {120, y - 1500, 0};
  ss_draw_lightning(&from, &to, 40, (i32)(t * 7 + 1), 0.5f, 1, 0xFFFFFFFFu);
  const ss_point2_t start = {60, 220};
  ss_draw_mega_ring(ss_point2_t{400, 80}, &start, (i32)(t % 6), (i32)t);
  harness_ticks(1);
}

TEST(VehicleScene, TheSceneStreamingPastAMovingCameraReplaysAndSavesLoadAndSavesTheSameBytes) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_TRUE(vehicle_scene_start());
  vehicle_scene_store(10000, 2);
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) scene_tick(t);
  };
  const u32 rng_before = s_game.rng_state;
  replay_check(600, run);
  EXPECT_NE(s_game.rng_state, rng_before) << "the ring's pieces draw the game's random numbers";
  EXPECT_GT(ss_msprite_drawn, 1000);

  auto save_load_save = [](const char* when) {
    const std::vector<u8> first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << when;
    EXPECT_EQ(harness_state_bytes(), first) << when;
  };
  ASSERT_TRUE(vehicle_scene_start());
  vehicle_scene_store(10000, 2);
  save_load_save("at 0");
  run(0, 300);
  save_load_save("at 300");
  run(300, 600);
  save_load_save("at 600");
  EXPECT_EQ(s_mcam[0].y, -4800);
  vehicle_state_init();
  scenery_init();
}

}  // namespace
