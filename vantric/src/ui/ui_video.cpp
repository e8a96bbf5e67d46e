// Video elements: a quad at the element's unrotated rectangle showing a
// video through the video's own draw operation.
#include "ui/ui_kinds.h"
#include "video/video.h"

void ui_video(ui_ctx_t* ctx, video_t* video) {
  ui_push(ctx, nullptr, UI_KIND_VIDEO3);
  ui_current(ctx)->draw = ui_video_draw;
  auto* d = (ui_video_data_t*)ui_kind_data(ctx, sizeof(ui_video_data_t));
  // The element stays pushed without data, and ui_video_draw skips null data.
  if (!d) return;
  d->video = video;
  // Top-left, top-right, bottom-left, bottom-right.
  d->uv[0] = {0, 0};
  d->uv[1] = {1, 0};
  d->uv[2] = {0, 1};
  d->uv[3] = {1, 1};
}

void ui_video_draw(ui_ctx_t* ctx, const ui_transform_t* t) {
  const auto* d = (const ui_video_data_t*)t->data;
  if (!d || !d->video) return;
  video_draw_params_t params = {};
  params.renderer = ctx->renderer;
  params.list = t->render_queue;
  params.depth = t->layer;
  params.material = ui_material_find(ctx, "video");
  // The top byte of the colour as 0 to 1: 0x80 gives about 0.5.
  params.alpha = (f32)(t->color >> 24) / 255;
  for (int i = 0; i < 4; ++i) {
    const vec2 uv = d->uv[i];
    // Each uv also places its corner inside the rectangle: position 10, size 100 and u = 1 give x
    // = 110.
    params.corners[i] = {t->position.x + t->size.x * uv.x, t->position.y + t->size.y * uv.y, 1, uv.x, uv.y, t->color};
  }
  d->video->ops.draw(d->video, &params);
}
