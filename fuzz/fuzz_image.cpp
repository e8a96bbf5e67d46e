// Feeds arbitrary bytes to the picture decoding that textures and font pages
// share (texture_load: stb_image into 8-bit RGBA) from an in-memory device. A
// picture that decodes becomes a texture of its size on the recording
// backend and is destroyed again.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "gfx/texture_file.h"

static memory_device_t* s_fuzz_memory;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    gfx_recording_configure(0, 64, 64);
    gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  memory_device_add(s_fuzz_memory, "page.png", data, size);
  u16 texture = texture_load("page.png");
  if (texture != GFX_NONE) gfx_destroy_texture(texture);
  gfx_submit_frame();
  return 0;
}
