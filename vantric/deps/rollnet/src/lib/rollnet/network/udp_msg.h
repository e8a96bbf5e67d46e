// The messages of the rollback protocol and their wire format: a 5-byte
// header {magic u16, sequence number u16, type u8} and the body of the type,
// every field little-endian and packed, copied byte by byte (a received
// message may start at any address).
//
//     UdpMsg msg;
//     msg.Init(UdpMsg::KeepAlive);
//     i32 n = msg.Write(wire);                       // WireSize() bytes
//     if (UdpMsg::Read(bytes, length, &msg)) ...     // false: not a message
//
// Read checks a received message before anything else looks at it: at least
// the header, a type of 1 to 7, the whole wire size of its type and, for an
// Input, the bytes its stream needs. An Input read this way points at its
// stream inside the received bytes; it is valid as long as those are.
#pragma once

#include "core/types.h"
#include "rollnet/sync.h"

#define MAX_COMPRESSED_BITS 4096

enum : i32 {
  UDPMSG_HEADER_BYTES = 5,
  UDPMSG_INPUT_HEADER_BYTES = 33,          // an Input message before its stream
  UDPMSG_MAX_STREAM_BYTES = 8192,          // every count num_bits can express
  UDPMSG_MAX_BYTES = UDPMSG_INPUT_HEADER_BYTES + UDPMSG_MAX_STREAM_BYTES,  // 8,225
  UDPMSG_MAX_PLAYERS = 4,                  // connect statuses per Input message
};

struct UdpMsg {
  enum MsgType : u8 {
    Invalid = 0,
    SyncRequest = 1,
    SyncReply = 2,
    Input = 3,
    QualityReport = 4,
    QualityReply = 5,
    KeepAlive = 6,
    InputAck = 7,
  };

  struct {
    u16 magic;
    u16 sequence_number;
    u8 type;
  } hdr;

  union {
    struct {
      u32 random_request;
    } sync_request;
    struct {
      u32 random_reply;
    } sync_reply;
    struct {
      ConnectStatus peer_connect_status[UDPMSG_MAX_PLAYERS];
      i32 start_frame;
      bool disconnect_requested;
      i32 ack_frame;  // signed 31-bit on the wire
      u16 num_bits;
      u16 input_size;
      const u8* bits;  // (num_bits + 7) / 8 bytes: the sender's buffer, or the received bytes
    } input;
    struct {
      i8 frame_advantage;
      u32 ping;
    } quality_report;
    struct {
      u32 pong;
    } quality_reply;
    struct {
      i32 ack_frame;  // signed 31-bit on the wire
    } input_ack;
  } u;

  // Header zeroed but for the type, body zeroed.
  void Init(MsgType type);

  // Bytes on the wire, from the type (and an Input's num_bits); an unknown
  // type fails its check and gives the header's 5.
  i32 WireSize() const;

  // Writes the message's WireSize() bytes (at most UDPMSG_MAX_BYTES); the
  // stream's bits beyond num_bits go out as zero. Returns the count.
  i32 Write(u8* out) const;

  // Reads a received message of `length` bytes; false, with `msg` in no
  // defined state, when it is not a whole message of a known type.
  static bool Read(const u8* bytes, i32 length, UdpMsg* msg);
};

// The name of a message type, for diagnostics; null for an unknown type.
const char* UdpMsg_TypeName(u8 type);
