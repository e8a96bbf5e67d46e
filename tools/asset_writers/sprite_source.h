// Sprite lists: the source of a sprite file, a JSON list of names and images.
//
// A sprite list "<name>.sprites.json" sits next to its images and is packed as
// the sprite file "<name>.sprite":
//
//     {"atlas_size": 256, "sprites": [{"name": "cursor", "image": "global/cursor.png"}]}
//
// Image paths are relative to the list's folder and read through the engine's
// file system (which must be up); any format stb_image decodes is taken and
// turned into RGBA8. "atlas_size" defaults to 256. "trim": true (for the whole
// list, or on one sprite) stores only the part of an image with alpha.
#pragma once

#include <string>
#include <vector>

#include "data/json.h"

// True for a path that names a sprite list (ends in ".sprites.json").
bool sprite_source_is_source(const std::string& path);
// The packed file's path: ".sprites.json" becomes ".sprite".
std::string sprite_source_packed_path(const std::string& source_path);

// The paths of the images the list in `list` (read from `list_path`) names,
// as the file system sees them; the packer keeps them out of the archive.
std::vector<std::string> sprite_source_images(const json_ref_t& list, const std::string& list_path);

// The sprite file of the list in `list` (read from `list_path`); false with a one-line reason in *error.
bool sprite_source_convert(const json_ref_t& list, const std::string& list_path, std::vector<u8>* file,
                           std::string* error);
