// A boxer for the cockpit boss fight on the blinkor level, deciding from the
// screen as a player would which keys slot 0 holds on a tick: the skip key
// (Tab) while the transformation or the sword sequence plays, the attack key
// pressed on one tick of `period` (which also closes the fight's start
// portrait), up to walk toward a boss that stands off, and left or right to
// step aside from a lunge or from a shot charging down the middle lane.
// Tests press the keys through the harness, route programs as SDL events.
//
//     const cockpit_boxer_keys_t k = cockpit_boxer_keys(t, 6);
//     harness_key(INPUT_KEY_TAB, k.skip);
//     harness_key(INPUT_KEY_UP, k.up);  // ... and so on for each key
#pragma once

#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_types.h"

struct cockpit_boxer_keys_t {
  bool skip, attack, up, left, right;
};

// The side a boxer steps to for the boss's shots (-1 left, 1 right, 0 none):
// a step starts as a shot charging down the middle lane comes within 600 of
// the colossar, so that the step is still out when it arrives; it goes
// toward the side lane whose nearest shot is farther.
inline i32 cockpit_boxer_shot_side() {
  const i32 BOSS_SHOT = 25;
  const trovak_t& c = s_trovak[0];
  bool middle = false;
  f32 side_gap[2] = {1e9f, 1e9f};  // the nearest shot headed for the left and the right lane
  for (const mobj_t& e : s_mobj) {
    if (e.type != BOSS_SHOT || e.state < 2 || e.state > 4) continue;
    const f32 gap = c.y - e.y;
    if (e.tx >= 800 && e.tx <= 1200) {
      middle |= e.state == 4 && gap > 0 && gap < 600;
    } else {
      f32& g = side_gap[e.tx < 800 ? 0 : 1];
      g = gap < g ? gap : g;
    }
  }
  if (!middle || c.dodge != 0) return 0;
  return side_gap[0] >= side_gap[1] ? -1 : 1;
}

// Whether a sequence the skip key cuts short plays: a look over the pool,
// which (unlike mobj_type_count, which clears a census column as it counts)
// leaves the game's state as it was.
inline bool cockpit_boxer_sequence_plays() {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && (m.type == MOBJ_TYPE_COLOSSAR_INTERMISSION || m.type == MOBJ_TYPE_COLOSSWORD_INTERMISSION)) {
      return true;
    }
  }
  return false;
}

// Slot 0's keys on tick `t`; with `period` 0 the attack key stays up.
inline cockpit_boxer_keys_t cockpit_boxer_keys(u32 t, u32 period) {
  cockpit_boxer_keys_t k = {};
  k.skip = cockpit_boxer_sequence_plays();
  k.attack = period > 0 && t % period == 0;
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY || s_mobj[slot].type != MOBJ_TYPE_BOSS_BLINKOR_V2) return k;
  const mobj_t& b = s_mobj[slot];
  const trovak_t& c = s_trovak[0];
  const bool leaping = b.state == 12 || b.state == 13;
  const bool lunge = b.state == 14 || b.state == 15 || (leaping && b.misc6 > 40);
  const bool lunge_left = lunge && (b.state == 12 || b.state == 14);
  const i32 side = lunge ? 0 : cockpit_boxer_shot_side();
  k.left = side < 0 || (lunge_left && t % 4 < 2);
  k.right = side > 0 || (lunge && !lunge_left && t % 4 < 2);
  k.up = !lunge && !leaping && c.y - b.y > (kx_sword_phase() > 0 ? 340 : 460);
  return k;
}
