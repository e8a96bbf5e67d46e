/*
 * Records finds of collectables, lost people and arcade parts as bits in the s_game masks, and
 * turns item numbers into the names the HUD and locale use. A find goes through a range check, a
 * first-time branch that sets the bit, shows the notice and saves, and then achievement checks
 * that run on repeat finds too. Collectables and lost people are saved with the current slot,
 * while arcade parts go through settings_store because they belong to the settings root. The bit
 * has to be set before the save, which reads the masks back from s_game.
 */
#include "save/collectables.h"

#include <stdio.h>
#include <string.h>

#include "hud/hud.h"
#include "level/level.h"
#include "level/level_table.h"
#include "opt/locale/locale.h"
#include "props/props.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

// One bit for each item: a count of 3 gives (1 << 3) - 1 = 7. The shift limits a kind to at most
// 31 items.
const u32 k_all_collectables = (1u << COLLECTABLE_COUNT) - 1;
const u32 k_all_lost_npcs = (1u << LOST_NPC_COUNT) - 1;
const u32 k_all_arcade_parts = (1u << ARCADE_PART_COUNT) - 1;

// The code names the levels' "collect" events use, by collectable index.
const char* const k_code_names[COLLECTABLE_COUNT] = {
    "keepsake_cassette", "keepsake_medal",    "keepsake_photo",   "keepsake_comic",   "keepsake_yoyo",
    "keepsake_badge",    "keepsake_ticket",   "keepsake_mixtape", "keepsake_trophy",  "keepsake_figure",
    "keepsake_postcard", "keepsake_compass",  "keepsake_lantern", "keepsake_key",     "keepsake_record",
    "keepsake_poster",   "keepsake_necklace", "keepsake_sticker", "keepsake_whistle", "keepsake_crown",
};

const u32 CIVILIAN_QUEUE = 2, CIVILIAN_MATERIAL = 1;
// Indexed by hero colour; civilian_prop_type repeats the length as a literal 6, so the two must
// change together.
const char* const k_civilian_types[] = {"npc_kellan", "npc_orsen", "npc_emrick", "npc_wrenna", "npc_lysa", "npc_doran"};

// When everything of all three kinds is found; then the stage goals' check.
void everything_check() {
  // Masking first keeps bits beyond the item counts from spoiling the comparison.
  if ((s_game.found_collectables & k_all_collectables) == k_all_collectables &&
      (s_game.found_arcade_parts & k_all_arcade_parts) == k_all_arcade_parts &&
      (s_game.found_lost_npcs & k_all_lost_npcs) == k_all_lost_npcs) {
    achievement_add_command("everything_found");
  }
  goals_achievement_check();
}

// The localized text of the key `format` makes with `number` in `key`, a
// buffer that lives as long as the program: the locale answers a key it lacks
// with the key itself.
const char* localized(char (&key)[32], const char* format, i32 number) {
  // The key is formatted on the first call only, so a buffer must stay with one format and one
  // number. The longest, "str_collectable_20_name", takes 24 of the 32 bytes with its terminator.
  if (!key[0]) snprintf(key, sizeof key, format, number);
  return locale_get(key);
}

}  // namespace

void secret_collect(i32 i) {
  if (i < 0 || i >= COLLECTABLE_COUNT) return;
  const u32 bit = 1u << i;
  if (!(s_game.found_collectables & bit)) {
    s_game.found_collectables |= bit;
    hud_found_notice_show(FOUND_NOTICE_COLLECTABLE, i);  // its icon and sound come with the notice
    // -1 saves the current progress and false leaves the level times alone. During a speed run
    // save_slot_write returns at once, so the find then lives only in s_game.
    save_slot_write(s_game.save_slot, -1, false);
  }
  // Outside the first-time branch, so finding an item again with the set complete issues the
  // command again.
  if ((s_game.found_collectables & k_all_collectables) == k_all_collectables) {
    achievement_add_command("all_collectables");
  }
  everything_check();
}

// The index wraps instead of being refused, which keeps the shift defined: 32 reads bit 0 and -1
// reads bit 31.
bool secret_is_collected(i32 i) { return (s_game.found_collectables >> ((u32)i & 31)) & 1; }

void lost_npc_found(i32 i) {
  if (i < 0 || i >= LOST_NPC_COUNT) return;
  const u32 bit = 1u << i;
  if (!(s_game.found_lost_npcs & bit)) {
    s_game.found_lost_npcs |= bit;
    hud_found_notice_show(FOUND_NOTICE_LOST_NPC, i);
    sound_play_by_name("ui_secret_found", nullptr);
    save_slot_write(s_game.save_slot, -1, false);
  }
  if ((s_game.found_lost_npcs & k_all_lost_npcs) == k_all_lost_npcs) achievement_add_command("all_lost_people");
  everything_check();
}

void arcade_part_found(i32 i) {
  if (i < 0 || i >= ARCADE_PART_COUNT) return;
  const u32 bit = 1u << i;
  if (!(s_game.found_arcade_parts & bit)) {
    s_game.found_arcade_parts |= bit;
    hud_found_notice_show(FOUND_NOTICE_ARCADE_PART, i);
    // In netplay settings_store also merges the local machine's own parts into what it writes.
    settings_store();
  }
  everything_check();
}

const char* collectable_id_name(i32 i) {
  static char names[COLLECTABLE_COUNT][16];
  if (i < 0 || i >= COLLECTABLE_COUNT) return nullptr;
  // Filled on first use and kept in static storage, so the returned pointer stays valid; index 0
  // gives "collectable_01".
  if (!names[i][0]) snprintf(names[i], sizeof names[i], "collectable_%02d", i + 1);
  return names[i];
}

const char* collectable_display_name(i32 i) {
  static char keys[COLLECTABLE_COUNT][32];
  return i >= 0 && i < COLLECTABLE_COUNT ? localized(keys[i], "str_collectable_%d_name", i + 1) : nullptr;
}

i32 collectable_code_name(const char* code) {
  if (!code) return -1;
  for (i32 i = 0; i < COLLECTABLE_COUNT; ++i) {
    if (strcmp(k_code_names[i], code) == 0) return i;
  }
  return -1;
}

const char* arcade_part_display_name(i32 i) {
  static char keys[ARCADE_PART_COUNT][32];
  return i >= 0 && i < ARCADE_PART_COUNT ? localized(keys[i], "str_arcade_part_%d", i + 1) : nullptr;
}

bool hub_arcade_available() {
  // A single part is enough here, unlike the full-mask comparison in everything_check.
  if (s_game.found_arcade_parts & k_all_arcade_parts) return true;
  const i32 second_hub = level_story_position(&s_level_table, "BRAWLER_LEVEL_VELMO_BAR_HUB_1");
  // Compares the furthest progress, so replaying an earlier level does not close the arcade again.
  return second_hub < 0 || s_game.progress_max >= second_hub;
}

const char* civilian_prop_type(i32 colour) { return colour >= 0 && colour < 6 ? k_civilian_types[colour] : nullptr; }

u64 hero_spawn_civilian_npc(i32 colour, f32 x, f32 height, f32 depth, i32 facing) {
  const char* type = civilian_prop_type(colour);
  // A hero leaving a full hub in normal play must not end the game: a full pool spawns nobody.
  return type ? prop_try_spawn(CIVILIAN_QUEUE, CIVILIAN_MATERIAL, type, vec3{x, height, depth}, facing ? 1 : 0) : 0;
}
