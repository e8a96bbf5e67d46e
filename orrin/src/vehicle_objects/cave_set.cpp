// The cave and mine stages' scenery and hazards: glimmering wall crystals
// (283) that shatter into shards (290) when shot or touched; rock columns
// (288) that block the road, take shots and crumble; excavators (289) whose
// arm swings out over the road and grinds it with a saw wheel; zapper posts
// (291) arcing lightning across the road and a free-standing bolt (292); a
// water pipe (293); a destroyed tank's tumbling pieces (294); and the trigger
// that sets the harvester walker walking (295).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "core/log.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Messages from this file go to the VEHICLE_OBJECTS channel at warning level; the harvester
// activator at the end is the code that writes to it.
const log_channel_t s_log_cave = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

enum : i32 {
  TYPE_HARVESTER_BODY = 313,
  TYPE_HARVESTER_BODY_2 = 318,
  COLUMN_STANDING = 2,
  COLUMN_BROKEN = 3,
  // SHARD_LIFE is counted in updates. piece_gone tests for more than 180 after the count has gone
  // up, so a piece that nothing else removes goes in its 181st counted update.
  SHARD_LIFE = 180,
};

const u32 WHITE = 0xFFFFFFFFu;
// The seconds that one update adds to a timer. Limits compared with such timers, like 1.25f for
// the excavator's swing or 3 for the zapper's burst, are therefore seconds at 60 updates a second.
const f32 TICK = 1.0f / 60.0f;
const f32 PI = 3.1415927f;

f32 frand() { return game_randf(); }
f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// Reads the shared ss_hit_owner, so it belongs straight after the hit test whose owner is to be
// paid. Owners outside 0 to 5 score nothing.
void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// A sprite's source size times `scale`; (0, 0) for a missing sprite.
void sprite_size(i32 sprite, f32 scale, f32* w, f32* h) {
  // A negative index stands for a missing sprite and is kept away from sprite_get_size; callers
  // then work with a zero size.
  const vec2 s = sprite < 0 ? vec2{0, 0} : sprite_get_size(ss_sprite_bank, sprite);
  *w = s.x * scale, *h = s.y * scale;
}

// Whether the record is in the band an object acts in: not farther ahead than
// the draw distance and 500 more.
bool near_enough(const mobj_t& m, f32 extra = 0) {
  // Ahead means a smaller y. With the camera at 1000 and a draw distance of 2000 the limit is
  // -1500; an `extra` of 200 moves it to -1300, so a positive `extra` shortens the reach.
  return m.y >= active_cam().y + extra - ss_draw_distance - 500;
}

// The sprite `first` + k for k in 0..count-1; `first` itself for a damaged k.
i32 run_frame(i32 first, i32 k, i32 count) { return first < 0 ? -1 : first + (k >= 0 && k < count ? k : 0); }

// Tests a box, not a sphere: each axis must be closer than `d` on its own, and a vehicle exactly
// `d` away is outside.
bool any_vehicle_within(f32 x, f32 y, f32 z, f32 d) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (t.active && fabsf(t.x - x) < d && fabsf(t.y - y) < d && fabsf(t.z - z) < d) return true;
  }
  return false;
}

}  // namespace

// Returns false once the slot has been cleared and true while the record lives on; the other
// behaviours here do the same. State 1 marks a fresh record whose set-up has still to run.
bool mobj_olm_cave_crystal(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, "props/glimmer_crystal_01");
  f32 w, h;
  sprite_size(sprite, m.tz, &w, &h);
  w = (f32)fx_trunc(w), h = (f32)fx_trunc(h);
  if (m.state == 1) {
    m.state = 2;
    // With health 0 the roll comes from the line between (tx, ty) and (x, z), less a quarter turn.
    // If that point has the same x and a smaller second value, atan2f gives a quarter turn and the
    // roll is 0. Any other health takes the roll from vr.
    m.r = m.health == 0 ? atan2f(m.z - m.ty, m.x - m.tx) - 1.5707964f : m.vr;
    // Height grows downwards, so this drops a crystal that was placed more than its own height
    // below z 0. It is tested once, during set-up.
    if (m.z > h) {
      mobj_clear(slot);
      return false;
    }
  }
  if (!near_enough(m)) {
    // Calls to mobj_move_to_lower_slot are followed directly by a return, so `m` is not used after
    // the record may have changed slots. Keep it that way when adding steps.
    mobj_move_to_lower_slot(slot);
    return true;
  }
  const mcam_t& cam = active_cam();
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, m.z, 0);
  // The glimmer follows the crystal's place on the screen. Remainders 0 to 39 give frame 0 and 40
  // to 47 give frames 1 to 8, so it flashes briefly as the view moves. Adding the slot keeps
  // neighbours from flashing together.
  i32 g = fx_trunc(p.sx + (f32)slot + p.sy) % 48 - 39;
  if (g < 0) g = 0;
  // The flare's strength peaks in the middle of the run: frame 0 gives 0, frames 4 and 5 about
  // 0.89 and frame 8 about 0.22. A resting crystal thus has a flare of no size.
  const f32 b = 1 - fabsf(((f32)g - 4.5f) / 4.5f);
  const f32 s = 5 * p.scale + 0.03f * frand();
  m.fmisc2 = 0;
  m.fmisc3 = h / 2 * p.scale * s * b;
  // Turns the roll into the direction of the crystal's tip: a roll of 0 gives about minus a
  // quarter turn, which is up the screen.
  const f32 a = m.r - 1.5735f;
  if (m.y < cam.y - 200) {
    const i32 bank = ss_sprite_bank;
    ss_draw_screen_sprite(4, bank, ss_sprite_cached(bank, "vfx/flare"), 3, mcam_depth_key((f32)p.depth - 4),
                          p.sx + cosf(a) * m.fmisc3, p.sy + sinf(a) * m.fmisc3, 0, s * b, s * b, 0, 0,
                          ss_rgb(32, 255, 32));
  }
  bool broken = false;
  if (cam.y - ss_draw_distance < m.y && m.y < cam.y) {
    // Positive while the crystal is still ahead of the leader. Hits and touches count from 1000
    // ahead until the leader is 90 past it.
    const f32 lead = trovak_leader_pos().y - m.y;
    if (-90 < lead && lead < 1000) {
      // The bullet test runs first and a hit there skips the vehicle test, so one break has one
      // cause.
      broken = mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, w, w, h, 0) ||
               any_vehicle_within(m.x, m.y, m.z, 64);
    }
    if (broken) {
      ss_play_one_shot("sfx_scaler_crystal_break", 0);
      mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
      for (i32 k = 0; k < 3; ++k) {
        const f32 x = m.x + frand_range(-10, 10), y = m.y + frand_range(-10, 10);
        // A negative result means that no record was made, so the remaining shards are given up.
        if (mobj_spawn(MOBJ_TYPE_OLM_CRYSTAL_SHARDS, 1, x, y, m.z - 20, 0, 0, 0, 0) < 0) break;
      }
    } else {
      // The pivot is the middle of the bottom edge, so the crystal turns about its foot on the
      // wall.
      ss_draw_scaled_sprite(ss_sprite_bank, run_frame(sprite, g, 9), 1, m.r, m.x, m.y, m.z, w / 2, h, w, h, WHITE, 13,
                            0, 0, 2);
    }
  }
  if (broken || m.y > cam.y) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

// The shards' and the tank pieces' shared bounce.
void piece_bounce(mobj_t& m) {
  // The fall is turned round and kept at 40 percent: a vz of 10 becomes -4. The spin drops to 60
  // percent and changes direction about half the time.
  m.vz = -0.4f * m.vz;
  m.vr *= 0.6f;
  if (game_rand() % 2 == 0) m.vr = -m.vr;
  const f32 r = frand();
  // This multiplies vx by 0.2 - 1.6r. With r at 0 a speed of 10 becomes 2, and with r at 0.5 it
  // becomes -6, so many pieces jump back the way they came.
  m.vx -= 0.8f * m.vx + 1.6f * r * m.vx;
}

// The flying pieces' motion; returns the height before this frame's vertical step.
f32 piece_move(mobj_t& m, f32 gravity) {
  // Positions move by the old speeds before drag and gravity change them. Swapping the order would
  // alter the flight paths.
  m.r += m.vr;
  m.x += m.vx, m.vx *= 0.95f;
  m.y += m.vy, m.vy *= 0.95f;
  const f32 z0 = m.z;
  m.z += m.vz, m.vz += gravity;
  return z0;
}

// The callers raise misc5 before asking. A piece also ends when it lies at exactly z 0 with almost
// no vertical speed. For player types other than the trovak it goes 400 units before it reaches
// camera 0.
bool piece_gone(const mobj_t& m) {
  const f32 cam0 = s_mcam[0].y;
  const bool behind = ss_player_type == SS_PLAYER_TROVAK ? m.y > cam0 : m.y > cam0 - 400;
  return behind || m.misc5 > SHARD_LIFE || (fabsf(m.vz) < 1 && m.z == 0);
}

}  // namespace

bool mobj_olm_crystal_shards(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 first = ss_sprite_cached(ss_sprite_bank, "props/crystals_shard_01");
  if (m.state == 1) {
    m.state = 2;
    m.vx = -20 + 40 * frand();
    // Shards that start 50 or more above the ground simply drop; lower ones are thrown upwards at
    // 10 to 30.
    m.vz = m.z <= -50 ? 0 : -10 - 20 * frand();
    m.vy = -20 + 40 * frand();
    m.vr = -0.15f + 0.3f * frand();
    m.tx = 1 + 0.5f * frand();
    // The spawn's r does two jobs: it enlarges the shard here and remains as its starting angle.
    if (m.r != 0) m.tx += m.r;
    m.misc5 = 0;
    // misc6 holds the full sprite index, not the offset. The draw step subtracts `first` again,
    // and run_frame falls back to the first picture if the result is out of range.
    m.misc6 = first < 0 ? -1 : first + game_rand_upto(1);
  }
  if (!near_enough(m)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  const f32 z0 = piece_move(m, 1.25f);
  // The bounce needs a non-zero health and a place outside x 200 to 1300. Over that middle band
  // shards fall on through the ground until their time or the camera ends them.
  if (m.z >= 0 && m.vz >= 0 && m.health != 0 && (m.x < 200 || m.x > 1300)) piece_bounce(m);
  const i32 sprite = run_frame(first, m.misc6 - first, 2);
  f32 w, h;
  sprite_size(sprite, m.tx, &w, &h);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.x, m.y, z0, w / 2, h / 2, w, h, WHITE, 13, 0, 0, 0);
  // The unsigned addition lets a huge value read from a record wrap instead of causing signed
  // overflow.
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  if (piece_gone(m)) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

bool mobj_olm_debris_tank(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 first = ss_sprite_cached(ss_sprite_bank, "red_tank/gr_tank_debri_1");
  if (m.state == 1) {
    m.state = 2;
    m.vx = -20 + 40 * frand();
    m.vz = -10 - 20 * frand();
    m.vy = -20 + 40 * frand();
    m.vr = -0.15f + 0.3f * frand();
    m.misc5 = 0;
    m.misc6 = first < 0 ? -1 : first + game_rand_upto(3);
    // About half of the pieces are marked here to trail smoke.
    if (game_rand() % 2 == 0) m.misc7 = 1;
  }
  if (!near_enough(m)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  piece_move(m, 0.75f);
  if (m.z > 0) piece_bounce(m);
  // Smoke comes on roughly one update in eight, and stops while the piece is nearly still
  // vertically.
  if (m.misc7 > 0 && fabsf(m.vz) > 1 && game_rand() % 8 == 0) {
    const f32 x = m.x - 10 + 20 * frand(), z = m.z - 60 + 20 * frand(), scale = 0.025f + 0.05f * frand();
    bullet_fire(BULLET_SMOKE_WHITE, 0, x, m.y - 3, z, 0, 0, 0, scale, -1);
  }
  const i32 sprite = run_frame(first, m.misc6 - first, 4);
  f32 w, h;
  sprite_size(sprite, 1, &w, &h);
  // Seven copies, each 2 units farther away, give the flat sprite some thickness.
  for (i32 k = 0; k < 7; ++k)
    ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.x, m.y - 2 * (f32)k, m.z, 2 * w, 2 * h, 4 * w, 4 * h,
                          WHITE, 13, 0, 0, 0);
  // The shadow stays at a fixed height under the piece and is left out once the piece is less than
  // 1 above the ground.
  if (m.z <= -1)
    ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 31.9f, 5.8f, 65.25f, 8.7f,
                          ss_shadow_color, 13, 0, 0, 0);
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  if (piece_gone(m)) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

void column_break(mobj_t& m, f32 h) {
  m.state = COLUMN_BROKEN;
  // Two updates of falling rock follow, as column_shed runs while misc5 is above 0.
  m.misc5 = 2;
  // About one break in four throws out a ring from half the column's height. A column broken by a
  // vehicle does not come through here and so gives none.
  if (frand() > 0.75f) {
    const f32 vx = -5 + 10 * frand(), vz = -5 - 5 * frand();
    mobj_spawn(MOBJ_TYPE_TROVAK_RING, 2, m.x, m.y, m.z - h / 2, vx, -24, vz, 1.0f);
  }
}

// The first loop drops rocks from the column's top edge, the second from its whole height. Run on
// two updates, that asks for up to 130 rocks. A failed spawn ends just the loop it happens in.
void column_shed(const mobj_t& m, f32 w, f32 h) {
  for (i32 k = 0; k < 35; ++k) {
    const f32 x = m.x - w / 2 + w * frand(), y = m.y + 2 * frand(), z = -h + 4 * frand(), vz = -3 + 3 * frand();
    if (mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK_CAVE_CEILING, 0, x, y, z, 0, 0, vz, 0) < 0) break;
  }
  for (i32 k = 0; k < 30; ++k) {
    const f32 x = m.x - 50 + 100 * frand(), y = m.y + 4 * frand(), z = -h * frand() - 2;
    if (k == 0) {
      const f32 angle = ss_random_quarter_turn();
      bullet_fire(BULLET_EXPLOSION_SMALL, angle, x, y, z, 0, 0, 0, 0.125f + 0.25f * frand(), -1);
    }
    if (mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK_CAVE_CEILING, 0, x, y, z, 0, 0, 0, 0) < 0) break;
  }
}

}  // namespace

bool mobj_olm_cave_column(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  const i32 standing = ss_sprite_cached(bank, "Tesk/Murla/cave_column_1");
  f32 w, h;
  sprite_size(standing, 3.25f, &w, &h);
  if (m.state == 1) {
    m.state = COLUMN_STANDING;
    m.misc5 = 0;
  }
  if (!near_enough(m)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  const mcam_t& cam = active_cam();
  if (cam.y - ss_draw_distance < m.y && m.y < cam.y) {
    if (m.state == COLUMN_STANDING) {
      bool hit = false;
      // A missile breaks the column whatever health is left. Other shots are tested only if no
      // missile hit, and take 1 health per update: a column with 3 needs three such updates.
      if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z - h / 2, w / 4, 32, h / 2, 0)) {
        hit = true;
        column_break(m, h);
      } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - h / 2, w / 4, 32, h / 2, 0)) {
        hit = true;
        bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
        m.health -= 1;
        if (m.health < 1) column_break(m, h);
      }
      if (hit) {
        m.misc6 = 8;
        // Paid for each hit that counts, not just for the one that breaks the column.
        score_hitter(20);
      }
    }
    // The state is tested again because the shots above may have just broken the column; a vehicle
    // is not hurt by one that fell in this same update.
    if (m.state == COLUMN_STANDING) {
      for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
        const trovak_t& t = s_trovak[i];
        // The record's vx is an extra width here, not a speed: with vx 100 and a sprite 200 wide
        // the half width is 50 + 40 = 90.
        if (!t.active || !(fabsf(t.x - m.x) < m.vx / 2 + w / 5 && fabsf(t.y - m.y) < 32)) continue;
        m.state = COLUMN_BROKEN;
        m.misc5 = 2;
        trovak_hurt(i, 12.5f);
        break;
      }
    }
    if (m.misc6 > 0) m.misc6 -= 1;
    if (m.state == COLUMN_STANDING) {
      ss_draw_scaled_sprite(bank, standing, 1, 0, m.x, m.y, m.z, w / 2, h, w, h, WHITE, 12, 0, 0, 0);
    } else {
      if (m.misc5 > 0) {
        column_shed(m, w, h);
        m.misc5 -= 1;
      }
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "Tesk/Murla/cave_column_1_top"), 1, 0, m.x, m.y, m.z, w / 2,
                            h, w, h, WHITE, 12, 0, 0, 0);
    }
  }
  if (m.y > cam.y) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

enum : i32 {
  EXCAVATOR_WAITING = 2,
  EXCAVATOR_SWINGING = 3,
  EXCAVATOR_SAWING = 4,
};

void excavator_remove(i32 slot, mobj_t& m) {
  // The loop's channel number lives in the record, so it has to be released before the slot is
  // cleared, or the sound would lose its owner.
  ss_loop_channel_release(&m.misc4);
  mobj_clear(slot);
}

struct excavator_pose_t {
  f32 px, py, pz;  // the base point with the swing and bob
  f32 qx, qy, qz;  // the saw wheel's centre
  f32 ww, hw;      // the wheel's size
};

// Draws the machine and returns the wheel's place, so that the caller's dust and damage use
// exactly the point that was drawn.
excavator_pose_t excavator_draw(const mobj_t& m, f32 spin, f32 swing, f32 bob) {
  const i32 bank = ss_sprite_bank;
  const bool left = m.misc1 > 0;
  const i32 arm = ss_sprite_cached(bank, left ? "excavator/ex_arm_l" : "excavator/ex_arm_r");
  const i32 wheel = ss_sprite_cached(bank, "excavator/ex_wheel");
  const i32 hinge = ss_sprite_cached(bank, "excavator/ex_arm_h");
  const f32 side = left ? 1.0f : -1.0f;
  excavator_pose_t o = {};
  o.px = m.x + swing, o.py = m.y, o.pz = m.z + bob;
  f32 wh, hh, wa, ha;
  sprite_size(hinge, 4, &wh, &hh);
  sprite_size(arm, 4, &wa, &ha);
  sprite_size(wheel, 2, &o.ww, &o.hw);
  const f32 hinge_angle = left ? -PI : 0;
  const f32 hinge_py = left ? hh / 2 + 48 : hh / 2 - 48;
  // The two hinge copies lie in front of and behind the arm, whose copies run from 0 to 12 units
  // back.
  for (f32 dy : {3.0f, -18.0f})
    ss_draw_scaled_sprite(bank, hinge, 1, hinge_angle, o.px, o.py + dy, o.pz, 124, hinge_py, wh, hh, WHITE, 13, 0, 0,
                          0);
  for (i32 k = 0; k < 5; ++k)
    ss_draw_scaled_sprite(bank, arm, 1, m.fmisc3, o.px, o.py - 3 * (f32)k, o.pz, left ? 0 : wa, ha / 2, wa, ha, WHITE,
                          13, 0, 0, 0);
  // The wheel sits 92 short of the arm's full length. For an arm 500 long at angle 0 that is 408
  // to the right on a left machine and 408 to the left on a right one. Multiplying the sine by
  // `side` makes both arms swing downwards.
  o.qx = o.px + (wa - 92) * cosf(m.fmisc3) * side;
  o.qy = o.py - 2;
  o.qz = o.pz + 57 + (wa - 92) * sinf(m.fmisc3) * side;
  ss_draw_scaled_sprite(bank, wheel, 1, spin, o.qx, o.qy, o.qz, o.ww / 2, o.hw / 2, o.ww, o.hw, WHITE, 13, 0, 0, 0);
  return o;
}

}  // namespace

bool mobj_olm_excavator(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // -1 means that no loop channel is held. It must be set before any test of misc4.
    m.misc4 = -1;
    const bool left = m.health < 1;
    m.misc1 = left ? 1 : -1;
    m.misc2 = ss_sprite_cached(ss_sprite_bank, left ? "excavator/ex_arm_l" : "excavator/ex_arm_r");
    m.state = EXCAVATOR_WAITING;
    m.misc5 = m.misc6 = 0;
    m.fmisc2 = m.fmisc3 = 0;
    m.misc3 = 0;
  }
  if (!near_enough(m)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  const f32 d = trovak_leader_pos().y - m.y;
  const f32 side = m.misc1 > 0 ? 1.0f : -1.0f;
  // The record's r is the leader's trigger distance; with 0 or less the arm stays folded.
  if (m.state == EXCAVATOR_WAITING && m.r > 0 && d < m.r) {
    m.state = EXCAVATOR_SWINGING;
    sound_play_by_name("sfx_kx_servo", nullptr);
  }
  if (m.state == EXCAVATOR_SWINGING) {
    m.fmisc2 += TICK;
    m.fmisc3 = math_ease(m.fmisc2, 0, 1.25f, 0, side * 0.5890486f, MATH_EASE_BACK_OUT);
    if (m.fmisc2 >= 1.25f) {
      m.state = EXCAVATOR_SAWING;
      // The same timer serves the sawing motion next, so it starts again from 0.
      m.fmisc2 = 0;
      if (m.misc4 < 0) m.misc4 = ss_sound_loop_channel("sfx_scaler_saw_loop");
    }
  }
  f32 spin = 0, swing = 0, bob = 0;
  if (m.state == EXCAVATOR_SAWING) {
    const f32 frame = (f32)s_game.frame;
    spin = math_oscillate(-25.132742f, 25.132742f, 5, 0, frame * 60);
    m.fmisc2 += TICK;
    swing = math_oscillate(-1, 1, 5, 0, m.fmisc2) * side * 300;
    bob = 10 * math_oscillate(-1, 1, 1, 0, m.fmisc2) + frand_range(-5, 5);
  }
  // The saw falls silent when the leader is more than 500 past, although the machine is drawn
  // until it passes the camera.
  if (d < -500 && m.misc4 >= 0) ss_loop_channel_release(&m.misc4);
  const excavator_pose_t o = excavator_draw(m, spin, swing, bob);
  if (s_game.frame % 8 == 0 && (o.qz >= 0 || m.state == EXCAVATOR_SAWING)) {
    const f32 vz = 20 * frand();
    bullet_fire(BULLET_COLUMN_DUST, 0, o.qx, o.qy + 8, 0, 0, 0, vz, 2, -1);
    const f32 x = o.qx - 30 + (f32)(game_rand() % 60), y = o.qy + 22 - (f32)(game_rand() % 16);
    const f32 z = 50 - (f32)(game_rand() % 140), scale = 0.2f + 0.2f * frand();
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1);
    const i32 type = game_rand() % 2 == 0 ? MOBJ_TYPE_OLM_CRYSTAL_SHARDS : MOBJ_TYPE_DEBRIS_ROCK;
    mobj_spawn(type, 1, o.qx, o.qy, o.qz - 2, 0, 0, 0, 0);
  }
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (!t.active || !(fabsf(t.x - o.qx) < o.ww / 2 && fabsf(t.y - m.y) < 32 && fabsf(t.z - o.qz) < o.hw / 2))
      continue;
    // The push is away from the wheel's centre. The loop stops at the first vehicle caught, so at
    // most one is hit in an update.
    trovak_spawn_hit(i, 5, t.x < o.qx ? -12.0f : 12.0f, 0);
    break;
  }
  if (m.y > active_cam().y) {
    excavator_remove(slot, m);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

enum : i32 {
  ZAPPER_WAITING = 2,
  ZAPPER_ARMED = 3,
  ZAPPER_QUIET = 4,
  ZAPPER_ZAPPING = 5,
};

void zapper_sparks(f32 x, f32 y, f32 z) {
  const i32 n = 2 + (i32)(game_rand() % 11);
  const f32 sx = x - 20 + 40 * frand(), sz = z - 20 - 40 * frand();
  mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, n, sx, y + 10, sz, 0, 0, 0, 0);
}

}  // namespace

bool mobj_olm_zapper_obstacle(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawn's speed words carry the second post's position and are moved to where the rest of
    // the code reads it.
    m.tx = m.vx, m.ty = m.vy, m.tz = m.vz;
    m.misc4 = -1;
    m.misc3 = m.health;
    m.fmisc2 = 0;
    m.state = ZAPPER_WAITING;
  }
  if (!near_enough(m, 200)) return true;
  const ss_point3_t f = trovak_front_pos();
  if (fabsf(f.y - m.y) < 1000 && m.misc4 < 0) m.misc4 = ss_sound_loop_channel("sfx_scaler_tower_beam_loop");
  const ss_point3_t a = {m.x, m.y - 10, m.z}, b = {m.tx, m.ty - 10, m.tz};
  // r is the trigger distance: a post at y -5000 with r 1500 starts once the front vehicle is
  // below -3500.
  if (m.state == ZAPPER_WAITING && m.y > f.y - m.r) m.state = ZAPPER_ARMED;
  // Waiting, armed and quiet are separate tests, so one update can run through all of them into
  // zapping. The lightning itself begins in the next update.
  if (m.state == ZAPPER_ARMED) m.state = ZAPPER_QUIET;
  if (m.state == ZAPPER_QUIET) {
    m.fmisc2 += TICK;
    m.state = ZAPPER_ZAPPING;
    m.fmisc2 = 0;
  } else if (m.state == ZAPPER_ZAPPING) {
    m.fmisc2 += TICK;
    // Sparks fly for the first nine updates of each burst, while the timer runs from 1/60 to 9/60.
    if (m.fmisc2 < 0.16f) {
      zapper_sparks(a.x, a.y, a.z);
      zapper_sparks(b.x, b.y, b.z);
    }
    mobj_spawn(MOBJ_TYPE_OLM_SLICED_LIGHTNING, 20, a.x, a.y, a.z, b.x, b.y, b.z, 12);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      if (!trovak_can_be_hurt(i)) continue;
      const trovak_t& t = s_trovak[i];
      const f32 tz = t.z - 150;
      // The box takes the second post to be at the smaller x. The vehicle is measured 150 above
      // its own z, with a margin of 60 beyond the posts' heights.
      if (!(b.x < t.x && t.x < a.x && fabsf(t.y - a.y) < 60 && a.z - 60 < tz && tz < b.z + 60)) continue;
      trovak_spawn_hit(i, 5, 3 - 6 * frand(), 0);
      break;
    }
    // The quiet state lasts one update and restarts the timer, so bursts follow each other almost
    // without a gap.
    if (m.fmisc2 > 3) m.state = ZAPPER_QUIET;
  }
  const i32 bank = ss_sprite_bank;
  const i32 post = ss_sprite_cached(bank, "backgrounds/greeblies_01");
  f32 w, h;
  sprite_size(post, 1, &w, &h);
  const f32 angle = m.health == 1 ? 0 : PI;
  for (i32 k = 0; k < 5; ++k) {
    const f32 dy = 5 * (f32)k;
    ss_draw_scaled_sprite(bank, post, 1, angle, m.x, m.y - dy, m.z, 2 * w, 0.4f * h, 4 * w, 4 * h, WHITE, 13, 0, 0, 0);
    ss_draw_scaled_sprite(bank, post, 1, angle, m.tx, m.ty - dy, m.tz, 2 * w, 0.4f * h, 4 * w, 4 * h, WHITE, 13, 0, 0,
                          0);
  }
  if (m.y <= s_mcam[0].y) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  ss_loop_channel_release(&m.misc4);
  mobj_clear(slot);
  return false;
}

bool mobj_olm_zap(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // Keeps the full life, since health itself counts down; the bolt's age is worked out from
    // both.
    m.misc6 = m.health;
    m.misc7 = (i32)game_rand();
    // Zero means not given: the record's current value then stays in place.
    if (m.vx != 0) m.misc5 = fx_trunc(m.vx);
    if (m.vy != 0) m.fmisc2 = m.vy;
    if (m.vz != 0) m.fmisc3 = m.vz;
    m.state = 3;
  }
  if (m.health < 1) {
    mobj_clear(slot);
    return false;
  }
  // The test comes before the countdown, so a bolt spawned with 20 is drawn in 20 updates and
  // cleared in the next, unless the camera leaves it behind first.
  m.health -= 1;
  const i32 period = m.misc5 > 0 ? m.misc5 : 2;  // 0, or a damaged negative period, re-seeds every 2 frames
  if (s_game.frame % (u32)period == 0) m.misc7 = (i32)game_rand();
  const f32 w = fabsf(m.fmisc2) < 0.01f ? 0.01f : m.fmisc2;
  const f32 j = fabsf(m.fmisc3) < 0.01f ? 0.01f : m.fmisc3;
  // The generator works on a copy, so the bolt keeps its shape until misc7 is drawn anew.
  u32 seed = (u32)m.misc7;
  const f32 u1 = ss_lcg_random01(&seed), u2 = ss_lcg_random01(&seed);
  const ss_point3_t s = {m.x - 20 * j * (u2 - 0.5f), m.y, m.z - 10 * j * u1};
  const ss_point3_t e = {m.tx, m.ty, m.tz};
  const f32 cam_y = active_cam().y;
  // Removed only when both ends are more than 400 behind the camera.
  if (!(s.y <= cam_y + 400 || e.y <= cam_y + 400)) {
    mobj_clear(slot);
    return false;
  }
  // With a full life of 20 and 15 left the age is 0.25. A life of 0 counts as fully aged and
  // avoids the division.
  const f32 age = m.misc6 > 0 ? (f32)(m.misc6 - m.health) / (f32)m.misc6 : 1;
  const u8 c = (u8)(200 + game_rand() % 21);
  ss_draw_lightning(&s, &e, m.r, (i32)seed, age, w, ss_rgb(c, c, 255));
  return true;
}

bool mobj_olm_water_pipe(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  const i32 water = ss_sprite_cached(bank, "water/water_01");
  const i32 pipe = ss_sprite_cached(bank, "backgrounds/greeblies_05_a");
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = water, m.misc7 = pipe;
    m.vx = m.vy = m.tx = m.ty = 0;
    m.misc5 = m.misc6 = 0;
  }
  if (!near_enough(m, 200)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  if (m.state == 2) {
    // r is used as a clock in seconds here, not as an angle; it drives the changing length and
    // width of the water.
    m.r += TICK;
    const f32 o1 = math_oscillate(0.3f, 1, 0.25f, 0, m.r), o2 = math_oscillate(1, 0.2f, 0.25f, 0, m.r);
    const f32 o3 = math_oscillate(0.1f, 1, 1, 0.5f, m.r), o4 = math_oscillate(1, 0.12f, 2, 0.25f, m.r);
    const f32 o5 = math_oscillate(1, 0.05f, 5, 0.75f, m.r);
    const f32 down = 1.5707964f;
    ss_draw_scaled_sprite(bank, run_frame(water, 2, 3), 1, down, m.x, m.y, m.z, 0, 22, 500 * o2, 44 * o5, WHITE, 13, 0,
                          1, 0);
    ss_draw_scaled_sprite(bank, water, 1, down, m.x, m.y, m.z, 0, 22, 500 * o1, 44 * o3, WHITE, 13, 0, 0, 0);
    ss_draw_scaled_sprite(bank, run_frame(water, 1, 3), 1, down, m.x, m.y, m.z, 0, 22, 500 * o2, 44 * o4, WHITE, 13, 0,
                          0, 0);
    // The splash appears 500 below the pipe's mouth, which is the full length of the water sheets.
    if (s_game.frame % 30 == 0) {
      const f32 vz = 20 + 15 * frand();
      bullet_fire(BULLET_COLUMN_TINTED, 0, m.x - 22 * o3, m.y, m.z + 500, 0, 0, vz, 0.5f, -1);
    }
    for (i32 k = 0; k < 4; ++k)
      ss_draw_scaled_sprite(bank, pipe, 1, 0, m.x, m.y + 5 - 5 * (f32)k, m.z, 342, 180, 374, 180, WHITE, 13, 0, 0, 0);
  }
  if (m.y > s_mcam[0].y + 400) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

bool mobj_olm_harvester_activator(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  if (!near_enough(m)) return true;
  // The leader has driven past the trigger. The record's health is not hit points here but the
  // slot number of the body to wake.
  if (trovak_leader_pos().y < m.y) {
    // Only a live harvester body starts walking; a slot holding anything else is left alone.
    mobj_t& body = *mobj_at(m.health);
    const bool harvester =
        body.state > 0 && (body.type == TYPE_HARVESTER_BODY || body.type == TYPE_HARVESTER_BODY_2);
    if (harvester) {
      body.state = 3;
      body.misc3 = -1;
    } else {
      LOG_WARN(s_log_cave, "harvester activator in slot %d: slot %d holds no harvester body", slot, m.health);
    }
    // The trigger is spent whether or not a body was found.
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}
