// What a cutscene does with the heroes: the walks along the level's waypoints
// and to the spawn points, the civilians' morph into heroes, the wait for
// warped-in heroes to stand, and the computer-driven heroes' warp out.
#pragma once

// Every live civilian hero morphs (state 36); the cutscene then waits for the morphs.
void cutscene_morph_teens();

// Every live hero of a computer-driven slot warps out and leaves the game.
void cutscene_warp_out_npc_heroes();

// The morph and spawn waits of the current step, once a tick.
void cutscene_waits_update();

// The walk of the current step ("follow_waypoints" or "walk_to_spawn"), once a
// tick; its end calms the heroes and advances the cutscene.
void cutscene_walk_update();
