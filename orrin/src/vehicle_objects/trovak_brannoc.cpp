// The trovak-brannoc (42) and its older form (43): the boss at the end of the
// trovak stage. It waits at its placement, takes over camera 1 for its fly-in,
// holds the vehicles through the intro cutscene, then cycles through a hover
// with ground slams and fire bursts, a series of thrown fireballs that sweep
// across the track, and a long swinging fire arm, until the players' shots
// have worn its health away; the stage completes, the closing cutscene plays
// and the next level is requested. The wattlor-clukka (44, wattlor_clukka.cpp)
// runs this frame with fight phases of its own.
#include <math.h>

#include "cutscene/cutscene.h"
#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/brannoc_fight.h"
#include "vehicle_objects/eye_fight.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  WAVE_FLY_IN = 3,
  WAVE_FOUND = 4,
  WAVE_HIT = 7,
  SLAM_CYCLE = 170,
  TARGET_DRAWS_MAX = 64,  // a last target that is no number would never be left
  NEXT_LEVEL_INDEX = 28,
  CLUKKA_NEXT_LEVEL_INDEX = 17,
};

const u32 WHITE = 0xFFFFFFFFu;

// The flags in a row switch single steps of the shared update on or off, so a change to one column
// touches that kind alone. The brace values are positional and must stay in the order of the
// struct's members.
const brannoc_kind_t k_kinds[] = {
    // type health waits parks reach finds commands active latch players ref height countdown bar
    {MOBJ_TYPE_BOSS_TROVAK_BRANNOC, 100, false, true, true, false, true, false, true, false, true, -400, 500, 18},
    {MOBJ_TYPE_BOSS_TROVAK_BRANNOC_OLD, 50, true, false, false, true, true, true, true, true, false, -200, 500, 18},
    {MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA, 100, false, true, false, false, false, false, false, false, true, -400, 400,
     14},
};

// A type with no row gets the first row, so the returned reference is valid for any input.
const brannoc_kind_t& kind_of(i32 type) {
  for (const brannoc_kind_t& k : k_kinds) {
    if (k.type == type) return k;
  }
  return k_kinds[0];
}

bool clukka(const brannoc_frame_t& b) { return b.kind.type == MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA; }

// The latch lives in the low byte of the object's colour word; the setter leaves the other 24 bits
// as they were.
u8 loopback_latch(const mobj_t& m) { return (u8)(m.color & 0xFF); }
void set_loopback_latch(mobj_t& m, u8 v) { m.color = (m.color & 0xFFFFFF00u) | v; }

// The order is dropped without notice when the kind gives none or no wave object exists, so
// callers need no check of their own.
void command(const brannoc_frame_t& b, i32 c) {
  if (!b.kind.commands_wave) return;
  if (mobj_t* wave = eye_wave()) eye_wave_order(*wave, c);
}

// Holds the active vehicles at track position y: every one, or (joined_only) those of the joined players.
void hold_vehicles(f32 y, bool joined_only, bool grounded_only, bool pull_x) {
  // With joined_only the joined count serves as a slot limit: two joined players means slots 0 and
  // 1, whichever slots are active.
  const i32 n = joined_only ? (i32)players_get_count() : TROVAK_SLOTS;
  for (i32 k = 0; k < n && k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || (grounded_only && t.z > 0)) continue;
    t.y = y;
    if (pull_x) t.x += (s_mcam[1].x - t.x) / 12;
  }
}

// Runs once, on leaving the fresh or passed state, and clears the globals that outlive the object,
// so a second fight does not start from the first one's leftovers.
void set_up(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  ss_boss_wave_slot = -1;
  boss_scratch = 0;
  boss_timer = 0;
  boss_recoil_x = boss_recoil_y = 0;
  ss_loopback_init = 0;
  ss_loopback_forward_range = 0;
  m.state = BRANNOC_WAITING;
  m.vz = 0;
  b.f.series = b.f.passes = 0;
  set_loopback_latch(m, 0);
  m.health = b.kind.health;
  if (clukka(b)) boss_angle_speed = boss_angle_phase = boss_angle = 0;
  // m.y stays the placement on the track, while m.vr is the position that is moved, drawn and hit.
  // Track positions fall as the vehicles advance, so "ahead" means a smaller number throughout.
  if (!b.kind.parks_every_frame && s_mcam[0].y > -30000) m.vr = -38000;
}

// The fly-in: camera 1 races ahead of the gameplay camera and slows down over the boss.
void fly_in(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  mcam_t& cam1 = s_mcam[1];
  const mcam_t& g = brannoc_camera_g();
  if (m.state == BRANNOC_WAITING) {
    // The fly-in starts once the front vehicle has passed the placement. m.r then remembers that
    // placement, and the active vehicles are pinned to it on each fly-in step.
    if (!(b.front.y < m.y)) return;
    command(b, WAVE_FLY_IN);
    boss_sweep_t = 0;
    m.state = BRANNOC_FLY_IN;
    m.z = -500;
    m.tz = m.tx = m.vx = 0;
    b.f.fly_phase = 0;
    m.r = m.y;
    b.f.timer = -16;
    cam1.y = g.y;
  } else if (m.state == BRANNOC_FLY_IN) {
    // The camera's step is the sum of two speeds. The timer starts at -16 and fades by 1% a step;
    // m.tx builds up by 1.8 a step to -21.6 on the twelfth, the first value under -20, and then
    // fades by 2%.
    cam1.y += b.f.timer + m.tx;
    if (b.f.fly_phase == 0) {
      m.tx -= 1.8f;
      if (m.tx < -20) b.f.fly_phase = 1;
    } else {
      m.tx *= 0.98f;
    }
    b.f.timer *= 0.99f;
    cam1.x = g.x;
    cam1.z = g.z;
    cam1.r = g.r;
    cam1.offset_z = g.offset_z;
    cam1.pitch = g.pitch - ss_smoothstep(0, 60, m.tz);
    // m.tz is the fly-in's progress. At 0.01 a step it takes about a hundred steps to reach 1, and
    // it stays near 1 until brannoc_follow lets it fade in the fight.
    if (m.tz >= 1) {
      m.state = BRANNOC_CUTSCENE;
      b.f.held_frames = 0;
      cutscene_start("cs_ss_01_0", nullptr);
    } else {
      m.tz += 0.01f;
    }
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      if (s_trovak[k].active) s_trovak[k].y = m.r;
    }
  }
}

// True near the end of the fly-in, when the two camera speeds together drop below 12. From then on
// the update stops pinning the boss at the draw distance and runs hand_over, before the cutscene
// state is reached.
bool slowed_fly_in(const mobj_t& m, const brannoc_fields_t& f) {
  return m.state == BRANNOC_FLY_IN && fabsf(f.timer + m.tx) < 12;
}

// The hand-over from the fly-in to the fight, through the intro cutscene.
void hand_over(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  mcam_t& cam1 = s_mcam[1];
  if (m.state == BRANNOC_CUTSCENE) {
    b.ry = cam1.y + 300;
    brannoc_follow(b, 0, false);
  }
  const bool held = brannoc_held();
  if (held || m.state < BRANNOC_HOVER) cam1.offset_x += (-320 - cam1.offset_x) / 128;
  if (!held) {
    cam1.offset_x += (0 - cam1.offset_x) / 32;
    // While the cutscene or results hold, the vehicles are kept 20 behind camera 1. Once released
    // they drive past it, and that crossing starts the fight.
    if (b.front.y < cam1.y) {
      m.state = BRANNOC_HOVER;
      // m.tr is a forward push taken from m.vr each frame. It fades by 2% a frame in
      // brannoc_follow, so the boss leaps ahead at first and then settles into its distance.
      m.tr = 120;
      // -1 means no target across the track yet; the drift in hover_and_slam is skipped until one
      // is drawn.
      b.f.target = -1;
      b.f.countdown = b.kind.fight_countdown;
      b.f.leg = 0;
    }
  } else {
    b.f.held_frames = brannoc_add(b.f.held_frames, 1);
    hold_vehicles(cam1.y + 20, b.kind.players_only, false, false);
  }
}

// State 5: the hover with its slams; each slam fires a volley and sends out the ground waves.
void hover_and_slam(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  if (b.f.countdown > 0) b.f.countdown -= 1;
  // p runs downwards. From a countdown of 500 the rise covers p 79 to 49 and the drop starts at
  // 48, so the drops begin at countdowns 388, 218 and 48: three slams before the state ends at 9.
  const i32 p = b.f.countdown % SLAM_CYCLE;
  brannoc_slam_height(m, p, b.f.leg);
  // The leg marks this cycle's slam as fired. Without it the volley and the wave manager would be
  // spawned again on each frame the boss stays low; brannoc_new_target clears it when p reaches 0.
  if (b.f.leg == 0 && m.z > -440 && p < 49) {
    brannoc_volley(m);
    mobj_spawn(MOBJ_TYPE_BRANNOC_WAVE_MANAGER, 0, m.x, m.vr, 0, 0, 0, 0, 0);
    b.f.leg = 1;
  }
  if (p == 0) brannoc_new_target(b);
  if (b.f.target != -1 && m.z < -20) m.x += (b.f.target - m.x) / 40;
  if (b.f.countdown < 10) {
    m.state = BRANNOC_SWEEPS;
    m.vz = 0;
    b.f.passes = 0;
    // The parity is read before the series is counted up. Series 0 gives leg 0, one ball sweeping
    // out and back; series 1 gives leg 2, mirrored twin balls in a single sweep.
    b.f.leg = (b.f.series & 1) ? 2 : 0;
    // The field changes meaning here: in the hover it is a position across the track, in the
    // sweeps a 0 to 1 blend that carries the aim from the boss to the front vehicle.
    b.f.target = 0;
    b.f.series = brannoc_add(b.f.series, 1);
  }
  brannoc_follow(b, -1200, true);
}

// One frame's fireball: t is its progress along the flight, tx and ty the point aimed at, and fx,
// fy, fz where it is now. The twin is not stored but mirrored about the boss's x, so with the boss
// at 800 a ball at 300 has its twin at 1300.
struct throw_t {
  f32 t, tx, ty, fx, fy, fz;
  bool twin;
};

void explode_vehicle(i32 k, f32 h) {
  const trovak_t& v = s_trovak[k];
  for (i32 i = 0; i < 8; ++i) {
    // The random draws go into locals one by one, because the order in which a call's arguments
    // are evaluated is not fixed by the language and the generator's sequence would then depend on
    // the compiler.
    const f32 a = game_randf(), c = game_randf(), d = game_randf();
    const f32 turn = ss_random_quarter_turn();
    const f32 vz = 20 * game_randf(), s = 0.8f + 0.8f * game_randf();
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, v.x - 20 + 40 * a, v.y - 180 + 40 * c, h - 20 + 40 * d, 0, 0, vz, s, -1);
  }
  trovak_destroy(k);
}

// A fireball at (x, y, z) destroys every vehicle it meets.
void fireball_meets(f32 x, f32 y, f32 z) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    // The height tested is the vehicle's z with vz and mj added. A hit needs less than 190 on the
    // ground plane and less than 160 in height.
    const f32 h = v.z + v.vz + v.mj;
    if (hypotf(v.x - x, v.y - y) < 190 && fabsf(h - z) < 160) explode_vehicle(k, h);
  }
}

void impact(f32 x, f32 y) {
  brannoc_fire_burst(x, y, 20, 20, 40, 0.5f);
  for (i32 g = 0; g < 3; ++g) mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, x, y, -10 - 20 * game_randf(), 0, 0, 0, 0);
  const i32 rocks = 2 + game_rand() % 2;
  for (i32 r = 0; r < rocks; ++r) mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, x, y, 0, 0, 0, 0, 0);
}

// The fireballs' aim across and along the track for the current leg.
void aim(const brannoc_frame_t& b, throw_t& th) {
  const mobj_t& m = b.m;
  if (b.kind.type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC_OLD) {
    const f32 mid = (ss_xlimit_min + ss_xlimit_max) / 2;
    th.tx = ss_smoothstep(mid - 1300, mid + 1300, m.vz);
  } else {
    // The fixed range is 2600 wide, the same as the older kind's, and centred on 800 instead of on
    // the middle of the current track limits.
    th.tx = ss_smoothstep(-500, 2100, m.vz);
  }
  th.ty = b.f.leg == 1 ? b.front.y : ss_lerp(m.vr, b.front.y, b.f.target);
}

// The ball flies from a point 128 above the boss's own position down to the ground at the aimed
// point. The start follows the boss, so its movement bends a flight in progress.
void place(const mobj_t& m, throw_t& th) {
  th.fx = ss_lerp(m.x, th.tx, th.t);
  th.fy = ss_lerp(m.vr, th.ty, th.t);
  th.fz = ss_lerp(m.z - 128, 0, th.t);
}

// State 6: thrown fireballs sweeping across the track, held while any ground wave lives.
void sweeps(brannoc_frame_t& b, throw_t& th) {
  mobj_t& m = b.m;
  th.twin = b.f.leg == 2;
  th.t = boss_sweep_t;
  // The census holds what was counted since the boss's last update, which ends by clearing it.
  // While it is not zero the throw is frozen, but the ball is still aimed and placed so it can be
  // drawn.
  if (boss_attack_census == 0) {
    b.f.target = fminf(b.f.target + 0.03f, 1);
    // The sweep moves only in the first tenth of a flight. At 0.023 a frame that is five frames
    // (0, 0.023 up to 0.092), so each single throw shifts m.vz by about 0.2 and a full crossing
    // takes about five throws.
    const bool advancing = b.f.target == 1 && boss_sweep_t < 0.1f;
    if (b.f.leg == 0) {
      if (advancing) m.vz += 0.04f;
      if (m.vz > 1) m.vz = 1, b.f.leg = 1, b.f.passes = brannoc_add(b.f.passes, 1);
    } else if (b.f.leg == 1) {
      if (advancing) m.vz -= 0.04f;
      if (m.vz < 0) {
        if (b.f.passes >= 1) {
          b.f.leg = 0, m.vz = 0, b.f.target = 0, m.state = BRANNOC_FIRE_ARM, b.f.timer = 960;
        } else {
          b.f.leg = 0, b.f.passes = brannoc_add(b.f.passes, 1);
        }
      }
    } else {
      if (advancing) m.vz += 0.03f;
      if (m.vz > 0.9f) b.f.target = 0, m.state = BRANNOC_FIRE_ARM, b.f.timer = 960;
    }
    aim(b, th);
    boss_sweep_t += th.twin ? 0.02f : 0.023f;
    // The progress is copied before the wrap to 0, so the last frame of a flight still places the
    // ball at its end and sets off the impact.
    th.t = boss_sweep_t;
    if (boss_sweep_t > 1) boss_sweep_t = 0;
    place(m, th);
    fireball_meets(th.fx, th.fy, th.fz);
    if (th.twin) fireball_meets(2 * m.x - th.fx, th.fy, th.fz);
    // The ground bursts start before the ball lands: with a step of 0.023 they run from 0.805 to
    // the flight's last frame, about ten frames.
    if (th.t > 0.8f) {
      impact(th.tx, th.ty);
      if (th.twin) impact(2 * m.x - th.tx, th.ty);
    }
  } else {
    aim(b, th);
    place(m, th);
  }
  brannoc_follow(b, -400, true);
}

// The fire arm's angle (in state 7); its 48 blobs and their ground contact.
void fire_arm(brannoc_frame_t& b) {
  const mobj_t& m = b.m;
  f32 a;
  // Phase 0 swings the arm out with growing speed. Past 3.2 the angle serves as a hold timer: it
  // climbs by 0.1 a frame to 12, about 88 frames, while the drawn angle stays at 3.2.
  if (boss_angle_phase == 0) {
    if (m.vy > brannoc_camera_g().y - 300) {
      boss_angle_speed += 0.024f;
      boss_angle += boss_angle < 3.2f ? boss_angle_speed : 0.1f;
    }
    a = boss_angle > 3.2f ? 3.2f : boss_angle;
    if (boss_angle > 12) boss_angle_phase = 1, boss_angle = 3.2f;
  } else if (boss_angle >= 0.05f) {
    // Phase 1 swings back by 4% a frame. Below 0.05 the angle again becomes a timer, stepping down
    // to -5 in about 26 frames with the arm drawn at 0, before the next swing.
    boss_angle *= 0.96f;
    a = boss_angle;
  } else {
    boss_angle -= 0.2f;
    a = 0;
    if (boss_angle < -5) boss_angle_phase = boss_angle_speed = boss_angle = 0;
  }
  // A damaged saved state's angle that is no number rests the arm.
  if (!(a == a)) a = 0;
  // The offset turns the swing into a direction: 0 gives -1.9, up and ahead; 1.9 points level back
  // towards the vehicles; 3.2 gives 1.3, steeply down.
  const f32 theta = a - 1.9f;
  const f32 c = cosf(theta), s = sinf(theta);
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  f32 tip0 = 0, zt = 0;
  for (i32 k = 0; k < 48; ++k) {
    const f32 q = (f32)k / 48;
    const f32 w = ss_lerp(0.6f, 0.25f, q);
    const f32 yb = m.vr + 20 + 4 * (f32)k + 200 * c, zb = m.z - 180 + 200 * s;
    const f32 yt = yb + 600 * c;
    zt = zb + 600 * s;
    if (k == 0) tip0 = yt;
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, m.x, ss_lerp(yb, yt, q), ss_lerp(zb, zt, q), 37.5f * w,
                          75 * w, 75 * w, 150 * w, WHITE, 12, 0, 0, 0);
  }
  // zt is the same for all the blobs, since only their y depends on k. With the boss at -280 it is
  // -460 + 800 * s, which passes -10 once s is above 0.5625, at an angle of about 2.5.
  if (zt > -10 && s_game.frame % 3 == 0) {
    brannoc_fire_burst(m.x, tip0 + 10, 200, 0, 140, 0.5f);
    mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, tip0, -10 - 20 * game_randf(), 0, 0, 0, 0);
  }
}

// State 7 after the camera work: the arm swings while the boss closes in twice a frame.
void fire_arm_phase(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  // This step uses the reference as it stood when the state's work began. brannoc_arm_tail may
  // then move it, and the step at the end of the update uses the moved one.
  m.vr += ((b.ry - 900 - m.vr) / 32 + m.vx) - m.tr;
  brannoc_arm_tail(b);
  const f32 frame = (f32)s_game.frame;
  if (m.z < -20) {
    m.x += cosf(frame / 40) * 21;
    m.x += (s_mcam[1].x - m.x) / 92;
  }
  m.z += sinf(frame / 32) * 2;
  m.z += (-280 - m.z) / 122;
  b.f.timer -= 1;
  // A timer of 960 lasts 961 frames. Leg and countdown are reset so the hover begins a full set of
  // slams.
  if (b.f.timer < 0) {
    b.f.timer = 0;
    m.state = BRANNOC_HOVER;
    b.f.countdown = b.kind.fight_countdown;
    b.f.leg = 0;
  }
}

// Runs on each frame after the health is gone. The brannoc kinds wait for the results to end, play
// the closing cutscene and then ask for the next level; the clukka's cutscene was already started
// by defeat_check.
void defeated(brannoc_frame_t& b, bool just_defeated) {
  mobj_t& m = b.m;
  mcam_t& g = brannoc_camera_g();
  g.x += ((ss_xlimit_min + ss_xlimit_max) / 2 - g.x) / 48;
  brannoc_follow(b, 0, false);
  hold_vehicles(s_mcam[1].y + 20, false, true, true);
  if (b.kind.defeat_reference) b.ry = s_mcam[1].y - 200;
  m.z += (b.kind.defeat_height - m.z) / 32;
  b.f.timer *= 0.96f;
  m.tx *= 0.96f;
  const bool closing = clukka(b) ? m.state == BRANNOC_DEFEATED : m.state == BRANNOC_CLOSING;
  if (!clukka(b) && m.state == BRANNOC_DEFEATED) {
    if (!results_active()) {
      m.state = BRANNOC_CLOSING;
      // The level request sits in the other branch, so it is not considered until the frame after
      // the cutscene was started; just_defeated gives the clukka the same delay. The restart test
      // keeps the request from being made twice.
      cutscene_start("cs_ss_01_1", nullptr);
    }
  } else if (closing && !just_defeated && !s_game.cutscene_active && !results_active() && !ss_restart_request) {
    ss_level_index = clukka(b) ? CLUKKA_NEXT_LEVEL_INDEX : NEXT_LEVEL_INDEX;
    ss_restart_request = 1;
  }
}

// If results are already showing, a brannoc keeps its state and the check is repeated next frame.
// Testing for less than 1 catches a health of exactly 0 as well as one that was overshot.
void defeat_check(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  if (m.state < BRANNOC_WAITING || m.state > BRANNOC_FIRE_ARM || m.health >= 1) return;
  if (clukka(b)) {
    m.state = BRANNOC_DEFEATED;
    clukka_close_craters();
    cutscene_start("cs_ss_01_1", nullptr);
  } else if (!results_active()) {
    m.state = BRANNOC_DEFEATED;
    level_complete_request_t request;
    level_complete_request_init(&request);
    level_complete(&request);
  }
}

void draw(const brannoc_frame_t& b, const throw_t& th) {
  const mobj_t& m = b.m;
  const i32 frame = (i32)s_game.frame;
  if (ss_boss_param != 0) brannoc_shoot_prompt(m.x, m.vr, m.z, -280, -462);
  if (m.state == BRANNOC_SWEEPS) {
    const i32 ball = brannoc_sprite("bosses/brannoc/brannoc_fireball_01", (frame / 3) % 6);
    const f32 turn = 6.28f * th.t;
    for (i32 side = 0; side < (th.twin ? 2 : 1); ++side) {
      const f32 x = side == 0 ? th.fx : 2 * m.x - th.fx;
      ss_draw_scaled_sprite(ss_sprite_bank, ball, 1, side == 0 ? turn : -turn, x, th.fy, th.fz, 200, 200, 400, 400,
                            WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
      ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, th.fy, -5, 150, 14, 300, 16,
                            ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
    }
  }
  if (clukka(b)) {
    clukka_draw(b);
  } else if (b.kind.type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC) {
    ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite("bosses/brannoc/test_1", ss_triangle_int(frame / 18, 0, 2)),
                          1, 0, m.x, m.vr, m.z - 30, 920, 564, 1840, 1128, WHITE, 12, 0, 0, 0);
  } else {
    const i32 p = b.f.countdown % SLAM_CYCLE;
    const char* strip = "bosses/brannoc/Brannoc_Flying_B/fb_0001";
    // The flying strip uses its even pictures, 0 to 28, each held for four frames.
    i32 k = 2 * (((frame / 2) % 30) / 2);
    if (m.state == BRANNOC_HOVER && p >= 49 && p <= 79 && !(b.f.leg == 1 && p < 20)) {
      strip = "bosses/brannoc/GroundSmash/gs_0001";
      // The picture follows the height, not the clock: on the rise -600 gives 0, -1600 gives 13
      // and -2600 gives 26.
      k = fx_trunc((1 - fabsf(-2000 - fminf(m.z + 600, 0)) / 2000) * 26);
    } else if (m.state == BRANNOC_HOVER && p >= 0 && p <= 48) {
      strip = "bosses/brannoc/GroundSmash/gs_0001";
      // The drop carries on from there: -1960 gives 26, -960 gives 39 and 40 gives 52.
      k = fx_trunc(fabsf(-2000 - fminf(m.z - 40, 0)) / 2000 * 26 + 26);
    }
    // The slam frames run 0..52; a height beyond the slam's reach holds the strip's ends.
    k = k < 0 ? 0 : k > 52 ? 52 : k;
    ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite(strip, k), 1, 0, m.x, m.vr, m.z - 30, 900, 1188, 1800, 1800,
                          WHITE, 12, 0, 0, 0);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.vr, -5, 150, 14, 300, 16,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

void hits(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  if (b.f.cooldown != 0) return;
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.vr, m.z - 70, 220, 220, 64, 0)) return;
  boss_recoil_x = 64 * game_randf() - 64;
  boss_recoil_y = -32 - 16 * game_randf();
  // A hit costs 2 health, or 3 when ss_hit_damage is 1. The defeat is noticed on the next frame,
  // because defeat_check has already run in this one.
  m.health = brannoc_add(m.health, -2);
  if (ss_hit_damage == 1) {
    m.health = brannoc_add(m.health, -1);
    eye_score_hit(100);
  }
  if (m.health < 0) {
    eye_score_hit(500);
    bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), m.x, m.vr - 22, -90, 0, 0, 0, 1, -1);
    return;
  }
  eye_score_hit(10);
  for (i32 k = 0; k < 4; ++k) {
    const f32 a = game_randf(), c = game_randf();
    bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x - 30 + 30 * a, ss_hit_y - 2, ss_hit_z - 30 + 30 * c, 0, 0, 0, 1, -1);
  }
  // The update lowers the cooldown before it calls hits, so the next hit can count on the fourth
  // frame after this one.
  b.f.cooldown = 4;
  command(b, WAVE_HIT);
}

// The scan repeats each frame until a live wave object is found; set_up puts the slot back to -1
// so a new fight searches afresh.
void find_wave(const brannoc_frame_t& b) {
  if (!b.kind.finds_wave || ss_boss_wave_slot >= 0) return;
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit && i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_BOSS_EYE_WAVE) {
      ss_boss_wave_slot = i;
      command(b, WAVE_FOUND);
      return;
    }
  }
}

}  // namespace

mcam_t& brannoc_camera_g() { return s_mcam[ss_active_cam_index]; }

void brannoc_follow(brannoc_frame_t& b, f32 d, bool catch_up) {
  mobj_t& m = b.m;
  mcam_t& cam1 = s_mcam[1];
  const mcam_t& g = brannoc_camera_g();
  cam1.x = g.x;
  cam1.z = g.z;
  cam1.r = g.r;
  // At m.tz 1 this lowers the pitch by 60, just what the end of the fly-in leaves, so the view
  // does not jump. As m.tz fades the change goes to 30, and the two offsets below grow from 0.
  cam1.pitch = g.pitch - ss_smoothstep(30, 60, m.tz);
  cam1.offset_z = g.offset_z + ss_smoothstep(0, 80, 1 - m.tz);
  cam1.offset_y = -ss_smoothstep(0, 180, 1 - m.tz);
  if (!catch_up) return;
  if (b.front.y < cam1.y - 240) {
    cam1.y += (g.y - cam1.y) / 16;
    // The boss settles 900 ahead of this reference. With the front vehicle at -40000, a d of -1200
    // (hover) gives -42100, -400 (sweeps) gives -41300 and 200 (fire arm) gives -40700.
    b.ry = b.front.y + d;
    m.tz *= 0.98f;
    m.vx *= 0.99f;
  }
  m.tr *= 0.98f;
  brannoc_vehicles_slow(b);
}

// Each step closes a share of the gap: a thirtieth on the rises, a fifth on the drop, which is why
// the slam comes down much faster. For other values of p the height is left to the update's sway.
void brannoc_slam_height(mobj_t& m, i32 p, i32 fired) {
  if (fired == 1 && p < 20) {
    m.z += (-600 - m.z) / 30;
  } else if (p >= 49 && p <= 79) {
    m.z += (-2600 - m.z) / 30;
  } else if (p >= 0 && p <= 48) {
    m.z += (40 - m.z) / 5;
  }
}

// Targets are 0 to 2000 in steps of 400, and a new one must lie at least 1000 from the last. From
// 800 only 2000 qualifies, and from 0 it can be 1200, 1600 or 2000. If all the draws miss, the
// last one drawn is used.
void brannoc_new_target(brannoc_frame_t& b) {
  const f32 last = b.f.target;
  f32 next = last;
  for (i32 k = 0; k < TARGET_DRAWS_MAX; ++k) {
    next = (f32)(game_rand() % 6) * 400;
    if (fabsf(next - last) >= 1000) break;
  }
  b.f.target = next;
  b.f.leg = 0;
}

// A width of 0 or less skips its draw, as a remainder by 0 is undefined. The depth has no such
// test, so callers must pass more than 0. The spread is centred: an sx of 1000 reaches from x -
// 500 to x + 499.
void brannoc_fire_burst(f32 x, f32 y, i32 sx, i32 sy, i32 depth, f32 base) {
  const i32 i = sx > 0 ? game_rand() % sx : 0;
  const i32 j = sy > 0 ? game_rand() % sy : 0;
  const i32 k = game_rand() % depth;
  const f32 s = base + 0.3f * game_randf();
  bullet_fire(BULLET_DUST, 0, x - (f32)(sx / 2) + (f32)i, y - (f32)(sy / 2) + (f32)j, -(f32)k, 0, 0, 0, s, -1);
}

void brannoc_volley(const mobj_t& m) {
  for (i32 k = 0; k < 3; ++k) brannoc_fire_burst(m.x, m.vr, 1000, 20, 340, 2.5f);
}

void brannoc_vehicles_slow(const brannoc_frame_t& b) {
  const bool joined_only = b.kind.players_only && b.m.state == BRANNOC_HOVER;
  const i32 n = joined_only ? (i32)players_get_count() : TROVAK_SLOTS;
  for (i32 k = 0; k < n && k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active) s_trovak[k].vy -= 0.2f;
  }
}

bool brannoc_held() { return s_game.cutscene_active != 0 || results_active(); }

void brannoc_shoot_prompt(f32 x, f32 y, f32 z, f32 dz, f32 dz2) {
  const i32 frame = (i32)s_game.frame;
  ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite("chevron", 0), 1, 0, x, y, z + dz + 20 * sinf((f32)frame / 3),
                        76, 84, 152, 84, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
  if ((frame / 4) % 2 == 0) {
    ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite("shoot", 0), 1, 0, x, y, z + dz2, 270, 96, 540, 192,
                          ss_gold_color, SS_EFFECT_PLAIN, 0, 0, 0);
  }
}

void brannoc_arm_tail(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  brannoc_vehicles_slow(b);
  boss_timer = brannoc_add(boss_timer, -1);
  // In the arm state the boss timer falls twice a frame, here and in the update, and is refilled
  // to 100 until the phase's last 100 frames.
  if (boss_timer <= 0 && b.f.timer > 100) boss_timer = 100;
  if (m.z > -290 && s_game.frame % 3 == 0 && game_rand() % 2 == 0) brannoc_fire_burst(m.x, m.vr, 20, 20, 40, 0.5f);
  brannoc_follow(b, 200, true);
}

// A missing strip must stay -1: adding k to it would give the index of some unrelated sprite, such
// as 4 for k = 5.
i32 brannoc_sprite(const char* name, i32 k) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first < 0 ? -1 : first + k;
}

// The order matters: references and set-up come first, then the state's own work, then the defeat,
// and last the shared movement, so drawing and hit tests see the final position. States may change
// on the way, and later steps act on the new state in the same frame.
MOBJ_BEHAVIOUR(mobj_boss_trovak_brannoc) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  brannoc_frame_t b{m, brannoc_fields_t(m), kind_of(m.type), {}, 0, 0};
  const bool is_clukka = clukka(b);
  mcam_t& cam1 = s_mcam[1];
  const mcam_t& g = brannoc_camera_g();
  const f32 act_y = s_mcam[mcam_active_index()].y;

  if (b.kind.reaches_and_scrimmage && trovak_leader_pos().y < m.y - 3000) ss_boss_fight = 1;
  ss_boss_slot = slot;
  b.front = trovak_front_pos();
  b.ry = b.kind.active_reference ? act_y : cam1.y;
  if (b.kind.parks_every_frame && s_mcam[0].y > -30000) m.vr = -38000;
  if (m.state == BRANNOC_CUTSCENE || m.state == BRANNOC_DEFEATED) ss_hold_a = 1;
  // The latch goes from 0 to 1 when the camera passes -38000 and to 2 on the next update, which
  // clears ss_loopback_init. At 2 neither branch matches, so this happens once per set-up.
  if (loopback_latch(m) == 1) {
    set_loopback_latch(m, 2);
    ss_loopback_init = 0;
  } else if (b.kind.loopback_latch && loopback_latch(m) == 0 && g.y < -38000) {
    set_loopback_latch(m, 1);
  }

  if (b.kind.waits_for_camera && m.state == BRANNOC_FRESH) {
    if (act_y < m.y) m.state = BRANNOC_PASSED;
  } else if (m.state == (b.kind.waits_for_camera ? BRANNOC_PASSED : BRANNOC_FRESH)) {
    set_up(b);
  }
  find_wave(b);
  if (b.kind.reaches_and_scrimmage && s_game.frame % 150 == 0 && act_y < -38000) {
    mobj_spawn(MOBJ_TYPE_TROVAK_SCRIMMAGE, 0, 800, act_y - 2500, 0, 0, 0, 0, 0);
  }

  if (is_clukka) {
    clukka_swing(b);
  } else if (m.state == BRANNOC_FIRE_ARM) {
    fire_arm(b);
  } else {
    // Outside state 7 the arm is kept at angle 2 in the return phase, so each arm attack opens
    // with the arm swinging back up before its first full swing.
    boss_angle_speed = 0;
    boss_angle_phase = 1;
    boss_angle = 2.0f;
  }

  boss_timer = brannoc_add(boss_timer, -1);
  // On the frame the timer is refilled fly_in is skipped, so the fly-in pauses for one frame at
  // each refill.
  if (boss_timer < 0) {
    boss_timer = (b.f.series & 1) ? 16 : 40;
  } else {
    fly_in(b);
  }

  const bool slowed = slowed_fly_in(m, b.f);
  if ((m.state == BRANNOC_WAITING || m.state == BRANNOC_FLY_IN) && !slowed && s_mcam[0].y < -28000) {
    m.vr = cam1.y - ss_draw_distance;
  }
  if (m.state == BRANNOC_CUTSCENE || slowed) {
    hand_over(b);
  } else {
    cam1.offset_x += (0 - cam1.offset_x) / 32;
  }

  throw_t th{};
  switch (m.state) {
    case BRANNOC_HOVER:
      if (is_clukka) clukka_slams(b); else hover_and_slam(b);
      break;
    case BRANNOC_SWEEPS:
      if (is_clukka) clukka_runners(b); else sweeps(b, th);
      break;
    default:
      break;
  }
  // Tested after the switch and not as one of its cases, so the frame in which the sweeps end
  // already runs the first step of the arm phase.
  if (m.state == BRANNOC_FIRE_ARM) {
    // A value other than 0 also makes draw show the shoot prompt. The older kind's varies with
    // height: at -280 it is about -10.4.
    ss_boss_param = is_clukka ? -3.0f : b.kind.type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC_OLD ? -fabsf(m.z / 27) : -12.0f;
    if (is_clukka) clukka_pecking(b); else fire_arm_phase(b);
  } else {
    ss_boss_param = 0;
  }

  if (m.state < BRANNOC_FIRE_ARM) {
    const f32 frame = (f32)s_game.frame;
    m.x += cosf(frame / 24) * 4;
    m.x += (cam1.x - m.x) / 122;
    m.z += sinf(frame / 16) * 6;
    const bool low = b.kind.type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC_OLD && fabsf(b.front.y - m.y) < 2000;
    m.z += ((low ? -30.0f : -660.0f) - m.z) / 122;
  }
  const i32 before = m.state;
  defeat_check(b);
  if (m.state == BRANNOC_DEFEATED || m.state == BRANNOC_CLOSING) defeated(b, before != m.state);

  m.vr += ((b.ry - 900 - m.vr) / 32 + m.vx) - m.tr;
  // The recoil fades to 80% each frame, so a kick moves the boss five times its first value in
  // all: -32 ends up as about -160. The clamp below comes after it, so recoil cannot carry the
  // boss past the track limits.
  m.vr += boss_recoil_y;
  boss_recoil_y *= 0.8f;
  m.x += boss_recoil_x;
  boss_recoil_x *= 0.8f;
  if (b.f.cooldown > 0) b.f.cooldown -= 1;
  m.x = fminf(fmaxf(m.x, ss_xlimit_min), ss_xlimit_max);

  draw(b, th);
  hits(b);
  if (m.state > BRANNOC_CUTSCENE && m.state != BRANNOC_PASSED) {
    // The bar is scaled to a health of 100, so the older kind, which starts at 50, begins with a
    // length of 100 out of 200.
    ss_boss_health_bar(200, 0, (f32)m.health / 100 * 200, 250, b.kind.bar_id, 0);
  }
  if (m.state == BRANNOC_FLY_IN || m.state == BRANNOC_CUTSCENE || m.state == BRANNOC_DEFEATED) {
    b.f.roll += (0.3f - b.f.roll) / 88;
  } else {
    b.f.roll *= 0.985f;
  }
  cam1.r = s_mcam[0].r + b.f.roll;
  // Cleared last, after sweeps has read it, so the next update sees only what is counted in
  // between.
  boss_attack_census = 0;
  return true;
}
