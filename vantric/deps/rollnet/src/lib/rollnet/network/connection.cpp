#include "rollnet/network/connection.h"

#include <string.h>

#include "rollnet/bitvector.h"
#include "rollnet/platform_vantric.h"

enum : u32 {
  // A sync request is repeated 500 ms after the endpoint's last message, also
  // once replies have matched: a peer that has finished its own side counts
  // this endpoint's silence against its disconnect timeout (5 s in the game),
  // so a few lost requests in a row must never outlast it. A machine cut
  // while it synchronises is never heard again and waits for ever.
  SYNC_RETRY_INTERVAL = 500,
  RUNNING_RETRY_INTERVAL = 200,  // pending output resent without a new input frame
  QUALITY_REPORT_INTERVAL = 1000,
  NETWORK_STATS_INTERVAL = 1000,
  KEEP_ALIVE_INTERVAL = 200,
  SHUTDOWN_TIMER = 5000,
  UDP_HEADER_SIZE = 28,  // transport overhead counted per message in the statistics
};

static const ConnectStatus CONNECT_STATUS_START = {0, -1};

static u32 sync_random() { return Platform::Random() & 0xFFFF; }

RollnetConnection::RollnetConnection()
    : _initialized(false),
      _transport(nullptr),
      _peer_addr(0),
      _magic_number(0),
      _queue(-1),
      _remote_magic_number(0),
      _connected(false),
      _input_size(0),
      _round_trip_time(0),
      _packets_sent(0),
      _bytes_sent(0),
      _kbps_sent(0),
      _stats_start_time(0),
      _local_connect_status(nullptr),
      _state(Syncing),
      _state_data(),
      _local_frame_advantage(0),
      _remote_frame_advantage(0),
      _last_send_time(0),
      _last_recv_time(0),
      _shutdown_timeout(0),
      _disconnect_event_sent(false),
      _disconnect_timeout(0),
      _disconnect_notify_start(0),
      _disconnect_notify_sent(false),
      _next_send_seq(0),
      _last_recv_seq(0),
      _dropped(0),
      _faults(0) {
  for (ConnectStatus& status : _peer_connect_status) status = CONNECT_STATUS_START;
  // The first input sent is encoded against all-zero bytes, and the peer
  // decodes it onto all-zero bytes.
  _last_received_input.Init(nullptr, 1);
  _last_sent_input.Init(nullptr, 1);
  _last_acked_input.Init(nullptr, 1);
  _out.Init(UdpMsg::Invalid);
}

RollnetConnection::~RollnetConnection() {}

void RollnetConnection::Init(const RollnetTransport* transport, i32 queue, u64 peer_addr,
                             ConnectStatus* local_connect_status, i32 input_size) {
  _transport = transport;
  _queue = queue;
  _local_connect_status = local_connect_status;
  _input_size = input_size;
  _initialized = true;
  _peer_addr = peer_addr;
  do {
    _magic_number = (u16)Platform::Random();
  } while (_magic_number == 0);
}

// ---- small operations ---------------------------------------------------------------------

bool RollnetConnection::GetPeerConnectStatus(i32 id, i32* frame) const {
  if (id < 0 || id >= UDPMSG_MAX_PLAYERS) return false;
  *frame = _peer_connect_status[id].last_frame;
  return !_peer_connect_status[id].disconnected;
}

void RollnetConnection::SetLocalFrameNumber(i32 local_frame) {
  // The peer's frame as estimated from its last input and the round trip in
  // frames at 60 per second. The round trip comes from the peer's echo, so
  // the sum is made wide and kept inside 32 bits.
  i64 remote_frame = (i64)_last_received_input.frame + (i64)_round_trip_time * 60 / 1000;
  i64 advantage = remote_frame - local_frame;
  if (advantage > INT32_MAX) advantage = INT32_MAX;
  if (advantage < INT32_MIN) advantage = INT32_MIN;
  _local_frame_advantage = (i32)advantage;
}

void RollnetConnection::Disconnect() {
  _state = Disconnected;
  _shutdown_timeout = Platform::GetCurrentTimeMS() + SHUTDOWN_TIMER;
}

void RollnetConnection::GetNetworkStats(RollnetNetStats* stats) const {
  stats->send_queue_len = _pending_output.Size();
  stats->reserved = 0;
  stats->ping = _round_trip_time;
  stats->kbps_sent = _kbps_sent;
  stats->local_frame_advantage = _local_frame_advantage;
  stats->remote_frame_advantage = _remote_frame_advantage;
}

// ---- events -------------------------------------------------------------------------------

void RollnetConnection::QueueEvent(const ConnectionEvent& event) { _event_queue.Push(event); }

bool RollnetConnection::GetEvent(ConnectionEvent* event) {
  if (_event_queue.Empty()) return false;
  *event = _event_queue.Front();
  _event_queue.Pop();
  return true;
}

// ---- sending ------------------------------------------------------------------------------

bool RollnetConnection::SendInput(const GameInput& input) {
  if (!_initialized) return true;
  bool kept = true;
  if (_state == Running) {
    _timesync.record_frame_advantage(input, _local_frame_advantage, _remote_frame_advantage);
    // A peer that acknowledges nothing for 63 inputs: the input is not kept
    // rather than written over the ring.
    kept = _pending_output.Size() < CONNECTION_RING - 1;
    if (kept) _pending_output.Push(input);
  }
  SendPendingOutput();
  return kept;
}

// Writes one input's entry against `last`: a change record for every input
// bit that differs, then the 0 bit that ends the entry.
static void connection_write_entry(u8* bits, i32* offset, const GameInput& current, const GameInput& last) {
  if (memcmp(current.bits, last.bits, (size_t)current.size) != 0) {
    for (i32 j = 0; j < current.size * 8; j++) {
      ASSERT(j < (1 << BITVECTOR_NIBBLE_SIZE));
      if (current.Value(j) == last.Value(j)) continue;
      BitVector_SetBit(bits, offset);
      if (current.Value(j)) {
        BitVector_SetBit(bits, offset);
      } else {
        BitVector_ClearBit(bits, offset);
      }
      BitVector_WriteNibble(bits, j, offset);
    }
  }
  BitVector_ClearBit(bits, offset);
}

void RollnetConnection::SendPendingOutput() {
  UdpMsg* msg = &_out;
  msg->Init(UdpMsg::Input);
  i32 offset = 0;

  if (!_pending_output.Empty()) {
    GameInput last = _last_acked_input;
    msg->u.input.start_frame = _pending_output.Front().frame;
    msg->u.input.input_size = (u16)_pending_output.Front().size;
    ASSERT(last.frame == -1 || last.frame + 1 == msg->u.input.start_frame);

    // The oldest entry always goes; later ones only whole and while the
    // stream stays below MAX_COMPRESSED_BITS. The rest follow once the peer
    // has acknowledged these.
    for (i32 i = 0; i < _pending_output.Size(); i++) {
      const GameInput& current = _pending_output.Item(i);
      i32 entry_start = offset;
      connection_write_entry(_out_bits, &offset, current, last);
      if (i > 0 && offset >= MAX_COMPRESSED_BITS) {
        offset = entry_start;
        break;
      }
      _last_sent_input = current;
      last = current;
    }
  }

  msg->u.input.ack_frame = _last_received_input.frame;
  msg->u.input.disconnect_requested = _state == Disconnected;
  msg->u.input.num_bits = (u16)offset;
  msg->u.input.bits = _out_bits;
  if (_local_connect_status) {
    memcpy(msg->u.input.peer_connect_status, _local_connect_status, sizeof msg->u.input.peer_connect_status);
  } else {
    for (ConnectStatus& status : msg->u.input.peer_connect_status) status = CONNECT_STATUS_START;
  }
  ASSERT(offset < MAX_COMPRESSED_BITS);
  SendMsg(msg);
}

void RollnetConnection::SendMsg(UdpMsg* msg) {
  LogMsg("send", *msg);
  _packets_sent++;
  _last_send_time = Platform::GetCurrentTimeMS();
  _bytes_sent += msg->WireSize();
  msg->hdr.magic = _magic_number;
  msg->hdr.sequence_number = _next_send_seq++;

  // Handed to the transport at once: the bytes are free again when send returns.
  ASSERT(_peer_addr);
  i32 length = msg->Write(_wire);
  if (_transport && _transport->send) _transport->send(_wire, length, _peer_addr, _transport->context);
}

void RollnetConnection::SendSyncRequest() {
  if (!_initialized) return;
  _state = Syncing;
  _state_data.sync.roundtrips_remaining = CONNECTION_SYNC_ROUNDTRIPS;
  _state_data.sync.random = sync_random();
  _out.Init(UdpMsg::SyncRequest);
  _out.u.sync_request.random_request = _state_data.sync.random;
  SendMsg(&_out);
}

// ---- the poll -----------------------------------------------------------------------------

void RollnetConnection::OnLoopPoll() {
  if (!_initialized) return;
  u32 now = Platform::GetCurrentTimeMS();

  switch (_state) {
    case Syncing: {
      if (_last_send_time && _last_send_time + SYNC_RETRY_INTERVAL < now) {
        _state_data.sync.random = sync_random();
        _out.Init(UdpMsg::SyncRequest);
        _out.u.sync_request.random_request = _state_data.sync.random;
        SendMsg(&_out);
      }
      break;
    }

    case Running: {
      if (!_state_data.running.last_input_packet_recv_time ||
          _state_data.running.last_input_packet_recv_time + RUNNING_RETRY_INTERVAL < now) {
        SendPendingOutput();
        _state_data.running.last_input_packet_recv_time = now;
      }
      if (!_state_data.running.last_quality_report_time ||
          _state_data.running.last_quality_report_time + QUALITY_REPORT_INTERVAL < now) {
        _out.Init(UdpMsg::QualityReport);
        _out.u.quality_report.ping = Platform::GetCurrentTimeMS();
        _out.u.quality_report.frame_advantage = (i8)(u8)((u32)_local_frame_advantage & 0xFF);
        SendMsg(&_out);
        _state_data.running.last_quality_report_time = now;
      }
      if (!_state_data.running.last_network_stats_time ||
          _state_data.running.last_network_stats_time + NETWORK_STATS_INTERVAL < now) {
        UpdateNetworkStats();
        _state_data.running.last_network_stats_time = now;
      }
      if (_last_send_time && _last_send_time + KEEP_ALIVE_INTERVAL < now) {
        _out.Init(UdpMsg::KeepAlive);
        SendMsg(&_out);
      }
      if (_disconnect_timeout && _disconnect_notify_start && !_disconnect_notify_sent &&
          _last_recv_time + _disconnect_notify_start < now) {
        ConnectionEvent event(ConnectionEvent::NetworkInterrupted);
        event.u.network_interrupted.disconnect_timeout = (i32)(_disconnect_timeout - _disconnect_notify_start);
        QueueEvent(event);
        _disconnect_notify_sent = true;
      }
      if (_disconnect_timeout && _last_recv_time + _disconnect_timeout < now && !_disconnect_event_sent) {
        QueueEvent(ConnectionEvent(ConnectionEvent::Disconnected));
        _disconnect_event_sent = true;
      }
      break;
    }

    case Disconnected:
      if (_shutdown_timeout < now) {
        _initialized = false;
        _shutdown_timeout = 0;
      }
      break;
  }
}

void RollnetConnection::UpdateNetworkStats() {
  u32 now = Platform::GetCurrentTimeMS();
  if (_stats_start_time == 0) _stats_start_time = now;

  u32 elapsed = now - _stats_start_time;
  i32 total_bytes_sent = _bytes_sent + UDP_HEADER_SIZE * _packets_sent;
  if (elapsed) {
    f32 seconds = (f32)((f64)elapsed / 1000.0);
    _kbps_sent = (i32)((f32)total_bytes_sent / seconds / 1024.0f);
  }
  Log("Network Stats -- Bandwidth: %d KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f\n", _kbps_sent,
      _packets_sent, elapsed ? (f32)_packets_sent * 1000.0f / (f32)elapsed : 0.0f, total_bytes_sent / 1024.0);
}

// ---- receiving ----------------------------------------------------------------------------

void RollnetConnection::LogMsg(const char* prefix, const UdpMsg& msg) const {
  const char* name = UdpMsg_TypeName(msg.hdr.type);
  ASSERT(name && "Unknown UdpMsg type.");
  Log("%s %s (queue %d, seq %d)\n", prefix, name ? name : "?", _queue, msg.hdr.sequence_number);
}

// Reading a received stream: the same bits as BitVector_ReadBit and
// BitVector_ReadNibble, inline, and a 16-bit index taken from the two or
// three bytes that hold it. Callers keep every bit read below num_bits.
static inline i32 stream_bit(const u8* bits, i32* offset) {
  i32 bit = (bits[*offset >> 3] >> (*offset & 7)) & 1;
  *offset += 1;
  return bit;
}

static inline i32 stream_index(const u8* bits, i32* offset) {
  const u8* at = bits + (*offset >> 3);
  i32 shift = *offset & 7;
  u32 word = (u32)at[0] | ((u32)at[1] << 8);
  if (shift) word |= (u32)at[2] << 16;
  *offset += BITVECTOR_NIBBLE_SIZE;
  return (i32)((word >> shift) & 0xFFFF);
}

// Whether an Input message's stream can be decoded whole: the peer's input
// size, every change index inside the input, every entry ending inside
// num_bits, and every frame a frame number.
bool RollnetConnection::InputStreamFits(const UdpMsg& msg) const {
  i32 num_bits = msg.u.input.num_bits;
  if (num_bits == 0) return true;
  if (msg.u.input.input_size != _input_size || _input_size < 1 || _input_size > GAMEINPUT_MAX_BYTES) return false;

  const u8* bits = msg.u.input.bits;
  i32 bit_limit = _input_size * 8;
  i32 offset = 0;
  i64 frames = 0;
  while (offset < num_bits) {
    // One entry: change records (1, value, 16-bit index), then a 0.
    for (;;) {
      if (offset >= num_bits) return false;
      if (!stream_bit(bits, &offset)) break;
      if (offset + 1 + BITVECTOR_NIBBLE_SIZE > num_bits) return false;
      offset++;  // the new value
      if (stream_index(bits, &offset) >= bit_limit) return false;
    }
    frames++;
  }
  return msg.u.input.start_frame >= 0 && (i64)msg.u.input.start_frame + frames - 1 <= INT32_MAX;
}

void RollnetConnection::OnMsg(const u8* bytes, i32 length) {
  UdpMsg msg;
  if (!UdpMsg::Read(bytes, length, &msg) || (msg.hdr.type == UdpMsg::Input && !InputStreamFits(msg))) {
    _dropped++;
    return;
  }

  bool sync_type = msg.hdr.type == UdpMsg::SyncRequest || msg.hdr.type == UdpMsg::SyncReply;
  if (!sync_type) {
    // Only the learnt peer is heard: before synchronisation nobody is.
    if (_remote_magic_number == 0 || msg.hdr.magic != _remote_magic_number) {
      LogMsg("recv rejecting", msg);
      _dropped++;
      return;
    }
    u16 skipped = (u16)(msg.hdr.sequence_number - _last_recv_seq);
    if (skipped > 32768) {
      Log("dropping out of order packet (seq: %d, last seq:%d)\n", msg.hdr.sequence_number, _last_recv_seq);
      _dropped++;
      return;
    }
  }
  _last_recv_seq = msg.hdr.sequence_number;
  LogMsg("recv", msg);

  bool heard = false;
  switch (msg.hdr.type) {
    case UdpMsg::SyncRequest: heard = OnSyncRequest(msg); break;
    case UdpMsg::SyncReply: heard = OnSyncReply(msg); break;
    case UdpMsg::Input: heard = OnInput(msg); break;
    case UdpMsg::QualityReport: heard = OnQualityReport(msg); break;
    case UdpMsg::QualityReply: heard = OnQualityReply(msg); break;
    case UdpMsg::KeepAlive: heard = OnKeepAlive(msg); break;
    case UdpMsg::InputAck: heard = OnInputAck(msg); break;
    default: break;  // UdpMsg::Read lets no other type through
  }

  if (heard) {
    _last_recv_time = Platform::GetCurrentTimeMS();
    if (_disconnect_notify_sent && _state == Running) {
      QueueEvent(ConnectionEvent(ConnectionEvent::NetworkResumed));
      _disconnect_notify_sent = false;
    }
  }
}

bool RollnetConnection::OnSyncRequest(const UdpMsg& msg) {
  if (_remote_magic_number != 0 && msg.hdr.magic != _remote_magic_number) {
    Log("Ignoring sync request from unknown endpoint (%d != %d).\n", msg.hdr.magic, _remote_magic_number);
    return false;
  }
  u32 random = msg.u.sync_request.random_request;
  _out.Init(UdpMsg::SyncReply);
  _out.u.sync_reply.random_reply = random;
  SendMsg(&_out);
  return true;
}

bool RollnetConnection::OnSyncReply(const UdpMsg& msg) {
  if (_state != Syncing) return msg.hdr.magic == _remote_magic_number;
  if (msg.u.sync_reply.random_reply != _state_data.sync.random) {
    Log("sync reply %d != %d.  Keep looking...\n", msg.u.sync_reply.random_reply, _state_data.sync.random);
    return false;
  }

  if (!_connected) {
    QueueEvent(ConnectionEvent(ConnectionEvent::Connected));
    _connected = true;
  }

  if (--_state_data.sync.roundtrips_remaining == 0) {
    QueueEvent(ConnectionEvent(ConnectionEvent::Synchronized));
    _state = Running;
    _last_received_input.frame = GameInput::NullFrame;
    _remote_magic_number = msg.hdr.magic;
    return true;
  }

  ConnectionEvent event(ConnectionEvent::Synchronizing);
  event.u.synchronizing.total = CONNECTION_SYNC_ROUNDTRIPS;
  event.u.synchronizing.count = CONNECTION_SYNC_ROUNDTRIPS - (i32)_state_data.sync.roundtrips_remaining;
  QueueEvent(event);
  _state_data.sync.random = sync_random();
  _out.Init(UdpMsg::SyncRequest);
  _out.u.sync_request.random_request = _state_data.sync.random;
  SendMsg(&_out);
  return true;
}

bool RollnetConnection::OnInput(const UdpMsg& msg) {
  // Step 1: the peer's view of every queue, or its disconnect request.
  if (msg.u.input.disconnect_requested) {
    if (_state != Disconnected && !_disconnect_event_sent) {
      Log("Disconnecting endpoint on remote request.\n");
      QueueEvent(ConnectionEvent(ConnectionEvent::Disconnected));
      _disconnect_event_sent = true;
    }
  } else {
    const ConnectStatus* remote_status = msg.u.input.peer_connect_status;
    for (i32 i = 0; i < UDPMSG_MAX_PLAYERS; i++) {
      ConnectStatus& own = _peer_connect_status[i];
      // A status never goes back: a lower frame keeps the stored one.
      if (remote_status[i].last_frame < own.last_frame) _faults++;
      own.disconnected = own.disconnected | remote_status[i].disconnected;
      if (remote_status[i].last_frame > own.last_frame) own.last_frame = remote_status[i].last_frame;
    }
  }

  // Step 2: the new frames of the stream, each rebuilt on the one before.
  i32 last_received_frame_number = _last_received_input.frame;
  i32 num_bits = msg.u.input.num_bits;
  if (num_bits) {
    const u8* bits = msg.u.input.bits;
    i32 offset = 0;
    _last_received_input.size = msg.u.input.input_size;
    if (_last_received_input.frame < 0) _last_received_input.frame = msg.u.input.start_frame - 1;

    // Frames are counted wide: the stream may end at the last frame number.
    i64 current_frame = msg.u.input.start_frame;
    bool gap = false;
    while (offset < num_bits) {
      i64 next_frame = (i64)_last_received_input.frame + 1;
      if (!gap && current_frame > next_frame) {
        // Frames after a gap cannot be rebuilt: read, not applied.
        _faults++;
        gap = true;
      }
      bool use_inputs = !gap && current_frame == next_frame;
      // No room for its event: this frame and the rest count as not received.
      if (use_inputs && _event_queue.Size() >= CONNECTION_RING - 1 - CONNECTION_EVENT_RESERVE) break;

      while (stream_bit(bits, &offset)) {
        bool on = stream_bit(bits, &offset) != 0;
        i32 button = stream_index(bits, &offset);
        if (!use_inputs) continue;
        if (on) {
          _last_received_input.Set(button);
        } else {
          _last_received_input.Clear(button);
        }
      }

      if (use_inputs) {
        _last_received_input.frame = (i32)current_frame;
        ConnectionEvent event(ConnectionEvent::Input);
        event.u.input = _last_received_input;
        QueueEvent(event);
        _state_data.running.last_input_packet_recv_time = Platform::GetCurrentTimeMS();
      }
      current_frame++;
    }
  }
  ASSERT(_last_received_input.frame >= last_received_frame_number);

  // Step 3: what the peer has received is no longer pending.
  DiscardAcknowledged(msg.u.input.ack_frame);
  return true;
}

void RollnetConnection::DiscardAcknowledged(i32 ack_frame) {
  while (!_pending_output.Empty() && _pending_output.Front().frame < ack_frame) {
    _last_acked_input = _pending_output.Front();
    _pending_output.Pop();
  }
}

bool RollnetConnection::OnInputAck(const UdpMsg& msg) {
  DiscardAcknowledged(msg.u.input_ack.ack_frame);
  return true;
}

bool RollnetConnection::OnQualityReport(const UdpMsg& msg) {
  u32 ping = msg.u.quality_report.ping;
  _out.Init(UdpMsg::QualityReply);
  _out.u.quality_reply.pong = ping;
  SendMsg(&_out);
  _remote_frame_advantage = msg.u.quality_report.frame_advantage;
  return true;
}

bool RollnetConnection::OnQualityReply(const UdpMsg& msg) {
  _round_trip_time = (i32)(Platform::GetCurrentTimeMS() - msg.u.quality_reply.pong);
  return true;
}

bool RollnetConnection::OnKeepAlive(const UdpMsg& msg) {
  (void)msg;
  return true;
}
