// Lightning bolts: building at spawn, thinning and fading, drawing; and the
// power-up sparkle that throws them.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "actors/entity.h"
#include "fx/fx.h"
#include "game_common/fx_trunc.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "render/draw_routines.h"
#include "state/game_state.h"

namespace {

// Turns a bolt description into ribbons of quads and plays them out frame by frame. fx_burst_spawn
// takes a pool record and has build fill it; build calls fx_burst_spawn again for each branch, and
// s_build_nesting tells the nested calls apart. From then on fx_bursts_update alone works on the
// record: it counts the delay down, thins and recolours the quads during the fade, draws them and
// frees the record. Shape comes from game random numbers and thinning from fx_rand, so the number
// of frames shown does not disturb the game's sequence. The sparkle is one global record that
// throws bolts through the same spawn call.
struct pt_t {
  f32 x, y;
};

const f32 k_deg = 0.017453292f;

// Angles here are degrees with y growing down the screen, so 0 gives (1, 0), 90 points down and
// 270 up.
pt_t dir(f32 degrees) { return {cosf(degrees * k_deg), sinf(degrees * k_deg)}; }
pt_t along(pt_t p, pt_t d, f32 s) { return {p.x + d.x * s, p.y + d.y * s}; }
pt_t at(const vertex2d_t& v) { return {v.x, v.y}; }
f32 angle_to(pt_t from, pt_t to) { return atan2f(to.y - from.y, to.x - from.x) / k_deg; }

vertex2d_t vertex(pt_t p, f32 u, f32 v, u32 colour) { return {p.x, p.y, 0.0f, u, v, colour}; }

// The texture runs its full u range from near edge to far edge on each quad, so it repeats once a
// segment; v is 1 on the left and 0 on the right.
void set_quad(fx_quad_t q, pt_t near_left, pt_t far_left, pt_t far_right, pt_t near_right, u32 colour) {
  q[0] = vertex(near_left, 0.0f, 1.0f, colour);
  q[1] = vertex(far_left, 1.0f, 1.0f, colour);
  q[2] = vertex(far_right, 1.0f, 0.0f, colour);
  q[3] = vertex(near_right, 0.0f, 0.0f, colour);
}

// One game random number as a fraction 0 to 1.
f32 frac() { return (f32)game_rand() / 32767.0f; }

// x - y for angles in degrees, in whole degrees brought into -179 to 180.
i32 wrap(f32 x, f32 y) { return 180 - (i32)(((((i64)fx_trunc(y) - (i64)fx_trunc(x)) % 360) + 540) % 360); }

// Bolts being built at once: a bolt, a branch and a branch of the branch.
// A build that finds no room goes into the scratch record of its nesting.
u32 s_build_nesting;
// One record per nesting depth, because a branch is built while its parent is still being written;
// a single shared record would be overwritten halfway through the parent.
fx_burst_t s_scratch[FX_BURST_MAX_LEVEL];
u32 s_burst_free_queue[FX_BURST_POOL_CAPACITY];

// A quarter-circle fan of two quads about `centre`, sweeping from `from` degrees.
void fan(fx_quad_t* quads, pt_t centre, f32 radius, f32 from, u32 colour) {
  // The arc is approximated by four chords of 22.5 degrees. From 270, the first quad has its rim
  // at 270, 292.5 and 315 and the second at 315, 337.5 and 360.
  for (i32 k = 0; k < 2; ++k) {
    f32 a0 = from + 45.0f * (f32)k;
    set_quad(quads[k], centre, along(centre, dir(a0), radius), along(centre, dir(a0 + 22.5f), radius),
             along(centre, dir(a0 + 45.0f), radius), colour);
  }
}

// The two fans of a band, about its far corners: the corner on the side at
// a + 270 sweeps from there, the other from a.
void band_fans(fx_quad_t* quads, const fx_quad_t band, f32 radius, f32 a) {
  pt_t fl = at(band[1]), fr = at(band[2]);
  pt_t side = dir(a + 270.0f);
  // Left and right swap sides between the two ends, so the corner is found by a dot product. For a
  // bolt heading 0, the end cap has a = 0 and the side at 270 is its right corner; the start cap
  // has a = 180 and the side at 450, or 90, is its left corner.
  bool left_first = (fl.x - fr.x) * side.x + (fl.y - fr.y) * side.y >= 0.0f;
  u32 colour = band[0].colour;
  fan(quads, left_first ? fl : fr, radius, a + 270.0f, colour);
  fan(quads + 2, left_first ? fr : fl, radius, a, colour);
}

// One cap: the bands beyond the core and glow-1 edges (l, r), pointing along
// a, and the glow-2 quad's edge vertices e0, e1 pushed one width further.
void build_cap(fx_burst_t* b, u32 end, pt_t core_l, pt_t core_r, pt_t glow_l, pt_t glow_r, vertex2d_t* e0,
               vertex2d_t* e1, f32 width, f32 a) {
  pt_t u = dir(a);
  fx_quad_t* caps = b->caps[end];
  set_quad(caps[FX_CAP_BAND_1], core_l, along(core_l, u, width), along(core_r, u, width), core_r, b->colours[1]);
  set_quad(caps[FX_CAP_BAND_2], along(glow_l, u, width), along(glow_l, u, 2.0f * width),
           along(glow_r, u, 2.0f * width), along(glow_r, u, width), b->colours[2]);
  // The glow-2 vertices are moved in place through the pointers, which must therefore point into
  // the bolt's own quads. With a width of 4, band 1 covers 0 to 4 beyond the core, band 2 covers 4
  // to 8 beyond glow 1, and the glow-2 quad grows by 4.
  e0->x += u.x * width, e0->y += u.y * width;
  e1->x += u.x * width, e1->y += u.y * width;
  band_fans(caps + FX_CAP_FANS, caps[FX_CAP_BAND_1], width, a);
  band_fans(caps + FX_CAP_FANS + 4, caps[FX_CAP_BAND_2], width, a);
}

void build(fx_burst_t* b, u32 queue, u32 material, i32 depth, const fx_burst_desc_t* d) {
  b->queue = queue;
  b->material = material;
  b->depth = depth;
  b->texture = d->texture;
  b->colours[0] = d->core_colour;
  b->colours[1] = d->glow_colour_1;
  b->colours[2] = d->glow_colour_2;
  b->delay = d->delay;
  b->fade = d->fade;
  b->fade_total = d->fade;
  b->glow_layers = d->glow_layers;
  b->thin_min = d->thin_min;
  b->thin_range = d->thin_range;
  // The clamp keeps i inside the quad arrays. Branch sizes further down still use the unclamped
  // segment_count.
  u32 n = d->segment_count < FX_BURST_SEGMENTS ? d->segment_count : FX_BURST_SEGMENTS;
  bool has_target = d->target_x < (i32)FX_BURST_NO_TARGET && d->target_y < (i32)FX_BURST_NO_TARGET;
  f32 width = d->width, jag = d->jaggedness, length = d->segment_length;
  f32 w = d->start_taper ? 0.0f : width;
  f32 h0 = d->heading;

  // The order and number of the draws are part of the game's random sequence. A bolt takes three
  // here and five a segment, so 20 segments without branches or an early end take 103; adding,
  // dropping or reordering a draw changes all that follows.
  f32 f1 = frac();
  // m is the most an edge may be drawn in. With a width of 4 and a jaggedness of 0.75 it is 3, so
  // the core's half-width falls between 1 and 4.
  f32 m = fminf(jag, 1.0f) * w;
  pt_t start = {(f32)d->start_x, (f32)d->start_y};
  pt_t left = dir(h0 + 90.0f), right = dir(h0 - 90.0f);
  pt_t edges[FX_BURST_LAYERS][2];  // each layer's near edge: left, right
  edges[0][0] = along(start, left, w - f1 * m);
  edges[0][1] = along(start, right, w - f1 * m);
  for (u32 j = 1; j < FX_BURST_LAYERS; ++j) {
    f32 f = frac();
    // Each glow edge is measured from the edge inside it, which nests the ribbons.
    edges[j][0] = along(edges[j - 1][0], left, w - f * m);
    edges[j][1] = along(edges[j - 1][1], right, w - f * m);
  }

  i32 px = d->start_x, py = d->start_y;
  f32 h = h0;
  i32 k = d->branch_interval, taper_in = d->start_taper, taper_out = d->end_taper;
  u32 built = 0;
  for (u32 i = 0; i < n; ++i) {
    // The bolt's first segment is left out, so no branch grows from its very start. The branch
    // starts at the current point with the current heading, before this segment turns.
    if (k != 0 && i > 0 && (i32)i % k == 0) {
      fx_burst_desc_t branch;
      fx_burst_desc_defaults(&branch);
      branch.start_x = px, branch.start_y = py;
      // Colours move one layer inwards and one glow layer is dropped, so a branch looks like the
      // outer part of its parent. With two glow layers on the parent, the branch has one and its
      // third colour is not drawn on the segments.
      branch.core_colour = d->glow_colour_1;
      branch.glow_colour_1 = d->glow_colour_2;
      branch.glow_colour_2 = 0xFF000000;
      branch.segment_count = (u32)(i32)math_remap_clamped((f32)i, 0.0f, (f32)n, 0.6f * (f32)d->segment_count,
                                                          0.2f * (f32)d->segment_count);
      branch.heading = h;
      branch.segment_length = length * 0.5f;
      branch.width = fmaxf(width * 0.5f, 1.0f);
      branch.jaggedness = jag;
      branch.thin_min = 0.0f, branch.thin_range = 0.1f;
      branch.start_taper = 0, branch.end_taper = 3;
      branch.branch_interval = k;
      branch.level = d->level + 1;
      branch.delay = d->delay, branch.fade = d->fade;
      branch.glow_layers = d->glow_layers - 1;
      // Widths halve down to a floor of 1, and a bolt of width 1 does not branch: 4 gives 2, then
      // 1, then nothing. The nesting test also bounds the recursion when a description starts with
      // an odd level.
      if (width > 1.0f && d->level + 1 < (i32)FX_BURST_MAX_LEVEL && s_build_nesting < FX_BURST_MAX_LEVEL) {
        fx_burst_spawn(queue, material, depth + 1, &branch);
      }
    }
    if (taper_in != 0 && (i32)i < taper_in) {
      // i + 1 gives the first segment some width at its far edge: a width of 4 over 4 segments
      // goes 1, 2, 3, 4. The end taper below reaches 0 on the last planned segment, so a width of
      // 3 over 3 goes 2, 1, 0. Where both apply, the start taper wins.
      w = math_remap_clamped((f32)(i + 1), 0.0f, (f32)taper_in, 0.0f, width);
    } else if (taper_out != 0 && (i32)i > (i32)n - taper_out - 1) {
      w = math_remap_clamped((f32)i, (f32)((i32)n - taper_out - 1), (f32)((i32)n - 1), width, 0.0f);
    }
    m = jag < 0.0f ? 0.0f : fminf(jag, 1.0f) * w;
    // The wobble tilts only the joint between two segments, not the path. At a jaggedness of 0.75
    // it lies within 22.5 degrees either way.
    f32 wobble = frac() * 60.0f * jag - 30.0f * jag;
    f32 narrowing = frac() * m;
    // A heading or a length no number, or far too long, from a damaged record ends at a point held to the
    // integers rather than at an undefined conversion.
    pt_t next = {(f32)fx_trunc((f32)px + length * cosf(h * k_deg)),
                 (f32)fx_trunc((f32)py + length * sinf(h * k_deg))};
    f32 turned = h + frac() * 180.0f * jag - 90.0f * jag;
    // A turn that would leave the bolt more than 90 degrees off its first heading is mirrored
    // about the current one. With h0 = 0, h = 60 and a turn of 50, 110 is too far and becomes 10.
    if (abs(wrap(turned, h0)) > 90) turned = h - (f32)wrap(turned, h);
    bool ended = false;
    if (has_target) {
      f32 tx = (f32)d->target_x, ty = (f32)d->target_y;
      f32 distance = sqrtf((tx - (f32)px) * (tx - (f32)px) + (ty - (f32)py) * (ty - (f32)py));
      f32 toward = atan2f((f32)py - ty, (f32)px - tx) / k_deg + 180.0f;
      // A segment longer than the remaining distance is cut to land exactly on the target, and the
      // loop stops after storing it. The later segments draw no random numbers, so the count of
      // draws depends on the target.
      if (length > distance) {
        next = {tx, ty};
        turned = toward;
        ended = true;
        if (taper_out) w = 0.0f, m = 0.0f;
      } else if (n > 1) {
        // The pull towards the target grows from nothing on the first segment to all of it on the
        // last: with n = 21 and i = 10, a turned of 30 and a toward of 90 give 60. The n > 1 test
        // keeps the divisor from being 0.
        turned = turned + (f32)wrap(toward, turned) * (f32)i / (f32)(n - 1);
      }
    }
    // The joint is cut midway between the old and new headings, so headings of 0 and 40 give 20
    // before the wobble. The next segment starts from these same edge points, which leaves no gap
    // at the bend.
    f32 e = turned - (f32)wrap(turned, h) / 2.0f + wobble;
    pt_t el = dir(e + 90.0f), er = dir(e - 90.0f);
    pt_t core_l = along(next, el, w - narrowing), core_r = along(next, er, w - narrowing);
    set_quad(b->quads[0][i], edges[0][0], core_l, core_r, edges[0][1], d->core_colour);
    for (u32 j = 1; j < FX_BURST_LAYERS; ++j) {
      // Without jaggedness, a width of 4 puts the edges at 4, 8 and 12 from the centre line,
      // matching the starting edges.
      f32 push = (f32)j * w - frac() * m;
      pt_t l = along(core_l, el, push), r = along(core_r, er, push);
      set_quad(b->quads[j][i], edges[j][0], l, r, edges[j][1], b->colours[j]);
      edges[j][0] = l, edges[j][1] = r;
    }
    edges[0][0] = core_l, edges[0][1] = core_r;
    px = fx_trunc(next.x), py = fx_trunc(next.y);
    h = turned;
    built = i + 1;
    if (ended) break;
  }
  b->segments = built;

  // Caps round a bolt that has segments; one without keeps none.
  b->start_cap = d->start_cap && built > 0;
  b->end_cap = d->end_cap && built > 0;
  if (b->start_cap) {
    fx_quad_t* c = &b->quads[0][0];
    fx_quad_t* g = &b->quads[1][0];
    fx_quad_t* outer = &b->quads[2][0];
    // Measured from far to near, so the angle points back out of the bolt; the end cap measures
    // from near to far for the same reason.
    build_cap(b, 0, at((*c)[0]), at((*c)[3]), at((*g)[0]), at((*g)[3]), &(*outer)[0], &(*outer)[3], width,
              angle_to(at((*c)[1]), at((*c)[0])));
  }
  if (b->end_cap) {
    // The last segment actually built is used, as a target can end the bolt before n.
    fx_quad_t* c = &b->quads[0][built - 1];
    fx_quad_t* g = &b->quads[1][built - 1];
    fx_quad_t* outer = &b->quads[2][built - 1];
    build_cap(b, 1, at((*c)[1]), at((*c)[2]), at((*g)[1]), at((*g)[2]), &(*outer)[1], &(*outer)[2], width,
              angle_to(at((*c)[0]), at((*c)[1])));
  }
}

void quad(const fx_burst_t* b, const fx_quad_t q, i32 depth, const u32* colour) {
  draw_polygon_textured(b->queue, b->texture, (u16)b->material, (u16)depth, q, colour);
}

// Draws the bolt with depth bias `bias`; `colours` (core, glow 1, glow 2)
// replace the vertices' own, unless null.
void draw_burst(const fx_burst_t* b, i32 bias, const u32* colours) {
  const u32* c0 = colours ? &colours[0] : nullptr;
  const u32* c1 = colours ? &colours[1] : nullptr;
  const u32* c2 = colours ? &colours[2] : nullptr;
  i32 d = b->depth + bias;
  for (u32 s = 0; s < b->segments; ++s) {
    if (b->glow_layers > 1) quad(b, b->quads[2][s], d + 2, c2);
    if (b->glow_layers > 0) quad(b, b->quads[1][s], d + 1, c1);
    quad(b, b->quads[0][s], d, c0);
  }
  for (u32 end = 0; end < 2; ++end) {
    if (!(end ? b->end_cap : b->start_cap)) continue;
    const fx_quad_t* caps = b->caps[end];
    quad(b, caps[FX_CAP_BAND_2], d + 2, c2);
    quad(b, caps[FX_CAP_BAND_1], d + 1, c1);
    for (u32 f = 0; f < 8; ++f) quad(b, caps[FX_CAP_FANS + f], d + 2, f < 4 ? c1 : c2);
  }
}

// Moves each segment's far edge in (glow 1, then core), the next near edge
// with it; true when a pair was already at most one pixel apart.
bool thin(fx_burst_t* b) {
  bool collapsed = false;
  for (u32 i = 0; i + 1 < b->segments; ++i) {
    for (u32 layer = 2; layer-- > 0;) {  // glow 1, then the core
      vertex2d_t* q = b->quads[layer][i];
      f32 f = b->thin_min + b->thin_range * (f32)fx_rand() / 32767.0f;
      // Each side moves by f of the gap, so 0.5 makes them meet and a larger value would cross
      // them. A gap of 8 with f = 0.1 becomes 6.4. The bolt's first near edge and last far edge,
      // the glow-2 layer and the caps are not moved.
      f = fminf(fmaxf(f, 0.0f), 0.5f);
      f32 dx = q[2].x - q[1].x, dy = q[2].y - q[1].y;
      if (sqrtf(dx * dx + dy * dy) <= 1.0f) collapsed = true, f = 0.5f;
      q[1].x += dx * f, q[1].y += dy * f;
      q[2].x -= dx * f, q[2].y -= dy * f;
      vertex2d_t* next = b->quads[layer][i + 1];
      next[0].x = q[1].x, next[0].y = q[1].y;
      next[3].x = q[2].x, next[3].y = q[2].y;
    }
  }
  return collapsed;
}

u32 with_alpha(u32 rgba, u32 alpha) { return (rgba & 0x00FFFFFF) | alpha << 24; }

}  // namespace

void fx_burst_desc_defaults(fx_burst_desc_t* d) {
  memset(d, 0, sizeof *d);
  d->target_x = d->target_y = (i32)FX_BURST_NO_TARGET;
  d->core_colour = 0xFFFFFFFF;
  d->glow_colour_1 = 0xFF808080;
  d->glow_colour_2 = 0x80606060;
  d->segment_count = FX_BURST_SEGMENTS;
  d->segment_length = 20.0f;
  d->width = 4.0f;
  d->jaggedness = 0.75f;
  d->thin_range = 0.1f;
  d->delay = 3;
  d->fade = 10;
  d->glow_layers = 2;
}

void fx_burst_spawn(u32 queue, u32 material, i32 depth, const fx_burst_desc_t* d) {
  // Nesting indexes s_scratch, so this test must come before the lookup's fallback.
  if (s_build_nesting >= FX_BURST_MAX_LEVEL) return;
  fx_burst_t* b = s_burst_pool.lookup(s_burst_pool.try_alloc());
  if (!b) b = &s_scratch[s_build_nesting];  // built all the same, for its draws, and dropped
  ++s_build_nesting;
  build(b, queue, material, depth, d);
  --s_build_nesting;
}

void fx_bursts_update() {
  u32 queued = 0;
  sparse_array<fx_burst_t>& pool = s_burst_pool;
  for (u32 i = 0; i < pool.used; ++i) {
    fx_burst_t* b = &pool.items[i];
    if (!pool.live(b)) continue;
    if (b->delay > 0) {
      --b->delay;
      draw_burst(b, 3, nullptr);
      continue;
    }
    // At least two segments are needed, since thinning moves the joints between them.
    bool collapsed = (b->thin_min > 0.0f || b->thin_range > 0.0f) && b->segments > 1 && thin(b);
    // A collapsed bolt shows its core in the glow-2 colour and hides glow 1. Otherwise glow 1 is
    // opaque for the first half and then half transparent: with a fade of 10, at counts 10 to 6
    // and then 5 to 1.
    u32 colours[FX_BURST_LAYERS] = {
        collapsed ? with_alpha(b->colours[2], 255) : with_alpha(b->colours[0], 255),
        collapsed ? with_alpha(b->colours[1], 0) : with_alpha(b->colours[1], 2 * b->fade > b->fade_total ? 255 : 128),
        with_alpha(b->colours[2], 0),
    };
    // This test must stay ahead of the bias, which divides by fade_total. Handles are queued and
    // freed after the loop, so the pool does not change while it is being walked.
    if (b->fade <= 0) {  // a fade of 0 ends the bolt after its delay
      s_burst_free_queue[queued++] = b->handle_word;
      continue;
    }
    // The depth bias climbs from 3 as the bolt fades: for a fade of 10 it is 3 at 10, 26 at 5 and
    // 45 at 1.
    i32 bias = (i32)((f32)(b->fade - b->fade_total) * 47.0f / (f32)(0 - b->fade_total) + 3.0f);
    --b->fade;
    draw_burst(b, bias, colours);
  }
  for (u32 q = 0; q < queued; ++q) pool.free(pool.lookup(s_burst_free_queue[q]));
}

void fx_sparkle_start(u64 target, u32 limit, u32 countdown) {
  s_power_sparkle.target = target;
  s_power_sparkle.limit = (i32)limit;
  s_power_sparkle.counter = 0;
  s_power_sparkle.countdown = (i32)countdown;
  s_power_sparkle.active = 1;
}

void fx_power_sparkle_update() {
  fx_power_sparkle_t& p = s_power_sparkle;
  if (!p.active) return;
  actor_t* hero = (u32)p.target == ENTITY_HERO ? entity_from_handle(p.target) : nullptr;
  // The bolts come first; counter starts moving only when countdown has run out, and the sparkle
  // switches itself off on the frame counter reaches limit.
  if (p.countdown < 1) {
    if (++p.counter >= p.limit) {
      p.active = 0;
      p.limit = 0;
      p.counter = 0;
      p.target = 0;
    }
    return;
  }
  // Without its hero the countdown runs on without bolts, so the freeze still ends.
  if (p.countdown % 3 == 0 && hero) {
    i32 x = (i32)hero->pos.x, y = (i32)(hero->pos.z - hero->pos.y);
    // Six draws are made into locals in a fixed order before the bolt makes its own. A frame
    // without a hero makes none.
    f32 f1 = frac(), f2 = frac(), f3 = frac(), f4 = frac();
    i32 r5 = game_rand(), r6 = game_rand();
    fx_burst_desc_t d;
    fx_burst_desc_defaults(&d);
    d.target_x = (i32)((f32)x + f1 * 200.0f - 100.0f);
    d.target_y = y - 270;
    d.start_x = (i32)((f32)x + f2 * 30.0f - 15.0f);
    d.start_y = (i32)((f32)y - f3 * 30.0f);
    // Straight up is 270, so the bolt leaves within 20 degrees of it, at 250 to 290.
    d.heading = f4 * 40.0f - 20.0f + 270.0f;
    d.width = (f32)(r5 % 3 + 2);
    d.core_colour = 0xFFFFFFFF;
    d.glow_colour_1 = r6 & 1 ? 0xFF00FFFF : 0xFF00A5FF;
    d.glow_colour_2 = 0x8000A5FF;
    d.segment_count = 20;
    d.segment_length = 16.0f;
    d.jaggedness = 0.75f;
    d.thin_min = 0.0f, d.thin_range = 0.1f;
    d.start_taper = 1;
    d.delay = 3, d.fade = 10;
    d.glow_layers = 2;
    fx_burst_spawn(2, 1, (i32)(30000.0f - hero->pos.z - 5.0f), &d);
  }
  // The frame that uses up the last bolt count lifts the freeze and resets the tint, once per
  // sparkle. A countdown of 60 throws bolts at 60, 57 and so on down to 3, which makes 20.
  if (--p.countdown == 0) {
    s_game.super_hero = 0;
    s_game.super_freeze = 0;
    s_game.super_active = 0;
    screen_tint_set(0xFFFFFFFF);
  }
}
