// The projectile pool: firing, freeing, releasing locks, the effects' rumble,
// and the derived lookups that keep firing and the hit test fast.
#include "vehicle/bullets.h"

#include <string.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "shell/game_log.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "vehicle/bullets_index.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_math.h"

i32 ss_bullet_hits;
f32 ss_hit_target;

bullets_index_t s_bullets_index;

namespace {

// These types skip the draw-distance test in bullet_fire; a player weapon with a bad owner, or a
// full pool, still yields -1.
bool never_refused(i32 type) {
  return type == BULLET_SHOT || type == BULLET_BEAM || type == BULLET_EXPLOSION_SCREEN ||
         type == BULLET_LOCK_MISSILE || type == BULLET_FREE_MISSILE || type == BULLET_PROBE;
}

bool is_player_weapon(i32 type) {
  return type == BULLET_SHOT || type == BULLET_BEAM || type == BULLET_LOCK_MISSILE || type == BULLET_FREE_MISSILE;
}

void log_refusal(i32 type, i32 owner) {
  // One warning per frame at most: further refusals in the same frame go unlogged, even for
  // another type or owner.
  static u32 s_logged_frame = 0xFFFFFFFFu;
  if (s_logged_frame == s_game.frame) return;
  s_logged_frame = s_game.frame;
  LOG_WARN(g_log_game, "bullet_fire: type %d with owner %d refused", type, owner);
}

// Slot `slot` into list `type` in slot order, unless it is there already.
void list_insert(i32 type, i32 slot) {
  bullets_index_t& ix = s_bullets_index;
  i16* list = ix.slots[type];
  i32 n = ix.count[type];
  if (n == 0 || list[n - 1] < slot) {
    list[n] = (i16)slot;
    ix.count[type] = n + 1;
    return;
  }
  // The last entry is not below slot here, so the search ends on a valid index and list[lo] can be
  // read.
  i32 lo = 0, hi = n;  // the first entry not below slot
  while (lo < hi) {
    const i32 mid = (lo + hi) / 2;
    if (list[mid] < slot) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (list[lo] == slot) return;
  memmove(&list[lo + 1], &list[lo], (size_t)(n - lo) * sizeof list[0]);
  list[lo] = (i16)slot;
  ix.count[type] = n + 1;
}

void index_rebuild() {
  bullets_index_t& ix = s_bullets_index;
  memset(ix.count, 0, sizeof ix.count);
  ix.free_hint = 0;
  // Ascending slots make each insert a plain append.
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    const bullet_t& b = s_bullets[i];
    if (b.state > 0 && b.type >= 0 && b.type < BULLET_TYPE_COUNT) list_insert(b.type, i);
  }
  ix.valid = 1;
}

}  // namespace

void bullets_index_ensure() {
  if (!s_bullets_index.valid) index_rebuild();
}

void bullets_index_invalidate() {
  s_bullets_index.valid = 0;
  s_bullets_index.free_hint = 0;
}

// Marks the emptied lists as valid, so no rebuild follows: live records stay out of indexed hit
// tests until bullets_index_add enters them.
void bullets_index_begin_pass() {
  memset(s_bullets_index.count, 0, sizeof s_bullets_index.count);
  s_bullets_index.valid = 1;
}

void bullets_index_add(i32 slot) {
  const i32 type = s_bullets[slot].type;
  if (type >= 0 && type < BULLET_TYPE_COUNT) list_insert(type, slot);
}

void bullets_set_plain_scan(bool plain) { s_bullets_index.plain = plain ? 1 : 0; }

void bullet_clear(i32 slot) {
  bullet_t& b = s_bullets[slot];
  b.state = 0;
  b.age = 0;
  b.type = -1;
  b.vx = b.vy = b.vz = 0;
  b.target = 0;
  b.param = 0;
  b.owner = 0;
  // Keeps the rule that no free slot lies below the hint. The slot's list entry stays behind; the
  // hit test rechecks state and type, and list_insert tolerates a slot already present.
  if (slot < s_bullets_index.free_hint) s_bullets_index.free_hint = slot;
}

i32 bullet_fire(i32 type, f32 target, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 param, i32 owner) {
  if (type < 0 || type >= BULLET_TYPE_COUNT || (is_player_weapon(type) && (owner < 0 || owner >= TROVAK_SLOTS))) {
    log_refusal(type, owner);
    return -1;
  }
  if (!never_refused(type)) {
    // With the camera at 5200 and a draw distance of 4000, only y strictly between 1200 and 5200
    // passes.
    const f32 cy = s_mcam[mcam_active_index()].y;
    if (!(cy > y && y > cy - ss_draw_distance)) return -1;
  }
  // Comes before the slot search, so the rumble is felt even when the pool is full.
  ss_rumble_near(type, x, y, z, param);

  bullets_index_t& ix = s_bullets_index;
  bullets_index_ensure();
  i32 slot = ix.plain ? 0 : ix.free_hint;
  while (slot < BULLET_CAPACITY && s_bullets[slot].state != 0) ++slot;
  // On a full pool this stores the capacity, so later indexed calls fail without a scan until a
  // clear lowers the hint.
  ix.free_hint = slot;
  if (slot >= BULLET_CAPACITY) return -1;
  ix.free_hint = slot + 1;

  bullet_t& b = s_bullets[slot];
  b.state = 1;
  b.type = type;
  b.age = 0;
  b.x = x, b.y = y, b.z = z;
  b.vx = vx, b.vy = vy, b.vz = vz;
  b.target = target;
  b.param = param;
  b.owner = owner;
  // A negative slot means nothing is picked yet: the beam test then accepts the first box under
  // the crosshair, whatever its depth.
  b.beam_slot = -1;
  b.beam_part = -1;
  b.beam_depth = 0;
  if (slot > ss_last_bullet) ss_last_bullet = slot;
  list_insert(type, slot);
  return slot;
}

void bullets_release_target(i32 object) {
  for (i32 i = 0; i <= ss_last_bullet && i < BULLET_CAPACITY; ++i) {
    bullet_t& b = s_bullets[i];
    // Unlocked missiles decode to -1, so without the check on object a call with -1 would match
    // them.
    if (b.state > 0 && b.type == BULLET_LOCK_MISSILE && bullet_target_slot(b.target) == object && object >= 0) {
      b.target = -1.0f;
    }
  }
}

void ss_rumble_near(i32 type, f32 x, f32 y, f32 z, f32 factor) {
  f32 base;
  switch (type) {
    case BULLET_EXPLOSION_LARGE:
      base = 0.3f;
      break;
    case BULLET_DUST:
      base = 0.4f;
      break;
    case BULLET_EXPLOSION:
      base = 0.15f;
      break;
    default:
      return;
  }
  const f32 strength = base * factor;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (!t.active) continue;
    const f32 d = ss_distance3(x, y, z, t.x, t.y, t.z);
    if (!(d < 1100)) continue;
    const f32 near = d > 0 ? d : 0;
    // Squared falloff: a large explosion with factor 0.25 at distance 550 gives 0.3 * 0.25 * 0.5 *
    // 0.5, about 0.019.
    const f32 s = 1 - near / 1100;
    const i32 device = player_get_device(i);
    if (device >= 0) rumble_scaled(device, strength * s * s);
  }
}

i32 bullet_target_slot(f32 target) {
  // Written negated so that NaN also gives -1; -0.5 must be caught here, since truncation would
  // turn it into slot 0.
  if (!(target >= 0.0f && target < (f32)MOBJ_CAPACITY)) return -1;
  return fx_trunc(target);
}

ss_point3_t bullet_free_missile_end(i32 owner) {
  const trovak_t& v = s_trovak[owner];
  const i32 cam = mcam_active_index();
  const mcam_projection_t s0 = mcam_project(cam, v.x, v.y, v.z, 0);
  if (!(s0.dist >= 1)) return ss_point3_t{v.x, v.y - 1000, v.z};
  // The probe point lies 1000 ahead at a height set by the crosshair: a crosshair y of 140 raises
  // it by 1000. Each pixel between the two projections then shifts the end point by 10 units.
  const mcam_projection_t s1 = mcam_project(cam, v.x, v.y - 1000, v.z - 10 * (ss_crosshair_pos[owner].y - 240), 0);
  return ss_point3_t{v.x + 10 * (s0.sx - s1.sx), v.y - 1000, v.z + 10 * (s0.sy - s1.sy)};
}
