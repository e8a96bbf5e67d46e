// Stand-ins for the enemies: none is spawned yet, so nothing a player could see happens here.
#include "enemies/enemies.h"

void enemies_update() {}
void enemies_post_update() {}

// No enemy is spawned yet: the enemy record's handlers do nothing.
void enemy_state_update(enemy_t* e) { (void)e; }
void enemy_apply_hit(enemy_t* e) { (void)e; }
void enemy_calm(enemy_t* e) { (void)e; }
void enemy_draw_boss_bar(enemy_t* e) { (void)e; }
bool enemy_is_boss(const enemy_t* e) { (void)e; return false; }
void enemy_struggle_reset(enemy_t* e) { (void)e; }

// No enemy is spawned yet: there is none to knock down.
void enemies_knock_down_in_view() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void football_flag_serialize(state_stream_t* s) { (void)s; }
