// Sprite files: rectangle packing into atlases, LZ4 blocks, the name table and the RIFF layout.
#include "asset_writers/sprite_writer.h"

#include <lz4.h>
#include <string.h>

#include "asset_writers/riff_writer.h"
#include "core/hash.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

// Builds a sprite file in two steps: names, sprite rectangles and compressed atlases are laid out
// in memory, then that layout is written as nested RIFF chunks. Names are checked and hashed
// before any pixels are touched; packing then runs in rounds, each filling one atlas and passing
// its leftovers to the next. Table entries and sprite records are numbered by source index, while
// a sprite names its atlas by position. The name table gets at least twice as many slots as
// sprites (3 sprites give 8), so probing ends at an empty slot.
static u32 sprite_writer_capacity(u32 count) {
  u32 capacity = 1;
  while (capacity < 2ull * count) capacity *= 2;
  return capacity;
}

// LZ4 block of `size` bytes; false when the library refuses it.
static bool sprite_writer_compress(const u8* data, u32 size, std::vector<u8>* out) {
  // Checked before the casts to int below. The buffer then gets LZ4's worst-case size and is cut
  // to the bytes written.
  if (size > (u32)LZ4_MAX_INPUT_SIZE) return false;
  out->resize((u64)LZ4_compressBound((int)size));
  int written = LZ4_compress_default((const char*)data, (char*)out->data(), (int)size, (int)out->size());
  out->resize(written > 0 ? (u64)written : 0);
  return written > 0;
}

struct sprite_writer_rect_t {
  u32 x, y, width, height;  // within the source image
};

// The part of a source that is stored: all of it, or its pixels with alpha.
static sprite_writer_rect_t sprite_writer_stored_rect(const sprite_source_t& s) {
  sprite_writer_rect_t whole = {0, 0, s.width, s.height};
  if (!s.trim) return whole;
  // Starts as an inverted rectangle: when no pixel has alpha, x1 stays 0 and the whole image is
  // chosen at the end. The far edges are exclusive, so alpha in columns 3 to 6 gives x0 = 3, x1 =
  // 7 and a width of 4.
  u32 x0 = s.width, y0 = s.height, x1 = 0, y1 = 0;
  for (u32 y = 0; y < s.height; ++y) {
    for (u32 x = 0; x < s.width; ++x) {
      if (s.rgba[((u64)y * s.width + x) * 4 + 3] == 0) continue;
      x0 = x < x0 ? x : x0, y0 = y < y0 ? y : y0;
      x1 = x + 1 > x1 ? x + 1 : x1, y1 = y + 1 > y1 ? y + 1 : y1;
    }
  }
  return x1 > x0 ? sprite_writer_rect_t{x0, y0, x1 - x0, y1 - y0} : whole;
}

// Checks every source and enters its name in the table.
static bool sprite_writer_names(const sprite_source_t* sources, u32 count, u32 atlas_size, sprite_file_image_t* image,
                                u32* bad_source) {
  // The index is stored before the checks, so a refusal leaves the culprit in *bad_source.
  for (u32 i = 0; i < count; ++i) {
    *bad_source = i;
    const sprite_source_t& s = sources[i];
    if (!s.name || !s.name[0] || !s.rgba || s.width == 0 || s.height == 0) return false;
    if (s.width > atlas_size || s.height > atlas_size) return false;
    u32 hash = hash_bytes(0, s.name, (u32)strlen(s.name));
    // Zero marks an empty slot, so such a name could not be found.
    if (hash == 0) return false;
    u32 mask = image->capacity - 1;
    u32 slot = hash & mask;
    while (image->name_hashes[slot] != 0) {
      // The table holds hashes without the texts, so two names with equal hashes could not be told
      // apart even if they differ.
      if (image->name_hashes[slot] == hash) return false;
      slot = (slot + 1) & mask;
    }
    image->name_hashes[slot] = hash;
    image->sprite_indices[slot] = i;
  }
  *bad_source = count;
  return true;
}

bool sprite_file_image_build(const sprite_source_t* sources, u32 count, u32 atlas_size, sprite_file_image_t* image,
                             u32* bad_source) {
  u32 unused;
  if (!bad_source) bad_source = &unused;
  *bad_source = count;
  *image = sprite_file_image_t{};
  // The atlas sides are stored as u16.
  if (atlas_size == 0 || atlas_size > 65535) return false;
  image->capacity = sprite_writer_capacity(count);
  image->name_hashes.assign(image->capacity, 0);
  image->sprite_indices.assign(image->capacity, 0);
  if (!sprite_writer_names(sources, count, atlas_size, image, bad_source)) return false;

  // Each round packs what is still unplaced into a fresh atlas; every image
  // fits an empty atlas, so each round places at least one.
  image->sprites.assign(count, sprite_t{});
  std::vector<sprite_writer_rect_t> stored(count);
  std::vector<stbrp_rect> unplaced(count);
  for (u32 i = 0; i < count; ++i) {
    stored[i] = sprite_writer_stored_rect(sources[i]);
    // The id keeps the source index, since an image's place in `unplaced` shifts as placed ones
    // drop out.
    unplaced[i] = {(int)i, (int)stored[i].width, (int)stored[i].height, 0, 0, 0};
  }
  // With one node per pixel of width, stb_rect_pack need not round widths up, so an image as wide
  // as the atlas still fits an empty one and the rounds come to an end.
  std::vector<stbrp_node> nodes(atlas_size);
  while (!unplaced.empty()) {
    stbrp_context context;
    stbrp_init_target(&context, (int)atlas_size, (int)atlas_size, nodes.data(), (int)nodes.size());
    stbrp_pack_rects(&context, unplaced.data(), (int)unplaced.size());

    u16 atlas = (u16)image->atlases.size();
    std::vector<u8> pixels((u64)atlas_size * atlas_size * 4, 0);
    std::vector<stbrp_rect> rest;
    for (const stbrp_rect& r : unplaced) {
      if (!r.was_packed) {
        rest.push_back(r);
        continue;
      }
      const sprite_source_t& s = sources[r.id];
      const sprite_writer_rect_t& part = stored[(u32)r.id];
      for (u32 row = 0; row < part.height; ++row) {
        // Atlas and source rows have different strides, so rows are copied one at a time. In a 256
        // atlas, row 2 of a sprite placed at (10, 5) starts at byte (7 * 256 + 10) * 4 = 7208.
        memcpy(&pixels[(((u64)r.y + row) * atlas_size + (u64)r.x) * 4],
               s.rgba + (((u64)part.y + row) * s.width + part.x) * 4, part.width * 4ull);
      }
      sprite_t& sprite = image->sprites[(u32)r.id];
      sprite.x = r.x;
      sprite.y = r.y;
      sprite.width = (i32)part.width;
      sprite.height = (i32)part.height;
      sprite.source_width = (i32)s.width;
      sprite.source_height = (i32)s.height;
      sprite.origin_x = (i32)part.x;
      sprite.origin_y = (i32)part.y;
      sprite.texture = atlas;
    }
    sprite_atlas_t entry = {riff_fourcc("rgba"), (u16)atlas_size, (u16)atlas_size, {}};
    if (!sprite_writer_compress(pixels.data(), (u32)pixels.size(), &entry.block)) return false;
    image->atlases.push_back(std::move(entry));
    unplaced.swap(rest);
  }
  image->image_count = (u32)image->atlases.size();
  return true;
}

bool sprite_file_image_write(const sprite_file_image_t& image, std::vector<u8>* out) {
  std::vector<u8> table;
  auto put_u32 = [&](u32 v) { table.insert(table.end(), (const u8*)&v, (const u8*)&v + 4); };
  put_u32(image.image_count);
  put_u32(image.capacity);
  put_u32((u32)image.sprites.size());
  for (u32 h : image.name_hashes) put_u32(h);
  for (u32 i : image.sprite_indices) put_u32(i);
  // Records are copied as they lie in memory, so a change to sprite_t changes the file's layout.
  const u8* records = (const u8*)image.sprites.data();
  table.insert(table.end(), records, records + image.sprites.size() * sizeof(sprite_t));

  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("SPRT"));
  riff_writer_chunk(&w, riff_fourcc("sprs"), table.data(), (u32)table.size());
  riff_writer_begin_list(&w, riff_fourcc("IMGS"));
  for (const sprite_atlas_t& atlas : image.atlases) {
    u8 fmt[SPRITE_FMT_SIZE] = {};
    memcpy(fmt + 68, &atlas.format, 4);
    memcpy(fmt + 72, &atlas.width, 2);
    memcpy(fmt + 74, &atlas.height, 2);
    riff_writer_begin_riff(&w, riff_fourcc("IMG "));
    riff_writer_chunk(&w, riff_fourcc("fmt "), fmt, sizeof fmt);
    riff_writer_chunk(&w, riff_fourcc("data"), atlas.block.data(), (u32)atlas.block.size());
    riff_writer_end(&w);
  }
  // Closes the image list, then the outer form; the bytes are handed over only when both succeed.
  bool good = riff_writer_end(&w) && riff_writer_end(&w);
  out->clear();
  if (good) out->swap(w.bytes);
  return good;
}

bool sprite_writer_write(const sprite_source_t* sources, u32 count, u32 atlas_size, std::vector<u8>* out,
                         u32* bad_source) {
  sprite_file_image_t image;
  out->clear();
  return sprite_file_image_build(sources, count, atlas_size, &image, bad_source) && sprite_file_image_write(image, out);
}
