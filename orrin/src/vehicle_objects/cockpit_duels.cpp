// The older cockpit duels: the players' combined robot against one giant
// boss on a straight stretch of track, the villain general (94), the dragon
// machine (95), the swordswoman (97) and the general's animated duel (23).
// The boss drives the fight: the camera's fly-in, the robot's walk (through
// the forced walk request the cockpit folds), the switch from the walking
// robot to the cockpit and first-person views, its hops, leaps and charges,
// and its defeat. The players hurt it only with the cockpit's fists (the
// fist-impact bullets, type 11, the cockpit fires at the boss's front) and
// the power sword; the boss never hurts them: a charge that connects pushes
// the robot back.
//
// Health: a fist hit that would leave it negative leaves 1, so the fists
// alone cannot finish the boss. A knock-back that ends with health 1 to 12
// draws the power sword (nothing else on these stages draws it); the sword's
// strike (12, no floor) and the extra 7 of a drop below 13 can then finish it
// at the end of a knock-back, which starts the stage tally.
//
// The record: misc1 the state of the previous frame; misc2 the state resumed
// after a cockpit interlude; misc3 the side (0 or 1, mirrors leaps and the
// sprite); misc4 the combo window; fmisc1, fmisc2 the landing quake's
// amplitude and phase; fmisc3 the cockpit phase's aggression; misc5 the
// fly-in progress, later the walk-and-pause counter; misc6 hops left before a
// charge; misc7 the state's frame counter; misc8 the hits in the window, then
// a knock-back's shudder frames; r the engage distance; vr the push a charge
// gives the robot; tr the interlude's shake; tx the general's chase speed.
//
// Everything read from the record is held where it indexes or counts: the
// state falls back to the stand-off, the side to 0 or 1, the pose to 0..6.
#include <math.h>

#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// air_pose compares the state with plain numbers and cockpit_interlude checks a resume state
// against a range, so renumbering an ST_ value means changing both.
enum : i32 {
  ST_FIRST = 1,
  ST_FLY_IN = 2,
  ST_STAND_OFF = 3,
  ST_KNOCKED = 4,
  ST_RECENTRE = 5,
  ST_SIDE_HOP = 6,
  ST_DODGE_HOP = 7,
  ST_LEAP_BACK = 8,
  ST_CHARGE = 9,
  ST_CHARGE_HIT = 10,
  ST_LEAP_OVER = 11,
  ST_INTERLUDE = 12,
  ST_APPROACH = 13,
  PHASE_WALK = 0,
  PHASE_COCKPIT = 1,
  PHASE_SWORD = 2,
  T_BRANNOC_V2 = 23,
  T_EYE = 24,
  T_EYE_FAST = 26,
  T_TRAIL = 28,
  T_OUTLINE = 29,
  T_FLOATER = 30,
  T_GOUGE = 33,
  T_BRANNOC = 94,
  T_SERRAKAR = 95,
  T_VEXORA = 97,
  T_TALLY = 174,
  T_PARTICLE = 222,
  EFFECT_FLASH = 12,
  EFFECT_FOG = 13,
  VIDEO_INTRO = 1,
  VIDEO_SWORD = 2,
  SWORD_DRAWN = 1,
  SWORD_GLOW = 40,
  POSES = 7,
  COUNTER_LIMIT = 1 << 20,
};

const u32 WHITE = 0xFFFFFFFFu;

// Scratch for one frame: zeroed in mobj_cockpit_duel, filled by census, then handed to the state
// steps. walking is the boss's own request to step forward and is spent late in the same frame;
// walk() is the robot's.
struct duel_t {
  i32 type;
  f32 e_mean_x;
  // Live T_EYE objects in all, those more than 420 ahead of the robot, and those not yet 120 clear
  // of the boss. Going forward lowers y, so ahead means a smaller y.
  i32 eyes, e_ahead, e_near;
  bool walking;
  bool v2;  // the general's animated duel
};

trovak_t& robot() { return s_trovak[0]; }
f32 centre() { return boss_sweep_t; }
i32 rnd(i32 n) { return game_rand() % n; }
bool all_left() { return ss_dodge_left > 0; }
bool all_right() { return ss_dodge_right > 0; }
// The last call in a frame wins. mobj_cockpit_duel starts each frame with false, so a state that
// wants the robot to walk must ask again every frame.
void walk(bool on) { ss_fp_force_up = on ? 1 : 0; }
// Covers 1/by of the remaining distance: from 80 towards 0 by 8 gives 70, then 61.25. Callers that
// wait for arrival must test for closeness, not equality.
f32 ease(f32 v, f32 to, f32 by) { return v + (to - v) / by; }
i32 held(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }
i32 min_i(i32 a, i32 b) { return a < b ? a : b; }

// A type-9 ground explosion; a volley is one, then a second and a third each
// with probability one half. A rear volley lands behind the boss.
void volley(const mobj_t& m, bool rear) {
  for (i32 k = 0; k < 3; ++k) {
    if (k > 0 && rnd(2) != 0) continue;
    const f32 x = m.x - 80 + (f32)rnd(160);
    // The front volley lands 7 to 12 on the robot's side of the boss, the rear one 42 to 66 beyond
    // it.
    const f32 y = rear ? m.y - 42 - (f32)rnd(25) : m.y + 12 - (f32)rnd(6);
    const f32 z = 180 + (f32)rnd(40);
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, 1.0f, -1);
  }
}

void gouge(const mobj_t& m) { mobj_spawn(T_GOUGE, 0, m.x, m.y, m.z - 40, 0, 0, 0, 0); }

void sound(const char* name) { sound_play_by_name(name, nullptr); }

// The cockpit view with the crew idle, for the interlude that resumes `then`.
void interlude(mobj_t& m, i32 then) {
  m.misc2 = then;
  m.misc7 = 0;
  m.state = ST_INTERLUDE;
  // Cleared here, so a caller that wants another value, as charge_hit does with 255, must set it
  // after this call.
  robot().fmisc1 = 0;
  ss_player_type = SS_PLAYER_COCKPIT;
}

// Adds to the counts in d, so d must arrive zeroed. The fast eyes are a type of their own and are
// not counted.
void census(duel_t& d, const mobj_t& m) {
  const i32 limit = mobj_scan_limit();
  f32 sum = 0;
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& e = s_mobj[i];
    if (e.state <= 0 || e.type != T_EYE) continue;
    d.eyes += 1;
    sum += e.x;
    if (e.y < robot().y - 420) d.e_ahead += 1;
    if (e.y < m.y + 120) d.e_near += 1;
  }
  // With no eyes the mean is 0, a real position on the track; test eyes before using it.
  d.e_mean_x = d.eyes > 0 ? sum / (f32)d.eyes : 0;
}

void request_video(i32 id) {
  ss_video_pending = 1;
  ss_video_started = 0;
  ss_intro_video_kind = id;
}

void first_frame(mobj_t& m, const duel_t& d) {
  m.y = robot().y - 1100;
  // The fly-in ends when the robot has closed the gap from 1100 to this 800; fly_in then lowers r
  // to 300 for the fight.
  m.r = 800;
  m.health = 100;
  ss_player_type = SS_PLAYER_COLOSSAR;
  // The fly-in's starting offset. general_image subtracts the same 1200 to get the progress, so
  // the two numbers must change together.
  m.misc5 = 1200;
  s_mcam[0].hbend = 200;
  s_mcam[0].vbend = -66;
  // Both are set, because the switch to the cockpit phase fires on the previous phase still being
  // the walk.
  kx_fight_phase_prev = kx_fight_phase = PHASE_WALK;
  m.state = ST_FLY_IN;
  if (d.type == T_BRANNOC || d.v2) request_video(VIDEO_INTRO);
  // A negative centre makes the end of mobj_cockpit_duel take the boss's own x as the centre of
  // the track.
  if (d.type == T_BRANNOC) boss_sweep_t = -1.0f;
  if (d.v2) kx_boss_pose = 0, ss_hit_ring_cooldown = 0;
}

void fly_in(mobj_t& m, duel_t& d) {
  mcam_t& cam = s_mcam[0];
  cam.x = centre() - 2100 + (f32)m.misc5;
  m.misc5 += 4;
  cam.z = -280;
  cam.y = robot().y + 2300 - (f32)m.misc5;
  walk(true);
  // Runs from -0.3 at the start, -(1100 - 800) / 1000, to 0 as the robot reaches the engage
  // distance.
  if (d.v2) cam.offset_r = -(fabsf(m.y - robot().y) - m.r) / 1000;
  if (fabsf(m.y - robot().y) >= m.r) return;
  cam.z = -550;
  cam.hbend = cam.vbend = 0;
  cam.x = centre() + 40;
  m.misc5 = m.misc7 = 0;
  m.r = 300;
  m.tr = 0;
  ss_shake_x = ss_shake_y = ss_shake = 0;
  // The leftover ground dust is removed before the view changes to the cockpit.
  for (i32 i = 0; i < ss_bullet_count && i < BULLET_CAPACITY; ++i) {
    if (s_bullets[i].state > 0 && s_bullets[i].type == BULLET_DUST) bullet_clear(i);
  }
  interlude(m, ST_RECENTRE);
}

// The eyes the general throws from a pause, and the fast ones of its cockpit phase.
void throw_eye(const mobj_t& m) {
  const f32 r = game_randf();
  mobj_spawn(T_EYE, 0, m.x + 80 * r * cosf(80), m.y + 10, m.z - 450 + 80 * r * sinf(80), 0, 0, 0, 0);
  sound("sfx_scaler_blinkor_eye_fire");
}

// One lane is opened for certain, and half the time a second roll opens another or hits the same
// one again. So one or two fast eyes come, two of them in two cases out of three, and a lane is
// left free.
void fast_eyes(const mobj_t& m) {
  const f32 c = centre();
  const f32 lane_x[3] = {c - 600, c, c + 600};
  bool marked[3] = {true, true, true};
  marked[rnd(3)] = false;
  if (rnd(2) == 0) marked[rnd(3)] = false;
  // The boss's published position from the frame before; closer than 900 to the robot it throws
  // none. The rolls above are spent either way.
  if (boss_recoil_y >= robot().y - 900) return;
  const f32 r = game_randf(), r2 = game_randf();
  const i32 order[3] = {1, 0, 2};
  for (i32 k : order) {
    if (!marked[k]) continue;
    mobj_spawn(T_EYE_FAST, 0, lane_x[k] + 10 * r2 * cosf(r), m.y + 10, m.z - 450 + 10 * r2 * sinf(r), 0, 0, 0, 0);
  }
}

// Picks the boss's next move by fight phase. With the sword drawn it goes straight to the
// approach; in the cockpit phase it alternates short waits with dodge hops until misc6 runs out;
// in the walk phase it closes in, pauses, and leaps back for a charge once near.
void stand_off(mobj_t& m, duel_t& d) {
  const f32 c = centre();
  const trovak_t& t = robot();
  if (kx_fight_phase == PHASE_SWORD) {
    m.misc7 = 0;
    if (!d.v2 || kx_eye_count == 0) m.state = ST_APPROACH;
    return;
  }
  if (kx_fight_phase == PHASE_COCKPIT) {
    // Reached once in an undisturbed wait, so each hop costs one from misc6. A fist hit takes
    // misc7 back, and passing 3 again costs another.
    if (m.misc7 == 3) {
      m.misc6 -= 1;
      if (d.v2) fast_eyes(m);
    }
    if (m.misc7 > 20) {
      m.vy = 0;
      m.misc7 = 0;
      m.state = ST_DODGE_HOP;
      // More than 40 off centre it hops back towards the centre, otherwise to a random side.
      m.vx = boss_recoil_x < c - 40 ? 20.0f : boss_recoil_x > c + 40 ? -20.0f : rnd(2) == 0 ? 20.0f : -20.0f;
      if (boss_recoil_y > t.y - 1800) {
        // Backs away when nearer than 1800: 600 short gives -20 a frame, and from 900 short on it
        // is held at -30.
        const f32 v = -fabsf(boss_recoil_y - (t.y - 1800)) / 30;
        m.vy = v < -30 ? -30 : v;
      }
      m.vz = -20;
      // Hops spent: the approach replaces the hop just set up, whose velocities stay in the
      // record, which is why approach first damps a negative vy. The rise in fmisc3 makes later
      // dodge hops fall faster.
      if (m.misc6 < 1 && (!d.v2 || kx_eye_count == 0)) {
        m.misc7 = 0;
        m.state = ST_APPROACH;
        m.misc6 = 5 + rnd(3);
        m.fmisc3 += 1;
      }
    }
    m.misc7 += 1;
    return;
  }
  // Rerolled on every walk-phase frame that gets here, so the cockpit phase begins with 6 to 11
  // hops in hand.
  m.misc6 = 6 + rnd(6);
  // With r at 300 this is within 375 of the robot. The boss then waits for misc7 to pass 80 and
  // for its feet to be on the ground before leaping back.
  if (t.y - m.y <= 1.25f * m.r) {
    m.misc7 += 1;
    if (m.misc7 > 80 && m.vz == 0) {
      m.misc7 = 0;
      m.state = ST_LEAP_BACK;
      m.vy = -50;
      m.vx = m.misc3 == 1 ? 50.0f : -50.0f;
      m.vz = -20;
      if (d.v2) {
        // The new side signs the charge in leap_back: a boss right of the robot must charge to the
        // left.
        if (m.x - 80 > t.x) m.vz = -20, m.misc3 = 1;
        if (m.x + 80 < t.x) m.vz = -20, m.misc3 = 0;
        kx_pilot_colour = 0;
      }
    }
    return;
  }
  // Rolled again on each frame spent far off, and the last roll counts. One time in three the boss
  // arrives with 70 and leaps after 11 frames instead of 81.
  m.misc7 = rnd(3) == 0 ? 70 : 0;
  // 900 lies beyond the pause window of 121 to 170, so inside this distance the boss keeps closing
  // instead of pausing. The animated general first needs two finished pauses, counted in
  // kx_pilot_colour.
  if (fabsf(m.y - t.y) < 900 && (!d.v2 || kx_pilot_colour > 1)) m.misc5 = 900;
  // An eye still close to the boss ends the step here, which also freezes misc5, so the pause does
  // not run on until the eye has left.
  if (fabsf(m.y - t.y) < m.r || d.e_near != 0) return;
  walk(true);
  d.walking = true;
  if (m.misc5 > 171) {
    const bool left_of = d.v2 ? m.x < t.x - 120 : m.x < c - 20;
    const bool right_of = d.v2 ? m.x > t.x + 120 : m.x > c + 20;
    if (t.y - m.y > 600 && fabsf(m.x - c) < 10 && (all_left() || all_right())) {
      // Hops to the side the players lean to. The 155 puts the counter inside the pause window, so
      // after landing the rest of a pause follows, with volleys due at 160 and 170.
      m.state = ST_SIDE_HOP, m.vx = all_left() ? -20.0f : 20.0f, m.vz = -20, m.misc5 = 155;
    } else if (left_of) {
      m.state = ST_SIDE_HOP, m.vx = 20, m.vz = -20, m.misc5 = 30 + rnd(20);
    } else if (right_of) {
      m.state = ST_SIDE_HOP, m.vx = -20, m.vz = -20, m.misc5 = 30 + rnd(20);
    }
  }
  m.misc5 += 1;
  // The pause: misc5 from 121 to 170, firing on the tens. Counting up from below gives five shots
  // (130 to 170); re-entering at 135 gives four (140 to 170).
  if (m.misc5 > 120 && m.misc5 < 171) {
    walk(false);
    d.walking = false;
    if (m.misc5 % 10 == 0) {
      if (d.v2) {
        throw_eye(m);
      } else {
        sound("sfx_scaler_blinkor_eye_fire");
      }
    }
    if (d.v2 && m.misc5 == 170 && kx_pilot_colour < VEHICLE_COLORS - 1) kx_pilot_colour += 1;
  }
  // A new pause waits until no eye is still ahead of the robot.
  if (m.misc5 > 320 && d.e_ahead == 0) m.misc5 = 135;
}

// Knocked returns early after this, skipping the end-of-frame publishing, so the last position is
// stored here, and before mobj_clear because m is the record being cleared.
void end_boss(i32 slot, mobj_t& m, const duel_t& d) {
  if (d.v2) boss_recoil_y = m.y + 120;
  mobj_clear(slot);
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == T_FLOATER) mobj_clear(i);
  }
  mobj_spawn(T_TALLY, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Returns false once the boss has cleared itself.
bool knocked(i32 slot, mobj_t& m, duel_t& d) {
  const trovak_t& t = robot();
  // Chosen afresh each frame: the animated general, beaten while the sword is out, gets the long
  // slide with the outside camera.
  const bool finale = d.v2 && m.health < 1 && kx_sword_phase() > 0;
  // The shudder in misc8 comes first, with vy untouched; the slide starts when it has run out. At
  // -60 and 0.95 a frame the slide lasts 76 frames and covers about 1180.
  if (m.misc8 < 1) {
    if (m.y < t.y - 960 && (!d.v2 || kx_eye_count == 0)) walk(true);
    m.x = ease(m.x, centre(), 8);
    m.y += m.vy;
    m.vy *= finale ? 0.995f : 0.95f;
    if (finale) {
      if (ss_player_type != SS_PLAYER_COLOSSAR) {
        ss_player_type = SS_PLAYER_COLOSSAR;
        s_mcam[1].y = s_mcam[0].y - 50;
        // Subtracted from vy each frame, so it brakes the slide by 0.2. With the weaker 0.995
        // damping the finale runs for roughly 180 frames.
        m.tx = -0.2f;
      }
      const i32 ci = mcam_active_index();
      s_mcam[1].x = s_mcam[ci].x;
      s_mcam[1].z = s_mcam[ci].z;
      s_mcam[0].y = s_mcam[1].y + ((m.y + 300) - s_mcam[ci].y) / 200;
      s_mcam[1].y = s_mcam[0].y;
      m.vy -= m.tx;
      m.y += 0.4f * m.vy;
      for (i32 k = 0; k < 2; ++k) {
        const f32 a = 6.28f * game_randf(), e = 10 + 290 * game_randf();
        mobj_spawn(T_PARTICLE, 0, m.x + cosf(a) * e, m.y, m.z - 400 + sinf(a) * e, 0, 0, 0, 0);
      }
      if (s_game.frame % 4 == 0) mobj_spawn(T_OUTLINE, 1 - m.misc3, m.x, m.y - 1, m.z, 0, 0, 0, 0);
    }
  } else {
    m.misc8 -= 1;
    d.walking = false;
    // A cosine of the frame number swings around zero, so the shake does not carry the boss away.
    m.x += 15 * cosf((f32)s_game.frame);
  }
  gouge(m);
  volley(m, true);
  if (m.misc8 == 0) {
    if (rnd(5) == 0) sound("sfx_kx_small_explosion");
    for (i32 k = 0; k < 2; ++k) {
      if (rnd(2) != 0) continue;
      const i32 type = rnd(2) == 0 ? BULLET_EXPLOSION : BULLET_EXPLOSION_LARGE;
      const f32 x = m.x - 300 + 600 * game_randf(), y = m.y - 200 - 100 * game_randf();
      bullet_fire(type, 0, x, y, m.z - 700 + 400 * game_randf(), 0, 0, 0, 1.0f, -1);
    }
  }
  // A vy the stream left not a number ends the knock-back too.
  if (!(fabsf(m.vy) >= 1.25f)) {
    // recentre counts its landings in misc7, so it must start from 0.
    m.misc7 = 0;
    m.state = ST_RECENTRE;
    if (d.v2) ss_hit_ring_cooldown = 0;
    if (m.health < 1) {
      end_boss(slot, m, d);
      return false;
    }
    // Nothing else on these stages draws the sword: a boss this low draws it.
    if (m.health < 13 && kx_sword_phase() == 0) {
      kx_sword_phase() = SWORD_DRAWN;
      if ((d.type == T_BRANNOC || d.v2) && !ss_video_pending) request_video(VIDEO_SWORD);
    }
  }
  return true;
}

// Three landings on the centre lead to the stand-off; players leaning to one side turn a landing
// into a side hop that way. The extra 0.2 adds to the common 0.9 gravity, so these bounces are
// quicker than a side hop.
void recentre(mobj_t& m) {
  m.vz += 0.2f;
  m.x = ease(m.x, centre(), 8);
  if (m.z == 0 && fabsf(centre() - m.x) < 2) {
    sound("sfx_blinkor_step");
    volley(m, false);
    if (all_left()) {
      m.state = ST_SIDE_HOP, m.vx = -20, m.vz = -20;
    } else if (all_right()) {
      m.state = ST_SIDE_HOP, m.vx = 20, m.vz = -20;
    } else {
      m.vz = -20, m.misc7 += 1, m.x = centre();
    }
  }
  // Cancels the third landing's new jump. misc7 is left at 3, the very count at which a
  // cockpit-phase stand-off spends a hop.
  if (m.misc7 > 2) m.vz = 0, m.state = ST_STAND_OFF;
}

void settle(mobj_t& m, const duel_t& d) {
  m.state = ST_STAND_OFF;
  if (d.v2) kx_boss_pose = 0, ss_hit_ring_cooldown = 0;
}

// Shared by the side hop and the dodge hop. A side hop at 20 a frame stays up for some 44 frames
// and carries the boss about 580 sideways.
void hop(mobj_t& m, const duel_t& d, bool dodge) {
  if (dodge) m.y += m.vy, m.vy *= 0.98f;
  // On the take-off frame z is still 0 but vz is not, so neither branch runs. Landing shows as
  // both being 0, which the floor test in mobj_cockpit_duel leaves behind.
  if (m.z < 0) {
    m.x += m.vx;
    m.vx *= 0.98f;
  } else if (m.vz == 0) {
    volley(m, false);
    sound("sfx_blinkor_step");
    m.z = m.vz = 0;
    if (dodge) {
      for (i32 k = 0; k < 3; ++k) gouge(m);
    }
    settle(m, d);
  }
  // Extra gravity from the approaches made so far: 0.33 after one, 0.67 after two, 0.7 from three
  // on, so the hops get shorter in time.
  if (dodge) m.vz += fminf(m.fmisc3 / 3, 0.7f);
}

// In the air it drifts with heavy damping; on the ground it winds up for 30 frames, and the next
// one starts the charge.
void leap_back(mobj_t& m, const duel_t& d) {
  const trovak_t& t = robot();
  m.vz += 0.2f;
  if (m.z < 0) {
    m.y += m.vy, m.vy *= 0.9f, m.x += m.vx, m.vx *= 0.9f;
    return;
  }
  m.misc7 += 1;
  if (m.misc7 <= 30) return;
  sound("vo_attack_blinkor");
  m.state = ST_CHARGE;
  m.vy = 25;
  f32 tx = centre();
  if (d.v2) {
    if (all_left() && !all_right()) tx = centre() + 50;
  } else if (all_right()) {
    tx = centre() + 700;
  } else if (all_left()) {
    tx = centre() - 700;
  }
  // Frames needed to get within 160 of the robot. From 1160 ahead that is 1000 / 25 = 40, so a
  // target 200 aside gives vx 5. The test below covers a distance of 0.
  const f32 frames = fabsf(m.y - (t.y - 160)) / m.vy;
  m.vx = frames > 0 ? fabsf(tx - m.x) / frames : 0;
  // The speed is a magnitude and the side gives its sign, so misc3 must already point the charge
  // the right way.
  if (m.misc3 == 1) m.vx = -m.vx;
  if (d.v2) kx_boss_pose = 3, ss_hit_ring_cooldown = 1;
}

void charge(mobj_t& m, const duel_t& d) {
  trovak_t& t = robot();
  const f32 c = centre();
  // A robot off centre on the side the charge is heading for is also followed, by an eighth of the
  // gap a frame.
  if ((m.vx > 0 && t.x > c + 100) || (m.vx < 0 && t.x < c - 100)) m.x += (t.x - m.x) / 8;
  m.y += m.vy;
  m.x += m.vx;
  if (!d.v2 || fabsf(m.vy) > 1) {
    const i32 side = d.v2 ? 1 - m.misc3 : 0;
    // Quarter steps of this frame's move keep the trail closed at speed: at 25 a frame the copies
    // stand 0, 6.25, 12.5 and 18.75 back.
    for (f32 f : {0.0f, 0.25f, 0.5f, 0.75f}) {
      const f32 back = !d.v2 ? m.vy * f : f == 0 ? 1 : fabsf(m.vy) * f;  // the general's first one just behind it
      mobj_spawn(T_TRAIL, side, m.x, m.y - back, m.z, 0, 0, 0, 0);
    }
  }
  // The charge connects from 300 ahead of the robot to 30 past it, if less than 100 to the side.
  // Passing beyond that means it missed, and the boss leaps back over the robot.
  if (m.y > t.y - 300 && m.y <= t.y + 30 && fabsf(m.x - t.x) < 100) {
    m.state = ST_CHARGE_HIT;
    m.vy = -m.vy;
    m.vr = 30;
  } else if (m.y > t.y + 30 || fabsf(m.vy) < 1) {
    m.y = t.y + 30;
    m.state = ST_LEAP_OVER;
    m.vy = -30;
    m.vz = -60;
  }
}

void charge_hit(mobj_t& m, const duel_t& d) {
  trovak_t& t = robot();
  if (rnd(4) == 0) sound("sfx_kx_small_explosion");
  for (i32 k = 0; k < 2; ++k) {
    if (rnd(2) != 0) continue;
    const i32 type = rnd(2) == 0 ? BULLET_EXPLOSION : BULLET_EXPLOSION_LARGE;
    const f32 x = t.x - 300 + 600 * game_randf(), y = t.y - 200 - 100 * game_randf();
    bullet_fire(type, 0, x, y, t.z - 700 + 400 * game_randf(), 0, 0, 0, 0, -1);
  }
  m.y += m.vy;
  m.vy *= 0.95f;
  m.x = ease(m.x, centre(), 8);
  if (fabsf(m.vy) > 0.2f) volley(m, true);
  // Starting at 30 and losing 2 percent a frame, the push takes 80 frames to fall below 6 and
  // moves the robot back about 1200.
  t.y += m.vr;
  m.vr *= 0.98f;
  const f32 frame = (f32)s_game.frame;
  s_mcam[0].x += 3 * cosf(frame / 4);
  s_mcam[0].y += 2 * sinf(frame / 2.5f);
  if (d.v2) kx_boss_pose = 0, ss_hit_ring_cooldown = 0;
  if (fabsf(m.vr) < 6) {
    m.misc5 = 100;
    interlude(m, ST_STAND_OFF);
    // After interlude, which zeroes this field. tr likewise starts the cockpit shake, which fades
    // by 4 percent a frame.
    t.fmisc1 = 255;
    m.tr = 1;
    sound("sfx_kx_cockpit_damage_reaction");
  }
}

// The leap lands after about 110 frames, some 1300 further on; the boss then stands until vy has
// decayed below 2.25, about 20 frames more.
void leap_over(mobj_t& m, const duel_t& d) {
  m.x = ease(m.x, centre(), 32);
  if (m.y < robot().y - 960) walk(true);
  if (m.z < 0) {
    m.vz += 0.2f;
    m.y += m.vy;
  } else if (fabsf(m.vy) < 2.25f) {
    volley(m, false);
    m.z = m.vz = 0;
    for (i32 k = 0; k < 3; ++k) gouge(m);
    if (kx_fight_phase == PHASE_COCKPIT) {
      settle(m, d);
      // Above the wait of 20, so the next stand-off frame hops at once, without passing 3 and so
      // without spending one from misc6.
      m.misc7 = 50;
    } else {
      m.state = ST_RECENTRE;
      m.misc7 = 0;
      if (d.v2) kx_boss_pose = 0, ss_hit_ring_cooldown = 0;
    }
  }
  m.vy *= 0.98f;
}

void cockpit_interlude(mobj_t& m) {
  ss_player_type = SS_PLAYER_COCKPIT;
  // The slide of a knock-back is played during the interlude. After its 121 frames a vy of -60 is
  // down to about -0.12, so knocked ends on its first frame and goes straight on to the defeat and
  // sword tests.
  if (m.misc2 == ST_KNOCKED) {
    m.y += m.vy;
    m.vy *= 0.95f;
    gouge(m);
  }
  trovak_t& t = robot();
  t.x = ease(t.x, centre(), 16);
  const f32 frame = (f32)s_game.frame;
  s_mcam[0].x += 6 * m.tr * cosf(frame / 8);
  s_mcam[0].y += 4 * m.tr * sinf(frame / 5);
  m.tr *= 0.96f;
  m.misc7 += 1;
  if (m.misc7 > 120) {
    m.misc7 = 0;
    // A resume state the stream damaged stands off.
    m.state = m.misc2 >= ST_STAND_OFF && m.misc2 <= ST_APPROACH && m.misc2 != ST_INTERLUDE ? m.misc2 : ST_STAND_OFF;
    ss_player_type = SS_PLAYER_FIRST_PERSON;
  }
}

bool fast_eye_near(const mobj_t& m) {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& e = s_mobj[i];
    if (e.state > 0 && e.type == T_EYE_FAST && fabsf(e.y - m.y) < 400) return true;
  }
  return false;
}

// Walks up to 380 from the robot, stands there for up to 41 frames, then leaps back for a charge.
// Players leaning to one side cut the wait short. The 380 lies within the sword's reach of 400 in
// sword_strike, so this stand is the opening for it.
void approach(mobj_t& m, duel_t& d) {
  const trovak_t& t = robot();
  if (!fast_eye_near(m)) {
    if (m.y >= t.y - 380) {
      m.misc7 += 1;
      walk(false);
      if (all_left() || all_right()) m.misc7 = 100;
    } else {
      if (m.vy < 0) {
        m.vy *= 0.2f;
      } else {
        d.walking = true;
      }
      m.misc7 = 0;
    }
    if (m.vy >= 0) m.x = ease(m.x, centre(), 16);
  }
  if (m.misc7 > 40) {
    d.walking = false;
    m.misc7 = 0;
    m.state = ST_LEAP_BACK;
    m.vy = -25, m.vx = -22, m.vz = -23;
    if (m.misc3 == 1 || (all_left() && !all_right())) m.vx = -m.vx;
    if (d.v2) kx_boss_pose = 2, ss_hit_ring_cooldown = 1;
  }
}

void hit_sounds() {
  sound("sfx_kx_punch");
  sound("vo_hurt_blinkor");
}

// Raises negative results alone: 3 - 5 becomes 1, while 5 - 5 stays 0.
i32 floored(i32 h) { return h < 0 ? 1 : h; }

// The cockpit's fist impacts in slot order; each counts once.
void fist_impacts(mobj_t& m, const duel_t& d) {
  // Taken once, so a hit that changes the state does not stop later impacts of the same frame from
  // counting.
  const i32 st = m.state;
  if (kx_sword_phase() != 0 || !(m.y < robot().y - 100)) return;
  if (st == ST_INTERLUDE || st == ST_CHARGE || st == ST_KNOCKED || st == ST_LEAP_OVER || st == ST_DODGE_HOP) return;
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    bullet_t& b = s_bullets[i];
    if (b.state <= 0 || b.type != BULLET_SIGNAL) continue;
    if (!(b.y < m.y + (m.misc8 > 1 ? 140.0f : 150.0f))) continue;
    ss_shake += 20;
    m.misc8 += 1;
    const i32 h0 = m.health;
    // Two hits of 5 and a third of 10 within the window: 100, 95, 90, 80. The first two restart
    // the 60-frame window; the third turns misc8 from hit count into shudder frames and knocks the
    // boss back.
    if (m.misc8 < 3) {
      m.vy = -3;
      bullet_fire(BULLET_EXPLOSION, 0, b.x, b.y, b.z, 0, 0, 0, 0, -1);
      m.misc4 = 60;
      if (m.state == ST_STAND_OFF) {
        // Puts the boss's next move off by this many frames.
        m.misc7 -= kx_fight_phase == PHASE_WALK ? 10 : 16;
        m.vz = 0;
      }
      m.health = floored(m.health - 5);
    } else {
      m.misc8 = 20;
      m.vy = -60;
      m.state = ST_KNOCKED;
      bullet_fire(BULLET_EXPLOSION, 0, b.x, b.y - 100, b.z, 0, 0, 0, 0, -1);
      m.health = floored(m.health - 10);
      kx_fist_contact = 60;
    }
    hit_sounds();
    // Copied because the slot is cleared before the last explosion below needs the position.
    const f32 bx = b.x, by = b.y, bz = b.z;
    bullet_clear(i);
    m.misc3 = d.v2 ? (bx < m.x ? 1 : 0) : 1 - (m.misc3 != 0 ? 1 : 0);
    if (d.v2) kx_boss_pose = 1, ss_hit_ring_cooldown = 1;
    // Crossing 13 can happen once per fall, since the health before the hit must be at least 13.
    // It overrides the state set above, and the extra 7 has no floor: 15 - 10 = 5, then -2.
    if (h0 >= 13 && m.health < 13) {
      m.misc8 = 20;
      m.vy = -60;
      interlude(m, ST_KNOCKED);
      bullet_fire(BULLET_EXPLOSION, 0, bx, by - 100, bz, 0, 0, 0, 0, -1);
      m.health -= 7;
      hit_sounds();
      kx_fist_contact = 60;
    }
  }
}

void sword_strike(mobj_t& m) {
  const trovak_t& t = robot();
  const i32 st = m.state;
  // kx_mash_glow counts down from 40, so one swing cannot strike again while it runs.
  if (kx_sword_phase() <= 0 || kx_fight_phase != PHASE_SWORD || kx_mash_glow != 0) return;
  if (st == ST_KNOCKED || st == ST_LEAP_OVER || st == ST_INTERLUDE || ss_player_type != SS_PLAYER_FIRST_PERSON) return;
  if (!(fabsf(m.x - t.x) < 90 && m.y > t.y - 400 && ss_sword_step > 0)) return;
  kx_mash_glow = SWORD_GLOW;
  m.misc8 = 40;
  m.x -= 120;
  ss_shake += 20;
  m.vy = -60;
  m.state = ST_KNOCKED;
  bullet_fire(BULLET_EXPLOSION, 0, boss_recoil_x, boss_recoil_y - 100, ss_shot_vz - 300, 0, 0, 0, 0, -1);
  m.health -= 12;
  hit_sounds();
}

// The warning level 0..4; the later rules overwrite the earlier ones.
i32 warning_level(const mobj_t& m, const duel_t& d) {
  const trovak_t& t = robot();
  const f32 c = centre();
  const i32 st = m.state;
  const bool near_x = fabsf(m.x - t.x) < 100;
  i32 w = 0;
  if (near_x && st != ST_CHARGE && st != ST_LEAP_OVER && m.y > t.y - 420) w = 1;
  if (d.eyes > 0 && fabsf(d.e_mean_x - c) < 80 && st != ST_CHARGE && st != ST_LEAP_OVER && d.e_ahead > 0 &&
      !all_left() && !all_right() && near_x && fabsf(c - t.x) < 100) {
    // Remembers which side leaned first so the warning does not flip while it lasts; it is
    // released when the level falls below 2.
    if (kx_warning_latch == 0) kx_warning_latch = ss_fp_any_left ? 2 : ss_fp_any_right ? 3 : 0;
    w = kx_warning_latch > 1 ? kx_warning_latch : 4;
  }
  if (d.e_ahead > 0 && near_x && fabsf(c - t.x) > 100) {
    if (all_left()) w = 3;
    if (all_right()) w = 2;
  }
  if (st == ST_LEAP_BACK || st == ST_CHARGE) {
    const bool neither = !all_left() && !all_right();
    if (m.misc3 == 1 && (all_left() || neither)) w = 3;
    if (m.misc3 == 0 && (all_right() || neither)) w = 2;
  }
  if (w < 2) kx_warning_latch = 0;
  // Shown for 8 frames of every 16, with the beep on the first of them. The returned level does
  // not blink.
  if (w > 0 && (s_game.frame / 8) % 2 == 0 && ss_player_type != SS_PLAYER_COCKPIT) {
    if (s_game.frame % 16 == 0) sound("sfx_kx_beep");
    if (!d.v2) {
      const i32 sprite = ss_bank_sprite("bosses/blinkor/msg_00", w - 1);
      ss_draw_screen_sprite(4, ss_sprite_bank, sprite, 1, 30, 240, 135, 0, 1, 1, 0, 0, WHITE);
    }
  }
  return w;
}

// ---- drawing -----------------------------------------------------------------------------

struct image_t {
  const char* name;
  i32 offset;
  i32 effect;
};

void draw_image(const mobj_t& m, const image_t& im, f32 k_w, f32 k_h, f32 px, f32 py) {
  const i32 sprite = ss_bank_sprite(im.name, im.offset);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, 0, m.x, m.y, m.z, px, py, k_w, k_h, WHITE, im.effect,
                        m.misc3 != 0 ? 1 : 0, 0, 0);
  kx_boss_sprite_bank = ss_sprite_bank >= 0 && ss_sprite_bank <= 15 ? ss_sprite_bank : 0;
  kx_boss_sprite = sprite;
}

void draw_shadow(const mobj_t& m) {
  // The shadow shrinks as the boss rises: 11.55 on the ground, 10.55 at z -300.
  const f32 s = m.z / 300 + 11.55f;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("circle", 0), 1, 0, m.x, m.y - 1, -16, 22 * s, 4 * s, 45 * s,
                        6 * s, ss_shadow_color, EFFECT_FOG, 0, 0, 0);
}


// The general's animated poses; the counter advances as each pose says.
image_t general_image(mobj_t& m, const duel_t& d, i32 air) {
  // The hit-ring counter serves here as the pose's frame counter. It starts at 1 with a new pose,
  // so f - 1 is the first image.
  i32& f = ss_hit_ring_cooldown;
  if (f < 0 || f > 1 << 20) f = 0;
  if (kx_boss_pose < 0 || kx_boss_pose >= POSES) kx_boss_pose = 0;
  const i32 frame = (i32)(s_game.frame % (1u << 20));
  const i32 eff = m.state == ST_LEAP_BACK && m.z >= 0 && (m.misc7 / 8) % 2 == 1 ? EFFECT_FLASH : EFFECT_FOG;
  if (m.health < 1) return {"bosses/brannoc/Brannoc_HitReaction/Brannoc_HitReaction_0009", 0, eff};
  if (d.walking && kx_eye_count == 0) {
    if (frame % 17 == 0) sound("sfx_blinkor_step");
    return {"bosses/brannoc/Brannoc_RunCharge/Brannoc_RunCharge_0001", (i32)((f32)frame / 1.5f) % 17, eff};
  }
  if (d.walking && kx_boss_pose != 1) {
    kx_boss_pose = 0;
    return {"bosses/brannoc/BMoveHop/bmh_0007", 0, eff};
  }
  // Uses the even images alone, 0 to 30: frame 10 gives 5, halved to 2, so image 4.
  const image_t idle = {"bosses/brannoc/Brannoc_idle/Brannoc_Idle_0001", 2 * (((frame / 2) % 31) / 2), EFFECT_FOG};
  if (air == 0 && kx_boss_pose == 0) {
    image_t im = idle;
    // Progress grows by 4 a frame, so the flash holds for about 100 frames and then flickers for
    // 50.
    const i32 fly = m.misc5 - 1200;
    if (m.state == ST_FLY_IN && (fly < 400 || (fly < 600 && (frame / 3) % 2 == 0))) im.effect = EFFECT_FLASH;
    return im;
  }
  if (m.state == ST_CHARGE_HIT) {
    kx_boss_pose = 0;
    return idle;
  }
  switch (kx_boss_pose) {
    case 1:
      // Holds the first image until the contact counter, set to 60 by a knock-back hit, has
      // dropped below 40.
      if (f > 0 && kx_fist_contact < 40 && kx_mash_glow == 0) f += 1;
      return {"bosses/brannoc/Brannoc_HitReaction/Brannoc_HitReaction_0001", 2 * (min_i((f - 1) / 2, 31) / 2), eff};
    case 2:
      f += 1;
      return {"bosses/brannoc/WindUp_L/windup_l_0001", 2 * (min_i((f - 1) / 4, 12) / 2), eff};
    case 3:
      f += 1;
      return {"bosses/brannoc/strikel/strike_l_0001", 2 * (min_i(f - 1, 13) / 2), eff};
    case 4:
      f += 1;
      return {"bosses/brannoc/KnockBackSlide/kb_0001", 2 * (min_i(f - 1, 11) / 2), eff};
    case 5:
      if (frame % 2 == 0) f += 1;
      return {"bosses/brannoc/BMoveHop/bmh_0005", min_i(f - 1, 12), eff};
    case 6: {
      // Built before the counter moves or is reset, so the landing frame still shows the falling
      // image.
      const image_t im = {"bosses/brannoc/BMoveHop/bmh_0017", min_i(f - 1, 10), eff};
      if (frame % 2 == 0) f += 1;
      if (m.z >= 0) kx_boss_pose = 0, f = 0, kx_boss_sprite = 0;
      return im;
    }
    default:
      break;
  }
  if (air != 3) {
    f += 1;
    return {"bosses/brannoc/KnockBackSlide/kb_0001", 2 * (min_i(f - 1, 11) / 2), eff};
  }
  kx_boss_pose = 0;
  return {"bosses/brannoc/BMoveHop/bmh_0007", 0, eff};
}

i32 air_pose(const mobj_t& m) {
  const i32 st = m.state;
  // 5 to 8 and 11 are recentre, the two hops, leap back and leap over. The results are separate
  // from kx_boss_pose; the callers tell apart 0, 3 and the rest.
  if (m.vz < 0 && (st == 5 || st == 6 || st == 7 || st == 8 || st == 11)) return 1;
  if ((st == ST_LEAP_OVER && m.z >= -10 && m.vz >= 0) || (st == ST_KNOCKED && m.misc8 <= 0) ||
      (st == ST_CHARGE_HIT && fabsf(m.vy) > 0.2f)) {
    return 2;
  }
  if ((st == ST_KNOCKED && m.misc8 > 0) || (st == ST_STAND_OFF && m.vy < -0.5f)) return 3;
  if (st == ST_LEAP_BACK && m.z >= 0) return 5;
  if (st == ST_CHARGE) return 6;
  return 0;
}

void general_poses(mobj_t& m, i32 air) {
  const i32 p = kx_boss_pose;
  if (air != 0 && p != 2 && p != 3 && p != 5 && p != 6 && kx_fist_contact == 0 && kx_mash_glow == 0 &&
      (m.state == ST_KNOCKED || m.misc2 == ST_KNOCKED) && p != 4) {
    kx_boss_pose = 4, ss_hit_ring_cooldown = 1;
  }
  // In the air the rising and falling poses replace whatever was shown, except the wind-up, pose
  // 2.
  if (kx_boss_pose != 2 && m.z < 0) {
    if (m.vz < 0 && kx_boss_pose != 5) kx_boss_pose = 5, ss_hit_ring_cooldown = 1;
    if (m.vz >= 0 && kx_boss_pose != 6) kx_boss_pose = 6, ss_hit_ring_cooldown = 1;
  }
}

void draw_boss(mobj_t& m, const duel_t& d) {
  if (d.v2) {
    const i32 air = air_pose(m);
    general_poses(m, air);
    const image_t im = general_image(m, d, air);
    draw_image(m, im, 2025, 2025, 1012.5f, 1437.75f);
  } else {
    const bool serrakar = d.type == T_SERRAKAR, vexora = d.type == T_VEXORA;
    const f32 k = vexora ? 8.0f : 9.0f;
    const char* name = serrakar ? "bosses/serrakar/skarn_01" : vexora ? "bosses/vexora/vexo_02" : "bosses/brannoc/fall_01";
    const i32 eff = m.state == ST_LEAP_BACK && m.z >= 0 && (m.misc7 / 8) % 2 == 1 ? EFFECT_FLASH : EFFECT_FOG;
    draw_image(m, {name, 0, eff}, 256 * k, 256 * k, 128 * k, 226 * k);
  }
  draw_shadow(m);
}

}  // namespace

// One frame of the duel, in an order that matters: bounds and timers, phase changes, the state
// steps, gravity, drawing, hits, then publishing the position. Hits are tested after drawing, so
// they show on the next frame.
bool mobj_cockpit_duel(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  duel_t d = {};
  d.type = m.type;
  d.v2 = m.type == T_BRANNOC_V2;
  trovak_t& t = robot();
  if (d.v2) ss_boss_slot = slot;
  // Counters and health a damaged record holds far out of their ranges are
  // held where counting on or subtracting cannot overflow.
  m.misc3 = m.misc3 != 0 ? 1 : 0;
  if (m.misc8 < 0 || m.misc8 > 1000) m.misc8 = 0;  // a damaged hit count would shudder for ever
  for (i32* c : {&m.misc4, &m.misc5, &m.misc6, &m.misc7}) *c = held(*c, -COUNTER_LIMIT, COUNTER_LIMIT);
  m.health = held(m.health, -1000, 1000);
  if (kx_mash_glow > 0) kx_mash_glow = kx_mash_glow > 1 ? kx_mash_glow - 1 : 0;
  if (kx_fist_contact > 0) kx_fist_contact = kx_fist_contact > 1 ? kx_fist_contact - 1 : 0;
  walk(false);

  census(d, m);
  if (m.state == ST_FIRST) first_frame(m, d);
  // Fires once, as the previous phase is brought up to date just below. The current state is saved
  // and resumed after the interlude.
  if (m.health < 50 && kx_fight_phase_prev == PHASE_WALK) {
    kx_fight_phase = PHASE_COCKPIT;
    sound("sfx_kx_cockpit_intro");
    sound("sfx_kx_cockpit_whoosh");
    if (d.v2) ss_boss_fight_stage = 0;
    interlude(m, m.state);
  }
  if (kx_fight_phase == PHASE_WALK) m.fmisc3 = 0;
  if (kx_sword_phase() > 0 && kx_fight_phase == PHASE_COCKPIT) {
    kx_fight_phase = PHASE_SWORD;
    // A boss that drew the sword with 1 to 4 left gets 5. The strike's 12 still finishes anything
    // below 13.
    if (m.health < 5) m.health = 5;
  }
  kx_fight_phase_prev = kx_fight_phase;

  switch (m.state) {
    case ST_FLY_IN:
      fly_in(m, d);
      break;
    case ST_STAND_OFF:
      stand_off(m, d);
      break;
    case ST_LEAP_BACK:
      leap_back(m, d);
      break;
    case ST_CHARGE:
      charge(m, d);
      break;
    case ST_LEAP_OVER:
      leap_over(m, d);
      break;
    default:
      break;
  }
  // Rocks the camera's pitch while the amplitude runs out at 0.8 a frame: 20 lasts 25 frames, 8
  // lasts 10.
  if (m.fmisc1 > 0) {
    m.fmisc1 -= 0.8f;
    m.fmisc2 += 1.2f;
    s_mcam[0].pitch = -135 + cosf(m.fmisc2) * m.fmisc1;
  } else {
    m.fmisc1 = 0;
  }
  // A state entered in the first switch but handled here runs in the same frame, such as a charge
  // that connects; one going the other way waits for the next.
  switch (m.state) {
    case ST_KNOCKED:
      if (!knocked(slot, m, d)) return true;
      break;
    case ST_INTERLUDE:
      cockpit_interlude(m);
      break;
    case ST_RECENTRE:
      recentre(m);
      break;
    case ST_SIDE_HOP:
      hop(m, d, false);
      break;
    case ST_DODGE_HOP:
      hop(m, d, true);
      break;
    case ST_CHARGE_HIT:
      charge_hit(m, d);
      break;
    case ST_FLY_IN:
    case ST_STAND_OFF:
    case ST_LEAP_BACK:
    case ST_CHARGE:
    case ST_LEAP_OVER:
    case ST_APPROACH:
      break;
    default:
      m.state = ST_STAND_OFF;  // a state the stream damaged stands off
      break;
  }
  // Must come before approach, which runs apart from the switches so that it can turn walking back
  // on in the cockpit phase.
  if (d.e_near > 0 || kx_fight_phase == PHASE_COCKPIT) d.walking = false;
  if (d.e_ahead > 0) walk(false);
  const i32 st = m.state;
  if (kx_fight_phase == PHASE_COCKPIT && st != ST_LEAP_BACK && st != ST_CHARGE && st != ST_RECENTRE) walk(true);
  if (st == ST_APPROACH && (!d.v2 || kx_eye_count == 0)) approach(m, d);
  if (m.y < t.y - 640 && fabsf(t.x - m.x) > 60 && fabsf(t.x - centre()) < 60 && m.state != ST_LEAP_BACK &&
      m.state != ST_CHARGE) {
    walk(true);
  }
  if (kx_fist_contact > 0 || m.state == ST_KNOCKED) walk(false);

  // Up is negative z. A boss at rest gains 0.9 and is put back to 0 each frame, well under the 5
  // that sets off a landing quake.
  m.vz += 0.9f;
  m.z += m.vz;
  if (m.z > 0) {
    if (m.vz > 5) {
      sound("sfx_kx_small_explosion");
      m.fmisc1 = m.state == ST_LEAP_OVER ? 20.0f : 8.0f;
    }
    m.z = 0;
    m.vz = 0;
  }
  // Keeps the boss at least 320 ahead, except in the two states that must reach or pass the robot.
  if (t.y < m.y + 320 && m.state != ST_LEAP_OVER && m.state != ST_CHARGE) m.y = t.y - 320;
  if (d.walking && (!d.v2 || kx_eye_count == 0)) {
    m.y += kx_fight_phase != PHASE_WALK ? 8.0f : 4.0f;
    if (!d.v2) {
      if (s_game.frame % 9 == 0) sound("sfx_blinkor_step");
      m.z = -fabsf(32 * cosf(m.y / 32));
    }
  }
  draw_boss(m, d);
  // When the window closes the hit count starts over; if a shudder is still running in misc8, it
  // ends too.
  if (m.misc4 > 0) {
    m.misc4 -= 1;
    if (m.misc4 == 0) m.misc8 = 0;
  }
  if (kx_fight_phase == PHASE_WALK && m.state == ST_SIDE_HOP) walk(true);
  sword_strike(m);
  fist_impacts(m, d);
  const i32 w = warning_level(m, d);
  if (ss_player_type != SS_PLAYER_COCKPIT && ss_player_type != SS_PLAYER_COLOSSAR) {
    ss_boss_health_bar(200, 0, (f32)m.health / 100 * 200, 250, d.v2 ? 18 : 14, 0);
  }
  // misc1 still holds the last frame's state, so a voice plays on entering the recentring and not
  // throughout it.
  if (m.state == ST_RECENTRE && m.misc1 == ST_INTERLUDE) {
    sound("vo_winning_blinkor");
  } else if (m.state == ST_RECENTRE && m.misc1 != ST_RECENTRE) {
    sound("vo_laugh_blinkor");
  }
  m.misc1 = m.state;

  // stand_off, fast_eyes and sword_strike read these on the next frame, so they see the position
  // one frame old.
  boss_recoil_y = m.y + 120;
  boss_recoil_x = m.x;
  ss_shot_vz = m.z;
  if (boss_sweep_t < 0) boss_sweep_t = boss_recoil_x;
  // The cockpit's fists aim at these: its boss tracking knows only the eye bosses.
  ss_boss_x = boss_sweep_t;
  ss_boss_track = m.x;
  ss_boss_y = m.y + 120;
  ss_boss_param = m.z;
  if (d.type != T_SERRAKAR) ss_boss_warning = (f32)w;
  if (d.v2) {
    kx_shots = 0;
    // Zeroed after use, so a nonzero count on the next frame was made since this point.
    kx_eye_count = 0;
    for (i32 k = 0; k < 3; ++k) ss_lane_threat[k] = 10000;
    // 120 is the interlude's last full count; the next frame resumes the fight.
    if (m.health < 13 && m.misc7 == 120 && ss_player_type == SS_PLAYER_COCKPIT && !ss_video_pending &&
        m.state > ST_FIRST && kx_sword_phase() == 0) {
      request_video(VIDEO_SWORD);
    }
  }
  return true;
}

// Prepares the newer cockpit boss's record: a whole kind 0..3 in vz names the
// boss, and the record runs as that boss from the next frame on.
bool mobj_boss_init(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  for (i32 k = 0; k < 4; ++k) {
    // Whole numbers this small are exact in a float, so equality is sound. A vz that matches none
    // leaves the record as it is.
    if (m.vz != (f32)k) continue;
    kx_boss_kind() = k;
    // Cleared so that the kind is not left behind as a vertical speed.
    m.vz = 0;
    m.type = MOBJ_TYPE_BOSS_BLINKOR_V2;
    return true;
  }
  return true;
}
