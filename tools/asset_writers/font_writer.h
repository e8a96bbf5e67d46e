// Bitmap font files written from a description: binary BMFont version 3 (info,
// common, pages, chars, kerning pairs) plus the engine's block 6 naming icon
// glyphs, as font_load reads them. Page images are written by the caller.
//
//     font_writer_desc_t d;
//     d.line_height = 10; d.base = 8; d.pages = {"body_0.png"};
//     d.glyphs.push_back({'A', 0, 0, 6, 8, 0, 0, 7, 0});
//     d.kerning.push_back({'A', 'V', -1});
//     d.names.push_back({"button_a", 0xE000});
//     std::vector<u8> file;
//     font_writer_write(d, &file);
//
// Blocks are written in type order, kerning and names only when not empty.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct font_writer_glyph_t {
  u32 id;
  u16 x, y, width, height;
  i16 xoffset, yoffset, xadvance;
  u8 page;
};

struct font_writer_kerning_t {
  u32 first, second;
  i16 amount;
};

struct font_writer_name_t {
  std::string name;  // stored as its name identifier
  u32 code_point;
};

struct font_writer_desc_t {
  std::string face = "placeholder";
  i16 size = 8;
  u16 line_height = 0, base = 0;
  u16 scale_width = 0, scale_height = 0;  // the page images' size
  std::vector<std::string> pages;         // file names beside the font
  std::vector<font_writer_glyph_t> glyphs;
  std::vector<font_writer_kerning_t> kerning;
  std::vector<font_writer_name_t> names;
};

// Replaces *out with the font file; false when a block does not fit its size field.
bool font_writer_write(const font_writer_desc_t& desc, std::vector<u8>* out);

// Appends one block (type, signed 32-bit size, bytes) to *out: for tests and
// tools that build files the writer would not.
void font_writer_block(std::vector<u8>* out, u8 type, const std::vector<u8>& bytes);

// Writes an RGBA page image (red in the low byte) as a PNG file; false when it
// cannot be written.
bool font_writer_page_png(const char* path, u32 width, u32 height, const std::vector<u32>& pixels);
