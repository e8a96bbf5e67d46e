// The story played in the headless game with one player and key inputs
// alone. From the main menu, Enter is tapped through the story, the first
// (empty) save slot, the headquarters' flight, the hero pick and the
// difficulty to the combat training's question, which it answers yes (or no
// with --no-training); from there on each tick's keys come from what the
// screen shows: the brawler levels and the training played by the scripted
// player (its buttons held as the keyboard hero's keys), a vehicle level
// driven by the vehicle driver (scripted_vehicle.h), the level-select map
// answered once its newest path has drawn (the cursor walked with Right and
// Down onto the stage the story goes on with, which must stand on a node of
// the map, then Enter), and cutscenes, popups and results closed with Enter.
//
// It prints a line per story position as the game leaves it (the training
// counts as one): its name, the ticks spent there, the lives lost, the state
// hash on the tick the next one begins, the slowest tick's wall time and the
// levels played there (the map, a ride) with the tick each began; and a note
// where the story passes over positions. After the story's last position the
// credits are waited out and the green hero's unlock closed with Enter: each
// gets a line of its own, the unlock's ending once it has led on to the hub.
// Where every life is lost the continue the game offers is taken, as a
// player takes it, and the run plays on from the checkpoint, the positions
// after it getting lines again. The run stops at the first of: the start of
// the story position --until names (the run's end), the unlock after the
// credits (the end without --until), a lost game, the story back at an
// earlier position without a continue or a quit, the game back at a menu the
// run did not ask for, a mode it has no answer for, or a position that has
// not ended within --budget ticks (stuck, 200000 unless given); it prints
// where it stopped and why, the run's wall time and its slowest tick. Then,
// unless --once, the game goes back to its start-up state
// (harness_reset_game) and the recorded keys play the story again, tick for
// tick, which must give the same list; a difference names the first section of the state stream it lies in. Each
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
// At each checkpoint level the run reads the save file the game's save
// service wrote into the save folder (XDG data in a temporary folder) and
// marks the line "saved" when the slot's progress and checkpoint are that
// position. --quit-at NAME quits once to the title from that position's
// pause menu (Escape, Down to the quit, Enter) and continues the game from
// the main menu's story and its slot (the hero picked, the map's cursor
// taken where its paths lead); --lose-at NAME lets the enemies of that
// brawler position take every life once (the hero walks on and never
// strikes, the pad players stand still) and takes the continue the game then
// asks about, and may be given for several positions. Either sends the story back to its checkpoint, which the run
// then plays on from, and the replay makes the same quit, continue and loss
// from its keys. --players N
// (2 to 4) adds pad players to the keyboard's: each drops in with A during the
// first level that lets it join and takes the colour its HUD frame offers, then
// plays brawler levels as the scripted player and vehicle levels as the
// driver, its buttons recorded beside the keys for the replay. The run draws
// a frame every DRAW_PERIOD ticks, as the program draws each tick.
// --expect-achievement NAME and --expect-collectable BIT (each may be given
// several times) name what the run must have unlocked (at the platform's user
// stats) and found by its end; it prints a line for each.
//
//     story_run [--until NAME] [--from NAME] [--quit-at NAME] [--lose-at NAME] [--players N] [--no-training]
//               [--once] [--budget TICKS] [--report TICKS] [--expect-achievement NAME] [--expect-collectable BIT]
//
// The exit code is 0 when the run reached --until (or, without it, the
// green hero's unlock after the credits), every checkpoint's save was in the
// file, the quit, the loss and the pad players asked for were made, what it
// was told to expect was unlocked and found, and the replay gave the same
// list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "achievement/achievement.h"
#include "data/json.h"
#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "menus/popup.h"
#include "opt/steam/steam.h"
#include "players/players.h"
#include "save/goals.h"
#include "save/settings.h"
#include "save/story.h"
#include "save_data/save_data.h"
#include "scripted_keys.h"
#include "scripted_player.h"
#include "scripted_vehicle.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "story_map.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 KEY_ENTER_BIT = 1u << 12;      // the keys: the scripted player's twelve, then Enter
const u32 KEY_ESCAPE_BIT = 1u << 7;      // the pad's Start among them
const u32 KEY_DOWN_BIT = 1u << 9;        // the arrows' bits among them
const u32 KEY_LEFT_BIT = 1u << 10;
const u32 KEY_RIGHT_BIT = 1u << 11;
const u32 MENU_KEY_PERIOD = 40;          // Enter tapped once a period through the menus and the map
const u32 CLOSE_KEY_PERIOD = 20;         // and on results, cutscenes and popups
const u32 MAP_WATCH_TICKS = 240;         // on the map before Enter: its newest path draws, the cursor follows
const u32 DEFAULT_POSITION_BUDGET = 200000;  // the skeleton's fight, played with care, runs longest
const u32 QUESTION_BUDGET = 6000;        // the menus' way to the training's question
// A frame is drawn once every so many ticks, as the program draws every
// tick: what the game keeps for the next drawn frame (material clones, draw
// commands) goes back then, which over whole levels would otherwise fill.
const u32 DRAW_PERIOD = 60;
const u32 DETOUR_AFTER_TICKS = 300;      // a quit or a loss on purpose waits so long into its position
// A checkpoint level's save is looked for so long after the level began: the
// settings' deferred save and a few ticks for the save service to start it.
const u32 SAVE_CHECK_TICKS = SETTINGS_SAVE_DELAY + 15;
const i32 TRAINING = -1;                 // the position of the combat training, before the story's first
const i32 NOT_PLAYING = -2;              // no level played yet
const i32 CREDITS = -3;                  // the credits' roll after the story's last position
const i32 UNLOCK = -4;                   // and the green hero's unlock after them
const i32 ALL_HEROES = 6;                // the heroes a finished story has unlocked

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
  std::string save;        // at a checkpoint, what the save file showed (save_check)
};

bool operator==(const position_line_t& a, const position_line_t& b) {
  return a.position == b.position && a.name == b.name && a.ticks == b.ticks && a.lives_lost == b.lives_lost &&
         a.hash == b.hash && a.route == b.route && a.save == b.save;
}

struct options_t {
  const char* until = nullptr;  // the story name whose start ends the run
  bool training = true;
  bool once = false;
  u32 budget = DEFAULT_POSITION_BUDGET;
  u32 report = 0;  // ticks between lines telling where the run stands; 0 none
  i32 from = -1;   // the story position the run is sent to as its first level plays; -1 none
  i32 quit_at = -1;  // the story position where the run quits to the title once and continues; -1 none
  std::vector<i32> lose_at;  // the story positions where the run loses every life once and takes a continue
  i32 players = 1;   // the keyboard player and players - 1 pads
  std::vector<const char*> achievements;  // achievements the run must have unlocked at its end
  std::vector<i32> collectables;          // collectables (bit numbers) it must have found
};

// The quit's steps (quit_keys).
enum quit_step_t : u32 { QUIT_WAITING, QUIT_PAUSING, QUIT_IN_MENUS, QUIT_DONE };

// One run of the story: what it saw and what it held.
struct run_t {
  const options_t* options;
  bool replaying;
  // Each tick's inputs: the keys held (bits as key_of_bit numbers them), then
  // each pad player's buttons (options->players words a tick).
  std::vector<u32> keys;
  u32 held = 0;
  u32 tick = 0;
  u32 answered_at = 0;    // the tick the training's question was answered; 0 before
  u32 on_map_since = 0;
  scripted_player_t player;
  scripted_vehicle_t vehicle;
  // The pads of the players after the first, and each one's slot once it has joined (-1 before).
  i32 pads[PLAYER_COUNT - 1] = {};
  i32 pad_slots[PLAYER_COUNT - 1] = {};
  scripted_player_t pad_players[PLAYER_COUNT - 1];
  scripted_vehicle_t pad_vehicles[PLAYER_COUNT - 1];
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
  // The quit and the loss the options ask for, each made once (live only).
  quit_step_t quit = QUIT_WAITING;
  u32 quit_since = 0;
  std::vector<i32> lost;  // the positions of the losses made
  // The main menu or the continue's question seen since this position began:
  // the story may then go back to its checkpoint.
  bool back_allowed = false;
  // The tick the level played now began, and this position's save check.
  u32 level_from = 0;
  std::string save;
  u32 saves_missing = 0;
};

const char* position_name(i32 position) {
  if (position == TRAINING) return "BRAWLER_LEVEL_TUTORIAL";
  if (position == CREDITS) return "(the credits)";
  if (position == UNLOCK) return "(the green hero's unlock)";
  if (position < 0) return "(none)";
  const char* name = level_story_name(&s_level_table, (u32)position);
  return name ? name : "(past the story)";
}

// The lives of the joined players, the one each plays among them.
i32 lives_of_players() {
  i32 lives = 0;
  for (const player_t& p : s_players) lives += p.joined ? p.lives + (p.out ? 0 : 1) : 0;
  return lives;
}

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
  return slot >= 0 && slot < MOBJ_CAPACITY ? story_map_stage_at(s_mobj[slot].misc2) : -1;
}

// Whether the node under the map's cursor stands on the map: a stage the map has no node for leaves
// the cursor on a node at (-1, 0), drawn nowhere, which no player could read.
bool map_cursor_on_a_node() {
  const i32 slot = mobj_find_type(MOBJ_TYPE_LEVEL_SELECT);
  const i32 node = slot >= 0 && slot < MOBJ_CAPACITY ? s_mobj[slot].misc2 : -1;
  return node >= 0 && node < MAP_NODE_COUNT && s_map_nodes[node].x >= 0;
}

// On the map, as a player reads it: once its newest path has had time to draw, Enter with the cursor
// on the stage the story goes on with, else Right and Down in turn to walk the cursor there. A cursor
// on no node of the map stops the run.
u32 map_keys(run_t& run) {
  const u32 on = run.tick - run.on_map_since;
  if (on < MAP_WATCH_TICKS) return 0;
  if (map_cursor_position() == story_map_next_stage()) {
    if (!map_cursor_on_a_node()) run.stop = "the map has no node for the stage the story goes on with";
    return tap_enter(on, MENU_KEY_PERIOD);
  }
  const u32 phase = on % MENU_KEY_PERIOD;
  if (phase >= 3) return 0;
  return on / MENU_KEY_PERIOD % 2 == 0 ? KEY_RIGHT_BIT : KEY_DOWN_BIT;
}

// A brawler or vehicle level plays with nothing over it: no transition, results, cutscene, popup or pause.
bool at_play() {
  if (s_game.transition_active || s_game.paused || results_active() || popup_is_active()) return false;
  if (s_game.mode == GAME_MODE_BRAWLER) return !s_game.cutscene_active;
  return s_game.mode == GAME_MODE_VEHICLE && !on_map() && super_scaler_current_level() != LEVEL_VEHICLE_MENTOR;
}

// The map of the mentor's stage taking its choice, as a continue shows it once the hero is chosen.
bool continue_map_shown() {
  if (s_game.mode != GAME_MODE_VEHICLE || super_scaler_current_level() != LEVEL_VEHICLE_MENTOR) return false;
  const i32 select = mobj_find_type(MOBJ_TYPE_CHARACTER_SELECT);
  return select >= 0 && select < MOBJ_CAPACITY && s_mobj[select].fmisc2 == 2 &&
         mobj_find_type(MOBJ_TYPE_LEVEL_SELECT) >= 0;
}

// The quit to the title, as a player makes it: once the position --quit-at
// names has played a while, Escape opens the pause menu, Down walks its
// cursor to the quit and Enter takes it; at the main menu Enter goes on
// through the story and the slot (which holds the game now, so it continues
// from its checkpoint) and the menus after, until a level plays. False where
// it leaves this tick's keys to the rest of the run.
bool quit_keys(run_t& run, u32* keys) {
  const u32 on = run.tick - run.quit_since;
  switch (run.quit) {
    case QUIT_WAITING:
      if (run.options->quit_at < 0 || run.position != run.options->quit_at ||
          run.tick - run.position_from < DETOUR_AFTER_TICKS || !at_play()) {
        return false;
      }
      run.quit = QUIT_PAUSING;
      run.quit_since = run.tick;
      *keys = KEY_ESCAPE_BIT;
      return true;
    case QUIT_PAUSING:
      if (s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active) {
        run.quit = QUIT_IN_MENUS;
        run.quit_since = run.tick;
        *keys = 0;
      } else if (s_pause_menu.open && !s_game.transition_active) {
        const bool on_quit = s_pause_menu.cursor == PAUSE_ITEM_LEAVE_OR_QUIT;
        *keys = on % CLOSE_KEY_PERIOD < 3 ? on_quit ? KEY_ENTER_BIT : KEY_DOWN_BIT : 0;
      } else {
        *keys = 0;
      }
      return true;
    case QUIT_IN_MENUS:
      if (at_play()) {
        run.quit = QUIT_DONE;
        return false;
      }
      if (continue_map_shown()) {
        // The map walks its paths on from the checkpoint's stage before its cursor is taken.
        run.on_map_since = run.on_map_since ? run.on_map_since : run.tick;
        *keys = map_keys(run);
      } else {
        run.on_map_since = 0;
        *keys = tap_enter(on, MENU_KEY_PERIOD);
      }
      return true;
    case QUIT_DONE:
      return false;
  }
  return false;
}

// The loss on purpose: once the brawler position --lose-at names has played
// a while, the hero walks on (Right held) and strikes at nothing, so the
// enemies take every life; the continue the game then asks about is taken by
// the rest of the run (Enter, the question's cursor on yes) and the story goes
// on from its checkpoint. The pad players meanwhile stand still, so every
// hero's lives go.
bool listed(const std::vector<i32>& positions, i32 position) {
  for (i32 p : positions) {
    if (p == position) return true;
  }
  return false;
}

bool at_the_loss(const run_t& run) {
  return listed(run.options->lose_at, run.position) && !listed(run.lost, run.position) &&
         s_game.mode == GAME_MODE_BRAWLER;
}

bool losing(const run_t& run) {
  return at_the_loss(run) && s_popup.kind != POPUP_KIND_CONTINUE &&
         run.tick - run.position_from >= DETOUR_AFTER_TICKS && at_play();
}

bool lose_keys(run_t& run, u32* keys) {
  if (at_the_loss(run) && s_popup.kind == POPUP_KIND_CONTINUE) run.lost.push_back(run.position);
  if (!losing(run)) return false;
  *keys = KEY_RIGHT_BIT;
  return true;
}

// The save file as the game's save service last wrote it into the save
// folder: "saved" when slot `slot` holds `position` as its progress and its
// checkpoint, else what it holds. The service writes on its worker and starts
// a queued write only when the one before it has ended, so while the game is
// not ticked the service's queue is moved on here (its events wait for the
// next tick) and the file read again for a few seconds until it shows it.
std::string save_check(i32 slot, i32 position) {
  const std::string path = harness_save_folder() + "/orrin_settings.json";
  char found[96] = "no save file";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    save_data_backend_update(s_app.save_data_service);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_ref_t doc = json_ref_create(SETTINGS_DOC_BYTES);
    if (!text.empty() && json_doc_parse(doc.doc, text.data(), (i32)text.size()) == 0) {
      const json_ref_t entry = json_ref_at_index(json_ref_at_key(doc, "slots"), slot);
      const i32 progress = json_ref_as_int(json_ref_at_key(entry, "game_progress"), -1);
      const i32 checkpoint = json_ref_as_int(json_ref_at_key(entry, "game_checkpoint"), -1);
      snprintf(found, sizeof found, "slot %d saved at %d, checkpoint %d", slot, progress, checkpoint);
      if (progress == position && checkpoint == position) snprintf(found, sizeof found, "saved");
    }
    json_ref_destroy(&doc);
    if (!strcmp(found, "saved")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return found;
}

// ---- the pad players (--players) ----------------------------------------------------

// The pads plug in at the main menu, each shown active (its port given) by a tap of Back.
void pads_plug(run_t& run) {
  for (i32 k = 0; k < run.options->players - 1; ++k) {
    run.pads[k] = harness_pad_plug();
    run.pad_slots[k] = -1;
    harness_pad(run.pads[k], 1u << INPUT_BUTTON_BACK, 0.0f, 0.0f);
    harness_ticks(1);
    harness_pad(run.pads[k], 0, 0.0f, 0.0f);
    harness_ticks(1);
  }
}

// The slot playing on pad k's port, joined or still choosing its colour; -1 none.
i32 pad_slot(const run_t& run, i32 k) {
  const i32 pad = run.pads[k];
  const i32 port = pad >= 0 ? s_input->pads[pad].activity_slot : -1;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT && port >= 0; ++slot) {
    if (s_players[slot].device == port) return slot;
  }
  return -1;
}

// A pad player who has dropped in and chosen his colour: his scripted player
// and driver are set up for his slot, once.
void pad_joined(run_t& run, i32 k, i32 slot) {
  if (run.pad_slots[k] == slot) return;
  run.pad_slots[k] = slot;
  scripted_player_init(&run.pad_players[k], slot, run.pads[k], 18 + (u64)k);
  scripted_vehicle_init(&run.pad_vehicles[k], slot);
  if (!run.replaying) printf("    pad %d dropped in at tick %u: slot %d, hero colour %u\n", k + 1, run.tick, slot,
                             s_players[slot].colour);
}

// The pad players' buttons this tick. Each drops in as a player does, in the
// first level that lets a player join (the training; without it the first
// brawler stage): A tapped takes a slot, and A again takes the colour its HUD
// frame offers.
// Then each plays a brawler level as the scripted player and drives a
// vehicle level as the vehicle driver; menus, the map, results, cutscenes and
// popups are the keyboard player's to answer.
void pads_choose(run_t& run, u32* buttons) {
  for (i32 k = 0; k < run.options->players - 1; ++k) {
    buttons[k] = 0;
    if (!run.answered_at || !at_play()) continue;
    const i32 slot = pad_slot(run, k);
    if (slot < 0 || !s_players[slot].joined) {
      buttons[k] = tap_enter(run.tick, MENU_KEY_PERIOD) ? 1u << INPUT_BUTTON_A : 0;
      continue;
    }
    pad_joined(run, k, slot);
    if (losing(run)) continue;
    if (s_game.mode == GAME_MODE_BRAWLER) {
      scripted_player_think(&run.pad_players[k]);
      buttons[k] = run.pad_players[k].held;
    } else {
      buttons[k] = scripted_vehicle_think(&run.pad_vehicles[k]);
    }
  }
}

void pads_hold(const run_t& run, const u32* buttons) {
  for (i32 k = 0; k < run.options->players - 1; ++k) harness_pad(run.pads[k], buttons[k], 0.0f, 0.0f);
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
  u32 keys = 0;
  if (quit_keys(run, &keys) || lose_keys(run, &keys)) return keys;
  if (!on_map()) run.on_map_since = 0;  // each visit of the map is watched afresh
  if (s_game.transition_active) return 0;
  switch (s_game.mode) {
    case GAME_MODE_BRAWLER:
      if (results_active() || s_game.cutscene_active || popup_is_active()) return tap_enter(t, CLOSE_KEY_PERIOD);
      scripted_player_think(&run.player);
      return keys_of_buttons(run.player.held);
    case GAME_MODE_VEHICLE:
      if (on_map() && !run.on_map_since) run.on_map_since = t;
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
  printf("%3d %-34s %7u ticks  %d lives lost  hash %08x  worst tick %5.2f ms  (%s)%s%s\n", l.position,
         l.name.c_str(), l.ticks, l.lives_lost, l.hash, l.worst_ms, l.route.c_str(), l.save.empty() ? "" : "  ",
         l.save.c_str());
  fflush(stdout);
}

// Closes the position played now with the state as this tick left it.
void close_position(run_t& run) {
  position_line_t l = {run.position, position_name(run.position), run.tick - run.position_from, run.lives_lost,
                       harness_state_hash(), run.worst_ms, run.route, harness_state_bytes(), run.save};
  print_line(l, run.replaying);
  run.lines.push_back(l);
}

void open_position(run_t& run, i32 position) {
  run.position = position;
  run.position_from = run.tick;
  run.lives_lost = 0;
  run.worst_ms = 0;
  run.back_allowed = false;
  run.save.clear();
}

// A checkpoint level's save, looked for once the level has played a while (a
// continue comes back to the checkpoint's position through the headquarters
// first): the file in the save folder must hold the position.
void observe_save(run_t& run) {
  const level_record_t* record =
      run.position >= 0 ? level_story_record(&s_level_table, (u32)run.position) : nullptr;
  if (!record || !record->is_checkpoint || !run.save.empty() || run.tick - run.level_from != SAVE_CHECK_TICKS) return;
  const char* name = position_name(run.position);
  const bool level = (s_game.mode == GAME_MODE_BRAWLER ? s_game.brawler_level : super_scaler_current_level()) ==
                         level_id_from_name(name) &&
                     s_game.mode == level_mode_of_name(name);
  if (!level) return;
  run.save = save_check(s_game.save_slot, run.position);
  if (run.save != "saved") ++run.saves_missing;
}

// The position the game plays: the story's, or the training; the last one while no level plays
// (a transition, the menus between).
i32 position_played(const run_t& run) {
  if (!s_game.transition_active && s_game.mode == GAME_MODE_CREDITS) return CREDITS;
  if (!s_game.transition_active && s_game.mode == GAME_MODE_HERO_UNLOCK) return UNLOCK;
  if (run.position == CREDITS || run.position == UNLOCK) return run.position;  // until the unlock leads on
  if (s_game.transition_active || (s_game.mode != GAME_MODE_BRAWLER && s_game.mode != GAME_MODE_VEHICLE)) {
    return run.position;
  }
  return s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == LEVEL_BRAWLER_TUTORIAL ? TRAINING
                                                                                            : s_game.progress;
}

// After each tick: a new position closes the last; lives lost counted.
void observe(run_t& run) {
  if (!run.answered_at) return;
  // Lives are lost in play: the menus' reset of the slots (a quit) loses none.
  const i32 lives = lives_of_players();
  const bool in_level = s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE;
  if (lives < run.lives_seen && in_level) run.lives_lost += run.lives_seen - lives;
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
  if (playing && level_key != run.level_key) run.level_from = run.tick;
  if (playing) run.level_key = level_key;
  if (s_game.mode == GAME_MODE_MAIN_MENU || s_popup.kind == POPUP_KIND_CONTINUE) run.back_allowed = true;
  if (played == run.position) {
    observe_save(run);
    return;
  }
  if (run.position != NOT_PLAYING) close_position(run);
  if (run.position == NOT_PLAYING && run.options->from >= 0) {
    // Where the run is asked to start further on, the story is sent there as its first level plays.
    story_start_level(run.options->from, TRANSITION_INSTANT);
    run.furthest = run.options->from;
  }
  if (played >= 0 && played < run.furthest && run.position >= TRAINING) {
    // A continue or a quit plays on from the checkpoint: the positions after it are played again.
    if (!run.back_allowed) run.stop = "the story went back to an earlier position";
    run.furthest = played;
  }
  if (played > run.furthest + 1 && run.furthest >= 0 && !run.replaying) {
    printf("    the story went on from position %d to %d, past %d positions\n", run.furthest, played,
           played - run.furthest - 1);
  }
  if (played > run.furthest) run.furthest = played;
  open_position(run, played);
  if (played == CREDITS || played == UNLOCK) {
    run.route = played == CREDITS ? "credits" : "unlock";
  } else {
    run.route = s_game.mode == GAME_MODE_BRAWLER ? "brawler " : "vehicle ";
    run.route += std::to_string(level);
  }
  const char* until = run.options->until;
  if (until && strcmp(position_name(run.position), until) == 0) run.reached = true;
}

// Whether every checkpoint's save was in the file and the quit, the loss and
// the pad players the options asked for were made; says which was not.
bool detours_made(const run_t& run) {
  bool made = run.saves_missing == 0;
  if (!made) printf("story run: %u checkpoint saves were not in the save file\n", run.saves_missing);
  if (run.options->quit_at >= 0 && run.quit != QUIT_DONE) {
    printf("story run: the quit at %s was not made\n", position_name(run.options->quit_at));
    made = false;
  }
  for (i32 k = 0; k < run.options->players - 1; ++k) {
    if (run.pad_slots[k] >= 0) continue;
    printf("story run: pad %d never dropped in\n", k + 1);
    made = false;
  }
  for (i32 position : run.options->lose_at) {
    if (listed(run.lost, position)) continue;
    printf("story run: the loss at %s was not made\n", position_name(position));
    made = false;
  }
  return made;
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
  } else if (on_map() || continue_map_shown()) {
    char line[160];
    snprintf(line, sizeof line,
             "\n  the map's cursor on position %d, %d stages revealed, the story at %d, its checkpoint at %d",
             map_cursor_position(), ss_map_revealed, s_game.progress, s_game.checkpoint);
    out += line;
  } else if (s_game.mode != GAME_MODE_VEHICLE) {
    char line[160];
    snprintf(line, sizeof line, "\n  slot 0: device %d, input %s, the game's player input %s", s_players[0].device,
             s_players[0].input_active ? "active" : "inactive", s_game.player_input_active ? "on" : "off");
    out += line;
  } else {
    char line[160];
    snprintf(line, sizeof line, "\n  vehicle 0 at (%.0f, %.0f, %.0f) active %u, %s, target %d", s_trovak[0].x,
             s_trovak[0].y, s_trovak[0].z, s_trovak[0].active, run.vehicle.policy, run.vehicle.target);
    out += line;
  }
  return out;
}
// Once the credits or the unlock after them have led on to a level (the last hub), the run ends: it
// closes the position and names the end. Whether it ended.
bool after_the_credits(run_t& run) {
  if (run.position != CREDITS && run.position != UNLOCK) return false;
  const bool playing = s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE;
  if (s_game.transition_active || !playing) return false;
  close_position(run);
  const bool unlocked = run.position == UNLOCK && s_game.num_unlocked_vigilors == ALL_HEROES;
  run.reached = unlocked && !run.options->until;
  run.stop = unlocked ? "the credits and the green hero's unlock" : "the credits led on without the unlock";
  return true;
}

// From the main menu to the run's end: live (keys chosen each tick) or replaying the keys recorded.
void play(run_t& run) {
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks_until([] { return !s_game.transition_active && s_game.mode == GAME_MODE_MAIN_MENU; });
  scripted_player_init(&run.player, 0, -1, 17);
  scripted_vehicle_init(&run.vehicle, 0);
  pads_plug(run);
  const size_t words = (size_t)run.options->players;
  const size_t recorded = run.keys.size() / words;
  for (;;) {
    if (!run.answered_at && question_shown()) {
      run.answered_at = run.tick;
      run.lives_seen = lives_of_players();
    }
    u32 keys = 0;
    u32 buttons[PLAYER_COUNT - 1] = {};
    if (run.replaying) {
      if (run.tick >= recorded) break;
      keys = run.keys[run.tick * words];
      for (size_t k = 1; k < words; ++k) buttons[k - 1] = run.keys[run.tick * words + k];
    } else {
      keys = choose(run);
      if (!run.stop.empty()) break;
      pads_choose(run, buttons);
      run.keys.push_back(keys);
      for (size_t k = 1; k < words; ++k) run.keys.push_back(buttons[k - 1]);
    }
    hold(run, keys);
    pads_hold(run, buttons);
    const auto before = std::chrono::steady_clock::now();
    harness_ticks(1, run.tick % DRAW_PERIOD == 0);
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
    if (after_the_credits(run)) break;
    const u32 budget = run.position == NOT_PLAYING ? QUESTION_BUDGET : run.options->budget;
    if (run.answered_at && run.tick - run.position_from > budget) {
      run.stop = "stuck: the position did not end within its budget";
      break;
    }
  }
  hold(run, 0);
  const u32 none[PLAYER_COUNT - 1] = {};
  pads_hold(run, none);
}

// Whether the achievement `name` of the game's table stands unlocked at the platform's user stats.
bool achievement_unlocked(const char* name) {
  const achievement_api_t* service = s_app.achievement_service;
  for (i32 i = 0; service && i < service->entry_count; ++i) {
    const achievement_entry_t* entry = &service->entries[i];
    if (strcmp(achievement_entry_name(entry), name) != 0) continue;
    const char* steam_name = achievement_entry_steam_name(entry);
    bool achieved = false;
    return steam_name && steam_user_stats() &&
           SteamAPI_ISteamUserStats_GetAchievement(steam_user_stats(), steam_name, &achieved) && achieved;
  }
  return false;
}

// Prints what the run found and unlocked of what it was told to expect; false when any of it is missing.
bool expectations_met(const options_t& options) {
  bool met = true;
  for (const char* name : options.achievements) {
    const bool unlocked = achievement_unlocked(name);
    printf("story run: achievement %s %s\n", name, unlocked ? "unlocked" : "NOT unlocked");
    met = met && unlocked;
  }
  for (const i32 bit : options.collectables) {
    const bool found = (s_game.found_collectables >> bit & 1u) != 0;
    printf("story run: collectable %d %s\n", bit, found ? "found" : "NOT found");
    met = met && found;
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  options_t options;
  const char* from = nullptr;
  const char* quit_at = nullptr;
  std::vector<const char*> lose_at;
  for (i32 i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--until") && i + 1 < argc) {
      options.until = argv[++i];
    } else if (!strcmp(argv[i], "--from") && i + 1 < argc) {
      from = argv[++i];
    } else if (!strcmp(argv[i], "--quit-at") && i + 1 < argc) {
      quit_at = argv[++i];
    } else if (!strcmp(argv[i], "--lose-at") && i + 1 < argc) {
      lose_at.push_back(argv[++i]);
    } else if (!strcmp(argv[i], "--players") && i + 1 < argc && atoi(argv[i + 1]) >= 1 && atoi(argv[i + 1]) <= 4) {
      options.players = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--no-training")) {
      options.training = false;
    } else if (!strcmp(argv[i], "--once")) {
      options.once = true;
    } else if (!strcmp(argv[i], "--budget") && i + 1 < argc && atoi(argv[i + 1]) > 0) {
      options.budget = (u32)atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--report") && i + 1 < argc && atoi(argv[i + 1]) > 0) {
      options.report = (u32)atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--expect-achievement") && i + 1 < argc) {
      options.achievements.push_back(argv[++i]);
    } else if (!strcmp(argv[i], "--expect-collectable") && i + 1 < argc && atoi(argv[i + 1]) >= 0 &&
               atoi(argv[i + 1]) < 32) {
      options.collectables.push_back(atoi(argv[++i]));
    } else {
      fprintf(stderr,
              "usage: %s [--until NAME] [--from NAME] [--quit-at NAME] [--lose-at NAME] [--players 1-4]"
              " [--no-training] [--once] [--budget TICKS] [--report TICKS] [--expect-achievement NAME]"
              " [--expect-collectable BIT]\n",
              argv[0]);
      return 2;
    }
  }
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) {
    fprintf(stderr, "story run: the game did not start\n");
    return 1;
  }
  std::vector<const char*> names = {options.until, from, quit_at};
  names.insert(names.end(), lose_at.begin(), lose_at.end());
  for (const char* name : names) {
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
  if (quit_at) options.quit_at = level_story_position(&s_level_table, quit_at);
  for (const char* name : lose_at) options.lose_at.push_back(level_story_position(&s_level_table, name));
  const auto started = std::chrono::steady_clock::now();
  run_t run;
  run.options = &options;
  run.replaying = false;
  play(run);
  const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - started).count();
  printf("story run stopped at position %d %s, tick %u (%u at this position, %s): %s\n", run.position,
         position_name(run.position), run.tick, run.tick - run.position_from, run.route.c_str(), run.stop.c_str());
  if (!run.reached) printf("%s\n", describe(run).c_str());
  printf("story run: %u ticks in %.1f s, the worst tick %.2f ms\n", run.tick, seconds, run.run_worst_ms);
  const bool made = detours_made(run);
  const bool expected = expectations_met(options);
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
             run.lines[i].hash, harness_state_difference(run.lines[i].state, again.lines[i].state).c_str());
      break;
    }
  }
  harness_shutdown();
  return run.reached && same && made && expected ? 0 : 1;
}
