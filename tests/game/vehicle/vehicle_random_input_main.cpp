// Seeded random input for the vehicle levels, through the headless game:
// slot 0 on the keyboard, further slots on plugged pads, each key and button
// turned on and off at random so that presses, holds and releases all come
// about, and for the first-person fights (types 4 and 7) the fight's counters
// set at random as its blocks would leave them. Each tick is drawn. When the
// game leaves the level (a game over, a level's end), the level is entered
// again. Every 5000 ticks and at the end the run checks that the vehicles'
// positions are finite and that the state saves, loads and saves to the same
// bytes. Built to run long under the sanitizers; the ordinary suites run it
// with the short default.
//
//     vehicle_random_input [--type N] [--level L] [--ticks N] [--seed S]
//
// Without --type it runs every player type, 0 to 7, on its level (type 6 on
// levels 22 and 5); --level puts the type on another level. The exit code is 0
// when every check held.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 DEFAULT_TICKS = 600;
const u32 CHECK_PERIOD = 5000;

struct run_case_t {
  i32 type, level, players;
};

// Each player type on the level that runs it (types 2 and 3 have no level of
// their own: the battle machines' playground, with the type set over it).
const run_case_t k_cases[] = {{0, 0, 1}, {1, 20, 6}, {2, 20, 1}, {3, 20, 1}, {4, 18, 1},
                              {5, 4, 1}, {6, 22, 1}, {6, 5, 1},  {7, 19, 1}};

const u32 k_keys[] = {INPUT_KEY_LEFT, INPUT_KEY_RIGHT, INPUT_KEY_UP,
                      INPUT_KEY_DOWN, INPUT_KEY_SPACE, INPUT_KEY_A + ('x' - 'a'),
                      INPUT_KEY_A + ('c' - 'a'), INPUT_KEY_A + ('z' - 'a')};
const u32 k_pad_buttons[] = {INPUT_BUTTON_A, INPUT_BUTTON_B, INPUT_BUTTON_X, INPUT_BUTTON_Y};
const u32 KEY_COUNT = sizeof k_keys / sizeof k_keys[0];

// The input's own generator (xorshift64*), apart from the game's random numbers.
struct input_rng_t {
  u64 s;
  u32 next() {
    s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
    return (u32)((s * 0x2545F4914F6CDD1Dull) >> 32);
  }
  bool one_in(u32 n) { return next() % n == 0; }
  f32 unit() { return (f32)(next() >> 8) / 16777216.0f; }
};

struct slot_input_t {
  i32 pad;  // -1: the keyboard
  bool held[KEY_COUNT];
  f32 stick_x, stick_y;
};

struct run_t {
  run_case_t c;
  input_rng_t rng;
  slot_input_t slots[TROVAK_SLOTS];
  u32 entries, checks, failures;
  u32 moving_ticks;    // ticks that moved vehicle 0 or the level camera
  u32 sideways_ticks;  // ticks that moved vehicle 0 or the level camera sideways
};

bool finite_vehicles() {
  for (const trovak_t& t : s_trovak) {
    const f32 v[] = {t.x, t.y, t.z, t.vx, t.vy, t.vz, t.mj, t.y_offset, t.drift};
    for (f32 f : v) {
      if (!isfinite(f)) return false;
    }
  }
  return true;
}

bool in_level(const run_t& r) {
  return s_game.mode == GAME_MODE_VEHICLE && super_scaler_current_level() == r.c.level;
}

void enter(run_t* r) {
  game_set_mode(GAME_MODE_VEHICLE, r->c.level, TRANSITION_INSTANT, 0);
  harness_ticks(1, true);
  ++r->entries;
  // The level's opening (its video and intro hold) is skipped: the run is about the vehicles.
  ss_freeze = 0;
  ss_video_pending = 0;
  // The battle machines join on the camera's line, untouchable, where they neither steer nor fire until
  // their own pass has brought them out: the run puts them out on the track at once.
  if (ss_player_type == 1) {
    for (i32 i = 0; i < r->c.players; ++i) s_trovak[i].y = s_mcam[0].y - 300;
  }
}

void check(run_t* r, u32 tick) {
  ++r->checks;
  const std::vector<u8> bytes = harness_state_bytes();
  const bool finite = finite_vehicles();
  const bool loaded = harness_state_load(bytes);
  const bool same = loaded && harness_state_bytes() == bytes;
  if (finite && same) return;
  ++r->failures;
  fprintf(stderr, "type %d, level %d, tick %u: %s%s\n", r->c.type, r->c.level, tick,
          finite ? "" : "a vehicle's position or speed is not finite; ",
          !loaded ? "its own state was refused" : same ? "" : "save, load and save gave other bytes");
}

// One tick of random input: each key or button changes with a chance of one in
// eight, so holds last a few ticks; the pads' sticks wander.
void random_input(run_t* r) {
  for (i32 i = 0; i < r->c.players; ++i) {
    slot_input_t& s = r->slots[i];
    for (u32 k = 0; k < KEY_COUNT; ++k) {
      if (r->rng.one_in(8)) s.held[k] = !s.held[k];
    }
    if (s.pad < 0) {
      for (u32 k = 0; k < KEY_COUNT; ++k) harness_key(k_keys[k], s.held[k]);
      continue;
    }
    if (r->rng.one_in(6)) s.stick_x = r->rng.unit() * 2 - 1;
    if (r->rng.one_in(6)) s.stick_y = r->rng.unit() * 2 - 1;
    u32 buttons = 0;
    for (u32 b = 0; b < 4; ++b) buttons |= s.held[b] ? 1u << k_pad_buttons[b] : 0;
    harness_pad(s.pad, buttons, s.stick_x, s.stick_y);
  }
  if (r->c.type == 4 || r->c.type == 7) {  // the fight's counters as its blocks will leave them
    ss_fp_up = (i32)(r->rng.next() % 3);
    ss_fp_down = (i32)(r->rng.next() % 3);
    ss_dodge_left = r->rng.one_in(20);
    ss_dodge_right = r->rng.one_in(20);
    s_trovak[2].vy = r->rng.unit();
  }
}

// Slots 1 and up on pads that have shown activity, so each has its port.
bool join_slots(run_t* r) {
  players_reset();
  for (i32 i = 0; i < r->c.players; ++i) {
    slot_input_t& s = r->slots[i];
    s = slot_input_t{};
    s.pad = -1;
    player_t& p = s_players[i];
    p.joined = 1;
    p.input_active = 1;
    p.lives = 2;
    p.health = 100;
    p.device = PLAYER_DEVICE_KEYBOARD;
    if (i == 0) continue;
    s.pad = harness_pad_plug();
    if (s.pad < 0) return false;
    harness_pad(s.pad, 1u << INPUT_BUTTON_BACK, 0, 0);
    harness_ticks(1);
    harness_pad(s.pad, 0, 0, 0);
    harness_ticks(1);
    p.device = s_input->pads[s.pad].activity_slot;
  }
  return true;
}

void leave(run_t* r) {
  for (u32 key : k_keys) harness_key(key, false);
  for (i32 i = 1; i < r->c.players; ++i) harness_pad_unplug(r->slots[i].pad);
  harness_reset_game();
}

bool play(const run_case_t& c, u32 ticks, u64 seed) {
  run_t r = {};
  r.c = c;
  r.rng.s = seed * 0x9E3779B97F4A7C15ull + (u64)c.type * 131 + (u64)c.level + 1;
  const auto start = std::chrono::steady_clock::now();
  if (!join_slots(&r)) {
    fprintf(stderr, "type %d: no pad to plug for the other slots\n", c.type);
    return false;
  }
  enter(&r);
  for (u32 t = 0; t < ticks; ++t) {
    if (!in_level(r)) enter(&r);
    if (ss_player_type != c.type) ss_player_type = c.type;
    random_input(&r);
    const trovak_t before = s_trovak[0];
    const mcam_t cam = s_mcam[ss_active_cam_index];
    harness_ticks(1, true);
    const mcam_t& now = s_mcam[ss_active_cam_index];
    r.moving_ticks += before.x != s_trovak[0].x || before.y != s_trovak[0].y || before.z != s_trovak[0].z ||
                      cam.x != now.x || cam.y != now.y;
    r.sideways_ticks += before.x != s_trovak[0].x || cam.x != now.x;
    if ((t + 1) % CHECK_PERIOD == 0 || t + 1 == ticks) check(&r, t);
  }
  const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
  printf("type %d on level %d, %d player%s: %u ticks in %.1f s, %u of them moving (%u sideways), the level entered %u times, "
         "%u checks, %u failed\n",
         c.type, c.level, c.players, c.players == 1 ? "" : "s", ticks, seconds, r.moving_ticks, r.sideways_ticks, r.entries, r.checks,
         r.failures);
  leave(&r);
  return r.failures == 0;
}

bool number_arg(const char* text, u64* out) {
  char* end = nullptr;
  const unsigned long long v = strtoull(text, &end, 10);
  if (!*text || *end) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  u64 type = ~0ull, level = ~0ull, ticks = DEFAULT_TICKS, seed = 1;
  for (i32 i = 1; i < argc; ++i) {
    u64* out = !strcmp(argv[i], "--type")    ? &type
               : !strcmp(argv[i], "--level") ? &level
               : !strcmp(argv[i], "--ticks") ? &ticks
               : !strcmp(argv[i], "--seed")  ? &seed
                                             : nullptr;
    if (!out || i + 1 >= argc || !number_arg(argv[++i], out) || (out == &type && type > 7) ||
        (out == &ticks && (ticks == 0 || ticks > 100000000))) {
      fprintf(stderr, "usage: %s [--type 0..7] [--level L] [--ticks N] [--seed S]\n", argv[0]);
      return 2;
    }
  }
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) {
    fprintf(stderr, "the game did not start\n");
    return 1;
  }
  bool passed = true, ran = false;
  for (const run_case_t& c : k_cases) {
    if (type != ~0ull && (u64)c.type != type) continue;
    run_case_t run = c;
    if (level != ~0ull) {
      if (ran) break;  // one run on the level asked for
      run.level = (i32)level;
    }
    ran = true;
    passed = play(run, (u32)ticks, seed) && passed;
  }
  harness_shutdown();
  return passed ? 0 : 1;
}
