// Sprite files and sprite banks: atlas images and named sprite rectangles.
//
// A sprite file is a RIFF file of form "SPRT" holding a data chunk "sprs" (image
// count, name-table capacity, sprite count, the hashed name table and the
// sprite records) and a LIST "IMGS" of "IMG " containers, each with a 76-byte
// "fmt " chunk (format code, width, height at bytes 68-75) and a "data" chunk:
// one LZ4 block of RGBA8 pixels, or of a DDS file for format "ddsl".
// sprite_file_load turns a file into one block holding the images (as
// graphics textures), the name table and the sprites:
//
//     sprite_file_desc_t desc = {"sprites/global.sprite", nullptr, 0, r->samplers[2]};
//     sprite_bank_t* bank = sprite_file_load(&desc);
//     const sprite_t* s = &bank->sprites[sprite_file_find(bank, "cursor")];
//     ...
//     sprite_file_free(bank);
//
// A file is refused whole (null) when a count, index or chunk size does not fit
// or an image does not decompress to its exact size; a missing or refused file
// logs one line naming it on the "render2d" channel. The
// renderer's 16 bank slots are filled by the game; sprite_get and
// sprite_find_by_hash only read them.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

struct gfx_blob_t;
struct render2d_t;

enum : u32 {
  SPRITE_FILE_MAX_CHUNKS = 256,  // RIFF entries a sprite file may hold
  SPRITE_FMT_SIZE = 76,          // bytes of an image's "fmt " chunk
  SPRITE_HEAD_SIZE = 12,         // image count, capacity and sprite count at the start of "sprs"
  SPRITE_RECORD_SIZE = 56,
};

// One sprite; the same 56 bytes in the file and in memory.
struct sprite_t {
  i32 x, y;                         // top-left of the rectangle in its atlas image
  i32 width, height;                // size of the rectangle
  i32 source_width, source_height;  // size of the untrimmed source image
  i32 origin_x, origin_y;           // where the rectangle sits in the source image
  i32 atlas_width, atlas_height;    // set at load: the atlas image's size
  u16 texture;                      // in the file the image index, at load its texture handle
  u8 pad[6];
  u8* pixels;  // set at load: the rectangle's top-left in the kept pixels, or null
};
static_assert(sizeof(sprite_t) == SPRITE_RECORD_SIZE, "a sprite record is 56 bytes");

struct sprite_image_t {
  u8* pixels;  // RGBA8, kept only when the file was loaded with keep pixels
  u16 texture;
  u32 width;
  u32 height;
};

// One block from `allocator`: this header, the images, the name hashes, the
// sprite indices, the sprites and the per-sprite names.
struct sprite_bank_t {
  allocator_t* allocator;
  sprite_image_t* images;
  i32 image_count;
  i32 name_capacity;  // a power of two
  i32 sprite_count;
  u32* name_hashes;     // name_capacity entries, 0 = empty slot
  u32* sprite_indices;  // name_capacity entries, the sprite of the slot beside it
  sprite_t* sprites;
  u32* names;  // sprite_count entries: the hash of each sprite's name, 0 for none
};

struct sprite_file_desc_t {
  const char* path;
  allocator_t* allocator;  // null: the default allocator
  u8 keep_pixels;          // keep each RGBA8 image's pixels for the life of the bank
  u16 sampler;             // given to every texture of the file
};

// The bank of the file at desc->path, or null: no desc or path, a file that
// cannot be opened or is not a sprite file, a capacity that is not a power of
// two, a "sprs" chunk whose size is not 12 + 8 K + 56 S, a name-table entry or
// sprite whose index is out of range, a sprite outside its image, images that
// do not number the image count, a "fmt " chunk shorter than 76 bytes, an image
// without size, an LZ4 block that is damaged or decompresses to other than
// width x height x 4 bytes (RGBA8), and a texture that cannot be made.
sprite_bank_t* sprite_file_load(const sprite_file_desc_t* desc);

// sprite_file_load in two halves, so that the reading, checking and
// decompressing may run on another thread than the graphics calls:
//
//     sprite_file_decoded_t* d = sprite_file_decode(&desc);  // any thread
//     ...
//     sprite_bank_t* bank = sprite_file_finish(d, &desc);     // the graphics thread
//
// sprite_file_decode touches neither graphics nor the log: it is null only
// without a desc or path, or when its record cannot be had; a missing or
// refused file comes back as a record that sprite_file_finish refuses.
// sprite_file_finish makes the textures and returns what sprite_file_load
// would have, logging what it would have logged; it takes the record and
// frees it (a null record is refused as out of memory). desc must name the same file, allocator and
// keep-pixels choice in both calls.
struct sprite_file_decoded_t;
sprite_file_decoded_t* sprite_file_decode(const sprite_file_desc_t* desc);
sprite_bank_t* sprite_file_finish(sprite_file_decoded_t* decoded, const sprite_file_desc_t* desc);

// Frees a record without making its bank (a loading given up). Null is ignored.
void sprite_file_decoded_free(sprite_file_decoded_t* decoded);

// Destroys the bank's textures, frees its kept pixels and its block. Null is ignored; returns 0.
i32 sprite_file_free(sprite_bank_t* bank);

// Release callback of the RGBA8 blobs that are not kept: frees blob->data
// through the allocator whose address is the user word.
void sprite_pixels_release(gfx_blob_t* blob, u64 allocator);

// The sprite index of `name` in the bank, or -1 for a null bank, a null or
// empty name, or an absent name.
i32 sprite_file_find(const sprite_bank_t* bank, const char* name);

// The hash sprite_file_find looks a name up by (0 for a null or empty name,
// which finds nothing), and the look-up by it: a caller that asks several
// banks for one name hashes it once.
u32 sprite_file_name_hash(const char* name);
i32 sprite_file_find_hash(const sprite_bank_t* bank, u32 hash);

// The first sprite in bank slots 0 to 15 whose name hashes to `hash`, or null.
sprite_t* sprite_find_by_hash(render2d_t* renderer, u32 hash);

// Sprite `index` of bank slot `slot` (0-15), or null for an empty slot or an index out of range.
sprite_t* sprite_get(render2d_t* renderer, u32 slot, i32 index);
