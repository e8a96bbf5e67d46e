// The application descriptor: the game's side of the platform layer.
//
// The game supplies one static descriptor through app_get_descriptor; the
// platform keeps the pointer in s_app_desc and calls its entries from
// platform_main (init once the window exists, then tick and draw from the main
// loop, shutdown and final at the end). The platform ignores every result.
//
// The layout is six pointer-sized words in this order; code outside the engine
// relies on it.
#pragma once

#include "core/types.h"

struct app_desc_t {
  const char* title;  // the window's caption
  i32 (*init)(app_desc_t* app, i32 argc, char** argv);
  i32 (*shutdown)(app_desc_t* app);
  i32 (*tick)(app_desc_t* app, f32 dt);  // dt is always 1/60 s
  i32 (*draw)(app_desc_t* app);          // once after the ticks of a frame, never without a tick
  i32 (*final)(app_desc_t* app);         // once, after shutdown
};

static_assert(sizeof(app_desc_t) == 6 * sizeof(void*), "six pointer-sized words");

// Defined by the game: its one descriptor. Both arguments are unused.
app_desc_t* app_get_descriptor(i32 argc, char** argv);
