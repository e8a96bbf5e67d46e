// The cockpit tutorial's punch practice on OpenGL: under the right fist's
// prompt three boxes of which the first two hold ticks, under the left's all
// three ticked, and the instruction text along the bottom.
#include <gtest/gtest.h>

#include "harness.h"
#include "players/players.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_scene_pictures.h"

namespace {

bool is_tick(u32 c) { return green(c) > 200 && red(c) < 150 && blue(c) < 80; }
bool is_white(u32 c) { return red(c) > 230 && green(c) > 230 && blue(c) > 230; }

class CockpitTutorialGl : public VehicleScenePictures {};

TEST_F(CockpitTutorialGl, ThePunchPracticeTicksTheBoxesUnderEachFistsPrompt) {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].lives = 2;
  s_trovak[0].active = 1;
  s_trovak[0].x = 1000;
  s_trovak[0].y = -400;  // within 800 of the boss: the prompts show
  const i32 boss = mobj_spawn(22, 0, 1000, -900, 0, 0, 0, 0, 0);
  ASSERT_GE(boss, 0);
  s_mobj[boss].state = 4, s_mobj[boss].misc1 = 4, s_mobj[boss].misc2 = -1;
  kx_boss_kind() = 1;
  kx_tutorial_step() = 1;
  ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  const i32 tutorial = mobj_spawn(356, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_GE(tutorial, 0);
  mobj_t& m = s_mobj[tutorial];
  m.state = 2, m.misc1 = 255, m.misc4 = 1, m.misc5 = 2, m.misc6 = 3, m.misc7 = 0, m.misc8 = 0, m.vr = 1;
  s_game.frame = 32;  // the prompts' blink is on (frame mod 16 below 12)
  walk(1);
  const harness_picture_t p = picture("cockpit_tutorial_punches");
  // The right prompt's boxes are centred on x 365, 381 and 397 at y 71, the left's on 83, 99 and 115.
  const struct {
    i32 x;
    bool ticked;
  } boxes[] = {{365, true}, {381, true}, {397, false}, {83, true}, {99, true}, {115, true}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.x);
    EXPECT_EQ(harness_picture_count(p, b.x - 7, 64, b.x + 7, 78, is_tick) > 10, b.ticked);
    EXPECT_GT(harness_picture_count(p, b.x - 8, 63, b.x + 8, 79, is_white), 20) << "the box's edge";
  }
  EXPECT_GT(harness_picture_count(p, 120, 226, 360, 242, is_white), 100) << "the instruction text";
  players_reset();
}

}  // namespace
