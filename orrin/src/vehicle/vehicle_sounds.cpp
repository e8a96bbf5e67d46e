// The vehicle mode's sound services (vehicle_sounds.h).
#include "vehicle/vehicle_sounds.h"

#include <math.h>

#include "online/rollback_sound.h"
#include "sound/sound.h"
#include "state/state_stream.h"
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
  ss_explosion_sound = ss_explosion_sound_t{};
}

namespace {

bool ends_by_itself(i32 entry) {
  return entry == SS_SHOT_VOICE || entry == SS_REWIND_VOICE || entry == SS_EXPLOSION_VOICE;
}

}  // namespace

void ss_loop_voices_serialize(state_stream_t* s) {
  static_assert(sizeof(ss_explosion_sound_t) == sizeof(u64), "the explosion sound fills its entry's 8 bytes");
  u64 plays[LOOP_VOICE_COUNT];
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) plays[i] = ss_loop_voices[i] != 0;
  ss_explosion_sound_t explosion = ss_explosion_sound;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i == SS_EXPLOSION_VOICE) {
      state_sync(s, &explosion.level, 4);
      state_sync(s, &explosion.passes, 4);
    } else {
      state_sync(s, &plays[i], 8);
    }
  }
  if (!state_reading(s)) return;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i != SS_EXPLOSION_VOICE && !state_check(s, plays[i] <= 1)) return;
  }
  const bool level_ok = explosion.level >= 0.0f && explosion.level <= SS_EXPLOSION_SOUND_LEVEL_MAX;  // NaN fails
  if (!state_check(s, level_ok && explosion.passes >= 0 && explosion.passes <= SS_EXPLOSION_SOUND_PASSES_MAX)) return;
  if (!state_committing(s)) return;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i == SS_EXPLOSION_VOICE) continue;
    u64& voice = ss_loop_voices[i];
    if (plays[i] == 0) {
      if (!ends_by_itself(i)) sound_stop(voice);
      voice = 0;
    } else if (voice == 0) {
      voice = SS_VOICE_ELSEWHERE;
    }
  }
  ss_explosion_sound = explosion;
}
