// Feeds arbitrary bytes to the sprite file loader through an in-memory device,
// in two forms: as a whole sprite file, and as the LZ4 block of the one atlas
// of a file whose table is right, so the decompressor sees the bytes. A bank
// that loads must have every sprite inside its image with a pixel address
// inside the kept pixels; it is looked up by name and index, then freed. The
// loader's blocks come from an allocator that refuses more than 64 MiB.
#include <stdlib.h>

#include <memory>
#include <vector>

#include "../tests/support/memory_device.h"
#include "asset_writers/sprite_writer.h"
#include "core/hash.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"

static memory_device_t* s_fuzz_memory;

static void* fuzz_alloc(void*, i32 size, i32 alignment) {
  return size > (64 << 20) ? nullptr : g_default_allocator.alloc(nullptr, size, alignment);
}
static void fuzz_free(void*, void* block) { g_default_allocator.free(nullptr, block); }
static allocator_t s_fuzz_allocator = {nullptr, fuzz_alloc, fuzz_free};

static void fuzz_check(sprite_bank_t* bank) {
  if (bank->name_capacity <= 0 || (bank->name_capacity & (bank->name_capacity - 1)) != 0) abort();
  for (i32 i = 0; i < bank->sprite_count; ++i) {
    const sprite_t& s = bank->sprites[i];
    const sprite_image_t* image = nullptr;
    for (i32 n = 0; n < bank->image_count; ++n) {
      if (bank->images[n].texture == s.texture) image = &bank->images[n];
    }
    if (!image || s.x < 0 || s.y < 0 || s.x + s.width > (i32)image->width || s.y + s.height > (i32)image->height) {
      abort();
    }
    if ((s.pixels != nullptr) != (image->pixels != nullptr)) abort();
    if (s.pixels && (s.pixels < image->pixels || s.pixels >= image->pixels + 4ull * image->width * image->height)) {
      abort();
    }
    if (s.pixels) (void)*(volatile u8*)s.pixels;
  }
  for (i32 slot = 0; slot < bank->name_capacity; ++slot) {
    if (bank->name_hashes[slot] && bank->sprite_indices[slot] >= (u32)bank->sprite_count) abort();
  }
  static std::unique_ptr<render2d_t> renderer = std::make_unique<render2d_t>();
  renderer->sprite_banks[0] = bank;
  i32 found = sprite_file_find(bank, "fuzz");
  if (found != -1 && sprite_get(renderer.get(), 0, found) != &bank->sprites[found]) abort();
  if (sprite_get(renderer.get(), 0, bank->sprite_count) != nullptr) abort();
  sprite_find_by_hash(renderer.get(), hash_bytes(0, "fuzz", 4));
  renderer->sprite_banks[0] = nullptr;
}

static void fuzz_load(const void* file, u64 size, u8 keep_pixels) {
  memory_device_add(s_fuzz_memory, "t.sprite", file, size);
  sprite_file_desc_t desc = {"t.sprite", &s_fuzz_allocator, keep_pixels, 0};
  sprite_bank_t* bank = sprite_file_load(&desc);
  if (bank) {
    fuzz_check(bank);
    sprite_file_free(bank);
  }
  gfx_submit_frame();  // lets the render thread release the pixels it was given
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    gfx_recording_configure(0, 64, 64);
    gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  if (size > 0xFFFF0000u) return 0;
  u8 keep_pixels = size & 1;

  // The bytes as a whole sprite file.
  fuzz_load(data, size, keep_pixels);

  // The bytes as the atlas block of an otherwise well-formed file.
  u8 pixels[4 * 4 * 4] = {};
  sprite_source_t source = {"fuzz", 4, 4, pixels};
  sprite_file_image_t image;
  if (!sprite_file_image_build(&source, 1, 16, &image, nullptr)) abort();
  image.atlases[0].block.assign(data, data + size);
  std::vector<u8> file;
  if (!sprite_file_image_write(image, &file)) abort();
  fuzz_load(file.data(), file.size(), keep_pixels);
  return 0;
}
