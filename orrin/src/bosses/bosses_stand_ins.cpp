// Stand-ins for the bosses: no boss exists yet, so nothing a player could see happens here.
#include "bosses/bosses.h"

void boss_fight_state_clear() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void boss_gobbler_serialize(state_stream_t* s) { (void)s; }
void boss_skeleton_serialize(state_stream_t* s) { (void)s; }
void boss_murla_serialize(state_stream_t* s) { (void)s; }

// Stand-in: no sea-witch boss exists yet.
void boss_murla_summon() {}

// No sea witch floods the floor yet: it stays dry.
i16 s_murla_wet_level;

// Stand-ins: no boss grows, flies away or warps in yet.
void boss_grow_start(enemy_t* e) { (void)e; }
void boss_fly_away_start(enemy_t* e) { (void)e; }
void boss_ossvek_warp_in(i32 mode) { (void)mode; }
