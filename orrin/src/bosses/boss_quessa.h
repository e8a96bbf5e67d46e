// The final boss (enemy type 26): a flying robot queen who waits while the
// heroes wreck the arena's two devices, warp-bolts one of them, warps to the
// screen's side and rallies energy balls behind her shield until three
// returned balls stun her; after the stun she repairs the devices from two
// crystals while the shards of the broken devices fly back along their
// recorded paths. The third warp bolt blows up the portal gate and an endless
// rally follows. She assumes at most one of her kind is alive: her shields and
// the two device blocks live outside the enemy record, in `s_quessa`.
#pragma once

#include "bosses/boss_common.h"
#include "enemies/enemies.h"
#include "math/vec2.h"

struct state_stream_t;

enum : u32 {
  BOSS_QUESSA = 26,
  QUESSA_DEVICES = 2,
  QUESSA_SHARDS = 20,
  QUESSA_SAMPLES = 180,  // three seconds of a shard's flight
  QUESSA_DEVICE_STREAM_BYTES = 57691,
};

// Her phases (the record's `phase`; there is no 6).
enum : i32 {
  QUESSA_WAIT = 0,
  QUESSA_WARP_BOLT = 1,
  QUESSA_WARP = 2,
  QUESSA_RALLY = 3,
  QUESSA_STUNNED = 4,
  QUESSA_REPAIR = 5,
  QUESSA_BREAK_UP = 7,
  QUESSA_DEFEATED = 8,
};

// ---- her fields in the enemy record (beside the common boss fields) ------------------

// Ticks since `phase` was last set; raised by the post update, counts down never
// (the record's boss timer, which no other code counts: she has no countdown).
inline i32& quessa_phase_frames(enemy_t* e) { return e->boss_timer; }
// Her shield is raised: hits are swallowed while shield bubble 1 shows.
inline u8& quessa_shield_up(enemy_t* e) { return e->type_flag; }
// The hover bob is on (she never grabs, so the grab flag's byte is free).
inline u8& quessa_floats(enemy_t* e) { return e->throws_grabbed; }
// While set she is not kept inside the camera band: the bosses' shared untargetable word.
inline i32& quessa_untargetable(enemy_t* e) { return boss_untargetable(e); }
// Sparks owed during the break-up.
inline f32& quessa_spark_budget(enemy_t* e) { return e->boss_float; }

// ---- the blocks outside the record ---------------------------------------------------------

struct shard_sample_t {
  f32 x, height, depth;
  f32 rotation;  // degrees
};

struct shard_track_t {
  shard_sample_t samples[QUESSA_SAMPLES];
  u32 shard;  // pool handle of the shard's debris record; 0 none
};

// One device and the recorded flight of its shards. In memory a padding byte
// follows `recording`; the stream carries the fields alone (57,691 bytes).
struct quessa_device_block_t {
  u32 device;  // pool handle of the bound device prop, 0 while none is bound
  shard_track_t shards[QUESSA_SHARDS];
  i32 sample_count;  // 0 to 180; counted down by the rewind
  u8 finished;       // all 180 samples are recorded
  u8 hint_shown;     // the hit indicator is drawn over the device
  u8 recording;      // the device has exploded: its shards are recorded or replayed
};

struct quessa_state_t {
  u32 shield;              // handle of shield bubble 1
  u32 hit_indicator_anim;  // "robo_hit_indicator"; -1 (as u32) when missing
  f32 shield_flash;        // red flash of shield bubble 1, 0..1
  u8 ball_hint;            // the hit indicator is drawn over the energy balls
  u32 super_shield;        // handle of shield bubble 2
  f32 super_flash;
  f32 super_factor;  // grow factor of the super shield, 0..1
  u8 super_up;
};

extern quessa_state_t s_quessa;
// Block 0 belongs to the device right of the camera, block 1 to the one left of it.
extern quessa_device_block_t s_quessa_devices[QUESSA_DEVICES];

// ---- the type's set-up and steps -------------------------------------------------------------

void boss_robo_quessa_init(enemy_t* e);
void boss_robo_quessa_set_anims(enemy_t* e);
void boss_robo_quessa_warp_setup();
void boss_robo_quessa_update(enemy_t* e);
void boss_robo_quessa_attack_setup(enemy_t* e);

// The callbacks the record holds (callback-registry entries 40 to 45, and 66).
u32 boss_robo_quessa_on_think(enemy_t* e);
u32 boss_robo_quessa_on_anim_frame(enemy_t* e);
u32 boss_robo_quessa_on_defeat(enemy_t* e);
void boss_robo_quessa_vo_attack(enemy_t* e);
void boss_robo_quessa_vo_laugh(enemy_t* e);
void boss_robo_quessa_vo_winning(enemy_t* e);
// The completion callback of the fight's results screen.
void boss_robo_quessa_portal_cutscene();

// Whether a pending hit on her is swallowed by a shield (and flashes it):
// the hit handling asks before every other test.
bool boss_robo_quessa_hit_discarded(enemy_t* e);
// The super shield's shape for a grow factor t in 0..1.
void boss_robo_quessa_shield_scale(f32 t);
// The super shield's rise while a super move freezes the game.
void boss_robo_quessa_freeze_step(enemy_t* e);
void boss_robo_quessa_shields_update(enemy_t* e);
// Live energy balls (props of behaviour 21).
u32 boss_robo_quessa_ball_hints();

// ---- the rally (boss_quessa_rally.cpp) ------------------------------------------------------

// Draws animation `anim` at the game's frame counter (modulo its length; nothing
// at length 0) at world x and screen y, in the world queue at `depth`.
void boss_robo_quessa_draw_marker(i32 anim, f32 x, f32 screen_y, i32 depth);
// The bob of a hint marker above what it marks: 3 to 6 pixels over a second.
f32 boss_robo_quessa_marker_bob();
// A particle stream of the wand, the crystals or the parts (colour sets 0, 1, other),
// between two screen points (x, depth - height).
struct quessa_stream_t {
  vec2 start, target;
  u32 colour_set;
  u32 count;
  f32 speed, speed_spread, spread;
  i32 depth;
};
void boss_robo_quessa_stream(const quessa_stream_t& stream);
// A stream of random speed, count and spread (three game random numbers).
void boss_robo_quessa_spark_stream(i32 depth, vec2 start, vec2 target, u32 colour_set);
// A stream from her wand tip to a world point; nothing without a "wand" anchor.
void boss_robo_quessa_wand_stream(enemy_t* e, vec3 target, u32 colour_set);
// Spawns both shield bubbles hidden; their handles go to `s_quessa`.
void boss_robo_quessa_shields_spawn();
// The shot of the rally's state 7; returns the frame hook's result.
u32 boss_robo_quessa_shot_frame(enemy_t* e);
// The slam at the end of a stun.
void boss_robo_quessa_slam(enemy_t* e);
void boss_robo_quessa_ball_deflect(enemy_t* e);
void boss_robo_quessa_zap_heroes(enemy_t* e, bool zap);
// Knocks down the live heroes within `radius` of `centre` in x and depth, towards `side`.
void boss_robo_quessa_push_heroes(vec3 centre, f32 radius, i32 side);
// The position of a random joined hero in play, (0, 0, 0) when none qualifies.
vec3 boss_robo_quessa_random_hero_pos();

// ---- the devices (boss_quessa_devices.cpp) -------------------------------------------------

// The binding, hints, explosion and recording of both blocks, every tick.
void boss_robo_quessa_devices_update();
void boss_robo_quessa_device_explode(u32 block);
// One step of the backwards replay of a block's shards.
void boss_robo_quessa_shards_rewind(u32 block);
// Frees every recorded shard and resets both blocks (the bindings stay).
void boss_robo_quessa_shards_free();
void boss_robo_quessa_crystal_shatter(vec3 p);
// The repair's pour for a block at tick fraction u: a shock ring at its
// crystal and the broken device revived.
void boss_robo_quessa_crystal_pour(u32 block, vec3 crystal, f32 u);
// The repair's end: shards freed, crystals shattered, devices settled.
void boss_robo_quessa_repair_finish(i32 cycle, const vec3 pair[2]);
void boss_robo_quessa_gate_explode();
// The bound device prop of a block, null when it does not resolve.
struct prop_t;
prop_t* boss_robo_quessa_device(u32 block);
// Fills every field of the state with its spawn values.
void boss_robo_quessa_state_reset();

// ---- the defeat (boss_quessa_defeat.cpp) ------------------------------------------------------

// The end of the recovery after the defeat: the break-up begins.
void boss_robo_quessa_recovered(enemy_t* e);
// One tick of the break-up (phase 7).
void boss_robo_quessa_break_up(enemy_t* e);
// A crackling bolt of the parts' colours between two world points (x, height, depth).
void boss_robo_quessa_part_bolt(vec3 start, vec3 end);

// The two blocks' places in the whole-state stream: the shields, then the devices.
void boss_robot_queen_serialize(state_stream_t* s);
void boss_beams_serialize(state_stream_t* s);
