// The scaled world sprite and the scenery lists: store, draw pass, parking,
// activation sweep, loopback cull, refresh and the drop after a load.
#include "vehicle/scenery.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "draw/draw_sprite_inline.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

msprite_t s_msprite_active[MSPRITE_CAPACITY];
msprite_t s_msprite_inactive[MSPRITE_CAPACITY];
i32 ss_msprite_last;
i32 ss_msprite_first_free = -1;
i32 ss_msprite_listed;
i32 ss_msprite_drawn;
i32 ss_msprite_cursor;
i32 ss_msprite_free_inactive = -1;
i32 ss_msprite_inactive_running, ss_msprite_inactive_total;
i32 ss_activation_range = MSPRITE_ACTIVATION_RANGE;
i32 ss_mouse_x, ss_mouse_y;
f32 ss_edit_w, ss_edit_h;

namespace {

struct scenery_t {
  // Every active record below this index is live: a search for a free one
  // starts here when that is further on than where the lists' own rule
  // starts, which finds the same record without rescanning a filled prefix.
  i32 free_hint;
  // The game frame of the last level start; its scenery is the level's own.
  u32 level_frame;
  u8 level_started;
  // One past the highest record of each list written since the reset, and the
  // latest frame any record still listed may have been stored in: a drop
  // after a load looks at no more than that, and at nothing when no record is
  // newer than the loaded frame.
  i32 active_top, inactive_top;
  u32 newest_store;
  u8 stored;
};
scenery_t s_scenery;

// The sprite the pointer lies over while the debug pick runs.
struct pick_t {
  f32 best;  // distance ahead of the nearest pick so far
  bool found;
  f32 left, top, width, height;
  i32 depth;
};

bool free_inactive_known() { return ss_msprite_free_inactive >= 0 && ss_msprite_free_inactive < MSPRITE_CAPACITY; }

void put_active(i32 i, const msprite_t& m) {
  s_msprite_active[i] = m;
  if (i >= s_scenery.active_top) s_scenery.active_top = i + 1;
}

void put_inactive(i32 i, const msprite_t& m) {
  s_msprite_inactive[i] = m;
  if (i >= s_scenery.inactive_top) s_scenery.inactive_top = i + 1;
}

// A new record stored in this game frame.
void note_store() {
  if (!s_scenery.stored || s_game.frame > s_scenery.newest_store) s_scenery.newest_store = s_game.frame;
  s_scenery.stored = 1;
}

i32 blank_index() {
  const u32 i = sprite_bank_find(ss_sprite_bank, "blank");
  return i == SPRITE_INDEX_NONE ? -1 : (i32)i;
}

void free_active(i32 i) {
  s_msprite_active[i].state = 0;
  if (i < s_scenery.free_hint) s_scenery.free_hint = i;
}

// The first free active record from max(ss_msprite_first_free, 0); -1 when none.
i32 find_free_active() {
  i32 start = ss_msprite_first_free > 0 ? ss_msprite_first_free : 0;
  if (start < s_scenery.free_hint) start = s_scenery.free_hint;
  for (i32 i = start; i < MSPRITE_CAPACITY; ++i) {
    if (s_msprite_active[i].state == 0) {
      s_scenery.free_hint = i + 1;
      return i;
    }
  }
  s_scenery.free_hint = MSPRITE_CAPACITY;
  return -1;
}

bool in_view(f32 y, f32 yc, f32 dd) { return fabs((double)yc - (double)y) < (double)dd && y + 0.01f < yc; }

// The opacity byte of a sprite at y: the fog for the fog material, else the colour's own.
u32 opacity(const msprite_t& m, f32 ycam, f32 dd) {
  if (m.effect != SS_EFFECT_FOG) return m.color >> 24;
  const f32 far = ycam - dd;
  const f32 fogged_y = far + (m.y - far) * ss_fog_scale;
  const i32 o = fx_trunc((ycam - fogged_y) / dd * 300.0f);
  return (u32)(o < 0 ? 0 : o > 255 ? 255 : o);
}

f32 snapped(f32 v, i32 snap) { return snap == 0 ? (f32)fx_trunc(v) : v; }

// Draws one record in view of camera c (at track position ycam) into queue
// 4. snap 1 keeps fractions, 0 truncates the position and pivot to whole
// pixels, any other value draws nothing. Bad sprites, scales of 500000 or
// more and positions that are no numbers draw nothing.
void draw_record(const msprite_t& m, i32 c, f32 ycam, i32 blank, i32 snap, pick_t* pick) {
  const f32 dd = ss_draw_distance;
  const mcam_projection_t p = mcam_project(c, m.x, m.y, m.z, m.r);
  const u32 o = opacity(m, ycam, dd);
  const bool fallback = m.bank < 0 || m.sprite < 0;
  const i32 bank = fallback ? ss_sprite_bank : m.bank;
  const i32 index = fallback ? blank : m.sprite;
  // Looked up once: its size scales the record, and it is what the command draws.
  const sprite_t* sprite = index >= 0 ? sprite_lookup(bank, index) : nullptr;
  const vec2 size = sprite ? vec2{(f32)sprite->source_width, (f32)sprite->source_height} : vec2{0, 0};
  if (!(size.x > 0 && size.y > 0)) return;
  const f32 scale_x = m.w / size.x * p.scale;
  const f32 scale_y = m.h / size.y * p.scale;
  if (!mcam_scale_drawable(scale_x) || !mcam_scale_drawable(scale_y) || !isfinite(p.sx) || !isfinite(p.sy)) return;
  if (snap != 0 && snap != 1) return;
  const f32 pivot_x = m.w != 0 ? m.rx / m.w * size.x : 0.0f;
  const f32 pivot_y = m.h != 0 ? m.ry / m.h * size.y : 0.0f;
  draw_sprite_record(4, sprite, (u16)m.effect, mcam_depth_key((f32)p.depth + m.depthmod), snapped(p.sx, snap),
                     snapped(p.sy, snap), {snapped(pivot_x, snap), snapped(pivot_y, snap)}, p.angle, scale_x, scale_y,
                     m.hflip, m.vflip, (m.color & 0x00FFFFFFu) | o << 24);
  if (!pick) return;
  const f32 width = size.x * scale_x, height = size.y * scale_y;
  const f32 left = m.hflip ? p.sx - (1.0f - (m.w != 0 ? m.rx / m.w : 0.0f)) * width : p.sx - pivot_x * scale_x;
  const f32 top = m.vflip ? p.sy - (1.0f - (m.h != 0 ? m.ry / m.h : 0.0f)) * height : p.sy - pivot_y * scale_y;
  const f32 mx = (f32)ss_mouse_x, my = (f32)ss_mouse_y;
  if (mx > left && mx < left + width && my > top && my < top + height && ycam - m.y < pick->best) {
    *pick = pick_t{ycam - m.y, true, left, top, width, height, p.depth};
  }
}

msprite_t record_of(i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w, f32 h,
                    u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod) {
  return msprite_t{1, lifecycle, bank, sprite, effect, r, x, y, z, rx, ry, w, h, hflip, vflip, color, depthmod,
                   s_game.frame};
}

// Whether a parked record at y is due to come back into the active list.
bool due(f32 y, f32 ycam, f32 dd, f32 range, i32 loop) {
  if (loop > 0 && y < ycam - (f32)loop) return true;
  return ycam - dd - range < y && y < ycam + range;
}

}  // namespace

// ---- the scaled world sprite ---------------------------------------------------------

bool ss_draw_scaled_sprite(i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w,
                           f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod) {
  if (ss_loopback_init != 0 && y < (f32)ss_loopback_init && lifecycle != 1) return false;
  const msprite_t m =
      record_of(bank, sprite, lifecycle, r, x, y, z, rx, ry, w, h, color, effect, hflip, vflip, depthmod);
  const f32 dd = ss_draw_distance;
  if (lifecycle == 1) {
    const i32 c = mcam_active_index();
    const f32 ycam = s_mcam[c].y;
    if (in_view(y, ycam + s_mcam[c].offset_y, dd)) {
      const bool blank = bank < 0 || sprite < 0;  // the name lookup only when the record draws "blank"
      draw_record(m, c, ycam, blank ? blank_index() : -1, 1, nullptr);
      ++ss_msprite_drawn;
      return false;
    }
  }

  // Stored: the range test is against camera 0 whichever camera is active.
  const f32 range = (f32)ss_activation_range;
  const f32 y0 = s_mcam[0].y;
  const bool out_of_range = y > y0 + range || y < y0 - dd - range;
  if (out_of_range && lifecycle == 0 && free_inactive_known()) {
    put_inactive(ss_msprite_free_inactive, m);
    note_store();
    ss_msprite_free_inactive = -1;
    msprite_activate_in_range(ss_active_cam_index, MSPRITE_STORE_SWEEP);
    return true;
  }
  const i32 slot = find_free_active();
  if (slot < 0) return false;
  ++ss_msprite_last;
  put_active(slot, m);
  note_store();
  return true;
}

bool ss_draw_scaled_sprite_highlighted(i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx,
                                       f32 ry, f32 w, f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod) {
  const bool stored =
      ss_draw_scaled_sprite(bank, sprite, lifecycle, r, x, y, z, rx, ry, w, h, color, effect, hflip, vflip, depthmod);
  ss_draw_scaled_sprite(bank, sprite, lifecycle, r, x, y, z, rx, ry, w, h, 0x50FFFFFFu, SS_EFFECT_PLAIN, hflip, vflip,
                        depthmod - 1.0f);
  return stored;
}

// ---- the draw pass -------------------------------------------------------------------

void msprite_draw_all(i32 camera) {
  const mcam_t& k = s_mcam[camera];
  const f32 ycam = k.y, yc = k.y + k.offset_y;
  const f32 dd = ss_draw_distance;
  const f32 range = (f32)ss_activation_range;
  const i32 loop = ss_loopback_forward_range;
  const i32 blank = blank_index();
  const bool drawing = ss_freeze == 0;  // an intermission: nothing is drawn, timed scenery still ages
  const i32 snap = ss_scenery_subpixel;

  const i32 n = ss_msprite_last + 1 < MSPRITE_CAPACITY ? ss_msprite_last + 1 : MSPRITE_CAPACITY;
  ss_msprite_listed = ss_msprite_drawn = ss_msprite_last = 0;
  ss_msprite_first_free = -1;
  i32 budget = MSPRITE_COMPACTION_MOVES;
  pick_t pick = {dd + ycam, false, 0, 0, 0, 0, 0};
  pick_t* picking = ss_debug_level > 1 ? &pick : nullptr;

  for (i32 i = 0; i < n; ++i) {
    msprite_t& m = s_msprite_active[i];
    if (m.state == 0 && i + 2 <= MSPRITE_CAPACITY && budget > 0) {
      --budget;
      for (i32 j = i + 1; j < n; ++j) {
        if (s_msprite_active[j].state == 0) continue;
        m = s_msprite_active[j];
        free_active(j);
        break;
      }
    }
    if (m.state != 0 && m.lifecycle == 0) {
      if (loop > 0) {
        if (m.y > ycam + range) {
          m.y -= (f32)loop;
        } else if (m.y < ycam - (f32)loop) {
          m.y += (f32)loop;
        }
      }
      const bool far = m.y > ycam + range || m.y < ycam - dd - range;
      if (far && free_inactive_known()) {
        put_inactive(ss_msprite_free_inactive, m);
        ss_msprite_free_inactive = -1;
        free_active(i);
        msprite_activate_in_range(ss_active_cam_index, MSPRITE_PARK_SWEEP);
      }
    }
    if (m.state != 0) {
      ss_msprite_last = i;
      if (drawing && in_view(m.y, yc, dd)) {
        draw_record(m, camera, ycam, blank, snap, picking);
        ++ss_msprite_drawn;
      }
      ++ss_msprite_listed;
      if (m.lifecycle > 0 && --m.lifecycle == 0) free_active(i);
    }
    if (m.state == 0 && ss_msprite_first_free == -1) ss_msprite_first_free = i;
  }

  if (picking && pick.found) {
    ss_edit_w = pick.width, ss_edit_h = pick.height;
    char text[48];
    snprintf(text, sizeof text, "W  %d H  %d ", fx_trunc(pick.width), fx_trunc(pick.height));
    draw_text_params_t t;
    draw_text_params_init(&t);
    t.font = 13;
    t.position = vec2{pick.left, pick.top - 16};
    t.text = text;
    draw_text(3, 2, 800, &t);
    draw_rect_outline(4, SS_EFFECT_PLAIN, mcam_depth_key((f32)pick.depth), pick.left, pick.top, pick.width,
                      pick.height, 0, 0xFFFF00FFu);
  }

  msprite_activate_in_range(ss_active_cam_index, MSPRITE_PASS_SWEEP);
}

// ---- the activation sweep ------------------------------------------------------------

void msprite_activate_in_range(i32 camera, i32 steps) {
  if (ss_msprite_cursor < 0 || ss_msprite_cursor > MSPRITE_SWEEP_END || steps <= 0) return;
  const f32 ycam = s_mcam[camera].y;
  const f32 dd = ss_draw_distance;
  const f32 range = (f32)ss_activation_range;
  const i32 loop = ss_loopback_forward_range;
  i32 activated = 0;
  for (i32 k = 0; k < steps; ++k) {
    const i32 p = ss_msprite_cursor;
    msprite_t& m = s_msprite_inactive[p];
    if (m.state != 0 && due(m.y, ycam, dd, range, loop)) {
      const i32 slot = find_free_active();
      if (slot >= 0) {
        put_active(slot, m);
        m.state = 0;
        ss_msprite_free_inactive = p;
        ++activated;
      }
    }
    if (m.state == 0 && ss_msprite_free_inactive < 0) ss_msprite_free_inactive = p;
    const i32 next = p + 1 <= 0 ? 0 : p + 1 >= MSPRITE_SWEEP_END ? MSPRITE_SWEEP_END : p + 1;
    ss_msprite_cursor = next;
    if (s_msprite_inactive[next].state != 0) ++ss_msprite_inactive_running;
    if (next == MSPRITE_SWEEP_END) {
      ss_msprite_inactive_total = ss_msprite_inactive_running;
      ss_msprite_inactive_running = 0;
      ss_msprite_cursor = 0;
    }
  }
  ss_msprite_last += activated;
}

// ---- loopback, refresh, resets -------------------------------------------------------

void msprite_cull_loopback() {
  const f32 lo = (f32)((i64)ss_loopback_init - (i64)ss_loopback_forward_range);
  const f32 hi = (f32)ss_loopback_init;
  for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
    if (s_msprite_active[i].y < lo || s_msprite_active[i].y > hi) free_active(i);
    if (s_msprite_inactive[i].y < lo || s_msprite_inactive[i].y > hi) s_msprite_inactive[i].state = 0;
  }
}

void ss_rewind_refresh_scenery() {
  const i32 kept_range = ss_activation_range;
  ss_activation_range = MSPRITE_REFRESH_RANGE;
  const i32 c = mcam_active_index();
  // The camera's own y comes back as it was: adding and taking off 1000 in
  // single precision would move it.
  const f32 kept_y = s_mcam[c].y;
  s_mcam[c].y = kept_y + 1000.0f;
  msprite_activate_in_range(c, MSPRITE_CAPACITY);
  ss_activation_range = kept_range;
  s_mcam[c].y = kept_y;
}

void msprite_lists_reset() {
  memset(s_msprite_active, 0, sizeof s_msprite_active);
  memset(s_msprite_inactive, 0, sizeof s_msprite_inactive);
  ss_msprite_last = 0;
  ss_msprite_first_free = -1;
  s_scenery.free_hint = 0;
  s_scenery.level_frame = s_game.frame;
  s_scenery.level_started = 1;
  s_scenery.active_top = s_scenery.inactive_top = 0;
  s_scenery.stored = 0;
}

void scenery_init() {
  msprite_lists_reset();
  s_scenery.level_started = 0;
  ss_msprite_listed = ss_msprite_drawn = 0;
  ss_msprite_cursor = 0;
  ss_msprite_free_inactive = -1;
  ss_msprite_inactive_running = ss_msprite_inactive_total = 0;
  ss_activation_range = MSPRITE_ACTIVATION_RANGE;
  ss_edit_w = ss_edit_h = 0;
  ss_mouse_x = ss_mouse_y = 0;
}

void scenery_drop_after_load(u32 frame) {
  if (!s_scenery.stored || s_scenery.newest_store < frame) return;
  auto restored = [frame](const msprite_t& m) {
    if (s_scenery.level_started && m.stored_frame == s_scenery.level_frame) return false;
    return m.stored_frame >= frame;
  };
  // What is kept was stored before `frame` or at the level start.
  u32 newest = 0;
  bool kept = false;
  auto keep = [&](const msprite_t& m) {
    if (!kept || m.stored_frame > newest) newest = m.stored_frame;
    kept = true;
  };
  for (i32 i = 0; i < s_scenery.active_top; ++i) {
    msprite_t& m = s_msprite_active[i];
    if (m.state == 0) continue;
    if (restored(m)) {
      free_active(i);
    } else {
      keep(m);
    }
  }
  for (i32 i = 0; i < s_scenery.inactive_top; ++i) {
    msprite_t& m = s_msprite_inactive[i];
    if (m.state == 0) continue;
    if (restored(m)) {
      m.state = 0;
    } else {
      keep(m);
    }
  }
  s_scenery.newest_store = newest;
  s_scenery.stored = kept;
}
