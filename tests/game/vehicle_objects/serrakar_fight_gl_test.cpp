// The serrakar on OpenGL: the machine standing in the sea at the end of the
// beach, the warrior on the rock that carries him and the other rocks around.
#include <gtest/gtest.h>

#include "harness.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

// The machine draws in the solid white material.
bool is_body(u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; }
bool is_warrior(u32 c) { return green(c) > 150 && red(c) < 120 && blue(c) < 120; }
// The rocks' grey-brown stone.
bool is_rock(u32 c) { return red(c) > 100 && red(c) < 200 && red(c) >= blue(c) && green(c) < red(c) + 10 && red(c) - blue(c) < 60; }
bool is_sea(u32 c) { return blue(c) > red(c) + 30 && blue(c) > 120; }

class SerrakarFightGl : public VehicleScenePictures {};

TEST_F(SerrakarFightGl, TheSerrakarOnHisRocks) {
  ss_level_index = 21;
  s_trovak[0].active = 1;
  s_trovak[0].x = 800;
  const i32 machine = mobj_spawn(163, 0, 800, 22000, 0, 0, 0, 0, 0);
  walk(1);  // the set-up: the rocks, the trees, the players brought to the start
  ASSERT_EQ(s_mobj[machine].state, 2);
  ss_player_aux[0] = 1;  // past the fly-over: the players at the stop line with camera 0
  s_mcam[0].x = 800;
  s_mcam[0].y = 23400;
  s_trovak[0].y = 23000;
  walk(3);
  ASSERT_EQ(s_mobj[machine].state, 4);
  ss_player_aux[0] = 1;
  s_mcam[1].x = 0;
  s_mcam[0].x = 800;
  s_mcam[0].y = 23400;
  s_mcam[0].z = -400;
  walk(1);
  harness_picture_t p = picture("vehicle_serrakar_on_his_rocks");
  ASSERT_EQ(p.width, 960);
  const mobj_t& m = s_mobj[machine];
  const mcam_projection_t body = mcam_project(0, m.x, m.y, m.z - 300, 0);
  const i32 bx = (i32)body.sx, by = (i32)body.sy;
  EXPECT_GT(harness_picture_count(p, bx - 30, by - 30, bx + 30, by + 30, is_body), 2000) << "the machine";
  const mobj_t& rock = s_mobj[ss_part_health[0]];
  ASSERT_EQ(rock.vx, 1.0f) << "the warrior starts on the first rock";
  const mcam_projection_t warrior = mcam_project(0, rock.tx, rock.ty, rock.tz, 0);
  const i32 wx = (i32)warrior.sx, wy = (i32)warrior.sy;
  EXPECT_GT(harness_picture_count(p, wx - 20, wy - 40, wx + 20, wy + 10, is_warrior), 100) << "the warrior on his rock";
  EXPECT_LT(harness_picture_count(p, bx - 60, 0, bx + 60, 270, is_warrior), 20) << "nobody on the machine";
  EXPECT_GT(harness_picture_count(p, 0, by - 40, 480, 270, is_rock), 1000) << "the rocks around the machine";
  EXPECT_GT(harness_picture_count(p, 0, 210, 480, 270, is_sea), 3000) << "the sea before them";
}

}  // namespace
