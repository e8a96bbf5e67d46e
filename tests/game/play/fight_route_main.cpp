// The pilot's fight through the real program loop: the platform's main loop
// on SDL's offscreen driver over an empty save folder, SDL key events only.
// Once the logos have played out into the title the route goes to the main
// menu, where Enter drops the keyboard into slot 0 and joins it, and enters
// the blinkor level (19). There slot 0 boxes the level's own boss as a
// player watching the screen would: Tab held through the colossar's
// transformation, the attack key tapped (which also closes the start
// portrait), stepping aside from lunges and shots, until landed punches have
// filled the power meter. Then, hands off until the fists are back, Up is
// tapped twice and held, which must power the colossar up, C punches, which
// must start the left fist's punch, and the powered fist drawn back with the
// meter full must start the power trail. The program ends with code 0 once
// each step has come about within its tick limit; on the test clock the
// logos take the same ticks on every run. Its test fails on any error line
// logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> fight_route
#include <stdio.h>

#include "../route_program.h"
#include "../vehicle/cockpit_boxer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3200;  // some 2,620 ticks on a run, and room for a slower way through the logos
const i32 FIGHT_LEVEL = 19;
const u32 KEY_C = INPUT_KEY_A + ('c' - 'a');
const u32 CALM_TICKS = 40;  // hands off before the taps: the last walk's up presses and the punches run out

enum step_t { ENTERING, JOINING, STARTING, BOXING, CALMING, TAPPING, PUNCHING, TRAILING, DONE };

route_tick_fn s_game_tick;
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
u32 s_entered_at, s_ready_at, s_filled_at, s_powered_at, s_punched_at, s_trail_at;
bool s_gave_up;

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
}

u32 since() { return s_ticks - s_step_at; }

bool settled_in_level() {
  return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active &&
         super_scaler_current_level() == FIGHT_LEVEL;
}

// The keys the route holds, each pushed as an SDL event only when it changes.
const u32 k_keys[] = {INPUT_KEY_TAB, KEY_C, INPUT_KEY_UP, INPUT_KEY_LEFT, INPUT_KEY_RIGHT};
bool s_held[5];
void hold(u32 index, bool down) {
  if (s_held[index] == down) return;
  route_push_input_key(k_keys[index], down);
  s_held[index] = down;
}
void hold_keys(const cockpit_boxer_keys_t& k) {
  hold(0, k.skip);
  hold(1, k.attack);
  hold(2, k.up);
  hold(3, k.left);
  hold(4, k.right);
}

// The fight under way with slot 0 its pilot: the boss idle and letting the pilot in, nothing frozen.
bool fight_ready() {
  const i32 b = ss_boss_slot;
  return b >= 0 && b < MOBJ_CAPACITY && s_mobj[b].type == MOBJ_TYPE_BOSS_BLINKOR_V2 && s_mobj[b].state == 4 &&
         s_mobj[b].misc2 == -1 && ss_freeze == 0 && !s_game.cutscene_active &&
         ss_player_type == SS_PLAYER_FIRST_PERSON_V2 && ss_pilot_slot == 0 && s_trovak[0].active;
}

// Before each tick: one step of the script, on what the last tick left.
void script() {
  switch (s_step) {
    case ENTERING:
      if (route_main_menu_after_the_title()) next(JOINING);
      break;
    case JOINING:
      // Enter every 40 ticks until slot 0 has joined on the keyboard.
      route_tap_enter(since());
      if (route_keyboard_joined(since())) {
        game_set_mode(GAME_MODE_VEHICLE, FIGHT_LEVEL, TRANSITION_INSTANT, 0);
        next(STARTING);
      }
      break;
    case STARTING:
      if (settled_in_level() && mobj_type_count(MOBJ_TYPE_COLOSSAR_INTERMISSION) > 0) {
        s_entered_at = s_ticks;
        next(BOXING);
      }
      break;
    case BOXING:
      hold_keys(cockpit_boxer_keys(since(), 6));
      if (!s_ready_at && fight_ready()) s_ready_at = s_ticks;
      if (s_ready_at && kx_roar_meter() >= 100) {
        s_filled_at = s_ticks;
        next(CALMING);
      }
      break;
    case CALMING: {
      // Only the steps aside; once the fists are back and the boss lets the pilot in, the taps.
      cockpit_boxer_keys_t k = cockpit_boxer_keys(since(), 0);
      k.up = false;
      hold_keys(k);
      if (since() >= CALM_TICKS && fight_ready() && lstate[0] == 0 && lstate[1] == 0 && ss_powered == 0) {
        hold_keys({});
        next(TAPPING);
      }
      break;
    }
    case TAPPING:
      // Up tapped, then pressed again and held.
      if (since() == 1 || since() == 4 || since() == 10) hold(2, since() != 4);
      if (since() > 10 && ss_powered && fight_ready()) {
        s_powered_at = s_ticks;
        next(PUNCHING);
      }
      break;
    case PUNCHING:
      if (since() == 1 || since() == 4) hold(1, since() == 1);
      if (since() > 1 && lstate[0] != 0) {
        s_punched_at = s_ticks;
        next(TRAILING);
      }
      break;
    case TRAILING:
      if (!s_trail_at && s_trovak[9].inv > 0) s_trail_at = s_ticks;
      if (s_trail_at && s_ticks - s_trail_at == 30) hold(2, false);
      if (s_trail_at && s_ticks - s_trail_at >= 60) next(DONE);
      break;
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
  const bool passed = code == 0 && !s_gave_up && s_step == DONE;
  fprintf(passed ? stdout : stderr,
          "fight route: code %d; level %d entered at tick %u, the fight ready with slot 0 its pilot at %u, the meter "
          "filled by punches at %u, powered up at %u, the left fist punching at %u, the power trail at %u; %u ticks "
          "in all%s\n",
          code, FIGHT_LEVEL, s_entered_at, s_ready_at, s_filled_at, s_powered_at, s_punched_at, s_trail_at, s_ticks,
          s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
