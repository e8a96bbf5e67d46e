// The level's ambient sounds: each plays at its full level while the camera's
// x is inside its stretch and fades over its falloff beyond either end. A
// sound starts silent when the camera comes within reach, takes its level
// from the next tick on, and stops once the level is 0. Level start and every
// mode switch stop them all.
//
// Voices are the mixer's and mean nothing in a saved state; the controls used
// here are safe under rollback re-simulation.
#include <math.h>
#include <string.h>

#include "level/camera.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// The level of a sound for a listener at x: 1 inside the stretch, fading to 0 over the falloff.
f32 level_at(const ambient_sound_t* r, f32 x) {
  if (r->left_x <= x && x <= r->right_x) return 1.0f;
  if (r->left_x - r->falloff < x && x < r->left_x) return math_remap_clamped(x, r->left_x - r->falloff, r->left_x, 0.0f, 1.0f);
  if (r->right_x < x && x < r->right_x + r->falloff) {
    return math_remap_clamped(x, r->right_x, r->right_x + r->falloff, 1.0f, 0.0f);
  }
  return 0.0f;
}

void stop(ambient_sound_t* r) {
  if (!r->playing) return;
  r->playing = 0;
  sound_stop(r->voice);
}

}  // namespace

void level_ambient_sounds_update() {
  if (s_game.paused || s_ambient_sounds.count < 1) return;
  const f32 listener = s_camera.pos.x;
  for (u32 i = 0; i < s_ambient_sounds.count && i < AMBIENT_SOUND_CAPACITY; ++i) {
    ambient_sound_t* r = &s_ambient_sounds.records[i];
    if (!r->in_use) continue;
    r->sound_id[AMBIENT_SOUND_ID_CAPACITY - 1] = 0;
    const f32 f = level_at(r, listener);
    const sound_event_t* event = sound_find(r->sound_id);
    if (f == 0.0f) {
      stop(r);
    } else if (!r->playing) {
      r->playing = 1;
      sound_override_t o;
      sound_override_init(&o);
      o.volume_db = SOUND_SILENT_DB;
      r->voice = sound_play(event, &o);
    } else {
      voice_set_volume(r->voice, powf(10.0f, (event ? event->volume_db : 0.0f) / 20.0f) * f);
    }
  }
}

void level_ambient_sounds_stop() {
  for (u32 i = 0; i < s_ambient_sounds.count && i < AMBIENT_SOUND_CAPACITY; ++i) stop(&s_ambient_sounds.records[i]);
  memset(&s_ambient_sounds, 0, sizeof s_ambient_sounds);
}

void level_ambient_sound_switch_off(const char* sound_id) {
  for (u32 i = 0; i < s_ambient_sounds.count && i < AMBIENT_SOUND_CAPACITY; ++i) {
    ambient_sound_t* r = &s_ambient_sounds.records[i];
    if (strncmp(r->sound_id, sound_id, AMBIENT_SOUND_ID_CAPACITY) != 0) continue;
    stop(r);
    r->in_use = 0;
  }
}
