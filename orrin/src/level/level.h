// The current brawler level as the shell reads and steps it: its pending
// start cutscene, its camera triggers, and the stage work of each world step.
#pragma once

#include "core/types.h"
#include "level/navigation.h"

enum : u32 {
  LEVEL_TRIGGER_CAPACITY = 64,
  LEVEL_TRIGGER_TEXT_CAPACITY = 128,
  LEVEL_CUTSCENE_NAME_CAPACITY = 64,
  LEVEL_RESPAWN_CAPACITY = 16,
  LEVEL_DEFAULT_STAGE_WIDTH = 480,
};

// A camera trigger: when the camera's x reaches `camera_x`, `event` runs once.
struct level_trigger_t {
  char event[LEVEL_TRIGGER_TEXT_CAPACITY];
  f32 camera_x;
  u8 fired;
};

// The current level's player block: how its heroes spawn and where each slot starts.
enum : u32 { LEVEL_SPAWN_ALL_HEROES = 3 };

struct level_player_block_t {
  u32 spawn_type;  // LEVEL_SPAWN_*
  u8 civilians;    // the level is a hub or its file asks for the heroes' civilian form
  f32 start[6][3]; // per slot: x, height, depth
  // Added by the heroes: the rest of the file's "players" block and the level flags they read.
  u8 enabled;         // the spawn types run only when set
  u8 hub;             // joiners take the place of the civilian figures
  f32 walk_spawn[3];  // one start point for every slot
};

struct level_state_t {
  u8 loaded;                   // a brawler level is loaded
  u8 start_cutscene_pending;   // the level file names a cutscene to start with
  char start_cutscene[LEVEL_CUTSCENE_NAME_CAPACITY];
  u32 trigger_count;
  level_trigger_t triggers[LEVEL_TRIGGER_CAPACITY];
  // Added by the heroes: the level's players block and respawn points, as the loader fills them.
  u8 has_players;
  level_player_block_t players;
  u32 respawn_count;
  f32 respawns[LEVEL_RESPAWN_CAPACITY][3];
  // Added by the camera: the stage's width and the file's camera blocks, as the
  // loader fills them. A level without them is one screen wide with the camera
  // at the screen's centre.
  f32 stage_width = LEVEL_DEFAULT_STAGE_WIDTH;
  f32 camera_start[2] = {240.0f, 135.0f};
  f32 cutscene_camera[3] = {};  // x, y, zoom
};

extern level_state_t s_level;

// The stage work of a brawler world step, in the order the world step calls it.
void level_draw_backgrounds();
void prop_spawners_update();
void props_update();
void waves_update();
void level_ambient_sounds_update();
void prop_sounds_update();

// Start-up: the elevator level's collision, the per-level contents masks.
void elevator_collision_load();
void level_contents_catalogue_build();

// Empties the rollercoaster stage's state block.
void coaster_state_clear();


// Loads brawler level `level` (clearing the previous one).
void brawler_level_load(i32 level);

// The loaded level's player block, null when it has none.
const level_player_block_t* level_player_block();

// Frees the rollercoaster stage; stops the level's ambient sounds.
void coaster_stage_free();
void level_ambient_sounds_stop();

// The screen tint target the world's tint eases towards (RGBA).
void screen_tint_set(u32 rgba);

// The secrets the level at story position `position` holds, and how many of them are found.
i32 level_contents_total(i32 position);
i32 level_contents_found(i32 position);

// Spawns the civilian prop of type `type` at (x, height, depth) facing `facing`
// in render queue `queue` with material `material`; its handle, 0 for none.
u32 prop_spawn_civilian(const char* type, f32 x, f32 height, f32 depth, i32 facing, u32 queue, u32 material);

// The background block as the props read it: the index of the main
// background layer, the world's current tint and the tint it eases towards.
i32 level_main_layer();
u32 level_background_tint();
u32 level_background_tint_target();

// Clears the level flags a prop clear-out resets (not the hub flag).
void level_prop_flags_clear();

// ---- what the enemies read of the stage (encounters, walkable area, holes, the grid) ----

struct actor_t;

// The index of the first active encounter, -1 when none is active.
i32 encounter_current();

// Whether the level's waves are enabled (level events and cutscenes switch it).
bool waves_enabled();

// The ground band (smallest and largest depth) of the walkable area at x
// (walkable_depth_range_at). A stage without an area is an open floor: depths 150 to 300.
void ground_height_at(f32 x, f32* lo, f32* hi);

// Whether the actor's floor point is inside the walkable area (always, on a
// stage without one). The clamp puts an actor outside back 1 pixel inside
// (unless `top_only`), then pushes it to 10 pixels from every wall near it
// (only the back wall with `top_only`); the number of pushes.
bool actor_inside_walkable(const actor_t* a);
i32 actor_clamp_to_walkable(actor_t* a, i32 top_only);

// The hole test, mode 0: whether the actor is over a pit and no collider prop
// holds it up; mode 1 moves it out of the pit sideways; mode 2 keeps it
// between the pit's walls. Without `any_height` only actors below the floor are tested.
bool actor_check_holes(actor_t* a, i32 mode, i32 any_height);

// The rollercoaster stage seats the joined players' heroes in its cars.
void coaster_assign_riders();

// Switches the level's waves on or off (cutscenes and level events).
void waves_set_enabled(bool enabled);

// The number of the level's waypoints.
i32 level_waypoint_count();

// Waypoint `index` (x, height, depth), null outside the level's waypoints.
const f32* level_waypoint(i32 index);

// The current phase of encounter `index`; -1 for none.
i32 encounter_phase(i32 index);
