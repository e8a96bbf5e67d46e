// Stages, their goals and best times, and the speed-run records.
//
// The story list is cut into stages: a story position belongs to the stage
// numbered by the stage-start levels at or before it (the positions before the
// first form stage 0). A stage's goals (no death, best time) are kept in the
// save slot under its goal level, the first level of the stage flagged to
// carry them, keyed by the level's name:
//
//     "slots": [{..., "goals": {"BRAWLER_LEVEL_CANYON": {"no_death": true, "best_time": 5400}}}, ...]
//
// A speed run keeps its own records at the root ("speed_run": best split of
// each stage, best total, and the difficulty and hero of the best run). Every
// reader walks the document and answers its default where a link is missing
// or of another kind; every writer creates what is missing and schedules the
// deferred save. A slot outside 0-3 reads the defaults and writes nothing.
// Walks over the story stop at `story_length`. Main thread only.
#pragma once

#include "core/types.h"

enum : i32 { GOAL_TIME_NONE = 0x7FFFFFFF };  // the best time of a level never finished

// Story-list queries.
i32 level_stage_number(i32 position);     // a negative position counts the whole story
u8 level_is_stage(i32 position);          // 0 beyond the list
i32 level_last_checkpoint(i32 position);  // the nearest checkpoint level at or before it; 0 when none

// The positions of stage `stage`, first to last; false when it is empty. The
// range ends before the next stage or at "BRAWLER_LEVEL_QUESSA_FINAL".
bool stage_range(i32 stage, i32* first, i32* last);

// The stage's goal level, or -1.
i32 stage_goal_level(i32 stage);

u32 stage_srank_time(i32 stage);  // the first non-zero S-rank time of its goal-carrying levels; 0 when none
i32 stage_secrets_total(i32 stage);
i32 stage_secrets_found(i32 stage);

// Goals of a save slot by story position.
void save_goal_set_no_death(i32 slot, i32 level);
bool save_goal_get_no_death(i32 slot, i32 level);
void save_goal_set_best_time(i32 slot, i32 level, i32 frames);
i32 save_goal_get_best_time(i32 slot, i32 level);  // GOAL_TIME_NONE when missing

// The same for a stage's goal level; nothing (false, time 0) when it has none.
void stage_set_no_death(i32 slot, i32 stage);
bool stage_get_no_death(i32 slot, i32 stage);
void stage_set_best_time(i32 slot, i32 stage, i32 frames);
i32 stage_get_best_time(i32 slot, i32 stage);

// When the level at `progress` is a checkpoint level: it becomes the
// checkpoint, the slot is saved, and the answer is true.
bool level_reach_checkpoint();

// Speed-run records. record_stage acts only during a speed run: the running
// game time becomes the stage's split when it is better (the splits before it
// padded with entries that are not numbers); a stage below 1 records nothing.
void speedrun_record_stage(i32 stage);
void speedrun_record_total(i32 frames);
void speedrun_record_run(i32 difficulty, i32 hero_colour);  // the difficulty and hero of a finished run
i32 speedrun_get_best_time(i32 stage);  // 0 when missing
i32 speedrun_get_best_total();          // 0 when missing
i32 speedrun_get_best_difficulty();     // -1 when missing
i32 speedrun_get_best_vigilor();        // -1 when missing

// The answer of the erase prompt: confirmed, the records go and the settings are stored.
void speedrun_erase(u8 confirmed);

// Ends the speed run, if one was on: save slots are written again (its splits stay).
void speed_run_clear();
