// Bitmap fonts: binary BMFont (version 3) files with up to four page images,
// glyph lookup by code point and by name, UTF-8 text walking with "{name}" icon
// escapes, measurement with kerning and line breaking per writing system.
//
//     font_loader_t loader = {};
//     font_t* font = font_load(&loader, "fonts/body.fnt");
//     i32 width = font_measure_text(font, "Press {button_a} to start");
//     char out[1024];
//     i32 breaks = s_font_wrap_text(font, out, sizeof out, text, 200);
//     font_free(font);
//
// A font is one allocation (record, hashed tables, glyphs) plus a kerning
// table. Code points below 128 index the glyph array directly; others and glyph
// names go through hashed tables kept at most half full. Every failed lookup
// gives the fallback glyph in slot 127 (a copy of '?' with id 127). Block sizes,
// record tables and page names are checked against the file and their block, so
// a bad file is refused (null) rather than read past. Walking, measuring and
// breaking allocate nothing. A font that cannot be read or is refused logs one
// line naming it on the "text" channel; nothing else logs. There is no shaping,
// no right-to-left text and no rendering here (the draw commands read glyph
// records straight out of font_t).
#pragma once

#include "core/allocator.h"
#include "core/types.h"
#include "gfx/texture_file.h"

enum {
  FONT_MAX_PAGES = 4,
  FONT_ALIAS_CAPACITY = 256,
  FONT_DIRECT_GLYPHS = 128,  // code points below this index the glyph array directly
  FONT_FALLBACK_GLYPH = 127,
  FONT_PATH_CAPACITY = 260,
  FONT_BLOCK_TYPES = 7,  // block types 1 to 6; slot 0 unused
};

// File block types.
enum : u8 {
  FONT_BLOCK_INFO = 1,
  FONT_BLOCK_COMMON = 2,
  FONT_BLOCK_PAGES = 3,
  FONT_BLOCK_CHARS = 4,
  FONT_BLOCK_KERNING = 5,
  FONT_BLOCK_GLYPH_NAMES = 6,
};

enum {
  FONT_CHAR_RECORD_SIZE = 20,
  FONT_KERNING_RECORD_SIZE = 10,
  FONT_NAME_RECORD_SIZE = 8,
};

// A glyph: its rectangle in a page image and how it sits on the line (pixels).
struct glyph_t {
  u32 id;  // code point
  u16 x, y, width, height;
  i16 xoffset, yoffset, xadvance;
  u16 page;
};
static_assert(sizeof(glyph_t) == 20, "a glyph is 20 bytes");

struct font_page_t {
  u16 texture;
  u32 width, height;
};

// Kerning table header; keys, values and amounts follow in the same allocation.
struct font_kerning_t {
  u32 capacity;
  u32 pair_count;
};

struct font_t {
  allocator_t* allocator;
  i32 page_count;
  font_page_t pages[FONT_MAX_PAGES];
  u32 alias_keys[FONT_ALIAS_CAPACITY];    // name identifier; 0 or 0xFFFFFFFF marks a free slot
  u32 alias_glyphs[FONT_ALIAS_CAPACITY];  // glyph index
  glyph_t* glyphs;                        // glyph_count entries
  u32* glyph_keys;                        // hash_u32(code point, 0) -> glyph index, code points of 128 and more
  u32* glyph_values;
  u32* name_keys;  // name identifier -> glyph index
  u32* name_values;
  font_kerning_t* kerning;  // null when the file has no kerning pairs
  u32 glyph_capacity, name_capacity, glyph_count;
  i32 line_height, base;
  i32 glyph_margin;  // extra pixels the rich-text executor adds around each glyph; 0 after loading
};

// One block of the file in memory.
struct font_block_view_t {
  const u8* data;
  i32 size;
};

// Scratch state of one load; the caller supplies it zero-filled.
struct font_loader_t {
  char directory[FONT_PATH_CAPACITY];  // the path up to and including its last '/'
  allocator_t* allocator;
  const char* path;
  u8* data;
  u64 size;
  font_block_view_t blocks[FONT_BLOCK_TYPES];  // by block type
  font_t* font;
  texture_pixels_t pages[FONT_MAX_PAGES];  // decoded, until font_finish makes them textures
  i32 decoded_pages;
  i32 status;  // of font_decode: 0 ready, FONT_UNREADABLE or FONT_REFUSED
};

enum : i32 { FONT_UNREADABLE = -1, FONT_REFUSED = -2 };

// Loads the font file at `path` and its page images: the font, or null with
// nothing left allocated.
font_t* font_load(font_loader_t* loader, const char* path);

// font_load in two halves, so that reading, checking and decoding the pages
// may run on another thread than the graphics calls:
//
//     font_loader_t loader = {};
//     font_decode(&loader, "fonts/body.fnt");  // any thread: no graphics, no log
//     ...
//     font_t* font = font_finish(&loader);     // the graphics thread
//
// font_decode returns the loader's status; font_finish makes the page textures
// and returns what font_load would have, logging what it would have logged,
// and leaves nothing in the loader. The path must live until font_finish.
// font_decoded_drop gives up a decoded font instead (a loading abandoned).
i32 font_decode(font_loader_t* loader, const char* path);
font_t* font_finish(font_loader_t* loader);
void font_decoded_drop(font_loader_t* loader);
void font_free(font_t* font);

// The steps of font_load, each 0 or -1.
i32 font_alloc(font_loader_t* loader);
i32 font_build_kerning(font_loader_t* loader);
i32 font_build_glyphs(font_loader_t* loader);

// Never null: unknown code points and names give slot 127.
const glyph_t* font_find_glyph(const font_t* font, u32 code_point);
const glyph_t* font_find_glyph_by_name(const font_t* font, u32 name_id);
// Makes `alias` resolve to the glyph the font's own name table gives `target`;
// nothing when the target is unknown or the alias table is full.
void font_add_glyph_alias(font_t* font, const char* alias, const char* target);
// The same with both names given as their name identifiers (hash_name).
void font_add_glyph_alias_id(font_t* font, u32 alias_id, u32 target_id);
// Empties the alias table.
void font_clear_glyph_aliases(font_t* font);

// The glyph of the character at byte *position, advancing it; null at the end.
const glyph_t* font_next_char(const font_t* font, const char* text, i32* position);
// Width of the text as one line, kerning included.
i32 font_measure_text(const font_t* font, const char* text);

// The kerning between two glyph ids (0 when the pair has none); measuring and
// drawing both add it before the second glyph.
i32 font_kerning_amount(const font_t* font, u32 first, u32 second);

// ---- line breakers ----------------------------------------------------------------------

// Copies `text` into `out` with line breaks for `width` pixels and returns the
// number of line-break characters in the output. The output is always
// zero-terminated (cut short when `out_size` bytes do not hold it all).
typedef i32 (*font_line_breaker_fn)(const font_t* font, char* out, i32 out_size, const char* text, i32 width);

i32 font_wrap_text(const font_t* font, char* out, i32 out_size, const char* text, i32 width);  // at spaces

// The glyph of the next character of `text` at *position, moving past it; null
// at the end, with *position left on the terminating zero.
typedef const glyph_t* (*font_glyph_reader_fn)(const font_t* font, const char* text, i32* position);

// font_wrap_text's breaking at spaces over the glyphs `next` reads, so texts
// with markup break the same way (words end at a glyph whose id is 0, '\n' or
// ' ', and at the end).
i32 font_wrap_at_spaces(const font_t* font, char* out, i32 out_size, const char* text, i32 width,
                        font_glyph_reader_fn next);
i32 font_wrap_text_zh_cn(const font_t* font, char* out, i32 out_size, const char* text, i32 width);
i32 font_wrap_text_zh_tw(const font_t* font, char* out, i32 out_size, const char* text, i32 width);
i32 font_wrap_text_ja_jp(const font_t* font, char* out, i32 out_size, const char* text, i32 width);

struct font_line_breaker_t {
  const char* locale;
  font_line_breaker_fn breaker;
};
enum { FONT_LINE_BREAKER_COUNT = 4 };
extern const font_line_breaker_t s_font_line_breakers[FONT_LINE_BREAKER_COUNT];

// The active breaker; starts as font_wrap_text.
extern font_line_breaker_fn s_font_wrap_text;

// The breaker of the table row whose locale equals `locale`, else font_wrap_text.
font_line_breaker_fn font_line_breaker_for(const char* locale);
