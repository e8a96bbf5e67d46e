// Starting a brawler level without leaving the mode (the warp to the next
// level), the heroes' placement of spawn type 3, the level's music, the
// level triggers of the world tick and the refused level's way out.
#include <string.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "level/navigation.h"
#include "particles/particles.h"
#include "players/players.h"
#include "props/props.h"
#include "save/goals.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

const i32 LEVEL_MUSIC_TUTORIAL = 28;

// The music of a level record: its name played, none stopping the music.
void record_music(const level_record_t* record) {
  // A null record leaves the current music playing, whereas a record with no music name stops it.
  if (!record) return;
  const char* music = level_record_text(&s_level_table, record, LEVEL_TEXT_MUSIC);
  if (music && music[0]) {
    music_play(music);
  } else {
    music_stop();
  }
}

const level_record_t* story_record(i32 position) {
  // The sign is tested before the cast: -1, used for a level outside the story, would otherwise
  // become 4294967295 as a position.
  return position >= 0 ? level_story_record(&s_level_table, (u32)position) : nullptr;
}

}  // namespace

void level_music_play(u32 mode, i32 level) {
  if (mode == GAME_MODE_BRAWLER && level == LEVEL_MUSIC_TUTORIAL) {
    music_play("mus_combat_training");
    return;
  }
  // Mode 0, level 0, and a level with no name or record all drop through to the record at the
  // current story progress.
  if (mode != 0 && level != 0) {
    const char* name = level_name_from_id(mode, level);
    const level_record_t* record = name ? level_record_find(&s_level_table, name) : nullptr;
    if (record) {
      record_music(record);
      return;
    }
  }
  record_music(story_record(s_game.progress));
}

void level_place_heroes() {
  const level_player_block_t* block = level_player_block();
  if (!block || !block->enabled || block->spawn_type != LEVEL_SPAWN_ALL_HEROES) return;
  // This pass serves joined players and is skipped once there are as many live heroes as players.
  if (heroes_live_count() < (i32)players_get_count()) {
    for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
      const player_t* p = &s_players[slot];
      // No live hero: level start clears the handles, a mode entry may leave stale ones.
      if (!p->joined || s_hero_pool.lookup(p->hero) || p->out) continue;
      hero_spawn(slot, block->start[slot][0], block->start[slot][1], block->start[slot][2], block->civilians, 0);
    }
  }
  // Counted after the players' pass, so heroes spawned there are not missing: with 4 unlocked and
  // 1 live, 3 computer slots are requested.
  const i32 missing = s_game.num_unlocked_vigilors - heroes_live_count();
  i32 slots[PLAYER_COUNT];
  const i32 taken = players_take_computer_slots(missing, s_game.num_unlocked_vigilors, slots);
  for (i32 i = 0; i < taken; ++i) {
    const f32* start = block->start[slots[i]];
    hero_spawn(slots[i], start[0], start[1], start[2], block->civilians, 1);
  }
}

void brawler_level_start(i32 level) {
  const char* name = level_name_from_id(GAME_MODE_BRAWLER, level);
  const i32 story = name ? level_story_position(&s_level_table, name) : -1;
  // A level outside the story stores -1 here, while progress_max can only rise.
  s_game.progress = story;
  if (story > s_game.progress_max) s_game.progress_max = story;
  s_game.brawler_level = level;
  level_reach_checkpoint();
  if (story >= 0) {
    record_music(story_record(story));
  } else {
    // Progress is already -1 on this path, so if the level has no record either, the fallback
    // finds none and the earlier music plays on.
    level_music_play(GAME_MODE_BRAWLER, level);
  }
  players_reset_level_stats();
  rewind_ring_reset();
  s_game.gravity = 0.4f;
  sound_loops_stop_all();
  level_ambient_sounds_stop();
  props_clear_all();
  s_hero_pool.clear();
  s_enemy_pool.clear();
  s_world_entities.count = 0;
  coaster_stage_free();
  // Zeroed along with the pool, so no old handle can make level_place_heroes skip a joined player.
  for (player_t& p : s_players) p.hero = 0;
  // The result is kept because a failed load still runs the resets below; only hero placement
  // depends on it.
  const bool loaded = brawler_level_load(level) == LEVEL_LOAD_OK;
  s_camera.quake = {0.0f, 0.0f};
  nav_grid_build();
  particles_reset();
  const level_record_t* record = story_record(story);
  if (record && record->resets_stage_time) s_game.stage_time = 0;
  stage_goals_refresh();
  camera_reset_to_level_start();
  if (loaded) level_place_heroes();
}

void level_triggers_update() {
  if (!s_level.waves_enabled || s_game.transition_active) return;
  const f32 x = s_camera.pos.x;
  const u32 n = s_level.trigger_count < LEVEL_TRIGGER_CAPACITY ? s_level.trigger_count : LEVEL_TRIGGER_CAPACITY;
  for (u32 i = 0; i < n; ++i) {
    level_trigger_t* t = &s_level.triggers[i];
    // One update can fire several triggers in array order: a camera jump from 100 to 500 runs
    // those at 200 and 400.
    if (t->fired || !(x >= t->x)) continue;
    // Marked before the script runs, so the script cannot set off its own trigger again.
    t->fired = 1;
    level_event_run_text(t->script);
  }
}

void level_refusal_step() {
  // During a transition the request stays set and is taken up by a later call; clearing it first
  // makes the menu change happen once.
  if (!s_level.return_to_menu || s_game.transition_active) return;
  s_level.return_to_menu = 0;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, 0, 60);
}
