// Stand-ins for the brawler stage: the prop tick, the level events, the
// special stages and the contents catalogue are not built yet, so the calls
// below change nothing a player could see.
#include "level/camera.h"
#include "level/level_ids.h"
#include "level/level.h"
#include "level/level_events.h"

void prop_spawners_update() {}
void level_ambient_sounds_update() {}
void elevator_collision_load() {}
void level_contents_catalogue_build() {}

void level_event_run(const char* text, u64 source) { (void)text, (void)source; }

void level_ambient_sounds_stop() {}

// Stand-ins: no level holds secrets yet, and no civilian is spawned.
i32 level_contents_total(i32 position) { (void)position; return 0; }
i32 level_contents_found(i32 position) { (void)position; return 0; }
u32 prop_spawn_civilian(const char* type, f32 x, f32 height, f32 depth, i32 facing, u32 queue, u32 material) {
  (void)type, (void)x, (void)height, (void)depth, (void)facing, (void)queue, (void)material;
  return 0;
}

// The level record holds none of the flags a prop clear-out resets yet.
void level_prop_flags_clear() {}

#include "state/state_sections.h"

// The stages' places in the whole-state stream: nothing of them is streamed yet.
void elevator_serialize(state_stream_t* s) { (void)s; }
void stage_props_serialize(state_stream_t* s) { (void)s; }
void subway_serialize(state_stream_t* s) { (void)s; }

// Stand-in: no level event runs yet, so animation frames raise none.
void actor_run_frame_events(actor_t* a) { (void)a; }

// Stand-in: no prop subscribes to events yet.
void props_broadcast_event(const char* event) { (void)event; }
