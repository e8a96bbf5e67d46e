// The particle effect editor: a developer tool inside the running game. F10
// shows two debug-UI windows in which an effect of up to eight emitters is
// built and watched live through the real particle system, saved as JSON,
// loaded again and turned into a call snippet on the clipboard.
//
//     particle_editor_init();       // from particles_init
//     particle_editor_draw();       // every game frame, before particles_update
//
// The editor's emitters are ordinary emitter sets with owner 0; they emit from
// the editor's effect position and draw into the screen-space queue 3, in
// which the editor also draws its preview background and helpers. Everything
// here is visual and never streamed. The effects live as text in
// "particles/<name>.json" and are saved to "editor/particles/<name>.json", a
// developer folder that start-up mounts read-write and, read-only, ahead of
// the shipped effects.
#pragma once

#include "core/types.h"
#include "particles/particles.h"
#include "render2d/sprite_file.h"

enum : u32 {
  PARTICLE_EDITOR_EMITTERS = 8,
  PARTICLE_EDITOR_FILES = 128,
  PARTICLE_EDITOR_SNIPPET_CAPACITY = 1024,
  PARTICLE_EDITOR_STATUS_CAPACITY = 96,
  PARTICLE_NOISE_WIDTH = 128,
  PARTICLE_NOISE_HEIGHT = 72,
  PARTICLE_EDITOR_QUEUE = 3,  // the screen-space queue the editor previews in
};

// The names the Load Effect combo offers: file names without ".json".
struct particle_file_list_t {
  u16 count;
  char names[PARTICLE_EDITOR_FILES][PARTICLE_NAME_CAPACITY];
};

struct particle_editor_t {
  u8 shown;
  i32 selected_file;      // entry of the Load Effect combo
  i32 selected_emitter;   // index into emitters
  u32 last_seen_emitter;  // the set the working copies were taken from; 0 none
  i32 num_emitters;       // 0 to 8
  u32 emitters[PARTICLE_EDITOR_EMITTERS];
  i32 loaded_file;  // combo entry last loaded; -1 none
  i32 preview_width, preview_height;
  u8 mouse_blocked;  // the last left press landed on a debug-UI window
  f32 background;    // the preview's black background has opacity 1 - background
  f32 prev_scale_x1, prev_scale_y1, prev_scale_x2, prev_scale_y2;
  particle_file_list_t files;
  sprite_t noise_sprite;
  u16 noise_texture;
  u8 noise_preview;
  u8 fold_next;  // collapsed state the next Ctrl+F gives both windows
  char loaded_name[PARTICLE_NAME_CAPACITY];
  char effect_name[PARTICLE_NAME_CAPACITY];
  f32 x, y, z;
  u8 draw_isometric, draw_brawler, draw_3d;
  // Working copies of the selected emitter, edited by the windows and written
  // back at the end of every tick.
  f32 edit_scale_x1, edit_scale_y1, edit_scale_x2, edit_scale_y2;
  f32 edit_color_1[4], edit_color_2[4], edit_color_3[4];  // red, green, blue, alpha in 0 to 1
  f32 edit_angle, edit_direction, edit_direction_z;       // radians
  f32 edit_grav_xy_direction;

  // This tick's state of the windows.
  u8 fold_request;   // Ctrl+F this tick
  u8 overwrite_open; // the "Overwrite?" question is waiting for an answer
  u8 status_failed;  // status holds a refusal or failure, shown in red
  char status[PARTICLE_EDITOR_STATUS_CAPACITY];
  char snippet[PARTICLE_EDITOR_SNIPPET_CAPACITY];
};

extern particle_editor_t s_particle_editor;

// ---- the effect text form --------------------------------------------------------------

// Loads "particles/<name>.json" into the editor: 1 when read, 0 when the file
// is missing, unreadable, not wholly parsed, or holds a num_emitters outside 0
// to 8 (then nothing has changed). A successful read empties the emitter-set pool first.
u32 particle_effect_read_json(const char* name);
// Saves the editor's effect to "editor/particles/<name>.json"; false when the
// name is no plain file name, the document cannot be built or the file cannot
// be written (then the editor's file list and selection are unchanged).
bool particle_effect_write_json(const char* name);

// Why `name` cannot name an effect file (empty, a '/', '\\' or ".."), or null when it can.
const char* particle_editor_name_refusal(const char* name);

// ---- the editor's actions ----------------------------------------------------------------

particle_file_list_t particle_editor_list_files();
// The Load Effect combo's item getter.
bool particle_editor_file_item(void* data, i32 index, const char** text);

// Loads the combo's entry `file` after emptying every particle pool.
void particle_editor_load(i32 file);
// Loads the combo's selection when it is not the entry last loaded.
void particle_editor_load_if_changed();
void particle_editor_new_effect();

enum particle_save_result_t : i32 {
  PARTICLE_SAVE_WRITTEN = 0,
  PARTICLE_SAVE_ASKS = 1,      // "Overwrite?" is open; nothing written yet
  PARTICLE_SAVE_REFUSED = -1,  // the name is no plain file name
  PARTICLE_SAVE_FAILED = -2,   // the file could not be written
};
particle_save_result_t particle_editor_save();
// The "OK" of "Overwrite?".
particle_save_result_t particle_editor_overwrite_ok();

void particle_editor_burst();
void particle_editor_select(i32 index);
void particle_editor_delete_emitter(i32 index);
// Adds a defaulted emitter, or with `copy` an exact copy of the selected one.
void particle_editor_add_emitter(bool copy);

// Refreshes the working copies from a set, and writes them back (with Sync).
void particle_editor_refresh_copies(const particle_emitter_t* emitter);
void particle_editor_write_back(particle_emitter_t* emitter);

// The call snippet for `effect_name` (CR LF lines) into `out`.
void particle_editor_build_snippet(const char* effect_name, char* out, u32 capacity);

// The noise preview's 128 by 72 grey pixels for frequency f and speed s at `frame`.
void particle_editor_noise_pixels(u32* pixels, f32 frequency, f32 speed, u32 frame);

// ---- the windows (drawn inside particle_editor_draw) ----------------------------------------

// A debug-UI frame is open (false in programs without one, which run the editor without windows).
bool particle_editor_ui_active();
// The debug UI wants the mouse: the cursor is over one of its windows.
bool particle_editor_ui_wants_mouse();
// "EFFECT EDITOR": the effect, its files and the emitter rows; runs their actions.
void particle_editor_effect_window();
// "PARTICLE EDITOR": every setting of the selected set (null: the window stays empty).
void particle_editor_particle_window(particle_emitter_t* selected);
// The "(?)" marker whose tooltip shows `text`.
void imgui_help_marker(const char* text);
