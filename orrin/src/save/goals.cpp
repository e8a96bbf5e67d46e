/*
 * Derives stages from the flags of the story list and keeps their goals, best times and speed-run
 * records in the settings document. Stage functions find a range with stage_range, pick the goal
 * level in it and pass its position to the save_goal functions, which key the entry by level name.
 * Ranges are walked anew on each call, so they follow the current s_game.story_length. Readers
 * look nodes up without creating them and let a node of -1 fall through to a default, while
 * writers create the path and then schedule the deferred save.
 */
#include "save/goals.h"

#include <string.h>

#include "hud/hud.h"
#include "level/level.h"
#include "level/level_table.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const char k_final_level[] = "BRAWLER_LEVEL_QUESSA_FINAL";

// The record of story position `position` within the story's length, or null.
const level_record_t* record_at(i32 position) {
  if (position < 0 || (u32)position >= s_game.story_length) return nullptr;
  return level_story_record(&s_level_table, (u32)position);
}

const char* name_at(i32 position) {
  // Only the lower bound is checked here; story_length is not applied as it is in record_at, and
  // callers must test for null.
  return position >= 0 ? level_story_name(&s_level_table, (u32)position) : nullptr;
}

bool is_final(i32 position) {
  const char* name = name_at(position);
  return name && strcmp(name, k_final_level) == 0;
}

// The goals object of `level` in slot `slot`; created on the way with `make`.
json_ref_t goal_object(i32 slot, i32 level, bool make) {
  const char* name = name_at(level);
  json_ref_t none = {s_settings_doc, -1};
  if (!name) return none;
  // Reading must not create anything, so a query leaves the document as it was. settings_slot
  // answers node -1 for a bad slot number or an entry that is not an object.
  json_ref_t entry = make ? settings_slot_make(slot) : settings_slot(slot);
  if (entry.node < 0) return none;
  if (!make) return json_ref_at_key(json_ref_at_key(entry, "goals"), name);
  // If "goals" cannot be created, the outer call gets a parent that is not an object and answers
  // node -1, which the setters test before writing.
  return settings_child_object(settings_child_object(entry, "goals"), name);
}

json_ref_t speed_run(bool make) {
  return make ? settings_child_object(settings_root(), "speed_run") : json_ref_at_key(settings_root(), "speed_run");
}

}  // namespace

// ---- story-list queries -------------------------------------------------------------

u8 level_is_stage(i32 position) {
  const level_record_t* record = record_at(position);
  return record ? record->is_stage_start : 0;
}

i32 level_stage_number(i32 position) {
  const i32 length = (i32)s_game.story_length;
  // A position outside the list counts the whole story. With stage starts at 1 and 4 in a story of
  // 6, position 3 gives 1, and both 5 and -1 give 2. An empty story makes end -1 and the answer 0.
  const i32 end = position < 0 || position >= length ? length - 1 : position;
  i32 stage = 0;
  for (i32 p = 0; p <= end; ++p) stage += level_is_stage(p) ? 1 : 0;
  return stage;
}

i32 level_last_checkpoint(i32 position) {
  const i32 length = (i32)s_game.story_length;
  // A start equal to the length is harmless, as record_at answers null there and the walk steps
  // down.
  for (i32 p = position < 0 ? 0 : position > length ? length : position; p >= 0; --p) {
    const level_record_t* record = record_at(p);
    if (record && record->is_checkpoint) return p;
  }
  // The same answer as for a checkpoint at position 0, so callers cannot tell the two apart.
  return 0;
}

// Counts stage starts until the sum equals `stage`, then looks for the end. With starts at 1 and 4
// and the final level at 5, stage 0 is 0..0, stage 1 is 1..3 and stage 2 is 4..5. The outputs are
// written only when the answer is true, so callers must check it before using them.
bool stage_range(i32 stage, i32* first, i32* last) {
  i32 sum = 0, start = -1;
  for (i32 p = 0; p < (i32)s_game.story_length; ++p) {
    sum += level_is_stage(p) ? 1 : 0;
    if (start < 0) {
      if (sum != stage) continue;
      start = p;
    } else if (sum == stage + 1) {
      *first = start, *last = p - 1;
      return true;
    }
    // Also reached in the pass that sets start, so a stage beginning at the final level is a range
    // of one position. Final levels before the start are skipped by the continue above.
    if (is_final(p)) {
      *first = start, *last = p;
      return true;
    }
  }
  return false;
}

i32 stage_goal_level(i32 stage) {
  i32 first, last;
  if (!stage_range(stage, &first, &last)) return -1;
  for (i32 p = first; p <= last; ++p) {
    const level_record_t* record = record_at(p);
    if (record && record->has_goals) return p;
  }
  return -1;
}

u32 stage_srank_time(i32 stage) {
  i32 first, last;
  if (!stage_range(stage, &first, &last)) return 0;
  for (i32 p = first; p <= last; ++p) {
    const level_record_t* record = record_at(p);
    // A goal level with time 0 is passed over, so the time may come from a later level than the
    // one stage_goal_level picks.
    if (record && record->has_goals && record->srank_time != 0) return record->srank_time;
  }
  return 0;
}

// Sums `count` over the goal-carrying levels of the stage.
static i32 stage_secrets_sum(i32 stage, i32 (*count)(i32 position)) {
  i32 first, last, sum = 0;
  if (!stage_range(stage, &first, &last)) return 0;
  for (i32 p = first; p <= last; ++p) {
    const level_record_t* record = record_at(p);
    if (record && record->has_goals) sum += count(p);
  }
  return sum;
}

// Both totals share one walk and differ only in the counter passed in, so they cover the same
// levels.
i32 stage_secrets_total(i32 stage) { return stage_secrets_sum(stage, level_contents_total); }
i32 stage_secrets_found(i32 stage) { return stage_secrets_sum(stage, level_contents_found); }

// ---- goals ------------------------------------------------------------------------------

void save_goal_set_no_death(i32 slot, i32 level) {
  json_ref_t goal = goal_object(slot, level, true);
  if (goal.node < 0) return;
  settings_set_bool(goal, "no_death", 1);
  settings_schedule_save();
}

bool save_goal_get_no_death(i32 slot, i32 level) {
  return json_ref_as_bool(json_ref_at_key(goal_object(slot, level, false), "no_death"), 0) != 0;
}

void save_goal_set_best_time(i32 slot, i32 level, i32 frames) {
  json_ref_t goal = goal_object(slot, level, true);
  if (goal.node < 0) return;
  // Stored as given, without comparing it to the old time; keeping only better times is up to the
  // caller.
  settings_set_int(goal, "best_time", frames);
  settings_schedule_save();
}

i32 save_goal_get_best_time(i32 slot, i32 level) {
  // The fallback is the largest i32, so a missing time loses to any smaller one in a plain
  // comparison. The full range leaves stored numbers unclamped.
  return settings_read_int(json_ref_at_key(goal_object(slot, level, false), "best_time"), GOAL_TIME_NONE, INT32_MIN,
                           INT32_MAX);
}

void stage_set_no_death(i32 slot, i32 stage) {
  const i32 level = stage_goal_level(stage);
  if (level >= 0) save_goal_set_no_death(slot, level);
}

bool stage_get_no_death(i32 slot, i32 stage) {
  const i32 level = stage_goal_level(stage);
  return level >= 0 && save_goal_get_no_death(slot, level);
}

void stage_set_best_time(i32 slot, i32 stage, i32 frames) {
  const i32 level = stage_goal_level(stage);
  if (level >= 0) save_goal_set_best_time(slot, level, frames);
}

i32 stage_get_best_time(i32 slot, i32 stage) {
  const i32 level = stage_goal_level(stage);
  // Two different answers for no time: 0 when the stage has no goal level, GOAL_TIME_NONE when it
  // has one without a record.
  return level >= 0 ? save_goal_get_best_time(slot, level) : 0;
}

bool level_reach_checkpoint() {
  const level_record_t* record =
      s_game.progress >= 0 ? level_story_record(&s_level_table, (u32)s_game.progress) : nullptr;
  if (!record || !record->is_checkpoint) return false;
  // Must come before the write, which stores s_game.checkpoint. In a speed run the slot is not
  // written, but the checkpoint still moves and the answer is still true.
  s_game.checkpoint = s_game.progress;  // a record exists only inside the story list
  save_slot_write(s_game.save_slot, s_game.progress, false);
  return true;
}

// ---- speed runs ---------------------------------------------------------------------------

void speed_run_clear() { s_hud_speed_run.active = 0; }

void speedrun_record_stage(i32 stage) {
  if (!s_hud_speed_run.active || stage < 1) return;
  json_ref_t run = speed_run(true);
  json_ref_t times = json_ref_at_key(run, "best_times");
  const json_node_t* list = times.node >= 0 ? json_doc_node(times.doc, times.node) : nullptr;
  // A missing "best_times", or one of another kind, is replaced by an empty array before a split
  // is looked up.
  if (run.node >= 0 && (!list || list->kind != JSON_ARRAY)) {
    times = json_ref_add_array(run, "best_times");
    if (times.node < 0) settings_log_no_room("best_times");
  }
  if (times.node >= 0) {
    // Entries before the stage's are padded with empty objects: they read as no time.
    while (json_ref_size(times) < stage) {
      // Recording stage 3 in an empty list appends three objects, and the split is the one at
      // index 2.
      if (json_doc_array_add_object(times.doc, times.node) < 0) {
        settings_log_no_room("best_times");
        break;
      }
    }
    json_ref_t split = json_ref_at_index(times, stage - 1);
    // A padding object is not a number, so it reads as GOAL_TIME_NONE and any smaller time
    // replaces it.
    const i32 best = settings_read_int(split, GOAL_TIME_NONE, INT32_MIN, INT32_MAX);
    // Clamped before the cast so that a huge frame count cannot turn negative and win as the best
    // time.
    const i32 time = s_game_time > (u32)INT32_MAX ? INT32_MAX : (i32)s_game_time;
    if (split.node >= 0 && time < best) {
      // The new node is made before the old one is freed, so a full document keeps the old split.
      const i32 number = json_doc_new_int(times.doc, time);
      if (number >= 0) {
        // The neighbour has to be read before the free. Inserting after it keeps the split at
        // index stage - 1, on which the lookups rely.
        const i32 before = json_doc_node(times.doc, split.node)->prev;
        json_doc_free_node(times.doc, split.node, false);
        json_doc_insert_after(times.doc, times.node, before, number);
      } else {
        settings_log_no_room("best_times");
      }
    }
  }
  settings_schedule_save();
}

void speedrun_record_total(i32 frames) {
  json_ref_t run = speed_run(true);
  // Overwrites the old total without comparing; the caller decides whether the run was better.
  if (run.node >= 0) settings_set_int(run, "best_total", frames);
  settings_schedule_save();
}

void speedrun_record_run(i32 difficulty, i32 hero_colour) {
  json_ref_t run = speed_run(true);
  if (run.node < 0) return;
  settings_set_int(run, "best_difficulty", difficulty);
  settings_set_int(run, "best_vigilor", hero_colour);
  settings_schedule_save();
}

i32 speedrun_get_best_time(i32 stage) {
  if (stage < 1) return 0;
  // Missing reads as 0 here, while speedrun_record_stage reads it as GOAL_TIME_NONE for its
  // comparison. Padding entries also give 0.
  return settings_read_int(json_ref_at_index(json_ref_at_key(speed_run(false), "best_times"), stage - 1), 0, INT32_MIN,
                           INT32_MAX);
}

i32 speedrun_get_best_total() {
  return settings_read_int(json_ref_at_key(speed_run(false), "best_total"), 0, INT32_MIN, INT32_MAX);
}

i32 speedrun_get_best_difficulty() {
  // -1 marks a missing record because 0 is itself a valid difficulty.
  return settings_read_int(json_ref_at_key(speed_run(false), "best_difficulty"), -1, INT32_MIN, INT32_MAX);
}

i32 speedrun_get_best_vigilor() {
  return settings_read_int(json_ref_at_key(speed_run(false), "best_vigilor"), -1, INT32_MIN, INT32_MAX);
}

void speedrun_erase(u8 confirmed) {
  if (!confirmed) return;
  json_ref_t run = speed_run(false);
  if (run.node >= 0) {
    // Frees the whole "speed_run" object, splits and totals together; the next record creates it
    // afresh.
    json_doc_free_node(run.doc, run.node, false);
    settings_store();
  }
  // Plays on every confirmed erase, even when there were no records to remove.
  sound_play_by_name("sfx_ui_save_erase", nullptr);
}
