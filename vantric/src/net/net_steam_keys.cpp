// The Steam backend's lobby keys: the owner's pair and the peer-to-peer
// session record's text form, "<version> <param> <count>" and a 16-digit
// SteamID per member, at most 127 characters.
#include <stdio.h>
#include <string.h>

#include "core/str.h"
#include "net/net_steam.h"

// Publishes a lobby's owner pair and carries the peer-to-peer session record between its struct
// and its lobby text. Writing runs through the formatter into SetLobbyData, and reading takes
// GetLobbyData's text through the parser. The two must agree on token order and bases: version,
// param and count in decimal, member IDs in hex. An owner's write also leaves a copy in the
// holder, on which its next change can build before the text comes back.
void net_steam_set_owner_data(u64 lobby, u64 owner) {
  char text[64];
  snprintf(text, sizeof text, "%016llx", (unsigned long long)owner);
  SteamAPI_ISteamMatchmaking_SetLobbyData(net_steam_matchmaking(), lobby, "_owner_id", text);
  const char* name = SteamAPI_ISteamFriends_GetFriendPersonaName(net_steam_friends(), owner);
  SteamAPI_ISteamMatchmaking_SetLobbyData(net_steam_matchmaking(), lobby, "_owner_name", name ? name : "");
}

void net_steam_format_session_info(const net_session_record_t* record, char out[128]) {
  u32 position = 0;
  out[0] = '\0';
  str_append_format(out, 128, &position, "%llu", (unsigned long long)record->version);
  str_append_format(out, 128, &position, " %d", record->session_param);
  str_append_format(out, 128, &position, " %d", record->member_count);
  for (i32 i = 0; i < record->member_count && i < NET_SESSION_MEMBER_CAPACITY; ++i) {
    str_append_format(out, 128, &position, " %016llx", (unsigned long long)record->member_ids[i]);
  }
}

void net_steam_write_session_info(u64 lobby, const net_session_record_t* record) {
  char text[128];
  net_steam_format_session_info(record, text);
  SteamAPI_ISteamMatchmaking_SetLobbyData(net_steam_matchmaking(), lobby, "_p2p_session_info", text);
}

void net_steam_write_owned_record(net_steam_callbacks_t* holder, u64 lobby, const net_session_record_t* record) {
  // Kept before publishing, so that net_steam_owner_base can find this version while the lobby
  // data still shows the older one.
  holder->written_record = *record;
  net_steam_write_session_info(lobby, record);
}

enum { NET_SESSION_TOKENS_MAX = 64 };

bool net_steam_parse_session_info(const char* value, net_session_record_t* out) {
  if (!value || !value[0]) return false;
  char text[128];
  // The split below writes zeros over the spaces, so it works on a copy, and the tokens point into
  // that copy.
  str_copy(text, value, sizeof text);

  // Every space ends a token, so two in a row make an empty one.
  const char* tokens[NET_SESSION_TOKENS_MAX];
  i32 count = 1;
  tokens[0] = text;
  for (char* p = text; *p; ++p) {
    if (*p != ' ') continue;
    if (count == NET_SESSION_TOKENS_MAX) return false;
    *p = '\0';
    tokens[count++] = p + 1;
  }
  if (count < 3) return false;
  unsigned long long version;
  i32 param, n;
  if (sscanf(tokens[0], "%llu", &version) != 1 || sscanf(tokens[1], "%d", &param) != 1 ||
      sscanf(tokens[2], "%d", &n) != 1) {
    return false;
  }
  // "7 1 2 a b" has 5 tokens and n = 2, so it just passes; with one ID missing, 4 < 5 fails.
  // Surplus tokens are ignored. Testing the capacity first also keeps n + 3 from overflowing.
  if (n > NET_SESSION_MEMBER_CAPACITY || count < n + 3) return false;
  out->version = version;
  out->session_param = param;
  out->member_count = n;  // a negative count lists no members
  for (i32 i = 0; i < n; ++i) {
    unsigned long long id;
    if (sscanf(tokens[3 + i], "%llx", &id) != 1) return false;
    out->member_ids[i] = id;
  }
  return true;
}

bool net_steam_read_session_info(u64 lobby, net_session_record_t* out) {
  return net_steam_parse_session_info(
      SteamAPI_ISteamMatchmaking_GetLobbyData(net_steam_matchmaking(), lobby, "_p2p_session_info"), out);
}
