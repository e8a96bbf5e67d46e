// Effects that several of the vehicle mode's objects share: beams made of
// quads that join from segment to segment, the jagged lightning bolt drawn
// from them, the coaster's spiralling mega ring, and the boss health bar.
//
//     vertex2d_t a[4] = {}, b[4] = {};   // one pair of quads per beam, zeroed per chain
//     ss_draw_beam_segment(p0, p1, depth, 2.0f, 1, a, b, across, along, colour);  // fresh
//     ss_draw_beam_segment(p1, p2, depth, 2.0f, 0, a, b, across, along, colour);  // joined on
//     ss_draw_lightning(&from, &to, 40.0f, seed, 0.5f, 1.0f, 0xFFFFFFFF);
//
// The bolt's shape comes from its seed alone, never from the game's random
// numbers, so the same seed draws the same bolt; the mega ring draws the
// game's random numbers (four or three a piece, whether its sprites exist or not).
#pragma once

#include "core/types.h"
#include "render2d/batch.h"
#include "vehicle/vehicle_state.h"

// Each hero colour's RGBA (red in the low byte), all opaque.
extern const u32 ss_hero_colors[VEHICLE_COLORS];

// One beam segment from p0 to p1 on screen as two quads in queue 4: quad_a on
// the minus-normal side, quad_b on the plus side. `fresh` starts the beam at
// p0, otherwise the segment joins the ends the arrays hold. Opacity is the
// colour's times across (edge, centre) times along (p0's end, p1's end). Only
// x, y and colour are written; a segment of no length has no width.
void ss_draw_beam_segment(ss_point2_t p0, ss_point2_t p1, i32 depth, f32 half_width, u8 fresh, vertex2d_t quad_a[4],
                          vertex2d_t quad_b[4], const f32 across[2], const f32 along[2], u32 color);

enum : i32 {
  SS_LIGHTNING_MAX_SEGMENTS = 1024,  // a longer bolt stops there (logged once a frame)
};

// One jagged bolt in the world from a to b through the active camera: steps
// of about `segment` units, each bent by up to `jag` times its length, the
// shape from `seed` alone. `intensity` (at most 1) fades it in from its start
// and, above 5/6, erases it from its start toward its end. A white-hot core
// in `color` inside a blue glow, in queue 4 just in front of the bolt's
// start. Nothing for a bolt of no length or a segment length not above 0.
void ss_draw_lightning(const ss_point3_t* a, const ss_point3_t* b, f32 segment, i32 seed, f32 intensity, f32 jag,
                       u32 color);

// The spiral of 75 pieces from `start` to `end` (screen points) in the shot
// colours of hero colour `hero_color`, turning with the frame and `phase`;
// render queue 3, additive, depth 900.
void ss_draw_mega_ring(ss_point2_t end, const ss_point2_t* start, i32 hero_color, i32 phase);

// The boss bar at height y, `current` of `max` full (empty for a maximum of 0
// or less); nothing while a cutscene freezes the game or the results show.
// `second` is not read.
void ss_boss_health_bar(f32 max, f32 second, f32 current, f32 y, i32 boss, u8 invulnerable);
