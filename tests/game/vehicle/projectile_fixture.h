// The projectiles' tests' scene: the headless game with the vehicle mode's
// state at its start, camera 0 at the origin 160 above the track, the
// battle machines' player type, vehicle 0 in play 300 ahead of the camera on
// pad 0, rumble on, and render queue 4 emptied.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "players/players.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/lock_on.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_draw_fixture.h"

class Projectiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_draw_start();
    players_reset();
    kept_rumble = s_rumble_setting;
    s_rumble_setting = 1;
    s_rumble_queue.count = 0;
    ss_bullet_hits = 0;
    s_mcam[0].z = -160;
    ss_player_type = 1;
    vehicle(0, 0, -300, 0);
    s_players[0].device = 0;
  }
  void TearDown() override {
    bullets_set_plain_scan(false);
    vehicle_state_init();
    scenery_init();
    world_clear();
    players_reset();
    s_rumble_setting = kept_rumble;
    s_rumble_queue.count = 0;
  }
  static void vehicle(i32 i, f32 x, f32 y, f32 z) {
    s_trovak[i].active = 1;
    s_trovak[i].x = x, s_trovak[i].y = y, s_trovak[i].z = z;
  }
  static void passes(i32 n) {
    for (i32 k = 0; k < n; ++k) bullets_update_all(0);
  }
  // How many game random numbers `step` draws (the generator is left where it took it).
  static i32 draws(const std::function<void()>& step) {
    const u32 before = s_game.rng_state;
    step();
    const u32 after = s_game.rng_state;
    s_game.rng_state = before;
    i32 n = 0;
    while (s_game.rng_state != after && n < 1000) game_rand(), ++n;
    return n;
  }
  i32 kept_rumble = 0;
};
