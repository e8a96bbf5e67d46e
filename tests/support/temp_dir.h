// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes out of scope. File tests use real files here.
// Also a reader of whole host files for checking what a test wrote.
#pragma once

#include <string>

// The whole content of a host file ("" when it cannot be read).
std::string host_file_text(const std::string& path);

struct temp_dir_t {
  temp_dir_t();
  ~temp_dir_t();
  temp_dir_t(const temp_dir_t&) = delete;
  temp_dir_t& operator=(const temp_dir_t&) = delete;

  // The folder's path joined with `name`.
  std::string path(const std::string& name = "") const;

  std::string root;
};
