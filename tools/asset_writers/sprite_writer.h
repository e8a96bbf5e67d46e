// A sprite file writer: named RGBA8 images packed into atlases of a sprite file.
//
// An image may be trimmed to the smallest rectangle that holds all its pixels
// with alpha; its sprite then keeps where that rectangle sat in the image
// (origin) and the image's whole size (source size). A fully transparent image
// is kept whole. The images are packed with stb_rect_pack into square atlases
// of the given size (as many as they need, each sprite whole in one atlas, in the order
// given); each atlas is stored as one LZ4 block of RGBA8 pixels. The name
// table is hashed like the engine's (linear probing from hash & (capacity - 1)).
//
//     sprite_source_t sources[] = {{"cursor", 16, 16, cursor_rgba}, {"button", 64, 24, button_rgba}};
//     std::vector<u8> file;
//     if (!sprite_writer_write(sources, 2, 256, &file, nullptr)) ...
//
// The two steps are open for tests of damaged files: build the image, change
// it (an index, a count, a block), then write it exactly as it stands.
#pragma once

#include <vector>

#include "core/types.h"
#include "render2d/sprite_file.h"

struct sprite_source_t {
  const char* name;  // the name the bank finds it by
  u32 width, height;
  const u8* rgba;     // width x height RGBA8 pixels, rows top to bottom
  bool trim = false;  // store only the smallest rectangle holding every pixel with alpha
};

struct sprite_atlas_t {
  u32 format;  // four-character code; anything but "ddsl" is RGBA8
  u16 width, height;
  std::vector<u8> block;  // the compressed "data" chunk
};

// A sprite file laid out but not yet written.
struct sprite_file_image_t {
  u32 image_count;  // as stored in "sprs"; the atlases below are written whatever it says
  u32 capacity;
  std::vector<u32> name_hashes;     // capacity entries, 0 = empty
  std::vector<u32> sprite_indices;  // capacity entries
  std::vector<sprite_t> sprites;    // texture = atlas index, pixels = null
  std::vector<sprite_atlas_t> atlases;
};

// Packs and compresses the images into atlases of atlas_size x atlas_size
// (at most 65535). False, with *bad_source (when not null) set to the refused
// image's index, for a null or empty name, a name whose hash is 0 or equals an
// earlier one's, an image without pixels or size, or one larger than an atlas.
bool sprite_file_image_build(const sprite_source_t* sources, u32 count, u32 atlas_size, sprite_file_image_t* image,
                             u32* bad_source);

// Replaces *out with the sprite file of `image`; false (out emptied) when it would reach 4 GiB.
bool sprite_file_image_write(const sprite_file_image_t& image, std::vector<u8>* out);

// Both steps at once.
bool sprite_writer_write(const sprite_source_t* sources, u32 count, u32 atlas_size, std::vector<u8>* out,
                         u32* bad_source);
