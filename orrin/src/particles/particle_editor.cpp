// The particle effect editor's record, its actions and its preview: the
// background, the shape outlines, the noise field and the write-back of the
// working copies. The two windows' widgets are in particle_editor_windows.cpp.
// The editor's paths, status line and snippet are cut to their fields on purpose.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif

#include "particles/particle_editor.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/draw_calls.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "input/input.h"
#include "particles/noise.h"
#include "platform/platform.h"
#include "shell/game_log.h"
#include "state/game_state.h"

// Runs the effect editor around one shared record: the emitter list, the selection, the file names
// and the working copies of the selected set. particle_editor_draw drives a frame: it drops dead
// handles, loads or shows the effect window, refreshes the working copies when another set is
// selected, draws outlines, follows the mouse and writes the copies back. The copies hold colours
// as floats of 0 to 1 and angles in radians, while the sets hold packed colours and degrees.
// Loading, saving, adding and deleting change the same record, and setting last_seen_emitter to 0
// makes the next frame refresh the copies.
particle_editor_t s_particle_editor;

namespace {

// Counts on the letter codes being consecutive, as the next line does for the function keys.
constexpr u32 k_key_f = INPUT_KEY_A + 5;
constexpr u32 k_key_f10 = INPUT_KEY_F1 + 9;
constexpr u16 k_material_alpha = 1;
constexpr u32 k_outline_colour = 0xFFFF00FF;

// True just on the tick where the key goes down; a held key is in previous_keys as well. Without
// input the answer is false.
bool key_pressed(u32 key) { return s_input && s_input->keys[key] && !s_input->previous_keys[key]; }
bool key_down(u32 key) { return s_input && s_input->keys[key]; }

particle_emitter_t* selected_set() {
  const particle_editor_t* ed = &s_particle_editor;
  // The bounds test is needed even for index 0, which is also the selection when the list is
  // empty.
  if (ed->selected_emitter < 0 || ed->selected_emitter >= ed->num_emitters) return nullptr;
  return particle_emitter_get(ed->emitters[ed->selected_emitter]);
}

// Handles left by a failed load or a game pool reset name no set: they leave
// the list, so that rows, count and file agree.
void drop_dangling_handles() {
  particle_editor_t* ed = &s_particle_editor;
  i32 kept = 0;
  for (i32 i = 0; i < ed->num_emitters; ++i) {
    // Packs the list in place; kept never runs ahead of i, so no unread handle is overwritten.
    // Three handles with a dead one in the middle become two, and the freed tail is zeroed below.
    if (particle_emitter_get(ed->emitters[i])) ed->emitters[kept++] = ed->emitters[i];
  }
  for (i32 i = kept; i < (i32)PARTICLE_EDITOR_EMITTERS; ++i) ed->emitters[i] = 0;
  ed->num_emitters = kept;
  // Pulls a selection past the end back to the last row, or to 0 for an empty list.
  if (ed->selected_emitter >= kept) ed->selected_emitter = kept > 0 ? kept - 1 : 0;
}

// The format must hold exactly one %s, which takes text. Passing "%s" with an empty text clears
// the line.
void set_status(bool failed, const char* format, const char* text) {
  particle_editor_t* ed = &s_particle_editor;
  ed->status_failed = failed ? 1 : 0;
  snprintf(ed->status, sizeof ed->status, format, text);
}

// A colour channel of 0 to 1 as its byte: trunc(channel x 255), low 8 bits.
u32 channel_byte(f32 channel) {
  f32 v = channel * 255.0f;
  // NaN fails both comparisons and gives 0, as do values too large to convert sensibly. The cast
  // then drops the fraction: a channel of 0.5 is 127.5 and becomes 127.
  if (!(v > -1e9f && v < 1e9f)) return 0;
  return (u32)(i64)v & 255;
}

void colour_to_channels(u32 colour, f32* channels) {
  // Channel 0 is the lowest byte and channel 3 the highest: 0x80FFFFFF gives 1, 1, 1 and about
  // 0.502. channels_to_colour packs in the same order.
  for (i32 i = 0; i < 4; ++i) channels[i] = (f32)(colour >> (8 * i) & 255) / 255.0f;
}

u32 channels_to_colour(const f32* channels) {
  u32 colour = 0;
  for (i32 i = 0; i < 4; ++i) colour |= channel_byte(channels[i]) << (8 * i);
  return colour;
}

// Keeps x and y of one scale equal: the one that moved this tick wins.
void sync_scale(f32* x, f32* y, f32 prev_x, f32 prev_y) {
  // x is tested first, so it wins if both moved. From 0.1 and 0.1, moving y to 0.3 sets x to 0.3;
  // if neither moved, an unequal pair stays unequal.
  if (*x == prev_x) {
    if (*y != prev_y) *x = *y;
  } else {
    *y = *x;
  }
}

void draw_outline(const particle_emitter_t* e) {
  const u32 q = PARTICLE_EDITOR_QUEUE;
  switch (e->shape) {
    case PARTICLE_SHAPE_POINT:
      draw_rect_outline(q, k_material_alpha, 0, truncf(e->x), truncf(e->y), 1, 1, 0, k_outline_colour);
      break;
    case PARTICLE_SHAPE_BOX:
      // The box is centred on the emitter, hence the half sizes, and cut to whole units.
      draw_rect_outline(q, k_material_alpha, 0, truncf(e->x - e->shape_width / 2), truncf(e->y - e->shape_height / 2),
                        truncf(e->shape_width), truncf(e->shape_height), 0, k_outline_colour);
      break;
    case PARTICLE_SHAPE_CIRCLE:
      for (i32 a = 0; a < 360; a += 10) {
        // The circle is 36 chords of 10 degrees. The remainder turns the last end from 360 back to
        // 0, so it meets the first point exactly.
        f32 a0 = (f32)a * 0.017453292f, a1 = (f32)((a + 10) % 360) * 0.017453292f;
        draw_line(q, k_material_alpha, 0, e->x + cosf(a0) * e->shape_radius, e->y + sinf(a0) * e->shape_radius,
                  e->x + cosf(a1) * e->shape_radius, e->y + sinf(a1) * e->shape_radius, 1, k_outline_colour);
      }
      break;
    case PARTICLE_SHAPE_SPRITE:
      // Without a map sprite there is no outline to show. This case draws in the emitter's own
      // queue, unlike the other shapes.
      if (e->map_sprite) {
        draw_sprite_simple((u32)e->render_queue, e->map_sprite, k_material_alpha, 10,
                           e->x - (f32)(e->map_sprite->width / 2), e->y - (f32)(e->map_sprite->height / 2), 0, 1, 1,
                           0, 0x80FFFFFF);
      }
      break;
    default:
      break;
  }
}

void draw_noise_preview(const particle_emitter_t* e) {
  particle_editor_t* ed = &s_particle_editor;
  // The texture is 0 when particle_editor_init made none, and the preview is then left out.
  if (!ed->noise_texture) return;
  // Four bytes a pixel, matching the u32 that particle_editor_noise_pixels writes.
  gfx_blob_t* blob = gfx_blob_alloc(PARTICLE_NOISE_WIDTH * PARTICLE_NOISE_HEIGHT * 4);
  particle_editor_noise_pixels((u32*)blob->data, e->noise_frequency, e->noise_speed, s_game.frame);
  gfx_update_texture(ed->noise_texture, blob);
  draw_sprite_simple(PARTICLE_EDITOR_QUEUE, &ed->noise_sprite, k_material_alpha, 10, 0, 0, 0, 3.75f, 3.75f, 0,
                     0x80FFFFFF);
}

// Moves the effect with the mouse over the game view; a press on a debug-UI
// window moves nothing until the next press outside.
void mouse_placement() {
  particle_editor_t* ed = &s_particle_editor;
  if (!s_input) return;
  const bool down = s_input->mouse.buttons & 1;
  // Only the start of a press decides whether it belongs to a window. mouse_blocked then holds for
  // the whole drag, even if the pointer leaves the window.
  if (down && !(s_input->previous_mouse.buttons & 1)) {
    if (particle_editor_ui_wants_mouse()) {
      ed->mouse_blocked = 1;
    } else {
      ed->mouse_blocked = 0;
      particle_editor_burst();
    }
  }
  if (!down || ed->mouse_blocked) return;
  u64 client = platform_client_size();
  // The size comes packed in one value, width in the low 32 bits and height in the high 32.
  i32 width = (i32)(u32)client, height = (i32)(u32)(client >> 32);
  // Guards the divisions below against a client area of zero size.
  if (width <= 0 || height <= 0) return;
  // Scales from window to preview units: in a client area 960 wide, mouse x 480 gives 240 in a
  // preview 480 wide.
  ed->x = (f32)ed->preview_width * (f32)s_input->mouse.x / (f32)width;
  ed->y = (f32)ed->preview_height * (f32)s_input->mouse.y / (f32)height;
}

}  // namespace

// ---- life -------------------------------------------------------------------------------

void particle_editor_init() {
  particle_editor_t* ed = &s_particle_editor;
  u16 texture = ed->noise_texture;  // made once, kept over a reload of the effects
  // The texture handle has to be read before this wipe, or the texture would be lost and made
  // again on each call.
  memset(ed, 0, sizeof *ed);
  ed->preview_width = 480;
  ed->preview_height = 270;
  // Differs from selected_file, which is 0 or more, so the first particle_editor_load_if_changed
  // loads the selected file.
  ed->loaded_file = -1;
  strcpy(ed->effect_name, "untitled");
  ed->x = 240;
  ed->y = 135;
  ed->fold_next = 1;

  // Skipped for backend 0 and when a texture already exists.
  if (!texture && gfx_backend_id() != 0) {
    texture = gfx_create_texture(PARTICLE_NOISE_WIDTH, PARTICLE_NOISE_HEIGHT, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE,
                                 0, nullptr);
  }
  ed->noise_texture = texture;
  sprite_t& s = ed->noise_sprite;
  s.width = s.source_width = s.atlas_width = PARTICLE_NOISE_WIDTH;
  s.height = s.source_height = s.atlas_height = PARTICLE_NOISE_HEIGHT;
  s.texture = texture;

  ed->files = particle_editor_list_files();
  // Starts on "demo" if it is listed; otherwise the selection stays at 0.
  for (i32 i = 0; i < ed->files.count; ++i) {
    if (strcmp(ed->files.names[i], "demo") == 0) {
      ed->selected_file = i;
      break;
    }
  }
}

void particle_editor_shutdown() {
  particle_editor_t* ed = &s_particle_editor;
  if (ed->noise_texture && gfx_backend_id() != 0) gfx_destroy_texture(ed->noise_texture);
  // Cleared in both places, so a second shutdown destroys nothing and a later init makes a new
  // texture.
  ed->noise_texture = 0;
  ed->noise_sprite.texture = 0;
}

void particle_editor_effect_settings(f32* x, f32* y, f32* z, u8* draw_isometric) {
  *x = s_particle_editor.x;
  *y = s_particle_editor.y;
  *z = s_particle_editor.z;
  *draw_isometric = s_particle_editor.draw_isometric;
}

// ---- files ------------------------------------------------------------------------------

particle_file_list_t particle_editor_list_files() {
  particle_file_list_t list;
  // The zeroed list is already a valid empty result, which the next check returns if the folder
  // cannot be listed.
  memset(&list, 0, sizeof list);
  u32 listing = fs_list_dir("particles");
  if (!listing) return list;
  const u64 suffix = sizeof ".json" - 1;
  for (i32 i = 0, n = fs_list_count(listing); i < n; ++i) {
    const char* name = fs_list_name(listing, i);
    if (fs_list_is_dir(listing, i) || !strstr(name, ".json")) continue;
    u64 length = strlen(name);
    // A cut name would name another file, and an entry past the list has no place.
    if (length < suffix || length - suffix > PARTICLE_NAME_CAPACITY - 1 || list.count >= PARTICLE_EDITOR_FILES) {
      LOG_WARN(g_log_game, "Particle editor: %s left out of the effect list (%s)", name,
               list.count >= PARTICLE_EDITOR_FILES ? "the list is full" : "the name is too long");
      continue;
    }
    memcpy(list.names[list.count], name, length - suffix);
    list.names[list.count][length - suffix] = '\0';
    ++list.count;
  }
  // The names were copied out, so nothing in the returned list depends on the listing.
  fs_list_free(listing);
  return list;
}

// Hands out a pointer into the list itself, valid as long as that list lives and is unchanged. An
// index out of range returns false and leaves text alone.
bool particle_editor_file_item(void* data, i32 index, const char** text) {
  const particle_file_list_t* list = (const particle_file_list_t*)data;
  if (index < 0 || index >= list->count) return false;
  *text = list->names[index];
  return true;
}

// ---- actions ----------------------------------------------------------------------------

void particle_editor_load(i32 file) {
  particle_editor_t* ed = &s_particle_editor;
  // The reset comes before the range test, so an index outside the list still empties the old
  // effect.
  particles_reset();
  if (file >= 0 && file < ed->files.count) particle_effect_read_json(ed->files.names[file]);
  // Recorded even if the read failed, so particle_editor_load_if_changed does not try the same
  // file again every frame.
  ed->loaded_file = file;
  ed->selected_emitter = 0;
  ed->last_seen_emitter = 0;
}

void particle_editor_load_if_changed() {
  if (s_particle_editor.selected_file != s_particle_editor.loaded_file) particle_editor_load(s_particle_editor.selected_file);
}

void particle_editor_new_effect() {
  particle_editor_t* ed = &s_particle_editor;
  particle_effect_read_json("boiler_plate");
  // A new effect has no file of its own yet, so no loaded name is kept.
  ed->loaded_name[0] = '\0';
  strcpy(ed->effect_name, "untitled");
  ed->selected_emitter = 0;
  ed->last_seen_emitter = 0;
}

static particle_save_result_t particle_editor_save_now() {
  particle_editor_t* ed = &s_particle_editor;
  if (!particle_effect_write_json(ed->effect_name)) {
    char path[PARTICLE_EDITOR_STATUS_CAPACITY];
    snprintf(path, sizeof path, "editor/particles/%s.json", ed->effect_name);
    set_status(true, "Save failed: %s", path);
    return PARTICLE_SAVE_FAILED;
  }
  // A successful write clears the text and failed flag of an earlier attempt.
  set_status(false, "%s", "");
  return PARTICLE_SAVE_WRITTEN;
}

particle_save_result_t particle_editor_save() {
  particle_editor_t* ed = &s_particle_editor;
  // The name is checked before it is put into a path, so a refused one never reaches the file
  // system here.
  if (const char* why = particle_editor_name_refusal(ed->effect_name)) {
    set_status(true, "Save refused: %s", why);
    return PARTICLE_SAVE_REFUSED;
  }
  char path[260];
  snprintf(path, sizeof path, "editor/particles/%s.json", ed->effect_name);
  // Opening for reading serves as the test for an existing file; the handle is closed at once.
  if (u32 file = fs_open(path, FS_READ)) {
    fs_close(file);
    // Asks when the name was changed to that of another existing file. Loaded as "demo" and saved
    // as "spark", with spark.json present, it opens the question and writes nothing; saved as
    // "demo" it writes directly.
    if (strcmp(ed->effect_name, ed->loaded_name) != 0 && ed->loaded_name[0]) {
      ed->overwrite_open = 1;
      return PARTICLE_SAVE_ASKS;
    }
  }
  return particle_editor_save_now();
}

particle_save_result_t particle_editor_overwrite_ok() {
  particle_editor_t* ed = &s_particle_editor;
  ed->overwrite_open = 0;
  particle_save_result_t result = particle_editor_save_now();
  // Taken over only after a successful write, so the next save under this name does not ask.
  // effect_name must be at least as large as loaded_name for this copy.
  if (result == PARTICLE_SAVE_WRITTEN) memcpy(ed->loaded_name, ed->effect_name, sizeof ed->loaded_name);
  return result;
}

void particle_editor_burst() { particle_emitters_burst_all(); }

void particle_editor_select(i32 index) {
  if (index >= 0 && index < s_particle_editor.num_emitters) s_particle_editor.selected_emitter = index;
}

void particle_editor_delete_emitter(i32 index) {
  particle_editor_t* ed = &s_particle_editor;
  // The last remaining emitter cannot be deleted.
  if (ed->num_emitters <= 1 || index < 0 || index >= ed->num_emitters) return;
  // Freed before the shift, which overwrites this handle with its neighbour's.
  particle_emitter_free(ed->emitters[index]);
  for (i32 i = index; i + 1 < ed->num_emitters; ++i) ed->emitters[i] = ed->emitters[i + 1];
  ed->emitters[--ed->num_emitters] = 0;
  // Keeps the selection inside the shorter list: with three sets and index 2 selected, one
  // deletion moves it to 1.
  if (ed->selected_emitter >= ed->num_emitters) --ed->selected_emitter;
}

void particle_editor_add_emitter(bool copy) {
  particle_editor_t* ed = &s_particle_editor;
  if (ed->num_emitters >= (i32)PARTICLE_EDITOR_EMITTERS) return;
  u32 handle = particle_emitter_alloc(0);
  // Listed even if the allocation gave no set; drop_dangling_handles removes such a row at the
  // next shown frame.
  ed->emitters[ed->num_emitters] = handle;
  particle_emitter_t* added = particle_emitter_get(handle);
  // Must be fetched before the selection moves to the new row, or the new set would be copied onto
  // itself.
  const particle_emitter_t* from = selected_set();
  if (copy && added && from) {
    u32 handle_word = added->handle_word;
    *added = *from;
    // The copy overwrites the handle word with the source's; putting it back keeps the new set's
    // own identity in the pool.
    added->handle_word = handle_word;
  }
  ed->selected_emitter = ed->num_emitters++;
}

// ---- working copies ---------------------------------------------------------------------

void particle_editor_refresh_copies(const particle_emitter_t* e) {
  particle_editor_t* ed = &s_particle_editor;
  colour_to_channels(e->color_1, ed->edit_color_1);
  colour_to_channels(e->color_2, ed->edit_color_2);
  colour_to_channels(e->color_3, ed->edit_color_3);
  // The factor is pi / 180: 90 degrees become about 1.5708 radians. particle_editor_write_back
  // multiplies by the inverse.
  ed->edit_direction = e->direction * 0.017453292f;
  ed->edit_direction_z = e->direction_z * 0.017453292f;
  ed->edit_angle = e->angle * 0.017453292f;
  ed->edit_grav_xy_direction = e->grav_xy_direction * 0.017453292f;
  // The previous scales start equal to the edited ones, so sync_scale does not take a change of
  // selection for a movement.
  ed->edit_scale_x1 = ed->prev_scale_x1 = e->scale_x1;
  ed->edit_scale_y1 = ed->prev_scale_y1 = e->scale_y1;
  ed->edit_scale_x2 = ed->prev_scale_x2 = e->scale_x2;
  ed->edit_scale_y2 = ed->prev_scale_y2 = e->scale_y2;
}

// Overwrites these fields of the set from the copies on each call, so the copies must have been
// refreshed from this same set first.
void particle_editor_write_back(particle_emitter_t* e) {
  particle_editor_t* ed = &s_particle_editor;
  e->color_1 = channels_to_colour(ed->edit_color_1);
  e->color_2 = channels_to_colour(ed->edit_color_2);
  e->color_3 = channels_to_colour(ed->edit_color_3);
  e->direction = ed->edit_direction * 57.295776f;
  e->direction_z = ed->edit_direction_z * 57.295776f;
  e->angle = ed->edit_angle * 57.295776f;
  e->grav_xy_direction = ed->edit_grav_xy_direction * 57.295776f;
  // Syncing comes before the scales are stored, while the prev values still hold the last tick's
  // numbers to compare with.
  if (e->editor_scale_1_sync) sync_scale(&ed->edit_scale_x1, &ed->edit_scale_y1, ed->prev_scale_x1, ed->prev_scale_y1);
  if (e->editor_scale_2_sync) sync_scale(&ed->edit_scale_x2, &ed->edit_scale_y2, ed->prev_scale_x2, ed->prev_scale_y2);
  e->scale_x1 = ed->prev_scale_x1 = ed->edit_scale_x1;
  e->scale_y1 = ed->prev_scale_y1 = ed->edit_scale_y1;
  e->scale_x2 = ed->prev_scale_x2 = ed->edit_scale_x2;
  e->scale_y2 = ed->prev_scale_y2 = ed->edit_scale_y2;
}

// ---- snippet and noise --------------------------------------------------------------------

void particle_editor_build_snippet(const char* effect_name, char* out, u32 capacity) {
  // The text is cut to the capacity and stays terminated for any capacity above 0. effect_name
  // fills the single %s.
  snprintf(out, capacity,
           "// particle effect\r\n"
           "// initialize the effect once\r\n"
           "// configure options\r\n"
           "particle_options_t particle_options;\r\n"
           "particle_options_set_defaults(&particle_options);\r\n"
           "particle_options.render_queue = RQ_GAME;\r\n"
           "particle_options.x = x;\r\n"
           "particle_options.y = y;\r\n"
           "particle_options.z = z;\r\n"
           "uint32_t man_handle = spawn_particle_effect(\"%s\", &particle_options);\r\n\r\n"
           "// use the following to update the position later (if necessary)\r\n"
           "particle_man_t* particle_man = get_particle_manager(man_handle);\r\n"
           "if (particle_man)\r\n"
           "{\r\n"
           "\tparticle_man->options.x = x;\r\n"
           "\tparticle_man->options.y = y;\r\n"
           "\tparticle_man->options.z = z;\r\n"
           "}\r\n\r\n"
           "// destroy the instance to stop the effect\r\n"
           "// particle_man_t* particle_man = get_particle_manager(man_handle);\r\n"
           "// if (particle_man) destroy_particle_man(particle_man);\r\n",
           effect_name);
}

void particle_editor_noise_pixels(u32* pixels, f32 frequency, f32 speed, u32 frame) {
  // Time is the third noise coordinate, so the picture flows: frame 600 at speed 0.01 samples
  // depth 6.
  const f64 f = frequency, t = (f64)frame * (f64)speed;
  for (i32 r = 0; r < (i32)PARTICLE_NOISE_HEIGHT; ++r) {
    for (i32 c = 0; c < (i32)PARTICLE_NOISE_WIDTH; ++c) {
      // The buffer is filled row by row and needs room for the full width times height. At
      // frequency 3, column 64 samples x = 64 * 3 * 3.75 / 128 = 5.625.
      f64 n = simplex_noise3(s_simplex_noise, c * f * 3.75 / 128, r * f * 3.75 / 72, t);
      // Moves noise centred on 0 to a grey level centred on 128: 0.5 gives 192.
      f64 v = (n + 1) * 128;
      // NaN fails the range test and becomes black, before a cast that would be undefined for it.
      u32 g = v > -1e9 && v < 1e9 ? (u32)(i64)v & 255 : 0;
      // The same grey goes into the three low bytes, with the top byte at full alpha.
      pixels[r * PARTICLE_NOISE_WIDTH + c] = g | g << 8 | g << 16 | 0xFF000000u;
    }
  }
}

// ---- the frame --------------------------------------------------------------------------

void particle_editor_draw() {
  particle_editor_t* ed = &s_particle_editor;
  if (key_pressed(k_key_f10)) {
    ed->shown = !ed->shown;
    // Hiding the editor clears the particles; showing it again clears nothing.
    if (!ed->shown) particles_clear();
  }
  if (!ed->shown) return;

  // Comes before the windows and the selection, so the code below works on a list without dead
  // handles.
  drop_dangling_handles();
  ed->fold_request = key_pressed(k_key_f) && key_down(INPUT_KEY_LEFT_CTRL);
  particle_editor_build_snippet(ed->effect_name, ed->snippet, sizeof ed->snippet);
  // The colour is black with an alpha that falls as background rises: 0.25 gives 0.75 * 255 =
  // 191.25, cut to 191, and 1 gives full transparency.
  draw_rect_outline(PARTICLE_EDITOR_QUEUE, k_material_alpha, 10, 0, 0, (f32)ed->preview_width,
                    (f32)ed->preview_height, 1, ((u32)(i32)((1 - ed->background) * 255) & 255) << 24);

  if (particle_editor_ui_active()) {
    particle_editor_effect_window();
  } else {
    // Without the debug UI the chosen file is loaded from here.
    particle_editor_load_if_changed();
  }
  // Looked up after the load, which may have replaced the whole list.
  particle_emitter_t* selected = selected_set();
  // Compares handles and not rows, so a different set that moved into the same row after a
  // deletion also refreshes the copies.
  if (selected && ed->emitters[ed->selected_emitter] != ed->last_seen_emitter) {
    particle_editor_refresh_copies(selected);
    ed->last_seen_emitter = ed->emitters[ed->selected_emitter];
  }
  if (particle_editor_ui_active()) particle_editor_particle_window(selected);
  for (i32 i = 0; i < ed->num_emitters; ++i) {
    const particle_emitter_t* e = particle_emitter_get(ed->emitters[i]);
    if (e && e->show_shape) draw_outline(e);
  }
  mouse_placement();

  // Fetched again because the calls in between may have changed the list or the selection, and the
  // earlier pointer might no longer name the selected set.
  selected = selected_set();
  if (!selected) return;
  if (ed->noise_preview) draw_noise_preview(selected);
  // Comes last so that changes made to the copies during this frame reach the set in the same
  // frame.
  particle_editor_write_back(selected);
}
