// A fixture stage for heroes: the headless game after start-up with empty
// pools, a players block (spawn type 0, six start positions), two respawn
// points, the camera reset at x 240, and slot 0 joined on the keyboard.
// Steps run the heroes' side of a world step directly, with the slots'
// action flags set by the test; the harness tests drive the real game.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include "actors/actors.h"
#include "actors/combat.h"
#include "actors/entity.h"
#include "fx/fx.h"
#include "harness.h"
#include "input/input.h"
#include "heroes/hero.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

inline void fixture_stage() {
  memset(&s_level.players, 0, sizeof s_level.players);
  s_level.has_players = 1;
  s_level.players.enabled = 1;
  s_level.players.spawn_type = 0;
  for (i32 s = 0; s < 6; ++s) {
    s_level.players.start[s][0] = 150.0f + 30.0f * (f32)s;
    s_level.players.start[s][1] = 0.0f;
    s_level.players.start[s][2] = 240.0f;
  }
  s_level.players.walk_spawn[0] = 60.0f;
  s_level.players.walk_spawn[2] = 250.0f;
  s_level.respawn_count = 2;
  const f32 respawns[2][3] = {{200.0f, 0.0f, 250.0f}, {330.0f, 0.0f, 260.0f}};
  memcpy(s_level.respawns, respawns, sizeof respawns);
  s_level.stage_width = LEVEL_DEFAULT_STAGE_WIDTH;  // one screen: the camera stays at its reset
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
}

inline void join_slot(i32 slot, i32 device, u32 colour) {
  player_t* p = &s_players[slot];
  p->joined = 1;
  p->device = device;
  p->colour = colour;
  p->health = 100.0f;
  p->lives = 2;
  ++s_player_count;
}

// Whether the stage is in play: its transition over and slot 0's hero landed
// from its warp-in, standing idle.
inline bool hero_landed() {
  const hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  return !s_game.transition_active && h && h->actor.alive && h->state == HERO_STATE_IDLE;
}

// The fixture stage entered through the game's own mode switch with slot 0
// joined on `device` and a fixed seed; true once its hero stands in play.
inline bool enter_fixture_stage(i32 device, u32 colour = HERO_RED) {
  if (!harness_ticks_until([] { return !s_game.transition_active; })) return false;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
    harness_ticks(1);
  }
  // What the unit tests of this program may have left: heroes spawned outside a
  // stage, a slowed clock, a super attack.
  actor_pools_clear();
  s_game.time_scale = 1.0f;
  s_game.slowmo_frames = 0;
  s_game.super_active = s_game.super_freeze = s_game.super_starting = 0;
  players_reset();
  fixture_stage();
  join_slot(0, device, colour);
  s_game.player_input_active = 1;
  s_game.rng_state = 12345;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  return harness_ticks_until(hero_landed);
}

// A test on the fixture stage with slot 0's hero on the keyboard; it lets go
// of every key and leaves the stage afterwards, which empties it.
class KeyboardHeroStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(enter_fixture_stage(PLAYER_DEVICE_KEYBOARD));
    hero = s_hero_pool.lookup(s_players[0].hero);
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  hero_t* hero = nullptr;
};

// The heroes' side of n world steps: update, hit application, post update.
inline void heroes_step(i32 n = 1) {
  for (i32 i = 0; i < n; ++i) {
    fx_update_all();  // the warp-ins that land heroes
    heroes_update();
    actors_apply_hits();
    heroes_post_update();
  }
}

class HeroPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    actor_pools_clear();
    combat_boxes_clear();
    players_reset();
    fixture_stage();
    join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
    s_game.world_steps = 1;
    s_game.super_active = s_game.super_freeze = s_game.super_starting = 0;
    s_game.cutscene_active = 0;
    s_game.num_unlocked_vigilors = 5;
  }

  hero_t* spawn(i32 slot = 0) {
    const f32* s = s_level.players.start[slot];
    return hero_spawn(slot, s[0], s[1], s[2], 0, 0);
  }

  static player_t* slot0() { return &s_players[0]; }

  // Clears the slot's flags, then holds and presses the given actions for the next step.
  static void input(player_t* p, std::initializer_list<u32> held, std::initializer_list<u32> pressed = {}) {
    memset(p->held, 0, sizeof p->held);
    memset(p->pressed, 0, sizeof p->pressed);
    p->double_tap = 0;
    for (u32 a : held) p->held[a] = 1;
    for (u32 a : pressed) p->pressed[a] = 1;
  }

  static void step(i32 n = 1) { heroes_step(n); }
};
