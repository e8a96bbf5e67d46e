// Stand-ins for the actor pools and the hit pipeline: no actor exists yet, so
// nothing a player could see happens here.
#include "actors/actors.h"

void actor_pools_init() {}
void world_entities_clear() {}
void combat_boxes_clear() {}
void game_draw_heroes() {}
void combat_collect_boxes() {}
void combat_resolve_hits() {}
void actors_apply_hits() {}
void hero_enemy_pools_clear() {}
void prop_pool_clear() {}
