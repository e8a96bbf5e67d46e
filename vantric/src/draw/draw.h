// The draw module: the game-facing layer over the 2D renderer.
//
// The game names render queues, render targets and views by small numbers
// instead of handling render lists, framebuffer handles and view descriptions:
//
//     draw_init(renderer);                                 // after render2d_init
//     renderer->frame_hook = draw_frame_hook;
//     render_queue_create(1, 1024, 8 << 20, my_lists);     // queue 1
//     render_target_create(1, 480, 270);                   // target 1
//     render_target_set_sampler(1, 2);                     // point filtering, clamped
//     view_set_camera(1, 240, 135, 480, 270, 1, 0);
//     draw_set_compose(my_compose);                        // runs the queues through their views
//     each tick:  draw_tick_update(mouse_x, mouse_y);  ...draw calls (draw_calls.h) into queues...
//     each frame: render2d_submit -> draw_frame_hook sorts queues 0-15 -> my_compose()
//
// Queue numbers 0-15 name the queues the game created; 16-31 name dynamic
// queues (none exist unless something adds them); anything else names
// nothing. A number that names nothing, including one whose queue or target
// was never created, resolves to null (queues) or GFX_NONE (targets), and
// every operation given such a number does nothing. The engine does not know
// the game: the frame hook calls whatever composition the game installed with
// draw_set_compose. Main thread only.
#pragma once

#include "core/types.h"

struct render2d_t;
struct render_list_t;
struct render_pass_t;
struct sprite_t;

enum : u32 {
  DRAW_QUEUE_COUNT = 16,          // named queues 0-15
  DRAW_TARGET_COUNT = 16,         // named targets 0-15
  DRAW_DYNAMIC_QUEUE_COUNT = 16,  // dynamic queues 16-31
  DRAW_DYNAMIC_QUEUE_FIRST = 16,
  DRAW_NAME_CAPACITY = 32,        // "rq_%d" and "rt_%d" with their zero
};

typedef void (*draw_compose_fn)();

struct draw_state_t {
  render2d_t* renderer;

  // Dynamic queues 16-31: a pass-like record (render list, then framebuffer).
  render_pass_t* dynamic_queues[DRAW_DYNAMIC_QUEUE_COUNT];
  u32 dynamic_queue_count;

  // Number k to the index of the renderer's named list / target; -1 when not created.
  i32 queue_map[DRAW_QUEUE_COUNT];
  i32 target_map[DRAW_TARGET_COUNT];

  // Window client size now and when draw_init ran.
  u32 client_width, client_height;
  u32 startup_client_width, startup_client_height;

  // Mouse in current client pixels, and mapped to the start-up client size.
  i32 mouse_x, mouse_y;
  i32 mouse_scaled_x, mouse_scaled_y;

  u16 samplers[4];  // copy of the renderer's preset samplers

  draw_compose_fn compose;  // the game's frame composition, called by the frame hook
};

extern draw_state_t s_draw;

// Zeroes the state (maps to -1), keeps the renderer and its samplers, binds
// target 0 to "back_buffer" and reads the window's client size (0 x 0 when
// there is no window).
void draw_init(render2d_t* renderer);

// The composition the frame hook calls after sorting the queues; null for none.
void draw_set_compose(draw_compose_fn compose);

// Per tick, before the game records: stores the client size, the mouse
// position and its mapping onto the start-up client size, and empties the
// dynamic queue table.
void draw_tick_update(i32 mouse_x, i32 mouse_y);

// Resizes the window's client area when windowed; in every mode refreshes the
// cached client size.
void window_set_client_size(u32 width, u32 height);

// Creates queue k (0-15) as the renderer's list "rq_k" and stores it in
// out_lists[k] (out_lists may be null). A queue already created is kept as it
// is; when the renderer has no room, out_lists[k] becomes null.
void render_queue_create(u32 k, u32 key_capacity, u32 data_bytes, render_list_t** out_lists);

// The list of queue k, or null.
render_list_t* render_queue_get(u32 k);

// Creates target k (0-15) as the renderer's target "rt_k" with a framebuffer
// of width x height; a target already created is kept.
void render_target_create(u32 k, u32 width, u32 height);

// The framebuffer of target k (0 is the window), or GFX_NONE when k names none.
u16 render_target_framebuffer(u32 k);

// Makes the colour texture of target k sample with preset sampler 0-3.
void render_target_set_sampler(u32 k, u32 preset);

// Fills *out with a sprite that shows target k without a border of half the
// inset on each side; zeroes it (texture GFX_NONE) when k names no target.
void render_target_sprite(u32 k, sprite_t* out, i32 inset_width, i32 inset_height);
void render_target_sprite_full(sprite_t* out);  // target 5, no inset

// The camera (rotation in radians) and viewport of the renderer's view k (0-15).
void view_set_camera(i32 k, f32 x, f32 y, f32 width, f32 height, f32 zoom, f32 rotation);
void view_set_viewport(i32 k, u32 x, u32 y, u32 width, u32 height);

// The renderer's frame hook: sorts queues 0-15 that exist, then calls the composition.
void draw_frame_hook(render2d_t* renderer, u32 user);
