// The game's 2D renderer: its render states, shaders and materials, whose
// indices the rest of the game uses by number (material 1 is alpha-blended
// sprites, 6 the video material, and so on).
#include "shell/renderer_setup.h"

#include <stdio.h>

#include "core/log.h"
#include "draw/draw.h"
#include "gfx/gfx_backend.h"
#include "render2d/render2d.h"

namespace {

struct state_row_t {
  const char* name;
  u32 blend;
  u32 colour_src, colour_dst, colour_op;
  u32 alpha_src, alpha_dst;
};

// Render states 0-5, in the order that gives them their indices.
const state_row_t k_states[] = {
    {"none", 0, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA, GFX_BLEND_OP_ADD, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA},
    {"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA, GFX_BLEND_OP_ADD, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA},
    {"premultiply", 1, GFX_BLEND_ONE, GFX_BLEND_INV_SRC_ALPHA, GFX_BLEND_OP_ADD, GFX_BLEND_ONE, GFX_BLEND_INV_SRC_ALPHA},
    {"add", 1, GFX_BLEND_ONE, GFX_BLEND_ONE, GFX_BLEND_OP_ADD, GFX_BLEND_ONE, GFX_BLEND_ONE},
    {"burn", 1, GFX_BLEND_ZERO, GFX_BLEND_INV_SRC_COLOR, GFX_BLEND_OP_ADD, GFX_BLEND_ZERO, GFX_BLEND_INV_SRC_ALPHA},
    {"invert", 1, GFX_BLEND_SRC_COLOR, GFX_BLEND_DST_COLOR, GFX_BLEND_OP_SUBTRACT, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA},
};

const char* const k_shaders[] = {"sprite", "video", "crt", "monitor", "lcd"};

// Materials 0-6: each sprite material on the render state of its suffix.
const material_desc_t k_materials[] = {
    {"sprite", "none"}, {"sprite", "alpha"}, {"sprite", "premultiply"}, {"sprite", "add"},
    {"sprite", "burn"}, {"sprite", "invert"}, {"video", "alpha"},
};
const char* const k_material_names[] = {"sprite_none", "sprite_alpha", "sprite_premultiply", "sprite_add",
                                        "sprite_burn", "sprite_invert", "video"};

}  // namespace

render2d_t* renderer_setup() {
  render2d_t* r = render2d_init();
  for (const state_row_t& row : k_states) {
    render_state_t s = render_state_make(row.blend, row.colour_src, row.colour_dst);
    s.colour_op = row.colour_op;
    s.alpha_src = row.alpha_src, s.alpha_dst = row.alpha_dst;
    render_state_add(r, row.name, &s);
  }
  for (const char* name : k_shaders) {
    char path[64];
    snprintf(path, sizeof path, "shaders/%s.shader", name);
    if (!shader_load(&r->shaders, name, path)) LOG_ERROR(g_log_render2d, "shader %s did not load", path);
  }
  for (u32 i = 0; i < sizeof k_materials / sizeof k_materials[0]; ++i) {
    if (!material_create(r, k_material_names[i], k_materials[i])) {
      LOG_ERROR(g_log_render2d, "material %s could not be made", k_material_names[i]);
    }
  }
  r->frame_hook = draw_frame_hook;
  r->frame_hook_user = 0;
  return r;
}
