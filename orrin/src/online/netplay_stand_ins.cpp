// Stand-ins for the online session: no session can start yet, so nothing a
// player could see happens here; a session record only reports its end code.
#include "online/netplay.h"

netplay_session_t* s_netplay;

i32 netplay_update(netplay_session_t* session, f32 dt) {
  (void)dt;
  return session->end_code;
}

// No session exists yet to be made.
netplay_session_t* netplay_session_create(const netplay_start_t* start) { return (void)start, nullptr; }

void netplay_session_destroy(netplay_session_t* session) {
  if (s_netplay == session) s_netplay = nullptr;
}

bool netplay_player_input(netplay_session_t* session, i32 online_player, netplay_input_t* out) {
  (void)session, (void)online_player, (void)out;
  return false;
}

i32 netplay_local_device(netplay_session_t* session, i32 slot) {
  (void)session, (void)slot;
  return -1;
}

// No session re-simulates yet, so no virtual voice exists.
bool netplay_resimulating() { return false; }
u64 rollback_sound_play(const sound_event_t* event, const sound_override_t* o) { return (void)event, (void)o, 0; }
u32 netplay_virtual_voice_real(u64 voice) { return (void)voice, 0u; }
void netplay_virtual_voice_set(u64 voice, u32 kind, f32 value) { (void)voice, (void)kind, (void)value; }
f32 netplay_virtual_voice_volume(u64 voice) { return (void)voice, 0.0f; }
bool netplay_virtual_voice_playing(u64 voice) { return (void)voice, false; }
void netplay_virtual_voice_stop(u64 voice) { (void)voice; }
void online_game_restart() {}
// No peer exists yet, so no slot belongs to this machine online.
bool netplay_slot_is_local(netplay_session_t* session, i32 slot) { return (void)session, (void)slot, false; }
