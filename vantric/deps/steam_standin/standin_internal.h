// What the stand-in's files share among themselves: the call-result queue of
// steam_standin.cpp, the lobby client of lobby_client.cpp and the loopback
// socket of lobby_socket.cpp (Linux only).
#pragma once

#include <stdint.h>

#include <string>

#include "steam_standin.h"

// Queues the result of `call` for the object registered for it; false when the queue is full.
bool standin_post_call_result(SteamAPICall_t call, int32_t id, const void* data, uint32_t size);

// The lobby client: started by SteamAPI_Init with the settings' texts,
// stopped by SteamAPI_Shutdown, and pumped by each SteamAPI_RunCallbacks
// before the callbacks it queued are handed out.
void standin_lobby_start(AppId_t app, const char* service, const char* persona, const char* faults,
                         const char* password, const char* ice);
void standin_lobby_stop();
void standin_lobby_pump();
uint64_t standin_lobby_own_id();
// The interface of `version` among the four of the lobby client, else null.
void* standin_lobby_interface(const char* version);

// The connection to a lobby service: a connect to `host` (a name or an
// address) on `port` that gives up after `ms` (a descriptor, or -1), whole sends, reads of whatever has
// arrived (false once the connection is closed or broken), a wait of at most
// `ms` for bytes to read, and the close.
int standin_socket_connect(const char* host, uint16_t port, int ms);
bool standin_socket_send(int fd, const void* data, size_t size);
bool standin_socket_read(int fd, std::string* into);
bool standin_socket_wait(int fd, int ms);
void standin_socket_close(int fd);

// UDP paths to peers over ICE (lobby_ice.cpp, Linux only; elsewhere start
// gives false and nothing else is reached). `settings` is
// "stun=ADDRESS:PORT,turn=USER:PASSWORD@ADDRESS:PORT,relay=only,host=ADDRESS"
// (any of them, numeric addresses; relay=only, with a relay, takes no path
// but through it; host gathers from that one local address alone); start
// gives false for none or a malformed one. `signal` hands
// what the peer must be sent through the service, `receive` a datagram that
// came over a path. open starts the agent for a peer (gathering, then its
// signal); remote takes the peer's signal with the address the service saw
// it at; send is true when the datagram went over a ready path; close ends
// the peer's agent (it left, or its session closed).
typedef void (*standin_ice_signal_fn)(uint64_t peer, const void* data, uint32_t size);
typedef void (*standin_ice_receive_fn)(uint64_t peer, const uint8_t* data, uint32_t size);
bool standin_ice_start(const char* settings, uint64_t own, standin_ice_signal_fn signal, standin_ice_receive_fn receive);
void standin_ice_stop();
void standin_ice_pump();
void standin_ice_open(uint64_t peer, const char* seen);
void standin_ice_remote(uint64_t peer, const char* seen, const uint8_t* data, uint32_t size);
bool standin_ice_send(uint64_t peer, const void* data, uint32_t size);
void standin_ice_close(uint64_t peer);
