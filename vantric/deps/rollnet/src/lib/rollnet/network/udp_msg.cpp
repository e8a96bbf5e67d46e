/*
 * Turns a UdpMsg into wire bytes and back, field by field through small little-endian helpers, so
 * neither the host's byte order nor the struct's padding reaches the wire. Write and Read are
 * mirror images that share the same body offsets, so a change to one needs the same change in the
 * other. Both take a type's fixed body size from one table, and an Input adds a stream whose
 * length follows from num_bits. Read checks lengths before it touches the fields they cover.
 */
#include "rollnet/network/udp_msg.h"

#include <string.h>

#include "rollnet/platform_vantric.h"

// ---- little-endian fields -----------------------------------------------------------------

static void put_u16(u8* at, u16 v) {
  at[0] = (u8)v;
  at[1] = (u8)(v >> 8);
}

static void put_u32(u8* at, u32 v) {
  for (i32 i = 0; i < 4; i++) at[i] = (u8)(v >> (8 * i));
}

static u16 get_u16(const u8* at) { return (u16)(at[0] | (at[1] << 8)); }

// Each byte is widened to u32 before its shift, as a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
static u32 get_u32(const u8* at) {
  return (u32)at[0] | ((u32)at[1] << 8) | ((u32)at[2] << 16) | ((u32)at[3] << 24);
}

// A signed 31-bit number above a flag in bit 0: connect statuses and the
// Input's acknowledgement word.
static u32 pack_flagged(i32 value, bool flag) { return ((u32)value << 1) | (flag ? 1u : 0u); }
// The signed shift drops the flag and keeps the sign: frame -1 with its flag set travels as
// 0xFFFFFFFF and comes back as -1. Packing loses the value's top bit, so only -2^30 to 2^30 - 1
// survive the trip.
static i32 unpack_flagged(u32 word) { return (i32)word >> 1; }

// ---- sizes --------------------------------------------------------------------------------

// Bytes of each type's body, the Input's stream left out; -1 for an unknown type.
static i32 udpmsg_body_bytes(u8 type) {
  // Indexed by MsgType, so the order must follow the enum. Input's 28 is four 4-byte statuses, the
  // start frame, the acknowledgement word and two u16 counts.
  static const i32 bytes[] = {-1, 7, 4, 28, 5, 4, 0, 4};
  return type < sizeof bytes / sizeof bytes[0] ? bytes[type] : -1;
}

// Rounds up to whole bytes: 0 bits need none, 9 bits need 2, and the largest count, 65535, needs
// 8192.
static i32 udpmsg_stream_bytes(u16 num_bits) { return ((i32)num_bits + 7) / 8; }

void UdpMsg::Init(MsgType type) {
  memset(this, 0, sizeof *this);
  hdr.type = type;
}

i32 UdpMsg::WireSize() const {
  i32 body = udpmsg_body_bytes(hdr.type);
  if (body < 0 || hdr.type == Invalid) {
    ASSERT(false);
    return UDPMSG_HEADER_BYTES;
  }
  if (hdr.type == Input) body += udpmsg_stream_bytes(u.input.num_bits);
  return UDPMSG_HEADER_BYTES + body;
}

const char* UdpMsg_TypeName(u8 type) {
  static const char* const names[] = {"invalid",        "sync-request",  "sync-reply", "input",
                                      "quality report", "quality reply", "keep alive", "input ack"};
  return type >= 1 && type < sizeof names / sizeof names[0] ? names[type] : nullptr;
}

// ---- writing ------------------------------------------------------------------------------

i32 UdpMsg::Write(u8* out) const {
  i32 size = WireSize();
  // Clearing first is what gives the sync request its reserved bytes, which no later line writes.
  memset(out, 0, (size_t)size);
  put_u16(out, hdr.magic);
  put_u16(out + 2, hdr.sequence_number);
  out[4] = hdr.type;
  u8* body = out + UDPMSG_HEADER_BYTES;
  switch (hdr.type) {
    case SyncRequest:
      put_u32(body, u.sync_request.random_request);  // three reserved zero bytes follow
      break;
    case SyncReply:
      put_u32(body, u.sync_reply.random_reply);
      break;
    case Input: {
      for (i32 i = 0; i < UDPMSG_MAX_PLAYERS; i++) {
        const ConnectStatus& status = u.input.peer_connect_status[i];
        put_u32(body + 4 * i, pack_flagged(status.last_frame, status.disconnected));
      }
      put_u32(body + 16, (u32)u.input.start_frame);
      put_u32(body + 20, pack_flagged(u.input.ack_frame, u.input.disconnect_requested));
      put_u16(body + 24, u.input.num_bits);
      put_u16(body + 26, u.input.input_size);
      i32 stream = udpmsg_stream_bytes(u.input.num_bits);
      if (stream) {
        memcpy(body + 28, u.input.bits, (size_t)stream);
        // The bits after the last one belong to no entry.
        i32 used = u.input.num_bits % 8;
        // With 11 bits the stream is 2 bytes and `used` is 3, so the last byte is masked with
        // 0x07. A full last byte gives 0 and must skip this, since the mask would then be 0 and
        // erase it.
        if (used) body[28 + stream - 1] &= (u8)((1u << used) - 1);
      }
      break;
    }
    case QualityReport:
      body[0] = (u8)u.quality_report.frame_advantage;
      put_u32(body + 1, u.quality_report.ping);
      break;
    case QualityReply:
      put_u32(body, u.quality_reply.pong);
      break;
    case InputAck:
      // Unlike the Input's acknowledgement, this one carries no flag and sits in the low 31 bits:
      // -1 goes out as 0x7FFFFFFF.
      put_u32(body, (u32)u.input_ack.ack_frame & 0x7FFFFFFFu);
      break;
    default:
      break;
  }
  return size;
}

// ---- reading ------------------------------------------------------------------------------

bool UdpMsg::Read(const u8* bytes, i32 length, UdpMsg* msg) {
  if (!bytes || length < UDPMSG_HEADER_BYTES) return false;
  u8 type = bytes[4];
  i32 body_bytes = udpmsg_body_bytes(type);
  // Only a minimum is asked for, so bytes after the body are ignored. From here on the fixed part
  // of the body can be read without further length checks.
  if (type == Invalid || body_bytes < 0 || length < UDPMSG_HEADER_BYTES + body_bytes) return false;

  msg->Init((MsgType)type);
  msg->hdr.magic = get_u16(bytes);
  msg->hdr.sequence_number = get_u16(bytes + 2);
  const u8* body = bytes + UDPMSG_HEADER_BYTES;
  switch (type) {
    case SyncRequest:
      msg->u.sync_request.random_request = get_u32(body);
      break;
    case SyncReply:
      msg->u.sync_reply.random_reply = get_u32(body);
      break;
    case Input: {
      for (i32 i = 0; i < UDPMSG_MAX_PLAYERS; i++) {
        u32 word = get_u32(body + 4 * i);
        msg->u.input.peer_connect_status[i].disconnected = word & 1;
        msg->u.input.peer_connect_status[i].last_frame = unpack_flagged(word);
      }
      msg->u.input.start_frame = (i32)get_u32(body + 16);
      u32 ack = get_u32(body + 20);
      msg->u.input.disconnect_requested = (ack & 1) != 0;
      msg->u.input.ack_frame = unpack_flagged(ack);
      msg->u.input.num_bits = get_u16(body + 24);
      msg->u.input.input_size = get_u16(body + 26);
      // The stream must lie inside what was received.
      if (length < UDPMSG_INPUT_HEADER_BYTES + udpmsg_stream_bytes(msg->u.input.num_bits)) return false;
      msg->u.input.bits = body + 28;
      break;
    }
    case QualityReport:
      // The cast brings back the sign: an advantage of -3 is sent as 0xFD.
      msg->u.quality_report.frame_advantage = (i8)body[0];
      msg->u.quality_report.ping = get_u32(body + 1);
      break;
    case QualityReply:
      msg->u.quality_reply.pong = get_u32(body);
      break;
    case InputAck:
      // Bits 0 to 30, bit 30 the sign.
      msg->u.input_ack.ack_frame = (i32)(get_u32(body) << 1) >> 1;
      break;
    default:
      break;
  }
  return true;
}
