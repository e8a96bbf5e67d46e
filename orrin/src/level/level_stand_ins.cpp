// Stand-ins for the brawler stage: no level loads yet, so the stage work, the
// camera and the events below change nothing a player could see.
#include <string.h>

#include "level/camera.h"
#include "level/level_ids.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/navigation.h"

level_state_t s_level;

namespace {
f32 s_camera_x = 240.0f;
u32 s_tint_target = 0xFFFFFFFF;
}

void level_draw_backgrounds() {}
void prop_spawners_update() {}
void props_update() {}
void waves_update() {}
void level_ambient_sounds_update() {}
void prop_sounds_update() {}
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

const level_player_block_t* level_player_block() { return s_level.has_players ? &s_level.players : nullptr; }
void coaster_stage_free() {}
void level_ambient_sounds_stop() {}
void camera_shake_clear() {}
void camera_reset_to_level_start() {}
void nav_grid_build() {}

// Stand-ins: no level holds secrets yet, and no civilian is spawned.
i32 level_contents_total(i32 position) { (void)position; return 0; }
i32 level_contents_found(i32 position) { (void)position; return 0; }
u32 prop_spawn_civilian(const char* type, f32 x, f32 height, f32 depth, i32 facing, u32 queue, u32 material) {
  (void)type, (void)x, (void)height, (void)depth, (void)facing, (void)queue, (void)material;
  return 0;
}

void camera_visible_x_range(f32* left, f32* right) {
  *left = s_camera_x - 240.0f;
  *right = s_camera_x + 240.0f;
}

// No stage backgrounds exist yet: the tint target is only kept for the
// props to read; the world's tint itself stays white.
void screen_tint_set(u32 rgba) { s_tint_target = rgba; }

// No background layers exist yet: the main layer is 0 and the world's tint white.
i32 level_main_layer() { return 0; }
u32 level_background_tint() { return 0xFFFFFFFF; }
u32 level_background_tint_target() { return s_tint_target; }

// The level record holds none of the flags a prop clear-out resets yet.
void level_prop_flags_clear() {}

// The stand-in camera looks along its x position without turning, and does not shake.
void camera_view(f32* x, f32* y, f32* rotation) {
  *x = s_camera_x;
  *y = 135.0f;
  *rotation = 0.0f;
}
void camera_shake_set(f32 x, f32 y) { (void)x, (void)y; }

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void camera_serialize(state_stream_t* s) { (void)s; }
void level_world_serialize(state_stream_t* s) { (void)s; }
void nav_grid_serialize(state_stream_t* s) { (void)s; }

// The stages' places in the whole-state stream: nothing of them is streamed yet.
void elevator_serialize(state_stream_t* s) { (void)s; }
void stage_props_serialize(state_stream_t* s) { (void)s; }
void subway_serialize(state_stream_t* s) { (void)s; }

// No encounter table exists yet: no encounter is active and the waves are on.
i32 encounter_current() { return -1; }
bool waves_enabled() { return true; }

// No walkable area or holes exist yet: one open band of depths 150 to 300,
// and the grid is open, so a path steps straight at its goal cell.
void ground_height_at(f32 x, f32* lo, f32* hi) {
  (void)x;
  *lo = 150.0f;
  *hi = 300.0f;
}
bool actor_inside_walkable(const actor_t* a) { (void)a; return true; }
bool actor_clamp_to_walkable(actor_t* a, i32 mode) { (void)a, (void)mode; return false; }
bool actor_check_holes(actor_t* a, i32 mode, i32 probe) { (void)a, (void)mode, (void)probe; return false; }
i32 nav_path_step(f32 from_x, f32 from_z, f32 to_x, f32 to_z, i32* column_step, i32* row_step) {
  const f32 cell = 10.0f;
  i32 dc = (i32)(to_x / cell) - (i32)(from_x / cell);
  i32 dr = (i32)(to_z / cell) - (i32)(from_z / cell);
  *column_step = dc > 0 ? 1 : dc < 0 ? -1 : 0;
  *row_step = dr > 0 ? 1 : dr < 0 ? -1 : 0;
  return 1;
}

// The camera is not built yet: it stands still, unlocked, with the reset's play size.
f32 camera_y() { return 200.0f; }
f32 camera_half_play_width() { return 192.0f; }
f32 camera_half_play_height() { return 135.0f; }
bool camera_locked() { return false; }

// Stand-ins for the walkable area, holes and prop collision: the floor is flat
// and open, no prop is stood on and no hole opens; the players block and the
// respawn points are what the level record holds.
#include "level/walkable.h"

prop_ground_t actor_collide_props(actor_t* a) {
  (void)a;
  return prop_ground_t{0.0f, 0, 0.0f, 0};
}
f32 camera_hero_range() { return 192.0f; }
u32 level_respawn_count() { return s_level.respawn_count < LEVEL_RESPAWN_CAPACITY ? s_level.respawn_count : LEVEL_RESPAWN_CAPACITY; }
const f32* level_respawn_point(u32 index) { return index < level_respawn_count() ? s_level.respawns[index] : nullptr; }

// Stand-in: the camera does not shake yet.

// Stand-in: no rollercoaster stage exists, so nobody is seated.
void coaster_assign_riders() {}

// Stand-in: no level event runs yet, so animation frames raise none.
void actor_run_frame_events(actor_t* a) { (void)a; }

// Stand-in for the level loader: no level file is read yet. The tutorial
// stage gets the players block its file will hold (spawn type 0, six start
// positions) and two respawn points, so that its heroes can be played; every
// other level has none.
void brawler_level_load(i32 level) {
  s_level.has_players = level == LEVEL_BRAWLER_TUTORIAL;
  s_level.respawn_count = 0;
  if (!s_level.has_players) return;
  level_player_block_t* b = &s_level.players;
  *b = level_player_block_t{};
  b->enabled = 1;
  b->spawn_type = 0;
  for (i32 slot = 0; slot < 6; ++slot) {
    b->start[slot][0] = 150.0f + 30.0f * (f32)slot;
    b->start[slot][2] = 240.0f;
  }
  b->walk_spawn[0] = 60.0f;
  b->walk_spawn[2] = 250.0f;
  const f32 respawns[2][3] = {{200.0f, 0.0f, 250.0f}, {330.0f, 0.0f, 260.0f}};
  s_level.respawn_count = 2;
  memcpy(s_level.respawns, respawns, sizeof respawns);
}
void waves_set_enabled(bool enabled) { (void)enabled; }
i32 level_waypoint_count() { return 0; }
