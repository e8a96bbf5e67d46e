// The villain general (enemy type 14): punches and sword swings on foot, a
// leap to the far screen edge ending in a fireball, ground slams, and at two
// thirds and one third of his health a summon of six soldiers out of flame,
// after which he hovers at the screen edge until they are beaten. A level
// event can make him fly away; defeated he gets up dazed and stays so.
#pragma once

#include "enemies/enemies.h"

enum : u32 { BOSS_BRANNOC = 14 };

// His phases (the record's `phase`).
enum : u32 {
  BOSS_BRANNOC_FIGHTING = 0,
  BOSS_BRANNOC_LEAPING = 1,
  BOSS_BRANNOC_SUMMONING = 2,
  BOSS_BRANNOC_HOVERING = 3,
  BOSS_BRANNOC_LEAVING = 4,
  BOSS_BRANNOC_DEFEATED = 5,
};

// The type set-up beside the common boss settings: callbacks, flags, animations.
void boss_brannoc_init(enemy_t* e);
void boss_brannoc_set_anims(enemy_t* e);
void boss_brannoc_update(enemy_t* e);
void boss_brannoc_attack_setup(enemy_t* e);

// The callbacks the record holds (callback-registry entries).
u32 boss_brannoc_on_think(enemy_t* e);
u32 boss_brannoc_on_anim_frame(enemy_t* e);
void boss_brannoc_on_anim_end(enemy_t* e);
u32 boss_brannoc_on_defeat(enemy_t* e);
void boss_brannoc_fire_fireball(enemy_t* e);
// Flames bursting from `point` (x, height, depth) at `angle` degrees (270 up the
// screen), towards `second` when given (null: no target point).
void boss_brannoc_flame_burst(f32 angle, vec3 point, const vec3* second);
void boss_brannoc_vo_attack(enemy_t* e);
void boss_brannoc_vo_laugh(enemy_t* e);
void boss_brannoc_vo_winning(enemy_t* e);
// The completion callback of the fight's results screen.
void boss_brannoc_defeat_cutscene();

// The type of the n-th soldier of a summon (`left` of six still to come; `summon` 1 or 2).
u32 boss_brannoc_soldier_type(i32 summon, i32 left);
