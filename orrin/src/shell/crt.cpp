/*
 * Turns the queues of a frame into the picture on the back buffer, with or without the CRT look.
 * Composition renders the queues into their targets, then takes target 6, or target 5 after a
 * pixelate or wavy transition, and puts it into queue 0 directly or through the CRT passes. The
 * look lives in s_crt_params: presets and settings fill it, and an upload copies it into the two
 * materials. The rewind look uploads an altered copy, so the block still holds what to go back to.
 */
#include "shell/crt.h"

#include <stddef.h>
#include <string.h>

#include "data/json.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "gfx/gfx.h"
#include "menus/menus.h"
#include "render/draw_routines.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "state/game_state.h"

crt_params_t s_crt_params;
i32 s_crt_saved_setting;
u8 s_crt_look_on;

namespace {

const u32 WHITE = 0xFFFFFFFF;

// ---- presets ------------------------------------------------------------------------

// The numeric fields of the presets, in field order; the texture fields are left alone.
struct crt_preset_t {
  i32 mask_style, mask_rows;
  f32 values[36];
};

const crt_preset_t k_presets[4] = {
    // 0 and 1
    {1, 205, {0.12f, 0.75f, 0.5f, 1.3170732f, 0.5f, 0, 1.0f, 0.025f, 0.15f, 0.03f, 60, 5, 0.05f, 20, 0, 0.05f, 0.031f,
              3, 1.25f, 0.25f, 1, 1, 0.5f, 0.5f, 1, 1, 0.06f, 0.02f, 0.25f, 1.7f, 0, 40, 40, 50, 0.5f, 1.0f}},
    // 2
    {0, 270, {0.1f, 0.75f, 0.5f, 1.0f, 0.5f, 0, 1.0f, 0, 0, 0.03f, 60, 5, 0.05f, 20, 0, 0.05f, 0.031f,
              3, 1.0f, 0.25f, 1, 1, 0.5f, 0.5f, 1, 1, 0.06f, 0.02f, 1.0f, 1.0f, 0, 1000, 1000, 1000, 0.5f, 1.0f}},
    // 3
    {0, 270, {0.25f, 0.75f, 0.4f, 0.7f, 0.5f, 0, 1.0f, 0, 0.05f, 0.03f, 60, 5, 0.05f, 20, 0, 0.05f, 0.031f,
              3, 1.25f, 0.25f, 1, 1, 0.5f, 0.5f, 1, 1, 0.06f, 0.02f, 1.0f, 1.0f, 0.5f, 2500, 2500, 50, 0.5f, 1.0f}},
    // 4
    {1, 270, {0.12f, 0.75f, 0.5f, 1.0f, 0.5f, 0, 1.0f, 0.156f, 0.369f, 0.03f, 60, 5, 0.05f, 259.9f, 38.3f, 0.025f,
              0.031f, 1, 1.25f, 1.54f, 1, 1, 0.5f, 0.5f, 1, 1, 0.06f, 0.02f, 0.5f, 1.7f, 0, 40, 40, 50, 0.5f, 1.45f}},
};

// The values are copied as one run of 36 floats, so the last field lies 35 floats after the first.
// Reordering the fields in between passes this check but gives the values to the wrong fields.
static_assert(offsetof(crt_params_t, screen_contrast) - offsetof(crt_params_t, mask_intensity) == 35 * sizeof(f32),
              "the presets' values run from mask_intensity to screen_contrast");

void preset_fill(crt_params_t* p, const crt_preset_t& preset) {
  p->mask_style = preset.mask_style;
  p->mask_rows = preset.mask_rows;
  memcpy(&p->mask_intensity, preset.values, sizeof preset.values);
}

// ---- uniforms -----------------------------------------------------------------------

enum : u8 { CRT_MATERIAL = 0, BEZEL_MATERIAL = 1 };

// One upload to a material. A count of 2 reads the named field and the one after it, so pairs such
// as aberration_x and aberration_y must stay adjacent in crt_params_t.
struct uniform_row_t {
  u8 material;  // CRT_MATERIAL or BEZEL_MATERIAL
  const char* name;
  u32 offset;  // of the first field in crt_params_t
  u8 count;    // floats
  u8 integer;  // the field is an i32, uploaded as a float
};

#define CRT_FIELD(f) (u32) offsetof(crt_params_t, f)

// In upload order.
const uniform_row_t k_uniforms[] = {
    {CRT_MATERIAL, "MASK_STYLE", CRT_FIELD(mask_style), 1, 1},
    {CRT_MATERIAL, "MASK_ROWS", CRT_FIELD(mask_rows), 1, 1},
    {CRT_MATERIAL, "MASK_INTENSITY", CRT_FIELD(mask_intensity), 1, 0},
    {CRT_MATERIAL, "MASK_BASE", CRT_FIELD(mask_base), 1, 0},
    {CRT_MATERIAL, "MASK_SCANLINES", CRT_FIELD(mask_scanlines), 1, 0},
    {CRT_MATERIAL, "MASK_SCANLINES_SCALE", CRT_FIELD(mask_scanlines_scale), 1, 0},
    {CRT_MATERIAL, "ABERRATION_OFFSET", CRT_FIELD(aberration_x), 2, 0},
    {CRT_MATERIAL, "ABERRATION_CURVE", CRT_FIELD(aberration_curve), 1, 0},
    {BEZEL_MATERIAL, "SCREEN_CURVATURE", CRT_FIELD(screen_curvature), 1, 0},
    {CRT_MATERIAL, "SCREEN_VIGNETTE", CRT_FIELD(screen_vignette), 1, 0},
    {CRT_MATERIAL, "PULSE_INTENSITY", CRT_FIELD(pulse_intensity), 1, 0},
    {CRT_MATERIAL, "PULSE_WIDTH", CRT_FIELD(pulse_width), 1, 0},
    {CRT_MATERIAL, "PULSE_RATE", CRT_FIELD(pulse_rate), 1, 0},
    {CRT_MATERIAL, "VHS_NOISE", CRT_FIELD(vhs_noise), 1, 0},
    {CRT_MATERIAL, "VHS_EXP", CRT_FIELD(vhs_exp), 1, 0},
    {CRT_MATERIAL, "VHS_AMP", CRT_FIELD(vhs_amp), 1, 0},
    {CRT_MATERIAL, "VHS_FREQ", CRT_FIELD(vhs_freq_x), 2, 0},
    {CRT_MATERIAL, "VHS_RATE", CRT_FIELD(vhs_rate), 1, 0},
    {BEZEL_MATERIAL, "BLOOM_BASE", CRT_FIELD(bloom_base), 1, 0},
    {BEZEL_MATERIAL, "BLOOM_GLOW", CRT_FIELD(bloom_glow), 1, 0},
    {BEZEL_MATERIAL, "SCREEN_SIZE", CRT_FIELD(screen_size_x), 2, 0},
    {BEZEL_MATERIAL, "SCREEN_CENTER", CRT_FIELD(screen_center_x), 2, 0},
    {CRT_MATERIAL, "SCREEN_OVERSCAN", CRT_FIELD(screen_overscan_x), 2, 0},
    {BEZEL_MATERIAL, "SCREEN_BEZEL_THICKNESS", CRT_FIELD(bezel_thickness_x), 2, 0},
    {BEZEL_MATERIAL, "REFLECTION_BASE_INTENSITY", CRT_FIELD(reflection_base_intensity), 1, 0},
    {BEZEL_MATERIAL, "REFLECTION_BLUR_INTENSITY", CRT_FIELD(reflection_blur_intensity), 1, 0},
    {BEZEL_MATERIAL, "REFLECTION_BACK_INTENSITY", CRT_FIELD(reflection_back_intensity), 1, 0},
    {BEZEL_MATERIAL, "REFLECTION_BASE_FALLOFF", CRT_FIELD(reflection_base_falloff), 1, 0},
    {BEZEL_MATERIAL, "REFLECTION_BLUR_FALLOFF", CRT_FIELD(reflection_blur_falloff), 1, 0},
    {BEZEL_MATERIAL, "REFLECTION_BACK_FALLOFF", CRT_FIELD(reflection_back_falloff), 1, 0},
    {BEZEL_MATERIAL, "SCREEN_BRIGHTNESS", CRT_FIELD(screen_brightness), 1, 0},
    {BEZEL_MATERIAL, "SCREEN_CONTRAST", CRT_FIELD(screen_contrast), 1, 0},
};

struct override_row_t {
  const char* key;
  u32 offset;
  u8 integer;  // truncated toward zero into an i32 field
};

// The settings keys of the "crt" object.
const override_row_t k_overrides[] = {
    {"mask_style", CRT_FIELD(mask_style), 1},
    {"mask_intensity", CRT_FIELD(mask_intensity), 0},
    {"mask_base", CRT_FIELD(mask_base), 0},
    {"mask_rows", CRT_FIELD(mask_rows), 1},
    {"mask_scanlines", CRT_FIELD(mask_scanlines), 0},
    {"mask_scanlines_scale", CRT_FIELD(mask_scanlines_scale), 0},
    {"aberration_x", CRT_FIELD(aberration_x), 0},
    {"aberration_y", CRT_FIELD(aberration_y), 0},
    {"aberration_curve", CRT_FIELD(aberration_curve), 0},
    {"screen_curvature", CRT_FIELD(screen_curvature), 0},
    {"screen_vignette", CRT_FIELD(screen_vignette), 0},
    {"screen_overscan_x", CRT_FIELD(screen_overscan_x), 0},
    {"screen_overscan_y", CRT_FIELD(screen_overscan_y), 0},
    {"pulse_intensity", CRT_FIELD(pulse_intensity), 0},
    {"pulse_width", CRT_FIELD(pulse_width), 0},
    {"pulse_rate", CRT_FIELD(pulse_rate), 0},
    {"vhs_noise", CRT_FIELD(vhs_noise), 0},
    {"vhs_exp", CRT_FIELD(vhs_exp), 0},
    {"vhs_amp", CRT_FIELD(vhs_amp), 0},
    {"vhs_freq_x", CRT_FIELD(vhs_freq_x), 0},
    {"vhs_freq_y", CRT_FIELD(vhs_freq_y), 0},
    {"vhs_rate", CRT_FIELD(vhs_rate), 0},
    {"bloom_base", CRT_FIELD(bloom_base), 0},
    {"bloom_glow", CRT_FIELD(bloom_glow), 0},
    {"screen_size_x", CRT_FIELD(screen_size_x), 0},
    {"screen_size_y", CRT_FIELD(screen_size_y), 0},
    {"screen_center_x", CRT_FIELD(screen_center_x), 0},
    {"screen_center_y", CRT_FIELD(screen_center_y), 0},
    {"bezel_thickness_x", CRT_FIELD(bezel_thickness_x), 0},
    {"bezel_thickness_y", CRT_FIELD(bezel_thickness_y), 0},
    {"reflection_base_intensity", CRT_FIELD(reflection_base_intensity), 0},
    {"reflection_blur_intensity", CRT_FIELD(reflection_blur_intensity), 0},
    {"reflection_back_intensity", CRT_FIELD(reflection_back_intensity), 0},
    {"reflection_base_falloff", CRT_FIELD(reflection_base_falloff), 0},
    {"reflection_blur_falloff", CRT_FIELD(reflection_blur_falloff), 0},
    {"reflection_back_falloff", CRT_FIELD(reflection_back_falloff), 0},
    {"screen_brightness", CRT_FIELD(screen_brightness), 0},
    {"screen_contrast", CRT_FIELD(screen_contrast), 0},
};

#undef CRT_FIELD

void target6_sampler(bool linear) { render_target_set_sampler(6, linear ? 0 : 2); }

material_t* crt_material(u8 which) {
  render2d_t* r = s_draw.renderer;
  return r ? material_find(r, which == CRT_MATERIAL ? "crt" : "crt_bloom_bezel") : nullptr;
}

u16 material_number(const char* name) {
  material_t* m = s_draw.renderer ? material_find(s_draw.renderer, name) : nullptr;
  return m ? (u16)m->index : (u16)0;
}

// ---- the composition ---------------------------------------------------------------

void render_through(u32 queue, u32 view) {
  render2d_t* r = s_draw.renderer;
  render_list_t* list = render_queue_get(queue);
  if (!list) return;
  render2d_set_view(r, &r->views[view].desc, view);
  render2d_execute_list(r, list, view);
}

void queue_clear(u32 queue) {
  if (render_list_t* list = render_queue_get(queue)) render_list_clear(list);
}

void queue_sort(u32 queue) {
  if (render_list_t* list = render_queue_get(queue)) render_list_sort(list);
}

}  // namespace

// The sampler follows s_crt_setting and not the argument, so a caller that changes the setting
// must store it before calling, as crt_rewind_look does. A setting out of range leaves the block
// as it is but still uploads it and sets the sampler.
void crt_apply_preset(i32 setting) {
  if (setting >= 0 && setting < (i32)CRT_PRESET_COUNT) {
    // Settings 0 and 1 give row 0, 2 gives row 1, 3 gives row 2 and 4 gives row 3.
    i32 preset = setting <= 1 ? 0 : setting - 1;
    preset_fill(&s_crt_params, k_presets[preset]);
    // Settings 2 and 4 keep the border choice already in the block; the others go back to the
    // bezel picture.
    if (setting != 2 && setting != 4) s_crt_params.use_border = 0;
  }
  crt_upload_params(&s_crt_params);
  target6_sampler(s_crt_setting != 0);
}

// Walks the uniform table and writes each row to its material, skipping the rows of a material
// that was not found. It reads only the block it is given, which lets the rewind look pass a
// temporary one.
void crt_upload_params(const crt_params_t* params) {
  material_t* materials[2] = {crt_material(CRT_MATERIAL), crt_material(BEZEL_MATERIAL)};
  const u8* base = (const u8*)params;
  for (const uniform_row_t& row : k_uniforms) {
    material_t* m = materials[row.material];
    if (!m) continue;
    f32 values[2];
    // The value is converted, not its bits copied: mask_rows 205 goes up as 205.0.
    if (row.integer) {
      i32 v;
      memcpy(&v, base + row.offset, sizeof v);
      values[0] = (f32)v;
    } else {
      memcpy(values, base + row.offset, row.count * sizeof(f32));
    }
    material_set_uniform(m, row.name, values, row.count * sizeof(f32));
  }
}

// Replaces every field in the override table, so a value from an earlier preset does not survive
// as the default for an absent key. The pictures and use_border are not in the table and stay, and
// the sampler of target 6 is not touched.
bool crt_load_overrides() {
  json_ref_t crt = json_ref_at_key(json_ref_t{s_settings_doc, 0}, "crt");
  if (!s_settings_doc || crt.node < 0) return false;
  u8* base = (u8*)&s_crt_params;
  for (const override_row_t& row : k_overrides) {
    // A missing member, one that is no number, or a "crt" that is no object gives 0.
    json_ref_t member = json_ref_at_key(crt, row.key);
    if (row.integer) {
      i32 v = json_ref_as_int(member, 0);
      memcpy(base + row.offset, &v, sizeof v);
    } else {
      f32 v = json_ref_as_float(member, 0.0f);
      memcpy(base + row.offset, &v, sizeof v);
    }
  }
  crt_upload_params(&s_crt_params);
  return true;
}

const char* const k_crt_pictures[CRT_PICTURES] = {
    "shaders/crt/WhiteNoise.png",
    "shaders/crt_bloom_bezel/black_64x64.png",
    "shaders/crt_bloom_bezel/800_border_bounty.png",
};

void crt_textures_load() {
  s_crt_params.noise_texture = game_startup_texture_load(k_crt_pictures[0]);
  s_crt_params.bezel_texture = game_startup_texture_load(k_crt_pictures[1]);
  s_crt_params.border_texture = game_startup_texture_load(k_crt_pictures[2]);
}

// Turning on with the CRT setting at 0 moves the setting to 2, because game_render_compose runs
// the CRT passes only for a non-zero setting. Turning on twice in a row would then save 2 as the
// setting to restore; crt_rewind_look_set prevents that.
void crt_rewind_look(bool on) {
  if (on) {
    s_crt_saved_setting = s_crt_setting;
    if (s_crt_setting == 0) {
      s_crt_setting = 2;
      crt_apply_preset(2);
    }
    // Only the copy gets the VHS values. s_crt_params keeps its own, so uploading it again brings
    // the normal look back.
    crt_params_t look = s_crt_params;
    look.vhs_amp = 50;
    look.vhs_freq_x = 0.132f;
    look.vhs_freq_y = 0.028f;
    look.vhs_rate = 1;
    look.vhs_noise = 0.3f;
    look.vhs_exp = 11;
    crt_upload_params(&look);
    target6_sampler(true);
  } else {
    crt_upload_params(&s_crt_params);
    s_crt_setting = s_crt_saved_setting;
    if (s_crt_setting == 0) target6_sampler(false);
  }
}

void crt_rewind_look_set(bool on) {
  if (on == (s_crt_look_on != 0)) return;
  crt_rewind_look(on);
  s_crt_look_on = on ? 1 : 0;
}

// Target 7 receives the full-size pass, and targets 9 to 12 each take a blur of the one before.
// The composite needs both ends, the sharp target 7 and the blurred target 12. It is only queued
// here: the caller must still sort and render queue 0.
void crt_render_pass(u32 source_target) {
  // Queue 9 was already rendered into target 6 through view 8; it is emptied so that view 9 draws
  // just this quad.
  queue_clear(9);
  draw_textures_quad(9, material_number("crt"), 2, draw_target_texture(source_target), s_crt_params.noise_texture,
                     GFX_NONE, 1920, 1080, WHITE);
  render_through(9, 9);

  struct blur_step_t {
    u32 source, view;
    f32 width, height;  // the view's camera
  };
  // Each step reads what the step before wrote: view 10 fills target 9 from 7, view 11 fills 10
  // from 9, and so on to 12. The sizes must match the cameras in k_views for the quad to fill its
  // target.
  const blur_step_t steps[4] = {{7, 10, 960, 540}, {9, 11, 480, 270}, {10, 12, 240, 135}, {11, 13, 120, 67.5f}};
  u16 blur = material_number("blur_dual_kawase_down");
  for (const blur_step_t& step : steps) {
    draw_target_stretched(10, blur, 2, step.source, step.width, step.height, WHITE);
    render_through(10, step.view);
    queue_clear(10);
  }

  u16 bezel = s_crt_params.use_border ? s_crt_params.border_texture : s_crt_params.bezel_texture;
  draw_textures_quad(0, material_number("crt_bloom_bezel"), 2, draw_target_texture(7), draw_target_texture(12), bezel,
                     480, 270, WHITE);
}

// The order matters where queues share a target: 1, 2, 6 and 3 go into target 1 one after the
// other. Queue 9 is rendered after them into target 6, which the second half then puts on the
// screen.
void game_render_compose() {
  if (s_game.transition_active) render_through(7, 6);
  render_through(8, 7);
  if (!s_game.paused && !s_game.cutscene_freeze) {
    render_through(1, 1);
    render_through(4, 3);
    render_through(2, 1);
  }
  render_through(6, 5);
  render_through(3, 2);
  render_through(5, 4);
  render_through(9, 8);

  // While the logo video shows, the game picture is not added to queue 0, and only what was
  // already queued there is drawn.
  if (!logo_video_showing()) {
    u32 source = 6;
    u32 style = s_game.transition_style;
    if (s_game.transition_active && (style == 1 || style == 2)) {
      // The effect reads target 6 and writes target 5 through view 7. Queue 8 was sorted before
      // this quad was added, hence the second sort.
      draw_target_stretched(8, material_number(style == 1 ? "pixelate" : "wavy"), 10, 6, 480, 270, WHITE);
      queue_sort(8);
      render_through(8, 7);
      source = 5;
    }
    if (s_crt_setting != 0) {
      crt_render_pass(source);
    } else {
      draw_target_stretched(0, material_number("sprite_none"), 10, source, 480, 270, WHITE);
    }
  }
  // Queue 0 may have gained the picture's quad since the renderer sorted it, so it is sorted again
  // before it goes out through view 0.
  queue_sort(0);
  render_through(0, 0);
}
