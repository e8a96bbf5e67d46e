// The wire format: golden bytes of every message type, the packed flag words,
// and the received messages that are not read at all.
#include "rollnet/network/udp_msg.h"

#include <gtest/gtest.h>

#include <vector>

#include "endpoint_helpers.h"
#include "rollnet_capture.h"

// Each case is encoded and compared with fixed bytes, measured with WireSize, and read back and
// encoded again. Numbers go out with the low byte first, so magic 0x1234 becomes 34 12. The table
// pins the wire format: a changed byte here means that endpoints built before and after no longer
// understand each other.
TEST(RollnetUdpMsg, GoldenBytesOfEveryType) {
  UdpMsg sync_request = message(UdpMsg::SyncRequest, 0x1234, 0x0102);
  sync_request.u.sync_request.random_request = 0xBEEF;
  UdpMsg sync_reply = message(UdpMsg::SyncReply, 0x1234, 0x0102);
  sync_reply.u.sync_reply.random_reply = 0xBEEF;
  UdpMsg report = message(UdpMsg::QualityReport, 0x1234, 0xFFFF);
  report.u.quality_report.frame_advantage = (i8)200;
  report.u.quality_report.ping = 0x01020304;
  UdpMsg reply = message(UdpMsg::QualityReply, 0x1234, 0);
  reply.u.quality_reply.pong = 4930;
  UdpMsg ack = message(UdpMsg::InputAck, 0x1234, 0);
  // The acknowledgement takes 31 bits, so -1 goes out as FF FF FF 7F with the top bit clear.
  ack.u.input_ack.ack_frame = -1;
  // One pending input of frame 10 that sets bit 5 over frame 9.
  UdpMsg input = message(UdpMsg::Input, 0x1234, 7);
  input.u.input.start_frame = 10;
  input.u.input.num_bits = 19;
  input.u.input.input_size = 28;
  // A status packs the frame above the disconnected flag: 3 << 1 | 1 = 7. The statuses left at
  // frame -1 and connected become FE FF FF FF.
  input.u.input.peer_connect_status[1] = {1, 3};
  UdpMsg empty_input = message(UdpMsg::Input, 0x1234, 7);
  // Sets the low bit of the acknowledgement word, so -1 goes out as FF FF FF FF instead of FE FF
  // FF FF.
  empty_input.u.input.disconnect_requested = true;

  struct {
    const char* name;
    UdpMsg msg;
    std::vector<u8> stream;
    std::vector<u8> bytes;
  } cases[] = {
      {"sync request", sync_request, {}, {0x34, 0x12, 0x02, 0x01, 1, 0xEF, 0xBE, 0, 0, 0, 0, 0}},
      {"sync reply", sync_reply, {}, {0x34, 0x12, 0x02, 0x01, 2, 0xEF, 0xBE, 0, 0}},
      {"quality report", report, {}, {0x34, 0x12, 0xFF, 0xFF, 4, 0xC8, 0x04, 0x03, 0x02, 0x01}},
      {"quality reply", reply, {}, {0x34, 0x12, 0, 0, 5, 0x42, 0x13, 0, 0}},
      {"keep alive", message(UdpMsg::KeepAlive, 0x1234, 0), {}, {0x34, 0x12, 0, 0, 6}},
      {"input ack", ack, {}, {0x34, 0x12, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"input",
       input,
       {0x17, 0x00, 0xF8},  // the spare bits after the 19th go out as zero
       {0x34, 0x12, 7,    0,    3,    0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE,
        0xFF, 0xFF, 0xFF, 10,   0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF, 19,   0,    28,   0,    0x17, 0x00, 0x00}},
      {"input without inputs, disconnecting",
       empty_input,
       {},
       {0x34, 0x12, 7,    0,    3,    0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,
        0xFE, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0}},
  };
  for (const auto& c : cases) {
    std::vector<u8> bytes = wire(c.msg, c.stream);
    EXPECT_EQ(bytes, c.bytes) << c.name;
    UdpMsg copy = c.msg;
    // WireSize is asked on a copy, since the cases are const and the stream is kept beside the
    // message. For 19 bits it has to give 33 + 3 = 36.
    copy.u.input.bits = c.stream.data();
    EXPECT_EQ(copy.WireSize(), (i32)c.bytes.size()) << c.name;

    // Read back, from an odd address as in the inbox.
    std::vector<u8> shifted(bytes.size() + 1);
    // Moves the message one byte along, so that fields wider than a byte lie unaligned and have to
    // be read bytewise or copied.
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    UdpMsg read;
    ASSERT_TRUE(UdpMsg::Read(shifted.data() + 1, (i32)bytes.size(), &read)) << c.name;
    // Encoding what was read must give the same bytes. For an Input the stream is what follows the
    // 33 fixed bytes; the other types have none.
    EXPECT_EQ(wire(read, c.msg.hdr.type == UdpMsg::Input
                             ? std::vector<u8>(read.u.input.bits, read.u.input.bits + bytes.size() - 33)
                             : std::vector<u8>()),
              c.bytes)
        << c.name;
  }
}

TEST(RollnetUdpMsg, FlagWordsAndSignedFieldsReadBack) {
  UdpMsg read;
  UdpMsg report = message(UdpMsg::QualityReport);
  report.u.quality_report.frame_advantage = (i8)200;
  // The temporary vector lives to the end of this statement, which is enough because only a plain
  // value is looked at afterwards.
  ASSERT_TRUE(UdpMsg::Read(wire(report).data(), 10, &read));
  EXPECT_EQ(read.u.quality_report.frame_advantage, -56);

  UdpMsg input = message(UdpMsg::Input);
  input.u.input.ack_frame = 23;
  input.u.input.disconnect_requested = true;
  // With the flag set and frame -1 all 32 bits are ones. Reading has to shift with the sign, or
  // the frame would come back as a large positive number.
  input.u.input.peer_connect_status[2] = {1, -1};
  // The flag takes one bit, so 1 << 29 becomes 1 << 30 in the word, still below the sign bit.
  input.u.input.peer_connect_status[3] = {0, 1 << 29};
  std::vector<u8> bytes = wire(input);
  // The acknowledgement word starts at byte 25: 5 of header, 4 x 4 of statuses and 4 of start
  // frame.
  EXPECT_EQ(bytes[25], 47);  // 23 << 1 | 1
  ASSERT_TRUE(UdpMsg::Read(bytes.data(), (i32)bytes.size(), &read));
  EXPECT_EQ(read.u.input.ack_frame, 23);
  EXPECT_TRUE(read.u.input.disconnect_requested);
  EXPECT_EQ(read.u.input.peer_connect_status[2].disconnected, 1u);
  EXPECT_EQ(read.u.input.peer_connect_status[2].last_frame, -1);
  EXPECT_EQ(read.u.input.peer_connect_status[3].last_frame, 1 << 29);

  // The acknowledgement's sign is bit 30; bit 31 is unused.
  const u8 ack[9] = {0, 0, 0, 0, 7, 0xFE, 0xFF, 0xFF, 0x7F};
  ASSERT_TRUE(UdpMsg::Read(ack, 9, &read));
  EXPECT_EQ(read.u.input_ack.ack_frame, -2);
  // Bit 31 is set and bit 30 is not, so the top bit is dropped and 5 remains.
  const u8 ack_top[9] = {0, 0, 0, 0, 7, 0x05, 0x00, 0x00, 0x80};
  ASSERT_TRUE(UdpMsg::Read(ack_top, 9, &read));
  EXPECT_EQ(read.u.input_ack.ack_frame, 5);
}

TEST(RollnetUdpMsg, MessagesThatAreNotWholeAreNotRead) {
  stderr_capture_t err;
  // The smallest whole size by type number; the entry for type 0, which is not in use, is never
  // looked at.
  const i32 sizes[] = {5, 12, 9, 33, 10, 9, 5, 9};
  std::vector<std::vector<u8>> refused;
  for (i32 n = 0; n < 5; n++) refused.push_back(std::vector<u8>((size_t)n, 6));
  for (u8 type = 1; type <= 7; type++) {
    if (sizes[type] == 5) continue;  // a keep-alive is its header
    std::vector<u8> bytes = wire(message((UdpMsg::MsgType)type));
    // One byte below the smallest size, so the message fails by the least possible amount.
    bytes.resize((size_t)sizes[type] - 1);
    refused.push_back(bytes);
  }
  for (u8 type : {0, 8, 255}) refused.push_back({1, 2, 3, 4, type, 0, 0, 0, 0, 0, 0, 0, 0});
  // An Input whose num_bits needs more bytes than came, up to 65,535 bits in 33 bytes.
  for (u16 bits : {1, 9, 65535}) {
    UdpMsg input = message(UdpMsg::Input);
    input.u.input.num_bits = 0;
    std::vector<u8> bytes = wire(input);
    // The count is written into the finished bytes, after a message without a stream was encoded.
    // 1, 9 and 65,535 bits would need 1, 2 and 8,192 more bytes, and none follow. Believing the
    // count would mean reading past the end of the buffer.
    bytes[29] = (u8)bits;
    bytes[30] = (u8)(bits >> 8);
    refused.push_back(bytes);
  }
  UdpMsg read;
  for (const std::vector<u8>& bytes : refused) {
    EXPECT_FALSE(UdpMsg::Read(bytes.data(), (i32)bytes.size(), &read)) << bytes.size() << " bytes";
  }
  EXPECT_FALSE(UdpMsg::Read(nullptr, 0, &read));
  EXPECT_EQ(err.asserts(), 0);
}
