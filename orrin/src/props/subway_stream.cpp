// The subway train's place in the whole-state stream: the seven segments
// (car and door sprites, x, whether it has doors), the state and its ticks, the
// segment kinds, the departure time, the train's width and speeds, the door
// car's offset, the last-stop flag, and last whether the running loop plays
// and its voice as a kept voice (online its virtual voice, offline 0).
//
// The stream is outside input: the state, the flags, the kinds and every
// float are checked, and nothing live is written until the whole read has
// passed. The loop takes the state's virtual voice online; otherwise it
// keeps this machine's voice when the state plays it, stops
// when it does not, and starts silent when it should play and does not; the
// next update sets its volume.
#include <math.h>

#include "online/rollback_sound.h"
#include "props/subway.h"
#include "sound/sound.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

bool state_valid(u32 state) { return state == SUBWAY_STOPPED || (state >= SUBWAY_ACCELERATING && state <= SUBWAY_HANDED_OVER); }

// A float the train adds, divides by or compares: finite, and not negative where it is a size or a speed limit.
bool finite_at_least(f32 v, f32 lo) { return isfinite(v) && v >= lo; }

}  // namespace

void subway_serialize(state_stream_t* s) {
  subway_t t = s_subway;
  for (subway_segment_t& g : t.segments) {
    state_sync_asset_ref(s, &g.sprite);
    state_sync_asset_ref(s, &g.door_sprite);
    state_sync(s, &g.x, 4);
    state_sync(s, &g.has_door, 1);
  }
  state_sync(s, &t.state, 4);
  state_sync(s, &t.ticks, 4);
  state_sync(s, t.segment_kind, 4 * SUBWAY_SEGMENTS);
  state_sync(s, &t.depart_ticks, 4);
  state_sync(s, &t.train_width, 4);
  state_sync(s, &t.speed, 4);
  state_sync(s, &t.top_speed, 4);
  state_sync(s, &t.door_offset, 4);
  state_sync(s, &t.follow_waypoints, 1);
  // Whether the loop plays, then its voice as a kept voice: the mixer's
  // handles differ from run to run, an online virtual voice is the same everywhere.
  u8 loop_playing = t.loop_sound != 0;
  state_sync(s, &loop_playing, 1);
  rollback_kept_voice_sync(s, &t.loop_sound);
  if (!state_reading(s)) return;
  bool ok = state_valid(t.state) && t.follow_waypoints <= 1 && loop_playing <= 1 &&
            finite_at_least(t.train_width, 0.0f) && finite_at_least(t.top_speed, 0.0f) && isfinite(t.speed) &&
            isfinite(t.door_offset);
  for (const subway_segment_t& g : t.segments) ok = ok && g.has_door <= 1 && isfinite(g.x);
  // A sprite number of the car bank, or 0 where no train was ever set up.
  for (i32 kind : t.segment_kind) ok = ok && kind >= 0 && kind <= 4;
  if (!state_check(s, ok) || !state_committing(s) || s->overflow) return;
  const u64 carried = rollback_kept_voice(t.loop_sound);
  t.loop_sound = s_subway.loop_sound;
  if (carried || (t.loop_sound & SOUND_VIRTUAL_VOICE)) {
    // The state's virtual voice is the loop's (a virtual voice it does not hold is none).
    if (t.loop_sound && !(t.loop_sound & SOUND_VIRTUAL_VOICE)) sound_stop(t.loop_sound);
    t.loop_sound = carried;
  }
  if (!loop_playing && t.loop_sound) sound_stop(t.loop_sound), t.loop_sound = 0;
  if (loop_playing && !t.loop_sound) {
    sound_override_t o;
    sound_override_init(&o);
    o.volume_db = -100.0f;
    t.loop_sound = sound_play_by_name("sfx_prop_subway_loop", &o);
  }
  s_subway = t;
}
