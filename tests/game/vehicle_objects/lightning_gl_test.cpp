// A storm's bolt on OpenGL: the storm strikes on a frame numbered a multiple
// of its interval, and its bolt crackles in the bolt's pale yellow inside the
// storm's box ahead of the machines, over a dark backdrop in the vehicle
// scene's target; nothing of it shows beside the box.
#include <gtest/gtest.h>

#include "draw/draw_calls.h"
#include "harness.h"
#include "render2d/material.h"
#include "draw/draw.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = 0xFF202020u;  // dark grey

// The bolt's pale yellow and its white-hot core.
bool is_bolt(u32 c) { return red(c) > 150 && green(c) > 150 && blue(c) < green(c); }

TEST(LightningGl, AStormsBoltCracklesInsideItsBoxAheadOfTheMachines) {
  ASSERT_TRUE(harness_start_pictures());
  vehicle_state_init();
  s_game.mode = GAME_MODE_VEHICLE;
  s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
  s_mcam[0].pitch = -135;
  ss_draw_distance = 4000;
  ss_fog_scale = 1;
  if (material_t* fog = material_find(s_draw.renderer, "color_overlay")) {
    material_set_vec3(fog, "u_solid_color", 32.0f / 255, 32.0f / 255, 32.0f / 255);
  }
  const mcam_t camera = s_mcam[0];
  harness_ticks(1);
  s_mcam[0] = camera;  // the tick's camera placement moved it
  draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  s_trovak[0].active = 1;  // the front machine, behind the storm
  s_trovak[0].y = -300;

  // A storm 600 across and 400 deep around (0, -900), striking every frame with a bolt of 30 frames.
  const i32 storm = mobj_spawn(81, 0, 0, -900, -400, 600, 400, 800, 20);
  ASSERT_GE(storm, 0);
  mobj_t& m = s_mobj[storm];
  m.misc5 = 4, m.fmisc2 = 4, m.fmisc3 = 0.3f, m.misc7 = 30, m.misc8 = 1;
  mobj_update_all(0);
  mobj_update_all(0);  // the bolt spawned below the storm's slot draws from the next walk on
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_storm_bolt");
  ASSERT_EQ(p.width, 960);

  const mcam_projection_t left = mcam_project(0, -300, -900, 0, 0), right = mcam_project(0, 300, -900, 0, 0);
  const i32 x0 = (i32)left.sx - 10, x1 = (i32)right.sx + 10;
  ASSERT_LT(x0 + 20, x1);
  EXPECT_GT(harness_picture_count(p, x0, 0, x1, 270, is_bolt), 10) << "the bolt inside the box's columns";
  EXPECT_EQ(harness_picture_count(p, 0, 0, x0 - 20, 270, is_bolt) + harness_picture_count(p, x1 + 20, 0, 480, 270, is_bolt),
            0)
      << "and none beside it";
  vehicle_state_init();
}

}  // namespace
