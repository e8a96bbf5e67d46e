// The level's prop spawners. A range spawner drops its prop type in beyond
// the right edge of the view at random intervals while the camera is inside
// its stretch of the stage; a respawner brings its placed prop back at its
// place while the camera is near, whether or not the earlier one still stands.
// Both count their ticks unless the world's timer is frozen.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

const f32 SPAWN_AHEAD = 480.0f;  // beyond the view's right edge; also a respawner's reach
const f32 INTERVAL_LIMIT = 1073741824.0f;  // intervals are held to 2^30 ticks, so their range fits an i32

// Whole ticks of `seconds`, held to 0 to 2^30 (a saved state may carry any float).
i32 ticks_of(f32 seconds) {
  const f32 t = seconds * 60.0f;
  if (!(t > 0.0f)) return 0;
  return t >= INTERVAL_LIMIT ? (i32)INTERVAL_LIMIT : (i32)t;
}

// The next interval: one game random number over the spawner's range. A
// range below one tick (a max below the min) counts as one tick.
i32 next_interval(const prop_spawner_t* sp) {
  const i32 lo = ticks_of(sp->frequency_min), hi = ticks_of(sp->frequency_max);
  const i32 span = hi - lo + 1;
  return lo + game_rand() % (span < 1 ? 1 : span);
}

void spawn(const prop_spawner_t* sp, vec3 at) {
  char name[PROP_SPAWNER_NAME_CAPACITY];
  snprintf(name, sizeof name, "%.*s", (int)sizeof name - 1, sp->type_name);
  prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, name, at, 0);
}

void spawner_update(prop_spawner_t* sp, f32 cx) {
  if (sp->positioned) {
    if (!(fabsf(sp->position[0] - cx) < SPAWN_AHEAD)) return;
    if (sp->counter >= sp->interval) {
      sp->counter = 0;
      sp->interval = next_interval(sp);
      spawn(sp, vec3{sp->position[0], sp->position[1], sp->position[2]});
    }
  } else {
    const f32 lo = (f32)sp->range_x_min, hi = (f32)((i64)sp->range_x_min + sp->range_x_size);
    if (!(cx > lo && cx < hi)) {
      sp->active = 0;
      return;
    }
    sp->active = 1;
    if (sp->counter >= sp->interval) {
      sp->counter = 0;
      sp->interval = next_interval(sp);
      const f32 z = (f32)sp->range_z_min + (f32)sp->range_z_size * game_randf();
      spawn(sp, vec3{cx + SPAWN_AHEAD, 0.0f, z});
    }
  }
  if (!props_timer_frozen() && sp->counter < INT32_MAX) ++sp->counter;
}

}  // namespace

void prop_spawners_update() {
  const f32 cx = s_camera.pos.x;
  for (u32 i = 0; i < s_prop_spawners.count && i < PROP_SPAWNER_CAPACITY; ++i) {
    spawner_update(&s_prop_spawners.records[i], cx);
  }
}
