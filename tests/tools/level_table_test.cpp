// The level table end to end: the packer turns the shipped JSON source into
// "properties/game_levels.xbd", the engine's xbd_load takes it back, and the
// game's reader finds records through the hashed names and walks the story
// list; the packer's refusals of bad sources; and the reader on damaged
// payloads, where every offset must be refused rather than followed.
#include "level/level_table.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asset_writers/level_table_writer.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// Copies the four bytes out instead of casting the pointer, so a word can be read at any byte
// position without alignment or aliasing trouble. The value comes in the machine's own byte order.
u32 read_u32(const u8* at) {
  u32 v;
  memcpy(&v, at, 4);
  return v;
}

// The target of the self-relative offset stored at payload position `field`.
const u8* follow(const u8* payload, u32 field) { return payload + field + (i32)read_u32(payload + field); }

// Packs `src` of `dir` into an archive, mounts it at "/" and loads the level table from it.
class PackedLevelTable : public testing::Test {
 protected:
  // gtest calls this even when an assertion has ended the test early, so the guards cover a set-up
  // that stopped halfway. The archive goes before the folder because it was mounted through the
  // folder device, and the file system shuts down after both.
  void TearDown() override {
    xbd_free((void*)payload_);
    if (archive_) archive_->ops->destroy(archive_);
    if (folder_) folder_->ops->destroy(folder_);
    if (mounted_) fs_shutdown();
  }

  // Needs the source files already under "src". A failed ASSERT returns only from this method, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE; without that a test would go on with a null
  // payload.
  void pack_and_load() {
    // Takes the packer's messages, which no check here looks at.
    FILE* quiet = tmpfile();
    ASSERT_EQ(packer_pack(dir_.path("src").c_str(), dir_.path("assets.pie").c_str(), FS_ARCHIVE_KEY, quiet), 0);
    fclose(quiet);
    ASSERT_TRUE(fs_init());
    // Set only once fs_init has succeeded, so TearDown shuts down nothing that was not started.
    mounted_ = true;
    // The folder device is rooted at the temporary directory, so the archive is opened by its bare
    // name through it. Mounting the archive at "/" then lets "properties/..." resolve inside the
    // archive.
    folder_ = fs_mount_directory(dir_.root.c_str(), nullptr);
    archive_ = fs_mount_archive(folder_, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(fs_mount(archive_, "assets", "/", FS_MOUNT_READ), 0);
    EXPECT_EQ(fs_open("properties/game_levels.xbd.json", FS_READ), 0u);                         // the source stays out
    EXPECT_EQ(xbd_load("properties/game_levels.xbd", XBD_TAG_ACHIEVEMENTS, nullptr), nullptr);  // the tag is checked
    payload_ = (const u8*)xbd_load("properties/game_levels.xbd", XBD_TAG_LEVEL_TABLE, nullptr, &size_);
    ASSERT_NE(payload_, nullptr);
    // The table only points into the loaded payload, so it may be used until TearDown frees
    // payload_ and no longer.
    table_ = {payload_, size_};
  }

  temp_dir_t dir_;
  bool mounted_ = false;
  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  // Owned by the fixture from a successful xbd_load until TearDown; table_ holds the same pointer.
  const u8* payload_ = nullptr;
  u32 size_ = 0;
  level_table_t table_ = {};
};

// A table written from rows, as bytes to damage.
std::vector<u8> written_payload(const level_row_t* rows, u32 count, const char* const* story, u32 story_count) {
  // Drops the file header so that position 0 is the first payload byte. The tests' fixed
  // positions, such as 4 for the story count or 12 for the slot count, count from there.
  std::vector<u8> file;
  std::string error;
  EXPECT_TRUE(level_table_write(rows, count, story, story_count, &file, &error)) << error;
  return std::vector<u8>(file.begin() + sizeof(xbd_header_t), file.end());
}

}  // namespace

// Checks the same payload by two routes: raw words at fixed positions, which pin the stored
// layout, and the reader's calls, which must arrive at the same bytes. A layout change made in
// writer and reader together still fails the first route.
TEST_F(PackedLevelTable, TheShippedSourceReadsBackThroughTheHashedNames) {
  // copy_file does not create missing folders. The path below "src" becomes the path inside the
  // archive.
  stdfs::create_directories(dir_.path("src/properties"));
  stdfs::copy_file(ORRIN_ASSETS_DIR "/properties/game_levels.xbd.json",
                   dir_.path("src/properties/game_levels.xbd.json"));
  ASSERT_NO_FATAL_FAILURE(pack_and_load());
  EXPECT_TRUE(level_table_check(&table_));

  // The head by its bytes: the story list right behind the 40-byte head, a
  // power-of-two slot count, the unread words zero.
  ASSERT_GE(size_, LEVEL_TABLE_HEAD_SIZE);
  // Offsets count from the field that holds them. This field sits at 0, so it stores 40 itself; a
  // field at 8 aiming at the same place would store 32.
  EXPECT_EQ(follow(payload_, 0), payload_ + LEVEL_TABLE_HEAD_SIZE);
  const u32 slots = read_u32(payload_ + 12);
  EXPECT_GE(slots, 14u);
  // A power of two has a single bit set, so n & (n - 1) is 0: 16 & 15 gives 0, 12 & 11 gives 8.
  // The probe below relies on it when it wraps with slots - 1 as a mask.
  EXPECT_EQ(slots & (slots - 1), 0u);
  // Covers the words at 20, 24 and 28, between the slot-to-record offset at 16 and the record
  // array's offset at 32.
  for (u32 at = 20; at < 32; at += 4) EXPECT_EQ(read_u32(payload_ + at), 0u) << at;

  // The tutorial's record found by walking the key array by hand, then the same through the reader.
  const u32 key = hash_name("BRAWLER_LEVEL_TUTORIAL");
  const u8* keys = follow(payload_, 8);
  const u8* slot_record = follow(payload_, 16);
  // The low bits of the hash choose the first slot; with 16 slots a hash ending in 0x2B starts at
  // slot 11.
  u32 slot = key & (slots - 1);
  while (read_u32(keys + slot * 4) != key) {
    // A zero key marks a free slot and ends a probe, so meeting one before the key means the name
    // was never stored. Stopping here also keeps the loop from circling for ever when free slots
    // exist.
    ASSERT_NE(read_u32(keys + slot * 4), 0u);
    slot = (slot + 1) & (slots - 1);
  }
  // The slot holds a record index, not an offset. Records are 48 bytes each, so index 2 lies 96
  // bytes behind the start of the array.
  const u8* record = follow(payload_, 32) + 48 * read_u32(slot_record + slot * 4);
  EXPECT_STREQ((const char*)record + 12 + (i32)read_u32(record + 12), "level_tutorial");
  const level_record_t* tutorial = level_record_find(&table_, "BRAWLER_LEVEL_TUTORIAL");
  // Compares addresses, so the reader must hand out the record inside the payload and not a copy
  // of it.
  ASSERT_EQ((const u8*)tutorial, record);
  EXPECT_STREQ(level_record_text(&table_, tutorial, LEVEL_TEXT_TITLE_KEY), "str_level_tutorial");
  // A text left empty in the source comes back as an empty string, not as null.
  EXPECT_STREQ(level_record_text(&table_, tutorial, LEVEL_TEXT_SAVE_PICTURE), "");
  EXPECT_STREQ(level_record_text(&table_, tutorial, LEVEL_TEXT_MUSIC), "mus_tutorial");
  EXPECT_EQ(tutorial->srank_time, 7200u);
  EXPECT_EQ(tutorial->resets_stage_time, 1);
  EXPECT_EQ(tutorial->is_extra, 0);
  EXPECT_EQ(level_record_find(&table_, "BRAWLER_LEVEL_NOWHERE"), nullptr);
  // Zero is also the mark of a free slot, so a lookup that did not refuse it could match an unused
  // slot and return the record of whatever index stood there.
  EXPECT_EQ(level_record_find(&table_, ""), nullptr);  // hash 0

  // The story list in the source's order, the names read from its "story"
  // array as they stand; one extra entry.
  std::ifstream in(ORRIN_ASSETS_DIR "/properties/game_levels.xbd.json");
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Matches the source's exact spacing. The pattern is 10 characters long, which is why the scan
  // below starts at list + 10, just behind the bracket.
  const size_t list = source.find("\"story\": [");
  ASSERT_NE(list, std::string::npos);
  std::vector<std::string> names;
  for (size_t at = source.find('"', list + 10); at != std::string::npos && at < source.find(']', list);
       at = source.find('"', at + 1)) {
    // Moving on to the closing quote makes the loop's next search find the following name's
    // opening quote; otherwise the text between two names would be taken for a name. Escaped
    // quotes are not handled, nor is a ']' inside a name.
    const size_t close = source.find('"', at + 1);
    names.push_back(source.substr(at + 1, close - at - 1));
    at = close;
  }
  std::vector<const char*> story;
  // These pointers borrow from names, which must not change while story is in use.
  for (const std::string& name : names) story.push_back(name.c_str());
  ASSERT_GE(story.size(), 24u);
  const u32 entries = (u32)story.size();
  ASSERT_EQ(level_story_count(&table_), entries);
  u32 extra = 0;
  for (u32 i = 0; i < entries; ++i) {
    EXPECT_STREQ(level_story_name(&table_, i), story[i]) << i;
    const level_record_t* r = level_record_find(&table_, story[i]);
    ASSERT_NE(r, nullptr) << story[i];
    // Adds up the flag itself, so the sum counts the extra levels as long as the flag is 0 or 1.
    extra += r->is_extra;
  }
  EXPECT_EQ(extra, 1u);
  // Valid indexes run from 0 to entries - 1; the first one past them gives null.
  EXPECT_EQ(level_story_name(&table_, entries), nullptr);
  EXPECT_EQ(level_story_position(&table_, "SUPER_SCALER_LEVEL_SELVAINE"), 0);
  // Were the level missing from the source list, this would be the list's length, which is no
  // valid position, and the comparison would fail.
  const i32 canyon = (i32)(std::find(names.begin(), names.end(), "BRAWLER_LEVEL_CANYON") - names.begin());
  EXPECT_EQ(level_story_position(&table_, "BRAWLER_LEVEL_CANYON"), canyon);
  EXPECT_EQ(level_story_position(&table_, "BRAWLER_LEVEL_TUTORIAL"), -1);  // a record, not a story entry
  // The levels the story flow enters have records: every hub, the map, the mentor's level.
  for (const char* name : {"BRAWLER_LEVEL_VELMO_BAR_HUB_5", "SUPER_SCALER_LEVEL_LEVEL_SELECT",
                           "SUPER_SCALER_LEVEL_HALVEX", "SUPER_SCALER_LEVEL_ENDING", "BRAWLER_LEVEL_DOJO"}) {
    EXPECT_NE(level_record_find(&table_, name), nullptr) << name;
  }
  const level_record_t* selvaine = level_record_find(&table_, "SUPER_SCALER_LEVEL_SELVAINE");
  EXPECT_EQ(selvaine->is_stage_start, 1);
  EXPECT_EQ(selvaine->is_checkpoint, 1);
  EXPECT_EQ(level_record_find(&table_, "BRAWLER_LEVEL_VELMO_BAR_HUB_0")->is_hub, 1);
  EXPECT_EQ(level_record_find(&table_, "BRAWLER_LEVEL_CANYON")->has_goals, 1);
}

// Gives the list without its brackets. The loop starts at 1 because the first name is already
// there, so 50 more make 51, one above the limit. Repeating a name is allowed in the story, so the
// count alone is at fault.
std::string fifty_one_tutorials() {
  std::string list = "\"BRAWLER_LEVEL_TUTORIAL\"";
  for (int i = 1; i < 51; ++i) list += ", \"BRAWLER_LEVEL_TUTORIAL\"";
  return list;
}

TEST(LevelTableSource, ThePackerRefusesASourceItCannotWrite) {
  // A complete, valid level. Cases that test something else build on it, so the rest of their
  // source gives the packer no other reason to refuse.
  const std::string tutorial =
      R"({"name": "BRAWLER_LEVEL_TUTORIAL", "title_key": "t", "file_name": "level_tutorial", "save_picture": "",
          "music": "", "srank_time": 60})";
  // The message is a part to be found in the packer's output, not the whole line.
  const struct {
    const char* what;
    std::string source;
    const char* message;
  } cases[] = {
      {"no levels", R"({"kind": "level_table", "levels": [], "story": []})", "\"levels\" must be an array"},
      {"no story", R"({"kind": "level_table", "levels": [)" + tutorial + "]}", "\"story\" must be an array"},
      {"a story name without a record",
       R"({"kind": "level_table", "levels": [)" + tutorial + R"(], "story": ["BRAWLER_LEVEL_CANYON"]})",
       "story entry 0 names the level \"BRAWLER_LEVEL_CANYON\", which has no record"},
      {"a story entry that is no text", R"({"kind": "level_table", "levels": [)" + tutorial + R"(], "story": [3]})",
       "story entry 0 must be"},
      {"a level given twice",
       R"({"kind": "level_table", "levels": [)" + tutorial + "," + tutorial + R"(], "story": []})",
       "the level \"BRAWLER_LEVEL_TUTORIAL\" is given twice"},
      {"an empty name, which hashes to 0",
       R"({"kind": "level_table", "levels": [{"name": "", "title_key": "t", "file_name": "", "save_picture": "",
           "music": "", "srank_time": 0}], "story": []})",
       "level 0: its name is empty (hash 0)"},
      {"a missing text",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": "t", "save_picture": "", "music": "",
           "srank_time": 0}], "story": []})",
       "level 0: \"file_name\" must be a text"},
      {"a missing time",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": "t", "file_name": "", "save_picture": "",
           "music": ""}], "story": []})",
       "level 0 (\"A\"): \"srank_time\" must be a whole number"},
      {"a negative time",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": "t", "file_name": "", "save_picture": "",
           "music": "", "srank_time": -1}], "story": []})",
       "\"srank_time\" must be a whole number"},
      {"a fractional time",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": "t", "file_name": "", "save_picture": "",
           "music": "", "srank_time": 1.5}], "story": []})",
       "\"srank_time\" must be a whole number"},
      {"a flag that is no boolean",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": "t", "file_name": "", "save_picture": "",
           "music": "", "srank_time": 0, "is_hub": 1}], "story": []})",
       "level 0 (\"A\"): \"is_hub\" must be true or false"},
      {"a text of the wrong type",
       R"({"kind": "level_table", "levels": [{"name": "A", "title_key": 5, "file_name": "", "save_picture": "",
           "music": "", "srank_time": 0}], "story": []})",
       "level 0: \"title_key\" must be a text"},
      {"a level that is no object", R"({"kind": "level_table", "levels": ["A"], "story": []})",
       "level 0 is not an object"},
      {"an empty story", R"({"kind": "level_table", "levels": [)" + tutorial + R"(], "story": []})",
       "the story must have 1 to 50 entries, not 0"},
      {"a story of 51 entries",
       R"({"kind": "level_table", "levels": [)" + tutorial + R"(], "story": [)" + fifty_one_tutorials() + "]}",
       "the story must have 1 to 50 entries, not 51"},
      {"a story level of neither kind",
       R"({"kind": "level_table", "levels": [)" + tutorial +
           R"(, {"name": "LEVEL_X", "title_key": "t", "file_name": "", "save_picture": "", "music": "",
           "srank_time": 0}], "story": ["BRAWLER_LEVEL_TUTORIAL", "LEVEL_X"]})",
       "story entry 1 (\"LEVEL_X\") is neither a brawler nor a vehicle level"},
      {"an intro level without a name to start it by",
       R"({"kind": "level_table", "levels": [{"name": "BRAWLER_LEVEL_VELMO_BAR_INTRO", "title_key": "t",
           "file_name": "", "save_picture": "", "music": "", "srank_time": 0}],
           "story": ["BRAWLER_LEVEL_VELMO_BAR_INTRO"]})",
       "story entry 0 (\"BRAWLER_LEVEL_VELMO_BAR_INTRO\") is an intro level the game cannot start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for every case, so no archive from an earlier one can disturb the check that
    // none was written.
    temp_dir_t dir;
    stdfs::create_directories(dir.path("src/properties"));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the packer reads it.
    std::ofstream(dir.path("src/properties/game_levels.xbd.json")) << c.source;
    FILE* err = tmpfile();
    EXPECT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, err), 1);
    // A refusal must leave no archive behind, not even a partial one.
    EXPECT_FALSE(stdfs::exists(dir.path("assets.pie")));
    // The packer has left the stream at its end, and C requires a repositioning between writing
    // and reading the same stream.
    rewind(err);
    std::string text;
    // An int keeps EOF apart from every byte value.
    for (int ch; (ch = fgetc(err)) != EOF;) text += (char)ch;
    fclose(err);
    EXPECT_NE(text.find("properties/game_levels.xbd.json"), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // The first line break must be the last character, so the packer reports exactly one line per
    // refusal. An empty text would pass this comparison, npos being 0 - 1, but the two searches
    // above fail on it.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  }
}

// A table whose every slot is taken: a name that is not there probes all the
// way round and stops at its start slot.
TEST(LevelTableReader, AFullTableStopsWhenTheProbeComesRound) {
  const level_row_t rows[] = {{"BRAWLER_LEVEL_TUTORIAL", "t", "level_tutorial", "", "", 1, 0, 0, 0, 0, 0, 0}};
  const char* const story[] = {"BRAWLER_LEVEL_TUTORIAL"};
  std::vector<u8> p = written_payload(rows, 1, story, 1);
  // Points at the vector's own bytes, so the key written below is seen by the reader.
  level_table_t t = {p.data(), (u32)p.size()};
  // One level gives two slots, one of them free. The rest of the test depends on that: filling the
  // free one leaves no zero key to end a probe.
  ASSERT_EQ(read_u32(p.data() + 12), 2u);
  u8* keys = p.data() + 8 + (i32)read_u32(p.data() + 8);
  const u32 tutorial = hash_name("BRAWLER_LEVEL_TUTORIAL");
  // Flipping the lowest bit gives a different key whose first slot, with two slots, is the one the
  // tutorial does not occupy.
  const u32 other = tutorial ^ 1;  // the other slot, same record
  memcpy(keys + 4 * (other & 1), &other, 4);
  EXPECT_NE(level_record_find(&t, "BRAWLER_LEVEL_TUTORIAL"), nullptr);
  for (const char* absent : {"BRAWLER_LEVEL_CANYON", "BRAWLER_LEVEL_DOJO", "X"}) {
    EXPECT_EQ(level_record_find(&t, absent), nullptr) << absent;
  }
}

// Damaged payloads: every read that an offset or count would take outside the
// payload is refused. Each case changes one word of a good table; the reads
// run on a copy of exactly the payload's size, so AddressSanitizer sees any
// byte read past it.
TEST(LevelTableReader, OffsetsAndCountsOutsideThePayloadAreRefused) {
  const level_row_t rows[] = {{"BRAWLER_LEVEL_TUTORIAL", "str_t", "level_tutorial", "", "mus", 1, 0, 0, 0, 0, 0, 0},
                              {"BRAWLER_LEVEL_CANYON", "str_c", "level_canyon", "", "", 2, 0, 0, 0, 0, 0, 0}};
  const char* const story[] = {"BRAWLER_LEVEL_CANYON", "BRAWLER_LEVEL_TUTORIAL"};
  const std::vector<u8> good = written_payload(rows, 2, story, 2);
  const u32 size = (u32)good.size();
  {
    // The undamaged table must pass first, so that each refusal below can only come from the one
    // word changed.
    level_table_t t = {good.data(), size};
    ASSERT_TRUE(level_table_check(&t));
  }
  // Turns self-relative offsets into payload positions by adding the position of the field, so
  // that the cases can name the words to damage.
  const u32 records = 32 + read_u32(good.data() + 32);
  const u32 keys = 8 + read_u32(good.data() + 8);
  const u32 slot_record = 16 + read_u32(good.data() + 16);
  // The mask assumes four slots for two levels. The canyon may have been pushed on by a collision
  // with the tutorial, hence the walk from its first slot.
  const u32 canyon = hash_name("BRAWLER_LEVEL_CANYON") & 3;
  u32 canyon_slot = canyon;
  while (read_u32(good.data() + keys + 4 * canyon_slot) != hash_name("BRAWLER_LEVEL_CANYON")) {
    canyon_slot = (canyon_slot + 1) & 3;
  }
  const u32 canyon_record = records + 48 * read_u32(good.data() + slot_record + 4 * canyon_slot);
  // Some values sit right at a limit. The slot-to-record case puts the array at 16 + size - 16 - 4
  // = size - 4, where one of its four entries fits; the record case puts the array at size - 40,
  // too short for even one 48-byte record.
  struct {
    const char* what;
    u32 at;
    // The counts are chosen for overflow as well: 0x40000000 slots of 4 bytes come to 2^32, which
    // wraps to 0 in 32 bits, so a size check done in 32-bit arithmetic would let it through.
    u32 value;
    bool story_lost;   // level_story_count gives 0
    bool canyon_lost;  // the canyon's record is not found
  } cases[] = {
      {"the story list points past the end", 0, size, true, false},
      {"the story list points before the start", 0, (u32)-8, true, false},
      {"the story count runs past the end", 4, 0x20000000, true, false},
      {"the story is empty", 4, 0, true, false},
      {"the key array points past the end", 8, size, false, true},
      {"the slot count is not a power of two", 12, 3, false, true},
      {"the slot count is zero", 12, 0, false, true},
      {"the slot count runs the arrays past the end", 12, 0x40000000, false, true},
      {"the slot-to-record array points past the end", 16, size - 16 - 4, false, true},
      {"the record array points past the end", 32, size - 32 - 40, false, true},
      {"the canyon's record index runs past the end", slot_record + 4 * canyon_slot, 1000000, false, true},
      {"the canyon's record index is negative", slot_record + 4 * canyon_slot, (u32)-1, false, true},
      {"the canyon's file name points past the end", canyon_record + 12, size - canyon_record - 12, false, false},
      {"the first story name points past the end", 40, size, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts again from the good bytes, so damage never adds up from case to case.
    std::vector<u8> bad = good;
    memcpy(bad.data() + c.at, &c.value, 4);
    level_table_t t = {bad.data(), size};
    // The full check refuses every case, while the single calls below refuse only what their own
    // reads touch: with a bad story list the canyon is still found, and with bad keys the story
    // can still be counted.
    EXPECT_FALSE(level_table_check(&t));
    EXPECT_EQ(level_story_count(&t) == 0, c.story_lost);
    const level_record_t* r = level_record_find(&t, "BRAWLER_LEVEL_CANYON");
    EXPECT_EQ(r == nullptr, c.canyon_lost);
    if (r) {
      level_record_text(&t, r, LEVEL_TEXT_FILE_NAME);  // null or a text inside the payload
      level_record_text(&t, r, LEVEL_TEXT_TITLE_KEY);
    }
    // The good table has two entries, so index 2 also tries the first one past the end.
    for (u32 i = 0; i < 3; ++i) level_story_name(&t, i);
  }

  // A last text without its terminating zero: the payload cut before the zero.
  std::vector<u8> cut(good.begin(), good.end() - 1);
  level_table_t t = {cut.data(), (u32)cut.size()};
  EXPECT_FALSE(level_table_check(&t));
  EXPECT_EQ(level_story_name(&t, 1), nullptr);  // the last text written is the last story name
  level_table_t empty = {nullptr, 0};
  EXPECT_EQ(level_record_find(&empty, "BRAWLER_LEVEL_CANYON"), nullptr);
  EXPECT_EQ(level_story_count(&empty), 0u);
  EXPECT_FALSE(level_table_check(&empty));
  // The bytes behind the size are really there, so AddressSanitizer would stay silent; the result
  // alone shows that the reader compares the size with the head's 40 bytes first.
  level_table_t short_head = {good.data(), LEVEL_TABLE_HEAD_SIZE - 1};
  EXPECT_EQ(level_story_count(&short_head), 0u);

  // Fifty story entries are the most a table holds: the fifty-first, which still
  // lies inside the payload, is refused.
  std::vector<const char*> fifty(50, "BRAWLER_LEVEL_TUTORIAL");
  std::vector<u8> longest = written_payload(rows, 2, fifty.data(), 50);
  level_table_t fits = {longest.data(), (u32)longest.size()};
  EXPECT_TRUE(level_table_check(&fits));
  const u32 fifty_one = 51;
  memcpy(longest.data() + 4, &fifty_one, 4);
  // The count is only held against the payload's size: entry 51 would occupy bytes 240 to 243,
  // which exist. The limit of fifty is enforced by level_table_check, so code that relies on it
  // has to run that check first.
  EXPECT_EQ(level_story_count(&fits), 51u);
  EXPECT_FALSE(level_table_check(&fits));
}
