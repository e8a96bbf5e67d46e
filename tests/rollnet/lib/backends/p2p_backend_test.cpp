// The peer-to-peer backend driven by hand: its endpoints synchronised with
// crafted replies, remote inputs and peer reports handed in as the endpoints
// would, the toy game behind its callbacks.
#include "rollnet/backends/p2p_vantric.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "endpoint_helpers.h"
#include "rollnet_capture.h"
#include "test_clock.h"
#include "toy_game.h"

namespace {

// One entry per frame the toy runs. `frame` is read before toy_advance moves the state on, so it
// names the frame being run and not the one reached.
struct advance_record_t {
  i32 frame;  // the frame run
  // What SyncInput reported for the frame. The tests read it as one bit per queue: 2 is queue 1,
  // player 2, being cut.
  i32 flags;
  // True when the session ran the frame through its advance callback, false when the test ran it
  // through frame().
  bool in_rollback;
};

// Holds the game, the session and a log of what the session called back. A test calls make, then
// sync_all, then mixes frame() with remote_input and peer_reports. make may be called again for a
// fresh session, but it leaves `events` and `advances` as they are, so tests clear those
// themselves.
struct backend_fixture_t : testing::Test {
  test_clock_t clock{1000};
  toy_game_t toy;
  sent_messages_t sent;
  // Declared after `toy` and `sent`, which it points into, so that it is destroyed before them.
  std::unique_ptr<Peer2PeerVantricBackend> session;
  std::vector<RollnetEvent> events;
  std::vector<advance_record_t> advances;
  // Shared by all the peers and not reset by make. It starts above the 0 that message() gives sync
  // replies, and each crafted input message takes the next number.
  u16 next_seq = 1;

  // The static callbacks get no pointer to the fixture, so they find it here.
  static inline backend_fixture_t* s_current;

  static bool on_event(RollnetEvent* event) {
    s_current->events.push_back(*event);
    return true;
  }
  // Re-runs one frame during a rollback. It adds no local input, unlike frame(): SyncInput
  // supplies what the session holds for the frame, and IncrementFrame tells the session that the
  // frame is done.
  static bool advance(i32) {
    backend_fixture_t* f = s_current;
    u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
    i32 flags = 0;
    i32 length = f->toy.players * f->toy.input_size;
    f->session->SyncInput(inputs, length, &flags);
    f->advances.push_back({f->toy.state.frame, flags, true});
    toy_advance(&f->toy, inputs, length);
    f->session->IncrementFrame();
    return true;
  }

  // A session of `players` with player `local` (0 for none) on this machine.
  void make(i32 players, i32 local, i32 spectators = 0) {
    // Set before the session exists, so that no callback can run without it.
    s_current = this;
    toy_init(&toy, players, 28);
    RollnetCallbacks cb = toy_sync_callbacks(&toy, nullptr);
    // Replaces two of the toy's callbacks, so that re-run frames and events land in the fixture's
    // logs.
    cb.advance_frame = advance;
    cb.on_event = on_event;
    sent.transport = {&sent, sent_messages_send, nullptr};
    session = std::make_unique<Peer2PeerVantricBackend>(&cb, "ORRIN", players, 28, 8, false, sent.transport);
    // The sync object lives inside the session, so the toy can only be given it now, and must be
    // given the new one after each make.
    toy.sync = &session->_sync;
    session->_transport = sent.transport;
    session->SetDisconnectTimeout(5000);
    session->SetDisconnectNotifyStart(2000);
    // Players and their handles count from 1, queues from 0: player 2 is queue 1. A `local` of 0
    // matches no player, which leaves all of them remote.
    for (i32 p = 1; p <= players; p++) {
      RollnetPlayerInfo info = {(i32)sizeof(RollnetPlayerInfo), p == local ? ROLLNET_PLAYER_LOCAL : ROLLNET_PLAYER_REMOTE,
                                p, PEER_ADDR + (u64)p};
      i32 handle = -1;
      // ASSERT_EQ leaves the enclosing function with a plain return, so make has to return void.
      ASSERT_EQ(session->AddPlayer(&info, &handle), ROLLNET_OK);
      EXPECT_EQ(handle, p);
    }
    for (i32 s = 0; s < spectators; s++) {
      RollnetPlayerInfo info = {(i32)sizeof(RollnetPlayerInfo), ROLLNET_PLAYER_SPECTATOR, 0, 0x5000 + (u64)s};
      i32 handle = -1;
      ASSERT_EQ(session->AddPlayer(&info, &handle), ROLLNET_OK);
      // A spectator gets no handle: the variable keeps the -1 it came with.
      EXPECT_EQ(handle, -1);
    }
  }

  // Five matched replies for an endpoint, with the magic of its peer.
  static void sync_endpoint(RollnetConnection* endpoint, u16 magic) {
    // The random value is read from the endpoint itself, in each round anew. The endpoints share
    // one `sent` list, so its last sync request, which endpoint_answer_sync would take, may belong
    // to another endpoint.
    for (i32 i = 0; i < CONNECTION_SYNC_ROUNDTRIPS; i++) {
      UdpMsg reply = message(UdpMsg::SyncReply, magic);
      reply.u.sync_reply.random_reply = endpoint->_state_data.sync.random;
      deliver(endpoint, wire(reply));
    }
  }
  void sync_all() {
    for (i32 q = 0; q < session->_num_players; q++) {
      // A local player's queue has no initialised endpoint and is skipped. The magic differs per
      // queue, and peer_reports must use the same one for the endpoint it addresses.
      if (session->_endpoints[q].IsInitialized()) sync_endpoint(&session->_endpoints[q], (u16)(PEER_MAGIC + q));
    }
    for (i32 s = 0; s < session->_num_spectators; s++) sync_endpoint(&session->_spectators[s], 0x4000);
    // The endpoints only queue their events; the session takes them up when it polls.
    session->DoPoll(0);
  }

  // The peer behind queue q reports its view of every queue.
  void peer_reports(i32 q, std::vector<ConnectStatus> statuses) {
    // An input message with an empty stream, so it carries the statuses and no inputs. Queues
    // beyond the end of `statuses` keep the {0, -1} that message() sets: connected, nothing
    // received.
    stream_writer_t none;
    UdpMsg msg = input_message(0, none, next_seq++);
    msg.hdr.magic = (u16)(PEER_MAGIC + q);
    for (size_t i = 0; i < statuses.size(); i++) msg.u.input.peer_connect_status[i] = statuses[i];
    deliver(&session->_endpoints[q], wire(msg));
  }

  // Skips the wire and the endpoint and hands the event straight to the session. The endpoint
  // therefore sees no acknowledgement from it.
  void remote_input(i32 q, i32 frame) {
    ConnectionEvent event(ConnectionEvent::Input);
    event.u.input.Init(nullptr, 28);
    event.u.input.frame = frame;
    // Frame 0 gives 1, so a real input differs from a zeroed one for the frames used here. The
    // byte would wrap to zero at frame 255.
    event.u.input.bits[0] = (u8)(frame + 1);
    session->OnConnectionPeerEvent(event, q);
  }

  // One frame of the game: the local input, SyncInput, the toy, IncrementFrame.
  RollnetResult frame(i32 local) {
    u8 input[28] = {};
    RollnetResult result = session->AddLocalInput(local, input, 28);
    // A refused input ends the call before the toy moves or a record is added, so the same frame
    // can be tried again.
    if (result != ROLLNET_OK) return result;
    u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
    i32 flags = 0;
    result = session->SyncInput(inputs, toy.players * 28, &flags);
    if (result != ROLLNET_OK) return result;
    advances.push_back({toy.state.frame, flags, false});
    toy_advance(&toy, inputs, toy.players * 28);
    return session->IncrementFrame();
  }

  // Returns copies in order of arrival, which stay valid when `events` is cleared.
  std::vector<RollnetEvent> events_of(i32 code) const {
    std::vector<RollnetEvent> found;
    for (const RollnetEvent& e : events) {
      if (e.code == code) found.push_back(e);
    }
    return found;
  }
};

using RollnetPeerBackend = backend_fixture_t;

}  // namespace

TEST_F(RollnetPeerBackend, RunningFollowsTheLastSynchronizedAndConfirmationWaitsForEveryQueue) {
  make(2, 1);
  EXPECT_EQ(frame(1), ROLLNET_ERRORCODE_NOT_SYNCHRONIZED);
  sync_all();
  // Guards the `size() - 2` below, which would wrap around with fewer than two events.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].code, ROLLNET_EVENTCODE_SYNCHRONIZED);
  EXPECT_EQ(events.back().code, ROLLNET_EVENTCODE_RUNNING);
  EXPECT_EQ(events_of(ROLLNET_EVENTCODE_RUNNING).size(), 1u);

  // Nothing of the remote player yet: confirmed -1, no event.
  events.clear();
  ASSERT_EQ(frame(1), ROLLNET_OK);
  session->DoPoll(1);
  EXPECT_TRUE(events_of(ROLLNET_EVENTCODE_CONFIRMED_FRAME).empty());
  // The confirmed frame is the lowest over the queues: the local one has reached 0, the remote one
  // is at -1.
  EXPECT_EQ(session->_sync._last_confirmed_frame, -1);

  // Its frame 0: confirmed 0.
  remote_input(1, 0);
  session->DoPoll(1);
  std::vector<RollnetEvent> confirmed = events_of(ROLLNET_EVENTCODE_CONFIRMED_FRAME);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].frame, 0);
  EXPECT_EQ(session->_sync._last_confirmed_frame, 0);
}

TEST_F(RollnetPeerBackend, EveryQueueDisconnectedConfirmsTheUnboundedFrame) {
  make(2, 0);
  sync_all();
  EXPECT_EQ(session->DisconnectPlayer(1), ROLLNET_OK);
  EXPECT_EQ(session->DisconnectPlayer(2), ROLLNET_OK);
  events.clear();
  session->DoPoll(0);
  std::vector<RollnetEvent> confirmed = events_of(ROLLNET_EVENTCODE_CONFIRMED_FRAME);
  ASSERT_EQ(confirmed.size(), 1u);
  // Both queues are cut, so no connected queue is left to lower the bound and the bound itself is
  // reported.
  EXPECT_EQ(confirmed[0].frame, 251658239);
}

TEST_F(RollnetPeerBackend, ACutBeforeTheCurrentFrameReRunsWithTheInputZeroed) {
  struct {
    i32 last_remote, reruns;
  } cases[] = {{40, 5}, {50, 0}};
  // Both cases run frames 0 to 44 before the cut. With inputs up to 40 the session goes back to
  // frame 40 and runs 40 to 44 again, five frames; with inputs up to 50 nothing already run is
  // affected.
  for (const auto& c : cases) {
    stderr_capture_t err;
    events.clear();
    advances.clear();
    make(2, 1);
    sync_all();
    for (i32 f = 0; f <= c.last_remote; f++) remote_input(1, f);
    while (toy.state.frame < 45) ASSERT_EQ(frame(1), ROLLNET_OK);
    // Drops the records of the frames run so far, and `loads` is taken after them, so that the
    // checks below see the cut's own rollback.
    advances.clear();
    i32 loads = toy.loads;

    events.clear();
    // Cuts queue 1 the way its endpoint would report it. The re-runs happen inside this call, with
    // no poll needed.
    session->OnConnectionPeerEvent(ConnectionEvent(ConnectionEvent::Disconnected), 1);
    EXPECT_EQ(session->_local_connect_status[1].disconnected, 1u);
    EXPECT_EQ(session->_local_connect_status[1].last_frame, c.last_remote);
    ASSERT_EQ((i32)advances.size(), c.reruns) << c.last_remote;
    for (const advance_record_t& a : advances) {
      EXPECT_TRUE(a.in_rollback);
      // In the first case frame 40 still has its real input and flags 0; frames 41 to 44 come
      // after the last input and have flags 2.
      EXPECT_EQ(a.flags, a.frame > c.last_remote ? 2 : 0) << "frame " << a.frame;
    }
    // One load serves the whole rollback, however many frames are run again.
    EXPECT_EQ(toy.loads, loads + (c.reruns ? 1 : 0));
    std::vector<RollnetEvent> disconnected = events_of(ROLLNET_EVENTCODE_DISCONNECTED);
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(disconnected[0].player, 2);
    EXPECT_FALSE(session->_endpoints[1].IsRunning());

    // From the cut on the player's input is zero and flagged.
    advances.clear();
    while (toy.state.frame < 55) ASSERT_EQ(frame(1), ROLLNET_OK);
    for (const advance_record_t& a : advances) {
      if (!a.in_rollback) {
        // With the cut at 50, frames 45 to 50 still use inputs received ahead of time and 51 to 54
        // are flagged. With the cut at 40, all of 45 to 54 are.
        EXPECT_EQ(a.flags, a.frame > c.last_remote ? 2 : 0) << "frame " << a.frame;
      }
    }
    EXPECT_EQ(toy.bad_loads, 0);
    EXPECT_EQ(err.asserts(), 0);
  }
}

TEST_F(RollnetPeerBackend, ACutBeforeAnyInputArrivedReRunsNothing) {
  stderr_capture_t err;
  make(2, 1);
  sync_all();
  for (i32 f = 0; f < 4; f++) ASSERT_EQ(frame(1), ROLLNET_OK);
  advances.clear();
  events.clear();
  i32 loads = toy.loads;
  EXPECT_EQ(session->DisconnectPlayer(2), ROLLNET_OK);
  // The four frames ran without a remote input, so the last frame is still -1 and there is no
  // frame to go back to.
  EXPECT_EQ(session->_local_connect_status[1].last_frame, -1);
  EXPECT_TRUE(advances.empty());
  EXPECT_EQ(toy.loads, loads);
  EXPECT_EQ(events_of(ROLLNET_EVENTCODE_DISCONNECTED).size(), 1u);
  EXPECT_EQ(err.asserts(), 0);
  // A remote player can be cut once. Handles 0 and 3 lie outside the 1 to 2 of this session.
  EXPECT_EQ(session->DisconnectPlayer(2), ROLLNET_ERRORCODE_PLAYER_DISCONNECTED);
  EXPECT_EQ(session->DisconnectPlayer(0), ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE);
  EXPECT_EQ(session->DisconnectPlayer(3), ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE);
}

TEST_F(RollnetPeerBackend, ALocalDisconnectCutsEveryRemotePlayer) {
  make(3, 1);
  sync_all();
  // The local queue is not itself marked as disconnected, so a second call is accepted and reports
  // both remote players again.
  for (i32 round = 0; round < 2; round++) {
    events.clear();
    EXPECT_EQ(session->DisconnectPlayer(1), ROLLNET_OK);
    std::vector<RollnetEvent> disconnected = events_of(ROLLNET_EVENTCODE_DISCONNECTED);
    ASSERT_EQ(disconnected.size(), 2u) << "call " << round;
    EXPECT_EQ(disconnected[0].player, 2);
    EXPECT_EQ(disconnected[1].player, 3);
    EXPECT_EQ(session->_local_connect_status[0].disconnected, 0u);
  }
}

TEST_F(RollnetPeerBackend, TwoPlayersCutAPeerThatReportsItselfGone) {
  make(2, 1);
  sync_all();
  for (i32 f = 0; f < 6; f++) remote_input(1, f);
  for (i32 f = 0; f < 3; f++) ASSERT_EQ(frame(1), ROLLNET_OK);
  events.clear();
  // Player 2 calls itself gone after frame 4 and has seen frame 2 of ours. Its inputs have arrived
  // here up to 5, yet neither 4 nor 5 decides the cut.
  peer_reports(1, {{0, 2}, {1, 4}});
  session->DoPoll(0);
  ASSERT_EQ(events_of(ROLLNET_EVENTCODE_DISCONNECTED).size(), 1u);
  // Cut at the minimum reached so far: this machine's own frame 2.
  EXPECT_EQ(session->_local_connect_status[1].last_frame, 2);
}

TEST_F(RollnetPeerBackend, MorePlayersCutAQueueAtWhatEveryPeerHasSeen) {
  // {cut here first at, then the peer behind queue 2 reports player 2 gone after 5}
  struct {
    // -2 stands for no cut beforehand; -1 would be a real value, a queue cut before its first
    // input.
    i32 cut_here;
    bool cut;
    i32 frame;
  } cases[] = {
      {-2, true, 5},  // connected here: cut at 5
      {8, true, 5},   // cut here later: cut again, earlier
      {5, false, 5},  // cut here at that frame
      {3, false, 3},  // or before it
  };
  for (const auto& c : cases) {
    make(3, 1);
    sync_all();
    for (i32 f = 0; f <= 10; f++) remote_input(1, f);
    // This peer still sees player 2 connected at 10, as does this machine, so the 5 reported below
    // is the lowest of the three.
    peer_reports(1, {{0, -1}, {0, 10}, {0, -1}});
    if (c.cut_here > -2) session->DisconnectPlayerQueue(1, c.cut_here);
    // Removes the event of the cut made just above, leaving only what the report causes.
    events.clear();
    peer_reports(2, {{0, -1}, {1, 5}, {0, -1}});
    session->DoPoll(0);
    // A second event comes only when the cut moves earlier: 8 drops to 5, while 5 and 3 stay.
    EXPECT_EQ(events_of(ROLLNET_EVENTCODE_DISCONNECTED).size(), c.cut ? 1u : 0u) << c.cut_here;
    EXPECT_EQ(session->_local_connect_status[1].disconnected, 1u);
    EXPECT_EQ(session->_local_connect_status[1].last_frame, c.frame) << c.cut_here;
  }
}

TEST_F(RollnetPeerBackend, RemoteInputsThatDoNotFollowAreCounted) {
  stderr_capture_t err;
  make(2, 1);
  sync_all();
  // The first input sets the starting point and need not be frame 0. After 3 only 4 follows: 7 is
  // refused and counted, and the status does not move.
  remote_input(1, 3);
  EXPECT_EQ(session->_local_connect_status[1].last_frame, 3);
  remote_input(1, 7);
  EXPECT_EQ(session->_local_connect_status[1].last_frame, 3);
  EXPECT_EQ(session->_faults, 1);
  remote_input(1, 4);
  EXPECT_EQ(session->_local_connect_status[1].last_frame, 4);

  // A first frame the queue cannot hold leaves the status alone.
  make(2, 1);
  sync_all();
  remote_input(1, 1000000);
  EXPECT_EQ(session->_local_connect_status[1].last_frame, -1);
  EXPECT_EQ(err.asserts(), 0);
}

TEST_F(RollnetPeerBackend, PlayersAndSpectatorsThatAreRefused) {
  make(2, 1);
  // A value AddPlayer would not hand out, to show that refused calls leave the handle alone.
  i32 handle = 77;
  RollnetPlayerInfo info = {(i32)sizeof(RollnetPlayerInfo), ROLLNET_PLAYER_REMOTE, 0, 0x99};
  EXPECT_EQ(session->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE);
  info.player_number = 3;
  EXPECT_EQ(session->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE);
  EXPECT_EQ(handle, 77);
  // Two players' 28 bytes do not fit a spectator's frame.
  info.type = ROLLNET_PLAYER_SPECTATOR;
  EXPECT_EQ(session->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_INVALID_REQUEST);

  // Thirty-two spectators are accepted and one more is refused. One player's 28 bytes fit a
  // spectator's frame, so the count is the reason here.
  make(1, 1, 32);
  EXPECT_EQ(session->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS);
  make(1, 1, 1);
  sync_all();
  // Makes sure the refusal below comes from the session having started.
  ASSERT_FALSE(session->_synchronizing);
  EXPECT_EQ(session->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_INVALID_REQUEST);
  EXPECT_EQ(handle, 77);
}

TEST_F(RollnetPeerBackend, ASpectatorGetsFramesThatRanAndIsDroppedWhenItsRingFills) {
  stderr_capture_t err;
  make(1, 1, 1);
  sync_all();
  RollnetConnection& spectator = session->_spectators[0];
  for (i32 f = 0; f < 10; f++) ASSERT_EQ(frame(1), ROLLNET_OK);
  // Frames 0 to 9 have run.
  EXPECT_EQ(session->_next_spectator_frame, 10);
  EXPECT_EQ(spectator._pending_output.Size(), 10);
  EXPECT_EQ(spectator._pending_output.Item(9).frame, 9);

  events.clear();
  // Nothing acknowledges the spectator's frames, so they pile up until the ring is full. The game
  // itself goes on: frame() keeps succeeding after the drop.
  for (i32 f = 10; f < 80; f++) ASSERT_EQ(frame(1), ROLLNET_OK);
  std::vector<RollnetEvent> disconnected = events_of(ROLLNET_EVENTCODE_DISCONNECTED);
  ASSERT_EQ(disconnected.size(), 1u);
  EXPECT_EQ(disconnected[0].player, 1000);
  // The ring holds one entry less than its size, and the frames already in it stay after the drop.
  EXPECT_EQ(spectator._pending_output.Size(), CONNECTION_RING - 1);
  EXPECT_EQ(err.asserts(), 0);
}

// A peer that sends its inputs but acknowledges none of ours fills the
// endpoint's ring: the player is cut where its inputs end, and the
// acknowledgements that come late are taken in order.
TEST_F(RollnetPeerBackend, APlayerThatAcknowledgesNothingIsCutWhenItsRingFills) {
  stderr_capture_t err;
  make(2, 1);
  sync_all();
  RollnetConnection& peer = session->_endpoints[1];
  for (i32 f = 0; f < 80; f++) {
    // Arrives before the local frame each time, so the session never lacks remote input; only our
    // unacknowledged output grows.
    remote_input(1, f);
    ASSERT_EQ(frame(1), ROLLNET_OK) << f;
  }
  std::vector<RollnetEvent> disconnected = events_of(ROLLNET_EVENTCODE_DISCONNECTED);
  ASSERT_EQ(disconnected.size(), 1u);
  EXPECT_EQ(disconnected[0].player, 2);
  EXPECT_EQ(peer._pending_output.Size(), CONNECTION_RING - 1);
  // Entry i is still frame i up to the last one, so nothing was overwritten or skipped when the
  // ring filled.
  EXPECT_EQ(peer._pending_output.Item(CONNECTION_RING - 2).frame, CONNECTION_RING - 2);

  stream_writer_t none;
  UdpMsg ack = input_message(0, none, next_seq++);
  ack.hdr.magic = PEER_MAGIC + 1;
  ack.u.input.ack_frame = 40;
  deliver(&peer, wire(ack));
  session->DoPoll(0);
  // Frames before 40 are released and the acknowledged frame itself stays at the front.
  EXPECT_EQ(peer._pending_output.Front().frame, 40);
  EXPECT_EQ(err.asserts(), 0);
}

TEST_F(RollnetPeerBackend, MessagesGoToTheEndpointOfTheirSender) {
  make(2, 1);
  struct inbox_t {
    std::vector<std::pair<u64, std::vector<u8>>> messages;
    size_t next = 0;
    // Hands out one message per call and returns false once none are left. The pointer leads into
    // `messages`, so that list must not change during a poll.
    static bool receive(const u8** message, u32* length, u64* sender, void* context) {
      inbox_t* inbox = (inbox_t*)context;
      if (inbox->next == inbox->messages.size()) return false;
      auto& m = inbox->messages[inbox->next++];
      *message = m.second.data();
      *length = (u32)m.second.size();
      *sender = m.first;
      return true;
    }
  } inbox;
  session->_transport.receive = inbox_t::receive;
  session->_transport.context = &inbox;
  // sent_messages_send would read the context as a sent_messages_t, which it no longer is.
  session->_transport.send = nullptr;
  UdpMsg request = message(UdpMsg::SyncRequest);
  inbox.messages.push_back({0xDEAD, wire(request)});        // nobody's
  inbox.messages.push_back({PEER_ADDR + 2, wire(request)});  // player 2's
  session->DoPoll(0);
  EXPECT_EQ(session->_endpoints[1]._last_recv_seq, 0);
  // The request carries sequence number 0, so the receive time is what shows that it arrived. The
  // stranger's message is not counted as dropped by this endpoint either.
  EXPECT_NE(session->_endpoints[1]._last_recv_time, 0u);
  EXPECT_EQ(session->_endpoints[1]._dropped, 0);
}
