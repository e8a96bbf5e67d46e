// The elevator's place in the whole-state stream: the tiles, the state,
// whether its two loops play, the five layers with their offsets, the tile sizes, the
// ride's distance and speeds, the foreground counter, the gears and the two
// flags. The floors are fixed after start-up and not streamed.
//
// The stream is outside input: the state, the counter, the gear indexes, the
// flags and the distance (which becomes whole pixels) are checked, and nothing
// live is written until the whole read has passed. A loop the state plays
// keeps this machine's voice or starts; one it does not play stops.
#include <math.h>

#include "anim/anim.h"
#include "online/rollback_sound.h"
#include "props/elevator.h"
#include "sound/sound.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

bool anim_valid(u32 anim) {
  const anim_library_t* lib = anims_library();
  return anim == 0xFFFFFFFFu || (lib && anim < lib->anim_count);
}

void sync_layers(state_stream_t* s, elevator_layer_t* layers, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    state_sync_asset_ref(s, &layers[i].sprite);
    state_sync(s, &layers[i].offset, 4);
  }
}

}  // namespace

void elevator_serialize(state_stream_t* s) {
  elevator_t e = s_elevator;
  for (sprite_t*& w : e.walls) state_sync_asset_ref(s, &w);
  for (sprite_t*& f : e.fgs) state_sync_asset_ref(s, &f);
  state_sync_asset_ref(s, &e.bg);
  state_sync(s, &e.state, 4);
  // Whether each loop plays (their voices as kept voices at the end: the
  // mixer's handles differ from run to run, an online virtual voice is the same everywhere).
  u64 loop_playing = e.loop_sound != 0, squeak_playing = e.squeak_sound != 0;
  state_sync(s, &loop_playing, 8);
  state_sync(s, &squeak_playing, 8);
  sync_layers(s, e.wall_layers, 2);
  sync_layers(s, e.fg_layers, 2);
  sync_layers(s, e.bg_layers, ELEVATOR_BG_LAYERS);
  state_sync(s, e.wall_size, 8);
  state_sync(s, e.bg_size, 8);
  state_sync(s, &e.distance, 4);
  state_sync(s, &e.speed, 4);
  state_sync(s, &e.top_speed, 4);
  state_sync(s, &e.fg_counter, 4);
  state_sync(s, e.gear_anims, 8);
  state_sync(s, &e.fifth_wall_used, 1);
  state_sync(s, &e.heavy_load, 1);
  rollback_kept_voice_sync(s, &e.loop_sound);
  rollback_kept_voice_sync(s, &e.squeak_sound);
  if (!state_reading(s)) return;
  // The distance becomes a whole number of pixels: it must fit one.
  const bool distance_ok = fabsf(e.distance) < 1.0e9f;
  const bool ok = distance_ok && e.state >= ELEVATOR_AT_REST && e.state <= ELEVATOR_BRAKING && e.fg_counter >= 0 &&
                  e.fg_counter <= 4 && anim_valid(e.gear_anims[0]) && anim_valid(e.gear_anims[1]) &&
                  e.fifth_wall_used <= 1 && e.heavy_load <= 1 && loop_playing <= 1 && squeak_playing <= 1;
  if (!state_check(s, ok) || !state_committing(s) || s->overflow) return;
  // A loop the loaded state does not play stops; one it plays takes the state's virtual voice
  // (online), keeps this machine's voice or starts silent (the next update sets its volume from
  // the ride's speed).
  sound_override_t silent;
  sound_override_init(&silent);
  silent.volume_db = SOUND_SILENT_DB;
  e.loop_sound = sound_kept_loop_after_load(s_elevator.loop_sound, rollback_kept_voice(e.loop_sound), loop_playing != 0,
                                            sound_find("sfx_prop_elevator_loop"), &silent);
  e.squeak_sound =
      sound_kept_loop_after_load(s_elevator.squeak_sound, rollback_kept_voice(e.squeak_sound), squeak_playing != 0,
                                 sound_find("sfx_prop_elevator_squeak_loop"), &silent);
  s_elevator = e;
}
