// The record streams of the brawler world: the entity base every hero, enemy
// and prop starts with, its attack records, and the hero, enemy and prop
// records the pool streams carry.
//
// Each takes the stream and its record and walks the record's fields in one
// order; a read refuses what the game would use as a table index (an
// animation, a hero state, colour or slot, an enemy type, state, queued
// state or action), what would hold an update in a loop (an animation step
// or carry beyond 8 steps a tick, a coaster cart's angle that whole turns
// cannot bring into range), a hit list above 32 and a record whose kind or
// own handle is not its pool's.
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

// The animation player and sprite descriptor that effect records embed.
// The player: its 256-byte name, then its eight words (the animation, the
// first actor word, the length, the time, then the rest in record order); a
// read refuses a name without its zero and an animation that is neither -1
// nor a loaded one. The descriptor: its two sprites as name hashes, the
// offset, angle, scale and actor float, the queue, the material (written as 0
// from 43 up), the depth and actor words, the two flips, then the colour words.
// A sprite effect's player streams as a whole player whose name is written
// as 256 zeros; a read takes any name a whole player's read takes and keeps
// none of it, as no effect reads the name.
struct anim_player_t;
struct fx_anim_t;
struct sprite_desc_t;
void state_sync_anim_player(state_stream_t* s, anim_player_t* p);
void state_sync_fx_anim(state_stream_t* s, fx_anim_t* p);
void state_sync_sprite(state_stream_t* s, sprite_desc_t* d);

// Whether `anim` is -1 or one of the loaded animations.
bool state_anim_id_ok(i32 anim);
