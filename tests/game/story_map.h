// The level-select map's stages as the story counts them, for the programs
// that walk its cursor: a node for each stage start among the story's
// positions, in the story's order.
#pragma once

#include "level/level_table.h"
#include "save/goals.h"
#include "shell/game_init.h"
#include "state/game_state.h"

// The story position of the stage the story goes on with: the one it stands
// at, or after a hub the next.
inline i32 story_map_next_stage() {
  i32 p = s_game.progress < 0 ? 0 : s_game.progress;
  while (p < (i32)level_story_count(&s_level_table) && !level_is_stage(p)) ++p;
  return p;
}

// The map node of story position `position`: how many stages come before it.
inline i32 story_map_node_of(i32 position) {
  i32 n = 0;
  for (i32 p = 0; p < position; ++p) n += level_is_stage(p) ? 1 : 0;
  return n;
}

// The story position of map node `node`; -1 past the last stage.
inline i32 story_map_stage_at(i32 node) {
  for (i32 p = 0; p < (i32)level_story_count(&s_level_table); ++p) {
    if (level_is_stage(p) && node-- == 0) return p;
  }
  return -1;
}
