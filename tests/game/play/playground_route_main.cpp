// The battle machines' playground (level 20) through the real program loop:
// the platform's main loop on SDL's offscreen driver over an empty save
// folder, SDL key events only. Enter at the main menu (entered once loading
// ends, as the quit route enters it) drops the keyboard into slot 0, chooses
// the story and the first (empty) save slot, which joins the slot; the
// playground, which no menu leads to, is then entered as the main menu was.
// There Space jumps the joined machine off the ground and it lands, and X
// with the right arrow dodges it aside with its grace frames. The program ends with code 0 once each step has come about,
// well before its tick limit; its test fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> playground_route
#include <stdio.h>

#include "../route_program.h"
#include "input/input.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3000;
const i32 PLAYGROUND = 20;
const u32 KEY_X = INPUT_KEY_A + ('x' - 'a');

enum step_t { ENTERING, JOINING, STARTING, JUMP, LANDING, DODGE, DONE };

route_tick_fn s_game_tick;
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
bool s_gave_up;
// What each step saw.
u32 s_joined_at, s_started_at;
f32 s_lowest_z, s_dodge_vx;
i32 s_dodge_inv;
bool s_landed;

const trovak_t& vehicle_0() { return s_trovak[0]; }

bool in_playground() {
  return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active && super_scaler_current_level() == PLAYGROUND;
}

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
}

u32 since() { return s_ticks - s_step_at; }

// Before each tick: one step of the script, on what the last tick left.
void script() {
  const trovak_t& v = vehicle_0();
  switch (s_step) {
    case ENTERING:
      if (!game_startup_loading()) {
        game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
        next(JOINING);
      }
      break;
    case JOINING:
      // Enter every 40 ticks: it drops the keyboard into slot 0 at the main menu, chooses the story and the
      // first (empty) save slot, which joins the slot. The playground has no menu of its own: it is entered
      // as the quit route enters the main menu, once the slot has joined and the new game has settled.
      if (since() % 40 == 10 || since() % 40 == 13) route_push_input_key(INPUT_KEY_ENTER, since() % 40 == 10);
      if (s_players[0].joined && s_players[0].device == PLAYER_DEVICE_KEYBOARD && !s_game.transition_active &&
          since() % 40 == 30) {
        s_joined_at = s_ticks;
        game_set_mode(GAME_MODE_VEHICLE, PLAYGROUND, TRANSITION_INSTANT, 0);
        next(STARTING);
      }
      break;
    case STARTING:
      if (in_playground() && v.active && !ss_freeze && since() >= 30) {
        s_started_at = s_ticks;
        s_lowest_z = v.z;
        route_push_input_key(INPUT_KEY_SPACE, true);
        next(JUMP);
      }
      break;
    case JUMP:
      if (v.z < s_lowest_z) s_lowest_z = v.z;
      if (since() == 6) {
        route_push_input_key(INPUT_KEY_SPACE, false);
        next(LANDING);
      }
      break;
    case LANDING:
      // Once down, the dodge's own counter has long passed what it needs.
      if (v.z == 0 && v.mj == 0 && since() >= 40) {
        s_landed = true;
        route_push_input_key(INPUT_KEY_RIGHT, true);
        route_push_input_key(KEY_X, true);
        next(DODGE);
      }
      if (since() > 200) next(DODGE);
      break;
    case DODGE:
      if (since() == 2) {
        s_dodge_vx = v.vx;
        s_dodge_inv = v.inv;
        route_push_input_key(KEY_X, false);
        route_push_input_key(INPUT_KEY_RIGHT, false);
        next(DONE);
      }
      break;
    case DONE:
      s_platform.quit = 1;
      break;
  }
}

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  script();
  if (s_ticks >= TICK_LIMIT) {
    s_gave_up = true;
    s_platform.quit = 1;
  }
  return s_game_tick(app, dt);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_game_tick);
}

int main(int argc, char** argv) {
  const int code = platform_main(argc, argv);
  // The dodge starts at 12 a frame, which the machine pass of the same frame eases by 0.95.
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && s_lowest_z < -20 && s_landed &&
                      s_dodge_vx == 12.0f * 0.95f && s_dodge_inv > 0;
  fprintf(passed ? stdout : stderr,
          "playground route: code %d; slot 0 joined with Enter by tick %u, the playground running with vehicle 0 "
          "at tick %u; Space lifted it to z %.1f%s; X with the right arrow dodged at vx %.1f with %d grace frames; "
          "%u ticks in all%s\n",
          code, s_joined_at, s_started_at, s_lowest_z, s_landed ? " and it landed" : ", no landing", s_dodge_vx,
          s_dodge_inv, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
