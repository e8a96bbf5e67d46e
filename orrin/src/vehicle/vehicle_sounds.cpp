// The vehicle mode's sound services (vehicle_sounds.h).
#include "vehicle/vehicle_sounds.h"

#include <math.h>

#include "sound/sound.h"
#include "vehicle/vehicle.h"

void ss_play_debris_sound(const mobj_t* object) {
  f64 f = fabs(((f64)s_mcam[0].y - 160.0) - (f64)object->y) / 2000.0;
  if (object->y > s_mcam[ss_active_cam_index].y - 100.0f) {
    f = 0.0;
  } else if (!(f <= 1.0)) {
    f = 1.0;  // beyond the fade, and a camera that is no number
  }
  const f64 db = 20.0 * log10(0.8 * (1.0 - f));  // -1.9 dB at the camera, silence at 2000 units
  sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
  sound_override_t o;
  sound_override_init(&o);
  o.bus = 0;
  o.volume_db = db > -96.0 ? (f32)db : -96.0f;
  o.protect = 0;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_prop_rock_large_debris"), &o);
}

i32 ss_sound_loop_channel(const char* name) {
  for (i32 i = SS_LOOP_CHANNEL_FIRST; i <= SS_LOOP_CHANNEL_LAST; ++i) {
    if (ss_loop_voices[i] != 0) continue;
    if (!name) return -1;  // the entry stays free
    // Handles are never 0 while a sound plays (the online session's virtual ones included).
    ss_loop_voices[i] = sound_play(sound_find(name), nullptr);
    return ss_loop_voices[i] != 0 ? i : -1;
  }
  return -1;
}

void super_scaler_loop_sounds_stop() {
  for (u64& voice : ss_loop_voices) {
    sound_stop(voice);
    voice = 0;
  }
}
