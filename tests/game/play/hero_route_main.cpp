// The hero on foot through the real program loop: the platform's main loop on
// SDL's offscreen driver over an empty save folder, SDL key events only. A new
// game as a player starts one (Enter through the title, the main menu's story
// and the first empty save slot, which joins the keyboard player; "No" to the
// training's question, Left and Enter, which leads to the first vehicle
// level); there the forest level (0) is entered, and the arrows run the hero
// to the right and to the left (it turns, mirrored to the right, and moves
// across) and Space jumps it (it leaves the ground, shows its jump frames and
// lands).
// The program ends with code 0 once each step has come about, well before its
// tick limit.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> hero_route
#include <stdio.h>

#include "../route_program.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "menus/popup.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3000;
const u32 KEY_PERIOD = 40;
const u32 RUN_TICKS = 45;  // each arrow held this long

route_tick_fn s_game_tick;
u32 s_ticks, s_question_at, s_entered_at, s_joined_at;
bool s_gave_up, s_done;
f32 s_start_x, s_right_x, s_left_x, s_highest;
bool s_turned_right, s_turned_left, s_jump_frame, s_landed;

// Whether a recorded sprite command shows sprite `index` of the mode's bank.
bool shows(const sprite_cmd_t* c, i32 index) {
  const sprite_t* s = index >= 0 ? sprite_lookup(ss_sprite_bank, index) : nullptr;
  return s && c->atlas_position.x == (f32)s->x && c->atlas_position.y == (f32)s->y &&
         c->rect_size.x == (f32)s->width && c->rect_size.y == (f32)s->height;
}

// What the tick just recorded of the hero in the world queue.
void watch_hero() {
  const i32 run = (i32)sprite_bank_find(ss_sprite_bank, "running_man/running_man00");
  const i32 jump = (i32)sprite_bank_find(ss_sprite_bank, "running_man/running_man45");
  const render_list_t* list = render_queue_get(4);
  for (u32 i = 0; i < list->count; ++i) {
    const sprite_cmd_t* c =
        (const sprite_cmd_t*)(list->data + render_key_offset(list->keys[i]) + sizeof(render_cmd_fn));
    for (i32 k = 15; k < 30; ++k) {
      if (!shows(c, run + k)) continue;
      (c->flip_x ? s_turned_right : s_turned_left) = true;
    }
    for (i32 k = 1; k < 18; ++k) s_jump_frame = s_jump_frame || shows(c, jump + k);
  }
}

void tap(u32 key, u32 from) {
  const u32 phase = (s_ticks - from) % KEY_PERIOD;
  if (phase == 0 || phase == 3) route_push_input_key(key, phase == 0);
}

bool settled(u32 mode) { return s_game.mode == mode && !s_game.transition_active; }

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  const trovak_t& hero = s_trovak[0];
  if (game_startup_loading()) {
    // the start-up loading runs first
  } else if (!s_question_at) {
    if (settled(GAME_MODE_COMBAT_TRAINING_PROMPT) && popup_is_active()) {
      s_question_at = s_ticks;
    } else {
      tap(INPUT_KEY_ENTER, 0);  // the title, the story, the empty slot
    }
  } else if (!s_entered_at) {
    if (popup_is_active()) {
      const bool left = (s_ticks - s_question_at) / KEY_PERIOD % 2 == 1;  // Left first, then Enter
      tap(left ? INPUT_KEY_LEFT : INPUT_KEY_ENTER, s_question_at);
    }
    if (settled(GAME_MODE_VEHICLE) && super_scaler_current_level() != 0) {
      s_entered_at = s_ticks;
      game_set_mode(GAME_MODE_VEHICLE, 0, TRANSITION_INSTANT, 0);
    }
  } else if (!s_joined_at) {
    // The hero runs once the level's opening is over, as a player waits for
    // it: the intermission, then the bolt's window and its "GO" prompt.
    if (settled(GAME_MODE_VEHICLE) && super_scaler_current_level() == 0 && s_players[0].joined && hero.active &&
        ss_freeze == 0 && ss_go_prompt_state == 0) {
      s_joined_at = s_ticks;
    }
  } else if (s_joined_at && !s_done) {
    const u32 t = s_ticks - s_joined_at;
    if (t == 1) {
      s_start_x = hero.x;
      route_push_input_key(INPUT_KEY_RIGHT, true);
    } else if (t == 1 + RUN_TICKS) {
      s_right_x = hero.x;
      route_push_input_key(INPUT_KEY_RIGHT, false);
      route_push_input_key(INPUT_KEY_LEFT, true);
    } else if (t == 1 + 3 * RUN_TICKS) {
      s_left_x = hero.x;
      route_push_input_key(INPUT_KEY_LEFT, false);
      route_push_input_key(INPUT_KEY_SPACE, true);
    } else if (t == 4 + 3 * RUN_TICKS) {
      route_push_input_key(INPUT_KEY_SPACE, false);
    }
    if (hero.z < s_highest) s_highest = hero.z;
    if (s_highest < -20 && hero.z == 0) s_landed = true;
    if (t > 3 * RUN_TICKS + 120) {
      s_done = true;
      s_platform.quit = 1;
    }
  }
  if (s_ticks >= TICK_LIMIT) {
    s_gave_up = true;
    s_platform.quit = 1;
  }
  const i32 code = s_game_tick(app, dt);
  if (s_joined_at && !s_done) watch_hero();
  return code;
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_game_tick);
}

int main(int argc, char** argv) {
  const int code = route_run(argc, argv, &k_route_settings);
  const bool passed = code == 0 && !s_gave_up && s_joined_at && s_right_x > s_start_x + 20 &&
                      s_left_x < s_right_x - 20 && s_turned_right && s_turned_left && s_highest < -20 &&
                      s_jump_frame && s_landed;
  fprintf(passed ? stdout : stderr,
          "hero route: code %d; the forest entered at tick %u, the hero joined at %u; x %.1f, %.1f after Right, "
          "%.1f after Left; turned right %d, left %d; jumped to %.1f with its jump frames %d, landed %d; %u ticks%s\n",
          code, s_entered_at, s_joined_at, s_start_x, s_right_x, s_left_x, s_turned_right, s_turned_left, s_highest,
          s_jump_frame, s_landed, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
