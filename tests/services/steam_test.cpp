// The Steam stand-in (persisted statistics, callbacks, gamepad text entry)
// and the Steam client service over it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "fatal_trap.h"
#include "opt/steam/steam.h"
#include "platform/platform.h"
#include "stats_file.h"
#include "temp_dir.h"

namespace {

const AppId_t k_app = 700010;

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void configure(AppId_t app, const std::string& folder, const char* language = nullptr, u8 overlay = 0) {
  steam_standin_settings_t s = {app, language, folder.c_str(), overlay, nullptr, nullptr, nullptr, nullptr, nullptr};
  steam_standin_configure(&s);
}

ISteamUserStats* user_stats() {
  return (ISteamUserStats*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(),
                                                                   STEAMUSERSTATS_INTERFACE_VERSION);
}
ISteamUtils* utils() {
  return (ISteamUtils*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), STEAMUTILS_INTERFACE_VERSION);
}

// A callback object that records what it was handed.
struct recorder_t {
  CCallbackBase base = {};
  std::vector<std::string>* log;
  std::string tag;
};

void record_run(CCallbackBase* self, void* param) {
  recorder_t* r = (recorder_t*)self->user;
  std::string line = r->tag + " " + std::to_string(r->base.m_iCallback);
  if (r->base.m_iCallback == UserStatsReceived_t::k_iCallback) {
    line += " result " + std::to_string(((UserStatsReceived_t*)param)->m_eResult);
  } else if (r->base.m_iCallback == UserAchievementStored_t::k_iCallback) {
    line += std::string(" ") + ((UserAchievementStored_t*)param)->m_rgchAchievementName;
  } else if (r->base.m_iCallback == GamepadTextInputDismissed_t::k_iCallback) {
    auto* d = (GamepadTextInputDismissed_t*)param;
    line += " submitted " + std::to_string(d->m_bSubmitted) + " length " + std::to_string(d->m_unSubmittedText);
  }
  r->log->push_back(line);
}

struct recorders_t {
  std::vector<std::string> log;
  std::vector<recorder_t*> all;
  void add(const char* tag, i32 id) {
    recorder_t* r = new recorder_t();
    r->base.run = record_run;
    r->base.user = r;
    r->log = &log;
    r->tag = tag;
    SteamAPI_RegisterCallback(&r->base, id);
    all.push_back(r);
  }
  ~recorders_t() {
    for (recorder_t* r : all) {
      SteamAPI_UnregisterCallback(&r->base);
      delete r;
    }
  }
};

class SteamStandin : public testing::Test {
 protected:
  void SetUp() override { configure(k_app, dir.root); }
  void TearDown() override {
    SteamAPI_Shutdown();
    configure(0, "");
  }
  // Starts the client and reads the statistics.
  void start() {
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_TRUE(SteamAPI_ISteamUserStats_RequestCurrentStats(user_stats()));
    SteamAPI_RunCallbacks();
  }
  std::string stats_path() {
    char path[STEAM_STANDIN_PATH_CAPACITY];
    EXPECT_TRUE(steam_standin_stats_path(path, sizeof path));
    return path;
  }
  temp_dir_t dir;
};

}  // namespace

// ---- the persisted file -----------------------------------------------------------------

TEST(SteamStatsFile, ParsesWhatItWritesAndRefusesTheRest) {
  const std::string head = "steam_standin_stats 1\napp 7\n";
  std::string many;
  for (int i = 0; i <= STEAM_STATS_ACHIEVEMENT_CAPACITY; ++i) many += "achievement A" + std::to_string(i) + " 1\n";
  const struct {
    const char* what;
    std::string text;
    bool good;
  } cases[] = {
      {"head only", head, true},
      {"entries, blank lines, no final line break",
       head + "\nachievement WIN 1\nachievement LOSE 0\n\nstat int Games -2147483648\nstat float Feet 0.1", true},
      {"another version", "steam_standin_stats 2\napp 7\n", false},
      {"another game", "steam_standin_stats 1\napp 8\n", false},
      {"no head", "achievement WIN 1\n", false},
      {"a head without its game", "steam_standin_stats 1\n", false},
      {"empty", "", false},
      {"an achievement twice", head + "achievement WIN 1\nachievement WIN 0\n", false},
      {"a statistic twice, across types", head + "stat int X 1\nstat float X 1\n", false},
      {"achieved neither 0 nor 1", head + "achievement WIN 2\n", false},
      {"an integer out of range", head + "stat int X 2147483648\n", false},
      {"an integer with junk", head + "stat int X 12a\n", false},
      {"a float that is not finite", head + "stat float X 1e39\n", false},
      {"a float spelled as a word", head + "stat float X nan\n", false},
      {"two spaces", head + "achievement  WIN 1\n", false},
      {"a carriage return", head + "achievement WIN 1\r\n", false},
      {"a field too many", head + "achievement WIN 1 extra\n", false},
      {"an unknown line", head + "badge WIN 1\n", false},
      {"a name too long", head + "achievement " + std::string(128, 'n') + " 1\n", false},
      {"a name with a control byte", head + "achievement W\x01N 1\n", false},
      {"more achievements than the table holds", head + many, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    steam_stats_t stats;
    ASSERT_EQ(steam_stats_parse(c.text.data(), c.text.size(), 7, &stats), c.good);
    if (!c.good) {
      EXPECT_EQ(stats.achievement_count + stats.stat_count, 0u);
      continue;
    }
    std::string written, rewritten;
    steam_stats_format(&stats, &written);
    steam_stats_t again;
    ASSERT_TRUE(steam_stats_parse(written.data(), written.size(), 7, &again));
    steam_stats_format(&again, &rewritten);
    EXPECT_EQ(rewritten, written);
  }
  // The entries of the second case, exactly.
  steam_stats_t stats;
  std::string text = cases[1].text;
  ASSERT_TRUE(steam_stats_parse(text.data(), text.size(), 7, &stats));
  ASSERT_EQ(stats.achievement_count, 2u);
  EXPECT_STREQ(stats.achievements[1].name, "LOSE");
  EXPECT_EQ(stats.achievements[0].achieved, 1);
  ASSERT_EQ(stats.stat_count, 2u);
  EXPECT_EQ(stats.stats[0].i, INT32_MIN);
  EXPECT_EQ(stats.stats[1].f, 0.1f);
}

// ---- the stand-in ----------------------------------------------------------------------

TEST_F(SteamStandin, AchievementsAndStatisticsPersistAcrossStartUps) {
  recorders_t rec;
  rec.add("r", UserStatsReceived_t::k_iCallback);
  rec.add("s", UserAchievementStored_t::k_iCallback);

  start();
  ISteamUserStats* stats = user_stats();
  EXPECT_TRUE(SteamAPI_ISteamUserStats_SetAchievement(stats, "ACH_WIN"));
  EXPECT_TRUE(SteamAPI_ISteamUserStats_SetAchievement(stats, "ACH_WIN"));  // once unlocked, stays so
  EXPECT_TRUE(SteamAPI_ISteamUserStats_ClearAchievement(stats, "ACH_LOSE"));
  EXPECT_FALSE(SteamAPI_ISteamUserStats_SetAchievement(stats, "has space"));
  EXPECT_TRUE(SteamAPI_ISteamUserStats_SetStatInt32(stats, "Games", 12));
  EXPECT_TRUE(SteamAPI_ISteamUserStats_SetStatFloat(stats, "Feet", 0.1f));
  EXPECT_FALSE(SteamAPI_ISteamUserStats_SetStatFloat(stats, "Games", 1.0f));  // an integer statistic
  ASSERT_TRUE(SteamAPI_ISteamUserStats_StoreStats(stats));
  ASSERT_TRUE(SteamAPI_ISteamUserStats_StoreStats(stats));  // nothing newly unlocked
  SteamAPI_RunCallbacks();
  SteamAPI_Shutdown();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"r 1101 result 1", "s 1103 ACH_WIN"}));

  // A second start-up on the same folder reads them back.
  rec.log.clear();
  start();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"r 1101 result 1"}));
  bool achieved = false;
  EXPECT_TRUE(SteamAPI_ISteamUserStats_GetAchievement(user_stats(), "ACH_WIN", &achieved));
  EXPECT_TRUE(achieved);
  EXPECT_TRUE(SteamAPI_ISteamUserStats_GetAchievement(user_stats(), "ACH_LOSE", &achieved));
  EXPECT_FALSE(achieved);
  EXPECT_FALSE(SteamAPI_ISteamUserStats_GetAchievement(user_stats(), "ACH_NEVER", &achieved));
  i32 games = 0;
  f32 feet = 0;
  EXPECT_TRUE(SteamAPI_ISteamUserStats_GetStatInt32(user_stats(), "Games", &games));
  EXPECT_TRUE(SteamAPI_ISteamUserStats_GetStatFloat(user_stats(), "Feet", &feet));
  EXPECT_EQ(games, 12);
  EXPECT_EQ(feet, 0.1f);
  // Each store renamed its own temporary; none is left beside the file.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(stats_path()).parent_path())) {
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

TEST_F(SteamStandin, NothingWorksBeforeTheStatisticsAreRead) {
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(SteamAPI_ISteamUserStats_SetAchievement(user_stats(), "ACH_WIN"));
  EXPECT_FALSE(SteamAPI_ISteamUserStats_StoreStats(user_stats()));
  SteamAPI_Shutdown();
  EXPECT_EQ(user_stats(), nullptr);
  EXPECT_FALSE(SteamAPI_ISteamUserStats_RequestCurrentStats(nullptr));
  EXPECT_EQ(SteamAPI_ISteamApps_GetCurrentGameLanguage(nullptr), std::string());
}

TEST_F(SteamStandin, ABrokenFileIsRefusedAndLeftAlone) {
  const std::string broken = "steam_standin_stats 1\napp 700010\nachievement ACH_WIN maybe\n";
  write_file(stats_path(), broken);
  recorders_t rec;
  rec.add("r", UserStatsReceived_t::k_iCallback);
  start();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"r 1101 result 2"}));
  EXPECT_FALSE(SteamAPI_ISteamUserStats_SetAchievement(user_stats(), "ACH_OTHER"));
  EXPECT_FALSE(SteamAPI_ISteamUserStats_StoreStats(user_stats()));
  EXPECT_EQ(host_file_text(stats_path()), broken);
}

TEST_F(SteamStandin, StartUpNeedsAGameAndAFolder) {
  configure(0, dir.root);
  EXPECT_FALSE(SteamAPI_Init());
  configure(k_app, "");
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_EQ(SteamAPI_GetHSteamUser(), 0);
  configure(k_app, dir.root);
  EXPECT_TRUE(SteamAPI_Init());
  EXPECT_TRUE(SteamAPI_Init());  // running already
  EXPECT_EQ(SteamAPI_GetHSteamUser(), 1);
  EXPECT_EQ(SteamInternal_FindOrCreateUserInterface(1, "STEAMUSERSTATS_INTERFACE_VERSION011"), nullptr);
  EXPECT_EQ(SteamInternal_FindOrCreateUserInterface(2, STEAMUSERSTATS_INTERFACE_VERSION), nullptr);
}

TEST_F(SteamStandin, CallbacksReachTheirObjectsInRegistrationOrder) {
  ASSERT_TRUE(SteamAPI_Init());
  recorders_t rec;
  rec.add("a", 500);
  rec.add("b", 501);
  rec.add("c", 500);
  EXPECT_TRUE(steam_standin_post_callback(500, nullptr, 0));
  EXPECT_TRUE(steam_standin_post_callback(501, nullptr, 0));
  EXPECT_TRUE(steam_standin_post_callback(502, nullptr, 0));  // nobody listens
  EXPECT_FALSE(steam_standin_post_callback(500, nullptr, STEAM_STANDIN_PAYLOAD_CAPACITY + 1));
  SteamAPI_RunCallbacks();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"a 500", "c 500", "b 501"}));

  // An object unregistered in the middle of a run hears nothing more.
  rec.log.clear();
  SteamAPI_UnregisterCallback(&rec.all[0]->base);
  EXPECT_EQ(rec.all[0]->base.m_nCallbackFlags & k_ECallbackFlagsRegistered, 0);
  steam_standin_post_callback(500, nullptr, 0);
  SteamAPI_RunCallbacks();
  SteamAPI_RunCallbacks();  // the queue is empty now
  EXPECT_EQ(rec.log, (std::vector<std::string>{"c 500"}));

  // The queue is bounded; a stopped client drops what waits.
  for (int i = 0; i < STEAM_STANDIN_QUEUE_CAPACITY; ++i) ASSERT_TRUE(steam_standin_post_callback(500, nullptr, 0));
  EXPECT_FALSE(steam_standin_post_callback(500, nullptr, 0));
  SteamAPI_Shutdown();
  rec.log.clear();
  ASSERT_TRUE(SteamAPI_Init());
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(rec.log.empty());
}

TEST_F(SteamStandin, GamepadTextEntryNeedsTheOverlayAndKeepsItsLimit) {
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(SteamAPI_ISteamUtils_ShowGamepadTextInput(utils(), k_EGamepadTextInputModeNormal,
                                                         k_EGamepadTextInputLineModeSingleLine, "Name", 10, ""));
  SteamAPI_Shutdown();
  configure(k_app, dir.root, nullptr, 1);
  ASSERT_TRUE(SteamAPI_Init());
  recorders_t rec;
  rec.add("d", GamepadTextInputDismissed_t::k_iCallback);
  EXPECT_FALSE(steam_standin_dismiss_gamepad_text_input(true, "x"));  // nothing open
  ASSERT_TRUE(SteamAPI_ISteamUtils_ShowGamepadTextInput(utils(), k_EGamepadTextInputModeNormal,
                                                        k_EGamepadTextInputLineModeSingleLine, "Name", 4, "ab"));
  EXPECT_FALSE(SteamAPI_ISteamUtils_ShowGamepadTextInput(utils(), k_EGamepadTextInputModeNormal,
                                                         k_EGamepadTextInputLineModeSingleLine, "Name", 4, "ab"));
  // "abc" and the first byte of a two-byte character fit 4 bytes: the cut keeps whole characters.
  ASSERT_TRUE(steam_standin_dismiss_gamepad_text_input(true, "abc\xC3\xA9"));
  SteamAPI_RunCallbacks();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"d 714 submitted 1 length 3"}));
  char text[8];
  EXPECT_EQ(SteamAPI_ISteamUtils_GetEnteredGamepadTextLength(utils()), 3u);
  EXPECT_FALSE(SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(utils(), text, 3));
  ASSERT_TRUE(SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(utils(), text, sizeof text));
  EXPECT_STREQ(text, "abc");

  ASSERT_TRUE(SteamAPI_ISteamUtils_ShowGamepadTextInput(utils(), k_EGamepadTextInputModeNormal,
                                                        k_EGamepadTextInputLineModeSingleLine, "Name", 4, "ab"));
  ASSERT_TRUE(steam_standin_dismiss_gamepad_text_input(false, nullptr));
  EXPECT_EQ(SteamAPI_ISteamUtils_GetEnteredGamepadTextLength(utils()), 0u);
  EXPECT_FALSE(SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(utils(), text, sizeof text));
}

// ---- the Steam client service ----------------------------------------------------------

namespace {

class SteamService : public testing::Test {
 protected:
  void SetUp() override {
    configure(0, "");
    use_folder(dir.root);
  }
  void TearDown() override {
    stop();
    configure(0, "");
  }
  static void use_folder(const std::string& folder) {
    snprintf(s_platform.app_data_folder, sizeof s_platform.app_data_folder, "%s", folder.c_str());
  }
  // What the game's shutdown does, and the release of the record it keeps.
  static void stop() {
    steam_shutdown(s_steam);
    SteamAPI_Shutdown();
    allocator_free(&g_default_allocator, s_steam);
    s_steam = nullptr;
  }
  temp_dir_t dir;
};

}  // namespace

TEST_F(SteamService, StartsAndReceivesTheStatisticsOnTheFirstTick) {
  steam_config_t config = {1, STEAM_APP_ID};
  ASSERT_EQ(steam_init(&config), 0);
  ASSERT_NE(s_steam, nullptr);
  EXPECT_EQ(s_steam->config.app_id, STEAM_APP_ID);
  EXPECT_EQ(s_steam->stats_received, 0);
  EXPECT_EQ(SteamAPI_ISteamUtils_GetAppID(steam_utils()), STEAM_APP_ID);
  EXPECT_STREQ(SteamAPI_ISteamApps_GetCurrentGameLanguage(steam_apps()), "english");
  steam_update();
  EXPECT_EQ(s_steam->stats_received, 1);

  // A second start leaves the running connection as it is.
  steam_callbacks_t* running = s_steam;
  EXPECT_EQ(steam_init(&config), -1);
  EXPECT_EQ(s_steam, running);
  EXPECT_TRUE(SteamAPI_ISteamUserStats_SetAchievement(steam_user_stats(), "ACH_WIN"));

  // Shutting down unregisters the three callbacks.
  steam_shutdown(s_steam);
  for (CCallbackBase* c : {&s_steam->user_stats_received, &s_steam->user_stats_stored,
                           &s_steam->user_achievement_stored}) {
    EXPECT_EQ(c->m_nCallbackFlags & k_ECallbackFlagsRegistered, 0);
  }
}

TEST_F(SteamService, WithoutSteamStartUpFailsOrStops) {
  steam_config_t quiet = {0, 0};  // no application id: the stand-in cannot start
  EXPECT_EQ(steam_init(&quiet), -2);
  EXPECT_EQ(s_steam, nullptr);
  steam_config_t strict = {1, 0};
  EXPECT_FATAL(steam_init(&strict), "SteamAPI_Init() failed (usually because Steam isn't running");
  EXPECT_FATAL(steam_init(nullptr), "so exiting app...");
  EXPECT_EQ(s_steam, nullptr);
  steam_update();  // nothing runs
}

TEST_F(SteamService, StatisticsOfAnotherGameAreIgnored) {
  steam_config_t config = {0, STEAM_APP_ID};
  ASSERT_EQ(steam_init(&config), 0);
  steam_update();
  s_steam->stats_received = 0;
  UserStatsReceived_t other = {STEAM_APP_ID + 1, k_EResultOK, 1};
  ASSERT_TRUE(steam_standin_post_callback(UserStatsReceived_t::k_iCallback, &other, sizeof other));
  steam_update();
  EXPECT_EQ(s_steam->stats_received, 0);
  UserStatsReceived_t ours = {STEAM_APP_ID, k_EResultOK, 1};
  ASSERT_TRUE(steam_standin_post_callback(UserStatsReceived_t::k_iCallback, &ours, sizeof ours));
  steam_update();
  EXPECT_EQ(s_steam->stats_received, 1);
}

TEST_F(SteamService, AFailedStoreIsTriedAgainEveryTick) {
  // A file where the folder should be: the stand-in cannot write until it is gone.
  std::string blocker = dir.path("blocker");
  write_file(blocker, "not a folder");
  use_folder(blocker);
  steam_config_t config = {0, STEAM_APP_ID};
  ASSERT_EQ(steam_init(&config), 0);
  steam_update();
  ASSERT_TRUE(SteamAPI_ISteamUserStats_SetAchievement(steam_user_stats(), "ACH_WIN"));
  s_steam->store_stats = 1;
  for (int tick = 0; tick < 3; ++tick) {
    steam_update();
    EXPECT_EQ(s_steam->store_stats, 1) << tick;
  }
  std::filesystem::remove(blocker);
  steam_update();
  EXPECT_EQ(s_steam->store_stats, 0);
  EXPECT_TRUE(std::filesystem::exists(blocker + "/steam_standin/stats_" + std::to_string(STEAM_APP_ID) + ".txt"));
}

TEST_F(SteamService, TheLanguageIsASettingOfTheStandin) {
  const std::string too_long(STEAM_STANDIN_LANGUAGE_CAPACITY, 'x');
  const struct {
    const char* setting;
    const char* language;
  } cases[] = {{nullptr, "english"}, {"", "english"}, {"german", "german"}, {too_long.c_str(), "english"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(null)");
    configure(0, "", c.setting);
    steam_config_t config = {0, STEAM_APP_ID};
    ASSERT_EQ(steam_init(&config), 0);
    EXPECT_STREQ(SteamAPI_ISteamApps_GetCurrentGameLanguage(steam_apps()), c.language);
    stop();
  }
}
