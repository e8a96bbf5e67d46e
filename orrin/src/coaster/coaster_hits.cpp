// What a hit on the coaster stage pays (points, a floating score in the
// shooter's colour, the hit streak and super meter), the floating scores
// themselves, and the damage that reaches the riders: every player at once,
// a life lost at no health, the ride left without lives.
#include <math.h>
#include <stdio.h>

#include <string.h>

#include "anim/anim.h"
#include "coaster/coaster.h"
#include "draw/color.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "hud/hud.h"
#include "math/collision2d.h"
#include "players/players.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 SCORE_LIFETIME = 60;
const u32 QUEUE_VIEW = 3;
// The font pages hold straight alpha: the glyphs are alpha-blended sprites.
const u16 MATERIAL_TEXT = 1, DEPTH_SCORE = 500;
// From empty, the super meter takes 50 hits to fill.
const f32 SUPER_PER_HIT = 4.0f, SUPER_FULL = 200.0f;
const i32 LIVES_FLASH_TICKS = 180;
const f64 TAU = 6.283185307179586;
const i32 DEPTH_HIT = 27500;
const f32 BODY_RADIUS = 10.0f;
const i32 PAY_BALLOON = 50, PAY_BODY = 10, PAY_BODY_LAST = 100, PAY_PIE = 1, PAY_EYE = 10;
const f32 EYE_RADIUS = 15.0f, EYE_SPLASH_SPEED = 5.0f, EYE_SPLASH_SPREAD = 4.0f;
const u32 QUEUE_EYE = 4, EYE_SPLASH_COUNT = 5, EYE_HIT_TICKS = 60;
const i32 EYE_SPLASH_LIFE = 30;

// Indexed by rider colour, not by player slot.
const char* const k_hit_effects[COASTER_RIDERS] = {"bullet_red_hit",  "bullet_blue_hit",   "bullet_black_hit",
                                                   "bullet_pink_hit", "bullet_yellow_hit", "bullet_green_hit"};

f32 distance(f32 ax, f32 ay, f32 bx, f32 by) { return sqrtf((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// A colour outside the table shows no effect, which keeps the index in range.
void hit_effect(f32 x, f32 y, u32 colour) {
  if (colour >= COASTER_RIDERS) return;
  const vec3 at = {x, 0.0f, y}, still = {0.0f, 0.0f, 0.0f};
  fx_sprite_spawn_named(QUEUE_VIEW, k_hit_effects[colour], &at, &still, DEPTH_HIT, 1.0f, 0);
}

// A bullet at (x, y) against the eye. The beaten eye still flashes and
// bleeds, but loses no health and pays nothing.
void eye_hit(f32 x, f32 y, i32 slot, u32 colour) {
  enemy_t& eye = s_coaster.eye;
  // The bullet counts as a point that must lie less than 15 pixels from the eye's centre.
  const f32 ex = eye.actor.pos.x, ey = eye.actor.pos.y;
  const f32 reach = distance(x, y, ex, ey);
  if (!(reach < EYE_RADIUS)) return;
  eye.actor.flash_timer = 4;
  sound_play_by_name("sfx_grell_impact_bullet", nullptr);
  sound_play_by_name("sfx_boss_blinkor_squish", nullptr);
  hit_effect(x, y, colour);
  // Read once before the health changes, so the same answer decides both the loss of health and
  // the pay.
  const bool beaten = eye.state == COASTER_EYE_BEATEN;
  if (!beaten) eye.health -= 1.0f;
  // Particles thrown away from the eye's centre, in the world's upward height.
  const vec3 at = {x, 270.0f - y, 270.0f};
  // Scales the offset from the centre to a speed of 5. A hit 6 right and 8 below is 10 away, so k
  // is 0.5 and the push is 3 right and 4 down. A dead-centre hit has no direction and gets no
  // push, which avoids dividing by 0.
  const f32 k = reach > 0.0f ? EYE_SPLASH_SPEED / reach : 0.0f;
  const vec3 push = {(x - ex) * k, -(y - ey) * k, 0.0f};
  fx_particles_emit(QUEUE_EYE, &at, &push, EYE_SPLASH_COUNT, EYE_SPLASH_SPREAD, EYE_SPLASH_LIFE, 0);
  if (slot >= 0 && slot < (i32)COASTER_RIDERS) s_coaster.eye_hits[slot] = {EYE_HIT_TICKS, 1};
  if (!beaten) coaster_award(x, y, slot, colour, PAY_EYE, 0);
}

// Where a shot pops a bunch's next balloon: its "pop" anchor, turned with the bunch.
coaster_ipoint_t pop_point(const coaster_balloon_t* b) {
  const i32 anim = b->player.anim;
  i32 ox = 0, oy = 0;
  actor_anim_origin(anim, &ox, &oy);
  // Without a "pop" anchor on this tick, the point falls back to the sprite's corner, the origin's
  // offset taken the other way.
  i32 px = -ox, py = -oy;
  const u16 anchors = anim_count_markers(anim, b->player.time, ANIM_MARKER_ANCHOR);
  for (u16 n = 0; n < anchors; ++n) {
    const anim_anchor_t* anchor = anim_get_anchor(anim, b->player.time, n);
    if (anchor && strcmp(anchor->name, "pop") == 0) {
      px = anchor->x - ox, py = anchor->y - oy;
      break;
    }
  }
  const coaster_ipoint_t p = {prop_whole((f32)px + b->pos[0]), prop_whole((f32)py + b->pos[1])};
  return coaster_rotate_point(p, {prop_whole(b->pos[0]), prop_whole(b->pos[1])}, b->desc.angle);
}

// The grell's "body" region at its position, turned with it.
collide_poly_t* body_polygon(collide_poly_t* out, const enemy_t* g) {
  const actor_t& a = g->actor;
  // Holds x, y, width and height. With no "body" region on this tick it stays zero and the outline
  // shrinks to a single point.
  i32 r[4] = {0, 0, 0, 0};
  const u16 regions = anim_count_regions((i32)a.anim, a.tick);
  for (u16 n = 0; n < regions; ++n) {
    const anim_region_t* region = anim_get_region((i32)a.anim, a.tick, n);
    if (region && strcmp(region->name, "body") == 0) {
      anim_find_region(r, (i32)a.anim, a.tick, n);
      break;
    }
  }
  i32 ox = 0, oy = 0;
  actor_anim_origin((i32)a.anim, &ox, &oy);
  const f32 left = a.pos.x + (f32)(r[0] - ox), top = a.pos.y + (f32)(r[1] - oy);
  const f32 right = left + (f32)r[2], bottom = top + (f32)r[3];
  const coaster_ipoint_t centre = {prop_whole(a.pos.x), prop_whole(a.pos.y)};
  vec2 corners[4];
  // The corners run round the outline in order, top left, top right, bottom right, bottom left, so
  // that neighbours in the array share an edge.
  const f32 xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
  for (u32 i = 0; i < 4; ++i) {
    const coaster_ipoint_t c = coaster_rotate_point({prop_whole(xs[i]), prop_whole(ys[i])}, centre, a.angle);
    corners[i] = {(f32)c.x, (f32)c.y};
  }
  return collide_poly_from_quad(out, corners[0], corners[1], corners[2], corners[3]);
}

void count_defeat(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  ++s_players[slot].stats_stage.defeats;
  ++s_players[slot].stats_level.defeats;
}

}  // namespace

// Turns p about q by angle degrees and rounds to whole pixels. The arctangent gives the direction
// from p to q, and the added 180 reverses it to point from q to p. For p (10, 0), q (0, 0) and
// angle 90, that is 180 + 180 + 90 = 450 degrees, landing at about (0, 10): clockwise on screen,
// as y grows downward. When p equals q the distance is 0 and q comes back.
coaster_ipoint_t coaster_rotate_point(coaster_ipoint_t p, coaster_ipoint_t q, f32 angle) {
  const f32 dx = (f32)(p.x - q.x), dy = (f32)(p.y - q.y);
  const f32 d = sqrtf(dx * dx + dy * dy);
  const f32 a = (atan2f((f32)(q.y - p.y), (f32)(q.x - p.x)) * 57.295776f + 180.0f + angle) * 0.017453292f;
  return {prop_whole(cosf(a) * d + (f32)q.x), prop_whole(sinf(a) * d + (f32)q.y)};
}

void coaster_score_popup_spawn(f32 x, f32 y, i32 points, u32 ignored, u32 colour, u32 style) {
  (void)ignored;
  sparse_array<coaster_score_popup_t>& pool = s_coaster.scores;
  // One place of the capacity stays unused. A popup that finds the pool this full is dropped, but
  // coaster_award still pays its points.
  if (!pool.items || pool.count + 1 >= COASTER_SCORE_CAPACITY) return;
  coaster_score_popup_t* s = pool.lookup(pool.alloc());
  s->pos[0] = x, s->pos[1] = y;
  s->colour = colour;
  s->points = points;
  s->lifetime = SCORE_LIFETIME;
  s->age = 0;
  s->style = style;
}

// Draws each score, then lifts it one pixel, so the first draw is at the spawn point. Expired ones
// are freed after the walk.
void coaster_score_popups_update() {
  sparse_array<coaster_score_popup_t>& pool = s_coaster.scores;
  if (!pool.items) return;
  u32 expired[COASTER_SCORE_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_score_popup_t* s) {
    char text[64];
    snprintf(text, sizeof text, "%d", s->points);
    u32 colour;
    if (s->style == 0) {
      // The number pulses between white and its colour every 6 ticks.
      const u32 hsv = color_rgb_to_hsv(s->colour);
      // Saturation sits in the second byte of the colour. The sine carries it between 0 and 255:
      // frame 1 gives 237 and frame 4 gives 17, almost white.
      const u32 sat = (u32)(i32)(sin((f64)s_game.frame / 60.0 / 0.1 * TAU) * 127.5 + 127.5) & 0xFF;
      colour = color_hsv_to_rgb((hsv & ~0xFF00u) | sat << 8);
    } else {
      // The other styles run through the hues by age, 20 steps a tick, at full saturation. Age 13
      // gives 260, which wraps to 4.
      colour = color_hsv_to_rgb(((s->age * 20) % 256) | 0xFFFFFF00u);
    }
    draw_text_params_t t;
    draw_text_params_init(&t);
    t.font = 1;
    t.position = {floorf(s->pos[0]), floorf(s->pos[1])};
    t.colour = colour;
    t.text = text;
    draw_text(QUEUE_VIEW, MATERIAL_TEXT, DEPTH_SCORE, &t);
    s->pos[1] -= 1.0f;
    // Tested before the age goes up, so a score is drawn at ages 0 to 60, 61 times in all.
    if (s->age >= s->lifetime && n < COASTER_SCORE_CAPACITY) expired[n++] = s->handle_word;
    ++s->age;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_score_popup_t* s = pool.lookup(expired[i])) pool.free(s);
  }
}

// The floating score comes before the slot check, so a hit with no valid player still shows its
// points but pays nobody. Note that slot picks the player while colour picks the rider's seat.
void coaster_award(f32 x, f32 y, i32 slot, u32 colour, i32 points, u32 style) {
  coaster_score_popup_spawn(x, y, points, 0, coaster_colour(colour), style);
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_add_score(slot, (u32)points);
  player_count_hit_landed(slot);
  // Hits do not charge the super meter while that rider's laser is running. The sum is clamped, so
  // 198 becomes 200.
  if (colour < COASTER_RIDERS && s_coaster.riders[colour].laser_ticks == 0) {
    player_t& p = s_players[slot];
    p.super = fminf(fmaxf(p.super + SUPER_PER_HIT, 0.0f), SUPER_FULL);
  }
}

void coaster_bullet_hit(prop_t* p) {
  coaster_bullet_data_t d;
  memcpy(&d, p->behavior_data.bytes, sizeof d);
  // The bullet's view y is held in pos.z, as with the effects' positions.
  const f32 bx = p->actor.pos.x, by = p->actor.pos.z;
  const i32 slot = (i32)d.slot;
  // Every target is tested: one bullet can hit several.
  if (s_coaster.balloons.items) {
    s_coaster.balloons.walk([&](coaster_balloon_t* b) {
      const coaster_ipoint_t pop = pop_point(b);
      // The target shrinks with the bunch: 25 pixels for three balloons, 20 for two, 15 for one.
      const f32 radius = b->balloons_left == 2 ? 20.0f : b->balloons_left == 1 ? 15.0f : 25.0f;
      // A bunch with none left is still in the pool while its last pop plays. Skipping it keeps
      // the count from dropping below 0.
      if (b->balloons_left == 0 || !(distance(bx, by, (f32)pop.x, (f32)pop.y) < radius)) return;
      --b->balloons_left;
      hit_effect(bx, by, d.colour);
      sound_play_by_name("sfx_grell_balloon_pop", nullptr);
      coaster_award(bx, by, slot, d.colour, PAY_BALLOON, 0);
      // The pop animation of the count left: 1, 3 or 5.
      b->anim_slot = 5 - 2 * b->balloons_left;
      i32 ids[6];
      memcpy(ids, b->player.name, sizeof ids);
      b->player.anim = ids[b->anim_slot];
      b->player.length = (u32)anim_get_length(b->player.anim);
      b->player.time = 0;
      b->desc.sprite = anim_get_sprite(b->player.anim, 0);
    });
  }
  if (s_coaster.grells.items) {
    s_coaster.grells.walk([&](enemy_t* g) {
      collide_poly_t body;
      if (!collide_circle_poly(bx, by, BODY_RADIUS, body_polygon(&body, g))) return;
      // A falling grell still hit keeps paying, without counting as beaten again.
      g->health -= 1.0f;
      g->actor.flash_timer = 4;
      hit_effect(bx, by, d.colour);
      sound_play_by_name("sfx_grell_impact_bullet", nullptr);
      coaster_award(bx, by, slot, d.colour, g->health > 0.0f ? PAY_BODY : PAY_BODY_LAST, 0);
      // Health drops in whole steps from 3, so it equals 0 exactly on one hit and passes below on
      // later ones. Comparing with <= would credit a defeat for each further hit on a falling
      // grell.
      if (g->health == 0.0f) count_defeat(slot);
    });
  }
  if (s_coaster.pies.items) {
    s_coaster.pies.walk([&](coaster_pie_t* pie) {
      // The pie stays in the pool until its own update, so a second bullet could reach it first;
      // this keeps it from being paid twice.
      if (pie->hits_left == 0) return;
      // Grows with the drawn pie from 15 to 25 pixels: 20 at age 90 of 180. A flight of 0 takes
      // the full 25 instead of dividing by 0.
      const f32 radius = pie->flight != 0 ? (f32)pie->age * 10.0f / (f32)pie->flight + 15.0f : 25.0f;
      if (!(distance(bx, by, pie->pos[0], pie->pos[1]) < radius)) return;
      --pie->hits_left;  // it bursts in its own update
      coaster_award(bx, by, slot, d.colour, PAY_PIE, 0);
    });
  }
  coaster_eyeballs_hit(bx, by, slot, d.colour);
  if (s_coaster.eye.actor.alive) eye_hit(bx, by, slot, d.colour);
}

// Damage goes to each player who has joined and is not out. It also ends the hit streak, and
// health is checked after the damage so that a knockout is handled in the same call.
void coaster_riders_damage(f32 damage) {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t& p = s_players[slot];
    if (!p.joined || p.out) continue;
    player_take_damage(slot, damage);
    p.stats_level.streak = 0;
    player_count_hit_taken(slot);
    if (p.health <= 0.0f) coaster_rider_knocked_out(slot);
  }
}

// Takes a life and refills health, or retires the player when no life is left. With one life the
// player drops to 0 and rides on; the next knockout ends the ride.
void coaster_rider_knocked_out(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_t& p = s_players[slot];
  if (p.lives < 1) {
    // Guards the seat count, so a repeated call for a player already out does not give up a second
    // seat.
    if (!p.out) {
      if (s_coaster.seated_count > 0) --s_coaster.seated_count;
      p.hero = 0;  // the seat: the stage no longer runs this rider
      p.out = 1;
    }
    return;
  }
  player_clear_presses(slot);
  hud_lives_flash_start(slot, LIVES_FLASH_TICKS);
  // The new count is held between 0 and 2.
  p.lives = p.lives - 1 < 0 ? 0 : p.lives - 1 > 2 ? 2 : p.lives - 1;
  p.health = 100.0f;
  p.super = 0.0f;
}
