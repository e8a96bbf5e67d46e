// Host file output through the C library's streams.
#include "asset_writers/file_out.h"

#include <stdio.h>

bool file_out_write(const char* path, const void* data, u64 size) {
  if (!path) return false;
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  bool good = size == 0 || fwrite(data, 1, (size_t)size, file) == size;
  return fclose(file) == 0 && good;
}
