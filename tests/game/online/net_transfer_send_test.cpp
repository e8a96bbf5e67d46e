// The chunked transfer's sending side: the size rule as the fragments go
// out, the refusals of a start, ids, pacing and resending, completion, the
// release of slots and the posting rule.
#include <gtest/gtest.h>

#include <map>

#include "net/net.h"
#include "transfer_fixture.h"
#include "transfer_network.h"

namespace {

// In most tests only one side is a real object, and the other side's answers are made by hand
// under these ids.
const net_id_t SENDER = machine(1);
const net_id_t RECEIVER = machine(2);

// Sender and receiver joined by a perfect network: each tick the sender's
// update, its posts handed over, the receiver's update, its posts handed back.
struct pair_t {
  // Two real objects in conversation. A begin is posted by the send call itself, and a test may
  // hand it over before the first tick.
  recorded_transfer_t sender, receiver;
  std::vector<posted_t> fragments;  // every fragment the sender posted

  void tick(f32 dt = 1.0f / 60.0f) {
    sender.update(dt);
    for (const posted_t& p : sender.posted) {
      if (p.kind() == NET_TRANSFER_MSG_FRAGMENT) fragments.push_back(p);
    }
    hand_over(&sender, SENDER, &receiver, RECEIVER);
    receiver.update(dt);
    // The answers arrive after the sender's update of this tick, so they affect its pacing and
    // completion only from the next tick on.
    hand_over(&receiver, RECEIVER, &sender, SENDER);
  }
};

i32 send_to(recorded_transfer_t* t, const std::vector<u8>& block, const std::vector<net_id_t>& peers) {
  // The request only points at the caller's block and peers, which have to live until the call
  // returns.
  const net_transfer_request_t request = {block.data(), (i32)block.size(), peers.data(), (i32)peers.size()};
  return net_transfer_send(t->t, &request);
}

// Gives the recipient's answer to a begin: its record starts sending.
void acknowledge_begin(recorded_transfer_t* t, const net_id_t& from, u32 id) {
  t->deliver(from, plain_message(id, NET_TRANSFER_MSG_BEGIN_ACK));
}

size_t fragments_to(const recorded_transfer_t& t, const net_id_t& peer) {
  size_t n = 0;
  // The comparison adds 1 or 0. It counts posts, so a fragment sent twice counts twice.
  for (const posted_t& p : t.posted) n += p.kind() == NET_TRANSFER_MSG_FRAGMENT && net_id_equal(&p.to, &peer);
  return n;
}

// Chunks hold 262,144 bytes and fragments 1024, and only the last of each may be shorter. The rows
// lie on and next to these limits: 262,145 bytes give a second chunk of one fragment with one
// byte.
TEST(NetTransferSend, BlocksAreCutByTheSizeRuleAndArriveWhole) {
  struct row_t {
    i32 size;
    u16 chunks;
    u32 last_chunk_fragments;
    u32 last_fragment_bytes;
  };
  const row_t rows[] = {
      {1, 1, 1, 1},      {1500, 1, 2, 476},      {262144, 1, 256, 1024},
      {262145, 2, 1, 1}, {524288, 2, 256, 1024}, {2097152, 8, 256, 1024},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.size);
    pair_t pair;
    {
      // The caller's bytes go as soon as the call returns.
      const std::vector<u8> copy = transfer_block(row.size, 3);
      ASSERT_EQ(send_to(&pair.sender, copy, {RECEIVER}), 0);
    }
    const posted_t begin = pair.sender.posted.at(0);
    EXPECT_EQ(begin.kind(), NET_TRANSFER_MSG_BEGIN);
    EXPECT_EQ(begin.bytes.size(), 15u);
    EXPECT_EQ(begin.reliable, 1u);
    // The begin carries the block's size at byte 9 and the number of chunks at byte 13.
    EXPECT_EQ(begin.read(9), (u32)row.size);
    EXPECT_EQ(begin.read16(13), row.chunks);
    // With the begin delivered here, its acknowledgement waits at the receiver and goes back at
    // the end of the first tick. The first fragments can therefore leave in the second.
    hand_over(&pair.sender, SENDER, &pair.receiver, RECEIVER);
    for (i32 tick = 0; tick < 1000 && pair.sender.done.empty(); ++tick) pair.tick();

    // The distinct fragments sent, by chunk and index, with their lengths.
    std::map<std::pair<u16, u32>, u32> lengths;
    for (const posted_t& f : pair.fragments) {
      EXPECT_EQ(f.reliable, 0u);
      // A fragment that was sent again lands on the same key, so the map counts distinct fragments
      // however often each one went out.
      lengths[{f.read16(9), f.read(11)}] = f.read(19);
      // 23 bytes precede the data: the header of 9, the chunk in 2, then index, count and length
      // in 4 each.
      EXPECT_EQ(f.bytes.size(), 23u + f.read(19));
    }
    std::map<u16, u32> per_chunk;
    for (const auto& [key, n] : lengths) {
      per_chunk[key.first]++;
      // For 1500 bytes this is chunk 0, index 1, which carries 476 bytes. Every other fragment
      // must be full.
      const bool last = key.first == row.chunks - 1 && key.second == row.last_chunk_fragments - 1;
      EXPECT_EQ(n, last ? row.last_fragment_bytes : 1024u) << key.first << " " << key.second;
    }
    ASSERT_EQ(per_chunk.size(), row.chunks);
    for (u16 c = 0; c < row.chunks; ++c) EXPECT_EQ(per_chunk[c], c + 1 == row.chunks ? row.last_chunk_fragments : 256u);

    ASSERT_EQ(pair.receiver.done.size(), 1u);
    EXPECT_EQ(pair.receiver.done[0].kind, NET_TRANSFER_DONE_RECEIVED);
    EXPECT_TRUE(net_id_equal(&pair.receiver.done[0].peer, &SENDER));
    // Made again from the same size and seed, since the sent copy is already gone.
    EXPECT_EQ(pair.receiver.done[0].data, transfer_block(row.size, 3));
    ASSERT_EQ(pair.sender.done.size(), 1u);
    EXPECT_EQ(pair.sender.done[0].kind, NET_TRANSFER_DONE_SENT);
    EXPECT_EQ(pair.sender.busy_slots() + pair.receiver.busy_slots(), 0);
  }
}

// Invalid requests are turned away before an id is taken, unlike a start that finds no free slot.
// This object's maximum is 4096 bytes, so 4097 is the first size refused.
TEST(NetTransferSend, RefusedRequestsUseNoId) {
  recorded_transfer_t t(4096);
  const std::vector<u8> block(100, 7);
  std::vector<net_id_t> peers;
  // Eight real ids, so that the row with a count of 8 fails for its count alone. Seven is the most
  // recipients one request may have.
  for (u64 n = 2; n < 10; ++n) peers.push_back(machine(n));
  struct row_t {
    const char* what;
    net_transfer_request_t request;
    bool null_request;
  };
  const row_t rows[] = {
      {"no request", {}, true},
      {"no data", {nullptr, 100, peers.data(), 1}, false},
      {"size 0", {block.data(), 0, peers.data(), 1}, false},
      {"over the maximum", {block.data(), 4097, peers.data(), 1}, false},
      {"no peers", {block.data(), 100, nullptr, 1}, false},
      {"count 0", {block.data(), 100, peers.data(), 0}, false},
      {"count 8", {block.data(), 100, peers.data(), 8}, false},
  };
  for (const row_t& row : rows) {
    EXPECT_EQ(net_transfer_send(t.t, row.null_request ? nullptr : &row.request), -1) << row.what;
  }
  EXPECT_EQ(t.t->next_id, 0u);
  EXPECT_TRUE(t.posted.empty());
  EXPECT_EQ(t.busy_slots(), 0);

  const net_transfer_request_t seven = {block.data(), 100, peers.data(), 7};
  ASSERT_EQ(net_transfer_send(t.t, &seven), 0);
  // One begin for each recipient, in the order of the request and all with the same id.
  ASSERT_EQ(t.posted.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(net_id_equal(&t.posted[i].to, &peers[i]));
    EXPECT_EQ(t.posted[i].id(), 0u);
  }
}

// The 16 slots take ids 0 to 15. The refused start uses up 16, so the next one to succeed gets 17.
TEST(NetTransferSend, ASeventeenthStartIsRefusedAndUsesUpItsId) {
  recorded_transfer_t t;
  const std::vector<u8> block(10, 1);
  for (u32 i = 0; i < 16; ++i) ASSERT_EQ(send_to(&t, block, {RECEIVER}), 0);
  EXPECT_EQ(t.posted.back().id(), 15u);
  EXPECT_EQ(send_to(&t, block, {RECEIVER}), -1);
  // The recipient leaves: every slot is released without a completion.
  net_transfer_forget_peer(t.t, &RECEIVER);
  t.update();
  EXPECT_EQ(t.busy_slots(), 0);
  EXPECT_TRUE(t.done.empty());
  t.posted.clear();
  ASSERT_EQ(send_to(&t, block, {RECEIVER}), 0);
  EXPECT_EQ(t.posted.at(0).id(), 17u);
}

TEST(NetTransferSend, AFragmentGoesAgainAfterATenthOfASecondOfItsClock) {
  recorded_transfer_t t;
  ASSERT_EQ(send_to(&t, transfer_block(1500, 1), {RECEIVER}), 0);
  acknowledge_begin(&t, RECEIVER, 0);
  t.posted.clear();
  t.update(0.05f);  // clock 0.05: both fragments
  EXPECT_EQ(t.count(NET_TRANSFER_MSG_FRAGMENT), 2u);
  // Acknowledges fragment 0 only, which leaves fragment 1 as the one to go again.
  t.deliver(RECEIVER, bitmap_message(0, 0, 2, {1, 0}));
  t.posted.clear();
  t.update(0.05f);  // clock 0.10: too soon
  EXPECT_EQ(t.count(NET_TRANSFER_MSG_FRAGMENT), 0u);
  t.update(0.05f);  // clock 0.15: the unacknowledged one again
  const std::vector<posted_t> again = t.of_kind(NET_TRANSFER_MSG_FRAGMENT);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].read(11), 1u);
  EXPECT_EQ(again[0].read(19), 476u);
}

// A turn goes on while the credit is above 0, and each fragment is charged in full. The credit may
// thus fall below 0, and later grants have to pay that off first. The chosen rate and step are
// powers of two, so the exact comparisons hold.
TEST(NetTransferSend, HalfAByteOfCreditStillSendsAWholeFragmentAndEndsTheTurn) {
  recorded_transfer_t t;
  t.t->rate = 1.0f / 256.0f;  // with dt 1/64 a grant of 0.5 bytes
  ASSERT_EQ(send_to(&t, transfer_block(4096, 1), {RECEIVER}), 0);
  acknowledge_begin(&t, RECEIVER, 0);
  t.posted.clear();
  t.update(1.0f / 64.0f);
  EXPECT_EQ(t.t->budget, 0.5);
  EXPECT_EQ(t.count(NET_TRANSFER_MSG_FRAGMENT), 1u);
  // 0.5 - 1024 = -1023.5. The next grant brings it to -1023.0, which is still a debt.
  EXPECT_EQ(t.t->slots[0].peers[0].credit, -1023.5);
  t.update(1.0f / 64.0f);  // the debt plus the new grant is still below 0
  EXPECT_EQ(t.count(NET_TRANSFER_MSG_FRAGMENT), 1u);
  EXPECT_EQ(t.t->slots[0].peers[0].credit, -1023.0);
}

// The limit is tested before a turn and not within it. The first recipient starts at 0 and the
// second at 35, which is below 40. The third would start at 70 and gets nothing. Each has 256
// fragments waiting, so the data is not what limits them.
TEST(NetTransferSend, NoRecipientStartsATurnOnceFortyFragmentsAreQueued) {
  recorded_transfer_t t;
  const net_id_t peers[] = {machine(2), machine(3), machine(4)};
  ASSERT_EQ(send_to(&t, transfer_block(262144, 1), {peers[0], peers[1], peers[2]}), 0);
  for (const net_id_t& p : peers) acknowledge_begin(&t, p, 0);
  t.posted.clear();
  t.update();
  EXPECT_EQ(fragments_to(t, peers[0]), 35u);
  EXPECT_EQ(fragments_to(t, peers[1]), 35u);
  EXPECT_EQ(fragments_to(t, peers[2]), 0u);
  EXPECT_EQ(t.t->sent_this_update, 70u);
}

// Credit must not pile up while nothing can be posted. Sixty saved grants would otherwise let the
// whole block of 256 fragments out at once.
TEST(NetTransferSend, ARecipientHeldBackSendsOneGrantWhenItMayAgain) {
  recorded_transfer_t t;
  ASSERT_EQ(send_to(&t, transfer_block(262144, 1), {RECEIVER}), 0);
  acknowledge_begin(&t, RECEIVER, 0);
  t.ready = false;  // the network module is not ready for a second
  for (i32 i = 0; i < 60; ++i) t.update();
  t.ready = true;
  t.update();
  EXPECT_EQ(t.count(NET_TRANSFER_MSG_FRAGMENT), 35u);
}

// Slot 0 queues 70 fragments and so reaches the limit before slot 1 gets its turn. The limit holds
// back only sending: slot 1 is finished and must still be reported and released in this update.
TEST(NetTransferSend, AFinishedSlotCompletesInTheUpdateThatReachesTheCap) {
  recorded_transfer_t t;
  const net_id_t busy[] = {machine(2), machine(3)};
  ASSERT_EQ(send_to(&t, transfer_block(262144, 1), {busy[0], busy[1]}), 0);
  ASSERT_EQ(send_to(&t, transfer_block(10, 1), {machine(4)}), 0);
  for (const net_id_t& p : busy) acknowledge_begin(&t, p, 0);
  acknowledge_begin(&t, machine(4), 1);
  t.deliver(machine(4), plain_message(1, NET_TRANSFER_MSG_COMPLETE));
  t.update();
  EXPECT_EQ(t.t->sent_this_update, 70u);
  ASSERT_EQ(t.done.size(), 1u);
  EXPECT_EQ(t.done[0].kind, NET_TRANSFER_DONE_SENT);
  EXPECT_EQ(t.done[0].id, 1u);
  // Slot 0 still has most of its chunk to send.
  EXPECT_EQ(t.busy_slots(), 1);

  // Without a callback a finished slot is released all the same.
  t.t->on_done = nullptr;
  t.deliver(busy[0], plain_message(0, NET_TRANSFER_MSG_COMPLETE));
  t.deliver(busy[1], plain_message(0, NET_TRANSFER_MSG_COMPLETE));
  t.update();
  EXPECT_EQ(t.busy_slots(), 0);
}

// A recipient that leaves before it has the block ends the transfer, and a sent completion would
// then be untrue. One that leaves after it has the block changes nothing.
TEST(NetTransferSend, ADepartedRecipientEndsTheSlotWithoutCompletionUnlessTheOthersWereAllThatWasLeft) {
  recorded_transfer_t t;
  const net_id_t a = machine(2), b = machine(3);
  ASSERT_EQ(send_to(&t, transfer_block(10, 1), {a, b}), 0);
  acknowledge_begin(&t, a, 0);
  t.deliver(a, plain_message(0, NET_TRANSFER_MSG_COMPLETE));
  net_transfer_forget_peer(t.t, &b);
  t.update();
  EXPECT_EQ(t.busy_slots(), 0);
  EXPECT_TRUE(t.done.empty());  // b never got the block
  // A recipient that already holds the block is not cancelled by leaving.
  ASSERT_EQ(send_to(&t, transfer_block(10, 1), {a, b}), 0);
  acknowledge_begin(&t, a, 1);
  t.deliver(a, plain_message(1, NET_TRANSFER_MSG_COMPLETE));
  acknowledge_begin(&t, b, 1);
  t.deliver(b, plain_message(1, NET_TRANSFER_MSG_COMPLETE));
  net_transfer_forget_peer(t.t, &a);
  t.update();
  ASSERT_EQ(t.done.size(), 1u);
  EXPECT_EQ(t.done[0].id, 1u);
}

// The ten seconds run even if the begin never left, so a transfer that cannot start does not hold
// its slot for good. 599 updates are just short of them and the 600th reaches them.
TEST(NetTransferSend, ASilentSendingSlotIsReleasedAfterTenSeconds) {
  recorded_transfer_t t;
  t.ready = false;  // its begin is never queued
  ASSERT_EQ(send_to(&t, transfer_block(10, 1), {RECEIVER}), 0);
  for (i32 i = 0; i < 599; ++i) t.update();
  EXPECT_EQ(t.busy_slots(), 1);
  t.update();
  EXPECT_EQ(t.busy_slots(), 0);
  EXPECT_TRUE(t.done.empty());
}

// An allocator that refuses blocks above `limit` bytes and counts what is live.
struct limited_allocator_t {
  // Carries a pointer to its own object, so the object must stay where it was made and outlive the
  // transfers that use it.
  allocator_t allocator = {this, alloc, release};
  i32 limit = 1 << 30;
  i32 live = 0;
  static void* alloc(void* user, i32 size, i32 alignment) {
    limited_allocator_t* self = (limited_allocator_t*)user;
    // A refusal is not counted, since no release follows it.
    if (size > self->limit) return nullptr;
    self->live++;
    return g_default_allocator.alloc(nullptr, size, alignment);
  }
  static void release(void* user, void* block) {
    ((limited_allocator_t*)user)->live--;
    g_default_allocator.free(nullptr, block);
  }
};

TEST(NetTransferSend, ABlockThatCannotBeAllocatedGivesItsSlotBack) {
  limited_allocator_t heap;
  {
    recorded_transfer_t t(2097152, &heap.allocator);
    // Lowered only after the object exists, because that one comes from the same heap.
    heap.limit = 1000;
    // 2000 bytes are above the limit, so the start fails after its slot was chosen. The begin
    // below fails in the same way on the receiving side and is not acknowledged.
    EXPECT_EQ(send_to(&t, transfer_block(2000, 1), {RECEIVER}), -1);
    t.deliver(SENDER, begin_message(0, 2000, 1));
    EXPECT_EQ(t.busy_slots(), 0);
    EXPECT_TRUE(t.posted.empty());
    // A block within the limit still goes through after both failures.
    EXPECT_EQ(send_to(&t, transfer_block(500, 1), {RECEIVER}), 0);
  }
  // Checked outside the inner scope, once the object has been destroyed.
  EXPECT_EQ(heap.live, 0);
}

TEST(NetTransferSend, DestroyFreesEveryBusySlotsBlock) {
  limited_allocator_t heap;
  // Held by pointer so that the test decides when it is destroyed and can count before and after.
  recorded_transfer_t* t = new recorded_transfer_t(2097152, &heap.allocator);
  ASSERT_EQ(send_to(t, transfer_block(300000, 1), {RECEIVER}), 0);
  t->deliver(SENDER, begin_message(0, 524288, 2));
  EXPECT_EQ(t->busy_slots(), 2);
  EXPECT_EQ(heap.live, 3);  // the object and two blocks
  // Both transfers are unfinished, one sending and one receiving, so their blocks must be freed
  // here and not by a completion.
  delete t;
  EXPECT_EQ(heap.live, 0);
}

TEST(NetTransferSend, MessagesArePostedOnlyWhileTheNetworkModuleIsReady) {
  // Has to run before the module is started below, as it tests the case of no module at all.
  EXPECT_FALSE(net_transfer_post_net(nullptr, &RECEIVER, 1, 6, (const u8*)"x", 1));  // no module
  const net_config_t config = {NET_BACKEND_OFFLINE};
  net_init(&config);
  struct row_t {
    u32 net, lobby, session;
    bool queued;
  };
  // The three states must all be right at once. Each of the last three rows spoils just one of
  // them.
  const row_t rows[] = {
      {NET_STATE_READY, NET_LOBBY_IN, NET_SESSION_IN, true},
      {NET_STATE_STARTED, NET_LOBBY_IN, NET_SESSION_IN, false},
      {NET_STATE_READY, NET_LOBBY_IDLE, NET_SESSION_IN, false},
      {NET_STATE_READY, NET_LOBBY_IN, NET_SESSION_JOINING, false},
  };
  for (const row_t& row : rows) {
    s_net->net_state = row.net;
    s_net->lobby_state = row.lobby;
    s_net->session_state = row.session;
    // The queue keeps the commands of earlier rows, so the growth is measured from here. A refused
    // message must add nothing.
    const u32 before = s_net->command_used;
    const u8 message[15] = {0xBA, 0xAB, 0xAF, 0xDE};
    EXPECT_EQ(net_transfer_post_net(nullptr, &RECEIVER, 1, 6, message, 15), row.queued);
    EXPECT_EQ(s_net->command_used - before, row.queued ? (u32)NET_SEND_SIZE + 15 : 0u);
    if (!row.queued) continue;
    net_send_t send;
    // The command begins at the old end of the queue, with its header before the send record. Only
    // the fixed part is copied, without the message bytes.
    memcpy(&send, s_net->commands + before + NET_COMMAND_HEADER_SIZE, NET_SEND_FIXED_SIZE);
    EXPECT_TRUE(net_id_equal(&send.target, &RECEIVER));
    EXPECT_EQ(send.reliable, 1u);
    EXPECT_EQ(send.channel, 6);
    EXPECT_EQ(send.size, 15u);
  }
  // The module is global, and the tests that follow must not find it running.
  net_shutdown();
}

}  // namespace
