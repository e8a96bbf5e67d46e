// Feeds arbitrary bytes, as one NUL-terminated rich text, to the tokenizer,
// the line breaker and the text command's executor (over a small font and a
// batch in plain memory), so that a read past the text's end, a wrapped copy
// longer than its buffer or more quads than the executor reserved show under
// AddressSanitizer or abort.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "render2d/render2d.h"
#include "text/font.h"
#include "text/rich_text.h"

// Every direct glyph a 4 x 6 block advancing 5, the space advancing 3; no
// names, no glyphs past 127, so icons and other code points give the fallback.
static font_t* fuzz_font() {
  static glyph_t glyphs[128];
  static font_t font;
  for (u32 c = 0; c < 128; ++c) glyphs[c] = {c, 1, 1, 4, 6, 0, 0, 5, 0};
  glyphs[(u8)' '] = {' ', 0, 0, 0, 0, 0, 0, 3, 0};
  font.glyphs = glyphs;
  font.glyph_count = 128;
  font.page_count = 1;
  font.pages[0] = {0, 16, 16};
  font.line_height = 8;
  return &font;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 4096) return 0;
  static font_t* font = fuzz_font();
  // An exact-size copy: the sanitizer catches any read past the NUL.
  char* text = (char*)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = '\0';
  const i32 length = (i32)strlen(text);

  // Tokens move forward, stay inside the text and end for good.
  text_token_t t;
  i32 at = 0;
  for (;;) {
    const i32 before = at;
    text_next_token(text, &at, &t);
    if (at < before || at > length) abort();
    if (t.kind == TEXT_TOKEN_END) break;
    if (at == before) abort();
    if ((t.kind == TEXT_TOKEN_ICON || t.kind == TEXT_TOKEN_TAG) && t.length != strlen(t.name)) abort();
  }
  text_next_token(text, &at, &t);
  if (t.kind != TEXT_TOKEN_END) abort();

  // The wrapped copy is terminated and never longer than the text.
  const i32 capacity = length + 1 + length / 2;
  char* wrapped = (char*)malloc((size_t)capacity);
  text_wrap_rich(font, wrapped, capacity, text, (i32)(size % 64));
  if ((i32)strlen(wrapped) > length) abort();
  free(wrapped);

  // The executor writes no more than the 4 vertices per byte it reserves.
  static std::vector<vertex2d_t> vertices(4 * 4096);
  static std::vector<u16> indices(6 * 4096);
  gfx_blob_t vertex_blob = {}, index_blob = {};
  vertex_blob.data = vertices.data();
  index_blob.data = indices.data();
  render_batch_t batch = {};
  batch.vertex_blob = &vertex_blob;
  batch.index_blob = &index_blob;
  render_list_t* list = render_list_create(1, 4096 + 96, nullptr);
  text_style_t style;
  text_style_init(&style);
  style.text = text;
  style.font = font;
  style.size = {(f32)(size % 64), 32};
  style.align_x = (u8)(size % 3);
  style.align_y = (u8)(size % 4);
  text_draw_push(list, 0, 0, &style);
  if (list->count != 1) abort();
  text_draw_execute(&batch, list->data + RENDER_CMD_HEADER);
  if (batch.vertex_count > 4 * length || batch.index_count * 4 != batch.vertex_count * 6) abort();
  render_list_destroy(list);

  free(text);
  return 0;
}
