// The motorbikes and the end of the vehicle frame as a player sees them on
// OpenGL: bikes riding, in the tunnel's stretch and dodging hard with their
// afterimages; a bike in the time stop; the bolt closing in and the blinking
// "GO"; the city's opening fly-over under its title between the purple
// panels; and a villain's portrait with its plate.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "render2d/render_list.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/frame_phases.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = 0xFF202020u;  // dark grey

bool is_backdrop(u32 c) { return rgb(c) == (k_backdrop & 0xFFFFFF); }
bool is_purple(u32 c) { return red(c) > 110 && red(c) < 170 && green(c) < 60 && blue(c) > 220; }
bool hero_blue(u32 c) { return blue(c) > 200 && red(c) < 120 && green(c) < 120; }
bool title_yellow(u32 c) { return red(c) > 200 && green(c) > 120 && blue(c) < 90; }
// The title's letters through the dip material.
bool title_text(u32 c) { return red(c) > 150 && green(c) > 70 && green(c) < 140 && blue(c) < 90; }

class FrameEndGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    saved = s_game;
    vehicle_state_init();
    scenery_init();
    players_reset();
    queues_clear();
  }
  void TearDown() override {
    s_game.mode = saved.mode;
    s_game.scene_target = saved.scene_target;
    s_game.prev_scene_target = saved.prev_scene_target;
    s_game.cutscene_active = 0;
    s_game.progress = saved.progress;
    harness_reset_game();
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  // The vehicle scene after one tick, camera 0 back at the origin looking down
  // the track, the view covered by the dark backdrop.
  void scene() {
    s_game.mode = GAME_MODE_VEHICLE;
    s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
    s_mcam[0].pitch = -135;
    s_mcam[0].z = -160;
    ss_draw_distance = 4000;
    const mcam_t camera = s_mcam[0];
    harness_ticks(1);
    s_mcam[0] = camera;
    queues_clear();
    ss_level_color = 0xFFEBF5FFu;  // the city's (255, 245, 235)
    ss_overlay_from_level_color();
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  }
  static void queues_clear() {
    for (u32 q : {4u, 6u}) render_list_clear(render_queue_get(q));
  }
  static void bike(i32 i, u32 colour, f32 x, f32 y) {
    s_players[i].joined = 1;
    s_players[i].health = 100;
    s_players[i].colour = colour;
    trovak_t& b = s_trovak[i];
    b.active = 1;
    b.x = b.prev_x = x;
    b.y = b.prev_y = y;
    s_trovak[TROVAK_SLOTS + i].on_block = 1;
  }
  static harness_picture_t picture(const char* name) {
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  game_state_t saved;
};

// The red bike's pixels in the box above its projected ground point, and
// their summed brightness.
struct bike_pixels_t {
  i32 count;
  i64 brightness;
};
bike_pixels_t red_bike(const harness_picture_t& p, const mcam_projection_t& at) {
  bike_pixels_t out = {0, 0};
  for (i32 y = (i32)at.sy - 40; y < (i32)at.sy; ++y) {
    for (i32 x = (i32)at.sx - 20; x < (i32)at.sx + 30; ++x) {
      const u32 c = p.at_game((f32)x, (f32)y);
      if (is_backdrop(c)) continue;
      ++out.count;
      out.brightness += red(c) + green(c) + blue(c);
    }
  }
  return out;
}

TEST_F(FrameEndGl, BikesRidingInTheTunnelAndWithAfterimages) {
  const struct {
    const char* name;
    f32 tunnel_y;
  } shots[] = {{"vehicle_bikes", -2000}, {"vehicle_bikes_tunnel", -250}};
  bike_pixels_t seen[2] = {};
  for (i32 k = 0; k < 2; ++k) {
    scene();
    ss_player_type = SS_PLAYER_VOLTRIKE;
    bike(0, 0, -120, -300);  // red
    bike(2, 1, 200, -300);   // blue, dodging hard to the right
    ss_tunnel_y = shots[k].tunnel_y, ss_tunnel_length = 200;
    s_trovak[2].vx = 20;
    s_trovak[TROVAK_SLOTS + 2].dodge_velocity = 10;
    bike_update_and_draw(0);
    bike_update_and_draw(2);
    const mcam_projection_t red_at = mcam_project(0, s_trovak[0].x, -300, -1, 0);
    const mcam_projection_t blue_at = mcam_project(0, s_trovak[2].x, -300, -1, 0);
    harness_picture_t p = picture(shots[k].name);
    ASSERT_EQ(p.width, 960);
    seen[k] = red_bike(p, red_at);
    EXPECT_GT(seen[k].count, 200) << "the bike";
    // The afterimages: solid blue copies trailing to the left of the dodging bike.
    const i32 ax = (i32)blue_at.sx, ay = (i32)blue_at.sy;
    EXPECT_GT(harness_picture_count(p, ax - 80, ay - 40, ax - 10, ay, hero_blue), 400) << "a solid blue trail";
    EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 60, [](u32 c) { return !is_backdrop(c); }), 0) << "nothing above";
  }
  EXPECT_GT(seen[1].count, seen[0].count / 2) << "the bike is there in the tunnel";
  EXPECT_LT(seen[1].brightness * seen[0].count, seen[0].brightness * seen[1].count) << "and darker";
}

TEST_F(FrameEndGl, ABikeInTheTimeStopShowsItsStillLarger) {
  bike_pixels_t seen[2] = {};
  for (u8 stop : {0, 1}) {
    scene();
    ss_player_type = SS_PLAYER_VOLTRIKE;
    bike(0, 0, 0, -300);
    ss_flag_crystal_run = stop;
    bike_update_and_draw(0);
    harness_picture_t p = picture(stop ? "vehicle_bike_time_stop" : "vehicle_bike_riding");
    ASSERT_EQ(p.width, 960);
    seen[stop] = red_bike(p, mcam_project(0, 0, -300, -1, 0));
  }
  ss_flag_crystal_run = 0;
  EXPECT_GT(seen[0].count, 200);
  EXPECT_GT(seen[1].count, seen[0].count * 3 / 2) << "the still is drawn larger";
}

TEST_F(FrameEndGl, TheBoltClosesInAndGoBlinks) {
  scene();
  ss_go_prompt_state = 3;
  ss_bolt_scale = 0.5f;  // a window 124 pixels wide around the centre
  ss_go_prompt_update();
  harness_picture_t bolt = picture("vehicle_bolt");
  ASSERT_EQ(bolt.width, 960);
  EXPECT_EQ(harness_picture_count(bolt, 0, 0, 480, 70, is_purple), 480 * 70) << "purple above the window";
  EXPECT_EQ(harness_picture_count(bolt, 0, 200, 480, 270, is_purple), 480 * 70) << "and below";
  EXPECT_EQ(harness_picture_count(bolt, 0, 75, 175, 195, is_purple), 175 * 120) << "and beside";
  const i32 inside = harness_picture_count(bolt, 180, 75, 300, 195, is_purple);
  EXPECT_GT(inside, 800) << "the bolt in the window";
  EXPECT_GT(harness_picture_count(bolt, 180, 75, 300, 195, is_backdrop), 4000) << "the scene around it";

  scene();
  ss_go_prompt_state = 2;
  ss_go_prompt_timer = 15;  // the next frame shows both copies
  ss_go_prompt_update();
  harness_picture_t go = picture("vehicle_go");
  const i32 left = harness_picture_count(go, 150, 60, 238, 120, title_yellow);
  const i32 right = harness_picture_count(go, 242, 60, 330, 120, title_yellow);
  EXPECT_GT(left, 300);
  EXPECT_GT(right, 300);
  EXPECT_EQ(harness_picture_count(go, 0, 140, 480, 270, [](u32 c) { return !is_backdrop(c); }), 0);
  ss_go_prompt_state = 0;
}

// The fly-over of the third city level through the game, its panels open
// and its title settled.
TEST_F(FrameEndGl, TheFlyOverRunsUnderItsTitleBetweenThePanels) {
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_game.progress = 0;  // the shipped story's first entry
  game_set_mode(GAME_MODE_VEHICLE, 3, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(super_scaler_current_level(), 3);
  ASSERT_EQ(ss_freeze, 1);
  for (i32 k = 0; k < 200 && ss_intermission_slide > 62; ++k) harness_ticks(1);
  ASSERT_EQ(ss_freeze, 1);
  ASSERT_EQ(s_game.cutscene_active, 1);
  harness_picture_t p = picture("vehicle_fly_over");
  ASSERT_EQ(p.width, 960);
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 20, is_purple), 480 * 20 / 2) << "the top panel";
  EXPECT_GT(harness_picture_count(p, 0, 250, 480, 270, is_purple), 480 * 20 / 2) << "the bottom panel";
  EXPECT_GT(harness_picture_count(p, 0, 50, 200, 100, title_text), 60) << "the title at the left";
  EXPECT_GT(harness_picture_count(p, 0, 90, 480, 200, [](u32 c) { return !is_purple(c); }), 480 * 110 / 2)
      << "the view between the panels";
}

TEST_F(FrameEndGl, AVillainsPortraitWithItsPlate) {
  scene();
  ss_freeze = 2;
  ss_freeze_timer = 1000;
  ss_intermission_slide = 100;
  harness_ticks(60);
  ASSERT_LT(ss_intermission_slide, 80) << "the frame ran the intermission";
  draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  harness_picture_t p = picture("vehicle_portrait");
  ASSERT_EQ(p.width, 960);
  const f32 t = 0.5f * ss_intermission_timer + 30;
  const i32 x = (i32)(-70 + 200 + t / 150 * 120), y = (i32)(20 + ss_intermission_slide / 250 * 10);
  const auto portrait = [](u32 c) { return red(c) < 80 && green(c) > 150 && blue(c) > 200; };
  EXPECT_GT(harness_picture_count(p, x, y, x + 128, y + 192, portrait), 128 * 192 / 4) << "the head and shoulders";
  const i32 plate_x = (i32)(t / 90 * 120 - 170);
  const i32 plate_bottom = (i32)(ss_intermission_slide / 190 * 10 - 215) + 256;
  EXPECT_GT(harness_picture_count(p, plate_x > 0 ? plate_x : 0, 0, 120, plate_bottom, portrait), 100)
      << "the plate's lower edge below the open top panels";
  ss_freeze = 0;
}

}  // namespace
