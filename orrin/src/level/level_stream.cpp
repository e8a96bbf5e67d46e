// The loaded level's part of the whole-state stream: the prop spawners, the
// level record with its triggers, waypoints and respawn points, the ambient
// sounds, the background and foreground blocks and the encounters, field by
// field and by their used counts. Every count read is checked against its
// capacity before anything is written with it; a read goes into scratch
// records and reaches the live ones only when the stream commits.
#include <string.h>

#include "level/level.h"
#include "online/rollback_sound.h"
#include "sound/sound.h"
#include "state/state_stream.h"

namespace {

template <typename T>
void field(state_stream_t* s, T* v) {
  state_sync(s, v, (i32)sizeof *v);
}

// A count word, refused above `capacity`.
bool count(state_stream_t* s, u32* n, u32 capacity) {
  field(s, n);
  return state_check(s, *n <= capacity);
}
bool count(state_stream_t* s, i32* n, i32 capacity) {
  field(s, n);
  return state_check(s, *n >= 0 && *n <= capacity);
}

void spawners_sync(state_stream_t* s, prop_spawners_t* b) {
  if (!count(s, &b->count, PROP_SPAWNER_CAPACITY)) return;
  for (u32 i = 0; i < b->count; ++i) {
    prop_spawner_t* r = &b->records[i];
    state_sync_string(s, r->type_name, sizeof r->type_name);
    field(s, &r->range_x_min), field(s, &r->range_z_min), field(s, &r->range_x_size), field(s, &r->range_z_size);
    field(s, &r->position), field(s, &r->frequency_min), field(s, &r->frequency_max);
    field(s, &r->counter), field(s, &r->interval), field(s, &r->active), field(s, &r->positioned);
  }
}

void level_sync(state_stream_t* s, level_state_t* l) {
  field(s, &l->loaded), field(s, &l->cutscene_pending), field(s, &l->waves_enabled), field(s, &l->spawn_teens);
  field(s, &l->level_hub), field(s, &l->elevator_level), field(s, &l->train_level), field(s, &l->rooftop_level);
  field(s, &l->return_to_menu), field(s, &l->phase_held);
  state_sync_string(s, l->cutscene, sizeof l->cutscene);
  field(s, &l->camera_start), field(s, &l->cutscene_camera), field(s, &l->stage_width);
  field(s, &l->has_players);
  level_player_block_t* b = &l->players;
  field(s, &b->enabled), field(s, &b->spawn_type), field(s, &b->civilians), field(s, &b->hub);
  field(s, &b->start), field(s, &b->walk_spawn);
  field(s, &l->waypoints_enabled);
  if (!count(s, &l->waypoint_count, LEVEL_WAYPOINT_CAPACITY)) return;
  for (u32 i = 0; i < l->waypoint_count; ++i) field(s, &l->waypoints[i]);
  if (!count(s, &l->respawn_count, LEVEL_RESPAWN_CAPACITY)) return;
  state_sync(s, l->respawns, (i32)(l->respawn_count * sizeof l->respawns[0]));
  if (!count(s, &l->trigger_count, LEVEL_TRIGGER_CAPACITY)) return;
  for (u32 i = 0; i < l->trigger_count; ++i) {
    level_trigger_t* t = &l->triggers[i];
    state_sync_string(s, t->script, sizeof t->script);
    field(s, &t->x), field(s, &t->y), field(s, &t->fired);
  }
  count(s, &l->encounter_count, ENCOUNTER_CAPACITY);
}

// The voice handles as kept voices: an online virtual voice, identical on
// every machine, as it is; the mixer's voice as 0 (ambient_voices_carry
// settles it after the load).
void ambient_sync(state_stream_t* s, ambient_sounds_t* b) {
  if (!count(s, &b->count, AMBIENT_SOUND_CAPACITY)) return;
  for (u32 i = 0; i < b->count; ++i) {
    ambient_sound_t* a = &b->records[i];
    state_sync_string(s, a->sound_id, sizeof a->sound_id);
    field(s, &a->left_x), field(s, &a->right_x), field(s, &a->falloff);
    field(s, &a->playing), field(s, &a->in_use);
    rollback_kept_voice_sync(s, &a->voice);
  }
}

void background_sync(state_stream_t* s, level_background_t* b, level_foreground_t* f) {
  field(s, &b->tint), field(s, &b->tint_target), field(s, &b->main_layer), field(s, &b->stage_width);
  state_sync_asset_ref(s, &b->main_override);
  if (!count(s, &b->layer_count, LEVEL_LAYER_CAPACITY)) return;
  state_check(s, b->main_layer >= 0 && b->main_layer < (i32)LEVEL_LAYER_CAPACITY);
  for (i32 i = 0; i < b->layer_count; ++i) {
    parallax_layer_t* l = &b->layers[i];
    if (!count(s, &l->sprite_count, LEVEL_LAYER_SPRITES)) return;
    for (i32 j = 0; j < l->sprite_count; ++j) state_sync_asset_ref(s, &l->sprites[j]);
    field(s, &l->wave_frequency), field(s, &l->wave_amount), field(s, &l->wave_duration);
    field(s, &l->motion), field(s, &l->offset), field(s, &l->parallax), field(s, &l->vertical_parallax);
  }
  field(s, &f->parallax), field(s, &f->opacity);
  if (!count(s, &f->count, LEVEL_FOREGROUND_CAPACITY)) return;
  for (i32 k = 0; k < f->count; ++k) {
    foreground_sprite_t* g = &f->sprites[k];
    state_sync_asset_ref(s, &g->sprite);
    field(s, &g->x), field(s, &g->y), field(s, &g->hflip);
  }
}

void enemy_sync(state_stream_t* s, wave_enemy_t* w) {
  field(s, &w->position), field(s, &w->velocity), field(s, &w->activation_velocity);
  field(s, &w->action_count), field(s, &w->action_index);
  if (!state_check(s, w->action_count <= WAVE_ACTIONS && w->action_index <= w->action_count)) return;
  for (u32 j = 0; j < w->action_count; ++j) {
    wave_action_t* a = &w->actions[j];
    field(s, &a->position), field(s, &a->velocity), field(s, &a->frame_counter), field(s, &a->duration);
    field(s, &a->action), field(s, &a->started);
  }
  field(s, &w->carrying), field(s, &w->riding_ball), field(s, &w->enemy_type), field(s, &w->spawn_state);
  field(s, &w->activation_behaviour), field(s, &w->spawn_method), field(s, &w->minimum_players);
  field(s, &w->hflip), field(s, &w->rewind_only);
  state_check(s, w->enemy_type >= -1 && w->enemy_type < 27 && w->carrying >= 0 && w->carrying <= 12 &&
                     w->spawn_state >= 0 && w->spawn_state <= 60);
}

void encounters_sync(state_stream_t* s, encounter_t* list, u32 n) {
  for (u32 e = 0; e < n && !s->overflow; ++e) {
    encounter_t* enc = &list[e];
    field(s, &enc->trigger), field(s, &enc->current_phase), field(s, &enc->triggered), field(s, &enc->active);
    if (!state_check(s, enc->current_phase >= 0 && enc->current_phase < (i32)ENCOUNTER_PHASES)) return;
    if (!count(s, &enc->phase_count, ENCOUNTER_PHASES)) return;
    for (i32 p = 0; p < enc->phase_count; ++p) {
      wave_phase_t* ph = &enc->phases[p];
      state_sync_string(s, ph->script, sizeof ph->script);
      field(s, &ph->phase_fuse);
      if (!count(s, &ph->enemy_count, PHASE_ENEMIES)) return;
      for (i32 k = 0; k < ph->enemy_count; ++k) enemy_sync(s, &ph->enemies[k]);
    }
  }
}

// The scratch records a read fills; zeroed first, so that what lies past
// the counts read is zero as after a load.
// A loaded ambient sound that plays keeps the virtual voice the state holds
// (online) or the voice the same record plays now, or starts silent as the
// update starts one (the next update gives it its level), and a voice that
// the loaded records no longer play is stopped.
void ambient_voices_carry(ambient_sounds_t* loaded) {
  sound_override_t silent;
  sound_override_init(&silent);
  silent.volume_db = SOUND_SILENT_DB;
  for (u32 i = 0; i < AMBIENT_SOUND_CAPACITY; ++i) {
    ambient_sound_t* to = &loaded->records[i];
    const ambient_sound_t& now = s_ambient_sounds.records[i];
    to->sound_id[AMBIENT_SOUND_ID_CAPACITY - 1] = 0;
    const bool same = now.playing && strncmp(to->sound_id, now.sound_id, sizeof to->sound_id) == 0;
    if (now.playing && !same) sound_stop(now.voice);
    to->voice = sound_kept_loop_after_load(same ? now.voice : 0, to->voice, to->playing != 0, sound_find(to->sound_id),
                                           &silent);
  }
}

struct scratch_t {
  prop_spawners_t spawners;
  level_state_t level;
  ambient_sounds_t ambient;
  level_background_t background;
  level_foreground_t foreground;
  encounter_t encounters[ENCOUNTER_CAPACITY];
};
scratch_t s_scratch;

}  // namespace

void level_records_serialize(state_stream_t* s) {
  if (!state_reading(s)) {
    spawners_sync(s, &s_prop_spawners);
    level_sync(s, &s_level);
    ambient_sync(s, &s_ambient_sounds);
    background_sync(s, &s_background, &s_foreground);
    encounters_sync(s, s_encounters, s_level.encounter_count);
    return;
  }
  scratch_t& r = s_scratch;
  memset((void*)&r, 0, sizeof r);  // the padding too, not only the members
  r.level = level_state_t{};
  spawners_sync(s, &r.spawners);
  level_sync(s, &r.level);
  ambient_sync(s, &r.ambient);
  background_sync(s, &r.background, &r.foreground);
  encounters_sync(s, r.encounters, r.level.encounter_count);
  if (!state_committing(s) || s->overflow) return;
  s_prop_spawners = r.spawners;
  s_level = r.level;
  ambient_voices_carry(&r.ambient);
  s_ambient_sounds = r.ambient;
  s_background = r.background;
  s_foreground = r.foreground;
  memcpy(s_encounters, r.encounters, sizeof s_encounters);
}
