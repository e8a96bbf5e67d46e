// Sprite effects: the spawners, the hand-filling helpers and the update.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "state/game_state.h"

namespace {

// Runs short sprite animations placed in the world, tied to an entity or pinned to the screen. The
// spawners take a slot through spawn, let fx_sprite_fill set the common defaults and then override
// single fields, so their own settings must come after the fill. fx_sprites_update refreshes
// positions, draws, advances the animation time and retires finished records. A full pool makes a
// spawner do nothing, or return 0 where it hands back a handle.
const char* const k_kind_names[FX_SPRITE_KIND_COUNT] = {
    "",
    "fx_hit_large_01",
    "fx_hit_small_01",
    "fx_hit_small_02",
    "fx_hit_small_03",
    "fx_hit_small_04",
    "fx_hit_ground",
    "fx_explosion_1",
    "fx_explosion_2",
    "fx_explosion_3",
    "fx_parry_blue",
    "fx_player_hit_1",
    "fx_player_hit_2",
    "fx_player_hit_3",
    "fx_pickup",
    "fx_finisher",
    "fx_brannoc_aoe_back",
    "fx_brannoc_aoe_front",
    "fx_brannoc_fireball_burst",
    "fx_brannoc_fire_swing",
    "fx_ember_1",
    "fx_ember_2",
    "fx_ember_3",
    "fx_ember_4",
    "fx_blue_ember_1",
    "fx_blue_ember_2",
    "fx_blue_ember_3",
    "fx_blue_ember_4",
    "fx_ossvek_fireball_burst",
    "fx_explosion_ground",
    "fx_wall_bounce",
};

// Index 0 and 1 name the same animation.
const char* const k_motion_names[FX_MOTION_COUNT] = {
    "fx_motion_jump",    "fx_motion_jump",          "fx_motion_double_jump",
    "fx_motion_landing", "fx_motion_landing_large", "super_black_gust",
};

// fx_warp_landing_spawn indexes this by colour and rejects values from 6 up, so the bound there
// must change with the table.
const char* const k_warp_landing_names[6] = {
    "fx_warp_landing_red",  "fx_warp_landing_blue",   "fx_warp_landing_black",
    "fx_warp_landing_pink", "fx_warp_landing_yellow", "fx_warp_landing_green",
};

// The random pick in fx_charge_sparks_spawn is taken modulo 7, which must match the number of
// names.
const char* const k_charge_names[7] = {"fx_charge_1", "fx_charge_2", "fx_charge_3", "fx_charge_4",
                                       "fx_charge_5", "fx_charge_6", "fx_charge_7"};

// Handles of the records that finished during the walk, freed after it.
u32 s_sprite_free_queue[FX_SPRITE_POOL_CAPACITY];

// A record for a spawner, or null when the pool is full.
sprite_fx_t* spawn(u32 queue, const char* name, const vec3* pos, i32 depth) {
  sprite_fx_t* s = fx_sprite_try_alloc();
  if (s) fx_sprite_fill(s, queue, name, pos, depth);
  return s;
}

// Ground hits ignore the depth the caller asked for.
i32 kind_depth(u32 kind, i32 depth) { return kind == FX_KIND_HIT_GROUND ? (i32)FX_DEPTH_GROUND : depth; }

}  // namespace

sprite_fx_t* fx_sprite_alloc() { return s_sprite_fx_pool.lookup(s_sprite_fx_pool.alloc()); }

sprite_fx_t* fx_sprite_try_alloc() { return s_sprite_fx_pool.lookup(s_sprite_fx_pool.try_alloc()); }

// Writes only the fields below. The entity, offset, flips and screen anchor are left as they are
// in the slot, so whoever needs them sets them afterwards.
void fx_sprite_fill(sprite_fx_t* s, u32 queue, const char* name, const vec3* pos, i32 depth) {
  s->desc.queue = queue;
  s->desc.depth = depth;
  s->desc.material = 1;
  s->desc.colour = 0xFFFFFFFF;
  s->desc.scale = 1.0f;
  s->desc.angle = 0.0f;
  s->anim.play_mode = FX_PLAY_ONCE;
  s->anim.time = 0;
  s->anim.anim = anim_find(name);
  // An unknown name gets length 0, which makes a play-once record finish on its first update.
  s->anim.length = s->anim.anim < 0 ? 0 : (u32)anim_get_length(s->anim.anim);
  s->pos = *pos;
  s->active = 1;
}

u32 fx_sprite_count() { return s_sprite_fx_pool.count; }

// Only the sign of x matters: a negative x gives 180 degrees, a positive one a full turn and zero
// gives 0.
f32 fx_angle_from_dir(const vec3* dir) {
  if (dir->x == 0.0f) return 0.0f;
  return atan2f(0.0f, -dir->x) * (180.0f / 3.14159265f) + 180.0f;
}

// Turns a screen point into a ground point by undoing the camera's rotation, in radians, about the
// point (240, 135). With no rotation and the camera at (1000, 500), the anchor (250, 140) becomes
// x = 1010, z = 505. Only the offset is truncated, so the camera's fraction is kept.
vec3 fx_screen_to_world(i32 ax, i32 ay, f32 cx, f32 cy, f32 rotation) {
  f64 c = cos(-(f64)rotation), s = sin(-(f64)rotation);
  f64 dx = (f64)ax - 240.0, dy = (f64)ay - 135.0;
  f64 x = (f64)cx + trunc(c * dx - s * dy);
  f64 z = (f64)cy + trunc(c * dy + s * dx);
  return vec3{(f32)x, 0.0f, (f32)z};
}

const char* fx_sprite_kind_name(u32 kind) { return kind < FX_SPRITE_KIND_COUNT ? k_kind_names[kind] : ""; }

void fx_motion_running_spawn(const vec3* pos, u8 flip) {
  if (sprite_fx_t* s = spawn(2, "fx_motion_running", pos, FX_DEPTH_GROUND)) s->desc.flip_x = flip;
}

void fx_motion_spawn(i32 index, vec3 pos) {
  if (index < 0 || index >= (i32)FX_MOTION_COUNT) return;
  spawn(2, k_motion_names[index], &pos, FX_DEPTH_GROUND);
}

u32 fx_pickup_spawn(entity_handle_t entity, const vec3* offset) {
  // A placeholder: the update overwrites both position and depth from the entity before drawing.
  // Only the offset shifts the sprite from there.
  vec3 origin = {0.0f, 0.0f, 0.0f};
  sprite_fx_t* s = spawn(2, "fx_pickup", &origin, 0);
  if (!s) return 0;
  // A looping record does not end by time; the update retires it when its entity can no longer be
  // found.
  s->anim.play_mode = FX_PLAY_LOOP;
  s->entity = entity;
  s->desc.offset = *offset;
  return s->handle_word;
}

void fx_warp_landing_spawn(u32 colour, const vec3* pos, const vec3* dir, i32 depth) {
  if (colour >= 6) return;
  if (sprite_fx_t* s = spawn(2, k_warp_landing_names[colour], pos, depth)) s->desc.angle = fx_angle_from_dir(dir);
}

void fx_sprite_spawn_named(u32 queue, const char* name, const vec3* pos, const vec3* dir, i32 depth, f32 scale,
                           u8 flip) {
  sprite_fx_t* s = spawn(queue, name, pos, depth);
  if (!s) return;
  s->desc.angle = fx_angle_from_dir(dir);
  s->desc.scale = scale;
  s->desc.flip_x = flip;
}

void fx_sprite_spawn_kind(u32 queue, u32 kind, const vec3* pos, u8 flip, i32 depth, f32 angle) {
  sprite_fx_t* s = spawn(queue, fx_sprite_kind_name(kind), pos, kind_depth(kind, depth));
  if (!s) return;
  s->desc.flip_x = flip;
  s->desc.angle = angle;
}

void fx_sprite_spawn_directed(u32 queue, u32 kind, const vec3* pos, const vec3* dir, i32 depth) {
  if (sprite_fx_t* s = spawn(queue, fx_sprite_kind_name(kind), pos, kind_depth(kind, depth))) {
    s->desc.angle = fx_angle_from_dir(dir);
  }
}

void fx_sprite_spawn_once(const char* name, vec3 pos, u32 queue, u32 material, u32 depth, f32 scale) {
  sprite_fx_t* s = spawn(queue, name, &pos, (i32)depth);
  if (!s) return;
  s->desc.material = material;
  s->desc.scale = scale;
}

// Places one random charge animation within the actor's "body" region. If the current tick has no
// such region, the rectangle stays zero and only the sideways scatter remains.
void fx_charge_sparks_spawn(const actor_t* a) {
  i32 anim = (i32)a->anim;
  i32 rect[4] = {0, 0, 0, 0};
  u16 regions = anim_count_regions(anim, a->tick);
  for (u16 i = 0; i < regions; ++i) {
    const anim_region_t* r = anim_get_region(anim, a->tick, i);
    if (r && strcmp(r->name, "body") == 0) {
      anim_find_region(rect, anim, a->tick, i);
      break;
    }
  }
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  i32 w = rect[2], h = rect[3];
  // With ox = 50, a box from 20 that is 10 wide has its centre at 25. The mirrored left edge is 50
  // + 25 - 5 = 70.
  if (a->facing) rect[0] = ox - (rect[0] + w / 2 - ox) - w / 2;  // mirrored about the origin column
  // All four numbers are drawn before the pool is asked for a slot, so a full pool does not shift
  // the game's random sequence.
  f32 f1 = (f32)game_rand() / 32767.0f;
  f32 f2 = (f32)game_rand() / 32767.0f;
  f32 f3 = (f32)game_rand() / 32767.0f;
  i32 r4 = game_rand();
  vec3 pos;
  // f2 adds a sideways scatter of up to 15 either way, so the spark can fall outside the box.
  pos.x = (f32)(i32)(a->pos.x - (f32)ox + (f32)rect[0]) + f1 * (f32)w + (f2 * 30.0f - 15.0f);
  // Converts a screen row back to a height. With z = 150, height 0, oy = 60 and a box top of 20,
  // the row is 110 and the height 40; f3 then moves it down through the box.
  pos.y = a->pos.z - (f32)(i32)(a->pos.z - (f32)oy - a->pos.y + (f32)rect[1]) - f3 * (f32)h;
  pos.z = a->pos.z;
  vec3 none = {0.0f, 0.0f, 0.0f};
  fx_sprite_spawn_named(2, k_charge_names[r4 % 7], &pos, &none, a->depth - 1, 1.0f, 0);
}

void fx_sprites_update() {
  u32 queued = 0;
  bool advance = fx_anim_advances();
  f32 cam_x, cam_y, cam_rotation;
  camera_view(&cam_x, &cam_y, &cam_rotation);
  sparse_array<sprite_fx_t>& pool = s_sprite_fx_pool;
  for (u32 i = 0; i < pool.used; ++i) {
    sprite_fx_t* s = &pool.items[i];
    if (!pool.live(s)) continue;
    if (s->active) {
      if (s->entity) {
        actor_t* a = entity_from_handle(s->entity);
        // The continue matters: falling through to the finish test below could queue the same
        // handle a second time.
        if (!a) {
          s->active = 0;
          s_sprite_free_queue[queued++] = s->handle_word;
          continue;
        }
        s->pos = a->pos;
        s->desc.depth = a->depth - 1;
      }
      // This comes after the entity step, so a record with both set takes its position from the
      // screen anchor.
      if (s->screen_space) {
        s->pos = fx_screen_to_world(s->anchor_x, s->anchor_y, cam_x, cam_y, cam_rotation);
      }
      s->desc.sprite = anim_get_sprite(s->anim.anim, s->anim.time);
      if (s->desc.sprite) {
        i32 ox, oy;
        actor_anim_origin(s->anim.anim, &ox, &oy);
        const vec3& o = s->desc.offset;
        // Height and z are truncated separately: z = 150.7 with height 20.9 gives 150 - 20 = 130,
        // while truncating the difference would give 129.
        f32 x = (f32)fx_trunc(o.x + s->pos.x);
        f32 y = (f32)fx_trunc(o.z + s->pos.z) - (f32)fx_trunc(o.y + s->pos.y);
        draw_sprite(s->desc.queue, s->desc.sprite, (u16)s->desc.material, (u16)s->desc.depth, x, y, (f32)ox,
                    (f32)oy, s->desc.angle, s->desc.scale, s->desc.scale, s->desc.flip_x, s->desc.flip_y,
                    s->desc.colour);
      }
      // Outside the sprite test, so time passes even on a tick that has no sprite to draw.
      if (advance) ++s->anim.time;
    }
    // Tested after the increment: an animation of length 5 is drawn at times 0 to 4 and retired in
    // the same update that draws the last.
    if (s->anim.play_mode == FX_PLAY_ONCE && s->anim.time >= s->anim.length) {
      s->active = 0;
      s_sprite_free_queue[queued++] = s->handle_word;
    } else if (s->anim.play_mode == FX_PLAY_LOOP) {
      s->anim.time = s->anim.length ? s->anim.time % s->anim.length : 0;  // a missing animation keeps time 0
    }
  }
  // Handles were queued rather than pointers, so each one is looked up again before it is freed.
  for (u32 q = 0; q < queued; ++q) pool.free(pool.lookup(s_sprite_free_queue[q]));
}
