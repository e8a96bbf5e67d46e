/*
 * Runs the directory-backed device against real files in a temporary folder. Before a test the
 * fixture starts a file system context and mounts the folder "save" as a device; the tests then
 * call the device's open and enumerate functions directly and compare the results with what the
 * host's own file functions see. Enumerations report into a collector that groups entries by
 * relative path and can ask for an early stop. The last test attaches the same device to the file
 * system and reaches it through paths and handles instead.
 */
#include "fs/dir_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fs/fs.h"
#include "temp_dir.h"

namespace {

// The stream is a temporary, so it is flushed and closed before the function returns and the
// device sees the whole text. Binary mode keeps the byte count equal to the text's length.
void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Holds copies of the strings, so the tests can look at an entry after the enumeration that
// reported it has ended.
struct seen_entry_t {
  std::string full_path;
  std::string name;
  u32 is_dir;
  int times;
};

// Collects what an enumeration reports, by relative path.
struct entries_t {
  std::map<std::string, seen_entry_t> by_relative;
  // Counts repeated reports too, so it exceeds the size of `by_relative` when an entry is reported
  // twice.
  int calls = 0;
  int stop_after = 0;  // 0: never stop

  // Enumeration callback: a nonzero return asks the walk to end. `calls` is raised before the
  // comparison and is therefore at least 1, so a `stop_after` of 0 can't match; with `stop_after`
  // 1 the first report already returns 1.
  static i32 add(const fs_entry_t* entry, void* user) {
    entries_t* self = (entries_t*)user;
    seen_entry_t& seen = self->by_relative[entry->relative_path];
    // A path seen for the first time gets a zeroed record from the map, so `times` becomes 0 + 1.
    // The braces are evaluated before the assignment, which is why the old count can be read here.
    seen = {entry->full_path, entry->name, entry->is_dir, seen.times + 1};
    return ++self->calls == self->stop_after;
  }
};

}  // namespace

class DirDevice : public testing::Test {
 protected:
  // "save" has to exist once this is done: the async test opens a file directly in it, and async
  // opens create no folders.
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device_ = fs_mount_directory(temp_.path("save").c_str(), nullptr);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when the device may still be null.
    if (device_) device_->ops->destroy(device_);
    fs_shutdown();
  }

  i32 enumerate(const char* sub_path, u32 flags, entries_t* entries) {
    return fs_dir_enumerate(device_, sub_path, flags, entries_t::add, entries);
  }

  // Members are destroyed after TearDown, so the folder outlives the device mounted on it.
  temp_dir_t temp_;
  fs_device_t* device_ = nullptr;
};

TEST_F(DirDevice, WriteCreatesNestedFoldersAndTruncates) {
  fs_file_t* file = fs_dir_open(device_, "a/b/slot.json", FS_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(temp_.path("save/a/b")));
  EXPECT_EQ(file->ops->write(file, "hello", 5), 5u);
  EXPECT_EQ(file->ops->tell(file), 5);
  EXPECT_EQ(file->ops->size(file), 0);  // taken at open
  // The host file is read after the close, so the check doesn't depend on when written bytes reach
  // the disk.
  file->ops->close(file);
  EXPECT_EQ(host_file_text(temp_.path("save/a/b/slot.json")), "hello");

  // Adding FS_READ doesn't keep the old content: the five bytes of "hello" are gone although
  // nothing is written this time.
  file = fs_dir_open(device_, "a/b/slot.json", FS_READ | FS_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->size(file), 0);
  file->ops->close(file);
  EXPECT_EQ(host_file_text(temp_.path("save/a/b/slot.json")), "");
}

TEST_F(DirDevice, ReadsSeeksAndTells) {
  write_text(temp_.path("save/data.bin"), "0123456789");
  fs_file_t* file = fs_dir_open(device_, "data.bin", FS_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->size(file), 10);
  EXPECT_EQ(file->ops->write(file, "x", 1), 0u);  // opened for reading only

  char buffer[8] = {};
  // The rows build on one another, each starting where the last one left the file: 4, then 4 + 2 =
  // 6, then 10 - 3 = 7. The last two, a target before the start and an unknown origin, must fail
  // and leave the position at 7.
  struct {
    i64 offset;
    i32 origin;
    i32 result;
    i64 position;
  } seeks[] = {
      {4, FS_SEEK_SET, 0, 4}, {2, FS_SEEK_CUR, 0, 6}, {-3, FS_SEEK_END, 0, 7},
      {-20, FS_SEEK_SET, -1, 7}, {0, 3, -1, 7},
  };
  for (const auto& s : seeks) {
    EXPECT_EQ(file->ops->seek(file, s.offset, s.origin), s.result);
    EXPECT_EQ(file->ops->tell(file), s.position);
  }
  // From position 7 of 10 there are three bytes left, so a request for eight comes back short. The
  // zeroed buffer supplies the terminator for the string comparison.
  EXPECT_EQ(file->ops->read(file, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "789");
  EXPECT_EQ(file->ops->read(file, buffer, sizeof buffer), 0u);
  file->ops->close(file);
}

TEST_F(DirDevice, MissingFilesAndFoldersDoNotOpen) {
  std::filesystem::create_directories(temp_.path("save/folder"));
  EXPECT_EQ(fs_dir_open(device_, "missing.txt", FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open(device_, "folder", FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open(device_, "folder", FS_WRITE), nullptr);
  // An empty sub path names the mounted folder itself, which is no file either.
  EXPECT_EQ(fs_dir_open(device_, "", FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open_async(device_, "missing.txt", FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open_async(device_, "folder", FS_READ), nullptr);
  // A failed open for reading must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(temp_.path("save/missing.txt")));
}

TEST_F(DirDevice, MakeDirs) {
  write_text(temp_.path("file"), "x");
  // A folder that already exists counts as success, and so does a trailing slash below; a plain
  // file in the middle of the path is a failure.
  EXPECT_TRUE(fs_make_dirs(temp_.path("save").c_str()));
  EXPECT_TRUE(fs_make_dirs(temp_.path("p/q/r/").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.path("p/q/r")));
  EXPECT_FALSE(fs_make_dirs(temp_.path("file/sub").c_str()));
  EXPECT_FALSE(fs_make_dirs(""));
  EXPECT_EQ(fs_mount_directory(temp_.path("file").c_str(), nullptr), nullptr);
  EXPECT_EQ(fs_mount_directory("", nullptr), nullptr);
}

TEST_F(DirDevice, EnumeratesEachEntryOnce) {
  write_text(temp_.path("save/a.txt"), "a");
  write_text(temp_.path("save/b.bin"), "b");
  write_text(temp_.path("save/sub/c.txt"), "c");
  std::filesystem::create_directories(temp_.path("save/sub/empty"));

  entries_t top;
  ASSERT_EQ(enumerate("", 0, &top), 0);
  // Without FS_ENUMERATE_RECURSE the folder "sub" is reported but not entered. At the top level
  // the full path, the relative path and the name are the same string.
  ASSERT_EQ(top.by_relative.size(), 3u);
  for (const auto& [relative, seen] : top.by_relative) {
    EXPECT_EQ(seen.times, 1) << relative;
    EXPECT_EQ(seen.full_path, relative);
    EXPECT_EQ(seen.name, relative);
    EXPECT_EQ(seen.is_dir, relative == "sub" ? 1u : 0u) << relative;
  }

  entries_t all;
  // "/" names the mounted folder just as "" does. The five reports are a.txt, b.bin, sub,
  // sub/c.txt and sub/empty, so folders are reported as well as entered.
  ASSERT_EQ(enumerate("/", FS_ENUMERATE_RECURSE, &all), 0);
  EXPECT_EQ(all.calls, 5);
  ASSERT_EQ(all.by_relative.count("sub/c.txt"), 1u);
  EXPECT_EQ(all.by_relative["sub/c.txt"].full_path, "sub/c.txt");
  EXPECT_EQ(all.by_relative["sub/c.txt"].name, "c.txt");
  EXPECT_EQ(all.by_relative["sub/empty"].is_dir, 1u);

  // Relative paths start at the enumerated folder, full paths at the device's root: "c.txt"
  // against "sub/c.txt".
  entries_t below;
  ASSERT_EQ(enumerate("sub/", FS_ENUMERATE_RECURSE, &below), 0);
  EXPECT_EQ(below.calls, 2);
  EXPECT_EQ(below.by_relative["c.txt"].full_path, "sub/c.txt");
  EXPECT_EQ(below.by_relative["empty"].full_path, "sub/empty");

  entries_t stopped;
  stopped.stop_after = 1;
  // Ending the walk from the callback is no error, so the result stays 0.
  EXPECT_EQ(enumerate("", FS_ENUMERATE_RECURSE, &stopped), 0);
  EXPECT_EQ(stopped.calls, 1);
}

TEST_F(DirDevice, EnumeratingWhatIsNoFolderFails) {
  write_text(temp_.path("save/a.txt"), "a");
  // Covers a missing folder, a plain file and a path with a ".." component; the callback must not
  // run for any of them.
  for (const char* sub_path : {"missing", "a.txt", "x/../y"}) {
    entries_t entries;
    EXPECT_EQ(enumerate(sub_path, 0, &entries), -2) << sub_path;
    EXPECT_EQ(entries.calls, 0) << sub_path;
  }
}

// A host path is limited to FS_DIR_MAX_PATH bytes. A device that cut a longer
// path would open, truncate or list the file that the cut path names.
TEST_F(DirDevice, OverlongPathsAreRefusedNotCut) {
  // Folders under save/ whose host path is FS_DIR_MAX_PATH - 1 - 250 long, then a file name filling it up.
  std::string root = temp_.path("save");
  // The loop adds 200-byte pieces, 199 letters and a slash, while more than 200 bytes are still
  // wanted, which keeps each folder name short enough for the host.
  std::string sub_dir;
  while (root.size() + 1 + sub_dir.size() + 200 < FS_DIR_MAX_PATH - 1 - 250) sub_dir += std::string(199, 'd') + "/";
  // Between 1 and 200 bytes are left to fill here, so the last folder name is never empty.
  sub_dir += std::string(FS_DIR_MAX_PATH - 1 - 250 - root.size() - 1 - sub_dir.size(), 'e');
  ASSERT_TRUE(fs_make_dirs((root + "/" + sub_dir).c_str()));
  // The slash and 249 letters add 250 bytes to the folder's FS_DIR_MAX_PATH - 251, which leaves
  // one byte for the terminator.
  std::string fitting = sub_dir + "/" + std::string(249, 'f');  // host path of FS_DIR_MAX_PATH - 1 bytes
  ASSERT_EQ(root.size() + 1 + fitting.size(), (size_t)FS_DIR_MAX_PATH - 1);

  fs_file_t* file = fs_dir_open(device_, fitting.c_str(), FS_WRITE);
  ASSERT_NE(file, nullptr);
  file->ops->write(file, "keep", 4);
  file->ops->close(file);

  // One byte more names another file; the cut form would be `fitting`.
  std::string longer = fitting + "g";
  EXPECT_EQ(fs_dir_open(device_, longer.c_str(), FS_READ), nullptr);
  EXPECT_EQ(fs_dir_open(device_, longer.c_str(), FS_WRITE), nullptr);
  EXPECT_EQ(fs_dir_open_async(device_, longer.c_str(), FS_WRITE), nullptr);
  file = fs_dir_open(device_, fitting.c_str(), FS_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ops->size(file), 4);  // not truncated
  file->ops->close(file);

  // An entry whose path would not fit is left out of a walk; its neighbours are listed.
  int folder = open((root + "/" + sub_dir).c_str(), O_DIRECTORY | O_RDONLY);
  ASSERT_GE(folder, 0);
  // Created relative to the folder's descriptor, so the full path is never passed to the host. It
  // would take FS_DIR_MAX_PATH - 251 + 1 + 251 bytes, two more than fit.
  int too_long = openat(folder, std::string(251, 'h').c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(too_long, 0);
  close(too_long);
  close(folder);
  entries_t entries;
  EXPECT_EQ(enumerate(sub_dir.c_str(), 0, &entries), 0);
  EXPECT_EQ(entries.calls, 1);
  EXPECT_EQ(entries.by_relative.count(std::string(249, 'f')), 1u);

  EXPECT_EQ(enumerate(longer.c_str(), 0, &entries), -2);
  std::string overlong_root(FS_DIR_MAX_PATH, 'r');
  EXPECT_EQ(fs_mount_directory(("/" + overlong_root).c_str(), nullptr), nullptr);
  EXPECT_FALSE(fs_make_dirs(("/" + overlong_root).c_str()));
}

TEST_F(DirDevice, AsyncFilesCompleteAtOnce) {
  EXPECT_EQ(fs_dir_open_async(device_, "new/async.bin", FS_WRITE), nullptr);  // creates no folders
  fs_async_file_t* file = fs_dir_open_async(device_, "async.bin", FS_READ | FS_WRITE);
  ASSERT_NE(file, nullptr);
  fs_request_t* request = nullptr;
  // The return value says that the request was accepted; the number of bytes moved comes from
  // waiting on it.
  EXPECT_EQ(file->ops->write(file, 2, "abc", 3, &request), 0);
  ASSERT_NE(request, nullptr);
  u64 moved = 0;
  EXPECT_EQ(request->ops->wait(request, &moved, true), 0);
  EXPECT_EQ(moved, 3u);

  // The copy must go on working after the file it was made from is closed.
  fs_async_file_t* again = file->ops->reopen(file);
  file->ops->close(file);
  ASSERT_NE(again, nullptr);
  // Three bytes written at offset 2 give 5. The two bytes skipped read as zero, so a read of eight
  // from offset 1 moves 5 - 1 = 4 bytes: one zero, then "abc".
  EXPECT_EQ(again->ops->size(again), 5);
  char buffer[8] = {};
  EXPECT_EQ(again->ops->read(again, 1, buffer, sizeof buffer, &request), 0);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->ops->wait(request, &moved, false), 0);
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(std::string(buffer, 4), std::string("\0abc", 4));
  again->ops->read(again, 0, buffer, 1, &request);
  request->ops->cancel(request);
  again->ops->close(again);
}

// The device behind the file system: a save folder mounted under "savedata".
TEST_F(DirDevice, ServesTheFileSystem) {
  ASSERT_EQ(fs_mount(device_, "savedata", "savedata", FS_MOUNT_READ | FS_MOUNT_WRITE), 0);
  // Normalizes to "savedata/slot1/settings.json"; the mount's root is taken off and the device is
  // left with "slot1/settings.json".
  u32 handle = fs_open("savedata\\slot1//settings.json", FS_WRITE);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(fs_write(handle, "{}", 2), 2u);
  fs_close(handle);
  EXPECT_EQ(host_file_text(temp_.path("save/slot1/settings.json")), "{}");

  u64 size = 0;
  void* data = fs_read_file("savedata/slot1/settings.json", nullptr, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((const char*)data, size), "{}");
  // The file was read with a null allocator, so the block goes back through the same one.
  allocator_free(nullptr, data);

  u32 listing = fs_list_dir("savedata");
  ASSERT_EQ(fs_list_count(listing), 1);
  // Listed paths include the mount's root and can be passed to the file system again.
  EXPECT_STREQ(fs_list_path(listing, 0), "savedata/slot1");
  EXPECT_TRUE(fs_list_is_dir(listing, 0));
  fs_list_free(listing);
}
