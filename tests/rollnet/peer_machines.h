// Several machines of one peer-to-peer session in one process, each with its
// own glue context, toy game and mailbox on an in-memory network, all on the
// library's injected clock.
//
//     peer_machines_t world;
//     peer_machines_start(&world, 3, seed, settings);
//     while (...) peer_machines_round(&world);        // every machine ticks, then 16 ms pass
//
// The library's callbacks carry no user pointer and run inside its calls, so
// before each call into a machine's session its context becomes the glue's
// current one (rollnet_ctx). Each machine runs the game's tick with its
// time-sync wait. A machine's local input is a 28-byte record of which a
// seeded generator flips a few bits each frame, so predictions fail often and
// messages stay the size real pads give.
#pragma once

#include <vector>

#include "core/types.h"
#include "memory_network.h"
#include "rollnet/rollnet.h"
#include "toy_game.h"

enum { PEER_INPUT_SIZE = 28, PEER_TICK_MS = 16, PEER_MAX_MACHINES = 4 };

struct peer_event_t {
  rollnet_event_t event;
  u32 time;
  u32 last_heard;  // interrupted, disconnected: when the machine last heard that player
};

struct peer_machine_t {
  toy_game_t toy;  // first: the game's user pointer is the machine
  struct peer_machines_t* world;
  rollnet_ctx_t* ctx;
  u64 id;
  i32 index;
  bool silent;  // no longer ticks nor sends
  u8 input[PEER_INPUT_SIZE];
  u64 input_random;
  i32 input_frame;  // the frame `input` belongs to

  // The time-sync wait of the game's online step.
  i32 frames_ahead;
  i32 wait_counter;
  i32 ticks_waited;

  std::vector<i32> state_at;  // checksum of the state at the start of each frame, as last run
  i32 confirmed;              // the last confirmed frame reported, -1 before any
  i32 disconnect_flags_seen;  // every disconnect flag an advance was given
  std::vector<peer_event_t> events;
};

struct peer_machines_t {
  memory_network_t net;
  i32 count;
  peer_machine_t machines[PEER_MAX_MACHINES];
  u64 ids[PEER_MAX_MACHINES];
};

void peer_machines_start(peer_machines_t* world, i32 count, u64 seed, const memory_network_settings_t& settings);
void peer_machines_stop(peer_machines_t* world);
// Makes a machine's context the glue's current one.
void peer_machine_enter(peer_machine_t* machine);
// One tick of every machine that is not silent, then the clock moves on.
void peer_machines_round(peer_machines_t* world);
// One tick of one machine at the current time: its messages into the inbox,
// the time-sync wait, the game's step.
void peer_machine_tick(peer_machine_t* machine);
// The backend of a machine.
class Peer2PeerVantricBackend* peer_machine_session(peer_machine_t* machine);
