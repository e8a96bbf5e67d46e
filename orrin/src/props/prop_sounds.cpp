// The props' positional sounds. An emitter with a range starts its loop
// silent once the nearest hero (or, when it is camera-based, the camera) is
// within range, takes its level from that distance a tick later, and stops
// out of range; one without a range is left to the behaviour that owns it.
// A camera-panned emitter follows the prop's place on screen.
//
// Voices are the mixer's: they are not game state, and the controls used
// here are safe under rollback re-simulation.
#include <float.h>
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "players/players.h"
#include "online/rollback_sound.h"
#include "props/props.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace {

// The floor points of the heroes that count as listeners this tick.
struct listeners_t {
  f32 x[WORLD_ENTITIES_CAPACITY], z[WORLD_ENTITIES_CAPACITY];
  u32 count;
};

void gather_listeners(listeners_t* out) {
  out->count = 0;
  for (u32 i = 0; i < s_world_entities.count && i < WORLD_ENTITIES_CAPACITY; ++i) {
    const entity_handle_t h = s_world_entities.handles[i];
    if ((u32)h != ENTITY_HERO) continue;
    const hero_t* hero = (const hero_t*)entity_from_handle(h);
    if (!hero) continue;
    const i32 slot = hero->slot < 0 ? 0 : hero->slot > (i32)PLAYER_COUNT - 1 ? (i32)PLAYER_COUNT - 1 : hero->slot;
    if (s_players[slot].out) continue;
    out->x[out->count] = hero->actor.pos.x;
    out->z[out->count] = hero->actor.pos.z;
    ++out->count;
  }
}

// The nearest listener's distance; depth counts twice.
f32 nearest(const listeners_t* l, f32 x, f32 z) {
  f32 best = FLT_MAX;
  for (u32 i = 0; i < l->count; ++i) {
    const f32 dx = l->x[i] - x, dz = 2.0f * (l->z[i] - z);
    const f32 d = sqrtf(dx * dx + dz * dz);
    if (d < best) best = d;
  }
  return best;
}

void emitter_update(prop_sound_emitter_t* e, const actor_t* a, const listeners_t* listeners) {
  if (e->range > 0.0f) {
    const f32 d = e->camera_based_vol ? fabsf(s_camera.pos.x - a->pos.x) : nearest(listeners, a->pos.x, a->pos.z);
    f32 f = 1.0f - fminf(fmaxf(d, 0.0f), e->range) / e->range;
    f = fminf(fmaxf(f, 0.0f), 1.0f);
    const sound_event_t* event = sound_find_id(e->sound_id);
    if (f == 0.0f) {
      if (e->playing) {
        sound_stop(e->voice);
        e->playing = 0;
      }
    } else if (!e->playing) {
      e->playing = 1;
      sound_override_t o;
      sound_override_init(&o);
      o.volume_db = SOUND_SILENT_DB;
      e->voice = sound_play(event, &o);
    } else {
      const f32 g = powf(10.0f, (event ? event->volume_db : 0.0f) / 20.0f);
      voice_set_volume(e->voice, g * f);
    }
  }
  if (e->camera_based_pan && e->playing) {
    f32 left, right;
    camera_view_x_range(&left, &right);
    // Not clamped: a prop off screen pans past the view's edges.
    if (right != left) voice_set_pan(e->voice, (a->pos.x - left) * 1.5f / (right - left) - 0.75f);
  }
}

listeners_t s_listeners;

}  // namespace

void prop_sounds_update() {
  gather_listeners(&s_listeners);
  for (u32 slot = 0; slot < s_prop_pool.used; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (!s_prop_pool.live(p)) continue;  // in use, whatever its `alive`
    const i32 n = p->emitter_count < 0                             ? 0
                  : p->emitter_count > (i32)PROP_EMITTERS_CAPACITY ? (i32)PROP_EMITTERS_CAPACITY
                                                                   : p->emitter_count;
    for (i32 i = 0; i < n; ++i) emitter_update(&p->emitters[i], &p->actor, &s_listeners);
  }
}

// ---- voices across a load ----------------------------------------------------------------

namespace {

struct held_voice_t {
  u64 voice;  // 0 when the emitter played none
  u32 sound_id;
};
held_voice_t s_held_voices[PROP_POOL_CAPACITY][PROP_EMITTERS_CAPACITY];

i32 emitters_of(const prop_t* p) {
  return p->emitter_count < 0                             ? 0
         : p->emitter_count > (i32)PROP_EMITTERS_CAPACITY ? (i32)PROP_EMITTERS_CAPACITY
                                                         : p->emitter_count;
}

}  // namespace

void prop_voices_hold() {
  memset(s_held_voices, 0, sizeof s_held_voices);
  for (u32 slot = 0; slot < s_prop_pool.used && slot < PROP_POOL_CAPACITY; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (!s_prop_pool.live(p)) continue;
    for (i32 i = 0; i < emitters_of(p); ++i) {
      const prop_sound_emitter_t& e = p->emitters[i];
      if (e.playing && e.voice) s_held_voices[slot][i] = held_voice_t{e.voice, e.sound_id};
    }
  }
}

void prop_voices_carry() {
  sound_override_t silent;
  sound_override_init(&silent);
  silent.volume_db = SOUND_SILENT_DB;
  for (u32 slot = 0; slot < s_prop_pool.used && slot < PROP_POOL_CAPACITY; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (!s_prop_pool.live(p)) continue;
    for (i32 i = 0; i < emitters_of(p); ++i) {
      prop_sound_emitter_t& e = p->emitters[i];
      held_voice_t& held = s_held_voices[slot][i];
      const u64 live = held.voice && held.sound_id == e.sound_id ? held.voice : 0;
      if (live) held.voice = 0;
      const u64 carried = rollback_kept_voice(e.voice);  // the state's own, online
      e.voice = sound_kept_loop_after_load(live, carried, e.playing != 0, sound_find_id(e.sound_id),
                                           e.range > 0.0f ? &silent : nullptr);
    }
  }
  for (auto& emitters : s_held_voices) {
    for (held_voice_t& held : emitters) {
      if (held.voice) sound_stop(held.voice);
      held.voice = 0;
    }
  }
}
