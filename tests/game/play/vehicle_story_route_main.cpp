// A new game's road into the story's first vehicle level through the real
// program loop: the platform's main loop on SDL's offscreen driver over an
// empty save folder, the game started as the program starts it, and SDL key
// events only. Enter through the title; the main menu shows level 35's
// scenery behind it (its script's rows of towers); Enter on the story and the
// first (empty) save slot, Escape ("No") on the training's question; then
// level 34 starts, built from "levels/selvaine.lua" (its rocks and the placed
// bunker with its collision box). The program ends with code 0 once the level
// has run a while; its test fails on any error line in the output.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> vehicle_story_route
#include <stdio.h>

#include "../route_program.h"
#include "input/input.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3000;
const u32 LEVEL_SHOWN = 120;  // ticks of level 34 before the run ends
const u32 MENU_KEY_PERIOD = 40;
const i32 BACKDROP_LEVEL = 35;
const i32 STORY_LEVEL = 34;

route_tick_fn s_game_tick;
u32 s_ticks;
u32 s_menu_at, s_question_at, s_level_at, s_level_ticks;
i32 s_backdrop_scenery, s_rocks, s_models, s_boxes;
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

void tap(u32 key) {
  const u32 phase = s_ticks % MENU_KEY_PERIOD;
  if (phase == 0 || phase == 3) route_push_input_key(key, phase == 0);
}

// Before each tick: Enter on the title, the menu and the slot, Escape on the
// question; the counts of what the scripts built where the run passes.
i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    const bool settled = !s_game.transition_active;
    if (settled && s_game.mode == GAME_MODE_MAIN_MENU && ss_level_index == BACKDROP_LEVEL) {
      if (!s_menu_at) s_menu_at = s_ticks;
      const i32 n = stored_scenery();
      if (n > s_backdrop_scenery) s_backdrop_scenery = n;
    }
    if (!s_question_at && s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT) s_question_at = s_ticks;
    const bool on_level = settled && s_game.mode == GAME_MODE_VEHICLE && ss_level_index == STORY_LEVEL;
    if (on_level && !s_level_at) {
      s_level_at = s_ticks;
      s_rocks = count_type(72);
      s_models = count_type(207);
      s_boxes = count_type(53);
    }
    if (s_level_at) {
      if (++s_level_ticks >= LEVEL_SHOWN) s_platform.quit = 1;
    } else if (s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT) {
      tap(INPUT_KEY_ESCAPE);
    } else if (s_game.mode != GAME_MODE_VEHICLE) {
      tap(INPUT_KEY_ENTER);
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
  const int code = platform_main(argc, argv);
  const bool passed = code == 0 && !s_gave_up && s_menu_at && s_backdrop_scenery >= 100 && s_question_at &&
                      s_level_at && s_rocks == 5 && s_models == 1 && s_boxes == 1 && s_level_ticks >= LEVEL_SHOWN;
  fprintf(passed ? stdout : stderr,
          "vehicle story route: code %d; the main menu over level %d at tick %u with %d scenery sprites, the "
          "training's question at %u, level %d at %u with %d rocks, %d placed models and %d collision boxes, "
          "shown %u ticks; %u ticks in all%s\n",
          code, BACKDROP_LEVEL, s_menu_at, s_backdrop_scenery, s_question_at, STORY_LEVEL, s_level_at, s_rocks,
          s_models, s_boxes, s_level_ticks, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
