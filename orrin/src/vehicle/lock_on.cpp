// Aiming tables, the lock search, the weapons and the crosshairs.
#include "vehicle/lock_on.h"

#include <math.h>

#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"

// Steers each player's crosshair, looks for an object under it and turns the result into shots and
// missiles. The crosshair pass writes a screen position per vehicle, and the lock search compares
// that position with the projected aim points of pool objects, leaving a slot number or -1 in
// ss_lock_target. Firing consumes that slot, so a lock lives at most from one search to the next
// missile shot. All of it works through the active camera, with smaller y lying further ahead.
i32 ss_lock_markers[TROVAK_SLOTS];

namespace {

const i16 k_targetable[] = {0,   41,  48,  70,  72,  73,  82,  136, 147, 163, 185, 244,
                            265, 267, 268, 271, 272, 273, 274, 279, 280, 285, 286, 287,
                            288, 306, 307, 313, 316, 326, 353, 361, 364, 370, 376};

bool slot_valid(i32 slot) { return slot >= 0 && slot < MOBJ_CAPACITY; }

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

// Whether a live lock-on missile among the slots the lock code looks at aims at object k.
bool missile_aims_at(i32 k) {
  const i32 end = ss_last_bullet + 12 < BULLET_CAPACITY ? ss_last_bullet + 12 : BULLET_CAPACITY;
  for (i32 j = 0; j < end; ++j) {
    const bullet_t& b = s_bullets[j];
    if (b.type == BULLET_LOCK_MISSILE && b.state > 0 && bullet_target_slot(b.target) == k) return true;
  }
  return false;
}

bool qualifies(i32 i, i32 k, f32 cam_y) {
  const mobj_t& m = s_mobj[k];
  const trovak_t& v = s_trovak[i];
  if (!(m.state > 0 && mobj_type_targetable(m.type))) return false;
  // Like the range test below, written as a negated comparison so that a NaN position is refused
  // as well.
  if (!(m.y < cam_y - 200)) return false;
  const f32 floor_z = m.type == 286 || m.type == 287 ? 50.0f : 0.0f;
  if (!(m.z <= floor_z)) return false;
  if (m.type == 313 && m.state != 3 && m.state != 4) return false;
  if (m.type == 361 && m.misc3 != 1) return false;
  // A vehicle at y = -1000 reaches type 163 strictly between y = -4000 and y = -990, since 2000
  // and the extra 1000 add up.
  const f32 range = m.type == 136 ? 3000.0f : 2000.0f;
  const f32 extra = m.type == 40 || m.type == 163 ? 1000.0f : m.type == 376 ? 6000.0f : 0.0f;
  if (!(m.y < v.y + 10 && m.y > v.y - (range + extra))) return false;
  // One live lock-on missile per object, whichever vehicle fired it.
  return !missile_aims_at(k);
}

// Spends one missile; an empty supply leaves the plain shot.
void spend_missile(i32 i) {
  // Going from 1 to 0 keeps the current weapon; the check at the top of trovak_fire changes it on
  // the next call.
  ss_trovak_ammo[i] -= 1;
  if (ss_trovak_ammo[i] < 0) {
    ss_trovak_ammo[i] = 0;
    s_trovak[i].weapon = TROVAK_WEAPON_SHOT;
  }
}

u32 brighten(u32 c) {
  u32 out = 0xFF000000u;
  // Moves each channel a third of the way to white: 0 becomes 85, 120 becomes 165 and 255 stays
  // 255.
  for (u32 shift = 0; shift < 24; shift += 8) out |= (((c >> shift & 0xFF) * 2 + 255) / 3) << shift;
  return out;
}

}  // namespace

bool mobj_type_targetable(i32 type) {
  for (i16 t : k_targetable) {
    if (t == type) return true;
  }
  return false;
}

// Negative z is up, so most of these offsets raise the aim point above the object's origin.
ss_point3_t mobj_aim_offset(i32 type, i32 slot) {
  switch (type) {
    case 41:
      return {0, 0, -80};
    case 313:
      return {0, 0, 240};
    case 361:
      return {0, 0, 20};
    case 364:
    case 185:
    case 287:
    case 288:
      return {0, 0, -240};
    case 147:
      return {0, 0, -120};
    case 353:
      return {0, 0, -100};
    case 265:
      return {0, 0, -140};
    case 72:
      return {0, 0, -40};
    case 73:
    case 286:
    case 307:
      return {0, 0, -64};
    case 285:
      return {0, 0, -200};
    case 244:
      return {0, 0, -600};
    case 163:
      return {0, 0, -400};
    case 70:
    case 82:  // these keep their height in vy
      return {0, 0, slot_valid(slot) ? -0.5f * s_mobj[slot].vy : 0.0f};
    case 40:  // the aim point's y is the object's vr
      // The caller adds the object's y back, which leaves exactly vr.
      return {0, slot_valid(slot) ? s_mobj[slot].vr - s_mobj[slot].y : 0.0f, 0};
    case 268:
      return {active_camera().x, 0, 0};
    default:
      return {0, 0, 0};
  }
}

i32 trovak_find_lock_target(i32 i) {
  // The searches are spread over frames: on frame 23 only vehicle 3 searches, and the others keep
  // their earlier result.
  if (i < 0 || i >= TROVAK_SLOTS || s_game.frame % 10 != (u32)i) return 0;
  // Cleared before the weapon test, so a vehicle that has left the missiles also drops its old
  // lock on its turn.
  ss_lock_target[i] = -1;
  const trovak_t& v = s_trovak[i];
  if (!v.active || v.weapon != TROVAK_WEAPON_MISSILES) return 0;
  const i32 camera = mcam_active_index();
  const f32 cam_y = s_mcam[camera].y;
  const ss_point2_t c = ss_crosshair_pos[i];
  const i32 limit = mobj_scan_limit();
  for (i32 k = 0; k < limit; ++k) {
    if (!qualifies(i, k, cam_y)) continue;
    const mobj_t& m = s_mobj[k];
    const ss_point3_t a = mobj_aim_offset(m.type, k);
    const mcam_projection_t p = mcam_project(camera, m.x + a.x, m.y + a.y, m.z + a.z, 0);
    const f32 dx = p.sx - c.x, dy = p.sy - c.y;
    // The lowest slot wins, not the nearest object. Offsets of 10 and -20 pixels give about 22.4
    // and lock; 10 and -22 give about 24.2 and do not.
    if (sqrtf(dx * dx + dy * dy) < 24) {
      ss_lock_target[i] = k;
      return 0;
    }
  }
  return 0;
}

void trovak_fire(i32 i, i32 cooldown_base) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  trovak_t& v = s_trovak[i];
  const f32 vy0 = v.vy;
  // Backward motion stops here, but the projectiles below still get the speed from before, through
  // vy0.
  if (vy0 > 0) v.vy = 0;
  if (ss_trovak_ammo[i] <= 0) v.weapon = TROVAK_WEAPON_SHOT;

  // An unguided missile needs the button's release, no lock and no marker of this owner's
  // missiles. As the lock is -1, the missile case below cannot fire a second one in the same call.
  if (v.weapon == TROVAK_WEAPON_MISSILES && ss_lock_target[i] < 0 && ss_lock_markers[i] == 0 &&
      ss_trovak_ammo[i] > 0 && s_players[i].released[PLAYER_ACTION_X]) {
    bullet_fire(BULLET_FREE_MISSILE, 0, v.x - 35, v.y - 8, v.z - 90, 0, vy0, 0, 0, i);
    v.next_fire = cooldown_base + 5;
    spend_missile(i);
  }

  const f32 cam_y = active_camera().y;
  // The same limits as in trovak_draw_crosshair, so these weapons fire only where a crosshair is
  // shown.
  const bool ahead = v.y <= cam_y - 150 && v.z <= 0;
  const f32 drift = 7 * ss_trovak_tilt_v[i];
  switch (v.weapon) {
    case TROVAK_WEAPON_SHOT:
      if (ss_player_type != 1) {
        bullet_fire(BULLET_SHOT, 0, v.x, v.y - 18, v.z - 90, drift, vy0 - 25, ss_boss_param, 0, i);
        v.next_fire = cooldown_base + 20;
      } else if (ahead) {
        bullet_fire(BULLET_BEAM, 0, 0, 0, 0, drift, vy0 - 25, ss_boss_param, 0, i);
        v.next_fire = cooldown_base + 10;
      }
      break;
    case TROVAK_WEAPON_DOUBLE:
      if (ahead) {
        bullet_fire(BULLET_BEAM, 0, 0, 0, 0, drift, vy0 - 35, ss_boss_param, 1, i);
        bullet_fire(BULLET_BEAM, 1, 0, 0, 0, drift, vy0 - 35, ss_boss_param, 1, i);
        // The pair of beams costs one unit of ammunition, not two.
        spend_missile(i);
        v.next_fire = cooldown_base + 5;
      }
      break;
    case TROVAK_WEAPON_MISSILES: {
      const i32 t = ss_lock_target[i];
      if (t >= 0 && t < MOBJ_CAPACITY) {
        const f32 reach = s_mobj[t].type == 136 ? 4000.0f : 2000.0f;
        // Checked again because the lock may be several frames old: the object or vehicle may have
        // moved, or another vehicle may have fired at it since.
        if (s_mobj[t].y > v.y - reach && ahead && !missile_aims_at(t)) {
          // The marker object carries the target slot in its health word and the owner in z.
          mobj_spawn(MOBJ_TYPE_TARGET_DRAW, t, 0, 0, (f32)i, 0, 0, 0, 0);
          bullet_fire(BULLET_LOCK_MISSILE, (f32)t, v.x - 35, v.y - 8, v.z - 90, 0, vy0, 0, 0, i);
          spend_missile(i);
        }
      }
      ss_lock_target[i] = -1;  // a lock is used once
      break;
    }
    default:
      break;
  }
}

void trovak_draw_crosshair() {
  const i32 camera = mcam_active_index();
  const f32 cam_y = s_mcam[camera].y;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& v = s_trovak[i];
    // A skipped vehicle's crosshair keeps its last position, which the lock search can still read.
    if (!v.active || v.y > cam_y - 150 || v.z > 0) continue;
    const mcam_projection_t head = mcam_project(camera, v.x, v.y, v.z - 120, 0);
    const mcam_projection_t ceiling = mcam_project(camera, v.x, v.y, -210, 0);
    const mcam_projection_t base = mcam_project(camera, v.x, v.y, v.z, 0);
    const player_t& p = s_players[i];
    ss_point2_t& c = ss_crosshair_pos[i];
    if (p.held[PLAYER_ACTION_UP]) {
      c.y -= 4;
      if (c.y < 16) c.y = 16;
    }
    if (p.held[PLAYER_ACTION_DOWN]) {
      c.y += 4;
      // With head.sy at 200 the crosshair stops at 176; at 290 the bound would be 266, so the 254
      // limit below takes over. Neither is applied unless down is held.
      const f32 bound = v.type == 3 ? ceiling.sy + 10 : head.sy - 24;
      if (c.y > bound) c.y = bound;
      if (c.y > 254) c.y = 254;
    }
    // Sideways the crosshair follows the vehicle; players steer only its height.
    c.x = base.sx;

    const bool firing = p.held[PLAYER_ACTION_X] != 0;
    i32 sprites[2] = {-1, -1};
    if (firing) {
      const ss_fx_sprite_t by_weapon[3] = {FX_CROSSHAIR_3, FX_CROSSHAIR_7, FX_CROSSHAIR_9};
      if (v.weapon >= 0 && v.weapon < 3) sprites[0] = ss_fx_sprite(by_weapon[v.weapon]);
    } else {
      sprites[0] = ss_fx_sprite(FX_CROSSHAIR_5);
      sprites[1] = ss_fx_sprite(FX_CROSSHAIR);
    }
    // A colour outside the six (a damaged record) draws white.
    u32 tint = v.type >= 0 && v.type < VEHICLE_COLORS ? ss_hero_colors[v.type] : 0xFFFFFFFFu;
    // While firing, the tint alternates every two frames: bright on frames 0 and 1, plain on 2 and
    // 3.
    if (firing && (s_game.frame / 2) % 2 == 0) tint = brighten(tint);
    // Larger keys lie further away, so the dark copy, drawn from the next sprite index, sits just
    // behind the tinted one.
    const u16 front = mcam_depth_key((f32)base.depth + 11), back = mcam_depth_key((f32)base.depth + 12);
    for (i32 sprite : sprites) {
      if (sprite < 0) continue;
      ss_draw_screen_sprite_ex(4, ss_sprite_bank, sprite, 1, front, c.x, c.y, 32, 32, 0, 1, 1, 0, 0, tint);
      ss_draw_screen_sprite_ex(4, ss_sprite_bank, sprite + 1, 1, back, c.x, c.y, 32, 32, 0, 1, 1, 0, 0,
                               0xFF191919u);
    }
  }
}
