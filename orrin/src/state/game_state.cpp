/*
 * Defines the game state record and the option globals, gives them their start-up values, and
 * supplies the simulation's random draws and its per-frame time scale step. The game_rand helpers
 * all advance the one rng_state through rng_next, so an extra or skipped draw shifts every later
 * result. game_defaults reads the level table and s_glyph_set, so both must hold their values
 * before it runs.
 */
#include "state/game_state.h"

#include <string.h>

#include "core/hash.h"
#include "level/level_table.h"
#include "shell/game_init.h"
#include "players/players.h"

game_state_t s_game;

i32 s_crt_setting;
i32 s_window_scale;
i32 s_language;
u8 s_level_quick_load;
i32 s_save_countdown;
i32 s_button_glyph_style;
i32 s_net_frame_delay;
i32 s_net_max_prediction;
local_unlocks_t s_local_unlocks;
f32 s_frame_time_history[GAME_FRAME_TIME_SAMPLES];

// game_defaults leaves these five alone, so a value loaded earlier survives it.
i32 s_music_setting = 10;
i32 s_rumble_setting = 1;
u8 s_fullscreen = 1;
i32 s_glyph_set = 3;
u32 s_game_time;

namespace {

// Story entries whose level record is not marked extra.
u32 story_length_count(const level_table_t* table) {
  u32 length = 0;
  for (u32 i = 0; i < level_story_count(table); ++i) {
    const level_record_t* record = level_story_record(table, i);
    if (record && !record->is_extra) ++length;
  }
  return length;
}

// The options menu's button pictures follow the glyph set: Switch pictures
// for set 0, PlayStation for 1 and 2, Xbox for the rest.
i32 glyph_style_for_set(i32 set) {
  if (set == 0) return 2;
  if (set == 1 || set == 2) return 1;
  return 0;
}

}  // namespace

void game_defaults() {
  memset(&s_game, 0, sizeof s_game);

  s_crt_setting = 0;
  s_window_scale = 3;
  s_language = -1;
  s_level_quick_load = 0;
  s_save_countdown = 0;
  s_button_glyph_style = glyph_style_for_set(s_glyph_set);
  s_net_frame_delay = 2;
  s_net_max_prediction = 8;
  s_local_unlocks = local_unlocks_t{0, 5, 0};
  memset(s_frame_time_history, 0, sizeof s_frame_time_history);

  s_game.story_length = story_length_count(&s_level_table);

  s_game.dt = 1.0f / 60.0f;
  s_game.brawler_level = 34;
  s_game.resume_mode = 18;
  s_game.mode = 3;
  s_game.difficulty = 1;
  s_game.prev_scene_target = 3;
  s_game.transition_to_mode = 3;
  s_game.gravity = 0.4f;
  s_game.player_input_active = 1;
  s_game.num_unlocked_vigilors = 5;
  s_game.rewind_allowed = 1;
  s_game.spare_scale = 1.0f;
  s_game.rng_state = GAME_RNG_SEED;
  s_game.show_tutorial_prompt = 1;

  players_reset();
}

// ---- random numbers -------------------------------------------------------------

u32 rng_next(u32* state) {
  *state = hash_u32(*state, GAME_RNG_STEP_SEED);
  return *state & GAME_RNG_MASK;
}

i32 game_rand() { return (i32)rng_next(&s_game.rng_state); }

i32 game_rand_upto(i32 n) {
  i32 r = game_rand();
  // The draw comes before the range test, so rng_state advances once even for a negative n.
  return n >= 0 ? r % (n + 1) : 0;  // callers never ask for an empty range
}

i32 game_rand_range(i32 lo, i32 hi) {
  i32 r = game_rand();
  // Both ends can come up: for -2 to 2, a draw of 13 gives 13 % 5 = 3, hence 1.
  return hi >= lo ? lo + r % (hi - lo + 1) : lo;
}

f32 game_randf() { return (f32)game_rand() / 32767.0f; }

f32 game_randf_range(f32 lo, f32 hi) { return game_randf() * (hi - lo) + lo; }

// ---- time scale -------------------------------------------------------------------

void game_time_scale_step() {
  s_game.world_steps = 0;
  s_game.slowmo_accum += s_game.time_scale;
  // At a scale of 0.25 the first three frames run no world step and the fourth runs one; at 2.5,
  // two steps and then three.
  while (s_game.slowmo_accum >= 1.0f) {
    s_game.slowmo_accum -= 1.0f;
    ++s_game.world_steps;
  }
  // The countdown follows the step count, so the last slow frame still runs at the slow scale. A
  // count already at 0 leaves time_scale as set.
  if (s_game.slowmo_frames > 0 && --s_game.slowmo_frames == 0) {
    s_game.time_scale = 1.0f;
    s_game.slowmo_accum = 0.0f;
  }
}
