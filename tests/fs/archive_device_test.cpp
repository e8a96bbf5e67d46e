// The archive keystream and the archive device: members read back through the
// file system with any key and any letter case, raw reads at ragged offsets,
// unreadable members, seeks, listings, bad archives, and a packed folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asset_writers/zip_writer.h"
#include "core/hash.h"
#include "fs/archive_device.h"
#include "fs/archive_scramble.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "memory_device.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace {

// The keystream byte of archive offset o, straight from the rule.
u8 keystream_byte(u32 key, u64 o) { return (u8)(hash_u32((u32)(o & ~3ull), key) >> (8 * (o & 3))); }

// One member to be packed. A name ending in "/" stands for a folder, and data may hold zero bytes
// because its length comes from the string.
struct test_member_t {
  std::string name;
  std::string data;
};

// Packs the members in the order given, so a member's index here is also its index in the
// directory. Key 0 leaves the bytes as a plain ZIP, which the tests patch at fixed field offsets
// before any scrambling.
std::vector<u8> build_archive(const std::vector<test_member_t>& members, u32 key) {
  std::vector<zip_member_t> list;
  // The list borrows pointers into the members, so the loop takes references; a copy would leave
  // name and data dangling after each round.
  for (const test_member_t& m : members) list.push_back({m.name.c_str(), m.data.data(), m.data.size()});
  std::vector<u8> bytes;
  EXPECT_TRUE(zip_writer_write(list.data(), (u32)list.size(), key, &bytes));
  return bytes;
}

// Reads a little-endian value: the bytes 50 4B 03 04 give 0x04034B50. There is no bounds check, so
// at + 3 must lie inside the buffer. Each byte is widened to u32 first, so the shift by 24 cannot
// reach a sign bit.
u32 get32(const std::vector<u8>& b, u64 at) {
  return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}

// Overwrites two bytes in place, low byte first, and drops everything above bit 15. The buffer
// keeps its size, so the other field offsets stay valid.
void put16(std::vector<u8>* b, u64 at, u32 v) {
  (*b)[at] = (u8)v;
  (*b)[at + 1] = (u8)(v >> 8);
}

// Low half first, as ZIP stores it: 0xFFFFFF00 becomes 00 FF FF FF.
void put32(std::vector<u8>* b, u64 at, u32 v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// Offset of the first central record of an archive written without a comment.
u64 central_offset(const std::vector<u8>& plain) { return get32(plain, plain.size() - 22 + 16); }

// The file system with an archive "a.pie" served from memory and mounted at the root.
class ArchiveDevice : public ::testing::Test {
 protected:
  // Runs before each test and again from restart(). The file system has to be up before a test
  // mounts anything.
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    memory = memory_device_create();
  }

  void TearDown() override {
    // The archive was opened on the memory device, so it is destroyed before its parent. It is
    // null when a mount was refused or when the test destroyed it itself.
    if (archive) archive->ops->destroy(archive);
    archive = nullptr;
    fs_shutdown();
    memory_device_destroy(memory);
    memory = nullptr;
  }

  // A fresh file system and memory device, for each case of a table.
  void restart() {
    // TearDown nulls both pointers, so the run that gtest makes after the test does not destroy
    // them a second time.
    TearDown();
    SetUp();
  }

  // Serves the bytes as "a.pie" and mounts them at "/", so a member's name is also its path in the
  // file system. Returns null, with nothing mounted, when the archive is refused. The result is
  // kept in the fixture for TearDown, so call it once per restart(): a second call would overwrite
  // the pointer still to be destroyed.
  fs_device_t* mount_bytes(const std::vector<u8>& bytes, u32 key) {
    memory_device_add(memory, "a.pie", bytes.data(), bytes.size());
    archive = fs_mount_archive(&memory->base, "a.pie", key, nullptr);
    if (archive) {
      EXPECT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
    }
    return archive;
  }

  // Returns the whole file, or "<missing>" when fs_read_file gives null. That covers a name that
  // isn't found as well as a member whose CRC fails, so tests that care which it was also look at
  // the last error.
  std::string read_file(const char* path) {
    u64 size = 0;
    void* data = fs_read_file(path, nullptr, &size);
    if (!data) return "<missing>";
    // Built with the explicit size, since members such as the PNG hold zero bytes.
    std::string text((const char*)data, size);
    allocator_free(&g_default_allocator, data);
    return text;
  }

  memory_device_t* memory = nullptr;
  fs_device_t* archive = nullptr;
};

// Tests rely on this order and count. Indexes 1 to 3 are read by number, "config/" comes first
// with no data, so the second local header starts at 30 + 7 = 37, and the cases with a wrong
// record count use 4 and 6 around the true 5. The PNG needs its length of 11 spelled out, or the
// string would end at its first zero byte.
const std::vector<test_member_t> k_members = {
    {"config/", ""},
    {"config/Game.json", "{\"speed\": 3}"},
    {"sprites/hero.png", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
    {"readme.txt", "A member of seventeen bytes... and more, to span several keystream blocks."},
    {"empty.bin", ""},
};

}  // namespace

// ---- keystream ----------------------------------------------------------------

TEST(ArchiveScramble, EveryRangeMatchesTheWholeFile) {
  const u32 key = 0x9E3779B9u;
  // Twelve starts meet each position within a 4-byte block three times, and lengths up to 23 give
  // ranges with a partial head, whole blocks and a partial tail, or just some of these. Length 0
  // must change nothing.
  for (u64 start = 0; start < 12; ++start) {
    for (u64 length = 0; length < 24; ++length) {
      std::vector<u8> buffer(length + 1, 0);  // +1: start the data at an odd address
      // The buffer is all zeros, so XOR leaves the keystream itself there to compare. Adding
      // 0x1000 moves the range away from offset 0 but keeps its position within a block.
      archive_descramble(buffer.data() + 1, key, (i64)(start + 0x1000), length);
      for (u64 i = 0; i < length; ++i) {
        ASSERT_EQ(buffer[1 + i], keystream_byte(key, start + 0x1000 + i)) << "start " << start << " byte " << i;
      }
      // The byte in front of the range must stay untouched, which a routine working in whole words
      // could get wrong.
      ASSERT_EQ(buffer[0], 0);
    }
  }
  // Offsets beyond 4 GiB hash their low 32 bits.
  u8 high = 0, low = 0;
  // 0x100000006 and 6 share the low 32 bits, so both use the word of block 4 and its third byte.
  archive_descramble(&high, key, 0x100000006ll, 1);
  archive_descramble(&low, key, 6, 1);
  EXPECT_EQ(high, low);
}

TEST_F(ArchiveDevice, RawReadAtOffsetSixUsesTheWordsOfBlocksFourAndEight) {
  const u32 key = 0x12345678u;
  std::vector<u8> plain = build_archive(k_members, 0);
  std::vector<u8> scrambled = build_archive(k_members, key);
  ASSERT_NE(mount_bytes(scrambled, key), nullptr);

  u8 got[5];
  // The range 6 to 10 crosses a block border: 6 and 7 are the upper two bytes of block 4, and 8 to
  // 10 are the lower three bytes of block 8. Hence the shifts by 16 and 24, then 0, 8 and 16.
  ASSERT_EQ(fs_archive_read_raw(archive, 6, got, 5), 5u);
  u32 w4 = hash_u32(4, key);
  u32 w8 = hash_u32(8, key);
  const u8 stream[5] = {(u8)(w4 >> 16), (u8)(w4 >> 24), (u8)w8, (u8)(w8 >> 8), (u8)(w8 >> 16)};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i], plain[6 + i]);
    // Checked against the scrambled bytes as well as the plain ones, so the writer and the device
    // cannot agree on a wrong keystream unnoticed.
    EXPECT_EQ(got[i], (u8)(scrambled[6 + i] ^ stream[i]));
  }

  // Reads are cut at the archive's end; nothing lies outside it.
  u8 tail[8];
  // Starts 3 bytes before the end and asks for 8, so 3 come back. A start at the end or at a
  // negative offset gives 0.
  EXPECT_EQ(fs_archive_read_raw(archive, (i64)plain.size() - 3, tail, sizeof tail), 3u);
  EXPECT_EQ(fs_archive_read_raw(archive, (i64)plain.size(), tail, sizeof tail), 0u);
  EXPECT_EQ(fs_archive_read_raw(archive, -1, tail, sizeof tail), 0u);
}

// ---- members ------------------------------------------------------------------

TEST_F(ArchiveDevice, MembersReadBackWithAnyKeyAndLetterCase) {
  for (u32 key : {0u, FS_ARCHIVE_KEY, 0xFFFFFFFFu}) {
    SCOPED_TRACE(key);
    // Each key mounts a new "a.pie", so the archive of the round before has to be gone first.
    restart();
    std::vector<u8> bytes = build_archive(k_members, key);
    if (key == 0) {
      EXPECT_EQ(get32(bytes, 0), 0x04034B50u);  // key 0 is a plain ZIP
    }
    ASSERT_NE(mount_bytes(bytes, key), nullptr);

    EXPECT_EQ(read_file("config/Game.json"), k_members[1].data);
    EXPECT_EQ(read_file("CONFIG/game.JSON"), k_members[1].data);
    EXPECT_EQ(read_file("Sprites/Hero.PNG"), k_members[2].data);
    EXPECT_EQ(read_file("readme.txt"), k_members[3].data);

    // Ranged reads at ragged positions give the same bytes.
    u32 h = fs_open("README.TXT", FS_READ);
    ASSERT_NE(h, 0u);
    const std::string& text = k_members[3].data;
    EXPECT_EQ(fs_size(h), (i64)text.size());
    // The positions jump forwards and backwards and fall on bytes 1, 1, 0 and 3 of a keystream
    // block.
    for (i64 at : {13, 1, 0, 7}) {
      char piece[9] = {};
      ASSERT_EQ(fs_read_at(h, at, piece, 9), 9);
      EXPECT_EQ(std::string(piece, 9), text.substr(at, 9));
      // A ranged read also moves the handle's position to the end of its range: reading 9 bytes at
      // 13 leaves it at 22.
      EXPECT_EQ(fs_tell(h), at + 9);
    }
    fs_close(h);
  }
}

TEST_F(ArchiveDevice, OpenFindsOnlyStoredNamesForReading) {
  ASSERT_NE(mount_bytes(build_archive(k_members, FS_ARCHIVE_KEY), FS_ARCHIVE_KEY), nullptr);
  // One letter too many here and one too few below: a lookup that compared just a prefix would
  // accept one of them.
  fs_file_t* f = archive->ops->open(archive, "config/game.jsonx", FS_READ);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(fs_archive_last_error(archive), FS_ARCHIVE_NOT_FOUND);
  EXPECT_EQ(archive->ops->open(archive, "config/game.jso", FS_READ), nullptr);
  // Asking for write access is refused even when read access is asked for as well.
  EXPECT_EQ(archive->ops->open(archive, "readme.txt", FS_WRITE), nullptr);
  EXPECT_EQ(archive->ops->open(archive, "readme.txt", FS_READ | FS_WRITE), nullptr);

  // The first and last names in sorted order are found too.
  for (const char* name : {"CONFIG/", "config/", "SPRITES/HERO.PNG", "Empty.bin"}) {
    // A folder's own record opens like a file, and the extra flag must not hinder the lookup. The
    // device's open is called directly, so each file has to be closed through its own ops.
    f = archive->ops->open(archive, name, FS_READ | FS_EXPLICIT);
    EXPECT_NE(f, nullptr) << name;
    if (f) f->ops->close(f);
  }

  // An empty member opens, has size 0 and reads nothing.
  u32 h = fs_open("empty.bin", FS_READ);
  ASSERT_NE(h, 0u);
  char c;
  EXPECT_EQ(fs_size(h), 0);
  EXPECT_EQ(fs_read(h, &c, 1), 0u);
  fs_close(h);
}

TEST_F(ArchiveDevice, SeekClampsToTheMember) {
  ASSERT_NE(mount_bytes(build_archive(k_members, FS_ARCHIVE_KEY), FS_ARCHIVE_KEY), nullptr);
  const std::string& text = k_members[3].data;
  u32 h = fs_open("readme.txt", FS_READ);
  ASSERT_NE(h, 0u);
  // The rows run in order on one handle, so the FS_SEEK_CUR rows build on the row before: 5, then
  // 5 + 3 = 8, then 8 - 100 clamped to 0. The last two rows must clamp too: the member's size plus
  // INT64_MAX doesn't fit in an i64 and must not wrap to a negative position.
  struct {
    i64 offset;
    i32 origin;
    i64 position;
  } cases[] = {
      {-10, FS_SEEK_SET, 0},
      {5, FS_SEEK_SET, 5},
      {3, FS_SEEK_CUR, 8},
      {-100, FS_SEEK_CUR, 0},
      {-4, FS_SEEK_END, (i64)text.size() - 4},
      {1000, FS_SEEK_SET, (i64)text.size()},
      {INT64_MAX, FS_SEEK_END, (i64)text.size()},
      {INT64_MIN, FS_SEEK_END, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs_seek(h, c.offset, c.origin), 0);
    EXPECT_EQ(fs_tell(h), c.position) << c.offset << " from " << c.origin;
  }
  char buffer[16];
  EXPECT_EQ(fs_seek(h, 0, FS_SEEK_END), 0);
  EXPECT_EQ(fs_read(h, buffer, sizeof buffer), 0u);  // at the end
  // 3 is none of the origins used above, so the seek reports failure instead of clamping.
  EXPECT_EQ(fs_seek(h, 0, 3), -1);
  EXPECT_EQ(fs_seek(h, -4, FS_SEEK_END), 0);
  ASSERT_EQ(fs_read(h, buffer, sizeof buffer), 4u);  // cut at the member's end
  EXPECT_EQ(std::string(buffer, 4), text.substr(text.size() - 4));
  fs_close(h);
}

TEST_F(ArchiveDevice, DeflatedMemberOpensButReadsNothing) {
  temp_dir_t dir;
  std::string payload(4000, 'z');
  // Written with minizip because the case needs a compressed member. The name passed to open below
  // differs in case from the stored one.
  zipFile zip = zipOpen64(dir.path("deflated.pie").c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info = {};
  ASSERT_EQ(zipOpenNewFileInZip64(zip, "packed.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, payload.data(), (unsigned)payload.size()), ZIP_OK);
  // Closing the entry settles its CRC and sizes, and zipClose then writes the central directory
  // that the mount looks for.
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

  fs_device_t* parent = fs_mount_directory(dir.root.c_str(), nullptr);
  ASSERT_NE(parent, nullptr);
  archive = fs_mount_archive(parent, "deflated.pie", 0, nullptr);
  ASSERT_NE(archive, nullptr);
  fs_file_t* f = archive->ops->open(archive, "PACKED.TXT", FS_READ);
  ASSERT_NE(f, nullptr);
  // The size is the uncompressed one from the directory, 4000, although the data can't be read. A
  // failed read leaves the position at 0.
  EXPECT_EQ(f->ops->size(f), (i64)payload.size());
  char buffer[64];
  EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 0u);
  EXPECT_EQ(fs_archive_last_error(archive), FS_ARCHIVE_UNSUPPORTED_METHOD);
  EXPECT_EQ(f->ops->tell(f), 0);
  f->ops->close(f);
  // The archive goes before the directory device it reads through, and the pointer is cleared so
  // that TearDown does not destroy it again.
  archive->ops->destroy(archive);
  archive = nullptr;
  parent->ops->destroy(parent);
}

// Members whose directory and local header say they cannot be read: each
// read gives 0 bytes and leaves its code.
TEST_F(ArchiveDevice, UnreadableMembersReadNothingAndSayWhy) {
  const std::vector<test_member_t> one = {{"a.txt", "0123456789"}};
  const std::vector<u8> plain = build_archive(one, 0);
  const u64 central = central_offset(plain);
  // Each patch works on the plain archive, where the single member's local header starts at 0 and
  // c is its central record. Flags sit at c + 8, where bit 0 marks encryption and bit 6 strong
  // encryption, and the method sits at c + 10.
  struct {
    const char* what;
    void (*patch)(std::vector<u8>* b, u64 central);
    i32 error;
  } cases[] = {
      {"encrypted", [](std::vector<u8>* b, u64 c) { put16(b, c + 8, 1); }, FS_ARCHIVE_UNSUPPORTED_ENCRYPTION},
      {"strong encryption", [](std::vector<u8>* b, u64 c) { put16(b, c + 8, 1 << 6); },
       FS_ARCHIVE_UNSUPPORTED_ENCRYPTION},
      {"other method", [](std::vector<u8>* b, u64 c) {
         // The method is changed in the central record and in the local header alike. If they
         // disagreed, the mount itself would be refused and the read would not be reached.
         put16(b, c + 10, 12);
         put16(b, 8, 12);
       }, FS_ARCHIVE_UNSUPPORTED_METHOD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    std::vector<u8> bytes = plain;
    c.patch(&bytes, central);
    // Descrambling is an XOR with the keystream and so its own inverse: the same call scrambles.
    // It has to come after the patch, which writes plain field values.
    archive_descramble(bytes.data(), FS_ARCHIVE_KEY, 0, bytes.size());
    ASSERT_NE(mount_bytes(bytes, FS_ARCHIVE_KEY), nullptr);
    u32 h = fs_open("a.txt", FS_READ);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(fs_size(h), 10);
    char buffer[10];
    EXPECT_EQ(fs_read(h, buffer, sizeof buffer), 0u);
    EXPECT_EQ(fs_archive_last_error(archive), c.error);
    EXPECT_EQ(fs_tell(h), 0);
    fs_close(h);
  }
}

// Reading a whole member at once checks its CRC; a ranged or streamed read of
// the same damaged member still gives its bytes.
TEST_F(ArchiveDevice, WholeMemberReadsCheckTheCrc) {
  const std::string text = "the member's bytes, one of which is flipped";
  std::vector<u8> bytes = build_archive({{"a.txt", text}, {"b.txt", "intact"}}, 0);
  const u64 data = 30 + 5;  // behind the first local header and its name
  // Turns the "m" at index 4 into "M". The CRCs in both headers still agree with each other, so
  // the mount succeeds and the damage shows up when the data is read.
  bytes[data + 4] ^= 0x20;
  std::string damaged = text;
  damaged[4] ^= 0x20;
  ASSERT_NE(mount_bytes(bytes, 0), nullptr);

  EXPECT_EQ(read_file("a.txt"), "<missing>");
  EXPECT_EQ(fs_archive_last_error(archive), FS_ARCHIVE_CRC_MISMATCH);
  EXPECT_EQ(read_file("b.txt"), "intact");

  u32 h = fs_open("a.txt", FS_READ);
  ASSERT_NE(h, 0u);
  std::string back(text.size(), '\0');
  // Bytes 2 to 9 include the flipped one at index 4, so this shows that a partial read hands over
  // damaged data.
  EXPECT_EQ(fs_read_at(h, 2, back.data(), 8), 8);
  EXPECT_EQ(back.substr(0, 8), damaged.substr(2, 8));
  ASSERT_EQ(fs_seek(h, 0, FS_SEEK_SET), 0);
  // The two reads together cover the member, but neither covers it alone, so no CRC check stops
  // them.
  EXPECT_EQ(fs_read(h, back.data(), 10), 10u);
  EXPECT_EQ(fs_read(h, back.data() + 10, back.size() - 10), back.size() - 10);
  EXPECT_EQ(back, damaged);
  fs_close(h);
}

// A member whose stored name is not a normalised path is left out of opens
// and listings; the archive's other members stay readable.
TEST_F(ArchiveDevice, ANonNormalisedNameIsLeftOutAlone) {
  // The first name has an empty path part and the third a backslash. Both still have a place in
  // the directory, so "a/c.txt" is member 1.
  ASSERT_NE(mount_bytes(build_archive({{"a//b.txt", "hidden"}, {"a/c.txt", "seen"}, {"d\\e.txt", "x"}}, 0), 0),
            nullptr);
  EXPECT_EQ(read_file("a/c.txt"), "seen");
  // The cleaned-up spelling does not lead to the member either, and the stored spelling fails on
  // the device itself.
  EXPECT_EQ(read_file("a/b.txt"), "<missing>");
  EXPECT_EQ(archive->ops->open(archive, "a//b.txt", FS_READ), nullptr);
  EXPECT_EQ(read_file("d/e.txt"), "<missing>");
  u32 listing = fs_list_dir("a");
  ASSERT_NE(listing, 0u);
  ASSERT_EQ(fs_list_count(listing), 1);
  EXPECT_STREQ(fs_list_path(listing, 0), "a/c.txt");
  fs_list_free(listing);
  EXPECT_FALSE(fs_archive_member_is_reachable(archive, 0));
  EXPECT_TRUE(fs_archive_member_is_reachable(archive, 1));

  // The tools' open by index reaches it.
  fs_file_t* f = fs_archive_open_member(archive, 0);
  ASSERT_NE(f, nullptr);
  char buffer[6];
  EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), "hidden");
  f->ops->close(f);
  // There are three members, so index 3 is the first one out of range and gives null.
  EXPECT_EQ(fs_archive_open_member(archive, 3), nullptr);
}

// Info-ZIP's own archives: a stored one and one streamed with data
// descriptors read back; one with zip64 records is refused with a line that says so.
TEST_F(ArchiveDevice, InfoZipArchivesReadBackOrAreRefusedForZip64) {
  temp_dir_t dir;
  // The temporary stream is closed at the end of this statement, so the text is on disk before zip
  // runs.
  std::ofstream(dir.path("a.txt"), std::ios::binary) << "hello from zip";
  // Needs a zip program on the path. -0 stores without compressing, and -X leaves out extra file
  // attributes.
  const std::string zip = "cd '" + dir.root + "' && zip -q -0 -X ";
  ASSERT_EQ(system((zip + "plain.zip a.txt").c_str()), 0);
  // Piping through cat gives zip an output in which it can't go back to fill in the local header.
  // The line below uses -fz to force zip64 records even for this tiny file.
  ASSERT_EQ(system((zip + "- a.txt | cat > streamed.zip").c_str()), 0);
  ASSERT_EQ(system((zip + "-fz zip64.zip a.txt").c_str()), 0);

  fs_device_t* parent = fs_mount_directory(dir.root.c_str(), nullptr);
  ASSERT_NE(parent, nullptr);
  for (const char* name : {"plain.zip", "streamed.zip"}) {
    SCOPED_TRACE(name);
    fs_archive_refusal_t refusal;
    archive = fs_mount_archive(parent, name, 0, nullptr, &refusal);
    ASSERT_NE(archive, nullptr) << refusal.text;
    fs_file_t* f = archive->ops->open(archive, "a.txt", FS_READ);
    ASSERT_NE(f, nullptr);
    char buffer[14];
    EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 14u);
    EXPECT_EQ(std::string(buffer, 14), "hello from zip");
    f->ops->close(f);
    // Each round destroys its archive while the parent stays open for the next.
    archive->ops->destroy(archive);
    archive = nullptr;
  }
  fs_archive_refusal_t refusal;
  EXPECT_EQ(fs_mount_archive(parent, "zip64.zip", 0, nullptr, &refusal), nullptr);
  EXPECT_NE(std::string(refusal.text).find("zip64"), std::string::npos) << refusal.text;
  // The refusal must fit on one line, so a newline in it counts as a failure.
  EXPECT_EQ(strchr(refusal.text, '\n'), nullptr);
  parent->ops->destroy(parent);
}

// ---- listings -----------------------------------------------------------------

TEST_F(ArchiveDevice, EnumerationListsDirectChildrenOrTheWholeTree) {
  // "spritesheet.txt" begins with the folder name "sprites" but has no slash behind it, so a plain
  // prefix match would wrongly list it among that folder's children.
  const std::vector<test_member_t> tree = {
      {"sprites/", ""},       {"sprites/a.png", "a"}, {"sprites/sub/", ""}, {"sprites/sub/b.png", "b"},
      {"spritesheet.txt", "s"}, {"top.txt", "t"},
  };
  ASSERT_NE(mount_bytes(build_archive(tree, FS_ARCHIVE_KEY), FS_ARCHIVE_KEY), nullptr);

  // Flattens a walk into one string, each entry as relative path, full path, name and d or f, so
  // order and content are compared at once. The inner callback captures nothing, as it is passed
  // as a plain function, and reaches the string through user.
  auto list = [&](const char* path, u32 flags) {
    std::string out;
    archive->ops->enumerate(
        archive, path, flags,
        [](const fs_entry_t* e, void* user) {
          *(std::string*)user += std::string(e->relative_path) + "|" + e->full_path + "|" + e->name +
                                 (e->is_dir ? "|d " : "|f ");
          return 0;
        },
        &out);
    return out;
  };
  EXPECT_EQ(list("sprites", 0), "a.png|sprites/a.png|a.png|f sub|sprites/sub|sub|d ");
  // Slashes around the path do not matter. Relative paths start at the listed folder, and a folder
  // comes before its contents, without the trailing slash of its stored name.
  EXPECT_EQ(list("/sprites/", FS_ENUMERATE_RECURSE),
            "a.png|sprites/a.png|a.png|f sub|sprites/sub|sub|d sub/b.png|sprites/sub/b.png|b.png|f ");
  EXPECT_EQ(list("", 0), "sprites|sprites|sprites|d spritesheet.txt|spritesheet.txt|spritesheet.txt|f "
                         "top.txt|top.txt|top.txt|f ");
  // Listing a file, a folder in another letter case or a path with ".." calls back for nothing.
  EXPECT_EQ(list("sprites/sub/b.png", FS_ENUMERATE_RECURSE), "");
  EXPECT_EQ(list("Sprites", 0), "");  // listings match case exactly, as mount roots do
  EXPECT_EQ(list("../sprites", 0), "");

  // A non-zero answer stops the walk.
  i32 calls = 0;
  // The whole tree has six entries. The callback answers 1 on its second call, so a count of 2
  // shows that the walk stopped there.
  archive->ops->enumerate(
      archive, "", FS_ENUMERATE_RECURSE, [](const fs_entry_t*, void* user) { return ++*(i32*)user == 2 ? 1 : 0; },
      &calls);
  EXPECT_EQ(calls, 2);

  // The file system's listing sees the same level.
  u32 listing = fs_list_dir("sprites");
  ASSERT_NE(listing, 0u);
  ASSERT_EQ(fs_list_count(listing), 2);
  EXPECT_STREQ(fs_list_path(listing, 0), "sprites/a.png");
  EXPECT_TRUE(fs_list_is_dir(listing, 1));
  fs_list_free(listing);
}

// ---- bad archives -------------------------------------------------------------

TEST_F(ArchiveDevice, CorruptedOrTruncatedArchivesAreRefused) {
  const std::vector<u8> plain = build_archive(k_members, 0);
  const u64 central = central_offset(plain);
  // The end record is 22 bytes when it has no comment. Within it the record counts are at +8 and
  // +10, the directory offset at +16 and the comment length at +20.
  const u64 end = plain.size() - 22;
  // Each make builds a damaged archive from the plain one and leaves its input alone, so the cases
  // do not affect each other. The key is the one used for mounting.
  struct {
    const char* what;
    std::vector<u8> (*make)(const std::vector<u8>& p, u64 central, u64 end);
    u32 key;
  } cases[] = {
      {"empty file", [](const std::vector<u8>&, u64, u64) { return std::vector<u8>(); }, 0},
      {"end record cut", [](const std::vector<u8>& p, u64, u64) { return std::vector<u8>(p.begin(), p.end() - 1); },
       0},
      {"only the first half", [](const std::vector<u8>& p, u64, u64) {
         return std::vector<u8>(p.begin(), p.begin() + p.size() / 2);
       }, 0},
      {"bad central signature", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         b[c] ^= 0x40;
         return b;
       }, 0},
      {"count beyond the records", [](const std::vector<u8>& p, u64, u64 e) {
         std::vector<u8> b = p;
         // Both counts are raised from 5 to 6 so that they agree with each other. The sixth record
         // would have to start where the end record is.
         put16(&b, e + 8, 6);
         put16(&b, e + 10, 6);
         return b;
       }, 0},
      {"directory offset past the end", [](const std::vector<u8>& p, u64, u64 e) {
         std::vector<u8> b = p;
         // Far past the end, yet not 0xFFFFFFFF, which is the zip64 marker and would test
         // something else.
         put32(&b, e + 16, 0xFFFFFF00u);
         return b;
       }, 0},
      {"name length past the directory", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         put16(&b, c + 28, 0xFFFF);
         return b;
       }, 0},
      {"zip64 local header offset", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         put32(&b, c + 42, 0xFFFFFFFFu);
         return b;
       }, 0},
      {"data before the archive", [](const std::vector<u8>& p, u64, u64) {
         // The end record is intact, but the offsets stored in the archive now point 64 bytes too
         // low.
         std::vector<u8> b(64 + p.size(), 0);
         std::copy(p.begin(), p.end(), b.begin() + 64);
         return b;
       }, 0},
      {"scrambled with another key", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         archive_descramble(b.data(), 0x0BADF00Du, 0, b.size());
         return b;
       }, FS_ARCHIVE_KEY},
      {"plain read as scrambled", [](const std::vector<u8>& p, u64, u64) { return p; }, FS_ARCHIVE_KEY},
      {"not an archive", [](const std::vector<u8>&, u64, u64) { return std::vector<u8>(300, 'x'); }, 0},
      {"bytes behind the end record", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         b.push_back(0);
         return b;
       }, 0},
      {"comment length past the end", [](const std::vector<u8>& p, u64, u64 e) {
         std::vector<u8> b = p;
         put16(&b, e + 20, 1);
         return b;
       }, 0},
      {"bytes between directory and end record", [](const std::vector<u8>& p, u64, u64 e) {
         std::vector<u8> b = p;
         // The directory no longer ends where the end record begins; the four zero bytes in
         // between are enough for a refusal.
         b.insert(b.begin() + (i64)e, 4, 0);
         return b;
       }, 0},
      {"count short of the records", [](const std::vector<u8>& p, u64, u64 e) {
         std::vector<u8> b = p;
         // With a count of 4 the fifth record is left over, so the records no longer fill the
         // directory.
         put16(&b, e + 8, 4);
         put16(&b, e + 10, 4);
         return b;
       }, 0},
      {"central comment length", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         // The first record now claims one byte more, so the next one is looked for a byte too
         // late.
         put16(&b, c + 32, 1);
         return b;
       }, 0},
      {"bad local signature", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         // From here on most cases leave the directory valid and damage a local header. The mount
         // has to read those headers to notice.
         b[0] ^= 1;
         return b;
       }, 0},
      {"local name differs", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         b[30] ^= 0x20;  // "config/" read as "Config/"
         return b;
       }, 0},
      {"local method differs", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         put16(&b, 8, 8);
         return b;
       }, 0},
      {"local size differs", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         u64 second = 30 + 7;  // the second member's local header, behind "config/"
         // The second member is used because the first holds no data. Its uncompressed size goes
         // from 12 to 11 while the directory still says 12.
         put32(&b, second + 22, get32(b, second + 22) - 1);
         return b;
       }, 0},
      {"local CRC differs", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         b[30 + 7 + 14] ^= 1;
         return b;
       }, 0},
      {"zip64 marker in the local sizes", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         put32(&b, 30 + 7 + 18, 0xFFFFFFFFu);
         put32(&b, 30 + 7 + 22, 0xFFFFFFFFu);
         return b;
       }, 0},
      {"local extra past the directory", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = p;
         // An extra field of 16384 bytes would put the member's data far past the end of this
         // small archive.
         put16(&b, 30 + 7 + 28, 0x4000);
         return b;
       }, 0},
      {"local header cut by the end", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         // The offset lies inside the archive, but just 10 bytes remain there for a header that
         // needs 30.
         put32(&b, c + 42, (u32)b.size() - 10);
         return b;
       }, 0},
      {"local header beyond the end", [](const std::vector<u8>& p, u64 c, u64) {
         std::vector<u8> b = p;
         put32(&b, c + 42, 0x7FFFFFF0);
         return b;
       }, 0},
      {"a folder holding data", [](const std::vector<u8>& p, u64, u64) {
         std::vector<u8> b = build_archive({{"dir/", ""}, {"f.txt", "x"}}, 0);
         u64 c = central_offset(b);
         // Central records are 46 bytes plus the name, here the 4 letters of "dir/". The low byte
         // of the external attributes is at +38, and bit 0x10 marks a folder, which may not carry
         // the one byte that f.txt holds.
         u64 second = c + 46 + 4;
         b[second + 38] = 0x10;  // f.txt marked as a DOS folder
         (void)p;
         return b;
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    std::vector<u8> bytes = c.make(plain, central, end);
    // Mounts without mount_bytes because the case needs the refusal text. A refused archive leaves
    // the pointer null, so the next restart() has nothing to destroy.
    memory_device_add(memory, "a.pie", bytes.data(), bytes.size());
    fs_archive_refusal_t refusal;
    archive = fs_mount_archive(&memory->base, "a.pie", c.key, nullptr, &refusal);
    EXPECT_EQ(archive, nullptr);
    EXPECT_NE(refusal.text[0], '\0');  // one line saying why
    EXPECT_EQ(strchr(refusal.text, '\n'), nullptr);
  }
  // A null parent and a missing file are refused with null as well, here without passing a place
  // for the text.
  EXPECT_EQ(fs_mount_archive(nullptr, "a.pie", 0, nullptr), nullptr);
  EXPECT_EQ(fs_mount_archive(&memory->base, "missing.pie", 0, nullptr), nullptr);
}

// A directory larger than the stream's small window, over members whose data
// spreads the local headers further apart than their window: a scrambled
// archive reads back whole, and a local header far into it is still checked.
TEST_F(ArchiveDevice, ALargeDirectoryReadsBackAndEveryLocalHeaderIsChecked) {
  std::vector<test_member_t> members;
  for (u32 i = 0; i < 300; ++i) {
    // One member in seven is over 70,000 bytes and the rest are at most a few hundred, so the gaps
    // between local headers vary widely. The loop below changes each 61st byte by member and
    // position, so data read from the wrong place does not match by chance.
    std::string data((i % 7 == 0 ? 70001 : 97) + i, (char)('a' + i % 26));
    for (u64 at = 0; at < data.size(); at += 61) data[at] = (char)(i * 13 + at);
    members.push_back({"folder_" + std::to_string(i / 20) + "/a_member_with_a_long_name_" + std::to_string(i) + ".bin",
                       data});
  }
  const std::vector<u8> plain = build_archive(members, 0);
  // Guards the setup: 300 records of at least 46 + 40 bytes make a directory of more than 25,000
  // bytes.
  ASSERT_GT(plain.size() - central_offset(plain), 16384u);

  std::vector<u8> scrambled = plain;
  archive_descramble(scrambled.data(), FS_ARCHIVE_KEY, 0, scrambled.size());
  ASSERT_NE(mount_bytes(scrambled, FS_ARCHIVE_KEY), nullptr);
  EXPECT_EQ(fs_archive_member_count(archive), 300u);
  for (const test_member_t& m : members) ASSERT_EQ(read_file(m.name.c_str()), m.data) << m.name;

  // The last member's local header with a CRC of its own.
  u64 record = central_offset(plain);
  u64 last_local = 0;
  // Steps from record to record by 46 bytes plus the lengths of name, extra field and comment, at
  // +28, +30 and +32. It ends at the end record, whose signature differs, and leaves last_local on
  // the last member's header.
  while (get32(plain, record) == 0x02014B50) {
    last_local = get32(plain, record + 42);
    record += 46 + (plain[record + 28] | plain[record + 29] << 8) + (plain[record + 30] | plain[record + 31] << 8) +
              (plain[record + 32] | plain[record + 33] << 8);
  }
  // The 43 large members put about 3 MB in front of this header, so the check below concerns one
  // far into the archive.
  ASSERT_GT(last_local, 1000000u);
  std::vector<u8> damaged = plain;
  // Changes the CRC in the local header alone; the directory keeps the right one, so the two
  // disagree.
  damaged[last_local + 14] ^= 1;
  archive_descramble(damaged.data(), FS_ARCHIVE_KEY, 0, damaged.size());
  restart();
  memory_device_add(memory, "a.pie", damaged.data(), damaged.size());
  fs_archive_refusal_t refusal;
  archive = fs_mount_archive(&memory->base, "a.pie", FS_ARCHIVE_KEY, nullptr, &refusal);
  EXPECT_EQ(archive, nullptr);
  // The text must name the last member, which shows that the mount got as far as its header and
  // did not stop at an earlier one.
  EXPECT_STREQ(refusal.text, (members.back().name + ": its local header disagrees with the ZIP directory").c_str());
}

// ---- a packed folder ----------------------------------------------------------

TEST_F(ArchiveDevice, PackedFolderReadsBackByteForByte) {
  temp_dir_t dir;
  const std::vector<test_member_t> files = {
      {"Config/game.json", "{\"lives\": 3, \"name\": \"hero\"}"},
      {"sprites/Hero.png", std::string("\x89PNG\0\x01\x02", 7)},
      {"sprites/ui/button.png", std::string(5000, '\xAB')},
      {"sounds/empty.wav", ""},
      {"top.txt", "top"},
  };
  for (const test_member_t& f : files) {
    std::string path = dir.path("src/" + f.name);
    // An output stream does not create folders, so the parents have to exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << f.data;
  }
  std::filesystem::create_directories(dir.path("out"));
  fs_shutdown();  // the packer brings up a file system of its own
  // The output goes next to "src" and not into it, so the archive cannot become part of what is
  // packed.
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("out/assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
  ASSERT_TRUE(fs_init());

  fs_device_t* parent = fs_mount_directory(dir.path("out").c_str(), nullptr);
  ASSERT_NE(parent, nullptr);
  archive = fs_mount_archive(parent, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);

  std::string listed;
  archive->ops->enumerate(
      archive, "", FS_ENUMERATE_RECURSE,
      [](const fs_entry_t* e, void* user) {
        *(std::string*)user += std::string(e->full_path) + (e->is_dir ? "/ " : " ");
        return 0;
      },
      &listed);
  // The folders appear although the test wrote files alone, and names keep the letter case they
  // had on disk.
  EXPECT_EQ(listed,
            "Config/ Config/game.json sounds/ sounds/empty.wav sprites/ sprites/Hero.png sprites/ui/ "
            "sprites/ui/button.png top.txt ");

  for (const test_member_t& f : files) {
    std::string upper = f.name;
    // The cast matters because toupper is undefined for negative values other than EOF, and char
    // may be signed.
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    u32 h = fs_open(upper.c_str(), FS_READ);
    ASSERT_NE(h, 0u) << upper;
    std::string back(f.data.size(), '\0');
    EXPECT_EQ(fs_size(h), (i64)f.data.size());
    // Asks for one byte more than the member holds, so the result also shows that the read stops
    // at the member's end. For the empty file it is 0.
    EXPECT_EQ(fs_read(h, back.data(), back.size() + 1), f.data.size());
    EXPECT_EQ(back, f.data) << f.name;
    fs_close(h);
  }

  // Packing is deterministic: the same folder gives the same bytes.
  archive->ops->destroy(archive);
  archive = nullptr;
  parent->ops->destroy(parent);
  // Shut down again for the second packer run, with the archive and its parent already destroyed.
  fs_shutdown();
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("again.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
  EXPECT_EQ(host_file_text(dir.path("again.pie")), host_file_text(dir.path("out/assets.pie")));
  // TearDown calls fs_shutdown, so the file system is brought up again for it.
  ASSERT_TRUE(fs_init());
}
