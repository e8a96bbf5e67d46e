// The wattlor-clukka (44): a giant bird that runs the trovak-brannoc's frame
// (trovak_brannoc.cpp) with fight phases of its own: slams that open a crater
// in the track, a phase in which its partner the wattlor runs across the track
// throwing fireballs, and a pecking phase with two swinging arms. With it: the
// runner (171) whose hits cost the boss health, the runner's fireball (172),
// the blobs a slam throws up (173) and the wheel of fireballs that rises out
// of a crater (76).
#include <math.h>

#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/brannoc_fight.h"
#include "vehicle_objects/eye_fight.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// SLAM_CYCLE cuts the countdown of clukka_slams into slams of 170 counts. RUNNERS_END closes the
// runner phase before a fourth runner is due: with leg counted from 0 they start at 199, 399 and
// 599, and 799 lies past 780.
enum : i32 {
  SLAM_CYCLE = 170,
  GROUND_FRAMES = 8,
  NUGGETS = 50,
  RUNNER_PERIOD = 200,
  RUNNERS_END = 780,
  CRATER_PIT = MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA,  // the health of a crater's pit, which marks it as one
};

const f32 CRATER = 520;  // the crater's length along the track
const u32 WHITE = 0xFFFFFFFFu;

// Red lands in the lowest byte: rgba(55, 55, 255, 255) gives 0xFFFF3737. Nothing masks the parts,
// so a value above 255 would spill into the next channel.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

// The swing's angle for phase b: between 4.71 and 6.28.
f32 swing_angle(f32 b) { return 5.495f + 0.785f * cosf(b); }

// The boss that ss_boss_slot names while it holds a live clukka; null otherwise.
mobj_t* clukka_boss() {
  if (!mobj_slot_valid(ss_boss_slot)) return nullptr;
  mobj_t& m = s_mobj[ss_boss_slot];
  return m.state > 0 && m.type == MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA ? &m : nullptr;
}

void sparks(f32 x, f32 y) {
  for (i32 k = 0; k < 3; ++k) {
    const f32 a = game_randf(), b = game_randf();
    bullet_fire(BULLET_EXPLOSION, ss_random_quarter_turn(), x - 20 + 40 * a, y + 12, -110 + 40 * b, 0, 0, 0, 1, -1);
  }
}

// The two pecking arms: 80 blobs each, the second the mirror image of the first.
void arms(const mobj_t& m, f32 a) {
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  const u32 grey = rgba(155, 155, 155, 255);
  for (i32 i = 0; i < 80; ++i) {
    // k runs from -31.2 to 47.8. The 32 blobs with k below 0 get an extra angle d, 2.6 at i = 0
    // and shrinking towards 0, which curls them round a circle of radius 70; from k = 0.8 on, d is
    // 0 and the blobs run out along the angle a.
    const f32 k = -31.2f + (f32)i;
    const f32 q = k / 48;
    const f32 d = k < 0 ? -k / 12 : 0.0f;
    const f32 s = ss_lerp(0.6f, fabsf(d / 8) + 0.25f, q) / 2;
    const f32 yb = m.vr + 220 + 0.5f * k + 70 * cosf(a + d);
    const f32 xb = m.x + 70 * sinf(a + d), zb = m.z + 30;
    const f32 yt = yb + 300 * cosf(a);
    const f32 zt = zb + 0.21f * fabsf(yt - m.vr + 180);
    const f32 z = ss_lerp(zb, zt, q);
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, ss_lerp(xb, xb + 400 * sinf(a), q), ss_lerp(yb, yt, q), z,
                          75 * s, 37.5f * s, 150 * s, 75 * s, grey, SS_EFFECT_FOG, 0, 0, 0);
    // Negating the angle flips the sine but leaves the cosine alone, so the mirrored arm needs a
    // new x and can share yb and z with the first.
    const f32 xm = m.x + 70 * sinf(-a - d);
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, ss_lerp(xm, xm + 400 * sinf(-a), q),
                          ss_lerp(yb, yb + 300 * cosf(-a), q), z, 75 * s, 37.5f * s, 150 * s, 75 * s, grey,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
}

// The crater a slam opens at the boss's place along the track: the ground
// texture there goes, a pit, a dark permanent quad, a wheel of fire and blobs.
void crater(const mobj_t& m) {
  const i32 ground = ss_sprite_cached(ss_sprite_bank, "backgrounds/desert_texture_01");
  const f32 lo = m.vr - CRATER / 2, hi = m.vr + CRATER / 2;
  const i32 last = ss_msprite_last < MSPRITE_CAPACITY ? ss_msprite_last : MSPRITE_CAPACITY - 1;
  for (i32 i = 0; ground >= 0 && i <= last; ++i) {
    msprite_t& s = s_msprite_active[i];
    if (s.state != 1 || s.bank != ss_sprite_bank || s.sprite < ground || s.sprite >= ground + GROUND_FRAMES) continue;
    if (s.y > lo && s.y < hi) s.lifecycle = 1;
  }
  mobj_spawn(MOBJ_TYPE_TROVAK_FIREWHEEL, 0, (ss_xlimit_min + ss_xlimit_max) / 2, m.vr, 700, 0, 0, 0, 0);
  // CRATER_PIT goes into the pit's health, where clukka_close_craters looks for it; without that
  // mark the pit would stay when the craters are closed.
  mobj_spawn(MOBJ_TYPE_OBSTACLE_PIT, CRATER_PIT, ss_xlimit_min - 400, hi, 0, 2 * (ss_xlimit_max - ss_xlimit_min), 0,
             CRATER, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, -1, 0, 0, -2000, lo - 2, 0, 0, 0, 5000, 8000, rgba(55, 55, 55, 255),
                        SS_EFFECT_FOG, 0, 0, 0);
  for (i32 k = 0; k < NUGGETS; ++k) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(MOBJ_TYPE_TROVAK_CLUKKA_NUGGET, 0, ss_xlimit_min + 1.5f * a * (ss_xlimit_max - ss_xlimit_min),
               lo + 20 + b * (CRATER - 40), 200, 0, 0, 0, 0);
  }
}

void warning_bar(f32 x, f32 y, f32 f) {
  ss_draw_scaled_sprite(ss_sprite_bank, -1, 1, 0, x, y, -4, 30, 800 * f, 60, 800 * f, rgba(55, 55, 255, 255),
                        SS_EFFECT_PLAIN, 0, 0, 0);
}

// Written as a negation so that a y that is not a number also counts as behind, and the object is
// cleared instead of being kept for good.
bool behind_camera_0(f32 y) { return !(y <= s_mcam[0].y + 40); }

void fireball_sprite(f32 x, f32 y, f32 z, f32 w, f32 h, f32 rx, f32 ry, i32 effect) {
  const i32 k = (i32)((s_game.frame / 3) % 6);
  ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite("bosses/brannoc/brannoc_fireball_01", k), 1, 0, x, y, z, rx, ry,
                        w, h, WHITE, effect, 0, 0, 0);
}

}  // namespace

void clukka_swing(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  if (m.state != BRANNOC_FIRE_ARM) {
    m.vy = 0;
    boss_angle = 1.57f;
    b.swing = swing_angle(boss_angle);
    return;
  }
  const mcam_t& g = brannoc_camera_g();
  // Keeps a runner coming during the pecking: runners and fireballs add themselves to the census
  // in their own handlers, so zero means none was counted. Health 0 is even, so this runner starts
  // on the left.
  if (boss_attack_census == 0) mobj_spawn(MOBJ_TYPE_TROVAK_WATTLOR, 0, 0, g.y - 500, 0, 0, 0, 0, 0);
  if (g.y - 900 < m.y) m.z += (-180 - m.z) / 48;
  const f32 top = fabsf(swing_angle(boss_angle) - 6.28f);
  // The swing rests near its 6.28 end while vy climbs by 1 a frame, and goes on once vy reaches
  // 120. Away from that end the 0.98 damping pulls vy towards 50, where 50 * 0.98 + 1 gives 50
  // again.
  const f32 step = top < 0.05f && m.vy < 120 ? 0.0f : 0.06f;
  if (top >= 0.1f) {
    m.vy *= 0.98f;
    m.x += 10 * cosf((f32)s_game.frame / 40);
    m.x += (s_mcam[1].x - m.x) / 92;
  }
  // What vy has above 80 becomes a lunge along the track: 1 a frame at vy 81, 40 at vy 120.
  if (m.vy > 80) m.vr -= m.vy - 80;
  boss_angle += step;
  b.swing = swing_angle(boss_angle);
  m.vy += 1;
  arms(m, b.swing);
}

void clukka_close_craters() {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& p = s_mobj[i];
    if (p.state > 0 && p.type == MOBJ_TYPE_OBSTACLE_PIT && p.health == CRATER_PIT) mobj_clear(i);
  }
}

void clukka_slams(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  if (b.f.countdown > 0 && m.vr < brannoc_camera_g().y - 2100) b.f.countdown -= 1;
  const i32 p = b.f.countdown % SLAM_CYCLE;
  brannoc_slam_height(m, p, b.f.leg);
  // leg is a latch here: 0 lets a landing fire the volley and open a crater, 1 blocks a repeat
  // until the boss is back at -440 or higher, or p is above 48. Without it each frame near the
  // ground would add another crater.
  if (b.f.leg == 0 && m.z > -440 && p <= 48) {
    brannoc_volley(m);
    b.f.leg = 1;
    crater(m);
  } else if (b.f.leg == 1 && (m.z <= -440 || p > 48)) {
    b.f.leg = 0;
  }
  if (p == 0) brannoc_new_target(b);
  if (b.f.target != -1 && m.z < -20) m.x += (b.f.target - m.x) / 40;
  if (b.f.countdown < 10) {
    m.state = BRANNOC_SWEEPS;
    m.vz = 0;
    b.f.countdown = b.f.passes = b.f.leg = 0;
    b.f.target = 0;
    b.f.series = brannoc_add(b.f.series, 1);
  }
  brannoc_follow(b, -1200, true);
}

void clukka_runners(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  const f32 frame = (f32)s_game.frame;
  const mcam_t& g = brannoc_camera_g();
  m.x += 30 * cosf(frame / 32);
  m.z += (-1400 - m.z) / 100 + 8 * sinf(frame / 42);
  b.f.leg = brannoc_add(b.f.leg, 1);
  const i32 phase = b.f.leg % RUNNER_PERIOD;
  if (phase > 40) {
    const f32 f = fminf((f32)(phase - 40) / 100, 1);
    // The parity of countdown picks the side, and the runner reads the same parity from its
    // health. Bar and runner agree because countdown is raised after the spawn, not before it.
    const f32 side = b.f.countdown % 2 == 0 ? ss_xlimit_min + 100 : ss_xlimit_max - 100;
    if (b.f.leg < 630) warning_bar(side, g.y - 500, f);
    if (b.f.leg > 200) warning_bar(side, g.y - 1600, f);
  }
  if (phase == RUNNER_PERIOD - 1) {
    mobj_spawn(MOBJ_TYPE_TROVAK_WATTLOR, b.f.countdown, 0, g.y - 500, 0, 0, 0, 0, 0);
    b.f.countdown = brannoc_add(b.f.countdown, 1);
  }
  if (b.f.leg > RUNNERS_END) {
    b.f.target = 0;
    m.state = BRANNOC_FIRE_ARM;
    // clukka_pecking counts this down and leaves once it is below 0, so the phase lasts 961
    // frames.
    b.f.timer = 960;
  }
  brannoc_follow(b, -400, true);
}

void clukka_pecking(brannoc_frame_t& b) {
  mobj_t& m = b.m;
  const f32 a = b.swing;
  m.vr += (((b.ry - 1500 - m.vr) / 32 + m.vx - m.tr) - 50) + 70 * cosf(a);
  brannoc_arm_tail(b);
  const f32 frame = (f32)s_game.frame;
  if (!(a > 5.2f) && m.z < -20) {
    m.x += 32 * cosf(frame / 40);
    m.x += (s_mcam[1].x - m.x) / 92;
  }
  m.z += 2 * sinf(frame / 32);
  m.z += (-280 - m.z) / 122;
  b.f.timer -= 1;
  if (b.f.timer < 0) {
    m.state = BRANNOC_HOVER;
    b.f.countdown = b.kind.fight_countdown;
    b.f.leg = 0;
  }
}

void clukka_draw(const brannoc_frame_t& b) {
  const mobj_t& m = b.m;
  const i32 k = ss_triangle_int((i32)(s_game.frame / 18), 0, 2);
  ss_draw_scaled_sprite(ss_sprite_bank, brannoc_sprite("bosses/wattlor_clukka/clukka_1", k), 1, 0, m.x, m.vr, m.z - 30,
                        690, 423, 1380, 846, WHITE, 12, 0, 0, 0);
}

MOBJ_BEHAVIOUR(mobj_trovak_wattlor) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  i32& throw_frames = m.misc8;  // data10
  f32& turn_cooldown = m.fmisc2;  // data5
  if (m.state == 1) {
    m.state = 2;
    const bool right = (m.health & 1) != 0;
    m.x = right ? ss_xlimit_max + 100 : ss_xlimit_min - 100;
    m.tx = right ? -20.0f : 20.0f;
  }
  const u32 frame = s_game.frame;
  ss_draw_scaled_sprite(ss_sprite_bank,
                        brannoc_sprite("bosses/wattlor_clukka/WattlorSnelter_01", (i32)((frame / 8) % 2)), 1, 0, m.x,
                        m.y, m.z, 512, 683.52f, 1024, 768, WHITE, 12, m.tx < 0, 0, 0);
  if (frame % 2 == 0 && game_rand() % 2 == 1) {
    const i32 i = game_rand() % 900, j = game_rand() % 20;
    bullet_fire(BULLET_DUST, 0, m.x - 450 + (f32)i, m.y + 100, (f32)j - 10, 0, 0, 0, 0.5f, -1);
    for (i32 k = 0; k < 2; ++k) {
      const i32 c = game_rand() % 400, d = game_rand() % 8;
      mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 200 + (f32)c, m.y - 4 + (f32)d, -4, 0, 0, 0, 0);
    }
  }
  m.x += m.tx;
  mobj_t* boss = clukka_boss();
  const bool pecking = boss && boss->state == BRANNOC_FIRE_ARM;
  if (boss && boss->state != BRANNOC_HOVER && !pecking) {
    throw_frames = brannoc_add(throw_frames, 1);
    // The count must pass 12, so a fireball leaves on every 13th frame, 260 apart at a speed of
    // 20. With no live boss the count stands still and nothing is thrown.
    if (throw_frames > 12) {
      mobj_spawn(MOBJ_TYPE_TROVAK_WATTLOR_SHOT, 2, m.x, m.y, m.z, 0, 0, 0, 0);
      throw_frames = 0;
    }
  }
  if (pecking) brannoc_shoot_prompt(m.x, m.y, m.z, -640, -810);
  m.y += (brannoc_camera_g().y - 1800 - m.y) / 32 - 12;
  // During the pecking the runner turns round 100 outside the limits. It starts exactly that far
  // out, but has already moved 20 inwards by now, so the start does not turn it. In other phases
  // it runs on and is removed 400 outside.
  if (pecking && (m.x < ss_xlimit_min - 100 || m.x > ss_xlimit_max + 100)) {
    m.tx = -m.tx;
  } else if (!(m.x <= ss_xlimit_max + 400 && m.x >= ss_xlimit_min - 400)) {
    mobj_clear(slot);
    return true;
  }
  if (turn_cooldown > 0) turn_cooldown -= 1;
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 1024.0f / 3, 228, 384, 0)) {
    sparks(m.x, m.y);
    // A hit costs the boss health in whatever phase it is. The turn also needs the cooldown at 0,
    // and each hit sets that back to 16, so steady fire turns the runner once instead of flipping
    // it to and fro.
    if (boss) {
      boss->health = brannoc_add(boss->health, -1);
      if (pecking && turn_cooldown == 0) m.tx = -m.tx;
    }
    turn_cooldown = 16;
  }
  boss_attack_census = brannoc_add(boss_attack_census, 1);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_wattlor_shot) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  f32& push = m.fmisc2;  // data5
  if (m.state == 1) {
    m.state = 2;
    m.z = -240;
    push = 32;
    m.vy = 10;
  }
  boss_attack_census = brannoc_add(boss_attack_census, 1);
  m.x += m.vx;
  // push is a fading burst on top of vy: 42 in the first frame, 35.6 in the next, then down
  // towards 10. A hit sets it to -48, which throws the fireball back for a while and changes its
  // draw effect until push is no longer below -1.
  m.y += m.vy + push;
  push *= 0.8f;
  m.vx += m.tx;
  const f32 k = 1.65f * (1.25f + 0.1f * cosf(m.vr));
  fireball_sprite(m.x, m.y, m.z, 133 * k, 132 * k, 66 * k, 66 * k, push < -1 ? 12 : 2);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 72.6f, 13.2f, 148.5f, 19.8f,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  const mcam_t& c = s_mcam[camera == 1 ? 1 : 0];
  if (m.y > c.y - ss_draw_distance / 2 && m.y < c.y + 80) {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      const trovak_t& t = s_trovak[i];
      // A box test: each axis must be within 60, measured from a point 70 above the vehicle's z.
      // The fireball is not used up by this, so it can destroy several vehicles.
      if (!t.active || !(fabsf(t.x - m.x) < 60 && fabsf(t.y - m.y) < 60 && fabsf((t.z - 70) - m.z) < 60)) continue;
      for (i32 e = 0; e < 8; ++e) {
        const f32 a = game_randf(), b = game_randf(), d = game_randf();
        const f32 turn = ss_random_quarter_turn();
        const f32 vz = 20 * game_randf(), s = 0.8f + 0.8f * game_randf();
        bullet_fire(BULLET_EXPLOSION_LARGE, turn, m.x - 20 + 40 * a, m.y - 20 + 40 * b, m.z - 20 + 40 * d, 0, 0, vz,
                    s, -1);
      }
      trovak_destroy(i);
    }
  }
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 44, 44, 64, 0)) {
    sparks(m.x, m.y);
    m.health = brannoc_add(m.health, -1);
    push = -48;
    // The runner throws it with health 2 and the test is for less than 0, so the third hit
    // destroys it: 1, 0, -1.
    if (m.health < 0) {
      bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), m.x, m.y + 12, -90, 0, 0, 0, 1, -1);
      eye_score_hit(125);
      mobj_clear(slot);
      return true;
    }
  }
  if (behind_camera_0(m.y)) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_clukka_nugget) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  f32& damping = m.fmisc2;  // data5
  if (m.state == 1) {
    m.state = 2;
    m.vy = 10 + 30 * game_randf();
    m.vx = 4 * game_randf();
    m.vz = -10 - 140 * game_randf();
    damping = 0.96f + 0.032f * game_randf();
  }
  // vz also steers the motion along the track: at -150 the blob moves away at 1.5 times vy, at -60
  // it stands still, and as vz fades towards 0 it comes on at full vy. The damping keeps the sign
  // of vz, so the blob does not drop back; passing the camera removes it.
  if (m.z < 0) m.y += m.vy * (m.vz + 60) / 60;
  m.z += m.vz;
  if (m.z < -100) m.vz *= damping;
  // vx serves as a size, not a speed: 0 to 4 gives a width of 384 to 896, and x stays as spawned.
  const f32 w = 128 * (m.vx + 3);
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, m.x, m.y, m.z, w / 2, w / 2, w, w, WHITE, 12, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, m.x, m.y - 1, -16, w / 2, 4, w, 6, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
  if (behind_camera_0(m.y)) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_firewheel) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vz = 1;
    m.vr = game_rand() % 2 == 0 ? -1.0f : 1.0f;
  }
  // vz is the share of the rise still to go. It falls from 1 to 0 in 125 frames, bringing the hub
  // from 4660 up to 700 when spawned at z 700. The hub stays below the ground, and the spokes,
  // reaching 2376, stand out above it.
  const f32 h = ss_ease_in(m.z, m.z + 3960, m.vz);
  m.vz = fmaxf(m.vz - 0.008f, 0);
  for (i32 j = 0; j < 6; ++j) {
    const f32 angle = (f32)j * 6.28f / 6 + m.r;
    const f32 c = cosf(angle), s = sinf(angle);
    for (i32 q = 0; q < 10; ++q) {
      fireball_sprite(m.x + 264 * (f32)q * c, m.y, h + 264 * (f32)q * s, 532, 528, 264, 264, 2);
    }
  }
  m.r += (0.1f * m.vz + 0.012f) * m.vr;
  if (behind_camera_0(m.y)) mobj_clear(slot);
  return true;
}
