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

// stb_image 2.27 builds a JPEG Huffman table from whatever counts a DHT
// segment gives and writes past the table when they sum above 256 symbols.
// So a JPEG is walked first, marker by marker (through the entropy-coded
// scans, as a progressive file has tables between them), and refused when any
// table holds more. It counts as a JPEG as stb_image sees one: a start marker
// after any number of 0xFF fill bytes. Other files pass.
static bool texture_jpeg_tables_fit(const u8* file, u64 size) {
  if (size < 2 || file[0] != 0xFF) return true;
  u64 at = 1;
  while (at < size && file[at] == 0xFF) ++at;
  if (at >= size || file[at] != 0xD8) return true;
  ++at;
  while (at + 1 < size) {
    if (file[at] != 0xFF) {  // inside a scan: find the next marker
      ++at;
      continue;
    }
    const u8 marker = file[at + 1];
    if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += marker == 0xFF ? 1 : 2;  // fill byte, stuffed zero, restart marker: no segment
      continue;
    }
    if (marker == 0xD9) return true;  // end of image
    if (at + 4 > size) return true;   // cut short: stb_image refuses it itself
    const i64 length = (i64)file[at + 2] << 8 | file[at + 3];
    if (marker != 0xC4) {
      at += 2 + (u64)length;
      continue;
    }
    // As stb_image reads a DHT segment: tables while its length lasts, each at
    // least one, bytes past the end read as 0.
    u64 table = at + 4;
    for (i64 left = length - 2; left > 0;) {
      u64 symbols = 0;
      for (u64 i = table + 1; i <= table + 16; ++i) symbols += i < size ? file[i] : 0;
      if (symbols > 256) return false;
      table += 17 + symbols;
      left -= 17 + (i64)symbols;
    }
    at = table;
  }
  return true;
}

// stb_image 2.27 reads a PNM header's numbers into an int without a bound, so a
// long run of digits overflows it. The header (magic, then width, height and
// the largest sample value, with blanks and "#" comments between) is walked
// first and a number of more than nine digits refused.
static bool texture_pnm_numbers_fit(const u8* file, u64 size) {
  u64 at = 2;
  for (i32 number = 0; number < 3; ++number) {
    while (at < size && (file[at] == ' ' || (file[at] >= '\t' && file[at] <= '\r') || file[at] == '#')) {
      if (file[at] == '#') {
        while (at < size && file[at] != '\n' && file[at] != '\r') ++at;
      } else {
        ++at;
      }
    }
    u64 digits = 0;
    while (at < size && file[at] >= '0' && file[at] <= '9') ++at, ++digits;
    if (digits > 9) return false;
  }
  return true;
}

// Whether stb_image 2.27 can be given the file: its faults on outside bytes
// are kept away. Besides the JPEG tables and the PNM numbers above, a PNM of
// 16-bit samples is converted to four channels as if its samples were bytes
// and then read past that buffer, so such files are refused.
// The picture's size is read first and bounded, so a few bytes cannot ask
// for a huge decode (run-length and deflated formats expand freely).
static bool texture_stb_can_decode(const u8* file, i32 size) {
  if (!texture_jpeg_tables_fit(file, (u64)size)) return false;
  const bool pnm = size >= 2 && file[0] == 'P' && (file[1] == '5' || file[1] == '6');
  if (pnm && !texture_pnm_numbers_fit(file, (u64)size)) return false;
  if (pnm && stbi_is_16_bit_from_memory(file, size)) return false;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(file, size, &width, &height, &channels)) return false;
  return width > 0 && height > 0 && (u32)width <= TEXTURE_FILE_MAX_SIDE && (u32)height <= TEXTURE_FILE_MAX_SIDE &&
         (u64)width * (u64)height <= TEXTURE_FILE_MAX_PIXELS;
}

// Records the texture over `pixels` (a runtime-heap block that the render
// thread frees after the upload); frees them here when nothing was recorded.
static u16 texture_create(u32 width, u32 height, u32 format, u32 flags, void* pixels, u32 size) {
  gfx_blob_t* blob = gfx_blob_wrap(pixels, size, texture_pixels_free, 0);
  u16 texture = gfx_create_texture(width, height, format, flags, 0, blob);
  if (texture == GFX_NONE) free(pixels);
  return texture;
}

bool texture_decode(const char* path, texture_pixels_t* out) {
  *out = texture_pixels_t{};
  if (!path) return false;
  i32 size = 0;
  u8* file = texture_read_file(path, &size);
  if (!file) return false;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      texture_stb_can_decode(file, size) ? stbi_load_from_memory(file, size, &width, &height, &channels, 4) : nullptr;
  allocator_free(nullptr, file);
  if (!pixels) return false;
  *out = texture_pixels_t{pixels, (u32)width, (u32)height};
  return true;
}

u16 texture_create_decoded(texture_pixels_t* decoded) {
  if (!decoded->pixels) return GFX_NONE;
  const u32 width = decoded->width, height = decoded->height;
  void* pixels = decoded->pixels;
  *decoded = texture_pixels_t{};
  return texture_create(width, height, GFX_FORMAT_RGBA8, 0, pixels, width * height * 4);
}

void texture_pixels_drop(texture_pixels_t* decoded) {
  free(decoded->pixels);
  *decoded = texture_pixels_t{};
}

u16 texture_load(const char* path) {
  texture_pixels_t decoded;
  if (!texture_decode(path, &decoded)) return GFX_NONE;
  return texture_create_decoded(&decoded);
}

u16 texture_load_dds_ktx(const void* data, u64 size) {
  dds_ktx_image_t image;
  if (dds_ktx_parse(data, size, &image) != DDS_KTX_OK) return GFX_NONE;
  void* blocks = malloc(image.size);
  if (!blocks) return GFX_NONE;
  memcpy(blocks, image.data, image.size);
  return texture_create(image.width, image.height, GFX_FORMAT_BC7, GFX_TEXTURE_IMMUTABLE, blocks, image.size);
}
