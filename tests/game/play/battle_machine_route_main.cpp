// The battle machines' stage from the level-select map to its results through
// the real program loop, checked by what it draws: the platform's main loop
// on SDL's offscreen driver and its test clock, OpenGL on the machine's
// driver, SDL key events only. The save folder starts with a player's earlier
// session: the first slot stands at the battle machines' stage (the training
// before it played), quick loading off. Enter at the main menu, at that slot
// (a continue) and through the flight and the hero pick brings up the map,
// which draws its paths up to the stage with the cursor following them; Left
// (or Up) takes the cursor to the stage before, Right (or Down) onto the
// stage, and Enter starts it. The stage (the road, the
// underground base's hall and the trovak-brannoc, whose defeat opens the
// results) is driven by the vehicle driver's policy for it, each pad button
// it holds pressed as the keyboard's key for it, until the results open;
// Enter closes them.
//
// Three frames the program draws are read back and checked by their pixels,
// at places the game's state names:
//   - the road, a while into the ride: the track's sand across the middle of
//     the screen, none of the hall's pale blue there, and the keyboard
//     player's red frame on the HUD;
//   - the underground base's hall while the machines fight in it: the energy
//     core's pale blue at the middle and the hall's grey walls at its sides;
//   - the results, the rank's stamp landed: the stamp's colour at the centre
//     and the tally's white text.
// The pictures are written out as PNG files when ORRIN_TEST_PICTURES names a
// folder. The program ends with code 0 once every step has come about and
// every picture passed, within its tick limit; its test fails on any error
// line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VANTRIC_TEST_CLOCK=1 XDG_DATA_HOME=<folder>
//         battle_machine_route
#include <math.h>
#include <stdio.h>

#include <string>

#include "../route_program.h"
#include "../scripted_keys.h"
#include "../scripted_vehicle.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "story_map.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const char* const STAGE_NAME = "SUPER_SCALER_LEVEL_TROVAK_BRANNOC";
const i32 STAGE_POSITION = 13;  // its story position, checked once the table is read
const i32 STAGE_LEVEL = 12;
const u32 ENTRY_TICK_LIMIT = 6000;  // the logos, the title, the continue and the map
const u32 STAGE_TICK_LIMIT = 16000;  // from the stage's start to its results: some 7,700 on a run
const u32 KEY_PERIOD = 40;          // Enter tapped once a period through the menus and on the map
const u32 CLOSE_PERIOD = 20;        // and on the results
const u32 MAP_WATCH_TICKS = 240;    // on the map before a key: its first paths draw and the cursor follows
const u32 RIDE_PICTURE_AT = 240;    // ticks into the stage
const u32 HALL_PICTURE_AT = 120;    // ticks into the hall's fight
const u32 STAMP_LANDED = 14;        // frames of the rank state: the stamp at its final size

enum step_t { ENTERING, TO_THE_MAP, ON_THE_MAP, DRIVING, CLOSING, DONE };
enum picture_t { PICTURE_RIDE, PICTURE_HALL, PICTURE_RESULTS, PICTURE_COUNT };
const char* const k_picture_names[PICTURE_COUNT] = {"ride", "hall", "results"};

route_tick_fn s_game_tick;
i32 (*s_game_draw)(app_desc_t* app);
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
bool s_gave_up;
u32 s_held;  // the pad buttons whose keys are down
scripted_vehicle_t s_driver;
i32 s_stage_node = -1;  // the stage's map node
bool s_walked_away;     // the cursor has been on the node before the stage's
u32 s_map_drawn_at;  // the tick the map's paths had drawn to the stage, the cursor following them
u32 s_arrows;        // the arrow keys pressed on the map (some fall while a path draws and do nothing)
u32 s_map_at, s_stage_at, s_hall_at, s_results_at, s_closed_at;
u32 s_picture_at[PICTURE_COUNT];
std::string s_picture_faults[PICTURE_COUNT];

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
}

u32 since() { return s_ticks - s_step_at; }

bool settled(u32 mode) { return s_game.mode == mode && !s_game.transition_active; }

bool on_vehicle_level(i32 level) { return settled(GAME_MODE_VEHICLE) && super_scaler_current_level() == level; }

// `key` down on tick 0 of each period of `t`, up on tick 3.
void tap(u32 key, u32 t, u32 period) {
  const u32 phase = t % period;
  if (phase == 0 || phase == 3) route_push_input_key(key, phase == 0);
}

// Holds the keys of exactly the pad buttons `buttons`, an event for each that changes.
void hold(u32 buttons) {
  for (const scripted_key_t& k : k_scripted_keys) {
    if ((buttons & k.button) != (s_held & k.button)) route_push_input_key(k.key, (buttons & k.button) != 0);
  }
  s_held = buttons;
}

const mobj_t* live_of_type(i32 type) {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == type) return &m;
  }
  return nullptr;
}

// The underground base while the machines fight in its hall.
const mobj_t* fighting_base() {
  const mobj_t* base = live_of_type(MOBJ_TYPE_UNDERGROUND_BASE);
  return base && base->misc2 == 2 ? base : nullptr;
}

const mobj_t* of_type(i32 type) {
  const i32 slot = mobj_find_type(type);
  return slot >= 0 && slot < MOBJ_CAPACITY ? &s_mobj[slot] : nullptr;
}

// The map taking the cursor keys: the heroes chosen, the map showing the story's stages.
bool on_the_map() {
  const mobj_t* map = of_type(MOBJ_TYPE_LEVEL_SELECT);
  const mobj_t* heroes = of_type(MOBJ_TYPE_CHARACTER_SELECT);
  return settled(GAME_MODE_VEHICLE) && map && map->state == 2 && heroes && heroes->fmisc2 == 2;
}

i32 map_cursor() {
  const mobj_t* map = of_type(MOBJ_TYPE_LEVEL_SELECT);
  return map ? map->misc2 : -1;
}

// ---- pictures ------------------------------------------------------------------------

template <typename F>
f32 share(const harness_picture_t& p, f32 x0, f32 y0, f32 x1, f32 y1, F keep) {
  const i32 area = (i32)((x1 - x0) * (y1 - y0));
  return area > 0 ? (f32)harness_picture_count(p, (i32)x0, (i32)y0, (i32)x1, (i32)y1, keep) / (f32)area : 0;
}

// Appends a fault to *faults unless the share `got` lies in [at_least, below).
void expect_share(std::string* faults, const char* what, f32 got, f32 at_least, f32 below = 2) {
  if (got >= at_least && got < below) return;
  char line[160];
  snprintf(line, sizeof line, "%s%s: %.0f%% of its pixels", faults->empty() ? "" : "; ", what, 100 * got);
  *faults += line;
}

bool sand(u32 c) { return red(c) > 140 && green(c) > 110 && red(c) > blue(c) + 25; }
bool frame_red(u32 c) { return red(c) > 150 && green(c) + 80 < red(c) && blue(c) + 80 < red(c); }
bool core_blue(u32 c) { return blue(c) > 200 && blue(c) > red(c) + 40; }
bool core_pale(u32 c) { return core_blue(c) || (red(c) > 200 && green(c) > 200 && blue(c) > 200); }
bool wall_grey(u32 c) {
  const auto near = [](u32 a, u32 b) { return a < b + 20 && b < a + 20; };
  return red(c) > 80 && red(c) < 180 && near(red(c), green(c)) && near(green(c), blue(c));
}
bool white(u32 c) { return red(c) > 190 && green(c) > 190 && blue(c) > 190; }
bool saturated(u32 c) {
  const u32 hi = red(c) > green(c) ? (red(c) > blue(c) ? red(c) : blue(c)) : (green(c) > blue(c) ? green(c) : blue(c));
  const u32 lo = red(c) < green(c) ? (red(c) < blue(c) ? red(c) : blue(c)) : (green(c) < blue(c) ? green(c) : blue(c));
  return hi > 150 && hi > lo + 90;
}

std::string check_ride(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the track's sand", share(p, 0, 80, 480, 180, sand), 0.6f);
  expect_share(&faults, "no pale blue of the hall", share(p, 0, 80, 480, 180, core_blue), 0, 0.02f);
  expect_share(&faults, "the keyboard player's red frame", share(p, 14, 8, 80, 34, frame_red), 0.15f);
  return faults;
}

std::string check_hall(const harness_picture_t& p) {
  const mobj_t* base = fighting_base();
  if (!base) return "no hall to fight in";
  std::string faults;
  expect_share(&faults, "the core's glow at the middle", share(p, 120, 60, 360, 160, core_pale), 0.3f);
  // The camera turns about the hall: one side at least shows its wall whole.
  expect_share(&faults, "the hall's grey wall at a side",
               fmaxf(share(p, 0, 90, 100, 180, wall_grey), share(p, 380, 90, 480, 180, wall_grey)), 0.6f);
  return faults;
}

std::string check_results(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the rank's stamp at the centre", share(p, 220, 115, 260, 155, saturated), 0.3f);
  expect_share(&faults, "the tally's white text", share(p, 105, 62, 380, 148, white), 0.02f);
  return faults;
}

// The picture the game's state asks for at this draw, if any: each once.
i32 picture_due() {
  const auto untaken = [](picture_t k) { return s_picture_at[k] == 0; };
  if (s_step != DRIVING && s_step != CLOSING) return -1;
  if (untaken(PICTURE_RIDE) && on_vehicle_level(STAGE_LEVEL) && s_ticks - s_stage_at >= RIDE_PICTURE_AT) {
    return PICTURE_RIDE;
  }
  if (untaken(PICTURE_HALL) && s_hall_at && s_ticks - s_hall_at >= HALL_PICTURE_AT && fighting_base()) {
    return PICTURE_HALL;
  }
  if (untaken(PICTURE_RESULTS) && results_active() && s_results.state == RESULTS_RANK &&
      s_results.state_frames >= STAMP_LANDED) {
    return PICTURE_RESULTS;
  }
  return -1;
}

// The game's draw; when a picture is due, the frame it draws is read back and checked.
i32 checked_draw(app_desc_t* app) {
  const i32 due = picture_due();
  if (due < 0) return s_game_draw(app);
  harness_picture_t p;
  const u64 size = platform_client_size();
  p.width = (i32)(u32)size, p.height = (i32)(size >> 32);
  p.pixels.assign((size_t)p.width * (size_t)p.height, 0);
  gfx_wait_idle();
  gl_backend_read_at_end_frame(0, 0, 0, p.width, p.height, (u8*)p.pixels.data());
  const i32 result = s_game_draw(app);
  gfx_wait_idle();
  harness_picture_dump(p, std::string("battle_machine_route_") + k_picture_names[due]);
  s_picture_at[due] = s_ticks;
  const std::string faults = p.width <= 0 || p.height <= 0 ? "a window to read"
                             : due == PICTURE_RIDE        ? check_ride(p)
                             : due == PICTURE_HALL        ? check_hall(p)
                                                          : check_results(p);
  s_picture_faults[due] = faults;
  fprintf(faults.empty() ? stdout : stderr, "battle machine route: the %s picture (%d x %d) at tick %u %s%s\n",
          k_picture_names[due], p.width, p.height, s_ticks, faults.empty() ? "passed" : "lacks ", faults.c_str());
  return result;
}

// ---- the script ----------------------------------------------------------------------

void give_up(const char* why) {
  fprintf(stderr, "battle machine route: %s\n", why);
  s_gave_up = true;
  s_platform.quit = 1;
}

// Before each tick: one step of the script, on what the last tick left.
void script() {
  switch (s_step) {
    case ENTERING:
      if (route_main_menu_after_the_title()) next(TO_THE_MAP);
      break;
    case TO_THE_MAP:
      // The story, the first slot's continue, the flight and the hero.
      route_tap_enter(since());
      if (level_story_position(&s_level_table, STAGE_NAME) != STAGE_POSITION) {
        give_up("the stage is not at the story position the slot stands at");
      } else if (on_the_map()) {
        route_push_input_key(INPUT_KEY_ENTER, false);
        s_map_at = s_ticks;
        s_stage_node = story_map_node_of(story_map_next_stage());
        next(ON_THE_MAP);
      }
      break;
    case ON_THE_MAP:
      // The map draws its paths one by one up to the stage, the cursor following them; the keys move it only
      // between two paths and once they have drawn. Until the cursor has stood on the stage before, Left (or
      // Up); then onto the stage, Right (or Down), and Enter.
      if (!s_map_drawn_at && on_the_map() && ss_map_revealed >= s_stage_node && ss_map_line_progress == 0) {
        s_map_drawn_at = s_ticks;
      }
      if (on_the_map() && since() >= MAP_WATCH_TICKS) {
        const u32 on = since() - MAP_WATCH_TICKS;
        const i32 cursor = map_cursor();
        if (cursor == s_stage_node - 1) s_walked_away = true;
        const bool back = !s_walked_away, on_to_it = s_walked_away && cursor < s_stage_node;
        if (back || on_to_it) {
          const bool first = on / KEY_PERIOD % 2 == 0;
          tap(back ? (first ? INPUT_KEY_LEFT : INPUT_KEY_UP) : first ? INPUT_KEY_RIGHT : INPUT_KEY_DOWN, on, KEY_PERIOD);
          s_arrows += on % KEY_PERIOD == 0;
        } else if (cursor == s_stage_node) {
          tap(INPUT_KEY_ENTER, on, KEY_PERIOD);
        } else {
          give_up("the map's cursor went past the stage");
        }
      }
      if (on_vehicle_level(STAGE_LEVEL)) {
        s_stage_at = s_ticks;
        scripted_vehicle_init(&s_driver, 0);
        next(DRIVING);
      }
      break;
    case DRIVING:
      if (!s_hall_at && fighting_base()) s_hall_at = s_ticks;
      if (results_active()) {
        hold(0);
        s_results_at = s_ticks;
        next(CLOSING);
      } else if (on_vehicle_level(STAGE_LEVEL)) {
        hold(scripted_vehicle_machines_think(&s_driver));
      } else {
        hold(0);
      }
      break;
    case CLOSING:
      // Enter once the stamp's picture is taken: the first press brings the stamp on, the next closes.
      if (s_results.state != RESULTS_RANK || s_picture_at[PICTURE_RESULTS]) tap(INPUT_KEY_ENTER, since(), CLOSE_PERIOD);
      if (!results_active() && since() > 4) {
        s_closed_at = s_ticks;
        next(DONE);
      }
      break;
    case DONE:
      s_platform.quit = 1;
      break;
  }
}

i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  script();
  if (s_step >= DRIVING ? s_ticks - s_stage_at >= STAGE_TICK_LIMIT : s_ticks >= ENTRY_TICK_LIMIT) {
    if (!s_gave_up) {
      fprintf(stderr, "battle machine route: gave up at step %d in mode %d, level %d, the driver %s\n", (int)s_step,
              (int)s_game.mode, super_scaler_current_level(), s_driver.policy ? s_driver.policy : "not yet driving");
    }
    s_gave_up = true;
    s_platform.quit = 1;
  }
  return s_game_tick(app, dt);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  app_desc_t* app = route_descriptor(scripted_tick, &s_game_tick);
  s_game_draw = app->draw;
  app->draw = checked_draw;
  return app;
}

int main(int argc, char** argv) {
  const route_settings_t settings = {STAGE_POSITION, false, false};
  const int code = route_run(argc, argv, &settings);
  bool pictures = true;
  for (i32 k = 0; k < PICTURE_COUNT; ++k) pictures = pictures && s_picture_at[k] && s_picture_faults[k].empty();
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && pictures;
  fprintf(passed ? stdout : stderr,
          "battle machine route: code %d; the map at tick %u, its paths drawn to node %d at %u, %u arrow presses, level %d at %u, the hall at %u, the results at %u, "
          "closed at %u (%u ticks driven); pictures at %u, %u, %u; %u ticks in all%s\n",
          code, s_map_at, (int)s_stage_node, s_map_drawn_at, s_arrows, STAGE_LEVEL, s_stage_at, s_hall_at, s_results_at, s_closed_at,
          s_results_at - s_stage_at, s_picture_at[PICTURE_RIDE], s_picture_at[PICTURE_HALL],
          s_picture_at[PICTURE_RESULTS], s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
