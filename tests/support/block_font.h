// The block font of the picture tests: solid glyphs 'A' 6 wide, 'i' 2 and
// '?' 6 (the fallback), each advancing its width so a line's ink spans
// exactly its measured width, all BLOCK_GLYPH_HEIGHT high and one pixel apart
// on a 32 x 16 page (the text executor samples a one-texel border around
// each); the space advances 4 and is blank; lines are BLOCK_LINE_HEIGHT apart.
// Only the description and its page: writing them out is the caller's.
#pragma once

#include <vector>

#include "asset_writers/font_writer.h"
#include "picture.h"

const i32 BLOCK_LINE_HEIGHT = 10, BLOCK_GLYPH_HEIGHT = 8;

// The block font with its first page named "blocks_0.png".
inline font_writer_desc_t block_font_desc(u16 base = 0) {
  font_writer_desc_t d;
  d.line_height = BLOCK_LINE_HEIGHT;
  d.base = base;
  d.scale_width = 32, d.scale_height = 16;
  d.pages = {"blocks_0.png"};
  d.glyphs = {{'A', 1, 1, 6, BLOCK_GLYPH_HEIGHT, 0, 0, 6, 0},
              {'i', 9, 1, 2, BLOCK_GLYPH_HEIGHT, 0, 0, 2, 0},
              {'?', 13, 1, 6, BLOCK_GLYPH_HEIGHT, 0, 0, 6, 0},
              {' ', 0, 0, 0, 0, 0, 0, 4, 0}};
  return d;
}

// The page of a font whose glyphs are solid: opaque white on the glyphs' rectangles, `clear` elsewhere.
inline std::vector<u32> solid_glyph_page(const font_writer_desc_t& d, u32 clear) {
  std::vector<u32> page((size_t)d.scale_width * d.scale_height, clear);
  for (const font_writer_glyph_t& g : d.glyphs) {
    for (u32 y = g.y; y < (u32)g.y + g.height; ++y) {
      for (u32 x = g.x; x < (u32)g.x + g.width; ++x) page[y * d.scale_width + x] = WHITE;
    }
  }
  return page;
}
