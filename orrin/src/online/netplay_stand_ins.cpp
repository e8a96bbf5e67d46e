// Stand-ins for the rollback-safe sound layer, not built yet: sounds of
// simulated frames are not recorded, so nothing a player could hear happens here.
#include "online/netplay_session.h"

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
