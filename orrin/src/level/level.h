// The current brawler level as the shell reads and steps it: its pending
// start cutscene, its camera triggers, and the stage work of each world step.
#pragma once

#include "core/types.h"
#include "level/navigation.h"

struct json_ref_t;

enum : u32 {
  LEVEL_TRIGGER_CAPACITY = 50,
  LEVEL_SCRIPT_CAPACITY = 64,  // a trigger's or a phase's level event text, the NUL included
  LEVEL_CUTSCENE_NAME_CAPACITY = 128,
  LEVEL_RESPAWN_CAPACITY = 256,
  LEVEL_WAYPOINT_CAPACITY = 10,
  LEVEL_DEFAULT_STAGE_WIDTH = 480,
  LEVEL_DOC_SIZE = 0x200000,   // the document a level file is read into
  LEVEL_PATH_CAPACITY = 256,   // "levels/<base name>.json"
  PROP_SPAWNER_CAPACITY = 16,
  PROP_SPAWNER_NAME_CAPACITY = 128,
  AMBIENT_SOUND_CAPACITY = 10,
  AMBIENT_SOUND_ID_CAPACITY = 64,
  LEVEL_LAYER_CAPACITY = 10,
  LEVEL_LAYER_SPRITES = 32,
  LEVEL_FOREGROUND_CAPACITY = 32,
  ENCOUNTER_CAPACITY = 32,
  ENCOUNTER_PHASES = 12,
  PHASE_ENEMIES = 16,
  WAVE_ACTIONS = 4,
};

// A level trigger: when the camera's x reaches `x`, `script` runs once.
struct level_trigger_t {
  char script[LEVEL_SCRIPT_CAPACITY];
  f32 x, y;  // y is the floor depth, kept but not used by the firing rule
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

// The loaded level: its flags, camera start, players block, waypoints,
// respawn points and triggers, as the loader fills them. A refused level
// file leaves the record as before any load, with a stage width of 0
// (`loaded` 0, `return_to_menu` 1).
struct level_state_t {
  u8 loaded;             // a level file was read and applied
  u8 cutscene_pending;   // the file's "cutscene" is a string; the first world tick starts it
  u8 waves_enabled = 1;  // encounters and level triggers run, enemies attack
  u8 spawn_teens;
  u8 level_hub;
  u8 elevator_level;
  u8 train_level;
  u8 rooftop_level;
  u8 return_to_menu;     // a refused level: the main menu follows once no transition runs
  u8 phase_held;         // a phase's start waits a tick for the checkpoint taken before it
  char cutscene[LEVEL_CUTSCENE_NAME_CAPACITY];
  u32 trigger_count;
  level_trigger_t triggers[LEVEL_TRIGGER_CAPACITY];
  // Added by the heroes: the level's players block and respawn points, as the loader fills them.
  u8 has_players;  // the players block is the loaded level's (every load sets it)
  level_player_block_t players;
  u32 respawn_count;
  f32 respawns[LEVEL_RESPAWN_CAPACITY][3];
  // Added by the camera: the stage's width and the file's camera blocks, as the
  // loader fills them. A level without them is one screen wide with the camera
  // at the screen's centre.
  f32 stage_width = LEVEL_DEFAULT_STAGE_WIDTH;
  f32 camera_start[2] = {240.0f, 135.0f};
  f32 cutscene_camera[3] = {};  // x, y, zoom
  u8 waypoints_enabled;
  u32 waypoint_count;
  f32 waypoints[LEVEL_WAYPOINT_CAPACITY][3];
  u32 encounter_count;
};

// ---- prop spawners and ambient sounds (run by the props' tick) ----

// A range spawner (from "prop_spawners": `active` 1, spawns while the camera
// is inside its x range) or a respawner (from a placed prop's "spawner":
// `positioned` 1, spawns at `position` while the camera is within 480 of it).
struct prop_spawner_t {
  char type_name[PROP_SPAWNER_NAME_CAPACITY];
  i32 range_x_min;
  i32 range_z_min;
  i32 range_x_size;
  i32 range_z_size;
  f32 position[3];  // x, height, z
  f32 frequency_min;  // seconds
  f32 frequency_max;  // seconds, never below the min
  i32 counter;   // ticks since the last spawn
  i32 interval;  // ticks
  u8 active;
  u8 positioned;
};

struct prop_spawners_t {
  prop_spawner_t records[PROP_SPAWNER_CAPACITY];
  u32 count;
};

// A level sound heard between two x positions, fading over `falloff` beyond them.
struct ambient_sound_t {
  char sound_id[AMBIENT_SOUND_ID_CAPACITY];
  u64 voice;
  f32 left_x;
  f32 right_x;
  f32 falloff;
  u8 playing;
  u8 in_use;
};

struct ambient_sounds_t {
  ambient_sound_t records[AMBIENT_SOUND_CAPACITY];
  u32 count;
};

extern prop_spawners_t s_prop_spawners;
extern ambient_sounds_t s_ambient_sounds;

// ---- backgrounds and foreground ----

struct sprite_t;

// One strip of sprites behind the actors, left to right, scrolling by its
// parallax, drifting by its motion and rippling by its wave.
struct parallax_layer_t {
  sprite_t* sprites[LEVEL_LAYER_SPRITES];  // null where a name was not found
  f32 wave_frequency;
  f32 wave_amount;
  f32 wave_duration;
  f32 motion[2];
  f32 offset[2];
  f32 parallax;
  f32 vertical_parallax;
  i32 sprite_count;
};

struct level_background_t {
  parallax_layer_t layers[LEVEL_LAYER_CAPACITY];
  u32 tint = 0xFFFFFFFFu;  // RGBA, red in the lowest byte; eases towards the target each tick
  u32 tint_target = 0xFFFFFFFFu;
  i32 layer_count;
  i32 main_layer;   // the last layer whose parallax is exactly 0
  f32 stage_width;  // the widths of layer 0's sprites
  sprite_t* main_override;  // a level event's replacement for each of the main layer's sprites (null: none)
};

struct foreground_sprite_t {
  sprite_t* sprite;
  f32 x, y;
  u8 hflip;
};

struct level_foreground_t {
  foreground_sprite_t sprites[LEVEL_FOREGROUND_CAPACITY];
  f32 parallax;
  u32 opacity = 255;  // 128 while an encounter holds the camera
  i32 count;
};

extern level_background_t s_background;
extern level_foreground_t s_foreground;

// Records the backdrop, the background layers (with the two boss arenas'
// lightning) and the foreground; eases the tint and drifts the layers. The
// first stage step of each world tick (declared with the others below).
// The lightning: the "lightning" sprite twice at the screen's centre, turning.
void level_draw_lightning();

// ---- encounters and waves ----

// One scripted action of a waiting enemy's entry (the enemies' own record).
struct wave_action_t {
  f32 position[3];
  f32 velocity[3];
  i32 frame_counter;
  i32 duration;  // ticks
  i32 action;    // ENEMY_ACTION_*
  u8 started;
};

// One enemy entry of a phase.
struct wave_enemy_t {
  f32 position[3];             // x, height, z
  f32 velocity[3];
  f32 activation_velocity[3];  // given when a waiting enemy joins the fight
  wave_action_t actions[WAVE_ACTIONS];
  u16 action_count;
  u16 action_index;
  i32 carrying;     // 0 none, 1-12 the enemies' carry list
  i32 riding_ball;  // 1 rides a ball
  i32 enemy_type;   // 0-26; -1 for a name no type has (never spawned)
  i32 spawn_state;  // enemy state of a waiting enemy
  i32 activation_behaviour;  // 1 jump, 2 flip, other none
  i32 spawn_method;          // WAVE_SPAWN_*
  i32 minimum_players;
  u8 hflip;
  u8 rewind_only;
};

struct wave_phase_t {
  wave_enemy_t enemies[PHASE_ENEMIES];
  char script[LEVEL_SCRIPT_CAPACITY];
  i32 enemy_count;
  i32 phase_fuse;  // ticks before the phase spawns, counted down in place
};

struct encounter_t {
  wave_phase_t phases[ENCOUNTER_PHASES];
  f32 trigger[2];  // the camera's lock position; x is also the trigger point
  i32 phase_count;
  i32 current_phase;
  u8 triggered;  // it has started and never starts again in this level
  u8 active;     // it is being fought
};

enum : i32 {
  WAVE_SPAWN_STAND = 0,
  WAVE_SPAWN_WARP = 1,
  WAVE_SPAWN_JUMP = 2,
  WAVE_SPAWN_WAITING = 3,
  WAVE_SPAWN_JUMP_IN = 4,
  WAVE_SPAWN_RUNNING_KICK = 5,
  WAVE_SPAWN_DIVE = 6,
  WAVE_SPAWN_FLIP = 7,
  WAVE_SPAWN_CHARGE = 8,
};

extern encounter_t s_encounters[ENCOUNTER_CAPACITY];

// Runs the encounters: starts the one the heroes or the camera reach, locks
// the camera, counts fuses down, spawns phases as they are cleared and ends
// the fight. Once per world tick after the props.
void waves_update();

// Runs phase `phase` of encounter `encounter`: its script, then its entries
// (not the waiting ones, nor those the player count or the rewind leave out).
void wave_spawn_phase(i32 encounter, i32 phase);

// Moves the active encounter to its next phase (after the last to phase 1)
// and spawns it; nothing without an active encounter.
void wave_advance_phase();

// Live enemies (health above 0) of encounter `encounter`; -1 counts those of none.
i32 wave_count_alive(i32 encounter);

// The largest x of the live heroes, from 0.
f32 heroes_max_x();

// The first active encounter, -1 when none is.
i32 encounter_find_active();

// Spawns every waiting entry (spawn method 3) of every encounter: the level load's last step.
void waves_place_waiting();

// ---- the level file, start and music ----

enum level_load_result_t : i32 {
  LEVEL_LOAD_OK = 0,
  LEVEL_LOAD_REFUSED = -1,  // logged; every level record is left empty
};

// Reads "levels/<base name>.json" of brawler level `level` into the level
// records (the caller sets the current level id first). A file that cannot be
// read, does not parse, does not fit the 2 MiB document, has no object root or
// holds a list beyond its capacity is refused with one error line: the
// previous level's props and enemies are gone and every level record is
// empty. Heroes stay.
i32 brawler_level_load(i32 level);

// Reads a level file's text (outside input) as brawler_level_load does after
// reading the file; `path` names it in the log. The fuzz target's door.
i32 brawler_level_load_text(const char* text, u32 size, const char* path);

// Clears every level record (an empty level of width 0).
void level_records_clear();

// Carries the heroes into brawler level `level` without leaving the mode:
// resets the pools and the level state, loads the file and places the heroes.
void brawler_level_start(i32 level);

// The heroes' placement of a level whose players block has spawn type 3.
void level_place_heroes();

// The refused level's way out: once no transition runs, the main menu.
void level_refusal_step();

// The world tick's level triggers: each fires once when the camera's x reaches it.
void level_triggers_update();

extern level_state_t s_level;

// The stage work of a brawler world step, in the order the world step calls it
// (waves_update and level_triggers_update come after props_update).
void level_draw_backgrounds();
void prop_spawners_update();
void props_update();
void level_ambient_sounds_update();
void prop_sounds_update();

// Start-up: the elevator level's collision, the per-level contents masks.
void elevator_collision_load();

void level_contents_catalogue_build();

// Empties the rollercoaster stage's state block.
void coaster_state_clear();

// The loaded level's player block, null when it has none.
const level_player_block_t* level_player_block();

// Frees the rollercoaster stage; stops the level's ambient sounds.
void coaster_stage_free();
void level_ambient_sounds_stop();

// The screen tint target the world's tint eases towards (RGBA).
void screen_tint_set(u32 rgba);

// The secrets the level at story position `position` holds, and how many of them are found.
// Popcounts of its masks; 0 outside positions 0 to 49.
i32 level_contents_total(i32 position);
i32 level_contents_found(i32 position);

// Sets every story position's three contents masks to 0.
void level_contents_clear();

// Marks what the level file `text` of story position `position` holds, read
// into `doc` (cleared first); `path` names it in the log. 0, or -1 when the
// position is out of range or the text does not parse (one line, nothing marked).
i32 level_contents_catalogue_read(i32 position, json_ref_t* doc, const char* text, u32 size, const char* path);

// The background block as the props read it: the index of the main
// background layer, the world's current tint and the tint it eases towards.
i32 level_main_layer();
u32 level_background_tint();
u32 level_background_tint_target();

// Clears the level flags a prop clear-out resets: the pending cutscene, the
// elevator, train, teens and rooftop flags and the players block's enabled
// flag (not the hub flag).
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

// What level events ask of the stage: the elevator ride starts or stops; the
// main background layer draws one sprite in place of each of its own (null:
// its own again; a level load clears it).
void elevator_start();
void elevator_stop();
void level_background_override_set(sprite_t* sprite);

// Stops every ambient sound named `sound_id` and takes it out of use.
void level_ambient_sound_switch_off(const char* sound_id);
