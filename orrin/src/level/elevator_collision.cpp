// The freight elevator's two floors, read once at start-up from the elevator
// level's file: the platform alone ("world_collision"), which confines the
// heroes and enemies while the elevator rides, and the whole floor
// ("world_collision_wide"), put in its place when the ride ends.
//
// The file is outside input: a file that does not load leaves both floors
// empty (one line), and a list over the area's 100 edges is refused whole
// (0 edges, one line), as the level loader refuses such a level.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "data/json.h"
#include "fs/fs.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/walkable.h"
#include "shell/game_log.h"

elevator_collision_t s_elevator_collision;

namespace {

// The points of `name` as a closed ring of edges; 0 edges for a missing list or one over the capacity.
void read_ring(walkable_area_t* out, json_ref_t root, const char* name, const char* path) {
  memset(out, 0, sizeof *out);
  const json_ref_t list = json_ref_at_key(root, name);
  const i32 count = json_ref_size(list);  // 0 for a missing member or one that is no array or object
  if (count > WALKABLE_EDGE_CAPACITY) {
    LOG_ERROR(g_log_game, "%s: \"%s\" holds %d points, more than %d; the floor is left empty", path, name, count,
              (i32)WALKABLE_EDGE_CAPACITY);
    return;
  }
  for (i32 i = 0; i < count; ++i) {
    const json_ref_t a = json_ref_at_index(list, i), b = json_ref_at_index(list, (i + 1) % count);
    out->edges[i] = {json_ref_as_float(json_ref_at_key(a, "x"), 0.0f), json_ref_as_float(json_ref_at_key(a, "y"), 0.0f),
                     json_ref_as_float(json_ref_at_key(b, "x"), 0.0f), json_ref_as_float(json_ref_at_key(b, "y"), 0.0f)};
  }
  out->edge_count = count;
}

}  // namespace

i32 elevator_collision_load_text(const char* text, u32 size, const char* path) {
  memset(&s_elevator_collision, 0, sizeof s_elevator_collision);
  if (!text || size == 0 || size > 0x7FFFFFFFu) {
    LOG_WARN(g_log_game, "%s: cannot be read; the elevator has no floors", path);
    return -1;
  }
  json_ref_t doc = json_ref_create(LEVEL_DOC_SIZE);
  if (!doc.doc || json_doc_parse(doc.doc, text, (i32)size) != 0) {
    LOG_WARN(g_log_game, "%s: does not parse as a level; the elevator has no floors", path);
    json_ref_destroy(&doc);
    return -1;
  }
  read_ring(&s_elevator_collision.ride, doc, "world_collision", path);
  read_ring(&s_elevator_collision.wide, doc, "world_collision_wide", path);
  json_ref_destroy(&doc);
  return 0;
}

void elevator_collision_load() {
  const char* base = brawler_level_file_name(LEVEL_BRAWLER_ELEVATOR);
  char path[LEVEL_PATH_CAPACITY];
  const i32 n = snprintf(path, sizeof path, "levels/%s.json", base ? base : "");
  if (!base || n < 0 || n >= (i32)sizeof path) {
    memset(&s_elevator_collision, 0, sizeof s_elevator_collision);
    LOG_WARN(g_log_game, "the elevator level names no level file; the elevator has no floors");
    return;
  }
  u64 size = 0;
  void* text = fs_read_file(path, nullptr, &size);
  elevator_collision_load_text((const char*)text, text && size <= 0x7FFFFFFFull ? (u32)size : 0, path);
  free(text);
}
