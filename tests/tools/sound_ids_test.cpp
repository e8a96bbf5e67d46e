// The sound table end to end: the packer turns a JSON source (beside a wave
// bank it checks the wave names against) into "properties/sound_ids.xbd", the
// engine's xbd_load takes it back, and the game's reader finds events and music
// by name; the packer's refusals of bad sources; and the whole-table check on
// damaged payloads, which must refuse rather than follow a bad offset.
#include "sound/sound_table.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asset_writers/wav_writer.h"
#include "asset_writers/wavebank_writer.h"
#include "audio/wavebank.h"
#include "data/xbd.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// Each test drives the real tools rather than a hand-built table: JSON text is written into a
// temporary source tree, packed into an archive, mounted and loaded, and the resulting payload
// sits in the fixture's table_. The fixture supplies the wave bank that the sources name, so only
// the JSON varies between cases. A test must pack successfully before it reads table_. The damage
// test then patches copies of that good payload, one field at a time, so a refusal can be traced
// to a single change.
const char k_source[] = R"({"kind": "sound_ids",
  "banks": ["sounds/test.wbk"],
  "buses": [{"index": 0, "db": 0}, {"index": 1, "db": -6}, {"index": 4, "parent": 0, "db": -20}],
  "events": [
    {"name": "sfx_hit", "variants": ["thud", "click"], "variant": "random", "bus": 4, "filter": "echo",
     "volume_db": -3, "pitch_min": -0.1, "pitch_max": 0.1, "unique": true, "probability": 0.5},
    {"name": "sfx_plain", "variants": ["click"]}],
  "music": [{"name": "mus_title", "segments": ["music/a.wav", "music/b.wav"], "volume_db": -2, "repeat": true}]})";

// The temporary stream closes at the end of the statement, so the file is complete on return.
// Opening truncates, so a later source fully replaces an earlier one.
void write_file(const std::string& path, const void* data, size_t size) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write((const char*)data, (std::streamsize)size);
}

class PackedSoundTable : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<u8> wav;
    const std::vector<i16> tone = wav_writer_tone(440.0f, 48000, 20);
    wav_writer_write(tone.data(), (u32)tone.size(), 1, 48000, &wav);
    // The entries point into wav, which must stay unchanged until the bank is written. Both names
    // share one sound because these tests look only at the names.
    const wavebank_sound_t sounds[] = {{"thud", wav.data(), (u32)wav.size()}, {"click", wav.data(), (u32)wav.size()}};
    std::vector<u8> bank;
    ASSERT_TRUE(wavebank_writer_write(sounds, 2, 0, &bank, nullptr));
    write_file(dir_.path("src/sounds/test.wbk"), bank.data(), bank.size());
  }
  // Release runs in reverse of pack(): the archive was mounted from folder_, so it goes first, and
  // the file system shuts down last. After a refused pack nothing was mounted and the guards skip
  // these steps.
  void TearDown() override {
    xbd_free((void*)table_.payload);
    if (archive_) archive_->ops->destroy(archive_);
    if (folder_) folder_->ops->destroy(folder_);
    if (mounted_) fs_shutdown();
  }

  // Packs `source`: 0 and the loaded table, or the packer's exit code and its message in *message.
  i32 pack(const std::string& source, std::string* message = nullptr) {
    // A refusal returns before any mounting, so a test may call pack() many times with bad
    // sources. A success stores devices and a payload that TearDown releases once, so allow only
    // one per test.
    write_file(dir_.path("src/properties/sound_ids.xbd.json"), source.data(), source.size());
    FILE* err = tmpfile();
    const i32 result = packer_pack(dir_.path("src").c_str(), dir_.path("assets.pie").c_str(), FS_ARCHIVE_KEY, err);
    if (message) {
      char line[512] = {};
      // The stream was just written, and C requires repositioning before reading from it. Only the
      // first line is kept; if the packer printed nothing, the message is empty.
      rewind(err);
      if (!fgets(line, sizeof line, err)) line[0] = 0;
      *message = line;
    }
    fclose(err);
    if (result != 0) return result;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // i32.
    EXPECT_TRUE(fs_init());
    mounted_ = true;
    folder_ = fs_mount_directory(dir_.root.c_str(), nullptr);
    // The archive is opened through folder_, so its name is relative to the temporary directory.
    archive_ = fs_mount_archive(folder_, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    EXPECT_EQ(fs_mount(archive_, "assets", "/", FS_MOUNT_READ), 0);
    u32 size = 0;
    // The loaded name is the source's name without ".json". The payload belongs to the fixture
    // until xbd_free.
    table_.payload = (const u8*)xbd_load("properties/sound_ids.xbd", XBD_TAG_SOUND_IDS, nullptr, &size);
    table_.size = size;
    return table_.payload ? 0 : -100;
  }

  temp_dir_t dir_;
  bool mounted_ = false;
  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  sound_table_t table_ = {};
};

TEST_F(PackedSoundTable, PackedTableReadsBack) {
  ASSERT_EQ(pack(k_source), 0);
  sound_table_fault_t fault = nullptr;
  ASSERT_TRUE(sound_table_check(&table_, WAVEBANK_SLOTS, &fault)) << fault;

  ASSERT_EQ(sound_table_bank_count(&table_), 1u);
  EXPECT_STREQ(sound_table_bank_path(&table_, 0), "sounds/test.wbk");
  ASSERT_EQ(sound_table_bus_count(&table_), 3u);
  // The argument is a position in the table, not a bus number: position 2 holds the third bus
  // listed, whose index is 4.
  const sound_bus_def_t* bus = sound_table_bus(&table_, 2);
  EXPECT_EQ(bus->index, 4);
  EXPECT_EQ(bus->parent, 0);
  // Needed beside parent, since 0 is also a real bus: this bus plays into bus 0, while the first
  // bus has no parent at all.
  EXPECT_EQ(bus->has_parent, 1);
  EXPECT_EQ(bus->volume_db, -20.0f);
  EXPECT_EQ(sound_table_bus(&table_, 0)->has_parent, 0);

  const sound_event_t* hit = sound_table_find_event(&table_, "sfx_hit");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->variant_count, 2);
  // "random" is stored as -1; an event that omits the field gets 0, as sfx_plain shows below.
  EXPECT_EQ(hit->variant, -1);
  EXPECT_EQ(hit->bus, 4u);
  EXPECT_EQ(hit->filter, 2u);
  EXPECT_EQ(hit->volume_db, -3.0f);
  EXPECT_EQ(hit->pitch, 1.0f);
  // Exact comparison holds only if the packer rounds the JSON number to the same float as the
  // literal.
  EXPECT_EQ(hit->pitch_min, -0.1f);
  EXPECT_EQ(hit->unique, 1);
  EXPECT_EQ(hit->loop, 0);
  EXPECT_EQ(hit->probability, 0.5f);
  EXPECT_STREQ(sound_table_variant_name(&table_, hit, 0), "thud");
  EXPECT_STREQ(sound_table_variant_name(&table_, hit, 1), "click");
  // Index 2 equals the count, so it is the first one past the end and gives null.
  EXPECT_EQ(sound_table_variant_name(&table_, hit, 2), nullptr);

  // Omitted fields are neutral.
  const sound_event_t* plain = sound_table_find_event(&table_, "sfx_plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->bank, 0u);
  EXPECT_EQ(plain->bus, 0u);
  EXPECT_EQ(plain->filter, 0u);
  EXPECT_EQ(plain->variant, 0);
  EXPECT_EQ(plain->volume_db, 0.0f);
  EXPECT_EQ(plain->pitch, 1.0f);
  EXPECT_EQ(plain->probability, 0.0f);

  const music_entry_t* title = sound_table_find_music(&table_, "mus_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->segment_count, 2);
  EXPECT_EQ(title->volume_db, -2.0f);
  EXPECT_EQ(title->speed, 1.0f);
  EXPECT_EQ(title->repeat, 1);
  EXPECT_STREQ(sound_table_segment_path(&table_, title, 1), "music/b.wav");

  // Events and music are looked up separately, so a music name finds no event, and the reverse
  // below.
  for (const char* absent : {"", "sfx_missing", "mus_title"}) EXPECT_EQ(sound_table_find_event(&table_, absent), nullptr);
  EXPECT_EQ(sound_table_find_event(&table_, nullptr), nullptr);
  EXPECT_EQ(sound_table_find_music(&table_, "sfx_hit"), nullptr);
}

TEST_F(PackedSoundTable, PackerRefusesBadSources) {
  struct row_t {
    const char* events;  // the events member
    const char* extra;   // more members of the root
    const char* reason;  // a part of the packer's line
  };
  // Several numbers are wrong only in context: bank 1 with a single bank listed, and variant 1
  // with a single wave.
  const row_t rows[] = {
      {R"([{"name": "", "variants": ["thud"]}])", "", "hash 0"},
      {R"([{"name": "a", "variants": ["thud"]}, {"name": "a", "variants": ["click"]}])", "", "given twice"},
      {R"([{"name": "a", "variants": ["boom"]}])", "", "no wave \"boom\""},
      {R"([{"name": "a", "variants": []}])", "", "at least one wave"},
      {R"([{"name": "a", "variants": ["thud"], "bank": 1}])", "", "\"bank\""},
      {R"([{"name": "a", "variants": ["thud"], "bus": 8}])", "", "\"bus\""},
      {R"([{"name": "a", "variants": ["thud"], "variant": 1}])", "", "\"variant\""},
      {R"([{"name": "a", "variants": ["thud"], "filter": "reverb"}])", "", "\"filter\""},
      {"[]", R"(, "music": [{"name": "m", "segments": ["a.wav", "b.wav", "c.wav"]}])", "one or two"},
      {"[]", R"(, "music": [{"name": "m", "segments": ["a.wav"]}, {"name": "m", "segments": ["b.wav"]}])",
       "given twice"},
  };
  for (const row_t& row : rows) {
    const std::string source = std::string(R"({"kind": "sound_ids", "banks": ["sounds/test.wbk"], "buses": [], "events": )") +
                               row.events + row.extra + "}";
    std::string message;
    EXPECT_NE(pack(source, &message), 0) << source;
    // Matching the reason as well as the exit code keeps a row from passing because of some
    // unrelated error.
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
  }
  // Order matters here: bus 2 names parent 3, which does exist but is listed after it.
  const char* const bus_rows[][2] = {
      {R"([{"index": 2, "parent": 3}, {"index": 3}])", "parent bus must come earlier"},
      {R"([{"index": 2}, {"index": 2}])", "given twice"},
      {R"([{"index": 9}])", "\"index\""},
  };
  for (const auto& row : bus_rows) {
    std::string message;
    EXPECT_NE(pack(std::string(R"({"kind": "sound_ids", "banks": [], "buses": )") + row[0] + "}", &message), 0);
    EXPECT_NE(message.find(row[1]), std::string::npos) << message;
  }
  std::string message;
  EXPECT_NE(pack(R"({"kind": "sound_ids", "banks": ["sounds/none.wbk"], "buses": []})", &message), 0);
  EXPECT_NE(message.find("not a readable wave bank"), std::string::npos) << message;
}

// ---- damaged payloads -----------------------------------------------------------------

u32 read_u32(const u8* at) {
  // Copying bytes avoids any alignment demand on the payload position.
  u32 v;
  memcpy(&v, at, 4);
  return v;
}
void write_u32(u8* at, u32 v) { memcpy(at, &v, 4); }

// The payload position the self-relative offset at `field` leads to.
u32 follow(const std::vector<u8>& p, u32 field) { return field + read_u32(p.data() + field); }

TEST_F(PackedSoundTable, CheckRefusesDamagedTables) {
  ASSERT_EQ(pack(k_source), 0);
  const std::vector<u8> good(table_.payload, table_.payload + table_.size);
  const u32 banks = follow(good, 0), buses = follow(good, 8);
  const u32 event_keys = follow(good, 16), event_slots = follow(good, 24), event_records = follow(good, 40);
  // Key 0 marks an empty slot. The loop ends because the source holds two events.
  u32 hit_slot = 0;  // the slot of the record the first event sits in
  while (read_u32(good.data() + event_keys + 4 * hit_slot) == 0) ++hit_slot;
  // The slot array runs parallel to the keys and holds a record index; records are 64 bytes, so
  // index 1 starts 64 bytes after event_records.
  const u32 event = event_records + 64 * read_u32(good.data() + event_slots + 4 * hit_slot);
  // The music fields of the head lie 32 bytes after the matching event fields: capacity 20 becomes
  // 52, records 40 becomes 72. With one entry, this is its record.
  const u32 music = follow(good, 72);

  struct row_t {
    const char* what;
    u32 at;
    u32 value;
  };
  const u32 size = (u32)good.size();
  // Offsets count from their own field, so writing size at position 16 leads to size + 16, past
  // the end. Some values aim at 32-bit wraparound: record index 0x10000000 times 64 is
  // 0x400000000, which truncates to 0 and would look like the first record, and 0xFFFFFFFF would
  // land 64 bytes before the records. Parent -1 is written to the first bus, which has no parent,
  // so the range counts even there.
  const row_t rows[] = {
      {"bank table outside", 0, size},
      {"17 banks", 4, 17},
      {"a negative bank count", 4, 0x80000000u},
      {"bank path outside", banks, size},
      {"bus table outside", 8, 0x7FFFFFF0u},
      {"nine buses", 12, 9},
      {"bus index 8", buses, 8},
      {"bus parent -1", buses + 4, 0xFFFFFFFFu},
      {"a bus playing into itself", buses + 32 + 4, 4},
      {"event capacity 3", 20, 3},
      {"event capacity 0", 20, 0},
      {"event keys outside", 16, size},
      {"a slot's record far away", event_slots + 4 * hit_slot, 0x10000000u},
      {"a slot's record index negative", event_slots + 4 * hit_slot, 0xFFFFFFFFu},
      {"an event's bank 1", event + 8, 1},
      {"an event's bus 8", event + 12, 8},
      {"a huge variant count", event + 4, 0x10000000u},
      {"a negative variant count", event + 4, 0xFFFFFFFEu},
      {"a variant name outside", follow(good, event), size},
      {"music capacity 6", 52, 6},
      {"a segment list outside", music, size},
  };
  for (const row_t& row : rows) {
    // A fresh copy for each row keeps earlier damage from causing the refusal.
    std::vector<u8> bad = good;
    write_u32(bad.data() + row.at, row.value);
    const sound_table_t t = {bad.data(), (u32)bad.size()};
    sound_table_fault_t fault = nullptr;
    EXPECT_FALSE(sound_table_check(&t, WAVEBANK_SLOTS, &fault)) << row.what;
    EXPECT_NE(fault, nullptr) << row.what;
  }
  // A text without its terminator inside the payload: the last text runs to the end.
  std::vector<u8> cut = good;
  cut.pop_back();
  const sound_table_t t = {cut.data(), (u32)cut.size()};
  EXPECT_FALSE(sound_table_check(&t, WAVEBANK_SLOTS, nullptr));
  // The memory behind the pointer is still whole, so the refusal must come from the stated size,
  // one byte less than the head. The lookup below has to refuse it by itself too.
  const sound_table_t shorter = {good.data(), SOUND_TABLE_HEAD_SIZE - 1};
  EXPECT_FALSE(sound_table_check(&shorter, WAVEBANK_SLOTS, nullptr));
  EXPECT_EQ(sound_table_find_event(&shorter, "sfx_hit"), nullptr);
}

}  // namespace
