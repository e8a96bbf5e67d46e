// The UI's picture tests: the shared picture type and comparisons, and a UI
// context covering the picture.
#pragma once

#include "picture.h"
#include "render2d/render2d.h"
#include "ui/ui.h"

// A context of PICTURE_SIZE x PICTURE_SIZE drawing into `list` through `renderer`; null when it cannot be made.
inline ui_ctx_t* ui_create_for_picture(render2d_t* renderer, render_list_t* list) {
  ui_ctx_desc_t desc = {};
  desc.renderer = renderer;
  desc.render_queue = list;
  desc.size = {(f32)PICTURE_SIZE, (f32)PICTURE_SIZE};
  return ui_create(&desc);
}
