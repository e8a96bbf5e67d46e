// The hen and gobbler duo: the four shared phases that either boss's health
// thresholds start (the hen's wind with the gobbler's laser, or with its
// charge back and forth through the hen's portals), and the defeat that
// completes the stage only when both are down.
//
// The hen counts the phases in `phases_done` and holds `hold_loop` while one
// runs; the gobbler copies the count when it joins and watches the hen's
// `hold_loop` to know when its part ends.
#pragma once

#include "enemies/enemies.h"

// Starts the next duo phase from the hen's fight step when a threshold of
// either boss has been passed; whether one began (at most one a tick).
bool boss_duo_phase_start(enemy_t* hen);
// The hen's AI step in a duo phase: up to the centre, the wind, the end of the phase.
void boss_duo_hen_step(enemy_t* hen);
// The portal routing of the gobbler's charge, every tick of the hen's duo flight.
void boss_duo_portal_charge_update(enemy_t* hen);

// The gobbler joins a running phase from its fight step; whether it did.
bool boss_duo_join(enemy_t* gobbler);
// The gobbler's AI step in the laser phase: to the centre, the spin, its end.
void boss_duo_laser_step(enemy_t* gobbler);
// The gobbler's think while it charges through the portals.
void boss_duo_charge_think(enemy_t* gobbler);

// The depth of a random playing hero; 0 when no slot plays or its hero is gone.
f32 boss_random_hero_z();

// What both bosses' fatal hits do: health 1, defeated, no bar, knocked down, slow motion.
void boss_duo_defeat_common(enemy_t* e);
// The second defeat: the duo achievement, the no-laser-hit one for a `tally` of 0, the results screen.
void boss_duo_finish(i32 tally);
// The completion callback of the duo's results screen.
void boss_duo_defeat_cutscene();

// The achievements' names in the achievement table.
extern const char k_boss_duo_achievement[];
extern const char k_boss_no_laser_hit_achievement[];
