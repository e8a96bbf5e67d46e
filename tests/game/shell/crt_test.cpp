// The CRT parameter block: its presets, the settings document's overrides
// and the rewind look, and what reaches the two materials' uniforms.
#include <gtest/gtest.h>
#include <string.h>

#include "core/hash.h"
#include "data/json.h"
#include "draw/draw.h"
#include "harness.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/shader_file.h"
#include "save/settings.h"
#include "shell/crt.h"
#include "state/game_state.h"

namespace {

// The float a material holds for a uniform, NaN when its shader lacks it.
f32 uniform_of(const char* material, const char* uniform, u32 component = 0) {
  render2d_t* r = s_draw.renderer;
  material_t* m = material_find(r, material);
  if (!m) return __builtin_nanf("");
  i32 offset = shader_uniform_offset(&r->shaders.shaders[m->shader], hash_name(uniform));
  if (offset < 0) return __builtin_nanf("");
  f32 v;
  memcpy(&v, m->uniforms + offset + 4 * component, 4);
  return v;
}

class Crt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_crt_setting = 0;
    crt_apply_preset(0);
  }
  void TearDown() override {
    json_doc_t* doc = s_settings_doc;
    i32 crt = json_doc_object_get(doc, 0, "crt");
    if (crt >= 0) json_doc_free_node(doc, crt, false);
    s_crt_setting = 0;
    crt_apply_preset(0);
    s_crt_look_on = 0;
  }
};

TEST_F(Crt, SettingsZeroAndOneLoadTheSamePreset) {
  crt_params_t zero = s_crt_params;
  crt_apply_preset(1);
  EXPECT_EQ(memcmp(&zero, &s_crt_params, sizeof zero), 0);
  EXPECT_EQ(s_crt_params.mask_rows, 205);
  EXPECT_FLOAT_EQ(s_crt_params.mask_scanlines_scale, 1.3170732f);

  crt_apply_preset(4);
  EXPECT_FLOAT_EQ(s_crt_params.vhs_exp, 259.9f);
  EXPECT_FLOAT_EQ(s_crt_params.screen_contrast, 1.45f);
  crt_params_t four = s_crt_params;
  crt_apply_preset(7);  // outside 0-4: nothing changes
  EXPECT_EQ(memcmp(&four, &s_crt_params, sizeof four), 0);

  // The block reaches the materials; integers as floats.
  EXPECT_EQ(uniform_of("crt", "MASK_STYLE"), 1.0f);
  EXPECT_EQ(uniform_of("crt", "MASK_ROWS"), 270.0f);
  EXPECT_FLOAT_EQ(uniform_of("crt", "VHS_FREQ", 0), 0.025f);
  EXPECT_FLOAT_EQ(uniform_of("crt", "VHS_FREQ", 1), 0.031f);
  EXPECT_FLOAT_EQ(uniform_of("crt_bloom_bezel", "SCREEN_CONTRAST"), 1.45f);
}

TEST_F(Crt, OverridesTakeOnlyWhatTheSettingsGive) {
  EXPECT_FALSE(crt_load_overrides());  // no "crt" object: nothing changes
  json_ref_t crt = json_ref_t{s_settings_doc, json_doc_object_add_object(s_settings_doc, 0, "crt")};
  json_ref_set_float(crt, "vhs_amp", 10.0f);
  json_ref_set_string(crt, "vhs_exp", "loud");  // not a number: 0
  json_ref_set_float(crt, "mask_rows", 99.7f);  // truncated toward zero
  EXPECT_TRUE(crt_load_overrides());
  EXPECT_EQ(s_crt_params.vhs_amp, 10.0f);
  EXPECT_EQ(s_crt_params.vhs_exp, 0.0f);
  EXPECT_EQ(s_crt_params.mask_rows, 99);
  EXPECT_EQ(s_crt_params.mask_intensity, 0.0f);
  EXPECT_EQ(s_crt_params.screen_contrast, 0.0f);
  EXPECT_EQ(uniform_of("crt", "VHS_AMP"), 10.0f);
}

TEST_F(Crt, TheRewindLookRunsTheChainAndGivesTheSettingBack) {
  crt_rewind_look_set(true);
  EXPECT_EQ(s_crt_setting, 2);  // the chain runs with preset 2 even with the CRT off
  EXPECT_EQ(s_crt_params.mask_rows, 270);
  EXPECT_EQ(s_crt_params.vhs_amp, 0.0f);  // the VHS values go to the uniforms only
  EXPECT_EQ(uniform_of("crt", "VHS_AMP"), 50.0f);
  EXPECT_FLOAT_EQ(uniform_of("crt", "VHS_NOISE"), 0.3f);
  crt_rewind_look_set(true);  // already on: nothing happens
  EXPECT_EQ(s_crt_saved_setting, 0);
  crt_rewind_look_set(false);
  EXPECT_EQ(s_crt_setting, 0);
  EXPECT_EQ(uniform_of("crt", "VHS_AMP"), 0.0f);
}

}  // namespace
