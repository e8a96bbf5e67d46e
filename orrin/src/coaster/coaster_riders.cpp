// The coaster's riders: one record per hero colour, seated by colour in the
// three carts, each moving a crosshair over the view and drawn on its cart
// in a pose that follows the crosshair.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "anim/anim.h"
#include "actors/entity.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "level/level.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "shell/game_log.h"
#include "state/game_state.h"

namespace {

const char* const k_colours[COASTER_RIDERS] = {"red", "blue", "black", "pink", "yellow", "green"};
// Seat numbers and carts by hero colour (red, blue, black, pink, yellow, green).
const u32 k_seat[COASTER_RIDERS] = {3, 1, 4, 5, 2, 6};
// Follows from the seat numbers as (seat - 1) / 2: red in seat 3 rides in cart 1, green in seat 6
// in cart 2. Change both tables together.
const u32 k_cart[COASTER_RIDERS] = {1, 0, 1, 2, 0, 2};

const f32 AIM_STEP = 3.0f;
const f32 CROSS_X_MIN = 20.0f, CROSS_X_MAX = 460.0f, CROSS_Y_MIN = 20.0f, CROSS_Y_MAX = 150.0f;
const f32 POSE_LEFT_BELOW = 158.4f, POSE_CENTER_BELOW = 316.8f;
const u32 QUEUE_WORLD = 2, QUEUE_VIEW = 3;
const u16 DEPTH_CROSSHAIR = 900;
const f32 CROSS_HOME_X = 240.0f, CROSS_HOME_Y = 135.0f;

u32 find_anim(const char* pattern, u32 colour) {
  char name[64];
  snprintf(name, sizeof name, pattern, k_colours[colour]);
  return (u32)anim_find(name);
}

// Keeps the exact bits of both floats, x in the low half and y in the high half; coaster_rider_set
// takes them apart in the same order.
u64 pack(f32 x, f32 y) {
  u32 lo, hi;
  memcpy(&lo, &x, 4);
  memcpy(&hi, &y, 4);
  return (u64)lo | (u64)hi << 32;
}

// The hero colour of a slot's rider, or COASTER_RIDERS for none.
u32 rider_colour(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return COASTER_RIDERS;
  const u32 c = s_players[slot].colour;
  return c < COASTER_RIDERS ? c : COASTER_RIDERS;
}

// A track prop among the live props: a level 7 without one cannot be ridden.
bool level_has_track() {
  for (u32 slot = 0; slot < s_prop_pool.used; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (s_prop_pool.live(p) && p->behavior == PROP_BEHAVIOUR_COASTER_TRACK) return true;
  }
  return false;
}

}  // namespace

u32 coaster_seat_number(u32 colour) { return colour < COASTER_RIDERS ? k_seat[colour] : 0; }
// An unknown colour gets 0, which is also the cart of blue and yellow, so the result alone does
// not tell them apart.
u32 coaster_cart_of_colour(u32 colour) { return colour < COASTER_RIDERS ? k_cart[colour] : 0; }

void coaster_riders_load_anims() {
  for (u32 c = 0; c < COASTER_RIDERS; ++c) {
    coaster_rider_t& r = s_coaster.riders[c];
    r.pose_right = find_anim("coaster_vigilor_%s_right", c);
    r.pose_center = find_anim("coaster_vigilor_%s_center", c);
    r.pose_left = find_anim("coaster_vigilor_%s_left", c);
    r.pose_woo = find_anim("coaster_vigilor_%s_woo", c);
    r.muzzle_anim = find_anim("gunshot_%s", c);
  }
}

void coaster_seat_players() {
  // coaster_assign_riders calls this again while the stage is active, so a player who joins late
  // still gets a seat; with enough riders seated the scan is skipped.
  if (s_player_count <= s_coaster.seated_count) return;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t& p = s_players[slot];
    const u32 c = rider_colour(slot);
    // A nonzero hero marks a slot that already has its seat, which keeps repeated calls from
    // counting it twice. The negated health test also turns away a NaN.
    if (!p.joined || !(p.health > 0.0f) || p.hero != 0 || c == COASTER_RIDERS) continue;
    p.input_active = 1;
    p.hero = k_seat[c];
    s_coaster.seat_slot[c] = slot;
    ++s_coaster.seated_count;
  }
}

void coaster_assign_riders() {
  if (s_coaster_active) {
    coaster_seat_players();
    return;
  }
  // Before the set-up: a level 7 without its track is refused once, and
  // nobody rides (seats an earlier ride left are given up).
  if (s_level.return_to_menu || level_has_track()) return;
  LOG_ERROR(g_log_game, "level %d holds no track prop; the level is refused", COASTER_LEVEL);
  s_level.return_to_menu = 1;
  s_coaster.seated_count = 0;
  for (i32& seat : s_coaster.seat_slot) seat = -1;
}

// Lowering the count lets the next coaster_seat_players call scan again. The player's hero is left
// as it is, and that scan passes over a slot until its hero is 0.
void coaster_seat_release(i32 slot) {
  const u32 c = rider_colour(slot);
  if (s_coaster.seated_count == 0 || c == COASTER_RIDERS) return;
  s_coaster.seat_slot[c] = -1;
  --s_coaster.seated_count;
}

void coaster_rider_update(i32 slot) {
  const u32 c = rider_colour(slot);
  if (c == COASTER_RIDERS) return;
  coaster_rider_t& r = s_coaster.riders[c];
  const player_t& p = s_players[slot];
  const prop_t* cart = coaster_cart(k_cart[c]);
  // Picked before the buttons move the crosshair, so the pose follows where the last tick left it.
  // The home x of 240 gives the center pose, and so does exactly 158.4, as the test is strict.
  u32 pose = r.crosshair[0] < POSE_LEFT_BELOW ? r.pose_left : r.crosshair[0] < POSE_CENTER_BELOW ? r.pose_center
                                                                                                : r.pose_right;
  if (!s_game.cutscene_freeze) {
    if (p.held[PLAYER_ACTION_LEFT]) r.crosshair[0] -= AIM_STEP;
    if (p.held[PLAYER_ACTION_RIGHT]) r.crosshair[0] += AIM_STEP;
    if (p.held[PLAYER_ACTION_UP]) r.crosshair[1] -= AIM_STEP;
    if (p.held[PLAYER_ACTION_DOWN]) r.crosshair[1] += AIM_STEP;
    // Recoil blocks both firing and the woo pose. A shot on tick 0 sets it to 10, ticks 1 to 10
    // count it down without reaching coaster_rider_fire, and tick 11 is the first that can shoot
    // again, even for a fresh press.
    if (r.recoil_ticks > 0) {
      --r.recoil_ticks;
    } else {
      if (cart && coaster_cart_data(cart).upside_down) pose = r.pose_woo;
      if (s_coaster.shooting_enabled) coaster_rider_fire(slot, c, pose);
    }
    // Counted after the fire call, so a laser started with 360 ticks fires in that update and in
    // 359 more.
    if (r.laser_ticks > 0) --r.laser_ticks;
    if (r.shot_cooldown > 0) --r.shot_cooldown;
    // fmaxf returns its other argument for a NaN, so a NaN position comes back as the minimum
    // instead of sticking.
    r.crosshair[0] = fminf(fmaxf(r.crosshair[0], CROSS_X_MIN), CROSS_X_MAX);
    r.crosshair[1] = fminf(fmaxf(r.crosshair[1], CROSS_Y_MIN), CROSS_Y_MAX);
    const sprite_t* cross = s_coaster.crosshair_sprites[c];
    if (s_coaster.shooting_enabled && cross) {
      draw_sprite(QUEUE_VIEW, cross, 1, DEPTH_CROSSHAIR, r.crosshair[0], r.crosshair[1],
                  (f32)cross->source_width * 0.5f, (f32)cross->source_height * 0.5f, 0.0f, 1.0f, 1.0f, 0, 0,
                  0xFFFFFFFF);
    }
  }
  if (!cart) return;
  const sprite_t* s = anim_get_sprite((i32)pose, r.recoil_ticks > 0 ? 1 : 0);
  if (!s) return;
  // The origin is taken from the cart's animation, not the rider's, so the figure turns about the
  // same point as its cart.
  i32 ox = 0, oy = 0;
  actor_anim_origin((i32)cart->actor.anim, &ox, &oy);
  // Just in front of its cart.
  const i32 depth = 30000 - prop_whole(cart->actor.pos.z) - 1;
  const f32 x = (f32)prop_whole(cart->actor.pos.x);
  const f32 y = (f32)(prop_whole(cart->actor.pos.z) - prop_whole(cart->actor.pos.y));
  draw_sprite(QUEUE_WORLD, s, 1, (u16)(depth < 0 ? 0 : depth), x, y, (f32)ox, (f32)oy, -cart->actor.angle, 1.0f, 1.0f,
              0, 0, 0xFFFFFFFF);
}

u64 coaster_rider_get(i32 slot) {
  const u32 c = rider_colour(slot);
  if (c == COASTER_RIDERS) return pack(CROSS_HOME_X, CROSS_HOME_Y);
  return pack(s_coaster.riders[c].crosshair[0], s_coaster.riders[c].crosshair[1]);
}

// Stores the bits without a range check; the next coaster_rider_update outside a cutscene freeze
// clamps them.
void coaster_rider_set(i32 slot, u64 value) {
  const u32 c = rider_colour(slot);
  if (c == COASTER_RIDERS) return;
  const u32 lo = (u32)value, hi = (u32)(value >> 32);
  memcpy(&s_coaster.riders[c].crosshair[0], &lo, 4);
  memcpy(&s_coaster.riders[c].crosshair[1], &hi, 4);
}

sprite_t* coaster_mega_shot_sprite(u32 colour) {
  if (colour >= COASTER_RIDERS) return nullptr;
  char name[64];
  snprintf(name, sizeof name, "props/rollercoaster/mega_shot_%s", k_colours[colour]);
  return sprite_find_by_name(name);
}
