// What the brawler stages hide: 20 collectables, 4 lost people and the 3
// missing parts of the hub's arcade cabinets, each kind one bit mask of the
// game state (bit i for item i). A find sets its bit once, shows the HUD's
// found notice, saves, and may unlock an achievement; a find of an item
// already found changes nothing and saves nothing. Main thread only.
#pragma once

#include "core/types.h"

enum : i32 {
  COLLECTABLE_COUNT = 20,
  LOST_NPC_COUNT = 4,
  ARCADE_PART_COUNT = 3,
  FOUND_NOTICE_COLLECTABLE = 0,
  FOUND_NOTICE_ARCADE_PART = 1,
  FOUND_NOTICE_LOST_NPC = 2,
};

// Finds collectable `i` (0-19; others do nothing), saving the slot.
void secret_collect(i32 i);
bool secret_is_collected(i32 i);  // bit i modulo 32

// Frees lost person `i` (0-3; others do nothing), saving the slot.
void lost_npc_found(i32 i);

// Picks up arcade part `i` (0-2; others do nothing), storing the settings; then
// the find-everything and all-goals checks.
void arcade_part_found(i32 i);

// "collectable_01" to "collectable_20"; the localized "str_collectable_<i+1>_name"; null outside 0-19.
const char* collectable_id_name(i32 i);
const char* collectable_display_name(i32 i);

// The index of a collectable's code name in a level's "collect" event, or -1.
i32 collectable_code_name(const char* code);

// The localized "str_arcade_part_<i+1>"; null outside 0-2.
const char* arcade_part_display_name(i32 i);

// Whether the hub's arcade cabinets are open: a part is found, or the story
// reached the second hub (always, when the story has none).
bool hub_arcade_available();

// The civilian prop type of hero colour `colour` ("npc_kellan" ...), null outside 0-5.
const char* civilian_prop_type(i32 colour);

// Puts the civilian of hero colour `colour` where a leaving hero stood (render
// queue 2, material 1); its prop's entity handle, 0 for none (no such type, or
// a full pool).
u64 hero_spawn_civilian_npc(i32 colour, f32 x, f32 height, f32 depth, i32 facing);
