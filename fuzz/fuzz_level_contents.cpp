// Feeds arbitrary bytes as a level file through the level contents catalogue
// of a headless game (the actor pools and a small prop-type set, no
// renderer) for a one-entry story, and through the elevator's floor reader.
// It must not crash, set no bit outside each mask's range, touch no other
// story position, leave the prop pool and the world list as they were, and
// build no floor over 100 edges.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "actors/actors.h"
#include "actors/entity.h"
#include "data/json.h"
#include "level/level.h"
#include "level/walkable.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

const char* const k_types[][2] = {
    {"collectable", R"({"collectable": true})"},
    {"arcade_part", R"({"arcade_part": true})"},
    {"crate_00", R"({"takes_damage": true, "health": 3})"},
    {"crate_drop", R"({"collectable_spawned_on_death": true, "collectable_type_spawned_on_death": 25,
                      "arcade_part_spawned_on_death": true, "arcade_part_type_spawned_on_death": 7})"},
};

void load_types() {
  s_prop_types.count = 0;
  for (const auto& t : k_types) {
    json_ref_t doc = json_ref_create(1 << 14);
    if (json_doc_parse(doc.doc, t[1], 0) != 0) abort();
    prop_type_t* row = &s_prop_types.rows[s_prop_types.count++];
    prop_type_read(row, doc, t[0]);
    snprintf(row->name, sizeof row->name, "%s", t[0]);
    json_ref_destroy(&doc);
  }
}

json_ref_t s_doc;

void setup() {
  memset(&s_game, 0, sizeof s_game);
  actor_pools_init();
  load_types();
  s_doc = json_ref_create(LEVEL_DOC_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  level_contents_clear();
  const u32 count = s_prop_pool.count, used = s_prop_pool.used, free_head = s_prop_pool.free_head;
  const u32 world = s_world_entities.count;
  // A copy of exactly the input's size, so a read past it is seen.
  std::vector<char> text(data, data + size);
  level_contents_catalogue_read(0, &s_doc, text.data(), (u32)text.size(), "fuzz");
  const level_contents_t& c = s_game.level_contents[0];
  if (c.collectables >> 20 || c.lost_npcs >> 4 || c.arcade_parts >> 3) abort();
  for (u32 i = 1; i < GAME_LEVEL_CONTENTS_CAPACITY; ++i) {
    const level_contents_t& o = s_game.level_contents[i];
    if (o.collectables || o.lost_npcs || o.arcade_parts) abort();
  }
  if (s_prop_pool.count != count || s_prop_pool.used != used || s_prop_pool.free_head != free_head ||
      s_world_entities.count != world) {
    abort();
  }
  elevator_collision_load_text(text.data(), (u32)text.size(), "fuzz");
  for (const walkable_area_t* w : {&s_elevator_collision.ride, &s_elevator_collision.wide}) {
    if (w->edge_count < 0 || w->edge_count > WALKABLE_EDGE_CAPACITY) abort();
  }
  return 0;
}
