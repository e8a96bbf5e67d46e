// The moonshot and the moon in the sandbox: the moonshot at its road's end,
// unseen until the camera comes within sight of it, then from the heroes'
// pose through the camera's sweep and the rockets' flight to the stage
// tally, with five and with six heroes; the moon's pull-back behind the
// credits into the ending music, the fade and the iris; both through the
// replay check and a save, load and save mid-flight; damaged records held.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MOONSHOT = 343,
  MOON = 358,
  TALLY = 174,
  LEVEL_MOONSHOT = 32,
  LEVEL_ENDING = 42,
  SET_UP = 1,
  POSE = 2,
  FLIGHT = 3,
};

// Where the script places the finale, and a camera within sight of it.
constexpr f32 k_pose_y = -66000;
constexpr f32 k_in_sight = k_pose_y + 2000;

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

class MoonshotScenes : public SandboxTest {
 protected:
  void TearDown() override { s_game.num_unlocked_vigilors = 6; }

  // The moonshot's stage as its script places it, with `heroes` unlocked and
  // as many riders, the camera at `camera_y` (by default within sight of the finale).
  static i32 enter_moonshot(i32 heroes, f32 camera_y = k_in_sight) {
    sandbox_scene_t scene;
    scene.level = LEVEL_MOONSHOT;
    scene.vehicles = heroes;
    scene.script_objects = true;
    scene.camera_y = camera_y;
    EXPECT_TRUE(sandbox_enter(scene));
    s_game.num_unlocked_vigilors = heroes;
    return find(MOONSHOT);
  }

  // The ending's moon, its camera a little short of `camera_y`.
  static i32 enter_moon(f32 camera_y) {
    sandbox_scene_t scene;
    scene.level = LEVEL_ENDING;
    scene.player_type = 6;  // the ending's
    scene.camera_y = camera_y;
    EXPECT_TRUE(sandbox_enter(scene));
    music_stop();  // whatever an earlier scene left playing
    return sandbox_add({.type = MOON, .x = 0, .y = camera_y - 2000, .z = -1500, .r = 8});
  }

  static u32 draws_of(const char* name, i64 tick) { return (u32)sandbox_sprite_draws(name, tick).size(); }
};

// At the road's start the finale waits: no sky over the road, the players'
// camera in charge and joining open.
TEST_F(MoonshotScenes, AtTheRoadsStartTheFinaleWaitsUnseen) {
  const i32 slot = enter_moonshot(5, 0);
  ASSERT_GE(slot, 0);
  s_game.join_allowed = 1;
  ASSERT_NEAR(s_mobj[slot].y, k_pose_y, 1.0f) << "the script's placement";
  sandbox_run(60);
  EXPECT_EQ(s_mobj[slot].state, SET_UP);
  EXPECT_EQ(mcam_active_index(), 0);
  EXPECT_EQ(draws_of("moonshot/colossar_close", -1), 0u);
  EXPECT_EQ(draws_of("backgrounds/stars", -1), 0u);
  EXPECT_EQ(s_game.join_allowed, 1);
}

TEST_F(MoonshotScenes, TheHeroesPoseTheCameraSweepsAndTheRocketsFlyToTheTally) {
  struct row_t {
    i32 heroes;
    u32 posed;     // hero sprites in a pose frame
    u32 circles;   // circles and sparkles of one flight frame
  };
  const row_t rows[] = {{5, 5, 5 * 256}, {6, 6, 6 * 256}};
  for (const row_t& row : rows) {
    const i32 slot = enter_moonshot(row.heroes);
    ASSERT_GE(slot, 0) << "the script places the moonshot";
    const mobj_t& m = s_mobj[slot];
    sandbox_run(1);
    ASSERT_EQ(m.state, POSE);
    EXPECT_EQ(mcam_active_index(), 1) << "the second camera takes the scene";

    // The sweep: the camera rises ever faster once it is under way, the clock
    // held at 256 until then and counting down through the voice lines after.
    std::vector<i32> clock;
    u32 pose_frames = 1;
    f32 lowest = s_mcam[1].z;
    while (m.state == POSE && pose_frames < 400) {
      sandbox_run(1);
      ++pose_frames;
      clock.push_back(m.misc5);
      lowest = fminf(lowest, s_mcam[1].z);
    }
    ASSERT_EQ(m.state, FLIGHT) << row.heroes;
    // The camera passes the heroes as it sweeps back: each unlocked hero's pose shows.
    u32 heroes = 0;
    for (i32 k = 1; k <= 6; ++k) heroes += draws_of(("select/vigilor_" + std::to_string(k)).c_str(), -1) > 0 ? 1 : 0;
    EXPECT_EQ(heroes, row.posed) << row.heroes;
    // Fast at the ends and slow in the middle: t passes 0.75 on the 206th frame
    // from the set-up (the first frame the sandbox runs with its camera in sight).
    EXPECT_EQ(pose_frames, 206u);
    EXPECT_LT(lowest, -1000.0f) << "the camera climbed";
    for (i32 line : {255, 243, 237, 225, 213, 201}) {
      EXPECT_EQ(std::count(clock.begin(), clock.end(), line), 1) << line;
    }

    // The flight: every hero's rocket, the stars fading in, the tally after the tilt.
    sandbox_run(40);
    u32 circles = draws_of("circle_5", sandbox_tick() - 1) + draws_of("circle_6", sandbox_tick() - 1);
    EXPECT_EQ(circles, row.circles) << row.heroes;
    EXPECT_GT(draws_of("circle_6", sandbox_tick() - 1), 0u) << "sparkles in the trails";
    EXPECT_GE(ss_rocket_voice, 0) << "the rockets' loop plays";
    u32 tilted = 0, tally = 0;
    for (u32 k = 0; k < 2000 && tally == 0; ++k) {
      sandbox_run(1);
      if (tilted == 0 && m.fmisc3 < -1.0f) tilted = sandbox_tick();
      if (sandbox_count(sandbox_record().spawns, TALLY) > 0) tally = sandbox_tick();
    }
    ASSERT_GT(tilted, 0u);
    // The brightness passes 400 on the 400th frame after the tilt passes -1, and
    // the frame after it sees that and spawns the tally.
    EXPECT_EQ(tally, tilted + 401);
    sandbox_run(10);
    EXPECT_TRUE(results_active()) << "the stage tally opens the results";
  }
}

TEST_F(MoonshotScenes, TheRocketsSpreadOverEqualStepsOfTheHeroesUnlocked) {
  // Late in the flight the heads stand on the circle of their spread: five heroes 72 degrees apart, six 60.
  for (i32 heroes : {5, 6}) {
    const i32 slot = enter_moonshot(heroes);
    mobj_t& m = s_mobj[slot];
    while (m.state != FLIGHT) sandbox_run(1);
    m.fmisc2 = 1;  // the spread complete
    sandbox_run(1);
    // The head of each rocket (circle j = 0) lies at the spread's x for its step.
    const f32 step = 6.28f / (f32)heroes;
    const f32 frame = (f32)(s_game.frame - 1);
    u32 found = 0;
    for (i32 k = 0; k < heroes; ++k) {
      const f32 x = m.x + 320 * cosf(frame / 100 + (f32)k * step);
      const f32 y = m.y + 120 * sinf(0 + (f32)k * step);
      const f32 z = s_mcam[1].z + m.vz / 0.94f - 200 * ((f32)k - (f32)heroes / 2);
      const mcam_projection_t at = sandbox_project(x, y, z);
      found += sandbox_sprite_draws("circle_5", sandbox_tick() - 1, at.sx, at.sy, 1.0f).size() > 0 ? 1 : 0;
    }
    EXPECT_EQ(found, (u32)heroes) << heroes;
  }
}

TEST_F(MoonshotScenes, TheMoonPullsBackIntoTheEndingMusicTheFadeAndTheIris) {
  const i32 slot = enter_moon(30990);
  const mobj_t& m = s_mobj[slot];
  const u32 ending = hash_name("mus_cutscene_ending");
  u32 crossed = 0, music = 0, faded = 0, iris = 0;
  f32 second_frame_y = 0, shadow_y = 0;  // where the queen's second frame and her shadow first showed
  for (u32 k = 0; k < 3200 && (music == 0 || faded == 0 || iris == 0); ++k) {
    sandbox_run(1);
    const f32 y = s_mcam[mcam_active_index()].y;
    if (crossed == 0 && y > 31000) crossed = sandbox_tick();
    if (second_frame_y == 0 && draws_of("props/rquessa_3_f2", sandbox_tick() - 1) > 0) second_frame_y = y;
    if (shadow_y == 0 && draws_of("props/rquessa_3", sandbox_tick() - 1) == 2) shadow_y = y;
    if (music == 0 && s_music.name_hash == ending) music = sandbox_tick();
    if (iris == 0 && draws_of("props/blade", sandbox_tick() - 1) > 0) iris = sandbox_tick();
    if (faded == 0 && m.misc6 >= 255) faded = sandbox_tick();
  }
  ASSERT_GT(crossed, 0u);
  EXPECT_GT(shadow_y, 31500.0f);
  EXPECT_LT(shadow_y, 31502.0f) << "her shadow once the camera passes 31500";
  EXPECT_GT(second_frame_y, 32200.0f);
  EXPECT_LT(second_frame_y, 32204.0f) << "her second frame flickering in from 32200";
  EXPECT_EQ(music, crossed + 300) << "the ending music 300 frames after the camera passes 31000";
  ASSERT_GT(iris, 0u);
  EXPECT_EQ(draws_of("props/blade", iris - 1), 24u) << "a ring of 24 blades";
  EXPECT_NEAR(s_mcam[mcam_active_index()].y, 30990 + 0.5f * (f32)sandbox_tick(), 2.0f) << "half a unit a frame";
  ASSERT_GT(faded, 0u);
  const f32 vehicle_y = s_trovak[0].y;
  sandbox_run(1);
  EXPECT_EQ(sandbox_shape_draws(SANDBOX_DRAW_RECT, sandbox_tick() - 1, rgba(0, 0, 0, 255)).size(), 1u)
      << "the black over the whole screen";
  sandbox_run(60);
  EXPECT_EQ(s_trovak[0].y, vehicle_y) << "the vehicles held";
  EXPECT_EQ(s_game.join_allowed, 0);
  // The ring comes closer and closes.
  sandbox_run(700);
  EXPECT_EQ(m.vy, -1200.0f);
  EXPECT_GT(m.fmisc3, 0.5f);
}

TEST_F(MoonshotScenes, TheEndingsScriptStartsThePullBackShortOfTheQueen) {
  harness_reset_game();
  players_reset();
  s_players[0].joined = 1;
  s_players[0].health = 100;
  game_set_mode(GAME_MODE_VEHICLE, LEVEL_ENDING, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_GE(find(MOON), 0) << "the script places the moon";
  const f32 y0 = s_mcam[mcam_active_index()].y;
  harness_ticks(100);
  const f32 y1 = s_mcam[mcam_active_index()].y;
  EXPECT_GT(y0, 29000.0f);
  EXPECT_LT(y1, 31000.0f);
  EXPECT_NEAR(y1 - y0, 50.0f, 1.0f) << "half a unit a frame";
}

TEST_F(MoonshotScenes, BeyondY33000TheCameraCreepsAndTheFadeOutIsAskedAgain) {
  const i32 slot = enter_moon(33000);
  sandbox_run(20);
  EXPECT_EQ(s_mobj[slot].misc8, 1) << "the music clock set back every frame";
  EXPECT_NEAR(s_mcam[mcam_active_index()].y, 33000 + 0.1f * 20, 0.05f);
  EXPECT_NE(s_music.name_hash, hash_name("mus_cutscene_ending")) << "only the fade, no ending music";
}

TEST_F(MoonshotScenes, AFlightAndTheMoonReplayToOneHashAndSaveAgainToTheSameBytes) {
  const i32 slot = enter_moonshot(6);
  while (s_mobj[slot].state != FLIGHT) sandbox_run(1);
  sandbox_run(20);  // mid-flight, the rocket loop playing
  const u32 t0 = sandbox_tick();
  replay_check(120, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);

  enter_moon(31950);
  replay_check(200, sandbox_play);
  bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(MoonshotScenes, DamagedRecordsAreHeld) {
  struct row_t {
    const char* what;
    i32 type;
    i32 state;
    f32 progress, tilt, vz, ring;
    i32 clock, brightness, heroes_clock, music, fade;
  };
  const f32 nan = NAN;
  const row_t rows[] = {
      {"a sweep past its end", MOONSHOT, POSE, 1e30f, 0, 0, 0, 256, 0, 80, 0, 0},
      {"no numbers in the flight", MOONSHOT, FLIGHT, nan, nan, nan, 0, -2000000000, -2147483647, 0, 0, 0},
      {"counters at their ends", MOONSHOT, FLIGHT, 0.5f, -1.2f, 0, 0, -2147483647, -2147483647, -2147483647, 0, 0},
      {"an unknown state", MOONSHOT, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"a moon without numbers", MOON, 3, nan, nan, 0, nan, 0, 0, 0, 2147483647, -5},
      {"a moon's counters at their ends", MOON, 3, 0, 1e9f, 0, 1e9f, 0, 0, 0, -2147483647, 2147483647},
  };
  for (const row_t& row : rows) {
    sandbox_scene_t scene;
    scene.level = row.type == MOON ? LEVEL_ENDING : LEVEL_MOONSHOT;
    scene.player_type = row.type == MOON ? 6 : 1;
    scene.camera_y = row.type == MOON ? 32500 : 0;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 slot = sandbox_add({.type = row.type, .x = 840, .y = -1200, .z = -240, .r = 8});
    mobj_t& m = s_mobj[slot];
    m.state = row.state;
    m.fmisc2 = row.progress, m.fmisc3 = row.tilt, m.vz = row.vz, m.vy = row.ring;
    m.misc5 = row.clock, m.health = row.brightness, m.misc6 = row.type == MOON ? row.fade : row.heroes_clock;
    m.misc8 = row.music;
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes)) << row.what;
    sandbox_run(30);
    EXPECT_TRUE(live(slot, row.type)) << row.what;
    if (row.type == MOON) {
      EXPECT_GE(m.misc6, 0) << row.what;
      EXPECT_LE(m.misc6, 255) << row.what;
      EXPECT_GE(m.vy, -1200.0f) << row.what;
      EXPECT_LE(m.vy, 0.0f) << row.what;
    } else if (row.state == FLIGHT) {
      EXPECT_GE(m.fmisc2, 0.0f) << row.what;
      EXPECT_LE(m.fmisc2, 1.0f) << row.what;
      EXPECT_GE(m.fmisc3, -1.4f) << row.what;
    }
  }
}

}  // namespace
