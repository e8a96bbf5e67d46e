// Bitmap fonts: loading, lookups, text walking, measuring and line breaking.
#include "text/font.h"

#include <stdio.h>
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/texture_file.h"

// An insert may take a slot with this key, but a lookup probes past it; an empty key of 0 is what
// ends a search.
static const u32 FONT_FREE_KEY = 0xFFFFFFFFu;

// Assembles little-endian values byte by byte, so file records need no alignment and the host's
// byte order does not matter.
static u32 font_u32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
static u16 font_u16(const u8* p) { return (u16)(p[0] | p[1] << 8); }

// The smallest power of two that is at least n.
static u32 font_pow2_at_least(u64 n) {
  // Zero gives 1 and 200 gives 256. The hashed tables need a power of two because they wrap with a
  // mask.
  u32 p = 1;
  while (p < n) p <<= 1;
  return p;
}

// ---- hashed tables: start slot key & (capacity - 1), linear probing ------------------------

// A slot holding the key is overwritten, else the first free one (key 0 or
// 0xFFFFFFFF) is taken; nothing when no slot is either.
static void font_table_insert(u32* keys, u32* values, u32 capacity, u32 key, u32 value) {
  // A font without glyph names has a name table of capacity 0, for which capacity - 1 would wrap
  // to a mask of all ones.
  if (capacity == 0) return;
  // With capacity 8, keys 5 and 13 both start at slot 5; the one inserted second moves on to slot
  // 6.
  u32 start = key & (capacity - 1), i = start;
  do {
    if (keys[i] == key || keys[i] == 0 || keys[i] == FONT_FREE_KEY) {
      keys[i] = key;
      values[i] = value;
      return;
    }
    i = (i + 1) & (capacity - 1);
  } while (i != start);
}

// The slot of `key`, or -1 at an empty key or after a full turn.
static i32 font_table_find(const u32* keys, u32 capacity, u32 key) {
  if (capacity == 0) return -1;
  u32 start = key & (capacity - 1), i = start;
  do {
    if (keys[i] == key) return (i32)i;
    // Inserts fill the first free slot of the probe path, so an empty one proves that the key was
    // not placed further on.
    if (keys[i] == 0) return -1;
    i = (i + 1) & (capacity - 1);
  } while (i != start);
  return -1;
}

// The kerning record and its three arrays share one allocation: the record, then `capacity` keys,
// `capacity` values and one amount per pair. The later arrays are found through k->capacity, which
// must be set before they are used.
static u32* font_kerning_keys(font_kerning_t* k) { return (u32*)(k + 1); }
static u32* font_kerning_values(font_kerning_t* k) { return font_kerning_keys(k) + k->capacity; }
static i32* font_kerning_amounts(font_kerning_t* k) { return (i32*)(font_kerning_values(k) + k->capacity); }

// ---- loading ----------------------------------------------------------------------------

i32 font_alloc(font_loader_t* loader) {
  const font_block_view_t* chars = &loader->blocks[FONT_BLOCK_CHARS];
  const font_block_view_t* names = &loader->blocks[FONT_BLOCK_GLYPH_NAMES];
  u32 char_count = (u32)chars->size / FONT_CHAR_RECORD_SIZE;
  u32 high = 0;
  // The comparison adds 1 for a code point of 128 or more; such characters get glyph entries after
  // the directly indexed ones.
  for (u32 i = 0; i < char_count; ++i) high += font_u32(chars->data + i * FONT_CHAR_RECORD_SIZE) >= 128;
  u32 name_count = (u32)names->size / FONT_NAME_RECORD_SIZE;
  // Twice the record count keeps the table at most half full, so probe runs stay short and a
  // lookup of a missing key meets an empty slot. 100 characters give 256 slots.
  u32 glyph_capacity = font_pow2_at_least(2ull * char_count);
  u32 name_capacity = name_count ? font_pow2_at_least(2ull * name_count) : 0;
  u32 glyph_count = FONT_DIRECT_GLYPHS + high;
  // One block holds the font, the glyph keys and values, the name keys and values, and the glyphs,
  // in that order. The 8 bytes per slot are a u32 key and a u32 value. The pointers set below must
  // follow the same order and sizes.
  u64 size = sizeof(font_t) + 8ull * glyph_capacity + 8ull * name_capacity + (u64)sizeof(glyph_t) * glyph_count;
  // The allocator is given an i32 size, so a larger total is refused before the cast.
  if (size > INT32_MAX) return -1;
  u8* block = (u8*)allocator_alloc(loader->allocator, (i32)size, 8);
  if (!block) return -1;
  // Zero is the free key of the tables, and a zero page count and null kerning let font_free take
  // a font that is only partly built.
  memset(block, 0, size);
  font_t* font = (font_t*)block;
  font->allocator = loader->allocator;
  font->glyph_keys = (u32*)(block + sizeof(font_t));
  font->glyph_values = font->glyph_keys + glyph_capacity;
  font->name_keys = font->glyph_values + glyph_capacity;
  font->name_values = font->name_keys + name_capacity;
  font->glyphs = (glyph_t*)(font->name_values + name_capacity);
  font->glyph_capacity = glyph_capacity;
  font->name_capacity = name_capacity;
  font->glyph_count = glyph_count;
  const u8* common = loader->blocks[FONT_BLOCK_COMMON].data;
  // A common block too short for a field leaves that field 0 instead of reading past the block.
  font->line_height = loader->blocks[FONT_BLOCK_COMMON].size >= 2 ? font_u16(common) : 0;
  font->base = loader->blocks[FONT_BLOCK_COMMON].size >= 4 ? font_u16(common + 2) : 0;
  // From here the loader owns the font, and a later failure frees it through font_decoded_drop.
  loader->font = font;
  return 0;
}

// Kerning is optional: without pairs this succeeds and leaves font->kerning null, which
// font_kerning_amount reads as 0 for every pair. It needs the font from font_alloc, since the
// finished table is attached to it.
i32 font_build_kerning(font_loader_t* loader) {
  const font_block_view_t* block = &loader->blocks[FONT_BLOCK_KERNING];
  u32 pairs = (u32)block->size / FONT_KERNING_RECORD_SIZE;
  if (!block->data || pairs == 0) return 0;
  u32 capacity = font_pow2_at_least(2ull * pairs);
  u64 size = sizeof(font_kerning_t) + 8ull * capacity + 4ull * pairs;
  if (size > INT32_MAX) return -1;
  font_kerning_t* k = (font_kerning_t*)allocator_alloc(loader->allocator, (i32)size, 8);
  if (!k) return -1;
  memset(k, 0, size);
  k->capacity = capacity;
  k->pair_count = pairs;
  for (u32 i = 0; i < pairs; ++i) {
    const u8* r = block->data + i * FONT_KERNING_RECORD_SIZE;
    // The pair is packed into one key, the first character in the upper half: 65 and 86 give 65 <<
    // 16 | 86 = 4259926. font_kerning_amount must pack it the same way.
    u32 key = font_u32(r) << 16 | font_u32(r + 4);
    // The table stores the index of the pair's amount, not the amount. A pair listed twice
    // overwrites its slot, so the later record counts.
    font_table_insert(font_kerning_keys(k), font_kerning_values(k), capacity, key, i);
    // The cast to i16 keeps the sign: 0xFFFE is stored as -2.
    font_kerning_amounts(k)[i] = (i16)font_u16(r + 8);
  }
  loader->font->kerning = k;
  return 0;
}

// Fills the glyphs from the character records first, since the names are then resolved through the
// table those records build. The fallback glyph comes last because it copies a finished one.
// Returns -1 for a record with a page number out of range, and font_decode then drops the whole
// font.
i32 font_build_glyphs(font_loader_t* loader) {
  font_t* font = loader->font;
  // A direct glyph has its id even without a record in the file, so the line breakers still
  // recognise a newline that the font does not draw.
  for (u32 i = 0; i < FONT_DIRECT_GLYPHS; ++i) font->glyphs[i].id = i;
  const font_block_view_t* chars = &loader->blocks[FONT_BLOCK_CHARS];
  u32 char_count = (u32)chars->size / FONT_CHAR_RECORD_SIZE;
  u32 next = FONT_DIRECT_GLYPHS;
  for (u32 i = 0; i < char_count; ++i) {
    const u8* r = chars->data + i * FONT_CHAR_RECORD_SIZE;
    // A page past the page table would send the draw commands outside it.
    if (r[18] >= FONT_MAX_PAGES) return -1;
    u32 id = font_u32(r);
    // Low ids are their own index; higher ones take the next entry in file order and are reached
    // through the hashed table.
    u32 index = id < FONT_DIRECT_GLYPHS ? id : next++;
    if (id >= FONT_DIRECT_GLYPHS) {
      // The key is the hash of the id and not the id itself, so every lookup must hash with the
      // same seed 0.
      font_table_insert(font->glyph_keys, font->glyph_values, font->glyph_capacity, hash_u32(id, 0), index);
    }
    glyph_t* g = &font->glyphs[index];
    g->id = id;
    g->x = font_u16(r + 4);
    g->y = font_u16(r + 6);
    g->width = font_u16(r + 8);
    g->height = font_u16(r + 10);
    // The offsets and the advance are signed, unlike the position and size in the page image.
    g->xoffset = (i16)font_u16(r + 12);
    g->yoffset = (i16)font_u16(r + 14);
    g->xadvance = (i16)font_u16(r + 16);
    g->page = r[18];
  }
  const font_block_view_t* names = &loader->blocks[FONT_BLOCK_GLYPH_NAMES];
  u32 name_count = names->data ? (u32)names->size / FONT_NAME_RECORD_SIZE : 0;
  for (u32 i = 0; i < name_count; ++i) {
    const u8* r = names->data + i * FONT_NAME_RECORD_SIZE;
    // A name record holds the name's id and then a code point. The code point is looked up in the
    // hashed table, and a name whose code point is not there is left out.
    i32 slot = font_table_find(font->glyph_keys, font->glyph_capacity, hash_u32(font_u32(r + 4), 0));
    if (slot < 0) continue;
    font_table_insert(font->name_keys, font->name_values, font->name_capacity, font_u32(r), font->glyph_values[slot]);
  }
  // A missing character is drawn as '?'. The copy gets an id of its own so that callers can tell a
  // failed lookup from a real question mark, as font_next_char does for names.
  font->glyphs[FONT_FALLBACK_GLYPH] = font->glyphs[(u8)'?'];
  font->glyphs[FONT_FALLBACK_GLYPH].id = FONT_FALLBACK_GLYPH;
  return 0;
}

// Records every block of the file; false when a block runs past the end of the
// file or a required one is missing.
static bool font_walk_blocks(font_loader_t* loader) {
  const u8* data = loader->data;
  // Skips the four signature bytes that font_decode has checked. Each block then starts with a
  // type byte and a four-byte size, the 5 bytes counted below.
  u64 at = 4;
  while (at + 5 <= loader->size) {
    u8 type = data[at];
    i32 size = (i32)font_u32(data + at + 1);
    // An unknown type ends the walk without an error; whether the file is usable is decided by the
    // check for required blocks after the loop.
    if (type == 0 || type >= FONT_BLOCK_TYPES) break;
    if (size < 0 || at + 5 + (u64)size > loader->size) return false;
    // The view points into the file's bytes and is valid until font_decode frees them. A second
    // block of the same type replaces the first.
    loader->blocks[type] = {data + at + 5, size};
    at += 5 + (u64)size;
  }
  // Relies on the order of the block enum: the types from info to chars are required, so a type
  // inserted between them becomes required too.
  for (u8 type = FONT_BLOCK_INFO; type <= FONT_BLOCK_CHARS; ++type) {
    if (!loader->blocks[type].data) return false;
  }
  return true;
}

// Decodes the page images named in the pages block, in order, into the
// loader; false when a name is not ended inside the block or an image does not decode.
static bool font_decode_pages(font_loader_t* loader) {
  const font_block_view_t* pages = &loader->blocks[FONT_BLOCK_PAGES];
  i32 at = 0;
  while (at < pages->size && loader->decoded_pages < FONT_MAX_PAGES) {
    const char* name = (const char*)pages->data + at;
    // The search is limited to what is left of the block, so a name without its zero is refused
    // rather than read past the end.
    const void* end = memchr(name, 0, (size_t)(pages->size - at));
    if (!end) return false;
    // An empty name ends the list early, as padding would.
    if (!*name) break;
    char path[FONT_PATH_CAPACITY];
    // The directory keeps its trailing slash, so page names are relative to the font:
    // "fonts/ui.fnt" with a page "ui_0.png" reads "fonts/ui_0.png".
    snprintf(path, sizeof path, "%s%s", loader->directory, name);
    if (!texture_decode(path, &loader->pages[loader->decoded_pages])) return false;
    // Counted after the image has decoded, so font_finish makes textures from complete pages.
    ++loader->decoded_pages;
    at += (i32)((const char*)end - name) + 1;
  }
  return true;
}

// Gives up a load at whatever stage it stopped. It goes over every page slot, not just the counted
// ones, and clears the font pointer so that a second call does not free the font again.
void font_decoded_drop(font_loader_t* loader) {
  for (texture_pixels_t& page : loader->pages) texture_pixels_drop(&page);
  loader->decoded_pages = 0;
  if (loader->font) font_free(loader->font);  // with the page textures made so far, if any
  loader->font = nullptr;
}

// The first half of a load: reads the file, builds the tables and decodes the page images into the
// loader, with the outcome in loader->status. Textures and error messages are left to font_finish,
// which must follow with the same loader.
i32 font_decode(font_loader_t* loader, const char* path) {
  if (!path || !loader) return FONT_UNREADABLE;
  // The pointer is kept, not the characters, so the path must stay valid until font_finish has
  // used it in its messages.
  loader->path = path;
  loader->font = nullptr;
  loader->decoded_pages = 0;
  allocator_t* allocator = &g_default_allocator;
  u64 size = 0;
  u8* data = (u8*)fs_read_file(path, allocator, &size);
  if (!data) return loader->status = FONT_UNREADABLE;
  const char* slash = strrchr(path, '/');
  // The length includes the slash: "fonts/ui.fnt" gives 6. A path without a slash leaves the
  // directory empty.
  size_t dir_length = slash ? (size_t)(slash - path) + 1 : 0;
  if (dir_length > FONT_PATH_CAPACITY - 1) dir_length = FONT_PATH_CAPACITY - 1;
  memcpy(loader->directory, path, dir_length);
  loader->directory[dir_length] = 0;
  loader->allocator = allocator;
  loader->data = data;
  loader->size = size;

  // The order matters: the size is checked before the signature is read, the blocks are found
  // before font_alloc counts their records, and the font exists before kerning and glyphs are
  // filled in. The first failure skips the rest.
  bool ok = size >= 4 && memcmp(data, "BMF", 3) == 0 && data[3] == 3 && font_walk_blocks(loader) &&
            font_alloc(loader) == 0 && font_decode_pages(loader) && font_build_kerning(loader) == 0 &&
            font_build_glyphs(loader) == 0;
  // The tables hold copies of what they need, so the file can go; the block views in the loader
  // must not be used after this.
  allocator_free(allocator, data);
  loader->data = nullptr;
  if (!ok) font_decoded_drop(loader);
  return loader->status = ok ? 0 : FONT_REFUSED;
}

// The second half of a load: turns the decoded pages into textures and hands the font to the
// caller, who frees it with font_free. On failure it logs one error, gives up what the loader
// holds and returns null.
font_t* font_finish(font_loader_t* loader) {
  if (!loader || !loader->path) return nullptr;
  if (loader->status == FONT_UNREADABLE) {
    LOG_ERROR(g_log_text, "font [%s] cannot be read (missing, empty or damaged); not loaded", loader->path);
    return nullptr;
  }
  // A refused file leaves this null, which skips the loop and ends in the same error branch as a
  // page that fails.
  font_t* font = loader->status == 0 ? loader->font : nullptr;
  for (i32 i = 0; font && i < loader->decoded_pages; ++i) {
    u16 texture = texture_create_decoded(&loader->pages[i]);
    if (texture == GFX_NONE) {
      font = nullptr;
      break;
    }
    u64 size = gfx_texture_size(texture);
    // Recording the texture in the font at once lets font_free destroy it if a later page fails.
    // The 64-bit size is stored as its low and high halves.
    loader->font->pages[loader->font->page_count++] = {texture, (u32)size, (u32)(size >> 32)};
  }
  if (!font) {
    font_decoded_drop(loader);  // frees the font with the page textures made so far
    LOG_ERROR(g_log_text, "font [%s] is damaged or a page of it does not load; not loaded", loader->path);
    return nullptr;
  }
  // The caller owns the font now; a pointer left in the loader would let a later font_decoded_drop
  // free it.
  loader->font = nullptr;
  loader->decoded_pages = 0;
  return font;
}

font_t* font_load(font_loader_t* loader, const char* path) {
  if (!path || !loader) return nullptr;
  // The result can be ignored because font_finish reads the status from the loader.
  font_decode(loader, path);
  return font_finish(loader);
}

// The textures go first, since their handles are stored in the font. Kerning is a separate
// allocation, while the tables and glyphs lie inside the font's own block and go with it.
void font_free(font_t* font) {
  if (!font) return;
  for (i32 i = 0; i < font->page_count; ++i) gfx_destroy_texture(font->pages[i].texture);
  if (font->kerning) allocator_free(font->allocator, font->kerning);
  allocator_free(font->allocator, font);
}

// ---- lookups ----------------------------------------------------------------------------

const glyph_t* font_find_glyph(const font_t* font, u32 code_point) {
  // Low code points index the array directly and skip the hash.
  if (code_point < FONT_DIRECT_GLYPHS) return &font->glyphs[code_point];
  i32 slot = font_table_find(font->glyph_keys, font->glyph_capacity, hash_u32(code_point, 0));
  // A code point without a glyph gives the fallback glyph, so callers need no null check but must
  // compare the id to notice the miss.
  return &font->glyphs[slot < 0 ? (u32)FONT_FALLBACK_GLYPH : font->glyph_values[slot]];
}

const glyph_t* font_find_glyph_by_name(const font_t* font, u32 name_id) {
  i32 slot = font_table_find(font->name_keys, font->name_capacity, name_id);
  // Names from the file come before aliases, so an alias with the name of an existing glyph has no
  // effect.
  if (slot >= 0) return &font->glyphs[font->name_values[slot]];
  slot = font_table_find(font->alias_keys, FONT_ALIAS_CAPACITY, name_id);
  return &font->glyphs[slot < 0 ? (u32)FONT_FALLBACK_GLYPH : font->alias_glyphs[slot]];
}

void font_add_glyph_alias(font_t* font, const char* alias, const char* target) {
  font_add_glyph_alias_id(font, hash_name(alias), hash_name(target));
}

void font_add_glyph_alias_id(font_t* font, u32 alias_id, u32 target_id) {
  i32 slot = font_table_find(font->name_keys, font->name_capacity, target_id);
  // The target must be a name from the file: an alias of an alias is not followed, and an unknown
  // target is ignored.
  if (slot < 0) return;
  // Stores the glyph's index, so a lookup through an alias takes one step. Adding an alias again
  // replaces its target; when the table is full, a new one is dropped silently.
  font_table_insert(font->alias_keys, font->alias_glyphs, FONT_ALIAS_CAPACITY, alias_id, font->name_values[slot]);
}

void font_clear_glyph_aliases(font_t* font) {
  memset(font->alias_keys, 0, sizeof font->alias_keys);
  memset(font->alias_glyphs, 0, sizeof font->alias_glyphs);
}

// ---- walking and measuring ----------------------------------------------------------------

const glyph_t* font_next_char(const font_t* font, const char* text, i32* position) {
  if (!text) return nullptr;
  const u8* s = (const u8*)text;
  i32 at = *position;
  u8 c = s[at];
  // The position stays on the terminating zero; font_wrap_at_spaces and font_wrap_cjk step over it
  // themselves to copy it.
  if (c == 0) return nullptr;
  if (c != '{') {
    // The number of leading one bits tells the UTF-8 form: 0 is ASCII, 1 a continuation byte, and
    // 2 or more the length of the sequence.
    u32 lead_ones = 0;
    while (lead_ones < 8 && (c & (0x80u >> lead_ones))) ++lead_ones;
    ++at;
    u32 code;
    if (lead_ones == 0) {
      code = c;
    } else if (lead_ones == 1) {
      code = c & 0x3Fu;  // a stray continuation byte
    } else {
      // Keeps the payload bits of the lead byte. For E3 81 82 there are three leading ones, so the
      // mask is 15 and the code goes 3, then 3 << 6 | 1 = 193, then 193 << 6 | 2 = 0x3042. Seven
      // or eight ones leave no payload.
      code = lead_ones >= 7 ? 0 : c & ((1u << (7 - lead_ones)) - 1);
      // Stops at a zero byte, so a sequence cut off by the end of the text does not carry the
      // position past it.
      for (u32 i = 1; i < lead_ones && s[at]; ++i) code = code << 6 | (s[at++] & 0x3Fu);
    }
    *position = at;
    return font_find_glyph(font, code);
  }
  // A lone brace at the end of the text is not drawn; the walk ends with the position on the zero.
  if (s[at + 1] == 0) {
    *position = at + 1;
    return nullptr;
  }
  // A doubled brace is the escape for one literal '{'.
  if (s[at + 1] == '{') {
    *position = at + 2;
    return font_find_glyph(font, '{');
  }
  const char* close = strchr(text + at + 1, '}');
  // Without a closing brace the rest of the text is skipped and the walk ends.
  if (!close) {
    *position = at + 1 + (i32)strlen(text + at + 1);
    return nullptr;
  }
  u32 length = (u32)(close - (text + at + 1));
  const glyph_t* named = font_find_glyph_by_name(font, hash_bytes(0, text + at + 1, length));
  // For "{ok}" at position 0 the length is 2 and the walk goes on at 4. An unknown name falls
  // through instead: the brace is drawn as itself and the name is read as ordinary text.
  if (named->id != FONT_FALLBACK_GLYPH) {
    *position = at + 2 + (i32)length;
    return named;
  }
  *position = at + 1;
  return font_find_glyph(font, '{');
}

// The order of the pair counts: the amount for A before V says nothing about V before A. A pair
// without an entry gives 0.
i32 font_kerning_amount(const font_t* font, u32 first, u32 second) {
  font_kerning_t* k = font->kerning;
  if (!k) return 0;
  i32 slot = font_table_find(font_kerning_keys(k), k->capacity, first << 16 | second);
  return slot < 0 ? 0 : font_kerning_amounts(k)[font_kerning_values(k)[slot]];
}

// Adds advances and kerning along one line: advances 10 and 8 with a kerning of -2 give 16. A
// newline gets no special treatment and counts with its own advance.
i32 font_measure_text(const font_t* font, const char* text) {
  i32 width = 0, at = 0;
  u32 previous = 0;
  while (const glyph_t* g = font_next_char(font, text, &at)) {
    width += g->xadvance + font_kerning_amount(font, previous, g->id);
    previous = g->id;
  }
  return width;
}

// ---- line breakers ----------------------------------------------------------------------

// The output of a breaker: bytes go in while there is room, one byte is always
// kept for the terminating zero.
struct font_wrap_out_t {
  char* data;
  i32 size;
  // Bytes written so far, without the terminating zero; at most size - 1 when there is room at
  // all.
  i32 length;
};

// Bytes past the room are dropped silently, so the breakers still count the breaks of the whole
// text when the output is cut short.
static void font_wrap_put(font_wrap_out_t* out, const char* bytes, i32 count) {
  for (i32 i = 0; i < count && out->length < out->size - 1; ++i) out->data[out->length++] = bytes[i];
}

static void font_wrap_finish(font_wrap_out_t* out) {
  // An output of size 0 has no byte for the zero and is left untouched.
  if (out->size > 0) out->data[out->length] = 0;
}

i32 font_wrap_text(const font_t* font, char* out, i32 out_size, const char* text, i32 width) {
  return font_wrap_at_spaces(font, out, out_size, text, width, font_next_char);
}

// Takes the text word by word, tests whether the word still fits and then copies it with its
// delimiter. With advances of 1 and a width of 10, "aaaa bbbb cccc" leaves 5 and then 0, so the
// third word moves to a new line: the space before it becomes a newline, the result is 1, and 6
// remain. `next` decides how characters are read and must advance the position.
i32 font_wrap_at_spaces(const font_t* font, char* out_data, i32 out_size, const char* text, i32 width,
                        font_glyph_reader_fn next) {
  font_wrap_out_t out = {out_data, out_size, 0};
  i32 breaks = 0, remaining = width, read = 0, copied = 0;
  u32 delimiter = 0;
  if (!text) {
    font_wrap_finish(&out);
    return 0;
  }
  do {
    i32 word = 0, delimiter_advance = 0;
    for (;;) {
      const glyph_t* g = next(font, text, &read);
      if (!g) {
        delimiter = 0;
        ++read;  // the terminating zero is copied with the last word
        break;
      }
      // The delimiter's advance is kept apart from the word, because a word may fit where its
      // trailing space does not.
      if (g->id == 0 || g->id == '\n' || g->id == ' ') {
        delimiter = g->id;
        delimiter_advance = g->xadvance;
        break;
      }
      word += g->xadvance;
    }
    // With 4 left, a word of 4 and a space of 1 fit and leave -1, which sends the next word to a
    // new line. A word too wide for an empty line is kept whole.
    if (word <= remaining) {
      remaining -= word + delimiter_advance;
    } else if (remaining != width) {
      // The space that ended the previous word becomes the break.
      if (out.length > 0 && out.data[out.length - 1] == ' ') out.data[out.length - 1] = '\n';
      ++breaks;
      // The new line already holds this word and its delimiter.
      remaining = width - delimiter_advance - word;
    }
    if (delimiter == '\n') {
      // A newline in the text counts as a break too, and the next line starts with the full width.
      ++breaks;
      remaining = width;
    }
    // Copied after the break test, so that the last byte of the output is still the previous
    // word's space when it is turned into a newline. The bytes come from the text itself, so
    // "{name}" stays unresolved in the output.
    font_wrap_put(&out, text + copied, read - copied);
    copied = read;
  } while (delimiter != 0);
  font_wrap_finish(&out);
  return breaks;
}

// A linear search, because the tables are not sorted.
static bool font_in_table(const u32* table, u32 count, u32 code_point) {
  for (u32 i = 0; i < count; ++i) {
    if (table[i] == code_point) return true;
  }
  return false;
}

struct font_cjk_rules_t {
  const u32* no_break_after;
  u32 after_count;
  const u32* no_break_before;
  u32 before_count;
};

// Segments end after every character except around the language's
// no-break-after and no-break-before characters; a segment that does not fit
// the line gets a break inserted before it.
static i32 font_wrap_cjk(const font_cjk_rules_t* rules, const font_t* font, char* out_data, i32 out_size,
                         const char* text, i32 width) {
  font_wrap_out_t out = {out_data, out_size, 0};
  i32 breaks = 0, remaining = width, read = 0;
  // A null text skips the loop and gives an empty string and no breaks.
  bool end = !text;
  while (!end) {
    i32 start = read, segment = 0;
    for (;;) {
      const glyph_t* g = font_next_char(font, text, &read);
      if (!g) {
        ++read;  // copy the terminating zero
        end = true;
        break;
      }
      if (g->id == 0) {
        end = true;
        break;
      }
      // Writes the text up to and including the newline, then starts a new segment without leaving
      // the loop.
      if (g->id == '\n') {
        ++breaks;
        remaining = width;
        font_wrap_put(&out, text + start, read - start);
        start = read;
        segment = 0;
        continue;
      }
      segment += g->xadvance;
      // The character must not end a line, so the segment goes on and takes in the next one.
      if (font_in_table(rules->no_break_after, rules->after_count, g->id)) continue;
      // Looks ahead on a copy of the position, so the next character is not consumed. One that
      // must not start a line joins this segment.
      i32 peek = read;
      const glyph_t* next = font_next_char(font, text, &peek);
      if (!next || !font_in_table(rules->no_break_before, rules->before_count, next->id)) break;
    }
    // With a width of 3 and advances of 1, two letters leave 1; a third letter followed by U+3002
    // forms a segment of 2, so the break goes before that letter and the full stop stays with it.
    // A segment too wide for a fresh line gets no break.
    if (segment > remaining && remaining != width) {
      // The newline is inserted, not put in place of a space as in font_wrap_at_spaces, so the
      // output can grow by one byte per break.
      font_wrap_put(&out, "\n", 1);
      ++breaks;
      remaining = width - segment;
    } else if (segment <= remaining) {
      remaining -= segment;
    }
    font_wrap_put(&out, text + start, read - start);
  }
  font_wrap_finish(&out);
  return breaks;
}

// Works on arrays alone; for a pointer it would give a wrong count.
#define FONT_COUNT(a) (u32)(sizeof(a) / sizeof(a[0]))

// Unicode code points, compared with glyph ids. The straight quotes U+0022 and U+0027 are in both
// lists of each language, so they stay with their neighbours on both sides.
static const u32 ZH_CN_NO_BREAK_AFTER[] = {
    0x0024, 0x0028, 0x00A3, 0x00A5, 0x00B7, 0x0027, 0x0022, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x301D, 0xFE59, 0xFE5B, 0xFF04, 0xFF08, 0xFF0E, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5};
static const u32 ZH_CN_NO_BREAK_BEFORE[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2, 0x00B0, 0x00B7, 0x0027,
    0x0022, 0x2020, 0x2021, 0x203A, 0x2103, 0x2236, 0x3001, 0x3002, 0x3003, 0x3006, 0x3015, 0x3017, 0x301E, 0xFE5A,
    0xFE5C, 0xFF01, 0xFF02, 0xFF05, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E};
static const u32 ZH_TW_NO_BREAK_AFTER[] = {
    0x0028, 0x005B, 0x007B, 0x00A3, 0x00A5, 0x0027, 0x0022, 0x2035, 0x3008, 0x300A, 0x300C, 0x300E, 0x3014, 0x301D,
    0xFE34, 0xFE59, 0xFE5B, 0xFF08, 0xFF5B, 0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43, 0xFE4F};
// Includes the space U+0020, as the Japanese list does: a space stays on the line of the character
// before it.
static const u32 ZH_TW_NO_BREAK_BEFORE[] = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2, 0x00B7, 0x2013,
    0x2014, 0x0020, 0x0027, 0x0022, 0x2022, 0x3001, 0x3002, 0x3006, 0x301E, 0x3015, 0x3009, 0x300B,
    0x300D, 0xFE30, 0xFE31, 0xFE32, 0xFE33, 0xFE50, 0xFE51, 0xFE52, 0xFE53, 0xFE54, 0xFE55, 0xFE56,
    0xFE58, 0xFE5A, 0xFE5C, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFE36, 0xFE38,
    0xFE3A, 0xFE3C, 0xFE3E, 0xFE40, 0xFE42, 0xFE57, 0xFF3D, 0xFF5C, 0xFF5D, 0xFF64};
static const u32 JA_JP_NO_BREAK_AFTER[] = {0x0028, 0x005B, 0xFF5B, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
                                           0x3010, 0x3018, 0x3016, 0x301D, 0x0027, 0x0022, 0xFF5F, 0x00AB};
// Besides closing marks this holds the small kana and the long vowel mark U+30FC, which belong to
// the character before them.
static const u32 JA_JP_NO_BREAK_BEFORE[] = {
    0x0029, 0x005D, 0xFF5D, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017, 0x301F, 0x0027,
    0x0022, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3,
    0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8,
    0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x303B, 0x2010, 0x30A0, 0x2013, 0x301C,
    0x003F, 0x0020, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x3001, 0x003A, 0x003B, 0x002C, 0x3002,
    0x002E};

static const font_cjk_rules_t FONT_RULES_ZH_CN = {ZH_CN_NO_BREAK_AFTER, FONT_COUNT(ZH_CN_NO_BREAK_AFTER),
                                                  ZH_CN_NO_BREAK_BEFORE, FONT_COUNT(ZH_CN_NO_BREAK_BEFORE)};
static const font_cjk_rules_t FONT_RULES_ZH_TW = {ZH_TW_NO_BREAK_AFTER, FONT_COUNT(ZH_TW_NO_BREAK_AFTER),
                                                  ZH_TW_NO_BREAK_BEFORE, FONT_COUNT(ZH_TW_NO_BREAK_BEFORE)};
static const font_cjk_rules_t FONT_RULES_JA_JP = {JA_JP_NO_BREAK_AFTER, FONT_COUNT(JA_JP_NO_BREAK_AFTER),
                                                  JA_JP_NO_BREAK_BEFORE, FONT_COUNT(JA_JP_NO_BREAK_BEFORE)};
// A changed table needs its number here changed too, so an entry lost or added by accident stops
// the build.
static_assert(FONT_COUNT(ZH_CN_NO_BREAK_AFTER) == 24 && FONT_COUNT(ZH_CN_NO_BREAK_BEFORE) == 42, "zh-cn tables");
static_assert(FONT_COUNT(ZH_TW_NO_BREAK_AFTER) == 28 && FONT_COUNT(ZH_TW_NO_BREAK_BEFORE) == 58, "zh-tw tables");
static_assert(FONT_COUNT(JA_JP_NO_BREAK_AFTER) == 16 && FONT_COUNT(JA_JP_NO_BREAK_BEFORE) == 79, "ja-jp tables");

i32 font_wrap_text_zh_cn(const font_t* font, char* out, i32 out_size, const char* text, i32 width) {
  return font_wrap_cjk(&FONT_RULES_ZH_CN, font, out, out_size, text, width);
}
i32 font_wrap_text_zh_tw(const font_t* font, char* out, i32 out_size, const char* text, i32 width) {
  return font_wrap_cjk(&FONT_RULES_ZH_TW, font, out, out_size, text, width);
}
i32 font_wrap_text_ja_jp(const font_t* font, char* out, i32 out_size, const char* text, i32 width) {
  return font_wrap_cjk(&FONT_RULES_JA_JP, font, out, out_size, text, width);
}

// Korean text uses the breaker for spaces, the same one that unlisted locales get.
const font_line_breaker_t s_font_line_breakers[FONT_LINE_BREAKER_COUNT] = {
    {"zh-cn", font_wrap_text_zh_cn},
    {"zh-tw", font_wrap_text_zh_tw},
    {"ja-jp", font_wrap_text_ja_jp},
    {"ko-kr", font_wrap_text},
};

// Starts as the breaker for spaces; it is not const, so a breaker picked with
// font_line_breaker_for can be assigned to it.
font_line_breaker_fn s_font_wrap_text = font_wrap_text;

font_line_breaker_fn font_line_breaker_for(const char* locale) {
  for (const font_line_breaker_t& row : s_font_line_breakers) {
    // The match is exact and case-sensitive: "zh-CN" or a bare "zh" gets the breaker for spaces,
    // as a null locale does.
    if (locale && strcmp(row.locale, locale) == 0) return row.breaker;
  }
  return font_wrap_text;
}
