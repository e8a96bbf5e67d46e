// draw_video: the whole virtual screen as one video quad.
#include "draw/draw_video.h"

#include "draw/draw.h"
#include "video/video.h"

namespace {

// Must stay equal to the index "video" gets at registration, since the quad refers to its material
// by number alone.
enum : i32 { DRAW_VIDEO_MATERIAL = 6 };  // "video", registered at start-up

constexpr f32 SCREEN_WIDTH = 480.0f, SCREEN_HEIGHT = 270.0f;
constexpr u32 WHITE = 0xFFFFFFFF;

}  // namespace

void draw_video(u32 queue, u16 depth, video_t* video) {
  if (!video || !video->ops.draw) return;
  // Zeroed first, so a field not set below reaches the draw callback as 0.
  video_draw_params_t params = {};
  params.renderer = s_draw.renderer;
  params.list = render_queue_get(queue);
  params.depth = depth;
  params.material = DRAW_VIDEO_MATERIAL;
  params.alpha = 1.0f;
  // Corners go row by row, not around the edge: (0, 0), (480, 0), (0, 270), (480, 270). The 0 or 1
  // pair before the colour follows x and y.
  params.corners[0] = {0, 0, 0, 0, 0, WHITE};
  params.corners[1] = {SCREEN_WIDTH, 0, 0, 1, 0, WHITE};
  params.corners[2] = {0, SCREEN_HEIGHT, 0, 0, 1, WHITE};
  params.corners[3] = {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 1, 1, WHITE};
  if (!params.list) return;
  video->ops.draw(video, &params);
}
