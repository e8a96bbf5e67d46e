// Feeds arbitrary bytes, as a level file's JSON, through the walkable area's
// reader, then runs the floor's queries and the grid rebuild over what it
// read: the edge count must stay within its 100 records, and on a floor of pixel
// coordinates no query may leave an actor at a non-finite position.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "actors/actor.h"
#include "data/json.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static bool ready = (nav_storage_init(), true);
  (void)ready;
  const std::string text((const char*)data, size);
  json_ref_t doc = json_ref_create(1 << 16);
  if (json_doc_parse(doc.doc, text.c_str(), 0) == 0) {
    s_walkable_area = walkable_area_t{};
    walkable_area_load(doc);
    if (s_walkable_area.edge_count < 0 || s_walkable_area.edge_count > WALKABLE_EDGE_CAPACITY) abort();
    actor_t a = {};
    for (f32 x = -50.0f; x < 600.0f; x += 97.0f) {
      a.pos = vec3{x, 0.0f, 140.0f};
      actor_inside_walkable(&a);
      const bool finite = isfinite(a.pos.x) && isfinite(a.pos.z);
      actor_clamp_to_walkable(&a, 0);
      if (finite && s_walkable_area.edge_count > 0 && !(isfinite(a.pos.x) && isfinite(a.pos.z))) {
        // Only points beyond any stage's pixels (their squares overflow) may carry into the position.
        bool file_finite = true;
        for (i32 i = 0; i < s_walkable_area.edge_count; ++i) {
          const walkable_edge_t& e = s_walkable_area.edges[i];
          file_finite = file_finite && fabsf(e.x0) < 1e6f && fabsf(e.z0) < 1e6f && fabsf(e.x1) < 1e6f &&
                        fabsf(e.z1) < 1e6f;
        }
        if (file_finite) abort();
      }
      f32 lo, hi;
      walkable_depth_range_at(x, &lo, &hi);
    }
    nav_grid_build();
  }
  json_ref_destroy(&doc);
  return 0;
}
