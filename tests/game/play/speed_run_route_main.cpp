// The bonus menu's speed run through the real program loop: the platform's
// main loop on SDL's offscreen driver over an empty save folder, SDL key
// events only. Once loading ends the six heroes that the story's end unlocks
// are counted as unlocked (the speed run opens only then) and the main menu
// is entered, as the quit route enters it; Down twice and Enter open the bonus
// menu, Down and Enter its speed run, and Enter starts the run, which opens
// on level 5 with the free camera's player type. That level opens on the
// hero select: the arrows held there while the level's frames run step slot
// 0's marker off the hero it started on. The program ends with code 0 once each step has come about, well
// before its tick limit; its test fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> speed_run_route
#include <stdio.h>

#include <initializer_list>

#include "../route_program.h"
#include "hud/hud.h"
#include "input/input.h"
#include "menus/bonus_menu.h"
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
const u32 KEY_PERIOD = 20;
const u32 HOLD_TICKS = 30;  // each arrow held this long on level 5
const i32 SPEED_RUN_LEVEL = 5;
const i32 FREE_CAMERA = 6;
const u32 k_arrows[] = {INPUT_KEY_UP, INPUT_KEY_DOWN, INPUT_KEY_LEFT, INPUT_KEY_RIGHT};

enum step_t { LOADING, MAIN_MENU, BONUS_MENU, SPEED_RUN_MENU, STARTING, ARROWS, DONE };

route_tick_fn s_game_tick;
u32 s_ticks, s_step_at, s_taps;
step_t s_step = LOADING;
bool s_gave_up;
// What the steps saw.
u32 s_bonus_at, s_menu_at, s_level_at;
i32 s_player_type = -1, s_time_start, s_time_run;
bool s_speed_run_hud, s_keyboard_slot, s_marker_moved;
f32 s_marker_start;  // the line-up place slot 0's marker points at before the arrows

bool settled(u32 mode) { return s_game.mode == mode && !s_game.transition_active; }

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
  s_taps = 0;
}

u32 since() { return s_ticks - s_step_at; }

// Taps the keys of `keys` in turn, one a key period (down on its tick 0, up on tick 3), from the step's start.
void tap_in_turn(std::initializer_list<u32> keys) {
  const u32 period = since() / KEY_PERIOD, phase = since() % KEY_PERIOD;
  if (period < 1 || period > keys.size() || (phase != 0 && phase != 3)) return;
  route_push_input_key(keys.begin()[period - 1], phase == 0);
}


void script() {
  switch (s_step) {
    case LOADING:
      if (!game_startup_loading()) {
        s_game.num_unlocked_vigilors = 6;
        game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
        next(MAIN_MENU);
      }
      break;
    case MAIN_MENU:
      tap_in_turn({INPUT_KEY_DOWN, INPUT_KEY_DOWN, INPUT_KEY_ENTER});
      if (settled(GAME_MODE_BONUS)) {
        s_bonus_at = s_ticks;
        next(BONUS_MENU);
      }
      break;
    case BONUS_MENU:
      tap_in_turn({INPUT_KEY_DOWN, INPUT_KEY_ENTER});
      if (settled(GAME_MODE_SPEED_RUN_MENU)) {
        s_menu_at = s_ticks;
        next(SPEED_RUN_MENU);
      }
      break;
    case SPEED_RUN_MENU:
      tap_in_turn({INPUT_KEY_ENTER});
      if (settled(GAME_MODE_VEHICLE) && super_scaler_current_level() == SPEED_RUN_LEVEL) {
        s_level_at = s_ticks;
        next(STARTING);
      }
      break;
    case STARTING:
      if (since() == 30) {
        s_player_type = ss_player_type;
        s_speed_run_hud = s_hud_speed_run.active != 0;
        s_keyboard_slot = s_players[0].device == PLAYER_DEVICE_KEYBOARD;
        s_time_start = ss_scaler_time;
        s_marker_start = s_trovak[0].x;
        next(ARROWS);
      }
      break;
    case ARROWS: {
      // Each arrow held in turn; the marker's place is compared before every tick.
      if (s_trovak[0].x != s_marker_start) s_marker_moved = true;
      const u32 arrow = since() / HOLD_TICKS, phase = since() % HOLD_TICKS;
      if (arrow < 4 && phase == 0) route_push_input_key(k_arrows[arrow], true);
      if (arrow < 4 && phase == HOLD_TICKS - 1) route_push_input_key(k_arrows[arrow], false);
      if (arrow == 4 && phase == 5) {
        s_time_run = ss_scaler_time - s_time_start;
        next(DONE);
      }
      break;
    }
    case DONE:
      s_platform.quit = 1;
      break;
  }
}

i32 scripted_tick(app_desc_t* app, f32 dt) {
  return route_scripted_tick(app, dt, s_game_tick, script, &s_ticks, TICK_LIMIT, &s_gave_up);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_game_tick);
}

int main(int argc, char** argv) {
  const int code = route_run(argc, argv, &k_route_settings);
  const i32 watched = (i32)(4 * HOLD_TICKS);
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && s_player_type == FREE_CAMERA &&
                      s_speed_run_hud && s_keyboard_slot && s_marker_moved && s_time_run >= watched - 10;
  fprintf(passed ? stdout : stderr,
          "speed run route: code %d; the bonus menu at tick %u, its speed run at %u, level %d at %u with player "
          "type %d, the speed run's HUD %s, slot 0 %s; the four arrows held %u ticks each and slot 0's marker %s, the "
          "level's "
          "play time run %d; %u ticks in all%s\n",
          code, s_bonus_at, s_menu_at, SPEED_RUN_LEVEL, s_level_at, s_player_type, s_speed_run_hud ? "on" : "off",
          s_keyboard_slot ? "on the keyboard" : "not on the keyboard", HOLD_TICKS,
          s_marker_moved ? "moved" : "held", s_time_run, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
