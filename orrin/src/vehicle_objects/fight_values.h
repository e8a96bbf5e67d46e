// The cockpit fights' shared values by name. In a cockpit fight vehicle
// records 1 to 5, 9 and 10 carry no vehicle: the fight keeps its turn, meter,
// combo and sword values in their fields, which the cockpit code and the
// serializer read as they are. These accessors name each value once, so the
// objects that read or write one never spell a record and a field.
//
//     if (kx_tutorial_step() == 3) kx_segment_meter() = 0;
//     kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
//
// KX_RECORD_FIELDS lists every value kept in a vehicle record (type, name,
// record, field), so a test can check that no two names share a field.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

// The fight's state between the turns (kx_fight_state).
enum : i32 {
  KX_FIGHT_NORMAL = 0,
  KX_FIGHT_TURN_OVER = 1,       // a segment was filled or the colossar was hit
  KX_FIGHT_CHANGE_DUE = 2,      // a pilot change is due
  KX_FIGHT_CHANGE_RUNNING = 3,  // the pilot-change interlude plays
  KX_FIGHT_CHANGE_DONE = 4,     // the interlude has ended
  KX_FIGHT_CHANGE_CAMERA = 5,   // the pilot-change camera runs
  KX_FIGHT_SWORD = 128,         // the power sword
};

#define KX_RECORD_FIELDS(X)                                                                    \
  X(f32, kx_crew_pose, 0, fmisc1)         /* the cockpit crew: 0 idle, 1 cheering, 255 hit */ \
  X(i32, kx_segment_count, 1, weapon)     /* health segments of the boss */                  \
  X(f32, kx_segment_meter, 1, fmisc1)     /* fill of the current segment, 0..100 */          \
  X(i32, kx_turn_outcome, 1, inv)         /* above 0: the last pilot filled a segment */     \
  X(i32, kx_fight_state, 2, dodge)        /* KX_FIGHT_* */                                   \
  X(i32, kx_combo_timer, 2, next_fire)    /* frames left of the combo window */              \
  X(f32, kx_sword_timer, 2, dodge_velocity) /* frames since the power sword was activated */ \
  X(i32, kx_segments_done, 3, fight_a)    /* segments already filled */                      \
  X(i32, kx_attack_mode, 3, fight_b)      /* 0 melee, 1 eye barrage, 2 sword, 3 intro */     \
  X(i32, kx_attack_timer, 3, next_fire)   /* frames spent in attack mode 0 */                \
  X(i32, kx_charge_timer, 4, next_fire)   /* the charged punch's timer, 255 when armed */    \
  X(i32, kx_boss_kind, 5, fight_c)        /* 0 eye monster .. 3 dragon machine */            \
  X(i32, kx_sword_counter, 5, hit_stun)   /* frames of attack mode 2 */                      \
  X(i32, kx_tutorial_step, 9, fight_b)    /* 0 normal, 1..4 the tutorial's steps */          \
  X(i32, kx_roar_meter, 9, next_fire)     /* 0..100 */                                       \
  X(i32, kx_super_timer, 9, inv)          /* frames left of a super power punch */           \
  X(i32, kx_swap_pending, 10, respawn)    /* 1: a pilot change starts once the boss idles */

#define KX_RECORD_ACCESSOR(T, name, record, field) \
  static inline T& name() { return s_trovak[record].field; }
KX_RECORD_FIELDS(KX_RECORD_ACCESSOR)
#undef KX_RECORD_ACCESSOR

// The values the mode keeps in members of its own (the combo, boss_angle_phase,
// is a member of the vehicle section's objects' block under that name).
static inline i32& kx_pilot() { return ss_pilot_slot; }  // player slot of the pilot, -1 none
static inline i32& kx_sword_phase() { return ss_sword_phase; }
static inline i32& kx_mash_result() { return ss_mash_result; }
