// The pilot change and the rings on OpenGL: the interlude 290, 180 and 20
// frames before its end (the outgoing portrait sliding in over the dimmed
// screen, then standing at the left, then the incoming portrait with its
// line), the dilation banner with its shadow, and a bonus ring in its hero
// colour at its point.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "vehicle_scene_pictures.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = k_vehicle_backdrop;

bool is_red(u32 c) { return red(c) > 180 && green(c) < 80 && blue(c) < 80; }
bool is_blue(u32 c) { return blue(c) > 150 && red(c) < 60 && green(c) < 120; }
bool is_white(u32 c) { return red(c) > 220 && green(c) > 220 && blue(c) > 220; }
bool is_dimmed(u32 c) { return red(c) < 16 && green(c) < 16 && blue(c) < 16; }

class PilotChangeGl : public VehicleScenePictures {
 protected:
  // `before` walks of the object loop whose drawing is thrown away, then one drawn over the backdrop.
  static harness_picture_t draw(i32 before, const char* name) {
    for (i32 i = 0; i < before; ++i) mobj_update_all(0);
    render_list_clear(render_queue_get(4));  // the HUD queue the interlude draws into
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
    mobj_update_all(0);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
};

TEST_F(PilotChangeGl, TheInterludeAt290_180And20FramesBeforeItsEnd) {
  const struct {
    i32 left;  // frames left at the drawn frame
    const char* name;
  } rows[] = {{290, "pilot_change_290"}, {180, "pilot_change_180"}, {20, "pilot_change_20"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.left);
    SetUp();
    const i32 slot = mobj_spawn(252, 0, 0, 1, 0, 0, 1, 0, 0);  // red hands over to blue
    ASSERT_GE(slot, 0);
    const harness_picture_t p = draw(301 - row.left, row.name);
    ASSERT_EQ(s_mobj[slot].misc8, row.left - 1);
    EXPECT_GT(harness_picture_count(p, 0, 20, 150, 100, is_dimmed), 150 * 80 / 2) << "the screen dimmed";
    const i32 red_right = harness_picture_count(p, 320, 130, 410, 268, is_red);
    const i32 red_left = harness_picture_count(p, 55, 130, 145, 268, is_red);
    const i32 blue_right = harness_picture_count(p, 355, 130, 445, 268, is_blue);
    if (row.left == 290) {
      EXPECT_GT(red_right, 2000) << "the outgoing portrait sliding in from the right";
      EXPECT_EQ(red_left, 0);
    } else if (row.left == 180) {
      EXPECT_GT(red_left, 2000) << "the outgoing portrait in place at the left";
      EXPECT_EQ(red_right, 0);
      EXPECT_EQ(blue_right, 0) << "the incoming one not yet";
    } else {
      EXPECT_GT(blue_right, 2000) << "the incoming portrait in place";
      EXPECT_EQ(red_left, 0) << "the outgoing one pushed out";
      EXPECT_GT(harness_picture_count(p, 40, 110, 170, 160, is_white), 40) << "the incoming line";
    }
    TearDown();
  }
}

TEST_F(PilotChangeGl, TheDilationBannerShowsItsTextWithAShadow) {
  const i32 slot = mobj_spawn(62, 0, 0.5f, -20000, 0, 0.05f, -4000, 0, 0);
  ASSERT_GE(slot, 0);
  s_mobj[slot].misc7 = 200;
  const harness_picture_t p = draw(0, "dilation_banner");
  EXPECT_GT(harness_picture_count(p, 60, 240, 420, 270, is_white), 100) << "the text along the bottom";
  EXPECT_GT(harness_picture_count(p, 60, 240, 420, 270, [](u32 c) { return rgb(c) == 0; }), 40) << "its shadow";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 200, is_white), 0);
}

TEST_F(PilotChangeGl, ABonusRingDrawsInItsHeroColourAroundItsPoint) {
  const i32 slot = mobj_spawn(58, 0, 0, -900, -150, 0, 0, 0, 0);  // red
  ASSERT_GE(slot, 0);
  const harness_picture_t p = draw(0, "bonus_ring");
  const mcam_projection_t at = mcam_project(0, 0, -900, -150, 0);
  const i32 x = (i32)at.sx, y = (i32)at.sy, half = (i32)(180 * at.scale);
  ASSERT_GT(half, 10);
  EXPECT_GT(harness_picture_count(p, x - half, y - half, x + half, y + half, is_red), 4 * half) << "the ring";
  EXPECT_EQ(harness_picture_count(p, x - half / 3, y - half / 3, x + half / 3, y + half / 3, is_red), 0)
      << "open in the middle";
}

}  // namespace
