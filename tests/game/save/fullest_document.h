// The fullest settings document the game writes: the defaults, then four slots
// with a date and the goals of 24 stages, the best times of 50 story levels, a
// speed run's 24 splits and its records, 38 CRT parameters and the arcade
// scores. Every number is written as the game writes them.
#pragma once

#include <stdio.h>

#include "data/json.h"
#include "save/settings.h"

inline void fullest_document_fill() {
  settings_write_defaults();
  json_ref_t root = settings_root();
  char name[64];
  for (i32 slot = 0; slot < 4; ++slot) {
    json_ref_t entry = settings_slot(slot);
    settings_set_int(entry, "game_time", 16777217 + slot);
    json_ref_t date = settings_child_object(entry, "date");
    for (const char* key : {"year", "month", "day", "hour", "minute"}) settings_set_int(date, key, 2026);
    json_ref_t goals = settings_child_object(entry, "goals");
    for (i32 stage = 0; stage < 24; ++stage) {
      snprintf(name, sizeof name, "BRAWLER_LEVEL_AMUSEMENT_PARK_%02d", stage);
      json_ref_t goal = settings_child_object(goals, name);
      settings_set_bool(goal, "no_death", 1);
      settings_set_int(goal, "best_time", 2147483647 - stage);
    }
  }
  json_ref_t times = settings_child_object(root, "level_times");
  for (i32 level = 0; level < 50; ++level) {
    snprintf(name, sizeof name, "SUPER_SCALER_LEVEL_QUESSA_PALACE_%02d", level);
    settings_set_int(times, name, 1000000 + level);
  }
  json_ref_t run = settings_child_object(root, "speed_run");
  json_ref_t splits = json_ref_add_array(run, "best_times");
  for (i32 stage = 0; stage < 24; ++stage) {
    const i32 number = json_doc_new_int(splits.doc, 360000 + stage);
    json_doc_array_insert(splits.doc, splits.node, 0x7FFFFFFF, number);
  }
  settings_set_int(run, "best_total", 8640000);
  settings_set_int(run, "best_difficulty", 3);
  settings_set_int(run, "best_vigilor", 5);
  json_ref_t crt = settings_child_object(root, "crt");
  for (i32 key = 0; key < 38; ++key) {
    snprintf(name, sizeof name, "crt_parameter_%02d", key);
    json_ref_set_float(crt, name, 0.125f * (f32)key + 0.0625f);
  }
  json_ref_t scores = settings_child_object(root, "arcade_scores");
  for (const char* game : {"drive", "karate", "space"}) settings_set_int(scores, game, 999999);
}
