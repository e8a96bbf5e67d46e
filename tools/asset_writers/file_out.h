// Writing a finished file image to the host file system, for the tools and the
// tests that hand the writers' output to real files.
//
//     if (!file_out_write("build/assets.pie", archive)) ...
//
// The file is created or truncated; missing folders are not made.
#pragma once

#include <vector>

#include "core/types.h"

// True when all `size` bytes reached `path`.
bool file_out_write(const char* path, const void* data, u64 size);

static inline bool file_out_write(const char* path, const std::vector<u8>& bytes) {
  return file_out_write(path, bytes.data(), bytes.size());
}
