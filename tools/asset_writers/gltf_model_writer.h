// The model converter: a glTF 2.0 text file becomes the vehicle mode's packed
// model "gltf/<name>.xbd" and its buffer file "gltf/<name>.bin".
//
//     std::vector<u8> xbd, bin;
//     std::string error;
//     if (!gltf_model_convert(text, "bunker", "assets/gltf", &xbd, &bin, &error)) ...
//
// The payload (orrin/src/vehicle/gltf_model.h reads it; a reference is
// {i32 offset from the field itself, i32 count}, a string an i32 offset to
// NUL-terminated text): 16 zero bytes; references to the accessors (32 bytes
// each), animations (24), buffers (8: the buffer file's name, its size),
// buffer views (16), meshes (16), materials (12), nodes (76); the default
// scene's index; a reference to the scenes (16). Records:
//   accessor   0 view (-1 for none), 8 count, 12 type (SCALAR 0, VEC2 1,
//              VEC3 2, VEC4 3, matrices 4), 16 min, 24 max (float references)
//   animation  8 channels {sampler, node, path (translation 0, rotation 1,
//              scale 2, weights 3)}, 16 samplers {input, output,
//              interpolation (LINEAR 0, STEP 1, CUBICSPLINE 2)}
//   view       8 byte offset in the buffer file
//   mesh       8 primitives {0 position accessor, 16 material} (20 bytes)
//   material   4 name
//   node       0 name, 8 mesh (-1 none), 12 scale, 20 rotation (x, y, z, w),
//              28 translation (float references), 44 property table: slot
//              hashes {offset, capacity}, slot entries {offset, capacity}, 8
//              zero bytes, values {offset, count} (8 bytes each, a string first)
//   scene      8 node list (i32 indices)
// The buffer file holds every animation output, tightly packed floats, one
// view each, at the view's byte offset; other accessors have no data there.
// A node's "extras" members (string values) become its property table.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// Converts the glTF text `text` of model `name`; `base_dir` is where external
// buffer files lie. False with a one-line reason in *error for a buffer or
// image path that does not resolve (links and ".." followed) inside
// `base_dir`, a text that is no glTF, an accessor that is not float or is
// sparse, an animation output other than three or four floats, a sampler
// whose input and output counts differ, a node given by a matrix, a
// non-string extras member, two property names of one hash, or a file too
// large for the packed form.
bool gltf_model_convert(const std::string& text, const std::string& name, const std::string& base_dir,
                        std::vector<u8>* xbd, std::vector<u8>* bin, std::string* error);

// Whether `path` is a model source "gltf/<name>.gltf", and the packed paths made from it.
bool gltf_model_is_source(const std::string& path);
std::string gltf_model_packed_path(const std::string& source_path);
std::string gltf_model_buffer_path(const std::string& source_path);
