// The story played in the headless game with one player and key inputs
// alone. From the main menu, Enter is tapped through the story, the first
// (empty) save slot, the headquarters' flight, the hero pick and the
// difficulty to the combat training's question, which it answers yes (or no
// with --no-training); from there on each tick's keys come from what the
// screen shows: the brawler levels and the training played by the scripted
// player (its buttons held as the keyboard hero's keys), a vehicle level
// driven by the vehicle driver (scripted_vehicle.h), the level-select map
// answered once its newest path has drawn (the cursor walked with Right and
// Down onto the stage the story goes on with, then Enter), and cutscenes,
// popups and results closed with Enter.
//
// It prints a line per story position as the game leaves it (the training
// counts as one): its name, the ticks spent there, the lives lost, the state
// hash on the tick the next one begins, the slowest tick's wall time and the
// levels played there (the map, a ride) with the tick each began; and a note
// where the story passes over positions. The run stops at the first of: the
// start of the story position --until names (the run's end), the credits, a
// lost game, the story back at an earlier position (a continue from the
// checkpoint, say), the game back at a menu, a mode it has no answer for, or
// a position that has not ended within --budget ticks (stuck, 60000 unless
// given); it prints where it stopped and why. Then, unless --once, the game
// goes back to its start-up state (harness_reset_game) and the recorded keys
// play the story again, tick for tick, which must give the same list; a
// difference names the first section of the state stream it lies in. Each
// vehicle level's start puts the vehicle mode's values back as start-up left
// them, what the mode keeps from one visit of the map to the next streams in
// every mode, the rollercoaster's set-up starts its eye fight afresh, and the
// reset gives back the riders' crosshairs that each vehicle level's start
// copies; so the replay after a whole run compares the whole list.
//
// --from NAME sends the story to that position by hand as its first level
// (Selvaine, the training declined) plays: a look at what follows a level the
// run does not reach by play. --report TICKS prints where the run stands
// every so many ticks.
//
//     story_run [--until NAME] [--from NAME] [--no-training] [--once] [--budget TICKS] [--report TICKS]
//
// The exit code is 0 when the run reached --until (or, without it, the
// credits) and the replay gave the same list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "players/players.h"
#include "save/goals.h"
#include "save/story.h"
#include "scripted_keys.h"
#include "scripted_player.h"
#include "scripted_vehicle.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 KEY_ENTER_BIT = 1u << 12;      // the keys: the scripted player's twelve, then Enter
const u32 KEY_DOWN_BIT = 1u << 9;        // the arrows' bits among them
const u32 KEY_LEFT_BIT = 1u << 10;
const u32 KEY_RIGHT_BIT = 1u << 11;
const u32 MENU_KEY_PERIOD = 40;          // Enter tapped once a period through the menus and the map
const u32 CLOSE_KEY_PERIOD = 20;         // and on results, cutscenes and popups
const u32 MAP_WATCH_TICKS = 240;         // on the map before Enter: its newest path draws, the cursor follows
const u32 DEFAULT_POSITION_BUDGET = 60000;
const u32 QUESTION_BUDGET = 6000;        // the menus' way to the training's question
const i32 TRAINING = -1;                 // the position of the combat training, before the story's first
const i32 NOT_PLAYING = -2;              // no level played yet

u32 key_of_bit(u32 bit) {
  return bit < 12 ? k_scripted_keys[bit].key : (u32)INPUT_KEY_ENTER;
}

// Keys held for a pad's buttons, as the keyboard hero plays them.
u32 keys_of_buttons(u32 buttons) {
  u32 keys = 0;
  for (u32 i = 0; i < 12; ++i) keys |= (buttons & k_scripted_keys[i].button) ? 1u << i : 0;
  return keys;
}

struct position_line_t {
  i32 position;
  std::string name;
  u32 ticks;
  i32 lives_lost;
  u32 hash;
  f64 worst_ms;
  std::string route;
  std::vector<u8> state;  // the state the hash is of
};

bool operator==(const position_line_t& a, const position_line_t& b) {
  return a.position == b.position && a.name == b.name && a.ticks == b.ticks && a.lives_lost == b.lives_lost &&
         a.hash == b.hash && a.route == b.route;
}

struct options_t {
  const char* until = nullptr;  // the story name whose start ends the run
  bool training = true;
  bool once = false;
  u32 budget = DEFAULT_POSITION_BUDGET;
  u32 report = 0;  // ticks between lines telling where the run stands; 0 none
  i32 from = -1;   // the story position the run is sent to as its first level plays; -1 none
};

// One run of the story: what it saw and what it held.
struct run_t {
  const options_t* options;
  bool replaying;
  std::vector<u32> keys;  // the keys held each tick (bits as key_of_bit numbers them)
  u32 held = 0;
  u32 tick = 0;
  u32 answered_at = 0;    // the tick the training's question was answered; 0 before
  u32 on_map_since = 0;
  scripted_player_t player;
  scripted_vehicle_t vehicle;
  // The position played now.
  i32 position = NOT_PLAYING;
  i32 furthest = -1;  // the furthest story position played
  i32 level_key = -1;  // the mode and level played last (mode * 100 + level)
  std::string route;   // the levels played at this position, with the tick each began
  u32 position_from = 0;
  i32 lives_seen = 0;
  i32 lives_lost = 0;
  f64 worst_ms = 0;
  f64 run_worst_ms = 0;
  std::vector<position_line_t> lines;
  std::string stop;   // why the run stopped
  bool reached = false;
};

const char* position_name(i32 position) {
  if (position == TRAINING) return "BRAWLER_LEVEL_TUTORIAL";
  if (position < 0) return "(none)";
  const char* name = level_story_name(&s_level_table, (u32)position);
  return name ? name : "(past the story)";
}

i32 lives_of_slot_0() { return s_players[0].lives + (s_players[0].out ? 0 : 1); }

bool on_map() {
  return s_game.mode == GAME_MODE_VEHICLE && super_scaler_current_level() == LEVEL_VEHICLE_LEVEL_SELECT;
}

// The combat training's question on the screen, its transition over.
bool question_shown() {
  return s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT && !s_game.transition_active && popup_is_active();
}

// Enter down on a period's tick 0 and up on its tick 3.
u32 tap_enter(u32 tick, u32 period) {
  const u32 phase = tick % period;
  return phase < 3 ? KEY_ENTER_BIT : 0;
}

// The story position of the stage under the map's cursor; -1 while the map shows none.
i32 map_cursor_position() {
  const i32 slot = mobj_find_type(MOBJ_TYPE_LEVEL_SELECT);
  if (slot < 0 || slot >= MOBJ_CAPACITY) return -1;
  i32 ordinal = s_mobj[slot].misc2;
  for (i32 p = 0; p < (i32)level_story_count(&s_level_table); ++p) {
    if (level_is_stage(p) && ordinal-- == 0) return p;
  }
  return -1;
}

// The stage the story goes on with: the one it stands at, or after a hub the next.
i32 next_stage_position() {
  i32 p = s_game.progress < 0 ? 0 : s_game.progress;
  while (p < (i32)level_story_count(&s_level_table) && !level_is_stage(p)) ++p;
  return p;
}

// On the map, as a player reads it: once its newest path has had time to draw, Enter with the cursor
// on the stage the story goes on with, else Right and Down in turn to walk the cursor there.
u32 map_keys(const run_t& run) {
  const u32 on = run.tick - run.on_map_since;
  if (on < MAP_WATCH_TICKS) return 0;
  if (map_cursor_position() == next_stage_position()) return tap_enter(on, MENU_KEY_PERIOD);
  const u32 phase = on % MENU_KEY_PERIOD;
  if (phase >= 3) return 0;
  return on / MENU_KEY_PERIOD % 2 == 0 ? KEY_RIGHT_BIT : KEY_DOWN_BIT;
}

// This tick's keys, from what the game shows; sets run.stop when the run cannot go on.
u32 choose(run_t& run) {
  const u32 t = run.tick;
  if (!run.answered_at) {
    if (t > QUESTION_BUDGET) run.stop = "the training's question never came";
    return tap_enter(t, MENU_KEY_PERIOD);
  }
  const u32 since_answer = t - run.answered_at;
  if (s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT) {
    // "No" is the left choice: Left first, then Enter.
    if (!run.options->training && since_answer < MENU_KEY_PERIOD) return since_answer < 3 ? KEY_LEFT_BIT : 0;
    return tap_enter(since_answer, MENU_KEY_PERIOD);
  }
  if (s_game.transition_active) return 0;
  switch (s_game.mode) {
    case GAME_MODE_BRAWLER:
      if (results_active() || s_game.cutscene_active || popup_is_active()) return tap_enter(t, CLOSE_KEY_PERIOD);
      scripted_player_think(&run.player);
      return keys_of_buttons(run.player.held);
    case GAME_MODE_VEHICLE:
      run.on_map_since = !on_map() ? 0 : run.on_map_since ? run.on_map_since : t;
      if (run.on_map_since) return map_keys(run);
      if (results_active() || popup_is_active()) return tap_enter(t, CLOSE_KEY_PERIOD);
      return keys_of_buttons(scripted_vehicle_think(&run.vehicle));
    case GAME_MODE_CREDITS:
      return 0;  // the roll is waited out
    case GAME_MODE_HERO_UNLOCK:
      return tap_enter(t, MENU_KEY_PERIOD);
    case GAME_MODE_GAME_OVER:
      run.stop = "a lost game: the game-over screen";
      return 0;
    case GAME_MODE_TITLE:
    case GAME_MODE_MAIN_MENU:
    case GAME_MODE_ATTRACT:
      run.stop = "the game went back to the menus";
      return 0;
    default:
      run.stop = "a mode the run has no answer for";
      return 0;
  }
}

void hold(run_t& run, u32 keys) {
  for (u32 bit = 0; bit < 13; ++bit) {
    const u32 b = 1u << bit;
    if ((keys & b) != (run.held & b)) harness_key(key_of_bit(bit), (keys & b) != 0);
  }
  run.held = keys;
}

void print_line(const position_line_t& l, bool replaying) {
  if (replaying) return;
  printf("%3d %-34s %7u ticks  %d lives lost  hash %08x  worst tick %5.2f ms  (%s)\n", l.position, l.name.c_str(),
         l.ticks, l.lives_lost, l.hash, l.worst_ms, l.route.c_str());
  fflush(stdout);
}

// Closes the position played now with the state as this tick left it.
void close_position(run_t& run) {
  position_line_t l = {run.position, position_name(run.position), run.tick - run.position_from, run.lives_lost,
                       harness_state_hash(), run.worst_ms, run.route, harness_state_bytes()};
  print_line(l, run.replaying);
  run.lines.push_back(l);
}

void open_position(run_t& run, i32 position) {
  run.position = position;
  run.position_from = run.tick;
  run.lives_lost = 0;
  run.worst_ms = 0;
}

// The position the game plays: the story's, or the training; the last one while no level plays
// (a transition, the menus between).
i32 position_played(const run_t& run) {
  if (s_game.transition_active || (s_game.mode != GAME_MODE_BRAWLER && s_game.mode != GAME_MODE_VEHICLE)) {
    return run.position;
  }
  return s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == LEVEL_BRAWLER_TUTORIAL ? TRAINING
                                                                                            : s_game.progress;
}

// After each tick: a new position closes the last; lives lost counted.
void observe(run_t& run) {
  if (!run.answered_at) return;
  const i32 lives = lives_of_slot_0();
  if (lives < run.lives_seen) run.lives_lost += run.lives_seen - lives;
  run.lives_seen = lives;
  const i32 played = position_played(run);
  const bool playing =
      !s_game.transition_active && (s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE);
  const i32 level = s_game.mode == GAME_MODE_BRAWLER ? s_game.brawler_level : super_scaler_current_level();
  const i32 level_key = (i32)s_game.mode * 100 + level;
  if (playing && level_key != run.level_key && played == run.position) {
    char step[48];
    snprintf(step, sizeof step, ", %s %d at %u", s_game.mode == GAME_MODE_BRAWLER ? "brawler" : "vehicle", level,
             run.tick - run.position_from);
    run.route += step;
  }
  if (playing) run.level_key = level_key;
  if (played == run.position) return;
  if (run.position != NOT_PLAYING) close_position(run);
  if (run.position == NOT_PLAYING && run.options->from >= 0) {
    // Where the run is asked to start further on, the story is sent there as its first level plays.
    story_start_level(run.options->from, TRANSITION_INSTANT);
    run.furthest = run.options->from;
  }
  if (played >= 0 && played < run.furthest && run.position != NOT_PLAYING) {
    run.stop = "the story went back to an earlier position";
  }
  if (played > run.furthest + 1 && run.furthest >= 0 && !run.replaying) {
    printf("    the story went on from position %d to %d, past %d positions\n", run.furthest, played,
           played - run.furthest - 1);
  }
  if (played > run.furthest) run.furthest = played;
  open_position(run, played);
  run.route = s_game.mode == GAME_MODE_BRAWLER ? "brawler " : "vehicle ";
  run.route += std::to_string(level);
  const char* until = run.options->until;
  if (until && strcmp(position_name(run.position), until) == 0) run.reached = true;
}

std::string where() {
  char line[192];
  snprintf(line, sizeof line,
           "mode %u, brawler level %d, vehicle level %d, transition %u, results %u (%u frames), cutscene %u",
           s_game.mode, s_game.brawler_level, super_scaler_current_level(), s_game.transition_active,
           s_results.state, s_results.state_frames, s_game.cutscene_active);
  return line;
}

// Where the run stands: the mode, and the scripted player's view of a brawler level.
std::string describe(const run_t& run) {
  std::string out = where();
  if (s_game.mode == GAME_MODE_BRAWLER) {
    scripted_stage_t s;
    s.level = s_game.brawler_level;
    s.players = 1;
    s.slots[0] = run.player;
    s.ticks = run.tick;
    out += '\n';
    out += scripted_stage_describe(&s);
  } else if (on_map()) {
    char line[160];
    snprintf(line, sizeof line, "\n  the map's cursor on position %d, %d stages revealed, the story at %d",
             map_cursor_position(), ss_map_revealed, s_game.progress);
    out += line;
  } else if (s_game.mode == GAME_MODE_VEHICLE) {
    char line[160];
    snprintf(line, sizeof line, "\n  vehicle 0 at (%.0f, %.0f, %.0f) active %u, %s, target %d", s_trovak[0].x,
             s_trovak[0].y, s_trovak[0].z, s_trovak[0].active, run.vehicle.policy, run.vehicle.target);
    out += line;
  }
  return out;
}

// The name of the first section of the state stream where two states differ.
std::string first_differing_section(const std::vector<u8>& a, const std::vector<u8>& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  state_section_t sections[64];
  const i32 n = game_state_sections(a.data(), (i32)a.size(), sections, 64);
  const char* name = "(none)";
  for (i32 i = 0; i < n; ++i) {
    if (sections[i].start <= (i32)at) name = sections[i].name;
  }
  char line[160];
  snprintf(line, sizeof line, "byte %zu of %zu, section \"%s\"", at, a.size(), name);
  return line;
}

// From the main menu to the run's end: live (keys chosen each tick) or replaying the keys recorded.
void play(run_t& run) {
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks_until([] { return !s_game.transition_active && s_game.mode == GAME_MODE_MAIN_MENU; });
  scripted_player_init(&run.player, 0, -1, 17);
  scripted_vehicle_init(&run.vehicle, 0);
  const size_t recorded = run.keys.size();
  for (;;) {
    if (!run.answered_at && question_shown()) {
      run.answered_at = run.tick;
      run.lives_seen = lives_of_slot_0();
    }
    u32 keys = 0;
    if (run.replaying) {
      if (run.tick >= recorded) break;
      keys = run.keys[run.tick];
    } else {
      keys = choose(run);
      if (!run.stop.empty()) break;
      run.keys.push_back(keys);
    }
    hold(run, keys);
    const auto before = std::chrono::steady_clock::now();
    harness_ticks(1);
    const f64 ms = std::chrono::duration<f64, std::milli>(std::chrono::steady_clock::now() - before).count();
    ++run.tick;
    if (ms > run.worst_ms) run.worst_ms = ms;
    if (ms > run.run_worst_ms) run.run_worst_ms = ms;
    observe(run);
    if (run.options->report && !run.replaying && run.tick % run.options->report == 0) {
      printf("  at tick %u, %s\n", run.tick, describe(run).c_str());
    }
    if (run.reached) {
      run.stop = "reached";
      break;
    }
    if (!run.stop.empty()) break;
    if (s_game.mode == GAME_MODE_CREDITS && !run.options->until) {
      run.reached = true;
      run.stop = "the credits";
      break;
    }
    const u32 budget = run.position == NOT_PLAYING ? QUESTION_BUDGET : run.options->budget;
    if (run.answered_at && run.tick - run.position_from > budget) {
      run.stop = "stuck: the position did not end within its budget";
      break;
    }
  }
  hold(run, 0);
}

}  // namespace

int main(int argc, char** argv) {
  options_t options;
  const char* from = nullptr;
  for (i32 i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--until") && i + 1 < argc) {
      options.until = argv[++i];
    } else if (!strcmp(argv[i], "--from") && i + 1 < argc) {
      from = argv[++i];
    } else if (!strcmp(argv[i], "--no-training")) {
      options.training = false;
    } else if (!strcmp(argv[i], "--once")) {
      options.once = true;
    } else if (!strcmp(argv[i], "--budget") && i + 1 < argc && atoi(argv[i + 1]) > 0) {
      options.budget = (u32)atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--report") && i + 1 < argc && atoi(argv[i + 1]) > 0) {
      options.report = (u32)atoi(argv[++i]);
    } else {
      fprintf(stderr,
              "usage: %s [--until NAME] [--from NAME] [--no-training] [--once] [--budget TICKS] [--report TICKS]\n",
              argv[0]);
      return 2;
    }
  }
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) {
    fprintf(stderr, "story run: the game did not start\n");
    return 1;
  }
  for (const char* name : {options.until, from}) {
    if (name && level_story_position(&s_level_table, name) < 0) {
      fprintf(stderr, "story run: %s is no story position\n", name);
      return 2;
    }
  }
  if (from) {
    // The jump is made from the story's first level, so the training (a level of its own) is declined.
    options.from = level_story_position(&s_level_table, from);
    options.training = false;
  }
  const auto started = std::chrono::steady_clock::now();
  run_t run;
  run.options = &options;
  run.replaying = false;
  play(run);
  const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - started).count();
  printf("story run stopped at position %d %s, tick %u (%u at this position, %s): %s\n", run.position,
         position_name(run.position), run.tick, run.tick - run.position_from, run.route.c_str(), run.stop.c_str());
  if (run.stop != "reached" && run.stop != "the credits") printf("%s\n", describe(run).c_str());
  printf("story run: %u ticks in %.1f s, the worst tick %.2f ms\n", run.tick, seconds, run.run_worst_ms);
  bool same = true;
  if (!options.once) {
    harness_reset_game();
    run_t again;
    again.options = &options;
    again.replaying = true;
    again.keys = run.keys;
    play(again);
    same = again.lines == run.lines && again.tick == run.tick;
    printf("story run replayed: %zu positions, %s\n", again.lines.size(),
           same ? "the same list" : "a different list");
    for (size_t i = 0; i < again.lines.size() && i < run.lines.size(); ++i) {
      if (again.lines[i] == run.lines[i]) continue;
      printf("  first difference at %s: %u ticks, %d lives lost, hash %08x against %08x, from %s\n",
             run.lines[i].name.c_str(), again.lines[i].ticks, again.lines[i].lives_lost, again.lines[i].hash,
             run.lines[i].hash, first_differing_section(run.lines[i].state, again.lines[i].state).c_str());
      break;
    }
  }
  harness_shutdown();
  return run.reached && same ? 0 : 1;
}
