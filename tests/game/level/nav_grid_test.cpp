// The navigation grid built from a fixture, compared with its stored picture;
// the row scan and path steps over it.
#include "stage_fixture.h"

#include <math.h>
#include <stdio.h>

#include <string>

namespace {

std::string dump() {
  static char text[NAV_GRID_HEIGHT * (NAV_GRID_WIDTH + 1) + 1];
  nav_grid_dump(text, (i32)sizeof text);
  return text;
}

std::string stored(const char* name) {
  std::string path = std::string(ORRIN_TEST_DATA_DIR) + "/" + name;
  FILE* f = fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  std::string s;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  fclose(f);
  return s;
}

walkable_area_t edges(std::initializer_list<walkable_edge_t> list) {
  walkable_area_t w = {};
  for (const walkable_edge_t& e : list) w.edges[w.edge_count++] = e;
  return w;
}

}  // namespace

// The window is (0, 0) to (480, 270): the camera at (240, 135).
TEST_F(StageFloor, AGridBuiltFromAFixtureMatchesItsPicture) {
  area({20, 20, 400, 20, 400, 250, 20, 250});
  s_world_holes.holes[0] = world_hole_t{{{300, 0, 230}, {340, 0, 230}, {340, 0, 250}, {300, 0, 250}}};  // shares a row
  s_world_holes.holes[1] = world_hole_t{{{60, 0, 60}, {100, 0, 60}, {100, 0, 90}, {60, 0, 90}}};
  s_world_holes.count = 2;
  s_world_holes.enabled = 1;
  prop_t* crate = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "crate_00", vec3{200, 0, 150}, 0));
  prop_t* tires = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "tires", vec3{250, 0, 200}, 0));
  ASSERT_TRUE(crate && tires);
  ASSERT_TRUE(crate->pathfinding_obstruction);
  ASSERT_TRUE(tires->has_collider && !tires->pathfinding_obstruction);  // left out of the grid
  nav_grid_build();
  const walkable_area_t extra = edges({
      {600, 0, 700, 100},          // outside the window
      {450, 120, 520, 120},        // crossing its right side: marks border cells
      {445.2f, 200.2f, 445.7f, 200.2f},  // length 0.5: one cell
      {425, 235, 435, 235},        // length 10: 11 points over two cells
  });
  nav_grid_rasterize(&extra, NAV_CELL_AREA);
  EXPECT_EQ(dump(), stored("nav_grid_fixture.txt"));

  s_world_holes.enabled = 0;  // holes switched off
  nav_grid_build();
  EXPECT_EQ(dump().find('2'), std::string::npos);
  EXPECT_NE(dump().find('3'), std::string::npos);
}

// An edge across the window that reaches past any stage's pixels is left out
// (walked a pixel at a time, it would never end); a long ordinary one is walked.
TEST_F(StageFloor, EdgesBeyondAMillionPixelsAreLeftOutOfTheGrid) {
  nav_grid_build();
  const std::string open = dump();
  const walkable_area_t far = edges({{-1.0e9f, 0, 1.0e9f, 100}, {240, -1.0e30f, 240, 1.0e30f}});
  nav_grid_rasterize(&far, NAV_CELL_AREA);
  EXPECT_EQ(dump(), open);
  const walkable_area_t wide = edges({{-5.0e5f, 100, 5.0e5f, 100}});
  nav_grid_rasterize(&wide, NAV_CELL_AREA);
  EXPECT_NE(dump(), open);
}

TEST_F(StageFloor, PathStepsAndTheRowScan) {
  area({20, 20, 400, 20, 400, 250, 20, 250});
  nav_grid_build();
  const walkable_area_t wall = edges({{200, 20, 200, 200}});
  nav_grid_rasterize(&wall, NAV_CELL_PROP);
  i32 dc = 9, dr = 9;
  EXPECT_EQ(nav_path_step(150, 100, 250, 100, &dc, &dr), 1);
  EXPECT_EQ(dr, 1);  // around the wall's foot
  EXPECT_EQ(nav_path_step(150, 100, 155, 105, &dc, &dr), 1);
  EXPECT_EQ(dc, 0);  // already in the goal's cell
  EXPECT_EQ(dr, 0);

  const walkable_area_t box = edges({{300, 50, 350, 50}, {350, 50, 350, 100}, {350, 100, 300, 100}, {300, 100, 300, 50}});
  nav_grid_rasterize(&box, NAV_CELL_PROP);
  EXPECT_EQ(nav_path_step(150, 100, 325, 75, &dc, &dr), 2);  // shut in

  vec3 out;
  const vec3 start = {150, 0, 100};
  nav_grid_scan_row(&out, &start, 0);
  EXPECT_EQ(out.x, 195.0f);  // the last free cell before the wall
  EXPECT_EQ(out.z, 105.0f);
  const vec3 beside = {195, 0, 100};
  nav_grid_scan_row(&out, &beside, 0);
  EXPECT_EQ(out.x, 195.0f);  // its right neighbour is an outline: its own cell
  nav_grid_scan_row(&out, &start, 1);
  EXPECT_EQ(out.x, 55.0f);  // the band's left edge (48) stops the walk at the cell after it
}

// A camera read from a saved state may stand anywhere a float can: the grid's
// origin is held to the 32-bit range (0 for NaN), and a row scan there
// returns a point without overflowing.
TEST_F(StageFloor, TheGridOriginOfAFarCameraFitsItsIntegers) {
  const struct {
    f32 x;
    i32 origin;
  } rows[] = {{1.0e30f, INT32_MAX}, {-1.0e30f, INT32_MIN}, {NAN, 0}, {240.5f, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    s_camera.pos.x = row.x;
    i32 ox = -1, oy = -1;
    nav_grid_origin(&ox, &oy);
    EXPECT_EQ(ox, row.origin);
    EXPECT_EQ(oy, 0);
    vec3 out;
    const vec3 start = {150, 0, 100};
    nav_grid_scan_row(&out, &start, 0);
    EXPECT_EQ(out.z, 105.0f);
  }
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
}
