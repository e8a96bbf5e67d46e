// The fortified scenery of the industrial stage: the gate of steel plates
// (284) that opens when its group of enemies is finished, the teleporter gate
// (381) that comes at the stop line and leaves once the wall turrets are
// gone, the barrier across the road (285), the office buildings (286) that
// send out foot soldiers and collapse, and the radio towers (287) that
// topple when hit or rammed. The tower's box is twice its sprite's size.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Drives five kinds of stage structure, each through a behaviour that returns false once it has
// cleared its record and true otherwise, even when it drew nothing. Smaller y is farther ahead: a
// piece is passed over while too far off, and all but the steel gate are cleared once past the
// camera. Fields change meaning with the type: vx and vy are often width and height, and misc6 is
// a hold count, a countdown or a side. The helpers for hit effects and scores read the ss_hit_
// globals, so they must follow a successful hit test.
enum : i32 {
  ST_STANDING = 2,
  ST_TOPPLING = 3,
  ST_FALLEN = 4,
  // These reuse the tower's numbers 3 and 4. That works because the gate and the tower each read
  // only the state of their own record.
  ST_ARRIVING = 3,
  ST_WAITING = 4,
  ST_LEAVING = 5,
  TELEPORT_HOLD_FRAMES = 120,
  PLATES_MAX = 4096,  // a tiny spacing from a script or a stream still ends the walk
  TYPE_KX_GRELL = 180,
  TYPE_WALL_TURRET = 306,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 TICK = 1.0f / 60.0f;
// A right angle plus 0.2 radians, about 101 degrees, so the tower turns slightly past flat before
// it counts as fallen.
const f32 FALLEN_TILT = 1.7707964f;

// Red takes the lowest byte and alpha the highest: rgba(255, 0, 0, 100) is 0x640000FF. Channels
// are not masked, so a value above 255 would spill into the next one.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
f32 frand() { return game_randf(); }
// Gives whole values from 0 to k - 1; k must not be 0.
f32 grand(u32 k) { return (f32)(game_rand() % k); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

// The first active vehicle touching a box of half width `hw`, 16 along the
// track and `depth` in height around (x, y, z); -1 none.
i32 vehicle_touching(f32 x, f32 y, f32 z, f32 hw, f32 depth) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (t.active && fabsf(t.x - x) < hw && fabsf(t.y - y) < 16 && fabsf(t.z - z) < depth) return i;
  }
  return -1;
}

i32 first_active_vehicle() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i)
    if (s_trovak[i].active) return i;
  return -1;
}

// A vehicle that drives into a standing piece is turned back from it.
void push_back(i32 i, const mobj_t& m) {
  trovak_t& t = s_trovak[i];
  // The angle runs from the piece to the vehicle, and the push has a fixed size whatever the
  // distance, twice as strong along the track as across. A vehicle directly on the near side gains
  // 2 in vy and next to nothing in vx.
  const f32 a = atan2f(t.y - m.y, t.x - m.x);
  t.vy += 2 * sinf(a);
  t.vx += cosf(a);
}

void dust(const mobj_t& m, i32 n) {
  for (i32 k = 0; k < n; ++k) {
    const f32 x = m.x - 30 + grand(60);
    const f32 y = m.y + 22 - grand(16);
    const f32 z = 50 - grand(140);
    const f32 scale = 0.2f + 0.2f * frand();
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1);
  }
}

void maybe_ring(const mobj_t& m) {
  // Half of the calls, on average, leave no ring.
  if (game_rand() % 2 != 0) return;
  const f32 vx = -20 + 40 * frand();
  const f32 vz = -16 - 20 * frand();
  mobj_spawn(MOBJ_TYPE_TROVAK_RING, 0, m.x, m.y, m.z, vx, -24, vz, 1);
}

void hit_ring() { mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1); }

void hit_burst(i32 type, f32 scale, bool turned) {
  const f32 angle = turned ? ss_random_quarter_turn() : 0;
  bullet_fire(type, angle, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, scale, -1);
}

// Whether y lies between the active camera's far edge and the camera.
bool in_view(const mobj_t& m) {
  const f32 cy = active_cam().y;
  return m.y >= cy - ss_draw_distance && m.y <= cy;
}

// Outside the wide band an object only moves to a lower slot; true then.
bool asleep(i32 slot, f32 margin) {
  // The margin wakes a piece before it reaches the draw distance. Callers return at once on true,
  // since the record may now be in another slot.
  if (s_mobj[slot].y >= active_cam().y - ss_draw_distance - margin) return false;
  mobj_move_to_lower_slot(slot);
  return true;
}

}  // namespace

// The security gate (284): plates every `r` along `vz`, opened by its group reporter (slot `tr`).
MOBJ_BEHAVIOUR(mobj_olm_security_gate) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  // This also skips the opening test below, so a gate whose group is finished while it is far off
  // opens only once it is within the draw distance.
  if (m.y < active_cam().y - ss_draw_distance) return true;
  if (m.y - m.vy - 32 < s_mcam[camera].y) {
    const i32 front = sprite("backgrounds/metal_plate"), rest = sprite("blank_2");
    // While fmisc2 counts down the plates behind the front one are white, otherwise dark grey; the
    // front plate is white either way.
    const u32 grey = m.fmisc2 > 0 ? WHITE : rgba(55, 55, 55, 255);
    for (i32 u = 0; u < PLATES_MAX; ++u) {
      const f32 k = (f32)u * m.r;
      // Here vz is the depth of the row, not a speed: with r 100 and vz 300 plates stand at 0, 100
      // and 200. A depth of 0 draws none.
      if (!(k < m.vz)) break;
      ss_draw_scaled_sprite(ss_sprite_bank, u == 0 ? front : rest, 1, 0, m.x, m.y - k - 32, m.z, m.vx / 2, m.vy, m.vx,
                            m.vy, u == 0 ? WHITE : grey, 12, 0, 0, 0);
      // Without a positive spacing k would never advance, so the walk ends after the front plate
      // instead of drawing it up to the cap.
      if (!(m.r > 0)) break;
    }
  }
  if (m.fmisc2 > 0) m.fmisc2 -= 1;
  // Either way of opening will do: the gate's own health used up, or the group finished. The
  // reporter's slot is kept in a float field, hence the truncation.
  if (m.health < 1 || mobj_group_done(fx_trunc(m.tr))) {
    for (i32 k = 0; k < 2; ++k) {
      const f32 x = m.x - m.vx / 2 + frand() * m.vx;
      const f32 y = m.y - 10 + 30 * frand();
      const f32 z = -frand() * fabsf(m.vy);
      mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, x, y, z, 0, 2.0f, 0, 0);
      const f32 vz = 20 * frand();
      const f32 turn = ss_random_quarter_turn();
      const f32 scale = 0.8f + 0.8f * frand();
      bullet_fire(BULLET_EXPLOSION_LARGE, turn, x, y, z, 0, 0, vz, scale, -1);
    }
    mobj_clear(slot);
    return false;
  }
  return true;
}

// The teleporter gate (381): comes at the stop line, leaves 120 frames after
// the last wall turret while its reporter (slot `health`) lives.
MOBJ_BEHAVIOUR(mobj_security_gate_doran) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cy = active_cam().y;
  if (m.y > cy) {
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) {
    m.fmisc2 = 0;
    m.misc6 = 0;
    m.state = 2;
  }
  if (m.y < cy - ss_draw_distance) return true;
  if (m.state == 2) {
    // Nothing is drawn before this point; the leader has to come within 100 of the stop line, or
    // pass it, to start the arrival.
    if (!(trovak_leader_pos().y < ss_y_stop + 100)) return true;
    m.state = ST_ARRIVING;
  }
  if (m.state == ST_ARRIVING) {
    // fmisc2 is a clock in seconds, and the three eases run over its first second: fmisc3 is the
    // height still to drop, vy a stretch of the sprite and ty the width of gate and beam.
    m.fmisc2 += TICK;
    m.fmisc3 = math_ease_clamped(m.fmisc2, 0, 1, 2000, 0, MATH_EASE_EXPO_IN);
    m.vy = math_ease_clamped(m.fmisc2, 0, 1, 1.5f, 1, MATH_EASE_EXPO_IN);
    m.ty = math_ease_clamped(m.fmisc2, 0, 1, 0, 1, MATH_EASE_EXPO_IN);
    // Relies on the clamped ease ending at 0; the offset is then pinned and the gate rests.
    if (m.fmisc3 <= 0) {
      sound_play_by_name("sfx_boss_qr_green_teleport", nullptr);
      m.fmisc3 = 0;
      m.state = ST_WAITING;
    }
  } else if (m.state == ST_WAITING) {
    m.vy = 1;
    const mobj_t& reporter = *mobj_at(m.health);
    // The slot in health may be empty or hold another kind of object, so state and type are both
    // checked before the missing turrets count as a win.
    if (reporter.state > 0 && reporter.type == MOBJ_TYPE_GROUP_REPORTER && mobj_type_count(TYPE_WALL_TURRET) < 1) {
      // The clock must restart here, because the departure eases also run from 0 to 1 on it.
      m.fmisc2 = 0;
      m.state = ST_LEAVING;
    }
  } else if (m.state == ST_LEAVING) {
    if (m.misc6 < TELEPORT_HOLD_FRAMES) {
      m.misc6 += 1;
      // The sound plays once, on the call that brings the count to 120; the rise starts on the
      // call after.
      if (m.misc6 == TELEPORT_HOLD_FRAMES) sound_play_by_name("sfx_boss_qr_green_teleport", nullptr);
    } else {
      m.fmisc2 += TICK;
      m.fmisc3 = math_ease_clamped(m.fmisc2, 0, 1, 0, 2000, MATH_EASE_EXPO_OUT);
      m.vy = math_ease_clamped(m.fmisc2, 0, 1, 1, 1.5f, MATH_EASE_EXPO_OUT);
      m.ty = math_ease_clamped(m.fmisc2, 0, 1, 1, 0, MATH_EASE_EXPO_IN);
      if (m.fmisc3 >= 2000) {
        mobj_clear(slot);
        return false;
      }
    }
  }
  m.fmisc1 += TICK;
  // The clamp comes before the cast because turning a negative float into an unsigned value is
  // undefined. The same number goes into all four channels, so the beam's colour and alpha pulse
  // together.
  const u32 g = (u32)clampf(math_oscillate(90, 160, 5, 0, m.fmisc1), 0, 255);
  const f32 w = 256 * m.ty;
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, sprite("vfx/green_beam"), 1, 0, m.x, m.y - 1, m.z - 136, w / 2, 8000, w, 8000,
                        rgba(g, g, g, g), 3, 0, 0, -2);
  ss_draw_scaled_sprite(bank, sprite("entrance_05"), 1, 0, m.x, m.y, m.z - m.fmisc3, 256, 2 * w * m.vy, 2 * w,
                        2 * w * m.vy, WHITE, 13, 0, 0, -1);
  return true;
}

// The barrier across the road (285): shot down or rammed it breaks.
MOBJ_BEHAVIOUR(mobj_olm_security_barrier) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.misc8 = sprite("props/barrier");
  if (m.state == 1) m.state = 2;
  if (asleep(slot, 0)) return true;
  const f32 cy = active_cam().y;
  if (!(m.y < cy)) {
    mobj_clear(slot);
    return false;
  }
  const f32 w = (f32)fx_trunc(m.vx), h = (f32)fx_trunc(m.vy);
  // Six copies, one unit apart along the track, give the flat sprite some thickness.
  for (i32 k = 0; k < 6; ++k)
    ss_draw_scaled_sprite(ss_sprite_bank, m.misc8, 1, 0, m.x, m.y - (f32)k, m.z - h, w / 2, 0, w, h, WHITE, 12, 0, 0, 0);
  if (m.misc6 > 0) m.misc6 -= 1;
  if (cy - m.y < 4000) {
    // Health below 0 means it was shot down, and any active vehicle then serves as the trigger.
    // Damage is dealt further down, so the break comes on a later call: from health 5, one missile
    // or six shots are needed.
    const i32 v = m.health < 0 ? first_active_vehicle() : vehicle_touching(m.x, m.y, m.z, m.vx / 2 + 30, m.vy);
    if (v >= 0) {
      // Only a barrier that was really rammed pushes back; for one shot down, v may be a vehicle
      // nowhere near it.
      if (m.health >= 0) push_back(v, m);
      // Loudness falls off over 2000 units: 1000 away gives a fade of 0.5 and a level of 0.4.
      // Within 100 of the calling camera the full 0.8 is used.
      f32 fade = clampf(fabsf(s_mcam[0].y - 160 - m.y) / 2000, 0, 1);
      if (fabsf(m.y - s_mcam[camera].y) < 100) fade = 0;
      // The old voice has to be stopped before its handle is overwritten below, or nothing here
      // could stop it any more.
      sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
      sound_override_t o;
      sound_override_init(&o);
      o.bus = 0;
      o.protect = 0;
      o.volume_db = ss_linear_db(0.8f * (1 - fade));
      ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_prop_rock_large_debris"), &o);
      dust(m, 3 + (i32)(game_rand() % 4));
      mobj_spawn_n(18 + (i32)(game_rand() % 18), MOBJ_TYPE_DEBRIS_ROCK, 0, m.x, m.y, m.z, 0, 0, 0, 0);
      maybe_ring(m);
      mobj_clear(slot);
      return false;
    }
  }
  bool hit = false;
  // Missiles are tested first and shots only if none hit, so a frame costs the barrier 10 or 1,
  // never both.
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 20, m.z - m.vy / 2, m.vx / 2, 64, m.vy / 2, 0)) {
    hit_ring();
    bullets_release_target(slot);
    hit_burst(BULLET_EXPLOSION_SMALL, 2, true);
    m.health -= 10;
    hit = true;
  } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2, 0)) {
    hit_ring();
    hit_burst(BULLET_EXPLOSION, 2, false);
    m.health -= 1;
    hit = true;
  }
  if (hit) {
    m.fmisc2 = 3;
    score_hitter(20);
    m.misc6 = 16;
  }
  return true;
}

// An office building (286): look 0 sends out foot soldiers; shot or rammed it collapses.
MOBJ_BEHAVIOUR(mobj_olm_security_building) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // The look is held in r: 1 is the tall office, anything else the low one, which alone sends out
  // soldiers.
  const bool tall = fx_trunc(m.r) == 1;
  m.misc8 = sprite(tall ? "props/office_1b" : "props/office_1");
  if (m.state == 1) m.state = 2;
  if (asleep(slot, 500)) return true;
  if (m.y > active_cam().y) {
    mobj_clear(slot);
    return false;
  }
  if (!in_view(m)) return true;
  // The tall office is drawn and shot at with twice the height in vy, while the vehicle test below
  // uses vy itself.
  const f32 w = (f32)fx_trunc(m.vx), h = (f32)fx_trunc(m.vy) * (tall ? 2 : 1);
  for (i32 k = 0; k < 10; ++k)
    ss_draw_scaled_sprite(ss_sprite_bank, m.misc8, 1, 0, m.x, m.y - 3 * (f32)k, m.z, w / 2, h, w, h, WHITE, 13, 0, 0, 0);
  bool collapse = false;
  const i32 v = vehicle_touching(m.x, m.y, m.z, m.vx / 2 + 30, m.vy);
  if (v >= 0) {
    if (m.health >= 0) push_back(v, m);
    // Contact brings the building down whatever its health; health decides only whether the
    // vehicle is pushed back.
    collapse = true;
  } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 20, m.z - h, m.vx / 2, h, h, 0)) {
    bullets_release_target(slot);
    hit_burst(BULLET_EXPLOSION_SMALL, 1, false);
    score_hitter(20);
    hit_ring();
    collapse = true;
  } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - h, m.vx / 2, h, h, 0)) {
    hit_burst(BULLET_EXPLOSION, 1, false);
    // A missile needs a single hit, but shots wear health down past 0: with health 3 the fourth
    // shot collapses it, and only that one scores.
    m.health -= 1;
    if (m.health < 0) {
      score_hitter(20);
      collapse = true;
    }
    hit_ring();
  }
  if (collapse) {
    ss_play_debris_sound(&m);
    dust(m, 3 + (i32)(game_rand() % 2));
    mobj_spawn_n(10 + (i32)(game_rand() % 5), MOBJ_TYPE_DEBRIS_BUILDING, 0, m.x, m.y, m.z, 0, 0, 0, 0);
    maybe_ring(m);
    for (i32 k = 0; k < 5; ++k) {
      const f32 x = m.x - 50 + 100 * frand();
      const f32 y = m.y - 20 + 40 * frand();
      const f32 z = m.z - 10 - 100 * frand();
      mobj_spawn(MOBJ_TYPE_OLM_POOR_GRELL, 0, x, y, z, 0, 0, 0, 2);
    }
    mobj_clear(slot);
    return false;
  }
  // The difference is negative while the building is still ahead, so soldiers come out from then
  // until the leader is 1000 past it. The shared frame counter makes low offices send them on the
  // same frame.
  if (!tall && m.y - trovak_leader_pos().y < 1000 && s_game.frame % 120 == 0) {
    const f32 y = m.y - 50 + (f32)(game_rand() % 101);
    mobj_spawn(TYPE_KX_GRELL, 0, m.x + 50, y, 0, 0, 0, 0, 0);
  }
  return true;
}

// A radio tower (287): hit or rammed it topples away from the road's middle.
MOBJ_BEHAVIOUR(mobj_olm_security_tower) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  m.misc8 = sprite("Tesk/Industrial/radio_tower_1");
  // A missing sprite gives a size of 0, and with no height the vehicle test cannot succeed.
  const vec2 size = m.misc8 >= 0 ? sprite_get_size(bank, m.misc8) : vec2{0, 0};
  m.vx = 2 * size.x, m.vy = 2 * size.y;
  if (m.state == 1) {
    m.state = ST_STANDING;
    m.misc7 = 0;
    m.r = 0;
    m.tr = 0.01f;
    // The side is chosen once, from the starting x, and sets the sign of the turn for the whole
    // fall.
    m.misc6 = m.x >= 800 ? 1 : -1;
  }
  if (asleep(slot, 500)) return true;
  if (m.health < 0 || m.y > active_cam().y) {
    mobj_clear(slot);
    return false;
  }
  if (!in_view(m)) return true;
  // Read before the state can change, so the tower is drawn on the frame it lands and on one more
  // before it is cleared.
  const bool fallen_before = m.state == ST_FALLEN;
  // Counting through u32 lets the value wrap, where signed overflow would be undefined.
  m.misc7 = (i32)((u32)m.misc7 + 1u);
  const f32 dir = m.misc6 < 0 ? -1.0f : 1.0f;
  // Height at which the tower is drawn: 0 while it stands or turns, half its height on the landing
  // frame, half its width on the last.
  f32 zd = 0;
  if (m.state == ST_STANDING) {
    const i32 leader = trovak_leader_index();
    // The leader is checked before it is looked up, as there may be none. Any active vehicle can
    // do the ramming, not just the leader.
    if (leader >= 0 && m.y - trovak_at(leader)->y < 1000 && vehicle_touching(m.x, m.y, m.z, m.vx / 2 + 30, m.vy) >= 0)
      m.state = ST_TOPPLING;
    if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2, 0) ||
        mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2, 0)) {
      hit_burst(BULLET_EXPLOSION, 1, false);
      m.health -= 1;
      score_hitter(10);
      m.state = ST_TOPPLING;
      hit_ring();
    }
    // The negative half of the wave is cut to 0, so the lamp blinks: a cycle is about 75 frames,
    // and it is dark for half of them.
    const f32 a = clampf(cosf((f32)s_game.frame / 12), 0, 1);
    const i32 flare = sprite("vfx/flare");
    const vec2 fs = flare >= 0 ? sprite_get_size(bank, flare) : vec2{0, 0};
    const f32 fw = a * 2 * fs.x, fh = a * 2 * fs.y;
    ss_draw_scaled_sprite(bank, flare, 1, active_cam().x / 128, m.x + (m.vx / 2) * dir, m.y, m.z - m.vy, fw / 2,
                          fh / 2, fw, fh, rgba(255, 0, 0, 100), 3, 0, 0, 0);
  } else if (m.state == ST_TOPPLING) {
    if (m.misc7 % 30 == 0) {
      const f32 x = m.x - 50 + 100 * frand();
      const f32 z = m.z - 100 * frand();
      const f32 scale = 0.25f + 0.25f * frand();
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, x, m.y + 30, z, 0, 0, 0, scale, -1);
    }
    // The turn speeds up by 1% a frame. From 0.01 the angle after n frames is 1.01^n - 1, which
    // passes the fallen tilt on frame 103.
    m.r -= m.tr * dir;
    m.tr *= 1.01f;
    if (fabsf(m.r) >= FALLEN_TILT) {
      for (i32 k = 0; k < 5; ++k) {
        // Puffs are laid out from the foot at fifths of the tower's height, towards smaller x when
        // dir is 1, each shifted by up to 49.
        const f32 x = m.x - (m.vy / 5) * (f32)k * dir + grand(50);
        const f32 scale = 0.2f + 0.2f * frand();
        bullet_fire(BULLET_DUST, 0, x, m.y + 10, 0, 0, 0, 0, scale, -1);
      }
      m.state = ST_FALLEN;
      zd = m.vy / 2;
    }
  } else {
    zd = m.vx / 2;
  }
  for (i32 k = 0; k < 4; ++k)
    ss_draw_scaled_sprite(bank, m.misc8, 1, m.r, m.x, m.y - (f32)k, zd, m.vx / 2, m.vy, m.vx, m.vy, WHITE, 13, 0, 0, 0);
  if (fallen_before) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
