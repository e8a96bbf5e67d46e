// DDS and KTX 1 header parser for single BC7 pictures.
#include "gfx/dds_ktx.h"

#include <string.h>

static u32 dds_ktx_load_u32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }

u64 dds_ktx_bc7_level_size(u32 width, u32 height) {
  u64 blocks_x = ((u64)width + 3) / 4, blocks_y = ((u64)height + 3) / 4;
  return (blocks_x ? blocks_x : 1) * (blocks_y ? blocks_y : 1) * 16;
}

// Levels of a full mip chain down to 1x1.
static u32 dds_ktx_full_chain(u32 width, u32 height) {
  u32 largest = width > height ? width : height;
  u32 levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

static u32 dds_ktx_level_dim(u32 dim, u32 level) {
  u32 d = dim >> level;
  return d ? d : 1;
}

// Checks the size of level 0 and fills everything but the data pointer.
static i32 dds_ktx_fill(dds_ktx_image_t* out, u32 container, u32 width, u32 height, u32 mip_count) {
  if (width == 0 || height == 0) return DDS_KTX_MALFORMED;
  if (width > DDS_KTX_MAX_DIMENSION || height > DDS_KTX_MAX_DIMENSION) return DDS_KTX_UNSUPPORTED;
  if (mip_count == 0) mip_count = 1;
  if (mip_count > dds_ktx_full_chain(width, height)) return DDS_KTX_MALFORMED;
  out->container = container;
  out->width = width;
  out->height = height;
  out->mip_count = mip_count;
  out->size = (u32)dds_ktx_bc7_level_size(width, height);
  return DDS_KTX_OK;
}

// ---- DDS ------------------------------------------------------------------------------

// Byte offsets from the start of the file (the 4-byte magic included).
enum : u32 {
  DDS_HEADER_SIZE = 4,
  DDS_FLAGS = 8,
  DDS_HEIGHT = 12,
  DDS_WIDTH = 16,
  DDS_DEPTH = 24,
  DDS_MIP_COUNT = 28,
  DDS_PF_SIZE = 76,
  DDS_PF_FLAGS = 80,
  DDS_PF_FOURCC = 84,
  DDS_CAPS2 = 112,
  DDS_DX10_FORMAT = 128,
  DDS_DX10_DIMENSION = 132,
  DDS_DX10_MISC = 136,
  DDS_DX10_ARRAY_SIZE = 140,
  DDS_DATA = 148,  // after the 124-byte header and the 20-byte DX10 header
};

enum : u32 {
  DDS_MAGIC = 0x20534444,         // "DDS "
  DDS_FOURCC_DX10 = 0x30315844,   // "DX10"
  DDSD_DEPTH = 0x800000,
  DDPF_FOURCC = 0x4,
  DDSCAPS2_CUBEMAP = 0x200,
  DDSCAPS2_VOLUME = 0x200000,
  DXGI_FORMAT_BC7_UNORM = 98,
  DXGI_FORMAT_BC7_UNORM_SRGB = 99,
  DDS_DIMENSION_TEXTURE2D = 3,
  DDS_MISC_TEXTURECUBE = 0x4,
};

static i32 dds_parse(const u8* p, u64 size, dds_ktx_image_t* out) {
  if (size < DDS_DX10_FORMAT) return DDS_KTX_TRUNCATED;
  if (dds_ktx_load_u32(p + DDS_HEADER_SIZE) != 124 || dds_ktx_load_u32(p + DDS_PF_SIZE) != 32) {
    return DDS_KTX_MALFORMED;
  }
  // BC7 is only described by the DX10 extension header.
  if (!(dds_ktx_load_u32(p + DDS_PF_FLAGS) & DDPF_FOURCC) || dds_ktx_load_u32(p + DDS_PF_FOURCC) != DDS_FOURCC_DX10) {
    return DDS_KTX_UNSUPPORTED;
  }
  if (size < DDS_DATA) return DDS_KTX_TRUNCATED;

  u32 format = dds_ktx_load_u32(p + DDS_DX10_FORMAT);
  if (format != DXGI_FORMAT_BC7_UNORM && format != DXGI_FORMAT_BC7_UNORM_SRGB) return DDS_KTX_UNSUPPORTED;
  if (dds_ktx_load_u32(p + DDS_DX10_DIMENSION) != DDS_DIMENSION_TEXTURE2D) return DDS_KTX_UNSUPPORTED;
  u32 caps2 = dds_ktx_load_u32(p + DDS_CAPS2);
  if ((caps2 & DDSCAPS2_CUBEMAP) || (dds_ktx_load_u32(p + DDS_DX10_MISC) & DDS_MISC_TEXTURECUBE)) {
    return DDS_KTX_UNSUPPORTED;
  }
  if (dds_ktx_load_u32(p + DDS_DX10_ARRAY_SIZE) != 1) return DDS_KTX_UNSUPPORTED;
  bool has_depth = (dds_ktx_load_u32(p + DDS_FLAGS) & DDSD_DEPTH) || (caps2 & DDSCAPS2_VOLUME);
  if (has_depth && dds_ktx_load_u32(p + DDS_DEPTH) > 1) return DDS_KTX_UNSUPPORTED;

  i32 result = dds_ktx_fill(out, DDS_KTX_CONTAINER_DDS, dds_ktx_load_u32(p + DDS_WIDTH),
                            dds_ktx_load_u32(p + DDS_HEIGHT), dds_ktx_load_u32(p + DDS_MIP_COUNT));
  if (result != DDS_KTX_OK) return result;

  // The levels lie back to back after the headers; a file cut inside any of them is refused.
  u64 chain = 0;
  for (u32 level = 0; level < out->mip_count; ++level) {
    chain += dds_ktx_bc7_level_size(dds_ktx_level_dim(out->width, level), dds_ktx_level_dim(out->height, level));
  }
  if (chain > size - DDS_DATA) return DDS_KTX_TRUNCATED;
  out->data = p + DDS_DATA;
  return DDS_KTX_OK;
}

// ---- KTX ------------------------------------------------------------------------------

static const u8 KTX_IDENTIFIER[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};

enum : u32 {
  KTX_ENDIANNESS = 12,
  KTX_INTERNAL_FORMAT = 28,
  KTX_WIDTH = 36,
  KTX_HEIGHT = 40,
  KTX_DEPTH = 44,
  KTX_ARRAY_ELEMENTS = 48,
  KTX_FACES = 52,
  KTX_MIP_COUNT = 56,
  KTX_KEY_VALUE_BYTES = 60,
  KTX_HEADER_END = 64,
};

enum : u32 {
  KTX_MAGIC = 0x58544BAB,  // the identifier's first four bytes read little-endian
  KTX_NATIVE = 0x04030201,
  KTX_SWAPPED = 0x01020304,
  GL_COMPRESSED_RGBA_BPTC_UNORM_ = 0x8E8C,
  GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_ = 0x8E8D,
};

static i32 ktx_parse(const u8* p, u64 size, dds_ktx_image_t* out) {
  if (size < sizeof(KTX_IDENTIFIER)) return DDS_KTX_TRUNCATED;
  if (memcmp(p, KTX_IDENTIFIER, sizeof(KTX_IDENTIFIER)) != 0) return DDS_KTX_MALFORMED;
  if (size < KTX_HEADER_END) return DDS_KTX_TRUNCATED;
  u32 endianness = dds_ktx_load_u32(p + KTX_ENDIANNESS);
  if (endianness == KTX_SWAPPED) return DDS_KTX_UNSUPPORTED;  // written big-endian
  if (endianness != KTX_NATIVE) return DDS_KTX_MALFORMED;

  u32 format = dds_ktx_load_u32(p + KTX_INTERNAL_FORMAT);
  if (format != GL_COMPRESSED_RGBA_BPTC_UNORM_ && format != GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_) {
    return DDS_KTX_UNSUPPORTED;
  }
  // Height 0 is a 1D texture, depth above 1 a volume; array element count 0 means no array.
  u32 height = dds_ktx_load_u32(p + KTX_HEIGHT);
  if (height == 0 || dds_ktx_load_u32(p + KTX_DEPTH) > 1) return DDS_KTX_UNSUPPORTED;
  if (dds_ktx_load_u32(p + KTX_ARRAY_ELEMENTS) > 1 || dds_ktx_load_u32(p + KTX_FACES) != 1) {
    return DDS_KTX_UNSUPPORTED;
  }
  i32 result = dds_ktx_fill(out, DDS_KTX_CONTAINER_KTX, dds_ktx_load_u32(p + KTX_WIDTH), height,
                            dds_ktx_load_u32(p + KTX_MIP_COUNT));
  if (result != DDS_KTX_OK) return result;

  // After the key-value data each level is a u32 image size and its blocks,
  // padded to 4 bytes. Every level must carry exactly its own size and fit.
  u64 offset = (u64)KTX_HEADER_END + dds_ktx_load_u32(p + KTX_KEY_VALUE_BYTES);
  for (u32 level = 0; level < out->mip_count; ++level) {
    if (offset > size || size - offset < 4) return DDS_KTX_TRUNCATED;
    u64 expected =
        dds_ktx_bc7_level_size(dds_ktx_level_dim(out->width, level), dds_ktx_level_dim(out->height, level));
    if (dds_ktx_load_u32(p + offset) != expected) return DDS_KTX_MALFORMED;
    offset += 4;
    if (size - offset < expected) return DDS_KTX_TRUNCATED;
    if (level == 0) out->data = p + offset;
    offset += (expected + 3) & ~(u64)3;
  }
  return DDS_KTX_OK;
}

// ---- entry ----------------------------------------------------------------------------

i32 dds_ktx_parse(const void* data, u64 size, dds_ktx_image_t* out) {
  *out = dds_ktx_image_t{};
  if (!data || size < 4) return DDS_KTX_TRUNCATED;
  const u8* p = (const u8*)data;
  u32 magic = dds_ktx_load_u32(p);
  dds_ktx_image_t image = {};
  i32 result = magic == DDS_MAGIC   ? dds_parse(p, size, &image)
               : magic == KTX_MAGIC ? ktx_parse(p, size, &image)
                                    : DDS_KTX_MALFORMED;
  if (result == DDS_KTX_OK) *out = image;
  return result;
}
