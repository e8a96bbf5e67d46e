// A new game's road into the story's first vehicle level through the real
// program loop: the platform's main loop on SDL's offscreen driver over an
// empty save folder, SDL key events only. Enter through the title, the main
// menu's story, the first (empty) save slot, the headquarters' camera flight
// into the mentor's stage, its hero pick and its difficulty; "No" to the training's
// question (Left, Enter), which leads to the vehicle level 34; there the
// level's frames must run (its play time advancing) over what its script
// "levels/selvaine.lua" built (five rocks and the bunker model placed with its
// collision box), then Escape opens the pause menu and its last item quits to
// the main menu, where the menu's own vehicle level 35 must run behind it with
// its script's scenery. The program ends with code 0 once each step has come
// about, well before its tick limit; its test fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> vehicle_route
#include <stdio.h>

#include "../route_program.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/popup.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 5000;
const u32 KEY_PERIOD = 40;
const u32 WATCH_TICKS = 120;  // ticks each vehicle level is watched running
const i32 MENU_LEVEL = 35;

route_tick_fn s_game_tick;
u32 s_ticks;
u32 s_question_at, s_level_at, s_paused_at, s_menu_at, s_step_at;
i32 s_level_time_start, s_level_time_run, s_menu_time_start, s_menu_time_run;
i32 s_rocks, s_models, s_boxes, s_menu_scenery;
bool s_gave_up;

i32 count_type(i32 type) {
  i32 n = 0;
  for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
  return n;
}

i32 stored_scenery() {
  i32 n = 0;
  for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) n += s_msprite_active[i].state + s_msprite_inactive[i].state;
  return n;
}

// Taps `key` once a key period counted from tick `from`: down on its tick 0, up on tick 3.
void tap_every_period(u32 key, u32 from = 0) {
  const u32 phase = (s_ticks - from) % KEY_PERIOD;
  if (phase == 0 || phase == 3) route_push_input_key(key, phase == 0);
}

bool settled(u32 mode) { return s_game.mode == mode && !s_game.transition_active; }

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    if (!s_question_at) {
      if (settled(GAME_MODE_COMBAT_TRAINING_PROMPT) && popup_is_active()) {
        s_question_at = s_ticks;
      } else {
        tap_every_period(INPUT_KEY_ENTER);  // the title, the story, the empty slot, the flight, hero, difficulty
      }
    } else if (!s_level_at) {
      // "No": the cursor to the left choice, then Enter.
      if (popup_is_active()) {
        const bool left = (s_ticks - s_question_at) / KEY_PERIOD % 2 == 1;  // Left first, then Enter
        tap_every_period(left ? INPUT_KEY_LEFT : INPUT_KEY_ENTER, s_question_at);
      }
      if (settled(GAME_MODE_VEHICLE) && super_scaler_current_level() == LEVEL_VEHICLE_SELVAINE) {
        s_level_at = s_ticks;
        s_level_time_start = ss_scaler_time;
        s_rocks = count_type(72);
        s_models = count_type(207);
        s_boxes = count_type(52) + count_type(53);  // the box becomes an invisible model-node block (52) once it runs
      }
    } else if (!s_paused_at) {
      if (s_ticks - s_level_at == WATCH_TICKS) s_level_time_run = ss_scaler_time - s_level_time_start;
      if (s_ticks - s_level_at >= WATCH_TICKS) tap_every_period(INPUT_KEY_ESCAPE);
      if (s_game.paused) s_paused_at = s_step_at = s_ticks;
    } else if (!s_menu_at) {
      // Down to the last item of the pause menu, then Enter.
      if (s_game.paused) {
        tap_every_period(s_ticks - s_step_at < 6 * KEY_PERIOD ? INPUT_KEY_DOWN : INPUT_KEY_ENTER, s_step_at + 20);
      }
      if (settled(GAME_MODE_MAIN_MENU) && super_scaler_current_level() == MENU_LEVEL) {
        s_menu_at = s_ticks;
        s_menu_time_start = ss_scaler_time;
        s_menu_scenery = stored_scenery();
      }
    } else if (s_ticks - s_menu_at >= WATCH_TICKS) {
      s_menu_time_run = ss_scaler_time - s_menu_time_start;
      s_platform.quit = 1;
    }
  }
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
  const int code = route_run(argc, argv, &k_route_settings);
  const bool passed = code == 0 && !s_gave_up && s_question_at && s_level_at && s_rocks == 5 && s_models == 1 &&
                      s_boxes == 1 && s_level_time_run >= (i32)WATCH_TICKS - 10 && s_paused_at && s_menu_at &&
                      s_menu_scenery >= 100 && s_menu_time_run >= (i32)WATCH_TICKS - 10;
  fprintf(passed ? stdout : stderr,
          "vehicle route: code %d; the training's question at tick %u, level %d entered at %u with %d rocks, %d "
          "placed models and %d collision boxes, its play time run %d ticks in %u, paused at %u, the main menu's "
          "level %d at %u with %d scenery sprites and its play time run %d in %u; %u ticks in all%s\n",
          code, s_question_at, LEVEL_VEHICLE_SELVAINE, s_level_at, s_rocks, s_models, s_boxes, s_level_time_run,
          WATCH_TICKS, s_paused_at, MENU_LEVEL, s_menu_at, s_menu_scenery, s_menu_time_run, WATCH_TICKS, s_ticks,
          s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
