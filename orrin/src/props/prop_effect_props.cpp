// Four small props dressed with effects: the demolishable structure
// (behaviour 14), which after the "demolish" event blinks, then sinks under a
// stream of explosions and loses its collider; the charge ball (21), which
// trails sparks and is removed once it leaves the view ahead of itself; the
// warp-out prop (24), which shrinks, fades and glitches away after
// "quessa_enters_portal"; and the music box (25), which sends notes from its
// "left" and "right" anchors every half second.
#include <math.h>
#include <stdio.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "particles/particles.h"
#include "props/prop_hazards.h"
#include "state/game_state.h"

namespace {

const f32 TWO_PI = 6.28318531f;
const f32 DEG = 3.14159265f / 180.0f;

enum : u32 {
  DEMOLISH_STANDING = 0,
  DEMOLISH_ORDERED = 1,
  DEMOLISH_FALLING = 2,
  DEMOLISH_FLASH_TICKS = 120,
  DEMOLISH_SINK_TICKS = 300,
  DEMOLISH_SINK_PERIOD = 8,  // a pixel down every eighth tick
  DEMOLISH_DEPTH = 59990,
  FX_KIND_EXPLOSION_1 = 7,   // 7 to 9: "fx_explosion_1" to "_3"
  WARP_OUT_TICKS = 180,
  WARP_OUT_LAYER = 9,
  MUSIC_PERIOD = 30,
  MUSIC_MATERIAL = 9,  // "dither"
  FLASH_OPAQUE = 0xFFFFFFFF,
  OPACITY_MASK = 0x00FFFFFF,
};

void standard_steps(prop_t* p, u8* remove) {
  prop_damage_update(p);
  prop_collected_step(p, remove);
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_holes_step(p, remove);
  prop_keep_in_bounds(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}

// A random point of the structure's footprint: x and depth inside its
// collider quad, height up to 50 above the quad's first corner.
void demolish_explosion(prop_t* p) {
  i32 quad[4][3];
  prop_collider_quad(p, quad);
  i32 lo_x = quad[0][0], hi_x = quad[0][0], lo_z = quad[0][2], hi_z = quad[0][2];
  for (const auto& c : quad) {
    lo_x = c[0] < lo_x ? c[0] : lo_x;
    hi_x = c[0] > hi_x ? c[0] : hi_x;
    lo_z = c[2] < lo_z ? c[2] : lo_z;
    hi_z = c[2] > hi_z ? c[2] : hi_z;
  }
  const f32 fx = game_randf(), fh = game_randf(), fz = game_randf();
  const vec3 at = {(f32)lo_x + ((f32)hi_x - (f32)lo_x) * fx, p->actor.pos.y + fh * ((f32)quad[0][1] + 50.0f),
                   (f32)lo_z + ((f32)hi_z - (f32)lo_z) * fz};
  const u32 kind = FX_KIND_EXPLOSION_1 + (u32)(game_rand() % 3);
  const vec3 still = {0.0f, 0.0f, 0.0f};
  fx_sprite_spawn_directed(p->actor.queue, kind, &at, &still, prop_whole((f32)ACTOR_DEPTH_BASE - at.z));
}

void demolish_flash(prop_t* p) {
  actor_t* a = &p->actor;
  prop_demolish_data_t& d = p->behavior_data.demolish;
  const u32 c = d.flash_countdown;
  a->flash_colour = ((i32)((f32)c * 0.2f) & 1) ? FLASH_OPAQUE : a->flash_colour & OPACITY_MASK;
  d.flash_countdown = c - 1;
  if (d.flash_countdown != 0) return;
  a->flash_colour &= OPACITY_MASK;
  d.debris_countdown = DEMOLISH_SINK_TICKS;
  d.sink_countdown = DEMOLISH_SINK_TICKS;
  p->sliced = 0;
  p->has_collider = 0;
  prop_collider_slot_mark(p);
  a->anim_hold = 0;  // the collapse plays
  a->depth_override = DEMOLISH_DEPTH;
}

// The note of one anchor: "fx_music_0" or "fx_music_1" by a random number, just in front of the box.
void music_note(const prop_t* p, vec3 at) {
  const char* name = (game_rand() & 1) ? "fx_music_0" : "fx_music_1";
  particle_options_t o;
  particle_options_set_defaults(&o);
  o.x = at.x;
  o.y = at.y;
  o.z = at.z;
  o.render_queue = PROP_RENDER_QUEUE_WORLD;
  o.blend_mode = MUSIC_MATERIAL;
  o.depth = p->actor.depth - 1;
  spawn_particle_effect(name, &o);
}

vec3 anchor_point(const actor_t* a, const char* name) {
  const u64 packed = anim_find_anchor((i32)a->anim, a->tick, name);
  return actor_screen_position(a, (i32)(u32)packed, (i32)(u32)(packed >> 32));
}

}  // namespace

void demolish_prop_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  prop_demolish_data_t& d = p->behavior_data.demolish;
  if (p->frames_alive == 0) {
    p->sliced = 0;
    p->special_kind = PROP_SPECIAL_DEMOLISH;
    a->anim_hold = 1;  // it stands on its first look until it collapses
  }
  if (p->behavior_state == DEMOLISH_ORDERED) {
    d.flash_countdown = DEMOLISH_FLASH_TICKS;
    p->behavior_state = DEMOLISH_FALLING;
  }
  if (p->behavior_state == DEMOLISH_FALLING && d.flash_countdown != 0) demolish_flash(p);
  if (d.sink_countdown != 0) {
    if (d.sink_countdown % DEMOLISH_SINK_PERIOD == 0) a->pos.y -= 1.0f;
    --d.sink_countdown;
  }
  if (d.debris_countdown != 0) {
    demolish_explosion(p);
    --d.debris_countdown;
  }
  prop_damage_update(p);
  prop_settle_on_props(p);
  prop_draw(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}

void charge_ball_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  if (p->frames_alive % 5 != 0) {
    const f32 r = 10.0f * game_randf(), t = 360.0f * game_randf() * DEG;
    const i32 k = game_rand() % 7;
    char name[16];
    snprintf(name, sizeof name, "fx_charge_%d", k + 1);
    const vec3 at = {a->pos.x + r * cosf(t), a->pos.y + r * sinf(t), a->pos.z};
    const vec3 still = {0.0f, 0.0f, 0.0f};
    fx_sprite_spawn_named(PROP_RENDER_QUEUE_WORLD, name, &at, &still, a->depth + 1, 1.0f, 0);
  }
  f32 left, right;
  camera_view_x_range(&left, &right);
  if ((a->vel.x < 0.0f && a->pos.x < left) || (a->vel.x > 0.0f && a->pos.x > right)) {
    *remove = 1;
    return;
  }
  a->angle = atan2f(a->vel.y, -a->vel.x) / DEG + 180.0f;
  standard_steps(p, remove);
}

void warp_out_prop_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  if (p->frames_alive == 0) {
    p->behavior_state = 0;
    p->behavior_state_frames = 0;
  }
  const f32 t = (f32)s_game.frame / 60.0f;
  a->pos.y += 0.2f * sinf(TWO_PI * 0.25f * (t + 1.0f));
  if (p->behavior_state == 1) {
    const f32 f = (f32)p->behavior_state_frames;
    a->interlace = math_remap_clamped(f, 0.0f, (f32)WARP_OUT_TICKS, 0.0f, 10.0f);
    a->scale = math_remap_clamped(f, 0.0f, (f32)WARP_OUT_TICKS, 1.0f, 0.5f);
    const u32 alpha = (u32)(i32)math_remap_clamped(f, 0.0f, (f32)WARP_OUT_TICKS, 255.0f, 128.0f);
    a->colour = (a->colour & OPACITY_MASK) | alpha << 24;
    a->material = WARP_OUT_LAYER;
    if (p->behavior_state_frames >= WARP_OUT_TICKS) *remove = 1;
  }
  standard_steps(p, remove);
}

void music_box_update(prop_t* p) {
  actor_t* a = &p->actor;
  const vec3 left = anchor_point(a, "left"), right = anchor_point(a, "right");
  if (p->frames_alive % MUSIC_PERIOD == 0) {
    const i32 k = game_rand() & 3;
    if (k != 1) music_note(p, left);
    if (k != 0) music_note(p, right);
  }
  prop_damage_update(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_draw_shadow(p);
  actor_run_frame_events(a);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}
