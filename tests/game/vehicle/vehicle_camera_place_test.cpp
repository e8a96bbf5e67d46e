// The level camera after the vehicles moved: the battle machines' group
// camera (a wide pack, the catch-up, every machine down for 301 frames), the
// motorbikes' pace, the free camera's key help, the shake's decay and the
// music under the motorbikes' engines.
#include <math.h>
#include <string.h>

#include "projectile_fixture.h"
#include "render2d/render_list.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "vehicle/trovak.h"

namespace {

// Calls the camera's placement, follow and screen fit directly, without a game tick, on vehicles
// written into the shared player, vehicle and camera arrays, and reads the results back from the
// same globals. The fixture builds on Projectiles, whose setup runs first and whose teardown runs
// last. ss_player_type selects the kind of camera, so a test sets it before the call where it
// matters. The closing test runs the fit against a plain pass-by-pass version of itself on the
// same random input.
class CameraPlace : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    s_players[0].joined = 1;
    s_players[0].health = 100;
    ss_xlimit_min = -2000, ss_xlimit_max = 2000;
  }
  void TearDown() override {
    render_list_clear(render_queue_get(3));
    Projectiles::TearDown();
  }
  static void machine(i32 i, f32 x, f32 y) {
    s_players[i].joined = 1;
    vehicle(i, x, y, 0);
  }
};

TEST_F(CameraPlace, APackWiderThan490LowersTheViewByATenthOfTheExcess) {
  // Only the difference of the two offsets is checked, so whatever the camera's own height adds to
  // both cancels out.
  f32 offset[2];
  const f32 spreads[2] = {400, 600};
  for (i32 k = 0; k < 2; ++k) {
    vehicle_draw_start();
    ss_player_type = 1;
    machine(0, -spreads[k] / 2, -300);
    machine(1, spreads[k] / 2, -300);
    ss_camera_placement();
    offset[k] = s_mcam[0].offset_z;
  }
  // The pack of 400 is under 490 and lowers nothing; the pack of 600 is 110 over, so its view is
  // 11 lower.
  EXPECT_NEAR(offset[1] - offset[0], -(600.0f - 490) / 10, 1e-3f);
}

TEST_F(CameraPlace, AMachineBehindTheLeaderCatchesUpByAFortiethAFrame) {
  machine(0, 0, -1000);
  machine(1, 50, -600);
  // Ahead is towards smaller y, so the machine at -1000 leads the one at -600.
  ASSERT_EQ(trovak_leader_pos().y, -1000.0f);
  ss_camera_placement();
  // The gap is 400, a fortieth of it is 10, and the machine moves from -600 to -610.
  EXPECT_FLOAT_EQ(s_trovak[1].y, -600 + (-1000 + 600) / 40.0f);
  EXPECT_EQ(s_trovak[0].y, -1000.0f);
}

TEST_F(CameraPlace, EveryMachineDownFor301FramesBringsThePlayersBackAndFlashesBlack) {
  s_players[0].lives = 1;
  machine(0, 40, -300);
  machine(1, 60, -300);
  s_trovak[0].z = s_trovak[1].z = 10000;  // both destroyed
  ss_respawn_x = 25, ss_respawn_z = 0;
  s_players[0].health = 0;
  for (i32 f = 0; f < 300; ++f) ss_camera_placement();
  EXPECT_EQ(ss_no_hit, 300.0f);
  // Still down after 300 frames: the return comes with the 301st call, not before.
  EXPECT_EQ(s_trovak[0].z, 10000.0f);
  render_list_t* world = render_queue_get(4);
  // Cleared just before the deciding call, so what the queue holds afterwards was drawn by that
  // call.
  render_list_clear(world);
  // Read beforehand because the same call moves the camera, and the players' new y is measured
  // from its old place.
  const f32 cam_y = s_mcam[0].y;
  ss_camera_placement();
  EXPECT_EQ(ss_no_hit, -1.0f) << "the next frame restarts the level";
  EXPECT_EQ(s_trovak[0].x, 25.0f);
  EXPECT_EQ(s_trovak[1].x, 25.0f - 100);
  EXPECT_EQ(s_trovak[0].y, cam_y + 400);
  EXPECT_EQ(s_trovak[0].z, 0.0f);
  EXPECT_EQ(s_players[0].health, 100.0f);
  EXPECT_GT(s_mcam[0].y, s_trovak[0].y + 400) << "the camera went back behind them";
  EXPECT_GE(world->count, 1u) << "the black frame";
  // Someone who is out keeps the watch counting.
  ss_no_hit = 0;
  // The return above set the vehicles back to z 0, so both must be put down again before the count
  // can run.
  s_trovak[0].z = s_trovak[1].z = 10000;
  s_players[0].out = s_players[1].out = 1;
  for (i32 f = 0; f < 310; ++f) ss_camera_placement();
  EXPECT_EQ(ss_no_hit, 310.0f);
}

TEST_F(CameraPlace, TheBikeCameraMovesBackAtMost8AndItsPaceDecays) {
  ss_player_type = 5;
  machine(0, 0, 5000);  // far behind the camera
  s_mcam[4].y = 20;
  for (i32 f = 0; f < 5; ++f) {
    const f32 y = s_mcam[0].y, pace = s_mcam[4].y;
    ss_camera_placement();
    EXPECT_LE(s_mcam[0].y - y, 8.0f);
    // A pace of 20 is first cut to 8 and then decays to 7.984; the next frame gives about 7.968.
    EXPECT_FLOAT_EQ(s_mcam[4].y, fminf(pace, 8) * 0.998f) << f;
  }
}

TEST_F(CameraPlace, TheFreeCameraShowsItsKeyHelpOnlyWhereTheArrowsFlyIt) {
  ss_player_type = 6;
  render_list_t* help = render_queue_get(3);
  for (i32 level : {22, 19, 5}) {
    ss_level_index = level;
    // Emptied for each level, or the help drawn for level 22 would still be counted for 19 and 5.
    render_list_clear(help);
    const mcam_t before = s_mcam[0];
    ss_camera_placement();
    EXPECT_EQ(help->count > 0, level == 22) << level;
    EXPECT_EQ(memcmp(&before, &s_mcam[0], sizeof before), 0) << "the placement leaves the free camera alone";
  }
}

TEST_F(CameraPlace, AShakeOf10EndsExactlyAfter42Frames) {
  ss_shake = 10;
  for (i32 f = 0; f < 41; ++f) ss_camera_follow();
  EXPECT_GT(ss_shake, 0.0f);
  EXPECT_LE(fabsf(ss_shake_x), 0.5f * 10);
  ss_camera_follow();
  // Exactly 0, not merely small: the shake must end, or the offset would never begin to settle.
  EXPECT_EQ(ss_shake, 0.0f);
  const f32 x = ss_shake_x;
  ss_camera_follow();
  // An offset of 3 becomes 2 in the next frame.
  EXPECT_FLOAT_EQ(ss_shake_x, x - x / 3) << "the offset settles by a third a frame";
}

// The engines are entries 6 + slot of the loop voices, as the level start
// plays them; the entries after them hold no engine and leave the music be.
TEST_F(CameraPlace, TheMusicPlaysAt04UnderTheBikesEngines) {
  // Entries 6 and 11 are the first and last that hold an engine; 12 is the first one past them.
  ss_player_type = 5;
  const struct {
    i32 entry;
    f32 music;
  } k_cases[] = {{6, 0.4f}, {11, 0.4f}, {12, 1.0f}, {18, 1.0f}};
  for (const auto& c : k_cases) {
    SCOPED_TRACE(c.entry);
    ss_loop_voices[c.entry] = sound_play_by_name("sfx_motorcycle_engine_loop", nullptr);
    ASSERT_TRUE(sound_is_playing(ss_loop_voices[c.entry]));
    ss_camera_follow();
    EXPECT_NEAR(voice_get_volume(s_sound_buses[0].voice), c.music, 1e-4f);
    sound_stop(ss_loop_voices[c.entry]);
    // Stopped and cleared before the next case, and the music checked back at full volume, so that
    // a case with no engine cannot inherit the 0.4.
    ss_loop_voices[c.entry] = 0;
    ss_camera_follow();
    EXPECT_NEAR(voice_get_volume(s_sound_buses[0].voice), 1.0f, 1e-4f);
  }
}

TEST_F(CameraPlace, TheGroundedCountLeavesOutTheDownAndTheOut) {
  machine(0, 0, -300);
  machine(1, 0, -300);
  machine(2, 0, -300);
  // Any z above 0 counts as down. With slot 2 out, only slot 0 is left to count.
  s_trovak[1].z = 5;
  s_players[2].out = 1;
  EXPECT_EQ(ss_camera_follow(), 1);
}

// The screen fit moves the camera as pass after pass of the extents would:
// the same camera and extents, bit for bit, over random packs and cameras,
// with camera 1 turning off as its x reaches 0, the fifty-pass limit, no
// number, and extents that lie exactly on one of the fit's lines.
TEST_F(CameraPlace, TheScreenFitMovesTheCameraAsPassAfterPassOfTheExtents) {
  u32 r = 4321;
  auto next = [&r](f32 lo, f32 hi) {
    r = r * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the fraction runs from 0 to just below 1. The seed
    // is fixed: adding or moving a call changes all the input after it.
    return lo + (hi - lo) * (f32)(r >> 8) / 16777216.0f;
  };
  // These count how often the rare cases came up; the floors at the end keep the test from passing
  // without having met them.
  i32 on_line = 0, at_limit = 0, switched = 0;
  // The fit written as passes of trovak_update_extents.
  auto passes_of_the_extents = [&]() {
    // The passes move the camera at ss_active_cam_index, which need not be the one
    // mcam_active_index gives.
    mcam_t& lc = s_mcam[ss_active_cam_index];
    const i32 active = mcam_active_index();
    bool line = false;
    auto look = [&]() {
      trovak_update_extents();
      const f32 l = ss_trovak_extent_left, rt = ss_trovak_extent_right;
      line = line || l == 80 || l == 100 || rt == 380 || rt == 400;
    };
    look();
    i32 pass = 0;
    for (; pass < 50 && (ss_trovak_extent_left < 100 || ss_trovak_extent_right > 380); ++pass) {
      const f32 x = lc.x;
      if (ss_trovak_extent_left < 80) lc.x -= 5;
      if (ss_trovak_extent_right > 400) lc.x += 5;
      // Stops once a pass leaves x as it was. A left extent of 90 enters the loop but is not under
      // 80, so nothing moves. Comparing bytes also stops on a NaN, which never equals itself.
      if (memcmp(&x, &lc.x, sizeof x) == 0) break;
      look();
    }
    on_line += line;
    // Fifty passes of 5 move the camera 250 at most, so a pack too far off ends here.
    at_limit += pass == 50;
    switched += active != mcam_active_index();
  };
  for (i32 n = 0; n < 4000; ++n) {
    SCOPED_TRACE(n);
    for (i32 c = 0; c < 2; ++c) {
      mcam_t& k = s_mcam[c];
      k.x = next(-2000, 2000), k.y = next(-5000, 5000), k.z = next(-600, 0);
      k.r = n % 10 == 0 ? next(-50, 50) : next(-0.3f, 0.3f);
      k.twist = n % 4 == 0 ? 0 : next(-2, 2);
      k.hbend = next(-300, 300), k.vbend = next(-300, 300), k.pitch = next(-200, 0);
      k.offset_x = next(-50, 50), k.offset_y = next(-50, 50), k.offset_z = next(-300, 50);
    }
    // For n % 3 == 2 camera 0 is fitted while camera 1, with its x not 0, is the active one.
    ss_active_cam_index = n % 3 == 0 ? 1 : 0;
    // Camera 1 stops being the active one as the fit brings its x to 0.
    s_mcam[1].x = n % 3 == 0 ? 5 * (f32)(i32)next(-12, 12) : n % 3 == 1 ? 0 : s_mcam[1].x;
    ss_shake_x = next(-5, 5), ss_shake_y = next(-5, 5);
    ss_ground_offset = n % 2 ? next(200, 1500) : 0;
    ss_wave_half_length = next(-100, 800), ss_wave_amplitude = next(-200, 200);
    ss_draw_distance = next(100, 8000);
    const mcam_t& view = s_mcam[ss_active_cam_index];
    // The narrow spread gives packs that can fit the screen, the wide one packs that run into the
    // pass limit.
    const f32 cam_y = s_mcam[mcam_active_index()].y, spread = n % 5 == 0 ? 300.0f : 3000.0f;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      trovak_t& t = s_trovak[i];
      t = trovak_t{};
      t.active = next(0, 1) < 0.85f;
      s_players[i].joined = 1;
      s_players[i].out = next(0, 1) < 0.1f;
      t.x = view.x + next(-spread, spread);
      t.y = cam_y - next(-200, 3000);
      t.z = next(0, 1) < 0.1f ? next(1, 100) : next(-40, 0);
      t.vy = next(-20, 5);
      s_trovak[i + TROVAK_SLOTS].y_offset = next(-30, 0);
    }
    if (n % 50 == 7) s_trovak[1].x = NAN;
    // At this size a step of 5 is lost in rounding.
    if (n % 50 == 8) s_trovak[2].x = 1e30f;
    if (n % 4 == 2) {
      // The only vehicle, found by halving so that its screen x is a line's.
      for (i32 i = 1; i < TROVAK_SLOTS; ++i) s_trovak[i].active = 0;
      trovak_t& t = s_trovak[0];
      t.active = 1, t.z = 0, t.y = cam_y - next(100, 3000), s_players[0].out = 0;
      s_mcam[ss_active_cam_index].r = next(-0.3f, 0.3f);
      s_mcam[ss_active_cam_index].twist = 0;  // the screen x grows with x
      // The four lines take turns: n = 2 gives 80, 6 gives 100, 10 gives 380 and 14 gives 400.
      const f32 line = (f32)(n / 4 % 4 == 0 ? 80 : n / 4 % 4 == 1 ? 100 : n / 4 % 4 == 2 ? 380 : 400);
      const f32 z = t.z - 1 + s_trovak[TROVAK_SLOTS].y_offset;
      auto sx = [&](f32 x) { return mcam_project(ss_active_cam_index, x, t.y, z, 0).sx; };
      f32 lo = -1e6f, hi = 1e6f;
      // The halving needs the line between both ends; it then keeps sx(lo) below the line and
      // sx(hi) at or above it.
      ASSERT_LT(sx(lo), line);
      ASSERT_GT(sx(hi), line);
      for (i32 k = 0; k < 200; ++k) {
        const f32 mid = lo + (hi - lo) / 2;
        // No float lies between lo and hi any more, so hi is the first x that reaches the line.
        if (mid == lo || mid == hi) break;
        (sx(mid) < line ? lo : hi) = mid;
      }
      t.x = hi;
    }

    const mcam_t cameras[2] = {s_mcam[0], s_mcam[1]};
    passes_of_the_extents();
    const mcam_t want[2] = {s_mcam[0], s_mcam[1]};
    const f32 want_left = ss_trovak_extent_left, want_right = ss_trovak_extent_right;
    // The reference passes moved the cameras, so the fit gets the saved ones back and starts from
    // the same input.
    s_mcam[0] = cameras[0], s_mcam[1] = cameras[1];
    // Values the reference would not leave behind, so the fit has to write both extents itself.
    ss_trovak_extent_left = ss_trovak_extent_right = -7;
    ss_camera_screen_fit();
    // Compared as bytes, since a NaN in the input may reach the results and would fail an ordinary
    // comparison with itself.
    ASSERT_EQ(memcmp(want, s_mcam, sizeof want), 0) << want[ss_active_cam_index].x << " "
                                                     << s_mcam[ss_active_cam_index].x;
    ASSERT_EQ(memcmp(&want_left, &ss_trovak_extent_left, sizeof want_left), 0);
    ASSERT_EQ(memcmp(&want_right, &ss_trovak_extent_right, sizeof want_right), 0);
  }
  EXPECT_GT(on_line, 200);
  EXPECT_GT(at_limit, 200);
  EXPECT_GT(switched, 20);
}

}  // namespace
