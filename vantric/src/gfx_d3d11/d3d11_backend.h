// The Direct3D 11 backend: the gfx_backend_t table over Direct3D 11.1 and
// DXGI on the platform's window, selected by backend ids 2 and 0.
//
// init creates the device, its immediate context and a two-buffer swap chain
// for the window (the first feature level of 11_1, 11_0, 10_1, 10_0, 9_3, 9_1
// the driver offers) and hooks the window's size messages; begin_frame
// resizes the back buffer when the window changed size, end_frame presents on
// the next vertical blank. HLSL shaders are compiled at run time and reflected
// for their constant buffers. Without a device every operation does nothing
// and nothing is drawn.
//
// Beside the table, this header offers what tests need to see a frame: the
// device's state and a pixel read-back. Windows builds only.
#pragma once

#include "core/types.h"
#include "gfx/gfx_backend.h"

extern const gfx_backend_module_t g_gfx_d3d11;

// What device creation answered (an HRESULT, 0 once the device and its
// interfaces exist) and the feature level it got (0 without a device).
i32 d3d11_backend_device_result();
u32 d3d11_backend_feature_level();

// Asks the next end_frame to read width x height pixels at (x, y) of a
// framebuffer (y down, rows top first, 4 bytes a pixel) just before it
// presents. Call it while the render thread is idle (after gfx_wait_idle);
// `rgba` must stay valid until that frame has run. Pixels that cannot be read
// stay as they were.
void d3d11_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba);
