// The motorbike city (vehicle level 1) through the real program loop, from
// its start to its results, checked by what it draws: the platform's main
// loop on SDL's offscreen driver and its test clock over an empty save
// folder, OpenGL on the machine's driver, SDL key events only. Enter at the
// main menu (once the logos have played out into the title) drops the
// keyboard into slot 0 and joins it through the story and the first save
// slot; the city is then entered as a level select enters it, and the
// vehicle driver (scripted_vehicle.h) holds its keys through the opening,
// the ride and the crab taxi's chase until the results open, which Enter
// closes.
//
// Three frames the program draws are read back and checked by their pixels
// at places the game's state names:
//   - the chase, with the crab taxi on the road ahead and its meter near
//     full: the meter's red along the bottom of the screen;
//   - the ride, once the bike has ridden a while, the trucks that hold the
//     road at the start are gone and no overpass or bend is near:
//     the city's buildings lit along the top and the road's grey ahead of
//     the bike;
//   - the results, a while after they have opened: their title box, dark
//     with white letters, over the top of the screen.
// The pictures are written out as PNG files when ORRIN_TEST_PICTURES names a
// folder. The program ends with code 0 once every step has come about and
// every picture passed within its tick limit; its test fails on any error
// line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VANTRIC_TEST_CLOCK=1 XDG_DATA_HOME=<empty folder> city_route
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
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const i32 LEVEL = 1;
const u32 TICK_LIMIT = 24000;    // the way in and some 9,800 ticks of the stage, the rest for room
const u32 CLOSE_PERIOD = 20;     // Enter tapped once a period on the results
const u32 RIDE_PICTURE_AT = 480;  // ticks of riding before the ride's picture: the opening's camera has come down
const u32 RESULTS_PICTURE_AT = 120;  // ticks after the results open, their panel in
const i32 TYPE_DROMBLE = 8;
const i32 TYPE_MONSTER_TRUCK = 226;

enum step_t { ENTERING, JOINING, STARTING, RIDING, CLOSING, DONE };
enum picture_t { PICTURE_RIDE, PICTURE_CHASE, PICTURE_RESULTS, PICTURE_COUNT };
const char* const k_picture_names[PICTURE_COUNT] = {"ride", "chase", "results"};

route_tick_fn s_game_tick;
i32 (*s_game_draw)(app_desc_t* app);
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
u32 s_started_at, s_riding_at, s_results_at, s_closed_at;
bool s_gave_up;
u32 s_held;  // the pad buttons whose keys are down
scripted_vehicle_t s_vehicle;
u32 s_picture_at[PICTURE_COUNT];
std::string s_picture_faults[PICTURE_COUNT];

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
}

u32 since() { return s_ticks - s_step_at; }

bool in_stage() {
  return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active && super_scaler_current_level() == LEVEL;
}

// Holds the keys of exactly the pad buttons `buttons`, an event for each that changes.
void hold(u32 buttons) {
  for (const scripted_key_t& k : k_scripted_keys) {
    if ((buttons & k.button) != (s_held & k.button)) route_push_input_key(k.key, (buttons & k.button) != 0);
  }
  s_held = buttons;
}

// The crab taxi while it races ahead, unbeaten; null otherwise.
const mobj_t* crab() {
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY) return nullptr;
  const mobj_t& m = s_mobj[slot];
  return m.state > 0 && m.type == TYPE_DROMBLE && m.tz > 0 ? &m : nullptr;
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

bool road_grey(u32 c) {
  const i32 r = (i32)red(c), g = (i32)green(c), b = (i32)blue(c);
  return r > 40 && r < 200 && abs(r - g) < 30 && abs(g - b) < 40;
}
bool bar_red(u32 c) { return red(c) > 150 && green(c) + 70 < red(c) && blue(c) + 70 < red(c); }
bool lit(u32 c) { return red(c) + green(c) + blue(c) > 90; }
bool dark(u32 c) { return red(c) + green(c) + blue(c) < 200; }
bool white(u32 c) { return red(c) > 190 && green(c) > 190 && blue(c) > 190; }

// The road 300 ahead of the bike, across the bike's lane, and the city's
// buildings lit along the top of the screen.
std::string check_ride(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the buildings along the top", share(p, 0, 0, 480, 30, lit), 0.8f);
  const trovak_t& t = s_trovak[0];
  const mcam_projection_t at = mcam_project(mcam_active_index(), t.x, t.y + t.fmisc1 - 300, 0, 0);
  if (!isfinite(at.sx) || !isfinite(at.sy)) return faults + "; the road projects to no point";
  expect_share(&faults, "the road ahead of the bike", share(p, at.sx - 40, at.sy - 3, at.sx + 40, at.sy + 3, road_grey),
               0.5f);
  return faults;
}

// The crab's meter along the bottom of the screen, near full at the chase's start.
std::string check_chase(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the crab's meter", share(p, 210, 248, 330, 253, bar_red), 0.4f);
  return faults;
}

// The results' title box over the top of the screen: dark, with its white "Stage Clear".
std::string check_results(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the title box", share(p, 150, 24, 330, 54, dark), 0.5f);
  expect_share(&faults, "the title's letters", share(p, 150, 24, 330, 54, white), 0.05f);
  return faults;
}

// The armed trucks that hold the road at the start shot apart: near the camera their models fill the view.
bool trucks_gone() {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == TYPE_MONSTER_TRUCK) return false;
  }
  return true;
}

// Between two of the city's landmarks, no overpass over the road near the bike (they stand every 1950
// from 1740 past the start's 140500).
bool clear_of_the_overpasses() {
  const f32 d = fmodf(s_mcam[mcam_active_index()].y - (140500 - 1740), 1950);
  const f32 ahead = d < 0 ? d + 1950 : d;
  return ahead > 900 && ahead < 1750;
}

i32 picture_due() {
  const auto untaken = [](picture_t k) { return s_picture_at[k] == 0; };
  if (s_step == RIDING && untaken(PICTURE_RIDE) && s_riding_at && s_ticks - s_riding_at >= RIDE_PICTURE_AT &&
      clear_of_the_overpasses() && trucks_gone() && fabsf(s_mcam[mcam_active_index()].hbend) < 40 &&
      !s_game.cutscene_active) {
    return PICTURE_RIDE;
  }
  if (s_step == RIDING && untaken(PICTURE_CHASE)) {
    const mobj_t* m = crab();
    const f32 ahead = m ? s_trovak[0].y - m->fmisc1 : 0;
    if (m && ahead > 500 && ahead < 900 && m->tz > 90 && !s_game.cutscene_active) return PICTURE_CHASE;
  }
  if (s_step == CLOSING && untaken(PICTURE_RESULTS) && since() == RESULTS_PICTURE_AT) return PICTURE_RESULTS;
  return -1;
}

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
  harness_picture_dump(p, std::string("city_route_") + k_picture_names[due]);
  s_picture_at[due] = s_ticks;
  const std::string faults = p.width <= 0 || p.height <= 0 ? "a window to read"
                             : due == PICTURE_RIDE        ? check_ride(p)
                             : due == PICTURE_CHASE       ? check_chase(p)
                                                          : check_results(p);
  s_picture_faults[due] = faults;
  fprintf(faults.empty() ? stdout : stderr, "city route: the %s picture (%d x %d) at tick %u %s%s\n",
          k_picture_names[due], p.width, p.height, s_ticks, faults.empty() ? "passed" : "lacks ", faults.c_str());
  return result;
}

// ---- the script ----------------------------------------------------------------------

void script() {
  switch (s_step) {
    case ENTERING:
      if (route_main_menu_after_the_title()) next(JOINING);
      break;
    case JOINING:
      route_tap_enter(since());
      if (route_keyboard_joined(since())) {
        game_set_mode(GAME_MODE_VEHICLE, LEVEL, TRANSITION_INSTANT, 0);
        next(STARTING);
      }
      break;
    case STARTING:
      if (in_stage() && s_trovak[0].active) {
        s_started_at = s_ticks;
        scripted_vehicle_init(&s_vehicle, 0);
        next(RIDING);
      }
      break;
    case RIDING:
      if (results_active()) {
        hold(0);
        s_results_at = s_ticks;
        next(CLOSING);
      } else if (!s_game.transition_active) {
        if (!s_riding_at && ss_freeze == 0 && ss_gameplay_active()) s_riding_at = s_ticks;
        hold(scripted_vehicle_think(&s_vehicle));
      }
      break;
    case CLOSING:
      // The results' picture first, then Enter until they close.
      if (s_picture_at[PICTURE_RESULTS]) {
        const u32 phase = since() % CLOSE_PERIOD;
        if (phase == 0 || phase == 3) route_push_input_key(INPUT_KEY_ENTER, phase == 0);
      }
      if (!results_active() && since() > 40) {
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
  return route_scripted_tick(app, dt, s_game_tick, script, &s_ticks, TICK_LIMIT, &s_gave_up);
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
  const int code = route_run(argc, argv, &k_route_settings);
  bool pictures = true;
  for (i32 k = 0; k < PICTURE_COUNT; ++k) pictures = pictures && s_picture_at[k] && s_picture_faults[k].empty();
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && pictures;
  fprintf(passed ? stdout : stderr,
          "city route: code %d; level %d started at tick %u, riding at %u, its picture at %u, the chase's at %u, the "
          "results open at %u, their picture at %u, closed at %u; %u ticks in all%s\n",
          code, LEVEL, s_started_at, s_riding_at, s_picture_at[PICTURE_RIDE], s_picture_at[PICTURE_CHASE],
          s_results_at, s_picture_at[PICTURE_RESULTS], s_closed_at, s_ticks, s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
