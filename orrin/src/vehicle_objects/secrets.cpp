// The hidden collectables of the vehicle stages (one standing on the track,
// one floating down on a parachute), the coins that fly from a taken ring to
// their player, and the drifting notes of the escape scenes.
//
// A collectable is taken by driving into it or by shooting it apart; either
// way it is entered in the game's collectable record, and one found on an
// earlier run shows as a faint ghost and can be taken again. A touch pays its
// toucher; a burst pays the player whose shot broke it.
//
// The record's per-type words: data2 is misc3, data5 fmisc2, data6 fmisc3,
// data7 misc5, data10 misc8.
#include <math.h>

#include "draw/draw_lookup.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "render2d/sprite_file.h"
#include "save/collectables.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Runs four kinds of vehicle-stage object, each a behaviour that is called with a slot, works on
// that slot's record and keeps its progress there between calls. State 1 marks the first call,
// which fills in starting values and moves on to state 2. The two collectables share one path:
// choose a look, draw, test for shots, test for a touch, and last either clear the record or let
// it change slot. Coins and notes have no such tests and run on a counter until it ends.
const u32 WHITE = 0xFFFFFFFFu;

// Types of other families these spawn, and the banks and effects they use.
enum : i32 {
  MOBJ_TYPE_EYE_HIT_RING = 59,
  SS_BANK_BRAWLER = 4,
  SECRET_DROP_INDEX = 18,
  GHOST_EFFECT = 17,
  FLASH_EFFECT = 12,
};

const f32 TICK_SECONDS = 1.0f / 60;

// The collectable a secret's kind stands for, -1 for none.
i32 secret_index(i32 kind) {
  // Kinds 0, 1 and 2 give 7, 9 and 18; the range test keeps a stray kind from reading outside the
  // table.
  static const i32 indices[] = {7, 9, 18};
  return kind >= 0 && kind <= 2 ? indices[kind] : -1;
}

i32 secret_sprite(i32 index) {
  // The cases match the values secret_index can return, so a collectable added to its table needs
  // a case here too.
  switch (index) {
    case 7:
      return ss_sprite_cached(SS_BANK_BRAWLER, "items/collectibles/collectible_08");
    case 9:
      return ss_sprite_cached(SS_BANK_BRAWLER, "items/collectibles/collectible_10");
    case 18:
      return ss_sprite_cached(SS_BANK_BRAWLER, "items/collectibles/collectible_19");
    default:
      return -1;
  }
}

struct look_t {
  u32 colour;
  i32 effect;
};

// The item's look: fogged, a ghost once found, a flash while hit.
look_t secret_look(mobj_t& m, i32 index) {
  look_t look = {WHITE, SS_EFFECT_FOG};
  if (index >= 0 && secret_is_collected(index)) look = {0x80FFFFFFu, GHOST_EFFECT};
  // The flash outranks the ghost. secret_shots sets misc8 to 4 and each call here takes one off,
  // so the next four calls flash; a second call in a frame would shorten that.
  if (m.misc8 > 0) {
    look = {WHITE, FLASH_EFFECT};
    m.misc8 -= 1;
  }
  return look;
}

void draw_item(const mobj_t& m, i32 index, const look_t& look, f32 x, f32 y, f32 z, f32 turn) {
  if (index < 0) return;
  // The anchor of 45 r is half the drawn size of 90 r, which centres the item; at r = 2 it is 180
  // across.
  ss_draw_scaled_sprite(SS_BANK_BRAWLER, secret_sprite(index), 1, turn, x, y, z, 45 * m.r, 45 * m.r, 90 * m.r,
                        90 * m.r, look.colour, look.effect, 0, 0, 0);
}

void draw_sparkle(const mobj_t& m, const look_t& look, f32 x, f32 y, f32 z) {
  const i32 first = ss_sprite_cached(SS_BANK_BRAWLER, "fx/fx_pickup_01");
  // Eight images are held ten frames each: frame 125 gives 12 % 8 = 4. A missing first image stays
  // -1 instead of being stepped up to an unrelated one.
  const i32 image = first < 0 ? -1 : first + (i32)((s_game.frame / 10) % 8);
  ss_draw_scaled_sprite(SS_BANK_BRAWLER, image, 1, 0, x, y, z, 60 * m.r, 60 * m.r, 120 * m.r, 120 * m.r, look.colour,
                        SS_EFFECT_FOG, 0, 0, -1);
}

void pay(i32 player, i32 points) {
  // An owner outside the vehicle slots, such as -1, earns nothing.
  if (player >= 0 && player < TROVAK_SLOTS) ss_add_score(player, points);
}

// Shots at the item; true when it burst (the record is cleared).
bool secret_shots(i32 slot, mobj_t& m, i32 index, i32 limit, f32 x, f32 y, f32 z) {
  if (mobj_shot_test(x, y, z - 45 * m.r, 45 * m.r, 40, 45 * m.r) < 0) return false;
  m.misc5 += 1;
  // The limit is the number of hits the item survives: 4 means the fifth hit bursts it. Survived
  // hits pay 5 and the last pays 125, so five hits by one player bring 145.
  if (m.misc5 > limit) {
    static const f32 lifts[] = {90.0f, 30.0f};
    for (const f32 lift : lifts) {
      // Drawing into locals fixes the order of the random calls, which C++ leaves open between
      // function arguments.
      const f32 c = game_randf(), b = game_randf(), a = game_randf();
      const f32 angle = ss_random_quarter_turn();
      bullet_fire(BULLET_EXPLOSION_LARGE, angle, ss_hit_x - 50 + 100 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b - lift * m.r, 0,
                  0, 0, 0.25f + 0.75f * c, -1);
    }
    pay(ss_hit_owner, 125);
    if (index >= 0) secret_collect(index);
    mobj_clear(slot);
    return true;
  }
  for (i32 k = 0; k < 2; ++k) {
    const f32 b = game_randf(), a = game_randf();
    const f32 angle = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION, angle, ss_hit_x - 20 + 40 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b, 0, 0, 0, 2, -1);
  }
  pay(ss_hit_owner, 5);
  m.misc8 = 4;
  if (m.type == MOBJ_TYPE_SECRET_DROP) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  return false;
}

// The first vehicle touching the record takes it and scores; true when taken.
bool secret_touch(i32 slot, const mobj_t& m, i32 index) {
  // Slots are tried from 0 up and the first match ends the search, so of two vehicles touching in
  // one frame the lower slot is paid.
  for (i32 vi = 0; vi < TROVAK_SLOTS; ++vi) {
    const trovak_t& v = s_trovak[vi];
    // The negated comparisons make a position that is no number count as a miss. For a vehicle at
    // z = 0 the item's z must lie between -280 and 40.
    if (!v.active || !(fabsf(v.x - m.x) < 90) || !(fabsf(v.y - m.y) < 40) || !(fabsf(v.z - 120 - m.z) < 160)) {
      continue;
    }
    mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
    pay(vi, 125);
    if (index >= 0) secret_collect(index);
    mobj_clear(slot);
    return true;
  }
  return false;
}

// Belongs last in a behaviour: the record may sit in another slot afterwards, so slot and m no
// longer surely name it.
void secret_end_of_frame(i32 slot, const mobj_t& m) {
  if (m.y > s_mcam[mcam_active_index()].y) {
    mobj_clear(slot);
  } else {
    mobj_move_to_lower_slot(slot);
  }
}

}  // namespace

bool mobj_secret(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    // Sizes and hit boxes are multiples of r, so an r left at 0 would leave nothing to see or
    // shoot.
    if (m.r == 0) m.r = 2;
    m.misc5 = 0;
  }
  // Here health is the kind, not hit points; hits are counted in misc5. An unlisted kind gives -1:
  // no item is drawn and nothing is recorded, yet sparkle, shadow and scoring still work.
  const i32 index = secret_index(m.health);
  const look_t look = secret_look(m, index);
  draw_item(m, index, look, m.x, m.y, m.z, 0);
  draw_item(m, index, look, m.x, m.y, m.z, 0);
  draw_sparkle(m, look, m.x, m.y, m.z);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y, -5, 45 * m.r, 6 * m.r, 90 * m.r,
                        12 * m.r, ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  // A burst has already cleared the record, so the || must skip the touch test and the return must
  // skip the end-of-frame step.
  if (secret_shots(slot, m, index, 4, m.x, m.y, m.z) || secret_touch(slot, m, index)) return true;
  secret_end_of_frame(slot, m);
  return true;
}

bool mobj_secret_drop(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc3 = 0;
    m.state = 2;
    if (m.r == 0) m.r = 2;
    m.vz = 0;
  }
  if (m.state == 2) {
    m.vy = -10;
    m.fmisc3 += 0.025f;
    // On this quadratic curve z is 2t, so it reaches 2 at t = 1, after about 40 steps of 0.025.
    // Its x, 4t - 3t², is the canopy's width factor: it swells to 4/3 at t = 2/3 and settles back
    // to 1.
    const ss_point3_t p0 = {0, 0, 0}, c = {2, 1.5f, 1}, p2 = {1, 1, 2};
    ss_point3_t curve;
    ss_bezier2(&curve, &p0, &c, &p2, m.fmisc3);
    if (curve.z < 2) {
      m.tz = curve.x;
    } else {
      // Until now vz was 0, so the drop only travelled along the track; from here it sinks.
      m.vz = 1;
      m.state = 3;
    }
  }
  if (m.state <= 3 && m.z < -100) {
    m.x += m.vx;
    m.vx *= 0.98f;
    m.y += m.vy;
    m.vy *= 0.99f;
    m.z += m.vz;
    m.vz *= 1.01f;
    // With the line above, the fall gains about 3% a frame (1.01 times 1.02) from 1 until it is
    // held at 8.
    m.vz = m.vz >= 8 ? 8 : m.vz * 1.02f;
  }
  const i32 canopy = ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/parachute");
  // The canopy hangs by its own height; a missing sprite has none.
  const sprite_t* art = canopy < 0 ? nullptr : sprite_lookup(ss_sprite_bank, canopy);
  const f32 w = art ? (f32)art->source_width : 0, h = art ? (f32)art->source_height : 0;
  // The canopy is anchored 2 below its top edge, so this is the distance from that pivot to its
  // foot.
  const f32 hang = h - 2;
  if (m.state == 3) {
    m.fmisc2 += TICK_SECONDS;
    m.vr = math_oscillate(-0.5235988f, 0.5235988f, 3.2f, 0, m.fmisc2);
    // A step can overshoot, so z is set back to -100 below. State 4 ends the movement, the swing,
    // the canopy and its shadow.
    if (m.z >= -100) {
      m.state = 4;
      for (i32 k = 0; k < 3; ++k) {
        const f32 a = game_randf(), b = game_randf();
        const f32 kk = 4 - 2 * b;
        bullet_fire(BULLET_COLUMN_DUST, 0, m.x, m.y + 8, 0, 0, 0, kk * (4 + 5 * a), 3, -1);
      }
      m.z = -100;
    }
  }
  f32 ix = m.x, iz = m.z;
  if (m.state < 4) {
    ss_draw_scaled_sprite(ss_sprite_bank, canopy, 1, m.vr, m.x, m.y, m.z, w * m.tz / 2, 2, w * m.tz, h, WHITE,
                          SS_EFFECT_FOG, 0, 0, 0);
    ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, 50 * m.tz, 10, 100 * m.tz,
                          20, ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
    // The item swings with the canopy's foot. With hang 100, r 2 and vr at 30 degrees it sits 50
    // to the side and 86.6 + 90 further down than m.z.
    ix = m.x - hang * sinf(m.vr);
    iz = m.z + hang * cosf(m.vr) + 45 * m.r;
  }
  const look_t look = secret_look(m, SECRET_DROP_INDEX);
  draw_item(m, SECRET_DROP_INDEX, look, ix, m.y, iz, -20);
  draw_sparkle(m, look, ix, m.y, iz);
  if (secret_shots(slot, m, SECRET_DROP_INDEX, 5, ix, m.y, iz) || secret_touch(slot, m, SECRET_DROP_INDEX)) {
    return true;
  }
  secret_end_of_frame(slot, m);
  return true;
}

bool mobj_coin_purse(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.r = 6.28f * game_randf();
    // In this type vx, vy and vz are no speeds but the middle point of the flight curve, and tr is
    // the progress along it.
    m.vx = m.x + 700 * cosf(m.r);
    m.vz = -300 - 800 * game_randf();
    m.tr = 0;
    // Steps of 0.02 to 0.04 make the flight last roughly 25 to 50 frames.
    m.vr = 0.02f + 0.02f * game_randf();
  }
  const trovak_t& v = *trovak_player_at(m.health);
  // Worked out anew on each call, so the bend and the end follow the moving vehicle while m.x, m.y
  // and m.z stay at the start.
  m.vy = v.y + 300 * sinf(m.r) - 600;
  const ss_point3_t from = {m.x, m.y, m.z}, mid = {m.vx, m.vy, m.vz}, to = {v.x, v.y, v.z};
  ss_point3_t at;
  ss_bezier2(&at, &from, &mid, &to, ss_ease_in(0, 1, m.tr));
  const i32 first = ss_sprite_cached(SS_BANK_BRAWLER, "items/pickup_glintcoin_01");
  // The slot term keeps coins from spinning in step: at frame 0, slot 0 shows image 0 and slot 1
  // shows 59 % 6 = 5.
  const i32 image = first < 0 ? -1 : first + (i32)(((s_game.frame + 357u * (u32)slot) / 6) % 6);
  ss_draw_scaled_sprite(SS_BANK_BRAWLER, image, 1, 0, at.x, at.y, at.z, 50, 50, 100, 100, WHITE, SS_EFFECT_PLAIN, 0,
                        0, 1);
  m.tr += m.vr;
  if (m.tr > 1) {
    ss_play_one_shot("sfx_scaler_coin", 0);
    if (m.health >= 0 && m.health < TROVAK_SLOTS) {
      player_add_super(m.health, 20);
      ss_add_score(m.health, 50);
    }
    mobj_clear(slot);
  }
  return true;
}

bool mobj_doran_notes(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = game_rand() & 1;
    m.fmisc2 = 6.28f * game_randf();
  }
  // The bob goes into the projected height only, so m.z keeps its steady drift; the random fmisc2
  // sets notes out of step with one another.
  const mcam_projection_t p =
      mcam_project(mcam_active_index(), m.x, m.y, m.z + 40 * sinf((f32)s_game.frame / 30 + m.fmisc2), 0);
  m.z -= 0.5f;
  m.x += 3;
  const i32 first = ss_sprite_cached(ss_sprite_bank, "entrance_06");
  // Here health is an age. At 300 the fade is 75 and alpha 180; at 480 alpha reaches 0, and the
  // record is cleared right after. The cap at 255 keeps alpha from wrapping for a larger starting
  // age.
  const i32 fade = m.health - 225 > 0 ? m.health - 225 : 0;
  const u32 alpha = (u32)(255 - (fade > 255 ? 255 : fade));
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, first < 0 ? -1 : first + (m.misc3 & 1), 10, mcam_depth_key((f32)p.depth), p.sx, p.sy,
                           4, 4, 0, 8 * p.scale, 8 * p.scale, 0, 0, 0x00FFFFFFu | alpha << 24);
  m.health += 1;
  if (m.health > 480) mobj_clear(slot);
  return true;
}
