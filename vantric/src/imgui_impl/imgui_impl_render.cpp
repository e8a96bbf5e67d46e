// The debug UI's drawing: Dear ImGui's draw data as buffer updates, a view,
// scissor rectangles and draw records of the graphics front end.
#include <imgui.h>
#include <stdint.h>
#include <string.h>

#include "core/log.h"
#include "imgui_impl/imgui_impl.h"
#include "math/mat4.h"
#include "platform/platform.h"

static bool imgui_impl_rect_equal(const gfx_scissor_rect_t& a, const gfx_scissor_rect_t& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static i32 imgui_impl_clamp(i32 v, i32 high) { return v < 0 ? 0 : v > high ? high : v; }

// Copies the lists' vertices and indices back to back into the two buffers'
// updates. Returns how many lists fit; the rest are dropped for this frame.
static i32 imgui_impl_upload(imgui_impl_t* im, const ImDrawData* dd) {
  gfx_blob_t* vertices = gfx_blob_alloc(IMGUI_IMPL_VERTEX_BYTES);
  gfx_blob_t* indices = gfx_blob_alloc(IMGUI_IMPL_INDEX_BYTES);
  u32 vertex_bytes = 0, index_bytes = 0;
  i32 fitting = 0;
  for (; fitting < dd->CmdListsCount; ++fitting) {
    const ImDrawList* list = dd->CmdLists[fitting];
    const u32 v = (u32)list->VtxBuffer.Size * sizeof(ImDrawVert), i = (u32)list->IdxBuffer.Size * sizeof(ImDrawIdx);
    if (v > IMGUI_IMPL_VERTEX_BYTES - vertex_bytes || i > IMGUI_IMPL_INDEX_BYTES - index_bytes) {
      LOG_ERROR(g_log_debug_ui, "debug UI: vertices or indices past the frame's buffers; %d of %d lists dropped",
                dd->CmdListsCount - fitting, dd->CmdListsCount);
      break;
    }
    memcpy((u8*)vertices->data + vertex_bytes, list->VtxBuffer.Data, v);
    memcpy((u8*)indices->data + index_bytes, list->IdxBuffer.Data, i);
    vertex_bytes += v;
    index_bytes += i;
  }
  gfx_update_vertex_buffer(im->vertex_buffer, vertex_bytes, 1, vertices);
  gfx_update_index_buffer(im->index_buffer, index_bytes, 1, indices);
  return fitting;
}

void imgui_impl_render(ImDrawData* dd) {
  if (!dd) return;
  imgui_impl_t* im = s_imgui_impl;
  const f32 dw = dd->DisplaySize.x, dh = dd->DisplaySize.y;
  // A display of no size shows nothing (and would divide by zero below).
  if (!(dw > 0 && dh > 0)) return;
  const i32 lists = imgui_impl_upload(im, dd);

  const u64 client = platform_client_size();
  const i32 w = (i32)(u32)client, h = (i32)(u32)(client >> 32);
  // x' = 2x / Dw - 1, y' = 1 - 2y / Dh.
  mat4_ortho(im->view_projection, 0, dw, dh, 0, 0, 1);
  gfx_blob_t* constants = gfx_blob_alloc(sizeof im->view_projection);
  memcpy(constants->data, im->view_projection, sizeof im->view_projection);
  gfx_update_constant_buffer(im->constant_buffer, sizeof im->view_projection, 0, constants);

  gfx_draw_t draw = im->draw_template;
  draw.key = gfx_key_set(draw.key, GFX_KEY_VIEW, im->view);
  gfx_view_t* view = gfx_view(im->view);
  if (!view) return;
  const gfx_scissor_rect_t full = {0, 0, w, h};
  *view = {im->clear_flags, 0, 1.0f, 0, 0, 0, w, h, 0.0f, 1.0f, full, 0};

  // Clip rectangles in pixels; index 0 is the whole view, the others are
  // taken in order after first_scissor, one per change of rectangle.
  const f32 sx = (f32)w / dw, sy = (f32)h / dh;
  u32 scissor = im->first_scissor;
  gfx_scissor_rect_t previous = {-1, -1, -1, -1};
  u32 previous_index = 0;
  u32 index_start = 0;
  i32 vertex_start = 0;
  for (i32 n = 0; n < lists; ++n) {
    const ImDrawList* list = dd->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // Every draw carries its whole state, so there is no render state to reset.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      gfx_binding_set(&draw.bindings, GFX_BIND_TEXTURE, 0, (u16)(uintptr_t)cmd.TextureId);
      const gfx_scissor_rect_t clip = {(i32)(cmd.ClipRect.x * sx), (i32)(cmd.ClipRect.y * sy),
                                       (i32)(cmd.ClipRect.z * sx), (i32)(cmd.ClipRect.w * sy)};
      if (imgui_impl_rect_equal(clip, full)) {
        draw.bindings.scissor = 0;
      } else if (imgui_impl_rect_equal(clip, previous)) {
        draw.bindings.scissor = (u8)previous_index;
      } else {
        if (scissor + 1 >= GFX_SCISSOR_COUNT) {
          LOG_ERROR(g_log_debug_ui, "debug UI: more clip rectangles than scissor rectangles; the rest of the frame "
                                   "is dropped");
          return;
        }
        ++scissor;
        *gfx_scissor(scissor) = {imgui_impl_clamp(clip.left, w), imgui_impl_clamp(clip.top, h),
                                 imgui_impl_clamp(clip.right, w), imgui_impl_clamp(clip.bottom, h)};
        previous_index = scissor;
        draw.bindings.scissor = (u8)scissor;
      }
      previous = clip;
      draw.first_index = index_start + cmd.IdxOffset;
      draw.index_count = cmd.ElemCount;
      draw.base_vertex = vertex_start + (i32)cmd.VtxOffset;
      gfx_draw_push(&draw);
    }
    index_start += (u32)list->IdxBuffer.Size;
    vertex_start += list->VtxBuffer.Size;
  }
}
