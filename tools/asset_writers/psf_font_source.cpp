// Placeholder bitmap fonts from console fonts: the PSF reader and the page layout.
#include "asset_writers/psf_font_source.h"

#include <zlib.h>

// Reads a PSF console font, version 1 or 2, into row masks and lays its printable ASCII glyphs out
// on one bitmap page together with drawn button icons. psf_font_read fills a psf_font_t whose
// code_glyph maps code points to glyphs; psf_font_placeholder turns that into cells, then into
// pixels and a font_writer_desc_t. Letters and icons share one form, psf_cell_t, with the leftmost
// pixel in the highest used bit, so a single loop draws them all. The reader has to succeed first,
// since the layout relies on its size limits and its full code_glyph table.
const char* const PSF_PLACEHOLDER_ICON_NAME = "icon_confirm";

// Reads the lowest byte first whatever the host's byte order; the casts come before the shifts so
// that a high top byte cannot overflow an int.
static u32 psf_u32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

// The whole file, inflated when it is gzip-compressed (gzread passes plain files through).
static bool psf_read_file(const char* path, std::vector<u8>* bytes) {
  // Appends to *bytes, so the caller passes an empty vector.
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  u8 buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  gzclose(f);
  // gzread ends with 0 at the end of the file and a negative number on an error, so a file that
  // breaks off in an error is not taken as whole.
  return n == 0;
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table at *at.
static u32 psf_utf8(const std::vector<u8>& b, size_t* at) {
  u8 c = b[(*at)++];
  // The lead byte tells how many bytes follow. For C3 A9 one follows: C3 & 1F = 3, then 3 << 6 |
  // 29 gives E9 (all hexadecimal). *at must be inside the data on entry; a sequence cut off by the
  // end yields the bits read so far.
  u32 extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  u32 code = extra ? c & (0x3F >> extra) : c;
  for (u32 i = 0; i < extra && *at < b.size(); ++i) code = code << 6 | (b[(*at)++] & 0x3F);
  return code;
}

bool psf_font_read(const char* path, psf_font_t* font, std::string* error) {
  std::vector<u8> b;
  if (!psf_read_file(path, &b)) return *error = std::string("cannot read ") + path, false;
  u32 count, height, width, glyph_size, header;
  // A version 2 header is 32 bytes long, so the size is tested before a field of it is read.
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
    // In version 1 the third byte holds flags: bit 0 means 512 glyphs instead of 256, and either
    // of the next two bits means a Unicode table follows.
    unicode = b[2] & 0x06;
    count = b[2] & 1 ? 512 : 256;
    // Version 1 glyphs are 8 pixels wide, one byte a row, so the byte count is also the height.
    glyph_size = height = b[3];
    width = 8;
  } else {
    return *error = std::string(path) + " is not a PSF font", false;
  }
  u32 row_bytes = (width + 7) / 8;
  // A row has to fit a 32-bit mask, hence the width limit. The header size is compared before it
  // is subtracted, and the product is taken in 64 bits, so neither can wrap round and let a short
  // file through.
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
      // Drops the padding at the right end of the row. A glyph 12 wide has 2 bytes a row, and the
      // shift by 4 puts its leftmost pixel in bit 11.
      font->rows[(size_t)g * height + y] = row >> (row_bytes * 8 - width);
    }
  }
  // -1 marks a code point without a glyph.
  font->code_glyph.assign(65536, -1);
  size_t at = header + (size_t)count * glyph_size;
  if (!unicode) {
    // Without a table the glyph's number is its code point.
    for (u32 g = 0; g < count && g < 65536; ++g) font->code_glyph[g] = (i32)g;
    return true;
  }
  // Per glyph: code points, then sequences (after a marker) that are skipped, then the terminator.
  for (u32 g = 0; g < count && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      u32 code;
      if (version2) {
        // FF ends a glyph's list and FE starts a sequence; neither byte occurs in UTF-8, so both
        // can be tested before decoding.
        if (b[at] == 0xFF) { ++at; break; }
        if (b[at] == 0xFE) { ++at; in_sequence = true; continue; }
        code = psf_utf8(b, &at);
      } else {
        // A lone last byte cannot be a code; moving to the end stops the outer loop as well.
        if (at + 1 >= b.size()) { at = b.size(); break; }
        code = b[at] | b[at + 1] << 8;
        at += 2;
        if (code == 0xFFFF) break;
        if (code == 0xFFFE) { in_sequence = true; continue; }
      }
      // Codes in a sequence are still decoded, to step past them, but not mapped. When two glyphs
      // claim one code point, the first keeps it.
      if (!in_sequence && code < 65536 && font->code_glyph[code] < 0) font->code_glyph[code] = (i32)g;
    }
  }
  return true;
}

// The smallest power of two not below n: 224 gives 256, and 256 stays 256.
static u32 psf_pow2(u32 n) {
  u32 p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The named icons beside "icon_confirm": the keyboard keys the game's hints
// name, drawn as a framed key with its label, and the buttons of the three
// pad sets, drawn as a ring with the button's label and the set's mark (one,
// two or three dots along the bottom), so that a picture shows which was chosen.
struct psf_icon_t {
  const char* name;
  char label;
};
// Code points are handed out in table order, keys first, then the pad sets, then the arcade
// buttons. An entry inserted here shifts the code of every icon after it.
static const psf_icon_t k_psf_keys[] = {
    {"kb_up", '^'},         {"kb_down", 'v'},        {"kb_left", '<'},       {"kb_right", '>'},
    {"kb_enter", '#'},      {"kb_escape", '!'},      {"kb_rightshift", 'r'}, {"kb_backslash", '\\'},
    {"kb_backspace", 'b'},  {"kb_openbrace", '['},   {"kb_closebrace", ']'}, {"kb_space", '_'},
    {"kb_delete", 'd'},     {"kb_pageup", 'u'},      {"kb_pagedown", 'n'},   {"kb_w", 'W'},
    {"kb_s", 'S'},          {"kb_a", 'A'},           {"kb_d", 'D'},          {"kb_equals", '='},
    {"kb_minus", '-'},      {"kb_leftshift", 'l'},   {"kb_j", 'J'},          {"kb_l", 'L'},
    {"kb_q", 'Q'},          {"kb_c", 'C'},           {"kb_x", 'X'},          {"kb_z", 'Z'},
};
// Each set's 24 buttons, named after the set's prefix.
static const psf_icon_t k_psf_xbox[] = {
    {"button_a", 'A'},          {"button_b", 'B'},           {"button_x", 'X'},          {"button_y", 'Y'},
    {"button_lb", 'L'},         {"button_rb", 'R'},          {"button_lt", 'l'},         {"button_rt", 'r'},
    {"button_view", 'v'},       {"button_menu", 'm'},        {"button_l3", '3'},         {"button_r3", '3'},
    {"dpad_up", '^'},           {"dpad_down", 'v'},          {"dpad_left", '<'},         {"dpad_right", '>'},
    {"left_analog_up", '^'},    {"left_analog_down", 'v'},   {"left_analog_left", '<'},  {"left_analog_right", '>'},
    {"right_analog_up", '^'},   {"right_analog_down", 'v'},  {"right_analog_left", '<'}, {"right_analog_right", '>'},
};
// The layout loop reads 24 entries through a bare pointer, so each pad table must hold exactly
// that many.
static const psf_icon_t k_psf_ps5[] = {
    {"button_cross", 'x'},      {"button_circle", 'o'},      {"button_square", '#'},     {"button_triangle", '^'},
    {"button_l1", 'L'},         {"button_r1", 'R'},          {"button_l2", 'l'},         {"button_r2", 'r'},
    {"button_touch_pad", 't'},  {"button_options", '='},     {"button_l3", '3'},         {"button_r3", '3'},
    {"dpad_up", '^'},           {"dpad_down", 'v'},          {"dpad_left", '<'},         {"dpad_right", '>'},
    {"left_analog_up", '^'},    {"left_analog_down", 'v'},   {"left_analog_left", '<'},  {"left_analog_right", '>'},
    {"right_analog_up", '^'},   {"right_analog_down", 'v'},  {"right_analog_left", '<'}, {"right_analog_right", '>'},
};
static const psf_icon_t k_psf_switch[] = {
    {"button_b", 'B'},          {"button_a", 'A'},           {"button_y", 'Y'},          {"button_x", 'X'},
    {"button_l", 'L'},          {"button_r", 'R'},           {"button_zl", 'l'},         {"button_zr", 'r'},
    {"button_minus", '-'},      {"button_plus", '+'},        {"button_l3", '3'},         {"button_r3", '3'},
    {"dpad_up", '^'},           {"dpad_down", 'v'},          {"dpad_left", '<'},         {"dpad_right", '>'},
    {"left_analog_up", '^'},    {"left_analog_down", 'v'},   {"left_analog_left", '<'},  {"left_analog_right", '>'},
    {"right_analog_up", '^'},   {"right_analog_down", 'v'},  {"right_analog_left", '<'}, {"right_analog_right", '>'},
};
struct psf_pad_set_t {
  // Put before each button's name, which keeps names that two sets share apart, such as
  // "button_a".
  const char* prefix;
  const psf_icon_t* buttons;
};
// The position in this array sets the number of dots: one for the first set, three for the last.
static const psf_pad_set_t k_psf_pad_sets[3] = {
    {"xboxone_", k_psf_xbox}, {"ps5_", k_psf_ps5}, {"switch_", k_psf_switch}};

// The arcade cabinet's buttons of the team attack's prompt: a ring with the
// colour's letter, and when pressed a ring filled solid.
struct psf_arcade_button_t {
  const char* name;
  char label;
  // 1 draws a filled disc in place of the ring and label.
  u8 down;
};
static const psf_arcade_button_t k_psf_arcade_buttons[] = {
    {"arcade_button_red", 'R', 0}, {"arcade_button_yellow_down", 'Y', 1}, {"arcade_button_red_down", 'R', 1}};

// One glyph to lay out: its code point, width and the mask of each row.
struct psf_cell_t {
  u32 code, width;
  std::vector<u32> rows;  // bit (width - 1 - x) set for pixel x
};

// The console font's glyph of `c` (its rows), blank when it has none.
static std::vector<u32> psf_char_rows(const psf_font_t& psf, u32 c) {
  std::vector<u32> rows(psf.height, 0);
  // Codes outside the table and codes without a glyph both leave the rows blank, so an icon whose
  // label is lacking still gets its frame or ring.
  if (c < psf.code_glyph.size() && psf.code_glyph[c] >= 0) {
    for (u32 y = 0; y < psf.height; ++y) rows[y] = psf.rows[(size_t)psf.code_glyph[c] * psf.height + y];
  }
  return rows;
}

// A ring filling a w x h cell.
static bool psf_on_ring(u32 x, u32 y, u32 w, u32 h) {
  // Coordinates are doubled so that the centre of an even-sized cell, which lies between two
  // pixels, stays a whole number: with w = 12, x = 0 gives -11 and x = 11 gives 11.
  i32 dx = 2 * (i32)x + 1 - (i32)w, dy = 2 * (i32)y + 1 - (i32)h;
  i32 size = (i32)(w < h ? w : h);
  // In doubled units the radius equals the shorter side. For a 12 x 16 cell the bounds are 144 and
  // 81, so in row 7 pixels 0 and 1 (122 and 82) are on the ring and pixel 2 (50) is not.
  i32 r2 = dx * dx + dy * dy, outer = size * size, inner = (size - 3) * (size - 3);
  return r2 <= outer && r2 >= inner;
}

// A named icon psf.width + 4 wide: the label's character two pixels in, in a
// key frame (set < 0) or a ring with set + 1 dots along the bottom row.
static psf_cell_t psf_named_icon(const psf_font_t& psf, u32 code, char label, i32 set) {
  // The four extra columns must still fit a 32-bit row, so the font may be at most 28 wide; the
  // caller checks this.
  psf_cell_t cell{code, psf.width + 4, {}};
  const u32 w = cell.width, h = psf.height;
  std::vector<u32> letter = psf_char_rows(psf, (u8)label);
  cell.rows.assign(h, 0);
  for (u32 y = 0; y < h; ++y) {
    // The shift leaves two free columns on the right, and the wider cell leaves two on the left.
    u32 row = letter[y] << 2;
    for (u32 x = 0; x < w; ++x) {
      bool edge = set < 0 ? (x == 0 || x == w - 1 || y == 0 || y == h - 1) : psf_on_ring(x, y, w, h);
      if (edge) row |= 1u << (w - 1 - x);
    }
    cell.rows[y] = row;
  }
  if (set >= 0) {
    // Dots sit at x = 1, 3 and 5, a gap between each, so they can be counted.
    for (i32 d = 0; d <= set; ++d) cell.rows[h - 1] |= 1u << (w - 1 - (u32)(1 + 2 * d));
  }
  return cell;
}

// Collects the cells first, because the page size depends on how many there are, then draws them.
// Replaces both *desc and *page.
void psf_font_placeholder(const psf_font_t& psf, const std::string& name, font_writer_desc_t* desc,
                          std::vector<u32>* page) {
  *desc = font_writer_desc_t{};
  std::vector<psf_cell_t> cells;
  for (u32 c = 32; c < 127; ++c) {
    if (psf.code_glyph[c] >= 0) cells.push_back({c, psf.width, psf_char_rows(psf, c)});
  }
  // "icon_confirm": a ring, a button to press.
  psf_cell_t confirm{PSF_PLACEHOLDER_ICON, psf.width, std::vector<u32>(psf.height, 0)};
  for (u32 y = 0; y < psf.height; ++y) {
    for (u32 x = 0; x < psf.width; ++x) {
      i32 dx = 2 * (i32)x + 1 - (i32)psf.width, dy = 2 * (i32)y + 1 - (i32)psf.height;
      // The circle is measured by the width alone. For a font 8 wide the bounds are 64 and 21, so
      // in the middle rows of a 16-high cell the two outer pixels on each side are set.
      i32 r2 = dx * dx + dy * dy, outer = (i32)(psf.width * psf.width), inner = outer / 3;
      if (r2 <= outer && r2 >= inner) confirm.rows[y] |= 1u << (psf.width - 1 - x);
    }
  }
  cells.push_back(confirm);
  desc->names = {{PSF_PLACEHOLDER_ICON_NAME, PSF_PLACEHOLDER_ICON}};
  u32 code = PSF_PLACEHOLDER_ICON + 1;
  // A wider font gets its letters and "icon_confirm" only.
  const bool named = psf.width <= 28;  // the rows are 32-bit masks
  for (u32 k = 0; named && k < sizeof k_psf_keys / sizeof *k_psf_keys; ++k) {
    const psf_icon_t& key = k_psf_keys[k];
    cells.push_back(psf_named_icon(psf, code, key.label, -1));
    // The code goes up only here, after the cell has used it, so cell and name carry the same one.
    desc->names.push_back({key.name, code++});
  }
  for (i32 set = 0; set < 3 && named; ++set) {
    for (u32 b = 0; b < 24; ++b) {
      const psf_icon_t& button = k_psf_pad_sets[set].buttons[b];
      // The picture depends on label and set alone, so buttons sharing both, such as "button_l3"
      // and "button_r3", look the same.
      cells.push_back(psf_named_icon(psf, code, button.label, set));
      desc->names.push_back({std::string(k_psf_pad_sets[set].prefix) + button.name, code++});
    }
  }
  for (u32 k = 0; named && k < sizeof k_psf_arcade_buttons / sizeof *k_psf_arcade_buttons; ++k) {
    const psf_arcade_button_t& button = k_psf_arcade_buttons[k];
    psf_cell_t cell = psf_named_icon(psf, code, button.label, 0);
    if (button.down) {
      const u32 w = cell.width, h = psf.height;
      for (u32 y = 0; y < h; ++y) {
        u32 filled = 0;
        for (u32 x = 0; x < w; ++x) {
          i32 dx = 2 * (i32)x + 1 - (i32)w, dy = 2 * (i32)y + 1 - (i32)h, size = (i32)(w < h ? w : h);
          if (dx * dx + dy * dy <= size * size) filled |= 1u << (w - 1 - x);
        }
        // Replaces the whole row, so the label and the dot vanish under the disc.
        cell.rows[y] = filled;
      }
    }
    cells.push_back(cell);
    desc->names.push_back({button.name, code++});
  }

  // The widest cell is the font's width plus 4; one more pixel on each side keeps neighbours from
  // touching.
  const u32 columns = 16, cell_w = psf.width + 6, cell_h = psf.height + 2;
  u32 rows = ((u32)cells.size() + columns - 1) / columns;
  // An 8 x 16 font with all 95 printable characters has 199 cells in 13 rows; 224 x 234 pixels
  // round up to a 256 x 256 page.
  u32 page_w = psf_pow2(columns * cell_w), page_h = psf_pow2(rows * cell_h);
  // Clear and set pixels differ in the top byte only; the low 24 bits are the same all over the
  // page.
  page->assign((size_t)page_w * page_h, 0x00FFFFFFu);
  desc->face = name;
  desc->size = (i16)psf.height;
  desc->line_height = (u16)psf.height;
  // Puts the baseline a quarter of the height above the bottom: 12 for a font 16 high.
  desc->base = (u16)(psf.height - psf.height / 4);
  desc->scale_width = (u16)page_w;
  desc->scale_height = (u16)page_h;
  desc->pages = {name + "_0.png"};
  for (u32 i = 0; i < cells.size(); ++i) {
    const psf_cell_t& cell = cells[i];
    // The 1 added steps over the cell's border. In an 8 x 16 font, cell 17 is in column 1 of row 1
    // and starts at 15, 19.
    u32 x0 = i % columns * cell_w + 1, y0 = i / columns * cell_h + 1;
    for (u32 y = 0; y < psf.height; ++y) {
      for (u32 x = 0; x < cell.width; ++x) {
        if (cell.rows[y] >> (cell.width - 1 - x) & 1) (*page)[(size_t)(y0 + y) * page_w + x0 + x] = 0xFFFFFFFFu;
      }
    }
    // Cells wider than a letter get one pixel of space after them: in a font 8 wide a letter
    // advances by 8 and a named icon by 13.
    i16 advance = (i16)(cell.width + (cell.width > psf.width ? 1 : 0));
    desc->glyphs.push_back({cell.code, (u16)x0, (u16)y0, (u16)cell.width, (u16)psf.height, 0, 0, advance, 0});
  }
  // The pairs are fixed and are listed even if the font lacks one of the letters.
  desc->kerning = {{'A', 'V', -1}, {'V', 'A', -1}, {'T', 'o', -1}, {'L', 'T', -1}};
}
