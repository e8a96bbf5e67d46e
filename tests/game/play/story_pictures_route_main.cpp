// A new game's road from the logos into the story's second stage through the
// real program loop, checked by what it draws: the platform's main loop on
// SDL's offscreen driver over an empty save folder (so the settings a new
// player gets: fullscreen, the CRT look), OpenGL on the machine's driver,
// SDL key events only. Enter through the logos, the title, the main menu's
// story, the first (empty) save slot, the headquarters' flight, the hero pick
// and the difficulty; "No" to the training's question (Left, Enter), which
// leads to the story's first level (Selvaine, vehicle level 34), its keys
// held by the vehicle driver until its titles have flown past and faded out
// into the next level; the level-select map, where Enter (the
// cursor walked with Right and Down should it stand elsewhere) chooses the
// stage the story goes on with once the map's newest path has drawn; and
// the opening of that stage, the next brawler level, watched a while.
//
// Three frames the program draws are read back and checked by their pixels,
// at places the game's state names (not a whole-picture hash, which any art
// change would break):
//   - Selvaine, once its second title picture has faded in: the title's
//     cyan over the screen and the bunker model drawn where the camera
//     projects it;
//   - the map, with the cursor on the next stage: the map picture's green,
//     the yellow nodes of both stages, and the cursor's information box over
//     the next stage and no longer over Selvaine;
//   - the brawler level: its scenery over the screen and the keyboard hero's
//     red shirt where the camera shows the hero.
// The pictures are written out as PNG files when ORRIN_TEST_PICTURES names a
// folder. The program ends with code 0 once every step has come about and
// every picture passed, well before its tick limit; on the test clock every
// tick is drawn and the logos take the same ticks on every run. Its test
// fails on any error line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<empty folder> story_pictures_route
#include <math.h>
#include <stdio.h>

#include <string>

#include "../route_program.h"
#include "../scripted_keys.h"
#include "../scripted_vehicle.h"
#include "actors/entity.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "harness.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "players/players.h"
#include "save/goals.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "story_map.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 TICK_LIMIT = 6000;  // some 2,100 ticks on a run, the rest for room
const u32 KEY_PERIOD = 40;    // Enter tapped once a period through the menus and on the map
const u32 CLOSE_PERIOD = 20;  // and on a results screen or a popup in the vehicle level
const u32 ANSWER_DELAY = 20;  // ticks a player reads the training's question (it ignores keys at first)
const u32 MAP_WATCH_TICKS = 240;  // on the map before a key: its newest path draws and the cursor follows
const u32 STAGE_PICTURE_AT = 60;  // ticks into the brawler level
const u32 STAGE_WATCH_TICKS = 120;
const i32 TITLES_TYPE = 231;  // Selvaine's two title pictures (the object type "selvaine_intro_text")
const i32 TITLES_FULL = 255;  // the titles' fade-in counters when whole
const i32 MODEL_TYPE = 207;   // a model the level's script placed (the object type "gltf_node"): the bunker

enum step_t { TO_THE_QUESTION, ANSWERING, RIDING, ON_THE_MAP, IN_THE_STAGE, DONE };
enum picture_t { PICTURE_SELVAINE, PICTURE_MAP, PICTURE_STAGE, PICTURE_COUNT };
const char* const k_picture_names[PICTURE_COUNT] = {"selvaine", "map", "stage"};

route_tick_fn s_game_tick;
i32 (*s_game_draw)(app_desc_t* app);
u32 s_ticks, s_step_at;
step_t s_step = TO_THE_QUESTION;
u32 s_question_at, s_level_at, s_map_at, s_stage_at;
i32 s_stage_level = -1;  // the brawler level the story goes on with after Selvaine
bool s_gave_up;
u32 s_held;  // the pad buttons whose keys are down
scripted_vehicle_t s_vehicle;
u32 s_picture_at[PICTURE_COUNT];  // the tick each picture was taken; 0 not yet
std::string s_picture_faults[PICTURE_COUNT];  // what each picture lacked; empty when it passed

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

// The story's first brawler level after Selvaine's position.
i32 next_brawler_level() {
  const i32 from = level_story_position(&s_level_table, "SUPER_SCALER_LEVEL_SELVAINE");
  for (u32 i = from < 0 ? 0 : (u32)from + 1; i < level_story_count(&s_level_table); ++i) {
    const char* name = level_story_name(&s_level_table, i);
    if (level_mode_of_name(name) == GAME_MODE_BRAWLER) return level_id_from_name(name);
  }
  return -1;
}

// ---- the map, as a player reads it ---------------------------------------------------

const mobj_t* level_select() {
  const i32 slot = mobj_find_type(MOBJ_TYPE_LEVEL_SELECT);
  return slot >= 0 && slot < MOBJ_CAPACITY ? &s_mobj[slot] : nullptr;
}

// The map node of the stage the story goes on with.
i32 next_stage_ordinal() { return story_map_node_of(story_map_next_stage()); }

bool cursor_on_the_next_stage() {
  const mobj_t* m = level_select();
  return m && m->misc2 == next_stage_ordinal();
}

// Where stage `ordinal`'s node stands on the zoomed map, in game pixels.
ss_point2_t map_node(const mobj_t& m, i32 ordinal) {
  const map_node_t& n = s_map_nodes[ordinal];
  return ss_point2_t{n.x + 8 - m.fmisc2, n.y + 8 - m.fmisc3};
}

// ---- pictures ------------------------------------------------------------------------

// Game pixels of the rectangle [x0, x1) x [y0, y1) that pass `keep`, a share of its area.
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

bool cyan(u32 c) { return blue(c) > 150 && green(c) > 110 && red(c) + 60 < blue(c); }
bool tan(u32 c) { return red(c) > 140 && green(c) > 110 && red(c) > blue(c) + 25; }
bool map_green(u32 c) { return green(c) > red(c) + 30 && green(c) > blue(c) + 10; }
bool node_yellow(u32 c) { return red(c) > 180 && green(c) > 140 && blue(c) + 60 < green(c); }
bool white(u32 c) { return red(c) > 190 && green(c) > 190 && blue(c) > 190; }
bool shirt_red(u32 c) { return red(c) > 150 && green(c) + 80 < red(c) && blue(c) + 80 < red(c); }
bool lit(u32 c) { return red(c) + green(c) + blue(c) > 120; }

// Selvaine's second title over the screen, the bunker model standing before it.
std::string check_selvaine(const harness_picture_t& p) {
  std::string faults;
  expect_share(&faults, "the second title's cyan above the bunker", share(p, 100, 30, 380, 80, cyan), 0.9f);
  const i32 slot = mobj_find_type(MODEL_TYPE);
  if (slot < 0 || slot >= MOBJ_CAPACITY) return faults + "; no model placed";
  const mobj_t& model = s_mobj[slot];
  const mcam_projection_t at = mcam_project(mcam_active_index(), model.x, model.y, model.z, 0);
  if (!isfinite(at.sx) || !isfinite(at.sy)) return faults + "; the bunker projects to no point";
  // The model's tan and its stripes about the point the camera projects its place to, over the title's cyan.
  expect_share(&faults, "the bunker about its place", share(p, at.sx - 16, at.sy - 16, at.sx + 16, at.sy + 16, tan),
               0.35f);
  return faults;
}

// The map picture, both stages' nodes, and the cursor's box over the next stage alone.
std::string check_map(const harness_picture_t& p) {
  const mobj_t* m = level_select();
  const i32 cursor = next_stage_ordinal();
  if (!m || cursor < 1 || cursor >= MAP_NODE_COUNT) return "no map, or no stage after Selvaine's on it";
  std::string faults;
  expect_share(&faults, "the map picture's green", share(p, 20, 40, 460, 190, map_green), 0.6f);
  // A node's disc, and the box's text ("Stage N:" and the stage's name) over a node, right of the path that
  // leaves it upward.
  const auto disc = [&](ss_point2_t at) { return share(p, at.x - 3, at.y - 3, at.x + 3, at.y + 3, node_yellow); };
  const auto box_text = [&](ss_point2_t at) { return share(p, at.x + 6, at.y - 26, at.x + 40, at.y - 4, white); };
  const ss_point2_t selvaine = map_node(*m, cursor - 1), next_stage = map_node(*m, cursor);
  expect_share(&faults, "Selvaine's node", disc(selvaine), 0.6f);
  expect_share(&faults, "the next stage's node", disc(next_stage), 0.6f);
  expect_share(&faults, "the cursor's box over the next stage", box_text(next_stage), 0.08f);
  expect_share(&faults, "the box gone from Selvaine", box_text(selvaine), 0, 0.01f);
  return faults;
}

// The brawler level's scenery over the screen and the keyboard hero where the camera shows it.
std::string check_stage(const harness_picture_t& p) {
  const hero_t* h = s_players[0].hero ? s_hero_pool.lookup(s_players[0].hero) : nullptr;
  if (!h || !h->actor.alive) return "slot 0 has no hero";
  std::string faults;
  expect_share(&faults, "the level's scenery", share(p, 0, 60, 480, 270, lit), 0.9f);
  f32 cx = 0, cy = 0, rotation = 0;
  camera_view(&cx, &cy, &rotation);
  const f32 x = h->actor.pos.x - (cx - 240), feet = h->actor.pos.z - h->actor.pos.y - (cy - 135);
  expect_share(&faults, "the hero's red shirt", share(p, x - 4, feet - 44, x + 4, feet - 26, shirt_red), 0.4f);
  return faults;
}

// The picture the game's state asks for at this draw, if any: each once, in the step it belongs to.
i32 picture_due() {
  const auto untaken = [](picture_t k) { return s_picture_at[k] == 0; };
  if (s_step == RIDING && untaken(PICTURE_SELVAINE)) {
    const i32 slot = mobj_find_type(TITLES_TYPE);
    const mobj_t* t = slot >= 0 && slot < MOBJ_CAPACITY ? &s_mobj[slot] : nullptr;
    // The camera past the first title (it moves with the titles' record), the second whole, no fade to black yet.
    if (t && t->y > s_mcam[mcam_active_index()].y && t->misc5 == TITLES_FULL && t->misc6 == 0) return PICTURE_SELVAINE;
  }
  if (s_step == ON_THE_MAP && untaken(PICTURE_MAP) && on_vehicle_level(LEVEL_VEHICLE_LEVEL_SELECT) &&
      since() >= MAP_WATCH_TICKS - 20 && cursor_on_the_next_stage()) {
    return PICTURE_MAP;
  }
  if (s_step == IN_THE_STAGE && untaken(PICTURE_STAGE) && since() >= STAGE_PICTURE_AT) return PICTURE_STAGE;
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
  harness_picture_dump(p, std::string("story_pictures_route_") + k_picture_names[due]);
  s_picture_at[due] = s_ticks;
  const std::string faults = p.width <= 0 || p.height <= 0 ? "a window to read"
                             : due == PICTURE_SELVAINE    ? check_selvaine(p)
                             : due == PICTURE_MAP         ? check_map(p)
                                                          : check_stage(p);
  s_picture_faults[due] = faults;
  fprintf(faults.empty() ? stdout : stderr, "story pictures route: the %s picture (%d x %d) at tick %u %s%s\n",
          k_picture_names[due], p.width, p.height, s_ticks, faults.empty() ? "passed" : "lacks ", faults.c_str());
  return result;
}

// ---- the script ----------------------------------------------------------------------

// Before each tick: one step of the script, on what the last tick left.
void script() {
  if (game_startup_loading()) return;
  switch (s_step) {
    case TO_THE_QUESTION:
      if (settled(GAME_MODE_COMBAT_TRAINING_PROMPT) && popup_is_active()) {
        s_question_at = s_ticks;
        next(ANSWERING);
      } else {
        // The logos, the title, the story, the empty slot, the flight, the hero and the difficulty.
        tap(INPUT_KEY_ENTER, s_ticks, KEY_PERIOD);
      }
      break;
    case ANSWERING:
      // "No" is the left choice: Left first, then Enter, once the question takes answers.
      if (popup_is_active() && since() >= ANSWER_DELAY) {
        const u32 t = since() - ANSWER_DELAY;
        tap(t / KEY_PERIOD % 2 == 0 ? INPUT_KEY_LEFT : INPUT_KEY_ENTER, t, KEY_PERIOD);
      }
      if (on_vehicle_level(LEVEL_VEHICLE_SELVAINE)) {
        s_level_at = s_ticks;
        s_stage_level = next_brawler_level();
        scripted_vehicle_init(&s_vehicle, 0);
        next(RIDING);
      }
      break;
    case RIDING:
      if (on_vehicle_level(LEVEL_VEHICLE_LEVEL_SELECT)) {
        hold(0);
        s_map_at = s_ticks;
        next(ON_THE_MAP);
      } else if (results_active() || popup_is_active()) {
        hold(0);
        tap(INPUT_KEY_ENTER, s_ticks, CLOSE_PERIOD);
      } else if (!s_game.transition_active) {
        hold(scripted_vehicle_think(&s_vehicle));
      }
      break;
    case ON_THE_MAP:
      // Once the newest path has drawn: Enter with the cursor on the next stage (once its picture is taken),
      // else Right and Down in turn.
      if (on_vehicle_level(LEVEL_VEHICLE_LEVEL_SELECT) && since() >= MAP_WATCH_TICKS) {
        const u32 on = since() - MAP_WATCH_TICKS;
        if (!cursor_on_the_next_stage()) {
          tap(on / KEY_PERIOD % 2 == 0 ? INPUT_KEY_RIGHT : INPUT_KEY_DOWN, on, KEY_PERIOD);
        } else if (s_picture_at[PICTURE_MAP]) {
          tap(INPUT_KEY_ENTER, on, KEY_PERIOD);
        }
      }
      if (settled(GAME_MODE_BRAWLER) && s_game.brawler_level == s_stage_level) {
        s_stage_at = s_ticks;
        next(IN_THE_STAGE);
      }
      break;
    case IN_THE_STAGE:
      if (since() >= STAGE_WATCH_TICKS) next(DONE);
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
  const int code = route_run(argc, argv, nullptr);
  bool pictures = true;
  for (i32 k = 0; k < PICTURE_COUNT; ++k) pictures = pictures && s_picture_at[k] && s_picture_faults[k].empty();
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && pictures;
  fprintf(passed ? stdout : stderr,
          "story pictures route: code %d; the training's question at tick %u, Selvaine (%d) at %u, its picture at "
          "%u, the map at %u, its picture at %u, brawler level %d at %u, its picture at %u; %u ticks in all%s\n",
          code, s_question_at, LEVEL_VEHICLE_SELVAINE, s_level_at, s_picture_at[PICTURE_SELVAINE], s_map_at,
          s_picture_at[PICTURE_MAP], s_stage_level, s_stage_at, s_picture_at[PICTURE_STAGE], s_ticks,
          s_gave_up ? " (gave up)" : "");
  return passed ? 0 : 1;
}
