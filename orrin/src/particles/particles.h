// The particle system: effects are data files loaded at start-up and started
// by name; three fixed pools (particles, effect instances, emitter sets) are
// updated and drawn once per game frame.
//
//     particle_options_t o;
//     particle_options_set_defaults(&o);
//     o.x = 120; o.y = 80;                        // render_queue is RQ_GAME already
//     u32 h = spawn_particle_effect("demo", &o);
//     if (particle_man_t* m = get_particle_manager(h)) m->options.x += 4;  // moves it from the next tick
//
// Particles are purely visual: they draw the effects' own random numbers,
// never the game's, and they are not part of the saved game state. Nothing
// here allocates after particles_init.
#pragma once

#include "core/types.h"

struct sprite_t;
struct particle_t;

typedef void (*particle_callback_fn)(particle_t* particle);

enum : u32 {
  PARTICLE_CAPACITY = 10000,
  PARTICLE_MAN_CAPACITY = 300,
  PARTICLE_EMITTER_CAPACITY = 300,
  PARTICLE_MAX_EFFECTS = 128,       // loaded effect files
  PARTICLE_MAN_EMITTERS = 9,        // emitter sets of one instance
  PARTICLE_MAP_OFFSETS = 1000,      // sprite-map spawn offsets per tick
  PARTICLE_MAP_LIVE_LIMIT = 9000,   // a sprite map gathers nothing at this many live particles
  PARTICLE_NAME_CAPACITY = 32,
  RQ_GAME = 2,                      // the world's render queue, drawn through the camera
};

enum particle_shape_t : i32 { PARTICLE_SHAPE_POINT, PARTICLE_SHAPE_BOX, PARTICLE_SHAPE_CIRCLE, PARTICLE_SHAPE_SPRITE };
enum particle_modifier_mode_t : i32 { PARTICLE_MOD_CONSTANT, PARTICLE_MOD_RANDOM, PARTICLE_MOD_WAVE };

// What a caller gives spawn_particle_effect. Unset floats hold -FLT_MAX and
// leave the effect's value in force.
struct particle_options_t {
  u32 color_1, color_2, color_3;  // used when the override flag is set
  particle_callback_fn update_callback;
  const char* bake_anim;  // null: the emitters' own
  f32 x, y, z;
  f32 inherit_vx, inherit_vy, inherit_vz;
  f32 scale_x1, scale_x2, scale_y1, scale_y2;
  f32 direction, direction_z, angle, grav_xy_amount;
  i32 bounces;       // 0 or 1 replaces; else kept
  i32 render_queue;  // every emitter's queue
  i32 blend_mode;    // 0 or more replaces
  i32 depth;         // always applied
  i32 draw_3d;       // 0 or 1 replaces
  u8 override_color_1, override_color_2, override_color_3;
  u8 show;            // 0 pauses emission
  u8 bake_anim_life;  // 1: a bake-animated particle lives one run of it
};

// One live effect instance.
struct particle_man_t {
  char name[PARTICLE_NAME_CAPACITY];
  u8 draw_isometric, draw_brawler, draw_3d;
  particle_options_t options;
  i32 num_emitters;
  u32 emitters[PARTICLE_MAN_EMITTERS];
  u32 pad;          // keeps the handle word at the record's end
  u32 handle_word;  // the pool's handle of this record
};

struct particle_modifier_t {
  i32 mode;
  f32 min_2, max_2, min_3, max_3, dur_3;
};
struct particle_hue_modifier_t {
  i32 mode;
  f32 shift, min_2, max_2, min_3, max_3, dur_3;
};

// One emitter of one instance: its definition, the instance's per-tick
// settings and the emission state.
struct particle_emitter_t {
  u32 owner;  // the instance's handle; 0 for the editor's sets
  u8 editor_owned;
  u8 burst;  // the next update restarts the emitter's life and sprite map
  f32 particles_per_second, rate_seen, emit_accumulator, emit_per_tick;
  u8 continuous, show;
  i32 emitter_life, life_left;
  i32 shape;
  u8 show_shape;
  f32 shape_width, shape_height, shape_radius;
  u8 shape_edge_spawn;
  f32 map_offset_x[PARTICLE_MAP_OFFSETS];
  f32 map_offset_y[PARTICLE_MAP_OFFSETS];
  u8 map_level_done[256];
  const sprite_t* map_sprite;
  u8 map_active;
  u8 bake_anim_life;
  char sprite_name[PARTICLE_NAME_CAPACITY];
  char bake_anim[PARTICLE_NAME_CAPACITY];
  f32 inherit_vx, inherit_vy, inherit_vz;
  char sprite_map_string[PARTICLE_NAME_CAPACITY];
  f32 sprite_map_life;
  char death_effect[PARTICLE_NAME_CAPACITY];
  char emitter_name[PARTICLE_NAME_CAPACITY];
  i32 render_queue, sprite_bank, image, num_frames, ticks_per_frame;
  f32 image_origin_x, image_origin_y;
  i32 depth;
  u8 use_bake_anim, custom_blend_mode, auto_depth, hflip, vflip;
  f32 screenspace_offset_x, screenspace_offset_y;
  i32 spawn_freeze;
  f32 x, y, z;
  u8 draw_isometric, draw_brawler, draw_3d, use_color_3;
  f32 color_3_start;
  u8 additive;
  u32 color_1, color_2, color_3;
  f32 scale_x1, scale_y1, scale_x2, scale_y2, size_by_speed, speed, speed_decay, thrust, direction, direction_z;
  u8 face_direction, face_direction_always;
  f32 angle, angle_incr, life, grav_delay, grav_xy_amount, grav_xy_direction, velocity_z, gravity_z;
  u8 bounces;
  f32 bounce_decay;
  i32 death_on_bounce;
  f32 x_min, x_max, y_min, y_max, z_min, z_max;
  f32 noise_frequency, noise_speed, noise_position_amount, noise_rotation_amount, noise_size_amount;
  particle_callback_fn update_callback;
  i32 blend_mode;
  f32 editor_direction_spread;
  u8 editor_scale_1_sync, editor_scale_2_sync;
  particle_modifier_t mod_life, mod_speed, mod_speed_decay, mod_thrust, mod_angle, mod_angle_incr;
  particle_hue_modifier_t mod_hue_c1, mod_hue_c2, mod_hue_c3;
  particle_modifier_t mod_bounce_decay;
  u32 pad;          // keeps the handle word at the record's end
  u32 handle_word;  // the pool's handle of this record
};

// One particle; gameplay code may fill one by hand after particle_set_defaults.
struct particle_t {
  u32 color_1, color_2, color_3;
  particle_callback_fn update_callback;
  f32 prev_x, prev_y;
  f32 image_origin_x, image_origin_y;
  f32 color_3_start;
  f32 screenspace_offset_x, screenspace_offset_y;
  f32 x, y, z;
  f32 scale_x1, scale_y1, scale_x2, scale_y2;
  f32 size_by_speed;
  f32 speed;
  f32 speed_decay;  // the file's value until the first update, then the per-tick damping factor
  f32 thrust;
  f32 direction, direction_z;
  f32 angle, angle_incr;
  f32 life;  // seconds left
  f32 grav_delay, grav_xy_amount, grav_xy_direction;
  f32 life_start;
  f32 base_vx, base_vy, base_vz;
  f32 vx, vy, vz;
  f32 gravity_x, gravity_y;
  f32 gravity_z;
  f32 inherit_vx, inherit_vy, inherit_vz;
  f32 bounce_decay;
  f32 x_min, x_max, y_min, y_max, z_min, z_max;
  f32 noise_frequency, noise_speed, noise_position_amount, noise_rotation_amount, noise_size_amount;
  u32 started;
  i32 age;
  i32 ticks_since_bounce;
  i32 render_queue, sprite_bank, image, num_frames;
  i32 frame;
  i32 ticks_per_frame;
  i32 spawn_freeze;
  i32 depth;
  i32 blend_mode;
  i32 death_on_bounce;
  i32 bounce_count;
  u32 emitter;
  i32 bake_anim_index;
  char death_effect[PARTICLE_NAME_CAPACITY];
  char bake_anim[PARTICLE_NAME_CAPACITY];
  u8 hflip, vflip, auto_depth, use_color_3, additive, draw_isometric, draw_brawler, draw_3d, face_direction,
      face_direction_always, bounces, use_bake_anim, bake_anim_life, custom_blend_mode;
  u32 handle_word;  // the pool's handle of this record
};

// ---- records and defaults ---------------------------------------------------------------

// The defaults; render_queue RQ_GAME and the position 0 until the caller sets them.
void particle_options_set_defaults(particle_options_t* options);
// Zero every field but the handle word, then the "New Effect" emitter definition.
void particle_emitter_clear(particle_emitter_t* emitter);
void particle_emitter_defaults(particle_emitter_t* emitter);
void particle_set_defaults(particle_t* particle);
// Copies at most 31 characters of `from` (null: "") and the nul.
void particle_copy_text(char* to, const char* from);

// Builds the emitter sets of the live instance from the loaded effect at
// effect_index; false for a negative index.
bool particle_effect_build(i32 effect_index, u32 instance);

// ---- the system -------------------------------------------------------------------------

// Creates the pools, initialises the editor and loads every "particles/*.xbd"
// file that passes the effect check (a refused one gets one log line).
void particles_init();
// Releases every particle, instance and emitter set; no earlier handle stays valid.
void particles_reset();
// Each releases one pool only: every particle (instances and sets stay), or every
// emitter set, also those of running instances (which the next tick frees).
void particles_clear();
void particle_emitters_reset();
// Every live emitter set, in slot order, restarts its life and sprite map.
void particle_emitters_burst_all();
// One tick: instances push their options, emitters emit, particles move and draw.
void particles_update();

// A new instance of the first loaded effect of that name; 0 when 300 are live.
// An unknown name gives an instance without emitters, freed on the next tick.
u32 spawn_particle_effect(const char* name, particle_options_t* options);
particle_man_t* get_particle_manager(u32 handle);  // null for 0, stale or out-of-range handles
void destroy_particle_man(particle_man_t* man);
// Destroys every live instance named "ossvek_hover_mist".
void particle_destroy_hover_mist();

// Pool allocations. The first two give 0 at 300 live records. particle_alloc
// is for callers that checked the live count first: a full pool is fatal;
// particle_try_alloc gives null instead.
u32 particle_man_alloc();
u32 particle_emitter_alloc(u32 owner);
void particle_emitter_free(u32 handle);  // a stale handle frees nothing
particle_t* particle_alloc();
particle_t* particle_try_alloc();

particle_emitter_t* particle_emitter_get(u32 handle);  // null for stale handles
// The first live instance (in slot order) spawned with this name, or null.
particle_man_t* particle_man_find(const char* name);
// Writes the handles of up to `capacity` live particles in slot order; their count.
u32 particles_list(u32* handles, u32 capacity);
particle_t* particle_get(u32 handle);
u32 particles_live_count();
u32 particle_mans_live_count();
u32 particle_emitters_live_count();
// The loaded effects, in load order.
i32 particle_effects_loaded();
const char* particle_effect_name(i32 effect_index);  // null out of range
const u8* particle_effect_payload(i32 effect_index);

// ---- one emitter, one particle (inside particles_update) --------------------------------

bool particle_man_push_options(particle_man_t* man);
bool particle_emitter_update(particle_emitter_t* emitter);
bool particle_update(particle_t* particle);

// ---- the effect editor (particles/particle_editor.h) ----------------------------------------

// Drawn each frame before the particles step; its preview texture is
// destroyed at shutdown.
void particle_editor_init();
void particle_editor_draw();
void particle_editor_shutdown();
// The editor's effect position and isometric flag, which its own emitter sets
// (owner 0) emit from.
void particle_editor_effect_settings(f32* x, f32* y, f32* z, u8* draw_isometric);
