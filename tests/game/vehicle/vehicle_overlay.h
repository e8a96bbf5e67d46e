// A folder mounted over the game's archive, once per test program, where the
// vehicle tests put the scripts and models they run.
#pragma once

#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "temp_dir.h"

inline temp_dir_t& vehicle_overlay() {
  static temp_dir_t dir;
  static bool mounted = false;
  if (!mounted) {
    mkdir(dir.path("levels").c_str(), 0755);
    mkdir(dir.path("gltf").c_str(), 0755);
    EXPECT_EQ(fs_mount(fs_mount_directory(dir.root.c_str(), nullptr), "vehicle_fixtures", "/",
                       FS_MOUNT_FIRST | FS_MOUNT_READ),
              0);
    mounted = true;
  }
  return dir;
}

// Writes `name` (a path below the overlay) whole.
inline void vehicle_overlay_write(const std::string& name, const void* data, size_t size) {
  FILE* f = fopen(vehicle_overlay().path(name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(data, 1, size, f);
  fclose(f);
}
