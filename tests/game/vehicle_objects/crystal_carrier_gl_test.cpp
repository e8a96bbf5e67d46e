// The crystal carrier lifting its bin on OpenGL: its model over the road and
// the four cables down to the bin, over the vehicle scene's dark backdrop.
#include <gtest/gtest.h>

#include "harness.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

enum : i32 { CARRIER = 136, BIN = 137, DRAW_CARRIER = 350 };

bool drawn(u32 c) { return rgb(c) != (k_vehicle_backdrop & 0xFFFFFF); }

class CrystalCarrierGl : public VehicleScenePictures {};

TEST_F(CrystalCarrierGl, ALiftingCarrierHangsItsBinOnFourCables) {
  const i32 bin = mobj_spawn(BIN, 0, 0, -2500, -100, 0, 0, 0, 0);
  ASSERT_GE(bin, 0);
  walk(1);  // the bin's set-up
  // A carrier caught mid-lift, with its model, 1000 above its bin.
  const i32 carrier = mobj_spawn(CARRIER, 8, 0, -2500, -1100, 0, 0, 0, (f32)bin);
  ASSERT_GE(carrier, 0);
  mobj_t& c = s_mobj[carrier];
  c.state = 4, c.misc3 = bin;
  c.misc4 = mobj_spawn(DRAW_CARRIER, carrier, c.x, c.y + 150, c.z - 80, 0, c.y + 150, 0, 0);
  ASSERT_GE(c.misc4, 0);
  walk(2);
  ASSERT_EQ(c.state, 4);
  const harness_picture_t p = picture("vehicle_crystal_carrier_lifting");
  const mobj_t& b = s_mobj[bin];
  const mcam_projection_t hull = mcam_project(0, c.x, c.y + 150, c.z - 80, 0);
  EXPECT_GT(harness_picture_count(p, (i32)hull.sx - 30, (i32)hull.sy - 30, (i32)hull.sx + 30, (i32)hull.sy + 30, drawn),
            100)
      << "the carrier's model";
  for (f32 sx : {-1.0f, 1.0f}) {
    // Half way down the near cables, away from the model.
    const mcam_projection_t top = mcam_project(0, c.x + sx * c.tx / 2, c.y + c.ty, c.z, 0);
    const mcam_projection_t low = mcam_project(0, b.x - sx * (b.tx / 2 - 130), b.y + b.ty, b.z - 390, 0);
    const i32 mx = (i32)((top.sx + low.sx) / 2), my = (i32)((top.sy + low.sy) / 2);
    EXPECT_GT(harness_picture_count(p, mx - 3, my - 3, mx + 3, my + 3, drawn), 0) << "a cable at " << mx << ", " << my;
  }
}

}  // namespace
