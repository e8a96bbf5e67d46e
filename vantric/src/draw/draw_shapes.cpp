// The shape draw calls: polygon rings, filled polygons, arcs and capsules,
// all made of four-vertex quads (a triangle is a quad whose first two corners
// are equal).
#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "render2d/draw_values.h"

namespace {

// Builds every shape from the quad and line calls, so nothing here touches a render list directly.
// Angles become unit vectors through direction, along steps from a point by a number of pixels,
// and corner wraps the result as a vertex at z 0. Rings and filled polygons take one colour per
// quad and leave their vertex colours at 0 to be replaced, while filled arcs and capsules colour
// each vertex to get a gradient. A shape costs several commands, which the queue's capacity must
// allow for.
vec2 direction(f32 degrees) {
  const f32 r = deg_to_rad(degrees);
  return {cosf(r), sinf(r)};
}

vec2 along(vec2 p, vec2 d, f32 length) { return {p.x + d.x * length, p.y + d.y * length}; }

vertex2d_t corner(vec2 p, f32 u, f32 v, u32 colour) { return {p.x, p.y, 0, u, v, colour}; }

}  // namespace

void draw_polygon_ring(u32 queue, u16 material, u16 depth, f32 cx, f32 cy, f32 radius, i32 sides, f32 width,
                       u32 fill_colour, u32 edge_colour, f32 outer_edge_width, f32 inner_edge_width) {
  const i32 n = sides > 3 ? sides : 3;
  // With 4 sides the step is 90 and the start 225, so the first side joins 225 and 315 degrees;
  // with y down, both have the same negative sine and lie at the top.
  const f32 step = 360.0f / (f32)n;
  const f32 start = 270.0f - step / 2;  // the top edge lies horizontal
  // The radius is the middle of the band: radius 50 and width 10 fill from 45 to 55.
  const f32 r_out = radius + width / 2, r_in = radius - width / 2;
  // Looked up once, before the loop, as the search goes through the banks. If it is null the edges
  // are still drawn, flat in edge_colour without the fade.
  const sprite_t* gradient = sprite_find_by_name("gradient_1x256");
  const vec2 c = {cx, cy};
  for (i32 i = 0; i < n; ++i) {
    // The modulo brings the last side back to exactly the first angle, so rounding cannot leave a
    // hairline gap there.
    const vec2 d1 = direction(start + (f32)i * step), d2 = direction(start + (f32)((i + 1) % n) * step);
    const vec2 p_out = along(c, d1, r_out), q_out = along(c, d2, r_out);
    const vec2 p_in = along(c, d1, r_in), q_in = along(c, d2, r_in);
    const vertex2d_t segment[4] = {corner(q_out, 0, 0, 0), corner(p_out, 0, 0, 0), corner(p_in, 0, 0, 0),
                                   corner(q_in, 0, 0, 0)};
    draw_sprite_corners(queue, 0, -1, material, depth, segment, 4, fill_colour);
    // Soft edges: the gradient's v runs from 1 at the ring to 0 at the far side.
    if (outer_edge_width > 0) {
      const vertex2d_t edge[4] = {corner(p_out, 0, 1, 0), corner(q_out, 1, 1, 0),
                                  corner(along(q_out, d2, outer_edge_width), 1, 0, 0),
                                  corner(along(p_out, d1, outer_edge_width), 0, 0, 0)};
      draw_sprite_corners_ptr(queue, gradient, material, depth, edge, edge_colour);
    }
    if (inner_edge_width > 0) {
      // Starts from q, not p: this strip grows towards the centre, and reversing both directions
      // keeps the vertices turning the same way as in the outer strip.
      const vertex2d_t edge[4] = {corner(q_in, 0, 1, 0), corner(p_in, 1, 1, 0),
                                  corner(along(p_in, d1, -inner_edge_width), 1, 0, 0),
                                  corner(along(q_in, d2, -inner_edge_width), 0, 0, 0)};
      draw_sprite_corners_ptr(queue, gradient, material, depth, edge, edge_colour);
    }
  }
}

void draw_polygon_filled(u32 queue, u16 material, u16 depth, f32 cx, f32 cy, f32 radius, i32 sides, u32 colour) {
  const i32 n = sides > 3 ? sides : 3;
  const f32 step = 360.0f / (f32)n;
  const f32 start = 270.0f - step / 2;
  const vec2 c = {cx, cy};
  for (i32 i = 0; i < n; ++i) {
    const vec2 rim_i = along(c, direction(start + (f32)i * step), radius);
    const vec2 rim_next = along(c, direction(start + (f32)((i + 1) % n) * step), radius);
    // In the fan, 0-1-2 has no area because its first two corners coincide; 0-2-3 is the visible
    // triangle.
    const vertex2d_t triangle[4] = {corner(rim_next, 0, 0, 0), corner(rim_next, 0, 0, 0), corner(rim_i, 0, 0, 0),
                                    corner(c, 0, 0, 0)};
    draw_sprite_corners(queue, 0, -1, material, depth, triangle, 4, colour);
  }
}

void draw_arc(u32 queue, u16 depth, f32 cx, f32 cy, f32 inner_radius, f32 start, f32 sweep, i32 segments,
              f32 thickness, u8 filled, u32 inner_colour, u32 outer_colour) {
  const i32 n = segments > 1 ? segments : 1;
  const f32 step = sweep / (f32)n;
  const f32 r_out = inner_radius + thickness;
  const bool closed = sweep >= 360.0f;
  const vec2 c = {cx, cy};
  for (i32 i = 0; i < n; ++i) {
    // No modulo here, since an arc need not end where it began: start 0, sweep 90 and 3 segments
    // make the last piece 60 to 90.
    const vec2 d1 = direction(start + (f32)i * step), d2 = direction(start + (f32)(i + 1) * step);
    const vec2 o2 = along(c, d2, r_out), o1 = along(c, d1, r_out);
    const vec2 i1 = along(c, d1, inner_radius), i2 = along(c, d2, inner_radius);
    if (filled) {
      const vertex2d_t sector[4] = {corner(o2, 0, 0, outer_colour), corner(o1, 0, 0, outer_colour),
                                    corner(i1, 0, 0, inner_colour), corner(i2, 0, 0, inner_colour)};
      draw_quad_vertices(queue, 1, depth, sector);
      continue;
    }
    draw_line_vec2(queue, depth, o2, o1, 1, inner_colour);
    draw_line_vec2(queue, depth, i1, i2, 1, inner_colour);
    // With a single segment, i is both 0 and n - 1, so that piece gets both caps.
    if (!closed && i == 0) draw_line_vec2(queue, depth, o1, i1, 1, inner_colour);
    if (!closed && i == n - 1) draw_line_vec2(queue, depth, i2, o2, 1, inner_colour);
  }
}

// ---- capsules ---------------------------------------------------------------------------

namespace {

// The larger depth sorts first, so borders are drawn before bodies and the bodies lie on top.
enum : u32 { CAPSULE_QUEUE = 2, CAPSULE_MATERIAL = 3, CAPSULE_BODY_DEPTH = 0, CAPSULE_BORDER_DEPTH = 1 };
const i32 CAPSULE_CORNER_STEPS = 4;  // a quarter circle in steps of 22.5 degrees

// A strip of the border outside the body edge a-b, fading out along `out`.
void capsule_strip(vec2 a, vec2 b, vec2 out, f32 width, u32 colour) {
  // The outer corners have colour 0, so alpha as well as colour fades to nothing across the width.
  const vertex2d_t strip[4] = {corner(a, 0, 0, colour), corner(b, 0, 0, colour), corner(along(b, out, width), 0, 0, 0),
                               corner(along(a, out, width), 0, 0, 0)};
  draw_quad_vertices(CAPSULE_QUEUE, CAPSULE_MATERIAL, CAPSULE_BORDER_DEPTH, strip);
}

// A quarter circle of the border about body corner p, from `first` degrees on.
void capsule_corner(vec2 p, f32 first, f32 width, u32 colour) {
  const f32 step = 90.0f / (f32)CAPSULE_CORNER_STEPS;
  for (i32 k = 0; k < CAPSULE_CORNER_STEPS; ++k) {
    const vec2 a = along(p, direction(first + (f32)k * step), width);
    const vec2 b = along(p, direction(first + (f32)(k + 1) * step), width);
    const vertex2d_t wedge[4] = {corner(p, 0, 0, colour), corner(p, 0, 0, colour), corner(a, 0, 0, 0),
                                 corner(b, 0, 0, 0)};
    draw_quad_vertices(CAPSULE_QUEUE, CAPSULE_MATERIAL, CAPSULE_BORDER_DEPTH, wedge);
  }
}

}  // namespace

// Draws each piece as a body quad and, with a border, 4 strips and 4 corners of 4 wedges: 21
// commands per piece.
void draw_capsule(u32 queue, u16 material, u16 depth, f32 x0, f32 y0, f32 x1, f32 y1, f32 width, u32 colour,
                  f32 dash_length, f32 border_width, u32 border_colour) {
  (void)queue, (void)material, (void)depth;  // the capsule has its own queue, material and depths
  const f32 length = sqrtf((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
  i32 pieces = 1;
  f32 piece_length = length;
  if (dash_length > 0 && length > dash_length) {
    // Dash and gap are equally long: length 100 with dashes of 10 gives 5 pieces, starting at 0,
    // 20, 40, 60 and 80.
    pieces = (i32)(length / (2 * dash_length));
    piece_length = dash_length;
  }
  // Measures the reversed line and turns it by 180 degrees, which gives the forward direction: (0,
  // 0) to (0, 10) is -90 + 180 = 90. No division by the length is involved, so coinciding ends do
  // no harm.
  const f32 angle = atan2f(y0 - y1, x0 - x1) * 57.29578f + 180.0f;
  const vec2 t = direction(angle), nn = direction(angle + 90.0f);
  const vec2 back = {-t.x, -t.y}, down = {-nn.x, -nn.y};
  const f32 half = width / 2;
  for (i32 i = 0; i < pieces; ++i) {
    const vec2 s = along({x0, y0}, t, 2.0f * (f32)i * piece_length), e = along(s, t, piece_length);
    // Around the piece: a and b on the nn side, c and d opposite, with a and d at the start.
    const vec2 a = along(s, nn, half), b = along(e, nn, half), c = along(e, nn, -half), d = along(s, nn, -half);
    const vertex2d_t body[4] = {corner(a, 0, 0, colour), corner(b, 0, 0, colour), corner(c, 0, 0, colour),
                                corner(d, 0, 0, colour)};
    draw_quad_vertices(CAPSULE_QUEUE, CAPSULE_MATERIAL, CAPSULE_BODY_DEPTH, body);
    if (border_width == 0) continue;
    capsule_strip(a, b, nn, border_width, border_colour);
    capsule_strip(b, c, t, border_width, border_colour);
    capsule_strip(c, d, down, border_width, border_colour);
    capsule_strip(d, a, back, border_width, border_colour);
    // Each quarter fills the gap between two neighbouring strips: at b it turns from t to nn, at a
    // from nn to back.
    capsule_corner(b, angle, border_width, border_colour);
    capsule_corner(c, angle - 90.0f, border_width, border_colour);
    capsule_corner(d, angle - 180.0f, border_width, border_colour);
    capsule_corner(a, angle + 90.0f, border_width, border_colour);
  }
}
