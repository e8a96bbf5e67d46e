// The cabinets' high-score store: the member "arcade_scores" of the settings
// document's root, an object of up to three int members named after the games.
// It holds no state of its own and is saved and loaded with the document.
#include "arcade/arcade.h"
#include "save/settings.h"
#include "state/achievements.h"

namespace {

const char* const k_score_names[] = {"drive", "karate", "space"};  // by ARCADE_GAME_*
constexpr u32 k_score_games = sizeof(k_score_names) / sizeof(k_score_names[0]);

// The table, or node -1 without a document or table. It may be of any kind.
json_ref_t scores_table() {
  if (!s_settings_doc) return json_ref_t{nullptr, -1};
  return json_ref_at_key(json_ref_t{s_settings_doc, 0}, "arcade_scores");
}

}  // namespace

i32 arcade_get_high_score(u32 game) {
  if (game >= k_score_games) return 0;
  // Either number kind gives the low 32 bits of its integer; any other kind reads 0.
  return json_ref_as_int(json_ref_at_key(scores_table(), k_score_names[game]), 0);
}

void arcade_submit_score(u32 game, i32 score) {
  if (game >= k_score_games || !s_settings_doc) return;
  if (score <= arcade_get_high_score(game)) return;

  json_ref_t table = scores_table();
  if (table.node < 0) {
    table.node = json_doc_object_add_object(s_settings_doc, 0, "arcade_scores");
    if (table.node < 0) settings_log_no_room("arcade_scores");
  }
  // A table of another kind stays as it is and nothing is written; a full document is logged.
  settings_set_int(table, k_score_names[game], score);
  settings_schedule_save();

  // Every game holding a score of any kind (a new one, or a later high score) earns the achievement.
  for (const char* name : k_score_names)
    if (json_ref_at_key(table, name).node < 0) return;
  achievement_add_command("arcade_high_score");
}
