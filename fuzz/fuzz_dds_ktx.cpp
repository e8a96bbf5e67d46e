// Feeds arbitrary bytes to the DDS/KTX header parser. When it accepts a
// picture, every byte of the mip level it hands out is read, and the level
// must lie inside the input: a read outside shows under AddressSanitizer, a
// level that points elsewhere aborts.
#include <stdlib.h>

#include "gfx/dds_ktx.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  dds_ktx_image_t image;
  if (dds_ktx_parse(data, size, &image) != DDS_KTX_OK) return 0;
  if (image.data < data || image.size > size || image.data + image.size > data + size) abort();
  if (image.size != dds_ktx_bc7_level_size(image.width, image.height)) abort();
  volatile u8 sum = 0;
  for (u32 i = 0; i < image.size; ++i) sum = sum + image.data[i];
  return 0;
}
