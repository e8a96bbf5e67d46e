// Combat training from a new game, through the real program loop as a new
// player meets it: the platform's main loop on SDL's offscreen driver over an
// empty save folder, the game started as the program starts it, and SDL key
// events only. Enter through the title, the main menu's story and the first
// (empty) save slot, Enter again on the training's question; then the
// lessons played with the keyboard by the scripted player of
// training_script.h, which taps space through the cutscenes' lines. The
// program must see each of the eight lessons with its move's text, leave the
// training for the story's next level and end with code 0, well before its
// tick limit.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> training_route
#include <stdio.h>
#include <string.h>

#include "../route_program.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "training_script.h"

namespace {

const u32 TICK_LIMIT = 20000;
const char* const k_moves[8] = {"str_move_double_jump", "str_move_dash",       "str_move_dodge",
                                "str_move_attack",      "str_move_dash_kick",  "str_move_rising_attack",
                                "str_move_down_smash",  "str_move_super_attack"};

route_tick_fn s_game_tick;
u32 s_ticks, s_entered_training, s_finished_at;
u32 s_lessons_seen;  // bit per lesson step shown
u32 s_held;          // the TRAINING_KEY_* bits held
bool s_left_for_story, s_gave_up, s_texts_missing;
training_player_t s_player;

// Holds exactly the keys of `keys`, pushing an event for each that changes.
void hold(u32 keys) {
  static const struct {
    u32 bit;
    SDL_Scancode key;
  } k_keys[] = {
      {TRAINING_KEY_LEFT, SDL_SCANCODE_LEFT},   {TRAINING_KEY_RIGHT, SDL_SCANCODE_RIGHT},
      {TRAINING_KEY_UP, SDL_SCANCODE_UP},       {TRAINING_KEY_DOWN, SDL_SCANCODE_DOWN},
      {TRAINING_KEY_JUMP, SDL_SCANCODE_SPACE},  {TRAINING_KEY_DODGE, SDL_SCANCODE_X},
      {TRAINING_KEY_ATTACK, SDL_SCANCODE_C},    {TRAINING_KEY_SUPER, SDL_SCANCODE_Z},
  };
  for (const auto& k : k_keys) {
    if ((keys & k.bit) != (s_held & k.bit)) route_push_key(k.key, (keys & k.bit) != 0);
  }
  s_held = keys;
}

bool in_training() { return s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == LEVEL_BRAWLER_TUTORIAL; }

// Before each tick: Enter tapped every 40 ticks on the way to the training
// (title, story, the empty slot, yes), the scripted player's keys in it, and
// the end once the story has moved on from it.
i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    if (!s_entered_training && in_training() && !s_game.transition_active) s_entered_training = s_ticks;
    if (!s_entered_training) {
      const u32 phase = s_ticks % 40;
      if (phase == 0 || phase == 3) route_push_key(SDL_SCANCODE_RETURN, phase == 0);
    } else if (in_training()) {
      const prop_t* driver = prop_find_training_driver();
      if (driver && driver->behavior_state == 1) {
        const i32 step = driver->behavior_data.training.step;
        if (step >= 0 && step < 8) {
          s_lessons_seen |= 1u << step;
          const char* text = locale_get(k_moves[step]);
          if (!text || strcmp(text, k_moves[step]) == 0) s_texts_missing = true;
        }
      }
      if (driver && driver->behavior_state == 2 && !s_finished_at) s_finished_at = s_ticks;
      hold(s_player.keys());
    } else if (s_finished_at) {
      hold(0);
      s_left_for_story = s_game.mode != GAME_MODE_MAIN_MENU;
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
  app_desc_t* app = route_descriptor(scripted_tick, &s_game_tick);
  s_player.reads_quickly = true;
  return app;
}

int main(int argc, char** argv) {
  const int code = platform_main(argc, argv);
  const bool passed = code == 0 && !s_gave_up && s_entered_training && s_lessons_seen == 0xFFu && s_finished_at &&
                      s_left_for_story && !s_texts_missing;
  fprintf(passed ? stdout : stderr,
          "training route: code %d, training entered at tick %u, lessons seen 0x%02X%s, finished at tick %u, %s after "
          "%u ticks%s\n",
          code, s_entered_training, s_lessons_seen, s_texts_missing ? " (a move's text missing)" : "", s_finished_at,
          s_left_for_story ? "left for the story" : "did not go on with the story", s_ticks,
          s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
