// The dragon battle machine (behaviour 22): one prop that rises out of the
// water behind the arena and fights from the background. It sways along the
// horizon, launches volleys of climbing missiles while target markers call
// missiles down on the heroes, and sweeps the floor with a laser that knocks
// heroes and enemies down without hurting them. Level events and the green
// hero boss choose its phase; it has no health of its own.
//
// It is drawn through the "rect_mask" material, so only the part above the
// water line (screen rows 0 to 110) shows.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "core/hash.h"
#include "draw/color.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_missiles.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/collision2d.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "render2d/batch.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_stream.h"

serrakar_targets_t s_serrakar_targets;

namespace {

enum : u32 {
  MATERIAL_RECT_MASK = 22,  // "rect_mask" in the material table
  MATERIAL_ALPHA = 1,
  QUEUE = PROP_RENDER_QUEUE_WORLD,
  MARKER_INTERVAL = 120,
  MARKERS_PER_VOLLEY = 3,
  LASER_SLICES = 100,
  LASER_REHIT_TICKS = 5,
  LASER_FLOOR_Y = 230,
  WATER_Y = 110,
  NO_ANIM = 0xFFFFFFFF,
};

const f32 TWO_PI = 6.2831853f;
const f32 LASER_MAX_HEIGHT = 20.0f;  // a target higher above the floor is missed
const f32 LASER_RADIUS = 30.0f;
const char k_laser_loop[] = "sfx_boss_qr_laser_loop";

serrakar_data_t* data_of(prop_t* p) { return &p->behavior_data.serrakar; }

// An anchor of the current tick with both coordinates above 0, as (x, y) of the sprite.
bool live_anchor(const actor_t* a, const char* name, i32* x, i32* y) {
  const u64 packed = anim_find_anchor((i32)a->anim, a->tick, name);
  *x = (i32)(u32)packed;
  *y = (i32)(u32)(packed >> 32);
  return *x > 0 && *y > 0;
}

// The anchor placed in the world, as a screen point (x, depth - height).
vec2 anchor_screen_point(const actor_t* a, i32 x, i32 y) {
  const vec3 w = actor_screen_position(a, x, y);
  return vec2{w.x, w.z - w.y};
}

// Plays the animation `name` from its first tick with end action `end_action`.
void show_animation(prop_t* p, const char* name, u32 end_action) {
  actor_t* a = &p->actor;
  const i32 anim = anim_find(name);
  a->tick = 0;
  a->events_tick = -1;  // the markers of the new tick 0 run
  a->anim_value = end_action;
  if (anim < 0) {
    a->anim = NO_ANIM;
    a->anim_length = 0;
    a->sprite = nullptr;
    return;
  }
  a->anim = (u32)anim;
  const i64 length = anim_get_length(anim);
  a->anim_length = length > 0 ? (u32)length : 0;
  a->sprite = anim_get_sprite(anim, 0);
}

void hit_list_clear(actor_t* a) {
  memset(a->attack.hits, 0, sizeof a->attack.hits);
  a->attack.hit_count = 0;
}

bool in_hit_list(const attack_info_t* attack, entity_handle_t h) {
  const u32 n = attack->hit_count < ATTACK_HITS_CAPACITY ? attack->hit_count : ATTACK_HITS_CAPACITY;
  for (u32 i = 0; i < n; ++i) {
    if (attack->hits[i] == h) return true;
  }
  return false;
}

// A marker at the picked hero, or a wait while that hero is in the air.
void targets_step() {
  serrakar_targets_t& t = s_serrakar_targets;
  if (!t.active) return;
  if (t.countdown == 0) {
    const hero_t* hero = hero_pick_random();
    if (!hero) {
      t.active = 0;
      return;
    }
    const actor_t& h = hero->actor;
    if (h.pos.y > (f32)h.ground || h.vel.y > 0.0f) return;  // picked again next tick
    if (s_target_marker_pool.count < FX_TARGET_MARKER_POOL_CAPACITY) {
      if (fx_missile_target_t* m = s_target_marker_pool.lookup(s_target_marker_pool.try_alloc())) {
        const u32 handle = m->handle_word;
        memset(m, 0, sizeof *m);
        m->handle_word = handle;
        m->x = h.pos.x, m->y = h.pos.y, m->z = h.pos.z;
        m->floor = h.ground;
      }
    }
    t.countdown = t.interval;
    if (--t.remaining <= 0) t.active = 0;
  }
  // The tick that places a marker counts too, so markers fall `interval` ticks apart.
  if (t.countdown > 0) --t.countdown;
}

// A missile from the "missile" anchor that climbs 100 px out of the picture.
void launch_climbing_missile(const prop_t* p, i32 ax, i32 ay) {
  const actor_t* a = &p->actor;
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  const f32 x = (f32)prop_whole(a->pos.x - (f32)ox + (f32)ax);
  const f32 h = a->pos.z - (f32)prop_whole(a->pos.z - a->pos.y - (f32)oy + (f32)ay) + 5.0f;
  fx_missile_t m;
  fx_missile_desc_defaults(&m);
  m.x = x, m.y = h, m.z = a->pos.z;
  m.target_x = x, m.target_y = h + 100.0f, m.target_z = a->pos.z;
  m.depth_override = a->depth;
  m.speed = 4.0f + 3.0f * game_randf();
  m.wobble = 10.0f + 10.0f * game_randf();
  m.wobble_rate = 0.03f + 0.07f * game_randf();
  m.scale = 0.25f;
  m.rising = 1;
  m.detonate = 0;
  m.fly_sound_played = 0;
  fx_missile_spawn(&m);
}

// X of the beam's sweep point, which crosses the whole view every 3 seconds.
f32 sweep_x(const prop_t* p) {
  return s_camera.view_pos.x + 240.0f * sinf(TWO_PI * ((f32)p->frames_alive / 60.0f) / 3.0f);
}

void push_line_gradient(vec2 from, vec2 to, i32 thickness, u32 colour_a, u32 colour_b) {
  render_list_t* list = render_queue_get(QUEUE);
  if (!list) return;
  auto* c = (line_gradient_cmd_t*)render_list_push(list, render2d_exec_line_gradient,
                                                   render_cmd_size<line_gradient_cmd_t>(),
                                                   render_key_make(0, MATERIAL_ALPHA, 0, 0));
  if (c) *c = {from, to, thickness, 0.0f, colour_a, colour_b};
}

// The growing aim line from the "telegraph" anchor towards the sweep point.
void draw_telegraph(const prop_t* p) {
  const actor_t* a = &p->actor;
  i32 ax, ay;
  if (!live_anchor(a, "telegraph", &ax, &ay)) return;
  const vec2 s = anchor_screen_point(a, ax, ay);
  const f32 x = sweep_x(p);
  const f32 angle = atan2f(s.y - (f32)LASER_FLOOR_Y, s.x - x) + TWO_PI * 0.5f;
  const f32 length = 200.0f * (f32)p->behavior_state_frames / 90.0f;
  const vec2 e = {s.x + cosf(angle) * length, s.y + sinf(angle) * length};
  const i32 thickness = 1 + (prop_whole((f32)p->behavior_state_frames * 0.25f) & 1);
  const u32 r1 = (u32)game_rand(), r2 = (u32)game_rand();
  u32 q = 0xFF000000u | (r1 & 127) << 8 | (255 - (r2 & 63));
  if (s_game.frame % 3 == 0) q = 0xFFFFFFFF;
  push_line_gradient(s, e, thickness, q, q & 0x00FFFFFF);
}

// The first crossing of the beam with an edge of the walkable area, its y; 0 when none.
f32 back_wall_clip(vec2 s, vec2 e) {
  const i32 n = s_walkable_area.edge_count < 0                      ? 0
                : s_walkable_area.edge_count > (i32)WALKABLE_EDGE_CAPACITY ? (i32)WALKABLE_EDGE_CAPACITY
                                                                    : s_walkable_area.edge_count;
  for (i32 i = 0; i < n; ++i) {
    const walkable_edge_t& edge = s_walkable_area.edges[i];
    const vec2 b0 = {edge.x0, edge.z0}, b1 = {edge.x1, edge.z1};
    vec2 at;
    if (!math_segment_intersect(s, e, b0, b1, &at)) continue;
    const bool on_end = (at.x == b0.x && at.y == b0.y) || (at.x == b1.x && at.y == b1.y);
    if (on_end && !math_segment_intersect(vec2{s.x + 0.001f, s.y + 0.001f}, e, b0, b1, &at)) continue;
    return at.y;
  }
  return 0.0f;
}

// The slices' colour jitter in -0.1..0.1: a hash of the frame and the slice,
// so the picture repeats and the game's random numbers are left alone.
f32 slice_jitter(u32 k) {
  const u32 h = hash_u32(s_game.frame * 131u + k, 0x5E77A4A2u);
  return ((f32)(h & 0xFFFF) / 65535.0f) * 0.2f - 0.1f;
}

// The beam from the "laser" anchor: its knock-down ray, its slices, their floor glow and rings.
void draw_laser(prop_t* p) {
  const actor_t* a = &p->actor;
  i32 ax, ay;
  if (!live_anchor(a, "laser", &ax, &ay)) return;
  const vec2 s = anchor_screen_point(a, ax, ay);
  const f32 x = sweep_x(p);
  const vec2 e = {x, (f32)LASER_FLOOR_Y};
  const sprite_t* slice = sprite_find_by_name("props/skarn/laser_slice");
  const sprite_t* ring = sprite_find_by_name("props/skarn/laser_slice_ring");
  const f32 clip_y = back_wall_clip(s, e);

  serrakar_laser_hit(p, vec3{s.x, 40.0f, s.y + 40.0f}, vec3{x, 40.0f, 270.0f});
  if (s_game.frame % LASER_REHIT_TICKS == 0) hit_list_clear(&p->actor);

  const f32 t = (f32)p->frames_alive / 60.0f;
  const u32 hue = (u32)(prop_whole(20.0f * sinf(TWO_PI * t / 3.0f) + 270.0f) & 255);
  const u32 ring_colour = color_hsv_to_rgb(0xFF000000u | 0xFFu << 16 | 0xFFu << 8 | hue);
  const f32 w = 4.0f * sinf(TWO_PI * t / 5.0f) + 6.0f;
  const f32 g = 0.2f * sinf(TWO_PI * t / 3.0f) + 1.2f;
  const f32 near_key = 30000.0f - (s.y + 40.0f);
  for (u32 k = 0; k < LASER_SLICES; ++k) {
    const f32 u = (f32)k / (f32)LASER_SLICES;
    const vec2 m = {s.x + (e.x - s.x) * u, s.y + (e.y - s.y) * u};
    const f32 scale = 0.75f * (fabsf(sinf(u * w)) * (0.2f * (1.0f - u) + u) + 0.25f);
    const u16 key = (u16)prop_whole(near_key + (29730.0f - near_key) * u);
    const f32 radius = k < 20 ? 3.0f * (f32)k / 19.0f : 3.0f;
    const f32 orbit = ((f32)k - 2.0f * (f32)s_game.frame) * 10.0f * (TWO_PI / 360.0f);
    const u32 colour = math_color_lerp(0xFFFFFFFF, 0xFF1414FF, scale / 0.75f + slice_jitter(k));
    if (slice) {
      draw_sprite_centered(QUEUE, slice, MATERIAL_ALPHA, key, m.x + cosf(orbit) * radius, m.y + sinf(orbit) * radius,
                           0.0f, scale, scale, 0, 0, colour);
      const f32 floor_x = s.x + (x - s.x) * u, floor_y = (s.y + 40.0f) + (270.0f - (s.y + 40.0f)) * u;
      if (floor_y > clip_y) {
        draw_sprite_centered(QUEUE, slice, MATERIAL_ALPHA, key, floor_x, floor_y, 0.0f, scale, scale, 0, 0,
                             0x20000000);
      }
    }
    if (!ring) continue;
    for (u32 i = 1; i <= 9; ++i) {
      if ((i * s_game.frame) % LASER_SLICES != k) continue;
      draw_sprite_centered(QUEUE, ring, MATERIAL_ALPHA, key, m.x, m.y, 0.0f, scale * g, scale * g, 0, 0,
                           math_color_lerp(0xFFFFFFFF, ring_colour, scale));
    }
  }
}

// The sway along the horizon and the bob on the water.
void sway_and_bob(prop_t* p, f32 bob) {
  serrakar_data_t* d = data_of(p);
  const f32 sway = 100.0f * sinf(TWO_PI * ((f32)d->sway_ticks / 60.0f) / 40.0f);
  ++d->sway_ticks;
  p->actor.pos.x = s_camera.view_pos.x + sway;
  p->actor.pos.y = bob;
}

void first_tick(prop_t* p) {
  actor_t* a = &p->actor;
  p->behavior_state = 0;
  p->behavior_state_frames = 0;
  prop_emitters_stop(p);
  a->pos.y = -200.0f;
  a->vel.x = 1.0f;
  a->flash_colour = 0x32FF0096;  // a faint violet overlay until the first hit flash ends it
  p->special_kind = PROP_SPECIAL_SERRAKAR;
  data_of(p)->sway_ticks = 0;
  s_serrakar_targets = serrakar_targets_t{0, MARKER_INTERVAL, 0, 0};
  if (material_t* m = s_app.renderer ? material_find(s_app.renderer, "rect_mask") : nullptr) {
    material_set_float(m, "u_invert", 0.0f);
    material_set_vec2(m, "u_top_left", 0.0f, 0.0f);
    material_set_vec2(m, "u_lower_right", 480.0f, (f32)WATER_Y);
  }
  a->material = MATERIAL_RECT_MASK;
}

}  // namespace

prop_t* prop_find_serrakar() {
  for (u32 slot = 0; slot < s_prop_pool.used; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (s_prop_pool.live(p) && p->actor.alive && p->behavior == PROP_BEHAVIOUR_SERRAKAR) return p;
  }
  return nullptr;
}

void serrakar_prop_set_phase(prop_t* p, i32 phase) {
  if (!p) p = prop_find_serrakar();
  if (!p) return;
  actor_t* a = &p->actor;
  p->behavior_state = (u32)phase;
  p->behavior_state_frames = 0;
  prop_emitters_stop(p);
  switch (phase) {
    case SERRAKAR_RISING:
      a->anim_hold = 0;
      data_of(p)->water_tick = 0;
      break;
    case SERRAKAR_IDLE: show_animation(p, "skarn_idle", 0); break;
    case SERRAKAR_MISSILES:
      show_animation(p, "skarn_missiles", 2);
      data_of(p)->missiles_marked = 0;
      break;
    case SERRAKAR_LASER:
      hit_list_clear(a);
      show_animation(p, "skarn_laser", 2);
      data_of(p)->missiles_marked = 1;
      break;
    default: break;
  }
}

void serrakar_water_draw(prop_t* p) {
  serrakar_data_t* d = data_of(p);
  const i32 anim = anim_find("serrakar_water");
  if (anim < 0) return;
  const i64 length = anim_get_length(anim);
  const actor_t* a = &p->actor;
  if (const sprite_t* s = anim_get_sprite(anim, d->water_tick)) {
    i32 ox, oy;
    actor_anim_origin(anim, &ox, &oy);
    draw_sprite(QUEUE, s, MATERIAL_ALPHA, (u16)(a->depth - 1), a->pos.x, (f32)WATER_Y, (f32)ox, (f32)oy, 0.0f, 1.0f,
                1.0f, 0, 0, 0xFFFFFFFF);
  }
  // The opening plays once, then the part from the "loop" tag repeats (all of it without one).
  ++d->water_tick;
  if ((i64)d->water_tick >= length) {
    const i32 loop = anim_find_tag(anim, "loop");
    d->water_tick = loop < 0 || loop >= length ? 0 : (u32)loop;
  }
}

void serrakar_laser_sounds(prop_t* p) {
  actor_t* a = &p->actor;
  // Once per arrival at a tick: a tick held by a super move's freeze plays nothing again.
  if ((i32)a->tick == a->events_tick) return;
  const i32 anim = (i32)a->anim;
  const i64 tick = a->tick;
  if (tick == anim_find_tag(anim, "telegraph")) sound_play(sound_find("sfx_boss_qr_laser_powerup"), nullptr);
  if (tick == anim_find_tag(anim, "fire")) {
    sound_play(sound_find("sfx_boss_qr_laser_start"), nullptr);
    const u32 id = sound_id(k_laser_loop);
    // A refused emitter starts no voice: a loop that nobody holds could never be stopped.
    if (prop_emitter_append(p, id, 0.0f, 0, 0)) {
      prop_sound_emitter_t* e = &p->emitters[p->emitter_count - 1];
      e->name_hash = hash_bytes(0, k_laser_loop, (u32)strlen(k_laser_loop));
      e->voice = sound_play(sound_find_id(id), nullptr);
      e->playing = 1;
    }
  }
  if (tick == anim_find_tag(anim, "stop")) prop_emitters_stop(p);
}

void serrakar_laser_hit(prop_t* p, vec3 from, vec3 to) {
  actor_t* a = &p->actor;
  const vec2 s = {from.x, from.z - from.y}, e = {to.x, to.z - to.y};
  const f32 dx = e.x - s.x, dy = e.y - s.y;
  const f32 length = sqrtf(dx * dx + dy * dy);
  if (!(length > 0.0f)) return;
  const collide_ray_t ray = {s, vec2{dx / length, dy / length}, length};
  for (u32 i = 0; i < s_world_entities.count && i < WORLD_ENTITIES_CAPACITY; ++i) {
    const entity_handle_t h = s_world_entities.handles[i];
    const u32 kind = (u32)h;
    if (kind != ENTITY_HERO && kind != ENTITY_ENEMY) continue;
    actor_t* target = entity_from_handle(h);
    if (!target || !target->alive || target->pos.y > LASER_MAX_HEIGHT) continue;
    if (in_hit_list(&a->attack, h)) continue;
    const collide_circle_t circle = {vec2{target->pos.x, target->pos.z}, LASER_RADIUS};
    collide_raycast_t cast;
    if (!collide_ray_circle(&ray, &circle, &cast)) continue;
    if (a->attack.hit_count < ATTACK_HITS_CAPACITY) {
      a->attack.hits[a->attack.hit_count++] = h;
    } else {
      LOG_WARN(g_log_props, "the laser's hit list is full: entity %llx not recorded", (unsigned long long)h);
    }
    attack_info_t& in = target->hit_in;
    memset(&in, 0, sizeof in);
    in.source = actor_entity(a);
    in.knockback = vec3{3.0f, 5.0f, 0.0f};
    in.contact = vec3{target->pos.x, target->pos.y + 20.0f, target->pos.z};
    in.overlap[0] = prop_whole(target->pos.x - 30.0f);
    in.overlap[1] = prop_whole(target->pos.z - 30.0f);
    in.overlap[2] = 60;
    in.overlap[3] = 60;
    in.damage = 0.0f;
    in.hit_stop = 12;
    in.invuln_ticks = 60;
    in.hit_fx = 2;
    in.target_kinds = ENTITY_HERO | ENTITY_ENEMY;
    in.direction = target->pos.x < from.x ? -1 : 1;  // away from the beam's source
    in.active = 1;
    in.knockdown = 1;
    return;  // one target a tick
  }
}

void serrakar_prop_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  serrakar_data_t* d = data_of(p);
  if (p->frames_alive == 0) first_tick(p);
  if (p->behavior_state >= SERRAKAR_RISING) serrakar_water_draw(p);
  targets_step();

  const f32 bob =
      fabsf(sinf(TWO_PI * ((f32)s_game.frame / 60.0f) / 3.0f)) * 5.0f + 5.0f - 60.0f;
  const f32 view_x = s_camera.view_pos.x;
  switch (p->behavior_state) {
    case SERRAKAR_HIDDEN:
      a->pos.x = view_x;
      a->tick = 0;
      break;
    case SERRAKAR_RISING:
      a->pos.x = view_x;
      a->pos.y = bob;
      if (a->tick >= a->anim_length) serrakar_prop_set_phase(p, SERRAKAR_IDLE);
      break;
    case SERRAKAR_IDLE: sway_and_bob(p, bob); break;
    case SERRAKAR_MISSILES: {
      a->anim_hold = 0;
      if (a->tick >= a->anim_length) {
        serrakar_prop_set_phase(p, SERRAKAR_IDLE);
        hit_list_clear(a);
      }
      sway_and_bob(p, bob);
      i32 ax, ay;
      if (live_anchor(a, "missile", &ax, &ay)) {
        if (s_game.frame % 2 == 0) launch_climbing_missile(p, ax, ay);
        if (!d->missiles_marked) {
          d->missiles_marked = 1;
          s_serrakar_targets.active = 1;
          s_serrakar_targets.remaining = MARKERS_PER_VOLLEY;
          s_serrakar_targets.countdown = 0;
        }
      }
      break;
    }
    case SERRAKAR_LASER:
      a->anim_hold = 0;
      if (a->tick >= a->anim_length) serrakar_prop_set_phase(p, SERRAKAR_IDLE);
      if (p->behavior_state == SERRAKAR_LASER) serrakar_laser_sounds(p);
      sway_and_bob(p, bob);
      if (p->behavior_state == SERRAKAR_LASER) {
        draw_telegraph(p);
        draw_laser(p);
      }
      break;
    default: break;
  }

  prop_damage_update(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}

void serrakar_targets_serialize(state_stream_t* s) {
  serrakar_targets_t t = s_serrakar_targets;
  state_sync(s, &t.remaining, 4);
  state_sync(s, &t.interval, 4);
  state_sync(s, &t.countdown, 4);
  state_sync(s, &t.active, 1);
  if (state_reading(s) && !state_check(s, t.remaining >= 0 && t.interval >= 0 && t.countdown >= 0)) return;
  if (state_committing(s)) s_serrakar_targets = t;
}
