// The gobbler monster (enemy type 22), fought beside the hen monster: it
// pecks, throws cranberry bombs at heroes in front of it, charges across the
// screen when its hero stands off the band, escapes a beating by a jump that
// ends in a ground slam, and in the duo's phases spins its laser from the
// screen centre or charges through the hen's portals.
#pragma once

#include "enemies/enemies.h"

enum : u32 { BOSS_WATTLOR = 22 };

// Its phases (the record's `phase`).
enum : i32 {
  BOSS_WATTLOR_FIGHTING = 0,
  BOSS_WATTLOR_CHARGING = 1,
  BOSS_WATTLOR_ESCAPING = 2,
  BOSS_WATTLOR_LASER = 3,
  BOSS_WATTLOR_PORTAL_CHARGE = 4,
  BOSS_WATTLOR_DEFEATED = 5,
};

void boss_wattlor_init(enemy_t* e);
void boss_wattlor_set_anims(enemy_t* e);
void boss_wattlor_update(enemy_t* e);
void boss_wattlor_attack_setup(enemy_t* e);

// The callbacks the record holds (callback-registry entries).
u32 boss_wattlor_on_think(enemy_t* e);
u32 boss_wattlor_on_anim_frame(enemy_t* e);
u32 boss_wattlor_on_defeat(enemy_t* e);
void boss_wattlor_vo_attack(enemy_t* e);
void boss_wattlor_vo_laugh(enemy_t* e);
void boss_wattlor_vo_winning(enemy_t* e);

// One tick of the laser from `origin` (x, height, depth) at `angle` degrees
// (0 along +x, 90 toward the viewer), drawn at render depth `depth`: every
// hero below its height within 10 whole degrees of the beam is struck (no
// length limit), the last in pool order ending the beam; then the trail, the
// beam and its shadow.
void boss_wattlor_laser_beam(enemy_t* e, vec3 origin, f32 angle, i32 depth);
// The impact flash at screen point (x, y) of height `height` and its sparks.
void boss_wattlor_laser_impact(f32 x, f32 y, f32 height, i32 depth);

// The beam's angle in degrees (it grows with the spin), and the ticks until the next charge and escape jump.
f32& boss_wattlor_beam_angle(enemy_t* e);
i32& boss_wattlor_charge_cooldown(enemy_t* e);
i32& boss_wattlor_escape_cooldown(enemy_t* e);

// The trail behind the beam after `state_frames` of spin: its beam count (1 to 10) and spacing (1 to 5 degrees).
void boss_wattlor_trail(u32 state_frames, i32* beams, f32* spacing);
