// The particle effect writer: the packed effect "particles/<name>.xbd" that
// the game loads, from the effect editor's text form "particles/<name>.json"
// (shipped beside it, since the editor loads that).
//
//     std::vector<u8> file;
//     std::string error;
//     if (!particle_effect_from_json(root, &file, &error)) fprintf(stderr, "%s\n", error.c_str());
//
// The source is read by the editor's rules: a key that is missing or of
// another JSON type takes its default (a boolean must be true or false),
// integer keys take a number's integer value, texts keep 31 characters and
// colours are hexadecimal text. Unlike the editor, the writer refuses every
// key it does not know (a typo would pack as a default), num_emitters outside
// 0 to 9 and whatever the game's loader would refuse. Packed: the header, the
// records back to back from offset 40, then one text per reference; colours
// as "%08x" and 0 in every reference's second word.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "data/json.h"

// True for "particles/<name>.json" directly in the folder (not a table source "<name>.xbd.json").
bool particle_effect_is_source(const std::string& path);

// "particles/<name>.xbd" for "particles/<name>.json".
std::string particle_effect_packed_path(const std::string& source_path);

// Replaces *out with the .xbd file of the source document's root; false with
// a one-line reason in *error.
bool particle_effect_from_json(json_ref_t root, std::vector<u8>* out, std::string* error);

// The same from JSON text (test fixtures and tools).
bool particle_effect_from_text(const std::string& text, std::vector<u8>* out, std::string* error);
