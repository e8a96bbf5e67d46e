// The Steam client service: the engine's one connection to Steam.
//
// steam_init starts the Steamworks API, registers the statistics callbacks and
// asks for the user's statistics; the record s_steam then holds the callbacks
// and two flags: whether the statistics have arrived (unlocks wait for them)
// and whether they need storing (set by a successful unlock). The game's tick
// calls steam_update before its services run; its shutdown calls
// steam_shutdown and then SteamAPI_Shutdown.
//
//     steam_config_t config = {1, STEAM_APP_ID};
//     steam_init(&config);                         // FATAL without Steam
//     ...
//     steam_update();                              // once a tick
//     const char* language = SteamAPI_ISteamApps_GetCurrentGameLanguage(steam_apps());
//     ...
//     steam_shutdown(s_steam);
//     SteamAPI_Shutdown();
//
// Steam here is the project's stand-in (steam_standin.h): steam_init tells it
// what a Steam client would know itself, the game's application id and the
// application-data folder (s_platform) where it keeps the statistics, and
// the environment's STEAM_STANDIN_LOBBY, STEAM_STANDIN_PERSONA and
// STEAM_STANDIN_FAULTS, the client's lobby settings (steam_standin.h). The
// record is never freed, so s_steam stays set after steam_shutdown; a program
// that wants to start again frees it (allocator_free on g_default_allocator)
// and clears s_steam first. Main thread only: callbacks run inside
// SteamAPI_RunCallbacks.
#pragma once

#include "core/types.h"
#include "steam_standin.h"

#ifndef VANTRIC_STEAM_APP_ID
#define VANTRIC_STEAM_APP_ID 0
#endif

// The game's Steam application id, a setting of the build.
enum : u32 { STEAM_APP_ID = VANTRIC_STEAM_APP_ID };

struct steam_config_t {
  u8 exit_on_failure;  // no Steam is FATAL rather than a result
  u32 app_id;
};

struct steam_callbacks_t {
  steam_config_t config;
  CCallbackBase user_stats_received;      // UserStatsReceived_t: sets stats_received for this game
  CCallbackBase user_stats_stored;        // UserStatsStored_t: nothing
  CCallbackBase user_achievement_stored;  // UserAchievementStored_t: nothing
  u8 stats_received;                      // the user's statistics have arrived
  u8 store_stats;                         // the next steam_update stores the statistics
};

// The running connection; null until steam_init succeeds.
extern steam_callbacks_t* s_steam;

// Starts Steam (null: exit on failure, application id 0). 0; -1 when s_steam
// exists already (it stays as it is); -2 when Steam cannot start or refuses
// the statistics request (FATAL instead when the config says exit on
// failure); -3 without memory for the record.
i32 steam_init(const steam_config_t* config);

// Unregisters the record's callbacks (those registered). The record stays.
void steam_shutdown(steam_callbacks_t* record);

// Once a tick while s_steam exists: stores the statistics while they need it
// (a failed store is tried again next tick), then runs Steam's callbacks.
void steam_update();

// The Steamworks interfaces, fetched once and cached while Steam runs; null
// while it does not.
ISteamUserStats* steam_user_stats();
ISteamApps* steam_apps();
ISteamUtils* steam_utils();
