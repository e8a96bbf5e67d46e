// DDS and KTX (version 1) container headers: finds the one picture the engine
// takes from such a file.
//
// The engine's block-compressed textures are single BC7 pictures: a flat 2D
// texture of one layer and one face. dds_ktx_parse checks a container in
// memory against exactly that and hands back where the largest mip level's
// blocks lie; further mip levels are stepped over, never read.
//
//     dds_ktx_image_t image;
//     if (dds_ktx_parse(data, size, &image) == 0) upload(image.data, image.size, image.width, image.height);
//
// Every field and offset is checked against the buffer before use, so any
// bytes may be passed in. Nothing is decoded, converted or allocated, and
// nothing is logged: the result code says why a container was refused.
#pragma once

#include "core/types.h"

enum : i32 {
  DDS_KTX_OK = 0,
  DDS_KTX_TRUNCATED = -1,    // the buffer ends before the header or the level's data
  DDS_KTX_MALFORMED = -2,    // not a DDS or KTX container, or one whose header contradicts itself
  DDS_KTX_UNSUPPORTED = -3,  // a well-formed container of something else: not BC7, a cube map, an array, ...
};

enum : u32 {
  DDS_KTX_CONTAINER_DDS = 1,
  DDS_KTX_CONTAINER_KTX = 2,
};

// The largest dimension accepted: the most a texture may have on the render side.
enum : u32 { DDS_KTX_MAX_DIMENSION = 16384 };

struct dds_ktx_image_t {
  u32 container;    // DDS_KTX_CONTAINER_*
  u32 width;        // of mip level 0, 1 to DDS_KTX_MAX_DIMENSION
  u32 height;
  u32 mip_count;    // levels the file holds (only level 0 is handed out)
  const u8* data;   // mip level 0's BC7 blocks, inside the caller's buffer
  u32 size;         // bytes of level 0: 16 per 4x4 block
};

// Parses the container in data[0 .. size). DDS_KTX_OK fills `out`; any other
// code leaves it zeroed.
i32 dds_ktx_parse(const void* data, u64 size, dds_ktx_image_t* out);

// Bytes of one BC7 level of width x height (16 per started 4x4 block).
u64 dds_ktx_bc7_level_size(u32 width, u32 height);
