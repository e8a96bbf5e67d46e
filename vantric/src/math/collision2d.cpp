// 2D collision geometry: hulls, GJK distance, ray casts and contact manifolds.
#include "math/collision2d.h"

#include <math.h>
#include <string.h>

static const f32 COLLIDE_FLT_MAX = 3.4028235e38f;
static const f32 COLLIDE_FLT_EPSILON = 1.1920929e-7f;
static const i32 COLLIDE_GJK_ITERATIONS = 20;

// ---- vector helpers -------------------------------------------------------------

static inline vec2 v2_add(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
static inline vec2 v2_sub(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
static inline vec2 v2_scale(vec2 a, f32 s) { return {a.x * s, a.y * s}; }
static inline vec2 v2_neg(vec2 a) { return {-a.x, -a.y}; }
static inline f32 v2_dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }
static inline f32 v2_det(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }
static inline f32 v2_len(vec2 a) { return sqrtf(v2_dot(a, a)); }
static inline vec2 v2_norm(vec2 a) { return v2_scale(a, 1.0f / v2_len(a)); }

static inline i32 collide_poly_count_ok(const collide_poly_t* poly) {
  return poly->count >= 3 && poly->count <= COLLIDE_POLY_CAPACITY;
}

// ---- polygons -------------------------------------------------------------------

collide_poly_t* collide_poly_from_quad(collide_poly_t* out, vec2 p0, vec2 p1, vec2 p2, vec2 p3) {
  collide_poly_t poly;
  memset(&poly, 0, sizeof poly);
  poly.verts[0] = p0;
  poly.verts[1] = p1;
  poly.verts[2] = p2;
  poly.verts[3] = p3;
  poly.count = collide_poly_hull(poly.verts, 4);
  collide_poly_normals(poly.verts, poly.norms, poly.count);
  *out = poly;
  return out;
}

i32 collide_poly_hull(vec2* points, i32 count) {
  if (count < 3) return 0;
  if (count > COLLIDE_POLY_CAPACITY) count = COLLIDE_POLY_CAPACITY;

  i32 start = 0;
  for (i32 i = 1; i < count; ++i) {
    if (points[i].x > points[start].x || (points[i].x == points[start].x && points[i].y < points[start].y)) {
      start = i;
    }
  }

  // Wrap from the start: the next hull point is the one with every other point
  // on its left, the farther one of two collinear candidates. The hull never
  // holds more points than the input, which bounds the walk even when rounding
  // makes the turn tests disagree.
  i32 hull[COLLIDE_POLY_CAPACITY];
  i32 hull_count = 0;
  i32 h = start;
  do {
    hull[hull_count++] = h;
    i32 next = 0;
    for (i32 i = 1; i < count; ++i) {
      if (next == h) {
        next = i;
        continue;
      }
      vec2 e1 = v2_sub(points[next], points[h]);
      vec2 e2 = v2_sub(points[i], points[h]);
      f32 c = v2_det(e1, e2);
      if (c < 0 || (c == 0 && v2_dot(e2, e2) > v2_dot(e1, e1))) next = i;
    }
    h = next;
  } while (h != start && hull_count < count);

  vec2 ordered[COLLIDE_POLY_CAPACITY];
  for (i32 i = 0; i < hull_count; ++i) ordered[i] = points[hull[i]];
  memcpy(points, ordered, (size_t)hull_count * sizeof(vec2));
  return hull_count;
}

void collide_poly_normals(const vec2* verts, vec2* norms, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    vec2 e = v2_sub(verts[i + 1 < count ? i + 1 : 0], verts[i]);
    norms[i] = v2_norm({e.y, -e.x});
  }
}

// The box's corners counter-clockwise from min.
static void collide_aabb_corners(f32 min_x, f32 min_y, f32 max_x, f32 max_y, vec2 out[4]) {
  out[0] = {min_x, min_y};
  out[1] = {max_x, min_y};
  out[2] = {max_x, max_y};
  out[3] = {min_x, max_y};
}

// ---- GJK distance -----------------------------------------------------------------

// A shape as the convex hull of up to 8 points, grown by a radius.
struct collide_proxy_t {
  vec2 points[COLLIDE_POLY_CAPACITY];
  i32 count;
  f32 radius;
};

// A simplex vertex: the support points on A and B, their difference p = b - a,
// the indices they came from and the vertex's barycentric weight.
struct collide_simplex_vertex_t {
  vec2 a;
  vec2 b;
  vec2 p;
  f32 weight;
  i32 index_a;
  i32 index_b;
};

struct collide_simplex_t {
  collide_simplex_vertex_t v[3];
  i32 count;
  f32 weight_sum;
};

// Fills the proxy of shape `shape` of `kind`; 0 for an unknown kind or a bad polygon.
static i32 collide_make_proxy(const void* shape, i32 kind, collide_proxy_t* proxy) {
  switch (kind) {
    case COLLIDE_SHAPE_CIRCLE: {
      const collide_circle_t* c = (const collide_circle_t*)shape;
      proxy->points[0] = c->centre;
      proxy->count = 1;
      proxy->radius = c->radius;
      return 1;
    }
    case COLLIDE_SHAPE_AABB: {
      const collide_aabb_t* box = (const collide_aabb_t*)shape;
      collide_aabb_corners(box->min_x, box->min_y, box->max_x, box->max_y, proxy->points);
      proxy->count = 4;
      proxy->radius = 0;
      return 1;
    }
    case COLLIDE_SHAPE_CAPSULE: {
      const collide_capsule_t* cap = (const collide_capsule_t*)shape;
      proxy->points[0] = cap->a;
      proxy->points[1] = cap->b;
      proxy->count = 2;
      proxy->radius = cap->radius;
      return 1;
    }
    case COLLIDE_SHAPE_POLY: {
      const collide_poly_t* poly = (const collide_poly_t*)shape;
      if (!collide_poly_count_ok(poly)) return 0;
      memcpy(proxy->points, poly->verts, (size_t)poly->count * sizeof(vec2));
      proxy->count = poly->count;
      proxy->radius = 0;
      return 1;
    }
    default:
      return 0;
  }
}

// The index of the proxy point farthest along d; the first wins ties.
static i32 collide_proxy_support(const collide_proxy_t* proxy, vec2 d) {
  i32 best = 0;
  f32 best_dot = v2_dot(proxy->points[0], d);
  for (i32 i = 1; i < proxy->count; ++i) {
    f32 dot = v2_dot(proxy->points[i], d);
    if (dot > best_dot) {
      best = i;
      best_dot = dot;
    }
  }
  return best;
}

// Keeps one vertex of the simplex alone with weight 1.
static void collide_simplex_keep(collide_simplex_t* s, const collide_simplex_vertex_t& v) {
  s->v[0] = v;
  s->v[0].weight = 1;
  s->weight_sum = 1;
  s->count = 1;
}

// Keeps the edge x-y with weights wx, wy.
static void collide_simplex_keep_edge(collide_simplex_t* s, collide_simplex_vertex_t x, collide_simplex_vertex_t y,
                                      f32 wx, f32 wy) {
  s->v[0] = x;
  s->v[1] = y;
  s->v[0].weight = wx;
  s->v[1].weight = wy;
  s->weight_sum = wx + wy;
  s->count = 2;
}

// Reduces a two-point simplex to the feature nearest the origin.
static void collide_simplex_reduce2(collide_simplex_t* s) {
  vec2 a = s->v[0].p;
  vec2 b = s->v[1].p;
  f32 u = v2_dot(b, v2_norm(v2_sub(b, a)));
  f32 v = v2_dot(a, v2_norm(v2_sub(a, b)));
  if (v <= 0) {
    collide_simplex_keep(s, s->v[0]);
  } else if (u <= 0) {
    collide_simplex_keep(s, s->v[1]);
  } else {
    collide_simplex_keep_edge(s, s->v[0], s->v[1], u, v);
  }
}

// Reduces a triangle to the feature nearest the origin by its Voronoi regions.
static void collide_simplex_reduce3(collide_simplex_t* s) {
  collide_simplex_vertex_t va = s->v[0], vb = s->v[1], vc = s->v[2];
  vec2 a = va.p, b = vb.p, c = vc.p;

  f32 u_ab = v2_dot(b, v2_norm(v2_sub(b, a)));
  f32 v_ab = v2_dot(a, v2_norm(v2_sub(a, b)));
  f32 u_bc = v2_dot(c, v2_norm(v2_sub(c, b)));
  f32 v_bc = v2_dot(b, v2_norm(v2_sub(b, c)));
  f32 u_ca = v2_dot(a, v2_norm(v2_sub(a, c)));
  f32 v_ca = v2_dot(c, v2_norm(v2_sub(c, a)));
  f32 area = v2_det(v2_norm(v2_sub(b, a)), v2_norm(v2_sub(c, a)));
  f32 u_abc = v2_det(b, c) * area;
  f32 v_abc = v2_det(c, a) * area;
  f32 w_abc = v2_det(a, b) * area;

  if (v_ab <= 0 && u_ca <= 0) {
    collide_simplex_keep(s, va);
  } else if (u_ab <= 0 && v_bc <= 0) {
    collide_simplex_keep(s, vb);
  } else if (u_bc <= 0 && v_ca <= 0) {
    collide_simplex_keep(s, vc);
  } else if (u_ab > 0 && v_ab > 0 && w_abc <= 0) {
    collide_simplex_keep_edge(s, va, vb, u_ab, v_ab);
  } else if (u_bc > 0 && v_bc > 0 && u_abc <= 0) {
    collide_simplex_keep_edge(s, vb, vc, u_bc, v_bc);
  } else if (u_ca > 0 && v_ca > 0 && v_abc <= 0) {
    collide_simplex_keep_edge(s, vc, va, u_ca, v_ca);
  } else {
    s->v[0].weight = u_abc;
    s->v[1].weight = v_abc;
    s->v[2].weight = w_abc;
    s->weight_sum = u_abc + v_abc + w_abc;
    s->count = 3;
  }
}

f32 collide_gjk(const void* a, i32 kind, const collide_poly_t* b) {
  collide_proxy_t pa, pb;
  if (!collide_make_proxy(a, kind, &pa) || !collide_make_proxy(b, COLLIDE_SHAPE_POLY, &pb)) return COLLIDE_FLT_MAX;

  collide_simplex_t s;
  memset(&s, 0, sizeof s);
  s.v[0].a = pa.points[0];
  s.v[0].b = pb.points[0];
  s.v[0].p = v2_sub(s.v[0].b, s.v[0].a);
  s.v[0].weight = 1;
  s.weight_sum = 1;
  s.count = 1;

  f32 d0 = COLLIDE_FLT_MAX;
  for (i32 iter = 0; iter < COLLIDE_GJK_ITERATIONS; ++iter) {
    i32 saved_count = s.count;
    i32 saved_a[3], saved_b[3];
    for (i32 i = 0; i < saved_count; ++i) {
      saved_a[i] = s.v[i].index_a;
      saved_b[i] = s.v[i].index_b;
    }

    if (s.count == 2) collide_simplex_reduce2(&s);
    if (s.count == 3) collide_simplex_reduce3(&s);
    if (s.count == 3) break;  // the origin lies inside: the shapes overlap

    vec2 q = s.v[0].p;
    if (s.count == 2) {
      q = v2_scale(v2_add(v2_scale(s.v[0].p, s.v[0].weight), v2_scale(s.v[1].p, s.v[1].weight)),
                   1.0f / s.weight_sum);
    }
    f32 dq = v2_dot(q, q);
    if (dq > d0) break;
    d0 = dq;

    vec2 d;
    if (s.count == 1) {
      d = v2_neg(s.v[0].p);
    } else {
      vec2 ab = v2_sub(s.v[1].p, s.v[0].p);
      d = v2_det(ab, v2_neg(s.v[0].p)) > 0 ? vec2{-ab.y, ab.x} : vec2{ab.y, -ab.x};
    }
    if (v2_dot(d, d) < COLLIDE_FLT_EPSILON * COLLIDE_FLT_EPSILON) break;

    i32 ia = collide_proxy_support(&pa, v2_neg(d));
    i32 ib = collide_proxy_support(&pb, d);
    i32 repeated = 0;
    for (i32 i = 0; i < saved_count; ++i) {
      if (saved_a[i] == ia && saved_b[i] == ib) repeated = 1;
    }
    if (repeated) break;

    collide_simplex_vertex_t* v = &s.v[s.count++];
    v->index_a = ia;
    v->index_b = ib;
    v->a = pa.points[ia];
    v->b = pb.points[ib];
    v->p = v2_sub(v->b, v->a);
  }

  if (s.count == 3) return 0;

  // Witness points: the weighted means of the simplex's points on A and on B.
  vec2 wa = {0, 0}, wb = {0, 0};
  for (i32 i = 0; i < s.count; ++i) {
    wa = v2_add(wa, v2_scale(s.v[i].a, s.v[i].weight));
    wb = v2_add(wb, v2_scale(s.v[i].b, s.v[i].weight));
  }
  f32 inv_sum = 1.0f / s.weight_sum;
  wa = v2_scale(wa, inv_sum);
  wb = v2_scale(wb, inv_sum);

  f32 dist = v2_len(v2_sub(wb, wa));
  f32 radii = pa.radius + pb.radius;
  if (dist > radii && dist > COLLIDE_FLT_EPSILON) {
    vec2 n = v2_norm(v2_sub(wb, wa));
    wa = v2_add(wa, v2_scale(n, pa.radius));
    wb = v2_sub(wb, v2_scale(n, pb.radius));
    if (wa.x == wb.x && wa.y == wb.y) return 0;
    return dist - radii;
  }
  return 0;
}

i32 collide_circle_poly(f32 x, f32 y, f32 radius, const collide_poly_t* poly) {
  collide_circle_t circle = {{x, y}, radius};
  return collide_gjk(&circle, COLLIDE_SHAPE_CIRCLE, poly) == 0;
}

i32 collide_aabb_poly(f32 min_x, f32 min_y, f32 max_x, f32 max_y, const collide_poly_t* poly) {
  collide_aabb_t box = {min_x, min_y, max_x, max_y};
  return collide_gjk(&box, COLLIDE_SHAPE_AABB, poly) == 0;
}

// ---- rays ---------------------------------------------------------------------------

i32 collide_ray_circle(const collide_ray_t* ray, const collide_circle_t* circle, collide_raycast_t* out) {
  vec2 m = v2_sub(ray->start, circle->centre);
  f32 c = v2_dot(m, m) - circle->radius * circle->radius;
  f32 b = v2_dot(m, ray->direction);
  f32 disc = b * b - c;
  if (disc < 0) return 0;
  f32 t = -b - sqrtf(disc);
  if (!(t >= 0 && t <= ray->length)) return 0;
  out->distance = t;
  out->normal = v2_norm(v2_sub(v2_add(ray->start, v2_scale(ray->direction, t)), circle->centre));
  return 1;
}

// Clips the ray's interval [lo, hi] against every face's half-plane; the face
// that raised lo last is where the ray enters.
i32 collide_ray_poly_local(const collide_ray_t* ray, const collide_poly_t* poly, collide_raycast_t* out) {
  if (!collide_poly_count_ok(poly)) return 0;
  f32 lo = 0;
  f32 hi = ray->length;
  i32 face = -1;
  for (i32 i = 0; i < poly->count; ++i) {
    f32 num = v2_dot(poly->norms[i], v2_sub(poly->verts[i], ray->start));
    f32 den = v2_dot(poly->norms[i], ray->direction);
    if (den == 0 && num < 0) return 0;  // parallel to the face and outside it
    if (den < 0 && num < lo * den) {
      lo = num / den;
      face = i;
    } else if (den > 0 && num < hi * den) {
      hi = num / den;
    }
    if (hi < lo) return 0;
  }
  if (face < 0) return 0;
  out->distance = lo;
  out->normal = poly->norms[face];
  return 1;
}

i32 collide_ray_poly(vec2 from, vec2 to, const collide_poly_t* poly, f32* distance, vec2* normal) {
  vec2 delta = v2_sub(to, from);
  f32 length = v2_len(delta);
  collide_ray_t ray = {from, length > 0 ? v2_scale(delta, 1.0f / length) : vec2{0, 0}, length};
  collide_raycast_t hit;
  if (!collide_ray_poly_local(&ray, poly, &hit)) return 0;
  *distance = hit.distance;
  *normal = hit.normal;
  return 1;
}

// ---- manifolds: circles and boxes ----------------------------------------------------

void collide_circles_manifold(const collide_circle_t* a, const collide_circle_t* b, collide_manifold_t* m) {
  collide_circle_circle_manifold(a->centre.x, a->centre.y, a->radius, b->centre.x, b->centre.y, b->radius, m);
}

void collide_circle_circle_manifold(f32 ax, f32 ay, f32 ar, f32 bx, f32 by, f32 br, collide_manifold_t* m) {
  memset(m, 0, sizeof *m);
  vec2 d = {bx - ax, by - ay};
  f32 r = ar + br;
  if (!(v2_dot(d, d) < r * r)) return;
  f32 l = v2_len(d);
  vec2 n = l != 0 ? v2_scale(d, 1.0f / l) : vec2{0, 1};
  m->count = 1;
  m->depths[0] = r - l;
  m->contacts[0] = v2_sub({bx, by}, v2_scale(n, br));
  m->normal = n;
}

void collide_aabb_aabb_manifold(const collide_aabb_t* a, const collide_aabb_t* b, collide_manifold_t* m) {
  memset(m, 0, sizeof *m);
  vec2 centre_a = {(a->min_x + a->max_x) * 0.5f, (a->min_y + a->max_y) * 0.5f};
  vec2 centre_b = {(b->min_x + b->max_x) * 0.5f, (b->min_y + b->max_y) * 0.5f};
  vec2 half_a = {fabsf((a->max_x - a->min_x) * 0.5f), fabsf((a->max_y - a->min_y) * 0.5f)};
  vec2 half_b = {fabsf((b->max_x - b->min_x) * 0.5f), fabsf((b->max_y - b->min_y) * 0.5f)};
  vec2 d = v2_sub(centre_b, centre_a);
  f32 dx = half_a.x + half_b.x - fabsf(d.x);
  f32 dy = half_a.y + half_b.y - fabsf(d.y);
  if (dx < 0 || dy < 0) return;

  if (dx < dy) {
    f32 side = d.x < 0 ? -1.0f : 1.0f;
    m->depths[0] = dx;
    m->normal = {side, 0};
    m->contacts[0] = {centre_a.x + side * half_a.x, centre_a.y};
  } else {
    f32 side = d.y < 0 ? -1.0f : 1.0f;
    m->depths[0] = dy;
    m->normal = {0, side};
    m->contacts[0] = {centre_a.x, centre_a.y + side * half_a.y};
  }
  m->count = 1;
}

// ---- manifolds: separating axes and clipping ------------------------------------------

// The face of A along which B lies farthest out, and that separation: the
// largest over A's faces of how far B's deepest vertex lies outside the face.
// Face -1 when no face gives a finite separation (degenerate normals).
static f32 collide_max_separation(const collide_poly_t* a, const collide_poly_t* b, i32* face) {
  f32 best = -COLLIDE_FLT_MAX;
  *face = -1;
  for (i32 i = 0; i < a->count; ++i) {
    vec2 n = a->norms[i];
    i32 deepest = 0;
    f32 deepest_dot = v2_dot(v2_neg(n), b->verts[0]);
    for (i32 j = 1; j < b->count; ++j) {
      f32 dot = v2_dot(v2_neg(n), b->verts[j]);
      if (dot > deepest_dot) {
        deepest = j;
        deepest_dot = dot;
      }
    }
    f32 s = v2_dot(n, b->verts[deepest]) - v2_dot(n, a->verts[i]);
    if (s > best) {
      best = s;
      *face = i;
    }
  }
  return best;
}

// Keeps the part of the segment behind the half-space (signed distance below 0)
// and returns how many points remain (the segment holds them in order).
static i32 collide_clip_segment(vec2 seg[2], collide_halfspace_t h) {
  vec2 out[2];
  i32 count = 0;
  f32 s0 = v2_dot(h.n, seg[0]) - h.d;
  f32 s1 = v2_dot(h.n, seg[1]) - h.d;
  if (s0 < 0) out[count++] = seg[0];
  if (s1 < 0) out[count++] = seg[1];
  if (s0 == 0 && s1 == 0) {
    out[count++] = seg[0];
    out[count++] = seg[1];
  } else if (s0 * s1 <= 0) {
    out[count++] = v2_add(seg[0], v2_scale(v2_sub(seg[1], seg[0]), s0 / (s0 - s1)));
  }
  for (i32 i = 0; i < count; ++i) seg[i] = out[i];
  return count;
}

// Clips the incident segment to the side planes of the reference face from ra
// to rb; 0 when fewer than two points remain. Writes the face's plane to h.
static i32 collide_side_planes(vec2 seg[2], vec2 ra, vec2 rb, collide_halfspace_t* h) {
  vec2 in = v2_norm(v2_sub(rb, ra));
  if (collide_clip_segment(seg, {v2_neg(in), -v2_dot(in, ra)}) < 2) return 0;
  if (collide_clip_segment(seg, {in, v2_dot(in, rb)}) < 2) return 0;
  vec2 n = {in.y, -in.x};
  *h = {n, v2_dot(n, ra)};
  return 1;
}

static void collide_poly_poly_core(const collide_poly_t* a, const collide_poly_t* b, collide_manifold_t* m) {
  memset(m, 0, sizeof *m);
  i32 face_a, face_b;
  f32 sep_a = collide_max_separation(a, b, &face_a);
  if (sep_a >= 0) return;
  f32 sep_b = collide_max_separation(b, a, &face_b);
  if (sep_b >= 0) return;
  if (face_a < 0 || face_b < 0) return;  // no finite face normal to build contacts on

  // Prefer A's face unless B's is clearly better, so that the choice holds
  // steady between frames.
  const collide_poly_t* ref = a;
  const collide_poly_t* inc = b;
  i32 face = face_a;
  i32 flip = 0;
  if (!(sep_a * 0.95f > sep_b + 0.01f)) {
    ref = b;
    inc = a;
    face = face_b;
    flip = 1;
  }

  // The incident edge is the one facing most against the reference face.
  vec2 ref_n = ref->norms[face];
  i32 edge = 0;
  f32 edge_dot = v2_dot(ref_n, inc->norms[0]);
  for (i32 i = 1; i < inc->count; ++i) {
    f32 dot = v2_dot(ref_n, inc->norms[i]);
    if (dot < edge_dot) {
      edge = i;
      edge_dot = dot;
    }
  }
  vec2 seg[2] = {inc->verts[edge], inc->verts[edge + 1 < inc->count ? edge + 1 : 0]};

  collide_halfspace_t h;
  vec2 ra = ref->verts[face];
  vec2 rb = ref->verts[face + 1 < ref->count ? face + 1 : 0];
  if (!collide_side_planes(seg, ra, rb, &h)) return;

  i32 kept = 0;
  for (i32 i = 0; i < 2; ++i) {
    f32 s = v2_dot(h.n, seg[i]) - h.d;
    if (s <= 0) {
      m->contacts[kept] = seg[i];
      m->depths[kept] = -s;
      ++kept;
    }
  }
  m->count = kept;
  m->normal = flip ? v2_neg(h.n) : h.n;
}

void collide_aabb_poly_manifold(f32 min_x, f32 min_y, f32 max_x, f32 max_y, const collide_poly_t* poly,
                                collide_manifold_t* m) {
  if (!collide_poly_count_ok(poly)) {
    memset(m, 0, sizeof *m);
    return;
  }
  collide_poly_t box;
  memset(&box, 0, sizeof box);
  box.count = 4;
  collide_aabb_corners(min_x, min_y, max_x, max_y, box.verts);
  collide_poly_normals(box.verts, box.norms, 4);
  collide_poly_poly_core(&box, poly, m);
}

void collide_poly_poly_manifold(const collide_poly_t* a, const collide_poly_t* b, collide_manifold_t* m) {
  if (!collide_poly_count_ok(a) || !collide_poly_count_ok(b)) {
    memset(m, 0, sizeof *m);
    return;
  }
  collide_poly_poly_core(a, b, m);
}
