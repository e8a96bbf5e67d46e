/*
 * Checks the file system layer, from its path helpers through mounts, file handles, whole-file
 * reads and listings to a run with two threads. The fixture starts a context for a test and owns
 * the in-memory devices it hands out; a test fills devices with text, mounts them and then works
 * with paths. An open normalizes the path, looks for mounts whose flags and root fit, in list
 * order, and passes the rest of the path to the device. The devices record the calls they get,
 * which shows who was asked and with what. File and listing handles keep a slot number in their
 * low 16 bits and differ above it when a slot is reused, so a closed handle is refused.
 */
#include "fs/fs.h"

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "memory_device.h"

// ---- paths --------------------------------------------------------------------

TEST(FsPath, NormalizesOrRejects) {
  // Both kinds of slash separate components, runs of them collapse, and leading and trailing ones
  // are dropped; case is kept. A component is rejected when it is exactly "." or "..", so ".b" and
  // "d.." pass. A colon is rejected wherever it stands, and ".." is never resolved against the
  // component before it.
  struct {
    const char* source;
    const char* expected;  // null: rejected
  } cases[] = {
      {"a/b", "a/b"},
      {"\\\\a//b\\/c/", "a/b/c"},
      {"//levels\\\\intro.json", "levels/intro.json"},
      {"Save/Slot.JSON", "Save/Slot.JSON"},
      {"a/.b/..c/d..", "a/.b/..c/d.."},
      {"", ""},
      {"/\\//", ""},
      {"./a", nullptr},
      {"a/./b", nullptr},
      {"a/.", nullptr},
      {"../a", nullptr},
      {"a\\..\\b", nullptr},
      {"a/..", nullptr},
      {"a/..//", nullptr},
      {"c:/x", nullptr},
      {"a/b:c", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Normalizing never lengthens a path, so the source's length plus a terminator is enough room.
    std::vector<char> out(strlen(c.source) + 1);
    i32 result = fs_normalize_path(out.data(), c.source);
    if (c.expected) {
      EXPECT_EQ(result, 0);
      EXPECT_STREQ(out.data(), c.expected);
    } else {
      EXPECT_EQ(result, -1);
    }
  }
}

TEST(FsPath, MatchesRootsByWholeComponents) {
  // A root matches when the path equals it or goes on with a slash, so "saved/x" is not under
  // "save". The comparison respects case. An empty root takes a whole path as its sub path, but an
  // empty path doesn't match it.
  struct {
    const char* path;
    const char* root;
    const char* sub_path;  // null: no match
  } cases[] = {
      {"save", "save", ""},      {"save/x", "save", "x"},   {"saved/x", "save", nullptr},
      {"Save/x", "save", nullptr}, {"x/y", "", "x/y"},     {"", "", nullptr},
      {"a/b/c", "a/b", "c"},     {"a", "a/b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " under '" + c.root + "'");
    const char* sub_path = nullptr;
    bool matched = fs_path_match_root(c.path, c.root, &sub_path);
    // Stops here on a mismatch, because `sub_path` stays null when nothing matched and must not be
    // compared as a string.
    ASSERT_EQ(matched, c.sub_path != nullptr);
    if (matched) {
      EXPECT_STREQ(sub_path, c.sub_path);
    }
  }
}

// ---- a context with in-memory devices -------------------------------------------

class Fs : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs_init()); }
  // The context goes first, so that no mount is left pointing at a destroyed device.
  void TearDown() override {
    fs_shutdown();
    for (memory_device_t* device : devices_) memory_device_destroy(device);
  }

  // The fixture keeps ownership, so tests don't free what they get. Creating a device doesn't
  // mount it; the order of the fs_mount calls decides the search order.
  memory_device_t* device() {
    devices_.push_back(memory_device_create());
    return devices_.back();
  }

  // The whole file behind `path` as text, "<none>" when no mount serves it.
  static std::string read_text(const char* path, u32 mode = FS_READ) {
    u32 handle = fs_open(path, mode);
    if (!handle) return "<none>";
    std::string text((size_t)fs_size(handle), '\0');
    text.resize((size_t)fs_read(handle, text.data(), text.size()));
    fs_close(handle);
    return text;
  }

  std::vector<memory_device_t*> devices_;
};

TEST_F(Fs, FirstMountInListOrderThatHasTheFileWins) {
  memory_device_t* first = device();
  memory_device_t* second = device();
  memory_device_add_text(first, "both.txt", "first");
  memory_device_add_text(second, "both.txt", "second");
  memory_device_add_text(second, "only_second.txt", "second");
  // "/" and "" both mean the root of all paths, so the two mounts compete for the same names.
  ASSERT_EQ(fs_mount(&first->base, "first", "/", FS_MOUNT_READ), 0);
  ASSERT_EQ(fs_mount(&second->base, "second", "", FS_MOUNT_READ), 0);
  EXPECT_EQ(read_text("both.txt"), "first");
  // A mount that lacks the file doesn't end the search; the next one is asked.
  EXPECT_EQ(read_text("only_second.txt"), "second");
  EXPECT_EQ(read_text("neither.txt"), "<none>");

  // FS_MOUNT_FIRST goes ahead of every earlier mount.
  memory_device_t* head = device();
  memory_device_add_text(head, "both.txt", "head");
  ASSERT_EQ(fs_mount(&head->base, "head", "/", FS_MOUNT_READ | FS_MOUNT_FIRST), 0);
  EXPECT_EQ(read_text("both.txt"), "head");
}

TEST_F(Fs, OpenModesChooseMountsByTheirFlags) {
  memory_device_t* root = device();    // explicit: like the program folder
  memory_device_t* assets = device();  // read only
  memory_device_t* saves = device();   // read and write
  memory_device_add_text(root, "f.txt", "root");
  memory_device_add_text(assets, "f.txt", "assets");
  memory_device_add_text(saves, "f.txt", "saves");
  ASSERT_EQ(fs_mount(&root->base, "root", "/", FS_MOUNT_READ | FS_MOUNT_EXPLICIT), 0);
  ASSERT_EQ(fs_mount(&assets->base, "assets", "/", FS_MOUNT_READ), 0);
  ASSERT_EQ(fs_mount(&saves->base, "saves", "/", FS_MOUNT_READ | FS_MOUNT_WRITE), 0);

  EXPECT_EQ(read_text("f.txt"), "assets");
  // Checked before the explicit read below, which does open the file on this device. The mount is
  // first in the list, yet a plain read must not even ask it.
  EXPECT_EQ(root->open_calls, 0);
  EXPECT_EQ(read_text("f.txt", FS_READ | FS_EXPLICIT), "root");

  // The assets mount comes earlier but has no FS_MOUNT_WRITE, so the write passes it by and lands
  // on the saves device.
  u32 handle = fs_open("f.txt", FS_WRITE);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(fs_write(handle, "new", 3), 3u);
  fs_close(handle);
  EXPECT_EQ(saves->last_mode, (u32)FS_WRITE);
  EXPECT_EQ(assets->open_calls, 1);  // only the first read reached it
  // List order decides, not which copy is newer: the read still finds the assets text. The written
  // text is therefore looked up in the device itself.
  EXPECT_EQ(read_text("f.txt"), "assets");
  EXPECT_EQ(std::string(memory_device_find(saves, "f.txt")->begin(), memory_device_find(saves, "f.txt")->end()),
            "new");

  // Listings never visit the explicit mount.
  memory_device_add_text(root, "dir/only_root.txt", "root");
  memory_device_add_text(saves, "dir/s.txt", "s");
  u32 listing = fs_list_dir("dir");
  ASSERT_EQ(fs_list_count(listing), 1);
  EXPECT_STREQ(fs_list_name(listing, 0), "s.txt");
  fs_list_free(listing);
}

TEST_F(Fs, RootMatchesWholeComponentsAndPassesTheSubPath) {
  memory_device_t* saves = device();
  memory_device_add_text(saves, "x", "under save");
  // A file with an empty name makes it visible that opening the root reaches the device with an
  // empty sub path.
  memory_device_add_text(saves, "", "the root itself");
  // The root is normalized like a path, so "/save/" serves "save" and what lies below it.
  ASSERT_EQ(fs_mount(&saves->base, "savedata", "/save/", FS_MOUNT_READ), 0);

  EXPECT_EQ(read_text("saved/x"), "<none>");
  // The mismatch is settled before the device is asked, not by a failed open on it.
  EXPECT_EQ(saves->open_calls, 0);
  EXPECT_EQ(read_text("save//x"), "under save");
  EXPECT_EQ(saves->last_sub_path, "x");
  EXPECT_EQ(read_text("save"), "the root itself");
  EXPECT_EQ(saves->last_sub_path, "");
  // The path is refused, not shortened to "x", which this device does hold.
  EXPECT_EQ(read_text("save/../x"), "<none>");
}

TEST_F(Fs, MountRefusals) {
  memory_device_t* first = device();
  memory_device_t* second = device();
  memory_device_add_text(first, "f", "first");
  memory_device_add_text(second, "f", "second");
  ASSERT_EQ(fs_mount(&first->base, "assets", "/", FS_MOUNT_READ), 0);

  // Mount names are unique, and FS_MOUNT_FIRST doesn't replace the holder of a name. Null
  // arguments and a root with ".." are refused as well. The read at the end proves that no refused
  // mount went into the list, since one placed first would answer "second".
  EXPECT_EQ(fs_mount(&second->base, "assets", "/", FS_MOUNT_READ | FS_MOUNT_FIRST), -1);
  EXPECT_EQ(fs_mount(nullptr, "other", "/", FS_MOUNT_READ), -1);
  EXPECT_EQ(fs_mount(&second->base, nullptr, "/", FS_MOUNT_READ), -1);
  EXPECT_EQ(fs_mount(&second->base, "other", nullptr, FS_MOUNT_READ), -1);
  EXPECT_EQ(fs_mount(&second->base, "other", "a/../b", FS_MOUNT_READ), -1);
  EXPECT_EQ(read_text("f"), "first");

  // A device that refuses the mount leaves no mount behind, and its answer comes back.
  second->on_mount_answer = -7;
  EXPECT_EQ(fs_mount(&second->base, "other", "/", FS_MOUNT_READ | FS_MOUNT_FIRST), -7);
  EXPECT_EQ(read_text("f"), "first");
  second->on_mount_answer = 0;
  // The same name is accepted now, so the refused attempt did not keep it reserved.
  EXPECT_EQ(fs_mount(&second->base, "other", "/", FS_MOUNT_READ | FS_MOUNT_FIRST), 0);
  EXPECT_EQ(read_text("f"), "second");
}

TEST_F(Fs, StaleHandlesAreRefusedAndReusedSlotsGetNewHandles) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "f", "abc");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);

  u32 handle = fs_open("f", FS_READ);
  ASSERT_NE(handle, 0u);
  // The part above the slot number is at least 1, so a valid handle is never 0 even in slot 0, and
  // 0 can stand for failure.
  EXPECT_GE(handle >> 16, 1u);
  fs_close(handle);
  char buffer[4];
  // Calls on a closed handle answer 0 without reaching a file. That holds for fs_read_at too,
  // which gives -1 when a seek on an open file fails.
  EXPECT_EQ(fs_read(handle, buffer, 3), 0u);
  EXPECT_EQ(fs_size(handle), 0);
  EXPECT_EQ(fs_tell(handle), 0);
  EXPECT_EQ(fs_read_at(handle, 0, buffer, 3), 0);
  fs_close(handle);  // ignored
  EXPECT_EQ(fs_read(0, buffer, 3), 0u);

  u32 reused = fs_open("f", FS_READ);
  ASSERT_NE(reused, 0u);
  // The same slot comes back under a different handle, so the old one can't read the file that now
  // lives there.
  EXPECT_EQ(reused & 0xFFFF, handle & 0xFFFF);
  EXPECT_NE(reused, handle);
  EXPECT_EQ(fs_read(handle, buffer, 3), 0u);
  EXPECT_EQ(fs_read(reused, buffer, 3), 3u);
  fs_close(reused);
}

TEST_F(Fs, ThirtyTwoFilesAtMostAndFailedOpensTakeNoSlot) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "f", "x");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);

  std::vector<u32> open;
  // Leaves a single slot free. Five failed opens follow, four of a missing file and one of a
  // rejected path; if one of them kept a slot, the last open would find none.
  for (int i = 0; i < FS_MAX_FILES - 1; ++i) open.push_back(fs_open("f", FS_READ));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fs_open("missing", FS_READ), 0u);
  EXPECT_EQ(fs_open("bad/../path", FS_READ), 0u);
  open.push_back(fs_open("f", FS_READ));  // the 32nd still finds a slot
  for (u32 handle : open) ASSERT_NE(handle, 0u);

  EXPECT_EQ(fs_open("f", FS_READ), 0u);
  // The refused open must not disturb the files already held.
  for (u32 handle : open) EXPECT_EQ(fs_size(handle), 1);

  // One close makes room for one file: the next open succeeds and the one after it fails again.
  fs_close(open[5]);
  u32 next = fs_open("f", FS_READ);
  EXPECT_NE(next, 0u);
  EXPECT_EQ(fs_open("f", FS_READ), 0u);
  fs_close(next);
  // This includes the handle of `open[5]`, closed once already; the second close is ignored.
  for (u32 handle : open) fs_close(handle);
}

TEST_F(Fs, ReadAtSeeksFromTheStart) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "f", "0123456789");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);
  u32 handle = fs_open("f", FS_READ);
  char buffer[4] = {};
  EXPECT_EQ(fs_read_at(handle, 6, buffer, 3), 3);
  EXPECT_STREQ(buffer, "678");
  // The read moves the file's own position to 6 + 3 = 9; fs_read_at doesn't put the old one back.
  EXPECT_EQ(fs_tell(handle), 9);
  EXPECT_EQ(fs_read_at(handle, -1, buffer, 3), -1);  // the device's seek fails
  fs_close(handle);
}

TEST_F(Fs, ReadFileGivesTheWholeFileOrNull) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "f", "hello");
  memory_device_add_text(mem, "empty", "");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);

  u64 size = 99;
  // An empty file gives null just as a missing one does, so callers can't tell the two apart by
  // the result. `size` keeps its old value in both cases.
  EXPECT_EQ(fs_read_file("empty", nullptr, &size), nullptr);
  EXPECT_EQ(fs_read_file("missing", nullptr, &size), nullptr);
  EXPECT_EQ(size, 99u);

  void* data = fs_read_file("f", fs_allocator(), &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ((uintptr_t)data % 8, 0u);
  EXPECT_EQ(std::string((const char*)data, 5), "hello");
  allocator_free(fs_allocator(), data);

  // Every path closed its handle: all 32 slots are free.
  std::vector<u32> open;
  // Fails if a read above, the empty file's included, left its handle open.
  for (int i = 0; i < FS_MAX_FILES; ++i) open.push_back(fs_open("f", FS_READ));
  for (u32 handle : open) EXPECT_NE(handle, 0u);
  for (u32 handle : open) fs_close(handle);
}

// ---- listings -----------------------------------------------------------------

TEST_F(Fs, ListingHoldsEachNameOnceFromTheFirstMount) {
  memory_device_t* first = device();
  memory_device_t* second = device();
  memory_device_add_text(first, "dir/a", "");
  memory_device_add_text(first, "dir/b", "");
  memory_device_add_text(second, "dir/b/inner", "");  // a folder here, a file in the first
  memory_device_add_text(second, "dir/c", "");
  memory_device_add_text(second, "other/d", "");
  ASSERT_EQ(fs_mount(&first->base, "first", "/", FS_MOUNT_READ), 0);
  ASSERT_EQ(fs_mount(&second->base, "second", "/", 0), 0);  // listings ignore read and write flags

  // The slashes around the folder's name don't reach the results: paths come out as "dir/a".
  u32 listing = fs_list_dir("/dir/");
  ASSERT_NE(listing, 0u);
  ASSERT_EQ(fs_list_count(listing), 3);
  const char* names[] = {"a", "b", "c"};
  for (i32 i = 0; i < 3; ++i) {
    // The first mount's entries come first, then the names that the second one adds. For "b" the
    // first mount's kind counts too, so it is listed as a file.
    EXPECT_STREQ(fs_list_name(listing, i), names[i]);
    EXPECT_EQ(fs_list_path(listing, i), std::string("dir/") + names[i]);
    EXPECT_FALSE(fs_list_is_dir(listing, i));
  }
  // An index out of range gives the text "(null)" and not a null pointer, so callers can print it
  // unchecked.
  EXPECT_STREQ(fs_list_name(listing, 3), "(null)");
  EXPECT_STREQ(fs_list_path(listing, -1), "(null)");
  EXPECT_FALSE(fs_list_is_dir(listing, 3));

  fs_list_free(listing);
  // A freed listing counts as empty, so a loop over its count does nothing.
  EXPECT_EQ(fs_list_count(listing), 0);
  EXPECT_STREQ(fs_list_name(listing, 0), "(null)");
  fs_list_free(listing);  // ignored
  u32 again = fs_list_dir("dir");
  EXPECT_EQ(again & 0xFFFF, listing & 0xFFFF);
  EXPECT_NE(again, listing);
  fs_list_free(again);
  EXPECT_EQ(fs_list_dir("dir/../x"), 0u);
}

TEST_F(Fs, ListingStopsAtItsCapacity) {
  struct {
    const char* mount;
    i32 files;
    size_t name_length;
    i32 expected;  // -1: fewer than `files`, as many as the string area holds
  } cases[] = {
      {"names", 1100, 8, FS_LISTING_MAX_ENTRIES},  // 1024 names at most
      {"strings", 200, 250, -1},                   // the string area fills first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mount);
    memory_device_t* mem = device();
    for (i32 i = 0; i < c.files; ++i) {
      // Numbers from 10000 up have five digits throughout, so the padded names stay distinct and
      // equally long: 7 becomes "10007nnn" at length 8.
      std::string name = std::to_string(10000 + i);
      name.resize(c.name_length, 'n');
      memory_device_add_text(mem, ("dir/" + name).c_str(), "");
    }
    std::string mount_name = c.mount;
    // Both devices stay mounted in the same context, so each case has a mount name and root of its
    // own.
    ASSERT_EQ(fs_mount(&mem->base, mount_name.c_str(), mount_name.c_str(), FS_MOUNT_READ), 0);

    u32 listing = fs_list_dir((mount_name + "/dir").c_str());
    i32 count = fs_list_count(listing);
    if (c.expected >= 0) {
      EXPECT_EQ(count, c.expected);
    } else {
      // 200 names of 250 letters are 50000 bytes, more than fits. The test doesn't fix the exact
      // number, so the size of the string area may change.
      EXPECT_GT(count, 0);
      EXPECT_LT(count, c.files);
    }
    // Every stored entry is whole: its path is the listing path and its name.
    for (i32 i = 0; i < count; ++i) {
      std::string name = fs_list_name(listing, i);
      // An entry that no longer fits has to be left out whole; one cut to the remaining room would
      // be shorter than this.
      ASSERT_EQ(name.size(), c.name_length);
      ASSERT_EQ(fs_list_path(listing, i), mount_name + "/dir/" + name);
    }
    fs_list_free(listing);
  }
}

TEST_F(Fs, EightListingsAtMost) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "dir/a", "");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);
  std::vector<u32> listings;
  for (int i = 0; i < FS_MAX_LISTINGS; ++i) listings.push_back(fs_list_dir("dir"));
  for (u32 listing : listings) EXPECT_EQ(fs_list_count(listing), 1);
  // With the pool full the call gives 0; freeing the listings makes their slots usable again.
  EXPECT_EQ(fs_list_dir("dir"), 0u);
  for (u32 listing : listings) fs_list_free(listing);
  u32 listing = fs_list_dir("dir");
  EXPECT_NE(listing, 0u);
  fs_list_free(listing);
}

// ---- threads ------------------------------------------------------------------

// A worker that opens and closes files (the save service does) moves the live
// slots of the handle pool about; a file held open on another thread must
// stay readable through every such move, not read 0 bytes in the middle of one.
TEST_F(Fs, HeldFilesStayReadableWhileAnotherThreadOpensAndCloses) {
  memory_device_t* mem = device();
  memory_device_add_text(mem, "held", "0123456789");
  memory_device_add_text(mem, "churn", "x");
  ASSERT_EQ(fs_mount(&mem->base, "mem", "/", FS_MOUNT_READ), 0);

  std::atomic<bool> stop{false};
  // The relaxed load is enough, since the flag passes no other data to the thread.
  std::thread churn([&stop] {
    while (!stop.load(std::memory_order_relaxed)) {
      // Closing the earliest first moves the slots opened after it, the held file's among them.
      u32 a = fs_open("churn", FS_READ);
      u32 b = fs_open("churn", FS_READ);
      fs_close(a);
      fs_close(b);
    }
  });
  // Failures are counted and checked after the join. A fatal assertion in the loop would return
  // with the thread still joinable, and destroying it then ends the process.
  i32 failures = 0;
  for (i32 round = 0; round < 4000; ++round) {
    // Opened anew in each round, so the slot falls at different points of the other thread's work.
    // At most three files are open at once, so a failed open can't mean a full pool.
    u32 handle = fs_open("held", FS_READ);
    if (!handle) {
      ++failures;
      continue;
    }
    char buffer[4];
    for (i32 i = 0; i < 25; ++i) {
      // The size and the bytes are both checked: four bytes from offset 3 are "3456". A wrong slot
      // would give the other file's size of 1, a refused handle 0.
      if (fs_size(handle) != 10 || fs_read_at(handle, 3, buffer, 4) != 4 || memcmp(buffer, "3456", 4) != 0) {
        ++failures;
      }
    }
    fs_close(handle);
  }
  stop.store(true);
  churn.join();
  EXPECT_EQ(failures, 0);
}
