// The developer's measuring objects in the sandbox: the profiler's window
// of update times and peaks (kept out of the saved state), the bike debug
// window with its markers under the vehicles, and the drawing test.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "draw/draw_lookup.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/level_flow.h"

namespace {

enum : i32 { PROFILER = 100, BIKE_SAFE_CAM = 117, TEST_OBJECT = 182 };

class DeveloperObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    memcpy(kept_, s_frame_time_history, sizeof kept_);
    sandbox_developer_screen(true);
  }
  void TearDown() override {
    sandbox_developer_screen(false);
    memcpy(s_frame_time_history, kept_, sizeof kept_);
  }
  // One tick whose objects see every one of the last 120 update times at `ms`.
  static void tick_at(f32 ms) {
    for (f32& t : s_frame_time_history) t = ms;
    sandbox_run(1);
  }
  static std::string format(const char* f, f64 a, f64 b) {
    char out[128];
    snprintf(out, sizeof out, f, a, b);
    return out;
  }
  f32 kept_[GAME_FRAME_TIME_SAMPLES];
};

// The window shows the mean and each band's share of the frames since the
// set-up, as they stood before this frame counted, and the peaks above the
// threshold: one at the set-up (listed from the next frame), none while its
// cool-down runs.
TEST_F(DeveloperObjects, TheProfilerListsTheMeanTheBandsAndItsPeaks) {
  sandbox_add({.type = PROFILER, .health = 3});
  const f32 camera_y = s_mcam[0].y;
  struct row_t {
    f32 ms;
    std::vector<std::string> lines;  // after the title's
  } rows[] = {
      {5, {"Update(MS):5", "0-1:0%", "2-3:0%", "4-5:0%", "6-7:0%", ">8:0%"}},  // the set-up frame
      {5, {"Update(MS):5", "0-1:0%", "2-3:0%", "4-5:100%", "6-7:0%", ">8:0%"}},
      {5, {"Update(MS):5", "0-1:0%", "2-3:0%", "4-5:100%", "6-7:0%", ">8:0%"}},
      {1.5f, {"Update(MS):1", "0-1:0%", "2-3:0%", "4-5:100%", "6-7:0%", ">8:0%"}},
      {9, {"Update(MS):9", "0-1:25%", "2-3:0%", "4-5:75%", "6-7:0%", ">8:0%"}},
      {3, {"Update(MS):3", "0-1:20%", "2-3:0%", "4-5:60%", "6-7:0%", ">8:20%"}},
      {7, {"Update(MS):7", "0-1:16%", "2-3:16%", "4-5:50%", "6-7:0%", ">8:16%"}},
  };
  for (row_t& row : rows) {
    SCOPED_TRACE(row.lines[0]);
    tick_at(row.ms);
    row.lines.insert(row.lines.begin(), "SS_ProfilerTool");
    // The set-up frame's peak is taken after its window.
    if (&row != &rows[0]) row.lines.push_back(format("0.Peak:%.0fY:%f", 5, camera_y));
    EXPECT_EQ(sandbox_window_lines("SS_Profiler Tool"), row.lines);
  }
  EXPECT_EQ(ss_profiler_peaks[0].peak, 5);
  EXPECT_EQ(ss_profiler_peaks[1].peak, 0) << "9 came within the cool-down";
}

// What it counts follows measured times: the saved state comes out the same
// whatever the update times were.
TEST_F(DeveloperObjects, TheProfilersCountsStayOutOfTheSavedState) {
  const i32 slot = sandbox_add({.type = PROFILER, .health = 3, .x = 12, .y = -700});
  tick_at(1);
  const std::vector<u8> start = harness_state_bytes();
  std::vector<std::vector<u8>> ends;
  for (const f32 ms : {0.5f, 9.0f}) {
    ASSERT_TRUE(harness_state_load(start));
    for (i32 k = 0; k < 10; ++k) tick_at(ms);
    ends.push_back(harness_state_bytes());
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(s_mobj[slot].x, 12);
  EXPECT_EQ(s_mobj[slot].y, -700);
}

// The bike debug window lists the camera and leader positions and each
// active vehicle's; a faint "blank" 50 units wide marks each vehicle's point.
TEST_F(DeveloperObjects, TheBikeDebugWindowListsTheVehiclesAndMarksEachOne) {
  sandbox_scene_t scene;
  scene.vehicles = 3;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 slot = sandbox_add({.type = BIKE_SAFE_CAM});
  const sprite_t* blank = sprite_find_by_name("blank");
  ASSERT_NE(blank, nullptr);
  for (i32 k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    s_trovak[1].fmisc1 = 40.0f * (f32)k;
    // What the objects see: the vehicles and the camera before the frame moves them.
    const trovak_t before[3] = {s_trovak[0], s_trovak[1], s_trovak[2]};
    std::vector<std::string> lines = {"BikeDebug", format("McamY:%fLdrY:%f", s_mcam[0].y, trovak_leader_pos().y)};
    for (i32 v = 0; v < 3; ++v) {
      const trovak_t& t = before[v];
      std::string line = std::to_string(v);
      line += format(":y%fvy%f", t.y, t.vy);
      line += format("ride-in%f", t.fmisc1, 0);
      lines.push_back(line);
    }
    sandbox_run(1);
    EXPECT_EQ(sandbox_window_lines("BikeDebug"), lines);
    for (const trovak_t& t : before) {
      const mcam_projection_t at = sandbox_project(t.x, t.y, t.z);
      const std::vector<sandbox_draw_t> marks = sandbox_sprite_draws("blank", sandbox_tick() - 1, at.sx, at.sy, 0.01f);
      ASSERT_EQ(marks.size(), 1u) << "at x " << t.x;
      EXPECT_EQ(marks[0].colour & 0xFFFFFFu, 0xFFFFFFu);
      EXPECT_NEAR(marks[0].scale_x * (f32)blank->source_width, 50 * at.scale, 0.01f);
    }
  }
  EXPECT_TRUE(s_mobj[slot].type == BIKE_SAFE_CAM && s_mobj[slot].state > 0) << "it never ends";
}

// The drawing test: on its first frame it keeps the index of "blank"; every
// frame it draws the brawlers' balloon 320 units square at its point and a
// white square of 8 times the scale a little beside it, one depth step nearer.
TEST_F(DeveloperObjects, TheDrawingTestDrawsTheBalloonAndAWhiteSquareBesideIt) {
  const i32 slot = sandbox_add({.type = TEST_OBJECT, .x = 50, .y = s_mcam[0].y - 900, .z = -100});
  const sprite_t* balloon = sprite_lookup(4, (i32)sprite_bank_find(4, "grells/clown/balloon_05"));
  ASSERT_NE(balloon, nullptr);
  for (i32 k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    sandbox_run(1);
    const u32 tick = sandbox_tick() - 1;
    const mobj_t& m = s_mobj[slot];
    EXPECT_EQ(m.state, 2);
    EXPECT_EQ(m.misc5, (i32)sprite_bank_find(ss_sprite_bank, "blank"));
    const mcam_projection_t at = sandbox_project(m.x, m.y, m.z);
    const std::vector<sandbox_draw_t> balloons =
        sandbox_sprite_draws("grells/clown/balloon_05", tick, at.sx, at.sy, 0.01f, 4);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_NEAR(balloons[0].scale_x * (f32)balloon->source_width, 320 * at.scale, 0.01f);
    EXPECT_EQ(balloons[0].colour & 0xFFFFFFu, 0xFFFFFFu);
    const mcam_projection_t side = sandbox_project(m.x + 32 * cosf(0.1f), m.y, m.z + 32 * sinf(0.1f));
    i32 squares = 0;
    for (const sandbox_draw_t& d : sandbox_shape_draws(SANDBOX_DRAW_RECT, tick, 0xFFFFFFFFu)) {
      if (fabsf(d.x - side.sx) > 1 || fabsf(d.y - side.sy) > 1) continue;
      squares += 1;
      EXPECT_NEAR(d.x2, 8 * side.scale, 1.0f);
      EXPECT_NEAR(d.y2, 8 * side.scale, 1.0f);
      EXPECT_LT(d.depth, balloons[0].depth) << "in front of the balloon";
    }
    EXPECT_EQ(squares, 1);
  }
}

}  // namespace
