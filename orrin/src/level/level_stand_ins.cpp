// Stand-ins for the brawler stage: no level loads yet, so the stage work and
// the events below change nothing a player could see.
#include <string.h>

#include "level/camera.h"
#include "level/level_ids.h"
#include "level/level.h"
#include "level/level_events.h"

level_state_t s_level;

namespace {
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

const level_player_block_t* level_player_block() { return s_level.has_players ? &s_level.players : nullptr; }
void coaster_stage_free() {}
void level_ambient_sounds_stop() {}

// Stand-ins: no level holds secrets yet, and no civilian is spawned.
i32 level_contents_total(i32 position) { (void)position; return 0; }
i32 level_contents_found(i32 position) { (void)position; return 0; }
u32 prop_spawn_civilian(const char* type, f32 x, f32 height, f32 depth, i32 facing, u32 queue, u32 material) {
  (void)type, (void)x, (void)height, (void)depth, (void)facing, (void)queue, (void)material;
  return 0;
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

#include "state/state_sections.h"

// The stages' places in the whole-state stream: nothing of them is streamed yet.
void elevator_serialize(state_stream_t* s) { (void)s; }
void stage_props_serialize(state_stream_t* s) { (void)s; }
void subway_serialize(state_stream_t* s) { (void)s; }

// No encounter table exists yet: no encounter is active and the waves are on.
i32 encounter_current() { return -1; }
bool waves_enabled() { return true; }

// The players block and the respawn points are what the level record holds.
#include "level/walkable.h"

u32 level_respawn_count() { return s_level.respawn_count < LEVEL_RESPAWN_CAPACITY ? s_level.respawn_count : LEVEL_RESPAWN_CAPACITY; }
const f32* level_respawn_point(u32 index) { return index < level_respawn_count() ? s_level.respawns[index] : nullptr; }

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

// Stand-ins: no level file gives waypoints yet, and no prop subscribes to events.
const f32* level_waypoint(i32 index) { (void)index; return nullptr; }
void props_broadcast_event(const char* event) { (void)event; }

// No encounter table exists yet: no encounter has a phase.
i32 encounter_phase(i32 index) { return (void)index, -1; }
