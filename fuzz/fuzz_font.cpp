// Feeds arbitrary bytes to the bitmap fonts as a whole font file (its page
// names may find the one page image the in-memory device holds) and then,
// when that loads, as a text that the loaded font walks, measures and breaks
// into lines with every breaker. Outputs must stay terminated inside their
// buffers.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "text/font.h"

static memory_device_t* s_fuzz_memory;

// Every line breaker over `text`, into a buffer that is sometimes too small.
static void fuzz_text(const font_t* font, const char* text, size_t length) {
  font_measure_text(font, text);
  i32 at = 0;
  while (font_next_char(font, text, &at)) {
    if (at < 0 || (size_t)at > length) abort();
  }
  font_line_breaker_fn breakers[] = {font_wrap_text, font_wrap_text_zh_cn, font_wrap_text_zh_tw,
                                     font_wrap_text_ja_jp};
  std::vector<char> out(length + 8);
  for (font_line_breaker_fn breaker : breakers) {
    for (i32 size : {(i32)out.size() - 4, (i32)(length / 2 + 1)}) {
      out[(size_t)size] = 'Z';
      breaker(font, out.data(), size, text, 24);
      if (out[(size_t)size] != 'Z' || !memchr(out.data(), 0, (size_t)size)) abort();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    gfx_recording_configure(0, 64, 64);
    gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    const char pnm[] = "P6\n1 1\n255\n\x7f\x7f\x7f";
    memory_device_add(s_fuzz_memory, "f/p.pnm", pnm, sizeof pnm - 1);
  }
  memory_device_add(s_fuzz_memory, "f/t.fnt", data, size);
  font_loader_t loader = {};
  font_t* font = font_load(&loader, "f/t.fnt");
  if (font) {
    if (font->page_count < 0 || font->page_count > FONT_MAX_PAGES) abort();
    for (u32 i = 0; i < font->glyph_count; ++i) {
      if (font->glyphs[i].page >= FONT_MAX_PAGES) abort();
    }
    font_find_glyph(font, 0x3001);
    font_add_glyph_alias(font, "alias", "icon");
    font_find_glyph_by_name(font, 0);
    std::vector<char> text(data, data + size);
    text.push_back(0);
    fuzz_text(font, text.data(), strlen(text.data()));
    font_free(font);
  }
  gfx_submit_frame();
  return 0;
}
