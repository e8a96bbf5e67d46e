// The frame engine of a rollback session: the frame counter, one input queue
// per player and a ring of the game's last 18 saved states.
//
// Every frame Sync hands the game every player's input (confirmed where it has
// arrived, predicted where not) and has the game save its state after the
// frame. When a late input differs from the prediction that was used,
// CheckSimulation loads the saved state of the first wrong frame and has the
// game re-run every frame from there to the present (InRollback is true
// meanwhile), so the game ends where the true inputs would have taken it.
//
//     sync.AddLocalInput(0, input);          // false at the prediction barrier
//     flags = sync.SynchronizeInputs(values, size);
//     ... the game runs the frame ...
//     sync.IncrementFrame();                 // counter + 1, state saved
//     sync.CheckSimulation();                // in the poll: roll back if needed
//
// The state buffers belong to the game: Sync keeps the pointer, length and
// checksum that save_game_state hands out and gives the pointer back through
// free_buffer before it saves over the slot and for every slot when it is
// destroyed. A load of a frame that no slot holds, or of a slot without bytes,
// fails its check and loads nothing; a rollback then re-runs nothing. Nothing
// is allocated per frame. The fields are open for inspection; only the
// operations write them.
#pragma once

#include "core/types.h"
#include "rollnet/game_input.h"
#include "rollnet/input_queue.h"
#include "rollnet/rollnet_session.h"

// One player's view of the session, one 32-bit word: bit 0 disconnected,
// bits 1 to 31 the last frame (-1 when none). {0, -1} is the word 0xFFFFFFFE.
struct ConnectStatus {
  u32 disconnected : 1;
  i32 last_frame : 31;
};
static_assert(sizeof(ConnectStatus) == 4, "a connect status is one 32-bit word");

struct SavedState {
  u8* buf;       // the game's bytes, given back through free_buffer
  i32 cbuf;      // their length
  i32 frame;     // the frame whose starting state the slot holds
  i32 checksum;  // as the game computed it
};

struct SyncConfig {
  RollnetCallbacks callbacks;
  i32 prediction_frames;  // the prediction barrier
  i32 num_players;
  i32 input_size;
};

enum { SYNC_SAVED_STATES = 18 };

class Sync {
 public:
  // `connect_status`: the backend's array of ROLLNET_MAX_PLAYERS records,
  // read only; null when the session has no players.
  explicit Sync(const ConnectStatus* connect_status);
  virtual ~Sync();
  Sync(const Sync&) = delete;
  Sync& operator=(const Sync&) = delete;

  void Init(const SyncConfig& config);

  // The frame every peer has confirmed; the queues forget what lies before it.
  void SetLastConfirmedFrame(i32 frame);
  void SetFrameDelay(i32 queue, i32 delay) { _input_queues[queue].SetFrameDelay(delay); }
  // Queues a local input under the current frame (after its delay); false,
  // with nothing changed, at the prediction barrier.
  bool AddLocalInput(i32 queue, GameInput& input);
  void AddRemoteInput(i32 queue, GameInput& input) { _input_queues[queue].AddInput(input); }

  // Every player's input for the current frame into `values` (`size` bytes);
  // returns the disconnect flags.
  i32 SynchronizeInputs(void* values, i32 size);
  // The same for a past frame, confirmed inputs only.
  i32 GetConfirmedInputs(void* values, i32 size, i32 frame);

  // Rolls back to the first frame a queue found mispredicted, if any.
  void CheckSimulation();
  void IncrementFrame();
  void AdjustSimulation(i32 seek_to);
  // Loads the saved state of `frame` (nothing for the current frame). False
  // when no slot holds it with bytes: then nothing is loaded or changed.
  bool LoadFrame(i32 frame);
  void SaveCurrentFrame();
  // The slot holding `frame`, or -1 (a failed check).
  i32 FindSavedFrameIndex(i32 frame);
  SavedState& GetLastSavedFrame();

  i32 GetFrameCount() const { return _framecount; }
  bool InRollback() const { return _rolling_back; }

  RollnetCallbacks _callbacks;
  SavedState _saved_states[SYNC_SAVED_STATES];
  i32 _saved_head;  // slot the next save writes
  SyncConfig _config;
  bool _rolling_back;
  i32 _last_confirmed_frame;
  i32 _framecount;  // the frame about to run
  i32 _max_prediction_frames;
  InputQueue* _input_queues;  // _config.num_players of them
  const ConnectStatus* _local_connect_status;
};
