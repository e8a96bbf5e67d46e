// The lobby flow: a state machine over the session's lobby_state that takes
// a fresh session from identifying this machine through finding, joining or
// creating a lobby and its peer-to-peer session to the game start, and at
// the end out of the lobby again. Each state does its own work once per
// tick here; the network module's answers move it on (netplay_messages.cpp).
#include <imgui.h>
#include <imgui_internal.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "draw/draw_calls.h"
#include "input/input.h"
#include "net/net_protocol.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_log.h"
#include "state/game_state.h"

namespace {

// Compared with state_time, the sum of dt since the state was entered: a lobby search that has no
// answer by 10 goes on to create a lobby instead.
constexpr f32 k_give_up_time = 10.0f;
constexpr f32 k_owner_wait_time = 5.0f;
const char* const k_publish_text = "EO EO EO EO EO";

// Setting state_time to 0 is what makes the new state do its entry work, since the handlers below
// test for exactly 0.0f on their first tick and add dt afterwards. Going to the current state
// changes nothing, so its timer runs on and its command is not queued twice.
void go_to(netplay_session_t* session, u32 state) {
  if (session->lobby_state == state) return;
  session->lobby_state = state;
  session->state_time = 0.0f;
}

// Replaces whatever result was there, a host-quit one included. The ERROR state passes to SHUTDOWN
// on the next update, so the lobby is still left in order.
void error_exit(netplay_session_t* session) {
  if (session->result != NETPLAY_RESULT_NETWORK_ERROR) session->result = NETPLAY_RESULT_NETWORK_ERROR;
  go_to(session, NETPLAY_LOBBY_ERROR);
}

void report(const char* text) { netplay_status_print("%s", text); }

bool identified() { return s_net->net_state == NET_STATE_READY; }
// The lobby_state read here is the network module's own, not the session field of the same name
// that drives this flow.
bool in_lobby() { return identified() && s_net->lobby_state == NET_LOBBY_IN; }

// Marking the module CLOSING at once makes in_lobby() false from here on, so a caller that asks it
// first queues no second close. The module's closed event then moves the session on, in
// lobby_closed.
void queue_leave_lobby() {
  u8* c = net_add_command(s_net, (i32)NET_CMD_CLOSE_LOBBY, NET_CLOSE_LOBBY_SIZE);
  const u32 word = 1;
  memcpy(c + NET_COMMAND_HEADER_SIZE, &word, 4);
  s_net->lobby_state = NET_LOBBY_CLOSING;
}

// Lobby type and member limit by session kind. The debug and sync-test lobbies
// hold four: the rollback library's limit, so no member list takes a fifth.
void lobby_parameters(u32 kind, u32* type, u32* limit) {
  switch (kind) {
    // The limit of 2 matches lobby_window, which starts this kind and the invite kind when the
    // session lists exactly two members.
    case NETPLAY_KIND_QUICK_MATCH: *type = 2, *limit = 2; break;
    case NETPLAY_KIND_INVITE: *type = 1, *limit = 2; break;
    case NETPLAY_KIND_DEBUG_ROLLBACK: *type = 2, *limit = NETPLAY_MAX_MACHINES; break;
    default: *type = 0, *limit = NETPLAY_MAX_MACHINES; break;
  }
}

// True only in the tick the key or button goes down: held now and not held in the previous state.
// Holding it gives one start, not one per tick. Only the pad at port 0 is asked.
bool start_pressed() {
  if (!s_input) return false;
  if (s_input->keys[INPUT_KEY_A + 1] && !s_input->previous_keys[INPUT_KEY_A + 1]) return true;
  const i32 index = input_pad_index_of_port(0);
  // A negative index means no pad at that port and must leave here, before it is used as a
  // subscript of allocated.
  if (index < 0) return false;
  const input_pad_t* pad = &s_input->pads[s_input->allocated[index]];
  const u32 accept = 1u << INPUT_BUTTON_MENU_ACCEPT;
  return (pad->current.buttons & accept) && !(pad->previous.buttons & accept);
}

void developer_lines() {
  // Only inside the tick's developer frame (a test may step the flow outside one).
  if (!ImGui::GetCurrentContext() || !ImGui::GetCurrentContext()->WithinFrameScope) return;
  char text[NET_ID_SHORT_TEXT_CAPACITY];
  ImGui::Text("%s", "In Lobby...");
  net_id_format(text, 64, &s_net->lobby.id);
  ImGui::Text("Lobby ID   : [%s]", text);
  ImGui::Text("Connection : [%s]", s_net->lobby.text);
  net_id_format_short(text, &s_net->owner_id);
  ImGui::Text("Owner ID   : [%s]", text);
  ImGui::Text("Owner Name : [%s]", s_net->owner_name);
  if (ImGui::CollapsingHeader("Lobby Members", ImGuiTreeNodeFlags_DefaultOpen)) {
    for (i32 i = 0; i < s_net->member_count && i < NET_MEMBER_CAPACITY; ++i) {
      char id[NET_ID_SHORT_TEXT_CAPACITY], line[256];
      net_id_format_short(id, &s_net->members[i].id);
      snprintf(line, sizeof line, "[%d] : [%s] [%s] ", i, id, s_net->members[i].name);
      // The finished line goes through "%s" because it contains a member's name; a percent sign in
      // a name would otherwise be read as a format.
      ImGui::Text("%s", line);
    }
  }
}

// Decides when waiting ends. Quick match and invite start by themselves on the host at two
// members, the sync test starts at once without a partner, and the remaining kinds need the host's
// press. On a machine that is not the host, start stays false except in the sync test.
void lobby_window(netplay_session_t* session, f32 dt) {
  bool start = false;
  switch (session->kind) {
    case NETPLAY_KIND_QUICK_MATCH:
    case NETPLAY_KIND_INVITE: start = netplay_is_host() && session->member_count == 2; break;
    case NETPLAY_KIND_SYNC_TEST: start = true; break;
    default:
      developer_lines();
      start = netplay_is_host() && start_pressed();
      break;
  }
  if (start) {
    netplay_reset_peers(session);
    go_to(session, NETPLAY_LOBBY_SETUP);
  }
  // Also runs after the go_to above, so SETUP begins with state_time equal to dt, not 0. Entry
  // work for SETUP that tests for 0 would not run.
  session->state_time += dt;
}

// Tries the lobby at lobby_index; state_time 0 means that entry has not been tried yet. When the
// join call is refused only the index moves and the time stays 0, so the next tick tries the next
// entry. Past the end the session makes its own lobby: with 3 entries, index 3 goes to CREATE.
void join_listed(netplay_session_t* session, f32 dt) {
  report("Joining Lobby...");
  if (session->state_time == 0.0f) {
    // A list still being answered counts as empty, so none of its entries is used.
    const i32 usable = s_net->lobby_list_pending ? 0 : (i32)s_net->lobby_list_count;
    if (session->lobby_index < 0 || session->lobby_index >= usable) {
      go_to(session, NETPLAY_LOBBY_CREATE);
      return;
    }
    const net_lobby_info_t& entry = s_net->lobby_list[session->lobby_index];
    const net_join_t join = {entry.lobby, entry.text};
    if (net_join_lobby(&join) == 0) {
      session->state_time += dt;
    } else {
      session->lobby_index += 1;
    }
  } else if (session->state_time >= k_give_up_time) {
    session->lobby_index += 1;
  } else {
    session->state_time += dt;
  }
}

void join_invite(netplay_session_t* session, f32 dt) {
  report("Joining Invite Lobby...");
  if (session->state_time == 0.0f) {
    net_lobby_t* pending = net_pending_online_join();
    if (!online_join_request_pending(pending)) {
      error_exit(session);
      return;
    }
    const net_join_t join = {pending->id, pending->text};
    const i32 r = net_join_lobby(&join);
    // An invitation is used once. It is cleared after the join call, which takes the id and text
    // from it, and before the result is looked at, so a failed join leaves no request to be tried
    // again.
    memset(pending, 0, sizeof *pending);
    if (r != 0) {
      error_exit(session);
      return;
    }
    session->state_time += dt;
  } else if (session->state_time < k_give_up_time) {
    session->state_time += dt;
  }
}

void wait_for_owner(netplay_session_t* session, f32 dt) {
  report("Waiting for lobby...");
  if (session->state_time == 0.0f) {
    netplay_send_join_request();
    session->state_time += dt;
    return;
  }
  // The whole part of the time changes once a second, and each change repeats the request. From
  // 0.99 with a dt of 0.02, a is 0 and b is 1, so it is sent again. With small steps that makes
  // five requests, on entry and at 1, 2, 3 and 4; reaching 5 leaves the lobby instead of asking
  // again.
  const f32 a = floorf(session->state_time), b = floorf(session->state_time + dt);
  if (b >= k_owner_wait_time) {
    go_to(session, NETPLAY_LOBBY_LEAVING);
    return;
  }
  if (a != b) netplay_send_join_request();
  session->state_time += dt;
}

// Closes the lobby on the first tick and then only counts time; lobby_closed chooses what follows.
// With no lobby to close no such event can be counted on, so a quick match guest moves to the next
// listed lobby right here.
void leave_unanswered(netplay_session_t* session, f32 dt) {
  report("Leaving Lobby...");
  if (session->state_time == 0.0f) {
    if (in_lobby()) {
      queue_leave_lobby();
    } else if (session->kind == NETPLAY_KIND_QUICK_MATCH && !netplay_is_host()) {
      session->lobby_index += 1;
      go_to(session, NETPLAY_LOBBY_JOIN_NEXT);
      // Must return before dt is added: JOIN_NEXT starts its join only when it finds state_time at
      // 0.
      return;
    }
  }
  session->state_time += dt;
}

// Undoes what was set up, one step per answer. In a lobby it asks to close it, and lobby_closed
// then queues the leave command; identified but without a lobby it queues that command itself;
// otherwise nothing is left to undo and the session finishes at once. The first two ways keep the
// result already set.
void shut_down(netplay_session_t* session, f32 dt) {
  report("Shutting down...");
  if (session->state_time == 0.0f) {
    if (in_lobby()) {
      queue_leave_lobby();
    } else if (s_net->net_state >= NET_STATE_READY) {
      net_add_command(s_net, (i32)NET_CMD_LEAVE_LOBBY, NET_COMMAND_HEADER_SIZE);
      s_net->net_state = NET_STATE_LEAVING;
    } else {
      session->finished = 1;
      session->result = NETPLAY_RESULT_NETWORK_ERROR;
    }
  }
  session->state_time += dt;
}

}  // namespace

// Cuts the text to 63 characters and logs it only when it differs from the last one, so a handler
// may report every tick. Two statuses that alternate would be logged each time.
void netplay_status_print(const char* format, ...) {
  // Each new status once, so the log shows the road a session took.
  static char last[64];
  char text[64];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (strcmp(text, last) == 0) return;
  memcpy(last, text, sizeof last);
  LOG_INFO(g_log_netplay, "Lobby: %s", text);
}

// A code without a case of its own becomes a network error; lobby_closed relies on this when it
// passes -1.
i32 net_result_to_session_result(i32 code) {
  switch (code) {
    case -10: return 6;
    case -9: return 5;
    case -8: return 7;
    case -7: return 3;
    case 0: return NETPLAY_RESULT_OK;
    default: return NETPLAY_RESULT_NETWORK_ERROR;
  }
}

// Runs one state per call, so a state entered here does its entry work on the next call. That work
// usually queues a command and marks the module busy in the same tick; the events in
// netplay_messages.cpp then bring the next state.
void netplay_lobby_update(netplay_session_t* session, f32 dt) {
  if (!session || !s_net) return;
  switch (session->lobby_state) {
    case NETPLAY_LOBBY_START:
      if (session->state_time == 0.0f) {
        if (s_net->net_state != NET_STATE_STARTED) {
          session->finished = 1;
          session->result = NETPLAY_RESULT_NETWORK_ERROR;
          return;
        }
        const net_identify_t request = {};
        net_identify(&request);
        s_net->net_state = NET_STATE_IDENTIFYING;
      }
      report("Starting Up...");
      session->state_time += dt;
      return;
    case NETPLAY_LOBBY_SEARCH:
      if (session->state_time == 0.0f) {
        if (!identified() || s_net->lobby_list_pending) {
          error_exit(session);
          return;
        }
        net_add_command(s_net, (i32)NET_CMD_SEARCH_LOBBIES, NET_SEARCH_LOBBIES_SIZE);  // public, no filters
        s_net->lobby_list_pending = 1;
      } else if (session->state_time >= k_give_up_time) {
        // A list that arrives after this is ignored, because the event handler takes one only in
        // SEARCH.
        go_to(session, NETPLAY_LOBBY_CREATE);
        return;
      }
      report("Searching for Lobbies...");
      session->state_time += dt;
      return;
    case NETPLAY_LOBBY_CREATE:
      if (session->state_time == 0.0f) {
        if (!identified() || s_net->lobby_state != NET_LOBBY_IDLE) {
          error_exit(session);
          return;
        }
        // Type and member limit fill the first two words; the third is sent as 0.
        u32 payload[3] = {0, 0, 0};
        lobby_parameters(session->kind, &payload[0], &payload[1]);
        u8* c = net_add_command(s_net, (i32)NET_CMD_CREATE_LOBBY, NET_CREATE_LOBBY_SIZE);
        memcpy(c + NET_COMMAND_HEADER_SIZE, payload, sizeof payload);
        s_net->lobby_state = NET_LOBBY_CREATING;
      }
      report("Creating Lobby...");
      session->state_time += dt;
      return;
    case NETPLAY_LOBBY_JOIN_NEXT: join_listed(session, dt); return;
    case NETPLAY_LOBBY_JOIN_INVITE: join_invite(session, dt); return;
    case NETPLAY_LOBBY_CREATED:
      if (session->state_time == 0.0f) {
        const net_publish_t publish = {1, 6, 0, k_publish_text};
        if (net_publish_session(&publish) != 0) {
          error_exit(session);
          return;
        }
      }
      report("Creating P2P Session...");
      session->state_time += dt;
      return;
    case NETPLAY_LOBBY_JOINED:
      if (session->state_time == 0.0f) {
        // Returning before dt is added keeps state_time at 0, so this test and the join below are
        // repeated each tick until the parameter is there.
        if (s_net->session_param == 0) return;  // the owner has not published yet
        if (!in_lobby() || s_net->session_state != NET_SESSION_IDLE) {
          error_exit(session);
          return;
        }
        net_add_command(s_net, (i32)NET_CMD_JOIN_SESSION, NET_COMMAND_HEADER_SIZE);
        s_net->session_state = NET_SESSION_JOINING;
      }
      report("Joining P2P Session...");
      session->state_time += dt;
      return;
    case NETPLAY_LOBBY_WAIT_OWNER: wait_for_owner(session, dt); return;
    case NETPLAY_LOBBY_WAITING: lobby_window(session, dt); return;
    case NETPLAY_LOBBY_RUNNING:
      draw_render_target_rect(0.0f, 0.0f, 1920.0f, 1080.0f, 0xFFFFFFFFu);
      return;
    case NETPLAY_LOBBY_LEAVING: leave_unanswered(session, dt); return;
    case NETPLAY_LOBBY_SHUTDOWN: shut_down(session, dt); return;
    case NETPLAY_LOBBY_ERROR:
      // Only an OK result is replaced, so a host-quit result set by member_left reaches the end of
      // the session.
      if (session->result == NETPLAY_RESULT_OK) session->result = NETPLAY_RESULT_NETWORK_ERROR;
      go_to(session, NETPLAY_LOBBY_SHUTDOWN);
      return;
    default: return;  // 10 and 11 wait for the session information and the running event
  }
}

// Answers the publish of CREATED and the join of JOINED; in other states the event is stale and
// ignored. A guest goes on to ask the owner for entry, while the host waits for members and enters
// itself in the list.
void netplay_on_p2p_session_ready(netplay_session_t* session, const net_event_t* event) {
  if (session->lobby_state != NETPLAY_LOBBY_CREATED && session->lobby_state != NETPLAY_LOBBY_JOINED) return;
  if (event->arg != 0) {
    error_exit(session);
    return;
  }
  if (!netplay_is_host()) {
    // While this is set, incoming checksums are dropped; the owner's restart message clears it.
    session->stopped = 1;
    go_to(session, NETPLAY_LOBBY_WAIT_OWNER);
    return;
  }
  go_to(session, NETPLAY_LOBBY_WAITING);
  i32 k = 0;
  while (k < session->member_count && !net_id_equal(&session->members[k].identity, &s_net->own_id)) ++k;
  // k is now this machine's entry, or member_count when it has none. With an empty list k is 0, so
  // the host becomes entry 0 and the count 1. A full list must return, as the lines below write to
  // members[k].
  if (k == session->member_count) {
    if (k >= NETPLAY_MAX_MACHINES) return;  // the list is full: nobody more is entered
    session->members[k] = netplay_member_t{};
    session->members[k].identity = s_net->own_id;
    session->member_count = k + 1;
    session->members_dirty = 1;
  }
  session->members[k].all_heroes = s_game.num_unlocked_vigilors == 6 ? 1 : 0;
  session->members[k].headache_unlocked = s_game.headache_unlocked;
  if (session->kind == NETPLAY_KIND_INVITE && in_lobby() && net_is_lobby_owner()) {
    net_add_command(s_net, (i32)NET_CMD_INVITE_OVERLAY, NET_COMMAND_HEADER_SIZE);
  }
}
