// The vehicle mode's scenery: world-space sprites without an object of their
// own (trees, rocks, buildings, the short-lived marks objects leave), and the
// scaled world sprite that draws one at once or stores one.
//
//     ss_draw_scaled_sprite(bank, sprite, 0, 0, x, y, z, w / 2, h, w, h, colour, 13, 0, 0, 0);  // a permanent tree
//     msprite_draw_all(camera);   // once a frame, before the object update
//     ss_rewind_refresh_scenery(); // after the camera jumped (level start, rewind, respawn)
//
// Two fixed lists of 100,000 records: the active list, drawn every frame,
// and the inactive list where scenery far from the camera is parked. The draw
// pass parks far permanent records one at a time through one known free
// inactive slot; a round-robin sweep over the inactive list brings parked
// records back as the camera nears them. Neither list is streamed: the level
// start rebuilds them, and after a load of the mode's section the records
// that frames not yet run by the loaded state stored are dropped, so objects
// that re-run those frames store their scenery once, not twice.
#pragma once

#include "core/types.h"

enum : i32 {
  MSPRITE_CAPACITY = 100000,
  MSPRITE_SWEEP_END = 99999,  // the sweep never examines this inactive record
  MSPRITE_COMPACTION_MOVES = 20,
  MSPRITE_PASS_SWEEP = 1800,   // inactive records the sweep examines per draw pass
  MSPRITE_PARK_SWEEP = 10,     // and per parked record
  MSPRITE_STORE_SWEEP = 100,   // and per record stored straight into the inactive list
  MSPRITE_REFRESH_RANGE = 2200,
  MSPRITE_ACTIVATION_RANGE = 500,
  SS_EFFECT_PLAIN = 1,  // the plain blended sprite material
  SS_EFFECT_FOG = 13,   // color_overlay: its opacity carries the fog
};

// One scenery sprite; the fields after `state` and `lifecycle` are the scaled
// world sprite's arguments as passed.
struct msprite_t {
  i32 state;      // 0 free, 1 in use
  i32 lifecycle;  // 0 permanent; n > 0 frames left to live
  i32 bank;       // negative draws the "blank" sprite of ss_sprite_bank
  i32 sprite;     // negative draws "blank"
  i32 effect;     // sprite material index
  f32 r;          // rotation, radians
  f32 x, y, z;
  f32 rx, ry;     // pivot in world units from the left and top edges
  f32 w, h;       // size in world units
  u8 hflip, vflip;
  u32 color;      // RGBA, red in the low byte
  f32 depthmod;   // added to the projected depth key
  u32 stored_frame;  // the game frame of its store; kept by moves between the lists
};

extern msprite_t s_msprite_active[MSPRITE_CAPACITY];
extern msprite_t s_msprite_inactive[MSPRITE_CAPACITY];

// The lists' counters (none is streamed).
extern i32 ss_msprite_last;        // the pass scans active records 0..this
extern i32 ss_msprite_first_free;  // lowest free active index the last pass met, -1 none
extern i32 ss_msprite_listed;      // live active records the last pass counted
extern i32 ss_msprite_drawn;       // scaled sprites submitted this frame
extern i32 ss_msprite_cursor;      // the sweep's place in the inactive list, 0..99998
extern i32 ss_msprite_free_inactive;  // one known free inactive index, -1 none
extern i32 ss_msprite_inactive_running, ss_msprite_inactive_total;
extern i32 ss_activation_range;  // margin around the visible band within which scenery is active
// The pointer in virtual-screen pixels, and the size of the scenery sprite
// picked under it while ss_debug_level is above 1.
extern i32 ss_mouse_x, ss_mouse_y;
extern f32 ss_edit_w, ss_edit_h;

// Draws a world sprite now (lifecycle 1) or stores it as scenery: 0
// permanent, 2 or more for that many frames; a lifecycle-1 sprite outside the
// view is kept for one frame instead. True exactly when a record was stored.
bool ss_draw_scaled_sprite(i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w,
                           f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod);
// The same, then a white copy at opacity 80 in the plain material one depth
// key in front of it; the first call's result.
bool ss_draw_scaled_sprite_highlighted(i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx,
                                       f32 ry, f32 w, f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod);

// The per-frame pass over the active list through camera `camera`: compacts,
// parks far permanent records, draws, ages, then advances the sweep.
void msprite_draw_all(i32 camera);
// Advances the activation sweep by `steps` inactive records around camera `camera`.
void msprite_activate_in_range(i32 camera, i32 steps);
// Frees every scenery sprite of both lists outside the loopback window.
void msprite_cull_loopback();
// One whole sweep around a point 1000 behind the active camera with a widened range.
void ss_rewind_refresh_scenery();

// Frees every record of both lists for a level start (ss_msprite_last 0, no
// known first free record); what is stored in this game frame counts as the
// level's own scenery, which a load keeps. The sweep's cursor and the known
// free inactive slot are kept.
void msprite_lists_reset();
// Program start: the lists reset, the sweep at 0, no known free inactive
// slot, the activation range 500 (tests; the program starts there).
void scenery_init();
// After a load of the mode's section that took the game to `frame`: frees the
// records that frames from `frame` on stored, but for the level's own.
void scenery_drop_after_load(u32 frame);
