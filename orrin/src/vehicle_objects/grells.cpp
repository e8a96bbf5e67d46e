// The grell foot soldiers of the vehicle stages: the rocket grell by the road
// (151) that cannot be shot, the big rocket grell (152), alone or riding a
// red tank, that one hit knocks flying, their small (153) and big (154)
// rockets that arc onto a vehicle's position, the tank grell (149) that pops
// out of a convoy carrier's hatch and throws bombs, and its bomb (150).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data1 misc2, data2 misc3, data5 fmisc2,
// data6 fmisc3, data7 misc5, data8 misc6, data10 misc8). A vehicle's
// along-track position on the bikes' stages is y + fmisc1 + y_offset, its
// jump height its companion record's y_offset.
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
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

// STEP_WAITING lies outside the hatch's steps 0 to 5, so mobj_tank_grell can hold the cycle back
// until the vehicles are near. HATCH_CLOSED is the last of the door's five images, 0 being the
// open one.
enum : i32 {
  TYPE_CAR_GRELL = 5,
  TYPE_CRYSTAL_CARRIER = 216,
  TYPE_TANK_CARRIER = 217,
  FIRE_PERIOD = 40,
  BIG_MISSILES_PER_PLAYER = 4,
  KNOCKOUT_POINTS = 150,
  MISSILE_POINTS = 150,
  JUMP_POINTS = 100,
  DEATH_FRAMES = 12,
  STEP_WAITING = 255,
  HATCH_CLOSED = 4,
  BOMB_DAMAGE = 25,
  BATTLE_MACHINE_PROGRESS = 17,
  SS_BANK_BRAWLER = 4,
};
// Added to the bomb's progress once a frame: 71 steps give 0.994 and the 72nd 1.008, so a bomb is
// drawn on 72 frames and bursts on the next.
constexpr f32 BOMB_STEP = 0.014f;
constexpr f32 BOMB_WIDTH = 138.925f;

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }
f32 frand() { return game_randf(); }
i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
i32 brawler_frame(const char* name, i32 k) {
  const i32 first = ss_sprite_cached(SS_BANK_BRAWLER, name);
  // A failed lookup stays -1; adding k to it would turn it into the index of some unrelated
  // sprite.
  return first < 0 ? -1 : first + k;
}
bool battle_machines() { return ss_player_type == SS_PLAYER_TROVAK; }

void score_hitter(i32 points) {
  // The owner is a global left by the last hit test, so this must run before another test replaces
  // it. A negative owner scores for nobody.
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
}

void blast(i32 type, f32 x, f32 y, f32 z, f32 size) {
  const f32 turn = ss_random_quarter_turn();
  bullet_fire(type, turn, x, y, z, 0, 0, 0, size, -1);
}

// The quadratic curve from a through c to b at t.
ss_point3_t bezier(const ss_point3_t& a, const ss_point3_t& c, const ss_point3_t& b, f32 t) {
  // The three weights add up to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so the curve passes
  // halfway between c and the middle of a and b. A t a little over 1 simply carries on past b,
  // which the callers use.
  const f32 u = 1 - t;
  return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y,
          u * u * a.z + 2 * u * t * c.z + t * t * b.z};
}

// The pan of a sound from the grell's side of the camera.
void play_panned(const char* name, f32 x) {
  sound_override_t o;
  sound_override_init(&o);
  // The output range is reversed because the difference is camera minus grell: with the camera at
  // 100 and the grell at 500 it is -400, which gives a pan of 0.5.
  o.pan = math_remap_clamped(active_camera().x - x, -800, 800, 1, -1);
  sound_play_by_name(name, &o);
}

// ---- rocket grells ---------------------------------------------------------------------

// A rocket at a vehicle in the track's limits, on the grell's firing frames
// while the leader is 400 to 3800 behind it.
void rocket_fire(i32 slot, const mobj_t& m, bool big) {
  // The slot staggers the grells: 357 leaves 37 when divided by 40, so slot 0 fires on frame 0,
  // slot 1 on frame 3 and slot 2 on frame 6.
  if ((s_game.frame + 357u * (u32)slot) % FIRE_PERIOD != 0) return;
  const f32 leader_y = trovak_leader_pos().y;
  // The vehicles drive towards smaller y, so a leader still approaching has the larger y. Written
  // as a negated range, the test also turns away a position that is not a number.
  if (!(leader_y > m.y + 400 && leader_y < m.y + 3800)) return;
  // The cap is shared by all the big grells: with two players no new rocket is fired while eight
  // are in the air.
  if (big && mobj_type_count(MOBJ_TYPE_BIG_GRELL_MISSILE) >= BIG_MISSILES_PER_PLAYER * (i32)players_get_count()) return;
  const i32 target = trovak_random_in_x_range(ss_xlimit_min, ss_xlimit_max);
  if (target < 0) return;
  const trovak_t& t = *trovak_at(target);
  const f32 height = big ? 147 * m.r : 86 * m.r;
  // The last three coordinates fill the velocity words, but mobj_grell_missile reads them as the
  // end of the curve. The target's position is thus fixed at firing, and a vehicle that moves on
  // can escape.
  mobj_spawn(big ? MOBJ_TYPE_BIG_GRELL_MISSILE : MOBJ_TYPE_GRELL_MISSILE, 0, m.x + 20 * m.r - 1, m.y,
             m.z - height + 17 * m.r, t.x, t.y, t.z, 0);
}

// The big grell knocked out: a blast, the flight set off.
void knock_out(mobj_t& m, f32 x, f32 y, f32 z) {
  blast(BULLET_EXPLOSION, x, y + 10, z, 5);
  // misc3 switches mobj_big_rpg_grell from standing to the death flight, and misc6 is the clock of
  // that flight, so it must start at 0.
  m.misc3 = 1;
  m.misc6 = 0;
  const f32 a = frand(), b = frand(), c = frand();
  // Up the track by 5 to 13 a frame, into the air by 8 to 20 (negative z is up) and up to 16 to
  // either side.
  m.vy = -5 - 8 * a;
  m.vz = -8 - 12 * b;
  m.vx = 32 * c - 16;
}

// Whether the big grell's `health` names a live red tank (or none at all: it stands alone).
bool rides_live_tank(const mobj_t& m) {
  if (m.health < 0) return true;
  const mobj_t& tank = *mobj_at(m.health);
  // The type is checked as well as the state because a freed slot can be taken by another object.
  // Either change makes the caller knock the grell off.
  return tank.state > 0 && tank.type == MOBJ_TYPE_RED_TANK;
}

// ---- missiles --------------------------------------------------------------------------

void missile_burst(i32 slot, const mobj_t& m) {
  for (i32 i = 0; i < 4; ++i) {
    // Separate variables fix the order of the random draws; inside one call's arguments C++ leaves
    // that order open.
    const f32 a = frand(), b = frand(), c = frand();
    // The blasts are scattered about the end of the curve, held in vx and vy, not about the
    // rocket's present position. At the end of a normal flight the two nearly coincide.
    blast(BULLET_EXPLOSION_LARGE, m.vx - 30 + 60 * a, m.vy - 10 + 30 * b, -110 + 60 * c, 0.35f);
  }
  // m is the record in this slot, so it is cleared only after the last read from it.
  mobj_clear(slot);
}

void missile_end_with_fire(i32 slot, f32 x, f32 y, f32 z, f32 dy) {
  blast(BULLET_EXPLOSION, x, y + dy, z, 5);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 1, x, y + 12, z, 26, 0.92f, 0, 0);
  mobj_clear(slot);
}

// ---- the tank grell ---------------------------------------------------------------------

// Carriers destroyed so far, from the convoy manager (a free record gives 0);
// 17 on the battle machines' stages.
i32 convoy_progress() {
  if (battle_machines()) return BATTLE_MACHINE_PROGRESS;
  const mobj_t& manager = *mobj_at(ss_crystal_manager_slot);
  const f32 n = manager.x - (f32)manager.health;
  // The count is the manager's x less its health: 12 - 9 gives 3. The range test comes before the
  // cast, so a huge value or one that is not a number gives 0 and is never converted.
  return n > 0 && n < 1000 ? (i32)n : 0;
}

void next_step(mobj_t& m, i32 step) {
  // The clock restarts with the step, so each time limit in tank_grell_steps counts from the
  // step's own start; its first frame there sees a clock of 1.
  m.misc2 = step;
  m.misc6 = 0;
}

void draw_grell(const mobj_t& k, const mobj_t& m, i32 image) {
  // The grell is placed from the carrier k, at the same offsets as the hatch, and so rides along
  // with it. fmisc2 is its depth below full height: 80 at the start of a rise, near 0 when it is
  // out.
  ss_draw_scaled_sprite(SS_BANK_BRAWLER, image, 1, 0, k.x + 18.51f, k.y + 44, k.z - 165 + m.fmisc2, 241, 482, 482,
                        482, WHITE, SS_EFFECT_FOG, 0, 0, 0);
}

void draw_carried_bomb(const mobj_t& k, const mobj_t& m) {
  const i32 bomb = brawler_frame("props/bomb/bomb_01", (i32)((s_game.frame / 4) % 5));
  ss_draw_scaled_sprite(SS_BANK_BRAWLER, bomb, 1, 0, k.x + 18.51f, k.y + 43, k.z - 200 + m.fmisc2, BOMB_WIDTH / 2,
                        BOMB_WIDTH / 2, BOMB_WIDTH, BOMB_WIDTH, WHITE, SS_EFFECT_FOG, 0, 0, 0);
}

// Steps 3 and 5: the grell drops into the hatch.
void duck(mobj_t& m, i32 image, const mobj_t& k) {
  // The fall gathers 0.75 a frame, so from a depth of 0 the cap of 100 is reached on the 16th
  // frame. The step before must have set fmisc3 to 0, or the fall starts at the old speed.
  m.fmisc3 += 0.75f;
  m.fmisc2 = fminf(m.fmisc2 + m.fmisc3, 100);
  draw_grell(k, m, image);
}

// One frame of the hatch's cycle.
void tank_grell_steps(mobj_t& m, const mobj_t& k, i32 n) {
  // Stopping at the largest value avoids signed overflow, which is undefined.
  if (m.misc6 < INT32_MAX) m.misc6 += 1;
  const i32 clock = m.misc6;
  // More destroyed carriers shorten the steps: n = 5 gives 130 frames. On the battle machines'
  // stages the limit of 0 is met on the first frame.
  const i32 open_time = battle_machines() ? 0 : 180 - 10 * n;
  switch (m.misc2) {
    case 0:
      // The door moves one image every third frame, so a full closing from 0 to 4 takes 12 frames.
      // Step 1 runs the same count downwards.
      if (clock % 3 == 0 && m.misc5 < HATCH_CLOSED) m.misc5 += 1;
      if (clock >= open_time) next_step(m, 1);
      break;
    case 1:
      if (clock % 3 == 0 && m.misc5 > 0) m.misc5 -= 1;
      if (clock >= 180 - 10 * n) {
        m.fmisc2 = 80;
        // The battle machines' stages leave out the peek and the duck of steps 2 and 3 and go
        // straight to the bomb.
        if (battle_machines()) {
          next_step(m, 4);
          m.misc3 = 0;
        } else {
          next_step(m, 2);
          play_panned("sfx_grell_vox_appear_D", k.x);
        }
      }
      break;
    case 2:
      draw_grell(k, m, brawler_frame("grells/patroller/spawn_hiding_01", clock / 8 < 12 ? clock / 8 : 12));
      // The remaining depth shrinks by 8% a frame, a quick rise that slows at the top: from 80 to
      // about 35 in ten frames.
      m.fmisc2 *= 0.92f;
      if (clock >= 240 - 10 * n) {
        next_step(m, 3);
        m.fmisc2 = m.fmisc3 = 0;
      }
      break;
    case 3:
      duck(m, brawler_frame("grells/patroller/carry_land_01", 0), k);
      if (clock >= 60) {
        next_step(m, 4);
        m.fmisc2 = 80;
        m.misc3 = 0;
      }
      break;
    case 4:
      draw_grell(k, m, brawler_frame(m.misc3 ? "grells/patroller/spawn_cheer_06" : "grells/patroller/carry_walk_01", 0));
      m.fmisc2 *= 0.92f;
      if (m.misc3 == 0) draw_carried_bomb(k, m);
      if (m.misc3 == 0 && clock >= 180 - 10 * n) {
        // The flag goes up before the spawn is tried, so a full pool costs the grell this bomb
        // instead of making it try again every frame. It also swaps the carrying image for the
        // cheer.
        m.misc3 = 1;
        const i32 b = mobj_spawn(MOBJ_TYPE_TANK_GRELL_BOMB, 0, k.x + 18.51f, k.y + 44 + 10.035f - 4,
                                 k.z - 65 - 100 + m.fmisc2, 0, 0, 0, 0);
        if (b >= 0) s_mobj[b].fmisc2 = m.fmisc2;
        play_panned("sfx_grell_throw_bomb", k.x);
      }
      // The throw comes first and the cheer fills the rest: with n = 5 the bomb leaves at 130 and
      // the step ends at 185.
      if (clock >= 220 - 7 * n) {
        next_step(m, 5);
        m.fmisc3 = 0;
        play_panned("sfx_grell_vox_appear_A", k.x);
      }
      break;
    case 5:
      duck(m, brawler_frame("grells/patroller/carry_land_01", 0), k);
      if (clock >= 120) {
        // Past three destroyed carriers the grell comes straight back up with a new bomb, the
        // hatch left as it is; otherwise step 0 shuts the hatch first.
        next_step(m, n > 3 ? 4 : 0);
        if (n > 3) m.fmisc2 = 80, m.misc3 = 0;
      }
      break;
    default:
      // Any other step a damaged record holds starts the cycle again.
      next_step(m, 0);
      break;
  }
}

bool live_carrier(const mobj_t& k) {
  return k.state > 0 && (k.type == TYPE_CRYSTAL_CARRIER || k.type == TYPE_TANK_CARRIER);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_rpg_grell) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 r = m.r;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("grelle_rpg"), 1, 0, m.x, m.y, m.z, 39 * r, 86 * r, 78 * r, 86 * r,
                        WHITE, SS_EFFECT_FOG, 0, 0, 0);
  rocket_fire(slot, m, false);
  if (m.y > active_camera().y + 3000) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_big_rpg_grell) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 r = m.r;
  if (m.misc3 == 0) {
    ss_draw_scaled_sprite(ss_sprite_bank, sprite("rpg_grell/biggrell"), 1, 0, m.x, m.y, m.z, 53 * r, 147 * r, 106 * r,
                          147 * r, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    rocket_fire(slot, m, true);
    // The tank is tested before the shots, so a grell thrown off by the loss of its tank scores
    // for nobody, while a shot one pays the hitter.
    if (!rides_live_tank(m)) {
      knock_out(m, m.x, m.y, m.z - 73.5f * r);
    } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - 73.5f * r, 53 * r, 32, 73.5f * r, 0)) {
      knock_out(m, ss_hit_x, ss_hit_y, ss_hit_z);
      score_hitter(KNOCKOUT_POINTS);
    }
  } else {
    // DEATH_FRAMES serves both as frames per image and as the number of images, so the flight
    // lasts 12 x 12 = 144 frames.
    const i32 frame = m.misc6 >= 0 ? m.misc6 / DEATH_FRAMES : 0;
    if (frame >= DEATH_FRAMES) {
      mobj_clear(slot);
      return true;
    }
    const i32 first = sprite("rpg_grell/MegaGrell_Death_04");
    ss_draw_scaled_sprite(ss_sprite_bank, first < 0 ? -1 : first + frame, 1, 0, m.x, m.y, m.z, 128 * r, 238 * r,
                          256 * r, 256 * r, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    mobj_draw_shadow(m.x, m.y, 128 * r, 12 * r);
    m.misc6 = m.misc6 < 0 ? 1 : m.misc6 + 1;
    m.x += m.vx, m.y += m.vy, m.z += m.vz;
    m.vz += 0.35f;
    // Positive z is below the ground. The overshoot is mirrored back above it and 73% of the speed
    // is kept, so a fall at 10 rebounds at 7.3.
    if (m.z > 0) {
      m.z = -m.z;
      m.vz *= -0.73f;
    }
  }
  if (m.y > active_camera().y + 3000) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_grell_missile) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool big = m.type == MOBJ_TYPE_BIG_GRELL_MISSILE;
  if (m.state == 1) {
    m.state = 2;
    // Progress gained per frame: 0.008 to 0.0103 makes the flight last about 97 to 125 frames.
    m.fmisc3 = 0.008f + 0.0023f * frand();
    const f32 a = frand();
    // The control point lies 50 left to 650 right of the middle, only 100 from the grell along the
    // track and 180 above the mean height, so rockets at one target still take different arcs.
    m.tx = (m.x + m.vx) / 2 - 50 + 700 * a;
    m.ty = m.y + 100;
    m.tz = (m.z + m.vz) / 2 - 180;
  }
  // x, y and z keep the launch point for the whole flight; the position is worked out afresh from
  // the progress each frame and is not stored in the record.
  const ss_point3_t from = {m.x, m.y, m.z}, via = {m.tx, m.ty, m.tz}, to = {m.vx, m.vy, m.vz};
  const f32 t = m.fmisc2 >= 0 ? m.fmisc2 : 0;
  // A step that is no positive number (a damaged record) ends the flight at once.
  if (!(t <= 1) || !(m.fmisc3 > 0)) {
    missile_burst(slot, m);
    return true;
  }
  const ss_point3_t p = bezier(from, via, to, t), ahead = bezier(from, via, to, t + 0.005f);
  const f32 smoke = big ? 0.06f : 0.03f;
  for (const ss_point3_t& s : {p, ahead}) {
    const f32 a = frand(), b = frand(), c = frand();
    bullet_fire(BULLET_FIRE_ORANGE, 0, s.x - 10 + 20 * a, s.y + 1, s.z - 10 + 20 * b, 0, 0, 0, smoke + smoke * c, -1);
  }
  if (big) bullet_fire(BULLET_PROBE, (f32)slot, p.x, p.y + 1, p.z, 0, 0, 0, 1, -1);
  const f32 w = big ? 60.0f : 30.0f;
  // The slot in the angle puts rockets fired together out of step as they spin.
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("grelle_rpg_m"), 1, m.r + 339.0f * (f32)slot, ahead.x, ahead.y + 2,
                        ahead.z, w / 2, w / 6, w, w / 3, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  m.r += 0.1f;
  if (big) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      const trovak_t& v = s_trovak[k];
      // The negated comparisons also skip a vehicle whose distance is not a number. The first
      // match in slot order ends the rocket, so one rocket strikes one vehicle.
      if (!v.active || !(fabsf(v.x - p.x) < 65) || !(fabsf(v.y - p.y) < 56) || !(fabsf(v.z - p.z) < 55)) continue;
      trovak_spawn_hit(k, 10, v.x < p.x ? -2.0f : 2.0f, 0);
      missile_end_with_fire(slot, p.x, p.y, p.z, 20);
      return true;
    }
  }
  if (mobj_shot_test(p.x, p.y, p.z, 80, 32, 80) >= 0) {
    score_hitter(MISSILE_POINTS);
    missile_end_with_fire(slot, ss_hit_x, ss_hit_y, ss_hit_z, 10);
    return true;
  }
  m.fmisc2 = t + m.fmisc3;
  if (m.fmisc2 > 1) missile_burst(slot, m);
  return true;
}

MOBJ_BEHAVIOUR(mobj_tank_grell) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mobj_t& k = *mobj_at(m.health);
  // The grell's health is the slot of its carrier. On the battle machines' stages it also goes
  // once the carrier is more than 200 behind the leader.
  if (!live_carrier(k) || (battle_machines() && k.y > trovak_leader_pos().y + 200)) {
    mobj_clear(slot);
    return true;
  }
  if (k.misc2 != 0 && !battle_machines()) {
    const i32 g = mobj_spawn(TYPE_CAR_GRELL, 0, k.x, k.y + 130 + 10.035f, k.z - 125 + 175.5517f, 0, 0, 0, 0);
    if (g >= 0) {
      mobj_t& grell = s_mobj[g];
      grell.state = 2 + game_rand() % 3;
      const f32 a = frand(), b = frand(), c = frand(), d = frand();
      grell.vz = -10 - 5 * a;
      grell.vx = 20 * b - 10;
      grell.vy += 0.25f * c;
      grell.r = 360 * d;
    }
    mobj_clear(slot);
    return true;
  }
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = HATCH_CLOSED;
    m.misc6 = 0;
    m.misc2 = STEP_WAITING;
  }
  const i32 n = convoy_progress();
  if (m.misc2 == STEP_WAITING) {
    const f32 reach = battle_machines() ? 2200.0f : 800.0f;
    // A leader already past the carrier gives a negative distance, which also starts the cycle.
    if (trovak_leader_pos().y - k.y < reach) next_step(m, 0);
  }
  // misc5 is added to the first door sprite below, so a value outside 0 to 4 would draw some other
  // picture. It is checked again after the steps have run.
  if (m.misc5 < 0 || m.misc5 > HATCH_CLOSED) m.misc5 = HATCH_CLOSED;
  if (m.misc5 < HATCH_CLOSED) {
    // Three patches 30 wide, set 30 apart, make a dark opening 90 wide behind the 76.8 wide door.
    for (i32 i = 0; i < 3; ++i) {
      ss_draw_scaled_sprite(ss_sprite_bank, sprite("blank"), 1, 0, k.x + 18.51f - 30 + 30 * (f32)i, k.y + 44, k.z - 165,
                            15, 10, 30, 20, BLACK, SS_EFFECT_FOG, 0, 0, 0);
    }
  }
  if (m.misc2 != STEP_WAITING) {
    if (n < 2) {
      // Until two carriers are destroyed the cycle is put back to step 0 with its clock at 0 on
      // every frame, so no grell shows itself.
      next_step(m, 0);
    } else {
      tank_grell_steps(m, k, n);
    }
  }
  if (m.misc5 < 0 || m.misc5 > HATCH_CLOSED) m.misc5 = HATCH_CLOSED;
  const i32 door = sprite("tank/tank_door01");
  ss_draw_scaled_sprite(ss_sprite_bank, door < 0 ? -1 : door + m.misc5, 1, 0, k.x + 18.51f, k.y + 44, k.z - 165,
                        38.4f, 20, 76.8f, 40, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_tank_grell_bomb) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.misc8 = trovak_random_in_x_range(ss_xlimit_min, ss_xlimit_max);
    if (m.misc8 < 0) {
      mobj_clear(slot);
      return true;
    }
    const trovak_t& t = *trovak_at(m.misc8);
    m.state = 2;
    // Only the distance along the track and the target's x are kept from the moment of the throw.
    m.vy = fabsf(t.y - m.y);
    m.vx = t.x;
    m.fmisc2 = 0;
  }
  const trovak_t& t = *trovak_at(m.misc8);
  // The frame past 1 bursts a little further along the curve, towards the target.
  const f32 s = m.fmisc2 >= 0 ? m.fmisc2 : 0;
  // The curve is rebuilt around the target's present y, so the bomb keeps pace with a vehicle at
  // speed. The x it falls to is still the one from the throw, so steering aside gets clear of it.
  // It lands 200 ahead of the target.
  const ss_point3_t p = bezier({m.x, t.y - m.vy, m.z}, {m.x, t.y - m.vy / 2, m.z - 300}, {m.vx, t.y - 200, t.z}, s);
  if (s <= 1) {
    m.fmisc2 = s + BOMB_STEP;
    const i32 bomb = brawler_frame("props/bomb/bomb_01", (i32)((s_game.frame / 4) % 5));
    ss_draw_scaled_sprite(SS_BANK_BRAWLER, bomb, 1, 0, p.x, p.y, p.z, BOMB_WIDTH / 2, BOMB_WIDTH / 2, BOMB_WIDTH,
                          BOMB_WIDTH, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    return true;
  }
  blast(BULLET_EXPLOSION_LARGE, p.x, p.y + 5, -40, 1);
  const f32 a = frand(), b = frand();
  blast(BULLET_EXPLOSION_LARGE, p.x - 20 + 40 * a, p.y + 15, -60 + 40 * b, 1);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    const trovak_t& companion = *trovak_at(k + TROVAK_SLOTS);
    if (!v.active || !(fabsf(v.x - p.x) < 100) || !(fabsf(v.y + v.fmisc1 + v.y_offset - (p.y + 100)) < 100)) continue;
    // A vehicle within the bomb's reach but 60 or more above or below it has cleared it and earns
    // the jump points; the others take damage and a sideways push of 15 to 35 away from the bomb.
    if (fabsf(v.z + companion.y_offset - p.z) < 60) {
      trovak_hurt(k, BOMB_DAMAGE);
      const f32 push = 15 + 20 * frand();
      v.vx = v.x < p.x ? -push : push;
    } else {
      ss_add_score(k, JUMP_POINTS);
    }
  }
  mobj_clear(slot);
  return true;
}
