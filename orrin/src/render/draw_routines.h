// The game's own drawing routines beside the draw calls: a sprite with a
// second texture, a part of a sprite, a sprite cut into rows that ripple like
// a wave or are interlaced, a render target over the whole screen with a
// second target bound, and a textured four-corner polygon.
//
// Like the draw calls they take a queue number, append commands to that
// queue's list and do nothing when the queue names no list or the sprite is
// null. Angles are degrees, clockwise on screen. The wave routines animate by
// the game's frame counter (s_game.frame / 60 seconds).
#pragma once

#include "core/types.h"
#include "math/vec2.h"

struct sprite_t;
struct vertex2d_t;

void draw_sprite_tex2(u32 queue, const sprite_t* sprite, u16 texture1, u16 material, u16 depth, f32 x, f32 y,
                      f32 pivot_x, f32 pivot_y, f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y,
                      u32 colour);

// The part [start.x, end.x) x [start.y, end.y) of the sprite's untrimmed source
// image, as one sprite command; its top-left lands at (x, y) + start (start
// subtracted instead on a flipped axis).
void draw_sprite_region(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                        f32 pivot_y, vec2 start, vec2 end, f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y,
                        u32 colour);

// One strip per row of the stored rectangle, each shifted by
// amplitude x sin(2 pi ((row / rows) waves period + seconds) / period).
void draw_sprite_wave(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                      f32 pivot_y, f32 scale_x, f32 scale_y, f32 waves, f32 amplitude, f32 period, u8 flip,
                      u32 colour);

// As draw_sprite_wave over the rows of the source image, at (x, y) without pivot or flip.
void draw_sprite_wave_simple(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 scale_x,
                             f32 scale_y, f32 waves, f32 amplitude, f32 period, u32 colour);

// Even rows shifted right by `offset`, odd rows left.
void draw_sprite_interlaced(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                            f32 pivot_y, f32 offset, f32 scale_x, f32 scale_y, u8 flip, u32 colour);

// Render target `target` (0-15 named, 16-31 dynamic) over its whole size into
// queue 9 with material 8, target 4's colour texture bound to slot 1.
void draw_fullscreen_target(u16 depth, u32 target, u32 colour);

// The four vertices as one fan, stored last first; every colour replaced by
// *colour unless it is null; the sprite's texture in slot 1 (white in slot 0).
void draw_polygon_textured(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4],
                           const u32* colour);

// The window (u0, v0) to (u1, v1) of the sprite's stored rectangle (0..1 of
// its width and height) warped onto four screen corners given top-left,
// top-right, lower-right, lower-left, as one fan with the sprite's texture in
// slot 0.
void draw_sprite_warped(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vec2 corners[4], f32 u0,
                        f32 v0, f32 u1, f32 v1, u32 colour);

// The whole of render target `target` stretched over (0, 0) to (width, height).
void draw_target_stretched(u32 queue, u16 material, u16 depth, u32 target, f32 width, f32 height, u32 colour);

// A quad over (0, 0) to (width, height) showing texture0 whole, with up to two
// more textures bound to slots 1 and 2 (GFX_NONE for none).
void draw_textures_quad(u32 queue, u16 material, u16 depth, u16 texture0, u16 texture1, u16 texture2, f32 width,
                        f32 height, u32 colour);

// The colour texture of render target k, GFX_NONE when k names none (or the window).
u16 draw_target_texture(u32 k);
