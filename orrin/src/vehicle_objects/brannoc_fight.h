// What the trovak-brannoc's frame (trovak_brannoc.cpp) shares with the
// wattlor-clukka (wattlor_clukka.cpp), which runs the same frame with fight
// phases of its own: the record's fields by what they hold, the values one
// frame carries from step to step, the kinds' differences as a table, and the
// frame's shared pieces (camera 1's follow, the hover's height rules, the
// new target across the track, the fire bursts, the held vehicles).
//
//     brannoc_frame_t& b = ...;            // handed to each phase
//     brannoc_follow(b, -1200, true);       // camera 1 with its catch-up
//     brannoc_fire_burst(b.m.x, b.m.vr, 20, 20, 40, 0.5f);
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  BRANNOC_FRESH = 1,
  BRANNOC_WAITING = 2,
  BRANNOC_FLY_IN = 3,
  BRANNOC_CUTSCENE = 4,
  BRANNOC_HOVER = 5,    // the clukka's crater slams
  BRANNOC_SWEEPS = 6,   // the clukka's runners
  BRANNOC_FIRE_ARM = 7, // the clukka's pecking
  BRANNOC_DEFEATED = 8,
  BRANNOC_CLOSING = 9,
  BRANNOC_PASSED = 255,  // the older kind: the camera has passed its placement
};

// Where the kinds differ (one row each for 42, 43 and 44).
struct brannoc_kind_t {
  i32 type;
  i32 health;                 // at set-up
  bool waits_for_camera;      // state 1 waits until the active camera passes `y`
  bool parks_every_frame;     // vr -38000 every frame while camera 0 is above -30000 (else at set-up)
  bool reaches_and_scrimmage; // the leader check and the scrimmage spawns
  bool finds_wave;            // scans for the wave object and orders it found
  bool commands_wave;         // sends the wave object its commands
  bool active_reference;      // the frame's reference is the active camera's Y, not camera 1's
  bool loopback_latch;        // the loopback switch-off latches at y -38000 by itself
  bool players_only;          // holds (and in the hover slows) only the joined players' vehicles
  bool defeat_reference;      // states 8 and 9 pull the reference to camera 1's Y - 200
  f32 defeat_height;
  i32 fight_countdown;        // the first phase's countdown when the fight starts
  i32 bar_id;                 // the boss bar's id
};

// The record's fields by what they hold.
struct brannoc_fields_t {
  i32& cooldown;     // data1: hit cooldown
  i32& fly_phase;    // data2: 0 accelerating, 1 decelerating
  i32& countdown;    // data3: the first phase's (the clukka's runners: sent so far)
  f32& roll;         // data4: camera 1's extra roll
  f32& target;       // data5: target x; the fireballs' aim blend
  f32& timer;        // data6: the fly-in's speed; the fire arm's frames left
  i32& held_frames;  // data7: frames under a cutscene or results
  i32& series;       // data8: fireball series started
  i32& passes;       // data9: passes done in this series
  i32& leg;          // data10: the slam fired; the throw's leg (the clukka's runner frames)
  explicit brannoc_fields_t(mobj_t& m)
      : cooldown(m.misc2), fly_phase(m.misc3), countdown(m.misc4), roll(m.fmisc1), target(m.fmisc2),
        timer(m.fmisc3), held_frames(m.misc5), series(m.misc6), passes(m.misc7), leg(m.misc8) {}
};

// What one frame carries from step to step.
struct brannoc_frame_t {
  mobj_t& m;
  brannoc_fields_t f;
  const brannoc_kind_t& kind;
  ss_point3_t front;  // the front vehicle
  f32 ry;             // the reference along the track the boss keeps 900 ahead of
  f32 swing;          // the clukka's pecking swing angle this frame
};

// v + d held to the range of i32.
static inline i32 brannoc_add(i32 v, i32 d) {
  i32 out;
  return __builtin_add_overflow(v, d, &out) ? (d > 0 ? 2147483647 : -2147483647 - 1) : out;
}

// The gameplay camera.
mcam_t& brannoc_camera_g();
// Camera 1 follows the gameplay camera; with `catch_up`, the fight phases'
// catch-up with offset `d`, then the pull-back fades and the vehicles slow.
void brannoc_follow(brannoc_frame_t& b, f32 d, bool catch_up);
// The hover's height for slam cycle position p.
void brannoc_slam_height(mobj_t& m, i32 p, i32 fired);
// A new target x 0..2000 in steps of 400, at least 1000 from the last; the slam may fire again.
void brannoc_new_target(brannoc_frame_t& b);
// A fire burst at (x - sx / 2 + n mod sx, y - sy / 2 + n mod sy, -(n mod depth)), parameter base + 0.3 r.
void brannoc_fire_burst(f32 x, f32 y, i32 sx, i32 sy, i32 depth, f32 base);
// The slam's volley: three fire bursts under the boss.
void brannoc_volley(const mobj_t& m);
// Every active vehicle slows by 0.2 (in the hover, the older kind's joined players' only).
void brannoc_vehicles_slow(const brannoc_frame_t& b);
// Whether a cutscene plays or the results screen is up.
bool brannoc_held();
// The boss bar's chevron and "shoot" prompt above (x, y, z) with heights dz and dz2.
void brannoc_shoot_prompt(f32 x, f32 y, f32 z, f32 dz, f32 dz2);
// The arm phases' shared tail: the vehicles slow, the timer, the fire bursts
// under a low boss, camera 1's follow with offset +200.
void brannoc_arm_tail(brannoc_frame_t& b);
// Sprite `name` plus k; -1 when missing.
i32 brannoc_sprite(const char* name, i32 k);

// The clukka's own phases (wattlor_clukka.cpp).
void clukka_swing(brannoc_frame_t& b);       // in place of the fire arm's angle
void clukka_slams(brannoc_frame_t& b);       // state 5
void clukka_runners(brannoc_frame_t& b);     // state 6
void clukka_pecking(brannoc_frame_t& b);     // state 7, after the fight's camera work
void clukka_draw(const brannoc_frame_t& b);  // its body
// Clears the pits of the craters its slams opened: the beaten boss holds the
// machines at its camera, which may stand over one, and none may fall in then.
void clukka_close_craters();
