// The offline network backend: every command performed at once on this
// machine, with no network at all.
//
// A one-machine world: identify gives the user a random kind 7 identity; a
// created lobby exists only here, with the user as its owner and only member;
// lobby searches and friends lists come back empty; joining a lobby (code 2)
// or a session (code 5) always fails; publishing a session succeeds at once;
// and every message sent, whatever its target, comes back once as a message
// from the user itself, its bytes right behind the message record. Setting
// the lobby joinable, the game flag and the invite overlay do nothing.
//
// Random values come from the runtime's rand(), two draws with the second in
// the high 32 bits: identities are not game state. A command too short for
// the part of its payload that is read is dropped with one line on "net".
// The backend keeps no state of its own; net_init installs it for word 7.
#pragma once

#include "net/net.h"

extern const net_backend_t g_net_offline_backend;

// The backend's object: an empty placeholder that nothing reads.
void* net_offline_create(net_ctx_t* ctx);

// The executor: performs the one command at `command`. Returns 0.
i32 net_offline_run_commands(net_ctx_t* ctx, const u8* command);

// Commands 1, 2 and 4.
void net_offline_leave_lobby(net_ctx_t* ctx);
void net_offline_create_lobby(net_ctx_t* ctx);
void net_offline_close_lobby(net_ctx_t* ctx);
