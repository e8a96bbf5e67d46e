// The projectiles and crosshairs on OpenGL, through the vehicle scene's
// target over a dark backdrop: a battle machine's idle and firing
// crosshairs, a locked missile's marker on its target, a large explosion,
// a double beam's trail toward the crosshair, a large explosion between a
// smoke puff and a dust puff, and a motorbike's plain and powered shots.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "brawler_pictures.h"
#include "draw/draw.h"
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
#include "vehicle/level_start.h"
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

// Grey smoke (channels within 12 of each other, above the backdrop) and the
// placeholder sand's tan.
bool smoke_grey(u32 c) {
  const i32 r = (i32)red(c), g = (i32)green(c), b = (i32)blue(c);
  return r > 0x40 && abs(r - g) < 12 && abs(g - b) < 12 && abs(r - b) < 12;
}
bool sand(u32 c) { return red(c) > green(c) + 12 && green(c) > blue(c) + 20 && blue(c) > 0x40; }

TEST_F(ProjectilesGl, ALargeExplosionBetweenSmokeAndDust) {
  // The level's fog as play sets it: the backdrop's colour, by distance.
  ss_fog_scale = 1;
  ss_level_color = k_backdrop;
  ss_overlay_from_level_color();
  bullet_fire(BULLET_EXPLOSION_LARGE_SILENT, 0, 0, -900, -60, 0, 0, 0, 0.5f, -1);
  bullet_fire(BULLET_SMOKE_GREY, 0, -300, -900, -60, 0, 0, 0, 0.15f, -1);
  bullet_fire(BULLET_DUST, 0, 300, -900, -20, 0, 0, 0, 0.15f, -1);
  harness_picture_t p = picture("vehicle_explosion_smoke_dust", [] {
    place_vehicle();
    bullets_update_all(0);
  });
  ASSERT_EQ(p.width, 960);
  const mcam_projection_t blast = mcam_project(0, 0, -900, -60, 0);
  const mcam_projection_t smoke = mcam_project(0, -300, -900, -60, 0);
  const mcam_projection_t dust = mcam_project(0, 300, -900, -20, 0);
  const i32 bx = (i32)blast.sx, by = (i32)blast.sy, sx = (i32)smoke.sx, sy = (i32)smoke.sy;
  const i32 dx = (i32)dust.sx, dy = (i32)dust.sy;
  EXPECT_GT(harness_picture_count(p, bx - 12, by - 12, bx + 12, by + 12, orange), 100) << "the explosion's fire";
  EXPECT_GT(harness_picture_count(p, sx - 8, sy - 8, sx + 8, sy + 8, smoke_grey), 100) << "the grey smoke";
  EXPECT_GT(harness_picture_count(p, dx - 8, dy - 8, dx + 8, dy + 8, sand), 100) << "the dust";
  // Each stays a puff of its own: no fire in the puffs, no smoke or sand in the fire.
  EXPECT_EQ(harness_picture_count(p, sx - 8, sy - 8, sx + 8, sy + 8, orange), 0);
  EXPECT_EQ(harness_picture_count(p, dx - 8, dy - 8, dx + 8, dy + 8, orange), 0);
  EXPECT_EQ(harness_picture_count(p, bx - 6, by - 6, bx + 6, by + 6, smoke_grey), 0);
  EXPECT_EQ(harness_picture_count(p, bx - 6, by - 6, bx + 6, by + 6, sand), 0);
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, by - 40, [](u32 c) { return rgb(c) != (k_backdrop & 0xFFFFFF); }), 0);
  ss_level_color = 0xFFFF00FFu;  // the overlay's start-up colour back
  ss_overlay_from_level_color();
}

// The placeholder shots' yellow and the white of their rims.
bool shot_yellow(u32 c) { return red(c) > 230 && green(c) > 180 && blue(c) < 120; }

TEST_F(ProjectilesGl, AMotorbikesPlainAndPoweredShots) {
  ss_player_type = 5;
  ss_xlimit_min = -4000, ss_xlimit_max = 4000;
  s_trovak[0].weapon = 0;
  const i32 plain = bullet_fire(BULLET_SHOT, 0, -150, -700, -40, 0, -6, 0, 0, 0);
  for (i32 n = 0; n < 2; ++n) bullets_update_all(0);
  ASSERT_EQ(s_bullets[plain].state, 40);
  s_trovak[0].weapon = 1;
  const i32 powered = bullet_fire(BULLET_SHOT, 0, 150, -700, -40, 0, -60, 0, 0, 0);
  for (i32 n = 0; n < 2; ++n) {
    bullets_update_all(0);
    msprite_draw_all(0);
    render_list_clear(render_queue_get(4));
  }
  ASSERT_EQ(s_bullets[powered].state, 41);
  const bullet_t shot = s_bullets[powered], pair = s_bullets[plain];
  auto draw = [] {
    place_vehicle();
    s_trovak[0].weapon = 1;
    bullets_update_all(0);
    msprite_draw_all(0);
  };
  harness_picture_t p = picture("vehicle_bike_shots", draw);
  ASSERT_EQ(p.width, 960);
  // The plain shot: two small discs side by side across its position.
  const mcam_projection_t left = mcam_project(0, pair.x - 10, pair.y, pair.z, 0);
  const mcam_projection_t right = mcam_project(0, pair.x + 10, pair.y, pair.z, 0);
  const i32 lx = (i32)left.sx, ly = (i32)left.sy, rx = (i32)right.sx;
  EXPECT_GE(harness_picture_count(p, lx - 1, ly - 1, lx + 1, ly + 1, shot_yellow), 3) << "the left disc";
  EXPECT_GE(harness_picture_count(p, rx - 1, ly - 1, rx + 1, ly + 1, shot_yellow), 3) << "the right disc";
  const i32 plain_area = harness_picture_count(p, lx - 10, ly - 10, rx + 10, ly + 10, shot_yellow);
  // The powered shot: one disc three times as wide, bobbing on its wave, and
  // the two drawn by the updates before still kept behind it as a trail.
  const mcam_projection_t head = mcam_project(0, shot.x - 5, shot.y, (shot.z - 10) + 20 * sinf(shot.y / 80), 0);
  const i32 hx = (i32)head.sx, hy = (i32)head.sy;
  EXPECT_GE(harness_picture_count(p, hx - 4, hy - 4, hx + 4, hy + 4, shot_yellow), 48) << "the powered disc";
  const f32 disc = 60 * head.scale;
  const i32 powered_area = harness_picture_count(p, hx - 30, hy - 30, hx + 30, hy + 30, shot_yellow);
  EXPECT_GT(powered_area, 2 * plain_area);
  EXPECT_GT((f32)powered_area, 0.5f * disc * disc);
  // The same frame without the kept copies: the disc alone.
  s_bullets[plain] = pair, s_bullets[powered] = shot;
  msprite_lists_reset();
  harness_picture_t alone = picture("vehicle_bike_shots_no_trail", draw);
  const i32 alone_area = harness_picture_count(alone, hx - 30, hy - 30, hx + 30, hy + 30, shot_yellow);
  EXPECT_GT(powered_area, alone_area + 10) << "its trail";
  EXPECT_GT((f32)alone_area, 0.3f * disc * disc);
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, hy - 30, shot_yellow), 0);
}

}  // namespace
