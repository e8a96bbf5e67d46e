// The game's render set-up: queue capacities, target sizes and samplers, the
// cameras of its views, what streams in at start-up and in which order the
// queues are drawn.
#include "game_render.h"

#include <string.h>

#include "anim/anim.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "gfx/gfx.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/font.h"

// Only slots 0 to 10 are filled; the rest stay null.
render_list_t* g_game_queues[16];

namespace {

struct queue_row_t {
  u32 keys;
  u32 data_bytes;
};
const u32 MIB = 1u << 20;
// The row index is the queue number, so a row's place matters as much as its values.
const queue_row_t k_queues[GAME_QUEUE_COUNT] = {
    {32, 1 * MIB},    {1024, 8 * MIB},  {32768, 8 * MIB}, {32768, 8 * MIB}, {32768, 8 * MIB}, {32768, 8 * MIB},
    {1024, 1 * MIB},  {1024, 1 * MIB},  {1024, 1 * MIB},  {1024, 1 * MIB},  {32, 1 * MIB},
};

struct target_row_t {
  u32 number;
  u32 width, height;
  u32 sampler;  // preset: 0 linear clamp, 2 point clamp
};
const target_row_t k_targets[] = {
    {1, 480, 270, 2}, {2, 480, 270, 2},   {3, 480, 270, 2}, {4, 480, 270, 2},  {5, 480, 270, 2},  {6, 480, 270, 0},
    {7, 1920, 1080, 0}, {8, 480, 270, 2}, {9, 960, 540, 0}, {10, 480, 270, 0}, {11, 240, 135, 0}, {12, 120, 67, 0},
};

struct view_row_t {
  f32 x, y, width, height;
  u32 target;  // render target drawn into; 0 the back buffer
};
// The row index is the view number. x and y are the centre of the view, half its size, which puts
// (0, 0) in a corner: 240 is half of 480.
const view_row_t k_views[GAME_VIEW_COUNT] = {
    {240, 135, 480, 270, 0}, {240, 135, 480, 270, 1},  {240, 135, 480, 270, 1}, {240, 135, 480, 270, 1},
    {240, 135, 480, 270, 1}, {240, 135, 480, 270, 1},  {240, 135, 480, 270, 1}, {240, 135, 480, 270, 1},
    {240, 135, 480, 270, 1}, {960, 540, 1920, 1080, 7}, {480, 270, 960, 540, 9}, {240, 135, 480, 270, 1},
    {120, 67.5f, 240, 135, 11}, {60, 33.75f, 120, 67.5f, 12},
};

struct bank_row_t {
  const char* path;
  u32 sampler;  // preset
  u8 keep_pixels;
};
// The row index is also the slot in renderer->sprite_banks, so moving a row changes the bank's
// number.
const bank_row_t k_banks[] = {
    {"sprites/global.sprite", 2, 0},       {"sprites/menus.sprite", 2, 0},        {"sprites/particle.sprite", 0, 0},
    {"sprites/rawdata.sprite", 2, 1},      {"sprites/brawler.sprite", 2, 0},      {"sprites/colossar.sprite", 2, 0},
    {"sprites/arcade_drive.sprite", 2, 0}, {"sprites/arcade_karate.sprite", 2, 0}, {"sprites/arcade_space.sprite", 2, 0},
    {"sprites/wrap.sprite", 3, 0},
};
const u32 BANK_COUNT = sizeof k_banks / sizeof k_banks[0];

// Font slots 0-16.
const char* const k_fonts[] = {
    "fonts/pressStart2P-normal-8.fnt", "fonts/effort-normal-16.fnt", "fonts/rank-6p-16.fnt", "fonts/rank-6h-16.fnt",
    "fonts/rank-9p-16.fnt",            "fonts/rank-9h-16.fnt",      "fonts/voice-7h-16.fnt", "fonts/voice-7p-16.fnt",
    "fonts/voice-9h-16.fnt",           "fonts/voice-9p-16.fnt",     "fonts/smart-9h-16.fnt", "fonts/buzzer-11-16.fnt",
    "fonts/quit-13-16.fnt",            "fonts/futile-14-32.fnt",    "fonts/urban-20-32.fnt", "fonts/ninja-8-8.fnt",
    "fonts/ninja-16-16.fnt",
};
const u32 FONT_COUNT = sizeof k_fonts / sizeof k_fonts[0];

// Steps 0-9 load banks, 10-26 fonts and 27 the animations; at 28 the stream is done and the
// counter stops.
u32 s_stream_next;  // the next start-up asset: banks, then fonts, then the animations

}  // namespace

void game_render_init(render2d_t* renderer) {
  (void)renderer;
  for (u32 k = 0; k < GAME_QUEUE_COUNT; ++k) {
    render_queue_create(k, k_queues[k].keys, k_queues[k].data_bytes, g_game_queues);
  }
  for (const target_row_t& t : k_targets) {
    render_target_create(t.number, t.width, t.height);
    render_target_set_sampler(t.number, t.sampler);
  }
  for (u32 k = 0; k < GAME_VIEW_COUNT; ++k) {
    const view_row_t& v = k_views[k];
    view_set_camera((i32)k, v.x, v.y, v.width, v.height, 1.0f, 0.0f);
  }
  draw_set_compose(game_render_compose);
  // Rewinds the stream, so the assets are loaded again after a new init.
  s_stream_next = 0;
}

void game_views_setup(render2d_t* renderer) {
  for (u32 k = 0; k < GAME_VIEW_COUNT; ++k) {
    view_desc_t* v = &renderer->views[k].desc;
    const view_row_t& row = k_views[k];
    v->framebuffer = row.target ? render_target_framebuffer(row.target) : 0;
    v->clear_colour = 0xFF000000;
    v->clear_depth = 1.0f;
    v->clear_stencil = 0;
    // View 0 paints the window; view 1 is the first into the screen target.
    v->clear_flags = (k == 0 || k == 1) ? (u32)GFX_CLEAR_COLOR : 0u;
    // The cast drops fractions: view 13 is 67.5 high and gets 67, the height of target 12.
    u32 w = row.target ? (u32)row.width : 0, h = row.target ? (u32)row.height : 0;
    if (!row.target) {
      // The window size comes packed, width in the low 32 bits and height in the high 32. It is
      // read at each set-up, so view 0 follows a resized window.
      u64 size = gfx_framebuffer_size(0);
      w = (u32)size, h = (u32)(size >> 32);
    }
    view_set_viewport((i32)k, 0, 0, w, h);
  }
}

bool game_startup_stream(render2d_t* renderer) {
  u32 step = s_stream_next;
  if (step < BANK_COUNT) {
    const bank_row_t& row = k_banks[step];
    // The slot may still hold a bank from an earlier stream, so that one is released before the
    // pointer is overwritten.
    sprite_file_free(renderer->sprite_banks[step]);
    sprite_file_desc_t desc = {row.path, nullptr, row.keep_pixels, renderer->samplers[row.sampler]};
    renderer->sprite_banks[step] = sprite_file_load(&desc);
  } else if (step < BANK_COUNT + FONT_COUNT) {
    u32 slot = step - BANK_COUNT;
    if (renderer->fonts[slot]) font_free(renderer->fonts[slot]);
    font_loader_t loader = {};
    renderer->fonts[slot] = font_load(&loader, k_fonts[slot]);
    // The hash covers the path as written in k_fonts, without its end zero, so a changed path
    // changes the hash.
    renderer->font_hashes[slot] = hash_bytes(0, k_fonts[slot], (u32)strlen(k_fonts[slot]));
  } else if (step == BANK_COUNT + FONT_COUNT) {
    // The animation library is built only after the banks and fonts are in.
    anims_init();
  } else {
    return true;
  }
  ++s_stream_next;
  // False is returned even after the last asset, so true comes one call later, on the 29th, and on
  // each call after that.
  return false;
}

void game_render_compose() {
  render2d_t* r = s_draw.renderer;
  // The view has to be set before its list runs, as it decides the target and camera.
  auto run = [r](u32 view, u32 queue) {
    render2d_set_view(r, &r->views[view].desc, view);
    render2d_execute_list(r, g_game_queues[queue], view);
  };
  // The order here is the drawing order and differs from the queue numbers: queue 4 is drawn
  // before queue 2, and queue 3 after it.
  run(7, 8);
  run(1, 1);
  run(3, 4);
  run(1, 2);
  run(5, 6);
  run(2, 3);
  run(4, 5);
  run(8, 9);
  // The copy enters queue 0 only now, after the frame hook has sorted the queues, so queue 0 is
  // sorted again before it runs. It must come last, since it shows the finished screen target.
  draw_render_target(0, 0, 10, GAME_SCREEN_TARGET, 0xFFFFFFFF);
  render_list_sort(g_game_queues[0]);
  run(0, 0);
}

void game_render_release(render2d_t* renderer) {
  anims_free();
  for (u32 slot = 0; slot < BANK_COUNT; ++slot) {
    sprite_file_free(renderer->sprite_banks[slot]);
    // Clearing the pointer keeps a later stream or release from freeing the same bank twice.
    renderer->sprite_banks[slot] = nullptr;
  }
  for (u32 slot = 0; slot < FONT_COUNT; ++slot) {
    if (renderer->fonts[slot]) font_free(renderer->fonts[slot]);
    renderer->fonts[slot] = nullptr;
  }
}
