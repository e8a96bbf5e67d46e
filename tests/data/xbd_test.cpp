// .xbd tables: loading through the file system, refusals, the loaded block's
// layout, the bounded payload helpers and round trips through the writer.
#include "data/xbd.h"

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/xbd_writer.h"
#include "core/hash.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "memory_device.h"
#include "temp_dir.h"

namespace {

// An allocator that counts and remembers what passes through it.
struct counting_allocator_t {
  allocator_t base;
  i32 allocs = 0;
  i32 frees = 0;
  i32 last_size = 0;
  i32 last_alignment = 0;
  void* last_block = nullptr;
  void* last_freed = nullptr;

  counting_allocator_t() : base{this, alloc, release} {}

  static void* alloc(void* user, i32 size, i32 alignment) {
    counting_allocator_t* self = (counting_allocator_t*)user;
    self->allocs++;
    self->last_size = size;
    self->last_alignment = alignment;
    return self->last_block = g_default_allocator.alloc(nullptr, size, alignment);
  }
  static void release(void* user, void* block) {
    counting_allocator_t* self = (counting_allocator_t*)user;
    self->frees++;
    self->last_freed = block;
    g_default_allocator.free(nullptr, block);
  }
};

std::vector<u8> xbd_file(u32 tag, const std::string& payload) {
  std::vector<u8> file;
  EXPECT_TRUE(xbd_writer_write(tag, payload.data(), payload.size(), &file));
  return file;
}

class XbdTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device = memory_device_create();
    ASSERT_EQ(fs_mount(&device->base, "mem", "/", FS_MOUNT_READ), 0);
  }
  void TearDown() override {
    fs_shutdown();
    memory_device_destroy(device);
  }
  void add(const char* path, const std::vector<u8>& bytes) {
    memory_device_add(device, path, bytes.data(), bytes.size());
  }

  memory_device_t* device = nullptr;
};

TEST_F(XbdTest, PayloadSitsBehindAllocatorAndHeadInOneBlock) {
  const std::string text = "payload in place";
  std::vector<u8> file = xbd_file(XBD_TAG_SOUND_IDS, text);
  add("properties/sound_ids.xbd", file);

  counting_allocator_t counting;
  u32 size = 0;
  u8* payload = (u8*)xbd_load("properties/sound_ids.xbd", XBD_TAG_SOUND_IDS, &counting.base, &size);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(memcmp(payload, text.data(), text.size()), 0);

  u8* block = payload - 16;
  EXPECT_EQ(counting.allocs, 1);
  EXPECT_EQ(counting.last_block, block);
  EXPECT_EQ(counting.last_size, (i32)file.size() + 8);
  EXPECT_EQ(counting.last_alignment, 8);
  allocator_t* stored;
  memcpy(&stored, block, sizeof stored);
  EXPECT_EQ(stored, &counting.base);
  EXPECT_EQ(memcmp(block + 8, file.data(), file.size()), 0);  // the head, then the payload, as read

  xbd_free(payload);
  EXPECT_EQ(counting.frees, 1);
  EXPECT_EQ(counting.last_freed, block);

  // Without an allocator the default one is stored, and the block goes back to it.
  payload = (u8*)xbd_load("properties/sound_ids.xbd", XBD_TAG_SOUND_IDS, nullptr);
  ASSERT_NE(payload, nullptr);
  memcpy(&stored, payload - 16, sizeof stored);
  EXPECT_EQ(stored, &g_default_allocator);
  xbd_free(payload);
  xbd_free(nullptr);
}

TEST_F(XbdTest, EightByteFileIsAnEmptyPayload) {
  std::vector<u8> file = xbd_file(XBD_TAG_ACHIEVEMENTS, "");
  ASSERT_EQ(file, (std::vector<u8>{0xEE, 0xA9, 0x02, 0x70, 0, 0, 0, 0}));  // the hash of no bytes is 0
  add("empty.xbd", file);
  u32 size = 99;
  void* payload = xbd_load("empty.xbd", XBD_TAG_ACHIEVEMENTS, nullptr, &size);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(size, 0u);
  xbd_free(payload);
}

TEST_F(XbdTest, RefusesDamagedShortOrForeignFiles) {
  std::vector<u8> good = xbd_file(XBD_TAG_LEVEL_TABLE, "level table bytes");
  ASSERT_FALSE(good.empty());
  std::vector<u8> last_flipped(good.begin(), good.end() - 1);
  last_flipped.push_back((u8)(good.back() ^ 0x01));
  std::vector<u8> checksum_flipped = good;
  checksum_flipped[4] ^= 0x80;
  std::vector<u8> seven(good.begin(), good.begin() + 7);

  struct {
    const char* name;
    std::vector<u8> bytes;
    u32 expected_tag;
  } cases[] = {
      {"last payload byte changed", last_flipped, XBD_TAG_LEVEL_TABLE},
      {"checksum changed", checksum_flipped, XBD_TAG_LEVEL_TABLE},
      {"another kind", good, XBD_TAG_PARTICLE_EFFECT},
      {"seven bytes", seven, XBD_TAG_LEVEL_TABLE},
      {"empty file", {}, XBD_TAG_LEVEL_TABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    add("t.xbd", c.bytes);
    counting_allocator_t counting;
    EXPECT_EQ(xbd_load("t.xbd", c.expected_tag, &counting.base), nullptr);
    EXPECT_EQ(counting.allocs, counting.frees);  // a refused block goes back at once
  }
  EXPECT_EQ(xbd_load("missing.xbd", XBD_TAG_LEVEL_TABLE, nullptr), nullptr);
  EXPECT_EQ(xbd_load(nullptr, XBD_TAG_LEVEL_TABLE, nullptr), nullptr);
}

// Sparse host files that claim more than one allocator block can hold: refused
// before anything is allocated, also where size + 16 would wrap 32 bits.
TEST_F(XbdTest, RefusesFilesTooLargeForOneBlock) {
  temp_dir_t dir;
  fs_device_t* host = fs_mount_directory(dir.root.c_str(), nullptr);
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(fs_mount(host, "host", "host", FS_MOUNT_READ), 0);

  const u64 sizes[] = {8 + (u64)XBD_MAX_PAYLOAD + 1, 0xFFFFFFF8ull, 0x100000008ull};
  for (u64 size : sizes) {
    SCOPED_TRACE(size);
    std::vector<u8> head = xbd_file(XBD_TAG_VEHICLE_STAGE_MODEL, "");
    ASSERT_TRUE(file_out_write(dir.path("big.xbd").c_str(), head));
    std::filesystem::resize_file(dir.path("big.xbd"), size);
    counting_allocator_t counting;
    EXPECT_EQ(xbd_load("host/big.xbd", XBD_TAG_VEHICLE_STAGE_MODEL, &counting.base), nullptr);
    EXPECT_EQ(counting.allocs, 0);
  }
}

// A payload laid out by the builder: a head with a self-relative offset to a
// hashed table and a start-relative offset to a name list, read back in place.
TEST_F(XbdTest, TablesRoundTripThroughTheWriter) {
  struct value_t {
    u32 bank;
    u32 index;
  };
  // Keys chosen to collide at capacity 4: 0x10 and 0x20 start at slot 0,
  // 0x13 and 0x07 at slot 3, so the last one wraps round to slot 2.
  const u32 keys[] = {0x10, 0x20, 0x13, 0x07};
  const value_t values[] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
  const char names[] = "intro\0coaster";

  xbd_payload_t p;
  u32 table_field = xbd_payload_reserve(&p);
  xbd_payload_u32(&p, 4);  // capacity
  u32 names_field = xbd_payload_reserve(&p);
  xbd_payload_u32(&p, 0xABCD);
  EXPECT_EQ(xbd_payload_bytes(&p, "x", 1), 16u);
  u32 table;
  EXPECT_EQ(xbd_payload_align(&p, 8), 24u);
  ASSERT_TRUE(xbd_payload_hash_table(&p, keys, values, sizeof(value_t), 4, 4, &table));
  EXPECT_EQ(table, 24u);
  xbd_payload_patch_self(&p, table_field, table);
  xbd_payload_patch_u32(&p, names_field, xbd_payload_bytes(&p, names, sizeof names));

  std::vector<u8> file;
  ASSERT_TRUE(xbd_writer_write(XBD_TAG_LEVEL_TABLE, p.bytes.data(), p.bytes.size(), &file));
  add("properties/game_levels.xbd", file);
  u32 size = 0;
  const u8* payload = (const u8*)xbd_load("properties/game_levels.xbd", XBD_TAG_LEVEL_TABLE, nullptr, &size);
  ASSERT_NE(payload, nullptr);
  ASSERT_EQ(size, p.bytes.size());

  const u32 stride = 4 + sizeof(value_t);
  const u8* slots = (const u8*)xbd_follow(payload, size, payload + table_field, 4 * stride);
  ASSERT_EQ(slots, payload + table);
  const i32 expected_slots[] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    i32 slot = xbd_hash_find(slots, 4, stride, keys[i]);
    ASSERT_EQ(slot, expected_slots[i]) << keys[i];
    value_t value;
    memcpy(&value, slots + slot * stride + 4, sizeof value);
    EXPECT_EQ(value.bank, values[i].bank);
    EXPECT_EQ(value.index, values[i].index);
  }
  EXPECT_EQ(xbd_hash_find(slots, 4, stride, 0x30), -1);  // a full table: the probe comes round and stops

  u32 names_at;
  memcpy(&names_at, payload + names_field, 4);
  const char* name_list = (const char*)xbd_at(payload, size, names_at, sizeof names);
  ASSERT_NE(name_list, nullptr);
  EXPECT_STREQ(name_list + 6, "coaster");
  xbd_free((void*)payload);
}

TEST(XbdPayload, OffsetsResolveOnlyInsideThePayload) {
  alignas(8) u8 memory[32] = {};
  u8* payload = memory + 8;  // 16 payload bytes with readable memory around them
  const u32 size = 16;

  // Start-relative positions.
  EXPECT_EQ(xbd_at(payload, size, 0, 16), payload);
  EXPECT_EQ(xbd_at(payload, size, 16, 0), payload + 16);  // an empty run at the end
  EXPECT_EQ(xbd_at(payload, size, 15, 2), nullptr);
  EXPECT_EQ(xbd_at(payload, size, -1, 1), nullptr);
  EXPECT_EQ(xbd_at(payload, size, 17, 0), nullptr);
  EXPECT_EQ(xbd_at(payload, size, 0, ~0ull), nullptr);

  // Self-relative fields: {field position from the payload start, stored offset, extent, target or -1}.
  struct {
    i32 field;
    i32 offset;
    u64 extent;
    i32 target;
  } cases[] = {
      {0, 8, 8, 8},    {0, 0, 16, 0},  {12, -12, 4, 0},         {4, 12, 0, 16},  // inside, up to the end
      {0, 12, 8, -1},  {4, -8, 1, -1}, {12, 4, 1, -1},          // targets past either end
      {13, 0, 0, -1},  {16, 0, 0, -1}, {-4, 4, 4, -1},          // fields not wholly inside
      {0, INT32_MAX, 0, -1}, {8, INT32_MIN, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " offset " << c.offset << " extent " << c.extent);
    u8* field = payload + c.field;
    memcpy(field, &c.offset, 4);
    const void* expected = c.target < 0 ? nullptr : payload + c.target;
    EXPECT_EQ(xbd_follow(payload, size, field, c.extent), expected);
    memset(memory, 0, sizeof memory);
  }
}

TEST(XbdPayload, HashLookupProbesUntilEmptySlotOrWrap) {
  // Capacity 4, stride 4: 7 sits in slot 0 (wrapped from its start slot 3),
  // slot 1 is empty, 6 in its start slot 2, 11 in its start slot 3.
  const u32 slots[4] = {7, 0, 6, 11};
  EXPECT_EQ(xbd_hash_find(slots, 4, 4, 11), 3);
  EXPECT_EQ(xbd_hash_find(slots, 4, 4, 7), 0);
  EXPECT_EQ(xbd_hash_find(slots, 4, 4, 6), 2);
  EXPECT_EQ(xbd_hash_find(slots, 4, 4, 15), -1);  // 11, 7, then the empty slot
  EXPECT_EQ(xbd_hash_find(slots, 4, 4, 0), -1);   // 0 is never a key
  EXPECT_EQ(xbd_hash_find(slots, 3, 4, 6), -1);   // not a power of two
  EXPECT_EQ(xbd_hash_find(slots, 0, 4, 6), -1);
  EXPECT_EQ(xbd_hash_find(slots, 2, 2, 6), -1);  // a slot narrower than its key

  // The builder refuses tables that lookups could not serve.
  xbd_payload_t p;
  u32 position;
  const u32 zero_key[] = {5, 0};
  const u32 twice[] = {5, 9, 5};
  EXPECT_FALSE(xbd_payload_hash_table(&p, zero_key, nullptr, 0, 2, 4, &position));
  EXPECT_FALSE(xbd_payload_hash_table(&p, twice, nullptr, 0, 3, 4, &position));
  EXPECT_FALSE(xbd_payload_hash_table(&p, twice, nullptr, 0, 3, 6, &position));
  EXPECT_FALSE(xbd_payload_hash_table(&p, twice, nullptr, 0, 3, 2, &position));
  EXPECT_TRUE(p.bytes.empty());
}

}  // namespace
