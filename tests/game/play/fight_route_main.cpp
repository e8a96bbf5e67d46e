// The pilot's fight through the real program loop: the platform's main loop on
// SDL's offscreen driver over an empty save folder. Once start-up loading
// ends the route enters the blinkor level (19) and joins slot 0 on the
// keyboard, which the fight takes as its pilot; the route's script then plays
// the boss objects (the boss record held ahead, the power meter filled). With
// SDL key events only, Up is tapped twice and held, which must power the
// colossar up, then C punches, which must start the left fist's punch, and
// the powered punch drawn back with the meter full must start the power
// trail. The program ends with code 0 once each step has come about, well
// before its tick limit; its test fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> fight_route
#include <stdio.h>

#include "../route_program.h"
#include "../vehicle/boss_driver.h"
#include "hud/hud.h"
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

const u32 TICK_LIMIT = 3000;
const i32 FIGHT_LEVEL = 19;
const u32 KEY_C = INPUT_KEY_A + ('c' - 'a');

route_tick_fn s_game_tick;
u32 s_ticks;
u32 s_entered_at, s_joined_at, s_powered_at, s_punched_at, s_trail_at;
boss_driver_t s_boss;
bool s_gave_up;

bool settled_in_level() {
  return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active &&
         super_scaler_current_level() == FIGHT_LEVEL;
}

// The boss objects' part, before each of the fight's frames.
void boss_objects() {
  boss_driver_tick(&s_boss);
  s_mobj[s_boss.slot].misc2 = -1;  // the blinkor's own script lets the pilot in
  ss_lane_threat[0] = ss_lane_threat[2] = 10000;
  ss_lane_threat[1] = (i32)s_boss.ahead;
}

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading()) {
    if (!s_entered_at) {
      if (s_game.mode != GAME_MODE_VEHICLE) game_set_mode(GAME_MODE_VEHICLE, FIGHT_LEVEL, TRANSITION_INSTANT, 0);
      if (settled_in_level()) s_entered_at = s_ticks;
    } else if (!s_joined_at) {
      // Slot 0 on the keyboard, as the drop-in makes it; the intro's hold over.
      const i32 slot = player_join(PLAYER_DEVICE_KEYBOARD);
      if (slot == 0) {
        player_set_joined(0, 1);
        s_players[0].input_active = 1;
        s_game.player_input_active = 1;
      }
      ss_freeze = 0;
      ss_video_pending = 0;
      ss_go_prompt_state = 0;
      if (boss_driver_start(&s_boss) && slot == 0) s_joined_at = s_ticks;
      s_boss.ahead = 900;
      s_boss.meter = 100;
    } else if (!s_powered_at) {
      const u32 t = s_ticks - s_joined_at;
      if (t == 10 || t == 13 || t == 20) route_push_input_key(INPUT_KEY_UP, t != 13);  // tap, then press and hold
      if (t > 20 && ss_powered && s_trovak[0].active && ss_pilot_slot == 0) s_powered_at = s_ticks;
    } else if (!s_punched_at) {
      const u32 t = s_ticks - s_powered_at;
      if (t == 1 || t == 4) route_push_input_key(KEY_C, t == 1);
      if (t > 1 && lstate[0] != 0) s_punched_at = s_ticks;
    } else if (!s_trail_at) {
      if (s_trovak[9].inv > 0) s_trail_at = s_ticks;
    } else if (s_ticks - s_trail_at == 30) {
      route_push_input_key(INPUT_KEY_UP, false);
    } else if (s_ticks - s_trail_at >= 60) {
      s_platform.quit = 1;
    }
    if (s_joined_at && settled_in_level()) boss_objects();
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
  const bool passed = code == 0 && !s_gave_up && s_entered_at && s_joined_at && s_powered_at && s_punched_at &&
                      s_trail_at;
  fprintf(passed ? stdout : stderr,
          "fight route: code %d; level %d entered at tick %u, slot 0 joined as the pilot at %u, powered up at %u, "
          "the left fist punching at %u, the power trail at %u; %u ticks in all%s\n",
          code, FIGHT_LEVEL, s_entered_at, s_joined_at, s_powered_at, s_punched_at, s_trail_at, s_ticks,
          s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
