/*
 * Checks the 2D collision functions against tables of shapes whose results can be worked out by
 * hand: hulls and normals first, then distances, rays and contact manifolds. The later groups
 * build their polygons with the same hull and normal functions that the first group tests, so a
 * failure there should be looked at first. Output values are filled with markers such as -7 or 5
 * before a call wherever it matters whether the function wrote to them. Touching shapes are
 * treated differently by group: the distance functions count them as overlapping, the manifold
 * functions report no contact.
 */
#include "math/collision2d.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

namespace {

// The largest finite f32, which collide_gjk returns for input it refuses. To a caller that
// compares distances this reads as very far away, not as an overlap. The tests compare it exactly.
const f32 k_flt_max = 3.4028235e38f;

// The corners are passed counter-clockwise as long as x0 < x1 and y0 < y1. The builder returns the
// pointer it was given, and the polygon is copied out through it before the local goes away.
collide_poly_t box_poly(f32 x0, f32 y0, f32 x1, f32 y1) {
  collide_poly_t p;
  return *collide_poly_from_quad(&p, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1});
}

collide_poly_t triangle(vec2 a, vec2 b, vec2 c) {
  collide_poly_t p = {};
  p.verts[0] = a;
  p.verts[1] = b;
  p.verts[2] = c;
  // The hull reorders the vertices in place and may drop some, so the count must be taken from its
  // result, and the normals have to be computed afterwards from the final order.
  p.count = collide_poly_hull(p.verts, 3);
  collide_poly_normals(p.verts, p.norms, p.count);
  return p;
}

// Compares each component on its own within 1e-5, which leaves room for the rounding of square
// roots and divisions.
void expect_vec(vec2 actual, vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

}  // namespace

// ---- hulls ----------------------------------------------------------------------

TEST(CollideHull, TableOfPointSets) {
  struct hull_case_t {
    const char* name;
    std::vector<vec2> points;
    // Order is part of the contract: counter-clockwise from the vertex with the largest x, the
    // smaller y deciding a tie. The unit square has (1, 0) and (1, 1) at its largest x and so
    // starts at (1, 0).
    std::vector<vec2> hull;  // expected, in order
  };
  const hull_case_t cases[] = {
      {"square starts at largest x, smaller y", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"middle collinear point dropped", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, {{2, 0}, {1, 1}, {0, 0}}},
      {"interior point dropped", {{0, 0}, {4, 0}, {1, 1}, {0, 4}}, {{4, 0}, {0, 4}, {0, 0}}},
      {"clockwise input comes out counter-clockwise",
       {{0, 0}, {0, 2}, {2, 2}, {2, 0}},
       {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
      {"only the first eight points count",
       {{3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}, {0, -3}, {2, -2}, {50, 0}},
       {{3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}, {0, -3}, {2, -2}}},
      {"fewer than three points", {{0, 0}, {1, 1}}, {}},
  };
  for (const hull_case_t& c : cases) {
    // The hull overwrites its input, while the original points are still needed below, so it works
    // on a copy.
    std::vector<vec2> points = c.points;
    i32 count = collide_poly_hull(points.data(), (i32)points.size());
    // Stops the test on a mismatch, because the loop below uses this count to index the expected
    // hull.
    ASSERT_EQ(count, (i32)c.hull.size()) << c.name;
    for (i32 i = 0; i < count; ++i) {
      EXPECT_EQ(points[i].x, c.hull[i].x) << c.name << " vertex " << i;
      EXPECT_EQ(points[i].y, c.hull[i].y) << c.name << " vertex " << i;
    }
    // Every input point lies on or to the left of every hull edge.
    for (i32 i = 0; i < count; ++i) {
      // The modulo joins the last vertex back to the first, so the closing edge is checked too.
      vec2 a = points[i], b = points[(i + 1) % count];
      // Limited to the eight points the hull takes in. In the nine-point row the last one, (50,
      // 0), lies outside the result and would fail the check.
      for (i32 j = 0; j < (i32)c.points.size() && j < 8; ++j) {
        vec2 p = c.points[j];
        // The cross product of the edge and the vector to the point: positive on the left, zero on
        // the line. For the edge (1, 0) to (1, 1) and the point (0, 0) it is 0 * 0 - 1 * (-1) = 1.
        EXPECT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), 0) << c.name << " edge " << i;
      }
    }
  }
}

TEST(CollideHull, QuadBuildsHullAndOutwardNormals) {
  collide_poly_t square = box_poly(0, 0, 1, 1);
  ASSERT_EQ(square.count, 4);
  // Normal i belongs to the edge from vertex i to vertex i + 1. The hull starts at (1, 0), so the
  // first edge runs up the right side and its normal is (1, 0).
  const vec2 normals[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (i32 i = 0; i < 4; ++i) expect_vec(square.norms[i], normals[i], "square normal");

  collide_poly_t tri;
  // The corner (1, 1) lies inside the triangle of the other three, so a quad may well end up with
  // three vertices. The first edge then runs from (4, 0) to (0, 4), and its outward normal (4, 4)
  // scales to 0.7071 in both components.
  collide_poly_from_quad(&tri, {0, 0}, {4, 0}, {1, 1}, {0, 4});
  EXPECT_EQ(tri.count, 3);
  expect_vec(tri.norms[0], {0.70710678f, 0.70710678f}, "hypotenuse normal");

  // A zero-length edge has no finite normal.
  vec2 verts[3] = {{0, 0}, {0, 0}, {1, 1}};
  vec2 norms[3];
  // The function does not filter repeated points, so callers must hand it distinct neighbours, as
  // the hull produces.
  collide_poly_normals(verts, norms, 3);
  EXPECT_FALSE(isfinite(norms[0].x));
}

// ---- distance and overlap ------------------------------------------------------------

TEST(CollideGjk, TableOfShapesAgainstPolygons) {
  // The square spans x from 2 to 4 and y from -1 to 1. The expected distances follow from that:
  // the circle at the origin reaches x = 1, leaving 1, and the capsule at y = 3 with radius 0.5
  // reaches down to 2.5, leaving 1.5.
  const collide_poly_t square = box_poly(2, -1, 4, 1);
  const collide_poly_t far_triangle = triangle({5, 0}, {7, -1}, {7, 1});
  const collide_poly_t poking_triangle = triangle({3, 0}, {7, -1}, {7, 1});

  const collide_circle_t circle_near = {{0, 0}, 1};
  const collide_circle_t circle_overlap = {{1.5f, 0}, 1};
  const collide_circle_t circle_inside = {{3, 0}, 0.25f};
  const collide_aabb_t box_touching = {0, 0, 2, 2};
  const collide_aabb_t box_left = {-3, -1, -1, 1};
  // Its corner (1, 2) and the square's corner (2, 1) are the closest points, one unit apart on
  // both axes, hence sqrt(2).
  const collide_aabb_t box_diagonal = {0, 2, 1, 3};
  const collide_capsule_t capsule_above = {{-1, 3}, {5, 3}, 0.5f};
  const collide_capsule_t capsule_across = {{3, -3}, {3, 3}, 0.1f};

  struct gjk_case_t {
    const char* name;
    // Untyped, so `kind` must match the real type of the shape; the function has nothing else to
    // tell it how to read the memory.
    const void* shape;
    i32 kind;
    const collide_poly_t* poly;
    f32 distance;
  };
  const gjk_case_t cases[] = {
      {"circle one unit away", &circle_near, COLLIDE_SHAPE_CIRCLE, &square, 1},
      {"circle overlapping", &circle_overlap, COLLIDE_SHAPE_CIRCLE, &square, 0},
      {"circle inside", &circle_inside, COLLIDE_SHAPE_CIRCLE, &square, 0},
      {"box touching along an edge", &box_touching, COLLIDE_SHAPE_AABB, &square, 0},
      {"box to the left", &box_left, COLLIDE_SHAPE_AABB, &square, 3},
      {"box corner to corner", &box_diagonal, COLLIDE_SHAPE_AABB, &square, sqrtf(2)},
      {"capsule above", &capsule_above, COLLIDE_SHAPE_CAPSULE, &square, 1.5f},
      {"capsule across", &capsule_across, COLLIDE_SHAPE_CAPSULE, &square, 0},
      {"polygons apart", &far_triangle, COLLIDE_SHAPE_POLY, &square, 1},
      {"polygons overlapping", &poking_triangle, COLLIDE_SHAPE_POLY, &square, 0},
  };
  for (const gjk_case_t& c : cases) {
    f32 d = collide_gjk(c.shape, c.kind, c.poly);
    // Overlap must give exactly zero, because the yes-or-no functions are held to `distance == 0`
    // below. A tolerance here would let a tiny positive distance pass as a hit.
    if (c.distance == 0) {
      EXPECT_EQ(d, 0) << c.name;
    } else {
      EXPECT_NEAR(d, c.distance, 1e-5f) << c.name;
    }
    // Circles and boxes also have a direct overlap test, which must agree with the distance,
    // including for the box that only touches the square.
    if (c.kind == COLLIDE_SHAPE_CIRCLE) {
      const collide_circle_t* s = (const collide_circle_t*)c.shape;
      EXPECT_EQ(collide_circle_poly(s->centre.x, s->centre.y, s->radius, c.poly), c.distance == 0) << c.name;
    } else if (c.kind == COLLIDE_SHAPE_AABB) {
      const collide_aabb_t* s = (const collide_aabb_t*)c.shape;
      EXPECT_EQ(collide_aabb_poly(s->min_x, s->min_y, s->max_x, s->max_y, c.poly), c.distance == 0) << c.name;
    }
  }
}

TEST(CollideGjk, RefusesUnknownKindsAndBadPolygons) {
  collide_poly_t square = box_poly(2, -1, 4, 1);
  collide_circle_t circle = {{3, 0}, 1};
  EXPECT_EQ(collide_gjk(&circle, 7, &square), k_flt_max);

  // Two vertices do not make a polygon, nine are more than the eight that fit, and a negative
  // count must not slip past a check of the upper limit alone.
  for (i32 count : {2, 9, -1}) {
    collide_poly_t bad = square;
    bad.count = count;
    EXPECT_EQ(collide_gjk(&circle, COLLIDE_SHAPE_CIRCLE, &bad), k_flt_max) << count;
    // The polygon is checked on the first side too, not just as the last argument.
    EXPECT_EQ(collide_gjk(&bad, COLLIDE_SHAPE_POLY, &square), k_flt_max) << count;
    // This circle is centred inside the square and would hit with a valid count, so the 0 comes
    // from the refusal.
    EXPECT_EQ(collide_circle_poly(3, 0, 1, &bad), 0) << count;
    EXPECT_EQ(collide_aabb_poly(2, -1, 4, 1, &bad), 0) << count;
  }
}

// ---- rays -----------------------------------------------------------------------------

TEST(CollideRay, CircleTable) {
  const collide_circle_t circle = {{0, 0}, 1};
  struct ray_case_t {
    const char* name;
    // Origin, direction and greatest length. The length is inclusive: from x = -5 the surface at x
    // = -1 is 4 away, so a ray of length 4 hits and one of 3.99 does not. A ray that starts inside
    // the circle reports no hit.
    collide_ray_t ray;
    i32 hit;
    f32 distance;
    vec2 normal;
  };
  const ray_case_t cases[] = {
      {"head on", {{-5, 0}, {1, 0}, 10}, 1, 4, {-1, 0}},
      {"ends exactly on the surface", {{-5, 0}, {1, 0}, 4}, 1, 4, {-1, 0}},
      {"stops short", {{-5, 0}, {1, 0}, 3.99f}, 0, 0, {}},
      {"starts inside", {{0.5f, 0}, {1, 0}, 10}, 0, 0, {}},
      {"passes beside", {{-5, 2}, {1, 0}, 10}, 0, 0, {}},
      {"points away", {{-5, 0}, {-1, 0}, 10}, 0, 0, {}},
      {"from above", {{0, 3}, {0, -1}, 10}, 1, 2, {0, 1}},
  };
  for (const ray_case_t& c : cases) {
    // No row expects -7, so finding it afterwards shows that a miss left the result alone.
    collide_raycast_t out = {-7, {-7, -7}};
    ASSERT_EQ(collide_ray_circle(&c.ray, &circle, &out), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(out.distance, c.distance, 1e-5f) << c.name;
      expect_vec(out.normal, c.normal, c.name);
    } else {
      EXPECT_EQ(out.distance, -7) << c.name << ": a miss writes nothing";
      EXPECT_EQ(out.normal.x, -7) << c.name;
    }
  }
}

TEST(CollideRay, PolygonTable) {
  const collide_poly_t square = box_poly(2, -1, 4, 1);
  struct ray_case_t {
    const char* name;
    // This function takes two end points instead of a direction and a length; the distance still
    // comes back in world units. From (3, 5) to (3, -5) the top face at y = 1 is met after 4.
    vec2 from, to;
    i32 hit;
    f32 distance;
    vec2 normal;
  };
  const ray_case_t cases[] = {
      {"enters the left face", {0, 0}, {10, 0}, 1, 2, {-1, 0}},
      {"enters the top face", {3, 5}, {3, -5}, 1, 4, {0, 1}},
      {"ends on the face", {0, 0}, {2, 0}, 1, 2, {-1, 0}},
      {"stops short", {0, 0}, {1.5f, 0}, 0, 0, {}},
      {"starts inside", {3, 0}, {10, 0}, 0, 0, {}},
      {"passes above", {0, 5}, {10, 5}, 0, 0, {}},
      {"parallel outside a face", {0, 2}, {10, 2}, 0, 0, {}},
      {"zero length outside", {0, 0}, {0, 0}, 0, 0, {}},
      {"zero length inside", {3, 0}, {3, 0}, 0, 0, {}},
  };
  for (const ray_case_t& c : cases) {
    f32 distance = -7;
    vec2 normal = {-7, -7};
    ASSERT_EQ(collide_ray_poly(c.from, c.to, &square, &distance, &normal), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.name;
      expect_vec(normal, c.normal, c.name);
    } else {
      EXPECT_EQ(distance, -7) << c.name << ": a miss writes nothing";
      EXPECT_EQ(normal.x, -7) << c.name;
    }
  }

  collide_poly_t bad = square;
  // The ray below would hit the intact square at distance 2, so the 0 is due to the count alone.
  bad.count = 9;
  f32 distance = -7;
  vec2 normal = {};
  EXPECT_EQ(collide_ray_poly({0, 0}, {10, 0}, &bad, &distance, &normal), 0);
  collide_ray_t ray = {{0, 0}, {1, 0}, 10};
  collide_raycast_t out;
  // The variant that takes a ray structure applies the same check to the polygon.
  EXPECT_EQ(collide_ray_poly_local(&ray, &bad, &out), 0);
}

// ---- manifolds ------------------------------------------------------------------------

TEST(CollideManifold, CirclesTable) {
  struct circles_case_t {
    const char* name;
    collide_circle_t a, b;
    i32 count;
    // The sum of the radii less the distance of the centres: 1 + 1 - 1.5 = 0.5 in the first row.
    // At exactly zero, when the circles just touch, no contact is made.
    f32 depth;
    // The normal points from A to B, and the contact is B's centre moved back along it by B's
    // radius: 1.5 - 1 = 0.5 in the first row. Equal centres give no direction, so (0, 1) is used,
    // which puts the contact at 2 - 0.5 = 1.5.
    vec2 normal, contact;
  };
  const circles_case_t cases[] = {
      {"overlapping along x", {{0, 0}, 1}, {{1.5f, 0}, 1}, 1, 0.5f, {1, 0}, {0.5f, 0}},
      {"overlapping along -y", {{0, 0}, 1}, {{0, -1}, 0.5f}, 1, 0.5f, {0, -1}, {0, -0.5f}},
      {"same centre", {{2, 2}, 1}, {{2, 2}, 0.5f}, 1, 1.5f, {0, 1}, {2, 1.5f}},
      {"exactly touching", {{0, 0}, 1}, {{2, 0}, 1}, 0, 0, {}, {}},
      {"apart", {{0, 0}, 1}, {{5, 0}, 1}, 0, 0, {}, {}},
  };
  for (const circles_case_t& c : cases) {
    // The same circles go through the structure form and the plain-number form, and both must find
    // the same number of contacts.
    collide_manifold_t m, m6;
    collide_circles_manifold(&c.a, &c.b, &m);
    collide_circle_circle_manifold(c.a.centre.x, c.a.centre.y, c.a.radius, c.b.centre.x, c.b.centre.y, c.b.radius,
                                   &m6);
    EXPECT_EQ(m6.count, m.count) << c.name;
    ASSERT_EQ(m.count, c.count) << c.name;
    // Without a contact the remaining members are not compared, as these manifolds were never
    // initialised by the test.
    if (!c.count) continue;
    EXPECT_NEAR(m.depths[0], c.depth, 1e-6f) << c.name;
    expect_vec(m.normal, c.normal, c.name);
    expect_vec(m.contacts[0], c.contact, c.name);
  }
}

TEST(CollideManifold, BoxesTable) {
  struct boxes_case_t {
    const char* name;
    collide_aabb_t a, b;
    i32 count;
    f32 depth;
    // The axis with the smaller overlap decides. In the first row x overlaps by 1 and y by 1.5, so
    // the normal is (1, 0) with depth 1. The single contact is the middle of A's face on that
    // side, here (2, 1).
    vec2 normal, contact;
  };
  const boxes_case_t cases[] = {
      {"x axis wins", {0, 0, 2, 2}, {1, 0.5f, 3, 2.5f}, 1, 1, {1, 0}, {2, 1}},
      {"B to the left", {0, 0, 2, 2}, {-1, 0.5f, 1, 2.5f}, 1, 1, {-1, 0}, {0, 1}},
      {"y axis wins", {0, 0, 2, 2}, {0.5f, 1.5f, 2.5f, 3.5f}, 1, 0.5f, {0, 1}, {1, 2}},
      {"B below", {0, 0, 2, 2}, {0.5f, -1.5f, 2.5f, 0.5f}, 1, 0.5f, {0, -1}, {1, 0}},
      {"corners given reversed", {0, 0, 2, 2}, {3, 2.5f, 1, 0.5f}, 1, 1, {1, 0}, {2, 1}},
      {"apart", {0, 0, 2, 2}, {3, 0, 4, 2}, 0, 0, {}, {}},
  };
  for (const boxes_case_t& c : cases) {
    collide_manifold_t m;
    collide_aabb_aabb_manifold(&c.a, &c.b, &m);
    ASSERT_EQ(m.count, c.count) << c.name;
    if (!c.count) continue;
    EXPECT_NEAR(m.depths[0], c.depth, 1e-6f) << c.name;
    expect_vec(m.normal, c.normal, c.name);
    expect_vec(m.contacts[0], c.contact, c.name);
  }
}

TEST(CollideManifold, PolygonsTable) {
  const collide_poly_t left = box_poly(0, 0, 2, 2);
  const collide_poly_t right = box_poly(1.5f, 0, 3.5f, 2);
  const collide_poly_t apart = box_poly(3, 0, 5, 2);
  // Shares the line x = 2 with `left`. With an overlap of zero the manifold stays empty.
  const collide_poly_t touching = box_poly(2, 0, 4, 2);
  // Only a vertex of the triangle reaches into the wall, so the wall's face is
  // the reference and the normal is turned round to point from A to B.
  const collide_poly_t poker = triangle({0, 0}, {2, 1}, {0, 2});
  const collide_poly_t wall = box_poly(1.8f, -2, 5, 4);

  struct poly_case_t {
    const char* name;
    const collide_poly_t *a, *b;
    i32 count;
    vec2 normal;
    f32 depths[2];
    // Compared by index, so the order of the contacts counts as well. When A's face is the
    // reference they are B's vertices, such as (1.5, 0) and (1.5, 2). In the triangle row the
    // wall's face is the reference, so the contact is A's own vertex (2, 1), at depth 2 - 1.8 =
    // 0.2.
    vec2 contacts[2];
  };
  const poly_case_t cases[] = {
      {"squares overlapping by 0.5", &left, &right, 2, {1, 0}, {0.5f, 0.5f}, {{1.5f, 0}, {1.5f, 2}}},
      {"the same, A on the right", &right, &left, 2, {-1, 0}, {0.5f, 0.5f}, {{2, 2}, {2, 0}}},
      {"vertex into a face (B's face)", &poker, &wall, 1, {1, 0}, {0.2f, 0}, {{2, 1}, {}}},
      {"apart", &left, &apart, 0, {}, {}, {}},
      {"touching", &left, &touching, 0, {}, {}, {}},
  };
  for (const poly_case_t& c : cases) {
    collide_manifold_t m;
    collide_poly_poly_manifold(c.a, c.b, &m);
    ASSERT_EQ(m.count, c.count) << c.name;
    if (!c.count) continue;
    expect_vec(m.normal, c.normal, c.name);
    for (i32 i = 0; i < c.count; ++i) {
      EXPECT_NEAR(m.depths[i], c.depths[i], 1e-5f) << c.name << " contact " << i;
      expect_vec(m.contacts[i], c.contacts[i], c.name);
    }
  }
}

TEST(CollideManifold, BoxAgainstPolygonAndRefusals) {
  const collide_poly_t right = box_poly(1.5f, 0, 3.5f, 2);
  collide_manifold_t m;
  // The box is given by its smallest and largest corners and matches the first polygon row above,
  // so the normal and both depths must come out the same.
  collide_aabb_poly_manifold(0, 0, 2, 2, &right, &m);
  ASSERT_EQ(m.count, 2);
  expect_vec(m.normal, {1, 0}, "box to polygon");
  EXPECT_NEAR(m.depths[0], 0.5f, 1e-6f);
  EXPECT_NEAR(m.depths[1], 0.5f, 1e-6f);

  // A box of zero size inside the polygon has no finite face normal: no contact.
  collide_aabb_poly_manifold(2, 1, 2, 1, &right, &m);
  EXPECT_EQ(m.count, 0);

  for (i32 count : {2, 9}) {
    collide_poly_t bad = right;
    bad.count = count;
    // A marker that has to be set again before each call. Unlike a missed ray, which writes
    // nothing, a refused manifold must reset its count, or a caller would go on to use old
    // contacts.
    m.count = 5;
    collide_aabb_poly_manifold(0, 0, 2, 2, &bad, &m);
    EXPECT_EQ(m.count, 0) << count;
    m.count = 5;
    // The bad polygon is tried as B and then as A, since each side needs its own check.
    collide_poly_poly_manifold(&right, &bad, &m);
    EXPECT_EQ(m.count, 0) << count;
    m.count = 5;
    collide_poly_poly_manifold(&bad, &right, &m);
    EXPECT_EQ(m.count, 0) << count;
  }
}
