// What start-up does with a damaged archive or level table: one clear FATAL
// line and the end of the program, never a crash further on. Each must be
// the first start of its process: the suites named "...Alone" run alone
// (a run of every test in one process leaves them out: --gtest_filter=-*Alone.*).
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fatal_trap.h"
#include "fs/archive_device.h"
#include "harness.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace {

void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// An archive with what start-up reads before the level table, and `extra` beside it.
void pack_program_folder(const temp_dir_t& dir, const char* extra_name, const std::string& extra_bytes) {
  std::filesystem::create_directories(dir.path("src/properties"));
  std::filesystem::copy_file(std::string(ORRIN_ASSETS_DIR) + "/properties/achievements.xbd.json",
                             dir.path("src/properties/achievements.xbd.json"));
  if (extra_name) write_file(dir.path(std::string("src/") + extra_name), extra_bytes);
  mkdir(dir.path("program").c_str(), 0755);
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("program/assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
}

TEST(StartFailuresAlone, ADamagedArchiveStopsTheProgram) {
  temp_dir_t dir;
  write_file(dir.path("program/assets.pie"), std::string(4096, 'x'));
  EXPECT_FATAL(harness_start_in(HARNESS_RECORDING, dir.path("program").c_str()), "Cannot mount zip directory [assets.pie]");
}

TEST(StartFailuresAlone, AMissingLevelTableStopsTheProgram) {
  temp_dir_t dir;
  pack_program_folder(dir, nullptr, "");
  EXPECT_FATAL(harness_start_in(HARNESS_RECORDING, dir.path("program").c_str()),
               "Cannot load the level table [properties/game_levels.xbd]");
}

TEST(StartFailuresAlone, ADamagedLevelTableStopsTheProgram) {
  temp_dir_t dir;
  // The right kind tag with a payload hash that does not match.
  pack_program_folder(dir, "properties/game_levels.xbd", std::string("\xB9\x56\xA2\x59\x00\x00\x00\x00", 8) + std::string(40, '\0'));
  EXPECT_FATAL(harness_start_in(HARNESS_RECORDING, dir.path("program").c_str()),
               "Cannot load the level table [properties/game_levels.xbd]");
}

}  // namespace
