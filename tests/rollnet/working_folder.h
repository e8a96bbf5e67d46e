// A fresh temporary folder made the working directory for the life of the
// object: the sync test writes its logs under the working directory.
#pragma once

#include <filesystem>

#include "temp_dir.h"

struct working_folder_t {
  working_folder_t() : previous(std::filesystem::current_path()) { std::filesystem::current_path(dir.root); }
  ~working_folder_t() { std::filesystem::current_path(previous); }
  working_folder_t(const working_folder_t&) = delete;
  working_folder_t& operator=(const working_folder_t&) = delete;

  temp_dir_t dir;
  std::filesystem::path previous;
};
