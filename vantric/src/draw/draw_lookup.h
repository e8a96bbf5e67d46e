// Lookups beside the draw calls: sprites by bank and name, sprite sizes, text
// width by font slot, and the mouse position the draw module caches.
//
//     sprite_t* s = sprite_find_by_name("cursor");          // over banks 0-15
//     u32 i = sprite_bank_find(1, "menu_frame");             // 0xFFFFFFFF when absent
//     i32 w = font_measure_text_by_index(3, "Press start");
//
// All of them read the renderer the draw module was given (s_draw.renderer).
#pragma once

#include "core/types.h"
#include "math/vec2.h"

struct sprite_t;

enum : u32 { SPRITE_INDEX_NONE = 0xFFFFFFFF };

// The index of `name` in bank slot `bank`; SPRITE_INDEX_NONE when the bank is
// not loaded, the name is null or empty, or absent.
u32 sprite_bank_find(i32 bank, const char* name);

// Banks 0-15 in order; the first loaded bank that holds the name decides:
// its sprite when the index is within the bank, else null.
sprite_t* sprite_find_by_name(const char* name);

// sprite_find_by_name for a name already hashed by sprite_file_name_hash.
sprite_t* sprite_find_by_name_hash(u32 hash);

// The sprite of (bank, index), or null for a bank not loaded or an index out of range.
sprite_t* sprite_lookup(i32 bank, i32 index);

// Source width and height; (0, 0) for a missing sprite.
vec2 sprite_get_size(i32 bank, i32 index);

// Origin x, origin y, width, height; zeros for a missing sprite.
void sprite_get_rect(i32 out[4], i32 bank, i32 index);

// The width of `text` in the font of `slot` (0-127); 0 for an empty slot.
i32 font_measure_text_by_index(i32 slot, const char* text);

// The mouse position mapped to the start-up client size (draw_tick_update).
i32 mouse_get_x();
i32 mouse_get_y();
