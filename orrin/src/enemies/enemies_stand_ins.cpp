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

// Stand-ins: no enemy exists yet, so none is ever held, credited or heard.
i32 enemy_state_of(const enemy_t* e) {
  (void)e;
  return -1;
}
void enemy_boss_credit(enemy_t* e) { (void)e; }
void enemy_boss_voice(enemy_t* e, i32 line) { (void)e, (void)line; }
bool enemy_boss_has_voice(const enemy_t* e, i32 line) {
  (void)e, (void)line;
  return false;
}
