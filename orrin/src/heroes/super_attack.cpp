/*
 * Plays a hero's super move as morph, attack and ending, one tick at a time. super_sequence_start
 * fills s_super and raises the super flags in s_game, super_sequence_update steps through the
 * phases, and super_sequence_reset lowers the flags after the ending. Enemies are hit by writing a
 * waiting attack into actor.hit_in. Badge pixels draw from fx_rand and everything else from
 * game_rand or game_randf, so the number and order of those game draws must not depend on whether
 * an effect finds room.
 */
#include "heroes/super_attack.h"

#include <math.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "particles/particles.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/game_init.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_sections.h"

super_state_t s_super;

namespace {

const u32 WORLD_QUEUE = 2;
const u32 WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
const u16 MATERIAL_SOLID = 12, MATERIAL_ADD = 3;
const u32 SPRITE_FX_LIMIT = 2000;
const f32 PI = 3.14159265358979f;

const u32 k_tints[PLAYER_COLOUR_COUNT] = {0xFF2D004F, 0xFF48120E, 0xFF1F2222, 0xFF311A88, 0xFF0E63A1, 0xFF113700};
const u32 k_sparks[PLAYER_COLOUR_COUNT] = {0xFF2C3BEA, 0xFFEA595C, 0xFF6B6566, 0xFFEB62EC, 0xFF5BCAE7, 0xFF55C55D};
const char* const k_coins[PLAYER_COLOUR_COUNT] = {"super_red_coin",  "super_blue_coin",   "super_black_coin",
                                                  "super_pink_coin", "super_yellow_coin", "super_green_coin"};
const char* const k_badges[PLAYER_COLOUR_COUNT] = {"raw_badge_red",  "raw_badge_blue",   "raw_badge_black",
                                                   "raw_badge_pink", "raw_badge_yellow", "raw_badge_green"};

i32 whole(f32 v) { return (i32)v; }

// Hero points: the chest, and H's render depth.
vec3 chest(const hero_t* h) { return vec3{h->actor.pos.x, h->actor.pos.y + 76.0f, h->actor.pos.z}; }
i32 hero_depth(const hero_t* h) { return h->actor.depth; }
i32 point_depth(vec3 p) { return whole(30000.0f - p.z); }

// A random point on the stage floor in view: two draws, x first.
vec3 stage_point() {
  f32 c = floorf(camera_x()), hw = 240.0f;
  f32 r = game_randf();
  f32 x = (c - hw) + r * 2.0f * hw;
  f32 lo = 0.0f, hi = 0.0f;
  ground_height_at(x, &lo, &hi);
  f32 r2 = game_randf();
  return vec3{x, 0.0f, lo + r2 * (hi - lo)};
}

// One draw: -1 when odd, +1 when even.
i8 random_direction() { return (game_rand() & 1) ? -1 : 1; }

void play(const char* name) { sound_play(sound_find(name), nullptr); }

// The dither material's output opacity, full while a super runs and after it.
void dither_full() {
  render2d_t* r = s_draw.renderer;
  f32 one = 1.0f;
  if (material_t* m = r ? material_find(r, "dither") : nullptr) material_set_uniform(m, "u_output_alpha", &one, sizeof one);
}

// A sprite effect played once at `pos`, spawned only while the pool has room.
void sprite_fx(const char* name, vec3 pos, i32 depth, u8 flip = 0) {
  if (fx_sprite_count() >= SPRITE_FX_LIMIT) return;
  sprite_fx_t* s = fx_sprite_try_alloc();
  if (!s) return;
  fx_sprite_fill(s, WORLD_QUEUE, name, &pos, depth);
  s->desc.flip_x = flip;
}

// ---- the taking-part enemies ------------------------------------------------------

template <typename F>
void each_taking_part(F&& hit) {
  // Enemies of another encounter are passed over, so the pulses, the freeze and the final hit
  // reach just the current fight.
  i32 encounter = encounter_current();
  s_enemy_pool.walk([&](enemy_t* e) {
    if (e->actor.alive && e->encounter == encounter) hit(e);
  });
}

// Zeroing first matters because callers set only the fields they need; the rest, such as damage
// and source, then read 0.
attack_info_t fresh_hit() {
  attack_info_t in;
  memset(&in, 0, sizeof in);
  in.active = 1;
  in.hits_downed = 1;
  return in;
}

void freezing_hit() {
  each_taking_part([](enemy_t* e) {
    attack_info_t in = fresh_hit();
    in.knockdown = 1;
    in.freeze = 1;
    // Replaces any hit already waiting on this enemy.
    e->actor.hit_in = in;
  });
}

// ---- the badge's pixels -------------------------------------------------------------

struct badge_pixels_t {
  const u8* pixels;
  i32 width, height, stride;  // stride in bytes
  i32 offset_x, offset_y;
};

bool badge_pixels(badge_pixels_t* b) {
  const sprite_t* s = s_super.badge_image;
  // A rejected image leaves b unfilled, so callers test the result first. The atlas width check
  // keeps a sprite row from being longer than the stride.
  if (!s || !s->pixels || s->width <= 0 || s->height <= 0 || s->atlas_width < s->width) return false;
  *b = badge_pixels_t{s->pixels, s->width, s->height, s->atlas_width * 4, s->origin_x, s->origin_y};
  return true;
}

u32 pixel_at(const badge_pixels_t& b, i32 x, i32 y) {
  u32 c;
  // Rows step by the whole atlas, not by the sprite: with an atlas 256 wide the stride is 1024,
  // and x = 3, y = 2 sits at byte 2 * 1024 + 3 * 4 = 2060. The copy needs no alignment of the
  // pixel data.
  memcpy(&c, b.pixels + (size_t)y * (size_t)b.stride + (size_t)x * 4, 4);
  return c;
}

u32 first_opaque_pixel(const sprite_t* image) {
  // Besides finding a colour, this stores the image in s_super, where badge_pixels looks for it;
  // the sparkle and the burst depend on that.
  s_super.badge_image = (sprite_t*)image;
  badge_pixels_t b;
  if (!badge_pixels(&b)) return WHITE;
  for (i32 y = 0; y < b.height; ++y) {
    for (i32 x = 0; x < b.width; ++x) {
      u32 c = pixel_at(b, x, y);
      if (c >> 24) return c;
    }
  }
  return WHITE;
}

void coin_origin(f32* ox, f32* oy) {
  i32 x = 0, y = 0;
  actor_anim_origin((i32)s_super.coin_anim, &x, &y);
  *ox = (f32)x, *oy = (f32)y;
}

// Pixel sparkles over the badge: looks only, from the effects' own numbers.
void badge_sparkle(const hero_t* h, i32 rate, f32 whiteness) {
  badge_pixels_t b;
  if (!badge_pixels(&b)) return;
  if (rate < 1) rate = 1;
  f32 ox, oy;
  coin_origin(&ox, &oy);
  // Screen y is depth minus height, so a higher hero has its badge further up the screen.
  // badge_burst works in world height instead, which is why its y terms have the opposite signs.
  f32 left = h->actor.pos.x + (f32)b.offset_x - ox, top = h->actor.pos.z - h->actor.pos.y + (f32)b.offset_y - oy;
  u16 depth = (u16)(hero_depth(h) + 1);
  for (i32 y = 0; y < b.height; ++y) {
    for (i32 x = 0; x < b.width; ++x) {
      if (fx_rand() % rate) continue;
      u32 c = pixel_at(b, x, y);
      if (!(c >> 24)) continue;
      u32 colour = math_color_lerp(c, WHITE, whiteness * (f32)fx_rand() / (f32)FX_RAND_MAX);
      draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, depth, floorf(left + (f32)x), floorf(top + (f32)y), 1.0f,
                        1.0f, 1, colour);
    }
  }
}

void pixel_noise_grow(particle_t* p) {
  if (p->noise_position_amount < 0.5f) p->noise_position_amount += 0.003f;
}

// Every opaque badge pixel flies off as a particle while the pool has room.
void badge_burst(const hero_t* h) {
  badge_pixels_t b;
  if (!badge_pixels(&b)) return;
  f32 ox, oy;
  coin_origin(&ox, &oy);
  // A fresh record with its defaults, copied into each particle: what
  // particle_set_defaults makes of a zeroed record, set up once per burst.
  particle_t fresh;
  memset(&fresh, 0, sizeof fresh);
  particle_set_defaults(&fresh);
  fresh.z = h->actor.pos.z;
  fresh.depth = whole(30000.0f - h->actor.pos.z + 1.0f);
  fresh.render_queue = (i32)WORLD_QUEUE;
  fresh.color_2 = s_super.tint;
  fresh.noise_frequency = 2.0f;
  fresh.noise_speed = 0.003f;
  fresh.noise_position_amount = 0.0f;
  fresh.update_callback = pixel_noise_grow;
  for (i32 y = 0; y < b.height; ++y) {
    for (i32 x = 0; x < b.width; ++x) {
      u32 c = pixel_at(b, x, y);
      if (!(c >> 24)) continue;
      if (particles_live_count() >= PARTICLE_CAPACITY) return;
      particle_t* p = particle_try_alloc();
      if (!p) return;
      // The copy would overwrite the slot's own handle with the fresh record's, so the handle is
      // kept aside and put back.
      u32 handle = p->handle_word;
      *p = fresh;
      p->handle_word = handle;
      p->x = h->actor.pos.x + (f32)x + (f32)b.offset_x - ox;
      p->y = h->actor.pos.y - (f32)y - (f32)b.offset_y + oy;
      p->color_1 = c;
      p->speed = 0.5f + 1.5f * (f32)fx_rand() / (f32)FX_RAND_MAX;
      p->direction = 360.0f * (f32)fx_rand() / (f32)FX_RAND_MAX;
    }
  }
}

// 180 bursts of impact particles on a circle of 62 around `c`.
void ring_burst(vec3 c) {
  for (i32 i = 0; i < 180; ++i) {
    f32 a = (f32)(2 * i) * PI / 180.0f;
    vec3 at = {c.x + 62.0f * cosf(a), c.y + 62.0f * sinf(a), c.z};
    const vec3 push = {15.0f * cosf(a), 15.0f * sinf(a), 5.0f};
    fx_particles_emit(WORLD_QUEUE, &at, &push, 5, 10.0f, 60, 0);
  }
}

// Ten sparks flying in to the ring, four draws each (radius, angle, colour,
// life); the draws are made, though no circle-mask particle pool exists yet
// to show them.
void ring_sparks() {
  for (i32 i = 0; i < 10; ++i) {
    game_randf();
    game_randf();
    game_rand();
    game_randf();
  }
}

void badge_ring_draw(const hero_t* h) {
  f32 e = math_ease_clamped(s_super.ring_progress, 1.0f, 90.0f, 0.0f, 1.0f, 11);
  // From here on the ring is done and its counter stands still, until attack_end sets it back to 0
  // for a second run.
  if (e >= 1.0f) return;
  u32 colour = math_color_lerp(WHITE, super_spark_colour(s_super.colour), e);
  f32 s = 1.0f + 0.5f * e;
  const sprite_t* ring = anim_get_sprite((i32)s_super.ring_anim, 0);
  if (ring) {
    vec3 c = chest(h);
    i32 ox = 0, oy = 0;
    actor_anim_origin((i32)s_super.ring_anim, &ox, &oy);
    for (i32 i = 0; i < 10; ++i) {
      draw_sprite(WORLD_QUEUE, ring, MATERIAL_SPRITE_ALPHA, (u16)(hero_depth(h) + 1), c.x, c.z - c.y, (f32)ox, (f32)oy,
                  0.0f, s, s, 0, 0, colour);
      // Each copy is larger than the last by this factor. At e = 0 it is 1 and the ten rings lie
      // on top of each other; at e = 0.5 the first has scale 1.25 and each next one is 1.1 times
      // larger.
      s *= 1.2f * e + (1.0f - e);
    }
  }
  s_super.ring_progress += 1.0f;
}

// ---- the phases ---------------------------------------------------------------------

void coin_draw(const hero_t* h, u32 tick, u16 material, i32 depth_add, u32 colour) {
  const sprite_t* coin = anim_get_sprite((i32)s_super.coin_anim, tick);
  if (!coin) return;
  f32 ox, oy;
  coin_origin(&ox, &oy);
  draw_sprite(WORLD_QUEUE, coin, material, (u16)(hero_depth(h) + depth_add), h->actor.pos.x,
              h->actor.pos.z - h->actor.pos.y, ox, oy, 0.0f, 1.0f, 1.0f, 0, 0, colour);
}

// Alpha and colour carry the same value, so the picture fades as a whole. o has to stay within 0
// to 255, or its bits spill into the next channel.
u32 scaled_white(u32 o) { return o << 24 | o << 16 | o << 8 | o; }

void morph_step(hero_t* h, u8 reached) {
  u32 t = s_super.phase_frames;
  f32 k = math_remap_clamped((f32)t, 0.0f, 60.0f, 0.0f, 1.0f);
  if (t == 20) sound_play_colour_variant(h->actor.type, "vo_morph", nullptr);
  if (t % 4 == 0) {
    // A shock ray's angle and far width: drawn, though no shock-ray pool exists yet.
    game_randf();
    game_randf();
  }
  // shape_accum starts at 1 and shape_rate at 0, so the first tick sends a ring at once. Each ring
  // raises the rate by 0.04 up to 0.2, so the next comes after about 25 ticks, then about 13, and
  // in the end about every 5.
  s_super.shape_accum += s_super.shape_rate;
  if (s_super.shape_accum >= 1.0f) {
    i32 n = (i32)floorf(s_super.shape_accum);
    s_super.shape_rate = s_super.shape_rate + 0.04f < 0.2f ? s_super.shape_rate + 0.04f : 0.2f;
    s_super.shape_accum = 0.0f;
    vec3 c = chest(h);
    c.z -= 1.0f;
    for (i32 i = 0; i < n; ++i) {
      fx_tween_t ring = {};
      ring.start_x = ring.end_x = c.x;
      ring.start_y = ring.end_y = c.y;
      ring.start_z = ring.end_z = c.z;
      ring.start_color = s_super.tint;
      ring.end_color = WHITE;
      // Later rings start farther out and close faster: at k = 0 from 75 in 20 ticks, at k = 1
      // from 175 in 10.
      ring.start_radius = 75.0f + 100.0f * k;
      ring.end_radius = 64.0f;
      ring.start_width = 2.0f;
      ring.end_width = game_randf() * 18.0f + 2.0f;
      ring.sides = 30;
      ring.render_queue = WORLD_QUEUE;
      ring.depth = -1;
      ring.duration = whole(20.0f - 10.0f * k);
      ring.ease = 0;
      ring.material = MATERIAL_SPRITE_ALPHA;
      fx_tween_spawn(&ring);
    }
  }
  // The outline trembles by up to one unit on each axis; the burst below uses the same offsets, so
  // it leaves from where the ring was last drawn.
  f32 j1 = 2.0f * game_randf() - 1.0f, j2 = 2.0f * game_randf() - 1.0f;
  draw_polygon_ring(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, (u16)(hero_depth(h) + 1), h->actor.pos.x + j1,
                    h->actor.pos.z - (h->actor.pos.y + 76.0f + j2), 62.0f, 30, 4.0f, WHITE, WHITE, 0.0f, 0.0f);
  f32 q = 0.2f + 0.8f * (f32)(t < 60 ? t : 60) / 60.0f;
  badge_sparkle(h, 2, q < 1.0f ? q : 1.0f);
  // The caller decides when the morph is over. phase_frames is not set back here, so colour_move's
  // beat carries on from the morph while attack_frame counts from 0.
  if (!reached) return;
  s_super.phase = SUPER_PHASE_ATTACK;
  ring_burst(vec3{h->actor.pos.x + j1, h->actor.pos.y + 76.0f + j2, h->actor.pos.z});
  play("sfx_coin_schwing");
}

// The colour's strike; every draw is made whether or not its effects find room.
void colour_move(hero_t* h, u32 p) {
  switch (s_super.colour) {
    case 0:
      // One strike makes 18 game draws: two for the point, one for the flip and three for each of
      // five puffs. The puffs land up to 25 to either side and 10 to 35 high.
      if (p % 10 == 0) {
        vec3 at = stage_point();
        u8 flip = game_rand() & 1;
        i32 d = point_depth(at);
        fx_depth_sprite_spawn(WORLD_QUEUE, &at, "super_red_hole", 240, 30, flip);
        sprite_fx("super_red_base", at, d);
        sprite_fx("super_red_flame", at, d + 1);
        sprite_fx("super_red_spiral", at, d - 1);
        play("sfx_explosion_super_red");
        for (i32 i = 0; i < 5; ++i) {
          f32 r1 = game_randf(), r2 = game_randf();
          u8 puff_flip = game_rand() & 1;
          vec3 puff = {at.x + 50.0f * r1 - 25.0f, 25.0f * r2 + 10.0f, at.z};
          sprite_fx("super_red_puff", puff, d - 2, puff_flip);
        }
      }
      break;
    case 1:
      if (p % 10 == 0) {
        vec3 at = stage_point();
        sprite_fx("super_blue_bolt", at, point_depth(at));
        sprite_fx("super_blue_splash", at, point_depth(at));
        play("sfx_explosion_super_blue");
      }
      break;
    case 2:
      if (p % 10 == 0) {
        vec3 at = stage_point();
        sprite_fx("super_black_impact", at, point_depth(at));
        play("sfx_explosion_super_black");
      }
      if (p % 30 == 0) sprite_fx("super_black_gust", h->actor.pos, 59700);
      break;
    case 3:
      if (p % 5 == 0) stage_point();  // the arrow's target; the circle-mask particle pool does not exist yet
      break;
    case 4:
      // No tornado pool exists yet, so none is ever live: the sound comes with the first strike only.
      if (s_super.attack_frame == 0) play("sfx_explosion_super_yellow");
      break;
    case 5:
      if (p % 6 == 0) {
        // The missile's point, its defaults' own draw, then its start x, speed,
        // swing and swing rate: drawn, though no missile pool exists yet.
        stage_point();
        for (i32 i = 0; i < 5; ++i) game_randf();
        play("sfx_shoot_super_green");
      }
      break;
    default: break;
  }
}

// Decides for this tick whether the world is held and whether a hit goes out. While super_freeze
// is set, heroes_update skips every hero but super_hero; the ticks that send a hit or thaw the
// enemies clear it.
void freeze_rule(u32 f) {
  if (s_super.phase != SUPER_PHASE_ATTACK || f < s_super.attack_start) return;
  const u32 c = s_super.colour;
  if (c > 5) return;
  if (c == 2) {
    // The hold is lifted on every 45th frame: 0 and 90 send the freezing hit, 45 thaws.
    if (f != 0 && f % 45 != 0) {
      s_game.super_freeze = 1;
      return;
    }
    s_game.super_freeze = 0;
    if (f % 90 == 0) {
      freezing_hit();
    } else {
      super_thaw_enemies();
    }
    return;
  }
  // Colour 4 pulses at 0, 20, 40 and so on and pushes mostly sideways; the others reaching this
  // line pulse at 0, 60 and so on and throw mostly upward.
  u32 period = c == 4 ? 20 : 60;
  if (f % period == 0) {
    s_game.super_freeze = 0;
    super_knock_pulse(c == 4 ? vec3{8.0f, 2.5f, 0.0f} : vec3{2.0f, 6.25f, 0.0f});
  } else {
    // Between pulses the hold is on in odd frames only, so heroes other than the super's own are
    // updated every second frame.
    s_game.super_freeze = (s_game.frame & 1) ? 1 : 0;
  }
}

// Called from the last attack step; super_sequence_update then goes on to the first ending step in
// the same call.
void attack_end(hero_t* h) {
  s_super.phase = SUPER_PHASE_ENDING;
  s_super.phase_frames = 0;
  s_super.ring_progress = 0.0f;
  s_game.super_freeze = 0;
  super_final_hit(h);
  if (s_super.colour == 2) {
    sprite_fx("super_black_impact", h->actor.pos, hero_depth(h) - 1);
    // An attack that ends between a freezing beat and the next thaw leaves enemies frozen, so they
    // are released here.
    super_thaw_enemies();
  }
  ++s_super.attack_frame;
  camera_shake_set(3.0f, 3.0f);
  rumble_impact(vec2{3.0f, 3.0f});
  screen_tint_set(WHITE);
  badge_burst(h);
  ring_burst(chest(h));
  sound_override_t o;
  sound_override_init(&o);
  o.pad = player_get_pad_index(h->slot);
  sound_play(sound_find("sfx_super_end"), &o);
}

void attack_step(hero_t* h) {
  u32 f = s_super.attack_frame;
  u32 o = 0;
  // Brightness of the coin's flash: 255 at frame 0, about half at 10, 12 at 19, nothing from 20 to
  // 25, then up to 255 at 30 and back to 0 at 35.
  if (f <= 19) {
    o = (u32)math_remap_clamped((f32)f, 0.0f, 20.0f, 255.0f, 0.0f);
  } else if (f >= 25 && f <= 30) {
    o = (u32)math_remap_clamped((f32)f, 25.0f, 30.0f, 0.0f, 255.0f);
  } else if (f > 30) {
    o = (u32)math_remap_clamped((f32)f, 30.0f, 35.0f, 255.0f, 0.0f);
  }
  if (o > 0) coin_draw(h, 0, MATERIAL_SOLID, 2, scaled_white(o));
  if (f >= s_super.attack_frames - 60) {
    // s runs from 0 at frame 60 to 1 at frame 120 whatever attack_frames holds, so a different
    // attack length needs these figures changed with it. At frame 90 it is 0.5, and about one
    // pixel in 10 sparkles.
    f32 s = ((f32)f - 60.0f) / 60.0f;
    badge_sparkle(h, whole(20.0f * (1.0f - s) + s), s);
    coin_draw(h, 0, MATERIAL_ADD, 2, WHITE);
    if (f % 2 == 0) coin_draw(h, 1, MATERIAL_SOLID, 1, scaled_white((u32)whole(((f32)f - 60.0f) * 255.0f / 60.0f)));
  }
  coin_draw(h, 1, MATERIAL_SPRITE_ALPHA, 2, WHITE);
  coin_draw(h, 1, MATERIAL_SOLID, 3, BLACK);
  // Drawn outside the sprite test, so an absent ring picture does not shift the later game
  // numbers.
  u8 mirrored = (game_rand() & 1) == 0;
  if (const sprite_t* ring = anim_get_sprite((i32)s_super.ring_anim, 0)) {
    vec3 c = chest(h);
    i32 ox = 0, oy = 0;
    actor_anim_origin((i32)s_super.ring_anim, &ox, &oy);
    draw_sprite(WORLD_QUEUE, ring, MATERIAL_SPRITE_ALPHA, (u16)(hero_depth(h) + 1), c.x, c.z - c.y, (f32)ox, (f32)oy,
                0.0f, 1.0f, 1.0f, mirrored, 0, WHITE);
  }
  // colour_move reads attack_frame itself, so it has to run before the count goes up, or colour 4
  // would never find it at 0 and would stay silent.
  colour_move(h, s_super.phase_frames);
  freeze_rule(f);
  camera_shake_set(3.0f, 3.0f);
  ++s_super.attack_frame;
  rumble_impact(vec2{3.0f, 3.0f});
  badge_ring_draw(h);
  ring_sparks();
  if (s_super.attack_frame >= s_super.attack_frames) attack_end(h);
}

void ending_step(hero_t* h) {
  badge_ring_draw(h);
  // The reset leaves s_super alone; the phase stays at SUPER_PHASE_ENDING, so further update calls
  // would come here again.
  if (s_super.phase_frames >= SUPER_ENDING_FRAMES) super_sequence_reset();
  ++s_super.phase_frames;
}

}  // namespace

// In these four lookups a colour above 5 gets a fallback, which keeps the table index in range.
u32 super_coin_anim(u32 colour) { return colour > 5 ? 0 : (u32)anim_find(k_coins[colour]); }

sprite_t* super_badge_image(u32 colour) { return colour > 5 ? nullptr : sprite_find_by_name(k_badges[colour]); }

u32 super_tint(u32 colour) { return colour > 5 ? BLACK : k_tints[colour]; }
u32 super_spark_colour(u32 colour) { return colour > 5 ? WHITE : k_sparks[colour]; }

void super_sequence_start(hero_t* h) {
  super_state_t& s = s_super;
  s.attack_frames = SUPER_ATTACK_FRAMES;
  s.attack_start = 0;
  s.phase = SUPER_PHASE_MORPH;
  s.phase_frames = 0;
  s.attack_frame = 0;
  i32 slot = h->slot < 0 ? 0 : h->slot > 5 ? 5 : h->slot;
  // The colour must be set before the lines that look up the coin, badge and tint by it.
  s.colour = s_players[slot].colour;
  s.coin_anim = super_coin_anim(s.colour);
  s.badge_colour = first_opaque_pixel(super_badge_image(s.colour));
  s.tint = super_tint(s.colour);
  s.ring_anim = (u32)anim_find("empty_badge_ring");
  s.shape_accum = 1.0f;
  s.shape_rate = 0.0f;
  s.ring_progress = 0.0f;
  screen_tint_set(0xFF808080);
  player_count_super_used(slot);
  props_pop_bombs();
  h->actor.dodging = 1;
  s_game.super_starting = 1;
  s_game.super_active = 1;
  s_game.super_freeze = 1;
  s_game.super_hero = actor_entity(&h->actor);
  dither_full();
}

void super_sequence_reset() {
  s_game.super_active = 0;
  s_game.super_hero = 0;
  s_game.super_freeze = 0;
  screen_tint_set(WHITE);
  dither_full();
}

void super_sequence_update(hero_t* h, u8 reached) {
  // These are separate tests rather than a chain, so a step that changes the phase is followed by
  // the next phase's first step in the same tick. ending_step counts phase_frames itself, hence
  // the early return.
  if (s_super.phase == SUPER_PHASE_MORPH) morph_step(h, reached);
  if (s_super.phase == SUPER_PHASE_ATTACK) attack_step(h);
  if (s_super.phase == SUPER_PHASE_ENDING) {
    ending_step(h);
    return;
  }
  ++s_super.phase_frames;
}

// Makes two game draws per enemy, lift first and side second, then one per time crystal, so the
// pool order decides who gets which number.
void super_final_hit(hero_t* h) {
  entity_handle_t source = actor_entity(&h->actor);
  each_taking_part([&](enemy_t* e) {
    attack_info_t in = fresh_hit();
    in.source = source;
    in.damage = 20.0f;
    f32 r = game_randf();
    in.knockback = vec3{4.0f, 7.0f + 3.0f * r, 0.0f};
    in.knockdown = 1;
    in.direction = random_direction();
    e->actor.hit_in = in;
  });
  s_prop_pool.walk([&](prop_t* p) {
    if (p->behavior != (i32)PROP_BEHAVIOUR_TIME_CRYSTAL) return;
    // Takes 6 off but leaves at least 1: 20 becomes 14 and 5 becomes 1.
    p->health = p->health - 6.0f > 1.0f ? p->health - 6.0f : 1.0f;
    attack_info_t in = fresh_hit();
    in.source = source;
    in.damage = 1.0f;
    in.direction = random_direction();
    p->actor.hit_in = in;
  });
}

// Damage and source stay 0 from fresh_hit, so the pulse carries a push alone. It draws one game
// number per enemy for the side.
void super_knock_pulse(vec3 knockback) {
  each_taking_part([&](enemy_t* e) {
    attack_info_t in = fresh_hit();
    in.knockback = knockback;
    in.knockdown = 1;
    in.direction = random_direction();
    e->actor.hit_in = in;
  });
}

void super_thaw_enemies() {
  each_taking_part([](enemy_t* e) {
    if (!e->frozen) return;
    e->frozen = 0;
    // Clears the outline's alpha and leaves its colour bits.
    e->actor.outline_colour &= 0x00FFFFFF;
    fx_ice_debris_spawn(&e->actor);
  });
}

// The record in the brawler world's stream: the two colours, the badge image
// by name, then the other eleven words.
void super_attack_serialize(state_stream_t* s) {
  // The fields go through a copy, which replaces s_super only after the phase check and without an
  // overflow, so a rejected stream changes nothing. The order of the calls below is the stream's
  // layout, so moving one breaks the reading of states written before.
  super_state_t r = s_super;
  state_sync(s, &r.badge_colour, 4);
  state_sync(s, &r.tint, 4);
  state_sync_asset_ref(s, &r.badge_image);
  state_sync(s, &r.shape_accum, 4);
  state_sync(s, &r.shape_rate, 4);
  state_sync(s, &r.ring_progress, 4);
  state_sync(s, &r.attack_frames, 4);
  state_sync(s, &r.attack_start, 4);
  state_sync(s, &r.phase_frames, 4);
  state_sync(s, &r.attack_frame, 4);
  state_sync(s, &r.colour, 4);
  state_sync(s, &r.coin_anim, 4);
  state_sync(s, &r.ring_anim, 4);
  state_sync(s, &r.phase, 4);
  // A phase without a block would hold the world still for good.
  if (!state_check(s, r.phase <= SUPER_PHASE_ENDING)) return;
  if (state_committing(s) && !s->overflow) s_super = r;
}
