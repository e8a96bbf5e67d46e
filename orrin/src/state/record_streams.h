// The record streams of the brawler world: the entity base every hero, enemy
// and prop starts with, its attack records, and the hero, enemy and prop
// records the pool streams carry.
//
// Each takes the stream and its record and walks the record's fields in one
// order; a read refuses what the game would use as a table index (an
// animation, a hero state, colour or slot, an enemy type), a hit list above
// 32 and a record whose kind or own handle is not its pool's.
#pragma once

#include "state/state_stream.h"

struct actor_t;
struct attack_info_t;
struct hero_t;
struct enemy_t;
struct prop_t;

void state_sync_entity(state_stream_t* s, actor_t* a);
void attack_serialize(state_stream_t* s, attack_info_t* attack);
void hero_serialize(state_stream_t* s, hero_t* h);
void actor_serialize(state_stream_t* s, enemy_t* e);
void prop_serialize(state_stream_t* s, prop_t* p);
