// Grid path search: A* over a grid of free and blocked cells.
#include "math/path_grid.h"

#include <stdlib.h>
#include <string.h>

// ---- grid arrays --------------------------------------------------------------------

i32 astar_grid_alloc(astar_grid_t* grid, i32 width, i32 height, allocator_t* allocator) {
  memset(grid, 0, sizeof *grid);
  if (width <= 0 || height <= 0) return -1;
  i64 cells = (i64)width * height;
  i64 per_cell = (i64)(width + 1) * (height + 1);
  // Every array's byte size must fit the allocator's i32 size.
  if (per_cell * (i64)sizeof(i32) > 0x7FFFFFFF) return -1;

  struct {
    i32** array;
    i64 entries;
  } arrays[] = {
      {&grid->cells, cells},         {&grid->open_heap, cells + 2}, {&grid->list_state, per_cell},
      {&grid->item_x, cells + 1},    {&grid->item_y, cells + 1},    {&grid->parent_x, per_cell},
      {&grid->parent_y, per_cell},   {&grid->item_f, cells + 1},    {&grid->cell_g, per_cell},
      {&grid->item_h, cells + 1},    {&grid->item_slot, cells + 1}, {&grid->cell_item, per_cell},
  };
  for (auto& a : arrays) {
    i32 bytes = (i32)(a.entries * (i64)sizeof(i32));
    *a.array = (i32*)allocator_alloc(allocator, bytes, (i32)alignof(i32));
    if (!*a.array) {
      astar_grid_free(grid, allocator);
      return -1;
    }
    memset(*a.array, 0, (size_t)bytes);
  }
  grid->width = width;
  grid->height = height;
  return 0;
}

void astar_grid_free(astar_grid_t* grid, allocator_t* allocator) {
  i32* arrays[] = {grid->cells,    grid->open_heap, grid->list_state, grid->item_x, grid->item_y,
                   grid->parent_x, grid->parent_y,  grid->item_f,     grid->cell_g, grid->item_h,
                   grid->item_slot, grid->cell_item};
  for (i32* a : arrays) {
    if (a) allocator_free(allocator, a);
  }
  memset(grid, 0, sizeof *grid);
}

void astar_path_release(astar_path_t* result) {
  free(result->path);
  memset(result, 0, sizeof *result);
}

// ---- the open list ------------------------------------------------------------------

// The search's view of the grid for one call.
struct astar_search_t {
  astar_grid_t* grid;
  i32 stride;  // height + 1, the row length of the per-cell arrays
  i32 open_count;
};

static inline i32 astar_cell_index(const astar_search_t* s, i32 x, i32 y) { return x * s->stride + y; }

static inline i32 astar_heap_f(const astar_search_t* s, i32 slot) { return s->grid->item_f[s->grid->open_heap[slot]]; }

// Puts `item` in heap slot `slot` and notes the slot against the item.
static inline void astar_heap_place(astar_search_t* s, i32 slot, i32 item) {
  s->grid->open_heap[slot] = item;
  s->grid->item_slot[item] = slot;
}

static inline void astar_heap_swap(astar_search_t* s, i32 a, i32 b) {
  i32* heap = s->grid->open_heap;
  i32 t = heap[a];
  astar_heap_place(s, a, heap[b]);
  astar_heap_place(s, b, t);
}

// Moves the item in `slot` toward the top while its F is not above its
// parent's, so equal F values rise. The parents passed move down one level
// each, as a swap with each would leave them.
static void astar_heap_sift_up(astar_search_t* s, i32 slot) {
  const i32* heap = s->grid->open_heap;
  const i32 item = heap[slot];
  const i32 f = s->grid->item_f[item];
  while (slot != 1 && f <= astar_heap_f(s, slot / 2)) {
    astar_heap_place(s, slot, heap[slot / 2]);
    slot /= 2;
  }
  astar_heap_place(s, slot, item);
}

// Removes the top item: the last item takes its place and sinks while a child's
// F is not above its own, so equal F values sink.
static void astar_heap_pop(astar_search_t* s) {
  i32* heap = s->grid->open_heap;
  --s->open_count;
  astar_heap_place(s, 1, heap[s->open_count + 1]);
  i32 u = 1;
  for (;;) {
    i32 v = u;
    if (2 * v + 1 <= s->open_count) {
      if (astar_heap_f(s, u) >= astar_heap_f(s, 2 * v)) u = 2 * v;
      if (astar_heap_f(s, u) >= astar_heap_f(s, 2 * v + 1)) u = 2 * v + 1;
    } else if (2 * v == s->open_count) {
      if (astar_heap_f(s, u) >= astar_heap_f(s, 2 * v)) u = 2 * v;
    }
    if (u == v) break;
    astar_heap_swap(s, u, v);
  }
}

// ---- the search ---------------------------------------------------------------------

static inline i32 astar_blocked(const astar_grid_t* grid, i32 x, i32 y) {
  return grid->cells[x * grid->height + y] != 0;
}

static inline i32 astar_inside(const astar_grid_t* grid, i32 x, i32 y) {
  return x >= 0 && y >= 0 && x < grid->width && y < grid->height;
}

static inline i32 astar_abs(i32 v) { return v < 0 ? -v : v; }

// Stores the failure, the start as the cell to head for, and returns it.
static i32 astar_refuse(astar_path_t* result, i32 start_x, i32 start_y) {
  result->x = start_x;
  result->y = start_y;
  result->status = ASTAR_NO_PATH;
  return ASTAR_NO_PATH;
}

// Offers neighbour (x, y) of the parent cell (px, py) to the open list.
static void astar_visit(astar_search_t* s, i32 px, i32 py, i32 x, i32 y, i32 target_x, i32 target_y,
                        i32* next_item) {
  astar_grid_t* g = s->grid;
  i32 closed = g->stamp;
  i32 open = g->stamp - 1;
  i32 cell = astar_cell_index(s, x, y);
  if (g->list_state[cell] == closed || astar_blocked(g, x, y)) return;
  i32 diagonal = x != px && y != py;
  if (diagonal && (astar_blocked(g, x, py) || astar_blocked(g, px, y))) return;  // no cutting corners

  i32 g_new = g->cell_g[astar_cell_index(s, px, py)] + (diagonal ? ASTAR_COST_DIAGONAL : ASTAR_COST_STRAIGHT);
  if (g->list_state[cell] != open) {
    i32 item = (*next_item)++;
    i32 slot = s->open_count + 1;
    g->item_x[item] = x;
    g->item_y[item] = y;
    g->cell_item[cell] = item;
    astar_heap_place(s, slot, item);
    g->cell_g[cell] = g_new;
    g->item_h[item] = ASTAR_COST_STRAIGHT * (astar_abs(x - target_x) + astar_abs(y - target_y));
    g->item_f[item] = g_new + g->item_h[item];
    g->parent_x[cell] = px;
    g->parent_y[cell] = py;
    astar_heap_sift_up(s, slot);
    ++s->open_count;
    g->list_state[cell] = open;
  } else if (g_new < g->cell_g[cell]) {
    g->parent_x[cell] = px;
    g->parent_y[cell] = py;
    g->cell_g[cell] = g_new;
    // An open cell has exactly one item, in the slot noted against it.
    i32 item = g->cell_item[cell];
    g->item_f[item] = g_new + g->item_h[item];
    astar_heap_sift_up(s, g->item_slot[item]);
  }
}

// Follows the parents from the target back to the start: the number of steps,
// or -1 past a parent with x of 100 or more or past 501 steps. With `path`, stores
// each cell from the last pair backwards; `result` x, y follow the walk.
static i32 astar_walk(const astar_search_t* s, astar_path_t* result, i32 start_x, i32 start_y, i32 target_x,
                      i32 target_y, i32* path, i32 length) {
  const astar_grid_t* g = s->grid;
  i32 x = target_x, y = target_y;
  i32 steps = 0;
  while (x != start_x || y != start_y) {
    if (steps >= ASTAR_PATH_MAX_STEPS) return -1;
    if (path) {
      path[2 * (length - 1 - steps)] = x;
      path[2 * (length - 1 - steps) + 1] = y;
    }
    i32 cell = astar_cell_index(s, x, y);
    x = g->parent_x[cell];
    y = g->parent_y[cell];
    if (x >= ASTAR_PATH_COORD_LIMIT) return -1;
    result->x = x;
    result->y = y;
    ++steps;
  }
  return steps;
}

i32 astar_find_path(astar_grid_t* grid, astar_path_t* result, i32 start_x, i32 start_y, i32 target_x, i32 target_y) {
  if (!grid || !result) return ASTAR_NO_PATH;
  // Cells outside the grid have no entries in its arrays.
  if (!astar_inside(grid, start_x, start_y) || !astar_inside(grid, target_x, target_y)) {
    return astar_refuse(result, start_x, start_y);
  }
  if (start_x == target_x && start_y == target_y) {
    result->x = start_x;
    result->y = start_y;
    result->status = ASTAR_FOUND;
    result->length = 0;
    result->location = 0;
    return ASTAR_FOUND;
  }
  if (astar_blocked(grid, target_x, target_y)) return astar_refuse(result, start_x, start_y);

  astar_search_t s = {grid, grid->height + 1, 0};

  // Marks of earlier searches read as neither open nor closed, so the list
  // state is cleared only when the stamp runs high.
  if (grid->stamp > ASTAR_STAMP_LIMIT) {
    for (i32 x = 0; x < grid->width; ++x) {
      for (i32 y = 0; y < grid->height; ++y) grid->list_state[astar_cell_index(&s, x, y)] = 0;
    }
    grid->stamp = 10;
  }
  grid->stamp += 2;
  i32 closed = grid->stamp;
  i32 open = grid->stamp - 1;

  result->length = 0;
  result->location = 0;
  grid->cell_g[astar_cell_index(&s, start_x, start_y)] = 0;
  grid->item_x[1] = start_x;
  grid->item_y[1] = start_y;
  astar_heap_place(&s, 1, 1);
  s.open_count = 1;
  i32 next_item = 1;  // the start's item is popped before any is added

  i32 target_cell = astar_cell_index(&s, target_x, target_y);
  for (;;) {
    i32 item = grid->open_heap[1];
    i32 px = grid->item_x[item];
    i32 py = grid->item_y[item];
    grid->list_state[astar_cell_index(&s, px, py)] = closed;
    astar_heap_pop(&s);

    for (i32 y = py - 1; y <= py + 1; ++y) {
      for (i32 x = px - 1; x <= px + 1; ++x) {
        if (!astar_inside(grid, x, y) || (x == px && y == py)) continue;
        astar_visit(&s, px, py, x, y, target_x, target_y, &next_item);
      }
    }

    if (grid->list_state[target_cell] == open) break;
    if (s.open_count == 0) {
      result->status = ASTAR_NO_PATH;
      return ASTAR_NO_PATH;
    }
  }

  result->status = ASTAR_FOUND;
  if (target_x >= ASTAR_PATH_COORD_LIMIT || target_y >= ASTAR_PATH_COORD_LIMIT) return ASTAR_FOUND;

  // A path the walk cannot build is a failure in both the return value and the status.
  i32 length = astar_walk(&s, result, start_x, start_y, target_x, target_y, nullptr, 0);
  if (length < 0) {
    result->status = ASTAR_NO_PATH;
    return ASTAR_NO_PATH;
  }
  i32* path = (i32*)realloc(result->path, (size_t)length * 2 * sizeof(i32));
  if (!path) {
    result->status = ASTAR_NO_PATH;
    return ASTAR_NO_PATH;
  }
  result->path = path;
  astar_walk(&s, result, start_x, start_y, target_x, target_y, path, length);
  result->length = length;
  result->location = 1;
  result->x = path[0];
  result->y = path[1];
  return ASTAR_FOUND;
}
