// The effect section of the whole-game state: the gameplay pools in one
// fixed order, each as a pool stream with its record stream, then the power
// sparkle and the warp portal's block. Two machines write the same bytes for
// the same state, so the order and widths here are a format. The purely
// visual pools (bolts, small particles, flames, afterimages, ground effects,
// shock rings) are not streamed and a load leaves them as they are.
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "fx/fx.h"
#include "online/rollback_sound.h"
#include "level/level_ids.h"
#include "state/pool_stream.h"
#include "state/record_streams.h"
#include "state/state_sections.h"

STATE_RUN_BYTES(fx_tornado_t, pivot_x, duration, 52);
STATE_RUN_BYTES(fx_tornado_t, reserved, reserved, 1);
STATE_RUN_BYTES(fx_circle_particle_t, start_x, end_color, 40);
STATE_RUN_BYTES(fx_circle_particle_t, mask_radius, trail, 60);
STATE_RUN_BYTES(fx_warp_in_t, queue, depth, 12);
STATE_RUN_BYTES(fx_warp_in_t, crackle_colour, beam_only, 17);
STATE_RUN_BYTES(fx_debris_t, spin, shadow, 17);
STATE_RUN_BYTES(fx_tween_t, start_x, sides, 76);
STATE_RUN_BYTES(sprite_fx_t, pos, anchor_y, 20);
STATE_RUN_BYTES(sprite_fx_t, active, screen_space, 2);
STATE_RUN_BYTES(fx_area_emitter_t, pos, direct, 42);
STATE_RUN_BYTES(fx_ember_t, pos, flip_x, 45);
STATE_RUN_BYTES(fx_bone_t, home, landed, 69);
STATE_RUN_BYTES(fx_missile_t, x, fly_sound_played, 64);
STATE_RUN_BYTES(fx_missile_target_t, x, age, 56);
STATE_RUN_BYTES(fx_shield_t, x, visible, 49);
STATE_RUN_BYTES(fx_spark_emitter_t, pos, countdown, 56);
STATE_RUN_BYTES(fx_power_sparkle_t, target, active, 21);
STATE_RUN_BYTES(fx_warp_block_t, pos, queue, 36);
STATE_RUN_BYTES(fx_warp_block_t, mode, enabled, 22);

enum : u32 {
  FX_SHIELD_RINGS_MAX = 64,  // the game uses 2 to 15: more would stall the frame drawing it
  FX_SHIELD_SEGMENTS_MAX = 64,
  FX_TWEEN_SIDES_MAX = 64,  // the game's rings have 6 to 32 sides
  FX_AREA_SPAWNS_PER_FRAME_MAX = 2000,
};

namespace {

// The bones read from the section, so that every leader can be checked
// against the live bones once the pool has been read.
struct bone_leaders_t {
  u32 count;
  u32 handles[FX_BONE_POOL_CAPACITY], leaders[FX_BONE_POOL_CAPACITY];
};
bone_leaders_t s_bone_leaders;

void sync_tornado(state_stream_t* s, fx_tornado_t* t) {
  STATE_SYNC_RUN(s, t, fx_tornado_t, pivot_x, duration);
  STATE_SYNC_RUN(s, t, fx_tornado_t, reserved, reserved);
  if (state_reading(s)) state_check(s, state_anim_id_ok(t->anim) && state_anim_id_ok(t->slash_anim));
}

void sync_circle_particle(state_stream_t* s, fx_circle_particle_t* p) {
  STATE_SYNC_RUN(s, p, fx_circle_particle_t, start_x, end_color);
  callback_ptr_serialize(s, (state_callback_t*)&p->on_done, CALLBACK_KIND_CIRCLE_DONE);
  STATE_SYNC_RUN(s, p, fx_circle_particle_t, mask_radius, trail);
  if (state_reading(s)) state_check(s, state_anim_id_ok(p->anim));
}

// Only the crackles in use, and of each only its segments in use.
void sync_crackle(state_stream_t* s, fx_warp_crackle_t* c) {
  state_sync(s, &c->colour, 4);
  u32 n = c->segment_count < 0 ? 0 : (u32)c->segment_count;
  if (!state_reading(s) && n > FX_WARP_CRACKLE_SEGMENTS) n = FX_WARP_CRACKLE_SEGMENTS;
  state_sync(s, &n, 4);
  if (!state_check(s, n <= FX_WARP_CRACKLE_SEGMENTS)) return;
  c->segment_count = (i32)n;
  for (f32* values : {c->start_x, c->start_y, c->end_x, c->end_y}) state_sync(s, values, (i32)(n * 4));
  state_sync(s, &c->width, 4);
}

void sync_warp_in(state_stream_t* s, fx_warp_in_t* w) {
  state_sync_anim_player(s, &w->anim);
  state_sync(s, &w->pos, 12);
  state_sync(s, &w->entity, 8);
  STATE_SYNC_RUN(s, w, fx_warp_in_t, queue, depth);
  // A writer holds the counts to the arrays; a reader refuses counts beyond them.
  u32 crackles = w->crackle_count;
  if (!state_reading(s) && crackles > FX_WARP_CRACKLES) crackles = FX_WARP_CRACKLES;
  state_sync(s, &crackles, 4);
  if (!state_check(s, crackles <= FX_WARP_CRACKLES)) return;
  w->crackle_count = crackles;
  for (u32 i = 0; i < crackles && !s->overflow; ++i) sync_crackle(s, &w->crackles[i]);
  STATE_SYNC_RUN(s, w, fx_warp_in_t, crackle_colour, beam_only);
}

void sync_debris(state_stream_t* s, fx_debris_t* d) {
  state_sync_entity(s, &d->actor);
  STATE_SYNC_RUN(s, d, fx_debris_t, spin, shadow);
}

void sync_tween(state_stream_t* s, fx_tween_t* t) {
  STATE_SYNC_RUN(s, t, fx_tween_t, start_x, sides);
  if (state_reading(s)) state_check(s, t->sides <= (i32)FX_TWEEN_SIDES_MAX);
}

void sync_sprite_fx(state_stream_t* s, sprite_fx_t* f) {
  state_sync_fx_anim(s, &f->anim);
  state_sync_sprite(s, &f->desc);
  STATE_SYNC_RUN(s, f, sprite_fx_t, pos, anchor_y);
  state_sync(s, &f->entity, 8);
  STATE_SYNC_RUN(s, f, sprite_fx_t, active, screen_space);
}

void sync_area_emitter(state_stream_t* s, fx_area_emitter_t* e) {
  STATE_SYNC_RUN(s, e, fx_area_emitter_t, pos, direct);
  if (!state_reading(s)) return;
  // An update adds total / duration to the accumulator and keeps only the fraction.
  const bool duration_ok = isfinite(e->duration);
  const bool rate_ok = !(e->duration > 0.0f) ||
                       (f32)e->total_count <= (f32)FX_AREA_SPAWNS_PER_FRAME_MAX * e->duration;
  state_check(s, duration_ok && rate_ok && e->accumulator >= 0.0f && e->accumulator <= 1.0f);
}

void sync_ember(state_stream_t* s, fx_ember_t* e) { STATE_SYNC_RUN(s, e, fx_ember_t, pos, flip_x); }

void sync_bone(state_stream_t* s, fx_bone_t* b) {
  state_sync_sprite(s, &b->sprite);
  STATE_SYNC_RUN(s, b, fx_bone_t, home, landed);
  if (state_reading(s) && s_bone_leaders.count < FX_BONE_POOL_CAPACITY) {
    s_bone_leaders.handles[s_bone_leaders.count] = b->handle_word;
    s_bone_leaders.leaders[s_bone_leaders.count++] = b->leader;
  }
}

void sync_missile(state_stream_t* s, fx_missile_t* m) {
  state_sync_sprite(s, &m->sprite);
  STATE_SYNC_RUN(s, m, fx_missile_t, x, fly_sound_played);
  if (state_reading(s)) state_check(s, state_anim_id_ok(m->trail_anim));
}

void sync_missile_target(state_stream_t* s, fx_missile_target_t* t) {
  STATE_SYNC_RUN(s, t, fx_missile_target_t, x, age);
  // The update launches into missiles[launched].
  if (state_reading(s)) state_check(s, t->launched >= 0 && t->launched <= (i32)FX_MARKER_MISSILES);
}

void sync_shield(state_stream_t* s, fx_shield_t* sh) {
  STATE_SYNC_RUN(s, sh, fx_shield_t, x, visible);
  if (!state_reading(s)) return;
  state_check(s, sh->rings >= 2 && sh->rings <= (i32)FX_SHIELD_RINGS_MAX && sh->segments >= 1 &&
                     sh->segments <= (i32)FX_SHIELD_SEGMENTS_MAX);
}

void sync_spark_emitter(state_stream_t* s, fx_spark_emitter_t* e) {
  STATE_SYNC_RUN(s, e, fx_spark_emitter_t, pos, countdown);
}

// Every bone's leader must be a live bone of the section just read.
void check_bone_leaders(state_stream_t* s) {
  if (!state_reading(s) || s->overflow) return;
  for (u32 i = 0; i < s_bone_leaders.count; ++i) {
    bool found = false;
    for (u32 k = 0; k < s_bone_leaders.count && !found; ++k) {
      found = s_bone_leaders.handles[k] == s_bone_leaders.leaders[i];
    }
    if (!state_check(s, found)) return;
  }
}

// Read into a copy so that a refused stream leaves the sparkle as it was.
void sync_power_sparkle(state_stream_t* s) {
  fx_power_sparkle_t p = s_power_sparkle;
  STATE_SYNC_RUN(s, &p, fx_power_sparkle_t, target, active);
  if (state_committing(s) && !s->overflow) s_power_sparkle = p;
}

// -1, or a brawler level id.
bool warp_next_level_ok(i32 level) { return level >= -1 && level < LEVEL_BRAWLER_COUNT; }

// The two loop voices as kept voices: an online virtual voice, identical on
// every machine, as it is; the mixer's voice as 0, so that two machines and a
// replay write the same bytes. A load takes the state's virtual voices or
// keeps the loops playing now for the portal it loads
// (fx_warp_portal_carry_voices).
void sync_warp_block(state_stream_t* s) {
  fx_warp_block_t b = s_warp_block;
  if (!state_reading(s)) {
    b.warp_voice = rollback_kept_voice(b.warp_voice);
    b.electric_voice = rollback_kept_voice(b.electric_voice);
  }
  for (sprite_t*& layer : b.layers) state_sync_asset_ref(s, &layer);
  STATE_SYNC_RUN(s, &b, fx_warp_block_t, pos, queue);
  if (!state_reading(s) && b.material >= FX_WARP_MATERIAL_LIMIT) b.material = 0;
  state_sync(s, &b.material, 4);
  state_sync(s, &b.depth, 4);
  STATE_SYNC_RUN(s, &b, fx_warp_block_t, mode, enabled);
  if (!state_reading(s) || s->overflow) return;
  if (!state_check(s, b.phase <= FX_WARP_PHASE_CLOSING && warp_next_level_ok(b.next_level) &&
                          b.material < FX_WARP_MATERIAL_LIMIT && rollback_kept_voice_ok(b.warp_voice) &&
                          rollback_kept_voice_ok(b.electric_voice))) {
    return;
  }
  if (!state_committing(s)) return;
  fx_warp_portal_carry_voices(&b);
  s_warp_block = b;
}

// One pool section, its record stream inlined into the walk.
template <auto Record, typename T>
void fx_pool_sync(state_stream_t* s, sparse_array<T>* pool, u32 capacity) {
  state_sync_pool(s, pool, capacity, [](state_stream_t* st, T* r) { Record(st, r); });
}

}  // namespace

void fx_serialize(state_stream_t* s) {
  fx_pool_sync<sync_tornado>(s, &s_tornado_pool, FX_TORNADO_POOL_CAPACITY);
  fx_pool_sync<sync_circle_particle>(s, &s_circle_particle_pool, FX_CIRCLE_PARTICLE_POOL_CAPACITY);
  fx_pool_sync<sync_warp_in>(s, &s_warp_in_pool, FX_WARP_IN_POOL_CAPACITY);
  fx_pool_sync<sync_debris>(s, &s_debris_pool, FX_DEBRIS_POOL_CAPACITY);
  fx_pool_sync<sync_tween>(s, &s_tween_pool, FX_TWEEN_POOL_CAPACITY);
  fx_pool_sync<sync_sprite_fx>(s, &s_sprite_fx_pool, FX_SPRITE_POOL_CAPACITY);
  fx_pool_sync<sync_area_emitter>(s, &s_area_emitter_pool, FX_AREA_EMITTER_POOL_CAPACITY);
  sync_power_sparkle(s);
  fx_pool_sync<sync_ember>(s, &s_ember_pool, FX_EMBER_POOL_CAPACITY);
  s_bone_leaders.count = 0;
  fx_pool_sync<sync_bone>(s, &s_bone_pool, FX_BONE_POOL_CAPACITY);
  check_bone_leaders(s);
  fx_pool_sync<sync_missile>(s, &s_missile_pool, FX_MISSILE_POOL_CAPACITY);
  fx_pool_sync<sync_missile_target>(s, &s_target_marker_pool, FX_TARGET_MARKER_POOL_CAPACITY);
  fx_pool_sync<sync_shield>(s, &s_shield_pool, FX_SHIELD_POOL_CAPACITY);
  fx_pool_sync<sync_spark_emitter>(s, &s_spark_emitter_pool, FX_SPARK_EMITTER_POOL_CAPACITY);
  sync_warp_block(s);
}
