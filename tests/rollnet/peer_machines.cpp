/*
 * Runs each machine as a toy game with its own rollnet context and wraps the toy's callbacks to
 * add the network, a generated input and a record of what happened. A round enters each machine's
 * context in turn, moves its due messages into the inbox and ticks its game, and the library calls
 * back into the functions here. The context is one global pointer, so it must be switched before a
 * call into another machine's session. The clock and the network are shared by all machines.
 */
#include "peer_machines.h"

#include <string.h>

#include "rollnet/backends/p2p_vantric.h"
#include "test_clock.h"

static peer_machine_t* machine_of(void* user) { return (peer_machine_t*)user; }

// One copy serves all machines: the wrapper passes on its own `user`, not the one stored here.
static rollnet_callbacks_t s_toy_callbacks;  // the toy's own, which the machine's wrap

static void peer_send(const u8* message, i32 length, u64 destination, void* user) {
  peer_machine_t* m = machine_of(user);
  if (m->silent) return;
  memory_network_send(&m->world->net, m->id, destination, message, length, test_clock_t::now);
}

static u64 peer_next_random(u64* state) {
  *state = *state * 6364136223846793005ull + 1442695040888963407ull;
  // The low bits of such a generator repeat after short periods, so only the top 31 are used.
  return *state >> 33;
}

// The input evolves from frame to frame: a few bits flip each frame.
static void peer_read_local_input(i32 slot, u8* out, i32 size, void* user) {
  (void)slot;
  peer_machine_t* m = machine_of(user);
  // Catches up with the toy's frame, so a second read in the same frame draws nothing and returns
  // the same bytes. Frame 0 is all zeros.
  while (m->input_frame < m->toy.state.frame) {
    i32 flips = (i32)(peer_next_random(&m->input_random) % 3);
    for (i32 i = 0; i < flips; i++) {
      u32 bit = (u32)(peer_next_random(&m->input_random) % (PEER_INPUT_SIZE * 8));
      // Bit 19, for example, is bit 3 of byte 2. Drawing the same bit twice in a frame flips it
      // back.
      m->input[bit / 8] ^= (u8)(1u << (bit % 8));
    }
    m->input_frame++;
  }
  memcpy(out, m->input, (size_t)(size < PEER_INPUT_SIZE ? size : PEER_INPUT_SIZE));
}

static void peer_advance(const u8* inputs, i32 length, i32 disconnect_flags, bool in_rollback, void* user) {
  peer_machine_t* m = machine_of(user);
  s_toy_callbacks.advance_frame(inputs, length, disconnect_flags, in_rollback, user);
  m->disconnect_flags_seen |= disconnect_flags;
  // The toy has already advanced, so this is the frame about to start. A re-run after a rollback
  // overwrites the checksums of the predicted run.
  size_t frame = (size_t)m->toy.state.frame;
  if (m->state_at.size() <= frame) m->state_at.resize(frame + 1, 0);
  m->state_at[frame] = toy_checksum(&m->toy.state);
}

static void peer_on_event(const rollnet_event_t* event, void* user) {
  peer_machine_t* m = machine_of(user);
  peer_event_t record = {*event, test_clock_t::now, 0};
  if (event->type == ROLLNET_EVENT_INTERRUPTED || event->type == ROLLNET_EVENT_DISCONNECTED) {
    // Players count from 1 and queues from 0. The time is copied now because the endpoint's value
    // moves on when the player is heard again.
    i32 queue = event->player - 1;
    Peer2PeerVantricBackend* session = peer_machine_session(m);
    if (session && queue >= 0 && queue < session->_num_players) {
      record.last_heard = session->_endpoints[queue]._last_recv_time;
    }
  }
  if (event->type == ROLLNET_EVENT_CONFIRMED_FRAME) m->confirmed = event->frame;
  if (event->type == ROLLNET_EVENT_TIMESYNC) m->frames_ahead = event->frames_ahead;
  // Of confirmed frames only the latest is kept, so they do not crowd the other events out of the
  // list.
  if (event->type != ROLLNET_EVENT_CONFIRMED_FRAME) m->events.push_back(record);
}

Peer2PeerVantricBackend* peer_machine_session(peer_machine_t* machine) {
  return (Peer2PeerVantricBackend*)machine->ctx->session;
}

void peer_machine_enter(peer_machine_t* machine) { rollnet_ctx = machine->ctx; }

void peer_machines_start(peer_machines_t* world, i32 count, u64 seed, const memory_network_settings_t& settings) {
  memory_network_init(&world->net, seed, settings);
  world->count = count;
  // All ids are set before the first start, since each machine is given the whole table: 0x1000,
  // 0x1111, 0x1222, 0x1333.
  for (i32 i = 0; i < count; i++) world->ids[i] = 0x1000 + (u64)i * 0x111;

  for (i32 i = 0; i < count; i++) {
    peer_machine_t* m = &world->machines[i];
    toy_init(&m->toy, count, PEER_INPUT_SIZE);
    m->world = world;
    m->id = world->ids[i];
    m->index = i;
    m->silent = false;
    memset(m->input, 0, sizeof m->input);
    m->input_random = seed * 977 + (u64)i;
    m->input_frame = 0;
    m->frames_ahead = 0;
    m->wait_counter = 0;
    m->ticks_waited = 0;
    m->state_at.clear();
    m->confirmed = -1;
    m->disconnect_flags_seen = 0;
    m->events.clear();

    // The current context is cleared before each init, and the one init leaves there becomes this
    // machine's own.
    rollnet_ctx = nullptr;
    rollnet_init();
    m->ctx = rollnet_ctx;

    rollnet_callbacks_t cb = toy_game_callbacks(&m->toy);
    // Taken before the fields below are replaced; a later copy would make peer_advance call
    // itself.
    s_toy_callbacks = cb;
    cb.user = m;
    cb.send = peer_send;
    cb.read_local_input = peer_read_local_input;
    cb.advance_frame = peer_advance;
    cb.on_event = peer_on_event;

    rollnet_start_params_t params = {};
    params.game_name = "ORRIN";
    params.num_players = count;
    params.input_size = PEER_INPUT_SIZE;
    params.num_entries = count;
    params.id_hashes = world->ids;
    params.local_id_hash = m->id;
    params.local_only = false;
    params.max_prediction = 8;
    params.frame_delay = 2;
    params.disconnect_timeout = 5000;
    params.disconnect_notify_start = 2000;
    rollnet_start(params, cb);
  }
  rollnet_ctx = nullptr;
}

void peer_machines_stop(peer_machines_t* world) {
  for (i32 i = 0; i < world->count; i++) {
    peer_machine_enter(&world->machines[i]);
    rollnet_shutdown();
  }
  rollnet_ctx = nullptr;
}

void peer_machine_tick(peer_machine_t* m) {
  peer_machine_enter(m);
  memory_message_t message;
  // Takes everything that is due, even on a tick that then waits, so messages do not pile up
  // behind the time-sync wait.
  while (memory_network_receive(&m->world->net, m->id, test_clock_t::now, &message)) {
    rollnet_inbox_push(message.from, message.bytes.data(), (u32)message.bytes.size());
  }

  // The game's time-sync wait: with advice of n frames it leaves out one
  // step in every (7 - n) x 4, n times.
  if (m->frames_ahead >= 1) {
    if (m->wait_counter > 0 && m->frames_ahead < 7) {
      m->wait_counter--;
    } else {
      // Advice of 3 waits at once and sets the counter to 16, waits again after 16 steps and a
      // last time after 20 more: three waits in all. From 7 up the countdown is skipped, so ticks
      // wait back to back until the advice falls below 7.
      m->wait_counter = (7 - m->frames_ahead) * 4;
      m->frames_ahead = m->frames_ahead > 1 ? m->frames_ahead - 1 : 0;
      m->ticks_waited++;
      return;
    }
  }
  toy_tick(&m->toy);
}

void peer_machines_round(peer_machines_t* world) {
  for (i32 i = 0; i < world->count; i++) {
    if (!world->machines[i].silent) peer_machine_tick(&world->machines[i]);
  }
  rollnet_ctx = nullptr;
  // Moves only after all machines have ticked, so they share one time within a round.
  test_clock_t::now += PEER_TICK_MS;
}
