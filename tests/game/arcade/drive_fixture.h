// The driving cabinet's game run through its own functions, for its tests:
// a fixed platform clock and seed, a scripted slot record, one tick at a time
// into a cleared render queue 3, and a hash of the whole game's state.
#pragma once

#include <vector>

#include "arcade/drive.h"
#include "core/types.h"
#include "players/players.h"

// Starts the game (harness_start on the backend, start-up loading), fixes the
// platform clock at `clock_seconds` and the arcade generator's seed source.
bool drive_test_start(bool opengl, f64 clock_seconds = 0.1);
void drive_test_set_clock(f64 seconds);

// The controls of one tick.
struct drive_controls_t {
  bool left = false, right = false, up = false, jump = false, jump_press = false, attack_press = false;
};
player_t drive_slot(const drive_controls_t& c);

// One frame of the driving game into an emptied queue 3; the commands it recorded.
u32 drive_tick(const drive_controls_t& c = {});

// The controls of a bot that accelerates up to speed 5, keeps to the road's
// centre and bombs the first car ahead in its lane; it presses start on the title.
drive_controls_t drive_bot(u32 tick);

// The busiest tick's state: racing at speed 7 on a night stage with a banner,
// every road tile slot laid as a barrier on screen, ten cars, twenty craters,
// 200 debris particles and every decoration live.
void drive_busiest();

// The whole driving game's state, to run a race again from the same start
// (the game carries fields over from one race to the next).
struct drive_snapshot_t {
  drive_state_t state;
  drive_player_t player;
  drive_bomb_t bomb;
  std::vector<drive_road_tile_t> tiles;
  std::vector<drive_scenery_t> scenery;
  std::vector<drive_deco_t> decos;
  std::vector<drive_car_t> cars;
  std::vector<drive_crater_t> craters;
  std::vector<drive_debris_t> debris;
};
drive_snapshot_t drive_snapshot();
void drive_restore(const drive_snapshot_t& snapshot);

// MurmurHash3 of every field of the driving game's state, field by field (no padding).
u32 drive_state_hash();

// Every wave the game started since the last call: wave index, then volume x 100.
void drive_sounds_record(bool on);
std::vector<i32> drive_sounds_take();
