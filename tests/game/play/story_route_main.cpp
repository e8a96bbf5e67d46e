// A new game's road through the real program loop, as a new player meets it:
// the platform's main loop on SDL's offscreen driver over an empty save
// folder, the game started as the program starts it, and SDL key events
// only. Enter through the title, the main menu's story, the first (empty)
// save slot, the headquarters' camera flight into the mentor's stage, its hero
// pick and its difficulty, Enter again on the training's question (yes); then the scripted
// player plays the training's lessons and the story's first brawler stage,
// its held buttons pressed as the keyboard hero's keys, until that stage's
// results screen shows. The program must pass each step on the way (each of
// the eight lessons shown with its move's text) and end with code 0, well
// before its tick limit.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> story_route
#include <stdio.h>
#include <string.h>

#include "../route_program.h"
#include "../scripted_keys.h"
#include "../scripted_player.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "props/props.h"
#include "props/training.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

const u32 TICK_LIMIT = 8000;
const u32 RESULTS_SHOWN = 120;  // ticks of the results screen before the run ends
const u32 MENU_KEY_PERIOD = 40;
const u32 REPORT_PERIOD = 1500;  // ticks between lines telling where the run stands
const u32 MAP_WATCH_TICKS = 240;  // on the map before Enter: its newest path draws and the cursor follows

route_tick_fn s_game_tick;
u32 s_ticks;
u32 s_on_map_since;
u32 s_title_at, s_question_at, s_training_at, s_trained_at, s_map_at, s_stage_at, s_results_at;
i32 s_stage = -1;  // the story's first brawler stage
u32 s_results_ticks;
u32 s_lessons_seen;  // a bit per lesson shown
bool s_texts_missing;
u32 s_held;  // the pad buttons whose keys are down
bool s_gave_up;
scripted_player_t s_player;

bool on_level(i32 level) {
  return s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == level && !s_game.transition_active;
}

bool on_map() {
  return s_game.mode == GAME_MODE_VEHICLE && s_game.vehicle_level == LEVEL_VEHICLE_LEVEL_SELECT &&
         !s_game.transition_active;
}

// The story's first brawler stage: the first brawler level of its order.
i32 first_story_stage() {
  for (u32 i = 0; i < level_story_count(&s_level_table); ++i) {
    const char* name = level_story_name(&s_level_table, i);
    if (level_mode_of_name(name) == GAME_MODE_BRAWLER) return level_id_from_name(name);
  }
  return -1;
}

// Holds the keys of exactly the buttons `buttons`, an event for each that changes.
void hold(u32 buttons) {
  for (const scripted_key_t& k : k_scripted_keys) {
    if ((buttons & k.button) != (s_held & k.button)) route_push_input_key(k.key, (buttons & k.button) != 0);
  }
  s_held = buttons;
}

// Where the run stands, as the scripted player's table reports it.
void report(const char* when) {
  scripted_stage_t s;
  s.level = s_stage;
  s.players = 1;
  s.slots[0] = s_player;
  s.ticks = s_ticks;
  fprintf(stderr, "story route, %s: %s\n", when, scripted_stage_describe(&s).c_str());
}

// Before each tick: Enter tapped on the way to the training (title, story,
// the empty slot, the flight, the hero, the difficulty, yes) and on the map
// the stage start leads to, then the scripted player's buttons as keys; the
// end once the first stage's results have shown a while.
i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    if (!s_title_at && s_game.mode == GAME_MODE_TITLE) s_title_at = s_ticks;
    if (!s_question_at && s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT) s_question_at = s_ticks;
    if (!s_training_at && on_level(LEVEL_BRAWLER_TUTORIAL)) s_training_at = s_ticks;
    const prop_t* driver = s_training_at ? prop_find_training_driver() : nullptr;
    if (driver && driver->behavior_state == 1) {
      const i32 step = driver->behavior_data.training.step;
      const char* key = training_move_key(step);
      if (key) {
        s_lessons_seen |= 1u << step;
        const char* text = locale_get(key);
        if (!text || strcmp(text, key) == 0) s_texts_missing = true;
      }
    }
    if (driver && driver->behavior_state == 2 && !s_trained_at) {
      s_trained_at = s_ticks;
      s_stage = first_story_stage();
    }
    if (s_trained_at && !s_stage_at && on_level(s_stage)) s_stage_at = s_ticks;
    if (s_stage_at && !s_results_at && s_game.brawler_level == s_stage && results_active()) s_results_at = s_ticks;
    if (s_results_at && results_active()) ++s_results_ticks;

    // The level-select map that a stage start goes through: Enter there, once the path to the newest
    // stage has drawn and the cursor has followed it onto that stage, chooses the stage the story stands at.
    if (s_trained_at && !s_map_at && on_map()) s_map_at = s_ticks;
    s_on_map_since = !on_map() ? 0 : s_on_map_since ? s_on_map_since : s_ticks;
    // Off the map a tap already down is still let go; no new one starts.
    const u32 tap = s_ticks % MENU_KEY_PERIOD;
    const bool choosing = s_map_at && !s_stage_at &&
                          ((s_on_map_since && s_ticks - s_on_map_since >= MAP_WATCH_TICKS) || (tap >= 1 && tap <= 3));

    if (s_trained_at && (s_ticks - s_trained_at) % REPORT_PERIOD == 0) report("on the way");

    if (!s_training_at || choosing) {
      if (tap == 0 || tap == 3) route_push_input_key(INPUT_KEY_ENTER, tap == 0);
    } else if (s_results_ticks < RESULTS_SHOWN) {
      scripted_player_think(&s_player);
      hold(s_player.held);
    } else {
      hold(0);
      s_platform.quit = 1;
    }
  }
  if (s_ticks >= TICK_LIMIT) {
    report("giving up");
    s_gave_up = true;
    s_platform.quit = 1;
  }
  return s_game_tick(app, dt);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  app_desc_t* app = route_descriptor(scripted_tick, &s_game_tick);
  // Slot 0, the keyboard's, with no pad of the harness: its buttons go out as keys.
  scripted_player_init(&s_player, 0, -1, 17);
  return app;
}

int main(int argc, char** argv) {
  const int code = route_run(argc, argv, &k_route_settings);
  const bool passed = code == 0 && !s_gave_up && s_title_at && s_question_at && s_training_at &&
                      s_lessons_seen == 0xFFu && !s_texts_missing && s_trained_at && s_stage_at &&
                      s_results_ticks >= RESULTS_SHOWN;
  fprintf(passed ? stdout : stderr,
          "story route: code %d; title at tick %u, the training's question at %u, training entered at %u, lessons "
          "seen 0x%02X%s, passed at %u, the map at %u, level %d entered at %u, its results at %u and shown %u "
          "ticks; %u ticks in all%s\n",
          code, s_title_at, s_question_at, s_training_at, s_lessons_seen,
          s_texts_missing ? " (a move's text missing)" : "", s_trained_at, s_map_at, s_stage, s_stage_at, s_results_at,
          s_results_ticks, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
