// The helper kit of the vehicle objects' behaviours: checked access to the
// records a value of a record or a script names, the visible band, the shot
// test, the throw of a vehicle, the hit flash, the ground shadow, the faded
// one-shot sound and the release of a loop channel, cached sprite lookups,
// counted spawns that stop at a full pool, and the latch through which an
// object leaves the stage for the next story level.
//
//     mobj_t& owner = *mobj_at(fx_trunc(m.x));   // a slot outside the pool reads as a free record
//     if (!ss_in_band(camera, m.y)) return true;
//     i32 hit = mobj_shot_test(m.x, m.y, m.z, 40, 40, 40);   // 23, 0 or -1
//     if (ss_leave_stage()) mobj_clear(slot);
//
// Every float a record holds that names a slot, a vehicle, a set or a model
// is converted with fx_trunc and checked here, so a damaged saved state or a
// script value never indexes outside a table. Writes through a refused index
// land in a scratch record that the next access clears again.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  OBJ_MODEL_CAPACITY = 100,
  OBJ_HIT_FLASH_FRAMES = 4,
  OBJ_FILTER_MISSILE = 23,
  OBJ_FILTER_SHOT = 0,
};

// The record in `slot`; for a slot outside 0..2999 a zeroed free record.
mobj_t* mobj_at(i32 slot);
bool mobj_slot_valid(i32 slot);
// Vehicle record 0..12; for a player 0..5. Outside, a zeroed record.
trovak_t* trovak_at(i32 index);
trovak_t* trovak_player_at(i32 player);
bool waypoint_set_valid(i32 set);
bool model_index_valid(i32 model);
// A hero colour held to 0..5.
i32 ss_colour_index(i32 colour);

// Whether track position y lies in the visible band of camera `camera`:
// [Y - draw distance, Y].
bool ss_in_band(i32 camera, f32 y);

// The usual shot test of a box around an object: lock-on missiles first,
// plain shots second; the filter that hit (23 or 0), -1 for none.
i32 mobj_shot_test(f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz);

// Whether vehicle i may be harmed: active, no grace, not respawning, its player not out.
bool trovak_can_be_hurt(i32 i);
// A throw of vehicle i away from (x, y) at `speed`: vx, vy from the angle
// between them, jump_lock 1, comp 0, mj = y_offset / 2 - 13, y_offset 0,
// grace at least `grace`; destroyed first when its player's health is 0 or less.
void trovak_throw(i32 i, f32 x, f32 y, f32 speed, i32 grace);

// A hit flash countdown: starts it at 4 frames.
void mobj_hit_flash_start(i32* counter);
// Counts it down; the draw effect of this frame: 12 while flashing, else 13.
i32 mobj_hit_flash_effect(i32* counter);

// The ground shadow below an object in the air ("circle" flattened, level shadow colour, fog effect).
void mobj_draw_shadow(f32 x, f32 y, f32 w, f32 h);

// Linear volume 0..1 in decibels; 0 (or below, or no number) is -96 dB.
f32 ss_linear_db(f32 v);
// The distance fade of a sound at track position y: |camera Y - 160 - y| / 2000 held to 0..1.
f32 ss_distance_fade(i32 camera, f32 y);
// A repeatable one-shot: stops the voice in the shot entry and keeps the new one there.
void ss_play_one_shot(const char* name, f32 volume_db);
// Stops a loop channel an object keeps (20..28) and frees it; the field becomes -1.
void ss_loop_channel_release(i32* channel);

// A line of `text` in font `font` centred on screen point (x, y) of render
// queue 4 at scale (sx, sy); nothing when the font is not loaded.
void ss_draw_centred_text(u32 font, const char* text, f32 x, f32 y, f32 sx, f32 sy, u32 colour, u16 material,
                          u16 depth);

// The same line with the middle of its left end at (x, y), at scale 1.
void ss_draw_left_text(u32 font, const char* text, f32 x, f32 y, u32 colour, u16 material, u16 depth);

// Sprite `name` of bank `bank`, looked up once per bank and name; -1 when missing.
i32 ss_sprite_cached(i32 bank, const char* name);

// Spawns up to n records of one kind; stops at the first full-pool spawn and
// returns how many it made.
i32 mobj_spawn_n(i32 n, i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r);

// Adds 1 to each of the three census columns of `type` (0..499).
void mobj_census_bump(i32 type);

// The level-change latch: when no dont_load_next_level lived in the previous
// frame, starts the next story level, spawns the latch and raises its census
// at once; false (nothing done) when the latch holds.
bool ss_leave_stage();
// The same without asking the latch first.
void ss_leave_stage_unlatched();

// Text in font `font` wrapped at `wrap` pixels, each line centred, the
// block's centre on screen point (x, y) of render queue 4; nothing when the
// font is not loaded.
void ss_draw_wrapped_text(u32 font, const char* text, f32 x, f32 y, f32 wrap, u32 colour, u16 material, u16 depth);
