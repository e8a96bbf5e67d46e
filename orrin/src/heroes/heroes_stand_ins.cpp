// Stand-ins for the heroes: none is spawned yet, so nothing a player could see happens here.
#include "heroes/heroes.h"

i32 s_hero_voice_cooldown;

void heroes_spawn_joined() {}
void heroes_update() {}
void heroes_post_update() {}
void hero_voice_update() {}
