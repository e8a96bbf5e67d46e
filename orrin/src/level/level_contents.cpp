// The level contents catalogue: at start-up, the "props" of every story
// level's file are read once and each story position records which
// collectables, lost people and arcade parts its level holds, so that the
// stage secrets can be counted before a level is ever played. Loading a level
// marks the same bits again for the level it loads.
//
// The catalogue only reads: it looks each placed prop's type up and takes the
// values a spawned prop would carry (its pickup kind from the type, its drops
// from the instance's "spawn" override or from the type), so the prop pool and
// the world list are never touched. Level files are outside input: a file that
// cannot be read or parsed is skipped with one line, and an index outside its
// mask's range sets no bit (logged once per file), as the level loader drops it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "data/json.h"
#include "fs/fs.h"
#include "level/level.h"
#include "level/level_table.h"
#include "props/props.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  CATALOGUE_PATH_CAPACITY = 128,  // "levels/<base name>.json"
};

// The three vehicle stages that hold a collectable but have no level file.
struct vehicle_collectable_t {
  const char* name;
  i32 bit;
};
const vehicle_collectable_t k_vehicle_collectables[] = {
    {"SUPER_SCALER_LEVEL_TROVAK_BRANNOC", 7},
    {"SUPER_SCALER_LEVEL_DESERT_ARCH", 9},
    {"SUPER_SCALER_LEVEL_TROVAK_SERRAKAR", 18},
};

json_ref_t at(json_ref_t o, const char* name) { return json_ref_at_key(o, name); }
i32 integer(json_ref_t o, const char* name) { return json_ref_as_int(at(o, name), 0); }
bool flag(json_ref_t o, const char* name) { return json_ref_as_bool(at(o, name), 0) != 0; }

// One file's marks: bits outside a mask's range are refused, once per file.
struct marks_t {
  level_contents_t* contents;
  const char* path;
  bool warned;
};

void mark(marks_t* m, u32 level_contents_t::*mask, i32 bit, i32 highest) {
  if (bit >= 0 && bit <= highest) {
    m->contents->*mask |= 1u << bit;
    return;
  }
  if (!m->warned) {
    LOG_WARN(g_log_game, "%s: a secret's index %d lies outside 0 to %d and is not counted", m->path, bit, highest);
    m->warned = true;
  }
}

void mark_instance(marks_t* m, const prop_type_t* t, json_ref_t o) {
  if (t->collectable) mark(m, &level_contents_t::collectables, integer(o, "collectable_type"), 19);
  if (t->arcade_part) mark(m, &level_contents_t::arcade_parts, integer(o, "arcade_part_type"), 2);
  const json_ref_t spawn = at(o, "spawn");
  if (flag(spawn, "override_spawn")) {
    if (flag(spawn, "collectable")) mark(m, &level_contents_t::collectables, integer(spawn, "collectable_type"), 19);
    if (flag(spawn, "lost_npc")) mark(m, &level_contents_t::lost_npcs, integer(spawn, "lost_npc_type"), 3);
    if (flag(spawn, "arcade_part")) mark(m, &level_contents_t::arcade_parts, integer(spawn, "arcade_part_type"), 2);
  } else {
    // A placed prop's lost-person drop is only ever set by an override.
    if (t->collectable_spawned_on_death) {
      mark(m, &level_contents_t::collectables, t->collectable_type_spawned_on_death, 19);
    }
    if (t->arcade_part_spawned_on_death) {
      mark(m, &level_contents_t::arcade_parts, t->arcade_part_type_spawned_on_death, 2);
    }
  }
}

u32 bits(u32 v) { return (u32)__builtin_popcount(v); }

const level_contents_t* contents_at(i32 position) {
  return position >= 0 && position < (i32)GAME_LEVEL_CONTENTS_CAPACITY ? &s_game.level_contents[position] : nullptr;
}

}  // namespace

void level_contents_clear() { memset(s_game.level_contents, 0, sizeof s_game.level_contents); }

i32 level_contents_catalogue_read(i32 position, json_ref_t* doc, const char* text, u32 size, const char* path) {
  if (position < 0 || position >= (i32)GAME_LEVEL_CONTENTS_CAPACITY || !doc || !doc->doc) return -1;
  json_ref_clear(doc);
  if (!text || size == 0 || size > 0x7FFFFFFFu || json_doc_parse(doc->doc, text, (i32)size) != 0) {
    LOG_WARN(g_log_game, "%s: cannot be read as a level; its secrets are not counted", path);
    return -1;
  }
  marks_t m = {&s_game.level_contents[position], path, false};
  const json_ref_t props = at(*doc, "props");
  const i32 members = json_ref_size(props);
  for (i32 i = 0; i < members; ++i) {
    const json_ref_t member = json_ref_at_index(props, i);
    const i32 type = prop_type_find(json_ref_key(member));
    if (type < 0) continue;  // no such type: nothing would be spawned
    const prop_type_t* t = &s_prop_types.rows[type];
    const i32 instances = json_ref_size(member);
    for (i32 j = 0; j < instances; ++j) mark_instance(&m, t, json_ref_at_index(member, j));
  }
  return 0;
}

void level_contents_catalogue_build() {
  json_ref_t doc = json_ref_create(LEVEL_DOC_SIZE);
  level_contents_clear();
  if (!doc.doc) {
    LOG_ERROR(g_log_game, "level contents: no document could be had; no secrets are counted");
    return;
  }
  const u32 entries = level_story_count(&s_level_table);
  u32 count = s_game.story_length < entries ? s_game.story_length : entries;
  if (count > GAME_LEVEL_CONTENTS_CAPACITY) count = GAME_LEVEL_CONTENTS_CAPACITY;
  for (u32 i = 0; i < count; ++i) {
    const char* name = level_story_name(&s_level_table, i);
    const level_record_t* r = level_story_record(&s_level_table, i);
    if (!name || !r) continue;
    bool vehicle = false;
    for (const vehicle_collectable_t& v : k_vehicle_collectables) {
      if (strcmp(name, v.name) == 0) s_game.level_contents[i].collectables |= 1u << v.bit, vehicle = true;
    }
    const char* file = level_record_text(&s_level_table, r, LEVEL_TEXT_FILE_NAME);
    if (vehicle || !file || !file[0]) continue;
    char path[CATALOGUE_PATH_CAPACITY];
    const i32 n = snprintf(path, sizeof path, "levels/%s.json", file);
    if (n < 0 || n >= (i32)sizeof path) {
      LOG_WARN(g_log_game, "level contents: story entry %u's file name does not fit a level path", i);
      continue;
    }
    u64 size = 0;
    void* text = fs_read_file(path, nullptr, &size);
    if (!text) {
      LOG_INFO(g_log_game, "%s: not found; no secrets are counted for it", path);
      continue;
    }
    level_contents_catalogue_read((i32)i, &doc, (const char*)text, size <= 0x7FFFFFFFull ? (u32)size : 0, path);
    free(text);
  }
  json_ref_destroy(&doc);
}

i32 level_contents_total(i32 position) {
  const level_contents_t* c = contents_at(position);
  return c ? (i32)(bits(c->collectables) + bits(c->arcade_parts) + bits(c->lost_npcs)) : 0;
}

i32 level_contents_found(i32 position) {
  const level_contents_t* c = contents_at(position);
  if (!c) return 0;
  return (i32)(bits(c->collectables & s_game.found_collectables) + bits(c->arcade_parts & s_game.found_arcade_parts) +
               bits(c->lost_npcs & s_game.found_lost_npcs));
}
