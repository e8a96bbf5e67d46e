// Textures from files: ordinary images decoded with stb_image, and single BC7
// pictures from DDS or KTX containers.
//
//     u16 page = texture_load("fonts/body_0.png");         // RGBA8
//     u16 art = texture_load_dds_ktx(file_bytes, file_size); // BC7, immutable
//
// Both record a gfx_create_texture with default sampler 0 and hand the pixels
// to the render thread in an external blob that frees them once the texture
// exists. Either returns GFX_NONE (65535) when anything fails, leaving no
// memory behind and logging nothing. Mip levels beyond the first, cube maps,
// arrays, volumes and every block format but BC7 are not supported.
#pragma once

#include "core/types.h"

struct gfx_blob_t;

// The largest picture texture_load decodes: a side, and all its pixels.
enum : u32 { TEXTURE_FILE_MAX_SIDE = 16384, TEXTURE_FILE_MAX_PIXELS = 4096 * 4096 };

// Reads `path` through the virtual file system and decodes it (PNG, JPEG, BMP,
// GIF, PSD, PIC, PNM, HDR, TGA) into 8-bit RGBA: grey is replicated, a missing
// alpha is 255, 16-bit channels are cut to 8 bits. GFX_NONE for a file that
// does not decode, a larger picture than the bounds above, and the inputs
// stb_image 2.27 mishandles: a JPEG Huffman table of more than 256 symbols and
// a PNM of 16-bit samples.
u16 texture_load(const char* path);

// texture_load in two halves, so that reading and decoding may run on another
// thread than the graphics calls: texture_decode (any thread, no graphics)
// gives the RGBA8 pixels, or false with nothing kept where texture_load would
// give GFX_NONE before making a texture; texture_create_decoded makes the
// texture and takes the pixels, whether it succeeds or not.
struct texture_pixels_t {
  void* pixels;  // runtime heap
  u32 width, height;
};
bool texture_decode(const char* path, texture_pixels_t* out);
u16 texture_create_decoded(texture_pixels_t* decoded);
// Frees decoded pixels that no texture took; empty ones are ignored.
void texture_pixels_drop(texture_pixels_t* decoded);

// Makes a BC7 texture from mip level 0 of the DDS or KTX container in
// data[0 .. size); the caller keeps its buffer (the blocks are copied).
u16 texture_load_dds_ktx(const void* data, u64 size);

// Blob release callback of both loaders: frees the blob's data with the runtime heap.
void texture_pixels_free(gfx_blob_t* blob, u64 user);
