// A test-side stand-in for the first-person fights' boss objects: it keeps one
// boss record (object type 22) where a test wants it and writes, once per
// tick before the tick runs, what those objects write into the mode state
// during the object update: the boss's place and state, the warning, the
// sword phase, the fight stage, the forced walk, the power meter (vehicle
// record 9's `next_fire`), the pilots' pose (vehicle record 0's `fmisc1`) and
// which pilot plays it, the fight script state (vehicle record 2's `dodge`),
// and, once when asked, the hits owed and the fists' states.
//
//     boss_driver_t boss;                 // 600 ahead of vehicle 0, state 2
//     boss_driver_start(&boss);           // finds the level's boss record or spawns one, clears the level's intro
//     boss.hits_owed = 3;                 // written on the next tick only
//     for (...) { boss_driver_tick(&boss); harness_ticks(1); }
//
// It runs no behaviour of its own: a test moves it by changing the fields.
// Its users hold the boss still to isolate what they prove from the real
// fight: the cockpit view's unit tests and its pictures on OpenGL (the
// fists, the pilots, the power meter and the sword in mid-swing), and the
// desert's joint fight with its votes. The blinkor level's own fight is
// played against its real boss (see cockpit_boxer.h).
#pragma once

#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  BOSS_DRIVER_TYPE = 22,  // the boss record the level scripts place and the cockpit tracks
  BOSS_DRIVER_LEAVE = -1, // a one-shot field that writes nothing
  BOSS_DRIVER_INTRO = 335, // the colossar's intro, which starts the real fight
};

struct boss_driver_t {
  i32 slot = -1;      // the boss record's slot once started
  f32 x = 0;          // across the track
  f32 ahead = 600;    // distance ahead of vehicle 0 (the boss's y is vehicle 0's y minus this)
  f32 z = -300;       // height
  i32 state = 2;      // the boss record's state (5 hides it from the cockpit's scan)
  f32 warning = 0;        // ss_boss_warning
  i32 sword_phase = 0;    // ss_sword_phase
  i32 fight_stage = 0;    // ss_boss_fight_stage
  i32 force_up = 0;       // ss_fp_force_up
  i32 meter = 0;          // the power meter, vehicle record 9's next_fire
  f32 pose = 0;           // vehicle record 0's fmisc1: 0 idle, 1 catchphrase, 255 hit
  i32 pilot_anim = 255;   // ss_cockpit_pilot_anim
  i32 script_state = 0;   // vehicle record 2's dodge
  // One-shot: written on the next tick, then back to writing nothing.
  f32 hits_owed = -1;                                          // ss_punch_hits; below 0 writes nothing
  i32 fist_state[2] = {BOSS_DRIVER_LEAVE, BOSS_DRIVER_LEAVE};  // lstate
  i32 pose_start = 0;  // non-zero: every pilot's frame back to 0, as the objects do when a pose starts
};

// Finds the first boss record the level placed, else spawns one, and makes it
// the fight's boss (ss_boss_slot); the meter starts at 0 as a fight's start
// sets it. False when the pool is full.
inline bool boss_driver_start(boss_driver_t* d) {
  i32 slot = -1;
  for (i32 i = 0; i < MOBJ_CAPACITY && slot < 0; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == BOSS_DRIVER_TYPE) slot = i;
  }
  // The level's colossar intro would hold the players and then start the real fight.
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == BOSS_DRIVER_INTRO) {
      mobj_clear(i);
      s_game.cutscene_active = 0;
    }
  }
  if (slot < 0) slot = mobj_spawn(BOSS_DRIVER_TYPE, 100, d->x, s_trovak[0].y - d->ahead, d->z, 0, 0, 0, 0);
  if (slot < 0) return false;
  d->slot = slot;
  ss_boss_slot = slot;
  s_trovak[9].next_fire = 0;
  return true;
}

// The boss objects' writes of one tick.
inline void boss_driver_tick(boss_driver_t* d) {
  if (d->slot >= 0 && d->slot < MOBJ_CAPACITY) {
    mobj_t& b = s_mobj[d->slot];
    b.type = BOSS_DRIVER_TYPE;
    b.state = d->state;
    b.x = d->x;
    b.y = b.ty = s_trovak[0].y - d->ahead;
    b.fmisc3 = 0;  // the interpolated track position is y itself
    b.z = d->z;
    ss_boss_slot = d->slot;
  }
  ss_boss_warning = d->warning;
  ss_sword_phase = d->sword_phase;
  ss_boss_fight_stage = d->fight_stage;
  ss_fp_force_up = d->force_up;
  s_trovak[9].next_fire = d->meter;
  s_trovak[0].fmisc1 = d->pose;
  ss_cockpit_pilot_anim = d->pilot_anim;
  s_trovak[2].dodge = d->script_state;
  if (d->hits_owed >= 0) ss_punch_hits = d->hits_owed;
  d->hits_owed = -1;
  for (i32 s = 0; s < 2; ++s) {
    if (d->fist_state[s] != BOSS_DRIVER_LEAVE) lstate[s] = d->fist_state[s];
    d->fist_state[s] = BOSS_DRIVER_LEAVE;
  }
  if (d->pose_start) {
    for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
  }
  d->pose_start = 0;
}
