// Enemies that come at the vehicles from the air or run along a path: the
// strafing flyer (267) that eases sideways across the track and comes back
// along it, the waypoint flyer (270) that no hit destroys, the running mines
// (271, and 375 that only reads its controller) and the laser drill
// placeholder (264). The waypoint flyer and the mines ride a waypoint
// follower through waypoint_flyers.h as the drones do.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/flyer_fall.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"
#include "vehicle_objects/waypoint_flyers.h"

namespace {

// State 1, a fresh record, has no name here; each behaviour does its set-up there and moves on to
// state 2 itself.
enum : i32 {
  ST_WAITING = 2,
  ST_FLYING = 3,
  ST_FALLING = 4,
  FLYER_FIRE_PERIOD = 140,
  FLYER_CATCH_UP_FRAMES = 180,
  MINE_POPUP_FRAMES = 20,
  MINE_RUN_FRAMES = 600,
  MINE_FAR_FRAMES = 800,
  FLASH_FRAMES = 8,
};

const u32 WHITE = 0xFFFFFFFFu;

// Red sits in the low byte and alpha in the top one: rgba(255, 85, 0, 255) is 0xFF0055FF.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
f32 frand() { return game_randf(); }
f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

void score_hitter(i32 points) {
  // An owner outside 0 to 5 scores nothing.
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// A burst at the hit point, spread by `spread` across the track and in height.
void hit_burst(f32 spread, f32 up, f32 scale) {
  // The centre comes from the shared ss_hit values, so call this straight after a bullet test that
  // reported a hit.
  const f32 x = ss_hit_x + frand_range(-spread, spread);
  const f32 z = ss_hit_z + frand_range(-spread, spread);
  const f32 turn = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION, turn, x, ss_hit_y + up, z, 0, 0, 0, scale, -1);
}

// px and py place the anchor inside the picture; callers pass half of w and h to centre the circle
// on the point.
void draw_circle(f32 x, f32 y, f32 z, f32 w, f32 h, f32 px, f32 py, u32 colour, i32 effect) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, y, z, px, py, w, h, colour, effect, 0, 0, 0);
}

// The strafing flyer's hit: a shot (kind 0) or a lock-on missile.
void strafer_hit(mobj_t& m, bool missile) {
  hit_burst(20, 20, 5);
  m.misc5 = 4;
  m.health -= missile ? 10 : 1;
  // Whatever sign the random value has, y is pushed negative, which is ahead and away from the
  // vehicles; x may go either way.
  m.vy = -fabsf(missile ? ss_random_signed(50, 25) : ss_random_signed(25, 25));
  m.vx = missile ? ss_random_signed(20, 5) : ss_random_signed(10, 5);
  // Health 0 still flies: from 10, a missile leaves 0 and the next shot starts the fall. The last
  // hit shows three bursts in all.
  if (m.health < 0) {
    hit_burst(20, 20, 5);
    hit_burst(20, 20, 5);
    m.state = ST_FALLING;
  }
}

// Whether the strafing flyer has finished its sideways move.
bool strafer_across(const mobj_t& m) {
  if (m.tr == 0) return m.fmisc3 >= 1;  // started above its target x: nothing to cross
  return m.fmisc2 > 0 ? m.x > m.tx - 0.75f * m.tr : m.x < m.tx;
}

}  // namespace

// Negative z is up. The argument x places the smoke and bursts; the record's own x is neither read
// nor changed.
bool flyer_fall_step(mobj_t& m, f32 x) {
  const u32 frame = s_game.frame;
  if (frame % 2 == 0) {
    const f32 sx = x - 80 + 160 * frand();
    const f32 sz = m.z - 80 + 160 * frand();
    const f32 scale = 0.15f + 0.15f * frand();
    bullet_fire(BULLET_SMOKE_WHITE, 0, sx, m.y - 8, sz, 0, 0, 0, scale, -1);
  }
  // The random draw is made on every fifth frame, so a burst comes about once in ten frames.
  if (frame % 5 == 0 && game_rand() % 2 == 0) {
    const f32 sx = x - 30 + 60 * frand();
    const f32 sz = m.z - 30 + 60 * frand();
    bullet_fire(BULLET_EXPLOSION, 0, sx, m.y - 8, sz, 0, 0, 0, 5, -1);
  }
  m.z += m.vz;
  // The speed is tested before it is raised, so a fall begun at 0 moves 0, 2, 4 and so on, and
  // settles at 26.
  if (m.vz < 25) m.vz += 2;
  return m.z > 0;
}

// The strafing flyer (267).
MOBJ_BEHAVIOUR(mobj_trovak_flyer) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawner passes the target in the velocity fields, so it must be saved before they are
    // cleared below. Of the three, tz serves as a speed.
    m.tx = m.vx, m.ty = m.vy, m.tz = m.vz;
    m.fmisc1 = m.x;
    m.fmisc2 = m.tx <= m.x ? -1.0f : 1.0f;
    m.vx = m.vy = m.vz = 0;
    m.misc7 = 0;
    // Each flyer draws its own frame of the firing period, so a group doesn't fire in step.
    m.misc8 = game_rand_upto(FLYER_FIRE_PERIOD - 1);
    m.misc6 = FLYER_CATCH_UP_FRAMES;
    const f32 across = fabsf(m.x - m.tx);
    // With its start x at its target the sideways move is done from the start.
    m.tr = across > 0 ? m.tz / across : 0;
    m.fmisc3 = across > 0 ? 0 : 1;
    m.state = ST_WAITING;
  }
  // Wakes once the front vehicle is less than r behind it: at y -5000 with r 1500, when that
  // vehicle passes -3500. It already flies in this same frame.
  if (m.state == ST_WAITING && trovak_front_pos().y < m.y + m.r) {
    m.state = ST_FLYING;
    m.fmisc3 = m.tr != 0 ? 0 : 1;
  }
  if (m.state == ST_FLYING) {
    // x is worked out afresh from start, target and progress every frame, so a push on x alone
    // would be lost; the knock-back below therefore shifts all three.
    m.x = ss_ease_out(m.fmisc1, m.tx, m.fmisc3);
    m.fmisc3 = fminf(m.fmisc3 + m.tr, 1);
    const f32 front_y = trovak_front_pos().y;
    // Closer than 1000 ahead of the front vehicle, it makes up 1/24 of the shortfall: 400 ahead
    // moves it 25 further. The allowance of 180 frames runs down just on frames that use it.
    if (front_y - 1000 < m.y && m.misc6 > 0) {
      m.misc6 -= 1;
      m.y += (front_y - 1000 - m.y) / 24;
    }
    // Once across, it gathers speed back towards the vehicles, up to about three quarters of tz.
    if (strafer_across(m) && m.vy < 0.75f * m.tz) m.vy += 0.12f;
  }
  if (m.state == ST_WAITING || m.state == ST_FLYING) {
    // Shots are tested first and a missile only when none hit, so one frame costs at most one hit.
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 128, 128, 128, 0)) strafer_hit(m, false);
    else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 128, 128, 128, 0)) strafer_hit(m, true);
  }
  // The state is tested again because the hit above may have started the fall, and a falling flyer
  // must not fire.
  if (m.state == ST_FLYING) {
    m.misc7 = (i32)((u32)m.misc7 + 1u);
    const f32 leader_y = trovak_leader_pos().y;
    // One frame in each period may fire, and then only with the leader between 300 and 2400
    // behind; otherwise that turn is lost.
    if (m.misc7 % FLYER_FIRE_PERIOD == m.misc8 && leader_y < m.y + 2400 && leader_y > m.y + 300) {
      const trovak_t& t = s_trovak[0];
      const f32 ax = (f32)fx_trunc(t.x);
      // Aims 200 ahead of vehicle 0 plus 30 frames of its present motion: at y -1000, moving -10 a
      // frame, the aim is -1500.
      const f32 ay = (f32)fx_trunc(t.y - 200 + 30 * (t.y - t.prev_y));
      const f32 az = (f32)fx_trunc(t.z + 40);
      mobj_spawn(MOBJ_TYPE_TROVAK_GRELL_MISSILE, 0, m.x, m.y - 3, m.z, ax, ay, az, 0);
    }
  }
  if (m.state == ST_FALLING && flyer_fall_step(m, m.x)) {
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y + 10, m.z, 0, 0, 0, 2, -1);
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 32, 0.95f, 0.58f, 0);
    mobj_clear(slot);
    return false;
  }
  if (m.state != ST_FALLING) {
    // The limits act on the target, not on x, and turn the knock-back inwards so that it doesn't
    // push the target out again.
    if (m.tx < ss_xlimit_min) m.tx = ss_xlimit_min, m.vx = fabsf(m.vx);
    if (m.tx > ss_xlimit_max) m.tx = ss_xlimit_max, m.vx = -fabsf(m.vx);
  }
  m.y += m.vy;
  // Start, position and target move together, which keeps the knock-back when the ease recomputes
  // x.
  m.fmisc1 += m.vx, m.x += m.vx, m.tx += m.vx;
  m.vx *= 0.84f;
  // Only the forward knock-back fades; damping a positive vy would eat the speed built up for the
  // return.
  if (m.vy < 0) m.vy *= 0.84f;
  if (active_cam().y < m.y) {
    mobj_clear(slot);
    return false;
  }
  // The colour is chosen before the counter drops, so a hit's value of 4 gives four white frames,
  // the first on the frame of the hit.
  const u32 grey = m.misc5 > 0 ? WHITE : rgba(155, 155, 155, 255);
  if (m.misc5 > 0) m.misc5 -= 1;
  draw_circle(m.x, m.y, m.z, 200, 200, 100, 100, grey, 12);
  draw_circle(m.x, m.y - 1, -16, 290, 11.6f, 145, 5.8f, ss_shadow_color, 13);
  mobj_move_to_lower_slot(slot);
  return true;
}

// The waypoint flyer (270): hits push it about but never destroy it.
MOBJ_BEHAVIOUR(mobj_trovak_waypoint_flyer) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    flyer_setup(m);
    m.state = 2;
  }
  mobj_t* c = flyer_controller(m);
  // A slow sway added to the controller's sideways speed; one full swing takes about 503 frames
  // (80 times 2 pi).
  if (c) c->vx += cosf((f32)s_game.frame / 80) * 0.01f;
  flyer_pull(m, c);
  flyer_stop_flag(m, c);
  flyer_follow(m, c, 0.96f);
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 128, 32, 128, 0)) {
    hit_burst(20, 0, 3);
    m.misc6 = FLASH_FRAMES;
    // The count is kept but not tested here; the flyer goes when it falls more than 3000 behind
    // the camera.
    m.health -= 1;
    m.vy = -fabsf(ss_random_signed(15, 5));
    m.vx = frand_range(-20, 20);
    m.vz = frand_range(-20, 20);
  }
  if (m.y > active_cam().y + 3000) {
    mobj_clear(slot);
    return false;
  }
  const u32 colour = m.misc6 > 0 ? WHITE : rgba(255, 85, 0, 255);
  if (m.misc6 > 0) m.misc6 -= 1;
  draw_circle(m.x, m.y, m.z, 200, 200, 100, 100, colour, 12);
  draw_circle(m.x, m.y - 1, -16, 200, 8, 100, 4, ss_shadow_color, 13);
  mobj_move_to_lower_slot(slot);
  return true;
}

// The running mines: 271, and 375 that runs on a copy of its controller.
MOBJ_BEHAVIOUR(mobj_trovak_waypoint_mine) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool reader = m.type == MOBJ_TYPE_WAYPOINT_MINE_2;
  if (m.state == 1) {
    flyer_setup(m);
    m.misc7 = 0;
    m.misc8 = MINE_RUN_FRAMES;
    // A random cut from the reach below, so that mines don't all stop and start at the same
    // distance.
    m.vr = (f32)game_rand_upto(500);
    m.misc4 = 0;
    m.misc6 = 0;
    if (reader) m.health = 0;
    m.state = 2;
  }
  mobj_t* c = flyer_controller(m);
  // The reader follows a copy and passes null wherever the controller would be written, so the
  // controller it shares stays unchanged. Without a controller, both kinds pass null.
  mobj_t copy = c ? *c : mobj_t{};
  mobj_t* writable = reader ? nullptr : c;
  flyer_pull(m, writable);
  const f32 leader_y = trovak_leader_pos().y;
  const f32 reach = (reader ? 2000 : 1400) - m.vr;
  // Runs while the leader is within reach, and in any case for its first 600 frames. With vr at
  // 300 the reach is 1100, or 1700 for the reader. Past zero, just the sign of misc8 matters.
  if (leader_y - m.y < reach || m.misc8 > 0) {
    if (writable) writable->misc4 = 0;
    if (m.misc7 < MINE_POPUP_FRAMES) {
      m.misc7 += 1;
      if (writable) writable->misc4 = 1;  // held until it has popped up
    }
    m.misc8 -= 1;
  } else {
    if (writable) writable->misc4 = 1;
    // Out of reach it sinks back at half the speed it rose: 20 frames up, 40 down.
    if (s_game.frame % 2 == 0 && m.misc7 > 0) m.misc7 -= 1;
  }
  flyer_stop_flag(m, writable);
  flyer_follow(m, c ? (reader ? &copy : c) : nullptr, 0.96f);

  // Adding the slot puts neighbouring mines out of phase in their dust and running pictures.
  const u32 k = (u32)slot + s_game.frame;
  const auto dust = [&](f32 x0) {
    const f32 a = frand(), b = frand();
    const f32 x = x0 + (f32)game_rand_upto(19);
    bullet_fire(BULLET_DUST, 0, x, m.y + 2 + 2 * b, -20 * a, 0, 0, 0, 0.05f + 0.1f * a, -1);
  };
  if (k % 12 == 3) dust(m.x - 60);
  if (k % 12 == 0) dust(m.x + 40);
  if (game_rand() % 3 == 0) dust(m.x - 10);

  bool contact = false;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    // Each vehicle is tested, so one mine can strike several in a frame, yet it pays for the
    // contact once below.
    if (!t.active || !(fabsf(t.x - m.x) < 148 && fabsf(t.y - m.y) < 148 && fabsf(t.z - 89 - m.z) < 88)) continue;
    trovak_spawn_hit(i, 10.0f, t.x < m.x ? -3.0f : 3.0f, 0);
    contact = true;
  }
  bool missile = false;
  bool hit = mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 106, 32, 106, 0);
  // A missile is looked for only when nothing else has struck, and the reader ignores missiles
  // altogether.
  if (!hit && !contact && !reader) hit = missile = mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 106, 32, 106, 0);
  if (hit || contact) {
    // The burst is placed at a bullet's hit point, which a collision with a vehicle doesn't
    // supply.
    if (!contact) hit_burst(20, 0, 3);
    m.misc6 = FLASH_FRAMES;
    m.health -= 5;
    m.vy = -fabsf(ss_random_signed(15, 5));
    m.vx = frand_range(-20, 20);
    m.vz = frand_range(-20, 20);
    // Every hit costs 5 and health must drop below 0: a mine with 10 goes at the third hit, the
    // reader, set up with 0, at the first.
    if (m.health < 0) {
      const f32 turn = ss_random_quarter_turn();
      bullet_fire(BULLET_EXPLOSION_LARGE, turn, m.x, m.y, -110, 0, 0, 0, 0.7f, -1);
      mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z + 70, 24, 0.88f, 0.25f, 0);
      mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 24, 0.86f, 4.8f, 0);
      if (!reader) score_hitter(missile ? 75 : 50);
      mobj_clear(slot);
      return false;
    }
  }
  if (m.y > active_cam().y + 3000) {
    // This is the mine's own misc4, a count of frames spent far behind; the controller's misc4 is
    // its hold flag. Unlike the flyer, the mine lingers until the count passes 800.
    m.misc4 += 1;
    if (m.misc4 > MINE_FAR_FRAMES) {
      mobj_clear(slot);
      return false;
    }
  }
  const i32 bank = ss_sprite_bank;
  const i32 run = ss_sprite_cached(bank, "Tesk/Mine/mine_run/mine_run_0031");
  const i32 pop = ss_sprite_cached(bank, "Tesk/Mine/mine_popup/mine_popup_0001");
  // Below 20, misc7 picks the pop-up image directly, so sinking plays the strip backwards. At 20
  // the six running images loop, two frames each. A sprite that isn't found gives -1.
  const i32 frame = m.misc7 < MINE_POPUP_FRAMES ? (pop < 0 || m.misc7 < 0 ? -1 : pop + m.misc7)
                                                : (run < 0 ? -1 : run + (i32)((k / 2) % 6));
  if (m.misc6 > 0) m.misc6 -= 1;
  ss_draw_scaled_sprite(bank, frame, 1, 0, m.x, m.y, m.z - 20, 265, 265, 530, 530, WHITE, 12, 0, 0, 0);
  // Keeps the shadow's colour but replaces its alpha with 128.
  const u32 shadow = (ss_shadow_color & 0x00FFFFFFu) | 128u << 24;
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 530 * 0.35f / 2, 10.6f, 530 * 0.35f,
                        21.2f, shadow, 1, 0, 0, 8);
  mobj_move_to_lower_slot(slot);
  return true;
}

// The laser drill (264): a white circle that never ends by itself.
MOBJ_BEHAVIOUR(mobj_laser_drill) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // State 2 has no further step: the circle is drawn each frame, with no hit test and no clearing
  // here.
  if (m.state == 1) m.state = 2;
  draw_circle(m.x, m.y, m.z, 200, 200, 100, 100, WHITE, 13);
  return true;
}
