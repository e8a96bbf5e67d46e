// The stage floor's per-tick work, which online play may repeat for up to 8
// re-simulated frames in one tick: 70 actors against 210 props (40 colliders
// near the camera), a grid rebuild with a 100-edge area, 16 pits and 40
// obstructing props, a worst-case path search through a maze of outlines, and
// the inside test and clamp of 280 actors on a 100-edge area.
#include <benchmark/benchmark.h>

#include <math.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "harness.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "props/props.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

// A 100-point floor: a wavy band over the 480-pixel window.
void wavy_area() {
  f32 xz[200];
  for (i32 i = 0; i < 50; ++i) xz[2 * i] = 10.0f + 9.2f * (f32)i, xz[2 * i + 1] = 120.0f + 8.0f * sinf((f32)i);
  for (i32 i = 0; i < 50; ++i) xz[100 + 2 * i] = 460.0f - 9.2f * (f32)i, xz[101 + 2 * i] = 260.0f + 6.0f * cosf((f32)i);
  walkable_area_set_points(xz, 100);
}

void stage(i32 props, i32 colliders) {
  start();
  actor_pools_clear();
  s_level.stage_width = 3000.0f;
  camera_reset(240.0f, 135.0f, 0, 0, 0);
  wavy_area();
  for (i32 i = 0; i < props; ++i) {
    const bool near = i < colliders;
    const f32 x = near ? 20.0f + 11.0f * (f32)i : 1400.0f + 5.0f * (f32)i;
    prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "crate_00", vec3{x, 0, 150.0f + (f32)(i % 7) * 15.0f}, 0);
  }
}

std::vector<actor_t*> actors(i32 n, u32 kind) {
  std::vector<actor_t*> out;
  for (i32 i = 0; i < n; ++i) {
    actor_t* a = entity_from_handle(entity_alloc(kind));
    a->kind = kind, a->alive = 1;
    a->width = 20, a->depth_radius = 6, a->height = 40;
    a->pos = vec3{15.0f + (f32)(i * 37 % 460), 0.0f, 110.0f + (f32)(i * 13 % 160)};
    out.push_back(a);
  }
  return out;
}

void BM_CollidePropsSeventyActors(benchmark::State& state) {
  stage(210, 40);
  std::vector<actor_t*> list = actors(64, ENTITY_ENEMY);
  std::vector<actor_t*> heroes = actors(6, ENTITY_HERO);
  list.insert(list.end(), heroes.begin(), heroes.end());
  std::vector<vec3> at;
  for (actor_t* a : list) at.push_back(a->pos);
  for (auto _ : state) {
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->pos = at[i];
      f32 g = 0, top = 0;
      u32 surface = 0;
      u8 shadow = 0;
      benchmark::DoNotOptimize(actor_collide_props(list[i], &g, &surface, &top, &shadow));
    }
  }
}
BENCHMARK(BM_CollidePropsSeventyActors)->Unit(benchmark::kMicrosecond);

void BM_NavGridBuild(benchmark::State& state) {
  stage(40, 40);
  for (i32 i = 0; i < WORLD_HOLE_CAPACITY; ++i) {
    const i32 x = 20 + 28 * i, z = 130 + (i % 3) * 30;
    s_world_holes.holes[i] = world_hole_t{{{x, 0, z}, {x + 20, 0, z}, {x + 20, 0, z + 20}, {x, 0, z + 20}}};
  }
  s_world_holes.count = WORLD_HOLE_CAPACITY;
  s_world_holes.enabled = 1;
  for (auto _ : state) {
    nav_grid_build();
    benchmark::ClobberMemory();
  }
  s_world_holes = world_holes_t{};
}
BENCHMARK(BM_NavGridBuild)->Unit(benchmark::kMicrosecond);

// A serpentine maze: walls every 4 columns, open at alternate ends.
void BM_PathSearchWorstCase(benchmark::State& state) {
  start();
  actor_pools_clear();
  camera_reset(240.0f, 135.0f, 0, 0, 0);
  for (i32& c : s_nav_grid.cells) c = 0;
  for (i32 x = 2; x < NAV_GRID_WIDTH - 1; x += 4) {
    const bool top_open = (x / 4) % 2 == 0;
    for (i32 y = 0; y < NAV_GRID_HEIGHT; ++y) {
      if ((top_open && y == 0) || (!top_open && y == NAV_GRID_HEIGHT - 1)) continue;
      s_nav_grid.cells[x * NAV_GRID_HEIGHT + y] = NAV_CELL_AREA;
    }
  }
  i32 dc, dr;
  for (auto _ : state) benchmark::DoNotOptimize(nav_path_step(5, 135, 475, 135, &dc, &dr));
}
BENCHMARK(BM_PathSearchWorstCase)->Unit(benchmark::kMicrosecond);

void BM_InsideAndClamp280Actors(benchmark::State& state) {
  stage(0, 0);
  std::vector<actor_t*> list = actors(64, ENTITY_ENEMY);  // the pools' size; each clamped 4 or 5 times a tick
  std::vector<vec3> at;
  for (actor_t* a : list) at.push_back(a->pos);
  for (auto _ : state) {
    for (i32 round = 0; round < 280; round += 64) {
      for (size_t i = 0; i < list.size() && round + (i32)i < 280; ++i) {
        list[i]->pos = at[i];
        benchmark::DoNotOptimize(actor_inside_walkable(list[i]));
        benchmark::DoNotOptimize(actor_clamp_to_walkable(list[i], 0));
      }
    }
  }
}
BENCHMARK(BM_InsideAndClamp280Actors)->Unit(benchmark::kMicrosecond);

}  // namespace
