// The sound table writer: the .xbd file the game loads as
// "properties/sound_ids.xbd", from its JSON source.
//
// The source lists the wave banks by path, the mix buses, the sound events and
// the music entries. Bus members: "index" (0 to 7), "parent" (the bus it plays
// into; left out: the mixer's output; a parent comes earlier), "db". Event
// members: "name", "variants" (wave names of its bank, at least one), then,
// each neutral when left out: "bank" 0, "bus" 0, "filter" ("none", "lowpass",
// "echo", "lofi", "flanger"), "variant" (a number, or "random"; 0), "volume_db"
// 0, "pan" 0, "pitch" 1, "volume_min_db", "volume_max_db", "pitch_min",
// "pitch_max" 0, "loop", "protect", "unique", "while_rewinding",
// "during_rollback" false, "probability" 0 (always). Music members: "name",
// "segments" (one or two sound file paths: an opening and a repeating one),
// "volume_db" 0, "pan" 0, "speed" 1, "repeat" false.
//
//     {"kind": "sound_ids",
//      "banks": ["sounds/placeholder.wbk"],
//      "buses": [{"index": 0, "db": 0}, {"index": 1, "parent": 0, "db": -3}],
//      "events": [{"name": "sfx_ui_transition", "bus": 0, "variants": ["tone_mid"]}],
//      "music": [{"name": "mus_main_title", "segments": ["music/a.wav", "music/b.wav"], "repeat": true}]}
//
// The writer refuses what the game's loader refuses, and more: names hashing
// to 0 or given twice, and wave names their bank lacks. Banks are read through
// the engine's file system, so the tree being packed must be mounted.
//
// The payload (orrin/src/sound/sound_table.h reads it; offsets are i32 counted
// from the field that holds them): 0 bank table offset, 4 bank count, 8 bus
// table offset, 12 bus count, 16 and 48 the hashed-name tables of the events
// and the music (key array, capacity, slot array, 12 zero bytes, record array,
// 4 zero bytes); then the 8-byte bank entries, the 16-byte bus definitions,
// each table's keys, slots and records (64-byte events, 24-byte music
// entries), the variant and segment lists, and the texts, each written once.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "data/json.h"

// Replaces *out with the table file; false with a one-line reason in *error.
bool sound_ids_from_json(json_ref_t root, std::vector<u8>* out, std::string* error);
