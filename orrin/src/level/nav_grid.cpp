// The navigation grid: building it from the walkable area, the pits and the
// path-obstructing props, the row scan, and the path step over the engine's search.
#include "level/navigation.h"

#include <math.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

nav_grid_t s_nav_grid;
astar_path_t s_nav_path;

namespace {

const f32 WINDOW_W = 480.0f, WINDOW_H = 270.0f;
const f32 DEG = 3.14159265358979f / 180.0f;

i32* s_search_cells;  // the cell array the search allocated, put back before it is freed
u32 s_nav_cell_width = NAV_CELL_SIZE, s_nav_cell_height = NAV_CELL_SIZE;

// Edges with a coordinate beyond a million pixels are left out of the grid.
constexpr f32 NAV_FAR = 1.0e6f;

i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// A cell coordinate from a position in cells, truncated and clamped to 0..n-1
// (compared as floats first: a point far off the window must not overflow the cast).
i32 cell_index(f32 f, i32 n) {
  if (!(f >= 0.0f)) return 0;
  if (f >= (f32)(n - 1)) return n - 1;
  return (i32)f;
}

i32& cell(i32 x, i32 y) { return s_nav_grid.cells[x * NAV_GRID_HEIGHT + y]; }

void rasterize_edges(const walkable_edge_t* edges, i32 count, i32 value) {
  i32 oxi, oyi;
  nav_grid_origin(&oxi, &oyi);
  const f32 ox = (f32)oxi, oy = (f32)oyi, rx = ox + WINDOW_W, by = oy + WINDOW_H;
  const vec2 tl = {ox, oy}, tr = {rx, oy}, br = {rx, by}, bl = {ox, by};
  for (i32 i = 0; i < count; ++i) {
    const walkable_edge_t& e = edges[i];
    if ((e.x0 < ox && e.x1 < ox) || (e.x0 > rx && e.x1 > rx) || (e.z0 < oy && e.z1 < oy) || (e.z0 > by && e.z1 > by)) {
      continue;
    }
    const vec2 a = {e.x0, e.z0}, b = {e.x1, e.z1};
    const bool crosses = math_segment_intersect_test(a, b, tl, tr) || math_segment_intersect_test(a, b, tr, br) ||
                         math_segment_intersect_test(a, b, br, bl) || math_segment_intersect_test(a, b, bl, tl);
    const bool inside = e.x0 > ox && e.x0 < rx && e.z0 > oy && e.z0 < by && e.x1 > ox && e.x1 < rx && e.z1 > oy &&
                        e.z1 < by;
    if (!crosses && !inside) continue;
    // The walk goes one pixel a step over the edge's whole length: an edge reaching
    // past any stage's pixels (a damaged level or saved state) would take forever.
    if (!(fabsf(e.x0) <= NAV_FAR && fabsf(e.z0) <= NAV_FAR && fabsf(e.x1) <= NAV_FAR && fabsf(e.z1) <= NAV_FAR)) {
      continue;
    }
    const f32 length = math_distance_2d(e.x0, e.z0, e.x1, e.z1);
    const f32 angle = atan2f(e.z0 - e.z1, e.x0 - e.x1) / DEG + 180.0f;
    const f32 dx = cosf(angle * DEG), dz = sinf(angle * DEG);
    f32 px = e.x0, pz = e.z0;
    for (f32 t = 0.0f; t <= length; t += 1.0f) {
      i32& c = cell(cell_index((px - ox) / (f32)NAV_CELL_SIZE, NAV_GRID_WIDTH),
                    cell_index((pz - oy) / (f32)NAV_CELL_SIZE, NAV_GRID_HEIGHT));
      if (c == NAV_CELL_FREE) c = value;
      px += dx, pz += dz;
    }
  }
}

void rasterize_quad(const f32 x[4], const f32 z[4], i32 value) {
  walkable_edge_t edges[4];
  for (i32 i = 0; i < 4; ++i) {
    const i32 j = (i + 1) % 4;
    edges[i] = {x[i], z[i], x[j], z[j]};
  }
  rasterize_edges(edges, 4, value);
}

}  // namespace

void nav_storage_init() {
  nav_grid_t& g = s_nav_grid;
  g.width = NAV_GRID_WIDTH, g.height = NAV_GRID_HEIGHT;
  if (g.search.cells) return;
  if (astar_grid_alloc(&g.search, NAV_GRID_WIDTH, NAV_GRID_HEIGHT, nullptr) != 0) return;
  s_search_cells = g.search.cells;
  g.search.cells = g.cells;
  s_nav_path = astar_path_t{};
}

void nav_storage_free() {
  nav_grid_t& g = s_nav_grid;
  if (!g.search.cells) return;
  g.search.cells = s_search_cells;
  astar_grid_free(&g.search, nullptr);
  s_search_cells = nullptr;
  astar_path_release(&s_nav_path);
}

void nav_grid_origin(i32* ox, i32* oy) {
  const camera_pair_t c = s_camera.locked ? s_camera.lock_pos : s_camera.pos;
  *ox = prop_whole(c.x - 240.0f);
  *oy = prop_whole(c.y - 135.0f);
}

void nav_grid_cell_of(f32 x, f32 z, i32* cx, i32* cy) {
  i32 ox, oy;
  nav_grid_origin(&ox, &oy);
  *cx = cell_index((x - (f32)ox) / (f32)NAV_CELL_SIZE, NAV_GRID_WIDTH);
  *cy = cell_index((z - (f32)oy) / (f32)NAV_CELL_SIZE, NAV_GRID_HEIGHT);
}

void nav_grid_rasterize(const walkable_area_t* area, i32 value) {
  const i32 count = area->edge_count < WALKABLE_EDGE_CAPACITY ? area->edge_count : WALKABLE_EDGE_CAPACITY;
  rasterize_edges(area->edges, count, value);
}

void nav_grid_build() {
  for (i32& c : s_nav_grid.cells) c = NAV_CELL_FREE;
  nav_grid_rasterize(&s_walkable_area, NAV_CELL_AREA);
  const world_holes_t& w = s_world_holes;
  if (w.enabled && w.count > 0) {
    const i32 count = w.count < WORLD_HOLE_CAPACITY ? w.count : WORLD_HOLE_CAPACITY;
    for (i32 i = 0; i < count; ++i) {
      f32 x[4], z[4];
      for (i32 k = 0; k < 4; ++k) x[k] = (f32)w.holes[i].p[k].x, z[k] = (f32)w.holes[i].p[k].z;
      rasterize_quad(x, z, NAV_CELL_HOLE);
    }
  }
  s_prop_pool.walk([](prop_t* p) {
    if (!p->actor.alive || !p->has_collider || !p->pathfinding_obstruction) return;
    i32 ox = 0, oy = 0;
    actor_anim_origin((i32)p->actor.anim, &ox, &oy);
    f32 x[4], z[4];
    for (i32 k = 0; k < 4; ++k) {
      x[k] = (f32)p->surface[k].x + (p->actor.pos.x - (f32)ox);
      z[k] = (f32)p->surface[k].z + (p->actor.pos.z - (f32)oy);
    }
    rasterize_quad(x, z, NAV_CELL_PROP);
  });
}

vec3* nav_grid_scan_row(vec3* out, const vec3* start, i32 direction) {
  i32 ox, oy;
  nav_grid_origin(&ox, &oy);
  const f32 c = floorf(s_camera.pos.x), band = s_camera.actor_bounds.x;
  i32 cx, cy, left, right, unused;
  nav_grid_cell_of(start->x, start->z, &cx, &cy);
  nav_grid_cell_of(c - band, start->z, &left, &unused);
  nav_grid_cell_of(c + band, start->z, &right, &unused);
  const i32 step = direction == 0 ? 1 : -1;
  for (;;) {
    const i32 next = cx + step;
    if (!(next > left && next < right) || cell(next, cy) != NAV_CELL_FREE) break;
    cx = next;
  }
  // In 64 bits: a camera read from a stream may hold the origin at the edge of the 32-bit range.
  *out = vec3{(f32)((i64)NAV_CELL_SIZE * cx + ox + 5), 0.0f, (f32)((i64)NAV_CELL_SIZE * cy + oy + 5)};
  return out;
}

i32 nav_path_step(f32 from_x, f32 from_z, f32 to_x, f32 to_z, i32* column_step, i32* row_step) {
  *column_step = *row_step = 0;
  if (!s_nav_grid.search.cells) return ASTAR_NO_PATH;
  i32 sx, sy, tx, ty;
  nav_grid_cell_of(from_x, from_z, &sx, &sy);
  nav_grid_cell_of(to_x, to_z, &tx, &ty);
  s_nav_path.location = 0;
  if (astar_find_path(&s_nav_grid.search, &s_nav_path, sx, sy, tx, ty) != ASTAR_FOUND) return ASTAR_NO_PATH;
  const i32 dx = s_nav_path.x - sx, dy = s_nav_path.y - sy;
  *column_step = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  *row_step = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  return ASTAR_FOUND;
}

void nav_grid_dump(char* out, i32 capacity) {
  i32 n = 0;
  for (i32 y = 0; y < NAV_GRID_HEIGHT; ++y) {
    for (i32 x = 0; x <= NAV_GRID_WIDTH; ++x) {
      if (n >= capacity - 1) break;
      const i32 v = x < NAV_GRID_WIDTH ? cell(x, y) : -1;
      out[n++] = x == NAV_GRID_WIDTH ? '\n' : v == NAV_CELL_FREE ? '.' : (char)('0' + clamp_i(v, 0, 9));
    }
  }
  if (capacity > 0) out[n] = 0;
}

// The cells (any value: every non-zero cell is simply blocked), then the cell
// size, which must read 10: the code divides by the constant.
void nav_grid_serialize(state_stream_t* s) {
  state_sync_plain(s, s_nav_grid.cells, (i32)sizeof s_nav_grid.cells);
  u32 w = s_nav_cell_width, h = s_nav_cell_height;
  state_sync(s, &w, 4);
  state_sync(s, &h, 4);
  state_check(s, w == (u32)NAV_CELL_SIZE && h == (u32)NAV_CELL_SIZE);
}
