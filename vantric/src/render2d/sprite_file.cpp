// Sprite files: the loader, the name lookups and the bank accessors of the renderer.
#include "render2d/sprite_file.h"

#include <lz4.h>
#include <stdint.h>
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "data/riff.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "gfx/texture_file.h"
#include "render2d/render2d.h"

static_assert(sizeof(sprite_bank_t) % 8 == 0 && sizeof(sprite_image_t) % 8 == 0,
              "the arrays behind the header stay aligned");

// ---- loading ------------------------------------------------------------------

// One image of a decoded file: its decompressed bytes (RGBA8 pixels or a DDS
// file) and, for RGBA8 with keep pixels, the copy the bank keeps.
struct sprite_decoded_image_t {
  u8* bytes;  // from g_default_allocator
  u8* kept;
  u32 size;
  u8 dds;
};

// A file read and decompressed, without textures: the bank block with its
// table, and each image's bytes in file order.
struct sprite_file_decoded_t {
  allocator_t* allocator;
  sprite_bank_t* bank;
  u8 opened;
  u8 good;
  i32 decoded;  // images decompressed so far
  sprite_decoded_image_t images[SPRITE_FILE_MAX_CHUNKS];
};

// The loader's state, so that every failure leaves through one clean-up.
struct sprite_loader_t {
  u32 file;
  sprite_file_decoded_t* out;
  u8* packed;  // scratch for a "data" chunk
  u32 packed_capacity;
};

// Frees *buffer and takes a new one of `size` bytes when the old one is smaller.
static bool sprite_scratch_fit(allocator_t* allocator, u8** buffer, u32* capacity, u64 size) {
  if (size <= *capacity) return true;
  if (size > (u64)INT32_MAX) return false;
  if (*buffer) allocator_free(allocator, *buffer);
  *buffer = (u8*)allocator_alloc(allocator, (i32)size, 16);
  *capacity = *buffer ? (u32)size : 0;
  return *buffer != nullptr;
}

// The "RIFF" container of form "SPRT" with its "sprs" data chunk and its "IMGS" list.
static bool sprite_find_chunks(const riff_chunk_t* chunks, i32 count, i32* sprs, i32* imgs) {
  i32 form = 0;
  while (form != -1 && chunks[form].fourcc != riff_fourcc("SPRT")) form = chunks[form].next;
  if (form == -1 || chunks[form].kind != RIFF_KIND_RIFF) return false;
  if (form + 1 >= count || chunks[form + 1].parent != form) return false;  // no contents
  *sprs = riff_find(chunks, count, form, riff_fourcc("sprs"));
  *imgs = riff_find(chunks, count, form, riff_fourcc("IMGS"));
  return *sprs != -1 && *imgs != -1 && chunks[*sprs].kind == RIFF_KIND_CHUNK && chunks[*imgs].kind == RIFF_KIND_LIST;
}

// Reads the head and the table of "sprs" into a fresh bank block.
static bool sprite_read_table(sprite_loader_t* l, const riff_chunk_t* sprs, i32 image_limit) {
  u32 head[3];
  if (sprs->size < sizeof head || fs_read_at(l->file, sprs->offset, head, sizeof head) != (i64)sizeof head) {
    return false;
  }
  u32 images = head[0], capacity = head[1], sprites = head[2];
  // A capacity that is not a power of two would send probes outside the
  // table; the chunk must hold exactly the table and records it announces.
  if (capacity == 0 || (capacity & (capacity - 1)) != 0) return false;
  u64 table_bytes = 8ull * capacity + (u64)SPRITE_RECORD_SIZE * sprites;
  // Every image needs a container of its own, so more images than entries can never load.
  if (sprs->size - SPRITE_HEAD_SIZE != table_bytes || images > (u32)image_limit) return false;

  u64 block_bytes = sizeof(sprite_bank_t) + sizeof(sprite_image_t) * (u64)images + table_bytes + 4ull * sprites;
  if (block_bytes > (u64)INT32_MAX) return false;
  u8* block = (u8*)allocator_alloc(l->out->allocator, (i32)block_bytes, 16);
  if (!block) return false;

  sprite_bank_t* bank = (sprite_bank_t*)block;
  l->out->bank = bank;
  bank->allocator = l->out->allocator;
  bank->images = (sprite_image_t*)(block + sizeof(sprite_bank_t));
  bank->image_count = (i32)images;
  bank->name_capacity = (i32)capacity;
  bank->sprite_count = (i32)sprites;
  bank->name_hashes = (u32*)(bank->images + images);
  bank->sprite_indices = bank->name_hashes + capacity;
  bank->sprites = (sprite_t*)(bank->sprite_indices + capacity);
  bank->names = (u32*)(bank->sprites + sprites);
  memset(bank->images, 0, sizeof(sprite_image_t) * images);
  return fs_read_at(l->file, sprs->offset + SPRITE_HEAD_SIZE, bank->name_hashes, table_bytes) == (i64)table_bytes;
}

// Decompresses one "IMG " container into the next image's bytes and records its size.
static bool sprite_decode_image(sprite_loader_t* l, u8 keep_pixels, const riff_chunk_t* fmt,
                                const riff_chunk_t* data) {
  u8 format_record[SPRITE_FMT_SIZE];
  if (fmt->size < SPRITE_FMT_SIZE || fs_read_at(l->file, fmt->offset, format_record, SPRITE_FMT_SIZE) != SPRITE_FMT_SIZE) {
    return false;
  }
  u32 format;
  u16 width, height;
  memcpy(&format, format_record + 68, 4);
  memcpy(&width, format_record + 72, 2);
  memcpy(&height, format_record + 74, 2);
  if (width == 0 || height == 0 || data->size == 0 || data->size > (u32)INT32_MAX) return false;
  if (!sprite_scratch_fit(l->out->allocator, &l->packed, &l->packed_capacity, data->size)) return false;
  if (fs_read_at(l->file, data->offset, l->packed, data->size) != (i64)data->size) return false;

  sprite_file_decoded_t* out = l->out;
  sprite_decoded_image_t* decoded = &out->images[out->decoded];
  sprite_image_t* image = &out->bank->images[out->decoded];
  image->width = width;
  image->height = height;
  if (format == riff_fourcc("ddsl")) {
    u64 capacity = (u64)width * height * 16;
    if (capacity > (u64)INT32_MAX) return false;
    // Only the pages the block fills are ever touched.
    u8* bytes = (u8*)allocator_alloc(&g_default_allocator, (i32)capacity, 16);
    if (!bytes) return false;
    i32 size = LZ4_decompress_safe((const char*)l->packed, (char*)bytes, (i32)data->size, (i32)capacity);
    if (size <= 0) {
      allocator_free(&g_default_allocator, bytes);
      return false;
    }
    *decoded = {bytes, nullptr, (u32)size, 1};
  } else {
    u64 size = (u64)width * height * 4;  // up to 16 GiB: refuse what the allocator's i32 sizes cannot hold
    if (size > (u64)INT32_MAX) return false;
    u8* pixels = (u8*)allocator_alloc(&g_default_allocator, (i32)size, 16);
    if (!pixels) return false;
    // A damaged block, or one that fills the image only in part, refuses the file.
    if (LZ4_decompress_safe((const char*)l->packed, (char*)pixels, (i32)data->size, (i32)size) != (i32)size) {
      allocator_free(&g_default_allocator, pixels);
      return false;
    }
    // The render thread frees what it was given once the texture exists, so
    // kept pixels are a copy of their own: the bank may free them (a refused
    // file does at once) before the frame that creates the texture has run.
    u8* kept = nullptr;
    if (keep_pixels) {
      kept = (u8*)allocator_alloc(&g_default_allocator, (i32)size, 16);
      if (!kept) {
        allocator_free(&g_default_allocator, pixels);
        return false;
      }
      memcpy(kept, pixels, size);
    }
    *decoded = {pixels, kept, (u32)size, 0};
  }
  ++out->decoded;
  return true;
}

// Every "IMG " container of the list, in file order; containers of another kind are skipped.
static bool sprite_decode_images(sprite_loader_t* l, u8 keep_pixels, const riff_chunk_t* chunks, i32 count,
                                 i32 list) {
  i32 first = list + 1;  // a list's first child follows it directly
  if (first < count && chunks[first].parent == list) {
    for (i32 i = first; i != -1; i = chunks[i].next) {
      if (chunks[i].kind != RIFF_KIND_RIFF || chunks[i].fourcc != riff_fourcc("IMG ")) continue;
      i32 fmt = riff_find(chunks, count, i, riff_fourcc("fmt "));
      i32 data = riff_find(chunks, count, i, riff_fourcc("data"));
      if (fmt == -1 || data == -1 || chunks[fmt].kind != RIFF_KIND_CHUNK || chunks[data].kind != RIFF_KIND_CHUNK) {
        return false;
      }
      if (l->out->decoded >= l->out->bank->image_count) return false;
      if (!sprite_decode_image(l, keep_pixels, &chunks[fmt], &chunks[data])) return false;
    }
  }
  // Sprites may name any image index below the count, so every image must be there.
  return l->out->decoded == l->out->bank->image_count;
}

// Checks each sprite's rectangle against its image and records its atlas size
// and pixel address; the texture handle follows once the textures exist.
static bool sprite_bind_images(sprite_file_decoded_t* d) {
  sprite_bank_t* bank = d->bank;
  for (i32 i = 0; i < bank->sprite_count; ++i) {
    sprite_t* s = &bank->sprites[i];
    if (s->texture >= bank->image_count) return false;
    const sprite_image_t* image = &bank->images[s->texture];
    // The rectangle must lie inside its image, or its pixel address would point outside the pixels.
    if (s->x < 0 || s->y < 0 || s->width < 0 || s->height < 0 || (i64)s->x + s->width > image->width ||
        (i64)s->y + s->height > image->height) {
      return false;
    }
    s->atlas_width = (i32)image->width;
    s->atlas_height = (i32)image->height;
    u8* kept = d->images[s->texture].kept;
    s->pixels = kept ? kept + ((u64)s->y * image->width + (u64)s->x) * 4 : nullptr;
  }
  return true;
}

// Fills the per-sprite names from the name table. Every occupied slot is read
// by lookups, so one naming a sprite outside the count refuses the file.
static bool sprite_collect_names(sprite_bank_t* bank) {
  for (i32 slot = 0; slot < bank->name_capacity; ++slot) {
    if (bank->name_hashes[slot] != 0 && bank->sprite_indices[slot] >= (u32)bank->sprite_count) return false;
  }
  memset(bank->names, 0, 4ull * bank->sprite_count);
  i32 named = 0;
  for (i32 slot = 0; slot < bank->name_capacity && named < bank->sprite_count; ++slot) {
    if (bank->name_hashes[slot] == 0) continue;
    bank->names[bank->sprite_indices[slot]] = bank->name_hashes[slot];
    ++named;
  }
  return true;
}

// Destroys the textures and kept pixels of the first `count` images.
static void sprite_release_images(sprite_bank_t* bank, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    gfx_destroy_texture(bank->images[i].texture);
    if (bank->images[i].pixels) allocator_free(&g_default_allocator, bank->images[i].pixels);
  }
}

sprite_file_decoded_t* sprite_file_decode(const sprite_file_desc_t* desc) {
  if (!desc || !desc->path) return nullptr;
  allocator_t* allocator = allocator_or_default(desc->allocator);
  sprite_file_decoded_t* d =
      (sprite_file_decoded_t*)allocator_alloc(allocator, (i32)sizeof(sprite_file_decoded_t), 16);
  if (!d) return nullptr;
  d->allocator = allocator;
  d->bank = nullptr;
  d->good = 0;
  d->decoded = 0;
  sprite_loader_t l = {fs_open(desc->path, FS_READ), d, nullptr, 0};
  d->opened = l.file != 0;
  if (!l.file) return d;

  riff_chunk_t chunks[SPRITE_FILE_MAX_CHUNKS];
  i32 count = riff_read_chunks(l.file, chunks, SPRITE_FILE_MAX_CHUNKS);
  i32 sprs = -1;
  i32 imgs = -1;
  d->good = count >= 1 && sprite_find_chunks(chunks, count, &sprs, &imgs) && sprite_read_table(&l, &chunks[sprs], count) &&
            sprite_decode_images(&l, desc->keep_pixels, chunks, count, imgs) && sprite_bind_images(d) &&
            sprite_collect_names(d->bank);
  fs_close(l.file);
  if (l.packed) allocator_free(allocator, l.packed);
  return d;
}

void sprite_file_decoded_free(sprite_file_decoded_t* decoded) {
  if (!decoded) return;
  for (i32 i = 0; i < decoded->decoded; ++i) {
    if (decoded->images[i].bytes) allocator_free(&g_default_allocator, decoded->images[i].bytes);
    if (decoded->images[i].kept) allocator_free(&g_default_allocator, decoded->images[i].kept);
  }
  if (decoded->bank) allocator_free(decoded->allocator, decoded->bank);
  allocator_free(decoded->allocator, decoded);
}

// Makes image i's texture from its decoded bytes, which the texture then owns.
static u16 sprite_make_texture(sprite_decoded_image_t* decoded, const sprite_image_t* image, u16 sampler) {
  u8* bytes = decoded->bytes;
  if (decoded->dds) {
    u16 texture = texture_load_dds_ktx(bytes, decoded->size);  // copies what it keeps
    allocator_free(&g_default_allocator, bytes);
    decoded->bytes = nullptr;
    if (texture != GFX_NONE) gfx_set_texture_sampler(texture, sampler);
    return texture;
  }
  gfx_blob_t* blob = gfx_blob_wrap(bytes, decoded->size, sprite_pixels_release, (u64)(uintptr_t)&g_default_allocator);
  u16 texture = GFX_NONE;
  if (blob) texture = gfx_create_texture(image->width, image->height, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, sampler, blob);
  // Once a command holds the blob, the render thread frees the pixels; without one they stay ours.
  if (texture != GFX_NONE) decoded->bytes = nullptr;
  return texture;
}

sprite_bank_t* sprite_file_finish(sprite_file_decoded_t* decoded, const sprite_file_desc_t* desc) {
  if (!desc || !desc->path) {
    sprite_file_decoded_free(decoded);
    return nullptr;
  }
  if (decoded && !decoded->opened) {
    LOG_ERROR(g_log_render2d, "sprite file [%s] cannot be opened; not loaded", desc->path);
    sprite_file_decoded_free(decoded);
    return nullptr;
  }
  sprite_bank_t* bank = decoded && decoded->good ? decoded->bank : nullptr;
  i32 made = 0;
  if (bank) {
    for (; made < bank->image_count; ++made) {
      sprite_image_t* image = &bank->images[made];
      image->texture = sprite_make_texture(&decoded->images[made], image, desc->sampler);
      if (image->texture == GFX_NONE) break;
      image->pixels = decoded->images[made].kept;
      decoded->images[made].kept = nullptr;
    }
    if (made < bank->image_count) {
      sprite_release_images(bank, made);
      bank = nullptr;
    } else {
      for (i32 i = 0; i < bank->sprite_count; ++i) bank->sprites[i].texture = bank->images[bank->sprites[i].texture].texture;
      decoded->bank = nullptr;  // the bank's now
    }
  }
  sprite_file_decoded_free(decoded);
  if (!bank) LOG_ERROR(g_log_render2d, "sprite file [%s] is damaged (or out of memory); not loaded", desc->path);
  return bank;
}

sprite_bank_t* sprite_file_load(const sprite_file_desc_t* desc) {
  if (!desc || !desc->path) return nullptr;
  return sprite_file_finish(sprite_file_decode(desc), desc);
}

i32 sprite_file_free(sprite_bank_t* bank) {
  if (!bank) return 0;
  sprite_release_images(bank, bank->image_count);
  allocator_free(bank->allocator, bank);
  return 0;
}

void sprite_pixels_release(gfx_blob_t* blob, u64 allocator) {
  allocator_free((allocator_t*)(uintptr_t)allocator, blob->data);
}

// ---- lookups ------------------------------------------------------------------

// The sprite index stored beside `hash`, or -1 after an empty slot or one full turn.
static i32 sprite_bank_lookup(const sprite_bank_t* bank, u32 hash) {
  u32 mask = (u32)bank->name_capacity - 1;
  u32 start = hash & mask;
  u32 slot = start;
  while (bank->name_hashes[slot] != hash) {
    u32 next = (slot + 1) & mask;
    if (bank->name_hashes[slot] == 0 || next == start) return -1;
    slot = next;
  }
  return (i32)bank->sprite_indices[slot];
}

u32 sprite_file_name_hash(const char* name) { return name && name[0] ? hash_bytes(0, name, (u32)strlen(name)) : 0; }

i32 sprite_file_find_hash(const sprite_bank_t* bank, u32 hash) {
  return !bank || hash == 0 ? -1 : sprite_bank_lookup(bank, hash);  // hash 0 would match an empty slot
}

i32 sprite_file_find(const sprite_bank_t* bank, const char* name) {
  return sprite_file_find_hash(bank, sprite_file_name_hash(name));
}

sprite_t* sprite_find_by_hash(render2d_t* renderer, u32 hash) {
  if (hash == 0) return nullptr;
  for (u32 slot = 0; slot < RENDER_SPRITE_BANKS; ++slot) {
    sprite_bank_t* bank = renderer->sprite_banks[slot];
    if (!bank) continue;
    i32 index = sprite_bank_lookup(bank, hash);
    if (index >= 0 && index < bank->sprite_count) return &bank->sprites[index];
  }
  return nullptr;
}

sprite_t* sprite_get(render2d_t* renderer, u32 slot, i32 index) {
  sprite_bank_t* bank = renderer->sprite_banks[slot];
  if (!bank || index < 0 || index >= bank->sprite_count) return nullptr;
  return &bank->sprites[index];
}
