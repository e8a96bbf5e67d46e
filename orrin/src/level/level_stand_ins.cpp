// Stand-ins for the brawler stage: no level loads yet, so the stage work, the
// camera and the events below change nothing a player could see.
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/navigation.h"

level_state_t s_level;

namespace {
f32 s_camera_x = 240.0f;
}

void level_draw_backgrounds() {}
void prop_spawners_update() {}
void props_update() {}
void waves_update() {}
void level_ambient_sounds_update() {}
void prop_sounds_update() {}
void prop_types_load() {}
void elevator_collision_load() {}
void level_contents_catalogue_build() {}
void coaster_state_clear() {}

void level_event_run(const char* text, u64 source) { (void)text, (void)source; }

void camera_reset(f32 x, f32 y, f32 offset_x, f32 offset_y, f32 offset_z) {
  (void)y, (void)offset_x, (void)offset_y, (void)offset_z;
  s_camera_x = x;
}
void camera_update() {}
void camera_shake_update() {}
f32 camera_x() { return s_camera_x; }

void nav_storage_init() {}
void nav_storage_free() {}

void brawler_level_load(i32 level) { (void)level; }
const level_player_block_t* level_player_block() { return nullptr; }
void props_clear_all() {}
void coaster_stage_free() {}
void level_ambient_sounds_stop() {}
void camera_shake_clear() {}
void camera_reset_to_level_start() {}
void nav_grid_build() {}

// No stage tint exists yet.
void screen_tint_set(u32 rgba) { (void)rgba; }

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void camera_serialize(state_stream_t* s) { (void)s; }
void level_world_serialize(state_stream_t* s) { (void)s; }
void nav_grid_serialize(state_stream_t* s) { (void)s; }
