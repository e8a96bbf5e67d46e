// Short-lived actors and effects around the villains and heroes: the eye
// monster's flying cameo over the mines (143), the villain general's burning
// patches on the track (56), the track twist of the harvester fight (107), the
// hero's arrival beam of the hero select (128) and the power sword's sounds
// (106).
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8: the cameo keeps its hurt look in data0, its cutscene mark in
// data2 and its hit flash in data10; the flame its size in data5; the warp
// its twist strength in data5 and its ring timer in data7; the arrival beam
// its flash countdown in data10 and its clock in data9; the sword's sound its
// step in data7.
#include <math.h>
#include <stdlib.h>

#include "cutscene/cutscene.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  TYPE_HARVESTER = 313,
  TYPE_HARVESTER_CLAW = 315,
  TYPE_TIME_RING = 60,
  TYPE_TALLY_SCREEN = 174,
  TYPE_DEBRIS_ROCK = 35,
  HARVESTER_PARTS = 5,
  EFFECT_FLAT = 1,
  EFFECT_FLAME = 3,
  EFFECT_FOG = 13,
  CAMEO_WAITING = 1,
  CAMEO_AWAKE = 2,
  PLAYER_TYPE_NO_LOSS = 5,
  // Counted down on even frame numbers only, so it is still about half full when the beam's clock
  // ends the record.
  WARP_FLASH_FRAMES = 30,
  WARP_BEAM_END = 580,
};

const u32 WHITE = 0xFFFFFFFFu;

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// True once all five shared part healths are at zero or below; one part left is enough to hold
// back the track twist.
bool harvester_parts_gone() {
  for (i32 k = 0; k < HARVESTER_PARTS; ++k) {
    if (ss_part_health[k] > 0) return false;
  }
  return true;
}

// The arrival beam's colour row: its word and the flash's and beam's x offsets.
struct warp_row_t {
  const char* word;
  // The pair ending in _five is used unless num_unlocked_vigilors is exactly 6.
  f32 flash_x, beam_x, flash_x_five, beam_x_five;
};
// Indexed by the arrival beam's health field, which carries a colour number from 0 to 5 and not
// hit points.
const warp_row_t k_warp_rows[6] = {
    {"red", 0, 0, 0, 0},          {"blue", 5, 5, 5, 5},     {"black", 16, 35, 2, 21},
    {"pink", -25, -25, -25, -25}, {"yellow", 26, 36, -6, 4}, {"green", 17, 17, 17, 17},
};

// ---- the eye monster's cameo ---------------------------------------------------------------------------

ss_rope_point_t* cameo_ropes() { return reinterpret_cast<ss_rope_point_t*>(eye_tendrils); }

// A failed lookup stays -1 for every k; adding k to it would turn the failure into the valid index
// of some other sprite.
i32 cameo_sprite(const char* name, i32 k) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first >= 0 ? first + k : -1;
}

// Runs once, on leaving the waiting state. The pace line in vr starts at the body's own y and all
// rope points start on the body, so that neither the flight nor the tendrils begin with a jump
// from old values.
void cameo_wake(mobj_t& m) {
  ss_play_one_shot("vo_laugh_blinkor", 0);
  m.state = CAMEO_AWAKE;
  m.vz = 0;
  m.misc6 = m.misc7 = 0;
  boss_angle_phase = 0;
  m.vr = m.y;
  ss_rope_point_t* r = cameo_ropes();
  for (i32 i = 0; i < EYE_ROPES * EYE_ROPE_NODES; ++i) r[i] = ss_rope_point_t{m.x, m.y, m.z, m.x, m.y, m.z};
}

// Its pace line ahead of the leader, its stay and its leaving, and its bob.
void cameo_move(mobj_t& m, const ss_point3_t& front) {
  const f32 f = (f32)s_game.frame;
  const ss_point3_t leader = trovak_leader_pos();
  // Smaller y is further along the track. The line is only ever pushed on here, by 1/128 of what
  // it lacks to a lead of 1900: with the leader at 1772 and the line at 0 it moves to -1.
  if (leader.y < m.vr + 1900) m.vr += (leader.y - (m.vr + 1900)) / 128;
  // The body trails its line softly, closing 1/32 of the gap to a point 180 beyond it each tick.
  m.y += ((m.vr - 180) - m.y) / 32;
  m.x += 19 * cosf(f / 37);
  // Health is a stay timer here, lowered by one each tick awake. Once it is below 1 the line runs
  // ahead by 10 to 31 a tick and the body climbs, negative z being up.
  if (m.health < 1) {
    m.vr -= fabsf(21 * sinf(f / 28)) + 10;
    m.z -= 2;
  } else {
    // A front vehicle level with the line or past it drives the line on by 12 to 19 a tick;
    // otherwise the line just bobs and the body sinks by 1.
    if (front.y <= m.vr) {
      m.vr -= fabsf(7 * sinf(f / 28)) + 12;
    } else {
      m.vr += 21 * sinf(f / 28);
      m.z += 1;
    }
    m.health -= 1;
  }
  m.z += 8 * sinf(f / 19);
  // Holds the body at least 300 above the ground after all height changes of the tick. Written as
  // a negated test, it also replaces a NaN, which would fail every comparison.
  if (!(m.z <= -300)) m.z = -300;
}

// Low over the track it throws up dust and rocks.
void cameo_low_pass(const mobj_t& m) {
  // Only the lowest 40 units of flight count, since cameo_move has already capped z at -300.
  if (!(m.z > -340)) return;
  // Separate declarations fix the order of the random draws; as arguments of one call their order
  // would be left to the compiler.
  const i32 c = game_rand(), b = game_rand(), a = game_rand();
  bullet_fire(BULLET_DUST, 0, m.x - 2 * (f32)(80 + a % 160), m.y - 2 * (f32)(72 - b % 25), 2 * (f32)(180 + c % 40), 0,
              0, 0, 2, -1);
  // Two to four tries, each dropped on an odd draw, so a pass may throw no rock at all.
  const i32 rocks = 2 + game_rand() % 3;
  for (i32 k = 0; k < rocks; ++k) {
    if (game_rand() % 2 != 0) continue;
    mobj_spawn(TYPE_DEBRIS_ROCK, 0, m.x, m.y - 4 + (f32)(game_rand() % 8), -4, 0, 0, 0, 0);
  }
}

// The look for the next frame: towards the vehicles on the ground, ahead when none is.
void cameo_look(const mobj_t& m) {
  f32 sum = 0;
  i32 count = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active && s_trovak[k].z <= 0) sum += s_trovak[k].x, ++count;
  }
  // The count is tested first, so the division never sees zero. Within 350 of the mean x it looks
  // ahead: at x 500 with vehicles at 0 and 100 the mean is 50, the distance 450, and the look
  // becomes 1.
  if (count == 0 || fabsf(m.x - sum / (f32)count) < 350) {
    boss_angle_phase = 0;
  } else {
    boss_angle_phase = m.x > sum / (f32)count ? 1.0f : 2.0f;
  }
}

// Each rope is integrated, pinned to the body, constrained, drawn, and then nudged for the next
// frame. The rope helpers take the start of the whole array plus the rope's number, while direct
// edits go through the rope pointer.
void cameo_tendrils(const mobj_t& m, i32 slot, i32 effect) {
  ss_rope_point_t* r = cameo_ropes();
  const i32 sphere = ss_sprite_cached(ss_sprite_bank, "bosses/eye/tendril_sphere");
  const f64 frame = (f64)s_game.frame;
  for (i32 k = 0; k < 3; ++k) {
    ss_rope_point_t* rope = r + k * EYE_ROPE_NODES;
    ss_rope_integrate(r, EYE_ROPE_NODES, k);
    // The root is put back after integration, which may have moved it; the three roots sit 60
    // apart, the middle one under the body's centre.
    rope[0].x = m.x + 60 * (f32)(k - 1);
    rope[0].y = m.y - 6;
    rope[0].z = m.z;
    // Gives 0.245, 0.2625 and 0.28 for the three ropes, so they do not swing alike.
    const f32 stiffness = ((f32)k / 20 + 0.7f) * 0.35f;
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
    // The outer two ropes are drawn five beads shorter than the middle one, though all their nodes
    // are still simulated.
    const i32 last = EYE_ROPE_NODES - 1 - 5 * abs(k - 1);
    // Beads shrink by 5% each: the first is 62.4 wide, the eleventh about 37.
    f32 g = 1.3f;
    for (i32 j = 0; j <= last; ++j, g *= 0.95f) {
      // Only the drawn height is held at the ground; the rope point itself may lie lower and keeps
      // its place.
      ss_draw_scaled_sprite(ss_sprite_bank, sphere, 1, 0, (f32)rope[j].x, (f32)rope[j].y, fminf((f32)rope[j].z, 0),
                            24 * g, 24 * g, 48 * g, 48 * g, WHITE, effect, 0, 0, 60);
      // These nudges come after the bead is drawn, so they show in the next frame. Nodes 3 and 5
      // also get a random kick, up to 30 in height and 14 across, which makes the tendrils twitch.
      rope[j].x += 0.4 * cos((frame + slot + 375.0 * (k + j)) / 1024);
      if (j == 3) rope[j].z += 2 * (30 * game_randf() - 15);
      if (j == 5) rope[j].x += 2 * (14 * game_randf() - 7);
    }
    // Pulls the nudged nodes back towards their spacing before the next tick integrates them.
    ss_rope_constrain(r, EYE_ROPE_NODES, stiffness, k);
  }
}

void cameo_draw(mobj_t& m, i32 effect, i32 look) {
  // Plays frames 0, 1, 2, 3, 2, each held for ten frame numbers.
  i32 k = (i32)((s_game.frame / 10) % 5);
  if (k == 4) k = 2;
  if (m.misc1 > 0) {
    m.misc1 -= 1;
    // The hurt pictures follow the plain ones in the same run, so 0 to 3 become 4 to 7.
    k += 4;
  }
  const f32 size = 825.6f, pivot = 412.8f;
  ss_draw_scaled_sprite(ss_sprite_bank, cameo_sprite("bosses/eye/eye", look), 1, 0, m.x, m.y, m.z - 30, pivot, pivot,
                        size, size, WHITE, effect, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, cameo_sprite("bosses/eye/tendril_01", k), 1, 0, m.x, m.y - 1, m.z - 30,
                        pivot, pivot, size, size, WHITE, effect, 0, 0, 50);
  if (look != 0) {
    const char* side = look == 1 ? "bosses/eye/tendril_left" : "bosses/eye/tendril_right";
    ss_draw_scaled_sprite(ss_sprite_bank, cameo_sprite(side, 0), 1, 0, m.x, m.y - 1, m.z - 30, pivot, pivot, size,
                          size, WHITE, effect, 0, 0, 50);
  }
  // The shadow keeps a fixed height just above the ground and follows the body in x and y only.
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "circle"), 1, 0, m.x, m.y, -5, 150, 14, 300,
                        16, ss_shadow_color, EFFECT_FOG, 0, 0, 0);
}

// A shot only flashes it and sparks where it struck.
void cameo_shots(mobj_t& m) {
  if (mobj_shot_test(m.x, m.y - 100, m.z - 220, 200, 190, 200) < 0) return;
  // Health is left alone, so shots cannot shorten the stay that cameo_move counts down.
  mobj_hit_flash_start(&m.misc8);
  for (i32 i = 0; i < 2; ++i) {
    const f32 b = game_randf(), a = game_randf();
    const f32 turn = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION, turn, ss_hit_x - 20 + 40 * a, ss_hit_y + 22, ss_hit_z - 20 + 40 * b, 0, 0, 0, 4, -1);
  }
}

// ---- the burning patch ---------------------------------------------------------------------------------

void flame_burns(const mobj_t& m, i32 k) {
  trovak_t& v = s_trovak[k];
  // The angle points from the patch to the vehicle, so the push is always outward. For an offset
  // of 27 across and 36 along, the cosine is 0.6 and the sine 0.8: a fast vehicle gets vy 9.6, and
  // vx becomes 13.2 + 8 = 21.2.
  const f32 a = atan2f(v.y - m.y, v.x - m.x);
  // Negative vy is forward, so only a vehicle going faster than 12 is thrown back; a slower one
  // keeps its speed along the track.
  if (v.vy < -12) v.vy = fabsf(12 * sinf(a));
  v.vx = 22 * cosf(a);
  v.vx += v.vx > 0 ? 8.0f : -8.0f;
  bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), v.x, v.y - 32, v.z + v.vz + v.mj - 60, 0, 0, 0, 0.6f,
              -1);
  // Damage needs inv at zero, and the survivor's inv is then raised to at least 50. Without that
  // order a vehicle standing in the fire would be hurt on every tick.
  if (v.inv == 0 && v.respawn == 0) trovak_hurt(k, 33.33333f);
  if (player_get_health(k) > 0) {
    if (v.inv < 50) v.inv = 50;
  } else {
    for (i32 i = 0; i < 8; ++i) {
      const f32 size = 0.8f + 0.8f * game_randf(), vz = 20 * game_randf();
      const f32 z = v.z - 20 + 40 * game_randf(), y = v.y + 40 * game_randf(), x = v.x - 20 + 40 * game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), x, y, z, 0, 0, vz, size, -1);
    }
    if (ss_player_type != PLAYER_TYPE_NO_LOSS && v.respawn == 0) trovak_destroy(k);
  }
  bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), m.x, m.y + 12, -90, 0, 0, 0, 1, -1);
}

}  // namespace

// Health holds the harvester's slot. State 1 waits for it, 2 follows it until the leader is near,
// 3 twists the track and sends out rings, and 5 fades the twist and ends the record.
MOBJ_BEHAVIOUR(mobj_harvester_warp) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // The harvester is read only through its checked slot and only while the slot holds one.
  const mobj_t& h = *mobj_at(m.health);
  const bool harvester = h.state > 0 && h.type == TYPE_HARVESTER;
  if (m.state == 1) {
    if (!harvester) return true;
    m.state = 2;
    m.fmisc2 = 0;
    m.misc5 = 0;
  }
  // If the harvester goes, the last position is kept, so the later states still have a place to
  // work from.
  if (m.state >= 2 && m.state <= 4 && harvester) {
    m.x = h.x, m.y = h.y, m.z = h.z + 250;
  }
  if (m.state == 2 && fabsf(m.y - trovak_leader_pos().y) < 400) m.state = 3;
  if (m.state == 3) {
    // The missing claws are tested before the parts, so the fade can start even if the twist never
    // did.
    if (mobj_type_count(TYPE_HARVESTER_CLAW) < 1) {
      m.state = 5;
    } else if (harvester_parts_gone()) {
      active_cam().twist = cosf((f32)s_game.frame / 80) * m.fmisc2;
      // The harvester's health sets the pace: 300 gives 50, and as the timer must exceed it, rings
      // come 51 ticks apart. With no harvester left the value falls to 20.
      const i32 every = (harvester ? h.health / 10 : 0) + 20;
      if (m.misc5 > every) {
        m.misc5 = 0;
        mobj_spawn(TYPE_TIME_RING, slot, m.x, m.y, m.z, 0, 0, 0, -1);
      }
      // Stops at the largest i32, since overflowing a signed integer is undefined.
      if (m.misc5 < 0x7FFFFFFF) m.misc5 += 1;
      if (m.fmisc2 < 1.5f) m.fmisc2 += 0.02f;
    }
  }
  if (m.state == 5) {
    // Loses 4% a tick, so a full twist of 1.5 takes 67 ticks to drop below 0.1.
    m.fmisc2 *= 0.96f;
    active_cam().twist = cosf((f32)s_game.frame / 80) * m.fmisc2;
    if (!(m.fmisc2 >= 0.1f)) {
      // The camera outlives this record, so its twist must be zeroed here or the view would stay
      // tilted.
      active_cam().twist = 0;
      mobj_clear(slot);
      return false;
    }
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_character_warp) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc8 = WARP_FLASH_FRAMES;
    m.misc7 = 0;
    sound_play_by_name("sfx_player_enter", nullptr);
  }
  // A colour number outside 0 to 5 falls back to the blue row, which keeps the table read in
  // bounds.
  const warp_row_t& row = k_warp_rows[m.health >= 0 && m.health < 6 ? m.health : 1];
  const bool five = s_game.num_unlocked_vigilors != 6;
  const f32 o1 = five ? row.flash_x_five : row.flash_x, o2 = five ? row.beam_x_five : row.beam_x;
  char name[48];
  if (m.misc8 > 12 && m.misc8 <= WARP_FLASH_FRAMES) {
    snprintf(name, sizeof name, "fx/vigilors/%s/warp_12", row.word);
    const f32 w = 191 * 1.1686f, h = 94 * 1.1686f;
    // The countdown from 30 to 13 picks flash frames 0 to 8.
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, (WARP_FLASH_FRAMES - m.misc8) / 2), 1, 0, m.x + o1, m.y,
                          m.z + 20, w / 2, h, w, h, WHITE, EFFECT_FLAT, 0, 0, -31);
  }
  if (m.misc7 <= WARP_BEAM_END) m.misc7 += 20;
  // Full width up to a clock of 380, then narrowing evenly: 0.5 at 480 and 0 at 580.
  const f32 wf = m.misc7 > 380 ? 1 - (f32)(m.misc7 - 380) / 200 : 1;
  snprintf(name, sizeof name, "fx/vigilors/%s/warp_01", row.word);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, (i32)((s_game.frame / 3) % 11)), 1, 3.14f, m.x + o2,
                        m.y - 15, m.z + 100 - (f32)m.misc7, 135 * wf, 810, 288 * wf, 810, WHITE, EFFECT_FLAT, 0, 0, -2);
  // Removal sits in the other branch, so it waits for an odd frame while the countdown still runs.
  // The shake falls from 28 to 2 as the countdown goes from 29 to 16.
  if ((s_game.frame & 1) == 0 && m.misc8 >= 1) {
    m.misc8 -= 1;
    if (m.misc8 > 15) ss_shake = (f32)(m.misc8 - 15) * 2;
  } else if (m.misc7 > WARP_BEAM_END) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// The step in misc5 goes from 0 (silent) to 1 (loop running) to 2 (finished) and never back, so
// the sword sounds once per record.
MOBJ_BEHAVIOUR(mobj_powersword_sound) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0;
  }
  if (kx_sword_phase() != 0 && m.misc5 == 0) {
    m.misc5 = 1;
    sound_play_by_name("sfx_scaler_power_sword_activated", nullptr);
    // The shared voice is released before it is overwritten; otherwise the handle of a loop still
    // playing would be lost.
    ss_loop_channel_release(&ss_elevator_voice);
    ss_elevator_voice = ss_sound_loop_channel("sfx_scaler_power_sword_loop");
  } else if (m.misc5 == 1 && mobj_type_count(TYPE_TALLY_SCREEN) > 0) {
    m.misc5 = 2;
    ss_loop_channel_release(&ss_elevator_voice);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_blinkor_cameo) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const ss_point3_t front = trovak_front_pos();
  if (m.misc3 == 0 && fabsf(front.y - m.y) < 250) {
    m.misc3 = 1;
    cutscene_start("cs_ep3_mines_0", nullptr);
  }
  if (m.state == CAMEO_WAITING) {
    // It wakes only in a narrow band. Placed at y 1000, it waits while the front vehicle is above
    // 600, wakes from 600 to 590, and is cleared below 590.
    if (front.y > m.y - 400) return true;
    if (front.y < m.y - 410) {
      mobj_clear(slot);
      return false;
    }
    cameo_wake(m);
  }
  cameo_move(m, front);
  cameo_low_pass(m);
  // Read before this tick's shot test, so a new hit colours the body from the next tick on.
  const i32 effect = mobj_hit_flash_effect(&m.misc8);
  m.x = fminf(fmaxf(m.x, ss_xlimit_min), ss_xlimit_max);
  // This frame shows the look chosen in the last; the next one's is chosen now.
  const i32 look = boss_angle_phase == 1 ? 1 : boss_angle_phase == 2 ? 2 : 0;
  cameo_look(m);
  cameo_tendrils(m, slot, effect);
  cameo_draw(m, effect, look);
  cameo_shots(m);
  return true;
}

MOBJ_BEHAVIOUR(mobj_brannoc_flame) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = game_rand() % 500;
    m.fmisc2 = 1 + 2 * game_randf();
  }
  const f32 s = fminf(fmaxf(m.fmisc2, 1), 3);  // a damaged size is held to the patch's own range
  // Steps through 0.33, 0.58, 0.83 and 1.08 of the full height, two frames each; adding the slot
  // keeps neighbouring patches out of step.
  const f32 p = 0.33f + 0.25f * (f32)((s_game.frame / 2 + (u32)slot) % 4);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "backgrounds/crater_04"), 1, 0, m.x,
                        m.y - 8, -8 * s, 64 * s, 480 * p, 128 * s, 480 * p, WHITE, EFFECT_FLAME, 0, 0, 0);
  const mcam_t& k = s_mcam[camera >= 0 && camera < MCAM_COUNT ? camera : 0];
  // Vehicles burn only while the patch lies within half the draw distance ahead of this camera or
  // up to 80 behind it.
  if (k.y - ss_draw_distance / 2 < m.y && m.y < k.y + 80) {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      const trovak_t& v = s_trovak[i];
      // The reach across grows with the patch, from 35 at size 1 to 105 at size 3; along the track
      // and in height it is fixed.
      if (v.active && fabsf(v.x - m.x) < 35 * s && fabsf(v.y - m.y) < 40 && fabsf(v.z - m.z) < 80) flame_burns(m, i);
    }
  }
  if (m.y > active_cam().y) {
    mobj_clear(slot);
    return false;
  }
  // Must stay last: m is bound to the old slot and would not follow a record that moves.
  mobj_move_to_lower_slot(slot);
  return true;
}
