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

// An entry as a state holds it: an online session's virtual voice as it is,
// identical on every machine; otherwise 1 for a voice of this machine's own
// and 0 for none.
u64 entry_word(u64 voice) {
  if (voice & SOUND_VIRTUAL_VOICE) return voice;
  return voice != 0;
}

bool entry_word_ok(u64 word) { return word <= 1 || rollback_kept_voice_ok(word); }

// This machine's mixer voice, 0 for none, a virtual voice or the mark.
u64 mixer_voice(u64 voice) { return (voice & SOUND_VIRTUAL_VOICE) || voice == SS_VOICE_ELSEWHERE ? 0 : voice; }

}  // namespace

void ss_loop_voices_serialize(state_stream_t* s) {
  static_assert(sizeof(ss_explosion_sound_t) == sizeof(u64), "the explosion sound fills its entry's 8 bytes");
  u64 words[LOOP_VOICE_COUNT];
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) words[i] = entry_word(ss_loop_voices[i]);
  ss_explosion_sound_t explosion = ss_explosion_sound;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i == SS_EXPLOSION_VOICE) {
      state_sync(s, &explosion.level, 4);
      state_sync(s, &explosion.passes, 4);
    } else {
      state_sync(s, &words[i], 8);
    }
  }
  if (!state_reading(s)) return;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i != SS_EXPLOSION_VOICE && !state_check(s, entry_word_ok(words[i]))) return;
  }
  const bool level_ok = explosion.level >= 0.0f && explosion.level <= SS_EXPLOSION_SOUND_LEVEL_MAX;  // NaN fails
  if (!state_check(s, level_ok && explosion.passes >= 0 && explosion.passes <= SS_EXPLOSION_SOUND_PASSES_MAX)) return;
  if (!state_committing(s)) return;
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i == SS_EXPLOSION_VOICE) continue;
    u64& voice = ss_loop_voices[i];
    // A virtual voice held here is of the history the load throws away: the
    // loaded header's table holds the state's records, so it is only forgotten.
    const u64 mine = mixer_voice(voice);
    if (words[i] > 1) {
      if (mine && !ends_by_itself(i)) sound_stop(mine);
      voice = words[i];
    } else if (words[i] == 0) {
      if (mine && !ends_by_itself(i)) sound_stop(mine);
      voice = 0;
    } else if (mine == 0 && voice != SS_VOICE_ELSEWHERE) {
      voice = SS_VOICE_ELSEWHERE;
    }
  }
  ss_explosion_sound = explosion;
}

void ss_kept_voices_serialize(state_stream_t* s) {
  rollback_kept_voice_sync(s, &ss_loop_voices[SS_EXPLOSION_VOICE]);
  rollback_kept_voice_sync(s, &ss_explosion_voice);
  rollback_kept_voice_sync(s, &kx_cockpit_voice);
  for (u64& v : kx_sequence_voices) rollback_kept_voice_sync(s, &v);
}
