/*
 * Moves the story by a position in the level table's list, with s_game.progress as the shared
 * record of where it stands. A position is turned into a name, the name into a play mode and level
 * id, and game_set_mode then makes the switch. Starting the next level saves first and then goes
 * through story_start_level, which updates progress before it picks a transition. New games, the
 * hub and the training prompt choose their levels directly.
 */
#include "save/story.h"

#include <string.h>

#include "hud/hud.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "online/netplay.h"
#include "players/players.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

enum : i32 {
  STORY_LIVES = 2,
  STORY_HEALTH = 100,
  STORY_LIVES_FLASH_ABOVE = 2,
  TRANSITION_GROWING_SQUARES = 8,
  STORY_MODE_TRAINING_PROMPT = 9,  // the combat-training prompt
  TRANSITION_RANDOM_FIRST = 5,
};

const char k_selvaine[] = "SUPER_SCALER_LEVEL_SELVAINE";
const char k_canyon[] = "BRAWLER_LEVEL_CANYON";

const char* story_name(i32 position) {
  // A negative position must be caught before the cast: -1 would become 4294967295 as an unsigned
  // index.
  return position >= 0 ? level_story_name(&s_level_table, (u32)position) : nullptr;
}

const level_record_t* story_record(i32 position) {
  return position >= 0 ? level_story_record(&s_level_table, (u32)position) : nullptr;
}

bool on_map_or_mentor() {
  return s_game.resume_mode == (i32)GAME_MODE_VEHICLE &&
         (s_game.vehicle_level == LEVEL_VEHICLE_LEVEL_SELECT || s_game.vehicle_level == LEVEL_VEHICLE_MENTOR);
}

// Each joined player's lives back to two; the HUD flashes a slot that had more.
void players_lives_reset() {
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    player_t& p = s_players[i];
    if (!p.joined) continue;
    // The old count is tested before it is overwritten: 5 lives flash and drop to 2, while 1 life
    // rises to 2 without a flash.
    if (p.lives > STORY_LIVES_FLASH_ABOVE) hud_lives_flash_start(i, PLAYER_LIVES_FLASH_TICKS);
    p.lives = STORY_LIVES;
  }
}

// The story stands at `position` now: the furthest position, the stage's
// statistics when the stage changes, and its checkpoint when it is one.
void story_move_to(i32 position) {
  // Read before progress changes, or the comparison below would never see a new stage.
  const i32 old_stage = level_stage_number(s_game.progress);
  s_game.progress = position;
  if (position > s_game.progress_max) s_game.progress_max = position;
  if (level_stage_number(position) != old_stage) players_reset_stage_stats();
  level_reach_checkpoint();
}

// The next position is saved as the slot's progress from the canyon on.
void story_save_next(i32 next) {
  const i32 canyon = level_story_position(&s_level_table, k_canyon);
  // With the canyon at position 5, moving on to 4 writes nothing and moving on to 5 writes 5. If
  // the table has no canyon level, each next position is saved.
  if (canyon < 0 || next >= canyon) save_slot_write(s_game.save_slot, next, false);
}

}  // namespace

void story_set_resume_target() {
  if (s_game.progress < 0) return;
  const char* name = story_name(s_game.progress);
  const u32 mode = level_mode_of_name(name);
  const i32 id = level_id_from_name(name);
  // A name without a play mode clears the resume mode; a known mode whose level id is not found
  // leaves the previous target as it was.
  if (mode == 0) {
    s_game.resume_mode = 0;
  } else if (id >= 0 && mode == GAME_MODE_BRAWLER) {
    s_game.resume_mode = GAME_MODE_BRAWLER;
    s_game.brawler_level = id;
  } else if (id >= 0) {
    s_game.resume_mode = GAME_MODE_VEHICLE;
    s_game.vehicle_level = id;
  }
}

void story_start_level(i32 position, i32 style) {
  if (position < 0 || (u32)position >= level_story_count(&s_level_table)) return;
  story_move_to(position);

  const char* name = story_name(position);
  const u32 mode = level_mode_of_name(name);
  const i32 id = level_id_from_name(name);
  const level_record_t* record = story_record(position);
  const bool offline = !s_netplay;
  // A stage start goes to the level-select map first, with progress already on the new position.
  // Starting the same position from the map or the mentor level skips this detour; otherwise the
  // map would only lead back to itself.
  if (!popup_is_active() && record && record->is_stage_start && !on_map_or_mentor()) {
    const i32 frames = s_game.resume_mode != (i32)GAME_MODE_VEHICLE && offline ? 60 : 30;
    game_set_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_LEVEL_SELECT, TRANSITION_FADE, frames);
    return;
  }
  if (id < 0) return;
  // The order of these tests decides: an instant request beats the wavy Murla entrance, and online
  // play gets the short fade even when the play mode changes.
  if (style == (i32)TRANSITION_INSTANT) {
    game_set_mode(mode, id, TRANSITION_INSTANT, 0);
  } else if (mode == GAME_MODE_BRAWLER && id == LEVEL_BRAWLER_MURLA) {
    game_set_mode(mode, id, TRANSITION_WAVY, 180);
  } else if ((i32)mode == s_game.resume_mode || !offline) {
    game_set_mode(mode, id, TRANSITION_FADE, 30);
  } else {
    // A negative style draws 0 to 3 and adds 5, giving transitions 5 to 8; zero counts as a chosen
    // style.
    const u32 chosen = style >= 0 ? (u32)style : (u32)((game_rand() & 3) + TRANSITION_RANDOM_FIRST);
    game_set_mode(mode, id, chosen, 60);
  }
}

void story_load_next_level(i32 style) {
  const i32 next = s_game.progress + 1;
  story_save_next(next);
  story_start_level(next, style);
}

bool story_follow_level(u32 mode, i32 id) {
  const i32 next = s_game.progress + 1;
  const char* name = story_name(next);
  if (!name || level_mode_of_name(name) != mode || level_id_from_name(name) != id) return false;
  story_save_next(next);
  story_move_to(next);
  stage_goals_refresh();
  return true;
}

void story_new_game() {
  static const i32 k_continues[] = {100, 10, 5, 1};
  s_game.stage_time = 0;
  // Difficulty 0 gives 100 continues and 3 gives 1; a value outside the table gives 10.
  s_game.continues = s_game.difficulty >= 0 && s_game.difficulty < 4 ? k_continues[s_game.difficulty] : 10;
  players_lives_reset();
  save_slot_write(s_game.save_slot, -1, false);
  // Progress is not set on this path; combat_training_answer sets it when the prompt is declined.
  if (!s_netplay && s_game.show_tutorial_prompt) {
    game_set_mode(STORY_MODE_TRAINING_PROMPT, 0, TRANSITION_FADE, 60);
    return;
  }
  s_game.progress = level_story_position(&s_level_table, k_selvaine);
  s_game.progress_max = s_game.progress;
  game_set_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_SELVAINE, TRANSITION_FADE, 60);
}

void combat_training_answer(u8 yes) {
  if (yes) {
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_GROWING_SQUARES, 30);
    return;
  }
  s_game.progress = level_story_position(&s_level_table, k_selvaine);
  // With the flag cleared, a later story_new_game goes straight to the first level. Accepting the
  // training leaves the flag set here.
  s_game.show_tutorial_prompt = 0;
  settings_store();
  game_set_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_SELVAINE, TRANSITION_FADE, 60);
}

void story_go_to_hub() {
  i32 level = LEVEL_BRAWLER_FIRST_HUB;
  if (s_game.game_finished) {
    level = LEVEL_BRAWLER_LAST_HUB;
  } else {
    // Searches backwards for the nearest hub already reached: with hubs at 4 and 9 and a furthest
    // position of 7, it picks 4. The first hub stays the choice when none is found or its id is
    // unknown.
    for (i32 p = s_game.progress_max; p >= 1; --p) {
      const level_record_t* record = story_record(p);
      if (record && record->is_hub) {
        const i32 id = level_id_from_name(story_name(p));
        if (id >= 0) level = id;
        break;
      }
    }
  }
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_FADE, 30);
}

void credits_finished() {
  if (s_game.vigilor_unlock_pending) {
    game_set_mode(GAME_MODE_HERO_UNLOCK, 0, TRANSITION_FADE, 60);
  } else {
    story_go_to_hub();
  }
}

void story_continue_from_checkpoint() {
  players_lives_reset();
  for (player_t& p : s_players) {
    if (!p.joined) continue;
    p.hero = 0;
    p.health = STORY_HEALTH;
    p.super = 0;
    p.out = 0;
  }
  s_game.checkpoint = level_last_checkpoint(s_game.progress);
  ss_map_paths_reset();
  // This moves progress back to the checkpoint, but progress_max keeps its value because
  // story_move_to only raises it.
  story_start_level(s_game.checkpoint, -1);
}

void music_fade_out(i32 seconds) { music_bus_fade(0.0f, (f32)(seconds > 0 ? seconds : 0)); }

void music_play_ending() {
  // A finished fade-out leaves the bus at zero, so its volume is restored at once before the track
  // starts.
  music_bus_fade(music_bus_base_volume(), 0.0f);
  music_play("mus_cutscene_ending");
}
