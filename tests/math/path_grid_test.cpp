/*
 * Runs the A* search over small hand-made grids and larger mazes, and checks the result, the
 * stored status, the path's cells and the stamp that tells one search's marks from another's. Two
 * wrappers own the grid and the path and release them at the end of scope, so a test can run
 * several searches on the same pair. Exact step lists and digests pin how ties are broken, while
 * expect_walkable checks separately that the steps are legal moves.
 */
#include "math/path_grid.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A cell as (x, y).
typedef std::pair<i32, i32> cell_t;

// A grid that owns its arrays, with the cells of `blocked` set.
struct test_grid_t {
  astar_grid_t grid;
  test_grid_t(i32 width, i32 height, const std::vector<cell_t>& blocked = {}) {
    // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does
    // not allow it to do.
    EXPECT_EQ(astar_grid_alloc(&grid, width, height, nullptr), 0);
    for (const cell_t& c : blocked) block(c.first, c.second);
  }
  ~test_grid_t() { astar_grid_free(&grid, nullptr); }
  // Cells lie column by column, so the stride is the height: in a grid 3 wide and 300 high, (1,
  // 249) is index 549. There is no range check, so the cell must be inside the grid.
  void block(i32 x, i32 y) { grid.cells[x * grid.height + y] = 1; }
  bool blocked(i32 x, i32 y) const { return grid.cells[x * grid.height + y] != 0; }
};

// Starts zeroed, so releasing it is in order even if no search has filled it, and one object can
// take the results of several searches in turn.
struct test_path_t {
  astar_path_t path = {};
  ~test_path_t() { astar_path_release(&path); }
  std::vector<cell_t> cells() const {
    std::vector<cell_t> out;
    // The path is a flat run of x, y pairs and length counts cells, not numbers: length 2 means
    // four values.
    for (i32 i = 0; i < path.length; ++i) out.push_back({path.path[2 * i], path.path[2 * i + 1]});
    return out;
  }
};

// Every step moves to a free neighbour without cutting a blocked corner.
void expect_walkable(const test_grid_t& g, cell_t start, const std::vector<cell_t>& steps) {
  cell_t at = start;
  for (const cell_t& next : steps) {
    i32 dx = next.first - at.first, dy = next.second - at.second;
    // ASSERT leaves just this helper, so one jump does not set off a failure for each later step;
    // the calling test goes on.
    ASSERT_TRUE(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx || dy)) << next.first << "," << next.second;
    EXPECT_FALSE(g.blocked(next.first, next.second));
    if (dx && dy) {
      // A diagonal from (3, 3) to (4, 4) passes between (4, 3) and (3, 4), and both must be free.
      EXPECT_FALSE(g.blocked(next.first, at.second) || g.blocked(at.first, next.second));
    }
    at = next;
  }
}

// Blocked cells: a wall at column x from y0 to y1.
std::vector<cell_t> wall(i32 x, i32 y0, i32 y1) {
  std::vector<cell_t> cells;
  for (i32 y = y0; y <= y1; ++y) cells.push_back({x, y});
  return cells;
}

// The eight cells round (x, y).
std::vector<cell_t> ring(i32 x, i32 y) {
  std::vector<cell_t> cells;
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      if (dx || dy) cells.push_back({x + dx, y + dy});
    }
  }
  return cells;
}

}  // namespace

TEST(AstarFindPath, TableOfGrids) {
  struct path_case_t {
    const char* name;
    i32 width, height;
    std::vector<cell_t> blocked;
    cell_t start, target;
    i32 result;
    i32 length;
    std::vector<cell_t> steps;  // checked when not empty
  };
  // The lengths can be counted by hand. For the wall at x = 5 with its gap at y = 9, no corner may
  // be cut, so the path takes 9 steps to (4, 9), 2 across and 9 to (9, 0), 20 in all. Along the
  // long wall it is 250 down, 2 across and 249 back to (2, 1), which makes 501; (2, 0) needs one
  // more.
  const path_case_t cases[] = {
      {"one diagonal step", 10, 10, {}, {3, 3}, {4, 4}, ASTAR_FOUND, 1, {{4, 4}}},
      {"diagonal refused past a blocked corner", 10, 10, {{4, 3}}, {3, 3}, {4, 4}, ASTAR_FOUND, 2, {{3, 4}, {4, 4}}},
      {"straight run", 10, 10, {}, {0, 0}, {5, 0}, ASTAR_FOUND, 5, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      // Two equal routes round the block: ties rise on insertion, so the
      // neighbour met last among equals (the +y side) wins.
      {"ties among equal paths", 3, 3, {{1, 1}}, {0, 0}, {2, 2}, ASTAR_FOUND, 4, {{0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {"round a wall through its gap", 10, 10, wall(5, 0, 8), {0, 0}, {9, 0}, ASTAR_FOUND, 20, {}},
      {"start equals target", 10, 10, {}, {2, 2}, {2, 2}, ASTAR_FOUND, 0, {}},
      {"enclosed target", 10, 10, ring(6, 6), {0, 0}, {6, 6}, ASTAR_NO_PATH, 0, {}},
      {"blocked target", 10, 10, {{5, 5}}, {0, 0}, {5, 5}, ASTAR_NO_PATH, 0, {}},
      // Up one side of a wall 250 cells long and down the other.
      {"501 steps is the longest path", 3, 300, wall(1, 0, 249), {0, 0}, {2, 1}, ASTAR_FOUND, 501, {}},
      {"502 steps is too long", 3, 300, wall(1, 0, 249), {0, 0}, {2, 0}, ASTAR_NO_PATH, 0, {}},
      {"target x of 100 inside a wide grid", 120, 3, {}, {98, 0}, {100, 0}, ASTAR_FOUND, 0, {}},
      {"target y of 100 inside a tall grid", 3, 120, {}, {0, 98}, {0, 100}, ASTAR_FOUND, 0, {}},
      {"path through x of 100 or more", 120, 1, {}, {110, 0}, {50, 0}, ASTAR_NO_PATH, 0, {}},
  };
  for (const path_case_t& c : cases) {
    test_grid_t g(c.width, c.height, c.blocked);
    test_path_t p;
    i32 r = astar_find_path(&g.grid, &p.path, c.start.first, c.start.second, c.target.first, c.target.second);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(p.path.status, c.result) << c.name << ": the stored status agrees";
    // ASSERT, because front() and back() below need the steps that the row promises.
    ASSERT_EQ(p.path.length, c.length) << c.name;
    std::vector<cell_t> steps = p.cells();
    if (!c.steps.empty()) {
      EXPECT_EQ(steps, c.steps) << c.name;
    }
    // Targets at 100 are reported as found with a length of 0, so there is no first step to look
    // at.
    if (c.result == ASTAR_FOUND && c.length > 0) {
      EXPECT_EQ(p.path.location, 1) << c.name;
      EXPECT_EQ(cell_t(p.path.x, p.path.y), steps.front()) << c.name << ": head for the first step";
      EXPECT_EQ(steps.back(), c.target) << c.name;
      expect_walkable(g, c.start, steps);
    }
  }
}

// Larger searches, where cells are reached again by cheaper routes: the whole
// path (its length and an FNV-1a digest of its cells) is pinned, so every
// tie is broken as before.
TEST(AstarFindPath, TableOfPathsThroughMazes) {
  // Walls with gaps at alternate ends, as the benchmark's grid; scattered
  // blocks from a fixed seed.
  auto walls = [](i32 size, i32 count) {
    std::vector<cell_t> cells;
    for (i32 w = 0; w < count; ++w) {
      // For size 100 and 3 walls, x is 25, 50 and 75, with gaps at y = 99, 0 and 99, so a path
      // must run the full height between walls.
      i32 x = size / (count + 1) * (w + 1), gap = w % 2 == 0 ? size - 1 : 0;
      for (i32 y = 0; y < size; ++y) {
        if (y != gap) cells.push_back({x, y});
      }
    }
    return cells;
  };
  auto scattered = [](i32 size, u32 seed, u32 per_mille) {
    std::vector<cell_t> cells;
    for (i32 x = 0; x < size; ++x) {
      for (i32 y = 0; y < size; ++y) {
        // Unsigned arithmetic wraps, so the seed gives the same blocks on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat soonest in such a generator. The 2 by
        // 2 corners at both ends stay free for the corner-to-corner rows; the "across" row relies
        // on its seed leaving its own start and target open.
        if ((seed >> 8) % 1000 < per_mille && (x > 1 || y > 1) && (x < size - 2 || y < size - 2)) {
          cells.push_back({x, y});
        }
      }
    }
    return cells;
  };
  struct maze_case_t {
    const char* name;
    i32 size;
    std::vector<cell_t> blocked;
    cell_t start, target;
    i32 length;
    u32 digest;
  };
  // The three walls give 326 as three runs of 99, three crossings of 2 steps and 23 more from (76,
  // 99) to (99, 99).
  const maze_case_t cases[] = {
      {"open grid corner to corner", 100, {}, {0, 0}, {99, 99}, 99, 0x760415adu},
      {"three walls", 100, walls(100, 3), {0, 0}, {99, 99}, 326, 0xc9c7e309u},
      {"seven walls", 60, walls(60, 7), {0, 0}, {59, 59}, 436, 0xdaf205cbu},
      {"a fifth scattered", 100, scattered(100, 7, 200), {0, 0}, {99, 99}, 147, 0xc46ab075u},
      {"two in nine scattered", 60, scattered(60, 11, 220), {0, 0}, {59, 59}, 83, 0xcc06b3c1u},
      {"scattered, across", 90, scattered(90, 3, 250), {0, 45}, {89, 40}, 97, 0x2c0fb869u},
  };
  for (const maze_case_t& c : cases) {
    test_grid_t g(c.size, c.size, c.blocked);
    test_path_t p;
    ASSERT_EQ(astar_find_path(&g.grid, &p.path, c.start.first, c.start.second, c.target.first, c.target.second),
              ASTAR_FOUND)
        << c.name;
    u32 digest = 2166136261u;
    for (const cell_t& step : p.cells()) {
      // Each coordinate goes in as one 32-bit word, x before y, so these digests differ from a
      // bytewise FNV-1a of the same cells.
      for (i32 v : {step.first, step.second}) digest = (digest ^ (u32)v) * 16777619u;
    }
    EXPECT_EQ(p.path.length, c.length) << c.name;
    EXPECT_EQ(digest, c.digest) << c.name;
    // When a digest fails, this tells another legal path from a broken one.
    expect_walkable(g, c.start, p.cells());
  }
}

TEST(AstarFindPath, CellToHeadForOnEveryOutcome) {
  // (6, 6) itself is free but closed in, so the search has to run until no cells are left. The
  // blocked (9, 9) is the other kind of failure, with a different cell to head for.
  test_grid_t g(10, 10, ring(6, 6));
  g.block(9, 9);
  test_path_t p;

  EXPECT_EQ(astar_find_path(&g.grid, &p.path, 1, 1, 1, 1), ASTAR_FOUND);
  EXPECT_EQ(cell_t(p.path.x, p.path.y), cell_t(1, 1));
  // Location is 0 when there is nowhere to go, against 1 for a path with steps.
  EXPECT_EQ(p.path.location, 0);

  EXPECT_EQ(astar_find_path(&g.grid, &p.path, 2, 3, 9, 9), ASTAR_NO_PATH);
  EXPECT_EQ(cell_t(p.path.x, p.path.y), cell_t(2, 3)) << "a blocked target: head for the start";

  // When the search runs dry, the cell to head for and the old path stay.
  ASSERT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 2, 2), ASTAR_FOUND);
  i32* old_path = p.path.path;
  // A value no search would give, so a write to x would show.
  p.path.x = -5;
  EXPECT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 6, 6), ASTAR_NO_PATH);
  EXPECT_EQ(p.path.status, ASTAR_NO_PATH);
  EXPECT_EQ(p.path.x, -5);
  EXPECT_EQ(p.path.path, old_path);

  EXPECT_EQ(astar_find_path(nullptr, &p.path, 0, 0, 2, 2), ASTAR_NO_PATH);
  EXPECT_EQ(astar_find_path(&g.grid, nullptr, 0, 0, 2, 2), ASTAR_NO_PATH);
}

TEST(AstarFindPath, CellsOutsideTheGridAreFailures) {
  test_grid_t g(10, 10);
  // An x of 100 fails here because the grid is 10 wide, unlike the 120-wide grid above. The (12,
  // 12) row shows that a start equal to its target is no success outside the grid.
  struct outside_case_t {
    cell_t start, target;
  } cases[] = {
      {{0, 0}, {10, 5}}, {{0, 0}, {5, 10}}, {{0, 0}, {-1, 0}}, {{0, 0}, {0, -1}},
      {{0, 0}, {100, 0}}, {{12, 12}, {12, 12}}, {{-2, 0}, {3, 3}}, {{3, 40}, {3, 3}},
  };
  for (const outside_case_t& c : cases) {
    test_path_t p;
    EXPECT_EQ(astar_find_path(&g.grid, &p.path, c.start.first, c.start.second, c.target.first, c.target.second),
              ASTAR_NO_PATH)
        << c.target.first << "," << c.target.second;
    EXPECT_EQ(p.path.status, ASTAR_NO_PATH);
    EXPECT_EQ(p.path.length, 0);
    EXPECT_EQ(cell_t(p.path.x, p.path.y), c.start);
  }
}

TEST(AstarFindPath, StampAdvancesAndResetsOnceItRunsHigh) {
  test_grid_t g(10, 10, wall(5, 0, 8));
  test_path_t p;
  ASSERT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 9, 0), ASTAR_FOUND);
  // A search raises the stamp by 2, which leaves earlier marks out of date without clearing the
  // arrays.
  EXPECT_EQ(g.grid.stamp, 2);
  std::vector<cell_t> first = p.cells();
  ASSERT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 9, 0), ASTAR_FOUND);
  EXPECT_EQ(g.grid.stamp, 4);
  EXPECT_EQ(p.cells(), first) << "marks of the previous search are stale";

  // Past the limit every cell's mark is cleared: marks equal to the coming
  // search's closed value would otherwise shut the start in.
  g.grid.stamp = 1000001;
  for (i32 x = 0; x < 10; ++x) {
    // This array's stride is 11, one more than the height, unlike that of cells.
    for (i32 y = 0; y < 10; ++y) g.grid.list_state[x * 11 + y] = 12;
  }
  ASSERT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 9, 0), ASTAR_FOUND);
  // The search after the reset ends on 12, the very value just written to the marks, so any mark
  // left uncleared near the start would count as closed.
  EXPECT_EQ(g.grid.stamp, 12);
  EXPECT_EQ(p.cells(), first);

  // At the limit itself nothing is cleared yet.
  g.grid.stamp = 1000000;
  ASSERT_EQ(astar_find_path(&g.grid, &p.path, 0, 0, 9, 0), ASTAR_FOUND);
  EXPECT_EQ(g.grid.stamp, 1000002);
}

TEST(AstarGrid, AllocRefusesBadSizes) {
  astar_grid_t grid;
  EXPECT_EQ(astar_grid_alloc(&grid, 0, 5, nullptr), -1);
  EXPECT_EQ(astar_grid_alloc(&grid, 5, -1, nullptr), -1);
  // 40000 * 40000 is 1.6 billion, which i32 still holds, so a check for overflow of the product
  // alone would let this size through.
  EXPECT_EQ(astar_grid_alloc(&grid, 40000, 40000, nullptr), -1);
  // grid was never initialised, so a null here shows that a refused call still sets the pointer.
  EXPECT_EQ(grid.cells, nullptr);
}
