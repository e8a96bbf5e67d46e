// Bitmap font files: the BMFont version 3 writer.
#include "asset_writers/font_writer.h"

#include "core/hash.h"

// Only this file writes PNG images: the encoder's functions stay private to it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Appends the lowest `bytes` bytes of v, lowest first: 0x0102 in two bytes becomes 02 01. Higher
// bits are dropped, so 70000 in two bytes is stored as 4464.
static void font_put(std::vector<u8>* b, u32 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b->push_back((u8)(v >> (8 * i)));
}

// The length counts only the content, not the five bytes of type and length before it.
void font_writer_block(std::vector<u8>* out, u8 type, const std::vector<u8>& bytes) {
  out->push_back(type);
  font_put(out, (u32)bytes.size(), 4);
  out->insert(out->end(), bytes.begin(), bytes.end());
}

// Each block is built in b, which is cleared and reused, then appended to file. *out is replaced
// only at the end, so a refused font leaves it as it was.
bool font_writer_write(const font_writer_desc_t& d, std::vector<u8>* out) {
  std::vector<u8> file = {'B', 'M', 'F', 3}, b;
  b.reserve(64);
  // info: size, bits (unicode), charset, stretch 100, aa 1, padding 4 x 0, spacing 1 1, outline 0, face
  font_put(&b, (u16)d.size, 2);
  b.insert(b.end(), {0x02, 0});
  font_put(&b, 100, 2);
  b.insert(b.end(), {1, 0, 0, 0, 0, 1, 1, 0});
  b.insert(b.end(), d.face.begin(), d.face.end());
  b.push_back(0);
  font_writer_block(&file, 1, b);
  // common: line height, base, scale, pages, bits, alpha/red/green/blue channels
  b.clear();
  for (u32 v : {(u32)d.line_height, (u32)d.base, (u32)d.scale_width, (u32)d.scale_height, (u32)d.pages.size()}) {
    font_put(&b, v, 2);
  }
  b.insert(b.end(), {0, 0, 4, 4, 4});
  font_writer_block(&file, 2, b);
  b.clear();
  for (const std::string& page : d.pages) {
    b.insert(b.end(), page.begin(), page.end());
    b.push_back(0);
  }
  font_writer_block(&file, 3, b);
  b.clear();
  for (const font_writer_glyph_t& g : d.glyphs) {
    font_put(&b, g.id, 4);
    // Signed values pass through u16 so that they keep their two's complement form: an xoffset of
    // -1 is written as FF FF. A glyph takes 4 + 7 * 2 + 2 = 20 bytes.
    for (u32 v : {(u32)g.x, (u32)g.y, (u32)g.width, (u32)g.height, (u32)(u16)g.xoffset, (u32)(u16)g.yoffset,
                  (u32)(u16)g.xadvance}) {
      font_put(&b, v, 2);
    }
    b.push_back(g.page);
    b.push_back(15);  // all channels
  }
  font_writer_block(&file, 4, b);
  // A font without kerning gets no block at all, rather than an empty one.
  if (!d.kerning.empty()) {
    b.clear();
    for (const font_writer_kerning_t& k : d.kerning) {
      font_put(&b, k.first, 4);
      font_put(&b, k.second, 4);
      font_put(&b, (u16)k.amount, 2);
    }
    font_writer_block(&file, 5, b);
  }
  // Block 6 is an addition to BMFont's own five: pairs of a name's hash and its code point, 8
  // bytes each.
  if (!d.names.empty()) {
    b.clear();
    for (const font_writer_name_t& n : d.names) {
      font_put(&b, hash_name(n.name.c_str()), 4);
      font_put(&b, n.code_point, 4);
    }
    font_writer_block(&file, 6, b);
  }
  if (file.size() > INT32_MAX) return false;
  *out = std::move(file);
  return true;
}

bool font_writer_page_png(const char* path, u32 width, u32 height, const std::vector<u32>& pixels) {
  // The encoder reads width * height pixels through a bare pointer, so a shorter vector would be
  // read past its end.
  if (pixels.size() != (size_t)width * height) return false;
  // Four channels are taken in memory order, so on a little-endian host red is the lowest byte of
  // each u32. Rows follow each other without padding.
  return stbi_write_png(path, (int)width, (int)height, 4, pixels.data(), (int)(width * 4)) != 0;
}
