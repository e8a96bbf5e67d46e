// The bikes' muzzle flares as a player sees them on OpenGL on the city of
// level 4: C's shot draws its two flares 10 units either side of the bike
// (each 29 to 89 units wide, so on the screen they run into one), and Z's
// super burst one flare centred on the bike with every pair of shots. Once
// the level's opening is over, the bike is put on the track ahead of the
// camera, settled, as its swoop-in leaves it.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "input/input.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');
const u32 k_key_z = INPUT_KEY_A + ('z' - 'a');

// The flare's placeholder colour, (255, 230, 120), apart from the city's white, grey, blue and its yellow dashes.
bool flare(u32 c) { return red(c) > 235 && green(c) > 205 && green(c) < 250 && blue(c) > 90 && blue(c) < 150; }

class VehicleBikeFlareGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
    game_set_mode(GAME_MODE_VEHICLE, 4, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), 4);
    ASSERT_EQ(ss_player_type, 5);
    ss_video_pending = 0;
    // The level's opening runs as a player sees it: the intermission, then
    // the bolt's window opening and the "GO" prompt, each to its end.
    for (i32 k = 0; k < 1000 && (ss_freeze != 0 || ss_go_prompt_state != 0); ++k) harness_ticks(1);
    ASSERT_EQ(ss_freeze, 0);
    ASSERT_EQ(ss_go_prompt_state, 0);
    // The bike's own flares alone: the stage's convoy (its manager, carriers
    // and tank grells) goes, or its smoke would hide the flares; the road's
    // own objects stay.
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      const i32 t = s_mobj[i].type;
      if (s_mobj[i].state > 0 && (t == 149 || t == 150 || (t >= 216 && t <= 220))) mobj_clear(i);
    }
    s_player_count = 1;  // as slot 0's join counts it: the bike camera's height follows the players counted
  }
  void TearDown() override {
    harness_key(k_key_c, false);
    harness_key(k_key_z, false);
    harness_reset_game();
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  // Bike 0 in the middle of the road 200 ahead of the camera, its swoop-in over; the camera
  // level and upright 80 above the road, as the ride has it once the level's opening has run.
  static void settle() {
    mcam_t& cam = s_mcam[mcam_active_index()];
    cam.x = 0;
    cam.z = -80;
    cam.pitch = 0;
    cam.offset_r = 0;
    ss_cam_x_smooth = 0;
    trovak_t& t = s_trovak[0];
    t.x = cam.x;
    t.y = cam.y - 200;
    t.fmisc1 = t.fmisc2 = 0;
    ss_trovak_tilt_v[0] = 0;
  }
  // Where the flares stand on the screen: the flare's point through the active camera.
  static mcam_projection_t flare_point(f32 dx) {
    const trovak_t& t = s_trovak[0];
    return mcam_project(mcam_active_index(), t.x + ss_trovak_tilt_v[0] / 1.5f + dx, t.y + t.fmisc1 + t.y_offset - 4,
                        t.z - 42 + s_trovak[TROVAK_SLOTS].y_offset, 0);
  }
  // Flare-coloured pixels in the band of rows around screen y `sy`, from x0 to x1.
  static i32 flare_pixels(const harness_picture_t& p, f32 sy, i32 x0, i32 x1) {
    auto clamp = [](i32 v, i32 hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    const i32 y = isfinite(sy) ? (i32)fminf(fmaxf(sy, -1000), 1000) : 0;
    return harness_picture_count(p, clamp(x0, 480), clamp(y - 40, 270), clamp(x1, 480), clamp(y + 40, 270), flare);
  }
  // Ticks with `key` (0: none) down on the first, bike 0 put back where settle() puts it before each; the
  // picture after the last, and in *at where its flares stand on it.
  static harness_picture_t tick_with(u32 key, i32 ticks, mcam_projection_t* at, const char* name) {
    if (key) harness_key(key, true);
    for (i32 k = 0; k < ticks; ++k) {
      settle();
      harness_ticks(1);
      if (key) harness_key(key, false);
    }
    *at = flare_point(0);
    // The frame block's time comes from the clock, and the rainbow over a
    // bike in grace scrolls with it through colours the flare test counts:
    // every picture is drawn at the same moment.
    platform_set_time_source([] { return 0.0; }, nullptr);
    harness_picture_t p = harness_draw_picture();
    platform_set_time_source(nullptr, nullptr);
    harness_picture_dump(p, name);
    return p;
  }
  static i32 shots() {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == BULLET_SHOT && b.owner == 0;
    return n;
  }
};

TEST_F(VehicleBikeFlareGl, TheShotsFlaresStandEitherSideOfTheBike) {
  mcam_projection_t at = {};
  const harness_picture_t before = tick_with(0, 1, &at, "vehicle_bike_before_shot");
  ASSERT_EQ(before.width, 960);
  EXPECT_LT(flare_pixels(before, at.sy, 0, 480), 20) << "no flare before the shot";

  // The flares' sizes and turns are drawn: the shot's tick starts from the game's first random state, whatever
  // the level's objects drew before it.
  s_game.rng_state = GAME_RNG_SEED;
  const i32 shots_before = shots();
  const harness_picture_t p = tick_with(k_key_c, 1, &at, "vehicle_bike_shot_flares");
  ASSERT_EQ(shots(), shots_before + 1) << "C fired";
  const i32 cx = (i32)lroundf(at.sx);
  const i32 left = flare_pixels(p, at.sy, cx - 80, cx), right = flare_pixels(p, at.sy, cx, cx + 80);
  EXPECT_GT(left, 60) << right;
  EXPECT_GT(right, 60) << left;
  EXPECT_LT(flare_pixels(p, at.sy, 0, cx - 120) + flare_pixels(p, at.sy, cx + 120, 480), 20) << "only at the bike";
}

TEST_F(VehicleBikeFlareGl, TheSuperBurstDrawsOneFlareOnTheBikeWithEveryPair) {
  // Smoke the convoy threw before it went drifts over the bike through the burst.
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    if (s_bullets[i].state && s_bullets[i].owner < 0) bullet_clear(i);
  }
  s_players[0].super = 200;
  mcam_projection_t at = {};
  tick_with(0, 1, &at, "vehicle_bike_before_super");
  const harness_picture_t p = tick_with(k_key_z, 1, &at, "vehicle_bike_super_flare");
  ASSERT_EQ(s_trovak[0].weapon, 1) << "Z started the burst";
  const i32 cx = (i32)lroundf(at.sx);
  const i32 left = flare_pixels(p, at.sy, cx - 100, cx), right = flare_pixels(p, at.sy, cx, cx + 100);
  EXPECT_GT(left + right, 200);
  // One flare on the bike's line: its columns reach as far to each side of
  // it (the bike drawn over the flare's middle hides more of its right half).
  i32 first = -1, last = -1;
  for (i32 x = cx - 100; x < cx + 100; ++x) {
    if (flare_pixels(p, at.sy, x, x + 1) == 0) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_LE(abs(first + last - 2 * cx), 6) << "from " << first << " to " << last << " around " << cx;
  EXPECT_LT(flare_pixels(p, at.sy, 0, cx - 140) + flare_pixels(p, at.sy, cx + 140, 480), 20) << "only at the bike";

  // Four ticks later the next pair comes with the next flare; the frames between draw none.
  const harness_picture_t between = tick_with(0, 1, &at, "vehicle_bike_super_between");
  EXPECT_LT(flare_pixels(between, at.sy, 0, 480), 20);
  const harness_picture_t next = tick_with(0, 3, &at, "vehicle_bike_super_next");
  EXPECT_GT(flare_pixels(next, at.sy, 0, 480), 200);
}

}  // namespace
