// The eye boss's fifteen small eyes: the invisible formation controller (45)
// that moves them between nine formations around the eye and throws them one
// by one from its launch line, the thrown eye (47) that the vehicles run into
// unless they shoot it, the level-placed eye that circles the boss and dives
// at a vehicle (46), and the level-placed eye that flies on its own and
// leaves a slime puddle when killed (48). Also the helpers the eye's files share.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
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
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/eye_fight.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  // An attached eye goes through ring, formation and blend code before it is drawn; heights here
  // are negative upward, with the ground at 0.
  TRAIL_MATERIAL = 12,
  LAUNCH_FORMATION = 1,
  // The level-placed eye counts as dead from here on: 10 lasts only until the end of the hit
  // tests, 11 is the fall and 12 the puddle.
  STANDARD_DEAD = 10,
};

const u32 WHITE = 0xFFFFFFFFu;

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
// A failed lookup has to stay -1: adding k to it would turn it into the index of some unrelated
// picture.
i32 sprite_plus(const char* name, i32 k) {
  const i32 first = sprite(name);
  return first < 0 ? -1 : first + k;
}

// A formation index from a record, held to the table (a damaged record names no other).
i32 formation_index(i32 k) { return k < 0 ? 0 : k >= EYE_FORMATIONS ? EYE_FORMATIONS - 1 : k; }

// Only the formation index is clamped. j is used as given, so callers must keep it within one row
// of EYE_POINT_SLOTS.
ss_point3_t& formation_point(i32 k, i32 j) { return eye_formations[formation_index(k) * EYE_POINT_SLOTS + j]; }

ss_point3_t ring_point(const mobj_t& eye, f32 radius, f32 tilt_a, f32 tilt_b, f32 angle) {
  // The eye's place along the track is read from vr, not y, here and in the rest of the formation
  // code. The ring's centre sits 80 above the eye's z, since up is negative.
  const vec3 centre = {eye.x, eye.vr, eye.z - 80};
  vec3 out;
  math_circle_point_3d(&out, &centre, radius, tilt_a, tilt_b, angle);
  return ss_point3_t{out.x, out.y, out.z};
}

ss_point3_t line_point(const mobj_t& eye, i32 j, f32 dy, f32 z) {
  // x is absolute and does not follow the eye: point 0 stands at -600, point 3 at 0 and point 14
  // at 2200.
  return ss_point3_t{200.0f * (f32)j - 600, eye.vr + dy, z};
}

// The nine formations of the frame around the eye (spin angles of the wave in degrees).
void build_formations(const mobj_t& w, const mobj_t& eye) {
  const f32 frame = (f32)s_game.frame;
  for (i32 j = 0; j < EYE_POINTS; ++j) {
    const f32 fj = (f32)j, half = (f32)(j / 2);
    formation_point(0, j) = ring_point(eye, 300, w.r, w.tr, w.vr + 24 * fj);
    formation_point(1, j) = line_point(eye, j, 0, -100);
    // Both rings close exactly: five points 72 degrees apart on the inner one and ten points 36
    // apart on the outer one, which turns half as fast again.
    formation_point(2, j) = j < 5 ? ring_point(eye, 200, w.r, w.tr, w.vr + 72 * fj)
                                  : ring_point(eye, 400, w.r + 180, 1.86f * w.tr + 180, 1.5f * w.vr + 36 * (fj - 5));
    // The radius swings between 100 and 500 as the game frame advances, each point at its own
    // phase. In formation 4 below it depends on j alone, so there only the angles move.
    formation_point(3, j) = ring_point(eye, 300 + 200 * cosf(8 * (fj + frame / 100)), w.r, w.tr, w.vr + 24 * fj);
    formation_point(4, j) = ring_point(eye, 400 + 200 * cosf(26 * fj), w.r + 4152 * fj, w.tr + 24 * fj, w.vr + 72 * fj);
    // Halving j as an integer gives neighbours such as 4 and 5 the same radius, so they breathe in
    // pairs. The tilt is fixed, so this ring pulses between 100 and 300 without turning.
    formation_point(5, j) = ring_point(eye, 200 + 100 * cosf(8 * (half + frame / 80)), 90, 0, 24 * fj);
    // Eight points fill the ring at 45 degrees each; the others are parked at a height of -5000,
    // where the controller also leaves out their shadows.
    formation_point(6, j) = j < 8 ? ring_point(eye, 200, w.r, w.tr, w.vr + 45 * fj) : line_point(eye, j, 0, -5000);
    formation_point(7, j) = j < 8 ? ring_point(eye, 200 + 100 * cosf(8 * (half + frame / 64)), 90, 0, 45 * fj)
                                  : line_point(eye, j, 0, -5000);
    formation_point(8, j) = line_point(eye, j, 4000, -10000);
  }
}

// The point the launch phase throws at launch step n of pattern `pattern`,
// with its sideways start speed and acceleration; 15 names no point.
i32 launch_point(i32 pattern, i32 n, f32* v, f32* a) {
  *v = 0, *a = 0;
  i32 p;
  if (pattern == 0) {
    // Even points go out first, then the odd ones backwards: n = 7 gives 14, n = 8 gives 16 and so
    // 29 - 16 = 13, and n = 14 gives 1. Step -1 gives -2, which the final clamp turns into point
    // 0.
    p = 2 * n;
    if (p > 15) p = 29 - 2 * n;
  } else if (pattern == 1) {
    // Works outward from the middle. Step -1 gives 7 on either parity; at n = 2 even frames name
    // 10 and odd frames 4, so both sides get their throw within the ten frames of one step.
    p = s_game.frame % 2 == 0 ? 8 + n : 6 - n;
  } else {
    // Alternates between the two ends and closes on the middle: n = 2 gives 1, n = 3 gives 14, n =
    // 15 gives 8. The eyes start inward at 22 a frame, and the opposite acceleration of 0.23 turns
    // them round after about 96 frames.
    p = n % 2 == 0 ? n / 2 : 15 - n / 2;
    *v = p > 7 ? -22.0f : 22.0f;
    *a = p > 7 ? 0.23f : -0.23f;
  }
  // The upper clamp lands on 15, which launch_step skips, so running past the end of a pattern
  // throws nothing.
  return p < 0 ? 0 : p > 15 ? 15 : p;
}

void launch_step(mobj_t& w, const mobj_t& eye) {
  i32& launching = w.misc3;  // data2: frames spent launching
  // A step lasts ten frames and the first is -1: counts 0 to 9 give -1, 10 to 19 give 0.
  const i32 n = launching / 10 - 1;
  // The wave's health selects the pattern. Adding 3 before the second remainder keeps a negative
  // value in range: -1 becomes 2.
  const i32 pattern = ((w.health % 3) + 3) % 3;
  f32 v, a;
  const i32 p = launch_point(pattern, n, &v, &a);
  launching = eye_add(launching, 1);
  if (p > 14 || eye_point_launched(p)) return;
  // The mark limits each point to one throw although its step repeats for ten frames. It also
  // makes the controller stop drawing that eye and hands its trail column to the shot.
  ss_eye_wave_ids[p] = 1;
  // The start position repeats line_point for formation 1; if the two differ, the eye jumps
  // sideways at the moment it is thrown.
  const i32 s = mobj_spawn(MOBJ_TYPE_WAVE_EYE_SHOT, 2, 200.0f * (f32)p - 600, eye.vr, -100, v, 0, 0, 0);
  if (s < 0) return;
  s_mobj[s].misc5 = fx_trunc(w.misc5);  // data7: the eye's slot
  // In the shot's record tx is an acceleration, added to vx every frame.
  s_mobj[s].tx = a;
  s_mobj[s].misc2 = p;  // data1: the point it left
}

bool vehicle_in_box(const trovak_t& t, f32 x, f32 y, f32 z, f32 half) {
  // The vehicle is measured at a point 70 above its own z, and half is the reach to each side, not
  // the full width of the box.
  return fabsf(t.x - x) < half && fabsf(t.y - y) < half && fabsf((t.z - 70) - z) < half;
}

// The band of the call's camera in which a small eye meets the vehicles.
bool in_contact_band(i32 camera, f32 y) {
  const mcam_t& c = s_mcam[camera == 1 ? 1 : 0];
  return y > c.y - ss_draw_distance / 2 && y < c.y + 80;
}

void shot_dust(const mobj_t& m, f32 dy, f32 dz) {
  const i32 sparks = 2 + (game_rand() & 1);
  for (i32 k = 0; k < sparks; ++k) {
    // The draws go into locals because C++ leaves the order of evaluating call arguments open;
    // written inline, the same random sequence could scatter the sparks differently. dz is an
    // absolute height and is not added to m.z.
    const i32 a = game_rand(), b = game_rand(), c = game_rand();
    eye_spark(BULLET_DUST, m.x - 30 + (f32)(a % 60), m.y + dy - (f32)(b % 16), dz - (f32)(c % 140), 0,
              0.2f + 0.2f * game_randf());
  }
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------

mobj_t* eye_boss_at(i32 slot) {
  mobj_t* m = mobj_at(slot);
  // A slot number does not tell which object holds it now, so the type is tested as well as the
  // state.
  return m->state > 0 && m->type == MOBJ_TYPE_BOSS_EYE ? m : nullptr;
}

mobj_t* eye_wave() {
  if (ss_boss_wave_slot < 0) return nullptr;
  mobj_t* m = mobj_at(ss_boss_wave_slot);
  return m->state > 0 && m->type == MOBJ_TYPE_BOSS_EYE_WAVE ? m : nullptr;
}

// misc6 is left alone: the blend starts from the formation last reached in full. Launch marks are
// not touched either, so eyes already thrown stay missing until eye_launch_marks_clear runs.
void eye_wave_order(mobj_t& wave, i32 k) {
  wave.misc4 = 0;   // data3: frames since the order
  wave.misc7 = k;   // data9: the ordered formation
  wave.fmisc2 = 0;  // data5: progress
}

bool eye_point_launched(i32 j) { return j >= 0 && j < EYE_POINT_SLOTS && ss_eye_wave_ids[j] != 0; }

void eye_launch_marks_clear() {
  for (i32 j = 0; j < EYE_LAUNCH_MARKS; ++j) ss_eye_wave_ids[j] = 0;
}

// Each point has one column of trail history. The controller fills it while the eye is in
// formation and the thrown shot carries on in the same column, so the trail does not break at the
// launch.
void eye_trail_push(i32 j, const mobj_t& eye, f32 x, f32 y, f32 z) {
  if (j < 0 || j >= EYE_POINT_SLOTS) return;
  // Rows move from the oldest end; going the other way would copy row 0 into every row.
  for (i32 row = EYE_TRAIL_ROWS - 1; row > 0; --row) {
    eye_trails[row * EYE_POINT_SLOTS + j] = eye_trails[(row - 1) * EYE_POINT_SLOTS + j];
  }
  // Stored relative to the eye, and eye_trail_draw adds the eye's present position back, so the
  // whole trail travels with the boss.
  eye_trails[j] = ss_point3_t{x - eye.x, y - eye.vr, z - eye.z};
}

void eye_trail_draw(i32 j, const mobj_t& eye) {
  if (j < 0 || j >= EYE_POINT_SLOTS) return;
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  const i32 cam = mcam_active_index();
  for (i32 row = 0; row < EYE_TRAIL_DRAWN_ROWS; ++row) {
    const ss_point3_t& o = eye_trails[row * EYE_POINT_SLOTS + j];
    // Fades and shrinks with age: row 0 gives 0.75, row 12 about 0.47. For row 0 the colour's
    // lowest byte becomes 191 and its highest 41.
    const f32 f = 0.75f * (1 - 0.75f * (f32)row / 24);
    const mcam_projection_t p = mcam_project(cam, eye.x + o.x, eye.vr - 1 + o.y, eye.z + o.z, 0);
    const u32 colour = (u32)(255 * f) | (u32)(55 * f) << 24;
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, circle, TRAIL_MATERIAL, mcam_depth_key((f32)p.depth + 40), p.sx,
                          p.sy, 0, 0.6f * f * p.scale, 0.6f * f * p.scale, 0, 0, colour);
  }
}

void eye_spark(i32 type, f32 x, f32 y, f32 z, f32 vz, f32 scale) {
  bullet_fire(type, 0, x, y, z, 0, 0, vz, scale, -1);
}

void eye_after_strike(i32 k) {
  trovak_t& t = s_trovak[k];
  if (player_get_health(k) > 0) {
    // The grace period is only ever raised here, so a longer one that is already running is kept.
    if (t.inv < TROVAK_HURT_GRACE) t.inv = TROVAK_HURT_GRACE;
    return;
  }
  for (i32 i = 0; i < 8; ++i) {
    const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf(), e = game_randf();
    eye_spark(BULLET_EXPLOSION_LARGE, t.x - 20 + 40 * a, t.y + 40 * b, t.z - 20 + 40 * c, 20 * d, 0.8f + 0.8f * e);
  }
  trovak_destroy(k);
}

void eye_strike_vehicle(i32 k, f32 x, f32 y, f32 vx_scale, f32 vy_scale, f32 vy_add, f32 damage) {
  trovak_t& t = s_trovak[k];
  // The angle runs from the eye to the vehicle. For a vehicle 30 to the right and 30 further along
  // y, scales of 32 and 18 give vx about 22.6 and vy about 12.7. The fabsf makes the sine part
  // push toward larger y whichever side was struck.
  const f32 a = atan2f(t.y - y, t.x - x);
  t.vy = fabsf(vy_scale * sinf(a)) + vy_add;
  t.vx = vx_scale * cosf(a);
  eye_spark(BULLET_EXPLOSION_LARGE, t.x, t.y - 32, t.z + t.mj + t.vz - 60, 0, 0.6f);
  // A vehicle with inv running is still pushed and still gets the explosion; only the damage is
  // skipped. eye_after_strike has to come last because it reads the health left after this.
  if (t.inv == 0) trovak_hurt(k, damage);
  eye_after_strike(k);
}

void eye_score_hit(i32 points) {
  // The points go to whichever owner ss_hit_owner holds at the time of the call; a value outside
  // the vehicle slots scores nothing.
  if (ss_hit_owner >= 0 && ss_hit_owner < TROVAK_SLOTS) ss_add_score(ss_hit_owner, points);
}

void eye_fire_sound(f32 x) {
  sound_override_t o;
  sound_override_init(&o);
  o.pan = x / 480;
  sound_play_by_name("sfx_scaler_blinkor_eye_fire", &o);
}

void eye_small_shadow(f32 x, f32 y, f32 g) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, y - 1, -16, 22 * g, 4 * g, 45 * g, 6 * g,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

void eye_small_sprite(i32 image, f32 x, f32 y, f32 z, f32 k, f32 phase, i32 effect) {
  // The size pulses with the phase: k = 0.45 gives f between about 0.52 and 0.61, a sprite roughly
  // 69 to 81 wide.
  const f32 f = k * (1.25f + 0.1f * cosf(phase));
  ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, x, y, z, 66 * f, 66 * f, 133 * f, 132 * f, WHITE, effect, 0, 0,
                        0);
}

// ---- the formation ---------------------------------------------------------------------

MOBJ_BEHAVIOUR(mobj_boss_eye_wave) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& w = s_mobj[slot];
  // Published every frame, before any early return, so that eye_wave can find this record.
  ss_boss_wave_slot = slot;
  if (w.state == 1) {
    eye_launch_marks_clear();
    w.state = 2;
    w.misc7 = w.misc6 = w.misc4 = 0;  // ordered, reached, frames since the order
    w.fmisc2 = 1.0f;                  // formation 0 reached
  }
  // A wave whose eye is gone (or never was) holds still.
  const mobj_t* eye = eye_boss_at(w.misc5);
  if (!eye) return true;
  w.x = eye->x + 300;
  w.y = eye->vr + 80;
  w.z = eye->z;
  // These angles must advance before build_formations, which reads them: r and tr tilt the rings
  // and vr turns the points along them, one round in 360 frames.
  w.r += 2, w.vr += 1, w.tr += 1.5f;
  build_formations(w, *eye);

  // Throwing needs formation 1 both ordered and fully reached. The test runs before the progress
  // below is advanced, so the first throw comes the frame after arrival.
  if (w.misc7 == LAUNCH_FORMATION && w.misc6 == LAUNCH_FORMATION && w.fmisc2 >= 1) {
    launch_step(w, *eye);
  } else {
    // Leaving the launch formation rewinds the count, so the next launch begins its pattern at
    // step -1 again.
    w.misc3 = 0;
  }

  w.misc4 = eye_add(w.misc4, 1);
  if (w.fmisc2 < 1) {
    // A change of formation takes about 50 frames. misc6 takes the new index only at the end,
    // because until then it names the shape being blended from.
    w.fmisc2 += 0.02f;
    if (w.fmisc2 > 1) {
      w.fmisc2 = 1;
      w.misc6 = w.misc7;
    }
  }

  const f32 t = ss_smoothstep(0, 1, w.fmisc2);
  const i32 body = sprite("bosses/blinkor/boss_blinkor_04");
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  for (i32 j = 0; j < EYE_POINTS; ++j) {
    const ss_point3_t& a = formation_point(w.misc6, j);
    const ss_point3_t& b = formation_point(w.misc7, j);
    ss_point3_t& p = ss_eye_wave_points[j];
    // The point is written before the launched test, so ss_eye_wave_points stays current even for
    // eyes that have been thrown.
    p = ss_point3_t{ss_lerp(a.x, b.x, t), ss_lerp(a.y, b.y, t), ss_lerp(a.z, b.z, t)};
    if (eye_point_launched(j)) continue;
    eye_trail_push(j, *eye, p.x, p.y, p.z);
    eye_trail_draw(j, *eye);
    ss_draw_scaled_sprite(ss_sprite_bank, body, 1, 0, p.x, p.y, p.z, 45, 45, 90, 90, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    // Formations that hide eyes park them at -5000 or -10000; without this test their shadows
    // would still lie on the ground.
    if (p.z > -2000) {
      ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, p.x, p.y - 1, -16, 45, 4, 90, 8, ss_shadow_color,
                            SS_EFFECT_FOG, 0, 0, 0);
    }
  }
  return true;
}

// ---- the thrown eye --------------------------------------------------------------------

MOBJ_BEHAVIOUR(mobj_wave_eye_shot) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.x += m.vx;
  m.y += m.vy + m.fmisc2;
  m.z += m.vz;
  // A hit sets this to -48 and it then fades by a fifth a frame: 48, 38.4, 30.7 and so on, about
  // 240 of knock-back in all.
  m.fmisc2 *= 0.8f;
  m.vx += m.tx;
  if (m.state == 1) {
    m.state = 2;
    m.misc4 = 0;
  }
  const f32 main_y = s_mcam[ss_active_cam_index].y;
  // misc4 keeps the sound to one play, once the eye is within 300 ahead of the active camera.
  if (m.misc4 == 0 && m.y > main_y - 300) {
    m.misc4 = 1;
    eye_fire_sound(m.x);
  }
  boss_attack_census = eye_add(boss_attack_census, 1);

  const mobj_t* eye = eye_boss_at(m.misc5);
  if (eye) {
    eye_trail_push(m.misc2, *eye, m.x, m.y, m.z);
    // Once the marks are cleared the controller draws this point's eye and trail again, so the
    // shot stops drawing the shared column.
    if (eye_point_launched(m.misc2)) eye_trail_draw(m.misc2, *eye);
  }
  // Over twelve frames the offset runs 6, 5, down to 0 and back up to 5, so the pictures play to
  // and fro without a jump.
  eye_small_sprite(sprite_plus("bosses/eye/boss_blinkor_attack_01", abs((i32)(s_game.frame % 12) - 6)), m.x, m.y, m.z,
                   0.45f, m.vr, 12);
  eye_small_shadow(m.x, m.y, 4.65f * 0.45f);
  if (s_game.frame % 8 == 0 && m.z > -130) shot_dust(m, -18, 80);

  bool remove = false;
  if (in_contact_band(camera, m.y)) {
    // The loop ends at the first vehicle struck, so one eye damages one vehicle. Clearing the
    // record waits until the bullet test below has run.
    for (i32 k = 0; k < TROVAK_SLOTS && !remove; ++k) {
      if (!s_trovak[k].active || !vehicle_in_box(s_trovak[k], m.x, m.y, m.z, 60)) continue;
      eye_strike_vehicle(k, m.x, m.y, 32, 18, 0, 33.333332f);
      eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 0, 1);
      eye_score_hit(125);
      remove = true;
    }
  }

  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 88, 44, 128, 0)) {
    for (i32 k = 0; k < 3; ++k) {
      const f32 a = game_randf(), b = game_randf();
      eye_spark(BULLET_EXPLOSION, m.x - 20 + 40 * a, m.y + 12, -110 + 40 * b, 0, 1);
    }
    m.health = eye_add(m.health, -1);
    m.fmisc2 = -48;
    // The eye dies when health drops below zero, not at zero: a health of 2 takes three hits.
    if (m.health < 0) {
      eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 0, 1);
      eye_score_hit(125);
      mobj_clear(slot);
      return true;
    }
  }
  // A position that is no number (a damaged saved state) ends the shot as well.
  if (remove || !(m.y <= s_mcam[0].y + 40)) mobj_clear(slot);
  return true;
}

// ---- the diving eye --------------------------------------------------------------------

MOBJ_BEHAVIOUR(mobj_boss_eye_shot) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 main_y = s_mcam[ss_active_cam_index].y;
  i32 eye_slot = -1, ahead = 0;
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    const mobj_t& o = s_mobj[i];
    if (o.state <= 0) continue;
    if (o.type == MOBJ_TYPE_BOSS_EYE) eye_slot = i;
    // Counts the other eyes already sent to attack and still more than 800 ahead of the camera.
    // While there are any, a circling eye's countdown stands still.
    if (i != slot && o.type == MOBJ_TYPE_BOSS_EYE_SHOT && o.state >= 3 && o.y < main_y - 800) ++ahead;
  }
  const mobj_t* eye = eye_slot >= 0 ? &s_mobj[eye_slot] : nullptr;
  const i32 variant = eye ? ((eye->misc6 % 2) + 2) % 2 : 0;
  if (boss_timer == 0 && m.state == 2 && eye) {
    ahead = 0;
    m.misc4 = 0;
    // The first circling eye to run uses up the expiry; without this reset every other one would
    // start in the same frame.
    boss_timer = -1;  // one shot goes per expiry of the eye's timer
  }

  i32& countdown = m.misc4;
  trovak_t* target = trovak_player_at(m.misc3);
  // Without a live boss the state machine is skipped: the eye stays where it is but is still drawn
  // and can still be shot.
  if (eye) {
    switch (m.state) {
      case 1:
        m.state = 2;
        m.misc2 = 0;
        m.x = eye->x, m.y = eye->vr, m.z = eye->z;
        // Wide random phases for the cosines scatter the eyes round the boss, so several placed
        // together do not move as one.
        m.tx = 3571 * game_randf();
        m.ty = 19823 * game_randf();
        m.tz = 1243 * game_randf();
        countdown = 300;
        break;
      case 2:
        // Each axis closes a fraction of its gap to a swinging point, so 320 off in x moves 10
        // this frame. The uneven divisors and phase speeds keep the path from settling into a
        // plain circle.
        m.x += (eye->x + 400 * cosf(m.tx) - m.x) / 32;
        m.y += (eye->vr + 600 * cosf(m.ty) - m.y) / 22;
        m.z += (eye->z + 400 * cosf(m.tz) - m.z) / 40;
        if (ahead == 0 && eye->state > 4) {
          countdown = eye_add(countdown, -1);
          if (countdown < 1) m.state = 3, countdown = 60;
        }
        break;
      case 3: {
        // The wind-up takes the eye 500 beyond the boss and down to a height of -100; variant 1
        // also centres it between the track limits.
        m.y += (eye->vr - m.y - 500) / 32;
        m.misc2 = 1;
        m.z += (-100 - m.z) / 24;
        if (variant == 1) m.x += ((ss_xlimit_min + ss_xlimit_max) / 2 - m.x) / 24;
        countdown = eye_add(countdown, -1);
        if (countdown >= 1) break;
        // The target is drawn among the vehicles on the ground; with none there
        // is no draw and the shot stays wound up until there is one.
        i32 grounded[TROVAK_SLOTS], count = 0;
        for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
          if (s_trovak[k].active && s_trovak[k].z <= 0) grounded[count++] = k;
        }
        if (count == 0) break;
        m.state = 4;
        m.misc3 = grounded[game_rand() % count];
        target = &s_trovak[m.misc3];
        // A target less than 400 away in y leaves the heading as it was.
        if (target->y - m.y > 400) {
          if (variant == 1) {
            // boss_scratch is shared by the eyes, so each launch is turned 0.65 radians from the
            // last and they fan out. At s = 0.65 the eye moves about 8 in x and 3 in y a frame;
            // fabsf keeps the fan pointing toward larger y.
            const f32 s = boss_scratch;
            m.vr = atan2f(m.y - (m.y + fabsf(1000 * sinf(s))), m.x - (m.x + 1000 * cosf(s)));
            boss_scratch += 0.65f;
          } else {
            m.vr = atan2f(m.y - (target->y - 240), m.x - target->x);
          }
        }
        // From here vz is no speed but the height the dive eases to, 30 to 110 above the target.
        m.vz = target->z - 30 - 80 * game_randf();
        break;
      }
      case 4: {
        // Variant 0 aims anew every frame at a point 40 to 280 short of the target until it is
        // within 400, then flies straight on, which gives the player time to swerve.
        if (variant == 0 && target->y - m.y > 400) m.vr = atan2f(m.y - (target->y - 40 - 240 * game_randf()), m.x - target->x);
        const f32 speed = variant == 1 ? 10.0f : 16.0f;
        // vr points from the target back to the eye, hence the subtraction.
        m.x -= speed * cosf(m.vr);
        m.y -= speed * sinf(m.vr) / 2;
        m.z += (m.vz - m.z) / 40;
        break;
      }
      default:
        break;
    }
  }
  m.tx += 0.03f, m.ty += 0.05f, m.tz += 0.04f;

  const bool attacking = m.state == 3 || m.state == 4;
  if (m.z > -80 && attacking) {
    const i32 jx = game_rand() % 20, jy = game_rand() % 20, jz = game_rand() % 40;
    eye_spark(BULLET_DUST, m.x - 10 + (f32)jx, m.y - 10 + (f32)jy, -(f32)jz, 0, 0.5f + 0.3f * game_randf());
  }
  if (m.z > -50) {
    // Put back just above the limit, so an eye that keeps sinking scrapes along and cuts new
    // gouges each time it crosses -50.
    m.z = -51;
    if (attacking) {
      for (i32 k = 0; k < 3; ++k) mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, m.y, -10 - 20 * game_randf(), 0, 0, 0, 0);
    }
  }

  i32 image = sprite("bosses/blinkor/boss_blinkor_04");
  if (m.misc2 == 1) {
    // The picture follows the distance to camera 0: 1100 ahead gives 0, 700 ahead gives 400 / 114,
    // picture 3, and from about 400 ahead it stays at 6.
    const f32 near = 800 - ((s_mcam[0].y - 300) - m.y);
    i32 k = near > 0 ? fx_trunc(near / 114) : 0;
    k = k < 0 ? 0 : k > 6 ? 6 : k;
    image = sprite_plus("bosses/eye/boss_blinkor_attack_01", k);
  }
  if (m.state >= 4 && m.y > s_mcam[1].y - 1000) {
    for (i32 k = 0; k < 4; ++k) {
      const i32 s = mobj_spawn(MOBJ_TYPE_BOSS_BLINKOR_EYE_FAST_TRAIL, 0, m.x, m.y - 3 - 2 * (f32)k, m.z, 0, 0, 0, 0);
      if (s >= 0) s_mobj[s].fmisc2 = 0.55f;
    }
  }
  eye_small_sprite(image, m.x, m.y, m.z, 0.45f, m.vr, 2);
  eye_small_shadow(m.x, m.y, 4.65f * 0.45f);

  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 44, 44, 64, 0)) {
    eye_score_hit(125);
    eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 0, 1);
    mobj_clear(slot);
  } else if (!(m.y <= s_mcam[0].y + 40)) {
    mobj_clear(slot);
  }
  return true;
}

// ---- the level-placed eye that leaves a puddle ------------------------------------------

MOBJ_BEHAVIOUR(mobj_wave_eye_shot_standard) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 main_y = s_mcam[ss_active_cam_index].y;
  if (m.state == 1) {
    // The level passes the flight mode in health, so it must be moved out before health is zeroed
    // for its real use; one bullet hit then kills.
    m.misc2 = m.health;  // data1: the flight mode
    m.health = 0;
    m.state = 3;
    m.fmisc3 = m.y + m.x;  // data6: the weave phase
  }
  if (m.state == 3) {
    m.misc4 = 0;
    // The eye waits until it is level with or ahead of the front vehicle and within 6000 of the
    // camera. Flight starts in the same frame, as the state 2 block follows.
    if (m.y <= trovak_front_pos().y && m.y > main_y - 6000) m.state = 2;
  }
  if (m.state == 2) {
    if (m.misc4 == 0 && m.y > main_y - 300) {
      m.misc4 = 1;
      eye_fire_sound(m.x);
    }
    if (m.misc2 == 1) {
      // In mode 1 vx is the width of the weave and r its phase step, not a steady drift.
      m.x += m.vx * cosf(m.fmisc3);
      m.fmisc3 += m.r;
    } else {
      m.x += m.vx;
    }
    m.y += m.vy;
    m.z += m.vz;
    eye_small_sprite(sprite_plus("bosses/eye/boss_blinkor_attack_01", abs((i32)(s_game.frame % 12) - 6)), m.x, m.y,
                     m.z, 0.75f, m.vr, 12);
    eye_small_shadow(m.x, m.y, 4.65f * 0.75f);
    if (s_game.frame % 20 == 0 && m.z > -130) shot_dust(m, 22, 20);
    if (in_contact_band(camera, m.y)) {
      for (i32 k = 0; k < TROVAK_SLOTS && m.state == 2; ++k) {
        if (!s_trovak[k].active || !vehicle_in_box(s_trovak[k], m.x, m.y, m.z, 60)) continue;
        eye_strike_vehicle(k, m.x, m.y, 32, 32, 4, 12.5f);
        eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 0, 1);
        eye_score_hit(125);
        m.state = STANDARD_DEAD;
      }
    }
  }
  // A falling eye or a puddle takes no more hits and gives no more points.
  if (m.state < STANDARD_DEAD) {
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 180, 44, 180, 0)) {
      for (i32 k = 0; k < 3; ++k) {
        const f32 a = game_randf(), b = game_randf();
        eye_spark(BULLET_EXPLOSION, m.x - 20 + 40 * a, m.y + 12, m.z - 20 + 40 * b, 0, 1);
      }
      m.health = eye_add(m.health, -1);
      m.fmisc2 = -48;
      if (m.health < 0) {
        eye_spark(BULLET_EXPLOSION_SLIME, m.x, m.y + 12, m.z, 0, 1);
        eye_score_hit(125);
        m.state = STANDARD_DEAD, m.vy = -10, m.vz = -8;
      }
    } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 20, m.z, 180, 64, 180, 0)) {
      // A missile kills whatever health is left, and is only tested when no bullet hit this frame.
      m.health = -10;
      m.fmisc2 = -48;
      eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, m.z, 0, 1);
      eye_score_hit(250);
      m.state = STANDARD_DEAD, m.vy = -14, m.vz = -8;
    }
  }
  if (m.state == STANDARD_DEAD) {
    // The fall starts from rest, whatever vertical speed the flight or the hit left behind.
    m.vz = 0;
    m.state = 11;
  } else if (m.state == 11) {
    const f32 g = 4.65f * 1.75f;
    eye_small_sprite(sprite_plus("vfx/small_slime_explosion1", (i32)((s_game.frame / 3) % 3)), m.x, m.y, m.z, 1.75f,
                     m.vr, 2);
    eye_small_shadow(m.x, m.y, g);
    m.x += m.vx, m.y += m.vy, m.z += m.vz;
    // Gravity is added after the move: an eye at -100 reaches the ground on the 17th frame, while
    // the sideways speed dies away almost at once.
    m.vy *= 0.993f, m.vx *= 0.63f, m.vz += 0.8f;
    if (m.z >= 0) m.state = 12;
  } else if (m.state == 12) {
    ss_draw_depth_strip(sprite_plus("vfx/small_slime_explosion1", 3), 12, 1, m.x - 198.4f, m.y - 168.95f, 0,
                        m.x + 198.4f, m.y + 29.45f, 0, WHITE, 0);
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      const trovak_t& t = s_trovak[k];
      // Only vehicles on the ground, within 3 of it, stir up slime, which keeps those jumping over
      // the puddle out of it. The columns rise at the vehicle's x but at the puddle's own y.
      if (!t.active || !(t.z > -3 && t.z <= 0) || fabsf(t.x - m.x) > 100 || fabsf(t.y - m.y) > 100) continue;
      const f32 w = 12 + 12 * game_randf();
      const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf(), e = game_randf();
      bullet_fire(BULLET_COLUMN_SLIME, 0, t.x - w / 2 + w * a, m.y - 90 + 60 * b, 0, 25 + 25 * c, 32,
                  (2 + 5 * d) * (1 + e), 1, -1);
    }
  }
  // The puddle has no lifetime of its own and lasts until camera 0 has passed it by 40.
  if (!(m.y <= s_mcam[0].y + 40)) mobj_clear(slot);
  return true;
}
