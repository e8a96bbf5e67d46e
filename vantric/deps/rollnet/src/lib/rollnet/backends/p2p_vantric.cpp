/*
 * Runs one machine's side of a rollback session. Local inputs go into _sync and out to the remote
 * endpoints; remote inputs arrive through the transport, come out of the endpoints as events in
 * DoPoll and end up in _sync, which re-runs wrongly predicted frames. _local_connect_status ties
 * the parts together: it holds the last frame and a disconnected flag per queue, is handed to
 * _sync and the endpoints, and its lowest last frame bounds the confirmed frame. Players are added
 * first; AddLocalInput and SyncInput are refused until CheckInitialSync ends the synchronizing
 * phase.
 */
#include "rollnet/backends/p2p_vantric.h"

#include <string.h>

#include "rollnet/platform_vantric.h"

// Connected, with no input yet. The -1 keeps the confirmed frame below 0 until the queue has its
// first input, and it lets OnConnectionPeerEvent accept that first input at whatever frame it
// carries.
static const ConnectStatus CONNECT_STATUS_START = {0, -1};

Peer2PeerVantricBackend::Peer2PeerVantricBackend(const RollnetCallbacks* callbacks, const char* gamename,
                                                 i32 num_players, i32 input_size, i32 prediction_frames,
                                                 bool local_only, const RollnetTransport& transport)
    : _callbacks(*callbacks),
      _local_connect_status(),
      _sync(_local_connect_status),
      _transport(transport),
      _endpoints(nullptr),
      _num_spectators(0),
      _input_size(input_size),
      _synchronizing(true),
      _local_only(local_only),
      _num_players(num_players),
      _next_timesync_frame(0),
      _next_spectator_frame(0),
      _disconnect_timeout(5000),
      _disconnect_notify_start(750),
      _faults(0) {
  // The connect statuses, here and on the wire, hold four queues.
  ASSERT(num_players >= 1 && num_players <= ROLLNET_MAX_PLAYERS);
  // The loops below run to _num_players over arrays of four, so the member is clamped as well: 0
  // becomes 1 and 6 becomes 4. From here on the code uses the member, not the parameter.
  if (_num_players < 1) _num_players = 1;
  if (_num_players > ROLLNET_MAX_PLAYERS) _num_players = ROLLNET_MAX_PLAYERS;

  SyncConfig config = {};
  config.callbacks = _callbacks;
  config.prediction_frames = prediction_frames;
  config.num_players = _num_players;
  config.input_size = input_size;
  _sync.Init(config);

  // The local player's queue gets an endpoint too, but it is never set up. IsInitialized is
  // therefore the test that tells a remote queue from a local one throughout this class.
  _endpoints = new RollnetConnection[_num_players];
  for (ConnectStatus& status : _local_connect_status) status = CONNECT_STATUS_START;

  _callbacks.begin_game(gamename);
}

Peer2PeerVantricBackend::~Peer2PeerVantricBackend() { delete[] _endpoints; }

// ---- players ------------------------------------------------------------------------------

void Peer2PeerVantricBackend::SetUpEndpoint(RollnetConnection* endpoint, i32 queue, u64 peer_addr,
                                            i32 input_size) {
  // The endpoint is given the addresses of two members of this session, so the session must stay
  // where it is while its endpoints are in use. The timeouts are the ones in force now, and the
  // sync request goes out last, from a fully configured endpoint.
  endpoint->Init(&_transport, queue, peer_addr, _local_connect_status, input_size);
  endpoint->SetDisconnectTimeout((u32)_disconnect_timeout);
  endpoint->SetDisconnectNotifyStart((u32)_disconnect_notify_start);
  endpoint->SendSyncRequest();
}

// For a spectator nothing is written to the handle; its number in events is P2P_SPECTATOR_BASE
// plus its index.
RollnetResult Peer2PeerVantricBackend::AddPlayer(const RollnetPlayerInfo* player, i32* handle) {
  if (player->type == ROLLNET_PLAYER_SPECTATOR) {
    if (_num_spectators == ROLLNET_MAX_SPECTATORS) return ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS;
    // Spectators can join only before the session runs, and CheckInitialSync then waits for them
    // as well.
    if (!_synchronizing) return ROLLNET_ERRORCODE_INVALID_REQUEST;
    // A spectator's frame, every player's input, travels as one input record.
    i32 frame_bytes = _input_size * _num_players;
    if (frame_bytes > GAMEINPUT_MAX_BYTES) return ROLLNET_ERRORCODE_INVALID_REQUEST;
    // The count rises only after every refusal above, so a refused spectator takes no slot.
    i32 index = _num_spectators++;
    // The record size differs from a player's: with 28 bytes per player and two players a
    // spectator's record is 56 bytes.
    SetUpEndpoint(&_spectators[index], P2P_SPECTATOR_BASE + index, player->peer_id_hash, frame_bytes);
    return ROLLNET_OK;
  }

  if (player->player_number < 1 || player->player_number > _num_players) {
    return ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE;
  }
  *handle = player->player_number;
  // Handles count from 1 and queues from 0, so player 2 uses queue 1.
  i32 queue = player->player_number - 1;
  if (player->type == ROLLNET_PLAYER_REMOTE) {
    // A remote player puts the session back into the synchronizing phase until its endpoint runs.
    _synchronizing = true;
    SetUpEndpoint(&_endpoints[queue], queue, player->peer_id_hash, _input_size);
  } else if (player->type == ROLLNET_PLAYER_LOCAL && _local_only) {
    // With no remote player there may be no Synchronized event to trigger this check, so the local
    // player does. It can start the session at once, after which spectators are refused; they have
    // to be added before the first local player.
    CheckInitialSync();
  }
  return ROLLNET_OK;
}

// The queue is written even when the handle is refused, so callers must look at the result first.
// A spectator number such as 1000 gives queue 999 and fails.
bool Peer2PeerVantricBackend::CheckHandle(i32 handle, i32* queue) const {
  *queue = handle - 1;
  return *queue >= 0 && *queue < _num_players;
}

// ---- the frame ----------------------------------------------------------------------------

RollnetResult Peer2PeerVantricBackend::AddLocalInput(i32 handle, const void* values, i32 size) {
  // Frames being re-run take their inputs from _sync, so new local input is turned away during a
  // rollback.
  if (_sync.InRollback()) return ROLLNET_ERRORCODE_IN_ROLLBACK;
  if (_synchronizing) return ROLLNET_ERRORCODE_NOT_SYNCHRONIZED;
  i32 queue;
  if (!CheckHandle(handle, &queue)) return ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE;

  GameInput input;
  input.Init(values, size);
  // A refusal here returns before the connect status changes or anything is sent to a peer.
  if (!_sync.AddLocalInput(queue, input)) return ROLLNET_ERRORCODE_PREDICTION_THRESHOLD;

  // The frame number comes from _sync. NullFrame means the input was not taken for a frame, so
  // peers must not hear of it.
  if (input.frame != GameInput::NullFrame) {
    // Written first: the messages sent below carry the new frame.
    Log("setting local connect status for local queue %d to %d\n", queue, input.frame);
    _local_connect_status[queue].last_frame = input.frame;
    // A peer that has acknowledged none of the last 63 inputs is cut: the
    // stream of this machine's inputs to it would otherwise skip this one.
    for (i32 i = 0; i < _num_players; i++) {
      // Testing IsInitialized first skips the local queues. Cutting a player here can re-run
      // frames before AddLocalInput returns, because DisconnectPlayerQueue adjusts the simulation
      // on the spot.
      if (_endpoints[i].IsInitialized() && !_endpoints[i].SendInput(input)) DisconnectPlayer(i + 1);
    }
  }
  return ROLLNET_OK;
}

RollnetResult Peer2PeerVantricBackend::SyncInput(void* values, i32 size, i32* disconnect_flags) {
  if (_synchronizing) return ROLLNET_ERRORCODE_NOT_SYNCHRONIZED;
  // Unlike AddLocalInput this does not refuse during a rollback, since each re-run frame fetches
  // its inputs through this call too.
  i32 flags = _sync.SynchronizeInputs(values, size);
  if (disconnect_flags) *disconnect_flags = flags;
  return ROLLNET_OK;
}

RollnetResult Peer2PeerVantricBackend::IncrementFrame() {
  Log("End of frame (%d)...\n", _sync.GetFrameCount());
  _sync.IncrementFrame();
  // Polls without the sleep. When the frame is part of a re-run, DoPoll returns at once.
  DoPoll(0);
  return ROLLNET_OK;
}

// ---- the poll -----------------------------------------------------------------------------

RollnetResult Peer2PeerVantricBackend::DoPoll(i32 timeout) {
  // Re-run frames reach this through IncrementFrame. Without the return, messages would be
  // handled, and a second rollback could start, in the middle of the first.
  if (_sync.InRollback()) return ROLLNET_OK;

  // Every waiting message goes to the endpoint of its sender, players first.
  const u8* message;
  u32 length;
  u64 sender;
  // Messages are handed over first, then the timers run, and events are drained last, so events
  // raised by either step are handled in this same poll.
  while (_transport.receive && _transport.receive(&message, &length, &sender, _transport.context)) {
    RollnetConnection* endpoint = nullptr;
    for (i32 i = 0; i < _num_players && !endpoint; i++) {
      if (_endpoints[i].IsInitialized() && _endpoints[i]._peer_addr == sender) endpoint = &_endpoints[i];
    }
    for (i32 i = 0; i < _num_spectators && !endpoint; i++) {
      if (_spectators[i].IsInitialized() && _spectators[i]._peer_addr == sender) endpoint = &_spectators[i];
    }
    // A message from an address that belongs to no endpoint has been taken from the transport and
    // is dropped here.
    if (endpoint && length <= (u32)INT32_MAX) endpoint->OnMsg(message, (i32)length);
  }

  for (i32 i = 0; i < _num_players; i++) _endpoints[i].OnLoopPoll();
  for (i32 i = 0; i < _num_spectators; i++) _spectators[i].OnLoopPoll();

  ConnectionEvent event;
  for (i32 i = 0; i < _num_players; i++) {
    while (_endpoints[i].GetEvent(&event)) OnConnectionPeerEvent(event, i);
  }
  for (i32 i = 0; i < _num_spectators; i++) {
    while (_spectators[i].GetEvent(&event)) OnConnectionSpectatorEvent(event, i);
  }

  // The events above may just have ended the synchronizing phase, in which case this same poll
  // goes on to the simulation.
  if (_synchronizing) return ROLLNET_OK;

  // Runs after the new remote inputs are stored, so it can compare them with the predictions, and
  // before the confirmed frame moves up, since states older than that frame are gone.
  _sync.CheckSimulation();
  i32 current_frame = _sync.GetFrameCount();
  for (i32 i = 0; i < _num_players; i++) _endpoints[i].SetLocalFrameNumber(current_frame);

  // Up to two players, each peer is asked only about itself; with more, every running peer's view
  // of each queue counts. The result is -1 while a connected queue has no input yet.
  i32 total_min_confirmed = _num_players <= 2 ? Poll2Players() : PollNPlayers();
  Log("last confirmed frame in p2p backend is %d.\n", total_min_confirmed);
  if (total_min_confirmed >= 0) {
    // Spectators are served before the confirmed frame moves, while _sync still has the inputs
    // that GetConfirmedInputs reads.
    if (_num_spectators > 0) SendSpectatorFrames(total_min_confirmed);
    Log("setting confirmed frame in sync to %d.\n", total_min_confirmed);
    _sync.SetLastConfirmedFrame(total_min_confirmed);

    // Raised on each poll that gets here, so the game can receive the same frame number several
    // times.
    RollnetEvent confirmed = {};
    confirmed.code = ROLLNET_EVENTCODE_CONFIRMED_FRAME;
    confirmed.frame = total_min_confirmed;
    RaiseEvent(&confirmed);
  }

  // The largest advice wins, and after an event the next one waits: given at frame 200, it can
  // come again from frame 381 on. Advice of 0 leaves the mark alone, so the endpoints are asked
  // again at the next poll.
  if (current_frame > _next_timesync_frame) {
    i32 interval = 0;
    for (i32 i = 0; i < _num_players; i++) {
      i32 advice = _endpoints[i].RecommendFrameDelay();
      if (advice > interval) interval = advice;
    }
    if (interval > 0) {
      RollnetEvent timesync = {};
      timesync.code = ROLLNET_EVENTCODE_TIMESYNC;
      timesync.frames_ahead = interval;
      RaiseEvent(&timesync);
      _next_timesync_frame = current_frame + P2P_TIMESYNC_INTERVAL;
    }
  }

  // Any nonzero timeout means a sleep of one millisecond; the early returns above skip it.
  if (timeout) Platform::SleepMS(1);
  return ROLLNET_OK;
}

// The confirmed frames that have run, every player's input side by side in
// one record, to every spectator.
void Peer2PeerVantricBackend::SendSpectatorFrames(i32 total_min_confirmed) {
  // Inputs can be confirmed ahead of the simulation, or without a bound when all queues are cut.
  // With a frame count of 50 and a confirmed frame of 53, frames go out up to 49.
  i32 last_run = _sync.GetFrameCount() - 1;
  i32 last = total_min_confirmed < last_run ? total_min_confirmed : last_run;
  while (_next_spectator_frame <= last) {
    Log("pushing frame %d to spectators.\n", _next_spectator_frame);
    GameInput input;
    input.Init(nullptr, _input_size * _num_players);
    input.frame = _next_spectator_frame;
    _sync.GetConfirmedInputs(input.bits, input.size, _next_spectator_frame);
    for (i32 s = 0; s < _num_spectators; s++) {
      if (!_spectators[s].SendInput(input)) DisconnectSpectator(s);
    }
    // One counter serves all spectators, so each frame is built once and sent to them together.
    _next_spectator_frame++;
  }
}

i32 Peer2PeerVantricBackend::Poll2Players() {
  i32 total_min_confirmed = P2P_NO_CONFIRMED_BOUND;
  for (i32 i = 0; i < _num_players; i++) {
    bool queue_connected = true;
    if (_endpoints[i].IsRunning()) {
      i32 ignore;
      // Queue i is asked of endpoint i, that is, of the player itself, because with two machines
      // there is no third opinion.
      queue_connected = _endpoints[i].GetPeerConnectStatus(i, &ignore);
    }
    // Only connected queues bound the result: last frames 12 and 9 confirm frame 9, and once the
    // second queue is cut, 12.
    if (!_local_connect_status[i].disconnected && _local_connect_status[i].last_frame < total_min_confirmed) {
      total_min_confirmed = _local_connect_status[i].last_frame;
    }
    Log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n",
        !_local_connect_status[i].disconnected, (i32)_local_connect_status[i].last_frame, total_min_confirmed);
    if (!queue_connected && !_local_connect_status[i].disconnected) {
      Log("disconnecting i %d by remote request.\n", i);
      // The minimum already includes this queue's last frame, so the cut never lies beyond the
      // input received from it.
      DisconnectPlayerQueue(i, total_min_confirmed);
    }
  }
  return total_min_confirmed;
}

i32 Peer2PeerVantricBackend::PollNPlayers() {
  i32 total_min_confirmed = P2P_NO_CONFIRMED_BOUND;
  for (i32 queue = 0; queue < _num_players; queue++) {
    bool queue_connected = true;
    i32 queue_min_confirmed = P2P_NO_CONFIRMED_BOUND;
    for (i32 i = 0; i < _num_players; i++) {
      if (!_endpoints[i].IsRunning()) continue;
      i32 last_received;
      bool connected = _endpoints[i].GetPeerConnectStatus(queue, &last_received);
      queue_connected = queue_connected && connected;
      // The lowest frame any running peer reports for this queue. With 18 and 22 from two peers
      // and 20 here, the queue is confirmed to 18.
      if (last_received < queue_min_confirmed) queue_min_confirmed = last_received;
    }
    const ConnectStatus& local = _local_connect_status[queue];
    if (!local.disconnected && local.last_frame < queue_min_confirmed) queue_min_confirmed = local.last_frame;

    if (queue_connected) {
      // A queue that a peer reports as gone does not hold back the others. It is cut at the lowest
      // frame found. One already cut here is cut again if a peer stopped earlier: cut at 20 and
      // reported at 17, it moves to 17. That stores 17 as its last frame, so the next poll does
      // not repeat the cut.
      if (queue_min_confirmed < total_min_confirmed) total_min_confirmed = queue_min_confirmed;
    } else if (!local.disconnected || local.last_frame > queue_min_confirmed) {
      Log("disconnecting queue %d by remote request.\n", queue);
      DisconnectPlayerQueue(queue, queue_min_confirmed);
    }
  }
  return total_min_confirmed;
}

// ---- endpoint events ----------------------------------------------------------------------

void Peer2PeerVantricBackend::OnConnectionEvent(const ConnectionEvent& event, i32 handle) {
  // Input and Disconnected events fall through to the default; the two callers deal with them
  // after this translation.
  RollnetEvent info = {};
  switch (event.type) {
    case ConnectionEvent::Connected:
      info.code = ROLLNET_EVENTCODE_CONNECTED;
      info.player = handle;
      RaiseEvent(&info);
      break;
    case ConnectionEvent::Synchronizing:
      info.code = ROLLNET_EVENTCODE_SYNCHRONIZING;
      info.player = handle;
      info.count = event.u.synchronizing.count;
      info.total = event.u.synchronizing.total;
      RaiseEvent(&info);
      break;
    case ConnectionEvent::Synchronized:
      info.code = ROLLNET_EVENTCODE_SYNCHRONIZED;
      info.player = handle;
      RaiseEvent(&info);
      // Follows the Synchronized event, so the game hears of the last player before it hears that
      // the session runs.
      CheckInitialSync();
      break;
    case ConnectionEvent::NetworkInterrupted:
      info.code = ROLLNET_EVENTCODE_INTERRUPTED;
      info.player = handle;
      info.disconnect_timeout = event.u.network_interrupted.disconnect_timeout;
      RaiseEvent(&info);
      break;
    case ConnectionEvent::NetworkResumed:
      info.code = ROLLNET_EVENTCODE_RESUMED;
      info.player = handle;
      RaiseEvent(&info);
      break;
    default:
      break;
  }
}

void Peer2PeerVantricBackend::OnConnectionPeerEvent(const ConnectionEvent& event, i32 queue) {
  OnConnectionEvent(event, queue + 1);
  switch (event.type) {
    case ConnectionEvent::Input: {
      ConnectStatus& status = _local_connect_status[queue];
      // Input that arrives after the cut is dropped; otherwise the last frame would move past the
      // frame of the cut.
      if (status.disconnected) break;
      i32 current_remote_frame = status.last_frame;
      i32 new_remote_frame = event.u.input.frame;
      // After the first, the peer's inputs come one frame after another.
      if (current_remote_frame != -1 && (i64)new_remote_frame != (i64)current_remote_frame + 1) {
        // With 9 as the last frame only 10 is taken; another 9 or an 11 is counted here and leaves
        // the queue untouched.
        _faults++;
        break;
      }
      // A copy, because AddRemoteInput reports through its frame field whether the input was
      // taken, and the event is const.
      GameInput input = event.u.input;
      _sync.AddRemoteInput(queue, input);
      // An input the queue refused leaves the status where it was.
      if (input.frame != GameInput::NullFrame) {
        Log("setting remote connect status for queue %d to %d\n", queue, input.frame);
        status.last_frame = input.frame;
      }
      break;
    }
    case ConnectionEvent::Disconnected:
      // If the queue was already cut, DisconnectPlayer returns an error code and the game gets no
      // second event.
      DisconnectPlayer(queue + 1);
      break;
    default:
      break;
  }
}

void Peer2PeerVantricBackend::OnConnectionSpectatorEvent(const ConnectionEvent& event, i32 index) {
  OnConnectionEvent(event, P2P_SPECTATOR_BASE + index);
  if (event.type == ConnectionEvent::Disconnected) DisconnectSpectator(index);
}

void Peer2PeerVantricBackend::DisconnectSpectator(i32 index) {
  // A spectator contributes no input, so nothing is re-run. Its slot stays taken, which keeps the
  // numbers of the others stable.
  _spectators[index].Disconnect();
  RollnetEvent info = {};
  info.code = ROLLNET_EVENTCODE_DISCONNECTED;
  info.player = P2P_SPECTATOR_BASE + index;
  RaiseEvent(&info);
}

// ---- disconnection ------------------------------------------------------------------------

RollnetResult Peer2PeerVantricBackend::DisconnectPlayer(i32 handle) {
  i32 queue;
  if (!CheckHandle(handle, &queue)) return ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE;
  // Only this entry refuses a second cut; PollNPlayers calls DisconnectPlayerQueue directly to
  // move one to an earlier frame.
  if (_local_connect_status[queue].disconnected) return ROLLNET_ERRORCODE_PLAYER_DISCONNECTED;

  if (_endpoints[queue].IsInitialized()) {
    // A remote player is cut after the last frame whose input arrived.
    i32 last_frame = _local_connect_status[queue].last_frame;
    Log("Disconnecting queue %d at frame %d by user request.\n", queue, last_frame);
    DisconnectPlayerQueue(queue, last_frame);
  } else {
    // This machine leaves: every remote player is cut at the current frame.
    i32 current_frame = _sync.GetFrameCount();
    Log("Disconnecting local player %d at frame %d by user request.\n", queue, current_frame);
    // Cutting at the current frame means that DisconnectPlayerQueue finds nothing to re-run.
    for (i32 i = 0; i < _num_players; i++) {
      if (_endpoints[i].IsInitialized()) DisconnectPlayerQueue(i, current_frame);
    }
  }
  return ROLLNET_OK;
}

void Peer2PeerVantricBackend::DisconnectPlayerQueue(i32 queue, i32 syncto) {
  i32 framecount = _sync.GetFrameCount();
  _endpoints[queue].Disconnect();

  Log("Changing queue %d local connect status for last frame from %d to %d on disconnect request (current: %d).\n",
      queue, (i32)_local_connect_status[queue].last_frame, syncto, framecount);
  // Set before the re-run below, because _sync reads this status and must treat the player as gone
  // from the cut on.
  _local_connect_status[queue].disconnected = 1;
  _local_connect_status[queue].last_frame = syncto;

  if (syncto < framecount) {
    // Before the first frame there is nothing to re-run; before the last
    // confirmed frame (a peer's claim) the states are gone, so the re-run
    // starts there.
    i32 from = syncto;
    // With a frame count of 60 and a confirmed frame of 52, a cut at 55 re-runs from 55, while a
    // cut at 50 counts a fault and re-runs from 52.
    if (from >= 0 && from < _sync._last_confirmed_frame) {
      _faults++;
      from = _sync._last_confirmed_frame;
    }
    // Tested again because raising the start to the confirmed frame may have brought it up to the
    // frame count. A cut at -1 is skipped here too.
    if (from >= 0 && from < framecount) {
      Log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue, syncto);
      _sync.AdjustSimulation(from);
      Log("finished adjusting simulation.\n");
    }
  }

  // Raised after the re-run, so the game already has the corrected state when it hears of the cut.
  RollnetEvent info = {};
  info.code = ROLLNET_EVENTCODE_DISCONNECTED;
  info.player = queue + 1;
  RaiseEvent(&info);

  // The player just cut may have been the last one the session was waiting for.
  CheckInitialSync();
}

void Peer2PeerVantricBackend::CheckInitialSync() {
  if (!_synchronizing) return;
  for (i32 i = 0; i < _num_players; i++) {
    // Local queues are not initialized and cut players no longer count, so neither holds up the
    // start.
    if (_endpoints[i].IsInitialized() && !_endpoints[i].IsRunning() && !_local_connect_status[i].disconnected) {
      return;
    }
  }
  for (i32 i = 0; i < _num_spectators; i++) {
    if (_spectators[i].IsInitialized() && !_spectators[i].IsRunning()) return;
  }

  RollnetEvent info = {};
  info.code = ROLLNET_EVENTCODE_RUNNING;
  RaiseEvent(&info);
  // Cleared after the event, so input calls made from inside the game's handler are still refused
  // as not synchronized.
  _synchronizing = false;
}

// ---- statistics and settings --------------------------------------------------------------

RollnetResult Peer2PeerVantricBackend::GetNetworkStats(RollnetNetStats* stats, i32 handle) {
  i32 queue;
  if (!CheckHandle(handle, &queue)) return ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE;
  // Fields that the endpoint does not fill in read as 0.
  memset(stats, 0, sizeof *stats);
  _endpoints[queue].GetNetworkStats(stats);
  return ROLLNET_OK;
}

RollnetResult Peer2PeerVantricBackend::SetFrameDelay(i32 handle, i32 frame_delay) {
  i32 queue;
  if (!CheckHandle(handle, &queue)) return ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE;
  _sync.SetFrameDelay(queue, frame_delay);
  return ROLLNET_OK;
}

RollnetResult Peer2PeerVantricBackend::SetDisconnectTimeout(i32 timeout) {
  // Kept for endpoints set up later; player endpoints already in use are told below. Spectators
  // get the value in force when they are added.
  _disconnect_timeout = timeout;
  for (i32 i = 0; i < _num_players; i++) {
    if (_endpoints[i].IsInitialized()) _endpoints[i].SetDisconnectTimeout((u32)timeout);
  }
  return ROLLNET_OK;
}

RollnetResult Peer2PeerVantricBackend::SetDisconnectNotifyStart(i32 timeout) {
  // Works like the disconnect timeout: stored for later endpoints and passed on to the player
  // endpoints in use.
  _disconnect_notify_start = timeout;
  for (i32 i = 0; i < _num_players; i++) {
    if (_endpoints[i].IsInitialized()) _endpoints[i].SetDisconnectNotifyStart((u32)timeout);
  }
  return ROLLNET_OK;
}
