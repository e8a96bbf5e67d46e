// The Steam client service: start-up, the statistics callbacks and the per-tick store.
#include "opt/steam/steam.h"

#include <stdlib.h>

#include "core/allocator.h"
#include "core/log.h"
#include "platform/platform.h"

steam_callbacks_t* s_steam;

// ---- interfaces -----------------------------------------------------------------

struct steam_interfaces_t {
  ISteamUserStats* user_stats;
  ISteamApps* apps;
  ISteamUtils* utils;
};

static steam_interfaces_t s_steam_interfaces;

static void steam_interfaces_fill(void* context) {
  steam_interfaces_t* interfaces = (steam_interfaces_t*)context;
  HSteamUser user = SteamAPI_GetHSteamUser();
  interfaces->user_stats =
      (ISteamUserStats*)SteamInternal_FindOrCreateUserInterface(user, STEAMUSERSTATS_INTERFACE_VERSION);
  interfaces->apps = (ISteamApps*)SteamInternal_FindOrCreateUserInterface(user, STEAMAPPS_INTERFACE_VERSION);
  interfaces->utils = (ISteamUtils*)SteamInternal_FindOrCreateUserInterface(user, STEAMUTILS_INTERFACE_VERSION);
}

static SteamContextInitData_t s_steam_context = {steam_interfaces_fill, 0, &s_steam_interfaces};

static const steam_interfaces_t* steam_interfaces() {
  return (const steam_interfaces_t*)SteamInternal_ContextInit(&s_steam_context);
}

ISteamUserStats* steam_user_stats() { return steam_interfaces()->user_stats; }
ISteamApps* steam_apps() { return steam_interfaces()->apps; }
ISteamUtils* steam_utils() { return steam_interfaces()->utils; }

// ---- callbacks ------------------------------------------------------------------

static void steam_on_user_stats_received(CCallbackBase* self, void* param) {
  steam_callbacks_t* record = (steam_callbacks_t*)self->user;
  const UserStatsReceived_t* received = (const UserStatsReceived_t*)param;
  if (received->m_nGameID == SteamAPI_ISteamUtils_GetAppID(steam_utils())) record->stats_received = 1;
}

static void steam_on_ignored(CCallbackBase*, void*) {}

// The record's callback members with their ids and handlers.
struct steam_callback_row_t {
  CCallbackBase steam_callbacks_t::*member;
  i32 id;
  void (*run)(CCallbackBase* self, void* param);
};

static const steam_callback_row_t k_steam_callbacks[] = {
    {&steam_callbacks_t::user_stats_received, UserStatsReceived_t::k_iCallback, steam_on_user_stats_received},
    {&steam_callbacks_t::user_stats_stored, UserStatsStored_t::k_iCallback, steam_on_ignored},
    {&steam_callbacks_t::user_achievement_stored, UserAchievementStored_t::k_iCallback, steam_on_ignored},
};

static void steam_unregister(steam_callbacks_t* record) {
  for (const steam_callback_row_t& row : k_steam_callbacks) {
    CCallbackBase* callback = &(record->*row.member);
    if (callback->m_nCallbackFlags & k_ECallbackFlagsRegistered) SteamAPI_UnregisterCallback(callback);
  }
}

// ---- start-up and shutdown ------------------------------------------------------

i32 steam_init(const steam_config_t* config) {
  if (s_steam) return -1;
  steam_config_t c = config ? *config : steam_config_t{1, 0};

  // What a Steam client would know without being told: the game and the user's folder.
  steam_standin_settings_t settings;
  steam_standin_get_settings(&settings);
  settings.app_id = c.app_id;
  settings.data_folder = s_platform.app_data_folder;
  // The Steam client's own configuration: which lobby world it joins, as whom, and the faults of its network.
  settings.lobby_service = getenv("STEAM_STANDIN_LOBBY");
  settings.persona = getenv("STEAM_STANDIN_PERSONA");
  settings.faults = getenv("STEAM_STANDIN_FAULTS");
  settings.lobby_password = getenv("STEAM_STANDIN_LOBBY_PASSWORD");
  settings.ice = getenv("STEAM_STANDIN_ICE");
  steam_standin_configure(&settings);

  if (!SteamAPI_Init()) {
    if (c.exit_on_failure) {
      LOG_FATAL(g_log_steam,
                "SteamAPI_Init() failed (usually because Steam isn't running or steam_appid.txt is missing) so "
                "exiting app...");
    }
    return -2;
  }

  steam_callbacks_t* record =
      (steam_callbacks_t*)allocator_alloc(&g_default_allocator, (i32)sizeof(steam_callbacks_t), 8);
  if (!record) return -3;
  *record = {};
  record->config = c;
  for (const steam_callback_row_t& row : k_steam_callbacks) {
    CCallbackBase* callback = &(record->*row.member);
    callback->run = row.run;
    callback->user = record;
    SteamAPI_RegisterCallback(callback, row.id);
  }
  s_steam = record;

  if (SteamAPI_ISteamUserStats_RequestCurrentStats(steam_user_stats())) return 0;
  steam_unregister(record);
  SteamAPI_Shutdown();
  allocator_free(&g_default_allocator, record);
  s_steam = nullptr;
  return -2;
}

void steam_shutdown(steam_callbacks_t* record) {
  if (record) steam_unregister(record);
}

void steam_update() {
  if (!s_steam) return;
  if (s_steam->store_stats) s_steam->store_stats = !SteamAPI_ISteamUserStats_StoreStats(steam_user_stats());
  SteamAPI_RunCallbacks();
}
