// Props: every object of a brawler stage that is neither a hero nor an enemy
// (crates, pickups, machines, projectiles, invisible sound carriers).
//
// What a prop looks like and does is data: one JSON file per prop type under
// "props/", read once at start-up into the type table (prop_types.cpp). A
// prop is one record of the prop pool `s_prop_pool`, made from a type row by
// prop_spawn and removed by entity_destroy or all at once by props_clear_all
// (prop_pool.cpp); prop_draw records its sprite and shadow (prop_draw.cpp).
//
// The record begins with the actor header, so hit boxes, hit resolution and
// the world list treat props like the other actors, and ends with the pool's
// handle word. Everything in it belongs to the saved game state, in field
// order; the type table does not (it never changes after start-up), so a
// saved prop names its type by `type_index` alone.
#pragma once

#include <stdint.h>

#include "actors/actor.h"
#include "core/log.h"
#include "data/json.h"

enum : u32 {
  PROP_TYPES_CAPACITY = 300,
  PROP_TYPE_LIST_CAPACITY = 16,     // entries of each debris and damaged-state list
  PROP_TYPE_TEXT_CAPACITY = 128,    // names of a type row, the NUL included
  PROP_TYPE_SCRIPT_CAPACITY = 64,   // the death script, the NUL included
  PROP_TYPE_NAME_MAX = 58,          // longest type name a file may carry
  PROP_TYPE_DOC_SIZE = 32768,       // the JSON document a type file is read into
  PROP_EMITTERS_CAPACITY = 5,
  PROP_BEHAVIOR_DATA_SIZE = 32,
  PROP_EVENT_NAME_CAPACITY = 32,
  PROP_EVENT_ACTION_CAPACITY = 64,
  PROP_DEATH_SCRIPT_CAPACITY = 64,
  PROP_HUB_TEXT_CAPACITY = 64,
};

enum : i32 {
  PROP_BEHAVIOUR_TRAINING_DRIVER = 18,
  PROP_BEHAVIOUR_BALL = 21,
};

// Values of `special_kind` that shared prop code tests.
enum : u32 {
  PROP_SPECIAL_BALL_RIDE = 4,
  PROP_SPECIAL_TRAINING_DRIVER = 7,
  PROP_SPECIAL_SERRAKAR = 10,
  PROP_SPECIAL_PUNCHING_BAG = 13,
};

enum : u32 {
  PROP_DEPTH_IN_HOLE = 60001,
  PROP_DEPTH_SHADOW = 59600,
  PROP_OVERLAY_LAYER = 12,
  PROP_SHADOW_COLOUR = 0x80000000,  // black at half opacity
  PROP_RENDER_QUEUE_WORLD = 2,
};

// The whole part of `v` held to the i32 range (NaN gives 0): the game's one
// conversion to whole pixels of a float that a file or a loaded state can
// set (type and level files, the positions built from them, a state's
// actors), since converting one outside the range is undefined.
static inline i32 prop_whole(f32 v) {
  if (v != v) return 0;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return (i32)v;
}

// A collider corner: whole pixels of x, height and depth.
struct prop_point_t {
  i32 x, height, z;
};

// One row of the prop type table, filled from one type file.
struct prop_type_t {
  attack_info_t attack;  // all zero except for a type that deals damage
  f32 amount_health;
  f32 amount_special;
  f32 amount_zestra;  // seconds of power mode
  i32 amount_points;
  i32 collectable_type;
  i32 arcade_part_type;
  u8 collectable;
  u8 arcade_part;
  char name[PROP_TYPE_TEXT_CAPACITY];
  char animation[PROP_TYPE_TEXT_CAPACITY];
  char damage_debris[PROP_TYPE_LIST_CAPACITY][PROP_TYPE_TEXT_CAPACITY];
  char damaged_states[PROP_TYPE_LIST_CAPACITY][PROP_TYPE_TEXT_CAPACITY];
  char death_debris[PROP_TYPE_LIST_CAPACITY][PROP_TYPE_TEXT_CAPACITY];
  char shadow_sprite[PROP_TYPE_TEXT_CAPACITY];
  char death_script[PROP_TYPE_SCRIPT_CAPACITY];
  u32 death_sound;    // sound-table id, 0 none
  u32 ambient_sound;  // sound-table id, 0 none
  f32 ambient_range;
  u8 camera_based_vol;
  u8 camera_based_pan;
  prop_point_t surface[4];
  vec3 velocity;
  vec3 wave;  // frequency, amount, duration
  f32 bounce_min, bounce_max;
  f32 hover_min, hover_max;
  f32 hover_speed;  // seconds of a hover cycle
  f32 weight;
  f32 altitude;
  f32 tremble;
  f32 rotation;
  i32 points;
  i32 health;
  i32 damage_debris_amount;
  i32 damage_debris_amount_death;
  i32 damaged_state_count;
  i32 damage_debris_count;
  i32 death_debris_count;
  i32 food_spawned_on_death;
  i32 coins_spawned_on_death;
  i32 special_behavior;
  i32 death_debris_lifetime;
  i32 death_fx;
  i32 animation_state;
  i32 aoe_range;
  i32 throw_distance;
  i32 background_depth;
  i32 collectable_type_spawned_on_death;
  i32 arcade_part_type_spawned_on_death;
  u8 physics_object;
  u8 destroy_on_landing;
  u8 destroy_on_world_collision;
  u8 spawn_damage_debris;
  u8 death_debris_spawns_in_place;
  u8 takes_damage;
  u8 deals_damage;
  u8 deals_buffs;
  u8 has_collider;
  u8 captures_shadows;
  u8 draw_sprite;
  u8 has_constant_motion;
  u8 fixed_position;
  u8 casts_dynamic_shadow;
  u8 pathfinding_obstruction;
  u8 only_when_airborne;
  u8 explosive;
  u8 snap_to_45_degrees;
  u8 zestra_spawned_on_death;
  u8 collectable_spawned_on_death;
  u8 arcade_part_spawned_on_death;
  u8 slice_using_surface_collider;
};

struct prop_types_t {
  prop_type_t rows[PROP_TYPES_CAPACITY];
  i32 count;
  // Rows the per-tick code looks for by name, resolved after loading (-1 none).
  i32 bomb_marker;
  i32 fireball_rain;
  i32 boulder;
  i32 boulder_dark;
};

extern prop_types_t s_prop_types;
extern const log_channel_t g_log_props;

// The timed sprite copies a prop leaves behind; position, origin, sprite,
// angle and facing are filled at each emission.
struct prop_afterimage_t {
  u32 start_colour;
  u32 end_colour;
  vec3 pos;
  i32 origin[2];
  sprite_t* sprite;
  f32 scale;
  f32 angle;
  u32 layer;
  u32 lifetime;
  u32 interval;  // at least 1 whenever `enabled` is set
  i32 hero_tint;  // -1 none
  u8 facing;
  u8 fade;
  u8 enabled;
};

// A positional sound a prop carries.
struct prop_sound_emitter_t {
  u32 sound_id;  // sound-table id
  f32 range;
  u64 voice;     // the playing voice, 0 none
  u32 name_hash;
  u8 playing;
  u8 camera_based_vol;
  u8 camera_based_pan;
};

// The state of the behaviours the actor core reads; each behaviour lays its own out.
struct prop_ball_data_t {
  i32 returns_needed;
  i32 returns_made;  // raised by one by every hero's hit
};
struct prop_training_data_t {
  f32 sweep_x;  // the danger zone's screen x, -1 off
  i32 step;     // the current lesson
  i32 done_timer;
  i32 show_timer;
  i32 checkbox_anim;
};
// The hazard and device props' own (prop_hazards.h).
struct prop_bomb_data_t {  // a lobbed bomb's arc
  f32 start_height;
  f32 bomb_x;
  f32 target_z;
};
struct prop_lightning_data_t {
  f32 spin;  // the wobble's angular velocity, degrees a tick
  u8 quake_sound_on;
};
struct prop_pillar_data_t {
  u32 meter_anim;  // 0xFFFFFFFF when missing
  f32 health_max;
};
struct prop_crystal_data_t {
  f32 health_max;
  i32 spark_timer;
};
struct prop_demolish_data_t {
  u32 flash_countdown;
  u32 sink_countdown;
  u32 debris_countdown;
};
struct prop_swingset_data_t {
  u32 chain_handle;  // the chain record's pool handle, 0 none
};
// The dragon battle machine's words (its first word is not used).
struct serrakar_data_t {
  u32 unused;
  u32 missiles_marked;  // the markers of this missile phase have been started
  u32 water_tick;       // the water animation's tick
  i32 sway_ticks;       // ticks of sway since the machine appeared
};
union prop_behavior_data_t {
  u8 bytes[PROP_BEHAVIOR_DATA_SIZE];
  prop_ball_data_t ball;
  prop_training_data_t training;
  prop_bomb_data_t bomb;
  prop_lightning_data_t lightning;
  prop_pillar_data_t pillar;
  prop_crystal_data_t crystal;
  prop_demolish_data_t demolish;
  prop_swingset_data_t swingset;
  serrakar_data_t serrakar;
};
static_assert(sizeof(prop_behavior_data_t) == PROP_BEHAVIOR_DATA_SIZE, "a behaviour's state is 32 bytes");

// A prop in the pool. Of the actor header, props use `related` as the
// followed entity, `blink_timer` as the blink, `on_top` as fallen into a
// hole, `untouchable` as invulnerable, `on_prop` as the shadow following a
// surface, `anim_length`, `tick`, `anim_value` and `anim_hold` as the
// animation's length, tick, end action and stop, `events_tick` as the last
// tick whose markers ran, `colour` and `flash_colour` as tint and flash,
// `queue` and `material` as render queue and layer, `flash_timer` as the
// flash ticks and `depth_override` and `depth_bias` as fixed depth and depth
// offset.
struct prop_t {
  actor_t actor;
  prop_afterimage_t afterimage;
  prop_point_t surface[4];  // the collider quad relative to the animation's origin
  prop_sound_emitter_t emitters[PROP_EMITTERS_CAPACITY];
  i32 emitter_count;  // 0 to 5
  f32 amount_health;
  f32 amount_special;
  f32 amount_zestra;
  i32 amount_points;
  i32 collectable_type;
  i32 arcade_part_type;
  u8 collectable;
  u8 arcade_part;
  i32 drop_food;
  i32 drop_coins;
  i32 drop_collectable_type;
  i32 drop_npc;
  i32 drop_arcade_part_type;
  u8 drops_zestra;
  u8 drops_collectable;
  u8 drops_npc;
  u8 drops_arcade_part;
  char event_name[PROP_EVENT_NAME_CAPACITY];
  char event_action[PROP_EVENT_ACTION_CAPACITY];
  u8 event_subscribed;
  u32 special_kind;
  prop_behavior_data_t behavior_data;
  vec3 motion_velocity;
  vec3 wave;  // frequency, amount, duration
  f32 bounce_min, bounce_max;
  f32 hover_min, hover_max;
  char instance_death_script[PROP_DEATH_SCRIPT_CAPACITY];
  f32 tremble;
  f32 weight;
  f32 tremble_amount;
  f32 rotation_speed;
  f32 rotation;
  f32 health;  // -1 for a prop that takes no damage
  u32 linked_prop;
  u32 damage_state;
  i32 points;
  i32 type_index;
  i32 behavior;
  u32 frames_alive;
  i32 hover_period;
  i32 death_fx;
  i32 aoe_range;
  i32 throw_distance;
  u32 behavior_state;
  u32 behavior_state_frames;
  u8 takes_damage;
  u8 has_collider;
  u8 has_body;
  u8 sliced;
  u8 captures_shadows;
  u8 has_constant_motion;
  u8 fixed_position;
  u8 casts_dynamic_shadow;
  u8 deals_damage;
  u8 deals_buffs;
  u8 only_when_airborne;
  u8 collected;
  u8 break_now;
  u8 pathfinding_obstruction;
  u8 explosive;
  u8 thrown;
  u8 snap_to_45_degrees;
  u8 physics_object;
  u8 destroy_on_landing;
  u8 destroy_on_world_collision;
  // A hub prop's interaction text from the level file (the hub's interactions read it); empty for every other prop.
  char hub_text[PROP_HUB_TEXT_CAPACITY];
  u32 handle_word;
};

// ---- the type table (prop_types.cpp) ----------------------------------------------

// Reads every "props/*.json" file into the table, rows in byte order of the
// type names; a file that is refused is logged and takes no row.
void prop_types_load();

// The row of the type named exactly `name`, or -1.
i32 prop_type_find(const char* name);

// The prop's type row; a zeroed row for an index without one.
const prop_type_t* prop_type_of(const prop_t* p);

// The row of the type named exactly `name`, or null.
const prop_type_t* prop_type_named(const char* name);

// Fills `row` (its name aside) from one type file's document: the reader of
// prop_types_load; `path` names the file in log lines.
void prop_type_read(prop_type_t* row, json_ref_t root, const char* path);

// ---- the pool (prop_pool.cpp) ------------------------------------------------------

// A prop of type `name` at `pos` (x, height, depth), mirrored with `facing` 1;
// its entity handle, or 0 when no type has that name or the world list is
// full (then nothing is allocated; logged once per frame). A full pool is FATAL.
entity_handle_t prop_spawn(u32 queue, u32 layer, const char* name, vec3 pos, u8 facing);

// As prop_spawn, but a full pool answers 0 (logged once per frame): for spawns
// of normal play that may meet a full pool.
entity_handle_t prop_try_spawn(u32 queue, u32 layer, const char* name, vec3 pos, u8 facing);

// Sets a freshly allocated record up from type row `type_index`.
void prop_init_from_type(prop_t* p, u32 queue, u32 layer, i32 type_index, vec3 pos, u8 facing);

// Takes the entity off the world list; a live prop also loses its sounds and its slot.
void entity_destroy(entity_handle_t handle);

// Stops every prop's sounds and empties the pool, the level's prop flags and the effect pools.
void props_clear_all();

// Stops the voice of each of the prop's sound emitters and empties the list.
void prop_emitters_stop(prop_t* p);

// Appends a sound emitter; false (logged once per frame) when the prop has five.
bool prop_emitter_append(prop_t* p, u32 sound_id, f32 range, u8 camera_based_vol, u8 camera_based_pan);

// Whether a prop record read from a saved state (which may come from another
// machine) can be used: its type names a loaded row, its emitter count is 0
// to 5 and its three texts end inside their fields. The state reader refuses
// a record that fails.
bool prop_record_valid(const prop_t* p);

// The four collider corners placed in the world, whole pixels (x, height, depth) each.
void prop_collider_quad(const prop_t* p, i32 out[4][3]);

// The slots that may hold a prop with a collider, one bit a slot: marked when
// a prop is made in the slot or read into it from a saved state, cleared when
// the pool is emptied (prop_collision.cpp). The collision step walks only
// these slots, in slot order, and still tests each prop's own flags. It also
// keeps each collider's footprint while the prop's place and animation stay:
// code that changes a live prop's `surface` or `has_collider` marks the slot again.
enum : u32 { PROP_COLLIDER_SLOT_WORDS = 4 };  // 256 bits for the pool's 210 slots
extern u64 s_prop_collider_slots[PROP_COLLIDER_SLOT_WORDS];
void prop_collider_slot_mark(const prop_t* p);
void prop_collider_slots_clear();

// The first live prop with the training driver's behaviour, or null.
prop_t* prop_find_training_driver();

// ---- drawing (prop_draw.cpp) -------------------------------------------------------

// Records the prop's sprite (plain, wavy, interlaced or in depth strips) and its hit flash.
void prop_draw(prop_t* p);

// Records the prop's shadow: its shadow sprite, or its own squashed sprite.
void prop_draw_shadow(prop_t* p);
void prop_draw_dynamic_shadow(prop_t* p);

// ---- what the enemies call of the props -------------------------------------------------

// The collision step against prop colliders: non-zero when the actor met one;
// out: ground, surface prop, on-prop flag and landing height.
u32 actor_collide_props_into(actor_t* a, f32 out[4]);

// A ball prop: whether it is in its ridden mode (it carries a rider).
bool prop_ball_ridden(const prop_t* p);

// Lets a ridden ball's rider go: the ball leaves its ridden mode, forgets its
// rider and rolls on the way `spin` turns it (+ right, - left; 0 keeps its speed).
void prop_ball_release(prop_t* p, f32 spin);

// A bomb an enemy conjured: its air-hit guard set and its mode 5.
void prop_arm_bomb(prop_t* p);

// ---- the per-tick update (prop_update.cpp) -------------------------------------------
//
// props_update runs every live prop once a tick in slot order: the far rule,
// the behaviour chosen by `behavior`, the exit of constant-motion props that
// leave the view, the death check and the counters; the props that died are
// removed after the last one. Behaviour 0 runs the standard prop tick, steps
// S1 to S13 below in that order; other behaviours compose their own subsets.
// A step that may ask for the prop's removal takes the tick's remove flag.

enum : i32 {
  PROP_BEHAVIOUR_STANDARD = 0,
  PROP_BEHAVIOUR_SWINGSET = 1,
  PROP_BEHAVIOUR_BIRD = 2,
  PROP_BEHAVIOUR_COASTER_TRACK = 4,
  PROP_BEHAVIOUR_COASTER_CART = 5,
  PROP_BEHAVIOUR_RIDER_SHOT = 6,
  PROP_BEHAVIOUR_SCRIPTED = 7,
  PROP_BEHAVIOUR_DEMOLISH = 14,
  PROP_BEHAVIOUR_LOOPING = 15,
  PROP_BEHAVIOUR_FLOATING = 17,
  PROP_BEHAVIOUR_SERRAKAR = 22,
  PROP_BEHAVIOUR_TIME_CRYSTAL = 23,
  PROP_BEHAVIOUR_FOLLOWER = 26,
  PROP_BEHAVIOUR_COLLECTABLES_DISPLAY = 27,
  PROP_BEHAVIOUR_GROUND_CRACK = 28,
  PROP_BEHAVIOUR_ELEVATOR_PLATFORM = 10,
  PROP_BEHAVIOUR_ELEVATOR_ROOFTOP = 11,
  PROP_BEHAVIOUR_SUBWAY_DOOR = 12,
};

enum : i32 {
  PROP_FAR_DISTANCE = 960,   // props this far from the camera's x or further stand still
  PROP_EXIT_DISTANCE = 360,  // constant-motion props this far out and moving away are removed
  PROP_GROUND_OVER_HOLE = -270,  // the ground of a prop over a pit
  PROP_FX_SPRITE_LIMIT = 2000,
};

constexpr f32 PROP_BALL_ROLL_SPEED = 5.0f;  // a released ball's speed along x

void props_update();

// The standard prop tick: steps S1 to S13 in order.
void prop_standard_tick(prop_t* p, u8* remove);

// S1 (prop_damage.cpp): the hit waiting in `hit_in`, the damaged states, the
// death with its debris, effect, explosion and drops; then the tremble.
void prop_damage_update(prop_t* p);
// S2: a collected pickup asks for its removal.
void prop_collected_step(prop_t* p, u8* remove);
// S3, S4 (prop_motion.cpp): falling, landing and constant motion; hover, tremble and spin.
void prop_physics_update(prop_t* p);
// prop_physics_update for a prop whose carrying (prop_is_carried) was just asked.
void prop_physics_update_with(prop_t* p, bool carried);
void prop_hover_rotate_update(prop_t* p);
// S5 is prop_settle_on_props (level/walkable.h).
// S6: falling into the stage's pits.
void prop_holes_step(prop_t* p, u8* remove);
// S7: pickups held on the floor and inside a locked camera's band; a prop
// that breaks on the stage's walls.
void prop_keep_in_bounds(prop_t* p);
// S8: the hit flash counts down.
void prop_flash_step(prop_t* p);
// S9 and S10 are prop_draw and prop_draw_shadow.
// S11: the event commands tagged on a newly shown animation tick.
void prop_markers_step(prop_t* p, u8* remove);
// S12: the animation's tick moves on (hit stop, loop or hold).
void prop_anim_advance(prop_t* p);
// S13: the afterimage trail.
void prop_afterimage_update(prop_t* p);

// The world point from which a piece flies out of the actor: a random point of
// its "spawn" region, its collider's face or its body (game random numbers).
vec3 actor_random_spawn_point(const actor_t* a);

// The behaviours of ambient props (prop_ambient.cpp): the walking bird
// (behaviour 2), the scripted physics prop (7) and the ground crack (28).
void prop_bird_update(prop_t* p, u8* remove);
void prop_scripted_update(prop_t* p, u8* remove);
void prop_ground_crack_update(prop_t* p);

// Whether a super move or the zestra power holds the world: props neither
// move nor animate (motion), and their tick counters stand still (timer).
bool props_motion_frozen();
bool props_timer_frozen();

// ---- the positional sounds (prop_sounds.cpp) -----------------------------------------

// One tick of every prop's sound emitters: started silent when a hero comes
// in range, levelled by the nearest hero's (or the camera's) distance,
// stopped out of range, panned by the prop's place on screen.
void prop_sounds_update();

// Around a load of the prop pool (emitters stream whether their loop plays,
// never its voice): the hold before the read remembers every voice that plays
// now; the carry after it gives each loaded emitter that plays the voice its
// slot played with the same sound, or a fresh one (silent for an emitter with
// a range, whose next update gives its level; at the sound's own level for one
// its behaviour owns), and stops every other voice it remembered.
void prop_voices_hold();
void prop_voices_carry();

// The subway train stage: set up by a train level's load, stepped by the backgrounds.
void subway_train_init();
void subway_train_update();

// Every live bomb vanishes in a small explosion that hurts nobody (a boss's warp-in, a super attack's start).
void props_pop_bombs();

// What level events ask of the stage machines: the subway train brakes (and
// stops for good with `last_stop`); the ferris wheel's henchmen start (1) or
// stop (0) throwing; the dragon battle machine goes to `phase`.
void subway_train_brake(u8 last_stop);
void ferris_wheel_throwing_set(u8 on);

// ---- the dragon battle machine (serrakar.cpp) -------------------------------------------
//
// Behaviour 22: a background machine with no health whose phase level events
// ("serrakar(rise)", "(missiles)", "(laser)") and the green hero boss set.
// A missile phase starts one sequence of three target markers, 120 ticks
// apart, which outlives the phase; the laser knocks heroes and enemies down
// without damage.

enum : u32 {
  SERRAKAR_HIDDEN = 0,
  SERRAKAR_RISING = 1,
  SERRAKAR_IDLE = 2,
  SERRAKAR_MISSILES = 3,
  SERRAKAR_LASER = 4,
};

// The target-marker sequence: part of the game state.
struct serrakar_targets_t {
  i32 remaining;  // markers still to place
  i32 interval;   // ticks between markers
  i32 countdown;  // ticks to the next marker
  u8 active;
};
extern serrakar_targets_t s_serrakar_targets;

// The first live prop of behaviour 22, or null.
prop_t* prop_find_serrakar();
// Sets the machine's phase (null: the one prop_find_serrakar finds; nothing without one).
void serrakar_prop_set_phase(prop_t* p, i32 phase);
void serrakar_prop_update(prop_t* p, u8* remove);
// Steps of the update: the water in front of the machine, the laser's tag
// sounds (once per arrival at a tick) and its knock-down ray from `from` to
// `to` (x, height, depth each), which strikes at most one new target.
void serrakar_water_draw(prop_t* p);
void serrakar_laser_sounds(prop_t* p);
void serrakar_laser_hit(prop_t* p, vec3 from, vec3 to);

// The marker sequence in the whole-state stream: three i32 and a byte; a
// read refuses a negative count, interval or countdown.
struct state_stream_t;
void serrakar_targets_serialize(state_stream_t* s);
