// The enemies: the enemy record and its 27 types, the 61-state machine, the
// per-tick loop with the target hand-out and steering, hit reactions,
// spawning with scripted actions, the virtual-pad moves and the patroller
// grells.
//
// An enemy is steered like a hero: its AI step only presses buttons of its
// virtual pad `controls`, and enemy_handle_controls turns them into moves
// and state changes. Every state change goes through enemy_set_state.
//
//     enemy_spawn_t s = {};
//     s.position = vec3{300, 0, 200};
//     s.type = 0;                              // a plain patroller
//     s.encounter = -1;
//     entity_handle_t h = enemy_spawn(&s);     // 0 when refused
//
// The records live in `s_enemy_pool`; everything here runs on the main thread
// inside the game tick, in pool slot order, and draws only the game's random
// numbers.
#pragma once

#include "actors/actor.h"
#include "core/log.h"
#include "players/players.h"

struct enemy_t;
struct hero_t;

// The enemies' log channel: refused spawns and missing data.
extern const log_channel_t g_log_enemies;

enum : u32 {
  ENEMY_TYPE_COUNT = 27,
  ENEMY_STATE_COUNT = 61,
  ENEMY_ACTIONS = 4,
  ENEMY_COOLDOWNS = 8,
  ENEMY_CARRY_KINDS = 12,
  ENEMY_TARGET_ENTRIES = 768,  // 6 heroes x 64 enemies x 2 sides
};

enum enemy_state_t : u32 {
  ENEMY_IDLE = 0,
  ENEMY_WALK = 1,
  ENEMY_RUN = 2,
  ENEMY_SLIDE = 3,
  ENEMY_JUMP = 4,
  ENEMY_FALL = 5,
  ENEMY_LAND = 6,
  ENEMY_ATTACK_1 = 7,
  ENEMY_ATTACK_1_MOVING = 8,
  ENEMY_ATTACK_2 = 9,
  ENEMY_QUICKCOMBO = 10,
  ENEMY_COMBO_4 = 11,
  ENEMY_COMBO_5 = 12,
  ENEMY_RISING_ATTACK = 13,
  ENEMY_AOE_ATTACK = 14,
  ENEMY_DIVE_ATTACK = 15,
  ENEMY_DOWN_ATTACK = 16,
  ENEMY_DOWN_LANDING = 17,
  ENEMY_RUNNING_KICK = 18,
  ENEMY_SPARE_19 = 19,
  ENEMY_FAN = 20,
  ENEMY_ENTRANCE = 21,
  ENEMY_BACKFLIP = 22,
  ENEMY_KNOCKDOWN = 23,
  ENEMY_RECOVER = 24,
  ENEMY_HIT_LOW = 25,
  ENEMY_HIT_HIGH = 26,
  ENEMY_HIT_BACK = 27,
  ENEMY_BLOCK = 28,
  ENEMY_BLOCK_IDLE = 29,
  ENEMY_BLOCK_HIT = 30,
  ENEMY_BLOCK_DROP = 31,
  ENEMY_TELEGRAPH = 32,
  ENEMY_TELEPORT_IN = 33,
  ENEMY_TELEPORT_OUT = 34,
  ENEMY_CHARGE = 35,
  ENEMY_STUNNED = 36,
  ENEMY_STUN = 37,
  ENEMY_GRAB = 38,
  ENEMY_GRAB_PUNCH = 39,
  ENEMY_GRAB_KICK = 40,
  ENEMY_GRAB_MOVE = 41,
  ENEMY_GRAB_MISS = 42,
  ENEMY_GRAB_HOLD = 43,
  ENEMY_THROW = 44,
  ENEMY_DEATH = 45,
  ENEMY_SPAWN_WARP = 46,
  ENEMY_SPAWN_HIDING = 47,
  ENEMY_SPAWN_JUGGLING = 48,
  ENEMY_SPAWN_FLIP = 49,
  ENEMY_SPAWN_CHEER = 50,
  ENEMY_SPAWN_LAUGH = 51,
  ENEMY_SPAWN_SPRAY = 52,
  ENEMY_SPAWN_COIN = 53,
  ENEMY_SPAWN_LEAN = 54,
  ENEMY_SPAWN_SQUAT = 55,
  ENEMY_SPAWN_PERCH = 56,
  ENEMY_SPAWN_DANCE = 57,
  ENEMY_TAUNT = 58,
  ENEMY_FLY = 59,
  ENEMY_SUMMON = 60,
  ENEMY_STATE_NONE = 0xFFFFFFFFu,
};

// Option bytes of a received attack record, by index.
enum : u32 {
  ATTACK_OPTION_THROW_HIT = 0,
  ATTACK_OPTION_CRYSTAL_KNOCK = 1,
  ATTACK_OPTION_NO_SUPER_PARRY = 2,
  ATTACK_OPTION_UNBLOCKABLE = 3,
  ATTACK_OPTION_GRAB_HIT = 4,
};

// Scripted action kinds.
enum : u32 {
  ENEMY_ACTION_WAIT = 0,
  ENEMY_ACTION_WALK_TO = 1,
  ENEMY_ACTION_RUN_TO = 2,
  ENEMY_ACTION_JUMP = 3,
  ENEMY_ACTION_SUMMON = 4,
  ENEMY_ACTION_TAUNT = 5,
  ENEMY_ACTION_LEAVE = 6,
};

typedef void (*enemy_fn)(enemy_t* e);
typedef u32 (*enemy_query_fn)(enemy_t* e);

// The virtual pad: the block of a player slot's fields from `input_prev` to `double_tap`.
struct enemy_controls_t {
  u32 input_prev;
  u32 input;
  i32 up_frames;
  u8 held[PLAYER_HELD_COUNT];
  u8 pressed[PLAYER_PRESSED_COUNT];
  u8 released[PLAYER_RELEASED_COUNT];
  u8 pressed_left_any;
  u8 pressed_right_any;
  u8 held_left_any;
  u8 held_right_any;
  u8 pause_pressed;
  u8 accept_pressed;
  u8 back_pressed;
  u8 input_active;
  i32 device;
  u32 buffered_move;
  input_combo_ring_t combo_ring;
  u32 double_tap;
};

// One scripted action.
struct enemy_action_t {
  vec3 target;         // point to walk or run to (height ignored)
  vec3 jump_velocity;  // given on the first airborne tick of a jump
  u32 frames;          // ticks spent in this action so far
  u32 wait_frames;     // ticks a wait lasts
  u32 kind;            // ENEMY_ACTION_*
  u8 started;
};

struct enemy_t {
  actor_t actor;  // kind 2
  enemy_fn on_summon;
  enemy_fn on_fire;
  enemy_fn on_vo_attack;
  enemy_fn on_vo_laugh;
  enemy_fn on_vo_winning;
  u64 voice;
  u32 partner;
  i32 boss_counter[5];
  i32 boss_word[2];
  u8 is_boss;
  u8 fragile;
  u8 boss_flag;
  u8 intro_done;
  u8 drifting;
  enemy_action_t actions[ENEMY_ACTIONS];
  u16 action_count;
  u16 action_index;
  u16 action_spare;
  vec3 destination;  // roaming destination; (0, 0, 0) none
  vec3 boss_point;
  vec3 home;
  i32 pull_frames;
  f32 pull_rate;
  enemy_controls_t controls;
  enemy_controls_t prev_controls;
  u32 queued_state;
  vec3 queued_velocity;
  u8 has_queued_state;
  u64 boss_handle;
  entity_handle_t carried;
  entity_handle_t riding;
  vec3 entry_velocity;
  enemy_query_fn on_defeat;
  enemy_query_fn on_think;
  enemy_query_fn on_anim_frame;
  f32 walk_speed;
  f32 fly_speed;
  f32 charge_speed;
  f32 jump_speed;
  f32 shake;
  f32 health;
  f32 max_health;
  f32 grab_range;
  f32 attack_distance;
  f32 throw_range;
  f32 boss_float;
  f32 struggle;
  f32 block_meter;
  f32 block_limit;
  f32 lunge;
  u32 activation_state;
  u32 state;
  u32 state_frames;
  i32 phase;
  i32 age;
  i32 dead_frames;
  i32 hold_frames;
  i32 boss_timer;
  i32 input_repeat;
  i32 input_repeat_period;
  i32 cooldown[ENEMY_COOLDOWNS];
  i32 carry_timer;
  i32 backflip_cooldown;
  i32 backflip_period;
  i32 target_side;
  i32 attack_delay;
  i32 encounter;
  i32 hits_taken;
  i32 juggle_hits;
  u8 blocked_by_prop;
  u8 targetable;
  u8 never_targetable;
  u8 heavy;
  u8 not_grabbable;
  u8 can_block;
  u8 frozen;
  u8 in_play;
  u8 activated;
  u8 entering;
  u8 entering_from_outside;
  u8 type_flag;
  u8 flying;
  u8 defeated;
  u8 rising_attack_on_up;
  u8 air_attacks;
  u8 down_attack;
  u8 throws_grabbed;
  u8 chains_attacks;
  u8 carry_throw;    // the throw under way began with a carried prop: once it is let go nothing is held or struck
  u32 reserved_pad;  // keeps the handle word last in the record
  u32 handle_word;   // the pool's
};

// The cooldown timers the patrollers give a meaning.
enum : u32 {
  ENEMY_COOLDOWN_BLOCK = 0,
  ENEMY_COOLDOWN_ROAM = 1,
  ENEMY_COOLDOWN_THROW = 2,
  ENEMY_COOLDOWN_DODGE = 3,
};

// A spawn request, from level data, events or bosses (checked by enemy_spawn).
struct enemy_spawn_t {
  vec3 position;
  vec3 velocity;
  vec3 entry_velocity;
  enemy_action_t actions[ENEMY_ACTIONS];
  u16 action_count;
  u16 action_index;
  u16 action_spare;
  u32 type;
  u32 spawn_state;
  u32 activation_state;
  i32 encounter;
  u32 carrying;     // 0 none, 1-12 the carry list
  u32 riding_ball;  // 1 stands on a ball
  u8 spawn_on_top;
  u8 facing;  // 1 left
};

// ---- record and types ------------------------------------------------------------------

void enemy_reset_record(enemy_t* e);
void enemy_init_type(enemy_t* e, u32 type);
f32 enemy_max_health_for_type(u32 type);
const char* enemy_type_display_name(i32 type);  // null outside 0-26
i32 enemy_type_from_name(const char* name);     // -1 for no match

// ---- state machine ---------------------------------------------------------------------

void enemy_set_state(enemy_t* e, u32 state);
i32 enemy_anim_for_state(const enemy_t* e);
void enemy_state_sounds(enemy_t* e, u32 state, u32 old_state);
void enemy_attack_setup(enemy_t* e);
void enemy_finish_attack(enemy_t* e);
void enemy_update_state(enemy_t* e);  // the frame advance runs it for extra frames
void enemy_update_thrown(enemy_t* e);

// ---- update loop, targeting, steering --------------------------------------------------

void enemies_update();
void enemies_post_update();
void enemy_update_visuals(enemy_t* e);
void enemy_draw_ice(enemy_t* e);
void enemy_update_ai(enemy_t* e);
void enemy_controls_clear(enemy_controls_t* c);
void enemy_approach_target(enemy_t* e);
void enemy_choose_destination(enemy_t* e);
hero_t* enemy_choose_destination_far(enemy_t* e);
void enemy_steer_to_view_centre(enemy_t* e);
hero_t* enemy_find_attacking_hero(const enemy_t* e, f32 reach);
void enemy_link_partner(enemy_t* e, u32 type);
void enemies_assign_targets();

// One entry of the target hand-out: the distance from an enemy to one side of a hero.
struct enemy_target_entry_t {
  u32 enemy;  // pool handle; 0 once used up
  u32 hero;   // pool handle; 0 once used up
  u32 side;   // 0 the attack point left of the hero, 1 right of it
  f32 distance;
  u32 order;  // creation order: the tie-break that keeps the sort the same on every machine
};
// -1 when a is nearer, 1 when farther, 0 for equal distances or a missing entry.
i32 enemy_target_compare(const enemy_target_entry_t* a, const enemy_target_entry_t* b);
bool enemy_resolves(const enemy_t* e);  // the record is still live in the pool

// The current encounter as the enemies see it: the first active one, -1 none.
i32 enemies_current_encounter();

// The entity handle of an enemy record.
static inline entity_handle_t enemy_entity(const enemy_t* e) { return actor_entity(&e->actor); }

// ---- hits ------------------------------------------------------------------------------

void enemy_apply_hit(enemy_t* e);
void enemy_wall_bounce(enemy_t* e);
void enemies_hit_fragile();
void enemies_knock_down_in_view();
bool enemies_no_boss_near_camera();

// ---- spawning and actions --------------------------------------------------------------

entity_handle_t enemy_spawn(const enemy_spawn_t* s);
void enemy_activate(enemy_t* e);

// The subway train's boarders (enemy_boarding.cpp): an enemy spawned outside
// the car's floor on a train level is marked so (spawn); coming into play at
// a stop it walks to the nearest train door (activation); until it stands on
// the floor it is drawn with the station, behind the car's inside (visuals).
void enemy_boarding_spawn(enemy_t* e);
void enemy_boarding_activate(enemy_t* e);
void enemy_boarding_visuals(enemy_t* e);
void enemy_run_action_sequence(enemy_t* e);
void enemy_destroy(enemy_t* e);

// ---- moves -----------------------------------------------------------------------------

void enemy_handle_controls(enemy_t* e);
void enemy_aim_dive(enemy_t* e);

// ---- patroller grells ------------------------------------------------------------------

void grell_patroller_set_anims(enemy_t* e);
void grell_axe_init(enemy_t* e, i32 type);
void grell_patroller_update(enemy_t* e);
void grell_patroller_attack_setup(enemy_t* e);
u32 grell_bomber_on_anim_frame(enemy_t* e);
u32 grell_axe_on_anim_frame(enemy_t* e);

// ---- football grell --------------------------------------------------------------------

// Its AI step lives in enemy_update_ai and its attack record in enemy_attack_setup.
u32 grell_football_on_anim_frame(enemy_t* e);
u32 grell_football_on_think(enemy_t* e);
// The flashing warning at the edge a football grell is about to run in from,
// with its prompt sound once per appearance: once per tick from enemies_update.
void grell_football_draw_warning();
// Whether the prompt sound of the warnings now shown has played (streamed with the world).
extern u8 s_warning_sound_played;

// ---- time grell ------------------------------------------------------------------------

void grell_time_set_anims(enemy_t* e);
void grell_time_update(enemy_t* e);
void grell_time_attack_setup(enemy_t* e);
u32 grell_time_on_think(enemy_t* e);

// ---- bird warrior ----------------------------------------------------------------------

void thrennik_init(enemy_t* e);
void thrennik_set_anims(enemy_t* e);
void thrennik_update(enemy_t* e);
void thrennik_attack_setup(enemy_t* e);
void thrennik_take_off(enemy_t* e);
void thrennik_throw_feather(f32 x, f32 height, f32 depth, enemy_t* e);
u32 thrennik_on_think(enemy_t* e);
u32 thrennik_on_anim_frame(enemy_t* e);

// ---- big-fist, blade and clown grells ---------------------------------------------------

void grell_bigfist_set_anims(enemy_t* e);
void grell_bigfist_update(enemy_t* e);
void grell_bigfist_attack_setup(enemy_t* e);
void grell_blade_set_anims(enemy_t* e);
void grell_blade_update(enemy_t* e);
void grell_blade_attack_setup(enemy_t* e);
void grell_clown_set_anims(enemy_t* e);
void grell_clown_update(enemy_t* e);
void grell_clown_attack_setup(enemy_t* e);

// ---- mega grells -----------------------------------------------------------------------

void grell_mega_set_anims(enemy_t* e);
void grell_mega_update(enemy_t* e);
void grell_mega_attack_setup(enemy_t* e);
u32 grell_mega_on_anim_frame(enemy_t* e);
u32 grell_mega_on_think(enemy_t* e);
u32 grell_mega_on_defeat(enemy_t* e);

// ---- what the actor core calls ---------------------------------------------------------

// Clears the steering and stops walking or running (the calming of all actors).
void enemy_calm(enemy_t* e);

// Draws the boss bar of a boss fighting in the current encounter.
void enemy_draw_boss_bar(enemy_t* e);

// Whether the enemy is a boss.
bool enemy_is_boss(const enemy_t* e);

// Empties the struggle meter of an enemy being thrown.
void enemy_struggle_reset(enemy_t* e);

// Knocks down every enemy on screen (a hero's arrival).
void enemies_knock_down_in_view();

// What the heroes ask of an enemy: its state (-1 unknown), a boss's fourth
// counter, and a boss's voice line (0 attack, 1 laugh, 2 winning) when it has one.
enum : i32 { ENEMY_STATE_HELD = 37, ENEMY_TYPE_SEA_WITCH = 19, ENEMY_TYPE_GREEN_HERO = 20 };
i32 enemy_state_of(const enemy_t* e);
void enemy_boss_credit(enemy_t* e);
void enemy_boss_voice(enemy_t* e, i32 line);
bool enemy_boss_has_voice(const enemy_t* e, i32 line);

// As enemy_spawn, but a full enemy pool answers 0 (logged) instead of being
// fatal: for bosses that spawn helpers in normal play (clones, wave heads, soldiers).
entity_handle_t enemy_try_spawn(const enemy_spawn_t* s);
