// Feeds arbitrary frames from the lobby world to the Steam stand-in's lobby
// client, then asks it what it knows: every frame is checked before use, and
// a bad one ends the world as a lost service would.
#include <stdint.h>

#include "steam_standin.h"

// Injects the input into a local lobby world, pumps callbacks so the client takes it in, then
// walks friends, lobbies and messages through the flat Steam API. Results are mostly discarded,
// since making the calls is the test. Init and shutdown bracket each run that gets past
// SteamAPI_Init.
static void fuzz_ignore(CCallbackBase*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  steam_standin_settings_t settings = {700010, nullptr, "/nonexistent", 0, nullptr, nullptr, "loss=0.5,delay=0-10,seed=3",
                                       nullptr, nullptr};
  steam_standin_configure(&settings);
  if (!SteamAPI_Init()) return 0;
  CCallbackBase any[5] = {};
  const int32_t ids[5] = {LobbyChatUpdate_t::k_iCallback, LobbyDataUpdate_t::k_iCallback,
                          SteamNetworkingMessagesSessionRequest_t::k_iCallback,
                          SteamNetworkingMessagesSessionFailed_t::k_iCallback, GameLobbyJoinRequested_t::k_iCallback};
  for (int i = 0; i < 5; ++i) {
    any[i].run = fuzz_ignore;
    SteamAPI_RegisterCallback(&any[i], ids[i]);
  }
  HSteamUser user = SteamAPI_GetHSteamUser();
  auto* mm = (ISteamMatchmaking*)SteamInternal_FindOrCreateUserInterface(user, STEAMMATCHMAKING_INTERFACE_VERSION);
  auto* messages =
      (ISteamNetworkingMessages*)SteamInternal_FindOrCreateUserInterface(user, STEAMNETWORKINGMESSAGES_INTERFACE_VERSION);
  auto* friends = (ISteamFriends*)SteamInternal_FindOrCreateUserInterface(user, STEAMFRIENDS_INTERFACE_VERSION);

  steam_standin_local_world_inject(data, (uint32_t)size);
  for (int pump = 0; pump < 3; ++pump) SteamAPI_RunCallbacks();
  for (int32_t i = 0; i < SteamAPI_ISteamFriends_GetFriendCount(friends, k_EFriendFlagImmediate); ++i) {
    uint64_t id = SteamAPI_ISteamFriends_GetFriendByIndex(friends, i, k_EFriendFlagImmediate);
    FriendGameInfo_t game;
    SteamAPI_ISteamFriends_GetFriendGamePlayed(friends, id, &game);
    SteamAPI_ISteamFriends_GetFriendPersonaName(friends, id);
  }
  // A zero id ends the walk early: if indexes 0 and 1 give lobbies and 2 gives 0, two are visited.
  // The 64 bounds it otherwise.
  for (int32_t i = 0; i < 64; ++i) {
    uint64_t lobby = SteamAPI_ISteamMatchmaking_GetLobbyByIndex(mm, i);
    if (!lobby) break;
    for (int32_t m = 0; m < SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(mm, lobby); ++m) {
      SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(mm, lobby, m);
    }
    SteamAPI_ISteamMatchmaking_GetLobbyData(mm, lobby, "_p2p_session_info");
  }
  for (int32_t channel = 0; channel < 9; ++channel) {
    SteamNetworkingMessage_t* m;
    // Takes one message at a time; `m` is used only when the call returns exactly 1.
    while (SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(messages, channel, &m, 1) == 1) {
      // Volatile keeps the payload reads from being optimised away, so an m_cbSize larger than its
      // block shows under AddressSanitizer.
      volatile uint8_t sum = 0;
      for (int32_t b = 0; b < m->m_cbSize; ++b) sum = sum + ((const uint8_t*)m->m_pData)[b];
      SteamNetworkingIdentity peer = m->m_identityPeer;
      SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages, &peer);
      // The receiver owns the message, so its data and identity must not be touched after this
      // release.
      m->m_pfnRelease(m);
    }
  }
  // `any` lives on this stack frame, so its registered addresses must be withdrawn before
  // returning.
  for (CCallbackBase& c : any) SteamAPI_UnregisterCallback(&c);
  SteamAPI_Shutdown();
  return 0;
}
