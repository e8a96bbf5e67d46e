// Placeholder bitmap fonts made from a console font (PSF version 1 or 2, plain
// or gzip-compressed, as Debian's console fonts ship): printable ASCII taken
// from the console font, icon glyphs drawn here ("icon_confirm", the keyboard
// keys "kb_..." of the game's hints and the buttons of the three pad sets
// "xboxone_...", "ps5_..." and "switch_...", and the arcade cabinet's
// "arcade_button_..." of the team attack's prompt) and a few kerning pairs, laid out
// on one page image with a one-pixel gap around every glyph.
//
//     psf_font_t psf;
//     if (!psf_font_read("/usr/share/consolefonts/Lat15-Terminus12x6.psf.gz", &psf, &error)) ...
//     font_writer_desc_t desc;
//     std::vector<u32> page;  // RGBA, white with the glyph coverage in alpha
//     psf_font_placeholder(psf, "body", &desc, &page);
//
// Glyphs are found by code point through the font's Unicode table, or by
// glyph index when it has none. Only fonts up to 32 pixels wide are read; the
// named key and button icons, four pixels wider, come only with fonts up to 28.
#pragma once

#include <string>
#include <vector>

#include "asset_writers/font_writer.h"
#include "core/types.h"

enum : u32 {
  PSF_PLACEHOLDER_ICON = 0xE000,  // the icon glyph's code point
};
extern const char* const PSF_PLACEHOLDER_ICON_NAME;  // "icon_confirm"

struct psf_font_t {
  u32 width = 0, height = 0;
  std::vector<u32> rows;        // glyph_count x height rows, bit (width - 1 - x) set for pixel x
  std::vector<i32> code_glyph;  // code point (below 65536) -> glyph index, -1 when absent
};

// False with a one-line reason for a file that is missing or not a PSF font.
bool psf_font_read(const char* path, psf_font_t* font, std::string* error);

// The placeholder font (pages = {"<name>_0.png"}) and its page's pixels.
void psf_font_placeholder(const psf_font_t& psf, const std::string& name, font_writer_desc_t* desc,
                          std::vector<u32>* page);
