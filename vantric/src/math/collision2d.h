// 2D collision geometry for convex shapes in world coordinates: building a
// convex polygon (hull and outward edge normals), the distance between a shape
// and a polygon in the GJK manner, ray casts against circles and polygons, and
// contact manifolds of up to two points for circle-circle, box-box, box-polygon
// and polygon-polygon.
//
//     collide_poly_t wall;
//     collide_poly_from_quad(&wall, {0, 0}, {4, 0}, {4, 1}, {0, 1});
//     if (collide_circle_poly(x, y, 0.5f, &wall)) { ... }
//     collide_manifold_t m;
//     collide_aabb_poly_manifold(x0, y0, x1, y1, &wall, &m);  // m.count 0, 1 or 2
//
// Everything is stateless single-precision arithmetic on fixed-size records on
// the stack; nothing allocates. There are no transforms, no rotation and no
// broad phase. Degenerate input (coincident points, zero-length edges) gives
// non-finite normals rather than an error. The entry points that take
// polygons refuse one whose count is outside 3 to 8 (a test gives 0, a
// manifold count 0); the clip and separation steps inside trust their input.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

enum { COLLIDE_POLY_CAPACITY = 8 };

struct collide_circle_t {
  vec2 centre;
  f32 radius;
};

// Axis-aligned box.
struct collide_aabb_t {
  f32 min_x;
  f32 min_y;
  f32 max_x;
  f32 max_y;
};

struct collide_capsule_t {
  vec2 a;
  vec2 b;
  f32 radius;
};

// A convex polygon in hull order (counter-clockwise when y points up);
// norms[i] is the outward unit normal of the edge verts[i] -> verts[(i + 1) % count].
struct collide_poly_t {
  i32 count;  // 3 to 8
  vec2 verts[COLLIDE_POLY_CAPACITY];
  vec2 norms[COLLIDE_POLY_CAPACITY];
};

// Up to two contact points with their depths; normal is a unit vector that
// points from the first shape toward the second.
struct collide_manifold_t {
  i32 count;  // 0, 1 or 2
  f32 depths[2];
  vec2 contacts[2];
  vec2 normal;
};

struct collide_ray_t {
  vec2 start;
  vec2 direction;  // unit length
  f32 length;
};

struct collide_raycast_t {
  f32 distance;  // along the ray
  vec2 normal;   // of the surface that was hit
};

// A point p lies at signed distance n . p - d.
struct collide_halfspace_t {
  vec2 n;
  f32 d;
};

// Shape kinds of collide_gjk.
enum collide_shape_kind_t : i32 {
  COLLIDE_SHAPE_CIRCLE = 1,   // collide_circle_t
  COLLIDE_SHAPE_AABB = 2,     // collide_aabb_t
  COLLIDE_SHAPE_CAPSULE = 3,  // collide_capsule_t
  COLLIDE_SHAPE_POLY = 4,     // collide_poly_t
};

// ---- polygons ---------------------------------------------------------------

// Builds out from the hull of the four points (count 3 when one lies inside the
// triangle of the others) and returns out.
collide_poly_t* collide_poly_from_quad(collide_poly_t* out, vec2 p0, vec2 p1, vec2 p2, vec2 p3);

// Gift wrapping over the first min(count, 8) points: rewrites them in hull
// order, counter-clockwise, starting at the point of largest x (smaller y on
// ties), drops interior and middle collinear points and returns the hull's
// count; 0 when count < 3.
i32 collide_poly_hull(vec2* points, i32 count);

// norms[i] = the outward unit normal of the edge verts[i] -> verts[(i + 1) % count].
void collide_poly_normals(const vec2* verts, vec2* norms, i32 count);

// ---- distance and overlap ---------------------------------------------------

// The distance between shape `a` of `kind` and polygon `b`, 0 when they touch
// or overlap. Returns 3.4028235e38 (never touching) for an unknown kind or a
// polygon whose count is outside 3 to 8.
f32 collide_gjk(const void* a, i32 kind, const collide_poly_t* b);

// 1 when the circle and the polygon touch or overlap.
i32 collide_circle_poly(f32 x, f32 y, f32 radius, const collide_poly_t* poly);

// 1 when the box and the polygon touch or overlap.
i32 collide_aabb_poly(f32 min_x, f32 min_y, f32 max_x, f32 max_y, const collide_poly_t* poly);

// ---- rays -------------------------------------------------------------------
// A ray that misses writes nothing to its outputs.

// 1 when the ray enters the circle within its length; a ray starting inside misses.
i32 collide_ray_circle(const collide_ray_t* ray, const collide_circle_t* circle, collide_raycast_t* out);

// 1 when the ray enters the polygon through a face within its length; a ray
// starting inside misses.
i32 collide_ray_poly_local(const collide_ray_t* ray, const collide_poly_t* poly, collide_raycast_t* out);

// The ray from `from` to `to` against the polygon; on a hit writes the distance
// from `from` and the face's normal.
i32 collide_ray_poly(vec2 from, vec2 to, const collide_poly_t* poly, f32* distance, vec2* normal);

// ---- contact manifolds --------------------------------------------------------
// Each writes a whole manifold: count 0 when the shapes do not overlap.

void collide_circles_manifold(const collide_circle_t* a, const collide_circle_t* b, collide_manifold_t* m);
void collide_circle_circle_manifold(f32 ax, f32 ay, f32 ar, f32 bx, f32 by, f32 br, collide_manifold_t* m);

// One contact on the face of A along the axis of least penetration.
void collide_aabb_aabb_manifold(const collide_aabb_t* a, const collide_aabb_t* b, collide_manifold_t* m);

void collide_aabb_poly_manifold(f32 min_x, f32 min_y, f32 max_x, f32 max_y, const collide_poly_t* poly,
                                collide_manifold_t* m);
void collide_poly_poly_manifold(const collide_poly_t* a, const collide_poly_t* b, collide_manifold_t* m);
