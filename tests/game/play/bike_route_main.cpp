// The motorbike city's opening through the real program loop: the platform's
// main loop on SDL's offscreen driver over an empty save folder, SDL key
// events only. Once loading ends, Enter through the title, the main menu's
// story and the first (empty) save slot joins slot 0 on the keyboard, and
// "No" to the training's question (Left, Enter) leads into the story's first
// vehicle level; from there the program enters level 3, the motorbike city,
// as a level select would. Its opening fly-over runs under the level's title
// until its hold frames are over, when C ends it; the bolt then closes in on
// "GO"; Up held and C tapped ride the bike forward and fire. The program ends
// with code 0 once each step has come about, well before its tick limit; its
// test fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> bike_route
#include <stdio.h>

#include "../route_program.h"
#include "draw/draw.h"
#include "input/input.h"
#include "menus/popup.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3000;
const u32 KEY_PERIOD = 40;
const u32 RIDE_TICKS = 120;
const i32 LEVEL = 3;
const u32 KEY_C = INPUT_KEY_A + ('c' - 'a');

route_tick_fn s_game_tick;
u32 s_ticks, s_question_at, s_entered_at, s_joined_at, s_fly_over_titled, s_hold_over_at, s_ended_at, s_bolt_full_at, s_go_at;
u32 s_ride_at, s_done_at;
f32 s_ride_start_y, s_ride_distance;
i32 s_shots;
bool s_gave_up, s_ended_early;

// Taps `key` once a key period counted from tick `from`: down on its tick 0, up on tick 3.
void tap_every_period(u32 key, u32 from) {
  const u32 phase = (s_ticks - from) % KEY_PERIOD;
  if (phase == 0 || phase == 3) route_push_input_key(key, phase == 0);
}

i32 player_shots() {
  i32 n = 0;
  for (const bullet_t& b : s_bullets) n += b.state != 0 && b.owner == 0 && b.type == BULLET_SHOT;
  return n;
}

// What the last tick left: the title's commands recorded in queue 6.
bool title_drawn() {
  const render_list_t* titles = render_queue_get(6);
  return titles && titles->count >= 10;
}

bool settled(u32 mode) { return s_game.mode == mode && !s_game.transition_active; }

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    if (!s_question_at) {
      if (settled(GAME_MODE_COMBAT_TRAINING_PROMPT) && popup_is_active()) {
        s_question_at = s_ticks;
      } else {
        tap_every_period(INPUT_KEY_ENTER, 0);  // the title, the story, the empty slot
      }
    } else if (!s_joined_at) {
      if (popup_is_active()) {
        const bool left = (s_ticks - s_question_at) / KEY_PERIOD % 2 == 1;  // Left first, then Enter
        tap_every_period(left ? INPUT_KEY_LEFT : INPUT_KEY_ENTER, s_question_at);
      }
      if (settled(GAME_MODE_VEHICLE) && s_players[0].joined && s_players[0].device == PLAYER_DEVICE_KEYBOARD) {
        s_joined_at = s_ticks;
      }
    } else if (!s_entered_at) {
      s_entered_at = s_ticks;
      game_set_mode(GAME_MODE_VEHICLE, LEVEL, TRANSITION_INSTANT, 0);
    } else if (super_scaler_current_level() != LEVEL) {
      // the level's start has not run yet
    } else if (!s_ended_at) {
      if (ss_freeze == 1 && s_game.cutscene_active && title_drawn()) ++s_fly_over_titled;
      if (ss_freeze == 1 && ss_freeze_timer == 0 && !s_hold_over_at) s_hold_over_at = s_ticks;
      if (s_hold_over_at && s_fly_over_titled >= 60) tap_every_period(KEY_C, s_hold_over_at);
      if (ss_freeze == 0) {
        s_ended_at = s_ticks;
        s_ended_early = ss_intermission_slide >= 0.01f;  // a key ended it, not its own run
        route_push_input_key(KEY_C, false);
      }
    } else if (!s_go_at) {
      if (ss_bolt_scale >= 32 && !s_bolt_full_at) s_bolt_full_at = s_ticks;
      if (ss_go_prompt_state == 2) s_go_at = s_ticks;
    } else if (!s_ride_at) {
      s_ride_at = s_ticks;
      s_ride_start_y = s_trovak[0].y;
      route_push_input_key(INPUT_KEY_UP, true);
    } else if (!s_done_at) {
      tap_every_period(KEY_C, s_ride_at);
      const i32 shots = player_shots();
      if (shots > s_shots) s_shots = shots;
      if (s_ticks - s_ride_at >= RIDE_TICKS) {
        s_ride_distance = s_ride_start_y - s_trovak[0].y;
        route_push_input_key(INPUT_KEY_UP, false);
        s_done_at = s_ticks;
        s_platform.quit = 1;
      }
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
  const bool passed = code == 0 && !s_gave_up && s_joined_at && s_fly_over_titled >= 60 && s_hold_over_at &&
                      s_ended_at && s_ended_early && s_bolt_full_at && s_go_at >= s_bolt_full_at && s_done_at &&
                      s_ride_distance > 500 && s_shots > 0;
  fprintf(passed ? stdout : stderr,
          "bike route: code %d; the training's question at tick %u, slot 0 joined by %u, level %d entered at %u, the fly-over titled on %u ticks, "
          "its hold over at %u and ended by a key at %u (early %d), the bolt full at %u and GO at %u, then %.0f "
          "units ridden with %d shots in the air; %u ticks in all%s\n",
          code, s_question_at, s_joined_at, LEVEL, s_entered_at, s_fly_over_titled, s_hold_over_at, s_ended_at, s_ended_early,
          s_bolt_full_at, s_go_at, (double)s_ride_distance, s_shots, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
