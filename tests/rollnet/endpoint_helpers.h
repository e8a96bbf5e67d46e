// Helpers for driving a connection endpoint by hand: a transport that keeps
// what the endpoint sends, message bytes built field by field, and the five
// sync replies that make an endpoint run.
//
//     sent_messages_t sent;
//     RollnetConnection endpoint;
//     endpoint_start(&endpoint, &sent, 28);           // initialised, synchronising
//     endpoint_sync(&endpoint, &sent, PEER_MAGIC);    // running, events drained
#pragma once

#include <vector>

#include "rollnet/network/connection.h"

enum : u16 { PEER_MAGIC = 0x5151 };
enum : u64 { PEER_ADDR = 0xB0B };

struct sent_message_t {
  std::vector<u8> bytes;
  u64 destination;
  UdpMsg msg;  // read back from the bytes (an Input's stream points into `bytes`)
};

struct sent_messages_t {
  std::vector<sent_message_t> list;
  RollnetTransport transport;
};

inline void sent_messages_send(const u8* message, i32 length, u64 destination, void* context) {
  sent_messages_t* sent = (sent_messages_t*)context;
  sent->list.push_back({std::vector<u8>(message, message + length), destination, {}});
  UdpMsg::Read(sent->list.back().bytes.data(), length, &sent->list.back().msg);
  for (sent_message_t& m : sent->list) {
    if (m.msg.hdr.type == UdpMsg::Input) m.msg.u.input.bits = m.bytes.data() + UDPMSG_INPUT_HEADER_BYTES;
  }
}

inline void endpoint_start(RollnetConnection* endpoint, sent_messages_t* sent, i32 input_size,
                           ConnectStatus* status = nullptr) {
  sent->transport = {sent, sent_messages_send, nullptr};
  endpoint->Init(&sent->transport, 1, PEER_ADDR, status, input_size);
  endpoint->SendSyncRequest();
}

// The wire bytes of a message; an Input's stream comes from `stream`.
inline std::vector<u8> wire(UdpMsg msg, const std::vector<u8>& stream = {}) {
  if (msg.hdr.type == UdpMsg::Input) msg.u.input.bits = stream.data();
  std::vector<u8> bytes(UDPMSG_MAX_BYTES);
  bytes.resize((size_t)msg.Write(bytes.data()));
  return bytes;
}

inline UdpMsg message(UdpMsg::MsgType type, u16 magic = PEER_MAGIC, u16 seq = 0) {
  UdpMsg msg;
  msg.Init(type);
  msg.hdr.magic = magic;
  msg.hdr.sequence_number = seq;
  if (type == UdpMsg::Input) {
    for (ConnectStatus& s : msg.u.input.peer_connect_status) s = {0, -1};
    msg.u.input.ack_frame = -1;
  }
  return msg;
}

inline void deliver(RollnetConnection* endpoint, const std::vector<u8>& bytes) {
  endpoint->OnMsg(bytes.data(), (i32)bytes.size());
}

// Answers the endpoint's last sync request; returns the request's random value.
inline u32 endpoint_answer_sync(RollnetConnection* endpoint, sent_messages_t* sent, u16 magic) {
  u32 random = 0;
  for (auto it = sent->list.rbegin(); it != sent->list.rend(); ++it) {
    if (it->msg.hdr.type == UdpMsg::SyncRequest) {
      random = it->msg.u.sync_request.random_request;
      break;
    }
  }
  UdpMsg reply = message(UdpMsg::SyncReply, magic);
  reply.u.sync_reply.random_reply = random;
  deliver(endpoint, wire(reply));
  return random;
}

inline void endpoint_sync(RollnetConnection* endpoint, sent_messages_t* sent, u16 magic) {
  for (i32 i = 0; i < CONNECTION_SYNC_ROUNDTRIPS; i++) endpoint_answer_sync(endpoint, sent, magic);
  ConnectionEvent event;
  while (endpoint->GetEvent(&event)) {
  }
}

// An input stream written by hand: change records and entry ends.
struct stream_writer_t {
  std::vector<u8> bytes = std::vector<u8>(UDPMSG_MAX_STREAM_BYTES);
  i32 bits = 0;
  void bit(bool on) {
    if (on) bytes[(size_t)bits / 8] |= (u8)(1 << (bits % 8));
    bits++;
  }
  void change(i32 index, bool value) {
    bit(true);
    bit(value);
    for (i32 i = 0; i < 16; i++) bit((index >> i) & 1);
  }
  void end() { bit(false); }
  std::vector<u8> finished() const { return std::vector<u8>(bytes.begin(), bytes.begin() + (bits + 7) / 8); }
};

inline UdpMsg input_message(i32 start_frame, const stream_writer_t& stream, u16 seq, i32 input_size = 28) {
  UdpMsg msg = message(UdpMsg::Input, PEER_MAGIC, seq);
  msg.u.input.start_frame = start_frame;
  msg.u.input.num_bits = (u16)stream.bits;
  msg.u.input.input_size = (u16)input_size;
  return msg;
}
