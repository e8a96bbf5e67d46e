// RIFF chunk trees: files built with the writer, walked through real fs
// handles, checked entry by entry; refusals of bad, short and oversized files.
#include "data/riff.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_writers/riff_writer.h"
#include "fs/fs.h"
#include "memory_device.h"

static_assert(riff_fourcc("WBNK") == 0x4B4E4257, "first character in the lowest byte");

static bool operator==(const riff_chunk_t& a, const riff_chunk_t& b) {
  return a.kind == b.kind && a.fourcc == b.fourcc && a.size == b.size && a.offset == b.offset &&
         a.parent == b.parent && a.next == b.next;
}

static std::ostream& operator<<(std::ostream& out, const riff_chunk_t& c) {
  return out << "{kind " << c.kind << " '" << std::string((const char*)&c.fourcc, 4) << "' size " << c.size
             << " offset " << c.offset << " parent " << c.parent << " next " << c.next << "}";
}

namespace {

const u32 WBNK = riff_fourcc("WBNK");
const u32 WAVS = riff_fourcc("WAVS");
const u32 wavs = riff_fourcc("wavs");
const u32 wdta = riff_fourcc("wdta");

const riff_chunk_t UNTOUCHED = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, -7, -7};

// RIFF "WBNK" { "wavs" (5 bytes, padded), LIST "WAVS" { "wdta" (4 bytes), "wdta" (2 bytes) } }: 60 bytes.
std::vector<u8> wave_bank_file() {
  riff_writer_t w;
  riff_writer_begin_riff(&w, WBNK);
  riff_writer_chunk(&w, wavs, "table", 5);
  riff_writer_begin_list(&w, WAVS);
  riff_writer_chunk(&w, wdta, "snd1", 4);
  riff_writer_chunk(&w, wdta, "s2", 2);
  EXPECT_TRUE(riff_writer_end(&w));
  EXPECT_TRUE(riff_writer_end(&w));
  EXPECT_FALSE(riff_writer_end(&w));  // nothing left open
  return w.bytes;
}

const std::vector<riff_chunk_t> WAVE_BANK_ENTRIES = {
    {RIFF_KIND_RIFF, WBNK, 48, 12, -1, -1}, {RIFF_KIND_CHUNK, wavs, 5, 20, 0, 2}, {RIFF_KIND_LIST, WAVS, 22, 38, 0, -1},
    {RIFF_KIND_CHUNK, wdta, 4, 46, 2, 4},   {RIFF_KIND_CHUNK, wdta, 2, 58, 2, -1},
};

void patch_u32(std::vector<u8>* bytes, u32 position, u32 value) { memcpy(bytes->data() + position, &value, 4); }

class RiffTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device = memory_device_create();
    ASSERT_EQ(fs_mount(&device->base, "mem", "/", FS_MOUNT_READ), 0);
    for (riff_chunk_t& c : chunks) c = UNTOUCHED;
  }
  void TearDown() override {
    if (file) fs_close(file);
    fs_shutdown();
    memory_device_destroy(device);
  }

  // Opens `bytes` as a file (kept open in `file`) and walks it into `chunks`.
  i32 read(const std::vector<u8>& bytes, i32 capacity = 16) {
    if (file) fs_close(file);
    memory_device_add(device, "file.riff", bytes.data(), bytes.size());
    file = fs_open("file.riff", FS_READ);
    EXPECT_NE(file, 0u);
    for (riff_chunk_t& c : chunks) c = UNTOUCHED;
    return riff_read_chunks(file, chunks, capacity);
  }
  std::vector<riff_chunk_t> entries(i32 count) const { return std::vector<riff_chunk_t>(chunks, chunks + count); }

  memory_device_t* device = nullptr;
  u32 file = 0;
  riff_chunk_t chunks[16];
};

TEST_F(RiffTest, WaveBankTreeLinksParentsAndSiblings) {
  std::vector<u8> bytes = wave_bank_file();
  ASSERT_EQ(bytes.size(), 60u);
  ASSERT_EQ(read(bytes), 5);
  EXPECT_EQ(entries(5), WAVE_BANK_ENTRIES);  // the pad byte behind "wavs" moves the LIST to 26

  EXPECT_EQ(riff_find(chunks, 5, -1, WBNK), 0);
  EXPECT_EQ(riff_find(chunks, 5, 0, wavs), 1);
  EXPECT_EQ(riff_find(chunks, 5, 0, WAVS), 2);
  EXPECT_EQ(riff_find(chunks, 5, 2, wdta), 3);
  EXPECT_EQ(riff_find(chunks, 5, 0, wdta), -1);  // only below the LIST
  EXPECT_EQ(riff_find(chunks, 5, 7, wdta), -1);

  const char* data[] = {nullptr, "table", nullptr, "snd1", "s2"};
  for (int i : {1, 3, 4}) {
    char buffer[8] = {};
    EXPECT_EQ(fs_read_at(file, chunks[i].offset, buffer, chunks[i].size), (i64)chunks[i].size);
    EXPECT_STREQ(buffer, data[i]);
  }
}

TEST_F(RiffTest, CapacityLimitsTheEntriesWritten) {
  EXPECT_EQ(read(wave_bank_file(), 3), -1);
  EXPECT_EQ(entries(3), std::vector<riff_chunk_t>(WAVE_BANK_ENTRIES.begin(), WAVE_BANK_ENTRIES.begin() + 3));
  EXPECT_EQ(chunks[3], UNTOUCHED);

  for (i32 capacity : {0, -5}) {
    EXPECT_EQ(read(wave_bank_file(), capacity), -1);
    EXPECT_EQ(chunks[0], UNTOUCHED);
  }
}

TEST_F(RiffTest, ContainersCloseWhereTheirContentsEnd) {
  const u32 A = riff_fourcc("AAAA"), B = riff_fourcc("BBBB"), E = riff_fourcc("EMPT"), c = riff_fourcc("data");
  struct {
    const char* name;
    std::vector<u8> bytes;
    std::vector<riff_chunk_t> expected;
  } cases[3];

  // An empty LIST gets size 0 and links straight to the entry behind it.
  riff_writer_t w;
  riff_writer_begin_riff(&w, A);
  riff_writer_begin_list(&w, E);
  riff_writer_end(&w);
  riff_writer_chunk(&w, c, "z", 1);
  riff_writer_end(&w);
  cases[0] = {"empty LIST first", w.bytes,
              {{RIFF_KIND_RIFF, A, 22, 12, -1, -1}, {RIFF_KIND_LIST, E, 0, 24, 0, 2}, {RIFF_KIND_CHUNK, c, 1, 32, 0, -1}}};

  // An empty LIST as the last child closes itself and its container at once.
  w = {};
  riff_writer_begin_riff(&w, A);
  riff_writer_chunk(&w, c, "", 0);
  riff_writer_begin_list(&w, E);
  riff_writer_end(&w);
  riff_writer_end(&w);
  cases[1] = {"empty LIST last", w.bytes,
              {{RIFF_KIND_RIFF, A, 20, 12, -1, -1}, {RIFF_KIND_CHUNK, c, 0, 20, 0, 2}, {RIFF_KIND_LIST, E, 0, 32, 0, -1}}};

  // Two LISTs ending with the same chunk: the outer links to the chunk behind, the inner is a last child.
  w = {};
  riff_writer_begin_riff(&w, A);
  riff_writer_begin_list(&w, A);
  riff_writer_begin_list(&w, B);
  riff_writer_chunk(&w, c, "abc", 3);
  riff_writer_end(&w);
  riff_writer_end(&w);
  riff_writer_chunk(&w, c, "de", 2);
  riff_writer_end(&w);
  cases[2] = {"nested LISTs closing together",
              w.bytes,
              {{RIFF_KIND_RIFF, A, 46, 12, -1, -1},
               {RIFF_KIND_LIST, A, 24, 24, 0, 4},
               {RIFF_KIND_LIST, B, 12, 36, 1, -1},
               {RIFF_KIND_CHUNK, c, 3, 44, 2, -1},
               {RIFF_KIND_CHUNK, c, 2, 56, 0, -1}}};

  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(read(t.bytes), (i32)t.expected.size());
    EXPECT_EQ(entries((i32)t.expected.size()), t.expected);
  }
}

TEST_F(RiffTest, BytesBehindTheRiffFormAreTheLastOfTheTopLevel) {
  riff_writer_t w;
  riff_writer_begin_riff(&w, WBNK);
  riff_writer_chunk(&w, wavs, "ab", 2);
  riff_writer_end(&w);
  riff_writer_chunk(&w, riff_fourcc("JUNK"), "xyz", 3);
  ASSERT_EQ(read(w.bytes), 3);
  EXPECT_EQ(entries(3), (std::vector<riff_chunk_t>{{RIFF_KIND_RIFF, WBNK, 10, 12, -1, -1},
                                                   {RIFF_KIND_CHUNK, wavs, 2, 20, 0, -1},
                                                   {RIFF_KIND_CHUNK, riff_fourcc("JUNK"), 3, 30, -1, -1}}));
}

TEST_F(RiffTest, RefusesWhatIsNotARiffFile) {
  std::vector<u8> list = wave_bank_file();
  memcpy(list.data(), "LIST", 4);
  const std::vector<u8> files[] = {list, {'R', 'I', 'F'}, {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'B', 'N', 'K'}};
  for (const auto& bytes : files) {
    EXPECT_EQ(read(bytes), -2);
    EXPECT_EQ(chunks[0], UNTOUCHED);
  }
  memory_device_add(device, "empty.riff", "", 0);
  u32 empty = fs_open("empty.riff", FS_READ);
  EXPECT_EQ(riff_read_chunks(empty, chunks, 16), -2);
  fs_close(empty);
  EXPECT_EQ(riff_read_chunks(empty, chunks, 16), -2);  // a stale handle
  EXPECT_EQ(riff_read_chunks(0, chunks, 16), -2);
  EXPECT_EQ(read(wave_bank_file()), 5);
  EXPECT_EQ(riff_read_chunks(file, nullptr, 16), -2);
}

TEST_F(RiffTest, RefusesTruncatedFiles) {
  std::vector<u8> bytes = wave_bank_file();
  for (u32 length : {4u, 8u, 11u, 12u, 19u, 25u, 30u, 59u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(read(std::vector<u8>(bytes.begin(), bytes.begin() + length)), -2);
  }
}

// Declared sizes that reach past the container or the file are refused, even
// where the bytes they would cover exist.
TEST_F(RiffTest, RefusesSizesPastTheContainerOrTheFile) {
  // RIFF "TEST" { LIST "ITEM" { "a" (2 bytes) }, "b" (4 bytes) } and 8 spare bytes behind it.
  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("TEST"));
  riff_writer_begin_list(&w, riff_fourcc("ITEM"));
  riff_writer_chunk(&w, riff_fourcc("a   "), "aa", 2);
  riff_writer_end(&w);
  riff_writer_chunk(&w, riff_fourcc("b   "), "bbbb", 4);
  riff_writer_end(&w);
  std::vector<u8> spare = w.bytes;
  ASSERT_EQ(spare.size(), 46u);
  spare.resize(spare.size() + 8, 0);
  ASSERT_EQ(read(spare), 5);  // the spare zeros read as an empty top-level chunk

  struct {
    const char* name;
    u32 position;  // of the size field to patch
    u32 size;
  } cases[] = {
      {"RIFF past the file", 4, 50},
      {"RIFF size wraps", 4, 0xFFFFFFFF},
      {"RIFF smaller than its type", 4, 3},
      {"LIST past the RIFF", 16, 30},
      {"LIST smaller than its type", 16, 0},
      {"chunk past its LIST", 28, 4},
      {"chunk size wraps", 28, 0xFFFFFFFF},
      {"chunk past the RIFF", 38, 12},
      {"chunk header across the LIST's end", 16, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> bytes = spare;
    patch_u32(&bytes, c.position, c.size);
    EXPECT_EQ(read(bytes), -2);
  }
}

}  // namespace
