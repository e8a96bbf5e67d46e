/*
 * Makes and removes one folder per object, with root, empty until creation succeeds, as the only
 * state its methods share.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// Made exclusively: a name that exists already is drawn again.
temp_dir_t::temp_dir_t() {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100 && root.empty(); ++attempt) {
    char name[32];
    snprintf(name, sizeof name, "orrin-test-%08x", (unsigned)entropy());
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    // False means an existing folder or an error; both leave root empty, so the loop draws again.
    if (std::filesystem::create_directory(path, error)) root = path.string();
  }
  if (root.empty()) ADD_FAILURE() << "no temporary folder could be made";
}

temp_dir_t::~temp_dir_t() {
  std::error_code ignored;
  // With an error_code, a failed removal doesn't throw out of the destructor.
  std::filesystem::remove_all(root, ignored);
}

std::string temp_dir_t::path(const std::string& name) const { return name.empty() ? root : root + "/" + name; }

std::string host_file_text(const std::string& path) {
  // Binary mode keeps line ends exactly as stored.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
