// The Steam backend's update: session-control messages, the pending records
// turned into context changes and events, the lobby refresh, the friends'
// lobby search, and the received messages of channels 0 to 7.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/str.h"
#include "net/net_steam.h"

// ---- helpers --------------------------------------------------------------------

static u64 net_steam_owner_of(u64 lobby) { return SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), lobby); }

// Goes by net_session_record_members and not by the raw member_count, which the parser lets be
// negative.
static bool net_steam_record_lists(const net_session_record_t* record, u64 id) {
  for (i32 i = 0; i < net_session_record_members(record); ++i) {
    if (record->member_ids[i] == id) return true;
  }
  return false;
}

// Queues a record that carries just a kind and a user. The control receiver calls this before
// net_steam_dispatch_pending runs, so the record is handled in the same update.
static void net_steam_append_user(net_steam_callbacks_t* holder, u32 kind, u64 steam_id) {
  net_steam_pending_t record;
  memset(&record, 0, sizeof record);
  record.kind = kind;
  record.steam_id = steam_id;
  net_steam_append(holder, &record);
}

// The record an owner's change builds on: its own last write while that has
// not come back yet (a higher version), else the record read back.
static const net_session_record_t* net_steam_owner_base(const net_steam_callbacks_t* holder) {
  // With version 7 read back and 8 written, the next change starts from 8. Starting from 7 again
  // would drop whoever version 8 added. Once 8 is read back the versions are equal and the
  // read-back record serves.
  return holder->written_record.version > holder->session_record.version ? &holder->written_record
                                                                         : &holder->session_record;
}

// Asks Steam anew on each call, so the answer follows the current member list. Control messages,
// join requests and channel messages are all gated by it.
bool net_steam_is_lobby_member(u64 lobby, u64 steam_id) {
  const i32 n = SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(net_steam_matchmaking(), lobby);
  for (i32 i = 0; i < n; ++i) {
    if (SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(net_steam_matchmaking(), lobby, i) == steam_id) return true;
  }
  return false;
}

// Travels in a message event as its release function, with the Steam message as the handle. The
// event's data points into that message, so it must not be read after this call.
void net_steam_release_message(const void*, void* handle) {
  SteamNetworkingMessage_t* message = (SteamNetworkingMessage_t*)handle;
  if (message && message->m_pfnRelease) message->m_pfnRelease(message);
}

// ---- session control ------------------------------------------------------------

void net_steam_receive_session_control(net_ctx_t* ctx) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u64 lobby = net_steam_lobby_of(ctx);
  // Read once for the whole drain. The handlers of the queued records ask for the owner again
  // before they act.
  const bool owner = net_steam_own_id() == net_steam_owner_of(lobby);
  SteamNetworkingMessage_t* message = nullptr;
  // Takes one message at a time until Steam has no more. A member that is not the owner drains the
  // channel too and just releases what it gets.
  while (SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(net_steam_messages(), NET_STEAM_CONTROL_CHANNEL,
                                                                    &message, 1) == 1) {
    const u64 sender = net_steam_identity_user(&message->m_identityPeer);
    if (owner && message->m_cbSize >= 1 && net_steam_is_lobby_member(lobby, sender)) {
      const u8 code = *(const u8*)message->m_pData;
      // Tested against the record read back, which may lag behind the owner's last write. Two
      // requests from one sender in a tick therefore both get queued; the second is dropped in
      // net_steam_on_session_request, which looks at the newer base.
      const bool listed = net_steam_record_lists(&holder->session_record, sender);
      // Code 1 asks to be added to the record and code 2 to be taken out. A code that would change
      // nothing for the sender, or any other value, is ignored.
      if (code == 1 && !listed) net_steam_append_user(holder, NET_STEAM_PENDING_SESSION_REQUEST, sender);
      if (code == 2 && listed) net_steam_append_user(holder, NET_STEAM_PENDING_PEER_GONE, sender);
    }
    // Reached on each path through the loop body, and only after the code byte has been read from
    // the message's memory.
    message->m_pfnRelease(message);
  }
}

// ---- lobby results --------------------------------------------------------------

static void net_steam_on_lobby_result(net_ctx_t* ctx, const net_steam_pending_t* record) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u32 response = record->lobby_result.response;
  if (response != k_EChatRoomEnterResponseSuccess) {
    net_push_lobby_failed(ctx, response == k_EChatRoomEnterResponseDoesntExist ? NET_LOBBY_MISSING
                               : response == k_EChatRoomEnterResponseFull      ? NET_LOBBY_FULL
                                                                                : NET_LOBBY_FAILED);
    return;
  }
  const u64 lobby = record->lobby_result.lobby;
  const u64 owner = net_steam_owner_of(lobby);
  // Only the lobby's creator publishes the owner pair and the attributes; someone who joined finds
  // them already in the lobby data.
  if (record->lobby_result.created) {
    net_steam_set_owner_data(lobby, owner);
    for (i32 k = 0; k < NET_STEAM_ATTRIBUTE_SLOTS; ++k) {
      // A slot is in use only when its stored key equals its own index. Slot 3 holding key 3 and
      // value 5 is written as "_s3" = "5", the key form that net_steam_filter_holds looks up.
      if (holder->lobby_attrs[k].key != k) continue;
      char key[32], value[32];
      snprintf(key, sizeof key, "%s%d", "_s", k);
      snprintf(value, sizeof value, "%d", holder->lobby_attrs[k].value);
      SteamAPI_ISteamMatchmaking_SetLobbyData(net_steam_matchmaking(), lobby, key, value);
    }
  }
  memset(&ctx->lobby, 0, sizeof ctx->lobby);
  ctx->lobby.id = net_lobby_id_make(NET_ID_STEAM, lobby);
  net_id_format(ctx->lobby.text, sizeof ctx->lobby.text, &ctx->lobby.id);
  ctx->owner_id = net_id_make(NET_ID_STEAM, owner);
  net_steam_persona(ctx->owner_name, sizeof ctx->owner_name, owner);
  // Sets the owner bit and the member bit, so net_steam_refresh_lobby refills both later in this
  // same update.
  holder->refresh_flags |= 0xFFFF;
  net_push_lobby_entered(ctx);
}

// The ID comparison is by position, so the same members in another order count as a change. Equal
// counts are established first, which lets one n serve both lists.
static bool net_steam_members_equal(const net_session_record_t* a, const net_session_record_t* b) {
  if (a->version != b->version || a->session_param != b->session_param || a->member_count != b->member_count) return false;
  const i32 n = net_session_record_members(a);
  return memcmp(a->member_ids, b->member_ids, sizeof(u64) * (size_t)n) == 0;
}

// Handles an owner change first, then compares the lobby's session text with the last record. The
// session state and member events are worked out from old and new together, and only then does the
// new record replace the old.
static void net_steam_on_lobby_data_changed(net_ctx_t* ctx, const net_steam_pending_t* record) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u64 own = net_steam_own_id();
  const u64 lobby = net_steam_lobby_of(ctx);
  const u64 changed_lobby = record->data.lobby.kind == NET_ID_STEAM ? record->data.lobby.value : 0;
  if (changed_lobby != lobby) return;
  const u64 changed = record->data.member.kind == NET_ID_STEAM ? record->data.member.value : 0;
  // Steam puts the lobby's own ID in the member field when the lobby's data changed, and a user's
  // ID when that member's data did. Only the first kind matters here.
  if (!net_steam_id_is_lobby(changed)) return;

  const u64 now = net_steam_owner_of(lobby);
  const u64 before = ctx->owner_id.kind == NET_ID_STEAM ? ctx->owner_id.value : 0;
  if (now != before) {
    // Only a lobby's owner may set its data, so the new owner replaces the pair its predecessor
    // left.
    if (now == own) net_steam_set_owner_data(lobby, now);
    // ctx->owner_id still names the previous owner here; this bit has net_steam_refresh_lobby
    // replace it after the dispatch.
    holder->refresh_flags |= 1;
    net_owner_change_t change = {net_id_make(NET_ID_STEAM, before), net_id_make(NET_ID_STEAM, now)};
    net_push_event(ctx, NET_EVENT_OWNER_CHANGED, 0, &change, sizeof change);
  }

  net_session_record_t next;
  // With no session text the parser leaves this untouched, so a missing record compares as version
  // 0 with no members.
  memset(&next, 0, sizeof next);
  const bool ok = net_steam_read_session_info(lobby, &next);
  const net_session_record_t* last = &holder->session_record;
  // Lobby data also changes for other keys, such as the owner pair. Without this return those
  // updates would run the session logic again for an unchanged record.
  if (net_steam_members_equal(&next, last)) return;

  // ctx->session_members still mirrors the previous record at this point, since it is rebuilt at
  // the end of the function.
  bool was_in = false;
  for (i32 i = 0; i < ctx->session_count && i < NET_MEMBER_CAPACITY; ++i) {
    const net_id_t* id = &ctx->session_members[i].id;
    if (id->kind == NET_ID_STEAM && id->value == own) was_in = true;
  }
  const bool listed = net_steam_record_lists(&next, own);
  // Being listed is not enough: a session_param of 0 counts as no session, even with our ID in the
  // list.
  const bool now_in = ok && next.session_param != 0 && listed;
  // While publishing or joining, the session becomes ready when our own ID first shows up in the
  // record. Once in, a record that no longer has us in a running session ends it.
  if (ctx->session_state == NET_SESSION_PUBLISHING || ctx->session_state == NET_SESSION_JOINING) {
    if (!was_in && now_in) net_push_session_ready(ctx);
  } else if (ctx->session_state == NET_SESSION_IN && !now_in) {
    net_push_session_ended(ctx, NET_SESSION_REMOVED);
  }
  // Someone outside the new record gets no member events. Going from {A, B, own} to {A, own, C}
  // reports B as left and C as joined; our own ID is skipped, since the session state covers it.
  if (listed) {
    for (i32 i = 0; i < net_session_record_members(last); ++i) {
      const u64 id = last->member_ids[i];
      if (id == own || net_steam_record_lists(&next, id)) continue;
      net_user_left_t left;
      memset(&left, 0, sizeof left);
      left.id = net_id_make(NET_ID_STEAM, id);
      // The record shows only that an ID is gone, not why, so this path reports the one reason.
      left.reason = NET_DISCONNECTED;
      net_steam_persona(left.name, sizeof left.name, id);
      net_push_event(ctx, NET_EVENT_SESSION_MEMBER_LEFT, 0, &left, sizeof left);
    }
    for (i32 i = 0; i < net_session_record_members(&next); ++i) {
      const u64 id = next.member_ids[i];
      if (id == own || net_steam_record_lists(last, id)) continue;
      net_user_t joined;
      memset(&joined, 0, sizeof joined);
      joined.id = net_id_make(NET_ID_STEAM, id);
      net_steam_persona(joined.name, sizeof joined.name, id);
      net_push_event(ctx, NET_EVENT_SESSION_MEMBER_JOINED, 0, &joined, sizeof joined);
    }
  }
  // `last` points at this very record, so the store has to come after both loops that compare
  // against it.
  holder->session_record = next;
  if (ctx->session_param != (u32)next.session_param) ctx->session_param = (u32)next.session_param;
  ctx->session_count = net_session_record_members(&next);
  for (i32 i = 0; i < ctx->session_count; ++i) {
    net_member_t* member = &ctx->session_members[i];
    memset(member, 0, sizeof *member);
    member->id = net_id_make(NET_ID_STEAM, next.member_ids[i]);
    net_steam_persona(member->name, sizeof member->name, next.member_ids[i]);
  }
}

// Whether `lobby`'s attribute key `key` reads as a number that compares with `value` by `code`.
static bool net_steam_filter_holds(u64 lobby, const net_steam_filter_t* filter) {
  char key[32];
  snprintf(key, sizeof key, "%s%d", "_s", filter->key);
  const char* text = SteamAPI_ISteamMatchmaking_GetLobbyData(net_steam_matchmaking(), lobby, key);
  i32 v;
  // A lobby without the attribute, or with text that does not start with a number, fails any
  // comparison, "not equal" included.
  if (!text || !text[0] || sscanf(text, "%d", &v) != 1) return false;
  switch (filter->comparison) {
    case 0: return v <= filter->value;
    case 1: return v < filter->value;
    case 2: return v == filter->value;
    case 3: return v > filter->value;
    case 4: return v >= filter->value;
    case 5: return v != filter->value;
    default: return false;
  }
}

// Takes over the queued ID array and frees it here, whatever the filters keep. Lobbies that pass
// are packed to the front of the new list in their original order.
static void net_steam_on_lobby_list_event(net_ctx_t* ctx, net_steam_pending_t* record) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u32 n = record->list.count;
  // Sized for all n candidates, so kept can never run past it. If the allocation fails the loop is
  // skipped and an empty result is still pushed, which lets the search finish.
  net_lobby_info_t* list = n ? (net_lobby_info_t*)calloc(n, sizeof(net_lobby_info_t)) : nullptr;
  u32 kept = 0;
  const u64 current = net_steam_lobby_of(ctx);
  for (u32 i = 0; list && i < n; ++i) {
    const u64 id = record->list.lobbies[i];
    if (id == current) continue;
    unsigned long long owner = 0;
    const char* owner_text = SteamAPI_ISteamMatchmaking_GetLobbyData(net_steam_matchmaking(), id, "_owner_id");
    // Text that does not parse as hex leaves owner at 0 for the validity check below.
    if (owner_text) sscanf(owner_text, "%llx", &owner);
    const char* owner_name = SteamAPI_ISteamMatchmaking_GetLobbyData(net_steam_matchmaking(), id, "_owner_name");
    if (!net_steam_id_valid(owner) || !owner_name || !owner_name[0]) continue;
    const i32 members = SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(net_steam_matchmaking(), id);
    const i32 limit = SteamAPI_ISteamMatchmaking_GetLobbyMemberLimit(net_steam_matchmaking(), id);
    // Drops full lobbies, and also those whose limit reads as 0, since 0 members >= 0 holds.
    if (members >= limit) continue;
    bool pass = true;
    for (i32 f = 0; f < holder->search_filter_count && pass; ++f) {
      const net_steam_filter_t* filter = &holder->search_filters[f];
      // A filter whose key lies outside the attribute slots is passed over; it does not reject the
      // lobby.
      if (filter->key < 0 || filter->key >= NET_STEAM_ATTRIBUTE_SLOTS) continue;
      pass = net_steam_filter_holds(id, filter);
    }
    if (!pass) continue;
    net_lobby_info_t* entry = &list[kept++];
    entry->lobby = net_lobby_id_make(NET_ID_STEAM, id);
    entry->owner = net_id_make(NET_ID_STEAM, owner);
    entry->members = members;
    entry->member_limit = limit;
    str_copy(entry->owner_name, owner_name, sizeof entry->owner_name);
  }
  free(record->list.lobbies);
  record->list.lobbies = nullptr;
  // An empty result goes out as a null list with count 0, never as an allocated list with nothing
  // in it.
  if (list && kept == 0) {
    free(list);
    list = nullptr;
  }
  net_push_lobby_list(ctx, list, kept);
}

static void net_steam_on_session_request(net_ctx_t* ctx, const net_steam_pending_t* record) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u64 requester = record->steam_id;
  const u64 lobby = net_steam_lobby_of(ctx);
  // Ownership and membership are checked again because the record was queued earlier and either
  // may have changed since.
  if (net_steam_own_id() != net_steam_owner_of(lobby) || !net_steam_is_lobby_member(lobby, requester)) return;
  const net_session_record_t* base = net_steam_owner_base(holder);
  // A full record takes nobody more: the request stays unanswered.
  if (net_steam_record_lists(base, requester) || net_session_record_members(base) >= NET_SESSION_MEMBER_CAPACITY) return;
  const SteamNetworkingIdentity identity = net_steam_identity(requester);
  // The session is accepted before the requester is listed, so a refusal by Steam leaves the
  // record unchanged.
  if (!SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(net_steam_messages(), &identity)) return;
  net_session_record_t next = *base;
  const i32 n = net_session_record_members(base);
  // The higher version marks this copy as newer than the one read back. From version 4 with 2
  // members, the next record is version 5 with the requester at index 2 and a count of 3.
  next.version += 1;
  // n is a valid index because a full record has already returned above.
  next.member_ids[n] = requester;
  next.member_count = n + 1;
  net_steam_write_owned_record(holder, lobby, &next);
}

static void net_steam_remove_member(net_ctx_t* ctx, const net_steam_pending_t* record) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u64 peer = record->steam_id;
  const u64 lobby = net_steam_lobby_of(ctx);
  if (net_steam_own_id() != net_steam_owner_of(lobby)) return;
  const net_session_record_t* base = net_steam_owner_base(holder);
  if (!net_steam_record_lists(base, peer)) return;
  const SteamNetworkingIdentity identity = net_steam_identity(peer);
  // Closes our own connection to the peer; the other members learn of the removal from the record
  // written below.
  SteamAPI_ISteamNetworkingMessages_CloseSessionWithUser(net_steam_messages(), &identity);
  net_session_record_t next = *base;
  const i32 n = net_session_record_members(base);
  next.version += 1;
  // The search needs no bound: the peer was found in base above, and next is a copy of it.
  i32 at = 0;
  while (next.member_ids[at] != peer) ++at;
  // With n = 4 and at = 1, the IDs at 2 and 3 move down to 1 and 2, and index 3 is then cleared.
  // For the last member nothing is moved. The remaining members keep their order.
  memmove(&next.member_ids[at], &next.member_ids[at + 1], sizeof(u64) * (size_t)(n - at - 1));
  next.member_ids[n - 1] = 0;
  next.member_count = n - 1;
  net_steam_write_owned_record(holder, lobby, &next);
}

// Handles the queue in arrival order and empties it once at the end. The count is read again on
// each pass, so a record appended during the loop would still be handled before the reset.
void net_steam_dispatch_pending(net_ctx_t* ctx) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  for (i32 i = 0; i < holder->pending_count; ++i) {
    net_steam_pending_t* record = &holder->pending[i];
    switch (record->kind) {
      case NET_STEAM_PENDING_LOBBY_RESULT: net_steam_on_lobby_result(ctx, record); break;
      case NET_STEAM_PENDING_MEMBER_ENTERED: {
        holder->refresh_flags |= 0xFFFF;
        net_user_t user;
        memset(&user, 0, sizeof user);
        user.id = record->entered.id;
        memcpy(user.name, record->entered.name, sizeof user.name);
        // The copy takes the whole array, so the last byte is set to zero to end the name whatever
        // the record held.
        user.name[sizeof user.name - 1] = '\0';
        net_push_event(ctx, NET_EVENT_MEMBER_JOINED, 0, &user, sizeof user);
        break;
      }
      case NET_STEAM_PENDING_MEMBER_LEFT: {
        holder->refresh_flags |= 0xFFFF;
        net_user_left_t left;
        memset(&left, 0, sizeof left);
        left.id = record->left.id;
        left.reason = record->left.reason;
        memcpy(left.name, record->left.name, sizeof left.name);
        left.name[sizeof left.name - 1] = '\0';
        net_push_event(ctx, NET_EVENT_MEMBER_LEFT, 0, &left, sizeof left);
        break;
      }
      case NET_STEAM_PENDING_LOBBY_DATA: net_steam_on_lobby_data_changed(ctx, record); break;
      case NET_STEAM_PENDING_LOBBY_LIST: net_steam_on_lobby_list_event(ctx, record); break;
      case NET_STEAM_PENDING_SESSION_FAILED:
        // A failed connection matters only while joining; in any other state, or with a code of 0,
        // the record is dropped without an event.
        if (ctx->session_state == NET_SESSION_JOINING && record->code != 0) net_push_session_failed(ctx, NET_SESSION_FAILED);
        break;
      case NET_STEAM_PENDING_SESSION_REQUEST: net_steam_on_session_request(ctx, record); break;
      case NET_STEAM_PENDING_PEER_GONE: net_steam_remove_member(ctx, record); break;
      case NET_STEAM_PENDING_JOIN_REQUESTED: {
        net_invite_t invite;
        memset(&invite, 0, sizeof invite);
        invite.from = net_id_make(NET_ID_STEAM, record->invite.friend_id);
        invite.lobby.id = net_lobby_id_make(NET_ID_STEAM, record->invite.lobby);
        net_push_event(ctx, NET_EVENT_INVITE, 0, &invite, sizeof invite);
        break;
      }
      default: break;
    }
  }
  holder->pending_count = 0;
  holder->pending_overflow_logged = 0;
}

// ---- the rest of the update -----------------------------------------------------

void net_steam_refresh_lobby(net_ctx_t* ctx) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  // The flags gather over the dispatch, so several joins and leaves in one tick cost a single
  // refresh. Bit 1 stands for the owner and bit 2 for the member list.
  if (holder->refresh_flags == 0) return;
  const u64 lobby = net_steam_lobby_of(ctx);
  if (holder->refresh_flags & 1) {
    const u64 owner = net_steam_owner_of(lobby);
    ctx->owner_id = net_id_make(NET_ID_STEAM, owner);
    net_steam_persona(ctx->owner_name, sizeof ctx->owner_name, owner);
  }
  if (holder->refresh_flags & 2) {
    i32 n = SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(net_steam_matchmaking(), lobby);
    if (n > NET_MEMBER_CAPACITY) n = NET_MEMBER_CAPACITY;  // the record holds 16; the game's lobbies hold at most 6
    if (n < 0) n = 0;
    for (i32 i = 0; i < n; ++i) {
      const u64 id = SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(net_steam_matchmaking(), lobby, i);
      ctx->members[i].id = net_id_make(NET_ID_STEAM, id);
      net_steam_persona(ctx->members[i].name, sizeof ctx->members[i].name, id);
    }
    // Entries past n keep their old contents, so readers have to stop at member_count.
    ctx->member_count = n;
  }
  holder->refresh_flags = 0;
}

static void net_steam_friend_lobby_step(net_steam_callbacks_t* holder) {
  // Keeps one data request outstanding at a time: friend_lobby_requested holds the index being
  // waited for, or -1 for none.
  if (!holder->friend_lobbies || holder->friend_lobby_requested >= 0) return;
  while (holder->friend_lobby_next < holder->friend_lobby_count) {
    if (SteamAPI_ISteamMatchmaking_RequestLobbyData(net_steam_matchmaking(), holder->friend_lobbies[holder->friend_lobby_next])) {
      // The requested index stays on this lobby while friend_lobby_next already moves to the one
      // after it.
      holder->friend_lobby_requested = holder->friend_lobby_next++;
      break;
    }
    // A lobby whose request is refused is cut from the array. With next = 1 and 4 entries, two
    // move down and the count becomes 3; next stays, as it now names the following lobby.
    memmove(&holder->friend_lobbies[holder->friend_lobby_next], &holder->friend_lobbies[holder->friend_lobby_next + 1],
            sizeof(u64) * (size_t)(holder->friend_lobby_count - holder->friend_lobby_next - 1));
    holder->friend_lobby_count -= 1;
  }
  // True when the list is used up and no answer is awaited, which includes a list that was empty
  // or became so above.
  if (holder->friend_lobby_requested < 0 && holder->friend_lobby_next == holder->friend_lobby_count) {
    if (holder->pending_count >= NET_STEAM_PENDING_CAPACITY) return;  // handed on next tick, when there is room
    net_steam_pending_t* record = &holder->pending[holder->pending_count++];
    memset(record, 0, sizeof *record);
    record->kind = NET_STEAM_PENDING_LOBBY_LIST;
    record->list.count = (u32)holder->friend_lobby_count;
    // The array now belongs to the record, and net_steam_on_lobby_list_event frees it. This step
    // runs after the dispatch, so that happens in the next update.
    record->list.lobbies = holder->friend_lobbies;
    if (record->list.count == 0) {
      free(record->list.lobbies);
      record->list.lobbies = nullptr;
    }
    // Gives up the holder's pointer, which also makes the step idle until another search supplies
    // an array.
    holder->friend_lobbies = nullptr;
    holder->friend_lobby_count = 0;
    holder->friend_lobby_next = 0;
    holder->friend_lobby_requested = -1;
  }
}

// Room for one more received message of the largest size in this tick's events.
static bool net_steam_room_for_message(const net_ctx_t* ctx) {
  // A message's size is known only once it has been taken from Steam, so room is required for the
  // largest. The mask rounds up to the alignment: if that were 8, 1001 bytes would count as 1008.
  const i32 largest = ((i32)sizeof(net_message_t) + NET_STEAM_MESSAGE_MAX + NET_EVENT_DATA_ALIGNMENT - 1) &
                      ~(NET_EVENT_DATA_ALIGNMENT - 1);
  return ctx->event_count < NET_EVENT_CAPACITY && ctx->event_data_used + largest <= (i32)NET_EVENT_DATA_BYTES;
}

// Each channel's share of a tick's events and event data: what a backlog on
// one channel may take before every later channel has had its own.
enum : i32 {
  // If a tick held 80 events and there were 8 channels, each channel could take 10 in the first
  // pass.
  NET_STEAM_CHANNEL_EVENTS = (i32)NET_EVENT_CAPACITY / (i32)NET_STEAM_MESSAGE_CHANNELS,
  NET_STEAM_CHANNEL_BYTES = (i32)NET_EVENT_DATA_BYTES / (i32)NET_STEAM_MESSAGE_CHANNELS,
};

// Takes channel `channel`'s waiting messages as events: within its share
// when `shared`, else while the tick's events have room.
static void net_steam_receive_channel(net_ctx_t* ctx, i32 channel, bool shared) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const u64 lobby = net_steam_lobby_of(ctx);
  // The shares are measured from these starting points, so what earlier channels used does not
  // count against this one. The byte share is tested before a message is taken, so the last one
  // may run past it.
  const i32 first_event = ctx->event_count, first_byte = ctx->event_data_used;
  SteamNetworkingMessage_t* message = nullptr;
  // What does not fit this tick's events waits with Steam for the next tick.
  while (net_steam_room_for_message(ctx) &&
         (!shared || (ctx->event_count - first_event < NET_STEAM_CHANNEL_EVENTS &&
                      ctx->event_data_used - first_byte < NET_STEAM_CHANNEL_BYTES)) &&
         SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(net_steam_messages(), channel, &message, 1) == 1) {
    const u64 sender = net_steam_identity_user(&message->m_identityPeer);
    // Messages from outside the lobby are released at once and use up neither the share nor the
    // tick's room.
    if (!net_steam_is_lobby_member(lobby, sender) || message->m_cbSize < 0) {
      message->m_pfnRelease(message);
      continue;
    }
    // net_steam_room_for_message reserves for at most this size, so a larger message is counted
    // and dropped before anything is pushed.
    if (message->m_cbSize > NET_STEAM_MESSAGE_MAX) {
      holder->oversized_messages += 1;
      message->m_pfnRelease(message);
      continue;
    }
    net_message_t* event = (net_message_t*)net_push_message(ctx, (i32)sizeof(net_message_t) + message->m_cbSize);
    memset(event, 0, sizeof *event);
    event->sender = net_id_make(NET_ID_STEAM, sender);
    event->channel = (u8)channel;
    // The payload stays in Steam's memory and is not copied, so the message must outlive the
    // event's use of it.
    event->data = (const u8*)message->m_pData;
    event->size = (u32)message->m_cbSize;
    // Unlike the dropped messages above, this one is not released here: that duty passes to the
    // event's consumer through release and handle.
    event->release = net_steam_release_message;
    event->handle = message;
  }
}

// Every channel first takes up to its share, in channel order, so that a
// flood on a low channel cannot starve the session's channels; then what
// room is left goes to the channels in the same order.
static void net_steam_receive_messages(net_ctx_t* ctx) {
  for (i32 channel = 0; channel < NET_STEAM_MESSAGE_CHANNELS; ++channel) net_steam_receive_channel(ctx, channel, true);
  for (i32 channel = 0; channel < NET_STEAM_MESSAGE_CHANNELS; ++channel) net_steam_receive_channel(ctx, channel, false);
}

// The order matters. Control messages queue records that the dispatch handles in the same tick,
// and the dispatch raises the flags that the refresh consumes. Channel messages come last, so they
// fill only the event room left over and cannot crowd out lobby and session events.
i32 net_steam_update(net_ctx_t* ctx, f32) {
  net_steam_receive_session_control(ctx);
  net_steam_dispatch_pending(ctx);
  net_steam_refresh_lobby(ctx);
  net_steam_friend_lobby_step(net_steam_of(ctx));
  net_steam_receive_messages(ctx);
  return 0;
}
