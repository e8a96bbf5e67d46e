// The object pool of the vehicle mode.
#include "vehicle/mobj.h"

#include <string.h>

#include "game_common/fx_trunc.h"
#include "online/netplay.h"
#include "shell/game_log.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

i32 min_i32(i32 a, i32 b) { return a < b ? a : b; }

bool slot_valid(i32 slot) { return slot >= 0 && slot < MOBJ_CAPACITY; }

// While the object loop walks the pool, many objects clear themselves in one
// walk; each clear ends the group trackers that follow the cleared slot.
// Instead of reading every record up to 100 past the highest slot at each
// clear, a walk lists the slots that hold a group tracker once (as far as the
// clears have reached) and each clear tests those. A record becomes a group
// tracker only by a spawn or by the move into a lower slot, which add their
// slot; a listed slot that stops being a tracker is tested and passed over.
// Outside the state: the list lives only while a walk is under way.
struct tracker_list_t {
  i32 walks;      // walks under way (a level start inside a walk runs one of its own)
  i32 listed_to;  // every group tracker below this slot is listed
  u64 listed[(MOBJ_CAPACITY + 63) / 64];
};
tracker_list_t s_trackers;

// While a walk is under way, no slot below this one is free: the walk's
// spawns look from it, its clears lower it, and every walk (a level start's
// own among them) and every emptying of the pool starts it at 0 again.
// Outside the state; outside a walk every search starts at slot 0.
i32 s_free_from = 0;

// The highest slot a record moved down into during the walk under way; -1 none.
i32 s_walk_moved_top = -1;

i32 lowest_free_slot() {
  for (i32 i = s_trackers.walks > 0 ? s_free_from : 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state == 0) {
      if (s_trackers.walks > 0) s_free_from = i;
      return i;
    }
  }
  if (s_trackers.walks > 0) s_free_from = MOBJ_CAPACITY;
  return -1;
}

void tracker_note(i32 slot, i32 type) {
  if (s_trackers.walks > 0 && type == MOBJ_TYPE_GROUP_TRACKER) s_trackers.listed[slot / 64] |= 1ull << (slot % 64);
}

void end_tracker(mobj_t& m, i32 slot) {
  if (m.type == MOBJ_TYPE_GROUP_TRACKER && m.state > 0 && fx_trunc(m.y) == slot) m.state = 3;
}

// The group trackers of `slot` among slots 0..end-1 go to state 3.
void end_trackers(i32 slot, i32 end) {
  if (s_trackers.walks <= 0) {
    for (i32 i = 0; i < end; ++i) end_tracker(s_mobj[i], slot);
    return;
  }
  for (; s_trackers.listed_to < end; ++s_trackers.listed_to) {
    tracker_note(s_trackers.listed_to, s_mobj[s_trackers.listed_to].type);
  }
  for (i32 w = 0; w * 64 < end; ++w) {
    for (u64 bits = s_trackers.listed[w]; bits != 0; bits &= bits - 1) {
      const i32 i = w * 64 + __builtin_ctzll(bits);
      if (i >= end) break;
      end_tracker(s_mobj[i], slot);
    }
  }
}

// The slot made a fresh object: state 1 and the given words, the rest 0.
void mobj_start(i32 slot, i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r) {
  mobj_clear(slot);
  mobj_t& m = s_mobj[slot];
  m.state = 1;
  m.type = type;
  m.health = health;
  m.x = x, m.y = y, m.z = z;
  m.vx = vx, m.vy = vy, m.vz = vz;
  m.r = r;
  if (slot > ss_last_mobj) ss_last_mobj = slot;
  tracker_note(slot, type);
}

}  // namespace

i32 mobj_spawn(i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r) {
  if (type < 0 || type >= MOBJ_TYPE_COUNT) {
    static u32 s_logged_frame = 0xFFFFFFFFu;
    if (s_logged_frame != s_game.frame) {
      s_logged_frame = s_game.frame;
      LOG_WARN(g_log_game, "mobj_spawn: object type %d refused", type);
    }
    return -1;
  }
  const i32 slot = lowest_free_slot();
  if (slot < 0) return -1;
  mobj_start(slot, type, health, x, y, z, vx, vy, vz, r);
  return slot;
}

void mobj_clear(i32 slot) {
  if (!slot_valid(slot)) return;
  s_mobj[slot] = mobj_t{};
  if (slot < s_free_from) s_free_from = slot;
  const i32 bullet_end = min_i32(ss_last_bullet + 100, BULLET_CAPACITY);
  for (i32 i = 0; i < bullet_end; ++i) {
    bullet_t& b = s_bullets[i];
    if (b.type == BULLET_TYPE_HOMING_MISSILE && fx_trunc(b.target) == slot) b.target = -1.0f;
  }
  end_trackers(slot, min_i32(ss_last_mobj + 100, MOBJ_CAPACITY));
}

void mobj_walk_begin() {
  s_free_from = 0;
  s_walk_moved_top = -1;
  if (s_trackers.walks++ > 0) return;
  s_trackers.listed_to = 0;
  memset(s_trackers.listed, 0, sizeof s_trackers.listed);
}

void mobj_walk_end() {
  if (s_trackers.walks > 0) s_trackers.walks -= 1;
}

void mobj_pool_emptied() { s_free_from = 0; }

i32 mobj_walk_moved_top() { return s_walk_moved_top; }

void mobj_clear_all() {
  for (mobj_t& m : s_mobj) m = mobj_t{};
  mobj_pool_emptied();
  const i32 bullet_end = min_i32(ss_last_bullet + 100, BULLET_CAPACITY);
  for (i32 i = 0; i < bullet_end; ++i) {
    bullet_t& b = s_bullets[i];
    if (b.type != BULLET_TYPE_HOMING_MISSILE) continue;
    const f32 t = b.target;
    if (t > -1.0f && t < (f32)MOBJ_CAPACITY) b.target = -1.0f;  // trunc(t) names a slot 0..2999
  }
}

i32 mobj_scan_limit() { return min_i32(ss_last_mobj + 10, MOBJ_CAPACITY - 1); }

i32 mobj_find_type(i32 type) {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    if (s_mobj[i].type == type) return i;
  }
  return -1;
}

i32 mobj_type_count(i32 type) {
  if (type < 0 || type >= MOBJ_CENSUS_TYPES) return 0;
  const u32 f = s_game.frame;
  s_mobj_census[type][(f + 2) % 3] = 0;
  return s_mobj_census[type][f % 3];
}

bool mobj_group_done(i32 slot) {
  return slot_valid(slot) && s_mobj[slot].type == MOBJ_TYPE_GROUP_REPORTER && s_mobj[slot].state == 3;
}

bool mobj_group_gone(i32 slot) {
  return !slot_valid(slot) || s_mobj[slot].type != MOBJ_TYPE_GROUP_REPORTER || s_mobj[slot].state < 1;
}

void mobj_group_notify(i32 id) {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    mobj_t& m = s_mobj[i];
    if (m.type == MOBJ_TYPE_GROUP_TRACKER && m.state > 0 && m.y == (f32)id) {
      m.misc3 = 1;
      return;
    }
  }
}

void mobj_move_to_lower_slot(i32 slot) {
  if (s_netplay) return;  // a peer's pool must keep the same slots
  if (slot <= 1 || slot >= MOBJ_CAPACITY || s_mobj[slot].state <= 0) return;
  i32 to = -1;
  for (i32 c = slot - 1; c >= slot - 8 && c >= 1; --c) {
    if (s_mobj[c].state == 0) {
      to = c;
      break;
    }
  }
  if (to < 0) return;
  s_mobj[to] = s_mobj[slot];
  if (to > s_walk_moved_top) s_walk_moved_top = to;
  tracker_note(to, s_mobj[to].type);
  for (i32 i = 0; i <= ss_last_bullet && i < BULLET_CAPACITY; ++i) {
    bullet_t& b = s_bullets[i];
    if (b.type == BULLET_TYPE_HOMING_MISSILE && fx_trunc(b.target) == slot) b.target = (f32)to;
  }
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    mobj_t& m = s_mobj[i];
    if (m.type == MOBJ_TYPE_GROUP_TRACKER && fx_trunc(m.y) == slot) m.y = (f32)to;
  }
  for (i32& target : ss_lock_target) {
    if (target == slot) target = to;
  }
  mobj_clear(slot);
}

void mobj_spawn_sprite_trail(i32 frames, i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx,
                             f32 ry, f32 w, f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod,
                             i32 extra) {
  const i32 slot = mobj_spawn(MOBJ_TYPE_SPRITE_TRAIL, bank, x, y, z, rx, ry, (f32)lifecycle, r);
  if (slot < 0) return;
  mobj_t& m = s_mobj[slot];
  m.misc4 = sprite;
  m.tx = w;
  m.ty = h;
  m.color = color;
  m.misc5 = effect;
  m.misc6 = hflip;
  m.misc7 = vflip;
  m.fmisc2 = depthmod;
  m.misc3 = extra;
  m.misc8 = frames;
}

i32 mobj_spawn_targeted(i32 type, i32 health, f32 r, f32 x, f32 y, f32 z, f32 tx, f32 ty, f32 tz, f32 f2, f32 f3,
                        i32 m5) {
  const i32 slot = mobj_spawn(type, health, x, y, z, 0, 0, 0, 0);
  if (slot < 0) return -1;
  mobj_t& m = s_mobj[slot];
  m.r = r;
  m.tx = tx, m.ty = ty, m.tz = tz;
  m.fmisc2 = f2;
  m.fmisc3 = f3;
  m.misc5 = m5;
  m.misc6 = health;
  return slot;
}

// On a full pool the random draw is still made (so peers stay in step), and
// nothing else happens: no path objects, no count, no advance.
i32 mobj_grell_sled_spawn(i32 group) {
  if (!slot_valid(group)) return -1;
  const f32 cx = s_mobj[group].vx * 0.25f, cy = s_mobj[group].vy * 0.25f;
  const i32 q = game_rand();
  const mobj_t g0 = s_mobj[group];
  const i32 sled =
      mobj_spawn(MOBJ_TYPE_GRELL_SLED, 40, g0.tx, g0.ty, g0.tz, 480, (f32)fx_trunc(q / 32767.0f * 480), 0, 0);
  if (sled < 0) return -1;
  mobj_t& g = s_mobj[group];
  s_mobj[sled].misc8 = group;
  g.misc5 += 1;
  i32 idle = -1;
  if (g.misc7 >= 0) {
    idle = mobj_spawn(MOBJ_TYPE_PROCESS_WAYPOINTS, g.misc7, g.x + g.tx, g.y + g.ty, g.z + g.tz, 1.0f, 0, 0, 0.02f);
  }
  s_mobj[sled].misc2 = idle;
  i32 attack = -1;
  if (g.misc8 >= 0) {
    attack = lowest_free_slot();
    if (attack >= 0) mobj_start(attack, MOBJ_TYPE_PROCESS_WAYPOINTS, g.misc8, 0, 0, 0, 1.0f, 0, 0, g.fmisc3);
  }
  s_mobj[sled].misc1 = attack;
  g.tx += cx;
  if (g.tx > g.vx * 0.5f + 0.1f) {
    g.tx = -g.vx * 0.5f;
    g.ty -= cy;
  }
  return sled;
}

void mobj_spawn_enter_command() { mobj_spawn(MOBJ_TYPE_ENTER_COMMAND, 0, 0, 0, 0, 0, 0, 0, 0); }
