// The level camera after the vehicles moved: the battle machines' group
// camera (a wide pack, the catch-up, every machine down for 301 frames), the
// motorbikes' pace, the free camera's key help, the shake's decay and the
// music under the motorbikes' engines.
#include <math.h>

#include "projectile_fixture.h"
#include "render2d/render_list.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "vehicle/trovak.h"

namespace {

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
  EXPECT_NEAR(offset[1] - offset[0], -(600.0f - 490) / 10, 1e-3f);
}

TEST_F(CameraPlace, AMachineBehindTheLeaderCatchesUpByAFortiethAFrame) {
  machine(0, 0, -1000);
  machine(1, 50, -600);
  ASSERT_EQ(trovak_leader_pos().y, -1000.0f);
  ss_camera_placement();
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
  EXPECT_EQ(s_trovak[0].z, 10000.0f);
  render_list_t* world = render_queue_get(4);
  render_list_clear(world);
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
    EXPECT_FLOAT_EQ(s_mcam[4].y, fminf(pace, 8) * 0.998f) << f;
  }
}

TEST_F(CameraPlace, TheFreeCameraShowsItsKeyHelpOnlyWhereTheArrowsFlyIt) {
  ss_player_type = 6;
  render_list_t* help = render_queue_get(3);
  for (i32 level : {22, 19, 5}) {
    ss_level_index = level;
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
  EXPECT_EQ(ss_shake, 0.0f);
  const f32 x = ss_shake_x;
  ss_camera_follow();
  EXPECT_FLOAT_EQ(ss_shake_x, x - x / 3) << "the offset settles by a third a frame";
}

// The engines are entries 6 + slot of the loop voices, as the level start
// plays them; the entries after them hold no engine and leave the music be.
TEST_F(CameraPlace, TheMusicPlaysAt04UnderTheBikesEngines) {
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
    ss_loop_voices[c.entry] = 0;
    ss_camera_follow();
    EXPECT_NEAR(voice_get_volume(s_sound_buses[0].voice), 1.0f, 1e-4f);
  }
}

TEST_F(CameraPlace, TheGroundedCountLeavesOutTheDownAndTheOut) {
  machine(0, 0, -300);
  machine(1, 0, -300);
  machine(2, 0, -300);
  s_trovak[1].z = 5;
  s_players[2].out = 1;
  EXPECT_EQ(ss_camera_follow(), 1);
}

}  // namespace
