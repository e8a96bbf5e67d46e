// The balloon phase's targets: clown grells hanging from bunches of three
// balloons, bobbing about a hover centre and throwing pies at the carts. A
// grell falls when hit three times or when its bunch is gone; a pie grows as
// it flies for 180 ticks and hurts every rider by 2 when it arrives.
//
// The grells use the enemy record's layout but live in the stage's own pool;
// only this file moves, animates and draws them. Everything here is in view
// coordinates: a grell's pos.x and pos.y are its view x and y, pos.z a depth
// that decays to 0.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "props/props.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Angles are kept in degrees for drawing and multiplied by DEG just before each sine or cosine,
// while the camera's own rotation is in radians and goes through RAD_TO_DEG.
const f32 DEG = 0.017453292f, RAD_TO_DEG = 57.29578f;
const f64 TAU = 6.283185307179586;
const u32 QUEUE_ACTORS = 4, QUEUE_PIES_LATE = 3;
const u16 MATERIAL_SPRITE = 1, MATERIAL_SOLID = 12;
const i32 DEPTH_GRELL = 30000, DEPTH_BALLOONS = 30001, DEPTH_EFFECT = 27500;
// The gains are pixels per tick, added once a tick: a released bunch, whose speed starts at 0,
// rises by 0, 0.25, 0.5 and so on. The two limits lie well outside the view so that a sprite is
// out of sight before its record is freed.
const f32 FALL_GONE_Y = 540.0f, RISE_GONE_Y = -270.0f, RISE_GAIN = 0.25f, FALL_GAIN = 0.25f;
// A hovering grell closes 4% of the gap to its moving target each tick: from 100 pixels off it
// moves 4, then 3.84. The same easing therefore brings it in from its entry point and smooths the
// swing.
const f32 HOVER_EASE = 0.04f, HOVER_SWING_X = 150.0f, HOVER_SWING_Y = 25.0f;
const f32 PIE_FLIGHT = 180.0f, PIE_TOP_Y = 40.0f, PIE_DAMAGE = 2.0f;
const i32 HIT_BLINK_NONE = 0;
const u32 EFFECTS_MAX = 2000;

// The order is a rule: even slots loop while a count of balloons is left, and the odd slot after
// each is the pop that ends that count. Stepping the slot by one after a pop gives the next
// smaller bunch.
const char* const k_balloon_anims[6] = {"balloons_3", "balloons_pop_3", "balloons_2",
                                        "balloons_pop_2", "balloons_1", "balloons_pop_1"};

// The camera's roll in degrees. Grells and bunches take it as their angle, and their fall and rise
// directions are derived from it, so they stay upright relative to the turned view.
f32 camera_degrees() { return s_camera.rotation * RAD_TO_DEG; }

// Tick `tick` of `length` one step on, looping; an empty animation holds tick 0.
u32 loop_tick(u32 tick, i64 length) { return length >= 1 ? (u32)((tick + 1) % (u64)length) : 0; }

// The state's animation is looked up in state_anims, so those ids must be filled in first. Length,
// tick and sprite change together, which keeps a tick of the old animation from being read against
// the new one.
void grell_set_anim(enemy_t* g, u32 which) {
  actor_t& a = g->actor;
  a.anim = a.state_anims[which];
  a.anim_length = (u32)anim_get_length((i32)a.anim);
  a.tick = 0;
  a.sprite = anim_get_sprite((i32)a.anim, 0);
}

// The state number doubles as the index into state_anims, so the state constants and the order in
// coaster_grell_set_anims have to change together.
void grell_set_state(enemy_t* g, u32 state) {
  g->state = state;
  g->state_frames = 0;
  grell_set_anim(g, state);
}

// A grell beaten in any way starts falling and counts toward the quota once.
void grell_fall(enemy_t* g) {
  // Both callers test that the grell is not falling yet before they come here, and setting the
  // state first is what makes that test hold afterwards. Without it, a grell shot dead whose bunch
  // also goes would be counted twice.
  grell_set_state(g, COASTER_GRELL_FALL);
  ++s_coaster.phase.grells_defeated;
  sound_play_by_name("sfx_grell_vox_fall", nullptr);
}

void player_set_anim(anim_player_t* p, i32 anim) {
  p->anim = anim;
  p->length = (u32)anim_get_length(anim);
  p->time = 0;
}

// The six animation ids are stored as raw integers in the bytes of player.name, not as text. They
// are copied out with memcpy because those bytes are not declared as integers.
i32 balloon_anim(const coaster_balloon_t* b, u32 slot) {
  i32 ids[6];
  memcpy(ids, b->player.name, sizeof ids);
  return ids[slot];
}

}  // namespace

// An explosion fixed to the view. The view's y travels in the vector's z, with the anchor repeated
// in whole pixels. With 2000 effects already live, or no free record, it is dropped silently, so
// callers cannot rely on it appearing.
void coaster_explosion_at(const char* name, f32 x, f32 y) {
  if (fx_sprite_count() >= EFFECTS_MAX) return;
  sprite_fx_t* fx = fx_sprite_try_alloc();
  if (!fx) return;
  const vec3 at = {x, 0.0f, y};
  fx_sprite_fill(fx, 2, name, &at, DEPTH_EFFECT);
  fx->screen_space = 1;
  fx->anchor_x = prop_whole(x);
  fx->anchor_y = prop_whole(y);
}

// Has to run before anything is spawned: coaster_grell_spawn and coaster_pie_spawn both refuse to
// work on a pool without storage.
void coaster_grell_pools_reset() {
  // A restore runs the set-up again: the storage held is emptied, not made twice.
  if (s_coaster.grells.items) {
    s_coaster.grells.clear();
  } else {
    s_coaster.grells.create(COASTER_GRELL_CAPACITY);
  }
  if (s_coaster.balloons.items) {
    s_coaster.balloons.clear();
  } else {
    s_coaster.balloons.create(COASTER_BALLOON_CAPACITY);
  }
  if (s_coaster.pies.items) {
    s_coaster.pies.clear();
  } else {
    s_coaster.pies.create(COASTER_PIE_CAPACITY);
  }
}

// Each pool is tested on its own, so this also works when only some of them were created.
void coaster_grell_pools_free() {
  if (s_coaster.grells.items) s_coaster.grells.destroy();
  if (s_coaster.balloons.items) s_coaster.balloons.destroy();
  if (s_coaster.pies.items) s_coaster.pies.destroy();
}

// Index 0 is the hover, 1 the throw and 2 the fall, matching the state numbers that
// grell_set_state uses as indices.
void coaster_grell_set_anims(enemy_t* g) {
  g->actor.state_anims[0] = (u32)anim_find("grell_clown_balloon_idle");
  g->actor.state_anims[1] = (u32)anim_find("grell_clown_balloon_throw");
  g->actor.state_anims[2] = (u32)anim_find("grell_clown_knockdown");
}

// Puts a grell at its entry point and lets the hover easing carry it to the centre. Both pools are
// checked for room before either allocation, so the two lookups below can be used without a test
// and a grell is never left without its bunch. Returns false, with nothing allocated, when there
// is no room or no storage.
bool coaster_grell_spawn(f32 entry_x, f32 entry_y, f32 centre_x, f32 centre_y) {
  sparse_array<enemy_t>& grells = s_coaster.grells;
  sparse_array<coaster_balloon_t>& bunches = s_coaster.balloons;
  // A grell without room for itself and its bunch is not spawned and not counted.
  if (!grells.items || !bunches.items || grells.full() || bunches.full()) return false;
  const u32 handle = grells.try_alloc();
  enemy_t* g = grells.lookup(handle);
  enemy_reset_record(g);
  // The ids come after the record's reset and before the first grell_set_state, which reads them.
  coaster_grell_set_anims(g);
  // For a draw of 0 or more, the first throw comes 60 to 239 ticks into the hover, which keeps
  // grells spawned together from throwing in step.
  g->boss_counter[COASTER_GRELL_THROW_TIMER] = game_rand() % 180 + 60;
  // The swing's period, from 10 up to 12 for draws up to 32767. At 10, the sideways swing takes
  // 600 ticks and the vertical one 480, so the path does not simply retrace a line.
  g->boss_float = 10.0f + 2.0f * (f32)game_rand() / 32767.0f;
  g->boss_counter[COASTER_GRELL_PHASE_Y] = game_rand() % 2;
  g->boss_counter[COASTER_GRELL_PHASE_X] = game_rand() % 2;

  actor_t& a = g->actor;
  a.pos = vec3{entry_x, entry_y, 0.0f};
  g->destination = vec3{centre_x, centre_y, 0.0f};
  grell_set_state(g, COASTER_GRELL_HOVER);
  a.alive = 1;
  a.queue = QUEUE_ACTORS;
  a.depth_override = DEPTH_GRELL;
  a.kind = ENTITY_ENEMY;
  a.handle = handle;
  g->health = 3.0f;
  a.flash_colour = 0x00FFFFFF;  // white, its opacity switched by the hit blink

  // Grell and bunch refer to each other by handle: the bunch follows its owner, and the grell
  // reaches its partner to let it go.
  const u32 bunch = bunches.try_alloc();
  coaster_balloon_t* b = bunches.lookup(bunch);
  i32 ids[6];
  for (u32 i = 0; i < 6; ++i) ids[i] = anim_find(k_balloon_anims[i]);
  memcpy(b->player.name, ids, sizeof ids);
  player_set_anim(&b->player, ids[0]);
  b->desc.depth = DEPTH_BALLOONS;
  b->desc.colour = 0xFFFFFFFF;
  b->desc.scale = 1.0f;
  b->balloons_left = 3;
  b->owner = handle;
  b->anim_slot = 0;
  b->pos[0] = entry_x, b->pos[1] = entry_y;
  b->rise_speed = 0.0f;
  g->partner = bunch;
  return true;
}

// Advances the animation by one tick after the grell was drawn, and throws the pies on the way. A
// throw plays once and returns to the hover, a hover loops, and a fall stops at its tag.
void coaster_grell_animate(enemy_t* g) {
  actor_t& a = g->actor;
  const i32 anim = (i32)a.anim;
  const i64 length = anim_get_length(anim);
  if (g->state == COASTER_GRELL_THROW) {
    i32 ox = 0, oy = 0;
    actor_anim_origin(anim, &ox, &oy);
    const coaster_ipoint_t centre = {prop_whole(a.pos.x), prop_whole(a.pos.y)};
    // The anchors are read at the current tick before it advances, so a throw marker on one tick
    // releases its pie once per throw.
    const u16 anchors = anim_count_markers(anim, a.tick, ANIM_MARKER_ANCHOR);
    for (u16 n = 0; n < anchors; ++n) {
      const anim_anchor_t* anchor = anim_get_anchor(anim, a.tick, n);
      if (!anchor || strcmp(anchor->name, "throw") != 0) continue;
      const coaster_ipoint_t hand = {prop_whole((f32)(anchor->x - ox) + a.pos.x),
                                     prop_whole((f32)(anchor->y - oy) + a.pos.y)};
      // Anchor coordinates belong to the unturned sprite. Turning the hand about the grell's
      // centre by its drawn angle makes the pie leave from where the hand is seen.
      const coaster_ipoint_t from = coaster_rotate_point(hand, centre, a.angle);
      const f32 target_x = 120.0f + 255.0f * (f32)game_rand() / 32767.0f;
      coaster_pie_spawn(from.x, from.y, target_x, 175.0f, PIE_FLIGHT);
    }
    ++a.tick;
    if ((i64)a.tick >= length) grell_set_state(g, COASTER_GRELL_HOVER);
  } else if (g->state == COASTER_GRELL_FALL) {
    // The knockdown plays up to its "falling" tag and holds there.
    if ((i32)a.tick < anim_find_tag(anim, "falling")) a.tick = loop_tick(a.tick, length);
  } else {
    a.tick = loop_tick(a.tick, length);
  }
  // Reads a.anim again instead of the local copy, because the end of a throw has just switched the
  // grell to the hover animation.
  a.sprite = anim_get_sprite((i32)a.anim, a.tick);
}

// One tick for each grell: move, set the blink, draw, animate, then check for defeat. The angle is
// set before drawing and animating, since both the sprite and the throwing hand use it. Grells
// past the bottom limit are collected by handle and freed once the walk is over, so the pool does
// not change under it.
void coaster_grells_update() {
  sparse_array<enemy_t>& pool = s_coaster.grells;
  if (!pool.items) return;
  const f64 t = (f64)s_game.frame;
  u32 gone[COASTER_GRELL_CAPACITY];
  u32 n = 0;
  pool.walk([&](enemy_t* g) {
    actor_t& a = g->actor;
    if (g->state == COASTER_GRELL_FALL) {
      // Toward the bottom of the turned view, faster each tick.
      const f32 step = (f32)g->boss_counter[COASTER_GRELL_FALL_TICKS] * FALL_GAIN;
      // With the camera level this is 90 degrees, so the whole step goes into y, which grows
      // downward.
      const f32 down = (a.angle + 90.0f) * DEG;
      a.pos.x += cosf(down) * step;
      a.pos.y += sinf(down) * step;
      ++g->boss_counter[COASTER_GRELL_FALL_TICKS];
      if (a.pos.y > FALL_GONE_Y) g->health = 0.0f;
    } else {
      f32 tx = g->destination.x, ty = g->destination.y;
      const f64 period = (f64)g->boss_float;
      if (period >= 1.0) {  // a shorter period holds the centre
        tx += HOVER_SWING_X * (f32)sin(TAU * (g->boss_counter[COASTER_GRELL_PHASE_X] + t / (60.0 * period)));
        ty += HOVER_SWING_Y * (f32)sin(TAU * (g->boss_counter[COASTER_GRELL_PHASE_Y] + t / (48.0 * period)));
      }
      a.pos.x = tx * HOVER_EASE + a.pos.x * (1.0f - HOVER_EASE);
      a.pos.y = ty * HOVER_EASE + a.pos.y * (1.0f - HOVER_EASE);
      a.pos.z *= 1.0f - HOVER_EASE;
      // The timer only runs down while hovering, so a throw in progress is not restarted. It is
      // drawn anew as the throw begins.
      if (g->state == COASTER_GRELL_HOVER && --g->boss_counter[COASTER_GRELL_THROW_TIMER] < 1) {
        grell_set_state(g, COASTER_GRELL_THROW);
        g->boss_counter[COASTER_GRELL_THROW_TIMER] = game_rand() % 180 + 60;
      }
    }
    // Only the opacity byte is cleared, so the white stays. A hit sets the timer to 4, and halving
    // gives 2, 1, 1, 0: the flash shows on the first and fourth tick and not on the two between.
    a.flash_colour &= 0x00FFFFFFu;
    if ((i32)a.flash_timer > HIT_BLINK_NONE) {
      if ((i32)((f32)a.flash_timer * 0.5f) % 2 == 0) a.flash_colour |= 0xFF000000u;
      --a.flash_timer;
    }
    a.angle = camera_degrees();
    coaster_actor_draw(g);
    coaster_grell_animate(g);
    if (g->health <= 0.0f && g->state != COASTER_GRELL_FALL) {
      grell_fall(g);
      if (coaster_balloon_t* b = s_coaster.balloons.lookup(g->partner)) b->owner = 0;  // the balloons fly away
    }
    ++g->state_frames;
    if (a.pos.y > FALL_GONE_Y) gone[n++] = g->handle_word;
  });
  for (u32 i = 0; i < n; ++i) {
    if (enemy_t* g = pool.lookup(gone[i])) pool.free(g);
  }
}

// A held bunch copies its grell's position; a released one accelerates upward until it leaves the
// view. It also steps the pop animations that coaster_bullet_hit starts, and drops the grell when
// the last balloon has popped.
void coaster_balloons_update() {
  sparse_array<coaster_balloon_t>& pool = s_coaster.balloons;
  if (!pool.items) return;
  u32 gone[COASTER_BALLOON_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_balloon_t* b) {
    bool remove = false;
    const enemy_t* held = s_coaster.grells.items ? s_coaster.grells.lookup(b->owner) : nullptr;
    // Owner 0 means the grell let go when it was beaten. An owner that cannot be found or is no
    // longer alive releases the bunch as well.
    if (b->owner && held && held->actor.alive) {
      b->pos[0] = held->actor.pos.x;
      b->pos[1] = held->actor.pos.y;
    } else {
      // Upward in the turned view: with the camera level this is -90 degrees, which lowers y.
      const f32 up = (b->desc.angle - 90.0f) * DEG;
      b->pos[0] += b->rise_speed * cosf(up);
      b->pos[1] += b->rise_speed * sinf(up);
      b->rise_speed += RISE_GAIN;
      remove = b->pos[1] < RISE_GONE_Y;
    }
    if (!remove) {
      b->desc.angle = camera_degrees();
      b->desc.sprite = anim_get_sprite(b->player.anim, b->player.time);
      if (b->desc.sprite) {
        i32 ox = 0, oy = 0;
        actor_anim_origin(b->player.anim, &ox, &oy);
        draw_sprite(QUEUE_ACTORS, b->desc.sprite, MATERIAL_SPRITE, (u16)DEPTH_BALLOONS, (f32)prop_whole(b->pos[0]),
                    (f32)prop_whole(b->pos[1]), (f32)ox, (f32)oy, b->desc.angle, 1.0f, 1.0f, 0, 0, 0xFFFFFFFF);
      }
      if (b->anim_slot % 2 == 0) {
        b->player.time = loop_tick(b->player.time, b->player.length);
      } else if (++b->player.time > b->player.length) {
        // A pop played: the next count's bunch, or with the last one gone, none.
        if (b->anim_slot == 5) {
          remove = true;
        } else {
          ++b->anim_slot;
          player_set_anim(&b->player, balloon_anim(b, b->anim_slot));
          b->desc.sprite = anim_get_sprite(b->player.anim, 0);
        }
      }
    }
    if (!remove) return;
    enemy_t* g = s_coaster.grells.items ? s_coaster.grells.lookup(b->owner) : nullptr;
    // A bunch that still has an owner here was shot away, so its grell falls even with health
    // left. One that flew off after its grell was beaten has owner 0 and counts nothing.
    if (b->owner && g && g->state != COASTER_GRELL_FALL) grell_fall(g);
    gone[n++] = b->handle_word;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_balloon_t* b = pool.lookup(gone[i])) pool.free(b);
  }
}

// The pie keeps its start and target, and coaster_pies_update works out each position from its
// age, so nothing accumulates from tick to tick.
void coaster_pie_spawn(i32 start_x, i32 start_y, f32 target_x, f32 target_y, f32 flight) {
  sparse_array<coaster_pie_t>& pool = s_coaster.pies;
  if (!pool.items) return;
  coaster_pie_t* p = pool.lookup(pool.try_alloc());
  if (!p) return;  // a throw that finds the pool full is skipped
  player_set_anim(&p->player, anim_find("coaster_pie"));
  p->desc.sprite = anim_get_sprite(p->player.anim, 0);
  p->desc.queue = QUEUE_ACTORS;
  p->desc.scale = 0.5f;
  p->desc.colour = 0xFFFFFFFF;
  p->age = 0;
  p->hits_left = 1;
  p->target[0] = target_x, p->target[1] = target_y;
  p->flight = (i32)flight;
  p->pos[0] = p->start[0] = (f32)start_x;
  p->pos[1] = p->start[1] = (f32)start_y;
}

// Flies each pie in two halves: x runs evenly from start to target, while y follows a sine up to
// 40 and a cosine down to the target. Both halves meet at the midpoint. A pie ends either by
// arriving or by being shot, and its age decides which.
void coaster_pies_update() {
  sparse_array<coaster_pie_t>& pool = s_coaster.pies;
  if (!pool.items) return;
  u32 gone[COASTER_PIE_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_pie_t* p) {
    const f32 a = (f32)p->age, f = (f32)p->flight, half = f * 0.5f;
    const f32 mid_x = (p->start[0] + p->target[0]) / 2.0f;
    // A flight below one tick arrives at once.
    p->desc.scale = f >= 1.0f ? a / f * 0.5f + 0.5f : 1.0f;
    if (a < half) {
      const f32 k = a / half, s = sinf(k * 1.5707964f);
      p->pos[0] = (1.0f - k) * p->start[0] + k * mid_x;
      p->pos[1] = (1.0f - s) * p->start[1] + s * PIE_TOP_Y;
      p->desc.queue = QUEUE_ACTORS;
    } else {
      // The guard covers a flight of 0, where the second half has no length and the pie counts as
      // already there.
      const f32 k = f - half > 0.0f ? (a - half) / (f - half) : 1.0f, c = cosf(k * 1.5707964f);
      p->pos[0] = (1.0f - k) * mid_x + k * p->target[0];
      p->pos[1] = (1.0f - c) * p->target[1] + c * PIE_TOP_Y;
      p->desc.queue = QUEUE_PIES_LATE;
    }
    p->desc.depth = DEPTH_GRELL - (i32)p->age;
    p->desc.sprite = anim_get_sprite(p->player.anim, p->player.time);
    if (p->desc.sprite) {
      i32 ox = 0, oy = 0;
      actor_anim_origin(p->player.anim, &ox, &oy);
      draw_sprite(p->desc.queue, p->desc.sprite, MATERIAL_SPRITE, (u16)p->desc.depth, (f32)prop_whole(p->pos[0]),
                  (f32)prop_whole(p->pos[1]), (f32)ox, (f32)oy, 0.0f, p->desc.scale, p->desc.scale, 0, 0,
                  0xFFFFFFFF);
    }
    p->player.time = loop_tick(p->player.time, p->player.length);
    // Arrival uses up the remaining hit, so both ways of ending share the code below. A pie shot
    // on its very last tick has a equal to f and still counts as arrived.
    if (a >= f) p->hits_left = 0;
    if (p->hits_left > 0) {
      ++p->age;
      return;
    }
    coaster_explosion_at("fx_explosion_2", p->pos[0], p->pos[1]);
    sound_play_by_name("sfx_explosion_sharp_short", nullptr);
    if (a < f) {
      coaster_explosion_at("fx_explosion_2", p->pos[0], p->pos[1]);  // shot down: harmless
    } else {
      coaster_riders_damage(PIE_DAMAGE);
      s_camera.shake = {10.0f, 10.0f};
      rumble_impact(vec2{10.0f, 10.0f});
      coaster_explosion_at("fx_explosion_1", p->pos[0], p->pos[1]);
      sound_play_by_name("sfx_explosion_sharp_long", nullptr);
    }
    gone[n++] = p->handle_word;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_pie_t* p = pool.lookup(gone[i])) pool.free(p);
  }
}

// Draws an actor at whole pixels. A nonzero depth_override replaces the depth, and the bias is
// added in both cases.
void coaster_actor_draw(const enemy_t* e) {
  const actor_t& a = e->actor;
  if (!a.sprite) return;
  i32 depth = a.depth;
  if (a.depth_override != 0) depth = a.depth_override;
  depth += a.depth_bias;
  i32 ox = 0, oy = 0;
  actor_anim_origin((i32)a.anim, &ox, &oy);
  const f32 x = (f32)prop_whole(a.pos.x + a.draw_offset.x), y = (f32)prop_whole(a.pos.y + a.draw_offset.y);
  draw_sprite(a.queue, a.sprite, (u16)a.material, (u16)depth, x, y, (f32)ox, (f32)oy, a.angle, a.scale, a.scale,
              a.facing, a.flip_y, a.colour);
  // The flash repeats the sprite in a solid colour with the same place, turn, scale and flips, so
  // it covers exactly the same shape. At zero opacity the second draw is skipped.
  if (colour_alpha(a.flash_colour) != 0) {
    draw_sprite(a.queue, a.sprite, MATERIAL_SOLID, (u16)depth, x, y, (f32)ox, (f32)oy, a.angle, a.scale, a.scale,
                a.facing, a.flip_y, a.flash_colour);
  }
}
