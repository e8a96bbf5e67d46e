// A file-system device that serves files from memory, for tests and fuzz
// targets that read and write through real fs handles without touching the disk.
//
//     memory_device_t* dev = memory_device_create();
//     memory_device_add(dev, "tables/items.xbd", bytes, size);
//     fs_mount(&dev->base, "mem", "/", FS_MOUNT_READ | FS_MOUNT_WRITE);
//     ... fs_open("tables/items.xbd", FS_READ) ...
//     fs_shutdown();
//     memory_device_destroy(dev);  // after the last open file is closed
//
// Paths are the sub-paths the file system hands over, matched exactly. An open
// for writing creates or truncates the file (refused for a read-only one); a
// read of a missing file gives null; writes need FS_WRITE in the open mode. Folders exist implicitly: "a/b.txt" makes
// "a" appear as a folder in enumerations, which go in name order. Unlike the
// directory device, a file's size follows its writes. The device also records
// what the file system asked of it, so tests can see sub-paths and modes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/types.h"
#include "fs/fs.h"

struct memory_file_t {
  std::vector<u8> data;
  bool read_only = false;
};

struct memory_device_t {
  fs_device_t base;  // hand &base to fs_mount
  std::map<std::string, memory_file_t> files;

  i32 on_mount_answer = 0;  // what on_mount answers
  i32 open_calls = 0;       // opens asked of the device, served or not
  std::string last_sub_path;
  u32 last_mode = 0;
};

// A device whose file records come from `allocator` (null: the file system's
// allocator when it exists, else the default one).
memory_device_t* memory_device_create(allocator_t* allocator = nullptr);
void memory_device_destroy(memory_device_t* device);

// Adds or replaces a file.
void memory_device_add(memory_device_t* device, const char* path, const void* data, u64 size, bool read_only = false);
void memory_device_add_text(memory_device_t* device, const char* path, const std::string& text,
                            bool read_only = false);

// A file's bytes, or null when there is no such file.
const std::vector<u8>* memory_device_find(const memory_device_t* device, const char* path);
