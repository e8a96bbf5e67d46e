// The chunked transfer's messages and receiving side: dispatch, the
// conversation of one block, the acknowledgement bitmaps, the sending
// side's answers, and messages a hostile lobby member could send.
#include <gtest/gtest.h>

#include "transfer_fixture.h"
#include "transfer_network.h"

namespace {

// HOST and OTHER send blocks to the object under test, and STRANGER is a member without a slot
// there. ME is the recipient in the tests where the object itself sends.
const net_id_t HOST = machine(1);
const net_id_t ME = machine(2);
const net_id_t OTHER = machine(3);
const net_id_t STRANGER = machine(4);

// Every fragment of chunk `chunk` of `block`, as its sender posts them.
void deliver_chunk(recorded_transfer_t* r, const net_id_t& from, u32 id, const std::vector<u8>& block, u16 chunk) {
  // The last chunk of a block may be shorter, so its size and fragment count come from the block's
  // size. Chunk 1 of 262,145 bytes is 1 byte in 1 fragment.
  const u32 chunk_size = net_transfer_chunk_bytes((i32)block.size(), chunk);
  const u32 count = net_transfer_fragments_of(chunk_size);
  for (u32 i = 0; i < count; ++i) {
    // Byte offset of the fragment in the whole block: chunk 1, fragment 2 starts at 262144 + 2 *
    // 1024 = 264192.
    const size_t at = (size_t)chunk * NET_TRANSFER_CHUNK_BYTES + (size_t)i * NET_TRANSFER_FRAGMENT_BYTES;
    r->deliver(from, fragment_message(id, chunk, i, count, net_transfer_fragment_bytes(chunk_size, i), &block[at]));
  }
}

// The result tells whose message it is, not whether it was useful: 0 for a transfer message even
// when it is then ignored, -1 for anything else. A slot is opened first so that there is state a
// wrong row could disturb.
TEST(NetTransferReceive, OnlyTransferMessagesOfItsChannelAreTheObjects) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(0, 1500, 1));
  // Drops the begin's acknowledgement, so that the final check proves no row was answered.
  r.posted.clear();
  const std::vector<u8> before = r.dump();
  struct row_t {
    const char* what;
    std::vector<u8> bytes;
    u8 channel;
    i32 result;
  };
  // Channel and magic alone decide. Eight bytes with the right magic give 0 although the header
  // needs nine, while three bytes cannot even hold the magic.
  const row_t rows[] = {
      {"kind 0", plain_message(0, 0), 6, 0},
      {"kind 8", plain_message(0, 8), 6, 0},
      {"kind 0 on channel 5", plain_message(0, 0), 5, -1},
      {"a begin on channel 4", begin_message(1, 10, 1), 4, -1},
      {"three bytes", {0xBA, 0xAB, 0xAF}, 6, -1},
      {"another magic", {0xBB, 0xAB, 0xAF, 0xDE, 0, 0, 0, 0, 1}, 6, -1},
      {"the magic and no header", {0xBA, 0xAB, 0xAF, 0xDE, 0, 0, 0, 0}, 6, 0},
  };
  for (const row_t& row : rows) {
    EXPECT_EQ(r.deliver(HOST, row.bytes, row.channel), row.result) << row.what;
    EXPECT_EQ(r.dump(), before) << row.what;
  }
  EXPECT_TRUE(r.posted.empty());
}

// The whole conversation for the smallest block. The complete message is posted while the fragment
// is being delivered, but the callback and the release of the slot wait for the next update.
TEST(NetTransferReceive, AOneByteBlockIsOneFragmentAndCompletesInTheNextUpdate) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(5, 1, 1));
  ASSERT_EQ(r.posted.size(), 1u);
  EXPECT_EQ(r.posted[0].kind(), NET_TRANSFER_MSG_BEGIN_ACK);
  // An answer without a payload is just the header: four bytes of magic, four of id and one of
  // kind.
  EXPECT_EQ(r.posted[0].bytes.size(), 9u);
  EXPECT_EQ(r.posted[0].id(), 5u);
  EXPECT_EQ(r.posted[0].reliable, 1u);
  EXPECT_TRUE(net_id_equal(&r.posted[0].to, &HOST));
  r.posted.clear();

  r.update();  // the first bitmap, nothing stored yet
  ASSERT_EQ(r.posted.size(), 1u);
  const posted_t bitmap = r.posted[0];
  EXPECT_EQ(bitmap.kind(), NET_TRANSFER_MSG_BITMAP);
  EXPECT_EQ(bitmap.reliable, 0u);
  // Nine bytes of header, two for the chunk, four for the fragment count, then one flag byte per
  // fragment: 15 + 1 = 16.
  EXPECT_EQ(bitmap.bytes.size(), 16u);
  EXPECT_EQ(bitmap.read16(9), 0);
  EXPECT_EQ(bitmap.read(11), 1u);
  EXPECT_EQ(bitmap.bytes[15], 0);
  r.posted.clear();

  const u8 byte = 0x5A;
  r.deliver(HOST, fragment_message(5, 0, 0, 1, 1, &byte));
  ASSERT_EQ(r.posted.size(), 1u);  // complete, at once
  EXPECT_EQ(r.posted[0].kind(), NET_TRANSFER_MSG_COMPLETE);
  EXPECT_EQ(r.posted[0].reliable, 1u);
  // The block is reported from the update, never from inside the delivery of its last fragment.
  EXPECT_TRUE(r.done.empty());
  r.update();
  ASSERT_EQ(r.done.size(), 1u);
  EXPECT_EQ(r.done[0].kind, NET_TRANSFER_DONE_RECEIVED);
  EXPECT_EQ(r.done[0].id, 5u);
  EXPECT_TRUE(net_id_equal(&r.done[0].peer, &HOST));
  EXPECT_EQ(r.done[0].data, std::vector<u8>{0x5A});
  EXPECT_EQ(r.busy_slots(), 0);
  // Its id now finds no slot.
  r.posted.clear();
  // A late repeat of the last fragment must neither reopen the transfer nor bring a second
  // complete.
  r.deliver(HOST, fragment_message(5, 0, 0, 1, 1, &byte));
  EXPECT_TRUE(r.posted.empty());
}

// The receiver does not go on to chunk 1 by itself once chunk 0 is full. It keeps reporting chunk
// 0 until the sender announces the next one, so a lost bitmap is made good by a later one.
TEST(NetTransferReceive, AWholeChunkWaitsForTheNextChunkMessage) {
  recorded_transfer_t r;
  const std::vector<u8> block = transfer_block(262145, 9);
  r.deliver(HOST, begin_message(0, 262145, 2));
  deliver_chunk(&r, HOST, 0, block, 0);
  // The first begin took slot 0. One chunk is done, yet the state stays at receiving because a
  // second chunk is still due.
  const net_transfer_slot_t& slot = r.t->slots[0];
  EXPECT_EQ(slot.chunks_done, 1);
  EXPECT_EQ(slot.recv.state, NET_TRANSFER_RECV_RECEIVING);
  r.posted.clear();
  // The first update answers the new fragments, and the timer runs out 12 updates later (0.2 s at
  // 60 per second). That makes two bitmaps in 13 updates.
  for (i32 i = 0; i < 13; ++i) r.update();  // now and 0.2 s later: 256 ones
  const std::vector<posted_t> bitmaps = r.of_kind(NET_TRANSFER_MSG_BITMAP);
  ASSERT_EQ(bitmaps.size(), 2u);
  for (const posted_t& b : bitmaps) {
    EXPECT_EQ(b.read(11), 256u);
    EXPECT_EQ(std::vector<u8>(b.bytes.begin() + 15, b.bytes.end()), std::vector<u8>(256, 1));
  }

  // A fragment of chunk 1 before chunk 1 is announced, and an announcement
  // of chunk 2: neither is taken.
  const std::vector<u8> before = r.dump();
  // Byte 262144 is the block's last one. The same message is accepted further down, so only its
  // timing makes it wrong here.
  r.deliver(HOST, fragment_message(0, 1, 0, 1, 1, &block[262144]));
  r.deliver(HOST, next_chunk_message(0, 2, 1));
  EXPECT_EQ(r.dump(), before);

  r.posted.clear();
  // The announcement is what opens chunk 1. It is acknowledged at once with the chunk's number,
  // before any fragment of it is taken.
  r.deliver(HOST, next_chunk_message(0, 1, 1));
  ASSERT_EQ(r.posted.size(), 1u);
  EXPECT_EQ(r.posted[0].kind(), NET_TRANSFER_MSG_NEXT_CHUNK_ACK);
  EXPECT_EQ(r.posted[0].bytes.size(), 11u);
  EXPECT_EQ(r.posted[0].read16(9), 1);
  r.deliver(HOST, fragment_message(0, 1, 0, 1, 1, &block[262144]));
  // One fragment fills chunk 1, and as that is the last chunk the whole block is complete.
  EXPECT_EQ(r.count(NET_TRANSFER_MSG_COMPLETE), 1u);
  r.update();
  ASSERT_EQ(r.done.size(), 1u);
  EXPECT_EQ(r.done[0].data, block);
}

// The unreliable messages may be duplicated, so a second copy of a message must leave everything
// as it was. The second begin finds the slot of its sender and id and is not acknowledged again.
TEST(NetTransferReceive, RepeatsChangeNothing) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(0, 1500, 1));
  r.deliver(HOST, begin_message(0, 1500, 1));
  EXPECT_EQ(r.busy_slots(), 1);
  EXPECT_EQ(r.count(NET_TRANSFER_MSG_BEGIN_ACK), 1u);

  r.deliver(HOST, fragment_message(0, 0, 0, 2, 1024));
  // This update must come before the snapshot. It sends the bitmap owed for the new fragment, so
  // that a repeat wrongly taken as new would show in the timer.
  r.update();  // the bitmap after the new fragment; the timer runs again
  const f64 timer = r.t->slots[0].recv.ack_timer;
  const std::vector<u8> before = r.dump();
  r.deliver(HOST, fragment_message(0, 0, 0, 2, 1024));
  EXPECT_EQ(r.t->slots[0].recv.ack_timer, timer);
  // Were repeats counted, two copies of fragment 0 would complete this block of two fragments with
  // the second one missing.
  EXPECT_EQ(r.t->slots[0].recv.received_count, 1u);
  EXPECT_EQ(r.dump(), before);
}

// A bitmap is sent for one of two reasons, news or a timer that has run out, and each one sent
// restarts the timer.
TEST(NetTransferReceive, BitmapsGoAfterTheBeginAfterNewFragmentsAndEveryFifthOfASecond) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(0, 4096, 1));
  r.posted.clear();
  // Updates 1 to 30; a new fragment arrives before update 3.
  std::vector<i32> with_bitmap;
  for (i32 u = 1; u <= 30; ++u) {
    if (u == 3) r.deliver(HOST, fragment_message(0, 0, 2, 4, 1024));
    r.update();
    if (r.count(NET_TRANSFER_MSG_BITMAP)) with_bitmap.push_back(u);
    r.posted.clear();
  }
  // Update 1 answers the begin and update 3 the fragment. From there the timer gives 3 + 12 = 15
  // and 15 + 12 = 27. Without the restart at update 3 there would be one at 13.
  EXPECT_EQ(with_bitmap, (std::vector<i32>{1, 3, 15, 27}));
}

// With posting refused, the begin's acknowledgement, the bitmaps and the complete are all lost.
// Receiving must not depend on them, so the three fragments (1024, 1024 and 952 bytes) still make
// a finished block.
TEST(NetTransferReceive, TheReceiverMovesOnWhenNothingCanBePosted) {
  recorded_transfer_t r;
  r.ready = false;
  const std::vector<u8> block = transfer_block(3000, 2);
  r.deliver(HOST, begin_message(0, 3000, 1));
  deliver_chunk(&r, HOST, 0, block, 0);
  r.update();
  ASSERT_EQ(r.done.size(), 1u);
  EXPECT_EQ(r.done[0].data, block);
}

// Three slots are put in different stages: the host's id 0 with nothing stored, its id 1 with
// chunk 0 full and chunk 1 not yet announced, and another member's id 7 of a single chunk. Each
// message below must be dropped without a change of state and without an answer.
TEST(NetTransferReceive, HostileMessagesLeaveTheSlotsAsTheyWere) {
  recorded_transfer_t r;
  const std::vector<u8> second = transfer_block(524288, 4);
  r.deliver(HOST, begin_message(0, 1500, 1));
  r.deliver(HOST, begin_message(1, 524288, 2));
  deliver_chunk(&r, HOST, 1, second, 0);
  r.deliver(OTHER, begin_message(7, 262144, 1));
  ASSERT_EQ(r.busy_slots(), 3);
  r.posted.clear();

  std::vector<u8> cut_fragment = fragment_message(0, 0, 0, 2, 1024);
  // Leaves 100 bytes of data behind the 23 bytes of header, while the length field still says
  // 1024.
  cut_fragment.resize(123);
  std::vector<u8> cut_begin = begin_message(3, 100, 1);
  // One byte short of 15. The values it carries are valid, so only its length can be the reason
  // for dropping it.
  cut_begin.pop_back();
  std::vector<u8> cut_next = next_chunk_message(1, 1, 256);
  // Announces just the chunk that the host's id 1 is waiting for, again one byte short of 15.
  cut_next.pop_back();
  struct row_t {
    const char* what;
    net_id_t from;
    std::vector<u8> bytes;
  };
  // Most rows break a single rule. The 1500 bytes of id 0 need fragments of exactly 1024 and 476
  // bytes. The begin of 2,097,153 bytes carries its matching 9 chunks and the one of 4 GB its
  // matching 16384, so only the maximum refuses them. The host already holds two slots, which is
  // as many as one sender gets.
  const row_t rows[] = {
      {"a begin of 300,000 bytes in one chunk", STRANGER, begin_message(0, 300000, 1)},
      {"a begin of no chunks", STRANGER, begin_message(0, 1000, 0)},
      {"a begin with a wrong count", STRANGER, begin_message(0, 262145, 1)},
      {"a begin of no bytes", STRANGER, begin_message(0, 0, 0)},
      {"a begin above the maximum", STRANGER, begin_message(0, 2097153, 9)},
      {"a begin of 4 GB", STRANGER, begin_message(0, 0xFFFFFFFFu, 16384)},
      {"a begin cut short", STRANGER, cut_begin},
      {"a sender's third begin", HOST, begin_message(2, 100, 1)},
      {"a short middle fragment", HOST, fragment_message(0, 0, 0, 2, 476)},
      {"a short last fragment", HOST, fragment_message(0, 0, 1, 2, 475)},
      {"a last fragment longer than the chunk's rest", HOST, fragment_message(0, 0, 1, 2, 477)},
      {"a fragment index at the count", HOST, fragment_message(0, 0, 2, 2, 1024)},
      {"a negative fragment index", HOST, fragment_message(0, 0, 0xFFFFFFFFu, 2, 1024)},
      {"a fragment of 1,025 bytes", HOST, fragment_message(0, 0, 0, 2, 1025)},
      {"a fragment shorter than its length", HOST, cut_fragment},
      {"a fragment of the next chunk", HOST, fragment_message(0, 1, 0, 2, 1024)},
      {"a fragment already stored", HOST, fragment_message(1, 0, 0, 256, 1024)},
      {"a fragment from another member with the host's id", STRANGER, fragment_message(0, 0, 0, 2, 1024)},
      {"a next chunk of 255 fragments", HOST, next_chunk_message(1, 1, 255)},
      {"a next chunk of 257 fragments", HOST, next_chunk_message(1, 1, 257)},
      {"a next chunk past the last chunk", OTHER, next_chunk_message(7, 1, 256)},
      {"a next chunk two ahead", HOST, next_chunk_message(1, 2, 256)},
      {"a next chunk cut short", HOST, cut_next},
      {"a next chunk from another member", STRANGER, next_chunk_message(1, 1, 256)},
      {"a bitmap for a transfer it does not send", HOST, bitmap_message(0, 0, 2, {1, 1})},
      {"a complete for a transfer it does not send", HOST, plain_message(0, NET_TRANSFER_MSG_COMPLETE)},
  };
  for (const row_t& row : rows) {
    // Taken anew for each row, so that one row changing the state does not make all later rows
    // fail too.
    const std::vector<u8> before = r.dump();
    r.deliver(row.from, row.bytes);
    EXPECT_EQ(r.dump(), before) << row.what;
    EXPECT_TRUE(r.posted.empty()) << row.what;
    r.posted.clear();
  }

  // The host's blocks still arrive whole.
  const std::vector<u8> first = transfer_block(1500, 5);
  // Delivering the real data shows that the slots are usable and not merely unchanged: id 0 still
  // takes both fragments, and id 1 still expects chunk 1.
  deliver_chunk(&r, HOST, 0, first, 0);
  r.deliver(HOST, next_chunk_message(1, 1, 256));
  deliver_chunk(&r, HOST, 1, second, 1);
  r.update();
  ASSERT_EQ(r.done.size(), 2u);
  // Finished blocks are reported in slot order, and the host's two begins took slots 0 and 1.
  EXPECT_EQ(r.done[0].data, first);
  EXPECT_EQ(r.done[1].data, second);
}

// Ids are counted by each sender for itself, so two senders using id 0 is normal. A slot is found
// by sender and id together.
TEST(NetTransferReceive, AnotherMembersBeginWithTheHostsIdGetsItsOwnSlot) {
  recorded_transfer_t r;
  const std::vector<u8> hosts = transfer_block(2000, 1), others = transfer_block(700, 2);
  r.deliver(HOST, begin_message(0, 2000, 1));
  r.deliver(OTHER, begin_message(0, 700, 1));
  EXPECT_EQ(r.busy_slots(), 2);
  ASSERT_EQ(r.count(NET_TRANSFER_MSG_BEGIN_ACK), 2u);
  EXPECT_TRUE(net_id_equal(&r.posted[1].to, &OTHER));
  // Each one's fragments land in its own block.
  deliver_chunk(&r, OTHER, 0, others, 0);
  deliver_chunk(&r, HOST, 0, hosts, 0);
  r.update();
  ASSERT_EQ(r.done.size(), 2u);
  EXPECT_TRUE(net_id_equal(&r.done[0].peer, &HOST));
  EXPECT_EQ(r.done[0].data, hosts);
  EXPECT_TRUE(net_id_equal(&r.done[1].peer, &OTHER));
  EXPECT_EQ(r.done[1].data, others);
}

TEST(NetTransferReceive, ABeginFindingEverySlotBusyIsNotAnswered) {
  recorded_transfer_t r;
  // Eight senders with two transfers each fill the 16 slots. One sender could not do it alone,
  // since its third begin is refused.
  for (u64 sender = 10; sender < 18; ++sender) {
    r.deliver(machine(sender), begin_message(0, 100, 1));
    r.deliver(machine(sender), begin_message(1, 100, 1));
  }
  EXPECT_EQ(r.busy_slots(), 16);
  r.posted.clear();
  // This sender has no slots yet, so the full table is the only reason for the silence.
  r.deliver(STRANGER, begin_message(0, 100, 1));
  EXPECT_TRUE(r.posted.empty());
}

// The time counts from the last message heard, not from the begin. After 300 updates (5 s) the
// fragment starts it again, so the slot lives through 599 more and goes at the 600th. Without the
// restart it would be gone after 300 more.
TEST(NetTransferReceive, ASilentSenderIsReleasedAfterTenSeconds) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(0, 4096, 1));
  for (i32 i = 0; i < 300; ++i) r.update();
  r.deliver(HOST, fragment_message(0, 0, 0, 4, 1024));  // heard: the ten seconds start again
  for (i32 i = 0; i < 599; ++i) r.update();
  EXPECT_EQ(r.busy_slots(), 1);
  r.update();
  EXPECT_EQ(r.busy_slots(), 0);
  // A transfer that was given up is not reported through the callback.
  EXPECT_TRUE(r.done.empty());
}

// Leaving releases all slots of that sender and no others. The slot of the other member keeps its
// place at index 2, so busy slots need not be next to each other.
TEST(NetTransferReceive, ADepartedSendersSlotsAreReleased) {
  recorded_transfer_t r;
  r.deliver(HOST, begin_message(0, 4096, 1));
  r.deliver(HOST, begin_message(1, 4096, 1));
  r.deliver(OTHER, begin_message(0, 4096, 1));
  net_transfer_forget_peer(r.t, &HOST);
  EXPECT_EQ(r.busy_slots(), 1);
  EXPECT_TRUE(net_id_equal(&r.t->slots[2].recv.from, &OTHER));
  r.update();
  EXPECT_TRUE(r.done.empty());
}

// ---- the sending side's answers ----------------------------------------------------

struct sending_t {
  // An object sending one block to ME alone, which makes its only record peer 0 of slot 0. By
  // default the begin is already acknowledged, so the record takes bitmaps from the start.
  recorded_transfer_t s;
  explicit sending_t(i32 size, u32 state = NET_TRANSFER_PEER_SENDING) {
    const std::vector<u8> block = transfer_block(size, 1);
    const net_transfer_request_t request = {block.data(), size, &ME, 1};
    EXPECT_EQ(net_transfer_send(s.t, &request), 0);
    if (state != NET_TRANSFER_PEER_BEGUN) s.deliver(ME, plain_message(0, NET_TRANSFER_MSG_BEGIN_ACK));
    // Removes the begin, so that a test sees only what its own messages cause.
    s.posted.clear();
  }
  net_transfer_peer_t& record() { return s.t->slots[0].peers[0]; }
};

// A bitmap counts only if it comes from a recipient and names the right transfer, chunk and
// fragment count. The block of 4096 bytes is one chunk of four fragments.
TEST(NetTransferReceive, BitmapsAcknowledgeOnlyTheRecordsChunkAndCount) {
  struct row_t {
    const char* what;
    std::vector<u8> bytes;
    u32 acked;
  };
  std::vector<u8> cut = bitmap_message(0, 0, 4, {1, 1, 1, 1});
  // 15 bytes are the fields without a single flag, so nothing can be acknowledged although the
  // count says 4.
  cut.resize(15);
  // Any flag other than 0 counts as set, as the row with flags of 2 shows. Flags beyond the end of
  // the message count as not set, so {1} for four fragments acknowledges one.
  const row_t rows[] = {
      {"its chunk and count", bitmap_message(0, 0, 4, {1, 0, 1, 0}), 2},
      {"flags of 2", bitmap_message(0, 0, 4, {2, 2, 0, 0}), 2},
      {"missing flags count 0", bitmap_message(0, 0, 4, {1}), 1},
      {"cut after its 15th byte", cut, 0},
      {"another count", bitmap_message(0, 0, 3, {1, 1, 1}), 0},
      {"a count of 0", bitmap_message(0, 0, 0, {}), 0},
      {"another chunk", bitmap_message(0, 1, 4, {1, 1, 1, 1}), 0},
      {"another transfer", bitmap_message(1, 0, 4, {1, 1, 1, 1}), 0},
  };
  for (const row_t& row : rows) {
    // Acknowledgements add up in the record, so each row needs a fresh one.
    sending_t t(4096);
    t.s.deliver(ME, row.bytes);
    EXPECT_EQ(t.record().acked_count, row.acked) << row.what;
    EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_SENDING) << row.what;
  }
  sending_t t(4096);
  t.s.deliver(OTHER, bitmap_message(0, 0, 4, {1, 1, 1, 1}));  // not a recipient
  EXPECT_EQ(t.record().acked_count, 0u);
}

// The second half of the flags must be ignored. If they spilled over into chunk 1, its 256
// fragments would pass as delivered and never be sent.
TEST(NetTransferReceive, ABitmapThatCompletesAChunkMovesTheRecordOnWithNothingOfTheNextAcknowledged) {
  sending_t t(524288);
  std::vector<u8> flags(512, 1);  // the chunk's 256 and as many more
  t.s.deliver(ME, bitmap_message(0, 0, 256, flags));
  EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_ANNOUNCED);
  EXPECT_EQ(t.record().chunk, 1);
  EXPECT_EQ(t.record().acked_count, 0u);
  // The announcement is posted while the bitmap is being delivered, without waiting for an update.
  ASSERT_EQ(t.s.posted.size(), 1u);
  const posted_t next = t.s.posted[0];
  EXPECT_EQ(next.kind(), NET_TRANSFER_MSG_NEXT_CHUNK);
  EXPECT_EQ(next.reliable, 1u);
  EXPECT_EQ(next.bytes.size(), 15u);
  EXPECT_EQ(next.read16(9), 1);
  EXPECT_EQ(next.read(11), 256u);

  // A complete in state 2 and an acknowledgement of another chunk are ignored.
  t.s.deliver(ME, plain_message(0, NET_TRANSFER_MSG_COMPLETE));
  t.s.deliver(ME, next_chunk_ack_message(0, 0));
  EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_ANNOUNCED);
  // Only the acknowledgement of the announced chunk lets its fragments go out.
  t.s.deliver(ME, next_chunk_ack_message(0, 1));
  EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_SENDING);
  // A begin acknowledgement in state 3 is ignored too.
  t.s.deliver(ME, plain_message(0, NET_TRANSFER_MSG_BEGIN_ACK));
  EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_SENDING);
  // A full bitmap of the last chunk finishes the record by itself. No complete message is needed
  // for that.
  t.s.deliver(ME, bitmap_message(0, 1, 256, flags));
  EXPECT_EQ(t.record().state, NET_TRANSFER_PEER_DONE);
}

}  // namespace
