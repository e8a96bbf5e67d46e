// Stand-ins for the online session's parts that are not built yet: the lobby
// flow, the session information and join requests, pings, stops and whole
// states, players joining and leaving, and the rollback-safe sound layer. No
// player reaches a session yet, so nothing a player could see happens here.
#include "online/netplay_session.h"

void netplay_lobby_update(netplay_session_t* session, f32 dt) { (void)session, (void)dt; }
void netplay_on_p2p_session_ready(netplay_session_t* session, const net_event_t* event) { (void)session, (void)event; }
i32 net_result_to_session_result(i32 code) { return (void)code, NETPLAY_RESULT_NETWORK_ERROR; }
void netplay_local_join_update(netplay_session_t* session) { (void)session; }
void netplay_add_peer_player(netplay_session_t* session, i32 peer) { (void)session, (void)peer; }
void netplay_remove_peer_player(netplay_session_t* session, i32 peer, i32 local) {
  (void)session, (void)peer, (void)local;
}
void netplay_send_ping(const net_id_t* target) { (void)target; }
void netplay_send_stop(const net_id_t* target) { (void)target; }
void netplay_send_state(netplay_session_t* session, const net_id_t* target) { (void)session, (void)target; }
void netplay_read_session_info(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  (void)session, (void)sender, (void)s;
}
void netplay_read_ping(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  (void)session, (void)sender, (void)s;
}
void netplay_read_join_request(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  (void)session, (void)sender, (void)s;
}
void netplay_read_rewind_end(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  (void)session, (void)sender, (void)s;
}

// No sound is recorded yet: every frame's command slot stays empty.
void rollback_sounds_execute(netplay_sound_frame_t* slot) { (void)slot; }
void rollback_sounds_flush(i32 frame) { (void)frame; }
void rollback_sounds_clear_frame() {}
bool netplay_resimulating() { return false; }
u64 rollback_sound_play(const sound_event_t* event, const sound_override_t* o) { return (void)event, (void)o, 0; }
u32 netplay_virtual_voice_real(u64 voice) { return (void)voice, 0u; }
void netplay_virtual_voice_set(u64 voice, u32 kind, f32 value) { (void)voice, (void)kind, (void)value; }
f32 netplay_virtual_voice_volume(u64 voice) { return (void)voice, 0.0f; }
bool netplay_virtual_voice_playing(u64 voice) { return (void)voice, false; }
void netplay_virtual_voice_stop(u64 voice) { (void)voice; }
void online_game_restart() {}
