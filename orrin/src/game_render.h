// The game's render queues, render targets and views, the start-up stream of
// sprite banks, fonts and animations, and the composition of each frame.
//
//     game_render_init(renderer);                 // once, after draw_init
//     while (!game_startup_stream(renderer)) {}   // one asset per frame
//     each frame: the draw module's frame hook sorts the queues, then calls
//     game_render_compose, which runs every queue through its view.
#pragma once

#include "core/types.h"

struct render2d_t;
struct render_list_t;

enum : u32 {
  GAME_QUEUE_COUNT = 11,   // queues 0-10
  GAME_VIEW_COUNT = 14,    // views 0-13
  GAME_SCREEN_WIDTH = 480, // the game's pixels
  GAME_SCREEN_HEIGHT = 270,
  GAME_SCREEN_TARGET = 1,  // the target the game's views draw into
};

// The render lists of the game's queues, by queue number.
extern render_list_t* g_game_queues[16];

// Creates queues 0-10, targets 1-12 with their samplers, sets the cameras of
// views 0-13 and installs game_render_compose as the draw module's composition.
void game_render_init(render2d_t* renderer);

// Writes the clears and framebuffers of the views (each drawn frame).
void game_views_setup(render2d_t* renderer);

// Loads the next start-up asset: the ten sprite banks, then the fonts, then
// builds the animation library. True once everything is loaded.
bool game_startup_stream(render2d_t* renderer);

// Runs the queues through their views in the game's order and draws the
// screen target onto the back buffer through queue 0.
void game_render_compose();

// Frees the sprite banks, fonts and the animation library.
void game_render_release(render2d_t* renderer);
