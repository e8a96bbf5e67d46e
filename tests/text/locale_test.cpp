// Locale string tables: the placeholder languages packed and read back,
// lookups with probing, the language switch and its two-letter fallback, and
// every malformed file refused, with real files in a temporary folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/locale_writer.h"
#include "core/hash.h"
#include "fatal_trap.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "opt/locale/locale.h"
#include "packer/packer.h"
#include "temp_dir.h"
#include "text/font.h"

namespace {

typedef std::vector<u8> bytes_t;

void set_u32(bytes_t* b, u64 at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (u8)(v >> (8 * i));
}

u32 get_u32(const bytes_t& b, u64 at) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v |= (u32)b[at + i] << (8 * i);
  return v;
}

bytes_t write_tables(const std::vector<locale_writer_language_t>& languages) {
  bytes_t file;
  std::string error;
  EXPECT_TRUE(locale_writer_write(languages, &file, &error)) << error;
  return file;
}

// Languages of the given names, each with str_location = "<name> location".
bytes_t tables_of(const std::vector<std::string>& names) {
  std::vector<locale_writer_language_t> languages;
  for (const std::string& n : names) languages.push_back({n, {{"str_location", n + " location"}}});
  return write_tables(languages);
}

class Locale : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs_init()); }
  void TearDown() override {
    locale_shutdown();
    if (archive) archive->ops->destroy(archive);
    if (folder) folder->ops->destroy(folder);
    fs_shutdown();
  }

  // Mounts the temporary folder and loads `name` from it.
  void init_from(const char* name) {
    if (!folder) {
      folder = fs_mount_directory(dir.root.c_str(), nullptr);
      ASSERT_EQ(fs_mount(folder, "tmp", "/", FS_MOUNT_READ), 0);
    }
    locale_desc_t desc = {name};
    locale_init(&desc);
  }

  void init_with(const bytes_t& file) {
    ASSERT_TRUE(file_out_write(dir.path("locale.strings").c_str(), file));
    init_from("locale.strings");
  }

  const char* current() { return locale_language_name(s_locale->language); }

  temp_dir_t dir;
  fs_device_t* folder = nullptr;
  fs_device_t* archive = nullptr;
};

TEST_F(Locale, WithoutTablesEveryKeyShowsAsItself) {
  const char* key = "str_location";
  for (const char* path : {(const char*)nullptr, "missing.strings"}) {
    if (path) {
      init_from(path);
    } else {
      locale_init(nullptr);
    }
    EXPECT_EQ(locale_get(key), key);
    EXPECT_STREQ(locale_get(nullptr), "[ERROR]");
    locale_set_language("ja-jp");
    EXPECT_EQ(locale_find_language("en-us", 0), nullptr);
    EXPECT_EQ(s_font_wrap_text, font_wrap_text);
    EXPECT_FATAL(locale_init(nullptr), "Locale is already initialized!");
    locale_shutdown();
  }
  EXPECT_EQ(locale_get(key), key);  // before any init
}

// The placeholder sources through the packer, read back from the archive the way the game mounts it.
TEST_F(Locale, PlaceholderLanguagesRoundTripThroughThePacker) {
  fs_shutdown();  // the packer brings up a file system of its own
  std::filesystem::create_directories(dir.path("src"));
  std::filesystem::copy(std::string(ORRIN_ASSETS_DIR) + "/strings", dir.path("src/strings"),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
  ASSERT_TRUE(fs_init());
  folder = fs_mount_directory(dir.root.c_str(), nullptr);
  archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
  EXPECT_EQ(fs_open("strings/en-us.strings.txt", FS_READ), 0u);  // sources are not packed

  locale_desc_t desc = {"strings/locale.strings"};
  locale_init(&desc);
  ASSERT_NE(s_locale->data, nullptr);
  EXPECT_STREQ(current(), "en-us");
  const char* location = locale_get("str_location");
  EXPECT_STREQ(location, "Location");
  EXPECT_STREQ(locale_get("str_confirm_quit"), "Quit the game?\nUnsaved progress is lost.");
  EXPECT_EQ(s_font_wrap_text, font_wrap_text);

  locale_set_language("ja-jp");
  EXPECT_STREQ(locale_get("str_location"), "場所");
  EXPECT_STREQ(locale_get("str_confirm_quit"), "ゲームを終了しますか？\n保存していない進行状況は失われます。");
  EXPECT_EQ(s_font_wrap_text, font_wrap_text_ja_jp);
  EXPECT_STREQ(location, "Location");  // texts fetched earlier stay valid
  const char* unknown = "str_not_in_the_file";
  EXPECT_EQ(locale_get(unknown), unknown);
}

// Tables that are damaged or missing are skipped with one line naming them.
TEST_F(Locale, SkippedTablesLogOneLineNamingThem) {
  ASSERT_TRUE(file_out_write(dir.path("broken.strings").c_str(), std::vector<u8>(40, 0xEE)));
  for (const char* name : {"broken.strings", "missing.strings"}) {
    testing::internal::CaptureStderr();
    init_from(name);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("locale tables [") + name + "]"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    EXPECT_EQ(locale_get("str_location"), std::string("str_location"));
    locale_shutdown();
  }
}

// A byte-order mark before a source's first line is skipped, not read into its first key.
TEST_F(Locale, AByteOrderMarkBeforeASourceIsSkipped) {
  fs_shutdown();  // the packer brings up a file system of its own
  std::filesystem::create_directories(dir.path("src/strings"));
  ASSERT_TRUE(file_out_write(dir.path("src/strings/en-us.strings.txt").c_str(),
                             std::vector<u8>{0xEF, 0xBB, 0xBF, 's', 't', 'r', '_', 'a', ' ', '=', ' ', 'A', '\n'}));
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);
  ASSERT_TRUE(fs_init());
  folder = fs_mount_directory(dir.root.c_str(), nullptr);
  archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
  locale_desc_t desc = {"strings/locale.strings"};
  locale_init(&desc);
  EXPECT_STREQ(locale_get("str_a"), "A");
}

TEST_F(Locale, LanguageSwitchFallsBackToTheFirstTwoLetters) {
  init_with(tables_of({"en-gb", "en-us", "zh-cn", "zh-tw", "fr-fr"}));
  EXPECT_STREQ(current(), "en-us");  // chosen at init wherever it stands
  struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"zh-hk", "zh-cn"},   // no zh-hk: the first "zh" language
      {"zh-tw", "zh-tw"},   // an exact name
      {"xx-yy", "zh-tw"},   // nothing matches: the current language stays
      {"fr", "fr-fr"},      // a prefix of the whole name
      {"en", "en-gb"},      // the first language beginning so
      {"e", "en-gb"},       // too short for either rule
      {nullptr, "en-gb"},
  };
  for (const auto& c : cases) {
    locale_set_language(c.name);
    EXPECT_STREQ(current(), c.expected) << (c.name ? c.name : "null");
    EXPECT_EQ(locale_get("str_location"), std::string(c.expected) + " location");
  }
  locale_set_language("zh-hk");
  EXPECT_EQ(s_font_wrap_text, font_wrap_text_zh_cn);
  EXPECT_EQ(locale_find_language("zh-hk", 2), locale_find_language("zh-cn", 0));
}

TEST_F(Locale, InitWithoutEnUsTakesAnEnglishOrTheFirstLanguage) {
  init_with(tables_of({"de-de", "en-gb"}));
  EXPECT_STREQ(current(), "en-gb");
  locale_shutdown();
  init_with(tables_of({"de-de", "fr-fr"}));
  EXPECT_STREQ(current(), "de-de");
}

// Two keys would have the last slot of a four-slot table: the second wraps round to slot 0.
TEST_F(Locale, CollidingKeysProbeAndWrap) {
  std::vector<std::string> last_slot;
  for (i32 i = 0; last_slot.size() < 3; ++i) {
    std::string key = "key_" + std::to_string(i);
    if ((hash_name(key.c_str()) & 3) == 3) last_slot.push_back(key);
  }
  bytes_t file = write_tables({{"en-us", {{last_slot[0], "first"}, {last_slot[1], "second"}}}});
  ASSERT_EQ(get_u32(file, 4), 4u);
  EXPECT_EQ(get_u32(file, 24 + 4 * 3), hash_name(last_slot[0].c_str()));
  EXPECT_EQ(get_u32(file, 24 + 4 * 0), hash_name(last_slot[1].c_str()));
  init_with(file);
  EXPECT_STREQ(locale_get(last_slot[0].c_str()), "first");
  EXPECT_STREQ(locale_get(last_slot[1].c_str()), "second");
  // A missing key of the same start slot probes past both to an empty slot.
  EXPECT_EQ(locale_get(last_slot[2].c_str()), last_slot[2].c_str());

  // With no empty slot left, a missing key stops on coming back to its start.
  locale_shutdown();
  set_u32(&file, 24 + 4 * 1, 0x12345u);
  set_u32(&file, 24 + 4 * 2, 0x23456u);
  init_with(file);
  EXPECT_STREQ(locale_get(last_slot[1].c_str()), "second");
  EXPECT_EQ(locale_get(last_slot[2].c_str()), last_slot[2].c_str());
}

// Each broken file is refused at load, so every key shows as itself.
TEST_F(Locale, MalformedTablesAreRefused) {
  const bytes_t good = write_tables({{"en-us", {{"str_a", "A"}, {"str_b", "B"}}}, {"ja-jp", {{"str_a", "あ"}}}});
  const u64 capacity = get_u32(good, 4);  // 4
  const u64 keys = 24, indices = keys + 4 * capacity, languages = indices + 4 * capacity;
  u64 used = 0;  // an occupied slot
  while (get_u32(good, keys + 4 * used) == 0) ++used;
  const u64 first_table = languages + 8 + get_u32(good, languages + 8);

  ASSERT_TRUE(locale_tables_valid(good.data(), (i32)good.size()));
  struct {
    const char* what;
    u64 at;   // a word to overwrite, or ~0 to cut the file
    u32 value;  // the new word, or the new size
  } cases[] = {
      {"shorter than the header", ~0ull, 23},
      {"last text not terminated", ~0ull, (u32)good.size() - 1},
      {"capacity 0", 4, 0},
      {"capacity not a power of two", 4, 3},
      {"capacity beyond the file", 4, 1u << 20},
      {"key array beyond the end", 0, (u32)good.size()},
      {"string-index array before the start", 8, (u32)-9},
      {"language table past the end", 16, (u32)good.size() - 16},
      {"too many languages", 20, 1000},
      {"language name outside the file", languages, 0x7FFFFFF0u},
      {"string table outside the file", languages + 8, (u32)-1000},
      {"negative string index", indices + 4 * used, (u32)-1},
      {"string index beyond the string tables", indices + 4 * used, 1000},
      {"text offset outside the file", first_table, (u32)good.size()},
  };
  for (const auto& c : cases) {
    bytes_t bad = good;
    if (c.at == ~0ull) {
      bad.resize(c.value);
    } else {
      set_u32(&bad, c.at, c.value);
    }
    EXPECT_FALSE(locale_tables_valid(bad.data(), (i32)bad.size())) << c.what;
    init_with(bad);
    EXPECT_EQ(s_locale->data, nullptr) << c.what;
    EXPECT_STREQ(locale_get("str_a"), "str_a") << c.what;
    locale_shutdown();
  }
}

TEST_F(Locale, WriterAndSourceRefuseWhatTheTablesCannotHold) {
  struct {
    const char* what;
    std::vector<locale_writer_language_t> languages;
  } refused[] = {
      {"no languages", {}},
      {"a language twice", {{"en-us", {{"a", "1"}}}, {"en-us", {{"a", "2"}}}}},
      {"a key twice", {{"en-us", {{"a", "1"}, {"a", "2"}}}}},
      {"an empty key", {{"en-us", {{"", "1"}}}}},
      {"a zero byte in a text", {{"en-us", {{"a", std::string("x\0y", 3)}}}}},
  };
  for (const auto& c : refused) {
    bytes_t file;
    std::string error;
    EXPECT_FALSE(locale_writer_write(c.languages, &file, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }

  // A key that one language lacks shows its name there.
  init_with(write_tables({{"en-us", {{"str_a", "A"}}}, {"ja-jp", {{"str_b", "び"}}}}));
  EXPECT_STREQ(locale_get("str_b"), "str_b");
  locale_set_language("ja-jp");
  EXPECT_STREQ(locale_get("str_a"), "str_a");
  EXPECT_STREQ(locale_get("str_b"), "び");

  locale_writer_language_t language;
  std::string error;
  ASSERT_TRUE(locale_source_parse("# c\n\n  str_a =  a # b \\\\ \\n c  \r\nstr_b=\n", "en-us", &language, &error));
  ASSERT_EQ(language.strings.size(), 2u);
  EXPECT_EQ(language.strings[0].second, "a # b \\ \n c");
  EXPECT_EQ(language.strings[1].second, "");
  EXPECT_FALSE(locale_source_parse("a = 1\nno equals sign\n", "en-us", &language, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_FALSE(locale_source_parse("a = \\t\n", "en-us", &language, &error));
  EXPECT_TRUE(locale_source_is_source("strings/ja-jp.strings.txt"));
  EXPECT_EQ(locale_source_language("strings/ja-jp.strings.txt"), "ja-jp");
  EXPECT_FALSE(locale_source_is_source("strings/sub/ja-jp.strings.txt"));
  EXPECT_FALSE(locale_source_is_source("other/ja-jp.strings.txt"));
}

TEST_F(Locale, PackerRefusesABrokenSourceNamingIt) {
  fs_shutdown();
  std::filesystem::create_directories(dir.path("src/strings"));
  const char text[] = "str_a = A\nbroken line\n";
  std::filesystem::create_directories(dir.path("src/strings"));
  ASSERT_TRUE(file_out_write(dir.path("src/strings/en-us.strings.txt").c_str(), text, sizeof text - 1));
  FILE* err = tmpfile();
  EXPECT_EQ(packer_pack(dir.path("src").c_str(), dir.path("a.pie").c_str(), 0, err), PACKER_EXIT_FAILED);
  rewind(err);
  char line[512] = {0};
  ASSERT_NE(fgets(line, sizeof line, err), nullptr);
  fclose(err);
  EXPECT_NE(strstr(line, "strings/en-us.strings.txt: line 2"), nullptr) << line;
  EXPECT_FALSE(std::filesystem::exists(dir.path("a.pie")));
  ASSERT_TRUE(fs_init());
}

}  // namespace
