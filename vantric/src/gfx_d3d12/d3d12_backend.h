// The Direct3D 12 backend: the gfx_backend_t table over Direct3D 12 and DXGI
// 1.4 on the platform's window, selected by backend id 1.
//
// init picks the first hardware adapter that makes a feature level 11_1
// device and creates, once for the run, the queue, a two-buffer flip-discard
// swap chain, the descriptor heaps, two 16 MiB upload buffers and the root
// signature. Two frames are in flight: begin_frame waits for the frame slot's
// fence, releases what was queued for release in that slot and opens the
// command list; end_frame submits it and presents without waiting for the
// vertical blank. Pipeline states are made on first use and cached; shutdown
// waits for the GPU and releases everything. When init fails it returns -1
// and every operation does nothing.
//
// Beside the table, this header offers what tests need: init's result and a
// pixel read-back. Windows builds only.
#pragma once

#include "core/types.h"
#include "gfx/gfx_backend.h"

extern const gfx_backend_module_t g_gfx_d3d12;

// 0 after a good init, -1 after a failed one (and before any); and the
// HRESULT of the step that failed (0 when none did). Both stay readable after
// gfx_shutdown.
i32 dx12_backend_init_result();
i32 dx12_backend_device_result();

// Asks the next end_frame to read width x height pixels at (x, y) of a
// framebuffer's first colour target (y down, rows top first, 4 bytes a
// pixel); end_frame then waits for the GPU. Call it while the render thread is
// idle; `rgba` must stay valid until that frame has run.
void dx12_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba);
