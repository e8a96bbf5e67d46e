// The eye boss (40): the giant eye at the end of a battle-machine stage. It
// waits at its placement, takes over camera 1 for its fly-in, holds the
// vehicles through its cutscene, then cycles through its attacks (the
// formation's launches, the sweeping beam, the low phase with drop bombs)
// until its health is gone, which completes the stage. It also drives the
// last stretch's scenery (embers, craters, rocks, fog, the loopback). With it:
// the invisible lock-on point that follows it (41) and its mouth sparks (167).
#include <math.h>

#include "cutscene/cutscene.h"
#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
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
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/eye_fight.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// The phase values are ordered and the code compares them with < and >=, so a new phase must keep
// that order. The formations share this enum but are a separate set: 1 is both EYE_PLACED in
// m.state and LAUNCH in an order to the wave.
enum : i32 {
  // The eye's phases.
  EYE_PLACED = 1,
  EYE_WAITING = 2,
  EYE_FLY_IN = 3,
  EYE_CUTSCENE = 4,
  EYE_BETWEEN = 5,
  EYE_BEAM = 6,
  EYE_LOW = 7,
  EYE_DEFEATED = 8,
  EYE_RISING = 9,
  // The formations the eye orders.
  RING = 0,
  LAUNCH = 1,
  DOUBLE_RING = 2,
  PULSE = 3,
  SHELL = 4,
  AFTER_BEAM = 6,
  FLINCH = 7,
  // The beam is walked in steps of 0.01 up to an extension of 1. Rounding in the float sum can add
  // a step, and the cap ends the walk whatever the extension field holds.
  BEAM_STEPS_MAX = 101,
};

const u32 WHITE = 0xFFFFFFFFu;

// The eye's fields by what they hold.
struct eye_fields_t {
  i32& hurt_frames;     // data0
  i32& ignore_frames;   // data1
  i32& intro_done;      // data2: the fly-in's acceleration is over
  i32& countdown;       // data3
  f32& roll;            // data4: camera 1's extra roll
  f32& extension;       // data5: the beam's; the main camera's Y while waiting
  f32& timer;           // data6: the fly-in's second speed, the low phase's timer
  i32& cutscene_frames; // data7
  i32& beams;           // data8: beam attacks started; its parity picks the next cycle's variant
  i32& sweeps;          // data9
  i32& sweep_phase;     // data10
  // Each member is a reference into the record, so an assignment through e changes the pool object
  // itself. An eye_fields_t must not be used after its record's slot has been cleared or reused.
  explicit eye_fields_t(mobj_t& m)
      : hurt_frames(m.misc1), ignore_frames(m.misc2), intro_done(m.misc3), countdown(m.misc4), roll(m.fmisc1),
        extension(m.fmisc2), timer(m.fmisc3), cutscene_frames(m.misc5), beams(m.misc6), sweeps(m.misc7),
        sweep_phase(m.misc8) {}
};

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
i32 sprite_plus(const char* name, i32 k) {
  const i32 first = sprite(name);
  // A missing sprite must stay -1: adding k to it would turn -1 + 1 into image 0, which is a
  // different picture.
  return first < 0 ? -1 : first + k;
}

mcam_t& main_camera() { return s_mcam[ss_active_cam_index]; }

// The low byte of the colour is a three-step latch: 0 the loopback is not started, 1 started on
// the last frame, 2 done.
u8 loopback_latch(const mobj_t& m) { return (u8)(m.color & 0xFF); }
void set_loopback_latch(mobj_t& m, u8 v) { m.color = (m.color & 0xFFFFFF00u) | v; }

void order(i32 k) {
  if (mobj_t* wave = eye_wave()) eye_wave_order(*wave, k);
}

// Adds -0.2 to vy on every call. The stage runs towards smaller y, so this accelerates in the
// direction of travel.
void each_active_vehicle_slows() {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active) s_trovak[k].vy -= 0.2f;
  }
}

void hold_vehicles_at(f32 y, bool grounded_only) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (t.active && (!grounded_only || t.z <= 0)) t.y = y;
  }
}

void spawn_coloured(i32 type, f32 x, f32 y, f32 z, f32 r, u32 colour) {
  // The colour is written into the record after the spawn, and only for a slot of 0 or more,
  // because a full pool gives a negative one.
  const i32 s = mobj_spawn(type, 0, x, y, z, 0, 0, 0, r);
  if (s >= 0) s_mobj[s].color = colour;
}

// Red is the lowest byte and alpha the highest. Each part must fit in 0 to 255, since nothing
// masks it and a larger one would spill into the next channel.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

// Every 900 units of camera travel past y -31000: a crater (by difficulty),
// rocks and two drifts of coloured fog ahead.
void scenery_burst(const ss_point3_t& leader, i32 game_difficulty) {
  const f32 cy = main_camera().y;
  if (!(leader.y < -31000)) return;
  // No crater at difficulty 0, one in about half the bursts at 1, and one in every burst from 2
  // up. The short circuit draws the random number only at difficulty 1, so the random sequence
  // differs between difficulties.
  if (game_difficulty >= 2 || (game_difficulty == 1 && game_rand() % 2 == 0)) {
    mobj_spawn(MOBJ_TYPE_DESERT_CRATER, 0, 0, cy - 5000, 0, 0, 0, 0, 0);
  }
  for (i32 k = 0; k < 5; ++k) {
    // The draws go into locals first because C++ leaves the evaluation order of call arguments
    // open. This way each random number lands in the same coordinate on every platform.
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf();
    mobj_spawn(MOBJ_TYPE_TROVAK_ROCK, 0, -400 + 3800 * a, cy - 5000 + 1000 * b, 80 * c, 0, 0, 0, 3 + 3 * d);
  }
  for (i32 twice = 0; twice < 2; ++twice) {
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf();
    spawn_coloured(MOBJ_TYPE_KX_FOG_COLORED, -400 + 3800 * a, cy - 5000 + 1000 * b, 80 * c, 3 + 3 * d,
                   rgba(255, 195, 195, 120));
    for (i32 k = 0; k < 6; ++k) {
      const f32 e = game_randf(), f = game_randf(), g = game_randf(), h = game_randf();
      const f32 z = k % 2 == 0 ? -1200 - 400 * h : -1000 - 400 * h;
      spawn_coloured(MOBJ_TYPE_KX_FOG_COLORED, -1400 + 7800 * e, cy - 5000 + 1000 * f, z, 5 + 4 * g,
                     rgba(205, 196, 222, k == 4 ? 128 : 200));
    }
  }
}

void eye_first_frame(mobj_t& m, eye_fields_t& e, i32 slot, f32 health) {
  // Despite its name this is the damage owed to the eye, in units that may be fractional. hits()
  // adds to it and pays it off.
  boss_sweep_t = 0;
  const i32 wave = mobj_spawn(MOBJ_TYPE_BOSS_EYE_WAVE, 0, m.x, m.y, m.z, 0, 0, 0, 0);
  if (wave >= 0) s_mobj[wave].misc5 = slot;
  // A negative slot makes the scan in mobj_boss_eye look the wave up, which also gives it its
  // first SHELL order.
  ss_boss_wave_slot = -1;
  boss_scratch = 0;
  boss_angle_speed = 0;
  m.state = EYE_WAITING;
  m.vz = 0;
  e.beams = e.sweeps = 0;
  m.health = (i32)health;
  boss_timer = 0;
  boss_recoil_x = boss_recoil_y = 0;
  boss_angle_phase = 0;
  // The eye's place on the road is vr, while y stays the placement mark that triggers the fly-in.
  // Whatever has to sit on the visible eye must therefore take vr.
  mobj_spawn(MOBJ_TYPE_BOSS_EYE_TARGET, 0, m.x, m.vr, m.z, 0, 0, 0, 0);
  // boss_angle holds the main camera's y of the last frame and boss_angle_speed the distance
  // travelled since the last scenery burst. Without this start value the first difference would be
  // the whole camera position.
  boss_angle = main_camera().y;
  set_loopback_latch(m, 0);
  ss_loopback_forward_range = 0;
  ss_loopback_init = 0;
}

void approach(mobj_t& m, eye_fields_t& e, const ss_point3_t& front) {
  mcam_t& cam1 = s_mcam[1];
  if (m.state == EYE_WAITING) {
    e.extension = main_camera().y;
    // y falls as the vehicles advance, so this is true once the front one has passed the
    // placement.
    if (front.y < m.y) {
      order(PULSE);
      m.state = EYE_FLY_IN;
      m.z = -500;
      m.tx = m.tz = m.vx = 0;
      e.intro_done = 0;
      m.ty = main_camera().y;
      // Keeps the placement as the y at which the vehicles are pinned during the fly-in.
      m.r = m.y;
      e.timer = -16;
      cam1.y = main_camera().y;
    }
  } else if (m.state == EYE_FLY_IN) {
    // Camera 1 moves by the sum of two speeds. The first, timer, starts at -16 and loses 1% a
    // frame. The second, tx, gains -1.8 a frame until it reaches -20 or beyond, which takes 12
    // frames (-21.6), and then loses 2% a frame.
    cam1.y += e.timer + m.tx;
    if (e.intro_done == 0) {
      m.tx -= 1.8f;
      if (m.tx <= -20) e.intro_done = 1;
    } else {
      m.tx *= 0.98f;
    }
    e.timer *= 0.99f;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      if (s_trovak[k].active) s_trovak[k].y = m.r;
    }
    // tz is the progress of the fly-in from 0 to 1, about 100 frames. camera_rig reads it for the
    // pitch, and close_in later lets it decay again.
    m.tz += 0.01f;
    if (m.tz >= 1) {
      m.state = EYE_CUTSCENE;
      e.cutscene_frames = 0;
      cutscene_start("cs_ep3_trovak_1", nullptr);
      order(SHELL);
      mobj_spawn(MOBJ_TYPE_WARNING, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
}

// The cutscene hold (and the end of the fly-in); returns the anchor.
f32 intro_hold(mobj_t& m, eye_fields_t& e, const ss_point3_t& front, f32 anchor) {
  mcam_t& cam1 = s_mcam[1];
  // The eye settles 900 ahead of the anchor, so during the cutscene it comes to rest 600 ahead of
  // camera 1.
  if (m.state == EYE_CUTSCENE) anchor = cam1.y + 300;
  const bool held = s_game.cutscene_freeze != 0 || results_active();
  if (held || m.state < EYE_BETWEEN) cam1.offset_x += (-320 - cam1.offset_x) / 128;
  if (!held) {
    cam1.offset_x += (0 - cam1.offset_x) / 32;
    // The fight starts only when the freeze is over and the front vehicle is ahead of camera 1.
    // Until then the phase stays in the cutscene.
    if (m.state == EYE_CUTSCENE && front.y < cam1.y) {
      sound_play_by_name("vo_laugh_blinkor", nullptr);
      m.state = EYE_BETWEEN;
      // tr is a forward push on the eye's vr: 120 a frame at first, then 2% less each frame while
      // the eye is between attacks or firing the beam.
      m.tr = 120;
      e.extension = 0;
      e.countdown = 120;
    }
  }
  if (m.state == EYE_CUTSCENE && s_game.cutscene_active) {
    e.cutscene_frames = eye_add(e.cutscene_frames, 1);
    // The vehicles are put back 20 behind camera 1 on each frame of the cutscene, whatever their
    // height.
    hold_vehicles_at(cam1.y + 20, false);
  }
  return anchor;
}

void camera_rig(const mobj_t& m) {
  if (m.state < EYE_FLY_IN) return;
  mcam_t& cam1 = s_mcam[1];
  const mcam_t& main = main_camera();
  cam1.x = main.x;
  cam1.z = main.z;
  cam1.r = main.r;
  // Both curves take off 60 at tz = 1, so the pitch does not jump when the fly-in becomes the
  // cutscene. As tz then decays to 0, the second curve settles at 30 instead of 0.
  cam1.pitch = main.pitch - (m.state == EYE_FLY_IN ? ss_smoothstep(0, 60, m.tz) : ss_smoothstep(30, 60, m.tz));
  if (m.state >= EYE_CUTSCENE) {
    // At tz = 1 both offsets add nothing. They grow to 80 and -180 while tz decays, so the view
    // slides into its fighting position without a cut.
    cam1.offset_z = main.offset_z + ss_smoothstep(0, 80, 1 - m.tz);
    cam1.offset_y = -ss_smoothstep(0, 180, 1 - m.tz);
  }
}

// The camera closing in during the attacks.
void close_in(mobj_t& m, const ss_point3_t& front) {
  mcam_t& cam1 = s_mcam[1];
  // Nothing closes in until the front vehicle is more than 240 ahead of camera 1. From then on
  // camera 1 makes up 1/16 of its gap to the main camera each frame.
  if (!(front.y < cam1.y - 240)) return;
  cam1.y += (main_camera().y - cam1.y) / 16;
  m.tz *= 0.98f;
  m.vx *= 0.99f;
}

void beam_start(mobj_t& m, eye_fields_t& e) {
  m.vz = 0;
  m.state = EYE_BEAM;
  // The old loop is released before its channel number is overwritten, because afterwards nothing
  // here could stop it.
  ss_loop_channel_release(&boss_eye_blast_voice);
  boss_eye_blast_voice = ss_sound_loop_channel("sfx_scaler_blinkor_blast_loop");
  e.sweeps = 0;
  // Even beam counts give phase 0, the fast sweeps, and odd ones phase 2, the slow sweep. The + 2
  // covers a negative count: -3 % 2 is -1 in C++, which becomes 1 and so phase 2. The count goes
  // up only afterwards, so the first beam is a fast one.
  e.sweep_phase = 2 * (((e.beams % 2) + 2) % 2);
  e.extension = 0;
  e.beams = eye_add(e.beams, 1);
}

void between_attacks(mobj_t& m, eye_fields_t& e) {
  // The attack cycle depends on the wave object: without one the countdown stands still and no
  // beam ever starts.
  if (mobj_t* wave = eye_wave()) {
    if (wave->misc6 == FLINCH && wave->fmisc2 >= 1) eye_wave_order(*wave, SHELL);
    if (e.countdown > 0) e.countdown -= 1;
    // The LAUNCH order is given at the end of the countdown. While misc7 reads LAUNCH this branch
    // is skipped, so the wave's health is not raised again; once misc4 has passed 300 the other
    // branch orders the ring formation and starts the beam.
    if (e.countdown == 0 && wave->misc7 != LAUNCH) {
      wave->health = eye_add(wave->health, 1);
      eye_wave_order(*wave, LAUNCH);
    } else if (wave->misc7 == LAUNCH && wave->misc4 > 300) {
      eye_wave_order(*wave, e.beams % 2 != 0 ? DOUBLE_RING : RING);
      if (e.countdown == 0) beam_start(m, e);
    }
  }
  m.tr *= 0.98f;
  each_active_vehicle_slows();
}

u64 blast_voice() {
  const i32 ch = boss_eye_blast_voice;
  // The channel number is checked before it is used as an index; 0 stands for no voice.
  return ch >= SS_LOOP_CHANNEL_FIRST && ch <= SS_LOOP_CHANNEL_LAST ? ss_loop_voices[ch] : 0;
}

void beam_sparks(f32 x, f32 y, f32 z) {
  for (i32 k = 0; k < 4; ++k) {
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf(), f = game_randf();
    const f32 turn = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, x - 20 + 40 * a, y - 180 + 40 * b, z - 20 + 40 * c, 0, 0, 20 * d,
                0.8f + 0.8f * f, -1);
  }
}

// A vehicle in the beam at point p: sparks, thrown, hurt unless its grace holds.
void beam_strike(i32 k, const ss_point3_t& p) {
  trovak_t& t = s_trovak[k];
  const f32 height = t.z + t.mj + t.vz;
  beam_sparks(t.x, t.y, height);
  // The throw points from the beam point to the vehicle at speed 32. A vehicle 20 to the right of
  // the point at the same y has angle 0 and gets vx 32, vy 0.
  const f32 a = atan2f(t.y - p.y, t.x - p.x);
  t.vx = 32 * cosf(a);
  t.vy = 32 * sinf(a);
  // mj takes its value from y_offset, so this has to come before y_offset is cleared.
  t.mj = t.y_offset / 2 - 13;
  t.y_offset = 0;
  t.jump_lock = 1;
  t.comp = 0;
  if (t.inv == 0) trovak_hurt(k, 33.333332f);
  if (player_get_health(k) > 0) {
    // Neighbouring beam steps can touch the same vehicle within one frame. Raising the grace here
    // lets only the first of them cost health, and a longer grace already running is kept.
    if (t.inv < TROVAK_HURT_GRACE) t.inv = TROVAK_HURT_GRACE;
  } else {
    beam_sparks(t.x, t.y, height);
    trovak_destroy(k);
  }
}

void beam_draw_and_cut(const mobj_t& m, const eye_fields_t& e, const ss_point3_t& mouth, const ss_point3_t& end) {
  const i32 frame = (i32)s_game.frame;
  const i32 ring = sprite("vfx/ring_2");
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  const i32 act = mcam_active_index();
  const f32 act_y = s_mcam[act].y;
  const bool slow = e.sweep_phase >= 2;
  // Places the rings along the beam and moves them outwards by 3 steps a frame. On frame 5 the
  // counter starts at 25 and reaches 40 at step 15; on frame 6 it starts at 22 and the ring is at
  // step 18. Further rings follow every 40 steps.
  i32 counter = 40 - (3 * frame) % 40;
  f32 ring_angle = m.vy;
  bool touched = false;
  i32 circles_after = 0;
  i32 step = 0;
  // One walk from the mouth to the end point does the drawing, the vehicle hits and the ground
  // contact, so what is seen and what hurts share the same points.
  for (f32 t = 0; t < e.extension && step < BEAM_STEPS_MAX; t += 0.01f, ++step, ++counter) {
    const ss_point3_t p = {ss_lerp(mouth.x, end.x, t), ss_lerp(mouth.y, end.y, t), ss_lerp(mouth.z, end.z, t)};
    if (counter % 40 == 0) {
      const f32 s = 2 * (1.5f + 0.4f * cosf(3 * t) + 3 * t);
      ss_draw_scaled_sprite(ss_sprite_bank, ring, 1, ring_angle, p.x, p.y, p.z, 40 * s, 40 * s, 80 * s, 80 * s, WHITE,
                            SS_EFFECT_PLAIN, 0, 0, 0);
      ring_angle += 2.875f;
    }
    // After the ground contact only 5 more circles are drawn for the slow beam and 20 for the fast
    // one, which hides the part that would run on through the ground. The vehicle test below still
    // covers the whole beam.
    if (p.z < 80 && (!touched || circles_after < (slow ? 5 : 20))) {
      if (touched) ++circles_after;
      const f32 w = 0.35f + 0.01f * (f32)step + 0.25f * cosf(-(f32)frame / 2 + 22 * t);
      ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, p.x, p.y, p.z, 75 * w, 75 * w, 150 * w, 150 * w, WHITE, 12,
                            0, 0, 0);
      // Only points ahead of the active camera are projected for the screen glow.
      if (p.y < act_y) {
        const mcam_projection_t q = mcam_project(act, p.x, p.y, p.z, 0);
        f64 hue[3];
        ss_hue_to_rgb(hue, step * 100 + 24 * frame + (i32)(215 * t));
        const u32 colour = rgba((u32)(hue[0] / 3 + 169), 0, (u32)(hue[2] / 4 + 192), 255);
        const f32 size = 1.4f * w * q.scale * 1.5f * cosf(150 * t);
        ss_draw_screen_sprite(4, ss_sprite_bank, circle, SS_EFFECT_PLAIN, mcam_depth_key((f32)q.depth), q.sx,
                              q.sy + 90, 0, size, size, 0, 0, colour);
      }
    }
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      const trovak_t& v = s_trovak[k];
      if (!v.active || !(fabsf(v.x - p.x) < 60 && fabsf(v.y - p.y) < 60)) continue;
      if (fabsf(v.z + v.mj + v.vz - p.z) < 60) beam_strike(k, p);
    }
    // Only the first step near ground height throws up dust, gouges and rocks, so this happens at
    // most once a frame.
    if (!touched && p.z > -120 && p.z < 50) {
      touched = true;
      const i32 jx = game_rand() % 20, jy = game_rand() % 20, jz = game_rand() % 40;
      eye_spark(BULLET_DUST, p.x - 10 + (f32)jx, p.y + 110 + (f32)jy, -(f32)jz, 0, 0.5f + 0.3f * game_randf());
      for (i32 g = 0; g < 3; ++g) {
        mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, p.x, p.y + 120, -10 - 20 * game_randf(), 0, 0, 0, 0);
      }
      const i32 rocks = 2 + (game_rand() & 1);
      for (i32 r = 0; r < rocks; ++r) mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, end.x, end.y, end.z, 0, 0, 0, 0);
    }
  }
}

void beam(mobj_t& m, eye_fields_t& e, const ss_point3_t& front) {
  const i32 sparkles = game_rand() % 2 != 0 ? 2 : 1;
  for (i32 k = 0; k < sparkles; ++k) mobj_spawn(MOBJ_TYPE_BOSS_EYE_SPARKLE, 2, m.x, m.vr, m.z, 0, 0, 0, 0);
  // The count is set to 0 at the end of each eye frame, so 0 here means that nothing has added to
  // it since.
  if (boss_attack_census == 0) eye_launch_marks_clear();
  // The beam takes 34 frames to grow to full length. The sweep waits for that, so vz stays at 0
  // meanwhile.
  e.extension = fminf(e.extension + 0.03f, 1);
  voice_set_volume(blast_voice(), 1.5f * e.extension);
  voice_set_pan(blast_voice(), 2 * m.vz - 1);

  bool over = false;
  if (e.extension >= 1) {
    switch (e.sweep_phase) {
      case 0:
        // A fast crossing takes about 143 frames (1 / 0.007).
        m.vz += 0.007f;
        if (m.vz > 1) m.vz = 1, e.sweeps = eye_add(e.sweeps, 1), e.sweep_phase = 1;
        break;
      case 1:
        m.vz -= 0.007f;
        if (m.vz < 0) {
          // The fast beam makes four crossings. The first way out sets sweeps to 1, the way back
          // to 2, the second way out to 3, and the second way back then finds 3 and ends the
          // attack.
          if (e.sweeps >= 3) {
            over = true;
          } else {
            e.sweep_phase = 0, e.sweeps = eye_add(e.sweeps, 1);
          }
        }
        break;
      case 2:
        // The slow beam needs about 334 frames each way and ends after a single return.
        m.vz += 0.003f;
        if (m.vz > 1) m.vz = 1, e.sweeps = eye_add(e.sweeps, 1), e.sweep_phase = 3;
        break;
      default:
        m.vz -= 0.003f;
        if (m.vz < 0) over = true;
        break;
    }
  }
  // Ends before the beam is drawn. The low phase gets a timer of 960 and starts on the next frame.
  if (over) {
    e.sweep_phase = 0;
    m.vz = 0;
    e.extension = 0;
    order(AFTER_BEAM);
    m.state = EYE_LOW;
    e.timer = 960;
    return;
  }

  const bool slow = e.sweep_phase >= 2;
  const ss_point3_t mouth = {m.x, m.vr, m.z - 128};
  const bool out = e.sweep_phase == 0 || e.sweep_phase == 2;
  ss_point3_t end;
  end.x = ss_smoothstep(-500, 2100, m.vz);
  end.y = (out ? ss_lerp(m.vr, front.y, e.extension) : front.y) + (slow ? 500.0f : 0.0f);
  // The slow beam's end swings between -900 and 700 in height, so it touches the ground only for
  // part of each swing. The fast beam's end stays at ground level.
  end.z = slow ? fabsf(cosf((f32)s_game.frame / 52) * 1600) - 900 : 0.0f;
  if (s_game.frame % 40 == 0 && end.z > -120 && end.z < 50) ss_play_one_shot("sfx_prop_rock_large_debris", 0);
  m.vy += 0.15f;
  beam_draw_and_cut(m, e, mouth, end);
  m.tr *= 0.98f;
  each_active_vehicle_slows();
}

void low_phase(mobj_t& m, eye_fields_t& e) {
  // A value other than 0 opens the eye to flinching: draw() shows the hit indicator and hits()
  // starts the hurt frames. At a height of -280 it is about -10.4. mobj_boss_eye sets it back to 0
  // each frame, so it holds only during this phase.
  ss_boss_param = -fabsf(m.z / 27);
  each_active_vehicle_slows();
  // This is the second decrement of the frame, as mobj_boss_eye has already taken one. The 100 set
  // after a drop therefore lasts 50 frames.
  boss_timer = eye_add(boss_timer, -1);
  // No bombs fall in the last 100 or so frames, before the eye rises again.
  if (boss_timer <= 0 && e.timer > 100) {
    mobj_spawn(MOBJ_TYPE_BOSS_EYE_DROP, 0, m.x, m.vr + 10, m.z - 250, 0, 0, 0, 0);
    boss_timer = 100;
  }
  if (s_game.frame % 3 == 0 && m.z > -290 && game_rand() % 2 == 0) {
    const i32 jx = game_rand() % 20, jy = game_rand() % 20, jz = game_rand() % 40;
    eye_spark(BULLET_DUST, m.x - 10 + (f32)jx, m.vr - 10 + (f32)jy, -(f32)jz, 0, 0.5f + 0.3f * game_randf());
  }
  const f32 frame = (f32)s_game.frame;
  m.x += 21 * cosf(frame / 40);
  m.x += (s_mcam[1].x - m.x) / 92;
  m.z += 2 * sinf(frame / 32);
  m.z += (-280 - m.z) / 122;
  e.timer -= 1;
  if (e.timer < 0) {
    order(PULSE);
    e.timer = 0;
    m.state = EYE_BETWEEN;
    e.countdown = 300;
    sound_play_by_name("vo_laugh_blinkor", nullptr);
  }
}

void defeat(mobj_t& m, eye_fields_t& e) {
  mcam_t& main = main_camera();
  mcam_t& cam1 = s_mcam[1];
  main.x += ((ss_xlimit_min + ss_xlimit_max) / 2 - main.x) / 48;
  cam1.x = main.x;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || t.z > 0) continue;
    t.y = cam1.y + 20;
    t.x += (cam1.x - t.x) / 12;
  }
  m.z += (-400 - m.z) / 32;
  e.timer *= 0.96f;
  m.tx *= 0.96f;
  if (m.state == EYE_DEFEATED) {
    m.x += (1200 - m.x) / 80;
    // The closing cutscene waits until the results screen has gone.
    if (!results_active()) {
      m.state = EYE_RISING;
      cutscene_start("cs_ss_01_1", nullptr);
      boss_scratch = 0;
    }
  } else {
    // From here boss_scratch is the rising speed, 1.5 more each frame. A smaller z is higher, so
    // the eye leaves upwards ever faster.
    boss_scratch += 1.5f;
    m.z -= boss_scratch;
  }
}

void hit_sparks(const mobj_t& m) {
  const i32 n = game_rand() % 3 + 1;
  for (i32 k = 0; k < n; ++k) {
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf();
    eye_spark(BULLET_EXPLOSION_LARGE, m.x - 100 + 200 * a, m.vr - 20 + 40 * b, m.z - 150 + 160 * c, 0,
              0.25f + 0.25f * d);
  }
}

// roundf rounds halves away from zero, so 2.5 costs 3.
f32 nearest(f32 v) { return roundf(v); }

// The shots and missiles that strike the eye, and what a hit costs it.
void hits(mobj_t& m, eye_fields_t& e, f32 d) {
  // A flinching hit sets this to 4, and the count drops before this test on each later frame. The
  // three frames after the hit are ignored and the fourth can strike again.
  if (e.ignore_frames != 0) return;
  const bool low = m.state == EYE_LOW;
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.vr - 100, m.z - 70, 220, 320, 128, 0)) {
    const i32 power = ss_hit_damage;  // the shot's power class
    boss_recoil_x = -64 + 128 * game_randf();
    if (low) {
      // In the low phase a shot of power 0 adds 3.75. Starting from 0 that pays three units and
      // carries 0.75 over to the next hit.
      boss_sweep_t += power == 1 ? 1.5f : power == 2 ? 5.25f : 3.75f;
      if (power == 1) eye_score_hit(50);
      if (power == 2) eye_score_hit(75);
      boss_recoil_y = -32 - 16 * game_randf();
    } else if (power == 0) {
      boss_sweep_t += 2.25f;
    } else if (power == 1) {
      boss_sweep_t += 1.05f;
      eye_score_hit(100);
    }
    // A hit owes at most six units; a damaged saved state's larger count is paid off over later hits.
    for (i32 unit = 0; boss_sweep_t > 1 && unit < 8; ++unit) {
      boss_sweep_t -= 1;
      // For power 1 the halving builds up from unit to unit. With d = 48 and 2.25 owed, the two
      // units cost 24 and 12, together 36.
      if (power == 1) d /= 2;
      m.health = eye_add(m.health, -(i32)nearest(d));
    }
  } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.vr - 100, m.z - 70, 220, 320, 128, 0)) {
    const i32 power = ss_hit_damage;
    boss_recoil_x = -64 + 128 * game_randf();
    if (low) {
      boss_sweep_t += power == 1 ? 1.5f : power == 2 ? 5.25f : 3.75f;
      boss_recoil_y = -32 - 16 * game_randf();
    } else {
      // A missile only adds to the amount owed, which a later shot pays off. Its own cost is the
      // fixed 3 * d taken below, 144 for d = 48.
      boss_sweep_t += power == 1 ? 0.15f : power == 2 ? 3.75f : 2.25f;
    }
    if (power == 1) eye_score_hit(100);
    if (power == 2) eye_score_hit(150);
    m.health = eye_add(m.health, -(i32)nearest(3 * d));
  } else {
    return;
  }
  hit_sparks(m);
  if (ss_hit_ring_cooldown == 0) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.vr, m.z - 70, 0, 0, 0, (f32)ss_hit_owner);
  // A killing hit leaves before the flinch. The defeat itself follows on the next frame, when
  // mobj_boss_eye tests the health.
  if (m.health < 0) {
    eye_score_hit(500);
    eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.vr - 22, -90, 0, 1);
    return;
  }
  eye_score_hit(10);
  for (i32 k = 0; k < 4; ++k) {
    const f32 a = game_randf(), b = game_randf();
    eye_spark(BULLET_EXPLOSION, ss_hit_x - 30 + 30 * a, ss_hit_y - 2, ss_hit_z - 30 + 30 * b, 0, 1);
  }
  if (ss_boss_param != 0) {
    e.ignore_frames = 4;
    e.hurt_frames = 20;
    order(FLINCH);
  }
}

// Reads the tendril storage as rope points, one rope after the other with EYE_ROPE_NODES each. The
// storage must hold EYE_ROPES times that many.
ss_rope_point_t* ropes() { return reinterpret_cast<ss_rope_point_t*>(eye_tendrils); }

void tendrils(const mobj_t& m, i32 slot) {
  ss_rope_point_t* r = ropes();
  // While the eye is more than 3000 behind the active camera, every node is gathered at its
  // position, so the ropes do not stretch across the road.
  if (m.vr > s_mcam[mcam_active_index()].y + 3000) {
    for (i32 i = 0; i < EYE_ROPES * EYE_ROPE_NODES; ++i) r[i] = ss_rope_point_t{m.x, m.vr, m.z, m.x, m.vr, m.z};
  }
  const i32 sphere = sprite("bosses/eye/tendril_sphere");
  const f64 frame = (f64)s_game.frame;
  for (i32 k = 0; k < 3; ++k) {
    ss_rope_point_t* rope = r + k * EYE_ROPE_NODES;
    ss_rope_integrate(r, EYE_ROPE_NODES, k);
    // The root is pinned to the eye after the integration, which may have moved it, and before the
    // constraints, which pull the other nodes into line with it.
    rope[0].x = m.x + 30.0f * (f32)(k - 1);
    rope[0].y = m.vr - 3;
    rope[0].z = m.z;
    const f32 stiffness = (f32)k / 20 + 0.7f;
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
    // The middle tendril shows all its nodes and the two outer ones five fewer, though all nodes
    // are simulated.
    const i32 shown = EYE_ROPE_NODES - 5 * abs(k - 1);
    f32 s = 0.65f;
    for (i32 n = 0; n < shown; ++n, s *= 0.95f) {
      ss_draw_scaled_sprite(ss_sprite_bank, sphere, 1, 0, (f32)rope[n].x, (f32)rope[n].y, (f32)rope[n].z, 24 * s,
                            24 * s, 48 * s, 48 * s, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
    }
    for (i32 n = 0; n < EYE_ROPE_NODES; ++n) {
      rope[n].x += 0.2 * cos((frame + slot + 375.0 * (k + n)) / 1024);
    }
    rope[5].x += -7 + 14 * game_randf();
    rope[3].z += -15 + 30 * game_randf();
    // Constrained once more because the sway and the random pushes above have moved nodes out of
    // place.
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
  }
}

void draw(mobj_t& m, eye_fields_t& e, i32 slot) {
  i32 f = (i32)((s_game.frame / 10) % 5);
  // The five steps show images 0, 1, 2, 3, 2. The hurt set lies four images further on, so step 2
  // becomes image 6.
  if (f == 4) f = 2;
  if (e.hurt_frames > 0) {
    e.hurt_frames -= 1;
    f += 4;
  }
  // The eye looks straight ahead until the fight begins and while it fires the beam.
  if (m.state < EYE_CUTSCENE || m.state == EYE_BEAM) boss_angle_phase = 0;
  const i32 look = boss_angle_phase == 1 ? 1 : boss_angle_phase == 2 ? 2 : 0;
  if (ss_boss_param != 0) ss_draw_hit_indicator(m.x, m.vr, m.z - 162, -100);
  tendrils(m, slot);
  const f32 size = 412.8f;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_plus("bosses/eye/eye", look), 1, 0, m.x, m.vr, m.z - 30, size / 2,
                        size / 2, size, size, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_plus("bosses/eye/tendril_01", f), 1, 0, m.x, m.vr - 1, m.z - 30,
                        size / 2, size / 2, size, size, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
  if (look != 0) {
    ss_draw_scaled_sprite(ss_sprite_bank, sprite(look == 1 ? "bosses/eye/tendril_left" : "bosses/eye/tendril_right"),
                          1, 0, m.x, m.vr - 1, m.z - 30, size / 2, size / 2, size, size, WHITE, SS_EFFECT_PLAIN, 0, 0,
                          0);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.vr, -5, 150, 14, 300, 16,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  if (m.state == EYE_BEAM) {
    const mcam_t& main = main_camera();
    const f32 k = 4 + 2 * game_randf(), q = 0.75f + 3 * game_randf();
    ss_draw_scaled_sprite(ss_sprite_bank, sprite("flare_2"), 1, -main.r - (400 - main.x / 1600), m.x, m.vr + 1,
                          m.z - 110, 291 * k, 72 * q, 583 * k, 144 * q, WHITE, 3, 0, 0, 0);
  }
  // The look for the next frame: towards the vehicles on the ground, when far enough to one side.
  f32 sum = 0;
  i32 count = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active && s_trovak[k].z <= 0) sum += s_trovak[k].x, ++count;
  }
  const f32 mean = count > 0 ? sum / (f32)count : 0.0f;
  boss_angle_phase = fabsf(m.x - mean) >= 350 ? (m.x <= mean ? 2.0f : 1.0f) : 0.0f;
}

}  // namespace

// Runs the eye's whole frame: stage scenery, approach, the current phase, the defeat test, the
// final movement, then drawing and hits. Hits come last, so they meet the eye where it was just
// drawn, and the damage changes the phase only on the next frame.
MOBJ_BEHAVIOUR(mobj_boss_eye) {
  (void)camera;
  mobj_t& m = s_mobj[slot];
  eye_fields_t e(m);
  const ss_point3_t leader = trovak_leader_pos();
  if (leader.y > m.y + 3000) return true;
  if (leader.y < m.y - 3000) ss_boss_fight = 1;
  ss_boss_param = 0;
  if (ss_hit_ring_cooldown > 0) ss_hit_ring_cooldown -= 1;
  ss_boss_slot = slot;
  // d is the health one damage unit costs, 48 at a player scale of 1. Full health is 10800 plus
  // 600 per difficulty step, so 12000 at difficulty 2.
  const f32 d = 48.0f / player_scale;
  const f32 full = 10800.0f + 600.0f * (f32)difficulty;
  mcam_t& cam1 = s_mcam[1];

  if (s_game.frame % 16 == 0 && main_camera().y < -30000) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(MOBJ_TYPE_FALLING_EMBERS, 0, -1700 + 4800 * a, main_camera().y - 5000, -200 - 1000 * b, 0, 0, 0, 0);
  }
  if (s_mcam[0].y > -30000) m.vr = -38000;

  // The latch's second step is tested first, so starting and finishing fall on different frames.
  // ss_loopback_init thus keeps the camera position from one eye frame to the next and is then
  // cleared.
  if (loopback_latch(m) == 1) {
    set_loopback_latch(m, 2);
    ss_loopback_init = 0;
  } else if (loopback_latch(m) == 0 && main_camera().y < -38000) {
    set_loopback_latch(m, 1);
    ss_loopback_forward_range = 46010;
    ss_loopback_init = fx_trunc(main_camera().y);
    msprite_cull_loopback();
  }

  if (m.state == EYE_CUTSCENE || m.state == EYE_DEFEATED) ss_hold_a = 1;
  if (m.state == EYE_PLACED) eye_first_frame(m, e, slot, full);

  const f32 act_y = s_mcam[mcam_active_index()].y;
  if (s_game.frame % 150 == 0 && act_y < -38000) {
    mobj_spawn(MOBJ_TYPE_TROVAK_SCRIMMAGE, 0, 800, act_y - 2500, 0, 0, 0, 0, 0);
  }

  if (ss_boss_wave_slot < 0) {
    const i32 limit = mobj_scan_limit();
    for (i32 i = 0; i < limit; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_BOSS_EYE_WAVE) {
        ss_boss_wave_slot = i;
        order(SHELL);
        break;
      }
    }
  }

  boss_angle_speed += boss_angle - main_camera().y;
  if (boss_angle_speed > 900) {
    scenery_burst(leader, s_game.difficulty);
    // Subtracting 900 instead of clearing keeps the rest: 950 travelled leaves 50 towards the next
    // burst.
    boss_angle_speed -= 900;
  }
  boss_angle = main_camera().y;

  const ss_point3_t front = trovak_front_pos();
  boss_timer = eye_add(boss_timer, -1);
  // During the approach the timer runs from 40 down to 0 and is then reloaded. The reload frame
  // skips approach(), so that runs on 40 of every 41 frames.
  if (boss_timer >= 0) {
    approach(m, e, front);
  } else {
    boss_timer = e.beams % 2 != 0 ? 16 : 40;
  }

  // The two fly-in speeds add up to 16 at the start and drop below 12 late in the fly-in. From
  // then on the eye is no longer pinned at the draw distance from camera 1 but eases towards its
  // anchor.
  const bool slow_fly_in = m.state == EYE_FLY_IN && fabsf(e.timer + m.tx) < 12;
  if (m.state < EYE_CUTSCENE && !slow_fly_in && s_mcam[0].y < -28000) m.vr = cam1.y - ss_draw_distance;

  f32 anchor = cam1.y;
  if (m.state == EYE_CUTSCENE || slow_fly_in) {
    anchor = intro_hold(m, e, front, anchor);
  } else {
    cam1.offset_x += (0 - cam1.offset_x) / 32;
  }
  camera_rig(m);

  switch (m.state) {
    case EYE_BETWEEN:
      anchor = front.y - 400;
      close_in(m, front);
      between_attacks(m, e);
      break;
    case EYE_BEAM:
      anchor = front.y - 400;
      close_in(m, front);
      beam(m, e, front);
      break;
    case EYE_LOW:
      anchor = front.y + 200;
      close_in(m, front);
      // The same step is applied again after the switch, so in the low phase the eye follows its
      // anchor about twice as fast as in the other phases.
      m.vr += ((anchor - 900) - m.vr) / 32 + m.vx - m.tr;
      low_phase(m, e);
      break;
    case EYE_DEFEATED:
    case EYE_RISING:
      anchor = cam1.y - 200;
      defeat(m, e);
      break;
    default:
      break;
  }
  // Every way out of the beam, defeat included, ends its loop sound here.
  if (m.state != EYE_BEAM) ss_loop_channel_release(&boss_eye_blast_voice);

  if (m.state < EYE_LOW) {
    const f32 frame = (f32)s_game.frame;
    m.x += 4 * cosf(frame / 24);
    m.x += (cam1.x - m.x) / 122;
    m.z += 6 * sinf(frame / 32);
    m.z += (-660 - m.z) / 122;
  }

  // Leaving these phases at once makes the stage completion a single request, although the health
  // stays below 1.
  if (m.state >= EYE_WAITING && m.state <= EYE_LOW && m.health < 1 && !results_active()) {
    sound_play_by_name("vo_winning_blinkor", nullptr);
    m.state = EYE_DEFEATED;
    level_complete_request_t request;
    level_complete_request_init(&request);
    level_complete(&request);
    mobj_spawn(MOBJ_TYPE_TALLY_SCREEN, 0, 0, 0, 0, 0, 0, 0, 0);
  }

  m.vr += ((anchor - 900) - m.vr) / 32 + m.vx - m.tr;
  m.vr += boss_recoil_y;
  boss_recoil_y *= 0.8f;
  m.x += boss_recoil_x;
  boss_recoil_x *= 0.8f;
  if (e.ignore_frames > 0) e.ignore_frames -= 1;
  // Clamped after the weave and the recoil, so neither can carry the eye off the road.
  m.x = fminf(fmaxf(m.x, ss_xlimit_min), ss_xlimit_max);

  draw(m, e, slot);
  hits(m, e, d);
  if (m.state > EYE_CUTSCENE) ss_boss_health_bar(200, 0, 200.0f * (f32)m.health / full, 250, 18, 0);

  if (m.state == EYE_FLY_IN || m.state == EYE_CUTSCENE || m.state == EYE_DEFEATED) {
    e.roll += (0.3f - e.roll) / 88;
  } else {
    e.roll *= 0.985f;
  }
  cam1.r = s_mcam[0].r + e.roll;
  boss_attack_census = 0;
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_eye_target) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // A boss slot that holds no eye (a damaged saved state) leaves the point where it is.
  const mobj_t* eye = eye_boss_at(ss_boss_slot);
  if (!eye) return true;
  m.x = eye->x;
  // The eye's vr is its place on the road; its own y would leave the lock-on point at the
  // placement mark.
  m.y = eye->vr;
  m.z = eye->z - 30;
  return true;
}

MOBJ_BEHAVIOUR(mobj_boss_eye_sparkle) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.r = 12 * game_randf();
    m.fmisc2 = 120 + 200 * game_randf();
  }
  const mobj_t* eye = eye_boss_at(ss_boss_slot);
  if (eye) {
    m.x = eye->x + m.fmisc2 * cosf(m.r);
    m.y = eye->vr + 2;
    m.z = eye->z - 110 + m.fmisc2 * sinf(m.r);
  }
  // The sparkle starts 120 to 320 away from a point in front of the eye and closes in by a fifth
  // each frame. It is gone once the distance is below 1, after about 22 to 26 frames.
  m.fmisc2 *= 0.8f;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y, m.z, 12, 12, 24, 24, WHITE,
                        SS_EFFECT_PLAIN, 0, 0, 0);
  // The tests are written as negations so that a position or distance that is not a number also
  // clears the sparkle.
  if (!(m.y <= s_mcam[0].y + 40) || !(m.fmisc2 >= 1)) mobj_clear(slot);
  return true;
}
