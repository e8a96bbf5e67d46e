// The achievement service: its table, unlock requests, the two backends, the
// unlock through the Steam stand-in, and the table the packer makes from its source.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "achievement/achievement.h"
#include "asset_writers/achievement_writer.h"
#include "asset_writers/file_out.h"
#include "asset_writers/xbd_writer.h"
#include "core/allocator.h"
#include "fatal_trap.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "opt/steam/steam.h"
#include "packer/packer.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

// Builds achievement tables in memory, writes them to a temporary folder mounted as the file
// system root, and drives the service one update at a time. Requests become queued commands; an
// update runs them through the backend's unlock function, and the outcomes come back as events.
// Recording backends turn those events into text in s_events, which the fixture empties before
// each of its tests. Steam is started on the same folder, so its state survives a stop and restart
// within one test. The last two tests use the packer instead, going from a JSON source to an
// archive.
const std::string k_long_name(100, 'n');

std::vector<u8> table_of(const std::vector<achievement_row_t>& rows) {
  // The result is a whole file, header included. Code that edits the payload has to skip
  // sizeof(xbd_header_t) bytes first.
  std::vector<u8> file;
  EXPECT_TRUE(achievement_table_write(rows.data(), (u32)rows.size(), &file));
  return file;
}

// Three kinds of record: an ordinary one, one with a null Steam name, and one whose 100-character
// name is longer than an event can carry. Tests rely on this order when they index entries.
std::vector<u8> default_table() {
  return table_of({{"first_blood", "ACH_FIRST_BLOOD"}, {"no_steam", nullptr}, {k_long_name.c_str(), "ACH_LONG"}});
}

// The events a run handed to the backend's update, before they were dropped.
std::vector<std::string> s_events;

// Called by achievement_update as the backend's update. It copies what it needs into strings,
// because the events are dropped once the update is over. An unlock becomes its result and name,
// such as "-100 first_blood".
void record_events(achievement_api_t* service, f32) {
  for (i32 i = 0; i < service->events.count; ++i) {
    const api_event_t& e = service->events.events[i];
    if (e.type == ACHIEVEMENT_EVENT_READY) {
      s_events.push_back(e.data ? "ready with data" : "ready");
    } else {
      const achievement_unlock_event_t* u = (const achievement_unlock_event_t*)e.data;
      s_events.push_back(std::to_string(u->result) + " " + u->name);
    }
  }
}

// Only the update function is replaced. The unlock functions are the real ones, so the recorded
// results come from the code under test.
const achievement_backend_t k_recording_steam = {record_events, achievement_unlock_steam, nullptr};
const achievement_backend_t k_recording_offline = {record_events, achievement_unlock_offline, nullptr};

// Owns the mounted folder and the services made through create(). A test that builds a service by
// other means has to destroy it itself.
class Achievements : public testing::Test {
 protected:
  void SetUp() override {
    s_events.clear();
    ASSERT_TRUE(fs_init());
    device = fs_mount_directory(dir.root.c_str(), nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(fs_mount(device, "root", "/", FS_MOUNT_READ), 0);
  }
  // Order matters: services go first, while Steam and the file system are still up, and the device
  // is destroyed before fs_shutdown. stop_steam also runs after tests that never called
  // start_steam.
  void TearDown() override {
    for (achievement_api_t* s : services) achievement_destroy(s);
    stop_steam();
    device->ops->destroy(device);
    fs_shutdown();
  }
  // Writes the path the service loads its table from, creating the folder on first use. Call it
  // before create(), since creation without a table stops the program.
  void put_table(const std::vector<u8>& file) {
    std::filesystem::create_directories(dir.path("properties"));
    ASSERT_TRUE(file_out_write(dir.path("properties/achievements.xbd").c_str(), file));
  }
  achievement_api_t* create(const achievement_backend_t* backend) {
    achievement_api_t* s = achievement_create(backend);
    services.push_back(s);
    return s;
  }
  // steam_init on the stand-in with its statistics in the test's folder, first tick included.
  void start_steam() {
    // The statistics are kept under this folder, so it must be set before steam_init. Because it
    // lies in the test's own temporary folder, a second start in the same test finds what the
    // first one stored.
    snprintf(s_platform.app_data_folder, sizeof s_platform.app_data_folder, "%s", dir.path("appdata").c_str());
    steam_config_t config = {0, STEAM_APP_ID};
    ASSERT_EQ(steam_init(&config), 0);
  }
  static void stop_steam() {
    steam_shutdown(s_steam);
    SteamAPI_Shutdown();
    allocator_free(&g_default_allocator, s_steam);
    // Cleared because a test may stop Steam itself and TearDown then stops it again; the freed
    // object must not be reached through the global.
    s_steam = nullptr;
  }
  temp_dir_t dir;
  fs_device_t* device = nullptr;
  std::vector<achievement_api_t*> services;
};

// The payload of a table file with one i32 overwritten, wrapped again with its checksum.
std::vector<u8> patched(std::vector<u8> file, u32 position, i32 value) {
  std::vector<u8> payload(file.begin() + sizeof(xbd_header_t), file.end());
  memcpy(payload.data() + position, &value, 4);
  EXPECT_TRUE(xbd_writer_write(XBD_TAG_ACHIEVEMENTS, payload.data(), payload.size(), &file));
  return file;
}

}  // namespace

TEST_F(Achievements, TheTableLoadsAndBrokenTablesAreRefused) {
  const std::vector<u8> good = default_table();
  const u32 payload_size = (u32)(good.size() - sizeof(xbd_header_t));
  std::vector<u8> other_kind = good;
  other_kind[0] ^= 1;
  std::vector<u8> bad_checksum = good;
  // Changes the payload but keeps the old header, so the stored checksum no longer matches.
  bad_checksum.back() ^= 1;
  std::vector<u8> unterminated;  // the last name loses its NUL
  {
    // Ends one byte early and is then wrapped again. The checksum is valid for the shortened
    // payload, which leaves the lost NUL as the only reason to refuse it.
    std::vector<u8> payload(good.begin() + sizeof(xbd_header_t), good.end() - 1);
    xbd_writer_write(XBD_TAG_ACHIEVEMENTS, payload.data(), payload.size(), &unterminated);
  }
  // Apart from the good table, each case breaks one thing. The count 1 << 28 asks for 268435456
  // records, far more than this small payload holds, and payload_size used as a name offset
  // reaches past the last byte.
  const struct {
    const char* what;
    std::vector<u8> file;
    i32 result;
  } cases[] = {
      {"a good table", good, 0},
      {"no file at all", {}, -100},
      {"shorter than its head", {1, 2, 3}, -100},
      {"another kind of table", other_kind, -100},
      {"a payload that does not match its checksum", bad_checksum, -100},
      {"no records", patched(good, 4, 0), -100},
      {"a negative record count", patched(good, 4, -1), -100},
      {"records past the payload", patched(good, 4, 1 << 28), -100},
      {"a negative offset to the records", patched(good, 0, -8), -100},
      {"a name before the payload", patched(good, 8, -9), -100},
      {"a name past the payload", patched(good, 8, (i32)payload_size), -100},
      {"a Steam name past the payload", patched(good, 8 + 16, (i32)payload_size), -100},
      {"a name without its end", unterminated, -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is shared by all cases, so the previous case's table has to go. Otherwise the
    // case with an empty file, which writes nothing, would load the table left before it.
    std::filesystem::remove(dir.path("properties/achievements.xbd"));
    if (!c.file.empty()) put_table(c.file);
    achievement_api_t* service = new achievement_api_t();
    // Loading directly returns the error code, whereas achievement_create would stop the program
    // on the same table. A refused load must also leave no half-filled table behind, hence the
    // checks on both fields.
    EXPECT_EQ(achievements_load(service), c.result);
    if (c.result != 0) {
      EXPECT_EQ(service->table, nullptr);
      EXPECT_EQ(service->entry_count, 0);
    } else {
      ASSERT_EQ(service->entry_count, 3);
      EXPECT_STREQ(achievement_entry_name(&service->entries[0]), "first_blood");
      EXPECT_STREQ(achievement_entry_steam_name(&service->entries[0]), "ACH_FIRST_BLOOD");
      EXPECT_EQ(achievement_entry_steam_name(&service->entries[1]), nullptr);
      EXPECT_EQ(service->entries[2].flag, 0);
    }
    achievement_destroy(service);
  }
}

TEST_F(Achievements, CreationLoadsTheTableOrStops) {
  // Has to run before put_table, while the folder still holds no table.
  EXPECT_FATAL(achievement_create(&g_achievement_backend_steam), "Failed to load achievements!");
  put_table(default_table());
  achievement_api_t* service = create(&k_recording_offline);
  EXPECT_EQ(service->ready, 1);
  EXPECT_EQ(service->backend, &k_recording_offline);
  // Creation itself queues the ready event. It carries no data, so the data buffer stays at 0
  // bytes, and the first update delivers it.
  ASSERT_EQ(service->events.count, 1);
  EXPECT_EQ(service->events.used, 0);
  achievement_update(service, 1.0f / 60);
  EXPECT_EQ(s_events, (std::vector<std::string>{"ready"}));
  EXPECT_EQ(service->events.count, 0);  // cleared unread
}

TEST_F(Achievements, RequestsQueueCommandsForKnownNamesOnly) {
  put_table(default_table());
  achievement_api_t* service = create(&g_achievement_backend_offline);
  achievement_service_add_command(service, "unknown");
  achievement_service_add_command(service, nullptr);
  achievement_service_add_command(nullptr, "first_blood");
  // A prefix of a known name must not match: the lookup compares whole names.
  achievement_service_add_command(service, "first_blo");
  EXPECT_EQ(service->commands.used, 0u);

  // A set flag on the entry drops the request, and so does a service that is not ready. Each is
  // tried alone and then restored, so that the later requests are accepted.
  service->entries[0].flag = 1;
  achievement_service_add_command(service, "first_blood");
  EXPECT_EQ(service->commands.used, 0u);
  service->entries[0].flag = 0;
  service->ready = 0;
  achievement_service_add_command(service, "first_blood");
  EXPECT_EQ(service->commands.used, 0u);
  service->ready = 1;

  // Equal requests are not merged: two commands of 16 bytes give 32. They stay queued, which is
  // why the filling loop below starts at 2 and adds 4094 more to reach 4096.
  achievement_service_add_command(service, "first_blood");
  achievement_service_add_command(service, "first_blood");
  ASSERT_EQ(service->commands.used, 32u);
  const achievement_command_t* second = (const achievement_command_t*)(service->commands.bytes + 16);
  EXPECT_EQ(second->head.type, ACHIEVEMENT_COMMAND_UNLOCK);
  EXPECT_EQ(second->head.size, 16u);
  EXPECT_EQ(second->entry, &service->entries[0]);

  // 65536 bytes hold 4096 commands; the next one stops the program.
  for (u32 i = 2; i < SERVICE_COMMAND_BYTES / 16; ++i) achievement_service_add_command(service, "no_steam");
  EXPECT_FATAL(achievement_service_add_command(service, "no_steam"),
               "achievement_add_command(0, 16) : command buffer overflow!");
}

// Both services record into the same s_events, so the expected list depends on the offline service
// being updated first. Each gets a single update, yet its unlock results are already in the list:
// commands run before the backend's update sees the events.
TEST_F(Achievements, BackendsAnswerEveryUnlock) {
  put_table(default_table());
  achievement_api_t* offline = create(&k_recording_offline);
  achievement_api_t* steam = create(&k_recording_steam);
  for (achievement_api_t* s : {offline, steam}) {
    achievement_service_add_command(s, "first_blood");
    achievement_service_add_command(s, k_long_name.c_str());
  }
  achievement_update(offline, 1.0f / 60);
  achievement_update(steam, 1.0f / 60);  // no Steam client: every unlock fails
  // An event keeps 63 characters of the name, so the 100-character one arrives cut. The request
  // still found its entry by the full name.
  const std::string cut(63, 'n');
  EXPECT_EQ(s_events, (std::vector<std::string>{"ready", "0 first_blood", "0 " + cut, "ready", "-100 first_blood",
                                                "-100 " + cut}));
  EXPECT_EQ(offline->commands.used, 0u);
}

TEST_F(Achievements, AnUnlockThroughSteamPersistsAcrossStartUps) {
  put_table(default_table());
  start_steam();
  achievement_api_t* service = create(&k_recording_steam);

  // Before Steam has delivered the statistics, unlocks fail.
  achievement_service_add_command(service, "first_blood");
  achievement_update(service, 1.0f / 60);
  steam_update();  // the statistics arrive
  // Two requests in one tick: two unlocks; a record without a Steam name still fails.
  achievement_service_add_command(service, "first_blood");
  achievement_service_add_command(service, "first_blood");
  achievement_service_add_command(service, "no_steam");
  achievement_update(service, 1.0f / 60);
  EXPECT_EQ(s_events, (std::vector<std::string>{"ready", "-100 first_blood", "0 first_blood", "0 first_blood",
                                                "-100 no_steam"}));
  // Two successful unlocks leave one pending store, a flag that the next steam_update clears.
  EXPECT_EQ(s_steam->store_stats, 1);
  steam_update();  // the next tick stores the statistics
  EXPECT_EQ(s_steam->store_stats, 0);
  stop_steam();

  // A second start-up of the stand-in on the same folder knows the unlock.
  start_steam();
  // The restarted Steam also has to deliver its statistics before they can be queried.
  steam_update();
  bool achieved = false;
  EXPECT_TRUE(SteamAPI_ISteamUserStats_GetAchievement(steam_user_stats(), "ACH_FIRST_BLOOD", &achieved));
  EXPECT_TRUE(achieved);
  // Here the query itself fails, unlike a known achievement that is merely locked. This test never
  // requested that unlock.
  EXPECT_FALSE(SteamAPI_ISteamUserStats_GetAchievement(steam_user_stats(), "ACH_LONG", &achieved));
}

// ---- the table source ---------------------------------------------------------

TEST(AchievementTable, ThePackerTurnsTheSourceIntoTheTable) {
  temp_dir_t dir;
  std::filesystem::create_directories(dir.path("src/properties"));
  std::filesystem::copy_file(ORRIN_ASSETS_DIR "/properties/achievements.xbd.json",
                             dir.path("src/properties/achievements.xbd.json"));
  // Takes the packer's messages so that they stay out of the test output.
  FILE* quiet = tmpfile();
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, quiet), 0);

  ASSERT_TRUE(fs_init());
  fs_device_t* folder = fs_mount_directory(dir.root.c_str(), nullptr);
  // The archive is read through the folder device, so it has to be destroyed before the folder at
  // the end.
  fs_device_t* archive = fs_mount_archive(folder, "assets.pie", FS_ARCHIVE_KEY, nullptr);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(fs_mount(archive, "assets", "/", FS_MOUNT_READ), 0);
  EXPECT_EQ(fs_open("properties/achievements.xbd.json", FS_READ), 0u);  // the source itself stays out
  achievement_api_t* service = achievement_create(&g_achievement_backend_steam);
  // The placeholder table as shipped: one entry per "name" of the source.
  std::ifstream source(ORRIN_ASSETS_DIR "/properties/achievements.xbd.json");
  const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  i32 names = 0;
  // Counts the quoted key wherever it appears in the text, so the source may use "name" for
  // achievements only.
  for (size_t at = text.find("\"name\""); at != std::string::npos; at = text.find("\"name\"", at + 1)) ++names;
  // Keeps the comparison below from passing on a source that could not be read or has been
  // emptied.
  ASSERT_GT(names, 20);
  ASSERT_EQ(service->entry_count, names);
  EXPECT_STREQ(achievement_entry_name(&service->entries[0]), "first_blood");
  EXPECT_STREQ(achievement_entry_steam_name(&service->entries[0]), "ACH_FIRST_BLOOD");
  achievement_destroy(service);
  archive->ops->destroy(archive);
  folder->ops->destroy(folder);
  fs_shutdown();
  fclose(quiet);
}

TEST(AchievementTable, ThePackerRefusesABrokenSource) {
  // Each message is a fragment to be found in the packer's first line of output. Indexes in
  // messages start at 0, so "achievement 1" is the second entry, and an absent kind is reported as
  // an empty one.
  const struct {
    const char* what;
    const char* source;
    const char* message;
  } cases[] = {
      {"an unknown kind", R"({"kind": "trophies", "achievements": [{"name": "a"}]})",
       "unknown table kind \"trophies\""},
      {"no kind", R"({"achievements": [{"name": "a"}]})", "unknown table kind \"\""},
      {"no list", R"({"kind": "achievements"})", "must be an array"},
      {"an empty list", R"({"kind": "achievements", "achievements": []})", "must be an array"},
      {"an achievement without a name", R"({"kind": "achievements", "achievements": [{"name": "a"}, {"steam": "S"}]})",
       "achievement 1 has no \"name\""},
      {"a name twice", R"({"kind": "achievements", "achievements": [{"name": "a"}, {"name": "a"}]})",
       "the same name"},
      {"not JSON", R"({"kind": )", "is not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per case, so an archive or source from an earlier case cannot affect the check
    // that no archive was written.
    temp_dir_t dir;
    std::filesystem::create_directories(dir.path("src/properties"));
    // The temporary stream closes at the end of this statement, so the source is complete on disk
    // before the packer reads it.
    std::ofstream(dir.path("src/properties/achievements.xbd.json")) << c.source;
    FILE* err = tmpfile();
    EXPECT_EQ(packer_pack(dir.path("src").c_str(), dir.path("assets.pie").c_str(), FS_ARCHIVE_KEY, err), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path("assets.pie")));
    // The packer left the position at the end of what it wrote; reading has to start from the
    // beginning.
    rewind(err);
    char line[512] = {};
    EXPECT_TRUE(fgets(line, sizeof line, err));
    EXPECT_NE(strstr(line, c.message), nullptr) << line;
    fclose(err);
  }
}
