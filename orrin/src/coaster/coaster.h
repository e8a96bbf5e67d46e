// The rollercoaster stage: brawler level 7 as a rail shooter. No heroes walk;
// every joined player rides one of three carts on an endless track and aims a
// crosshair over the 480 x 270 view.
//
// The stage lives in one static block, `s_coaster`, filled by
// coaster_stage_init on the track prop's first tick (prop behaviour 4) and
// released by coaster_stage_free; `s_coaster_active` is set in between. The
// track (coaster_track.cpp) is two active segments of pieces walked from
// `origin`; the carts (coaster_carts.cpp, prop behaviour 5) ride it, cart 0
// setting the pace, supplying segments and driving the tilting camera; the
// riders (coaster_riders.cpp) are seated by hero colour. The phase record
// outlives the stage and joins the level's two visits. Main thread only.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "enemies/enemies.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"

struct enemy_t;
struct prop_t;
struct sprite_t;

enum : u32 {
  COASTER_SEGMENT_CAPACITY = 16,
  COASTER_SEGMENT_ENTRIES = 10,
  COASTER_SEGMENTS_BUILT = 7,
  COASTER_RIDERS = 6,  // one per hero colour
  COASTER_CARTS = 3,
  COASTER_SLOT_NONE = 2,  // the slot a point look-up answers beyond both active segments
  COASTER_SEGMENT_TUNNEL = 5,
  COASTER_SEGMENT_START = 6,
  COASTER_PIECE_LENGTH_MAX = 360,
  COASTER_ENTRY_MAX = 1000,
  COASTER_SCORE_CAPACITY = 128,
  COASTER_GRELL_CAPACITY = 8,
  COASTER_BALLOON_CAPACITY = 16,
  COASTER_PIE_CAPACITY = 16,
  COASTER_EYEBALL_CAPACITY = 64,
  COASTER_PIECES_MAX = COASTER_SEGMENT_ENTRIES * COASTER_ENTRY_MAX,  // the most one segment can hold
};

enum : i32 {
  COASTER_CODE_TUNNEL_ENTRANCE = -10,
  COASTER_CODE_TUNNEL_EXIT = -11,
  COASTER_TUNNEL_PIECES = 10,
  COASTER_LEVEL = 7,
};

// Phases of the stage.
enum : u32 {
  COASTER_PHASE_INTRO = 0,
  COASTER_PHASE_BALLOONS = 1,
  COASTER_PHASE_EYE = 2,
  COASTER_PHASE_EYE_BEATEN = 3,
  COASTER_PHASE_MASH = 4,
  COASTER_PHASE_FINISHER = 5,
};

// What joins the two visits: it outlives the stage.
struct coaster_phase_t {
  u32 phase;  // 0 to 5
  u32 phase_timer;
  u32 grells_spawned;
  u32 grells_defeated;
  i32 grell_quota;
};

// A segment: entries of n straight pieces (n > 0) or a piece code (below 0).
struct coaster_segment_t {
  i32 entries[COASTER_SEGMENT_ENTRIES];
  u32 entry_count;
  u32 piece_count;
};

// A rider, one per hero colour; the crosshair is in view coordinates.
struct coaster_rider_t {
  f32 crosshair[2];
  u32 pose_right;
  u32 pose_center;
  u32 pose_left;
  u32 pose_woo;
  u32 muzzle_anim;
  i32 shot_cooldown;
  i32 laser_ticks;
  i32 recoil_ticks;
  u32 reserved;
};

// A cart's behaviour state, laid into its prop's behaviour bytes.
struct coaster_cart_data_t {
  f32 distance;
  f32 speed;  // cart 0 only: 2 to 10
  u32 cart_index;
  u8 upside_down;
};

// A point look-up's answer.
struct coaster_point_t {
  f32 x, y;
  f32 angle;  // degrees; left untouched beyond both active segments
  u32 slot;   // 0, 1, or COASTER_SLOT_NONE
};

// A floating score in view coordinates.
struct coaster_score_popup_t {
  f32 pos[2];  // y rises by 1 a tick
  u32 colour;  // RGBA, red in the low byte
  i32 points;
  u32 lifetime;
  u32 age;
  u32 style;  // 0 plain, 1 rainbow bonus
  u32 handle_word;
};

// A balloon grell's states.
enum : u32 {
  COASTER_GRELL_HOVER = 0,
  COASTER_GRELL_THROW = 1,
  COASTER_GRELL_FALL = 2,
};

// The enemy-record fields a balloon grell gives a meaning of its own.
enum : u32 {
  COASTER_GRELL_PHASE_X = 0,     // boss_counter: whole periods of the bob, 0 or 1
  COASTER_GRELL_PHASE_Y = 1,
  COASTER_GRELL_THROW_TIMER = 2,  // ticks to the next throw
  COASTER_GRELL_FALL_TICKS = 3,
};
// partner: the balloon bunch's handle; boss_float: the hover period in
// seconds; actor.flash_timer: the hit blink's ticks; destination: the hover centre.

// A bunch of balloons that holds a grell up. The player's name area holds
// the bunch's six animations: 3 balloons, its pop, 2, its pop, 1, its pop.
struct coaster_balloon_t {
  anim_player_t player;
  sprite_desc_t desc;  // sprite, angle (the camera's, degrees) and depth used
  u32 balloons_left;
  u32 owner;     // the grell's handle, 0 once detached
  u32 anim_slot;  // 0 to 5 in the list above
  f32 pos[2];
  f32 rise_speed;  // grows once detached
  u32 reserved;
  u32 handle_word;
};

// A pie thrown at the carts, growing as it comes.
struct coaster_pie_t {
  anim_player_t player;
  sprite_desc_t desc;  // sprite, scale, queue and depth used
  u32 hits_left;       // 1; 0 once shot or arrived
  i32 flight;          // ticks
  u32 age;
  f32 pos[2];
  f32 start[2];
  f32 target[2];
  u32 handle_word;
};

// A flying eyeball launched by the eye at the carts.
struct coaster_eye_attack_t {
  actor_t actor;  // anim, tick, anim_length, sprite, colour, angle, scale, queue, material, pos (view x, y)
  f32 target[2];
  f32 start[2];
  u32 zero;
  f32 flight;     // ticks
  u32 hittable;   // 1 until shot
  u32 age;
  u32 reserved;  // keeps the handle word last
  u32 handle_word;
};

// A wave of eyeballs: how many, how far apart in time, how long they fly.
enum : u32 {
  COASTER_WAVE_SIZE = 6,
  COASTER_WAVE_FLIGHT = 300,
  COASTER_WAVE_INTERVAL = 30,
  COASTER_WAVE_PATTERN_MAX = 3,
};

// The eye's states.
enum : u32 {
  COASTER_EYE_REVEAL = 0,
  COASTER_EYE_FIGHT = 1,
  COASTER_EYE_BEATEN = 2,
};

// The eye's timings and its boss-bar name plate.
enum : u32 {
  COASTER_EYE_REVEAL_TICKS = 500,
  COASTER_EYE_EASE_TICKS = 90,  // the fight's first ticks, easing onto the figure
  COASTER_EYE_BOSS = 18,
};

// The enemy-record fields the eye gives a meaning of its own.
enum : u32 {
  COASTER_EYE_FLICKER = 0,   // boss_counter: ticks to the reveal's next white flash
  COASTER_EYE_PARTICLE = 1,  // ticks to the reveal's next converging particle
};
// boss_handle: the reveal's sound-emitter prop; actor.flash_timer: the hit
// flash's ticks; actor.depth_override: the fight's fixed depth; actor.colour
// and actor.flash_colour: the tint and the overlay, switched by its opacity.

// A player slot's last hit on the eye.
struct coaster_eye_hit_t {
  u32 ticks;  // 60 after a hit
  u8 flag;
};

struct coaster_ipoint_t {
  i32 x, y;
};

struct coaster_t {
  sparse_array<coaster_score_popup_t> scores;  // storage of its own, made by the set-up
  sparse_array<enemy_t> grells;               // likewise, and the three below
  sparse_array<coaster_balloon_t> balloons;
  sparse_array<coaster_pie_t> pies;
  sparse_array<coaster_eye_attack_t> eyeballs;  // likewise
  coaster_phase_t phase;

  // The eye fight. The eye is an enemy-layout record moved and drawn by the
  // stage alone; its `state` is 0 reveal, 1 fight, 2 beaten.
  enemy_t eye;
  coaster_eye_hit_t eye_hits[COASTER_RIDERS];  // by player slot
  u32 wave_pattern;  // 0 no wave running, else 1 to 3
  u32 waves_launched;
  u32 wave_launched;
  u32 wave_size;
  u32 wave_flight;
  u32 wave_interval;
  u32 wave_hits;
  u32 motion_clock;
  anim_player_t tendrils;  // "coaster_eye_tendrils", drawn behind the eye

  // The track.
  u32 track_prop;  // the track prop's pool handle
  sprite_t* track_sprites[6];  // track_0, track_rear_0, track_1, track_2, track_rear_1, track_rear_2
  f32 piece_w, piece_h;        // track_0's source size
  coaster_segment_t segments[COASTER_SEGMENT_CAPACITY];
  u32 segment_count;
  f32 origin[2];
  f32 next_origin[2];
  f32 base_distance;
  f32 next_base_distance;
  i32 piece_lengths[6];
  u32 active[2];
  u32 active_count;
  i32 turn_steps[3];
  f32 rear_angle;

  // The carts and the riders.
  u32 cart_handles[COASTER_CARTS];
  sprite_t* crosshair_sprites[COASTER_RIDERS];
  coaster_rider_t riders[COASTER_RIDERS];
  i32 seat_slot[COASTER_RIDERS];  // the player slot seated per hero colour, -1 none
  u32 seated_count;
  u8 shooting_enabled;

  // The end of the ride.
  u32 end_state;  // 0 riding, 1 tunnel reached, 2 eye destroyed
  u32 end_timer;

  // Loop sounds: the ride and the squeak (voice handles, 0 none).
  u64 ride_voice;
  u64 squeak_voice;
  u64 laser_voice;
  f32 squeak_volume;

  u8 camera_follows;
  u8 final_segment;

  // The eye's finisher (coaster_finisher.cpp), armed once the mash prompt has
  // decided which one destroys the eye.
  sprite_desc_t finisher_desc;  // cleared when armed; saved with the stage
  u32 finisher_timer;           // ticks of the finisher
  u32 finisher_result;          // 1 the destruction sequence, 0 the laser volley
  f32 finisher_spin;            // the destruction's rotation, degrees
  u8 finisher_armed;            // the finisher runs
};

extern coaster_t s_coaster;
extern u8 s_coaster_active;

// ---- the stage (coaster_stage.cpp) -------------------------------------------------------

// Sets the stage up: the track tables, the riders, the carts, the phase
// record's visit, the loops; then the active flag.
void coaster_stage_init();

// Stops the loops and clears the active flag.
void coaster_stage_free();

// The loops' voices a saved state carries: an online session's virtual
// voice, or 0 for none or a voice of the writer's mixer.
struct coaster_voices_t {
  u64 ride, squeak, laser;
};

// The loops as a loaded stage has them. The ride and squeak loops play,
// silent until the carts set their volume, for as long as the stage is
// active: a virtual voice the state carries is taken (a mixer voice playing
// here stops); without one, the mixer voice playing here is kept and a
// missing one starts silent. The laser takes a carried virtual voice too;
// without one it keeps a mixer voice playing here, and its tick starts or
// stops its loop. A virtual voice held here belongs to the history the load
// leaves and is forgotten.
void coaster_loops_after_load(const coaster_voices_t& carried);

// Clears the phase record (a new game starts at the intro).
void coaster_state_clear();

// The phase director: the intro's cutscene, the balloon phase; on the second
// visit the eye fight, the beaten eye at 10 health, its cutscene, the mash
// prompt and the finisher.
void coaster_phase_update();

// The balloon phase's spawn: with fewer than players + 2 grells alive and the
// quota not yet spawned, a grell now and then (at once when none is alive).
void coaster_balloon_phase_spawn();

// The stage step, run by the props update after every prop on level 7.
void coaster_stage_step();

// The level's parallax layers as endless strips.
void coaster_backgrounds_draw();

// The phase record's quota for `players`: trunc(players x 40 / 6 + 10).
i32 coaster_grell_quota(u32 players);

// ---- the track (coaster_track.cpp) -------------------------------------------------------

// The six piece lengths and the three turn steps; the seven segments.
void coaster_track_tables_init();
void coaster_segments_build();

// The pieces of one entry and its turn per piece, from the block's tables.
u32 coaster_entry_pieces(i32 entry);
i32 coaster_entry_turn(i32 entry);

// The segment's piece count.
u32 coaster_segment_length(const coaster_segment_t* segment);

// The point at track distance `d`; records the second slot's start as it passes it.
coaster_point_t coaster_track_point_at(f32 d);

// Appends the next segment, or drops the first active one for it.
void coaster_track_supply();

// Prop behaviour 4: the set-up on the first tick, then the track's drawing.
void coaster_track_update(prop_t* p);

// Whether the level's track sprite can size a piece; logs the refusal.
bool coaster_track_sprite_usable();

// ---- the carts (coaster_carts.cpp) -------------------------------------------------------

void coaster_carts_spawn(f32 distance);

// Prop behaviour 5.
void coaster_cart_update(prop_t* p);

// The cart of index 0 to 2, or null.
prop_t* coaster_cart(u32 index);

coaster_cart_data_t coaster_cart_data(const prop_t* p);
void coaster_cart_data_set(prop_t* p, const coaster_cart_data_t* d);

// The pace: cart 0's speed after one tick at `angle` degrees.
f32 coaster_pace(f32 speed, f32 angle);

// The eased cart angle from `c` towards the track direction `t` (0 to 360).
f32 coaster_ease_angle(f32 c, f32 t);

// Whether `angle` brought into 0 to 360 lies strictly between 90 and 270.
bool coaster_upside_down(f32 angle);

// Whether a cart's angle read from a saved state is one a cart can hold:
// the ease keeps it within half a turn of the track's direction (0 to 360),
// so a finite angle within two turns of 0; a larger one would keep
// `coaster_upside_down` turning it for ever.
bool coaster_cart_angle_ok(f32 angle);

// ---- the riders (coaster_riders.cpp) -----------------------------------------------------

// Fills the riders' animation fields by name.
void coaster_riders_load_anims();

// Seats joined players by hero colour (while the stage is active; on a level
// 7 without a track, refuses the level).
void coaster_assign_riders();

// The seating itself, which the set-up runs before the flag is set.
void coaster_seat_players();

// The seat number of a hero colour (blue 1, yellow 2, red 3, black 4, pink 5, green 6); the cart of one.
u32 coaster_seat_number(u32 colour);
u32 coaster_cart_of_colour(u32 colour);

// One seated slot's tick: pose, aim, timers, crosshair and rider drawing.
void coaster_rider_update(i32 slot);

// Releases the seat of a player who leaves.
void coaster_seat_release(i32 slot);

// The crosshair of a slot's rider as one word (x in the low half); outside
// slots 0 to 5 get answers (240, 135) and set does nothing.
u64 coaster_rider_get(i32 slot);
void coaster_rider_set(i32 slot, u64 value);

// ---- the shots (coaster_shots.cpp) -------------------------------------------------------

// A bullet's behaviour state, laid into its prop's behaviour bytes.
struct coaster_bullet_data_t {
  f32 start[2];
  u32 zero;
  f32 start_scale;
  f32 end_scale;
  f32 flight;  // ticks: 10, or 1 for an instant bullet
  u32 colour;
  u32 slot;
};

// Step 5 of a rider's tick: the super laser's start and the shots of slot
// `slot`, whose rider has hero colour `colour`, drawn in pose `pose`.
void coaster_rider_fire(i32 slot, u32 colour, u32 pose);

// A bullet from `start` (view coordinates) to the crosshair of `colour`.
void coaster_bullet_spawn(f32 x, f32 y, u32 colour, u32 slot, f32 start_scale, f32 end_scale, u8 instant);

// Prop behaviour 6: the bullet's flight; true on its last tick, when it is resolved.
bool coaster_bullet_update(prop_t* p);

// The super laser's beam from the gun point to the crosshair.
void coaster_mega_beam_draw(f32 gun_x, f32 gun_y, f32 cross_x, f32 cross_y, u32 colour);

// Resolves a bullet at the end of its flight against the stage's targets.
void coaster_bullet_hit(prop_t* p);

// The stage's colour of a hero colour (RGBA, red in the low byte).
u32 coaster_colour(u32 colour);

// ---- hits and damage (coaster_hits.cpp) ------------------------------------------------

// `p` turned about `q` by `angle` degrees, in whole pixels.
coaster_ipoint_t coaster_rotate_point(coaster_ipoint_t p, coaster_ipoint_t q, f32 angle);

// A floating score; nothing once 127 are shown. The fourth argument is unused.
void coaster_score_popup_spawn(f32 x, f32 y, i32 points, u32 ignored, u32 colour, u32 style);
void coaster_score_popups_update();

// Pays a hit at (x, y) to `slot`, shooting in `colour`: the score shown, the
// points, the hit streak and, without a laser running, 4 of super meter.
void coaster_award(f32 x, f32 y, i32 slot, u32 colour, i32 points, u32 style);

// `damage` to every joined player still in; a rider at no health is knocked out.
void coaster_riders_damage(f32 damage);

// A life lost (health and meter restored), or without lives the ride left.
void coaster_rider_knocked_out(i32 slot);

// The sprite "props/rollercoaster/mega_shot_<colour>", null above colour 5.
sprite_t* coaster_mega_shot_sprite(u32 colour);

// ---- balloon grells and pies (coaster_grells.cpp) -------------------------------------

// A grell entering at `entry` to hover about `centre`, with its bunch; none
// when either pool is full (the answer is then false).
bool coaster_grell_spawn(f32 entry_x, f32 entry_y, f32 centre_x, f32 centre_y);
void coaster_grell_set_anims(enemy_t* g);

// Run in this order in the balloon phase.
void coaster_grells_update();
void coaster_balloons_update();
void coaster_pies_update();
void coaster_grell_animate(enemy_t* g);

// A pie from `start` to `target`; skipped when the pool is full.
void coaster_pie_spawn(i32 start_x, i32 start_y, f32 target_x, f32 target_y, f32 flight);

// A one-shot explosion at a view point, while fewer than 2000 effects exist.
void coaster_explosion_at(const char* name, f32 x, f32 y);

// An enemy-layout record drawn in view coordinates, with its hit blink.
void coaster_actor_draw(const enemy_t* a);

// Empties the three pools, making their storage on first use; releases it.
void coaster_grell_pools_reset();
void coaster_grell_pools_free();

// ---- the eye fight (coaster_eye.cpp) ---------------------------------------------------

// The eye's health for `players` on `difficulty`: 60 x players, times 0.7 on
// easy, 1.5 on hard and nightmare.
f32 coaster_eye_health(i32 difficulty, u32 players);

// Empties the eyeball pool, making its storage on first use; releases it.
void coaster_eyeballs_reset();
void coaster_eyeballs_free();

// An eyeball from the eye to `target` over `flight` ticks; skipped when the
// pool is full.
void coaster_eye_attack_launch(f32 target_x, f32 target_y, f32 flight);

// The eyeballs' tick: drawn with their trail, then moved up over the view and
// down onto their targets; one shot down bursts, one that arrives hurts every
// rider by 5.
void coaster_eye_attacks_update();

// The bullet of `slot` at (x, y) against the flying eyeballs: every eyeball
// within reach is shot down and counted, whether or not it was already hit.
void coaster_eyeballs_hit(f32 x, f32 y, i32 slot, u32 colour);

// Puts the eye on stage for its 500-tick reveal: a black silhouette in the
// middle of the view, flickering white, with shock rings, converging
// particles and the reveal's loop on a sound-emitter prop.
void coaster_eye_reveal_start();

// One tick of the eye: the reveal; the fight, flying its figure of eight and
// launching a wave of eyeballs at each right-going crossing of the view's
// middle, with the boss bar; beaten, drifting on the figure. Then the hit
// flash, the eye and its tendrils drawn. Nothing while the eye is off stage.
void coaster_eye_update();

// The figure of eight at clock `clock` (ticks), in view coordinates.
void coaster_eye_path(u32 clock, f32* x, f32* y);

// Where eyeball `i` of a wave of `size` lands in pattern 1 (left to right),
// 2 (right to left) or 3 (from both ends inwards); a size below 2 lands them
// all on the first.
f32 coaster_wave_target_x(u32 pattern, u32 i, u32 size);

// The boss bar's fraction: health over full health, 0 without a full health.
f32 coaster_eye_bar_fraction();

// The level-complete callback of the second visit (coaster_stage.cpp): the
// cutscene that follows the results.
void coaster_on_level_complete();

// ---- the eye's finisher (coaster_finisher.cpp) -------------------------------------------

enum : u32 {
  COASTER_MASH_PRESSES = 20,
  COASTER_DESTRUCTION_TICKS = 300,
  COASTER_VOLLEY_TICKS = 120,
};

// Phases 4 and 5. Before the finisher is armed: with the eye on stage, the
// mash prompt at the eye (started once with the lasers and shooting off,
// then following the eye). Armed: one tick of the finisher the mash decided,
// ending with the end of the eye.
void coaster_eye_finisher_update();

// The mash prompt's result callback: nothing until its final call, which
// arms the destruction sequence when the mash succeeded, the volley otherwise.
void coaster_eye_mash_done(i32 completed, u8 finished);

// Whether `completed` players make the mash a success for `players` riders on
// `difficulty`: one is enough on easy, all on normal to nightmare, none above.
bool coaster_mash_succeeds(i32 difficulty, i32 completed, u32 players);
