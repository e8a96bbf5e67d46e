// The vehicle scene as the objects' picture tests draw it on OpenGL: the
// vehicle mode's target, camera 0 looking down the track at its usual pitch,
// a draw distance of 4000, the fog's colour the dark grey backdrop's (so near
// objects keep their own colours), one tick run with the camera put back
// where it stood. The game's mode and targets are given back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

const u32 k_vehicle_backdrop = 0xFF202020u;  // dark grey

class VehicleScenePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    saved_ = s_game;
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
  }
  void TearDown() override {
    s_game.mode = saved_.mode;
    s_game.scene_target = saved_.scene_target;
    s_game.prev_scene_target = saved_.prev_scene_target;
    s_game.cutscene_active = 0;
    vehicle_state_init();
  }
  // n walks of the object loop, each on emptied queues: a picture shows what the last one drew.
  static void walk(i32 n) {
    for (i32 k = 0; k < n; ++k) {
      for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
      mobj_update_all(0);
      s_game.frame += 1;
    }
  }
  // What the queues hold over the backdrop, drawn and written out as `name`.
  static harness_picture_t picture(const char* name) {
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_vehicle_backdrop);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  game_state_t saved_;
};
