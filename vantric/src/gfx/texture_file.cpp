// Texture loading from image files and DDS/KTX containers.
#include "gfx/texture_file.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fs/fs.h"
#include "gfx/dds_ktx.h"
#include "gfx/gfx.h"

// stb_image decodes from memory only: every file arrives through the virtual file system.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

void texture_pixels_free(gfx_blob_t* blob, u64 user) {
  (void)user;
  free(blob->data);
}

// The whole file in a block of the default allocator, or null for a missing,
// empty or short-read file. stb_image takes an int length, so larger files
// count as unreadable.
static u8* texture_read_file(const char* path, i32* size_out) {
  u32 file = fs_open(path, FS_READ);
  if (!file) return nullptr;
  u8* buffer = nullptr;
  i64 size = fs_size(file);
  if (size > 0 && size <= INT32_MAX) {
    buffer = (u8*)allocator_alloc(nullptr, (i32)size, 8);
    if (buffer && fs_read(file, buffer, (u64)size) < (u64)size) {
      allocator_free(nullptr, buffer);
      buffer = nullptr;
    }
  }
  fs_close(file);
  *size_out = buffer ? (i32)size : 0;
  return buffer;
}

// Records the texture over `pixels` (a runtime-heap block that the render
// thread frees after the upload); frees them here when nothing was recorded.
static u16 texture_create(u32 width, u32 height, u32 format, u32 flags, void* pixels, u32 size) {
  gfx_blob_t* blob = gfx_blob_wrap(pixels, size, texture_pixels_free, 0);
  u16 texture = gfx_create_texture(width, height, format, flags, 0, blob);
  if (texture == GFX_NONE) free(pixels);
  return texture;
}

u16 texture_load(const char* path) {
  if (!path) return GFX_NONE;
  i32 size = 0;
  u8* file = texture_read_file(path, &size);
  if (!file) return GFX_NONE;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(file, size, &width, &height, &channels, 4);
  allocator_free(nullptr, file);
  if (!pixels) return GFX_NONE;
  return texture_create((u32)width, (u32)height, GFX_FORMAT_RGBA8, 0, pixels, (u32)width * (u32)height * 4);
}

u16 texture_load_dds_ktx(const void* data, u64 size) {
  dds_ktx_image_t image;
  if (dds_ktx_parse(data, size, &image) != DDS_KTX_OK) return GFX_NONE;
  void* blocks = malloc(image.size);
  if (!blocks) return GFX_NONE;
  memcpy(blocks, image.data, image.size);
  return texture_create(image.width, image.height, GFX_FORMAT_BC7, GFX_TEXTURE_IMMUTABLE, blocks, image.size);
}
