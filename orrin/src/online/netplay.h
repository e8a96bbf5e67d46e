// The online rollback session as the shell sees it: present or absent, how
// it starts, its per-tick step and the inputs of its players. The record
// itself is in online/netplay_session.h.
#pragma once

#include "core/types.h"

struct netplay_session_t;

// The running session, null when offline.
extern netplay_session_t* s_netplay;

// ---- starting a session -------------------------------------------------------------

// Session kinds.
enum : u32 {
  NETPLAY_KIND_QUICK_MATCH = 0,
  NETPLAY_KIND_INVITE = 1,
  NETPLAY_KIND_JOIN_INVITE = 2,
  NETPLAY_KIND_DEBUG_ROLLBACK = 3,
  NETPLAY_KIND_SYNC_TEST = 4,
};

// How a session asks the game for this machine's players: `read_input`
// writes one local player's 8 input bytes (a u32 button word, then a flag
// byte of NETPLAY_EDGE_* bits and three bytes left 0) for the frame, after
// the session cleared them; `can_join` answers whether another local pad may
// join now. `user` goes back to both.
struct netplay_callbacks_t {
  void* user;
  void (*read_input)(netplay_session_t* session, i32 slot, i32 device, u8* out, void* user);
  bool (*can_join)(netplay_session_t* session, void* user);
};

// What a new session is made from; the session copies what it keeps, so both
// records may live on the caller's stack. The session clamps the delay to
// -1..8 (negative: automatic) and the prediction to 1..8.
struct netplay_start_t {
  u32 kind;    // NETPLAY_KIND_*
  u32 device;  // the input that started it: a pad's position in the connected-pad list, or -2 the keyboard
  i32 frame_delay;
  i32 max_prediction;
  const netplay_callbacks_t* callbacks;
};

// Makes the session; never null.
netplay_session_t* netplay_session_create(const netplay_start_t* start);

// Starts a session of `kind` for the input `device` with the game's two
// session settings and the game's callbacks below, and makes it the current one.
void netplay_session_start(i32 device, u32 kind);

// The current session, null when offline.
netplay_session_t* netplay_session_get();

// The input callback: nothing while the window is behind or the game is
// paused; else the keyboard's word and presses (device -2), or those of the
// pad at port `device` (0-7); an unmapped or unplugged pad gives a zero word.
void netplay_read_pad_input(netplay_session_t* session, i32 slot, i32 device, u8* out, void* user);

// The join callback: false during a stage's snapshots, a rewind, a screen
// transition, a cutscene, the results, with the window behind, in a speed
// run, under a popup or with every unlocked hero playing; else the drop-in flag.
bool netplay_local_join_allowed(netplay_session_t* session, void* user);

// The session's per-tick step: 0 while it goes on, else its result (1 an orderly end).
i32 netplay_update(netplay_session_t* session, f32 dt);
void netplay_session_destroy(netplay_session_t* session);

// After a rewind: frees every joined slot whose hero no longer exists (its
// world entry and HUD values too) and destroys every hero no slot owns.
void netplay_remove_departed_players();

// One local player's part of a machine's frame input: the button word and
// the pressed-this-frame flags.
enum : u32 { NETPLAY_EDGE_ACCEPT = 1u << 0, NETPLAY_EDGE_BACK = 1u << 1, NETPLAY_EDGE_PAUSE = 1u << 2 };
struct netplay_local_input_t {
  u32 buttons;
  u32 edges;  // NETPLAY_EDGE_* in the low byte
};

// The input of the player of hero colour `colour` (0-5) for the frame being
// simulated, held to its defined bits; false when no peer holds the colour.
bool netplay_player_input(netplay_session_t* session, i32 colour, netplay_local_input_t* out);

// The local device of slot `slot` when it belongs to this machine's players, else -1.
i32 netplay_local_device(netplay_session_t* session, i32 slot);

// Closes the online notices.
void online_notice_close();

struct sound_event_t;
struct sound_override_t;

// Sound kinds of the session's per-frame sound commands that change a voice.
enum : u32 { NETPLAY_SOUND_VOLUME = 3, NETPLAY_SOUND_SPEED = 4, NETPLAY_SOUND_PAN = 5 };

// Whether a session is re-simulating a frame (a rollback).
bool netplay_resimulating();

// Records a play in the re-simulated frame's sound commands: a virtual voice
// (bit 63 set) or 0.
u64 rollback_sound_play(const sound_event_t* event, const sound_override_t* o);

// A virtual voice: its real handle (0 until its confirmed frame started it),
// a stored value change recorded as a command of `kind`, its stored volume,
// whether it plays, and stopping it.
u32 netplay_virtual_voice_real(u64 voice);
void netplay_virtual_voice_set(u64 voice, u32 kind, f32 value);
f32 netplay_virtual_voice_volume(u64 voice);
bool netplay_virtual_voice_playing(u64 voice);
void netplay_virtual_voice_stop(u64 voice);

// The online game starts again for every machine of the session (the game-over screen's accept online).
void online_game_restart();

// Whether player slot `slot` (0-5) belongs to this machine's peer (the peer's slot mask).
bool netplay_slot_is_local(netplay_session_t* session, i32 slot);
