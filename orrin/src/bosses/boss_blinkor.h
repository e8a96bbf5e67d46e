// The eye monster on a brawler stage (enemy type 18): it hovers in place,
// bobbing with a period of four seconds, and when the level's grow event sets
// its growing flag it swells toward the viewer. It fights only through the
// action sequences a level gives it.
#pragma once

#include "enemies/enemies.h"

enum : u32 { BOSS_BLINKOR = 18 };

// Its AI step: a pending action sequence, else the AI's share of the growth.
void boss_blinkor_update(enemy_t* e);
// Its think (a callback-registry entry): the bob, and the think's share of the growth.
u32 boss_blinkor_on_think(enemy_t* e);
