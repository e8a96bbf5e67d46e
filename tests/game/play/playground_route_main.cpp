// The battle machines' playground (level 20) through the real program loop:
// the platform's main loop on SDL's offscreen driver over an empty save
// folder, SDL key events only. Enter at the main menu (entered once loading
// ends, as the quit route enters it) drops the keyboard into slot 0, chooses
// the story and the first (empty) save slot, whose camera flight leads to the
// mentor's stage, where the hero pick joins the slot; the
// playground, which no menu leads to, is then entered as the main menu was.
// There the right arrow held steers the joined machine right and the left
// arrow back left, Space jumps it off the ground and it lands, X with the right
// arrow dodges it aside with its grace frames, and C held fires its beam,
// whose record in the projectile pool flies on toward the crosshair frame
// by frame. The program ends with code 0 once each step has come about, well
// before its tick limit; its test fails on any error line logged.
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
#include "vehicle/bullets.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 TICK_LIMIT = 3000;
const i32 PLAYGROUND = 20;
const u32 KEY_X = INPUT_KEY_A + ('x' - 'a');
const u32 KEY_C = INPUT_KEY_A + ('c' - 'a');
// The machine starts on the playground's left limit: it steers right first, then back left.
const u32 RIGHT_TICKS = 20;
const u32 LEFT_TICKS = 10;
const u32 BEAM_TICKS = 3;  // ticks the beam is followed on its flight
const u32 WAIT_LIMIT = 400;  // ticks a step may wait for the game

enum step_t { ENTERING, JOINING, STARTING, STEER_RIGHT, STEER_LEFT, JUMP, LANDING, DODGE, FIRE, BEAM, DONE };

route_tick_fn s_game_tick;
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
bool s_gave_up;
// What each step saw.
u32 s_joined_at, s_started_at;
f32 s_lowest_z, s_dodge_vx;
i32 s_dodge_inv;
bool s_landed;
f32 s_steer_from, s_left_dx, s_right_dx;
i32 s_beam = -1;  // the beam's slot in the projectile pool
f32 s_beam_progress, s_beam_first;
u32 s_beam_rises;
i32 s_fire_cooldown;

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
      // first (empty) save slot, and past the headquarters' flight picks the hero, which joins the slot. The playground has no menu of its own: it is entered
      // as the quit route enters the main menu, once the slot has joined and the new game has settled.
      route_tap_enter(since());
      if (route_keyboard_joined(since())) {
        s_joined_at = s_ticks;
        game_set_mode(GAME_MODE_VEHICLE, PLAYGROUND, TRANSITION_INSTANT, 0);
        next(STARTING);
      }
      break;
    case STARTING:
      // Steering waits until the machine can be steered: on the ground, ahead of the camera, no respawn.
      if (in_playground() && v.active && !ss_freeze && since() >= 30 && !trovak_is_untouchable(0)) {
        s_started_at = s_ticks;
        route_push_input_key(INPUT_KEY_RIGHT, true);
        next(STEER_RIGHT);
      }
      break;
    // A key pushed in a tick is pumped in the next one: each steering step measures from what the push's own
    // tick left, over the ticks that ran with its arrow held, one fewer than its count.
    case STEER_RIGHT:
      if (since() == 1) s_steer_from = v.x;
      if (since() == RIGHT_TICKS) {
        s_right_dx = v.x - s_steer_from;
        route_push_input_key(INPUT_KEY_RIGHT, false);
        route_push_input_key(INPUT_KEY_LEFT, true);
        next(STEER_LEFT);
      }
      break;
    case STEER_LEFT:
      if (since() == 1) s_steer_from = v.x;
      if (since() == LEFT_TICKS) {
        s_left_dx = v.x - s_steer_from;
        route_push_input_key(INPUT_KEY_LEFT, false);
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
        next(FIRE);
      }
      break;
    case FIRE:
      // C held fires the beam while the machine is on the ground 150 or more ahead of the camera, as here.
      if (since() == 1) route_push_input_key(KEY_C, true);
      for (i32 i = 0; i < BULLET_CAPACITY && s_beam < 0; ++i) {
        const bullet_t& b = s_bullets[i];
        if (b.type == BULLET_BEAM && b.owner == 0 && b.state == 2) {
          s_beam = i;
          s_beam_first = s_beam_progress = b.target;
          s_fire_cooldown = v.next_fire;
          next(BEAM);
        }
      }
      if (since() > WAIT_LIMIT) next(DONE);
      break;
    case BEAM: {
      // Its record flies on from the machine toward the crosshair: the part of the way done grows every tick.
      const bullet_t& b = s_bullets[s_beam];
      if (b.type == BULLET_BEAM && b.owner == 0 && b.target > s_beam_progress) ++s_beam_rises;
      s_beam_progress = b.target;
      if (since() == BEAM_TICKS) {
        route_push_input_key(KEY_C, false);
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
  // The dodge starts at 12 a frame, which the machine pass of the same frame eases by 0.95. A held arrow
  // steers more than 8 a frame, over all but one of its step's ticks.
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && s_right_dx > 8.0f * (RIGHT_TICKS - 1) &&
                      s_left_dx < -8.0f * (LEFT_TICKS - 1) && s_lowest_z < -20 && s_landed &&
                      s_dodge_vx == 12.0f * 0.95f && s_dodge_inv > 0 && s_beam >= 0 && s_fire_cooldown > 0 &&
                      s_beam_rises == BEAM_TICKS;
  fprintf(passed ? stdout : stderr,
          "playground route: code %d; slot 0 joined with Enter by tick %u, the playground running with vehicle 0 "
          "at tick %u; the right arrow steered it by %.1f and the left one by %.1f; Space lifted it to z %.1f%s; "
          "X with the right arrow dodged at vx %.1f with %d grace frames; C fired a beam (slot %d, cooldown %d) "
          "that flew on from %.2f to %.2f of its way, rising %u of %u ticks; %u ticks in all%s\n",
          code, s_joined_at, s_started_at, s_right_dx, s_left_dx, s_lowest_z,
          s_landed ? " and it landed" : ", no landing", s_dodge_vx, s_dodge_inv, s_beam, s_fire_cooldown, s_beam_first,
          s_beam_progress, s_beam_rises, BEAM_TICKS, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
