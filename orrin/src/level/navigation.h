// The navigation grid: 48 x 27 cells of 10 x 10 pixels over the 480 x 270
// window centred on the camera (its lock position while locked), which the
// enemies' and bosses' path search runs on. Only outlines are marked: 1 the
// walkable area's, 2 the pits', 3 the path-obstructing props'; 0 is free.
// The grid keeps the window of its last rebuild.
//
//     nav_grid_build();                       // level start, encounter lock, a prop destroyed
//     i32 dc, dr;
//     if (nav_path_step(x, z, goal_x, goal_z, &dc, &dr) == 1) ...  // head one cell (dc, dr)
#pragma once

#include "core/types.h"
#include "math/path_grid.h"
#include "math/vec3.h"

struct walkable_area_t;

enum : i32 {
  NAV_GRID_WIDTH = 48,
  NAV_GRID_HEIGHT = 27,
  NAV_CELL_SIZE = 10,
};

enum : i32 {
  NAV_CELL_FREE = 0,
  NAV_CELL_AREA = 1,
  NAV_CELL_HOLE = 2,
  NAV_CELL_PROP = 3,
};

struct nav_grid_t {
  i32 width;   // 48
  i32 height;  // 27
  astar_grid_t search;  // the path search's work arrays over `cells`, made once at start-up
  i32 cells[NAV_GRID_WIDTH * NAV_GRID_HEIGHT];  // column-major: cell (x, y) at x * 27 + y
};

extern nav_grid_t s_nav_grid;
extern astar_path_t s_nav_path;

// The path search's work arrays and the path record, made once at start-up.
void nav_storage_init();
void nav_storage_free();

// Rebuilds the grid at the camera's current window.
void nav_grid_build();

// Marks with `value` the free cells along every edge of `area` that touches the window.
void nav_grid_rasterize(const walkable_area_t* area, i32 value);

// The grid window's top-left world point; the cell of a world point, clamped to the grid.
void nav_grid_origin(i32* ox, i32* oy);
void nav_grid_cell_of(f32 x, f32 z, i32* cx, i32* cy);

// Walks the start point's row one cell at a time (towards larger x for
// direction 0, smaller x otherwise) while the cells are free and strictly
// inside the camera's actor band; the centre of the last free cell (height 0).
vec3* nav_grid_scan_row(vec3* out, const vec3* start, i32 direction);

// One step of the path from (x, depth) to the goal: 1 with the first cell's
// column and row step (0, 0 at the goal's cell), 2 when no path exists.
i32 nav_path_step(f32 from_x, f32 from_z, f32 to_x, f32 to_z, i32* column_step, i32* row_step);

// The grid as text: 27 lines of 48 characters, '.' for a free cell, else its value.
void nav_grid_dump(char* out, i32 capacity);
