// A bunker's husk on OpenGL: the model drawn standing on the road where the
// camera sees it, intact as a level places it and at its wreck's last frame,
// over the vehicle scene's dark backdrop.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

enum : i32 { HUSK = 378 };

class BunkersGl : public VehicleScenePictures {
 protected:
  void SetUp() override {
    VehicleScenePictures::SetUp();
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_vehicle_backdrop);
  }
};

bool is_model(u32 c) { return rgb(c) != (k_vehicle_backdrop & 0xFFFFFF); }

TEST_F(BunkersGl, AHuskStandsOnTheRoadIntactOrAtItsWrecksLastFrame) {
  for (const bool wreck : {false, true}) {
    SCOPED_TRACE(wreck ? "its wreck's last frame" : "placed intact");
    SetUp();
    const i32 slot = mobj_spawn(HUSK, 0, 0, -6000, 0, 0, 0, 0, 0);
    ASSERT_GE(slot, 0);
    mobj_update_all(0);  // set up beyond the view: the model and its block
    mobj_t& m = s_mobj[slot];
    const gltf_model_t* model = gltf_model_get(gltf_model_load("bunker", "Tesk/Murla"));
    ASSERT_NE(model, nullptr) << "the bunker model";
    m.y = -900;
    if (wreck) m.state = 3, m.misc3 = (i32)model->nframes;
    mobj_update_all(0);
    EXPECT_EQ(m.misc3, wreck ? (i32)model->nframes : 1) << "held at the last frame, or intact";
    const harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, wreck ? "vehicle_bunker_wreck" : "vehicle_bunker_husk");
    const mcam_projection_t base = mcam_project(0, 0, -840, 0, 0);
    const mcam_projection_t top = mcam_project(0, 0, -840, -270, 0);
    const i32 x = (i32)base.sx, y0 = (i32)top.sy, y1 = (i32)base.sy;
    EXPECT_GT(harness_picture_count(p, x - 20, y0, x + 20, y1, is_model), 100) << "the model over the road";
    EXPECT_EQ(harness_picture_count(p, 0, 0, 480, y0 - 40, is_model), 0) << "nothing high above it";
    TearDown();
  }
}

}  // namespace
