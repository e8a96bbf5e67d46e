// The final boss's devices: binding the arena's two robo pillars, their hit
// hints, the explosion into twenty recorded shards, the backwards replay of
// the recording during a repair, the crystals' shattering, the portal gate's
// explosion, and both blocks' places in the whole-state stream.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_quessa.h"
#include "fx/fx_debris.h"
#include "fx/fx_particles.h"
#include "fx/fx_shields.h"
#include "fx/fx_shapes.h"
#include "fx/fx_warp_portal.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/record_streams.h"
#include "state/state_stream.h"

// Block 1 belongs to the device left of the camera and block 0 to the one at or right of it. A
// device handle of 0 means the block is still unbound.
quessa_device_block_t s_quessa_devices[QUESSA_DEVICES];

namespace {

const i32 k_device_behavior = 20;

f32 fraction() { return (f32)game_rand() / 32767.0f; }

// Eight successive game random numbers, and each as a fraction 0..1.
struct draws_t {
  i32 raw[8];
  f32 r[8];
};
// The same index in raw and r is the same draw, so a caller may take a fraction from one and a
// remainder from the other. Filling an array fixes the order of the draws, which calls written
// among function arguments would not.
draws_t draw8() {
  draws_t d;
  for (u32 i = 0; i < 8; i++) {
    d.raw[i] = game_rand();
    d.r[i] = (f32)d.raw[i] / 32767.0f;
  }
  return d;
}

// Binds the live device on the block's side of the camera (the last in pool order wins).
void bind(u32 block) {
  const f32 cx = camera_x();
  u32 found = 0;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->behavior != k_device_behavior) return;
    // A device exactly at the camera's x counts as right, so one pass cannot give it to both
    // sides: with the camera at 500, x 499 suits block 1 and x 500 suits block 0.
    if (block == 1 ? p->actor.pos.x < cx : p->actor.pos.x >= cx) found = p->actor.handle;
  });
  // When nothing matched this stores 0 again, and boss_robo_quessa_devices_update tries once more
  // on its next call.
  s_quessa_devices[block].device = found;
}

// Without a type the device's own health is returned, so the test for damage in the update is
// false and the hint stays up.
f32 type_health(const prop_t* p) {
  const prop_type_t* t = prop_type_of(p);
  return t ? (f32)t->health : p->health;
}

// Adds one sample for the whole block per call. The count is both the number of samples held and
// the next free slot: at 0 the call fills slot 0 and leaves 1. Once finished is set the recording
// no longer grows.
void record(quessa_device_block_t* b) {
  if (!b->recording || b->finished) return;
  const i32 n = b->sample_count;
  if (n < 0 || n >= (i32)QUESSA_SAMPLES) {  // a full recording that missed its flag
    b->finished = 1;
    return;
  }
  b->sample_count = n + 1;
  // The count has already moved on for the whole block, so a shard that is gone leaves its slot
  // unwritten while the others stay aligned in time.
  for (shard_track_t& t : b->shards) {
    const fx_debris_t* d = s_debris_pool.lookup(t.shard);
    if (d) t.samples[n] = shard_sample_t{d->actor.pos.x, d->actor.pos.y, d->actor.pos.z, d->actor.angle};
  }
  if (n == (i32)QUESSA_SAMPLES - 1) b->finished = 1;
}

// The count is cleared after the call, so prop_emitters_stop still receives the prop with its
// count intact.
void stop_emitters(prop_t* p) {
  prop_emitters_stop(p);
  p->emitter_count = 0;
}

}  // namespace

// Callers must be ready for null, which comes from an index past the blocks or from a handle the
// pool no longer resolves.
prop_t* boss_robo_quessa_device(u32 block) {
  return block < QUESSA_DEVICES ? s_prop_pool.lookup(s_quessa_devices[block].device) : nullptr;
}

void boss_robo_quessa_state_reset() {
  // A boss spawned again takes the bubbles over anew: the last pair goes back to the pool.
  for (u32 handle : {s_quessa.shield, s_quessa.super_shield}) {
    if (fx_shield_t* old = s_shield_pool.lookup(handle)) s_shield_pool.free(old);
  }
  // The shield handles live in this state, so it may be cleared only after the loop above has
  // freed what they name.
  memset(&s_quessa, 0, sizeof s_quessa);
  memset(s_quessa_devices, 0, sizeof s_quessa_devices);
  // A missing animation's negative id survives the cast and is turned back in the draw call, where
  // boss_robo_quessa_draw_marker ignores it.
  s_quessa.hit_indicator_anim = (u32)anim_find("robo_hit_indicator");
  s_quessa.ball_hint = 1;
  for (quessa_device_block_t& b : s_quessa_devices) b.hint_shown = 1;
  // Has to come after the memset, because it stores the two new shield handles in s_quessa.
  boss_robo_quessa_shields_spawn();
}

// Clears the state without touching the shield pool; bubbles are neither freed nor spawned here,
// unlike in boss_robo_quessa_state_reset.
void final_boss_state_clear() {
  memset(&s_quessa, 0, sizeof s_quessa);
  s_quessa.hit_indicator_anim = 0xFFFFFFFFu;  // no fight: no indicator
  memset(s_quessa_devices, 0, sizeof s_quessa_devices);
}

// Each block passes through stages: unbound, hinted until its device is first damaged, waiting for
// the device to die, then recording. A stage that ends with continue leaves the next one to a
// later frame, so a device felled by its first hit loses its hint in one frame and explodes in the
// next.
void boss_robo_quessa_devices_update() {
  for (u32 i = 0; i < QUESSA_DEVICES; i++) {
    quessa_device_block_t* b = &s_quessa_devices[i];
    if (b->device == 0) {
      bind(i);
      continue;
    }
    prop_t* p = boss_robo_quessa_device(i);
    if (b->hint_shown && p) {
      if (p->health < type_health(p)) {
        b->hint_shown = 0;
      } else {
        const actor_t* d = &p->actor;
        // Screen y is depth minus height, raised by 40 and the bob. At z 50, height 0 and bob 3
        // the marker is drawn at 7.
        boss_robo_quessa_draw_marker((i32)s_quessa.hit_indicator_anim, d->pos.x,
                                     d->pos.z - d->pos.y - boss_robo_quessa_marker_bob() - 40.0f, d->depth - 1);
      }
      continue;
    }
    // The recording flag also serves as a latch: a dead device would otherwise explode again every
    // frame. boss_robo_quessa_shards_free releases it.
    if (!b->recording && p && !p->actor.alive) {
      b->recording = 1;
      boss_robo_quessa_device_explode(i);
    }
  }
  // Recording follows the loop, so shards spawned in this frame already get their first sample in
  // it.
  for (quessa_device_block_t& b : s_quessa_devices) record(&b);
}

// Shards fly up to 7 sideways and 1 to 5 upwards, from a spot within 15 of the device's x and 0 to
// 40 above its base. A fraction of 0.5 for r[0] gives no sideways speed.
void boss_robo_quessa_device_explode(u32 block) {
  prop_t* p = boss_robo_quessa_device(block);
  if (!p) return;
  sound_play_by_name("sfx_prop_device_explode", nullptr);
  const vec3 at = p->actor.pos;
  for (shard_track_t& t : s_quessa_devices[block].shards) {
    const draws_t d = draw8();
    const f32* r = d.r;
    const vec3 vel = {14.0f * r[0] - 7.0f, 4.0f * r[1] + 1.0f, 2.0f * r[2] - 1.0f};
    const vec3 pos = {at.x + 30.0f * r[4] - 15.0f, at.y + 40.0f * r[3], at.z};
    char name[32];
    snprintf(name, sizeof name, "prop_device_shattered_%d", d.raw[5] % 8);
    // The handle is kept in the track because record and boss_robo_quessa_shards_rewind both find
    // the shard through it.
    t.shard = fx_debris_spawn(&pos, &vel, name, 36000, (u8)(d.raw[7] & 1), 10.0f * r[6] - 5.0f, 1);
  }
}

// Takes back one sample per call, newest first: a count of 3 becomes 2 and slot 2 is shown. After
// slot 0 the count is 0 and further calls do nothing. The block index is not checked, so it must
// be below QUESSA_DEVICES.
void boss_robo_quessa_shards_rewind(u32 block) {
  quessa_device_block_t* b = &s_quessa_devices[block];
  if (b->sample_count < 1 || b->sample_count > (i32)QUESSA_SAMPLES) return;
  const i32 n = --b->sample_count;
  for (shard_track_t& t : b->shards) {
    fx_debris_t* d = s_debris_pool.lookup(t.shard);
    if (!d) continue;
    const shard_sample_t& s = t.samples[n];
    d->actor.pos = vec3{s.x, s.height, s.depth};
    d->actor.angle = s.rotation;
  }
}

// Makes both blocks ready for another round of hint, explosion and recording. The device handles
// are kept, so no new binding takes place.
void boss_robo_quessa_shards_free() {
  for (quessa_device_block_t& b : s_quessa_devices) {
    b.sample_count = 0;
    b.hint_shown = 1;
    b.recording = 0;
    b.finished = 0;
    for (shard_track_t& t : b.shards) {
      if (fx_debris_t* d = s_debris_pool.lookup(t.shard)) s_debris_pool.free(d);
    }
  }
}

// Unlike the device's shards, these ten handles are dropped, so the pieces are neither recorded
// nor rewound.
void boss_robo_quessa_crystal_shatter(vec3 p) {
  sound_play_by_name("sfx_quessa_crystal_break", nullptr);
  for (u32 i = 0; i < 10; i++) {
    const draws_t d = draw8();
    const f32* r = d.r;
    const vec3 vel = {10.0f * r[0] - 5.0f, 2.0f * r[1] + 1.0f, r[2] - 0.5f};
    const vec3 pos = {p.x + 10.0f * r[4] - 5.0f, p.y + 20.0f * r[3] - 10.0f, p.z};
    char name[32];
    snprintf(name, sizeof name, "robo_crystal_shattered_%d", d.raw[5] % 5);
    fx_debris_spawn(&pos, &vel, name, 120, (u8)(d.raw[7] & 1), 10.0f * r[6] - 5.0f, 1);
  }
}

// Meant to be called repeatedly as u goes from 0 to 1: every call spawns a ring that whitens and
// shortens with u, and a dead device is revived by the first call that finds it. With no device
// the ring still appears.
void boss_robo_quessa_crystal_pour(u32 block, vec3 crystal, f32 u) {
  fx_shock_ring_t ring = {};
  ring.start_x = ring.end_x = crystal.x;
  ring.start_y = ring.end_y = crystal.y;
  ring.start_z = ring.end_z = crystal.z;
  ring.start_color = math_color_lerp(0x40c8ffc8u, 0xffffffffu, u);
  ring.end_color = math_color_lerp(0x80c8ffc8u, 0xffffffffu, u);
  const f32 angle = 360.0f * fraction();
  ring.start_tip_width = 10.0f + 15.0f * fraction();
  ring.start_angle = angle;
  ring.end_angle = angle + 40.0f * fraction() - 20.0f;
  ring.end_length = 50.0f + 50.0f * fraction();
  ring.render_queue = 2;
  ring.depth = 29970;
  ring.material = 1;
  ring.ease = 2;
  // Lasts 30 at u 0, 22 at u 0.5 (22.5 cut down) and 15 at u 1.
  ring.duration = (i32)(30.0f - 15.0f * u);
  fx_shock_ring_spawn(&ring);
  prop_t* p = boss_robo_quessa_device(block);
  if (!p) return;
  if (!p->actor.alive) {
    p->actor.alive = 1;
    p->frames_alive = 1;
    // A hit still pending from before must not act on the revived device.
    p->actor.hit_in.active = 0;
    p->behavior_state = 2;
    p->sliced = 0;
    p->actor.material = 37;
    // Block 0 alone plays the sound, so two devices revived together are heard once.
    if (block == 0) sound_play_by_name("sfx_quessa_device_revive", nullptr);
  }
  const actor_t* d = &p->actor;
  boss_robo_quessa_spark_stream((i32)(30000.0f - d->pos.z - 1.0f), vec2{crystal.x, crystal.z - crystal.y},
                                vec2{d->pos.x, d->pos.z - d->pos.y}, 1);
}

// A cycle other than 1 sends the second event. The shards are freed before the devices return to
// state 0, so the broken pieces and the whole device do not remain together.
void boss_robo_quessa_repair_finish(i32 cycle, const vec3 pair[2]) {
  s_spark_emitter_pool.clear();
  boss_robo_quessa_shards_free();
  for (u32 i = 0; i < 2; i++) boss_robo_quessa_crystal_shatter(pair[i]);
  for (u32 i = 0; i < 2; i++) {
    fx_tween_t t = {};
    t.start_x = t.end_x = pair[i].x;
    t.start_y = t.end_y = pair[i].y;
    t.start_z = t.end_z = pair[i].z;
    t.start_color = t.end_color = 0x80c8ffc8u;
    t.start_width = 10.0f;
    t.end_width = 75.0f;
    t.start_radius = 8.0f;
    t.end_radius = 0.0f;
    t.render_queue = 2;
    t.depth = -1;
    t.material = 1;
    t.ease = 2;
    t.duration = 45;
    t.sides = 30;
    fx_tween_spawn(&t);
  }
  props_broadcast_event(cycle == 1 ? "shatter_crystals_1" : "shatter_crystals_2");
  for (u32 b = 0; b < QUESSA_DEVICES; b++) {
    prop_t* p = boss_robo_quessa_device(b);
    if (!p) continue;
    p->behavior_state = 0;
    stop_emitters(p);
    p->sliced = 1;
    p->actor.interlace = 0.0f;
    p->actor.material = 1;
    p->actor.colour = 0xffffffffu;
  }
}

void boss_robo_quessa_gate_explode() {
  parallax_layer_t* l = s_background.layers;
  l[0].sprites[0] = l[2].sprites[0];
  l[1].sprites[0] = l[3].sprites[0];
  l[1].parallax = 1.0f;
  // A portal that is already closing stays enabled; in other phases it is switched off at once.
  if (s_warp_block.phase != FX_WARP_PHASE_CLOSING) s_warp_block.enabled = 0;
  sound_stop(s_warp_block.warp_voice);
  sound_stop(s_warp_block.electric_voice);
  // The handles are cleared once the voices are stopped, so neither names a stopped sound.
  s_warp_block.warp_voice = s_warp_block.electric_voice = 0;
  props_broadcast_event("destroy_portal");
  s_camera.shake = camera_pair_t{10.0f, 10.0f};
  rumble_impact(vec2{10.0f, 10.0f});
  s_game.gravity = 0.2f;
  const f32 cx = camera_x();
  f32 lo, hi;
  walkable_depth_range_at(cx, &lo, &hi);
  // The emitter sits halfway across the walkable depth at the camera: a range of 100 to 200 gives
  // 150.
  const vec3 middle = {cx, 0.0f, (lo + hi) * 0.5f};
  fx_area_emitter_spawn(2, &middle, 50, 10, 200.0f, 240.0f, 0, 0);
  s_spark_emitter_pool.clear();
  fx_lair_wall_debris_spawn(200, 0);
  sound_play_by_name("sfx_quessa_gate_explode", nullptr);
  for (u32 b = 0; b < QUESSA_DEVICES; b++) {
    prop_t* p = boss_robo_quessa_device(b);
    if (!p) continue;
    p->behavior_state = 5;
    stop_emitters(p);
  }
}

// ---- the whole-state stream --------------------------------------------------------------

void boss_robot_queen_serialize(state_stream_t* s) {
  // Works on a copy, so a short or rejected read leaves the live state as it was. The order and
  // sizes of these calls are the stream's format for both directions.
  quessa_state_t q = s_quessa;
  state_sync(s, &q.shield, 4);
  state_sync(s, &q.hit_indicator_anim, 4);
  state_sync(s, &q.shield_flash, 4);
  state_sync(s, &q.ball_hint, 1);
  state_sync(s, &q.super_shield, 4);
  state_sync(s, &q.super_flash, 4);
  state_sync(s, &q.super_factor, 4);
  state_sync(s, &q.super_up, 1);
  if (!state_reading(s) || s->overflow) return;
  // 0xFFFFFFFF stands for no indicator and must pass beside real ids. The floats must be finite
  // because they steer colour blends and the shield's shape.
  const bool ok = (q.hit_indicator_anim == 0xFFFFFFFFu || state_anim_id_ok((i32)q.hit_indicator_anim)) &&
                  isfinite(q.shield_flash) && isfinite(q.super_flash) && isfinite(q.super_factor);
  if (state_check(s, ok) && state_committing(s)) s_quessa = q;
}

// A block field by field: the memory layout has a padding byte the stream does not carry.
void quessa_device_block_sync(state_stream_t* s, quessa_device_block_t* b) {
  state_sync(s, &b->device, 4);
  for (shard_track_t& t : b->shards) {
    static_assert(sizeof t.samples == QUESSA_SAMPLES * 16, "a sample is four floats without padding");
    state_sync(s, t.samples, (i32)sizeof t.samples);
    state_sync(s, &t.shard, 4);
  }
  state_sync(s, &b->sample_count, 4);
  state_sync(s, &b->finished, 1);
  state_sync(s, &b->hint_shown, 1);
  state_sync(s, &b->recording, 1);
}

// Whether a block read from a stream can be used: its sample count indexes the
// recording, and a full count comes with its finished flag.
bool quessa_device_block_valid(const quessa_device_block_t* b) {
  const i32 n = b->sample_count;
  // A count equal to QUESSA_SAMPLES is allowed, since the count is one past the last slot used.
  if (n < 0 || n > (i32)QUESSA_SAMPLES) return false;
  return !(n == (i32)QUESSA_SAMPLES && b->recording && !b->finished);
}

void boss_beams_serialize(state_stream_t* s) {
  // Two blocks are 115 kB: the reader checks into one scratch block at a time.
  static quessa_device_block_t scratch;
  for (quessa_device_block_t& live : s_quessa_devices) {
    quessa_device_block_t* b = state_reading(s) ? &scratch : &live;
    // Clearing keeps the first block's data from showing through in the second.
    if (state_reading(s)) memset(&scratch, 0, sizeof scratch);
    quessa_device_block_sync(s, b);
    if (!state_reading(s) || s->overflow) continue;
    // Each block is judged and committed separately, and the live one is overwritten only after
    // its own check.
    if (state_check(s, quessa_device_block_valid(b)) && state_committing(s)) live = scratch;
  }
}
