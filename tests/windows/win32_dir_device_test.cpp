// The directory device's Win32 form on real files in a temporary folder:
// writes that make their folders, overlapped reads and writes completing in
// the wait, walks over UTF-8 names, and the whole-file replace and rename.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "temp_dir.h"

namespace {

void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::u8path(path).parent_path());
  std::ofstream(std::filesystem::u8path(path), std::ios::binary) << text;
}

std::string read_text(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Win32DirDevice : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device_ = fs_mount_directory(temp_.path("save").c_str(), nullptr);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    if (device_) device_->ops->destroy(device_);
    fs_shutdown();
  }
  std::string host(const std::string& name) { return temp_.path("save/" + name); }

  temp_dir_t temp_;
  fs_device_t* device_ = nullptr;
};

TEST_F(Win32DirDevice, WritesMakeTheirFoldersAndTruncateAndReadsSeek) {
  fs_file_t* file = fs_dir_open(device_, "a/b/slot.json", FS_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->write(file, "0123456789", 10), 10u);
  file->ops->close(file);
  file = fs_dir_open(device_, "a/b/slot.json", FS_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->write(file, "abc", 3), 3u);
  file->ops->close(file);
  EXPECT_EQ(read_text(host("a/b/slot.json")), "abc");

  write_text(host("data.bin"), "hello world");
  file = fs_dir_open(device_, "data.bin", FS_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->size(file), 11);
  char buffer[16] = {};
  EXPECT_EQ(file->ops->seek(file, -5, 2), 0);
  EXPECT_EQ(file->ops->tell(file), 6);
  EXPECT_EQ(file->ops->read(file, buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(file->ops->read(file, buffer, sizeof buffer), 0u);
  EXPECT_EQ(file->ops->seek(file, 0, 3), -1);
  file->ops->close(file);

  EXPECT_EQ(fs_dir_open(device_, "missing.txt", FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open(device_, "a", FS_READ), nullptr);  // a folder
  EXPECT_EQ(fs_dir_kind(device_, "a"), (u32)FS_DIR_OTHER);
  EXPECT_EQ(fs_dir_kind(device_, "data.bin"), (u32)FS_DIR_FILE);
  EXPECT_EQ(fs_dir_kind(device_, "missing.txt"), (u32)FS_DIR_MISSING);
}

// Reads at offsets inside, across and past the end, each waited for; a write
// at an offset lands there; a reopened file reads the same bytes.
TEST_F(Win32DirDevice, OverlappedReadsAndWritesCompleteInTheWait) {
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = (char)(i * 7);
  write_text(host("stream.bin"), content);
  fs_async_file_t* file = fs_dir_open_async(device_, "stream.bin", FS_READ | FS_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->size(file), (i64)content.size());

  struct {
    i64 offset;
    u64 size;
    u64 moved;
  } cases[] = {{0, 4096, 4096}, {150000, 100000, 50000}, {(i64)content.size(), 16, 0}, {300000, 16, 0}};
  for (const auto& c : cases) {
    std::string buffer(c.size, '\x55');
    fs_request_t* request = nullptr;
    EXPECT_EQ(file->ops->read(file, c.offset, buffer.data(), c.size, &request), 0);
    ASSERT_NE(request, nullptr) << "a read at " << c.offset;
    u64 moved = ~0ull;
    EXPECT_EQ(request->ops->wait(request, &moved, true), 0);
    EXPECT_EQ(moved, c.moved) << "a read at " << c.offset;
    EXPECT_EQ(buffer.substr(0, moved), content.substr(std::min<size_t>(c.offset, content.size()), moved));
  }

  fs_request_t* request = nullptr;
  EXPECT_EQ(file->ops->write(file, 10, "XYZ", 3, &request), 0);
  ASSERT_NE(request, nullptr);
  u64 moved = 0;
  EXPECT_EQ(request->ops->wait(request, &moved, true), 0);
  EXPECT_EQ(moved, 3u);

  fs_async_file_t* again = file->ops->reopen(file);
  ASSERT_NE(again, nullptr);
  char head[16] = {};
  EXPECT_EQ(again->ops->read(again, 10, head, 3, &request), 0);
  ASSERT_NE(request, nullptr);
  // Polled without blocking until done: -1 keeps the request while it runs.
  i32 answer;
  while ((answer = request->ops->wait(request, &moved, false)) != 0) EXPECT_EQ(answer, -1);
  EXPECT_STREQ(head, "XYZ");
  // A request cancelled unread is released whether or not it has finished.
  EXPECT_EQ(again->ops->read(again, 0, head, 8, &request), 0);
  ASSERT_NE(request, nullptr);
  request->ops->cancel(request);
  again->ops->close(again);
  file->ops->close(file);
  EXPECT_EQ(fs_dir_open_async(device_, "missing.bin", FS_READ), nullptr);
}

// Every entry once, with its virtual paths in UTF-8, down the whole tree.
TEST_F(Win32DirDevice, WalksReportUtf8NamesOnceAndDescendWhenAsked) {
  write_text(host("top.txt"), "1");
  write_text(host("levels/caf\xC3\xA9/stage \xE2\x98\x85.json"), "2");
  write_text(host("levels/empty/.keep"), "");
  std::map<std::string, std::pair<std::string, u32>> seen;
  auto walk = [&](const char* sub_path, u32 flags) {
    seen.clear();
    return fs_dir_enumerate(
        device_, sub_path, flags,
        [](const fs_entry_t* entry, void* user) -> i32 {
          auto* out = (std::map<std::string, std::pair<std::string, u32>>*)user;
          EXPECT_EQ(out->count(entry->full_path), 0u) << entry->full_path;
          (*out)[entry->full_path] = {entry->relative_path, entry->is_dir};
          return 0;
        },
        &seen);
  };
  EXPECT_EQ(walk("", 0), 0);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen["levels"].second, 1u);
  EXPECT_EQ(walk("levels", FS_ENUMERATE_RECURSE), 0);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["levels/caf\xC3\xA9/stage \xE2\x98\x85.json"],
            std::make_pair(std::string("caf\xC3\xA9/stage \xE2\x98\x85.json"), 0u));
  EXPECT_EQ(seen["levels/empty"].second, 1u);
  EXPECT_EQ(walk("top.txt", 0), -2);
  EXPECT_EQ(walk("missing", 0), -2);
}

// A replace swaps in the whole new file and clears the temporaries a dead
// write left, but not one a running write holds open; a rename never
// overwrites.
TEST_F(Win32DirDevice, ReplaceSwapsInWholeFilesAndRenameNeverOverwrites) {
  write_text(host("saves/slot1.json"), "old");
  write_text(host("saves/slot1.json.77-1.tmp"), "stray");
  write_text(host("saves/slot1.json.88-2.tmp"), "held");
  write_text(host("saves/slot1.json.tmp"), "not a temporary of a replace");
  HANDLE held = CreateFileW(std::filesystem::u8path(host("saves/slot1.json.88-2.tmp")).c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const std::string fresh(300000, 'n');  // several pieces
  EXPECT_EQ(fs_dir_replace_file(device_, "saves/slot1.json", fresh.data(), fresh.size()), 0);
  CloseHandle(held);
  EXPECT_EQ(read_text(host("saves/slot1.json")), fresh);
  EXPECT_FALSE(std::filesystem::exists(host("saves/slot1.json.77-1.tmp")));
  EXPECT_TRUE(std::filesystem::exists(host("saves/slot1.json.88-2.tmp")));
  EXPECT_TRUE(std::filesystem::exists(host("saves/slot1.json.tmp")));
  EXPECT_EQ(fs_dir_replace_file(device_, "new/deep/file.bin", "x", 1), 0);
  EXPECT_EQ(read_text(host("new/deep/file.bin")), "x");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(host("new/deep")))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // no temporary of its own left behind

  write_text(host("a.txt"), "a");
  write_text(host("b.txt"), "b");
  EXPECT_EQ(fs_dir_rename_file(device_, "a.txt", "b.txt"), -2);
  EXPECT_EQ(read_text(host("b.txt")), "b");
  EXPECT_EQ(fs_dir_rename_file(device_, "a.txt", "c.txt"), 0);
  EXPECT_EQ(read_text(host("c.txt")), "a");
  EXPECT_EQ(fs_dir_rename_file(device_, "a.txt", "d.txt"), -1);
}

// Windows refuses to replace a file a reader holds open: the replace waits
// for the reader to let go, and past its wait it fails with the old file whole.
TEST_F(Win32DirDevice, ReplaceWaitsForAReaderToCloseTheFile) {
  write_text(host("settings.json"), "old");
  const std::wstring path = std::filesystem::u8path(host("settings.json")).wstring();
  auto open_reader = [&] {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  };
  HANDLE reader = open_reader();
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    Sleep(100);
    CloseHandle(reader);
  });
  EXPECT_EQ(fs_dir_replace_file(device_, "settings.json", "new", 3), 0);
  closer.join();
  EXPECT_EQ(read_text(host("settings.json")), "new");

  reader = open_reader();
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fs_dir_replace_file(device_, "settings.json", "newer", 5), -1);
  CloseHandle(reader);
  EXPECT_EQ(read_text(host("settings.json")), "new");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(temp_.path("save")))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // the refused temporary is gone
}

}  // namespace
