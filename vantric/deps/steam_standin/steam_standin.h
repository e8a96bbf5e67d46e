// The Steam stand-in: the Steamworks client calls the engine makes, served by a
// small library of our own, so the program runs without a Steam client.
//
//     steam_standin_settings_t settings;
//     steam_standin_get_settings(&settings);
//     settings.app_id = 480;
//     settings.data_folder = "/home/me/.local/share";
//     steam_standin_configure(&settings);   // what a Steam client would know itself
//     if (SteamAPI_Init()) {
//       SteamAPI_RegisterCallback(&received, UserStatsReceived_t::k_iCallback);
//       ISteamUserStats* stats = (ISteamUserStats*)SteamInternal_FindOrCreateUserInterface(
//           SteamAPI_GetHSteamUser(), STEAMUSERSTATS_INTERFACE_VERSION);
//       SteamAPI_ISteamUserStats_RequestCurrentStats(stats);
//       ...  // once a tick: SteamAPI_RunCallbacks();
//       SteamAPI_Shutdown();
//     }
//
// What it keeps: the user's achievements and statistics of the configured
// game, persisted in "<data folder>/steam_standin/stats_<app id>.txt"
// (stats_file.h), read by RequestCurrentStats and replaced whole, through a
// temporary file and a rename, by StoreStats. The game language is a setting
// (default STEAM_STANDIN_DEFAULT_LANGUAGE, "english" unless the build says
// otherwise). Callbacks wait in a bounded queue until SteamAPI_RunCallbacks
// hands each to every callback object registered for its id.
//
// What it does not do: there is no overlay, so the gamepad text input is
// refused unless the settings say an overlay is there; then the entry stays
// open until steam_standin_dismiss_gamepad_text_input plays the user's part.
// There is no achievement schema: any well-formed name (1-127 bytes of
// printable ASCII without spaces) is an achievement or statistic the first
// time it is set. Main thread only; nothing here locks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// ---- types of the Steamworks API ------------------------------------------------------

typedef int32_t HSteamUser;
typedef uint32_t AppId_t;

enum EResult : int32_t {
  k_EResultOK = 1,
  k_EResultFail = 2,
};

enum EGamepadTextInputMode : int32_t {
  k_EGamepadTextInputModeNormal = 0,
  k_EGamepadTextInputModePassword = 1,
};

enum EGamepadTextInputLineMode : int32_t {
  k_EGamepadTextInputLineModeSingleLine = 0,
  k_EGamepadTextInputLineModeMultipleLines = 1,
};

// Callback payloads, each with its callback id. Game ids are application ids.
struct UserStatsReceived_t {
  enum { k_iCallback = 1101 };
  uint64_t m_nGameID;
  EResult m_eResult;  // k_EResultFail when the persisted file could not be read
  uint64_t m_steamIDUser;
};

struct UserStatsStored_t {
  enum { k_iCallback = 1102 };
  uint64_t m_nGameID;
  EResult m_eResult;
};

struct UserAchievementStored_t {
  enum { k_iCallback = 1103 };
  uint64_t m_nGameID;
  bool m_bGroupAchievement;
  char m_rgchAchievementName[128];
  uint32_t m_nCurProgress;
  uint32_t m_nMaxProgress;
};

struct GamepadTextInputDismissed_t {
  enum { k_iCallback = 714 };
  bool m_bSubmitted;
  uint32_t m_unSubmittedText;  // bytes of the submitted text, without the NUL
  AppId_t m_unAppID;
};

// ---- callbacks ------------------------------------------------------------------------

enum : uint8_t { k_ECallbackFlagsRegistered = 0x01 };

// A callback object: `run` receives the payload of every callback of its id.
// The caller owns the object and must unregister it before it goes away.
struct CCallbackBase {
  uint8_t m_nCallbackFlags;  // k_ECallbackFlagsRegistered while registered
  int32_t m_iCallback;       // the id it is registered for
  void (*run)(CCallbackBase* self, void* param);
  void* user;
};

enum { STEAM_STANDIN_CALLBACK_CAPACITY = 64 };  // registered callback objects

// Registers `callback` for callback id `id`; registering it again only
// changes its id. Registration does not need a running client. An object
// that finds the table full stays unregistered (its flag stays clear).
void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t id);

// Unregisters `callback`; an object that is not registered is ignored.
void SteamAPI_UnregisterCallback(CCallbackBase* callback);

// Hands every callback queued before the call to each object registered for
// its id, in registration order. Callbacks queued meanwhile wait for the next
// call. Does nothing while the client is not running.
void SteamAPI_RunCallbacks();

// ---- start-up and interfaces ----------------------------------------------------------

// Starts the client with the settings of the last steam_standin_configure.
// False without an application id or a data folder; true, changing nothing,
// when it runs already.
bool SteamAPI_Init();

// Stops the client: statistics in memory, queued callbacks and an open text
// entry are dropped. Registrations stay. Nothing happens when it is not running.
void SteamAPI_Shutdown();

// The current user: 1 while the client runs, else 0.
HSteamUser SteamAPI_GetHSteamUser();

#define STEAMUSERSTATS_INTERFACE_VERSION "STEAMUSERSTATS_INTERFACE_VERSION012"
#define STEAMAPPS_INTERFACE_VERSION "STEAMAPPS_INTERFACE_VERSION008"
#define STEAMUTILS_INTERFACE_VERSION "SteamUtils010"

struct ISteamUserStats;
struct ISteamApps;
struct ISteamUtils;

// The interface of `version` for `user`, or null when the client is not
// running, the user is not the current one or the version is not one above.
void* SteamInternal_FindOrCreateUserInterface(HSteamUser user, const char* version);

// A cache of interface pointers, filled by `init` (which receives `context`)
// the first time and again whenever the client has started or stopped since,
// so pointers of a stopped client are never handed out. Returns `context`.
struct SteamContextInitData_t {
  void (*init)(void* context);
  uintptr_t counter;  // 0 before the first fill
  void* context;
};
void* SteamInternal_ContextInit(void* context_init_data);

// ---- ISteamUserStats ------------------------------------------------------------------
// Every call is refused (false) without a running client and the interface
// of SteamInternal_FindOrCreateUserInterface; all but RequestCurrentStats also
// until the statistics have been read. The tables hold 128 achievements and
// 128 statistics (stats_file.h).

// Reads the persisted file (a missing one is an empty record) and queues
// UserStatsReceived_t: k_EResultOK, or k_EResultFail for a file that cannot be
// read or parsed. Such a file is left alone: the statistics stay unread, so
// nothing can overwrite it. True when the request was made.
bool SteamAPI_ISteamUserStats_RequestCurrentStats(ISteamUserStats* self);

// *achieved receives whether `name` is unlocked; false for an unknown name.
bool SteamAPI_ISteamUserStats_GetAchievement(ISteamUserStats* self, const char* name, bool* achieved);

// Unlocks (Set) or locks (Clear) `name` in memory; StoreStats persists it.
// False for a malformed name or a full table.
bool SteamAPI_ISteamUserStats_SetAchievement(ISteamUserStats* self, const char* name);
bool SteamAPI_ISteamUserStats_ClearAchievement(ISteamUserStats* self, const char* name);

// Statistics are 32-bit integers or floats; a name keeps the type it was
// first set with. Get is false for an unknown name or the other type, Set
// for the other type, a malformed name, a full table or a float that is not finite.
bool SteamAPI_ISteamUserStats_GetStatInt32(ISteamUserStats* self, const char* name, int32_t* data);
bool SteamAPI_ISteamUserStats_GetStatFloat(ISteamUserStats* self, const char* name, float* data);
bool SteamAPI_ISteamUserStats_SetStatInt32(ISteamUserStats* self, const char* name, int32_t data);
bool SteamAPI_ISteamUserStats_SetStatFloat(ISteamUserStats* self, const char* name, float data);

// Writes the file and queues UserStatsStored_t, then UserAchievementStored_t
// for every achievement unlocked since the last store. False, queueing
// nothing, when the file cannot be written; the old file stays whole.
bool SteamAPI_ISteamUserStats_StoreStats(ISteamUserStats* self);

// ---- ISteamApps -----------------------------------------------------------------------

// The game language of the settings; "" without a running client.
const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(ISteamApps* self);

// ---- ISteamUtils ----------------------------------------------------------------------

// The application id of the settings; 0 without a running client.
AppId_t SteamAPI_ISteamUtils_GetAppID(ISteamUtils* self);

enum { STEAM_STANDIN_TEXT_CAPACITY = 512 };  // bytes of an entered text, NUL included

// Opens the gamepad text entry: true when the settings say there is an
// overlay and no entry is open. The entered text will hold at most
// `char_max` bytes (capped at STEAM_STANDIN_TEXT_CAPACITY - 1).
bool SteamAPI_ISteamUtils_ShowGamepadTextInput(ISteamUtils* self, EGamepadTextInputMode mode,
                                               EGamepadTextInputLineMode line_mode, const char* description,
                                               uint32_t char_max, const char* existing_text);

// The bytes of the text submitted last, without the NUL; 0 when none.
uint32_t SteamAPI_ISteamUtils_GetEnteredGamepadTextLength(ISteamUtils* self);

// Copies the text submitted last (NUL-terminated) into `text`; false when
// there is none or it does not fit `size` bytes.
bool SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(ISteamUtils* self, char* text, uint32_t size);

// ---- users, friends, lobbies and peer messages ----------------------------------------
// A lobby world: this process's alone, or that of every process connected to
// the same steam_lobby_service (settings.lobby_service). Users are
// 0x0110000100000000 | n, n counted per connection (1 without a service);
// lobbies 0x0184000000000000 | n. Every other user is a friend. Calls that
// ask the world (create, join, list) give a call handle, never 0, whose
// result reaches the call-result object registered for it in a later
// SteamAPI_RunCallbacks; lobby data and membership as the world last told
// this client. Lost contact with the service ends every member's presence
// (LobbyChatUpdate_t, disconnected) and every session (SessionFailed_t).

typedef uint64_t SteamAPICall_t;

#define STEAMUSER_INTERFACE_VERSION "SteamUser021"
#define STEAMFRIENDS_INTERFACE_VERSION "SteamFriends017"
#define STEAMMATCHMAKING_INTERFACE_VERSION "SteamMatchMaking009"
#define STEAMNETWORKINGMESSAGES_INTERFACE_VERSION "SteamNetworkingMessages002"

struct ISteamUser;
struct ISteamFriends;
struct ISteamMatchmaking;
struct ISteamNetworkingMessages;

enum : int32_t {
  k_EResultNoConnection = 3,
  k_EResultInvalidParam = 8,
};

enum : int32_t { k_ESteamNetworkingIdentityType_SteamID = 16 };

struct SteamNetworkingIdentity {
  int32_t m_eType;   // k_ESteamNetworkingIdentityType_SteamID for a user
  int32_t m_cbSize;  // 8 for a SteamID
  union {
    uint64_t m_steamID64;
    uint8_t m_reserved[128];
  };
};

enum : int32_t {
  k_nSteamNetworkingSend_Unreliable = 1,  // no Nagle delay
  k_nSteamNetworkingSend_Reliable = 9,    // no Nagle delay
};

// A received message: release it through m_pfnRelease once its bytes are read.
struct SteamNetworkingMessage_t {
  void* m_pData;
  int32_t m_cbSize;
  int32_t m_nChannel;
  int32_t m_nFlags;
  SteamNetworkingIdentity m_identityPeer;
  void (*m_pfnRelease)(SteamNetworkingMessage_t* message);
};

struct FriendGameInfo_t {
  uint64_t m_gameID;  // the application id in the low 24 bits
  uint32_t m_unGameIP;
  uint16_t m_usGamePort;
  uint16_t m_usQueryPort;
  uint64_t m_steamIDLobby;  // 0 when the friend is in no lobby
};

// Callbacks.
struct LobbyDataUpdate_t {
  enum { k_iCallback = 505 };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDMember;  // the lobby itself for its own data
  uint8_t m_bSuccess;
};

enum : uint32_t {
  k_EChatMemberStateChangeEntered = 1,
  k_EChatMemberStateChangeLeft = 2,
  k_EChatMemberStateChangeDisconnected = 4,
  k_EChatMemberStateChangeKicked = 8,
  k_EChatMemberStateChangeBanned = 16,
};

struct LobbyChatUpdate_t {
  enum { k_iCallback = 506 };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDUserChanged;
  uint64_t m_ulSteamIDMakingChange;
  uint32_t m_rgfChatMemberStateChange;
};

struct SteamNetworkingMessagesSessionRequest_t {
  enum { k_iCallback = 1251 };
  SteamNetworkingIdentity m_identityRemote;
};

struct SteamNetworkingMessagesSessionFailed_t {
  enum { k_iCallback = 1252 };
  SteamNetworkingIdentity m_identityRemote;
  int32_t m_eEndReason;
};

struct GameLobbyJoinRequested_t {
  enum { k_iCallback = 333 };
  uint64_t m_steamIDLobby;
  uint64_t m_steamIDFriend;
};

// Call results.
struct LobbyCreated_t {
  enum { k_iCallback = 513 };
  EResult m_eResult;
  uint64_t m_ulSteamIDLobby;
};

enum : uint32_t {
  k_EChatRoomEnterResponseSuccess = 1,
  k_EChatRoomEnterResponseDoesntExist = 2,
  k_EChatRoomEnterResponseNotAllowed = 3,
  k_EChatRoomEnterResponseFull = 4,
};

struct LobbyEnter_t {
  enum { k_iCallback = 504 };
  uint64_t m_ulSteamIDLobby;
  uint32_t m_rgfChatPermissions;
  bool m_bLocked;
  uint32_t m_EChatRoomEnterResponse;
};

struct LobbyMatchList_t {
  enum { k_iCallback = 510 };
  uint32_t m_nLobbiesMatching;
};

enum : int32_t {
  k_ELobbyTypePrivate = 0,
  k_ELobbyTypeFriendsOnly = 1,
  k_ELobbyTypePublic = 2,
};

enum : int32_t {
  k_ELobbyComparisonEqualToOrLessThan = -2,
  k_ELobbyComparisonLessThan = -1,
  k_ELobbyComparisonEqual = 0,
  k_ELobbyComparisonGreaterThan = 1,
  k_ELobbyComparisonEqualToOrGreaterThan = 2,
  k_ELobbyComparisonNotEqual = 3,
};

enum : int32_t { k_EFriendFlagImmediate = 4 };

// Registers `callback` to receive, once, the result of `call` (its
// m_iCallback must be the result's id). A later registration for the same
// call replaces it; unregistering drops the result. A result nobody is
// registered for when it comes is dropped.
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

uint64_t SteamAPI_ISteamUser_GetSteamID(ISteamUser* self);

// Friends are the other users of the lobby world, in the order they arrived.
int32_t SteamAPI_ISteamFriends_GetFriendCount(ISteamFriends* self, int32_t flags);
uint64_t SteamAPI_ISteamFriends_GetFriendByIndex(ISteamFriends* self, int32_t index, int32_t flags);
// The user's own or a friend's name; "[unknown]" for anyone else.
const char* SteamAPI_ISteamFriends_GetFriendPersonaName(ISteamFriends* self, uint64_t user);
bool SteamAPI_ISteamFriends_GetFriendGamePlayed(ISteamFriends* self, uint64_t user, FriendGameInfo_t* out);
// The invitation every friend in no lobby receives (GameLobbyJoinRequested_t).
void SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog(ISteamFriends* self, uint64_t lobby);

SteamAPICall_t SteamAPI_ISteamMatchmaking_CreateLobby(ISteamMatchmaking* self, int32_t type, int32_t max_members);
SteamAPICall_t SteamAPI_ISteamMatchmaking_JoinLobby(ISteamMatchmaking* self, uint64_t lobby);
// The filters added since the last list request apply to the next one (at most 16).
void SteamAPI_ISteamMatchmaking_AddRequestLobbyListNumericalFilter(ISteamMatchmaking* self, const char* key,
                                                                   int32_t value, int32_t comparison);
SteamAPICall_t SteamAPI_ISteamMatchmaking_RequestLobbyList(ISteamMatchmaking* self);
uint64_t SteamAPI_ISteamMatchmaking_GetLobbyByIndex(ISteamMatchmaking* self, int32_t index);
void SteamAPI_ISteamMatchmaking_LeaveLobby(ISteamMatchmaking* self, uint64_t lobby);
bool SteamAPI_ISteamMatchmaking_SetLobbyJoinable(ISteamMatchmaking* self, uint64_t lobby, bool joinable);
uint64_t SteamAPI_ISteamMatchmaking_GetLobbyOwner(ISteamMatchmaking* self, uint64_t lobby);
int32_t SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(ISteamMatchmaking* self, uint64_t lobby);
uint64_t SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(ISteamMatchmaking* self, uint64_t lobby, int32_t index);
int32_t SteamAPI_ISteamMatchmaking_GetLobbyMemberLimit(ISteamMatchmaking* self, uint64_t lobby);
// "" for a key the lobby lacks; the text stays valid until the next callback run.
const char* SteamAPI_ISteamMatchmaking_GetLobbyData(ISteamMatchmaking* self, uint64_t lobby, const char* key);
// The owner only (keys 1-255 bytes, values up to 8,192, 64 keys); members
// see it as LobbyDataUpdate_t a callback run later.
bool SteamAPI_ISteamMatchmaking_SetLobbyData(ISteamMatchmaking* self, uint64_t lobby, const char* key,
                                             const char* value);
// Asks for a lobby's data; LobbyDataUpdate_t answers (m_bSuccess 0: no such lobby).
bool SteamAPI_ISteamMatchmaking_RequestLobbyData(ISteamMatchmaking* self, uint64_t lobby);

// Flags k_nSteamNetworkingSend_Reliable or _Unreliable, channels 0 to 8, at
// most 64 KiB; reliable messages arrive in order per sender and channel.
// Sending to a user opens the session with it. A message from a user whose
// session is neither accepted nor opened is held (64 at most) and raises
// SteamNetworkingMessagesSessionRequest_t, at most once a second per user.
int32_t SteamAPI_ISteamNetworkingMessages_SendMessageToUser(ISteamNetworkingMessages* self,
                                                            const SteamNetworkingIdentity* identity,
                                                            const void* data, uint32_t size, int32_t flags,
                                                            int32_t channel);
int32_t SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(ISteamNetworkingMessages* self, int32_t channel,
                                                                   SteamNetworkingMessage_t** out, int32_t max);
bool SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(ISteamNetworkingMessages* self,
                                                             const SteamNetworkingIdentity* identity);
bool SteamAPI_ISteamNetworkingMessages_CloseSessionWithUser(ISteamNetworkingMessages* self,
                                                            const SteamNetworkingIdentity* identity);

// ---- the stand-in's own calls ---------------------------------------------------------

#ifndef STEAM_STANDIN_DEFAULT_LANGUAGE
#define STEAM_STANDIN_DEFAULT_LANGUAGE "english"
#endif

enum {
  STEAM_STANDIN_LANGUAGE_CAPACITY = 64,  // bytes, NUL included
  STEAM_STANDIN_PATH_CAPACITY = 512,
  STEAM_STANDIN_QUEUE_CAPACITY = 256,      // callbacks waiting for SteamAPI_RunCallbacks
  STEAM_STANDIN_PAYLOAD_CAPACITY = 160,    // bytes of one queued payload
};

struct steam_standin_settings_t {
  AppId_t app_id;                // the running game; 0 makes SteamAPI_Init fail
  const char* language;          // null, "" or too long: the default language
  const char* data_folder;       // the application-data folder; null, "" or too long makes SteamAPI_Init fail
  uint8_t gamepad_text_overlay;  // whether ShowGamepadTextInput finds an overlay
  // The lobby world (the environment's STEAM_STANDIN_LOBBY, _PERSONA, _FAULTS
  // and _LOBBY_PASSWORD, copied by the engine): where a steam_lobby_service
  // listens, "host:port" or a port alone on 127.0.0.1 (null or "": this
  // process's lobbies alone), the user's persona name (null or "": "Player
  // <n>"), the faults of received peer messages
  // ("loss=0.05,delay=60-100,seed=7"; null or "": none) and the join password
  // that the lobbies this user creates carry and that its joins and lists
  // present (null or "": none; at most 127 bytes).
  const char* lobby_service;
  const char* persona;
  const char* faults;
  const char* lobby_password;
  // The UDP paths to peers (the environment's STEAM_STANDIN_ICE, Linux only):
  // "stun=ADDRESS:PORT,turn=USER:PASSWORD@ADDRESS:PORT,relay=only,host=ADDRESS",
  // any of them (relay=only, with a relay: no path but through it; host: the
  // one local address to use); null or "": every message goes through the
  // lobby service.
  const char* ice;
};

// Copies the settings (strings included); SteamAPI_Init reads them, so a
// change while the client runs takes effect at the next start.
void steam_standin_configure(const steam_standin_settings_t* settings);

// The settings as configured; the strings stay valid until the next configure.
void steam_standin_get_settings(steam_standin_settings_t* out);

// The path of the persisted file for the current settings into `out`; false
// when it does not fit `capacity` bytes or the settings name no folder.
bool steam_standin_stats_path(char* out, size_t capacity);

// Queues a callback as the client would; false while the client is not
// running, for a payload above STEAM_STANDIN_PAYLOAD_CAPACITY or a full queue.
bool steam_standin_post_callback(int32_t id, const void* data, uint32_t size);

// Plays the user's part at the open text entry: closes it, keeps `text` (cut
// to the entry's limit at a character boundary) when `submitted`, and queues
// GamepadTextInputDismissed_t. False when no entry is open.
bool steam_standin_dismiss_gamepad_text_input(bool submitted, const char* text);

// The clock (seconds) that times the faults and session requests of received
// messages; null restores the steady clock.
void steam_standin_set_clock(double (*clock)());

// Other users of this process's own lobby world, for tests that play them:
// a user is added with its greeting sent and speaks in raw frames
// (lobby_wire.h), which send gives the user's token; what the world sends it collects until taken. Without a
// running client, or with a lobby service, there is no world here: add gives -1.
int32_t steam_standin_local_user_add(const char* persona);
bool steam_standin_local_user_send(int32_t user, const void* frames, uint32_t size);  // false: refused and removed
uint64_t steam_standin_local_user_id(int32_t user);
void steam_standin_local_user_take(int32_t user, std::string* frames);
void steam_standin_local_user_remove(int32_t user);
// Hands `frames` to the client as if its world had sent them (its decoder's
// tests); a bad frame ends the world as a lost service would.
void steam_standin_local_world_inject(const void* frames, uint32_t size);
// The lobbies of this process's own world as text (lobby_core_dump).
void steam_standin_local_world_dump(std::string* out);
// The lobbies this client knows (joined, listed or asked for), as text.
void steam_standin_known_lobbies_dump(std::string* out);

// Whether the client speaks with a lobby service.
bool steam_standin_lobby_connected();
