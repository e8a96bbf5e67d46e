// The coaster stage's place in the whole-state stream: a flag byte, and
// while the stage is active its block: the score pool, the phase record, the
// grell, balloon and pie pools, the track prop, the track and crosshair
// sprites, the riders, the finisher, the eyeball pool, the eye with its
// tendrils, its hits and the waves, the segments and the track's walk state,
// the carts, the seats, the end of the ride, the squeak volume and the flags.
// Then the three loops' voices as kept voices (coaster_loops_after_load).
//
// The stream is outside input: every count, index, entry and piece length is
// checked before use (a huge piece length would hang every walk of the track),
// and nothing live is written until the whole read has passed.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "online/rollback_sound.h"
#include "render2d/sprite_file.h"
#include "state/pool_stream.h"
#include "state/record_streams.h"
#include "state/state_sections.h"

namespace {

bool entry_valid(i32 e) {
  return (e >= COASTER_CODE_TUNNEL_EXIT && e <= -1) || (e >= 1 && e <= (i32)COASTER_ENTRY_MAX);
}

bool segment_valid(const coaster_segment_t& seg) {
  if (seg.entry_count > COASTER_SEGMENT_ENTRIES) return false;
  for (u32 i = 0; i < seg.entry_count; ++i) {
    if (!entry_valid(seg.entries[i])) return false;
  }
  return true;
}

void score_serialize(state_stream_t* s, coaster_score_popup_t* p) {
  state_sync(s, p, (i32)offsetof(coaster_score_popup_t, handle_word));
}

// A grell: the enemy record's stream, and a state of its own three.
void grell_serialize(state_stream_t* s, enemy_t* g) {
  actor_serialize(s, g);
  if (state_reading(s)) state_check(s, g->state <= COASTER_GRELL_FALL);
}

// A bunch: its six animations ride in the player's name area.
void balloon_serialize(state_stream_t* s, coaster_balloon_t* b) {
  state_sync_anim_player(s, &b->player);
  state_sync_sprite(s, &b->desc);
  STATE_SYNC_RUN(s, b, coaster_balloon_t, balloons_left, reserved);
  if (!state_reading(s)) return;
  i32 ids[6];
  memcpy(ids, b->player.name, sizeof ids);
  bool ok = b->anim_slot <= 5 && b->balloons_left <= 3;
  for (i32 id : ids) ok = ok && state_anim_id_ok(id);
  state_check(s, ok);
}

void pie_serialize(state_stream_t* s, coaster_pie_t* p) {
  state_sync_anim_player(s, &p->player);
  state_sync_sprite(s, &p->desc);
  STATE_SYNC_RUN(s, p, coaster_pie_t, hits_left, target);
  if (state_reading(s)) state_check(s, p->hits_left <= 1);
}

// An eyeball: the entity base, then its flight.
STATE_RUN_BYTES(coaster_eye_attack_t, target, age, 32);
void eyeball_serialize(state_stream_t* s, coaster_eye_attack_t* e) {
  state_sync_entity(s, &e->actor);
  STATE_SYNC_RUN(s, e, coaster_eye_attack_t, target, age);
  if (!state_reading(s)) return;
  state_check(s, e->zero == 0 && e->hittable <= 1 && e->actor.alive <= 1 && state_anim_id_ok((i32)e->actor.anim));
}

// The eye, its tendrils, its hits by player slot and the waves.
bool sync_eye(state_stream_t* s, coaster_t* c) {
  actor_serialize(s, &c->eye);
  state_sync_anim_player(s, &c->tendrils);
  for (coaster_eye_hit_t& hit : c->eye_hits) {
    state_sync(s, &hit.ticks, 4);
    state_sync(s, &hit.flag, 1);
  }
  state_sync(s, &c->wave_pattern, 4);
  state_sync(s, &c->waves_launched, 4);
  state_sync(s, &c->wave_launched, 4);
  state_sync(s, &c->wave_size, 4);
  state_sync(s, &c->wave_flight, 4);
  state_sync(s, &c->wave_interval, 4);
  state_sync(s, &c->wave_hits, 4);
  state_sync(s, &c->motion_clock, 4);
  if (!state_reading(s)) return true;
  bool ok = c->eye.state <= COASTER_EYE_BEATEN && c->eye.actor.alive <= 1 &&
            c->wave_pattern <= COASTER_WAVE_PATTERN_MAX;
  for (const coaster_eye_hit_t& hit : c->eye_hits) ok = ok && hit.flag <= 1;
  return state_check(s, ok);
}

// The finisher: its sprite, timer, spin and armed flag, then which finisher
// runs, so that a state loaded mid-finisher plays the same one.
bool sync_finisher(state_stream_t* s, coaster_t* c) {
  state_sync_sprite(s, &c->finisher_desc);
  state_sync(s, &c->finisher_timer, 4);
  state_sync(s, &c->finisher_spin, 4);
  state_sync(s, &c->finisher_armed, 1);
  state_sync(s, &c->finisher_result, 4);
  if (!state_reading(s)) return !s->overflow;
  const u32 ticks = c->finisher_result == 1 ? COASTER_DESTRUCTION_TICKS : COASTER_VOLLEY_TICKS;
  return state_check(s, c->finisher_armed <= 1 && c->finisher_result <= 1 && c->finisher_timer <= ticks &&
                            isfinite(c->finisher_spin));
}

void sync_block(state_stream_t* s, coaster_t* c) {
  state_sync_pool(s, &c->scores, COASTER_SCORE_CAPACITY, score_serialize);
  if (s->overflow) return;
  state_sync(s, &c->phase, sizeof c->phase);
  if (state_reading(s) && !state_check(s, c->phase.phase <= COASTER_PHASE_FINISHER)) return;
  state_sync_pool(s, &c->grells, COASTER_GRELL_CAPACITY, grell_serialize);
  state_sync_pool(s, &c->balloons, COASTER_BALLOON_CAPACITY, balloon_serialize);
  state_sync_pool(s, &c->pies, COASTER_PIE_CAPACITY, pie_serialize);
  if (s->overflow) return;

  entity_handle_t track = c->track_prop ? (u64)ENTITY_PROP | (u64)c->track_prop << 32 : 0;
  state_sync(s, &track, sizeof track);
  if (state_reading(s) && !state_check(s, track == 0 || (u32)track == ENTITY_PROP)) return;
  c->track_prop = (u32)(track >> 32);

  for (sprite_t*& sprite : c->track_sprites) state_sync_asset_ref(s, &sprite);
  for (sprite_t*& sprite : c->crosshair_sprites) state_sync_asset_ref(s, &sprite);
  state_sync(s, c->riders, sizeof c->riders);
  if (!sync_finisher(s, c)) return;
  state_sync_pool(s, &c->eyeballs, COASTER_EYEBALL_CAPACITY, eyeball_serialize);
  if (s->overflow || !sync_eye(s, c)) return;

  state_sync(s, c->segments, sizeof c->segments);
  state_sync(s, &c->segment_count, 4);
  state_sync(s, c->origin, 8);
  state_sync(s, c->next_origin, 8);
  state_sync(s, &c->base_distance, 4);
  state_sync(s, &c->next_base_distance, 4);
  state_sync(s, c->piece_lengths, sizeof c->piece_lengths);
  state_sync(s, c->active, sizeof c->active);
  state_sync(s, &c->active_count, 4);
  state_sync(s, c->turn_steps, sizeof c->turn_steps);
  if (state_reading(s)) {
    bool ok = c->segment_count <= COASTER_SEGMENT_CAPACITY && c->active_count <= 2;
    for (const coaster_segment_t& seg : c->segments) ok = ok && segment_valid(seg);
    for (i32 n : c->piece_lengths) ok = ok && n >= 1 && n <= (i32)COASTER_PIECE_LENGTH_MAX;
    for (u32 i = 0; ok && i < c->active_count; ++i) ok = c->active[i] < c->segment_count;
    if (!state_check(s, ok)) return;
  }

  state_sync(s, c->cart_handles, sizeof c->cart_handles);
  state_sync(s, c->seat_slot, sizeof c->seat_slot);
  state_sync(s, &c->seated_count, 4);
  state_sync(s, &c->end_state, 4);
  state_sync(s, &c->end_timer, 4);
  state_sync(s, &c->squeak_volume, 4);
  state_sync(s, &c->shooting_enabled, 1);
  state_sync(s, &c->camera_follows, 1);
  state_sync(s, &c->final_segment, 1);
  state_sync(s, &c->rear_angle, 4);
  if (state_reading(s)) {
    bool ok = c->seated_count <= COASTER_RIDERS && c->end_state <= 2 && c->shooting_enabled <= 1 &&
              c->camera_follows <= 1 && c->final_segment <= 1;
    for (i32 seat : c->seat_slot) ok = ok && seat >= -1 && seat < (i32)COASTER_RIDERS;
    // The pieces are sized by the track sprite, without which no stage is set up.
    const sprite_t* piece = c->track_sprites[0];
    ok = ok && piece && piece->source_width > 0 && piece->source_height > 0;
    if (!state_check(s, ok)) return;
    c->piece_w = (f32)piece->source_width;
    c->piece_h = (f32)piece->source_height;
  }
}

}  // namespace

void coaster_state_serialize(state_stream_t* s) {
  u8 active = s_coaster_active;
  state_sync(s, &active, 1);
  if (state_reading(s) && !state_check(s, active <= 1)) return;
  if (!active) {
    if (state_committing(s) && !s->overflow) coaster_stage_free();
    return;
  }
  coaster_t c = s_coaster;
  sync_block(s, &c);
  if (s->overflow) return;
  // The loops' voices as kept voices: an online session's virtual voice
  // travels as it is, this machine's mixer voice as 0.
  coaster_voices_t carried = {rollback_kept_voice(c.ride_voice), rollback_kept_voice(c.squeak_voice),
                              rollback_kept_voice(c.laser_voice)};
  state_sync(s, &carried.ride, 8);
  state_sync(s, &carried.squeak, 8);
  state_sync(s, &carried.laser, 8);
  if (state_reading(s) && !state_check(s, rollback_kept_voice_ok(carried.ride) &&
                                              rollback_kept_voice_ok(carried.squeak) &&
                                              rollback_kept_voice_ok(carried.laser))) {
    return;
  }
  if (!state_committing(s) || s->overflow) return;
  // The voices held here are matched to the carried ones by coaster_loops_after_load.
  c.ride_voice = s_coaster.ride_voice;
  c.squeak_voice = s_coaster.squeak_voice;
  c.laser_voice = s_coaster.laser_voice;
  s_coaster = c;
  s_coaster_active = 1;
  coaster_loops_after_load(carried);
}
