// The debug UI's platform and renderer layer: Dear ImGui over the engine's
// input state and graphics front end.
//
// imgui_impl_init gives Dear ImGui a 2 MiB heap of its own, creates its
// context, font texture, buffers and shader program. Every tick
// imgui_impl_new_frame feeds it the display size, the time step, typed text,
// mouse, keyboard and gamepad state from s_input and starts a Dear ImGui
// frame; imgui_impl_render turns the frame's draw data into buffer updates and
// draw records on the debug UI's own view, clip rectangles becoming scissor
// rectangles.
//
//     imgui_impl_init();                          // after gfx_init
//     imgui_impl_new_frame(dt);                   // start of every tick
//     ImGui::Begin("Particles"); ... ImGui::End();
//     ImGui::Render();
//     imgui_impl_render(ImGui::GetDrawData());    // in the draw callback, before gfx_submit_frame
//
// Limits: one frame's vertices and indices must fit IMGUI_IMPL_VERTEX_BYTES
// and IMGUI_IMPL_INDEX_BYTES, and its clip rectangles the scissor rectangles
// after first_scissor; what lies past either limit is dropped for that frame
// (logged): the command lists from the first that does not fit, the commands
// from the first clip rectangle without a scissor rectangle. Gamepad buttons
// Dear ImGui's navigation has no input for (start, back, L2, R2, the stick
// clicks and the right stick) are not fed.
// Main thread only.
#pragma once

#include <stddef.h>

#include "core/allocator.h"
#include "core/types.h"
#include "gfx/gfx.h"

struct ImGuiContext;
struct ImDrawData;

enum : u32 {
  IMGUI_IMPL_BLOCK_SIZE = 2u << 20,   // the record and the heap behind it
  IMGUI_IMPL_VERTEX_BYTES = 0x80000,  // one frame's vertices: 26,214 of 20 bytes
  IMGUI_IMPL_INDEX_BYTES = 0x20000,   // one frame's 16-bit indices: 65,536
  IMGUI_IMPL_VIEW = 15,               // the view the application draws the debug UI on
};

struct imgui_impl_t {
  ImGuiContext* context;

  // Graphics objects.
  u16 font_texture;
  u16 vertex_buffer;
  u16 index_buffer;
  u16 constant_buffer;
  u16 vertex_shader;
  u16 pixel_shader;
  u16 program;
  u16 vertex_layout;

  // Rebuilt every frame: display coordinates to clip space, y down.
  f32 view_projection[16];

  // The pipeline key and bindings every draw of the debug UI shares.
  gfx_draw_t draw_template;

  // Where the draws go: the view (IMGUI_IMPL_VIEW at start-up), its clear
  // flags (0) and the scissor index after which the clip rectangles are stored.
  u16 view;
  u32 first_scissor;
  u32 clear_flags;

  // The display size that replaces the window's client size; 0 when unset.
  u32 display_width;
  u32 display_height;

  // Serves Dear ImGui's allocations; laid on the block after this record.
  heap_t* heap;

  // Navigation with a gamepad and with the keyboard; both off at start-up.
  u8 gamepad_nav;
  u8 keyboard_nav;
};

extern imgui_impl_t* s_imgui_impl;

// Once, after the graphics front end started.
void imgui_impl_init();

// Waits for the render thread, destroys the graphics objects and the Dear
// ImGui context and frees the block. Call it before gfx_shutdown; nothing may
// be submitted between the two.
void imgui_impl_shutdown();

// Start of every tick, with the tick's time step in seconds (above 0).
void imgui_impl_new_frame(f32 seconds);

// Records the frame's draw data (from ImGui::GetDrawData after ImGui::Render);
// null records nothing.
void imgui_impl_render(ImDrawData* draw_data);

// Width in the low 32 bits, height in the high 32; 0 clears the override.
void imgui_impl_set_display_size(u64 packed);

// Dear ImGui's allocation functions, served from the record's heap. Running
// out of the heap is fatal.
void* imgui_impl_alloc(size_t size, void* user);
void imgui_impl_free(void* pointer, void* user);
