// Collision and path-search throughput: GJK distance calls per second for each
// shape kind against an octagon, and A* searches per second on a 100 x 100 grid
// (targets at 100 or more in x or y get no path, so this is the largest grid
// whose every cell can be reached).
//
//     build/release/benchmarks/geometry_bench --benchmark_filter=Gjk
#include <benchmark/benchmark.h>
#include <math.h>

#include "math/collision2d.h"
#include "math/path_grid.h"

namespace {

// ---- GJK --------------------------------------------------------------------------

collide_poly_t octagon(f32 cx, f32 cy, f32 r) {
  collide_poly_t p = {};
  p.count = 8;
  for (i32 i = 0; i < 8; ++i) {
    f32 a = (f32)i * 0.78539816f;
    p.verts[i] = {cx + r * cosf(a), cy + r * sinf(a)};
  }
  collide_poly_normals(p.verts, p.norms, 8);
  return p;
}

// The shape walks along x across the octagon, so that separated, touching and
// overlapping calls all occur. state.range(0) is the shape kind.
void BM_Gjk(benchmark::State& state) {
  const collide_poly_t target = octagon(0, 0, 2);
  const collide_poly_t mover = octagon(0, 0.5f, 1);
  const i32 kind = (i32)state.range(0);
  collide_circle_t circle = {{0, 0.5f}, 1};
  collide_aabb_t box = {-1, -0.5f, 1, 1.5f};
  collide_capsule_t capsule = {{-1, 0.5f}, {1, 0.5f}, 0.5f};
  collide_poly_t poly = mover;
  const void* shapes[] = {nullptr, &circle, &box, &capsule, &poly};

  i32 step = 0;
  for (auto _ : state) {
    f32 dx = (f32)(step++ % 64) * 0.125f - 4;
    circle.centre.x = dx;
    box.min_x = dx - 1;
    box.max_x = dx + 1;
    capsule.a.x = dx - 1;
    capsule.b.x = dx + 1;
    for (i32 i = 0; i < 8; ++i) poly.verts[i].x = mover.verts[i].x + dx;
    benchmark::DoNotOptimize(collide_gjk(shapes[kind], kind, &target));
  }
  state.SetItemsProcessed((i64)state.iterations());
}
BENCHMARK(BM_Gjk)
    ->Arg(COLLIDE_SHAPE_CIRCLE)
    ->Arg(COLLIDE_SHAPE_AABB)
    ->Arg(COLLIDE_SHAPE_CAPSULE)
    ->Arg(COLLIDE_SHAPE_POLY)
    ->ArgName("kind");

void BM_PolyPolyManifold(benchmark::State& state) {
  const collide_poly_t a = octagon(0, 0, 2);
  const collide_poly_t b = octagon(3.5f, 0.25f, 2);
  collide_manifold_t m;
  for (auto _ : state) {
    collide_poly_poly_manifold(&a, &b, &m);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed((i64)state.iterations());
}
BENCHMARK(BM_PolyPolyManifold);

// ---- A* -------------------------------------------------------------------------------

enum { BENCH_GRID_SIZE = 100 };

// range(0): 0 = an open grid, 1 = three walls with gaps at alternate ends, so
// the path winds up and down the grid (about 330 steps).
void BM_AstarCornerToCorner(benchmark::State& state) {
  astar_grid_t grid;
  if (astar_grid_alloc(&grid, BENCH_GRID_SIZE, BENCH_GRID_SIZE, nullptr) != 0) {
    state.SkipWithError("grid allocation failed");
    return;
  }
  if (state.range(0) == 1) {
    for (i32 wall = 0; wall < 3; ++wall) {
      i32 x = 25 * (wall + 1);
      i32 gap = wall % 2 == 0 ? BENCH_GRID_SIZE - 1 : 0;
      for (i32 y = 0; y < BENCH_GRID_SIZE; ++y) {
        if (y != gap) grid.cells[x * BENCH_GRID_SIZE + y] = 1;
      }
    }
  }
  astar_path_t path = {};
  for (auto _ : state) {
    if (astar_find_path(&grid, &path, 0, 0, BENCH_GRID_SIZE - 1, BENCH_GRID_SIZE - 1) != ASTAR_FOUND) {
      state.SkipWithError("no path");
      break;
    }
  }
  state.counters["steps"] = (f64)path.length;
  state.SetItemsProcessed((i64)state.iterations());
  astar_path_release(&path);
  astar_grid_free(&grid, nullptr);
}
BENCHMARK(BM_AstarCornerToCorner)->Arg(0)->Arg(1)->ArgName("walls");

// A target walled in: the search closes every reachable cell before it fails.
void BM_AstarUnreachable(benchmark::State& state) {
  astar_grid_t grid;
  if (astar_grid_alloc(&grid, BENCH_GRID_SIZE, BENCH_GRID_SIZE, nullptr) != 0) {
    state.SkipWithError("grid allocation failed");
    return;
  }
  for (i32 dx = -1; dx <= 1; ++dx) {
    for (i32 dy = -1; dy <= 1; ++dy) {
      if (dx || dy) grid.cells[(90 + dx) * BENCH_GRID_SIZE + 90 + dy] = 1;
    }
  }
  astar_path_t path = {};
  for (auto _ : state) benchmark::DoNotOptimize(astar_find_path(&grid, &path, 0, 0, 90, 90));
  state.SetItemsProcessed((i64)state.iterations());
  astar_path_release(&path);
  astar_grid_free(&grid, nullptr);
}
BENCHMARK(BM_AstarUnreachable);

}  // namespace
