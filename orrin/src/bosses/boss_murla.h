// The sea witch (enemy type 19): summoned by a cutscene step, she slashes up
// close, breathes a freezing breath from a little further off and teleports.
// At 80, 60, 40 and 20 % of her health she teleports to the back of the stage
// and casts: a rain of fireballs (first and third time) or volleys of water
// waves rolling in from one side (second and fourth). Every 600 ticks of
// ordinary fighting she teleports to the screen side away from her target and
// reaches for the heroes with her hair: six strands, one per player slot, that
// seize, lift, electrocute and throw. Her waves soak the stage (a wet
// background, water on the heroes, splashes and ripples) and drive the
// level's mist away.
//
//     enemy_t* w = boss_murla_find();           // null while she is not in play
//     if (w && w->defeated) ...                 // a frozen hero thaws sooner
//
// Her strands, the stage's wet and mist levels and her two loop sounds live
// in globals outside the enemy record, streamed by boss_murla_serialize as one
// 1,628-byte block. Everything here runs inside the game tick and draws only
// the game's random numbers.
#pragma once

#include "enemies/enemies.h"
#include "math/vec3.h"

struct state_stream_t;
struct hero_t;

enum : u32 { BOSS_MURLA = 19 };

// Her phases (the record's `phase`).
enum : i32 {
  BOSS_MURLA_FIGHTING = 0,
  BOSS_MURLA_FIREBALL_RAIN = 1,
  BOSS_MURLA_WATER_WAVES = 2,
  BOSS_MURLA_HAIR = 3,
  BOSS_MURLA_LEAVING = 4,
};

enum : u32 {
  MURLA_STRANDS = 6,  // one per player slot
  MURLA_HAIRS = 10,   // per strand
  MURLA_STRAND_BYTES = 268,
  MURLA_SAVE_BLOCK_BYTES = 1644,  // six strands, then 36 bytes of globals (the loops' kept voices last)
};

// One hair strand: the wobble periods of its ten hairs and the cubic Bezier
// it is drawn along (`p3` the tip), with what it reaches for or holds.
struct murla_hair_strand_t {
  f32 periods[MURLA_HAIRS][4];  // seconds, 1 to 5
  vec3 throw_from, throw_to;
  vec3 reach_target;
  vec3 p0, p1, p2, p3;
  f32 shock_phase;  // 0..1
  f32 grip;         // 0..1
  u32 held_hero;    // hero pool handle; 0 none
  u32 hold_ticks;
  u32 sweep_ticks;
  u32 throwing;  // 0 holding, 1 throwing
};

extern murla_hair_strand_t s_murla_hair[MURLA_STRANDS];
extern i16 s_murla_mist_level;  // 0..255; 255 at start-up, reset by nothing but a loaded state
extern u64 s_murla_shock_voice;  // the electrocution loop; 0 none
extern u64 s_murla_water_voice;  // the water loop of a wave phase; 0 none
// (s_murla_wet_level, 0..255, is declared in bosses.h for the effects that read it.)

// ---- the witch ------------------------------------------------------------------------

// The whole type set-up of type 19 (after the shared boss settings).
void boss_murla_init(enemy_t* e);
void boss_murla_set_anims(enemy_t* e);
void boss_murla_update(enemy_t* e);
void boss_murla_attack_setup(enemy_t* e);
// Starts the threshold phase her health has fallen past; whether it did.
u32 boss_murla_phase_check(enemy_t* e);

// The callbacks the record holds (callback-registry entries).
u32 boss_murla_on_think(enemy_t* e);
u32 boss_murla_on_anim_frame(enemy_t* e);
u32 boss_murla_on_defeat(enemy_t* e);
void boss_murla_vo_attack(enemy_t* e);
void boss_murla_vo_laugh(enemy_t* e);
void boss_murla_vo_winning(enemy_t* e);
// The completion callback of her results screen.
void boss_murla_defeat_cutscene();

// The first live boss of type 19 in pool order, null none.
enemy_t* boss_murla_find();

// A hero struck by `attacker` (null none): when it is a "murla_water_wave"
// prop and the witch is in play, her `tally` counts the hit.
void boss_murla_wave_hit(const actor_t* attacker);

// ---- her hair -------------------------------------------------------------------------

// Zeroes each strand's grip, shock phase, reach target and held hero and
// draws its 40 periods (strand 0 first); the shock loop is forgotten.
void boss_murla_hair_seed();
// One tick of the hair attack (phase 3, state 60).
void boss_murla_hair_update(enemy_t* witch);
// Stops the electrocution loop unless some strand held a hero this tick.
void boss_murla_shock_loop_check();

// ---- her stage ------------------------------------------------------------------------

void boss_murla_wet_stage_update(enemy_t* witch);
// Every present hero gets the default sprite material back.
void boss_murla_heroes_reset_layer();
// The opacity byte of every live "mist_front" and "mist_mid" prop.
void boss_murla_mist_set_opacity(i32 level);
// The water loop: started for a wave phase (the previous one stopped first),
// faded out at its end, stopped when she leaves play.
void boss_murla_water_loop_start();
void boss_murla_water_loop_fade_out();
void boss_murla_water_loop_stop();
// The material a hero is drawn with. A hero standing in her water keeps the
// water material's index (29) as its layer, a value the saved state can hold;
// it is drawn through the copy made for it in this tick, or with the default
// material when none was made (a failed copy, a tick whose world update was held).
u32 boss_murla_hero_draw_layer(const hero_t* h);

// The save block (1,628 bytes): the six strands field by field, then the wet
// and mist levels and the two loop sounds (8 bytes each: 1 while the loop
// plays, 0 when not; a read keeps or stops the loop that plays now). A read
// that meets a period outside 1 to 5, a non-finite float or a level outside
// 0 to 255 fails.
void boss_murla_serialize(state_stream_t* s);
