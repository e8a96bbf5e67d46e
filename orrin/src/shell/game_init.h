// The game's init and its staged start-up loading.
//
//     game_init(app->render_lists);   // once, the last step of app_init
//     each tick while game_startup_loading(): game_startup_stream();
//
// game_init lays down everything the game draws through and plays in for the
// rest of the program: render queues 0 to 10, render targets 1 to 12, views 0
// to 13, the 36 effect shaders with one material each (materials 7 to 42),
// the level table, the state defaults, the pools and work storage, the rewind
// ring and the starting state of the menus. The ten sprite files and the
// seventeen fonts stream in afterwards: ten idle ticks, then one sprite file
// and one font per tick, then one font per tick, and the screen builders in
// the tick of the last font (27 ticks in all). The files are read and
// decoded ahead on worker threads from game_init on (the animation library
// and the CRT pictures too); their steps make the textures.
#pragma once

#include "core/types.h"
#include "level/level_table.h"

struct render_list_t;

enum : u32 {
  GAME_QUEUE_COUNT = 11,  // render queues 0-10
  GAME_TARGET_COUNT = 12, // render targets 1-12
  GAME_VIEW_COUNT = 14,   // views 0-13
  GAME_SHADER_COUNT = 36, // the effect shaders, materials 7-42
  GAME_MATERIAL_FIRST = 7,
  STARTUP_WAIT_TICKS = 10,
  STARTUP_SPRITE_FILES = 10,
  STARTUP_FONTS = 17,
  GAME_LEVEL_TABLE_TAG = 0x59A256B9,
};

// The views of the render plan by what is drawn through them; the camera
// moves the world, overlay and full-screen views, the mode entry points the
// overlay, full-screen and cutscene views at the mode's picture.
enum : i32 {
  GAME_VIEW_WORLD = 1,        // render queues 1 and 2: the brawler world, moved by the camera
  GAME_VIEW_OVERLAY = 2,      // queue 3: the HUD and screen-space drawing over the world
  GAME_VIEW_FULL_SCREEN = 3,  // queue 4: the full-screen view of the other modes
  GAME_VIEW_CUTSCENE = 5,     // queue 6: cutscenes, above the HUD
};

// Materials by creation index.
enum : u32 {
  MATERIAL_SPRITE_NONE = 0,
  MATERIAL_SPRITE_ALPHA = 1,
  MATERIAL_STATIC_480 = 19,
  MATERIAL_CRT = 25,
  MATERIAL_PIXELATE = 38,
  MATERIAL_WAVY = 41,
};

// The effect shaders in creation order: material GAME_MATERIAL_FIRST + i is k_game_shaders[i].
extern const char* const k_game_shaders[GAME_SHADER_COUNT];

// Fills render_lists[0..10] with the lists of queues 0-10. FATAL when the
// level table is missing or damaged, or the rewind arena cannot be had.
void game_init(render_list_t** render_lists);

// Start-up loading: ten idle calls, then one sprite file and one font per
// call, then fonts only; the call of the last font runs the screen builders.
void game_startup_stream();

// Stops the start-up files' read-ahead, waits for its workers and drops what
// they read; the steps that follow load their files themselves. Called before the
// file system goes.
void game_startup_cancel();

// texture_load of `path`, taking the pixels a start-up worker decoded ahead
// when it read this picture (the CRT pictures) and no caller took them yet.
u16 game_startup_texture_load(const char* path);

// True while start-up loading runs (the game tick then does nothing else).
bool game_startup_loading();

// The level table, loaded by game_init and kept until the program ends.
extern level_table_t s_level_table;

// The loading counters: idle ticks counted (0-10) and the next step (0-17; -1 once done).
extern i32 s_startup_wait;
extern i32 s_startup_step;
