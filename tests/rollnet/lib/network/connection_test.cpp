// The connection endpoint: synchronisation, the sequence and magic rules,
// its timers, the input stream both ways, and received messages that are
// malformed or do not fit.
#include "rollnet/network/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "endpoint_helpers.h"
#include "rollnet_capture.h"
#include "test_clock.h"

namespace {

// Holds what the tests drive by hand: the time, the list of sent messages and one endpoint. No
// test waits or opens a socket; it sets clock.now, delivers bytes and looks at sent.list. The
// members are destroyed in reverse order, so the endpoint goes before the message list it was
// started with.
struct endpoint_fixture_t : testing::Test {
  test_clock_t clock{1000};
  sent_messages_t sent;
  std::unique_ptr<RollnetConnection> endpoint = std::make_unique<RollnetConnection>();
  // No peer is disconnected and no frame is known yet: -1 is the last frame before frame 0.
  ConnectStatus status[4] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}};

  void start() { endpoint_start(endpoint.get(), &sent, 28, status); }
  void run() {
    // The helper answers the requests that start() caused, so start() has to come first. The
    // handshake's messages are then cleared, which lets a test index sent.list from its own first
    // message.
    start();
    endpoint_sync(endpoint.get(), &sent, PEER_MAGIC);
    sent.list.clear();
  }
  // Empties the queue, so a second call returns just what was raised since the first. Tests use
  // this to check that a step raised nothing.
  std::vector<ConnectionEvent> events() {
    std::vector<ConnectionEvent> list;
    ConnectionEvent event;
    while (endpoint->GetEvent(&event)) list.push_back(event);
    return list;
  }
  // Drains the queue through events(), so events of other types are discarded too and cannot be
  // looked at afterwards.
  std::vector<i32> input_frames() {
    std::vector<i32> frames;
    for (const ConnectionEvent& e : events()) {
      if (e.type == ConnectionEvent::Input) frames.push_back(e.u.input.frame);
    }
    return frames;
  }
  // A keep-alive from the peer; whether it was heard.
  bool heard_keep_alive(u16 seq, u16 magic = PEER_MAGIC) {
    u32 before = endpoint->_last_recv_time;
    // Being heard shows only as a changed receive time. Without this step a message accepted in
    // the same millisecond as the last one would look refused.
    clock.now++;
    deliver(endpoint.get(), wire(message(UdpMsg::KeepAlive, magic, seq)));
    return endpoint->_last_recv_time != before;
  }
  GameInput input(i32 frame, std::initializer_list<i32> set_bits = {}) {
    GameInput in;
    // 28 bytes give 224 bits, numbered 0 to 223, the size the endpoint is started with.
    in.Init(nullptr, 28);
    in.frame = frame;
    for (i32 b : set_bits) in.Set(b);
    return in;
  }
};

using RollnetConnectionTest = endpoint_fixture_t;

// Frames 0..n-1 sent by the peer, each entry the single 0 bit.
stream_writer_t repeated_entries(i32 n) {
  stream_writer_t s;
  // An entry without change records repeats the input before it, so n entries take n bits.
  for (i32 i = 0; i < n; i++) s.end();
  return s;
}

}  // namespace

TEST_F(RollnetConnectionTest, ANewEndpointDoesNothing) {
  RollnetConnection fresh;
  EXPECT_FALSE(fresh.IsInitialized());
  EXPECT_FALSE(fresh.IsRunning());
  // The type is set beforehand to show that a failing GetEvent leaves the caller's event as it
  // was.
  ConnectionEvent event(ConnectionEvent::Input);
  EXPECT_FALSE(fresh.GetEvent(&event));
  EXPECT_EQ(event.type, ConnectionEvent::Input);
  // The ones make sure that the zeros checked below were written by the call.
  RollnetNetStats stats = {1, 1, 1, 1, 1, 1};
  fresh.GetNetworkStats(&stats);
  EXPECT_EQ(stats.send_queue_len + stats.reserved + stats.ping + stats.kbps_sent + stats.local_frame_advantage +
                stats.remote_frame_advantage,
            0);
  // Neither sending an input nor polling may put out a packet before Init.
  fresh.SendInput(input(0));
  fresh.OnLoopPoll();
  EXPECT_EQ(fresh._packets_sent, 0);
}

TEST_F(RollnetConnectionTest, SynchronisationEventsComeInOrderWithFourFurtherRequests) {
  start();
  ASSERT_EQ(sent.list.size(), 1u);
  EXPECT_EQ(sent.list[0].msg.hdr.type, UdpMsg::SyncRequest);
  EXPECT_EQ(sent.list[0].bytes.size(), 12u);
  EXPECT_NE(endpoint->_magic_number, 0);

  // A reply to an earlier request changes nothing.
  UdpMsg stale = message(UdpMsg::SyncReply);
  // Flipping the lowest bit gives a value that surely differs from the one the endpoint waits for.
  stale.u.sync_reply.random_reply = endpoint->_state_data.sync.random ^ 1;
  deliver(endpoint.get(), wire(stale));
  EXPECT_EQ(endpoint->_state_data.sync.roundtrips_remaining, 5u);
  EXPECT_TRUE(events().empty());

  std::vector<u32> randoms;
  // Each call answers the request now outstanding and returns the random value it carried. Replies
  // one to four each bring out the next request; the fifth finishes the handshake.
  for (i32 i = 0; i < 5; i++) randoms.push_back(endpoint_answer_sync(endpoint.get(), &sent, PEER_MAGIC));
  EXPECT_TRUE(endpoint->IsRunning());
  EXPECT_EQ(endpoint->_remote_magic_number, PEER_MAGIC);
  EXPECT_EQ(sent.list.size(), 5u);  // the first request and four further ones
  std::vector<ConnectionEvent> list = events();
  // The first matching reply raises Connected, the first four raise Synchronizing with counts 1 to
  // 4, and the fifth raises Synchronized: 1 + 4 + 1 = 6.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].type, ConnectionEvent::Connected);
  for (i32 i = 1; i <= 4; i++) {
    EXPECT_EQ(list[(size_t)i].type, ConnectionEvent::Synchronizing);
    EXPECT_EQ(list[(size_t)i].u.synchronizing.count, i);
    EXPECT_EQ(list[(size_t)i].u.synchronizing.total, 5);
  }
  EXPECT_EQ(list[5].type, ConnectionEvent::Synchronized);
  // Each request carried a value of its own (the generator's next draws).
  for (size_t i = 1; i < randoms.size(); i++) EXPECT_NE(randoms[i], randoms[i - 1]);
}

TEST_F(RollnetConnectionTest, MagicNumbersBeforeAndAfterSynchronisation) {
  start();
  // Before: every other type is refused, whatever its magic (0 included);
  // sync requests are answered whatever theirs.
  EXPECT_FALSE(heard_keep_alive(1, 0));
  EXPECT_FALSE(heard_keep_alive(1, PEER_MAGIC));
  size_t before_request = sent.list.size();
  // The endpoint cannot know its peer's magic yet, so a request with a foreign one has to be
  // answered, or two endpoints could never begin.
  deliver(endpoint.get(), wire(message(UdpMsg::SyncRequest, 0x7777, 9)));
  ASSERT_EQ(sent.list.size(), before_request + 1);
  EXPECT_EQ(sent.list.back().msg.hdr.type, UdpMsg::SyncReply);
  EXPECT_EQ(endpoint->_last_recv_seq, 9);

  endpoint_sync(endpoint.get(), &sent, PEER_MAGIC);
  ASSERT_TRUE(endpoint->IsRunning());
  sent.list.clear();
  // Now that the peer's magic is known, the same foreign request gets no answer, while the peer's
  // own still does.
  deliver(endpoint.get(), wire(message(UdpMsg::SyncRequest, 0x7777, 10)));
  EXPECT_TRUE(sent.list.empty());
  deliver(endpoint.get(), wire(message(UdpMsg::SyncRequest, PEER_MAGIC, 11)));
  EXPECT_EQ(sent.list.size(), 1u);
  // The refused message and the accepted one share number 12, so the magic alone decides between
  // them.
  EXPECT_FALSE(heard_keep_alive(12, 0x7777));
  EXPECT_TRUE(heard_keep_alive(12));

  // A late reply counts as heard from the known peer only.
  u32 before = endpoint->_last_recv_time;
  // Time moves on so that a reply counted as heard would show in the receive time.
  clock.now += 5;
  deliver(endpoint.get(), wire(message(UdpMsg::SyncReply, 0x7777, 13)));
  EXPECT_EQ(endpoint->_last_recv_time, before);
  deliver(endpoint.get(), wire(message(UdpMsg::SyncReply, PEER_MAGIC, 13)));
  EXPECT_NE(endpoint->_last_recv_time, before);
  EXPECT_TRUE(endpoint->IsRunning());
}

TEST_F(RollnetConnectionTest, TheSequenceRule) {
  run();
  // The distance is seq - last in 16 bits, and up to 32,768 is accepted. From 100, 32868 is 32,768
  // ahead and passes, while 32869 is 32,769 ahead and fails. 99 after 100 wraps to 65,535 and
  // fails, but 0 after 65535 is just 1 ahead. Distance 0, a repeated number, passes.
  struct {
    u16 last, seq;
    bool accepted;
  } cases[] = {
      {100, 100, true},  {100, 32868, true}, {100, 32869, false}, {100, 99, false},
      {100, 101, true},  {65535, 0, true},   {0, 65535, false},
  };
  for (const auto& c : cases) {
    // Setting the number by hand keeps the cases independent of each other and of their order.
    endpoint->_last_recv_seq = c.last;
    EXPECT_EQ(heard_keep_alive(c.seq), c.accepted) << c.seq << " after " << c.last;
    // A refused message must leave the stored number alone, or one stray packet could shut out the
    // valid ones after it.
    EXPECT_EQ(endpoint->_last_recv_seq, c.accepted ? c.seq : c.last);
  }
  // The sync types pass whatever their number, and move it.
  endpoint->_last_recv_seq = 100;
  // 40000 is 39,900 ahead of 100, which would be refused for a keep-alive.
  deliver(endpoint.get(), wire(message(UdpMsg::SyncRequest, PEER_MAGIC, 40000)));
  EXPECT_EQ(endpoint->_last_recv_seq, 40000);
}

TEST_F(RollnetConnectionTest, SyncRetriesWaitForTheLastSend) {
  start();
  sent.list.clear();
  // The retry needs more than 500 ms since the last send: at 1500 exactly 500 have passed and
  // nothing goes out, at 1501 it does.
  endpoint->_last_send_time = 1000;
  clock.now = 1500;
  endpoint->OnLoopPoll();
  EXPECT_TRUE(sent.list.empty());
  clock.now = 1501;
  // A retry draws a new random value, so a late reply to the request before it no longer matches.
  u32 first = endpoint->_state_data.sync.random;
  endpoint->OnLoopPoll();
  ASSERT_EQ(sent.list.size(), 1u);
  EXPECT_EQ(sent.list[0].msg.hdr.type, UdpMsg::SyncRequest);
  EXPECT_EQ(sent.list[0].msg.u.sync_request.random_request, endpoint->_state_data.sync.random);
  EXPECT_NE(endpoint->_state_data.sync.random, first);

  // Once a reply matched: still 500 ms.
  endpoint_answer_sync(endpoint.get(), &sent, PEER_MAGIC);
  sent.list.clear();
  endpoint->_last_send_time = 1000;
  clock.now = 1500;
  endpoint->OnLoopPoll();
  EXPECT_TRUE(sent.list.empty());
  clock.now = 1501;
  endpoint->OnLoopPoll();
  EXPECT_EQ(sent.list.size(), 1u);
}

// Two endpoints speaking to each other; X's second, third and fourth sync
// requests are lost. Y has finished its side and counts X's silence against
// its disconnect timeout, as a machine of a session does while another is
// still synchronising: X speaks again long before, finishes, and Y neither
// reports it interrupted nor cuts it.
TEST(RollnetConnectionPair, ASynchronisingPeerIsHeardWithinTheRunningPeersTimeout) {
  test_clock_t clock{1000};
  // Each endpoint writes to its own outbox, and the loop below carries the messages across. That
  // is where some of them can be lost.
  sent_messages_t x_out, y_out;
  x_out.transport = {&x_out, sent_messages_send, nullptr};
  y_out.transport = {&y_out, sent_messages_send, nullptr};
  RollnetConnection x, y;
  x.Init(&x_out.transport, 1, PEER_ADDR, nullptr, 28);
  y.Init(&y_out.transport, 0, PEER_ADDR + 1, nullptr, 28);
  for (RollnetConnection* e : {&x, &y}) {
    e->SetDisconnectTimeout(5000);
    e->SetDisconnectNotifyStart(2000);
  }
  y.SendSyncRequest();
  // Y is synchronised by the helper under X's real magic number. A running endpoint answers sync
  // requests from the known magic only, so with another value X could never finish.
  endpoint_sync(&y, &y_out, x._magic_number);
  ASSERT_TRUE(y.IsRunning());
  // Messages left from Y's handshake would otherwise be delivered to X in the first step.
  y_out.list.clear();
  x.SendSyncRequest();

  std::vector<ConnectionEvent::Type> y_events;
  i32 x_requests = 0;
  u32 x_running_at = 0;
  for (; clock.now <= 12000; clock.now += 10) {
    std::vector<sent_message_t> to_y, to_x;
    // Swapping the outbox out first means the vector being walked cannot grow when a delivery
    // causes a send. X's answers wait for the next step; Y's reach X in this one.
    to_y.swap(x_out.list);
    for (const sent_message_t& m : to_y) {
      const bool request = m.msg.hdr.type == UdpMsg::SyncRequest;
      // The count goes up for each request, lost or not. Request 1 is answered at once and brings
      // out request 2, which is lost. Retries need more than 500 ms, so at 10 ms a step they come
      // 510 ms apart, and request 5 is the first to get through. Y hears nothing for about 3 x 510
      // = 1,530 ms, below the 2,000 ms at which it would report an interruption.
      if (request && ++x_requests >= 2 && x_requests <= 4) continue;
      deliver(&y, m.bytes);
    }
    to_x.swap(y_out.list);
    for (const sent_message_t& m : to_x) deliver(&x, m.bytes);
    x.OnLoopPoll();
    y.OnLoopPoll();
    ConnectionEvent event;
    // X's events are not checked, but they are taken out so that its queue does not fill up.
    while (x.GetEvent(&event)) {
    }
    while (y.GetEvent(&event)) y_events.push_back(event.type);
    // Keeps the first time only. Zero can stand for "not yet" because the clock starts at 1000.
    if (x.IsRunning() && !x_running_at) x_running_at = clock.now;
  }
  EXPECT_GE(x_requests, 5);
  EXPECT_NE(x_running_at, 0u);
  EXPECT_LT(x_running_at, 4000u);
  for (ConnectionEvent::Type type : y_events) {
    EXPECT_NE(type, ConnectionEvent::Disconnected);
    EXPECT_NE(type, ConnectionEvent::NetworkInterrupted);
  }
}

TEST_F(RollnetConnectionTest, TheFirstRunningPollSendsInputThenAQualityReport) {
  run();
  endpoint->OnLoopPoll();
  // With no input pending the Input message still goes out, as its 33 fixed bytes without a
  // stream; it carries the acknowledgement and the connect statuses.
  ASSERT_EQ(sent.list.size(), 2u);
  EXPECT_EQ(sent.list[0].msg.hdr.type, UdpMsg::Input);
  EXPECT_EQ(sent.list[0].bytes.size(), 33u);
  EXPECT_EQ(sent.list[1].msg.hdr.type, UdpMsg::QualityReport);

  // A keep-alive only after 200 ms without sending.
  sent.list.clear();
  // Exactly 200 ms is not enough; the next millisecond is.
  clock.now = endpoint->_last_send_time + 200;
  endpoint->OnLoopPoll();
  EXPECT_TRUE(sent.list.empty());
  clock.now++;
  // Holds back the resending of inputs, which also runs on a 200 ms timer. Without it an Input
  // message would go out in the same poll and the list would not hold the keep-alive alone.
  endpoint->_state_data.running.last_input_packet_recv_time = clock.now;
  endpoint->OnLoopPoll();
  ASSERT_EQ(sent.list.size(), 1u);
  EXPECT_EQ(sent.list[0].msg.hdr.type, UdpMsg::KeepAlive);
  EXPECT_EQ(sent.list[0].bytes.size(), 5u);
}

TEST_F(RollnetConnectionTest, StatisticsAverageSinceTheFirstPass) {
  run();
  // The zeros make the statistics due at once and mark the averaging period as not begun. The
  // first pass only sets its start, so the rate stays 0.
  endpoint->_state_data.running.last_network_stats_time = 0;
  endpoint->_stats_start_time = 0;
  endpoint->OnLoopPoll();  // the first pass
  EXPECT_EQ(endpoint->_kbps_sent, 0);
  // The rate counts 28 bytes for each packet on top of the payload, which is the 280 in the sum
  // below. The result is cut to a whole number.
  endpoint->_packets_sent = 10;
  endpoint->_bytes_sent = 1000;
  clock.now = endpoint->_stats_start_time + 1000;
  endpoint->_state_data.running.last_network_stats_time = 1;
  // The other timers are set to now so that this poll sends nothing itself; a packet of its own
  // would change the counters being averaged.
  endpoint->_state_data.running.last_quality_report_time = clock.now;
  endpoint->_state_data.running.last_input_packet_recv_time = clock.now;
  endpoint->_last_send_time = clock.now;
  endpoint->OnLoopPoll();
  EXPECT_EQ(endpoint->_kbps_sent, 1);  // (1,000 + 280) / 1.0 / 1,024 = 1.25
}

TEST_F(RollnetConnectionTest, InputsAreEncodedAgainstTheLastAcknowledged) {
  run();
  // The first input: frame 0, bit 3, against zeros.
  endpoint->SendInput(input(0, {3}));
  ASSERT_EQ(sent.list.size(), 1u);
  const UdpMsg& first = sent.list[0].msg;
  EXPECT_EQ(first.u.input.start_frame, 0);
  EXPECT_EQ(first.u.input.ack_frame, -1);
  EXPECT_EQ(first.u.input.num_bits, 19);
  EXPECT_EQ(std::vector<u8>(first.u.input.bits, first.u.input.bits + 3), (std::vector<u8>{0x0F, 0x00, 0x00}));
  EXPECT_EQ(sent.list[0].bytes.size(), 36u);

  // Frames 1 to 10 pending: after an acknowledgement of 10, frame 10 (bit 5
  // over frame 9's zeros) goes alone: the worked example.
  for (i32 f = 1; f < 10; f++) endpoint->SendInput(input(f));
  endpoint->SendInput(input(10, {5}));
  stream_writer_t none;
  UdpMsg ack = input_message(0, none, 1);
  // Acknowledging 10 drops the frames below 10 and keeps 10 itself. Frame 9, all zeros, becomes
  // the base that the next stream is encoded against.
  ack.u.input.ack_frame = 10;
  deliver(endpoint.get(), wire(ack));
  EXPECT_EQ(endpoint->_last_acked_input.frame, 9);
  sent.list.clear();
  clock.now += 201;
  // Together with the step of 201 ms this makes the resend of the pending inputs due in the next
  // poll.
  endpoint->_state_data.running.last_input_packet_recv_time = 1;
  endpoint->OnLoopPoll();
  ASSERT_GE(sent.list.size(), 1u);
  const UdpMsg& example = sent.list[0].msg;
  EXPECT_EQ(example.u.input.start_frame, 10);
  EXPECT_EQ(example.u.input.num_bits, 19);
  EXPECT_EQ(std::vector<u8>(example.u.input.bits, example.u.input.bits + 3),
            (std::vector<u8>{0x17, 0x00, 0x00}));
  EXPECT_EQ(sent.list[0].bytes.size(), 36u);

  // An input equal to the one before is the single 0 bit.
  endpoint->SendInput(input(11, {5}));
  EXPECT_EQ(sent.list.back().msg.u.input.num_bits, 20);
  // While disconnected every Input message asks the peer to disconnect.
  endpoint->Disconnect();
  endpoint->SendInput(input(12));
  EXPECT_TRUE(sent.list.back().msg.u.input.disconnect_requested);
}

TEST_F(RollnetConnectionTest, AMessageTakesWholeEntriesBelowTheBitLimit) {
  stderr_capture_t err;
  run();
  // Inputs that change all 224 bits: 4,033 bits an entry, one per message.
  for (i32 f = 0; f < 4; f++) {
    GameInput in = input(f);
    // Even frames are all ones and odd ones all zeros, so each frame differs from the one before
    // in all 224 bits: 224 x 18 + 1 = 4,033.
    if (f % 2 == 0) memset(in.bits, 0xFF, 28);
    endpoint->SendInput(in);
  }
  for (const sent_message_t& m : sent.list) {
    // Nothing is acknowledged, so each message starts again at frame 0. A second entry would bring
    // it to 8,066 bits and is left out whole, not cut.
    EXPECT_EQ(m.msg.u.input.start_frame, 0);
    EXPECT_EQ(m.msg.u.input.num_bits, 4033);
  }
  // Inputs that found no room in a message stay pending until acknowledged.
  EXPECT_EQ(endpoint->_pending_output.Size(), 4);
  EXPECT_EQ(err.asserts(), 0);
}

TEST_F(RollnetConnectionTest, DecodingRaisesOneEventPerNewFrame) {
  run();
  // The first message fixes where the stream starts: frames 10, 11, 12.
  stream_writer_t s;
  s.change(0, true);
  s.end();
  s.end();
  // Changes are relative to the frame before, so bit 0 has to be cleared explicitly for frame 12.
  s.change(0, false);
  s.change(9, true);
  s.end();
  deliver(endpoint.get(), wire(input_message(10, s, 1), s.finished()));
  std::vector<ConnectionEvent> list = events();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].u.input.frame, 10);
  EXPECT_TRUE(list[0].u.input.Value(0));
  EXPECT_TRUE(list[1].u.input.Value(0));  // a single 0 bit repeats the input
  EXPECT_FALSE(list[2].u.input.Value(0));
  EXPECT_TRUE(list[2].u.input.Value(9));
  EXPECT_EQ(list[2].u.input.size, 28);

  // A repeat of exactly those frames raises nothing; frames 11 to 14 give 13 and 14.
  deliver(endpoint.get(), wire(input_message(10, s, 2), s.finished()));
  EXPECT_TRUE(input_frames().empty());
  EXPECT_EQ(endpoint->_last_received_input.frame, 12);
  // The entries for 11 and 12 are skipped as already received; 13 and 14 repeat frame 12.
  deliver(endpoint.get(), wire(input_message(11, repeated_entries(4), 3), repeated_entries(4).finished()));
  EXPECT_EQ(input_frames(), (std::vector<i32>{13, 14}));

  // num_bits 0: no input, but the statuses merge.
  stream_writer_t none;
  UdpMsg status_only = input_message(0, none, 4);
  status_only.u.input.peer_connect_status[2] = {1, 7};
  deliver(endpoint.get(), wire(status_only));
  EXPECT_TRUE(input_frames().empty());
  i32 frame = 0;
  // The call returns false because peer 2 is reported as disconnected, yet it still fills in the
  // last frame.
  EXPECT_FALSE(endpoint->GetPeerConnectStatus(2, &frame));
  EXPECT_EQ(frame, 7);
}

TEST_F(RollnetConnectionTest, FramesReceivedBeforeAreReadAndNotApplied) {
  run();
  deliver(endpoint.get(), wire(input_message(8, repeated_entries(3), 1), repeated_entries(3).finished()));
  EXPECT_EQ(input_frames(), (std::vector<i32>{8, 9, 10}));
  // Frames 8 to 12 after 10: the entries of 8 to 10 change nothing.
  stream_writer_t s;
  // Entries differ in length, so those of frames 8 to 10 must be read to find where frame 11
  // begins. Applying them would be wrong, since the stored input is already that of frame 10: bits
  // 1 and 2 would then show up in frame 11.
  s.change(1, true);
  s.end();
  s.change(2, true);
  s.end();
  s.end();
  s.change(4, true);
  s.end();
  s.end();
  deliver(endpoint.get(), wire(input_message(8, s, 2), s.finished()));
  std::vector<ConnectionEvent> list = events();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].u.input.frame, 11);
  EXPECT_TRUE(list[0].u.input.Value(4));
  EXPECT_FALSE(list[0].u.input.Value(1));
  EXPECT_FALSE(list[0].u.input.Value(2));
  EXPECT_EQ(list[1].u.input.frame, 12);
  EXPECT_TRUE(list[1].u.input.Value(4));
}

TEST_F(RollnetConnectionTest, AnAcknowledgementKeepsItsOwnFrame) {
  run();
  // Pushed straight into the queue, so nothing is sent and the frames can start at 20.
  for (i32 f = 20; f <= 25; f++) endpoint->_pending_output.Push(input(f, {f}));
  stream_writer_t none;
  UdpMsg ack = input_message(0, none, 1);
  ack.u.input.ack_frame = 23;
  deliver(endpoint.get(), wire(ack));
  // Frames 20, 21 and 22 are dropped, and 23, 24 and 25 stay. The newest dropped one becomes the
  // encoding base.
  EXPECT_EQ(endpoint->_pending_output.Size(), 3);
  EXPECT_EQ(endpoint->_pending_output.Front().frame, 23);
  EXPECT_EQ(endpoint->_last_acked_input.frame, 22);

  UdpMsg input_ack = message(UdpMsg::InputAck, PEER_MAGIC, 2);
  input_ack.u.input_ack.ack_frame = 25;
  // An InputAck follows the same rule as the acknowledgement inside an Input message.
  deliver(endpoint.get(), wire(input_ack));
  EXPECT_EQ(endpoint->_pending_output.Front().frame, 25);
}

TEST_F(RollnetConnectionTest, QualityReportsAndReplies) {
  run();
  UdpMsg report = message(UdpMsg::QualityReport, PEER_MAGIC, 1);
  // The byte 0xC8 is 200 unsigned but has to be taken as signed: 200 - 256 = -56.
  report.u.quality_report.frame_advantage = (i8)0xC8;
  report.u.quality_report.ping = 777;
  deliver(endpoint.get(), wire(report));
  EXPECT_EQ(endpoint->_remote_frame_advantage, -56);
  ASSERT_EQ(sent.list.size(), 1u);
  // The sender's own time stamp comes back unchanged, so the two clocks need not agree.
  EXPECT_EQ(sent.list[0].msg.u.quality_reply.pong, 777u);

  clock.now = 5000;
  UdpMsg reply = message(UdpMsg::QualityReply, PEER_MAGIC, 2);
  // The pong is the time at which this endpoint would have sent its report: 5000 - 4930 = 70 ms.
  reply.u.quality_reply.pong = 4930;
  deliver(endpoint.get(), wire(reply));
  EXPECT_EQ(endpoint->_round_trip_time, 70);
}

TEST_F(RollnetConnectionTest, LocalFrameAdvantage) {
  // The peer's present frame is estimated as the last one received plus the frames that fit into
  // the round trip, rounded down. At 60 a second 50 ms is 3 frames: 100 + 3 - 98 = 5. 16 ms is
  // less than one frame: 100 - 98 = 2. With nothing received, -1 - 10 = -11.
  struct {
    i32 last_received, round_trip, local, advantage;
  } cases[] = {{100, 50, 98, 5}, {100, 16, 98, 2}, {-1, 0, 10, -11}};
  for (const auto& c : cases) {
    endpoint->_last_received_input.frame = c.last_received;
    endpoint->_round_trip_time = c.round_trip;
    endpoint->SetLocalFrameNumber(c.local);
    EXPECT_EQ(endpoint->_local_frame_advantage, c.advantage);
  }
}

TEST_F(RollnetConnectionTest, SilenceWithTheGamesSettings) {
  run();
  endpoint->SetDisconnectTimeout(5000);
  endpoint->SetDisconnectNotifyStart(2000);
  // Each step: the time of a poll, whether a message is heard first, the events.
  auto poll_at = [&](u32 now) {
    clock.now = now;
    endpoint->OnLoopPoll();
    return events();
  };
  // The limits are exceeded, not reached: 12000 is 2,000 ms of silence and raises nothing, 12001
  // does.
  endpoint->_last_recv_time = 10000;
  EXPECT_TRUE(poll_at(12000).empty());
  std::vector<ConnectionEvent> list = poll_at(12001);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, ConnectionEvent::NetworkInterrupted);
  // The event tells how long is left until the cut: 5,000 - 2,000 = 3,000 ms.
  EXPECT_EQ(list[0].u.network_interrupted.disconnect_timeout, 3000);
  // The interruption is reported once per silence, not at each poll.
  EXPECT_TRUE(poll_at(13000).empty());

  // A message heard: resumed; silence again notifies again.
  ASSERT_TRUE(heard_keep_alive(1));
  list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, ConnectionEvent::NetworkResumed);
  // Puts the receive time back, so the second silence is measured from 10000 as well. The resumed
  // event has armed the notice again.
  endpoint->_last_recv_time = 10000;
  EXPECT_EQ(poll_at(12500).size(), 1u);
  EXPECT_TRUE(poll_at(15000).empty());
  list = poll_at(15001);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, ConnectionEvent::Disconnected);
  // The disconnection is reported once, however long the silence goes on.
  EXPECT_TRUE(poll_at(20000).empty());

  // A dropped message ends nothing.
  deliver(endpoint.get(), wire(message(UdpMsg::KeepAlive, 0x7777, 2)));
  EXPECT_TRUE(events().empty());
}

TEST_F(RollnetConnectionTest, SilenceTimersAtTheirEdges) {
  // A timeout of 0 turns off both events, and a notice time of 0 just the notice. One late poll
  // that finds both limits passed raises both, with the interruption first, also when the limits
  // are equal.
  struct {
    u32 timeout, notify;
    std::vector<ConnectionEvent::Type> after_long_silence;
  } cases[] = {
      {0, 2000, {}},
      {5000, 0, {ConnectionEvent::Disconnected}},
      {5000, 2000, {ConnectionEvent::NetworkInterrupted, ConnectionEvent::Disconnected}},
      {5000, 5000, {ConnectionEvent::NetworkInterrupted, ConnectionEvent::Disconnected}},
  };
  for (const auto& c : cases) {
    // Each report is given once per endpoint or silence, so a case needs an endpoint that has not
    // reported yet.
    endpoint = std::make_unique<RollnetConnection>();
    run();
    endpoint->SetDisconnectTimeout(c.timeout);
    endpoint->SetDisconnectNotifyStart(c.notify);
    endpoint->_last_recv_time = 10000;
    clock.now = 100000;
    endpoint->OnLoopPoll();
    std::vector<ConnectionEvent::Type> types;
    for (const ConnectionEvent& e : events()) types.push_back(e.type);
    EXPECT_EQ(types, c.after_long_silence) << c.timeout << " / " << c.notify;
  }
}

TEST_F(RollnetConnectionTest, ADisconnectedEndpointShutsDownAfterFiveSeconds) {
  run();
  clock.now = 10000;
  // Disconnecting sets a deadline 5,000 ms ahead, at 15000. The endpoint lives on at that time and
  // is shut down one millisecond later, which also clears the deadline.
  endpoint->Disconnect();
  clock.now = 15000;
  endpoint->OnLoopPoll();
  EXPECT_TRUE(endpoint->IsInitialized());
  clock.now = 15001;
  endpoint->OnLoopPoll();
  EXPECT_FALSE(endpoint->IsInitialized());
  EXPECT_EQ(endpoint->_shutdown_timeout, 0u);

  // Heard while disconnected after an interruption: no resumed.
  endpoint = std::make_unique<RollnetConnection>();
  run();
  // Sets up an interruption already reported. On a connected endpoint the keep-alive below would
  // then raise a resumed event.
  endpoint->_disconnect_notify_sent = true;
  endpoint->Disconnect();
  ASSERT_TRUE(heard_keep_alive(1));
  EXPECT_TRUE(events().empty());
}

TEST_F(RollnetConnectionTest, TheDisconnectRequestIsReportedOnce) {
  run();
  stream_writer_t none;
  for (u16 seq = 1; seq <= 3; seq++) {
    UdpMsg request = input_message(0, none, seq);
    request.u.input.disconnect_requested = true;
    // The statuses of a message that asks for a disconnect are not merged: peer 0 keeps its
    // connected state and frame -1 below.
    request.u.input.peer_connect_status[0] = {1, 50};
    deliver(endpoint.get(), wire(request));
  }
  std::vector<ConnectionEvent> list = events();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, ConnectionEvent::Disconnected);
  i32 frame = 0;
  EXPECT_TRUE(endpoint->GetPeerConnectStatus(0, &frame));
  EXPECT_EQ(frame, -1);
}

// Every malformed message, to a synchronising and to a running endpoint:
// none asserts or asks the program to quit, none counts as heard, and the
// next valid message is handled.
TEST_F(RollnetConnectionTest, MalformedMessagesAreDroppedAndTheNextIsHandled) {
  struct bad_t {
    const char* name;
    std::vector<u8> bytes;
  };
  std::vector<bad_t> cases;
  for (i32 n = 0; n < 5; n++) cases.push_back({"a short header", std::vector<u8>((size_t)n, 1)});
  for (u8 type = 1; type <= 7; type++) {
    std::vector<u8> bytes = wire(message((UdpMsg::MsgType)type));
    // A keep-alive is just the 5-byte header, and shorter headers are covered by the loop above.
    if (bytes.size() == 5) continue;
    bytes.pop_back();
    cases.push_back({"one byte short", bytes});
  }
  for (u8 type : {0, 8, 255}) {
    std::vector<u8> bytes = wire(message(UdpMsg::KeepAlive, PEER_MAGIC, 1));
    // Byte 4 is the type; 1 to 7 are in use. The padding to 40 bytes rules out the length as the
    // reason for the refusal.
    bytes[4] = type;
    bytes.resize(40, 0);
    cases.push_back({"an unknown type", bytes});
  }
  // A sound entry of 19 bits in 3 bytes, used as the base for cases that spoil one thing each.
  stream_writer_t one;
  one.change(3, true);
  one.end();
  {
    std::vector<u8> bytes = wire(input_message(0, one, 1), one.finished());
    bytes.pop_back();
    cases.push_back({"num_bits beyond the bytes", bytes});
    UdpMsg huge = input_message(0, one, 1);
    std::vector<u8> b = wire(huge, one.finished());
    // Cuts the message to its fixed part, then writes the largest count into bytes 29 and 30, the
    // low and high byte of num_bits.
    b.resize(33);
    b[29] = 0xFF;
    b[30] = 0xFF;
    cases.push_back({"65,535 bits in 33 bytes", b});
  }
  for (i32 size : {0, 37, 27}) {
    cases.push_back({"a foreign input size", wire(input_message(0, one, 1, size), one.finished())});
  }
  // 28 bytes hold the indexes 0 to 223, so 224 is the first one outside.
  for (i32 index : {288, 224}) {
    stream_writer_t s;
    s.change(index, true);
    s.end();
    cases.push_back({"a change index outside the input", wire(input_message(0, s, 1), s.finished())});
  }
  {
    stream_writer_t s;
    s.change(3, true);
    s.end();
    // The first entry is whole and only the second breaks off after its value bit. The message
    // must be refused as a whole, without raising the good entry first.
    s.bit(true);  // a change record cut off by num_bits
    s.bit(true);
    cases.push_back({"an entry past num_bits", wire(input_message(0, s, 1), s.finished())});
    stream_writer_t open_entry;
    open_entry.change(3, true);
    cases.push_back({"an entry without its end", wire(input_message(0, open_entry, 1), open_entry.finished())});
  }
  cases.push_back({"start frame -5", wire(input_message(-5, one, 1), one.finished())});
  // The first entry would be the last frame an i32 can number, and the second would overflow it.
  cases.push_back(
      {"frames past the last frame number", wire(input_message(INT32_MAX, repeated_entries(2), 1),
                                                 repeated_entries(2).finished())});
  {
    std::vector<u8> bytes = wire(input_message(0, one, 1), one.finished());
    // Changes the low byte of the magic and leaves the rest of the message valid.
    bytes[0] ^= 0x55;
    cases.push_back({"another endpoint's magic", bytes});
  }

  for (bool running : {false, true}) {
    endpoint = std::make_unique<RollnetConnection>();
    if (running) {
      run();
    } else {
      start();
    }
    stderr_capture_t err;
    for (const bad_t& c : cases) {
      u32 heard = endpoint->_last_recv_time;
      u16 seq = endpoint->_last_recv_seq;
      i32 dropped = endpoint->_dropped;
      // Lets a message wrongly counted as heard show in the receive time.
      clock.now++;
      deliver(endpoint.get(), c.bytes);
      EXPECT_EQ(endpoint->_last_recv_time, heard) << c.name;
      EXPECT_EQ(endpoint->_last_recv_seq, seq) << c.name;
      EXPECT_EQ(endpoint->_dropped, dropped + 1) << c.name;
    }
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(err.asserts(), 0) << (running ? "running" : "synchronising");
    EXPECT_EQ(s_platform.quit, 0);

    // The next valid message is handled.
    if (running) {
      // Frame 0 can only come out as new if none of the bad messages had moved the received frame,
      // even those whose first entry was good.
      deliver(endpoint.get(), wire(input_message(0, one, 1), one.finished()));
      EXPECT_EQ(input_frames(), (std::vector<i32>{0}));
    } else {
      sent.list.clear();
      deliver(endpoint.get(), wire(message(UdpMsg::SyncRequest, 0x1111, 1)));
      EXPECT_EQ(sent.list.size(), 1u);
    }
  }
}

// Messages that are whole but do not fit what came before.
TEST_F(RollnetConnectionTest, ReceivedDataThatDoesNotFitIsCountedNotAsserted) {
  stderr_capture_t err;
  run();
  deliver(endpoint.get(), wire(input_message(0, repeated_entries(3), 1), repeated_entries(3).finished()));
  EXPECT_EQ(input_frames(), (std::vector<i32>{0, 1, 2}));

  // A gap: frames 5 and 6 after 2 cannot be rebuilt.
  deliver(endpoint.get(), wire(input_message(5, repeated_entries(2), 2), repeated_entries(2).finished()));
  EXPECT_TRUE(input_frames().empty());
  EXPECT_EQ(endpoint->_faults, 1);
  // A repeat, and an old sequence number.
  deliver(endpoint.get(), wire(input_message(0, repeated_entries(3), 3), repeated_entries(3).finished()));
  // Frame 3 would be new and would fit; only its number, 2 after 3, keeps it out.
  deliver(endpoint.get(), wire(input_message(3, repeated_entries(1), 2), repeated_entries(1).finished()));
  EXPECT_TRUE(input_frames().empty());

  // A connect status that goes back keeps the stored one.
  stream_writer_t none;
  UdpMsg ahead = input_message(0, none, 4);
  ahead.u.input.peer_connect_status[1] = {0, 40};
  deliver(endpoint.get(), wire(ahead));
  UdpMsg behind = input_message(0, none, 5);
  behind.u.input.peer_connect_status[1] = {0, 30};
  // A peer's last frame cannot go back, so 40 stays and the fault count rises to 2.
  deliver(endpoint.get(), wire(behind));
  i32 frame = 0;
  EXPECT_TRUE(endpoint->GetPeerConnectStatus(1, &frame));
  EXPECT_EQ(frame, 40);
  EXPECT_EQ(endpoint->_faults, 2);

  // 100 new frames in one message: decoded up to the room in the event
  // queue; the rest count as not received and come again.
  deliver(endpoint.get(), wire(input_message(3, repeated_entries(100), 6), repeated_entries(100).finished()));
  // The batch ends at the room left for inputs, as CONNECTION_EVENT_RESERVE places stay free. The
  // received frame must stop with it, at 2 + first_batch, or the undecoded frames would be taken
  // for received and lost.
  i32 first_batch = endpoint->_event_queue.Size();
  EXPECT_EQ(first_batch, CONNECTION_RING - 1 - CONNECTION_EVENT_RESERVE);
  EXPECT_EQ(endpoint->_last_received_input.frame, 2 + first_batch);
  EXPECT_EQ((i32)input_frames().size(), first_batch);
  // The peer repeats the same frames. The first batch is skipped, and the rest, up to 102, now
  // fits because the queue has been drained.
  deliver(endpoint.get(), wire(input_message(3, repeated_entries(100), 7), repeated_entries(100).finished()));
  EXPECT_EQ((i32)input_frames().size(), 100 - first_batch);
  EXPECT_EQ(endpoint->_last_received_input.frame, 102);

  // An acknowledgement far ahead drops every pending input, and sending goes on.
  endpoint->SendInput(input(0, {1}));
  endpoint->SendInput(input(1, {2}));
  UdpMsg far = input_message(0, none, 8);
  // Far beyond frames 0 and 1, so the whole queue empties. The next input must still find a base
  // to be encoded against.
  far.u.input.ack_frame = 1 << 29;
  deliver(endpoint.get(), wire(far));
  EXPECT_TRUE(endpoint->_pending_output.Empty());
  endpoint->SendInput(input(2, {2}));
  EXPECT_EQ(sent.list.back().msg.u.input.start_frame, 2);

  EXPECT_EQ(err.asserts(), 0);
  EXPECT_EQ(s_platform.quit, 0);
}
