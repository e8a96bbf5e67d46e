// The peer-to-peer session: one machine's side of a session between up to
// four machines (players) and up to 32 spectators.
//
// It owns one Sync (frames, saved states, a queue per player, rollback), one
// connection endpoint per player queue (only a remote player's is used) and
// one per spectator, all speaking through one RollnetTransport. Each tick
// the game calls AddLocalInput for its local player, SyncInput, runs the
// frame, IncrementFrame and DoPoll; the poll drains the transport into the
// endpoints, runs their timers, turns their events into session events and
// remote inputs, rolls back a wrong prediction, confirms the frames every
// player has sent and gives time-sync advice.
//
//     Peer2PeerVantricBackend session(&callbacks, "ORRIN", 2, 28, 8, false, transport);
//     session.AddPlayer(&local, &handle);
//     session.AddPlayer(&remote, &remote_handle);
//
// Player handles are player numbers (1 to 4); spectator s is named 1000 + s
// in events. Received data that does not fit the session (a remote input
// that does not follow the last one stored, a cut before the last confirmed
// frame) is counted in `_faults` and changes nothing it cannot. A spectator
// is refused when a frame of every player's input would not fit one input
// record; it gets only frames that have run, and one whose endpoint cannot
// keep another frame is disconnected.
#pragma once

#include "core/types.h"
#include "rollnet/network/connection.h"
#include "rollnet/rollnet_session.h"
#include "rollnet/sync.h"

enum : i32 {
  P2P_NO_CONFIRMED_BOUND = 0xEFFFFFF,  // the confirmed frame when no queue bounds it
  P2P_SPECTATOR_BASE = 1000,           // spectator s is player 1000 + s in events
  P2P_TIMESYNC_INTERVAL = 180,         // frames between two pieces of time-sync advice
};

class Peer2PeerVantricBackend : public RollnetSession {
 public:
  Peer2PeerVantricBackend(const RollnetCallbacks* callbacks, const char* gamename, i32 num_players, i32 input_size,
                          i32 prediction_frames, bool local_only, const RollnetTransport& transport);
  ~Peer2PeerVantricBackend() override;

  RollnetResult DoPoll(i32 timeout) override;
  RollnetResult AddPlayer(const RollnetPlayerInfo* player, i32* handle) override;
  RollnetResult AddLocalInput(i32 handle, const void* values, i32 size) override;
  RollnetResult SyncInput(void* values, i32 size, i32* disconnect_flags) override;
  RollnetResult IncrementFrame() override;
  RollnetResult DisconnectPlayer(i32 handle) override;
  RollnetResult GetNetworkStats(RollnetNetStats* stats, i32 handle) override;
  RollnetResult SetFrameDelay(i32 handle, i32 frame_delay) override;
  RollnetResult SetDisconnectTimeout(i32 timeout) override;
  RollnetResult SetDisconnectNotifyStart(i32 timeout) override;

  virtual void OnSyncEvent(void* event) { (void)event; }
  virtual void OnConnectionEvent(const ConnectionEvent& event, i32 handle);
  virtual void OnConnectionPeerEvent(const ConnectionEvent& event, i32 queue);
  virtual void OnConnectionSpectatorEvent(const ConnectionEvent& event, i32 index);

  i32 PollNPlayers();
  i32 Poll2Players();
  void DisconnectPlayerQueue(i32 queue, i32 syncto);
  void CheckInitialSync();

  // ---- fields (open for inspection; only the operations write them) ----

  RollnetCallbacks _callbacks;
  // This machine's view of every queue; ahead of _sync, which reads it.
  ConnectStatus _local_connect_status[UDPMSG_MAX_PLAYERS];
  Sync _sync;
  RollnetTransport _transport;
  RollnetConnection* _endpoints;  // _num_players of them
  RollnetConnection _spectators[ROLLNET_MAX_SPECTATORS];
  i32 _num_spectators;
  i32 _input_size;
  bool _synchronizing;
  bool _local_only;
  i32 _num_players;
  i32 _next_timesync_frame;
  i32 _next_spectator_frame;
  i32 _disconnect_timeout;
  i32 _disconnect_notify_start;
  i32 _faults;

 private:
  void RaiseEvent(RollnetEvent* event) { _callbacks.on_event(event); }
  bool CheckHandle(i32 handle, i32* queue) const;
  void SetUpEndpoint(RollnetConnection* endpoint, i32 queue, u64 peer_addr, i32 input_size);
  void SendSpectatorFrames(i32 total_min_confirmed);
  void DisconnectSpectator(i32 index);
};
