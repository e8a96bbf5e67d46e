// Sprite, font and mouse lookups over the draw module's renderer.
#include "draw/draw_lookup.h"

#include "draw/draw.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/font.h"

namespace {

const sprite_bank_t* bank_of(i32 bank) {
  if (!s_draw.renderer || bank < 0 || bank >= (i32)RENDER_SPRITE_BANKS) return nullptr;
  return s_draw.renderer->sprite_banks[bank];
}

}  // namespace

u32 sprite_bank_find(i32 bank, const char* name) {
  const i32 index = sprite_file_find(bank_of(bank), name);  // -1 for no bank and an empty name, unhashed
  return index < 0 ? SPRITE_INDEX_NONE : (u32)index;
}

sprite_t* sprite_find_by_name(const char* name) {
  return sprite_find_by_name_hash(sprite_file_name_hash(name));  // hashed once for all the banks
}

sprite_t* sprite_find_by_name_hash(u32 hash) {
  for (i32 bank = 0; bank < (i32)RENDER_SPRITE_BANKS; ++bank) {
    const sprite_bank_t* b = bank_of(bank);
    const i32 index = sprite_file_find_hash(b, hash);
    if (index < 0) continue;
    // The first bank that knows the name decides, even when its index is out of range.
    return index < b->sprite_count ? &b->sprites[index] : nullptr;
  }
  return nullptr;
}

sprite_t* sprite_lookup(i32 bank, i32 index) {
  return bank_of(bank) ? sprite_get(s_draw.renderer, (u32)bank, index) : nullptr;
}

vec2 sprite_get_size(i32 bank, i32 index) {
  const sprite_t* s = sprite_lookup(bank, index);
  return s ? vec2{(f32)s->source_width, (f32)s->source_height} : vec2{0, 0};
}

void sprite_get_rect(i32 out[4], i32 bank, i32 index) {
  const sprite_t* s = sprite_lookup(bank, index);
  out[0] = s ? s->origin_x : 0;
  out[1] = s ? s->origin_y : 0;
  out[2] = s ? s->width : 0;
  out[3] = s ? s->height : 0;
}

i32 font_measure_text_by_index(i32 slot, const char* text) {
  if (!s_draw.renderer || slot < 0 || slot >= (i32)RENDER_FONT_SLOTS) return 0;
  const font_t* font = font_get(s_draw.renderer, (u32)slot);
  return font ? font_measure_text(font, text ? text : "") : 0;
}

i32 mouse_get_x() { return s_draw.mouse_scaled_x; }
i32 mouse_get_y() { return s_draw.mouse_scaled_y; }
