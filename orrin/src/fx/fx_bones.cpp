// Bone projectiles of the skeleton boss.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "anim/anim.h"
#include "bosses/bosses.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"

// Throws a burst of bones out of an actor's body or gathers one into it, by the mode given at
// spawn. Scattered bones bounce until they settle, then the bone at index 0 leads its followers
// through the air and off to the right; gathered bones follow a fixed curve and end. All bursts
// share this pool, so its live count and the landed test span every bone in it. The leader signals
// the boss only when it is the last live record, so a gathering bone holds that back too.
sparse_array<fx_bone_t> s_bone_pool;

namespace {

const f32 k_deg = 0.017453292f;
const f32 k_two_pi = 6.2831855f;

// The "body" region of the actor's current frame as x, y, w, h; zeros without one.
void body_region(const actor_t* a, i32 rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  const i32 anim = (i32)a->anim;
  const u16 regions = anim_count_regions(anim, a->tick);
  for (u16 i = 0; i < regions; ++i) {
    const anim_region_t* r = anim_get_region(anim, a->tick, i);
    if (r && strcmp(r->name, "body") == 0) {
      anim_find_region(rect, anim, a->tick, i);
      return;
    }
  }
}

// The sprite of burst position i: nine small bones twice, then the long one.
sprite_t* bone_sprite(i32 i) {
  // Positions 0 to 8 and 9 to 17 both map to sprites 01 to 09, so position 13 gives 05.
  if (i >= 18) return sprite_find_by_name("bosses/ossvek/projectile_bone_02");
  char name[48];
  snprintf(name, sizeof name, "bosses/ossvek/particle_bone_%02d", i < 9 ? i + 1 : i - 8);
  return sprite_find_by_name(name);
}

void trail(const fx_bone_t* b) {
  // Tests the global frame, not the bone's age, so all trailing bones drop their afterimages on
  // the same frames.
  if (s_game.frame % 4 != 0) return;
  const sprite_t* s = b->sprite.sprite;
  fx_afterimage_desc_t d = {};
  d.start_colour = 0xFFE81880;
  d.pos = b->position;
  d.origin_x = s ? fx_trunc((f32)s->source_width * 0.5f) : 0;
  d.origin_y = s ? fx_trunc((f32)s->source_height * 0.5f) : 0;
  d.sprite = s;
  d.scale = 1.0f;
  d.angle = b->sprite.angle;
  d.life = 16;
  d.hero_colour = -1;
  d.facing = b->sprite.flip_x;
  d.fade = 1;
  fx_afterimage_spawn(b->sprite.queue, 10, (u32)(b->sprite.depth + 1), &d);
}

void draw(const fx_bone_t* b) {
  const sprite_desc_t& s = b->sprite;
  const f32 x = (f32)fx_trunc(b->position.x);
  draw_sprite_centered(s.queue, s.sprite, (u16)s.material, (u16)s.depth, x,
                       (f32)fx_trunc(b->position.z - b->position.y), s.angle, s.scale, s.scale, s.flip_x, s.flip_y,
                       s.colour);
  // The shadow: the same sprite in half-transparent black, drawn at the floor position without the
  // height and at a fixed depth.
  draw_sprite_centered(s.queue, s.sprite, (u16)s.material, 59600, x, (f32)fx_trunc(b->position.z), s.angle, s.scale,
                       s.scale, s.flip_x, s.flip_y, 0x80000000);
}

// Whether every live bone has landed (a gathering bone never does).
bool all_landed() {
  for (u32 i = 0; i < s_bone_pool.used; ++i) {
    const fx_bone_t& b = s_bone_pool.items[i];
    if (s_bone_pool.live((fx_bone_t*)&b) && !b.landed) return false;
  }
  return true;
}

// Mode 1: a back-out curve from the ring to the body over 180 frames.
bool gather(fx_bone_t* b) {
  trail(b);
  const f32 t = (f32)b->age / (f32)FX_BONE_GATHER_FRAMES - 1.0f;
  // Runs from 0 at t = -1 to 1 at t = 0, passing 1 on the way: at age 90, t = -0.5 and e is about
  // 1.07, so the bone overshoots its home by 7% and drifts back.
  const f32 e = (2.5707965f * t + 1.5707964f) * t * t + 1.0f;
  b->position.x = b->start.x * (1.0f - e) + b->home.x * e;
  b->position.y = b->start.y * (1.0f - e) + b->home.y * e;
  b->position.z = b->start.z * (1.0f - e) + b->home.z * e;
  b->sprite.angle += b->spin;
  ++b->age;
  b->spin = (b->spin + 2.0f * game_randf() - 1.0f) * 0.98f;
  return b->age >= FX_BONE_GATHER_FRAMES;
}

// The leader of a landed swarm: a figure of eight over the stage, then off to
// the right; alone at last, it goes and tells the boss.
bool lead(fx_bone_t* b) {
  const f32 cam_x = s_camera.pos.x;
  const f32 u = (f32)b->age / 60.0f - 0.5f;
  // x completes one swing in 240 ticks and y two, which draws the eight. At age 90, u = 1, so the
  // target is 100 right of the camera at height 112.5.
  const f32 tx = sinf(u * 0.25f * k_two_pi) * 100.0f + cam_x;
  const f32 ty = sinf(u * 0.5f * k_two_pi) * 37.5f + 112.5f;
  b->velocity = {0.0f, 0.0f, 0.0f};
  if (b->age < 240) {
    // The blend starts at 0.01 and reaches 1 at age 240, so the bone eases from where it landed
    // onto the curve without a jump.
    const f32 e = math_ease_clamped((f32)b->age, 0.0f, 240.0f, 0.01f, 1.0f, MATH_EASE_QUAD_IN);
    b->position.x = e * tx + (1.0f - e) * b->position.x;
    b->position.y = e * ty + (1.0f - e) * b->position.y;
    b->spin += 2.0f * game_randf() - 1.0f;
    return false;
  }
  if (b->age == 240) sound_play(sound_find("sfx_boss_ossvek_float_exit"), nullptr);
  b->spin += 2.0f * game_randf() - 1.0f;
  const f32 e = math_ease_clamped((f32)b->age, 240.0f, 300.0f, 0.01f, 1.0f, MATH_EASE_QUAD_IN);
  b->position.x = tx + 480.0f * e;
  b->position.y = ty;
  // Ended bones are freed after the pool walk, so the leader sees the last follower gone on a
  // later tick. Until then it keeps flying at least 380 right of the camera, beyond the line at
  // 240 that followers must cross to end.
  if (s_bone_pool.count != 1) return false;
  boss_ossvek_swarm_gone_set(1);
  return true;
}

// A follower of a landed swarm: drawn towards its leader, harder the further it is.
bool follow(fx_bone_t* b) {
  const fx_bone_t* leader = s_bone_pool.lookup(b->leader);
  // With its leader gone a bone is drawn to its own position, so the distance and the pull are
  // both zero.
  const f32 lx = leader ? leader->position.x : b->position.x, ly = leader ? leader->position.y : b->position.y;
  const f32 dx = lx - b->position.x, dy = ly - b->position.y;
  const f32 d = sqrtf(dx * dx + dy * dy);
  // Higher indices fly faster, which strings the swarm out. At distance 75, index 10 and age 120
  // the pull is 0.5 * 10.2 * 0.5 = 2.55 per tick.
  const f32 k = math_remap_clamped(d, 0.0f, 150.0f, 0.0f, 1.0f) *
                math_remap_clamped((f32)b->index, 0.0f, 25.0f, 5.0f, 18.0f) *
                math_remap_clamped((f32)b->age, 0.0f, 240.0f, 0.0f, 1.0f);
  const f32 a = atan2f(dy, dx);
  b->velocity.x = cosf(a) * k;
  b->velocity.y = sinf(a) * k;
  b->spin += 2.0f * game_randf() - 1.0f;
  return b->age > 240 && b->position.x > s_camera.pos.x + 240.0f;
}

// Mode 0: tumbling, bouncing, landing, then swarming.
bool scatter(fx_bone_t* b) {
  b->sprite.angle += b->spin;
  b->position.x += b->velocity.x, b->position.y += b->velocity.y, b->position.z += b->velocity.z;
  if (b->position.y <= 0.0f) {
    b->position.y = 0.0f;
    b->velocity.x *= 0.75f, b->velocity.z *= 0.75f, b->spin *= 0.75f;
    b->velocity.y *= -0.5f;
    // Half the impact speed comes back: hitting at 3 rebounds at 1.5 and bounces again, hitting at
    // 1.6 rebounds at 0.8 and settles.
    if (!(b->velocity.y >= 1.0f) && !b->landed) {
      b->landed = 1;
      b->position.y = 1.0f;
      // From here age counts ticks since this bone's own landing, which times the flight in lead
      // and follow.
      b->age = 0;
      // landed is set before this test, so the last bone to settle counts itself and starts the
      // sound.
      if (all_landed()) sound_play(sound_find("sfx_boss_ossvek_float_start"), nullptr);
    }
  }
  bool ended = false;
  if (b->landed) {
    trail(b);
    ended = b->index == 0 ? lead(b) : follow(b);
  }
  ++b->age;
  b->velocity.x *= 0.98f, b->velocity.z *= 0.98f, b->spin *= 0.98f;
  b->velocity.y -= 0.15f;
  return ended;
}

}  // namespace

void fx_bone_burst_spawn(const actor_t* a, f32 factor, u32 mode) {
  i32 rect[4];
  body_region(a, rect);
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  // The left edge and top height of the body region in the world. With the actor at x 100, y 0,
  // origin (32, 60) and region (20, 10, 24, 40), bones fall within x 88 to 112 and height 10 to
  // 50.
  const f32 cx = a->pos.x - (f32)ox + (f32)rect[0], ch = a->pos.y + (f32)oy - (f32)rect[1], z = a->pos.z;
  const f32 rw = (f32)rect[2], rh = (f32)rect[3];
  u32 leader = 0;
  for (i32 i = 0; i < (i32)FX_BONE_BURST; ++i) {
    vec3 start, home;
    if (mode == 0) {
      const f32 f1 = game_randf(), f2 = game_randf();
      start = {cx + f1 * rw, ch - f2 * rh, z};
      home = {cx, ch, z};
    } else {
      const f32 ring = game_randf() * 360.0f * k_deg;
      start = {s_camera.pos.x + 240.0f * cosf(ring), s_camera.pos.y + 240.0f * sinf(ring), z};
      const f32 f2 = game_randf(), f3 = game_randf();
      home = {cx + f2 * rw, ch - f3 * rh, z};
    }
    fx_bone_t* b = s_bone_pool.lookup(s_bone_pool.try_alloc());
    // Nothing is freed during the loop, so if position 0 finds no room the rest find none either,
    // and no bone is left without a leader.
    if (!b) continue;
    b->sprite.colour = 0xFFFFFFFF;
    b->sprite.scale = 1.0f;
    b->sprite.queue = a->queue;
    b->sprite.depth = a->depth;
    b->sprite.material = 1;
    b->sprite.sprite = bone_sprite(i);
    b->mode = mode;
    b->home = home;
    b->start = b->position = start;
    b->sprite.angle = game_randf() * 360.0f;
    // The sign of factor sets the direction; the speed is 1 to 5 times its size.
    b->velocity.x = (game_randf() * 4.0f + 1.0f) * factor;
    b->velocity.y = game_randf() * 4.0f + 1.0f;
    b->velocity.z = game_randf() - 0.5f;
    b->spin = game_randf() * 30.0f - 15.0f;
    b->index = i;
    // Taken before the next line so that the first bone names itself as leader.
    if (i == 0) leader = b->handle_word;
    b->leader = leader;
  }
}

void fx_bone_projectiles_update() {
  fx_pool_update(&s_bone_pool, [](fx_bone_t* b) {
    // Drawn before it moves, so a new bone appears at its start position first.
    draw(b);
    return b->mode == 1 ? gather(b) : scatter(b);
  });
}
