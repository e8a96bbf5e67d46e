// The actor pools, the world list and the hit pipeline as the shell calls them.
#pragma once

#include "core/log.h"

// The actors' log channel: refusals of full tables.
extern const log_channel_t g_log_actors;

// The three actor pools (heroes 6, enemies 64, props 210) with their full
// storage, made once and kept; a later call only empties them.
void actor_pools_init();

// Empties the world entity list; empties the body-box and hit-box tables.
void world_entities_clear();
void combat_boxes_clear();

// Records the heroes' drawing; collects, resolves and applies this frame's hits.
void game_draw_heroes();
void combat_collect_boxes();
void combat_resolve_hits();
void actors_apply_hits();

// Empties the hero and enemy pools (count 0, generation 1, free head 65535) and lets go of every
// player's hero handle; the prop pool.
void hero_enemy_pools_clear();
void prop_pool_clear();
