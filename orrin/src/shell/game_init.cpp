/*
 * Sets the game up in one call and then loads the start-up files step by step over the following
 * ticks. game_init creates the render queues, targets, views and materials, prepares the game's
 * modules and starts worker threads that read and decode files ahead. game_startup_stream then
 * takes one step per call on the game's thread, waiting for that step's decoded files and turning
 * them into sprite banks and fonts; its last step builds the screens. The two sides meet in
 * s_startup_reader, where a read's done flag hands its results from the worker to the game's
 * thread.
 */
#include "shell/game_init.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "actors/actors.h"
#include "anim/anim.h"
#include "arcade/arcade.h"
#include "bosses/bosses.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/thread.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "data/xbd.h"
#include "draw/draw.h"
#include "fx/fx.h"
#include "gfx/gfx.h"
#include "gfx/texture_file.h"
#include "hud/hud.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_table.h"
#include "level/navigation.h"
#include "menus/menus.h"
#include "particles/particles.h"
#include "platform/platform.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/shader_file.h"
#include "render2d/sprite_file.h"
#include "shell/crt.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/state_stream.h"
#include "state/stage_flow.h"
#include "text/font.h"
#include "vehicle/gltf_model.h"
#include "vehicle/vehicle.h"

const char* const k_game_shaders[GAME_SHADER_COUNT] = {
    "colormap",       "alphamap",          "dither",          "dither_solid_color",    "dither_sprite",
    "solid_color",    "color_overlay",     "outline",         "outline_grayscale",     "outline_only",
    "grayscale",      "static",            "static_480",      "static_console",        "circle_mask",
    "rect_mask",      "clukka_portal",     "hue_shift",       "crt",                   "crt_bloom_bezel",
    "blur_dual_kawase_down", "blur_dual_kawase_up", "water",  "noise_mask",            "noise_displacement",
    "noise_disolve_edges",   "palette_swap",      "ps_blend_color", "ps_blend_overlay", "rainbow",
    "sprite_add_color",      "pixelate",          "color_dip",      "highlight",        "wavy",
    "radial_wipe_mask",
};

level_table_t s_level_table;
i32 s_startup_wait;
// The step to run next, or -1 when loading has finished.
i32 s_startup_step;

namespace {

// ---- the render plan ------------------------------------------------------------------

struct queue_row_t {
  u32 items;
  u32 data_bytes;
};
const u32 MIB = 1u << 20;
// The row number is the queue number used by render_queue_create and by the composition.
const queue_row_t k_queues[GAME_QUEUE_COUNT] = {
    {32, 1 * MIB},   {1024, 8 * MIB}, {65536, 8 * MIB}, {32768, 8 * MIB}, {32768, 8 * MIB}, {32768, 8 * MIB},
    {1024, 1 * MIB}, {1024, 1 * MIB}, {1024, 1 * MIB},  {1024, 1 * MIB},  {32, 1 * MIB},
};

// Targets go by the number in the row, not by the row's place: the third row makes target 8. From
// target 7 through 9, 10 and 11 to 12 each size is half the one before, with 135 / 2 cut to 67.
struct target_row_t {
  u32 target;
  u32 width, height;
  u32 sampler;  // preset: 0 linear clamp, 2 point clamp
};
// In creation order.
const target_row_t k_targets[GAME_TARGET_COUNT] = {
    {1, 480, 270, 2},   {2, 480, 270, 2}, {8, 480, 270, 2},  {3, 480, 270, 2},   {4, 480, 270, 2},
    {5, 480, 270, 2},   {6, 480, 270, 0}, {7, 1920, 1080, 0}, {9, 960, 540, 0},  {10, 480, 270, 0},
    {11, 240, 135, 0},  {12, 120, 67, 0},
};

struct view_row_t {
  f32 x, y, width, height;  // the camera
  u32 clear_flags;
  u32 viewport_width, viewport_height;  // 0: set per frame (the screen view)
  u32 target;
};
// The row number is the view number, and the last column decides which target a queue rendered
// through it lands in. Views 1, 2 and 5 share target 1. View 13's camera is 67.5 high, an exact
// half, while its viewport has the target's 67 whole pixels.
const view_row_t k_views[GAME_VIEW_COUNT] = {
    {240, 135, 480, 270, 7, 0, 0, 0},          {240, 135, 480, 270, 0, 480, 270, 1},
    {240, 135, 480, 270, 0, 480, 270, 1},      {240, 135, 480, 270, 0, 480, 270, 2},
    {240, 135, 480, 270, 7, 480, 270, 3},      {240, 135, 480, 270, 0, 480, 270, 1},
    {240, 135, 480, 270, 7, 480, 270, 4},      {240, 135, 480, 270, 7, 480, 270, 5},
    {240, 135, 480, 270, 0, 480, 270, 6},      {960, 540, 1920, 1080, 0, 1920, 1080, 7},
    {480, 270, 960, 540, 0, 960, 540, 9},      {240, 135, 480, 270, 0, 480, 270, 10},
    {120, 67.5f, 240, 135, 0, 240, 135, 11},   {60, 33.75f, 120, 67.5f, 0, 120, 67, 12},
};

// Targets come before views because each view stores the framebuffer of its target. What is set
// here for a view stays until something overwrites it, as app_view_setup does with the camera,
// viewport and framebuffer of view 0.
void render_plan_create(render_list_t** render_lists) {
  for (u32 k = 0; k < GAME_QUEUE_COUNT; ++k) render_queue_create(k, k_queues[k].items, k_queues[k].data_bytes, render_lists);
  for (const target_row_t& t : k_targets) {
    render_target_create(t.target, t.width, t.height);
    render_target_set_sampler(t.target, t.sampler);
  }
  draw_set_compose(game_render_compose);
  render2d_t* r = s_draw.renderer;
  for (u32 k = 0; k < GAME_VIEW_COUNT; ++k) {
    const view_row_t& row = k_views[k];
    view_set_camera((i32)k, row.x, row.y, row.width, row.height, 1.0f, 0.0f);
    view_desc_t* v = &r->views[k].desc;
    v->clear_flags = row.clear_flags;
    v->clear_colour = 0;
    // Only view 0 has a width of 0; its viewport comes from the window's letterbox.
    if (row.viewport_width) view_set_viewport((i32)k, 0, 0, row.viewport_width, row.viewport_height);
    v->framebuffer = render_target_framebuffer(row.target);
  }
}

// ---- shaders, materials and their uniform defaults -----------------------------------

struct uniform_default_t {
  const char* material;
  const char* uniform;
  u32 count;  // floats
  f32 values[3];
};

const uniform_default_t k_uniform_defaults[] = {
    {"outline_grayscale", "u_min_uv", 2, {0, 0}},
    {"outline_grayscale", "u_max_uv", 2, {1, 1}},
    {"outline_grayscale", "u_atlas_size", 2, {1, 1}},
    {"outline", "u_min_uv", 2, {0, 0}},
    {"outline", "u_max_uv", 2, {1, 1}},
    {"outline", "u_atlas_size", 2, {1, 1}},
    {"outline_only", "u_min_uv", 2, {0, 0}},
    {"outline_only", "u_max_uv", 2, {1, 1}},
    {"outline_only", "u_atlas_size", 2, {1, 1}},
    {"color_overlay", "u_solid_color", 3, {1, 0, 1}},
    {"dither", "u_output_alpha", 1, {1}},
    {"clukka_portal", "u_mask_x", 1, {240}},
    {"clukka_portal", "u_mask_dir", 1, {1}},
    {"clukka_portal", "u_threshold", 1, {0}},
    {"rect_mask", "u_invert", 1, {0}},
    {"rect_mask", "u_top_left", 2, {0, 0}},
    {"rect_mask", "u_lower_right", 2, {480, 135}},
    {"circle_mask", "u_center", 2, {240, 43}},
    {"circle_mask", "u_radius", 1, {80}},
    {"circle_mask", "u_invert", 1, {0}},
    {"water", "u_water_y", 1, {55}},
    {"water", "u_water_a", 1, {1}},
    {"noise_mask", "u_burn_color", 3, {0, 0, 0}},
    {"noise_mask", "u_speed", 1, {5}},
    {"noise_mask", "u_distance", 1, {25}},
    {"noise_mask", "u_threshold_lower", 1, {0.3f}},
    {"noise_mask", "u_threshold_upper", 1, {0.7f}},
    {"noise_displacement", "u_speed", 1, {5}},
    {"noise_displacement", "u_amount", 1, {0.003f}},
    {"noise_displacement", "u_distance", 1, {25}},
    {"noise_disolve_edges", "u_edge_min_x", 2, {140, 160}},
    {"noise_disolve_edges", "u_edge_max_x", 2, {320, 340}},
    {"noise_disolve_edges", "u_burn_color", 3, {0, 0, 0}},
    {"noise_disolve_edges", "u_speed", 1, {5}},
    {"noise_disolve_edges", "u_distance", 1, {25}},
    {"noise_disolve_edges", "u_threshold_lower", 1, {0.3f}},
    {"noise_disolve_edges", "u_threshold_upper", 1, {0.7f}},
    {"rainbow", "u_speed", 1, {200}},
    {"rainbow", "u_zoom", 1, {2}},
    {"rainbow", "u_alpha", 1, {0.5f}},
    {"pixelate", "u_pixel_size", 1, {10}},
    {"color_dip", "u_point_left", 2, {0, 137}},
    {"color_dip", "u_point_right", 2, {480, 120}},
    {"color_dip", "u_dip_color", 3, {245.0f / 255.0f, 131.0f / 255.0f, 71.0f / 255.0f}},
    {"highlight", "u_light_angle", 1, {0.7854f}},
    {"highlight", "u_light_width", 1, {1}},
    {"highlight", "u_light_brightness", 1, {1}},
    {"highlight", "u_light_color", 3, {1, 0, 0}},
    {"highlight", "u_draw_additive", 1, {1}},
    {"highlight", "u_texel_size", 2, {1.0f / 2048.0f, 1.0f / 2048.0f}},
    {"wavy", "u_frequency", 1, {0.05f}},
    {"wavy", "u_amplitude", 1, {0}},
    {"wavy", "u_speed", 1, {20}},
    {"radial_wipe_mask", "u_center", 2, {240, 135}},
    {"radial_wipe_mask", "u_radius", 1, {500}},
    {"radial_wipe_mask", "u_invert", 1, {0}},
    {"radial_wipe_mask", "u_angle", 1, {0}},
};

// Works in three passes, each leaning on the one before: shaders are loaded, materials refer to
// them by name, and the default uniforms are written into materials found by name. Each shader
// gets one material of the same name.
void effect_materials_create() {
  render2d_t* r = s_draw.renderer;
  for (const char* name : k_game_shaders) {
    // The longest name, blur_dual_kawase_down, makes a path of 36 characters, which fits the
    // buffer with its terminator.
    char path[64];
    snprintf(path, sizeof path, "shaders/%s.shader", name);
    shader_load(&r->shaders, name, path);
  }
  for (const char* name : k_game_shaders) material_create(r, name, material_desc_t{name, "alpha"});
  // A uniform the material's shader does not declare is skipped.
  for (const uniform_default_t& d : k_uniform_defaults) {
    if (material_t* m = material_find(r, d.material)) material_set_uniform(m, d.uniform, d.values, d.count * 4);
  }
}

// ---- start-up loading -------------------------------------------------------------

struct sprite_file_row_t {
  const char* path;
  u32 sampler;  // preset
  u8 keep_pixels;
};
// Row s is loaded by step s into sprite-bank slot s.
const sprite_file_row_t k_startup_sprite_files[STARTUP_SPRITE_FILES] = {
    {"sprites/global.sprite", 2, 0},       {"sprites/menus.sprite", 2, 0},         {"sprites/particle.sprite", 0, 0},
    {"sprites/rawdata.sprite", 2, 1},      {"sprites/brawler.sprite", 2, 0},       {"sprites/colossar.sprite", 2, 0},
    {"sprites/arcade_drive.sprite", 2, 0}, {"sprites/arcade_karate.sprite", 2, 0}, {"sprites/arcade_space.sprite", 2, 0},
    {"sprites/wrap.sprite", 3, 0},
};

// Step 10, for example, loads futile-14-32 into slot 13.
struct font_row_t {
  u32 slot;
  const char* path;
};
// In step order; the slot is not always the step.
const font_row_t k_startup_fonts[STARTUP_FONTS] = {
    {0, "fonts/pressStart2P-normal-8.fnt"}, {1, "fonts/effort-normal-16.fnt"}, {2, "fonts/rank-6p-16.fnt"},
    {3, "fonts/rank-6h-16.fnt"},            {4, "fonts/rank-9p-16.fnt"},      {5, "fonts/rank-9h-16.fnt"},
    {6, "fonts/voice-7h-16.fnt"},           {7, "fonts/voice-7p-16.fnt"},     {8, "fonts/voice-9h-16.fnt"},
    {9, "fonts/voice-9p-16.fnt"},           {13, "fonts/futile-14-32.fnt"},   {10, "fonts/smart-9h-16.fnt"},
    {14, "fonts/urban-20-32.fnt"},          {12, "fonts/quit-13-16.fnt"},     {11, "fonts/buzzer-11-16.fnt"},
    {15, "fonts/ninja-8-8.fnt"},            {16, "fonts/ninja-16-16.fnt"},
};

// The start-up files are read, checked and decoded ahead on worker threads
// from game_init on, while the idle ticks run: the animation library first
// (the longest read, needed only after the last step), the CRT pictures (the
// first settings read makes them into textures), then in step order. Each
// loading step waits for its own files and makes their textures on the
// game's thread, and the last step finishes the library there. A step whose
// file was not read ahead (no worker started, or loading runs again) loads it
// itself.
enum : u32 {
  STARTUP_READERS = 4,
  // One entry for the animation library and one per picture, sprite file and font.
  // startup_reader_start must queue exactly this many, since the workers claim every index below
  // it.
  STARTUP_READS = 1 + CRT_PICTURES + STARTUP_SPRITE_FILES + STARTUP_FONTS,
};

enum startup_read_kind_t : u8 {
  STARTUP_READ_ANIMS,
  STARTUP_READ_PICTURE,
  STARTUP_READ_SPRITE_FILE,
  STARTUP_READ_FONT,
};

// One file read ahead. The worker that claims the entry fills the result field for its kind and
// then sets done; until then the game's thread leaves the results alone. pending is used on the
// game's thread only, so it needs no atomic.
struct startup_read_t {
  std::atomic<u32> done;  // set by the worker once the read has run
  bool pending;           // read ahead and not yet taken by its step
  startup_read_kind_t kind;
  u32 row;                // in k_crt_pictures, k_startup_sprite_files or k_startup_fonts
  sprite_file_desc_t desc;
  sprite_file_decoded_t* decoded;
  font_loader_t font;
  anims_decoded_t* anims;
  texture_pixels_t picture;  // none when it did not decode
};

struct startup_reader_t {
  thread_t workers[STARTUP_READERS];
  std::atomic<u32> next;
  std::atomic<u32> stop;
  // The animation library, the CRT pictures, then per step s its sprite file
  // (below ten) and its font.
  startup_read_t reads[STARTUP_READS];
};
// Zeroed static storage has no entry pending, so a take before the first start finds nothing and
// the file is loaded directly.
startup_reader_t s_startup_reader;

// Copies the sampler handle out of the renderer when the read is queued, so the worker needs only
// the stored descriptor.
sprite_file_desc_t startup_sprite_file_desc(u32 slot) {
  const sprite_file_row_t& row = k_startup_sprite_files[slot];
  return sprite_file_desc_t{row.path, nullptr, row.keep_pixels, s_draw.renderer->samplers[row.sampler]};
}

// Runs on a worker and only decodes; the matching finish or create call on the game's thread makes
// the textures. done is set whether or not the decode worked, so the taking side has to handle an
// empty result.
void startup_read_run(startup_read_t* read) {
  switch (read->kind) {
    case STARTUP_READ_ANIMS: read->anims = anims_decode(); break;
    case STARTUP_READ_PICTURE: texture_decode(k_crt_pictures[read->row], &read->picture); break;
    case STARTUP_READ_SPRITE_FILE: read->decoded = sprite_file_decode(&read->desc); break;
    case STARTUP_READ_FONT:
      read->font = font_loader_t{};
      font_decode(&read->font, k_startup_fonts[read->row].path);
      break;
  }
}

void startup_reader_work(void* arg) {
  startup_reader_t* reader = (startup_reader_t*)arg;
  while (!reader->stop.load(std::memory_order_acquire)) {
    // fetch_add gives each index to one worker, so no two work on the same entry, and reads are
    // claimed in the order of the table.
    u32 index = reader->next.fetch_add(1);
    if (index >= STARTUP_READS) return;
    startup_read_t* read = &reader->reads[index];
    startup_read_run(read);
    // The release pairs with the acquire in startup_read_take and game_startup_cancel: whoever
    // sees done as 1 also sees the results written before it.
    read->done.store(1, std::memory_order_release);
    read->done.notify_all();
  }
}

// Cancels any earlier run first, because its workers could still be writing the entries that are
// reset here. All entries are filled before the first thread starts, so the workers need no lock.
void startup_reader_start() {
  game_startup_cancel();
  startup_reader_t* reader = &s_startup_reader;
  reader->next.store(0);
  reader->stop.store(0);
  u32 index = 0;
  auto queue = [&](startup_read_kind_t kind, u32 row) {
    startup_read_t* read = &reader->reads[index++];
    read->done.store(0);
    read->kind = kind;
    read->row = row;
    read->desc = kind == STARTUP_READ_SPRITE_FILE ? startup_sprite_file_desc(row) : sprite_file_desc_t{};
    read->decoded = nullptr;
    read->anims = nullptr;
    read->picture = texture_pixels_t{};
  };
  queue(STARTUP_READ_ANIMS, 0);
  for (u32 row = 0; row < CRT_PICTURES; ++row) queue(STARTUP_READ_PICTURE, row);
  for (u32 step = 0; step < STARTUP_FONTS; ++step) {
    if (step < STARTUP_SPRITE_FILES) queue(STARTUP_READ_SPRITE_FILE, step);
    queue(STARTUP_READ_FONT, step);
  }
  bool started = false;
  for (thread_t& worker : reader->workers) {
    // thread_start gives 0 on success. One worker is enough to get through the whole table, so a
    // single success marks every entry as pending. With none started nothing would set done, and a
    // take of a pending entry would wait for good.
    started |= thread_start(&worker, startup_reader_work, reader, THREAD_STACK_SIZE) == 0;
  }
  for (startup_read_t& read : reader->reads) read.pending = started;
}

// The read of `row` of the given kind when it was read ahead and not yet
// taken, waited for; else null.
startup_read_t* startup_read_take(startup_read_kind_t kind, u32 row) {
  for (startup_read_t& read : s_startup_reader.reads) {
    if (read.kind != kind || read.row != row || !read.pending) continue;
    // Blocks the tick until the worker is done. Cancelling clears pending, so a later take does
    // not wait for a read that no worker will run.
    read.done.wait(0, std::memory_order_acquire);
    read.pending = false;
    return &read;
  }
  return nullptr;
}

// Replaces the bank in the slot, freeing the old one first when loading runs again. A file that
// does not load leaves the slot null and is only logged.
void startup_sprite_file_load(u32 slot) {
  render2d_t* r = s_draw.renderer;
  if (r->sprite_banks[slot]) {
    sprite_file_free(r->sprite_banks[slot]);
    r->sprite_banks[slot] = nullptr;
  }
  sprite_file_desc_t desc = startup_sprite_file_desc(slot);
  if (startup_read_t* read = startup_read_take(STARTUP_READ_SPRITE_FILE, slot)) {
    r->sprite_banks[slot] = sprite_file_finish(read->decoded, &desc);
    read->decoded = nullptr;
  } else {
    r->sprite_banks[slot] = sprite_file_load(&desc);
  }
  LOG_INFO(g_log_game, "start-up: %s%s", desc.path, r->sprite_banks[slot] ? "" : " did not load");
}

// The slot is emptied before the load, so a failure leaves null there rather than a freed font.
// The hash of the path is stored only for a font that loaded.
void startup_font_load(u32 step) {
  render2d_t* r = s_draw.renderer;
  const font_row_t& row = k_startup_fonts[step];
  if (r->fonts[row.slot]) {
    font_free(r->fonts[row.slot]);
    r->font_hashes[row.slot] = 0;
  }
  r->fonts[row.slot] = nullptr;
  font_t* font = nullptr;
  if (startup_read_t* read = startup_read_take(STARTUP_READ_FONT, step)) {
    font = font_finish(&read->font);
  } else {
    font_loader_t loader = {};
    font = font_load(&loader, row.path);
  }
  r->fonts[row.slot] = font;
  LOG_INFO(g_log_game, "start-up: %s into font slot %u%s", row.path, row.slot, font ? "" : " did not load");
  if (!font) return;
  r->font_hashes[row.slot] = hash_bytes(0, row.path, (u32)strlen(row.path));
  for (i32 p = 0; p < font->page_count; ++p) gfx_set_texture_sampler(font->pages[p].texture, r->samplers[3]);
}

// The animation library, its sprites looked up in the banks loaded by now;
// the library held, if any, is freed.
void startup_anims_load() {
  if (startup_read_t* read = startup_read_take(STARTUP_READ_ANIMS, 0)) {
    anims_finish(read->anims);
    read->anims = nullptr;
  } else {
    anims_init();
  }
}

// Every screen's builder, once, in the tick that loads the last font.
void screen_builders_run() {
  action_glyphs_register();
  startup_anims_load();
  pause_menu_init();
  options_menu_init();
  gallery_init();
  bonus_menu_init();
  online_menu_init();
  cutscene_load_sprites();
  credits_init();
  hud_init();
  level_contents_catalogue_build();
  tally_build();
  save_slots_refresh(0);
  // The texts are refreshed after the inits above; the pause, bonus, online and options menus have
  // both.
  pause_menu_refresh_texts();
  bonus_menu_refresh_texts();
  online_menu_refresh_texts();
  yes_no_refresh_texts();
  game_over_refresh_texts();
  move_list_refresh_texts();
  options_menu_refresh_texts();
  speed_run_menu_refresh_texts();
  tally_goal_texts_build();
}

// s_level_table points into the loaded payload, which is therefore kept and not freed here. A
// missing file gives a table of size 0.
void level_table_load_or_stop() {
  u32 size = 0;
  void* payload = xbd_load("properties/game_levels.xbd", GAME_LEVEL_TABLE_TAG, nullptr, &size);
  s_level_table = level_table_t{(const u8*)payload, payload ? size : 0};
  if (!payload || !level_table_check(&s_level_table)) {
    LOG_FATAL(g_log_default, "Cannot load the level table [properties/game_levels.xbd]: missing or damaged");
  }
  LOG_INFO(g_log_game, "start-up: properties/game_levels.xbd with %u story entries", level_story_count(&s_level_table));
}

}  // namespace

// The order matters in the first calls: queues, targets and views are created before the materials
// and before the menus that are given render_lists[5] or [0]. The start-up files are not ready on
// return; game_startup_stream has to be called until game_startup_loading is false.
void game_init(render_list_t** render_lists) {
  callback_registry_init();
  render_plan_create(render_lists);
  effect_materials_create();
  level_table_load_or_stop();
  sound_ids_load();

  if (s_input) {
    s_input->stick_as_dpad = 1;
    s_input->axis_threshold = 0.5f;
  }
  world_entities_clear();

  game_defaults();
  s_game.slowmo_accum = 0.0f;
  s_game.time_scale = 1.0f;
  s_game.world_steps = 0;

  gltf_model_cache_reset();
  rumble_stop_all();
  prop_types_load();
  fx_pools_init();
  camera_reset(240, 135, 0, 0, 0);

  title_menu_init(render_lists[5]);
  yes_no_init();
  save_slots_init();
  arcade_rage_quit_init();
  online_player_list_init();
  speed_run_menu_init();
  game_over_refresh_texts();
  end_screens_init(render_lists[5]);
  nav_storage_init();
  actor_pools_init();
  move_list_refresh_texts();
  move_list_init(render_lists[5]);
  online_notice_init();
  logo_sequence_init(render_lists[0]);
  particles_init();
  elevator_collision_load();

  combat_boxes_clear();
  rewind_flags_clear();
  rewind_ring_create(REWIND_ARENA_BYTES);
  final_boss_state_clear();

  // Both counters go back to the start, so a second game_init loads everything again.
  s_startup_wait = 0;
  s_startup_step = 0;
  startup_reader_start();
}

// Stops the workers and throws away what they read but no step has taken. The join comes before
// the entries are touched, so no worker can still be writing one.
void game_startup_cancel() {
  startup_reader_t* reader = &s_startup_reader;
  reader->stop.store(1, std::memory_order_release);
  for (thread_t& worker : reader->workers) thread_join(&worker);
  // Reads the workers did not reach stay without results.
  for (startup_read_t& read : reader->reads) {
    // Taken entries are left to the step that took them, and entries no worker ran have nothing to
    // free; that leaves those both pending and done.
    if (read.pending && read.done.load(std::memory_order_acquire)) {
      sprite_file_decoded_free(read.decoded);
      font_decoded_drop(&read.font);
      anims_decoded_free(read.anims);
      texture_pixels_drop(&read.picture);
    }
    read.decoded = nullptr;
    read.anims = nullptr;
    read.picture = texture_pixels_t{};
    read.pending = false;
  }
}

// Meant to be called once per tick. The first STARTUP_WAIT_TICKS calls only count; each later one
// runs a step, so step 0 loads global.sprite and the font of row 0, and steps past the sprite
// files load a font alone. Sprite files must not outnumber fonts, or the last ones would get no
// step.
void game_startup_stream() {
  if (s_startup_wait < (i32)STARTUP_WAIT_TICKS) {
    ++s_startup_wait;
    return;
  }
  if (s_startup_step < 0) return;
  u32 step = (u32)s_startup_step;
  if (step < STARTUP_SPRITE_FILES) startup_sprite_file_load(step);
  if (step < STARTUP_FONTS) startup_font_load(step);
  s_startup_step = (i32)step + 1;
  if (s_startup_step >= (i32)STARTUP_FONTS) {
    // The step is set to -1 only afterwards, so game_startup_loading still answers true while the
    // screens are being built.
    screen_builders_run();
    s_startup_step = -1;
    // The decoded pixels of every start-up file are freed once their textures
    // exist: after the render thread has made them, the heap gives back what
    // loading left free.
    gfx_wait_idle();
    platform_trim_heap();
    LOG_INFO(g_log_game, "start-up loading done after %u ticks: mode %u", STARTUP_WAIT_TICKS + STARTUP_FONTS,
             s_game.mode);
  }
}

// Gives a picture read ahead to the first caller that asks for its path; a path not in
// k_crt_pictures, or one asked for again, goes to texture_load. Asking while the picture is still
// being decoded makes the caller wait.
u16 game_startup_texture_load(const char* path) {
  for (u32 row = 0; row < CRT_PICTURES; ++row) {
    if (strcmp(k_crt_pictures[row], path) != 0) continue;
    startup_read_t* read = startup_read_take(STARTUP_READ_PICTURE, row);
    if (!read) break;
    return texture_create_decoded(&read->picture);  // GFX_NONE for a picture that did not decode
  }
  return texture_load(path);
}

// Also true during the waiting ticks, as the step is then still 0.
bool game_startup_loading() { return s_startup_step >= 0; }
