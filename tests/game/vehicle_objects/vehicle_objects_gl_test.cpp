// The stage objects' pictures on OpenGL: the game-over text in gold with its
// shadow over the fade, the bonus dispenser's gold box with its shadow
// through the level camera, the lock-on marker's brackets in the hero
// colour over a locked object, the dispenser's gold "Bonus!" with its
// outline, a ramp's slices rising from its low edge beside a rock, a
// coloured mist bank across the road, a colour box's tint half faded in, and
// a storm's bolt crackling inside its box ahead of the machines, a row of gun
// towers spraying tracers, the beach's rows, a waypoint drone on its lap with
// its shot, a missile text under its HUD frame beside the coin counter and an
// out banner; a crystal carrier armoured and exposed, a car in the tunnel and
// the chase boss with its bar's icons; each over a dark backdrop in the
// vehicle scene's target.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "harness.h"
#include "vehicle_scene_pictures.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "hud/hud.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

const u32 k_backdrop = k_vehicle_backdrop;

bool is_backdrop(u32 c) { return rgb(c) == (k_backdrop & 0xFFFFFF); }
bool is_gold(u32 c) { return red(c) > 180 && green(c) > 120 && blue(c) < 90; }

// harness_picture_count over the part of a box that lies on the screen.
bool near_rgb(u32 c, i32 r, i32 g, i32 b, i32 within) {
  return abs((i32)red(c) - r) <= within && abs((i32)green(c) - g) <= within && abs((i32)blue(c) - b) <= within;
}

template <typename F>
i32 count_on_screen(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, F is) {
  x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0, x1 = x1 > 480 ? 480 : x1, y1 = y1 > 270 ? 270 : y1;
  return x0 < x1 && y0 < y1 ? harness_picture_count(p, x0, y0, x1, y1, is) : 0;
}

class VehicleObjectsGl : public VehicleScenePictures {
 protected:
  void SetUp() override {
    VehicleScenePictures::SetUp();
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  }
  // Passes run before the pictured one queue their draws too (nothing renders
  // between them): the queues emptied, the backdrop again.
  static void fresh_queues() {
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  }
  // One walk of the object loop over what the test placed, then the picture.
  static harness_picture_t draw(const char* name) {
    mobj_update_all(0);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
};

TEST_F(VehicleObjectsGl, GameOverShowsItsGoldTextWithAShadowAndItsFade) {
  for (const bool faded : {false, true}) {
    SCOPED_TRACE(faded ? "one frame before full black" : "the fade's first frame");
    SetUp();
    const i32 slot = mobj_spawn(156, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_GE(slot, 0);
    s_mobj[slot].state = 2;
    s_mobj[slot].misc5 = faded ? 254 : 0;
    s_mobj[slot].fmisc2 = 0;  // its normal size
    const harness_picture_t p = draw(faded ? "vehicle_game_over_faded" : "vehicle_game_over");
    ASSERT_EQ(p.width, 960);
    EXPECT_GT(harness_picture_count(p, 140, 110, 340, 160, is_gold), 100) << "the text across the middle";
    EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 110, is_gold), 0);
    EXPECT_EQ(harness_picture_count(p, 0, 160, 480, 270, is_gold), 0);
    const auto black = [](u32 c) { return rgb(c) == 0; };
    if (faded) {
      EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 60, [](u32 c) { return rgb(c) != 0; }), 0) << "black all over";
    } else {
      EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 60, black), 0) << "the backdrop still shows";
      EXPECT_GT(harness_picture_count(p, 140, 110, 340, 160, black), 40) << "the shadow two pixels right and down";
    }
    TearDown();
  }
}

TEST_F(VehicleObjectsGl, TheDispenserDrawsItsGoldBoxAndShadowWhereTheCameraSeesIt) {
  const i32 reporter = mobj_spawn(20, 0, 0, 0, 0, 0, 0, 0, 0);
  const i32 slot = mobj_spawn(326, 3, 0, -600, -300, 0, 0, 0, 0);
  ASSERT_GE(slot, 0);
  (void)reporter;
  mobj_t& d = s_mobj[slot];
  d.state = 2, d.ty = 600, d.misc6 = 300;  // shown, its text over, its life running
  const mcam_projection_t box = mcam_project(0, 0, -600, -300, 0);
  const mcam_projection_t shadow = mcam_project(0, 0, -601, -16, 0);
  const harness_picture_t p = draw("vehicle_dispenser");
  const i32 bx = (i32)box.sx, by = (i32)box.sy, half = (i32)(100 * box.scale);
  ASSERT_GT(half, 8);
  EXPECT_GT(harness_picture_count(p, bx - half, by - half, bx + half, by + half, is_gold), half * half)
      << "the gold box at its point, 200 units wide";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, by - 2 * half, is_gold), 0) << "nothing gold above it";
  const i32 sx = (i32)shadow.sx, sy = (i32)shadow.sy;
  EXPECT_GT(harness_picture_count(p, sx - half, sy - 3, sx + half, sy + 3, [](u32 c) { return !is_backdrop(c); }), 0)
      << "its shadow on the ground below";
}

// Its first 120 frames after it showed, the dispenser writes "Bonus!" in
// gold at the top middle of the screen, outlined in black a pixel around;
// afterwards nothing. The box itself is far off to the side.
TEST_F(VehicleObjectsGl, TheDispensersBonusTextShowsInGoldWithItsOutlineOnlyWhileItsFramesLast) {
  for (const i32 frames : {60, 0}) {
    SCOPED_TRACE(frames);
    SetUp();
    const i32 slot = mobj_spawn(326, 3, 4000, -600, -300, 0, 0, 0, 0);
    ASSERT_GE(slot, 0);
    mobj_t& d = s_mobj[slot];
    d.state = 2, d.ty = 600, d.misc6 = 300;
    d.misc7 = frames;
    d.vr = 1;  // past its swell: its normal size
    const harness_picture_t p = draw(frames ? "vehicle_dispenser_bonus_text" : "vehicle_dispenser_no_text");
    ASSERT_EQ(p.width, 960);
    const auto black = [](u32 c) { return rgb(c) == 0; };
    const i32 gold = harness_picture_count(p, 180, 65, 300, 105, is_gold);
    if (frames) {
      EXPECT_GT(gold, 60) << "the text around (240, 85)";
      EXPECT_GT(harness_picture_count(p, 180, 65, 300, 105, black), 30) << "its outline";
      EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 55, is_gold), 0);
      EXPECT_EQ(harness_picture_count(p, 0, 115, 480, 270, is_gold), 0);
      EXPECT_EQ(harness_picture_count(p, 0, 0, 160, 270, is_gold), 0) << "centred";
      EXPECT_EQ(harness_picture_count(p, 320, 0, 480, 270, is_gold), 0);
    } else {
      EXPECT_EQ(gold, 0);
      EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 270, black), 0) << "no outline either";
    }
    TearDown();
  }
}

TEST_F(VehicleObjectsGl, TheLockOnMarkerTurnsItsBracketsInTheHeroColourOverTheTarget) {
  const i32 target = mobj_spawn(20, 0, 0, -500, -40, 0, 0, 0, 0);
  const i32 slot = mobj_spawn(323, target, 0, 0, 1, 0, 0, 0, 0);  // player 1, blue
  ASSERT_GE(slot, 0);
  s_mobj[slot].state = 2;
  s_mobj[slot].vr = 0.5f;  // halfway: 2.5 times its size
  s_trovak[1].type = 1;
  const mcam_projection_t at = mcam_project(0, 0, -500, -40, 0);
  const harness_picture_t p = draw("vehicle_lock_on_marker");
  const u32 hero = ss_hero_colors[1];
  const auto is_hero = [hero](u32 c) {
    const i32 dr = (i32)red(c) - (i32)red(hero), dg = (i32)green(c) - (i32)green(hero);
    const i32 db = (i32)blue(c) - (i32)blue(hero);
    return dr * dr + dg * dg + db * db < 60 * 60;
  };
  const i32 x = (i32)at.sx, y = (i32)at.sy;
  EXPECT_GT(harness_picture_count(p, x - 60, y - 60, x + 60, y + 60, is_hero), 40) << "brackets around the target";
  EXPECT_EQ(harness_picture_count(p, x - 8, y - 8, x + 8, y + 8, is_hero), 0) << "open in the middle";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, y - 70, is_hero), 0) << "nothing far above";
  EXPECT_EQ(s_mobj[slot].vr, 0.6f);
}

TEST_F(VehicleObjectsGl, ARampRisesInSlicesFromItsLowEdgeBesideARock) {
  // 200 wide, its low edge 600 ahead on the ground, 400 long and rising 150, a slice every 20.
  ASSERT_GE(mobj_spawn(54, 20, -150, -600, 0, 200, 150, 400, 0), 0);
  const i32 rock = mobj_spawn(72, 3, 250, -900, 0, 0, 0, 1, 0);
  ASSERT_GE(rock, 0);
  mobj_update_all(0);  // the rock sets up its size and look
  const mobj_t& r = s_mobj[rock];
  const harness_picture_t p = draw("vehicle_ramp_and_rock");
  const auto is_ramp = [](u32 c) { return green(c) > red(c) + 25 && green(c) > blue(c) + 25; };
  const auto is_rock = [](u32 c) { return red(c) > 70 && red(c) >= green(c) && green(c) >= blue(c) && red(c) < 200; };
  const mcam_projection_t low = mcam_project(0, -150, -600, 0, 0);
  const mcam_projection_t top = mcam_project(0, -150, -1000, -150, 0);
  const mcam_projection_t mid = mcam_project(0, -150, -800, -40, 0);
  const i32 mx = (i32)mid.sx, my = (i32)mid.sy;
  EXPECT_GT(harness_picture_count(p, mx - 10, my - 10, mx + 10, my + 10, is_ramp), 100) << "the slope's middle";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, (i32)top.sy - 4, is_ramp), 0) << "nothing above its top edge";
  EXPECT_EQ(harness_picture_count(p, 0, (i32)low.sy + 4, 480, 270, is_ramp), 0) << "nothing below its low edge";
  const mcam_projection_t stone = mcam_project(0, r.x, r.y, -r.vy / 3, 0);
  const i32 sx = (i32)stone.sx, sy = (i32)stone.sy;
  EXPECT_GT(harness_picture_count(p, sx - 6, sy - 6, sx + 6, sy + 6, is_rock), 60) << "the rock standing on the track";
  EXPECT_EQ(harness_picture_count(p, sx - 6, sy - 6, sx + 6, sy + 6, is_ramp), 0);
}

TEST_F(VehicleObjectsGl, AColouredMistBankLiesAcrossTheRoadAtItsPoint) {
  const i32 slot = mobj_spawn(179, 0, 0, -500, 0, 0, 0, 0, 1);
  ASSERT_GE(slot, 0);
  s_mobj[slot].color = 0xFF2080FFu;  // orange at full opacity: at the camera's own depth it keeps it
  s_mobj[slot].fmisc2 = 1.5707963f;  // no breathing: the bank at its base size
  const mcam_projection_t at = mcam_project(0, 0, -500, 0, 0);
  const harness_picture_t p = draw("vehicle_mist_bank");
  const auto is_mist = [](u32 c) { return red(c) > 120 && green(c) > 40 && green(c) < red(c) && blue(c) < 60; };
  const i32 x = (i32)at.sx, y = (i32)at.sy, half = (i32)(152 * at.scale), height = (i32)(64 * at.scale);
  ASSERT_GT(half, 20);
  EXPECT_GT(harness_picture_count(p, x - half, y - height, x + half, y, is_mist), half * height / 2)
      << "a band 304 wide and 64 high standing on its point";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, y - height - 4, is_mist), 0) << "nothing above it";
  EXPECT_EQ(harness_picture_count(p, 0, 0, x - half - 4, 270, is_mist), 0) << "nor left of it";
}

TEST_F(VehicleObjectsGl, AColourBoxHalfFadedTintsTheWholeScreen) {
  const i32 slot = mobj_spawn(339, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_GE(slot, 0);
  mobj_t& box = s_mobj[slot];
  box.state = 2, box.y = 100000, box.vy = -100000, box.vx = 0;  // the leader between its lines, the fade held
  box.fmisc2 = 0.5f, box.tx = 255, box.ty = 0, box.tz = 0;
  const harness_picture_t p = draw("vehicle_colour_box");
  // Red at opacity 127 over the dark grey backdrop.
  const auto tinted = [](u32 c) { return red(c) > 130 && red(c) < 160 && green(c) < 25 && blue(c) < 25; };
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 120, tinted), 480 * 120) << "above the vehicle in the middle";
  EXPECT_EQ(harness_picture_count(p, 0, 150, 480, 270, tinted), 480 * 120) << "and below it";
}

TEST_F(VehicleObjectsGl, AStormsBoltCracklesInsideItsBoxAheadOfTheMachines) {
  s_trovak[0].active = 1;  // the front machine, behind the storm
  s_trovak[0].y = -300;
  // A storm 600 across and 400 deep around (0, -900), striking every frame with a bolt of 30 frames.
  const i32 storm = mobj_spawn(81, 0, 0, -900, -400, 600, 400, 800, 20);
  ASSERT_GE(storm, 0);
  mobj_t& m = s_mobj[storm];
  m.misc5 = 4, m.fmisc2 = 4, m.fmisc3 = 0.3f, m.misc7 = 30, m.misc8 = 1;
  mobj_update_all(0);  // the bolt spawned below the storm's slot draws from the next walk on
  const harness_picture_t p = draw("vehicle_storm_bolt");
  // The bolt's pale yellow and its white-hot core.
  const auto is_bolt = [](u32 c) { return red(c) > 150 && green(c) > 150 && blue(c) < green(c); };
  const mcam_projection_t left = mcam_project(0, -300, -900, 0, 0), right = mcam_project(0, 300, -900, 0, 0);
  const i32 x0 = (i32)left.sx - 10, x1 = (i32)right.sx + 10;
  ASSERT_LT(x0 + 20, x1);
  EXPECT_GT(harness_picture_count(p, x0, 0, x1, 270, is_bolt), 10) << "the bolt inside the box's columns";
  EXPECT_EQ(harness_picture_count(p, 0, 0, x0 - 20, 270, is_bolt) + harness_picture_count(p, x1 + 20, 0, 480, 270, is_bolt),
            0)
      << "and none beside it";
}

TEST_F(VehicleObjectsGl, ARowOfGunTowersSpraysYellowTracersAcrossTheRoadInFrontOfThem) {
  s_trovak[0].active = 1;  // the leader, whose distance sets the fire's volume
  s_trovak[0].y = -300;
  for (i32 k = 0; k < 3; ++k) ASSERT_GE(mobj_spawn(185, 50, -400 + 400 * (f32)k, -2400, 0, 0, 0, 0, 0), 0);
  for (i32 f = 0; f < 40; ++f) {  // four volleys in flight
    mobj_update_all(0);
    s_game.frame += 1;
  }
  const harness_picture_t p = draw("vehicle_tower_row");
  const auto is_tracer = [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) < 120; };
  const auto is_tower = [](u32 c) { return red(c) > 40 && red(c) < 120 && abs((i32)red(c) - (i32)blue(c)) < 12; };
  const mcam_projection_t base = mcam_project(0, 0, -2400, 0, 0);
  const mcam_projection_t top = mcam_project(0, 0, -2400, -525, 0);
  const mcam_projection_t front = mcam_project(0, 0, -1750, 0, 0);
  const i32 bx = (i32)base.sx;
  EXPECT_GT(harness_picture_count(p, bx - 4, (i32)top.sy + 4, bx + 4, (i32)base.sy - 4, is_tower), 40)
      << "the middle tower's pole";
  EXPECT_GT(harness_picture_count(p, 0, (i32)top.sy, 480, (i32)front.sy + 10, is_tracer), 20)
      << "tracers between the muzzles and the ground in front";
  EXPECT_EQ(harness_picture_count(p, 0, (i32)front.sy + 40, 480, 270, is_tracer), 0) << "none nearer the camera";
}

TEST_F(VehicleObjectsGl, TheBeachLaysItsRowsOfPalmTreesAheadOfTheMachines) {
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ASSERT_GE(mobj_spawn(296, 0, 0, -800, 0, 0, 0, 0, 0), 0);
  for (i32 k = 0; k < 3; ++k) mobj_update_all(0);  // three rows laid, their trees set up
  i32 trees = 0, rocks = 0;
  for (const mobj_t& m : s_mobj) {
    trees += m.state > 0 && m.type == 297;
    rocks += m.state > 0 && m.type == 298;
  }
  EXPECT_EQ(trees, 3 + 4 + 5);
  EXPECT_EQ(rocks, 3 * 6);
  const harness_picture_t p = draw("vehicle_beach_rows");
  // The trees through the fog: anything but the backdrop, the purple machine and the shadows' orange.
  const auto is_tree = [](u32 c) {
    const bool machine = red(c) > 120 && blue(c) > 150 && green(c) < 110;
    const bool shadow = red(c) > green(c) + 40 && blue(c) < 90;
    return !is_backdrop(c) && !machine && !shadow;
  };
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_tree), 400) << "the rows' trees stand in view";
  const mcam_projection_t far = mcam_project(0, 0, -800 - 3 * 500 - 500, -300, 0);
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, (i32)far.sy - 20, is_tree), 0) << "nothing beyond the last row";
}


// The convoy on the bike level: a crystal carrier under its grey-blue armour
// plates, then with the armour gone, its green crystal standing over the
// hatch and the blue sparks crackling from its treads.
TEST_F(VehicleObjectsGl, ACarrierShowsItsArmourThenItsExposedCrystal) {
  // The plates' grey-blue as the fog leaves it 700 ahead, and the crystal's pale green under its glow.
  const auto is_plate = [](u32 c) { return near_rgb(c, 96, 104, 113, 8); };
  const auto is_crystal = [](u32 c) { return near_rgb(c, 187, 255, 212, 12); };
  const auto is_spark = [](u32 c) { return blue(c) > 200 && red(c) < 120 && green(c) < 120; };
  i32 armoured_plates = 0;
  for (const bool exposed : {false, true}) {
    SCOPED_TRACE(exposed ? "exposed" : "armoured");
    SetUp();
    ss_player_type = 5;
    s_trovak[0].active = 1;
    s_trovak[0].y = -300;
    const i32 slot = mobj_spawn(216, 0, 0, -700, -60, 0, 0, 0, 0);
    ASSERT_GE(slot, 0);
    mobj_update_all(0);  // set up: its armour and its countdown
    for (mobj_t& o : s_mobj) {
      if (o.state > 0 && o.type == 149) o.state = 0;  // the tank grell on its hatch out of the picture
    }
    mobj_t& c = s_mobj[slot];
    c.misc2 = exposed ? 1 : 0;
    if (exposed) mobj_update_all(0);  // the sparks spawned below its slot draw from the next walk on
    fresh_queues();
    const harness_picture_t p = draw(exposed ? "vehicle_carrier_exposed" : "vehicle_carrier_armoured");
    const mcam_projection_t at = mcam_project(0, c.x, c.y, c.z, 0);
    const i32 x = (i32)at.sx, y = (i32)at.sy, half = (i32)(150 * 0.3f * at.scale) + 6;
    ASSERT_GT(half, 10);
    const i32 plates = count_on_screen(p, x - 2 * half, y - 2 * half, x + 2 * half, y + 2 * half, is_plate);
    const i32 crystal = count_on_screen(p, x - half, y - 2 * half, x + half, y + half, is_crystal);
    const i32 sparks = count_on_screen(p, x - 4 * half, y - 3 * half, x + 4 * half, y + 3 * half, is_spark);
    if (exposed) {
      EXPECT_LT(plates, armoured_plates / 4) << "the armour gone";
      EXPECT_GT(crystal, half) << "the crystal over its hatch";
      EXPECT_GT(sparks, half * half) << "sparks from the treads";
    } else {
      armoured_plates = plates;
      EXPECT_GT(plates, half * half / 2) << "the armour's plates around its point";
      EXPECT_EQ(crystal, 0) << "no crystal showing";
      EXPECT_EQ(sparks, 0);
    }
    TearDown();
  }
}

// A car on the road inside the tunnel, between its dark walls, drawn at half
// its colour; the same car on the open road keeps it.
TEST_F(VehicleObjectsGl, ACarInTheTunnelDrivesDarkened) {
  const auto is_wall = [](u32 c) { return near_rgb(c, 51, 47, 44, 6); };
  // The car's body in its own colour on the open road, and at half of it.
  const auto is_open = [](u32 c) { return near_rgb(c, 146, 93, 113, 12); };
  const auto is_dark = [](u32 c) { return near_rgb(c, 77, 50, 61, 8); };
  for (const bool tunnel : {false, true}) {
    SCOPED_TRACE(tunnel ? "in the tunnel" : "on the open road");
    SetUp();
    ss_player_type = 5;
    s_trovak[0].active = 1;
    s_trovak[0].y = -300;
    s_game.rng_state = 7;  // the car's colour
    // A tunnel of 40 segments of 120 from 200 behind the camera; an oncoming car inside it.
    if (tunnel) {
      ASSERT_GE(mobj_spawn(248, 40, 0, 200, 0, 0, 0, 0, 12), 0);
    }
    const i32 car = mobj_spawn(4, 0, -150, -900, 0, 0, 11, 0, 0);
    ASSERT_GE(car, 0);
    mobj_update_all(0);  // the car takes its look
    const mobj_t& m = s_mobj[car];
    fresh_queues();
    const harness_picture_t p = draw(tunnel ? "vehicle_car_in_the_tunnel" : "vehicle_car_on_the_road");
    const mcam_projection_t at = mcam_project(0, m.x, m.y, m.z - 40, 0);
    const i32 x = (i32)at.sx, y = (i32)at.sy, half = (i32)(56 * at.scale) + 4;
    const i32 open = count_on_screen(p, x - half, y - half, x + half, y + half, is_open);
    const i32 dark = count_on_screen(p, x - half, y - half, x + half, y + half, is_dark);
    const i32 walls = harness_picture_count(p, 0, 0, 480, 270, is_wall);
    if (tunnel) {
      EXPECT_EQ(ss_crystal_hold, 1) << "the tunnel holds the crystals back";
      EXPECT_GT(walls, 5000) << "the tunnel's walls";
      EXPECT_GT(dark, half) << "the car at half its colour";
      EXPECT_EQ(open, 0);
    } else {
      EXPECT_EQ(walls, 0);
      EXPECT_GT(open, half) << "the car in its colour";
      EXPECT_EQ(dark, 0);
    }
    TearDown();
  }
}

// The chase boss ahead of the bikes: the taxi and its claws drawn solid
// white at its point, and beside its bar's place the blinking boss icon and
// the rider's icon in the rider's colour while the bar's value is above 1.
TEST_F(VehicleObjectsGl, TheChaseBossDrivesAheadWithItsBarIcons) {
  const auto is_white = [](u32 c) { return red(c) > 235 && green(c) > 235 && blue(c) > 235; };
  const auto is_icon = [](u32 c) { return red(c) > 180 && green(c) < 80 && blue(c) < 80; };
  for (const f32 meter : {50.0f, 0.5f}) {
    SCOPED_TRACE(meter);
    SetUp();
    ss_player_type = 5;
    s_trovak[0].active = 1;
    s_trovak[0].y = -300;
    const i32 slot = mobj_spawn(8, 5, 0, -1000, 0, 0, 0, 0, 0);
    ASSERT_GE(slot, 0);
    mobj_update_all(0);  // set up: its warning, its barrier manager, its lead
    for (mobj_t& o : s_mobj) {
      if (o.state > 0 && o.type == 246) o.state = 0;  // the warning's banner out of the way
    }
    mobj_t& b = s_mobj[slot];
    b.misc1 = 0;  // its opening over
    b.ty = 0;
    ss_boss_y = 0;
    b.tz = meter;
    fresh_queues();
    const harness_picture_t p = draw(meter > 1 ? "vehicle_chase_boss" : "vehicle_chase_boss_nearly_beaten");
    const mcam_projection_t at = mcam_project(0, b.tx, b.fmisc1, b.z - 100, 0);
    const i32 x = (i32)at.sx, y = (i32)at.sy, half = (i32)(160 * at.scale);
    ASSERT_GT(half, 10);
    EXPECT_GT(count_on_screen(p, x - half, y - half, x + half, y + half, is_white), half * half / 2)
        << "the taxi at its point";
    const i32 icons = count_on_screen(p, 228, 238, 276, 262, is_icon);
    if (meter > 1) {
      EXPECT_GT(count_on_screen(p, 232, 242, 248, 258, is_icon), 100) << "the boss icon at (240, 250)";
      EXPECT_GT(count_on_screen(p, 256, 242, 272, 258, is_icon), 100) << "rider 0's red icon at (264, 250)";
    } else {
      EXPECT_EQ(icons, 0) << "no icons once the bar's value is down to 1";
    }
    TearDown();
  }
}

// A waypoint drone laps a ring of waypoints 1800 ahead on the left of the
// road and fires at the machine standing on the right; the picture is taken
// with its shot four fifths down its line, from that pass alone: with the
// passes before it, the lap's every position and the shot's whole path would
// show as one smear.
TEST_F(VehicleObjectsGl, ADroneLapsItsRingAndItsPinkShotFliesDownItsLineAtTheMachine) {
  trovak_t& v = s_trovak[0];
  v.active = 1;
  v.x = v.prev_x = 400;
  v.y = v.prev_y = -300;  // standing: the drone aims at its place, not ahead of it
  waypoints_reset();
  for (i32 i = 0; i < 5; ++i) {  // a ring of radius 300 around the follower, 20 frames a segment
    const f32 a = 6.2831853f * (f32)i / 4;
    const f32 pos[3] = {300 * cosf(a), 300 * sinf(a), 0}, bez[3] = {0, 0, 0};
    waypoint_define(i, 1, 0, 0.05f, pos, bez);
  }
  waypoint_set_define(0, 0, 4);
  const i32 c = mobj_spawn(322, 0, -900, -1800, -300, 0, 0, 0, 1);
  const i32 d = mobj_spawn(272, 2, -900, -1800, -300, 8, 0, 0, (f32)c);
  ASSERT_GE(d, 0);
  const auto step = [] {
    mobj_update_all(0);
    s_game.frame += 1;
  };
  i32 shot = -1;
  for (i32 f = 0; f < 400 && shot < 0; ++f) {
    step();
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
      if (s_mobj[i].state > 0 && s_mobj[i].type == 187) shot = i;
  }
  ASSERT_GE(shot, 0) << "the drone fired";
  const mobj_t& s = s_mobj[shot];
  EXPECT_EQ(s.vx, 400) << "at the machine";
  EXPECT_EQ(s.vy, -500);
  while (s.state > 0 && s.type == 187 && s.fmisc2 < 0.8f) step();
  ASSERT_TRUE(s.state > 0 && s.type == 187) << "still flying";
  const f32 t = s.fmisc2;
  const mcam_projection_t head =
      mcam_project(0, s.x + (s.vx - s.x) * t, s.y + (s.vy - s.y) * t, s.z + (s.vz - s.z) * t, 0);
  const mcam_projection_t muzzle = mcam_project(0, s.x, s.y, s.z, 0);
  const mobj_t& drone = s_mobj[d];
  ASSERT_EQ(drone.type, 272);
  const mcam_projection_t flyer = mcam_project(0, drone.x, drone.y, drone.z, 0);
  fresh_queues();
  const harness_picture_t p = draw("vehicle_drone_lap");
  const auto is_pink = [](u32 c) { return red(c) > 240 && green(c) > 120 && green(c) < 190 && blue(c) < 190; };
  const auto is_laser = [](u32 c) { return red(c) > 150 && green(c) < 90 && blue(c) < 90; };
  const auto is_flash = [](u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; };
  const i32 hx = (i32)head.sx, hy = (i32)head.sy, fx = (i32)flyer.sx, fy = (i32)flyer.sy;
  ASSERT_GT(hx - fx, 40) << "the shot's head well clear of the drone";
  EXPECT_GT(harness_picture_count(p, hx - 4, hy - 4, hx + 4, hy + 4, is_pink), 20) << "the pink dot at its lerp point";
  EXPECT_GT(harness_picture_count(p, hx - 1, hy - 1, hx + 2, hy + 2, is_flash), 0) << "its white core";
  EXPECT_GT(harness_picture_count(p, fx - 8, fy - 8, fx + 8, fy + 8, is_flash), 20) << "the drone's white flash";
  // The laser's fading glows trail behind the head along the line back to the muzzle, never ahead of it.
  const i32 mx = (hx + (i32)muzzle.sx) / 2, my = (hy + (i32)muzzle.sy) / 2;
  EXPECT_GT(harness_picture_count(p, (hx + mx) / 2, std::min(hy, my) - 4, hx - 4, std::max(hy, my) + 4, is_laser), 10)
      << "the trail just behind the head";
  EXPECT_EQ(harness_picture_count(p, hx + 6, 0, 480, 270, [&](u32 c) { return is_pink(c) || is_laser(c); }), 0)
      << "nothing beyond the head";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, fy - 12, [&](u32 c) { return is_pink(c) || is_flash(c); }), 0)
      << "nothing above the drone: one lap position, no smear";
  waypoints_reset();
}

// The machine drives through a missile pickup and a dozen coin rings: the
// missiles' text blinks where the pickup was, glides to just under the
// player's HUD frame and rests there in gold with its black shadow, beside the
// coin counter's spinning coin and its count, 12, below it.
TEST_F(VehicleObjectsGl, AMissileTextRestsUnderItsHudFrameBesideTheCoinCounter) {
  trovak_t& v = s_trovak[0];
  v.active = 1;
  v.y = v.prev_y = -300;
  ss_no_hit = 0;  // the stage under way: power-ups count
  ASSERT_GE(mobj_spawn(210, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  mobj_update_all(0);  // the counter starts the counts at nothing
  ASSERT_GE(mobj_spawn(66, 1, v.x, v.y, v.z - 80, 0, 0, 0, 0), 0);
  for (i32 k = 0; k < 12; ++k) ASSERT_GE(mobj_spawn(69, 0, v.x, v.y, v.z, 0, 0, 0, 0), 0);
  i32 text = -1;
  for (i32 f = 0; f < 120; ++f) {  // 60 frames of blinking, 34 of gliding
    mobj_update_all(0);
    s_game.frame += 1;
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
      if (s_mobj[i].state > 0 && s_mobj[i].type == 235) text = i;
  }
  ASSERT_GE(text, 0) << "the pickup's text";
  EXPECT_EQ(s_mobj[text].fmisc2, 1.0f) << "its glide over";
  EXPECT_EQ(ss_trovak_ammo[0], 20.0f);
  EXPECT_EQ(v.coins, 12);
  fresh_queues();  // not the blinks and the glide
  const harness_picture_t p = draw("vehicle_weapon_text_and_coins");
  const vec2 frame = hud_player_frame_position(0);
  const i32 fx = (i32)frame.x, fy = (i32)frame.y;
  const auto black = [](u32 c) { return rgb(c) == 0; };
  const auto white = [](u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; };
  EXPECT_GT(harness_picture_count(p, fx - 30, fy + 12, fx + 30, fy + 45, is_gold), 200) << "\"MISSILE 20\" under it";
  EXPECT_GT(harness_picture_count(p, fx - 30, fy + 12, fx + 32, fy + 47, black), 4) << "its shadow peeking out";
  EXPECT_GT(harness_picture_count(p, fx - 22, fy + 40, fx - 8, fy + 64, is_gold), 100) << "the counter's coin";
  EXPECT_GT(harness_picture_count(p, fx + 10, fy + 48, fx + 20, fy + 62, white), 8) << "the count's tens";
  EXPECT_GT(harness_picture_count(p, fx + 25, fy + 48, fx + 35, fy + 62, white), 8) << "and its units";
  EXPECT_EQ(harness_picture_count(p, fx - 10, fy + 48, fx + 5, fy + 62, white), 0) << "no hundreds";
  EXPECT_EQ(harness_picture_count(p, fx + 60, 0, 480, 270, [&](u32 c) { return !is_backdrop(c); }), 0)
      << "nothing beside the first player's frame";
  EXPECT_EQ(harness_picture_count(p, 0, fy + 75, 480, 270, [&](u32 c) { return !is_backdrop(c); }), 0)
      << "nor below the counter";
}

// A machine waiting to come back: past its grow-in, its "OUT!" banner
// blinks in gold four frames in eight over a column of the player's colour
// down the screen under its HUD frame.
TEST_F(VehicleObjectsGl, AnOutBannerBlinksInGoldOverItsPlayersColumn) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "blinked off");
    SetUp();
    trovak_t& v = s_trovak[0];
    v.active = 1;
    v.y = v.prev_y = -300;
    v.respawn = 100;  // waiting to come back
    ASSERT_GE(mobj_spawn(359, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    s_game.frame = 0;
    for (i32 f = 0; f < 20 || ((s_game.frame / 4) % 2 == 0) != shown; ++f) {  // 17 frames of grow-in
      mobj_update_all(0);
      s_game.frame += 1;
    }
    fresh_queues();
    const harness_picture_t p = draw(shown ? "vehicle_out_banner" : "vehicle_out_banner_off");
    const i32 fx = (i32)hud_player_frame_position(0).x;
    const auto column = [](u32 c) { return !is_backdrop(c) && !is_gold(c) && rgb(c) != 0; };
    EXPECT_EQ(harness_picture_count(p, fx - 38, 150, fx + 38, 270, column), 76 * 120) << "the column below the text";
    EXPECT_EQ(harness_picture_count(p, fx + 42, 0, 480, 270, [](u32 c) { return !is_backdrop(c); }), 0)
        << "80 wide and no more";
    const i32 gold = harness_picture_count(p, fx - 40, 75, fx + 40, 110, is_gold);
    if (shown) {
      EXPECT_GT(gold, 500) << "the text across the column at 90";
    } else {
      EXPECT_EQ(gold, 0);
    }
    EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 70, is_gold), 0) << "nothing gold above the text";
    EXPECT_EQ(harness_picture_count(p, 0, 115, 480, 270, is_gold), 0) << "nor below it";
    TearDown();
  }
}

}  // namespace
