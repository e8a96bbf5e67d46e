// One end of the rollback protocol's conversation with one peer machine.
//
// The endpoint synchronises with its peer (five sync round trips), then
// sends the local inputs until the peer acknowledges them, measures the round
// trip with quality reports, keeps the line alive, notices when the peer falls
// silent, and turns what it hears into ConnectionEvent records that the
// backend fetches after each poll:
//
//     endpoint.Init(&transport, queue, peer_id_hash, local_connect_status, input_size);
//     endpoint.SendSyncRequest();
//     each poll:  endpoint.OnMsg(bytes, length) for each message of this peer;
//                 endpoint.OnLoopPoll();
//                 while (endpoint.GetEvent(&event)) ...
//     each frame: endpoint.SendInput(input);
//
// Received messages are outside input. OnMsg checks each one whole before it
// reads it (UdpMsg::Read, and for an Input its stream: the session's input
// size, change indices inside the input, entries inside num_bits, frames
// inside the i32 range); a message that fails, comes from another endpoint
// (another magic number, or any but the sync types before the peer's is
// learnt) or is out of order is dropped and counted in `_dropped`, and counts
// as not heard. Received data that does not fit what came before (a gap in
// frames, a connect status that goes back) is counted in `_faults` and
// handled as the protocol handles a repeat. Decoding stops at the room left
// in the event queue; the frames it leaves count as not received, so the
// peer repeats them.
//
// Every message is built in one buffer of the endpoint and handed to the
// transport at once; nothing waits between two calls. Times are the
// library's clock (Platform::GetCurrentTimeMS), unsigned 32-bit, and every
// timer test is strict: t + interval < now.
#pragma once

#include "core/types.h"
#include "rollnet/game_input.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/ring_buffer.h"
#include "rollnet/rollnet_session.h"
#include "rollnet/sync.h"
#include "rollnet/timesync.h"

enum : i32 {
  CONNECTION_RING = 64,            // slots of the pending-output and event rings
  CONNECTION_SYNC_ROUNDTRIPS = 5,  // matched sync replies that complete a synchronisation
  // Event slots that decoding leaves free for the other events one poll can
  // queue (resumed, interrupted, disconnected, the synchronisation's).
  CONNECTION_EVENT_RESERVE = 8,
};

struct ConnectionEvent {
  enum Type : i32 {
    Unknown = -1,
    Connected = 0,
    Synchronizing = 1,
    Synchronized = 2,
    Input = 3,
    Disconnected = 4,
    NetworkInterrupted = 5,
    NetworkResumed = 6,
  };

  Type type;
  union {
    GameInput input;
    struct {
      i32 total;
      i32 count;
    } synchronizing;
    struct {
      i32 disconnect_timeout;
    } network_interrupted;
  } u;

  ConnectionEvent(Type t = Unknown) : type(t), u() {}
};

class RollnetConnection {
 public:
  enum State : i32 { Syncing, Running, Disconnected };

  RollnetConnection();
  virtual ~RollnetConnection();
  RollnetConnection(const RollnetConnection&) = delete;
  RollnetConnection& operator=(const RollnetConnection&) = delete;

  // `input_size`: bytes of each input the peer sends (a spectator's: every
  // player's input of a frame).
  void Init(const RollnetTransport* transport, i32 queue, u64 peer_addr, ConnectStatus* local_connect_status,
            i32 input_size);
  bool IsInitialized() const { return _initialized; }
  bool IsRunning() const { return _state == Running; }
  void SetDisconnectTimeout(u32 ms) { _disconnect_timeout = ms; }
  void SetDisconnectNotifyStart(u32 ms) { _disconnect_notify_start = ms; }
  // The peer's view of a queue: its last frame; false when it reports the
  // queue disconnected.
  bool GetPeerConnectStatus(i32 id, i32* frame) const;
  void SetLocalFrameNumber(i32 local_frame);
  void Disconnect();
  void GetNetworkStats(RollnetNetStats* stats) const;
  // Keeps the input for the peer (while running) and sends every
  // unacknowledged one. False when the pending ring is full: the input is
  // not kept (the backend decides what that means for the peer).
  bool SendInput(const GameInput& input);
  void OnMsg(const u8* bytes, i32 length);
  void OnLoopPoll();
  bool GetEvent(ConnectionEvent* event);
  i32 RecommendFrameDelay() { return _timesync.recommend_frame_wait_duration(); }

  void SendSyncRequest();

  // ---- fields (open for inspection; only the operations write them) ----

  bool _initialized;
  const RollnetTransport* _transport;
  u64 _peer_addr;
  u16 _magic_number;
  i32 _queue;  // a player's queue, or 1000 + a spectator's index; diagnostics only
  u16 _remote_magic_number;
  bool _connected;
  i32 _input_size;  // of the peer's inputs

  i32 _round_trip_time;
  i32 _packets_sent;
  i32 _bytes_sent;
  i32 _kbps_sent;
  u32 _stats_start_time;

  ConnectStatus* _local_connect_status;  // the backend's four records; not owned
  ConnectStatus _peer_connect_status[UDPMSG_MAX_PLAYERS];

  State _state;
  union {
    struct {
      u32 roundtrips_remaining;
      u32 random;
    } sync;
    struct {
      u32 last_quality_report_time;
      u32 last_network_stats_time;
      u32 last_input_packet_recv_time;
    } running;
  } _state_data;

  i32 _local_frame_advantage;
  i32 _remote_frame_advantage;

  RingBuffer<GameInput, CONNECTION_RING> _pending_output;
  GameInput _last_received_input;
  GameInput _last_sent_input;
  GameInput _last_acked_input;
  u32 _last_send_time;
  u32 _last_recv_time;
  u32 _shutdown_timeout;
  bool _disconnect_event_sent;
  u32 _disconnect_timeout;
  u32 _disconnect_notify_start;
  bool _disconnect_notify_sent;

  u16 _next_send_seq;
  u16 _last_recv_seq;

  TimeSync _timesync;
  RingBuffer<ConnectionEvent, CONNECTION_RING> _event_queue;

  i32 _dropped;  // received messages refused whole
  i32 _faults;   // received data that did not fit what came before

  // The message being built and its wire bytes: one of each, reused.
  UdpMsg _out;
  u8 _out_bits[UDPMSG_MAX_STREAM_BYTES];
  u8 _wire[UDPMSG_MAX_BYTES];

 private:
  void SendPendingOutput();
  void SendMsg(UdpMsg* msg);
  void QueueEvent(const ConnectionEvent& event);
  void UpdateNetworkStats();
  void LogMsg(const char* prefix, const UdpMsg& msg) const;
  bool InputStreamFits(const UdpMsg& msg) const;
  void DiscardAcknowledged(i32 ack_frame);

  bool OnSyncRequest(const UdpMsg& msg);
  bool OnSyncReply(const UdpMsg& msg);
  bool OnInput(const UdpMsg& msg);
  bool OnQualityReport(const UdpMsg& msg);
  bool OnQualityReply(const UdpMsg& msg);
  bool OnKeepAlive(const UdpMsg& msg);
  bool OnInputAck(const UdpMsg& msg);
};
