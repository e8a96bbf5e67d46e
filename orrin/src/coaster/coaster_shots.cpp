// The riders' shots: the super laser's start, the shot rule (a press, a held
// button every 11 ticks, or every fifth frame of the laser), the bullets
// (prop behaviour 6) that fly from the gun to the crosshair and are resolved
// on their last tick, the muzzle flash and the laser's beam.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const f32 DEG = 0.017453292f;
const f32 SUPER_FULL = 200.0f;
const i32 LASER_TICKS = 360, SHOT_COOLDOWN = 10, RECOIL_TICKS = 10;
const u32 LASER_SHOT_EVERY = 5;
const f32 FLIGHT_TICKS = 10.0f;
const u32 SPECIAL_KIND_BULLET = 3, QUEUE_VIEW = 3;
const u16 DEPTH_BEAM = 900;
const i32 DEPTH_MUZZLE = 27500;
const u32 BEAM_PIECES = 75;

const char* const k_colours[COASTER_RIDERS] = {"red", "blue", "black", "pink", "yellow", "green"};
// Indexed by hero colour in the same order as k_colours, so the two tables must be reordered
// together.
const u32 k_stage_colours[COASTER_RIDERS] = {0xFF2C3BEA, 0xFFEA595C, 0xFF6B6566, 0xFFEB62EC, 0xFF5BCAE7, 0xFF55C55D};

i32 whole_of(f32 v) { return prop_whole(v); }

}  // namespace

u32 coaster_colour(u32 colour) { return colour < COASTER_RIDERS ? k_stage_colours[colour] : 0xFFFFFFFF; }

// Called by coaster_rider_update on ticks without recoil. Neither slot nor colour is checked here:
// the caller's rider_colour has already bounded both. The pose only serves to find the gun.
void coaster_rider_fire(i32 slot, u32 colour, u32 pose) {
  player_t& p = s_players[slot];
  coaster_rider_t& r = s_coaster.riders[colour];
  // Handled before the laser test below, so the beam and its first possible bullet come on the
  // tick of the press itself.
  if (p.pressed[PLAYER_ACTION_Y] && p.super >= SUPER_FULL) {
    sound_play_by_name("sfx_super_laser_start", nullptr);
    r.laser_ticks = LASER_TICKS;
    player_count_super_used(slot);
    p.super = 0.0f;
  }
  const bool laser = r.laser_ticks > 0;
  // A fresh press ignores the cooldown; only a held button waits for it to reach 0. A running
  // laser needs no button.
  if (!laser && !p.pressed[PLAYER_ACTION_X] && !(p.held[PLAYER_ACTION_X] && r.shot_cooldown == 0)) return;
  prop_t* cart = coaster_cart(coaster_cart_of_colour(colour));
  if (cart) {
    coaster_cart_data_t d = coaster_cart_data(cart);
    // The caller chose its pose before this, so a shot fired upside down still uses the woo pose's
    // gun anchor on this tick.
    d.upside_down = 0;
    coaster_cart_data_set(cart, &d);
  }
  r.shot_cooldown = SHOT_COOLDOWN;
  // The laser must leave no recoil, because the caller skips this function while recoil lasts and
  // the beam is drawn from here tick by tick.
  r.recoil_ticks = laser ? 0 : RECOIL_TICKS;

  // The gun: the pose's "fire" anchor against the cart's origin, turned with the cart.
  f32 gx = 0.0f, gy = 0.0f;
  vec3 gun = {0.0f, 0.0f, 0.0f};
  if (cart) {
    const u64 fire = anim_find_anchor((i32)pose, 0, "fire");
    i32 ox = 0, oy = 0;
    actor_anim_origin((i32)cart->actor.anim, &ox, &oy);
    // The anchor packs two signed numbers, x in the low half and y in the high half; the casts
    // keep negative ones negative. An offset of (20, 0) on a cart at 90 degrees turns into about
    // (0, 20).
    const f32 dx = (f32)((i32)(u32)fire - ox), dy = (f32)((i32)(u32)(fire >> 32) - oy);
    const f32 a = cart->actor.angle * DEG;
    const i32 rx = whole_of(cosf(a) * dx - sinf(a) * dy), ry = whole_of(cosf(a) * dy + sinf(a) * dx);
    gun = {(f32)whole_of(cart->actor.pos.x + (f32)rx), 0.0f,
           (f32)whole_of(cart->actor.pos.z - cart->actor.pos.y + (f32)ry)};
    // The crosshair lives in view coordinates, so the world position of the gun is projected
    // before beam or bullet uses it.
    const u64 view = camera_project_point(&gun);
    gx = (f32)(i32)(u32)view;
    gy = (f32)(i32)(u32)(view >> 32);
  }
  if (laser) {
    coaster_mega_beam_draw(gx, gy, r.crosshair[0], r.crosshair[1], colour);
    // Tied to the game frame, not to the laser's own count, so the lasers of several riders strike
    // on the same frames.
    if (s_game.frame % LASER_SHOT_EVERY == 0) {
      coaster_bullet_spawn(r.crosshair[0], r.crosshair[1], colour, (u32)slot, 0.0f, 0.0f, 1);
    }
    return;
  }
  coaster_bullet_spawn(gx, gy, colour, (u32)slot, 1.0f, 0.4f, 0);
  // Comes after the bullet's spawn, so a full effects pool costs the flash but not the shot.
  if (fx_sprite_count() >= FX_SPRITE_POOL_CAPACITY) return;
  if (sprite_fx_t* fx = fx_sprite_try_alloc()) {
    char name[32];
    snprintf(name, sizeof name, "gunshot_%s", k_colours[colour]);
    fx_sprite_fill(fx, 2, name, &gun, DEPTH_MUZZLE);
    fx->screen_space = 1;
    fx->anchor_x = whole_of(gx);
    fx->anchor_y = whole_of(gy);
  }
}

void coaster_bullet_spawn(f32 x, f32 y, u32 colour, u32 slot, f32 start_scale, f32 end_scale, u8 instant) {
  const entity_handle_t h = prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, "vigilor_bullet", vec3{0.0f, 0.0f, 0.0f}, 0);
  prop_t* p = h ? s_prop_pool.lookup((u32)(h >> 32)) : nullptr;
  if (!p) return;  // a full pool skips the shot
  p->actor.pos.x = x;
  p->actor.pos.z = y;
  // Laser bullets stay invisible and silent, as the beam stands in for them. An unknown colour is
  // hidden likewise but keeps its flight time.
  if (!instant && colour < COASTER_RIDERS) {
    char name[32];
    snprintf(name, sizeof name, "bullet_%s", k_colours[colour]);
    p->actor.anim = (u32)anim_find(name);
    p->actor.sprite = anim_get_sprite((i32)p->actor.anim, p->actor.tick);
    sound_play_by_name("sfx_laser_single_shot", nullptr);
  } else {
    p->actor.scale = 0.0f;
  }
  p->actor.queue = QUEUE_VIEW;
  p->special_kind = SPECIAL_KIND_BULLET;
  // The record is filled by position and coaster_bullet_update copies it back out by the same
  // layout, so the field order matters here.
  coaster_bullet_data_t d = {{x, y}, 0, start_scale, end_scale, instant ? 1.0f : FLIGHT_TICKS, colour, slot};
  memcpy(p->behavior_data.bytes, &d, sizeof d);
}

bool coaster_bullet_update(prop_t* p) {
  coaster_bullet_data_t d;
  memcpy(&d, p->behavior_data.bytes, sizeof d);
  const f32 t = (f32)p->frames_alive;
  // A flight below one tick arrives at once.
  const f32 f = d.flight >= 1.0f ? t / d.flight : 1.0f;
  const coaster_rider_t* r = d.colour < COASTER_RIDERS ? &s_coaster.riders[d.colour] : nullptr;
  // The target is read anew on each update, so a bullet in flight bends after a moving crosshair.
  const f32 cx = r ? r->crosshair[0] : d.start[0], cy = r ? r->crosshair[1] : d.start[1];
  p->actor.pos.x = d.start[0] + (cx - d.start[0]) * f;
  p->actor.pos.z = d.start[1] + (cy - d.start[1]) * f;
  p->actor.depth_override = 1;
  p->actor.scale = d.start_scale + (d.end_scale - d.start_scale) * f;
  p->actor.angle += 90.0f;
  prop_draw(p);
  prop_afterimage_update(p);
  prop_anim_advance(p);
  // With a flight of 10 the last update is at age 9, where f is 0.9 and the scale 1 - 0.6 * 0.9 =
  // 0.46. An instant bullet passes on its first update. True tells the caller that the flight is
  // over.
  if (!(t >= d.flight - 1.0f)) return false;
  coaster_bullet_hit(p);
  return true;
}

void coaster_mega_beam_draw(f32 gun_x, f32 gun_y, f32 cross_x, f32 cross_y, u32 colour) {
  const sprite_t* ring = sprite_find_by_name("props/rollercoaster/mega_ring");
  const sprite_t* shot = coaster_mega_shot_sprite(colour);
  // The ring runs from gun to crosshair, four pieces a frame: frame 1 gives 4 and replaces piece
  // 71, frame 18 gives 72 and replaces piece 3. A result of 0 matches no piece, so that frame has
  // no ring.
  const u32 ring_piece = (4 * s_game.frame) % BEAM_PIECES;
  for (u32 i = 0; i < BEAM_PIECES; ++i) {
    const f32 x = cross_x + (f32)i * (gun_x - cross_x) / (f32)BEAM_PIECES;
    const f32 y = cross_y + (f32)i * (gun_y - cross_y) / (f32)BEAM_PIECES;
    // Pieces grow from 0.1 at the crosshair (i = 0) to 0.4 at the gun end (i = 74).
    const f32 k = (f32)i * 0.3f / 74.0f + 0.1f;
    if (BEAM_PIECES - i == ring_piece) {
      if (!ring) continue;
      for (u32 twice = 0; twice < 2; ++twice) {
        draw_sprite(QUEUE_VIEW, ring, 3, DEPTH_BEAM, x, y, (f32)ring->source_width * 0.5f,
                    (f32)ring->source_height * 0.5f, 0.0f, 0.8f * k, 0.8f * k, 0, 0, coaster_colour(colour));
      }
      continue;
    }
    // The jitter is cosmetic: it comes from the effects' own random numbers, never the game's.
    const f32 angle = -(f32)(fx_rand() % 360);
    // Checked after the random draw, so a missing sprite does not shift the effects' random
    // sequence.
    if (!shot) continue;
    draw_sprite(QUEUE_VIEW, shot, 3, DEPTH_BEAM, x, y, (f32)shot->source_width * 0.5f,
                (f32)shot->source_height * 0.5f, angle, k, k, 0, 0, 0xFFFFFFFF);
  }
}
