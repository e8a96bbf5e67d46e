// Stand-ins for the game's sound layer, music and rumble: none of them plays
// or changes anything a player could hear or feel yet.
#include "sound/rumble.h"
#include "sound/sound.h"

void sound_ids_load() {}
void sound_frame_begin() {}
void sound_join_voices_flush() {}
void music_refill() {}
void music_play(const char* name) { (void)name; }
void sound_loops_update() {}
void sound_loops_stop_all() {}
void sound_play_name(const char* name) { (void)name; }
void music_volume_apply(i32 setting) { (void)setting; }
void rumble_update() {}
void rumble_stop_all() {}
void music_stop() {}
void music_bus_base_volume() {}
void level_music_play(u32 mode, i32 level) { (void)mode, (void)level; }
void level_music_unload() {}
void rumble_command_push(const rumble_command_t* command) { (void)command; }

// Sounds and rumble the actors ask for: silent until the sound layer lands.
void sound_play_at_actor(const actor_t* actor, const char* name) { (void)actor, (void)name; }
void sound_play_on_pad(const char* name, i32 pad) { (void)name, (void)pad; }
void rumble_scaled(i32 device, f32 amount) { (void)device, (void)amount; }

// The time device's sounds: no voice plays yet, so the rewind is silent.
u64 rewind_sound_start(const char* name) {
  (void)name;
  return 0;
}
void rewind_sound_stop(u64 voice) { (void)voice; }
void music_voice_pause() {}
void music_voice_resume() {}
