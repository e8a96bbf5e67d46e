// Grid path search: A* between two cells of a rectangular grid of free and
// blocked cells, with eight neighbours, integer costs (10 straight, 14
// diagonal, Manhattan heuristic x 10), a binary-heap open list and no cutting
// of corners past blocked cells.
//
// The caller owns both records. astar_grid_alloc sizes every array of a grid
// once (or the caller lays them out itself at the minimum sizes below); the
// caller fills `cells`, then searches as often as it likes and walks the
// result one step at a time:
//
//     astar_grid_t grid;
//     astar_grid_alloc(&grid, 40, 30, nullptr);
//     grid.cells[x * grid.height + y] = 1;  // blocked
//     astar_path_t path = {};
//     if (astar_find_path(&grid, &path, sx, sy, tx, ty) == ASTAR_FOUND) {
//       // head for (path.x, path.y); on arrival, while path.location < path.length:
//       // ++path.location and head for path.path[2 * (path.location - 1)], [.. + 1]
//     }
//     astar_path_release(&path);
//     astar_grid_free(&grid, nullptr);
//
// Paths are built only for targets with x and y below 100 and are at most 501
// steps long. The search keeps nothing between calls except the grid's stamp
// and allocates nothing except the result's path buffer (the general heap).
// It is not thread-safe per grid.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

enum astar_status_t : i32 {
  ASTAR_NOT_STARTED = 0,
  ASTAR_FOUND = 1,
  ASTAR_NO_PATH = 2,
};

enum {
  ASTAR_COST_STRAIGHT = 10,
  ASTAR_COST_DIAGONAL = 14,
  ASTAR_PATH_COORD_LIMIT = 100,  // paths are built only to targets below this in x and y
  ASTAR_PATH_MAX_STEPS = 501,
  ASTAR_STAMP_LIMIT = 1000000,  // above this the list state is cleared once
};

// Cell (x, y) of `cells` is at x * height + y; the arrays marked "per cell"
// have (width + 1) * (height + 1) entries with cell (x, y) at x * (height + 1) + y;
// the arrays marked "per item" are indexed by item number from 1 upward.
struct astar_grid_t {
  i32* cells;  // width * height; 0 = free, anything else = blocked
  i32 width;
  i32 height;
  i32 stamp;       // advances by 2 per search: list state stamp = closed, stamp - 1 = open
  i32* open_heap;  // at least width * height + 2; slot 0 unused
  i32* list_state;  // per cell
  i32* item_x;      // per item: the cell of each open-list item
  i32* item_y;
  i32* parent_x;  // per cell: the cell it was reached from
  i32* parent_y;
  i32* item_f;  // per item: G + H
  i32* cell_g;  // per cell: cost from the start
  i32* item_h;  // per item: heuristic cost to the target
  i32* item_slot;  // per item: its slot in open_heap while open
  i32* cell_item;  // per cell: the item of an open cell
};

struct astar_path_t {
  i32 length;    // steps after the start, the target included
  i32 location;  // current step, 1 to length (0 = not started)
  i32 status;    // astar_status_t
  i32 x;         // the cell to head for
  i32 y;
  i32* path;  // length (x, y) pairs from the first step to the target; owned by the record
};

// Allocates and zeroes every array of a width x height grid (cells all free,
// stamp 0) from `allocator` (null: the default). 0, or -1 when the size is not
// positive, too large or the allocation fails (then nothing stays allocated).
i32 astar_grid_alloc(astar_grid_t* grid, i32 width, i32 height, allocator_t* allocator);

// Frees what astar_grid_alloc allocated and zeroes the record.
void astar_grid_free(astar_grid_t* grid, allocator_t* allocator);

// Searches from the start cell to the target cell and returns the status it
// also stores in the result (start from a zeroed record):
// - ASTAR_FOUND: the first step in (x, y), location 1 and the path filled;
//   length 0 with the start in (x, y) when start equals target, and length 0
//   with (x, y) untouched for a target with x or y of 100 or more.
// - ASTAR_NO_PATH: the start in (x, y) for a start or target outside the grid
//   or a blocked target; (x, y) untouched when the search closes every
//   reachable cell; (x, y) somewhere on the way when the path is too long to
//   build. The previous path buffer is kept.
// A null grid or result gives ASTAR_NO_PATH and writes nothing.
i32 astar_find_path(astar_grid_t* grid, astar_path_t* result, i32 start_x, i32 start_y, i32 target_x, i32 target_y);

// Frees the result's path buffer and zeroes the record.
void astar_path_release(astar_path_t* result);
