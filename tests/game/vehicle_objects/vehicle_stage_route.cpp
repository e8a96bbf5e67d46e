// The vehicle stages through the real program loop, one row of a table per
// stage: the platform's main loop on SDL's offscreen driver and its test
// clock, over a save folder holding only the settings a route starts with,
// SDL key events only. Enter at the main menu (entered once the logos have
// played out into the title) drops the keyboard into slot 0 and joins it
// through the story and the first save slot; the row's level is then entered
// as the main menu was, its keys are held, and the row ends once the stage's
// results have opened and been closed with Enter. A row with a story level
// starts over a save folder whose first slot stands there, with quick loading
// on, and Enter at the slots loads the level itself. Later stages add rows; a
// row with an end of its own (a fight that goes on past the point it proves)
// ends once that holds while it rides. A row whose stage asks for more than
// holding keys steers slot 0 under its aim each tick, left or right, as a
// player watching the road would. The program ends with code 0 when its row
// got there within its tick limit, counted from the stage's start (the way
// in, through the logos, has a bound of its own); its test fails on any error
// line logged.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VANTRIC_TEST_CLOCK=1 XDG_DATA_HOME=<folder>
//         vehicle_stage_route playground
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../route_program.h"
#include "../vehicle/cockpit_boxer.h"
#include "level/level_table.h"
#include "input/input.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/brannoc_fight.h"
#include "vehicle_objects/object_types.h"

namespace {

struct stage_row_t {
  const char* name;
  i32 level;
  u32 keys[4];  // engine keys held through the stage; 0 ends the list
  u32 tick_limit;  // from the stage's start to its results closed
  bool (*aim)(f32* x);  // where slot 0 steers each tick while it rides, if anywhere
  bool (*met)();        // what the ride must have met before its end, if anything
  bool (*done)();       // the row's own end while it rides, if any; otherwise the results closed
  // With a story level, the save folder starts with "level_quick_load" on and the first slot standing at the
  // level's story position, and Enter at the save slots quick-loads the row's level from it.
  const char* story_level;
  i32 story_position;
};

// The convoy's current carrier's x: the manager names it while one is on the road.
bool aim_at_carrier(f32* x) {
  const i32 manager = ss_crystal_manager_slot;
  if (manager < 0 || manager >= MOBJ_CAPACITY || s_mobj[manager].type != MOBJ_TYPE_TIME_CRYSTAL_MANAGER) return false;
  const i32 carrier = s_mobj[manager].misc4;
  if (carrier < 0 || carrier >= MOBJ_CAPACITY || s_mobj[carrier].state <= 0) return false;
  *x = s_mobj[carrier].x;
  return true;
}

// The playground's clear line: right of the lock targets and the tower on the middle of the road, then left
// of the course's blocks and pit and under the industrial stretch's shield.
bool aim_through_the_playground(f32* x) {
  *x = s_trovak[0].y > -1900 ? 250 : 80;
  return true;
}

// The shield's ten seconds of grace: far more than a hit's.
bool took_the_shield() { return s_trovak[0].inv > 300; }

// The serrakar machine while ss_boss_slot names it; null otherwise.
const mobj_t* serrakar() {
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY || s_mobj[slot].state <= 0 || s_mobj[slot].type != MOBJ_TYPE_TROVAK_SERRAKAR) {
    return nullptr;
  }
  return &s_mobj[slot];
}
// Up or down held while slot 0's crosshair is off the height of a screen point, neither once on it.
void hold(u32& held, u32 want) {
  if (want == held) return;
  if (held != 0) route_push_input_key(held, false);
  if (want != 0) route_push_input_key(want, true);
  held = want;
}
u32 s_aim_vertical;
// A player watches the screen: the battle machine's crosshair, under it
// and as high as up and down have raised it, goes onto the warrior while he
// stands on his rock under his shield, and onto the machine otherwise. The
// x handed to the steering is the screen offset scaled so that its slack
// is two pixels: a box 2000 ahead is only a few pixels wide.
bool aim_at_serrakar(f32* x) {
  const mobj_t* m = serrakar();
  if (!m) return false;
  ss_point3_t at = {m->x, m->y, m->z - 400};
  for (i32 k = 0; k < 6 && m->tr <= 0; ++k) {
    const i32 slot = ss_part_health[k];
    if (slot < 0 || slot >= MOBJ_CAPACITY) continue;
    const mobj_t& r = s_mobj[slot];
    if (r.state > 0 && r.type == MOBJ_TYPE_SERRAKAR_ROCK && r.vx == 1 && r.misc6 == 0) at = {r.tx, r.ty, r.tz + 120};
  }
  const mcam_projection_t p = mcam_project(mcam_active_index(), at.x, at.y, at.z, 0);
  const ss_point2_t c = ss_crosshair_pos[0];
  hold(s_aim_vertical, p.sy < c.y - 3 ? (u32)INPUT_KEY_UP : p.sy > c.y + 3 ? (u32)INPUT_KEY_DOWN : 0u);
  *x = s_trovak[0].x + (p.sx - c.x) * 20;
  return true;
}
// A first shield cycle: the warrior's shield broken, the window over and the shield grown back in full.
bool serrakar_shield_cycled() {
  static bool broken;
  const mobj_t* m = serrakar();
  if (m && m->tr > 0) broken = true;
  return broken && m && m->tr <= 0 && m->vr >= 30;
}

// The ride's end: the brawler stage's coaster running again.
bool back_on_the_brawler_coaster() {
  return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active && s_game.brawler_level == 7;
}

// The cockpit fight's boxer, who needs more than held keys: each tick it
// holds the skip key (Tab) while the transformation or the sword sequence
// plays, taps the attack key (which also closes the fight's start portrait),
// walks up to a boss that stands off, and steps aside, as the aim, from a
// lunge or from a shot charging down the middle lane toward the side lane
// whose nearest shot is farther.
bool aim_boxer(f32* x) {
  static u32 tick;
  static bool up_held, skip_held;
  ++tick;
  const bool skip = mobj_type_count(MOBJ_TYPE_COLOSSAR_INTERMISSION) > 0 ||
                    mobj_type_count(MOBJ_TYPE_COLOSSWORD_INTERMISSION) > 0;
  if (skip != skip_held) route_push_input_key(INPUT_KEY_TAB, skip);
  skip_held = skip;
  if (tick % 6 == 0 || tick % 6 == 3) route_push_input_key(INPUT_KEY_A + ('c' - 'a'), tick % 6 == 0);
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY || s_mobj[slot].type != MOBJ_TYPE_BOSS_BLINKOR_V2) return false;
  const mobj_t& b = s_mobj[slot];
  const trovak_t& c = s_trovak[0];
  const bool lunge = b.state == 14 || b.state == 15 || ((b.state == 12 || b.state == 13) && b.misc6 > 40);
  const bool up = !lunge && b.state != 12 && b.state != 13 && c.y - b.y > 460;
  if (up != up_held) route_push_input_key(INPUT_KEY_UP, up);
  up_held = up;
  i32 side = 0;
  if (lunge) {
    side = tick % 4 < 2 ? (b.state == 12 || b.state == 14 ? -1 : 1) : 0;
  } else {
    side = cockpit_boxer_shot_side();
  }
  if (side == 0) return false;
  *x = c.x + 1000 * (f32)side;
  return true;
}

// The first live object of a type; null when there is none.
const mobj_t* live_of_type(i32 type) {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == type) return &m;
  }
  return nullptr;
}
// A laser ship's beam burns a machine under it only when the ship flies low.
// Where the low ship's sweep will pass over slot 0 (between the beam and the
// point it sweeps toward, with a margin) the x beyond that point, which the
// beam never crosses; false while no sweep threatens.
bool beam_escape(f32 x, f32* escape) {
  const f32 cam_x = s_mcam[mcam_active_index()].x;
  for (const mobj_t& m : s_mobj) {
    if (m.state != 3 || m.type != MOBJ_TYPE_ELEVATOR_FLYER || !(m.z > -270 || m.tz > -270)) continue;
    const f32 wx = cam_x + m.x, to = cam_x + m.tx;
    const f32 lo = fminf(wx, to) - 110, hi = fmaxf(wx, to) + 110;
    if (x < lo || x > hi) continue;
    *escape = to >= wx ? hi + 60 : lo - 60;
    if (*escape > ss_xlimit_max - 20 || *escape < ss_xlimit_min + 20) *escape = to >= wx ? lo - 60 : hi + 60;
    return true;
  }
  return false;
}
// The trovak-brannoc stage, played as a player watching the screen: slot 0
// rides down the middle of the track through the missile power-ups hanging
// there, tapping the attack key only while it has no missiles. In the
// underground base's hall it keeps out from under the laser ships' low beams,
// steers and raises its crosshair onto the nearest node that faces the camera
// and holds the attack key so that a lock-on missile flies whenever the lock
// holds; with no node facing it pushes against the right side to turn the
// hall. At the boss it steers under it and taps the attack key, spending what
// missiles are left as free missiles, then plain shots.
bool aim_through_the_base(f32* x) {
  static u32 tick;
  static bool attack_held;
  ++tick;
  const trovak_t& t = s_trovak[0];
  const mobj_t* base = live_of_type(MOBJ_TYPE_UNDERGROUND_BASE);
  const bool fighting = base && base->misc2 == 2;
  const bool locking = fighting && t.weapon == 2 && ss_trovak_ammo[0] > 0;
  const i32 boss = ss_boss_slot;
  const bool at_boss = boss >= 0 && boss < MOBJ_CAPACITY && s_mobj[boss].state >= 5 &&
                       s_mobj[boss].type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC;
  // Missiles are kept for the nodes: on the road only plain shots are tapped.
  const bool attack = locking || (tick % 8 < 4 && (t.weapon != 2 || at_boss));
  if (attack != attack_held) route_push_input_key(INPUT_KEY_A + ('c' - 'a'), attack);
  attack_held = attack;
  const ss_point2_t c = ss_crosshair_pos[0];
  const i32 cam = mcam_active_index();
  f32 escape = 0;
  if (fighting && beam_escape(t.x, &escape)) {
    hold(s_aim_vertical, 0);
    *x = escape;
    return true;
  }
  if (fighting) {
    const mobj_t* best = nullptr;
    f32 best_d = 1e9f;
    mcam_projection_t best_p = {};
    for (const mobj_t& m : s_mobj) {
      if (m.state <= 0 || m.type != MOBJ_TYPE_BASE_ARMS_ROCKET_TEST || m.misc3 != 1) continue;
      const mcam_projection_t p = mcam_project(cam, m.x, m.y, m.z + 20, 0);
      const f32 d = fabsf(p.sx - c.x);
      if (d < best_d) best = &m, best_d = d, best_p = p;
    }
    if (!best) {
      hold(s_aim_vertical, 0);
      *x = ss_xlimit_max + 100;  // pushing against the right side turns the hall
      return true;
    }
    hold(s_aim_vertical, best_p.sy < c.y - 3 ? (u32)INPUT_KEY_UP : best_p.sy > c.y + 3 ? (u32)INPUT_KEY_DOWN : 0u);
    *x = t.x + (best_p.sx - c.x) * 4;
    return true;
  }
  hold(s_aim_vertical, 0);
  if (at_boss) {
    *x = s_mobj[boss].x;
    return true;
  }
  *x = 800;
  return true;
}

// The hall's floor has fallen away, the stop line has been lifted and the
// vehicles have driven on out of the base, which then goes.
bool left_the_base() {
  static bool collapsed;
  const mobj_t* base = live_of_type(MOBJ_TYPE_UNDERGROUND_BASE);
  if (base && base->misc2 == 3) collapsed = true;
  return collapsed && !base;
}

// The boss's fly-in seen, then its fight begun: hovering over the track, its
// first slam has sent out ground waves.
bool met_the_boss() {
  static bool flew_in;
  const mobj_t* boss = live_of_type(MOBJ_TYPE_BOSS_TROVAK_BRANNOC);
  if (!boss) return false;
  if (boss->state == BRANNOC_FLY_IN) flew_in = true;
  return flew_in && boss->state >= BRANNOC_HOVER && live_of_type(MOBJ_TYPE_BRANNOC_WAVE);
}

const stage_row_t k_stages[] = {
    // The playground's course and its industrial stretch, riding forward past the course's pieces and taking the
    // stretch's shield, to its tally.
    {"playground", 20, {INPUT_KEY_UP}, 5000, aim_through_the_playground, took_the_shield, nullptr, nullptr, 0},
    // The rusk playground's cave, bunkers and turrets beside the road and its tally, riding forward.
    {"ruskplayground", 25, {INPUT_KEY_UP}, 5000, nullptr, nullptr, nullptr, nullptr, 0},
    // The convoy on the motorbike city, riding forward with the attack key held, steering under the carrier.
    {"convoy", 3, {INPUT_KEY_UP, INPUT_KEY_A + ('c' - 'a')}, 20000, aim_at_carrier, nullptr, nullptr, nullptr, 0},
    // The serrakar on the beach: through the fly-over to the stop line with the attack key held (the battle
    // machines ride on by themselves; up and down move the crosshair), aiming at the warrior until his shield
    // breaks, then at the machine until the shield has grown back.
    {"serrakarboss", 21, {INPUT_KEY_A + ('c' - 'a')}, 6000, aim_at_serrakar, nullptr, serrakar_shield_cycled, nullptr,
     0},
    // The cockpit fight on the blinkor level: its transformation, then boxing the boss to the tally.
    {"cockpitfight", 19, {}, 40000, aim_boxer, nullptr, nullptr, nullptr, 0},
    // The trovak-brannoc stage through the missile power-ups and the underground base's hall, its nodes destroyed,
    // out of the base and on to the boss's fly-in and its first slam's ground waves.
    {"trovakbrannoc", 12, {}, 16000, aim_through_the_base, left_the_base, met_the_boss, nullptr, 0},
    // The coaster ride quick-loaded from a save slot, shooting all the way, to the switch back into the
    // brawler stage's coaster.
    {"coasterride", 28, {INPUT_KEY_A + ('c' - 'a')}, 9000, nullptr, nullptr, back_on_the_brawler_coaster,
     "SUPER_SCALER_LEVEL_COASTER", 29},
};

const f32 STEER_SLACK = 40;
const u32 ENTRY_TICK_LIMIT = 20000;  // the logos, the title and the join, at any tick rate

enum step_t { ENTERING, JOINING, STARTING, RIDING, CLOSING, DONE };

const stage_row_t* s_row;
route_tick_fn s_game_tick;
u32 s_ticks, s_step_at;
step_t s_step = ENTERING;
bool s_gave_up, s_met;
u32 s_started_at, s_results_at, s_closed_at;

bool in_stage() {
  return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active &&
         super_scaler_current_level() == s_row->level;
}

void next(step_t step) {
  s_step = step;
  s_step_at = s_ticks;
}

u32 since() { return s_ticks - s_step_at; }

void hold_keys(bool down) {
  for (const u32 key : s_row->keys) {
    if (key != 0) route_push_input_key(key, down);
  }
}

// Left or right held while slot 0 is more than the slack off its aim, neither once under it.
void steer(bool riding) {
  static u32 held;
  f32 x = 0;
  u32 want = 0;
  if (riding && s_row->aim && s_row->aim(&x)) {
    const f32 off = x - s_trovak[0].x;
    want = off > STEER_SLACK ? (u32)INPUT_KEY_RIGHT : off < -STEER_SLACK ? (u32)INPUT_KEY_LEFT : 0u;
  }
  if (want == held) return;
  if (held != 0) route_push_input_key(held, false);
  if (want != 0) route_push_input_key(want, true);
  held = want;
}

// Before each tick: one step of the script, on what the last tick left.
void script() {
  switch (s_step) {
    case ENTERING:
      if (route_main_menu_after_the_title()) next(JOINING);
      break;
    case JOINING:
      // Enter every 40 ticks until slot 0 has joined through the story's first (empty) save slot, or until the
      // first slot's quick load has started the row's level.
      route_tap_enter(since());
      if (s_row->story_level) {
        if (level_story_position(&s_level_table, s_row->story_level) != s_row->story_position) {
          fprintf(stderr, "vehicle stage route: %s is not at story position %d\n", s_row->story_level,
                  (int)s_row->story_position);
          s_gave_up = true;
          s_platform.quit = 1;
        } else if (in_stage()) {
          next(STARTING);
        }
      } else if (route_keyboard_joined(since())) {
        game_set_mode(GAME_MODE_VEHICLE, s_row->level, TRANSITION_INSTANT, 0);
        next(STARTING);
      }
      break;
    case STARTING:
      if (in_stage() && s_trovak[0].active && since() >= 30) {
        s_started_at = s_ticks;
        hold_keys(true);
        next(RIDING);
      }
      break;
    case RIDING:
      steer(!results_active());
      if (s_row->met && s_row->met()) s_met = true;
      if (s_row->done && s_row->done()) {
        s_results_at = s_closed_at = s_ticks;
        hold_keys(false);
        steer(false);
        hold(s_aim_vertical, 0);
        next(DONE);
      } else if (results_active()) {
        s_results_at = s_ticks;
        hold_keys(false);
        next(CLOSING);
      }
      break;
    case CLOSING:
      if (since() % 20 == 10 || since() % 20 == 13) route_push_input_key(INPUT_KEY_ENTER, since() % 20 == 10);
      if (!results_active() && since() > 14) {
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
  const bool started = s_step >= RIDING;
  if (started ? s_ticks - s_started_at >= s_row->tick_limit : s_ticks >= ENTRY_TICK_LIMIT) {
    s_gave_up = true;
    s_platform.quit = 1;
    const i32 boss = ss_boss_slot;
    fprintf(stderr, "vehicle stage route: gave up in mode %d, player type %d, boss state %d, freeze %d\n",
            (int)s_game.mode, ss_player_type, boss >= 0 && boss < MOBJ_CAPACITY ? s_mobj[boss].state : -1, ss_freeze);
  }
  return s_game_tick(app, dt);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_game_tick);
}

int main(int argc, char** argv) {
  for (const stage_row_t& row : k_stages) {
    if (argc > 1 && strcmp(argv[1], row.name) == 0) s_row = &row;
  }
  if (!s_row) {
    fprintf(stderr, "vehicle stage route: no stage row named %s\n", argc > 1 ? argv[1] : "(none)");
    return 2;
  }
  // A row with a story level starts from its first slot by the level quick load, without the training's question.
  const route_settings_t settings =
      s_row->story_level ? route_settings_t{s_row->story_position, false, true} : k_route_settings;
  char* program_only[] = {argv[0], nullptr};
  const int code = route_run(1, program_only, &settings);
  const bool passed = code == 0 && !s_gave_up && s_step == DONE && (!s_row->met || s_met);
  fprintf(passed ? stdout : stderr,
          "vehicle stage route %s: code %d; level %d running at tick %u, its results open at tick %u and closed "
          "with Enter at tick %u; %u ticks in all%s%s\n",
          s_row->name, code, s_row->level, s_started_at, s_results_at, s_closed_at, s_ticks,
          s_gave_up ? " (gave up)" : "", s_row->met && !s_met ? " (never met what the row is for)" : "");
  return passed ? 0 : 1;
}
