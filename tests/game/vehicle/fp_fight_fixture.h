// The first-person fights' tests' scene: the headless game with the vehicle
// mode's state at its start, the colossar (vehicle 0) 2000 behind the boss
// record in slot 0, the lanes clear, `n` players in play whose action flags
// the test writes, rumble on for slot 0's pad, and render queue 4 emptied.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "players/players.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "vehicle/fp_fight.h"
#include "vehicle/frame_phases.h"
#include "vehicle/trovak.h"
#include "vehicle_draw_fixture.h"

class FirstPerson : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_draw_start();
    players_reset();
    kept_rumble = s_rumble_setting;
    s_rumble_setting = 1;
    s_rumble_queue.count = 0;
    s_game.cutscene_active = 0;
    ss_player_type = SS_PLAYER_FIRST_PERSON;
    boss(1, 0, -2000);
    s_trovak[0].y = 0;
  }
  void TearDown() override {
    vehicle_state_init();
    world_clear();
    players_reset();
    s_rumble_setting = kept_rumble;
    s_rumble_queue.count = 0;
    s_game.cutscene_active = 0;
  }
  // The boss record in slot 0 (the slot a level start names).
  static void boss(i32 state, f32 x, f32 y) {
    ss_boss_slot = 0;
    s_mobj[0].state = state;
    s_mobj[0].type = 22;
    s_mobj[0].misc2 = -1;
    s_mobj[0].x = x, s_mobj[0].y = y;
  }
  static void players(i32 n) {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      s_trovak[i].active = i < n;
      s_players[i].joined = i < n;
    }
    s_players[0].device = 0;
    s_player_count = (u32)n;
  }
  static void lanes(i32 left, i32 mid, i32 right) {
    ss_lane_threat[0] = left, ss_lane_threat[1] = mid, ss_lane_threat[2] = right;
  }
  static void flags_clear() {
    for (player_t& p : s_players) {
      memset(p.held, 0, sizeof p.held);
      memset(p.pressed, 0, sizeof p.pressed);
      p.held_left_any = p.held_right_any = 0;
    }
  }
  static void hold(i32 slot, u32 action, bool on = true) { s_players[slot].held[action] = on; }
  static void press(i32 slot, u32 action) {
    s_players[slot].held[action] = 1;
    s_players[slot].pressed[action] = 1;
  }
  // Recorded commands of queue 4 at depth key `depth`.
  static i32 at_depth(u32 depth) {
    i32 n = 0;
    for (u32 i = 0; i < world_count(); ++i) n += queued_depth(world_queue(), i) == depth;
    return n;
  }
  static bool is_sprite(u32 i) {
    render_cmd_fn f;
    memcpy(&f, world_queue()->data + render_key_offset(world_queue()->keys[i]), sizeof f);
    return f == render2d_exec_sprite;
  }
  // The recorded sprite of queue 4 that shows the mode bank's `name`; null when none does.
  static const sprite_cmd_t* drawn(const char* name) {
    const i32 index = bank_sprite(name);
    for (u32 i = 0; i < world_count(); ++i) {
      if (is_sprite(i) && shows(queued(world_queue(), i), index)) return queued(world_queue(), i);
    }
    return nullptr;
  }
  // How many game random numbers `step` draws (the generator is left where it took it).
  static i32 draws(const std::function<void()>& step) {
    const u32 before = s_game.rng_state;
    step();
    const u32 after = s_game.rng_state;
    s_game.rng_state = before;
    i32 n = 0;
    while (s_game.rng_state != after && n < 10000) game_rand(), ++n;
    return n;
  }
  i32 kept_rumble = 0;
};
