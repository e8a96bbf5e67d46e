// Concrete bunkers (265) on the road: a model with an invisible obstacle block
// for its body that pushes the vehicles sideways, takes shots and missiles,
// bursts into its own wreck (the husk, 378) and throws out a hidden power-up
// (310) that arcs forward and lands as a ring; a gun bunker also sprays
// tracer fire and lets out three grells. The ring respawner (278) drops a ring
// near a vehicle every 2700 frames; its third state is a missile pickup.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/gltf_model.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// ST_BURSTING and ST_PICKUP can share the value 3 because the bunker and the ring respawner each
// run their own state machine; both rest in state 2.
enum : i32 {
  TYPE_BLOCK = 50,
  TYPE_BLOCK_CLEAR = 51,
  ST_STANDING = 2,
  ST_BURSTING = 3,
  ST_PICKUP = 3,
  BURST_FRAMES = 20,
  POWER_UP_KINDS = 3,
  RESPAWNER_FIRST_COUNT = 1800,
  RESPAWNER_DROP_COUNT = 2700,
  RESPAWNER_WARM_UP = 300,
  PICKUP_MISSILES = 20,
};

const u32 WHITE = 0xFFFFFFFFu;
// The distance across the track at which the shove in bunker_push fades to 0. The shove holds at
// its cap of 16 until a vehicle is 281.25 - 128 = 153.25 from the centre.
const f32 PUSH_REACH = 281.25f;

f32 frand() { return game_randf(); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// A shot's spark and hit ring at the hit point.
void bunker_hit_effects() {
  const f32 dx = ss_random_signed(20, 0);
  const f32 dz = ss_random_signed(20, 0);
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION, angle, ss_hit_x + dx, ss_hit_y + 60, ss_hit_z + dz, 0, 0, 0, 5, -1);
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
}

// The bunker's model, looked up by name: the model cache lies outside the
// saved state, so a record never keeps a cache index.
i32 bunker_model() { return gltf_model_load("bunker", "Tesk/Murla"); }

void bunker_setup(mobj_t& m) {
  // misc2 keeps the block's slot for block_remove, which takes a negative value as no block.
  m.misc2 = mobj_spawn(TYPE_BLOCK_CLEAR, 3, m.x, m.y + 90, m.z + 45, 375, 270, 100, 3.0f);
  m.fmisc3 = 1.0f;
  // misc3 holds the drawn frame plus one, so 1 shows frame 0, the whole bunker.
  m.misc3 = 1;
  m.tr = frand();
  m.tx = 10;
  m.ty = (f32)(20 + fx_trunc(20 * frand()));
  m.state = ST_STANDING;
}

void bunker_destroyed(i32 slot, mobj_t& m) {
  sound_play_by_name("sfx_scaler_bunker_explode", nullptr);
  mobj_group_notify(slot);
  // Changing the state here lets the rest of the same frame see it: the gun stays quiet and the
  // bursts begin at once.
  m.state = ST_BURSTING;
  m.misc5 = BURST_FRAMES;
  mobj_spawn(MOBJ_TYPE_HIDDEN_POWER_UP, (i32)(game_rand() % POWER_UP_KINDS), m.x, m.y, m.z, 0, 0, -80, 0);
  if (m.r == 1) {
    const f32 dx[3] = {-20, 20, 0};
    for (f32 d : dx) mobj_spawn(MOBJ_TYPE_OLM_POOR_GRELL, 0, m.x + d, m.y, m.z - 159, 0, 0, 0, 2.0f);
  }
}

// Both kinds are tested every frame, so a shot and a missile landing together cost 11. A hit sets
// misc8 to 4, which draws the bunker in its flash effect for four frames, this one included.
void bunker_shots(i32 slot, mobj_t& m) {
  const f32 cz = m.z - 135;
  const struct {
    i32 filter, cost;
  } kinds[] = {{OBJ_FILTER_SHOT, 1}, {OBJ_FILTER_MISSILE, 10}};
  bool hit = false;
  for (const auto& k : kinds) {
    if (!mobj_hit_by_bullets(k.filter, m.x, m.y, cz, 187.5f, 128, 135, 0)) continue;
    hit = true;
    m.misc8 = 4;
    m.health -= k.cost;
    bunker_hit_effects();
  }
  // Tested once after both kinds, so one frame cannot destroy the bunker twice. Health of exactly
  // 0 still stands: from 10, a missile leaves 0 and the next hit of either kind brings it down.
  if (hit && m.health < 0) bunker_destroyed(slot, m);
}

void bunker_fire(mobj_t& m) {
  // Added as unsigned so that a huge count wraps instead of overflowing a signed value.
  m.misc6 = (i32)((u32)m.misc6 + 1u);
  const i32 period = fx_trunc(m.tx);
  // The period is checked before the remainder, which would otherwise divide by 0. The set-up
  // value of 10 fires on every tenth count, once the leader is less than 3000 short of the bunker.
  if (period <= 0 || m.misc6 % period != 0 || !(trovak_leader_pos().y < m.y + 3000)) return;
  sound_override_t o;
  sound_override_init(&o);
  sound_play(sound_find("sfx_scaler_enemy_fire_b"), &o);
  const f32 f = (f32)s_game.frame;
  const f32 sweep = m.ty == 0 ? 1 : m.ty;  // a damaged divisor of 0 sweeps as 1 would
  const f32 mid = math_oscillate(500, 1000, 5, m.tr, f * 60);
  // The aim point circles with the frame number, 500 to either side and 50 along the track. A
  // divisor of 20 takes about 126 frames (2 pi x 20) for one full swing.
  mobj_spawn(MOBJ_TYPE_MACHINE_GUN_FIRE, 0, m.x, m.y + 105, m.z - 159, m.x + 500 * cosf(f / sweep),
             m.y + mid + 50 * sinf(f / sweep), 0, 0.07f);
}

void bunker_bursts(mobj_t& m) {
  if (m.misc5 <= 0) return;
  m.misc5 -= 1;
  // The count starts at 20 and drops before this test, so bursts come at 16, 8 and 0. The last
  // falls in the frame that turns the bunker into its husk.
  if (m.misc5 % 8 != 0) return;
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION_LARGE, angle, m.x, m.y + 10, m.z, 0, 0, 0, 2, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 32, 0.95f, 0.58f, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z - 135, 0, 0, 0, 0);
  const i32 scar = mobj_spawn(MOBJ_TYPE_TEXTURE_RECT_EXT, ss_sprite_cached(ss_sprite_bank, "scorch_1"), m.x - 200,
                              m.y - 100, 0, m.x + 200, m.y + 100, 0, 60);
  // The spawn can fail with a negative slot, which must not index the table.
  if (scar >= 0) s_mobj[scar].color = ss_shadow_color;
  const i32 pieces = 2 + (i32)(game_rand() % 5);
  for (i32 k = 0; k < pieces; ++k) {
    const f32 r = 0.1f + 0.1f * frand();
    if (mobj_spawn(MOBJ_TYPE_TROVAK_BARREL_DEBRIS, 0, m.x, m.y, m.z, 0, 0, 0, r) < 0) break;
  }
}

void bunker_draw(const mobj_t& m, bool flash) {
  const mcam_t& cam = active_cam();
  if (s_gltf_model_count <= 0 || !(cam.y - ss_draw_distance < m.y && m.y < cam.y + 500)) return;
  const f32 size[2] = {100, 100};
  // Undoes the plus one of misc3; values of 1 or less all draw frame 0.
  const u32 frame = m.misc3 > 1 ? (u32)(m.misc3 - 1) : 0;
  gltf_model_draw_culled(1, bunker_model(), frame, flash ? 12 : 13, {m.x, m.y + 60, m.z}, {100, 50, 100}, size, WHITE);
}

// The wreck plays on every even frame, its drawn frame held to the model's last.
void wreck_animate(mobj_t& m) {
  if (s_game.frame % 2 != 0) return;
  const gltf_model_t* model = gltf_model_get(bunker_model());
  const i64 frames = model ? (i64)model->nframes : 0;
  const i32 last = frames < 1 ? 1 : frames > 0x7FFFFFFF ? 0x7FFFFFFF : (i32)frames;  // data2 is the frame + 1
  if (m.misc3 < 1) m.misc3 = 1;
  // The floor is applied before the step and the ceiling after it, so any stored value ends
  // between 1 and last. With 30 frames misc3 stops at 30, which draws frame 29; with no model it
  // stays at 1.
  if (m.misc3 < last) m.misc3 += 1;
  if (m.misc3 > last) m.misc3 = last;
}

// Removes the bunker's own block once; a freed slot another object took is left alone.
void block_remove(mobj_t& m) {
  if (m.misc2 < 0) return;
  const mobj_t& b = *mobj_at(m.misc2);
  if (b.state > 0 && b.type == TYPE_BLOCK) mobj_clear(m.misc2);
  // Forgetting the slot makes later calls return at the top, so a new object in that slot is never
  // touched.
  m.misc2 = -1;
}

// Sets a vehicle's sideways speed outright, stronger nearer the centre: 201.25 away gives 80 / 8 =
// 10. Steering towards the bunker flips the direction, so the vehicle is carried on across; a slot
// without a player gets the plain outward shove.
void bunker_push(const mobj_t& m) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    const f32 dx = fabsf(t.x - m.x);
    if (!(dx < PUSH_REACH && fabsf(t.y - (m.y + 50)) < 100 && fabsf(t.z - m.z) < 10)) continue;
    f32 p = (PUSH_REACH - dx) / 8;
    p = p > 16 ? 16 : p < -16 ? -16 : p;
    const player_t* pl = player_get(i);
    if (t.x >= m.x) {
      t.vx = pl && pl->held_left_any ? -p : p;
    } else {
      t.vx = pl && pl->held_right_any ? p : -p;
    }
  }
}

}  // namespace

bool mobj_trovak_barrel(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) bunker_setup(m);
  const bool bunker = m.type == MOBJ_TYPE_TROVAK_BARREL;
  if (bunker && m.state == ST_STANDING) {
    bunker_shots(slot, m);
    // The state is read again because bunker_shots may just have destroyed the bunker.
    if (m.state == ST_STANDING && m.r == 1) bunker_fire(m);
  }
  if (bunker && m.state == ST_BURSTING) bunker_bursts(m);
  bunker_draw(m, m.misc8 > 0);
  if (m.state > ST_STANDING) wreck_animate(m);
  // The new type switches off the shots and bursts above, while the drawing and the wreck's
  // animation do not depend on it.
  if (m.state > ST_STANDING && m.misc5 < 1) {
    block_remove(m);
    m.type = MOBJ_TYPE_TROVAK_BARREL_HUSK;
  }
  if (m.misc8 > 0) m.misc8 -= 1;
  // Only a standing bunker shoves; once it bursts, vehicles can drive through.
  if (m.state < ST_BURSTING) bunker_push(m);
  if (m.y > active_cam().y) {
    mobj_clear(slot);
    return false;
  }
  // Kept as the last step on the record, since m stays bound to the old slot.
  mobj_move_to_lower_slot(slot);
  return true;
}

bool mobj_hidden_power_up(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    sound_play_by_name("sfx_scaler_powerup_appear", nullptr);
    m.state = 2;
    m.fmisc2 = m.fmisc3 = 0;
  }
  // The flight runs from 0 to 1 and the fade stops just past 1; a stream's
  // values outside hold at the nearer end (NaN at 0).
  m.fmisc2 = fminf(fmaxf(m.fmisc2, 0), 1);
  m.fmisc3 = fminf(fmaxf(m.fmisc3, 0), 1.03f);
  // Offsets from the spawn point: the item ends 600 further on and 180 up. The middle point only
  // pulls the arc upwards; halfway, the item is 200 on and 645 up.
  const ss_point3_t p0 = {0, 0, 0}, c = {0, -100, -1200}, p2 = {0, -600, -180};
  ss_point3_t o;
  ss_bezier2(&o, &p0, &c, &p2, m.fmisc2);
  // Stepped after the position is taken, so the ring below appears where the item is drawn this
  // frame. The flight lasts about fifty frames.
  m.fmisc2 = fminf(m.fmisc2 + 0.02f, 1);
  const f32 x = m.x + o.x, y = m.y + o.y, z = m.z + o.z;
  const u32 frame = s_game.frame;
  static const char* const k_items[] = {"Powerups/trovak_rocket", "Powerups/trovak_double", "Powerups/trovak_inv"};
  i32 bank = ss_sprite_bank, sprite = -1;
  // Kind 0 is a coin whose six pictures last 6 frames each: frame 20 gives 20 / 6 = 3, the fourth.
  // Kinds 1 to 3 pick from k_items, and any other draws no item.
  if (m.health == 0) {
    bank = 4;
    const i32 first = ss_sprite_cached(bank, "items/pickup_glintcoin_01");
    sprite = first < 0 ? -1 : first + (i32)((frame / 6) % 6);
  } else if (m.health >= 1 && m.health <= 3) {
    sprite = ss_sprite_cached(bank, k_items[m.health - 1]);
  }
  if (sprite >= 0) ss_draw_scaled_sprite(bank, sprite, 1, 0, x, y, z, 60, 60, 120, 120, WHITE, 12, 0, 0, 1000);
  const f32 e = ss_ease_in(10, 1, m.fmisc3), a = ss_ease_out(0, 255, m.fmisc3);
  // The fade can run slightly past 1, so the result is held to 0..255 before the cast to a byte.
  const u8 alpha = (u8)(a < 0 ? 0 : a > 255 ? 255 : a);
  const u32 gold = ss_rgb(255, 215, 0) & 0x00FFFFFFu;
  const u32 colour = gold | ((u32)alpha << 24);
  const i32 ring = ss_sprite_cached(ss_sprite_bank, "vfx/ring");
  for (f32 k : {1.0f, 0.85f}) {
    const f32 s = 220 * e * k;
    ss_draw_scaled_sprite(ss_sprite_bank, ring, 1, (f32)frame, x, y, z, s / 2, s / 2, s, s, colour, 1, 0, 0, -20);
  }
  if (m.fmisc3 < 1) m.fmisc3 += 0.03f;
  if (m.fmisc2 >= 1) {
    mobj_spawn(MOBJ_TYPE_TROVAK_RING, m.health, x, y, z, 0, 0, 0, 0);
    mobj_clear(slot);
    return false;
  }
  return true;
}

namespace {

// Works on a copy of a vehicle, whose active field tells whether one was found. The respawner
// itself moves to the drop's x, kept 50 inside the track limits.
void respawner_drop(mobj_t& m) {
  const trovak_t t = trovak_copy_random_in_x_range(-1200, 2800);
  const bool found = t.active != 0;
  if (found && fabsf(t.y - m.y) < 100) {
    const f32 x = t.x - 100 + 200 * frand();
    const f32 lo = ss_xlimit_min + 50, hi = ss_xlimit_max - 50;
    m.x = x < lo ? lo : x > hi ? hi : x;
    sound_play_by_name("sfx_scaler_powerup_appear", nullptr);
    const i32 value = 1 + game_rand_upto(2);
    const f32 vx = -20 + 40 * frand(), vz = -16 - 20 * frand();
    m.misc3 = mobj_spawn(MOBJ_TYPE_TROVAK_RING, value, m.x, t.y - 100, -1000, vx, -24, vz, 1.0f);
  }
  // Cleared even when nothing was dropped, so a missed chance waits out the whole count again.
  m.misc8 = 0;
}

void respawner_pickup(mobj_t& m) {
  m.x += m.vx;
  if (m.x < ss_xlimit_min || m.x > ss_xlimit_max) {
    // Takes back the step before reversing, so the pickup does not stay beyond the limit.
    m.x -= m.vx;
    m.vx = -m.vx;
  }
  m.y += m.vy, m.z += m.vz;
  m.vx *= 0.96f, m.vy *= 0.96f;
  m.vz += 0.65f;
  // Height grows downwards, so this is the bounce: a fall of 10 becomes a rise of 8.
  if (m.z >= -56) m.z = -56, m.vz = -0.8f * m.vz;
  m.misc5 = m.misc6 = 0;
  const f32 reach = m.r == 0 ? 82 : 240;
  bool taken = false;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& v = s_trovak[i];
    if (!v.active) continue;
    const f32 dx = v.x - m.x, dz = v.z - 80 - m.z;
    if (!(sqrtf(dx * dx + dz * dz) < 140 && fabsf(v.y - m.y) < reach)) continue;
    if (m.r == 0) {
      mobj_spawn(MOBJ_TYPE_BONUS_RING, 0, m.x, m.y, m.z, 0, 0, 0, (f32)v.type);
      v.vy -= 12;
    }
    if (m.health > 0) {
      const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, m.z - 140, 0);
      mobj_spawn(MOBJ_TYPE_TROVAK_WEAPON_TEXT, m.health, p.sx, p.sy, 0, 0, 0, 0, 0);
    }
    // Several vehicles may touch the pickup in one frame. The first in slot order gets the
    // missiles, and the others still get the ring and text effects. Missiles already carried are
    // topped up, while another weapon is replaced along with its ammunition.
    if (!taken) {
      ss_play_one_shot("sfx_scaler_coin", 0);
      if (v.weapon == TROVAK_WEAPON_MISSILES) {
        ss_trovak_ammo[i] += (f32)PICKUP_MISSILES;
      } else {
        v.weapon = TROVAK_WEAPON_MISSILES;
        ss_trovak_ammo[i] = (f32)PICKUP_MISSILES;
      }
    }
    taken = true;
    m.misc5 += 1;
  }
  if (taken) {
    // Returns to the respawner's waiting state and skips the drawing, so the pickup vanishes in
    // the frame it is taken.
    m.state = ST_STANDING;
    return;
  }
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "Powerups/trovak_rocket"), 1, 0, m.x, m.y, m.z, 50, 50, 100, 100,
                        WHITE, 1, 0, 0, 1);
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, m.z - 140, 0);
  const f32 s = fminf(4 * p.scale, 1);
  if (m.y < active_cam().y && s > 0.35f) {
    ss_draw_centred_text(10, "MISSILE", p.sx, p.sy - 1, s, s, ss_rgb(255, 215, 0), 10, 10);
    ss_draw_centred_text(10, "MISSILE", p.sx, p.sy - 1, s, s, ss_rgb(0, 0, 0), 11, 11);
  }
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, 50, 10, 100, 20, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
}

}  // namespace

bool mobj_olm_ring_respawner(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.tz = m.z;
    m.state = ST_STANDING;
    // Starting at 1800 shortens the first wait: misc4 needs 291 frames to pass 300, then 901
    // counts pass 2700, so the first try comes in frame 1191.
    m.misc8 = RESPAWNER_FIRST_COUNT;
    m.misc4 = 10;
    m.misc3 = -1;
  }
  if (m.state == ST_STANDING) {
    m.misc4 = (i32)((u32)m.misc4 + 1u);
    if (m.misc4 > RESPAWNER_WARM_UP && m.misc3 == -1) {
      m.misc8 = (i32)((u32)m.misc8 + 1u);
      if (m.misc8 > RESPAWNER_DROP_COUNT) respawner_drop(m);
    }
  }
  if (m.misc3 != -1) {
    const mobj_t& ring = *mobj_at(m.misc3);
    // The slot may be free or hold another object by now; either way the ring is gone and the
    // count may run again.
    if (!(ring.state > 0 && ring.type == MOBJ_TYPE_TROVAK_RING)) m.misc3 = -1;
  }
  if (m.state == ST_PICKUP) respawner_pickup(m);
  // Removal needs both the camera past it and misc4 above 1000. The pickup state does not advance
  // misc4.
  if (m.y <= active_cam().y || m.misc4 <= 1000) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  mobj_clear(slot);
  return false;
}
