// Stand-ins for the heroes: none is spawned yet, so nothing a player could see happens here.
#include "heroes/heroes.h"

i32 s_hero_voice_cooldown;

void heroes_spawn_joined() {}
void heroes_update() {}
void heroes_post_update() {}
void hero_voice_update() {}

// Until the hero's state handlers land, a handler run only moves the
// animation to the tick the frame advance chose; hits and the combo counter
// do nothing.
#include "heroes/hero.h"

void hero_state_update(hero_t* h) { h->actor.tick = h->actor.next_tick; }
void hero_apply_hit(hero_t* h) { (void)h; }
void hero_draw_combo_counter(hero_t* h) { (void)h; }
