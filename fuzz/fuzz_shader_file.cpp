// Feeds arbitrary bytes to the shader loader as a shader file through an
// in-memory device, on the recording backend. A file that loads must give a
// uniform table whose every offset lies inside a material's block; the table is
// emptied after each input and the frame submitted, so nothing piles up.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "core/hash.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/shader_file.h"

static memory_device_t* s_fuzz_memory;
static shader_table_t s_fuzz_table;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    gfx_recording_configure(0, 64, 64);
    gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  memory_device_add(s_fuzz_memory, "t.shader", data, size);
  shader_t* s = shader_load(&s_fuzz_table, "t", "t.shader");
  if (s) {
    if (shader_find(&s_fuzz_table, "t") != 0) abort();
    const u8* hashes = s->uniforms ? s->uniforms + 8 : nullptr;
    for (u32 i = 0; i < shader_uniform_count(s); ++i) {
      u32 hash = (u32)hashes[i * 4] | (u32)hashes[i * 4 + 1] << 8 | (u32)hashes[i * 4 + 2] << 16 |
                 (u32)hashes[i * 4 + 3] << 24;
      i32 offset = shader_uniform_offset(s, hash);
      if (offset < 0 || offset > SHADER_UNIFORM_BLOCK_SIZE - 4) abort();
    }
  } else if (s_fuzz_table.count != 0) {
    abort();
  }
  shader_table_clear(&s_fuzz_table);
  gfx_submit_frame();
  return 0;
}
