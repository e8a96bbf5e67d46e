// The projectiles and crosshairs on OpenGL, through the vehicle scene's
// target over a dark backdrop: a battle machine's idle and firing
// crosshairs, a locked missile's marker on its target, a large explosion,
// and a double beam's trail toward the crosshair.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = 0xFF202020u;

// The hero colour blue's tint: blue well above red.
bool bluish(u32 c) { return blue(c) > 150 && blue(c) > red(c) + 80; }
bool orange(u32 c) { return red(c) > 200 && green(c) > 100 && blue(c) < 120; }

class ProjectilesGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    saved = s_game;
    vehicle_state_init();
    scenery_init();
    s_game.mode = GAME_MODE_VEHICLE;
    s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
    s_mcam[0].pitch = -135;
    s_mcam[0].z = -160;
    ss_draw_distance = 4000;
    ss_player_type = 1;
    place_vehicle();
  }
  // Vehicle 0, blue, 300 ahead of the camera; placed again after a tick, whose
  // activation of the vehicles follows the players.
  static void place_vehicle() {
    s_trovak[0].active = 1;
    s_trovak[0].type = 1;
    s_trovak[0].x = 0, s_trovak[0].y = -300, s_trovak[0].z = 0;
  }
  void TearDown() override {
    s_game.mode = saved.mode;
    s_game.scene_target = saved.scene_target;
    s_game.prev_scene_target = saved.prev_scene_target;
    s_players[0].held[PLAYER_ACTION_X] = 0;
    vehicle_state_init();
    scenery_init();
  }
  // One frame: the backdrop, then what `draw` adds to the world queue.
  static harness_picture_t picture(const char* name, void (*draw)()) {
    const mcam_t camera = s_mcam[0];
    harness_ticks(1);
    s_mcam[0] = camera;  // the tick's camera placement moved it: the picture keeps the fixture's camera
    draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
    draw();
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  game_state_t saved;
};

TEST_F(ProjectilesGl, TheIdleAndTheFiringCrosshair) {
  ss_crosshair_pos[0] = ss_point2_t{0, 70};
  harness_picture_t idle = picture("vehicle_crosshair_idle", [] {
    place_vehicle();
    trovak_draw_crosshair();
  });
  ASSERT_EQ(idle.width, 960);
  EXPECT_EQ(ss_crosshair_pos[0].x, 240.0f) << "over the vehicle";
  // The thin outer ring of "HUD/crosshair_5" and the open cross of "HUD/crosshair", both tinted blue.
  const i32 ring = harness_picture_count(idle, 208, 38, 272, 102, bluish);
  EXPECT_GT(ring, 150);
  EXPECT_GT(harness_picture_count(idle, 236, 50, 244, 62, bluish), 0) << "the cross's upper arm";
  EXPECT_EQ(harness_picture_count(idle, 0, 0, 480, 30, bluish), 0);
  EXPECT_EQ(harness_picture_count(idle, 0, 110, 480, 270, bluish), 0);

  s_players[0].held[PLAYER_ACTION_X] = 1;
  s_game.frame = 2;  // not a bright blink
  harness_picture_t firing = picture("vehicle_crosshair_firing", [] {
    s_players[0].held[PLAYER_ACTION_X] = 1;
    place_vehicle();
    trovak_draw_crosshair();
  });
  const i32 thick = harness_picture_count(firing, 208, 38, 272, 102, bluish);
  EXPECT_GT(thick, ring) << "the firing crosshair's thick ring";
  EXPECT_EQ(harness_picture_count(firing, 236, 54, 244, 60, bluish), 0) << "and no cross";
}

TEST_F(ProjectilesGl, ALockMarkerOnItsTargetAndALargeExplosion) {
  const i32 rock = mobj_spawn(72, 3, -150, -900, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_LOCK_MISSILE, (f32)rock, -35, -308, -90, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_EXPLOSION_LARGE_SILENT, 0, 150, -900, -60, 0, 0, 0, 0.4f, -1);
  harness_picture_t p = picture("vehicle_lock_marker_explosion", [] {
    place_vehicle();
    bullets_update_all(0);
  });
  ASSERT_EQ(p.width, 960);
  const mcam_projection_t aim = mcam_project(0, -150, -900, -40, 0);
  const mcam_projection_t blast = mcam_project(0, 150, -900, -60, 0);
  const i32 ax = (i32)aim.sx, ay = (i32)aim.sy, bx = (i32)blast.sx, by = (i32)blast.sy;
  const i32 half = (i32)(32 * (aim.scale + 0.25f)) + 2;
  EXPECT_GT(harness_picture_count(p, ax - half, ay - half, ax + half, ay + half, bluish), 20) << "the marker's brackets";
  EXPECT_GT(harness_picture_count(p, bx - 20, by - 20, bx + 20, by + 20, orange), 30) << "the explosion's fire";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 40, orange), 0);
}

TEST_F(ProjectilesGl, ADoubleBeamsTrailRunsToTheCrosshair) {
  ss_crosshair_pos[0] = ss_point2_t{240, 60};
  const i32 beams[2] = {bullet_fire(BULLET_BEAM, 0, 0, 0, 0, 0, -35, 0, 1, 0),
                        bullet_fire(BULLET_BEAM, 1, 0, 0, 0, 0, -35, 0, 1, 0)};
  for (i32 n = 0; n < 3; ++n) bullets_update_all(0);
  harness_picture_t p = picture("vehicle_double_beam", [] {
    place_vehicle();
    bullets_update_all(0);
  });
  ASSERT_EQ(p.width, 960);
  // Each head the beam's progress of the way from its muzzle to the crosshair, its trail behind.
  for (i32 k = 0; k < 2; ++k) {
    const bullet_t& b = s_bullets[beams[k]];
    ASSERT_EQ(b.type, BULLET_BEAM);
    const mcam_projection_t m = mcam_project(0, b.x, b.y, b.z, 0);
    const f32 t = b.target;
    ASSERT_LT(t, 0.8f);
    const i32 hx = (i32)(m.sx + (240 - m.sx) * t), hy = (i32)(m.sy + (60 - m.sy) * t);
    EXPECT_GT(harness_picture_count(p, hx - 8, hy - 8, hx + 8, hy + 8, [](u32 c) { return red(c) > 0x60; }), 20)
        << "the head of beam " << k;
    const f32 u = t - 0.19f;
    const i32 tx = (i32)(m.sx + (240 - m.sx) * u), ty = (i32)(m.sy + (60 - m.sy) * u);
    EXPECT_GT(harness_picture_count(p, tx - 6, ty - 6, tx + 6, ty + 6, [](u32 c) { return rgb(c) != (k_backdrop & 0xFFFFFF); }), 0)
        << "the trail of beam " << k;
  }
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 50, [](u32 c) { return red(c) > 0x60; }), 0) << "short of the crosshair";
}

}  // namespace
