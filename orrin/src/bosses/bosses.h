// Boss state the shell resets.
#pragma once

#include "core/types.h"

// Zeroes the final boss's state blocks (with the shared values the enemy
// update reads): start-up, and the online menu's entry.
void final_boss_state_clear();

// Calls the sea-witch boss into its summoned state when she is alive; nothing otherwise.
void boss_murla_summon();

// The sea witch's wet floor, 0 (dry) to 255: the opacity of the ripples it makes.
extern i16 s_murla_wet_level;

// Tells the skeleton boss that the last of its bone swarm has left the stage (1) or not (0).
void boss_ossvek_swarm_gone_set(u8 gone);

struct enemy_t;

// What level events ask of a boss: it starts growing; it flies away (the hen
// and the gobbler take off once beaten; other bosses keep to the ground); the
// skeleton boss warps in (0: at the camera, 2: in its arena).
void boss_grow_start(enemy_t* e);
void boss_fly_away_start(enemy_t* e);
void boss_ossvek_warp_in(i32 mode);
