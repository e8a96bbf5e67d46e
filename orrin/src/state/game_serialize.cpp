/*
 * Writes, checks and loads the whole game state through one walk, whose steps sync their fields in
 * whichever direction the stream runs. The walk takes the game block, the player slots and count
 * and the screens, then the brawler world and the vehicle when the game block says the state holds
 * them. Loading walks the buffer twice, first in check mode, so that a buffer refused there never
 * reaches the commit. The steps share the stream's position and overflow flag, so writer and
 * reader must sync the same bytes in the same order.
 */
#include "state/game_serialize.h"

#include <string.h>

#include "actors/entity.h"
#include "core/log.h"
#include "credits/credits.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "menus/menus.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/pool_stream.h"
#include "state/record_streams.h"
#include "state/state_sections.h"

// A run names its first and last field and its length in bytes, as 8 for hud_x to hud_y. The syncs
// below move it as one block, so adding or moving a field inside a run changes the state's layout.
STATE_RUN_BYTES(game_state_t, scene_target, prev_scene_target, 8);
STATE_RUN_BYTES(game_state_t, transition_style, transition_to_arg, 16);
STATE_RUN_BYTES(game_state_t, transition_frame, transition_frames, 8);
STATE_RUN_BYTES(game_state_t, transition_active, transition_was_paused, 2);
STATE_RUN_BYTES(game_state_t, slowmo_accum, world_steps, 12);
STATE_RUN_BYTES(game_state_t, spare_scale, continues, 88);
STATE_RUN_BYTES(game_state_t, level_completed, headache_unlocked, 12);
STATE_RUN_BYTES(player_t, input_prev, double_tap, INPUT_BLOCK_BYTES);
// 112 + 20 + 4 = 136 bytes.
STATE_RUN_BYTES(player_t, stats_stage, health, 14 * 4 * 2 + 5 * 4 + 4);
STATE_RUN_BYTES(player_t, hud_x, hud_y, 8);
STATE_RUN_BYTES(player_t, reserved_flag, joined, 3);

// ---- the game-state block ------------------------------------------------------------

void game_block_serialize(state_stream_t* s, game_state_t* g) {
  STATE_SYNC_RUN(s, g, game_state_t, scene_target, prev_scene_target);
  STATE_SYNC_RUN(s, g, game_state_t, transition_style, transition_to_arg);
  STATE_SYNC_RUN(s, g, game_state_t, transition_frame, transition_frames);
  STATE_SYNC_RUN(s, g, game_state_t, transition_active, transition_was_paused);
  state_sync(s, &g->super_active, 1);
  state_sync(s, &g->super_freeze, 1);
  state_sync(s, &g->super_starting, 1);
  state_sync(s, &g->super_hero, 8);
  STATE_SYNC_RUN(s, g, game_state_t, slowmo_accum, world_steps);
  state_sync(s, &g->found_arcade_parts, 4);
  state_sync(s, &g->found_collectables, 4);
  state_sync(s, &g->found_lost_npcs, 4);
  state_sync_count(s, GAME_LEVEL_CONTENTS_CAPACITY);
  for (level_contents_t& contents : g->level_contents) {
    state_sync(s, &contents.arcade_parts, 4);
    state_sync(s, &contents.collectables, 4);
    state_sync(s, &contents.lost_npcs, 4);
  }
  STATE_SYNC_RUN(s, g, game_state_t, spare_scale, continues);
  STATE_SYNC_RUN(s, g, game_state_t, level_completed, headache_unlocked);
  // Only a reader has new values to check.
  if (!state_reading(s)) return;
  // A transition counts its frame up to its length, which a request holds to ten seconds.
  const bool transition_ok = g->transition_frames >= 0 && g->transition_frames <= (i32)TRANSITION_FRAMES_MAX &&
                             g->transition_frame >= 0 && g->transition_frame <= g->transition_frames;
  // The mode, style and from-mode matter beyond their own fields, since whole_state_walk picks the
  // later blocks by them. With transition_frames 60, transition_frame may be 0 to 60.
  state_check(s, transition_ok && g->mode < GAME_MODE_COUNT && g->transition_style < TRANSITION_STYLE_COUNT &&
                     g->transition_from_mode < GAME_MODE_COUNT && g->transition_to_mode < GAME_MODE_COUNT &&
                     g->resume_mode >= 0 && g->resume_mode < (i32)GAME_MODE_COUNT && g->save_slot >= -1 &&
                     g->save_slot <= 3 && g->difficulty >= 0 && g->difficulty <= 3);
}

namespace {

// ---- the player slots ----------------------------------------------------------------

void input_block_serialize(state_stream_t* s, player_t* p) {
  STATE_SYNC_RUN(s, p, player_t, input_prev, double_tap);
}

// A device outside both ranges is refused.
bool device_ok(i32 device) {
  return (device >= PLAYER_DEVICE_COMPUTER && device < PLAYER_PAD_PORTS) ||
         (device >= (i32)PLAYER_DEVICE_ONLINE_FIRST && device <= (i32)PLAYER_DEVICE_ONLINE_LAST);
}

void player_sync(state_stream_t* s, player_t* p) {
  state_sync(s, &p->hero, 4);
  state_sync(s, &p->lives, 4);
  STATE_SYNC_RUN(s, p, player_t, stats_stage, health);
  STATE_SYNC_RUN(s, p, player_t, hud_x, hud_y);
  input_block_serialize(s, p);
  state_sync(s, &p->colour, 4);
  STATE_SYNC_RUN(s, p, player_t, reserved_flag, joined);
  state_sync(s, &p->reserved_word, 4);
  state_sync(s, &p->super, 4);
  state_sync(s, &p->out, 1);
  if (!state_reading(s)) return;
  // Runs after the fields have landed in `p`, which is why player_slot_serialize passes a copy and
  // not the live slot.
  state_check(s, p->colour < PLAYER_COLOUR_COUNT && device_ok(p->device) &&
                     p->combo_ring.index < PLAYER_COMBO_RING);
}

// ---- the brawler world -----------------------------------------------------------------

void world_entities_serialize(state_stream_t* s) {
  // Reading fills this scratch list, so the live one stays whole until every handle has passed;
  // writing goes straight from the live list. Being static, it is shared by all calls.
  static handle_list_t list;
  handle_list_t* source = s->mode == STATE_WRITE ? &s_world_entities : &list;
  state_sync(s, &source->count, 4);
  // The count has to pass before it becomes a byte length, or the sync below could run past the
  // array.
  if (!state_check(s, source->count <= WORLD_ENTITIES_CAPACITY)) return;
  state_sync(s, source->handles, (i32)(source->count * sizeof(entity_handle_t)));
  // After an overflow the handles may be only partly read, so they are not looked at.
  if (!state_reading(s) || s->overflow) return;
  for (u32 i = 0; i < list.count; ++i) {
    // The kind is taken from the handle's low 32 bits; one other than hero, enemy or prop refuses
    // the list.
    const u32 kind = (u32)list.handles[i];
    if (!state_check(s, kind == ENTITY_HERO || kind == ENTITY_ENEMY || kind == ENTITY_PROP)) return;
  }
  // The slots past the count are zeroed, so no handle from before the load stays behind: with 3
  // loaded, slots 3 and up are cleared.
  if (state_committing(s)) {
    s_world_entities.count = list.count;
    memcpy(s_world_entities.handles, list.handles, list.count * sizeof(entity_handle_t));
    memset(s_world_entities.handles + list.count, 0,
           (WORLD_ENTITIES_CAPACITY - list.count) * sizeof(entity_handle_t));
  }
}

void props_world_serialize(state_stream_t* s) {
  // Has to run while the pool still holds the props from before the load, because the next sync
  // replaces them; prop_voices_carry follows once the loaded props are in place.
  if (state_committing(s)) prop_voices_hold();
  state_sync_pool(s, &s_prop_pool, PROP_POOL_CAPACITY, prop_serialize);
  if (state_committing(s) && !s->overflow) prop_voices_carry();
  level_world_serialize(s);
  level_records_serialize(s);
}

// One end screen's record (game over, hero unlock).
void end_screen_serialize(state_stream_t* s, end_screen_state_t* live) {
  // Starting from the live values lets one copy serve both directions: a writer sends them, a
  // reader overwrites them and stores the copy only at the end.
  end_screen_state_t screen = *live;
  state_sync(s, &screen.active, 1);
  state_sync(s, &screen.frames, 4);
  if (state_reading(s) && !state_check(s, screen.active <= 1)) return;
  if (state_committing(s) && !s->overflow) *live = screen;
}

// Styles 0 and 1 never count as leaving a mode, even while the transition is active.
bool transition_away_from(u32 mode, u8 active, u32 style, u32 from_mode) {
  return active && style >= 2 && from_mode == mode;
}

}  // namespace

// ---- the walk, with the places where its blocks start --------------------------------

namespace {

struct section_marks_t {
  state_section_t* out;
  i32 capacity;
  i32 count;
};

// Called before a block is synced, so the position is that of its first byte. A null `m` or a full
// list records nothing.
void mark(section_marks_t* m, const state_stream_t* s, const char* name) {
  if (m && m->count < m->capacity) m->out[m->count++] = state_section_t{name, s->position};
}

struct walk_step_t {
  const char* name;
  void (*serialize)(state_stream_t* s);
};

void walk(state_stream_t* s, section_marks_t* m, const walk_step_t* steps, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    mark(m, s, steps[i].name);
    steps[i].serialize(s);
  }
}

// The order here is the order in the buffer: moving, adding or removing an entry shifts the blocks
// after it, and buffers written earlier no longer match.
const walk_step_t k_brawler_world[] = {
    {"world entities", world_entities_serialize},
    {"enemy pool", [](state_stream_t* s) { state_sync_pool(s, &s_enemy_pool, ENEMY_POOL_CAPACITY, actor_serialize); }},
    {"hero pool", [](state_stream_t* s) { state_sync_pool(s, &s_hero_pool, HERO_POOL_CAPACITY, hero_serialize); }},
    {"props and stage", props_world_serialize},
    {"super attack", super_attack_serialize},
    {"football warning", football_flag_serialize},
    {"hen monster and gobbler", boss_gobbler_serialize},
    {"elevator", elevator_serialize},
    {"team voice lines", voice_lines_serialize},
    {"ferris wheel and dragon laser", stage_props_serialize},
    {"coaster stage", coaster_state_serialize},
    {"skeleton warning", boss_skeleton_serialize},
    {"subway train", subway_serialize},
    {"sea witch", boss_murla_serialize},
    {"robot queen", boss_robot_queen_serialize},
    {"boss beams", boss_beams_serialize},
    {"hub", hub_serialize},
    {"arcade cabinets", arcade_serialize},
    {"navigation grid", nav_grid_serialize},
};

// These are walked in every mode, ahead of the blocks that depend on the mode.
const walk_step_t k_screens[] = {
    {"hud", hud_globals_serialize},
    {"camera", camera_serialize},
    {"cutscene", cutscene_serialize},
    {"effects", fx_serialize},
    {"results", results_serialize},
    {"popup", popup_serialize},
    {"game over screen", [](state_stream_t* s) { end_screen_serialize(s, &s_game_over_screen); }},
    {"hero unlock screen", [](state_stream_t* s) { end_screen_serialize(s, &s_hero_unlock_screen); }},
    {"options menu", options_menu_serialize},
    {"credits", credits_serialize},
    {"gallery", gallery_serialize},
};

// Marks keep the name's pointer, not its text, so the names have to outlive them.
const char* const k_slot_names[PLAYER_COUNT] = {"player slot 0", "player slot 1", "player slot 2",
                                                "player slot 3", "player slot 4", "player slot 5"};

void whole_state_walk(state_stream_t* s, section_marks_t* m) {
  // The block is read into a copy, so the conditions below see the values
  // just read whether or not the stream commits.
  mark(m, s, "game block");
  game_state_t g = s_game;
  game_block_serialize(s, &g);
  // Stored before the later steps run, so those that read s_game during a load see the new block.
  if (state_committing(s) && !s->overflow) s_game = g;

  // Unused slots are synced too, so this part has the same length whatever the player count.
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    mark(m, s, k_slot_names[slot]);
    player_slot_serialize(s, slot);
  }
  mark(m, s, "player count");
  u32 player_count = s_player_count;
  state_sync(s, &player_count, 4);
  // state_check stands first so that the count is also tested in the pass that commits nothing.
  if (state_check(s, player_count <= PLAYER_COUNT) && state_committing(s)) s_player_count = player_count;

  walk(s, m, k_screens, sizeof k_screens / sizeof k_screens[0]);
  // After an overflow `g` may not hold what the buffer meant, and the tests below could pick the
  // wrong blocks or clear the pools.
  if (s->overflow) return;

  // Writer and reader both decide from `g`, so the buffer needs no separate flag for the world.
  if (state_holds_brawler_world(g.mode, g.transition_active, g.transition_style, g.transition_from_mode)) {
    walk(s, m, k_brawler_world, sizeof k_brawler_world / sizeof k_brawler_world[0]);
  } else if (state_committing(s) && !s->overflow) {
    // Such a state stands where the brawler's pools are empty (leaving a
    // stage clears them): a stage played since would otherwise keep its
    // heroes, enemies and props, and the end of a stage that resets every
    // hero would clear its player's presses.
    actor_pools_clear();
  }
  // Tested apart from the world, as a state can hold both: in GAME_MODE_VEHICLE, during an active
  // style 2 transition from GAME_MODE_BRAWLER, both conditions are true.
  if (state_holds_vehicle(g.mode, g.transition_active, g.transition_style, g.transition_from_mode)) {
    mark(m, s, "vehicle");
    super_scaler_serialize(s);
  }
  mark(m, s, "vehicle carried");
  vehicle_carried_serialize(s);
  // Closes the last block, so each block's length is the next mark's position less its own.
  mark(m, s, "end");
}

}  // namespace

// The world's steps alone, without the game block, so the caller has to know that the stream holds
// a world.
void brawler_world_serialize(state_stream_t* s) {
  walk(s, nullptr, k_brawler_world, sizeof k_brawler_world / sizeof k_brawler_world[0]);
}

bool state_holds_brawler_world(u32 mode, u8 transition_active, u32 transition_style, u32 transition_from_mode) {
  // The gallery and the cabinets open over the hub stage, which stays loaded for the way back.
  return mode == GAME_MODE_BRAWLER || mode == GAME_MODE_GALLERY || mode == GAME_MODE_ARCADE ||
         transition_away_from(GAME_MODE_BRAWLER, transition_active, transition_style, transition_from_mode);
}

bool state_holds_vehicle(u32 mode, u8 transition_active, u32 transition_style, u32 transition_from_mode) {
  // The game-over screen and the credits run a vehicle level behind them,
  // which draws the game's random numbers.
  const auto runs_vehicle = [](u32 m) {
    return m == GAME_MODE_VEHICLE || m == GAME_MODE_GAME_OVER || m == GAME_MODE_CREDITS;
  };
  // An active style 2 transition from GAME_MODE_CREDITS to GAME_MODE_BRAWLER still holds the
  // vehicle; with style 1 it does not.
  return runs_vehicle(mode) || (transition_active && transition_style >= 2 && runs_vehicle(transition_from_mode));
}

// `slot` is not checked and must be 0 to PLAYER_COUNT - 1.
void player_slot_serialize(state_stream_t* s, i32 slot) {
  player_t p = s_players[slot];
  player_sync(s, &p);
  if (state_committing(s) && !s->overflow) s_players[slot] = p;
}

void game_state_serialize(state_stream_t* s) { whole_state_walk(s, nullptr); }

// Walks in check mode and gives the number of marks filled in, at most `capacity`. The walk's
// overflow is not reported, so the marks may end early for a damaged buffer.
i32 game_state_sections(const void* buffer, i32 length, state_section_t* out, i32 capacity) {
  if (!buffer || length <= 0) return 0;
  state_stream_t check = state_stream_reader(buffer, length);
  check.mode = STATE_CHECK;
  section_marks_t marks = {out, capacity, 0};
  whole_state_walk(&check, &marks);
  return marks.count;
}

i32 game_state_write(void* buffer, i32 capacity) {
  state_stream_t s = state_stream_writer(buffer, capacity);
  game_state_serialize(&s);
  // -1 cannot be mistaken for a length; the buffer then holds no usable state.
  if (s.overflow) {
    LOG_ERROR(g_log_game, "The game state does not fit %d bytes", capacity);
    return -1;
  }
  return s.position;
}

bool game_state_load(const void* buffer, i32 length) {
  if (!buffer || length <= 0) return false;
  state_stream_t check = state_stream_reader(buffer, length);
  check.mode = STATE_CHECK;
  game_state_serialize(&check);
  // The walk has to end exactly at the end: a buffer of 1000 bytes whose walk stops at 990 is
  // refused, before anything is committed.
  if (check.overflow || check.position != length) return false;
  // A fresh reader starts again at the first byte, this time in the mode that commits.
  state_stream_t read = state_stream_reader(buffer, length);
  game_state_serialize(&read);
  return !read.overflow;
}
