// Rich text: UTF-8 text with inline icons and colour markup, drawn as one
// render command with the font's first page as its texture.
//
//     text_style_t style;
//     text_style_init(&style);
//     style.text = "Press {button_a} to <color=ff0000>jump</color>";
//     style.font = font;
//     style.position = {240, 200};
//     style.size = {200, 40};
//     style.align_x = 1;
//     text_draw_push(list, material, depth, &style);  // text and style are copied
//
// Markup: "{name}" draws the font's icon glyph of that name (the fallback
// glyph when the font does not know it); "<color=RRGGBB>" colours what
// follows, opaque, and "</color>" goes back to the colour before; "{{" and
// "<<" are a literal '{' and '<'. Any other tag is ignored; an unterminated
// "{" or "<" ends the text. Colours nest up to TEXT_COLOR_STACK deep (the
// style's own colour included). Deeper tags still colour their text, and
// their closing tags fall back to the deepest colour kept; a "</color>" with
// nothing open is ignored.
//
// Lines break only at spaces and at '\n' ('\r' is ignored), and markup takes
// no width. The executor allocates nothing: its wrapped copy lives on the
// stack. Texts must stay below 65,536 bytes (the command's length field).
// There is no shaping, no right-to-left text, no per-glyph page: every quad
// samples the font's first page.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

struct font_t;
struct render_batch_t;
struct render_list_t;

enum : u32 {
  TEXT_NAME_CAPACITY = 48,  // a name of at most 47 bytes and its zero
  TEXT_COLOR_STACK = 16,
  TEXT_MAX_LENGTH = 65535,
};

enum : u32 {
  TEXT_TOKEN_CHAR = 0,          // code_point
  TEXT_TOKEN_ICON = 1,          // "{name}": name, length
  TEXT_TOKEN_TAG = 2,           // "<name>": name, length
  TEXT_TOKEN_UNTERMINATED = 3,  // "{" or "<" without its closing brace: end = where the text ends
  TEXT_TOKEN_END = 4,
};

struct text_token_t {
  u32 kind;  // TEXT_TOKEN_*
  union {
    u32 code_point;
    i32 end;
    char name[TEXT_NAME_CAPACITY];  // cut to 47 bytes, zero-terminated
  };
  u32 length;  // bytes in name
};

struct text_style_t {
  const char* text;   // UTF-8
  const font_t* font;
  vec2 position;      // where the box's pivot point lands
  vec2 size;          // the box: its width is the wrapping and alignment width
  vec2 pivot;         // fractions of size
  vec2 scale;
  f32 rotation;       // radians
  u32 color;          // RGBA, red in the lowest byte
  u32 max_glyphs;     // quads drawn at most (for text that types itself out)
  i32 line_height;    // 0 or less: the font's
  u8 align_x;         // 0 left, 1 centre, 2 right, per line in the box width
  u8 align_y;         // 0 the font's base, 1 centre of the glyphs' extent, 2 bottom
  u8 wrap;            // break at spaces to the box width
  u8 color_tags;      // obey <color=...> and </color>
  u8 snap;            // floor every vertex after the transform
};

// The payload of a text command: the style from `font` on, then the text's
// length and the text with its zero.
struct text_draw_cmd_t {
  const font_t* font;
  vec2 position, size, pivot, scale;
  f32 rotation;
  u32 color;
  u32 max_glyphs;
  i32 line_height;
  u8 align_x, align_y, wrap, color_tags, snap;
  u16 length;
  char text[1];
};

// Reads the token at byte *position and moves past it. At the end of the text
// (and after an unterminated brace) *position stays on the terminating zero,
// so every later call gives TEXT_TOKEN_END again; a UTF-8 sequence cut by the
// end of the text is never read past its zero.
void text_next_token(const char* text, i32* position, text_token_t* out);

// Copies `text` into `out` (always terminated, cut when out_size bytes do not
// hold it) with the spaces that end overfull lines turned into '\n', for a
// line `width` pixels wide; markup takes no width. Returns the number of line
// breaks in the output. A word wider than the line stays on its own line.
i32 text_wrap_rich(const font_t* font, char* out, i32 out_size, const char* text, i32 width);

void text_style_init(text_style_t* style);

// Appends a text command holding copies of the style and the text under the
// key (depth, material, the font's first page). A full list refuses it
// (logged by the list).
void text_draw_push(render_list_t* list, u16 material, u16 depth, const text_style_t* style);

// The command's executor: lays out, colours, aligns and transforms one quad
// per visible glyph into the batch.
void text_draw_execute(render_batch_t* batch, const void* payload);
