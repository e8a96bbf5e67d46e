// The common leading record of every fighting thing (hero, enemy, prop), its
// two attack records, and the helpers every actor kind shares: drawing with
// the shadow, the frame advance with hit-stop, frame points and grab anchors,
// afterimages, nearest-entity searches and the calming of all actors.
//
// World coordinates are (x, height, depth) in pixels, held in a vec3 as
// (x, y, z): x to the right, height upwards from the floor, depth towards the
// viewer. An actor's feet are drawn at screen row depth - height; its render
// depth is 30000 - depth (a larger value is drawn first), 60001 in front of
// everything. A frame point of a left-facing actor is mirrored about the
// animation's origin column.
#pragma once

#include "core/types.h"
#include "math/vec3.h"

struct sprite_t;
struct hero_t;
struct prop_t;

// Entity kind in the low 32 bits, the record's pool handle in the high; 0 none.
typedef u64 entity_handle_t;

// Entity kinds: single bits, so sets of kinds are masks.
enum : u32 {
  ENTITY_HERO = 1,
  ENTITY_ENEMY = 2,
  ENTITY_PROP = 4,
};

enum : u32 {
  ATTACK_HITS_CAPACITY = 32,
  ACTOR_STATE_ANIMS = 64,
  ACTOR_DEPTH_ON_TOP = 60001,
  ACTOR_DEPTH_BASE = 30000,
};

// An attack being made (`actor_t::attack`) or the last one received (`hit_in`).
struct attack_info_t {
  entity_handle_t hits[ATTACK_HITS_CAPACITY];  // struck by this attack, each at most once
  entity_handle_t source;                      // the attacking entity
  vec3 knockback;                              // along the direction, upwards, in depth
  vec3 contact;                                // world point of the hit
  f32 shake[2];                                // impact vector; non-zero shakes the camera
  i32 overlap[4];                              // where the boxes met: x, y, w, h
  f32 damage;
  u32 reserved_word;
  u32 hit_count;     // entries used in `hits`; may run past 32 (a ball's deflections), read at most 32
  u32 landed;        // hits this attack has landed
  u32 hit_stop;      // given to the receiver
  u32 invuln_ticks;  // given to the receiver
  u32 hit_fx;        // index into the effect-name table
  u32 particles;     // at most this many impact particles
  u32 target_kinds;  // mask of ENTITY_*
  u32 low_hit;       // the contact lies below the top quarter of the body box
  u32 bounces;
  i8 direction;  // -1 or +1
  u8 active;     // attack: can strike; hit_in: a received hit waits
  u8 knockdown;
  u8 freeze;
  u8 hits_downed;
  u8 options[5];  // receiver options; [0] throw (enemies), [2] and [4] grab (heroes)
  u8 immune_to_dodge;  // strikes a dodging hero too
  u8 explosive;
};

struct actor_t {
  u32 kind;    // ENTITY_*
  u32 handle;  // own pool handle; with `kind` the entity handle
  entity_handle_t related;
  f32 depth_radius;
  f32 width;
  f32 height;
  f32 landing_height;
  f32 anim_speed;
  f32 anim_accum;
  u32 type;          // hero colour 0-5, enemy type 0-26
  u32 surface_prop;  // pool handle of the prop stood on
  i32 ground;        // whole pixels of height under the actor
  i32 blink_timer;
  i32 invuln_timer;
  u32 portal;  // enemies
  u8 grabbable;
  u8 grab_intent;  // enemies
  u8 alive;
  u8 reverse_anim;  // enemies
  u8 untouchable;
  u8 airborne;
  u8 on_top;
  u8 thrown;  // enemies
  u8 hits_related_only;
  u8 blocks;  // enemies
  u8 dodging;
  u8 spawn_on_top;
  u8 outside_walkable;  // enemies
  u8 no_control;
  u8 on_prop;
  u8 reserved_flag;
  u8 no_ground_probe;
  u32 state_anims[ACTOR_STATE_ANIMS];  // animation per state; -1 (as u32) for a missing one
  u32 anim_length;
  i32 overlay_anim;  // -1 none
  u32 tick;
  u32 next_tick;
  u32 anim_value;  // props
  u32 anim_hold;
  i32 events_tick;
  u32 colour;
  u32 flash_colour;
  u32 outline_colour;
  sprite_t* sprite;
  sprite_t* shadow_sprite;
  vec3 draw_offset;
  f32 angle;
  f32 scale;
  f32 interlace;
  u32 queue;
  u32 material;
  i32 depth;
  u32 hit_stop;
  u32 flash_timer;  // enemies
  i32 depth_override;
  i32 depth_bias;
  u8 shadow;
  u8 outline_wave;
  u8 facing;  // non-zero: facing left
  u8 flip_y;
  vec3 pos;
  // The animation follows the place: the prop collision compares both for
  // every collider prop, in one load. The streams still carry it between the
  // state animations and the animation's length.
  u32 anim;
  vec3 vel;
  u32 pending_reserved;
  u32 pending_hit_stop;
  u32 pending_spacing;
  i32 pending_combo_time;
  u8 pending;
  attack_info_t hit_in;
  attack_info_t attack;
};

// The opacity byte of an RGBA colour (red in the lowest byte).
static inline u32 colour_alpha(u32 rgba) { return rgba >> 24; }

// The entity handle a record names itself by.
static inline entity_handle_t actor_entity(const actor_t* a) { return (u64)a->kind | (u64)a->handle << 32; }

// The origin of animation `anim`, the point placed at the actor's position; (0, 0) for a missing one.
void actor_anim_origin(i32 anim, i32* ox, i32* oy);

// World position of the frame point (px, py) of the current animation frame.
vec3 actor_screen_position(const actor_t* a, i32 px, i32 py);

// Records the sprite passes; advances the animation with hit-stop; records the shadow.
void actor_draw(actor_t* a);
// The name hash of the effect sprite drawn over a frame: the frame's sprite
// name with "_fx" after it, as sprite_file_name_hash gives it.
u32 actor_fx_sprite_hash(const char* sprite_name);
void actor_advance_frame(actor_t* a);
void actor_draw_shadow(actor_t* a);

// One afterimage of the current sprite, fading from `start` to `end` over 16 ticks.
void actor_spawn_afterimage(actor_t* a, u32 start, u32 end);

// Places `held` at the holder's "grab" anchor (height too with `with_height`).
void actor_hold_position(actor_t* holder, actor_t* held, u8 with_height);

// The nearest hero (not the actor, slot in play, touchable), or null.
hero_t* hero_find_nearest(const actor_t* a);

// The nearest entity of `kind` standing on the same ground within `max_distance`, or null.
actor_t* actor_find_nearest_grounded(const actor_t* a, i32 kind, f32 max_distance);

// The first live prop (slot order) of prop type `type_index`, or null.
prop_t* prop_find_by_type(i32 type_index);

// Calms every hero and enemy (cutscenes, overlays, arcade games).
void actors_reset_to_idle();
// The same for a cutscene that holds the world, which first ends every
// hero's blow or short move on the ground: no hero stands frozen mid-blow
// through the scene, or cannot walk when the scene moves it.
void actors_reset_for_cutscene();
