// The running cutscene's place in the whole-state stream. The document is not
// streamed: a reader that meets another name reloads its file.
#include <string.h>

#include "anim/anim.h"
#include "cutscene/cutscene.h"
#include "level/level.h"
#include "state/state_sections.h"

namespace {

// The sign is tested first, so `anim_get_length` is never asked about a negative index.
bool anim_is_real(i32 anim) { return anim == -1 || (anim >= 0 && anim_get_length(anim) > 0); }

// The order and sizes of these calls are the stream's layout; writer and reader agree because both
// run this same function.
void sprite_sync(state_stream_t* s, cutscene_sprite_t* p) {
  state_sync(s, p->pos, 8);
  state_sync(s, p->target, 8);
  state_sync_asset_ref(s, &p->sprite);
  state_sync(s, &p->color, 4);
  state_sync(s, &p->target_color, 4);
  state_sync(s, &p->anim, 4);
  state_sync(s, &p->anim_length, 4);
  state_sync(s, &p->anim_tick, 4);
  state_sync(s, &p->effect, 4);
  state_sync(s, &p->flip, 1);
  state_sync(s, &p->visible, 1);
  state_check(s, anim_is_real(p->anim));
}

void tween_sync(state_stream_t* s, cutscene_tween_t* t) {
  state_sync(s, &t->x, 4);
  state_sync(s, &t->y, 4);
  state_sync(s, &t->color, 4);
  state_sync(s, &t->delay, 4);
  state_sync(s, &t->duration, 4);
  state_sync(s, &t->ease, 4);
  state_sync(s, &t->used, 1);
}

void name_sync(state_stream_t* s, char* name) {
  // The length counts the closing NUL: "intro" gives 6 and an empty name 1. Capping strnlen one
  // below the capacity keeps the sum within the buffer.
  u32 length = s->mode == STATE_WRITE ? (u32)strnlen(name, CUTSCENE_NAME_CAPACITY - 1) + 1 : 0;
  state_sync(s, &length, 4);
  // Has to come before the bytes are read, since this length decides how much goes into the fixed
  // buffer.
  if (!state_check(s, length >= 1 && length <= CUTSCENE_NAME_CAPACITY)) return;
  char bytes[CUTSCENE_NAME_CAPACITY] = {};
  if (s->mode == STATE_WRITE) memcpy(bytes, name, length - 1);
  state_sync(s, bytes, (i32)length);
  if (!state_reading(s) || s->overflow) return;
  // The last byte is the only NUL, and a name that is not empty is a plain file name.
  bool ok = bytes[length - 1] == 0 && strlen(bytes) == length - 1;
  // Length 1 is the empty name, which is valid and skips the file name test.
  if (ok && length > 1) ok = cutscene_name_is_plain(bytes);
  if (!state_check(s, ok)) return;
  // Clears the whole field so that no tail of a longer earlier name remains behind the new one.
  memset(name, 0, CUTSCENE_NAME_CAPACITY);
  memcpy(name, bytes, length);
}

}  // namespace

void cutscene_serialize(state_stream_t* s) {
  static cutscene_state_t c;  // a scratch copy: the check pass never touches the live record
  // Starting from the live record gives a writer its values and leaves a reader's unstreamed
  // members as they are.
  c = s_cutscene;
  name_sync(s, c.name);
  state_sync(s, c.right_shown, 8);
  state_sync(s, c.right_hidden, 8);
  state_sync(s, c.cam_start, 8);
  state_sync(s, &c.cam_start_zoom, 4);
  state_sync(s, c.cam_end, 8);
  state_sync(s, &c.cam_end_zoom, 4);
  state_sync(s, &c.cam_duration, 4);
  state_sync(s, &c.cam_elapsed, 4);
  state_sync(s, &c.cam_ease, 4);
  state_sync(s, &c.cam_active, 1);
  // This count is a literal while the loop follows the array, so resizing `portraits` means
  // changing both.
  state_sync_count(s, 2);
  for (cutscene_sprite_t& p : c.portraits) sprite_sync(s, &p);
  state_sync_count(s, CUTSCENE_BG_ANIMS);
  for (cutscene_bg_anim_t& b : c.bg_anims) {
    sprite_sync(s, &b.sprite);
    state_sync_count(s, 2);
    for (cutscene_tween_t& t : b.tweens) tween_sync(s, &t);
  }
  state_sync_count(s, CUTSCENE_WALKERS);
  // A walker keeps its last waypoint after its walk, into levels with fewer
  // waypoints: the index is held to the table, and a lookup past the level's
  // own points finds none.
  for (cutscene_walker_t& w : c.walkers) {
    state_sync(s, &w.waypoint, 4);
    state_sync(s, &w.arrived, 1);
    if (state_reading(s)) state_check(s, w.waypoint >= 0 && w.waypoint < (i32)LEVEL_WAYPOINT_CAPACITY);
  }
  // The callback travels as an index, because a function's address need not be the same in another
  // run. A reader starts from 0 and takes the index from the stream.
  state_callback_t done = (state_callback_t)c.on_done;
  u32 index = s->mode == STATE_WRITE ? callback_index_of(done) : 0;
  state_sync(s, &index, 4);
  c.on_done = (cutscene_done_fn)callback_from_index((i32)index);
  for (sprite_t*& slice : c.nine_slice) state_sync_asset_ref(s, &slice);
  state_sync(s, &c.pip_anim, 4);
  state_sync(s, &c.pip_tick, 4);
  state_check(s, anim_is_real(c.pip_anim));
  state_sync_asset_ref(s, &c.bubble_top);
  state_sync_asset_ref(s, &c.bubble_mid);
  state_sync_asset_ref(s, &c.bubble_bottom);
  state_sync_asset_ref(s, &c.bubble_triangle);
  state_sync(s, &c.bg_anim_count, 4);
  state_sync(s, &c.episode_phase, 4);
  state_sync(s, &c.step, 4);
  state_sync(s, &c.step_count, 4);
  state_sync(s, &c.step_timer, 4);
  state_sync(s, &c.dialog_focus, 4);
  state_sync(s, &c.delay, 4);
  state_sync(s, &c.speaker_hash, 4);
  // The byte size is a literal and has to change together with the array.
  state_sync(s, c.spawn_order, 24);
  state_sync(s, &c.dim_color, 4);
  state_sync(s, &c.fade_color, 4);
  state_sync(s, &c.fade_target, 4);
  // The order of this list is part of the layout, one byte per flag; moving an entry changes what
  // an existing stream means.
  u8* flags[] = {&c.passive,     &c.episode_title, &c.action_sequences_enabled, &c.walk_to_spawn,
                 &c.walk_started, &c.follow_waypoints, &c.text_complete,        &c.morph_wait,
                 &c.spawn_wait,  &c.freeze_game,   &c.active,                   &c.skipped};
  for (u8* f : flags) state_sync(s, f, 1);
  if (!state_reading(s)) return;
  // The animation count may equal the capacity, since it is a count and not an index; the spawn
  // slots are indices and must stay below CUTSCENE_WALKERS.
  bool ok = c.bg_anim_count >= 0 && c.bg_anim_count <= CUTSCENE_BG_ANIMS && c.episode_phase >= 0 &&
            c.episode_phase <= 2;
  for (i32 slot : c.spawn_order) ok = ok && slot >= 0 && slot < CUTSCENE_WALKERS;
  // A reading pass that does not commit ends here, with every value checked but only the scratch
  // copy changed.
  if (!state_check(s, ok) || !state_committing(s)) return;

  // Compared before the live record is overwritten, as afterwards both names would be equal. An
  // empty streamed name never counts as renamed, so nothing is reloaded for it.
  const bool renamed = c.name[0] && strcmp(c.name, s_cutscene.name) != 0;
  // The document, camera offsets and load counter are not in the stream; taking them from the live
  // record lets the whole-struct assignment below preserve them.
  c.doc = s_cutscene.doc;
  c.cam_offset[0] = s_cutscene.cam_offset[0];
  c.cam_offset[1] = s_cutscene.cam_offset[1];
  c.cam_zoom_offset = s_cutscene.cam_zoom_offset;
  c.loads = s_cutscene.loads;
  s_cutscene = c;
  // Takes no argument, so the new name must already stand in `s_cutscene` when it is called.
  if (renamed) cutscene_reload();
}
