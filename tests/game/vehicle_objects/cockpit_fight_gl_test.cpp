// The cockpit boss fight's HUD on OpenGL: the segment bar at two points of a
// two-player fight (a red segment filled by the first pilot with the blue
// pilot's current segment half full, then the blue one filled too), framed
// by the sword's hilt and tip, and the pilot row below it with the pilot's
// icon glowing; the storm's blinking banner; and the colossar's
// transformation over the colour spectrum with its shadow.
#include <gtest/gtest.h>

#include "draw/draw_calls.h"
#include "harness.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_scene_pictures.h"

namespace {

bool is_red(u32 c) { return red(c) > 200 && green(c) < 90 && blue(c) < 80; }
bool is_blue(u32 c) { return blue(c) > 200 && red(c) < 120 && green(c) < 120; }
bool is_pale(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }
bool is_dark_red(u32 c) { return red(c) > 90 && red(c) < 200 && green(c) < 90 && blue(c) < 90; }

class CockpitFightGl : public VehicleScenePictures {
 protected:
  void SetUp() override {
    VehicleScenePictures::SetUp();
    players_reset();
    for (i32 i = 0; i < 2; ++i) {
      s_players[i].joined = 1;
      s_players[i].lives = 2;
      s_players[i].colour = (u32)i;  // red, blue
      s_trovak[i].active = 1;
    }
    boss = mobj_spawn(22, 0, 1000, -900, 0, 0, 0, 0, 0);
    ASSERT_GE(boss, 0);
    s_mobj[boss].state = 4;
    s_mobj[boss].misc1 = 4;
    s_mobj[boss].misc2 = -1;  // no camera sequence
    ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
    kx_segment_count() = 4;
    kx_combo_timer() = 0;
  }
  void TearDown() override {
    players_reset();
    VehicleScenePictures::TearDown();
  }
  static harness_picture_t draw(const char* name) {
    render_list_clear(render_queue_get(4));
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_vehicle_backdrop);
    mobj_update_all(0);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  i32 boss = -1;
};

TEST_F(CockpitFightGl, TheSegmentBarKeepsEachFillersColourAsTheTurnsPass) {
  // Four segments 33 wide from x 186; the bar's inside is y 21..27.
  kx_segments_done() = 1;
  kx_segment_pilot[0] = 0;
  kx_pilot() = 1;
  kx_segment_meter() = 50;
  const harness_picture_t first = draw("cockpit_fight_bar_1");
  EXPECT_GT(harness_picture_count(first, 188, 22, 217, 27, is_red), 100) << "the first segment, red";
  EXPECT_GT(harness_picture_count(first, 221, 22, 233, 27, is_blue), 40) << "the current one half blue";
  EXPECT_EQ(harness_picture_count(first, 238, 22, 251, 27, is_blue), 0) << "and half empty";
  // The pilot row: the blue pilot's icon at x 248 glows white, the red player's at 230 is darkened.
  EXPECT_GT(harness_picture_count(first, 240, 34, 257, 51, is_pale), 40) << "the pilot's glow";
  EXPECT_EQ(harness_picture_count(first, 222, 34, 238, 51, is_pale), 0) << "no glow on the other";
  EXPECT_GT(harness_picture_count(first, 222, 34, 238, 51, is_dark_red), 10) << "the other's icon, darkened";

  kx_segments_done() = 2;
  kx_segment_pilot[1] = 1;
  kx_pilot() = 0;
  kx_segment_meter() = 0;
  const harness_picture_t second = draw("cockpit_fight_bar_2");
  EXPECT_GT(harness_picture_count(second, 188, 22, 217, 27, is_red), 100) << "still red";
  EXPECT_GT(harness_picture_count(second, 221, 22, 250, 27, is_blue), 100) << "the blue pilot's segment";
  EXPECT_EQ(harness_picture_count(second, 254, 22, 283, 27, is_red), 0) << "the red pilot's new segment empty";
}

// The storm's banner: from its 31st frame on, on frames whose half is even.
TEST_F(CockpitFightGl, TheStormsBannerBlinksFromItsThirtyFirstFrame) {
  kx_segments_done() = 4;
  kx_fight_state() = KX_FIGHT_SWORD;
  const auto banner = [](u32 c) { return blue(c) > 220 && red(c) > 60 && red(c) < 120 && green(c) > 60 && green(c) < 120; };
  const struct {
    f32 timer;
    u32 frame;
    bool shown;
  } rows[] = {{30, 4, false}, {31, 4, true}, {31, 6, false}, {120, 8, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.timer);
    kx_sword_timer() = row.timer;
    s_game.frame = row.frame;
    const harness_picture_t p = draw("cockpit_fight_storm");
    EXPECT_EQ(harness_picture_count(p, 200, 130, 280, 140, banner) > 200, row.shown);
  }
}

// The transformation's first frame: the colossar's picture at the screen's
// centre over the spectrum's first (red) frame at three times its size, the
// picture's shadow darkening the spectrum down and to the left.
TEST_F(CockpitFightGl, TheTransformationStandsOverTheSpectrumWithItsShadow) {
  s_mobj[boss].state = 0;
  ASSERT_GE(mobj_spawn(335, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  s_game.frame = 0;
  const harness_picture_t p = draw("cockpit_fight_transformation");
  const auto grey = [](u32 c) { return red(c) > 180 && red(c) < 220 && blue(c) > 190 && blue(c) < 230; };
  const auto spectrum = [](u32 c) { return red(c) > 230 && green(c) > 40 && green(c) < 90 && blue(c) < 90; };
  const auto shaded = [](u32 c) { return red(c) > 100 && red(c) < 160 && green(c) < 50 && blue(c) < 50; };
  EXPECT_GT(harness_picture_count(p, 225, 120, 255, 150, grey), 600) << "the colossar's picture";
  EXPECT_GT(harness_picture_count(p, 205, 115, 214, 124, spectrum), 50) << "the spectrum beside it";
  EXPECT_GT(harness_picture_count(p, 205, 130, 214, 154, shaded), 100) << "its shadow on the spectrum";
  EXPECT_EQ(harness_picture_count(p, 280, 100, 300, 120, spectrum), 0) << "the spectrum ends at three times its size";
}

}  // namespace
