// The CRT look and the frame's composition.
//
// At draw time the renderer sorts the queues and calls game_render_compose,
// which renders the queues through their views into the render targets in a
// fixed order, builds the game picture in target 6 (480 x 270) and puts it on
// the back buffer, plainly (point sampled) or through the CRT chain: one
// 1920 x 1080 pass through the `crt` material, four dual-Kawase blur steps
// down to 120 x 67 and a composite with a bezel through `crt_bloom_bezel`.
//
// The chain's look is one parameter block, s_crt_params, filled from a preset
// (by the CRT setting 1-4) or from the settings document's "crt" object and
// uploaded as uniforms of the two materials. During the time device's rewind a
// VHS-like variant is shown, even with the CRT setting off.
#pragma once

#include "core/types.h"

struct crt_params_t {
  i32 mask_style;
  i32 mask_rows;
  f32 mask_intensity;
  f32 mask_base;
  f32 mask_scanlines;
  f32 mask_scanlines_scale;
  f32 aberration_x, aberration_y;
  f32 aberration_curve;
  f32 screen_curvature;
  f32 screen_vignette;
  f32 pulse_intensity;
  f32 pulse_width;
  f32 pulse_rate;
  f32 vhs_noise;
  f32 vhs_exp;
  f32 vhs_amp;
  f32 vhs_freq_x, vhs_freq_y;
  f32 vhs_rate;
  f32 bloom_base;
  f32 bloom_glow;
  f32 screen_size_x, screen_size_y;
  f32 screen_center_x, screen_center_y;
  f32 screen_overscan_x, screen_overscan_y;
  f32 bezel_thickness_x, bezel_thickness_y;
  f32 reflection_base_intensity;
  f32 reflection_blur_intensity;
  f32 reflection_back_intensity;
  f32 reflection_base_falloff;
  f32 reflection_blur_falloff;
  f32 reflection_back_falloff;
  f32 screen_brightness;
  f32 screen_contrast;

  // Not uploaded as uniforms.
  u16 noise_texture;   // "shaders/crt/WhiteNoise.png"
  u16 bezel_texture;   // "shaders/crt_bloom_bezel/black_64x64.png"
  u16 border_texture;  // "shaders/crt_bloom_bezel/800_border_bounty.png"
  u8 use_border;       // the composite takes border_texture instead of bezel_texture
};

extern crt_params_t s_crt_params;
extern i32 s_crt_saved_setting;  // the CRT setting the rewind look restores
extern u8 s_crt_look_on;

enum : u32 { CRT_PRESET_COUNT = 5 };  // settings 0-4

// Fills s_crt_params from the preset of `setting` (0 and 1 alike; any other
// value changes nothing), uploads it and samples target 6 linearly when
// s_crt_setting is non-zero, by points when it is 0.
void crt_apply_preset(i32 setting);

// Writes the block's uniform values into the `crt` and `crt_bloom_bezel` materials.
void crt_upload_params(const crt_params_t* params);

// When the settings document's root has a "crt" member: fills the block from
// it (a missing or non-numeric member gives 0), uploads it and returns true.
bool crt_load_overrides();

// The three CRT pictures in the block's order: noise, bezel, border.
enum : u32 { CRT_PICTURES = 3 };
extern const char* const k_crt_pictures[CRT_PICTURES];

// Loads the three CRT pictures into the block (called by the settings load),
// taking what start-up decoded ahead where it did.
void crt_textures_load();

// The rewind look on or off; the _set form switches only on a change.
void crt_rewind_look(bool on);
void crt_rewind_look_set(bool on);

// Appends the chain's passes for the source target (6, or 5 under a pixelate
// or wavy transition) and leaves the composite quad in queue 0.
void crt_render_pass(u32 source_target);

// The renderer's composition of one drawn frame (installed with draw_set_compose).
void game_render_compose();
