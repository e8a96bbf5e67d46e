// Placeholder bitmap fonts from console fonts: the PSF reader and the page layout.
#include "asset_writers/psf_font_source.h"

#include <zlib.h>

const char* const PSF_PLACEHOLDER_ICON_NAME = "icon_confirm";

static u32 psf_u32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

// The whole file, inflated when it is gzip-compressed (gzread passes plain files through).
static bool psf_read_file(const char* path, std::vector<u8>* bytes) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  u8 buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  gzclose(f);
  return n == 0;
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table at *at.
static u32 psf_utf8(const std::vector<u8>& b, size_t* at) {
  u8 c = b[(*at)++];
  u32 extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  u32 code = extra ? c & (0x3F >> extra) : c;
  for (u32 i = 0; i < extra && *at < b.size(); ++i) code = code << 6 | (b[(*at)++] & 0x3F);
  return code;
}

bool psf_font_read(const char* path, psf_font_t* font, std::string* error) {
  std::vector<u8> b;
  if (!psf_read_file(path, &b)) return *error = std::string("cannot read ") + path, false;
  u32 count, height, width, glyph_size, header;
  bool unicode, version2 = b.size() >= 32 && psf_u32(b.data()) == 0x864AB572u;
  if (version2) {
    header = psf_u32(&b[8]);
    unicode = psf_u32(&b[12]) & 1;
    count = psf_u32(&b[16]);
    glyph_size = psf_u32(&b[20]);
    height = psf_u32(&b[24]);
    width = psf_u32(&b[28]);
  } else if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    header = 4;
    unicode = b[2] & 0x06;
    count = b[2] & 1 ? 512 : 256;
    glyph_size = height = b[3];
    width = 8;
  } else {
    return *error = std::string(path) + " is not a PSF font", false;
  }
  u32 row_bytes = (width + 7) / 8;
  if (width == 0 || width > 32 || height == 0 || height > 64 || glyph_size < row_bytes * height || count > 65536 ||
      header > b.size() || (u64)count * glyph_size > b.size() - header) {
    return *error = std::string(path) + ": unsupported or truncated PSF font", false;
  }
  font->width = width;
  font->height = height;
  font->rows.assign((size_t)count * height, 0);
  for (u32 g = 0; g < count; ++g) {
    for (u32 y = 0; y < height; ++y) {
      u32 row = 0;
      for (u32 i = 0; i < row_bytes; ++i) row = row << 8 | b[header + g * glyph_size + y * row_bytes + i];
      font->rows[(size_t)g * height + y] = row >> (row_bytes * 8 - width);
    }
  }
  font->code_glyph.assign(65536, -1);
  size_t at = header + (size_t)count * glyph_size;
  if (!unicode) {
    for (u32 g = 0; g < count && g < 65536; ++g) font->code_glyph[g] = (i32)g;
    return true;
  }
  // Per glyph: code points, then sequences (after a marker) that are skipped, then the terminator.
  for (u32 g = 0; g < count && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      u32 code;
      if (version2) {
        if (b[at] == 0xFF) { ++at; break; }
        if (b[at] == 0xFE) { ++at; in_sequence = true; continue; }
        code = psf_utf8(b, &at);
      } else {
        if (at + 1 >= b.size()) { at = b.size(); break; }
        code = b[at] | b[at + 1] << 8;
        at += 2;
        if (code == 0xFFFF) break;
        if (code == 0xFFFE) { in_sequence = true; continue; }
      }
      if (!in_sequence && code < 65536 && font->code_glyph[code] < 0) font->code_glyph[code] = (i32)g;
    }
  }
  return true;
}

static u32 psf_pow2(u32 n) {
  u32 p = 1;
  while (p < n) p <<= 1;
  return p;
}

void psf_font_placeholder(const psf_font_t& psf, const std::string& name, font_writer_desc_t* desc,
                          std::vector<u32>* page) {
  const u32 columns = 16, cell_w = psf.width + 2, cell_h = psf.height + 2;
  std::vector<u32> codes;
  for (u32 c = 32; c < 127; ++c) {
    if (psf.code_glyph[c] >= 0) codes.push_back(c);
  }
  codes.push_back(PSF_PLACEHOLDER_ICON);
  u32 rows = ((u32)codes.size() + columns - 1) / columns;
  u32 page_w = psf_pow2(columns * cell_w), page_h = psf_pow2(rows * cell_h);
  page->assign((size_t)page_w * page_h, 0x00FFFFFFu);

  *desc = font_writer_desc_t{};
  desc->face = name;
  desc->size = (i16)psf.height;
  desc->line_height = (u16)psf.height;
  desc->base = (u16)(psf.height - psf.height / 4);
  desc->scale_width = (u16)page_w;
  desc->scale_height = (u16)page_h;
  desc->pages = {name + "_0.png"};
  for (u32 i = 0; i < codes.size(); ++i) {
    u32 x0 = i % columns * cell_w + 1, y0 = i / columns * cell_h + 1;
    for (u32 y = 0; y < psf.height; ++y) {
      u32 row;
      if (codes[i] == PSF_PLACEHOLDER_ICON) {
        // A ring: a button to press.
        row = 0;
        for (u32 x = 0; x < psf.width; ++x) {
          i32 dx = 2 * (i32)x + 1 - (i32)psf.width, dy = 2 * (i32)y + 1 - (i32)psf.height;
          i32 r2 = dx * dx + dy * dy, outer = (i32)(psf.width * psf.width), inner = outer / 3;
          if (r2 <= outer && r2 >= inner) row |= 1u << (psf.width - 1 - x);
        }
      } else {
        row = psf.rows[(size_t)psf.code_glyph[codes[i]] * psf.height + y];
      }
      for (u32 x = 0; x < psf.width; ++x) {
        if (row >> (psf.width - 1 - x) & 1) (*page)[(size_t)(y0 + y) * page_w + x0 + x] = 0xFFFFFFFFu;
      }
    }
    desc->glyphs.push_back({codes[i], (u16)x0, (u16)y0, (u16)psf.width, (u16)psf.height, 0, 0, (i16)psf.width, 0});
  }
  desc->kerning = {{'A', 'V', -1}, {'V', 'A', -1}, {'T', 'o', -1}, {'L', 'T', -1}};
  desc->names = {{PSF_PLACEHOLDER_ICON_NAME, PSF_PLACEHOLDER_ICON}};
}
