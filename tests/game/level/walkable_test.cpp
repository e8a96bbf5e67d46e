// The walkable area's queries and the pits' modes on fixture shapes.
#include "stage_fixture.h"

#include <string.h>

#include <string>
#include <vector>

#include "data/json.h"

#include "state/state_sections.h"
#include "state/state_stream.h"

TEST_F(StageFloor, InsideTestsCountCrossingsWithTheEndPointRule) {
  actor_t* a = actor_at(ENTITY_ENEMY, 0, 0, 0);
  const struct {
    std::vector<f32> shape;
    f32 x, z;
    bool inside;
  } rows[] = {
      {{0, 0, 100, 0, 100, 100, 0, 100}, 50, 50, true},
      {{0, 0, 100, 0, 100, 100, 0, 100}, 150, 50, false},
      {{0, 0, 100, 0, 100, 100, 0, 100}, 50, 0, true},      // on the top edge, parallel to the cast
      {{50, 0, 100, 50, 50, 100, 0, 50}, 20, 50, true},     // through the vertex (100, 50): one edge counts
      {{50, 0, 100, 50, 50, 100, 0, 50}, -20, 50, false},  // through both side vertices
  };
  for (const auto& r : rows) {
    ASSERT_EQ(walkable_area_set_points(r.shape.data(), (i32)r.shape.size() / 2), 0);
    a->pos = vec3{r.x, 0, r.z};
    EXPECT_EQ(actor_inside_walkable(a), r.inside) << r.x << ", " << r.z;
  }
}

TEST_F(StageFloor, TheClampPullsInAndPushesOffTheWalls) {
  area({0, 0, 1000, 0, 1000, 300, 0, 300});
  s_walkable_area.top_range_start = s_walkable_area.top_range_end = 0;  // the back wall is edge 0
  actor_t* a = actor_at(ENTITY_HERO, -3, 0, 150);
  EXPECT_EQ(actor_clamp_to_walkable(a, 0), 1);
  EXPECT_FLOAT_EQ(a->pos.x, 10.0f);  // 1 pixel inside, then 10 from the wall
  EXPECT_FLOAT_EQ(a->pos.z, 150.0f);

  a->pos = vec3{2, 0, 3};  // a corner: pushed off both walls from the same point
  EXPECT_EQ(actor_clamp_to_walkable(a, 0), 2);
  EXPECT_FLOAT_EQ(a->pos.x, 10.0f);
  EXPECT_FLOAT_EQ(a->pos.z, 10.0f);

  a->pos = vec3{-3, 0, 150};  // top only: an actor outside stays out, only the back wall pushes
  EXPECT_EQ(actor_clamp_to_walkable(a, 1), 0);
  EXPECT_EQ(a->pos.x, -3.0f);
  a->pos = vec3{2, 0, 4};
  EXPECT_EQ(actor_clamp_to_walkable(a, 1), 1);
  EXPECT_FLOAT_EQ(a->pos.z, 10.0f);
  EXPECT_FLOAT_EQ(a->pos.x, 2.0f);

  // On a wall the nearest point is the actor's own.
  a->pos = vec3{0, 0, 100};
  const vec2 q = walkable_nearest_edge(a, &s_walkable_area);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 100.0f);
}

TEST_F(StageFloor, TheDepthBandAtAnX) {
  f32 lo, hi;
  area({0, 0, 100, 0, 100, 100, 50, 150, 0, 100});
  walkable_depth_range_at(50, &lo, &hi);  // the vertex (50, 150) once, from the edge to its right
  EXPECT_EQ(lo, 0.0f);
  EXPECT_NEAR(hi, 150.0f, 0.01f);
  walkable_depth_range_at(30, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_NEAR(hi, 130.0f, 0.001f);
  walkable_depth_range_at(200, &lo, &hi);  // outside
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  area({0, 200, 100, 200, 100, 500, 0, 500});  // the far side below the probe: one edge met
  walkable_depth_range_at(50, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 200.0f);
}

TEST_F(StageFloor, AnAreaOverOneHundredPointsIsRefusedAndNoAreaIsAnOpenFloor) {
  actor_t* a = actor_at(ENTITY_ENEMY, -40, 0, 900);
  EXPECT_TRUE(actor_inside_walkable(a));
  EXPECT_EQ(actor_clamp_to_walkable(a, 0), 0);
  EXPECT_EQ(a->pos.x, -40.0f);
  f32 lo, hi;
  ground_height_at(10, &lo, &hi);
  EXPECT_EQ(lo, 150.0f);
  EXPECT_EQ(hi, 300.0f);

  // An L of 100 points is taken; one more is refused and changes nothing.
  std::vector<f32> l;
  for (i32 i = 0; i < 50; ++i) l.insert(l.end(), {(f32)(20 * i), 0.0f});
  for (i32 i = 0; i < 25; ++i) l.insert(l.end(), {1000.0f, (f32)(4 * i)});
  for (i32 i = 0; i < 24; ++i) l.insert(l.end(), {(f32)(1000 - 40 * i), 100.0f});
  l.insert(l.end(), {0.0f, 100.0f});
  ASSERT_EQ(l.size(), 200u);
  ASSERT_EQ(walkable_area_set_points(l.data(), 100), 0);
  l.insert(l.end(), {0.0f, 50.0f});
  EXPECT_EQ(walkable_area_set_points(l.data(), 101), -1);
  EXPECT_EQ(s_walkable_area.edge_count, 100);
  a->pos = vec3{500, 0, 50};
  EXPECT_TRUE(actor_inside_walkable(a));
  ground_height_at(500, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 100.0f);
}

namespace {

void hole(i32 i, i32 x0, i32 z0, i32 x1, i32 z1) {
  s_world_holes.holes[i] = world_hole_t{{{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}};
  if (s_world_holes.count <= i) s_world_holes.count = i + 1;
  s_world_holes.enabled = 1;
}

}  // namespace

TEST_F(StageFloor, TheThreeHoleModes) {
  hole(0, 100, 100, 200, 200);
  actor_t* a = actor_at(ENTITY_ENEMY, 150, 0, 150);
  EXPECT_FALSE(actor_check_holes(a, 0, 0));  // on the floor: only actors below it are tested
  EXPECT_TRUE(actor_check_holes(a, 0, 1));
  EXPECT_FALSE(actor_check_holes(a, 2, 0));
  EXPECT_EQ(a->pos.x, 150.0f);

  a->pos = vec3{104, -5, 150};  // sunk: held between the walls
  EXPECT_TRUE(actor_check_holes(a, 2, 0));
  EXPECT_FLOAT_EQ(a->pos.x, 110.0f);
  a->pos.x = 197;
  EXPECT_TRUE(actor_check_holes(a, 2, 0));
  EXPECT_FLOAT_EQ(a->pos.x, 190.0f);

  hole(0, 100, 100, 115, 200);  // narrower than 20: the right bound wins
  a->pos = vec3{108, -5, 150};
  EXPECT_TRUE(actor_check_holes(a, 2, 0));
  EXPECT_FLOAT_EQ(a->pos.x, 105.0f);

  // Moved out sideways: to the right, or left of a pit near the band's right edge (432).
  hole(0, 100, 100, 200, 200);
  a->pos = vec3{150, 0, 150};
  EXPECT_TRUE(actor_check_holes(a, 1, 1));
  EXPECT_FLOAT_EQ(a->pos.x, 240.0f);  // the right side plus twice the width
  hole(0, 380, 100, 420, 200);
  a->pos = vec3{400, 0, 150};
  EXPECT_TRUE(actor_check_holes(a, 1, 1));
  EXPECT_FLOAT_EQ(a->pos.x, 340.0f);

  a->pos = vec3{400, -5, 150};
  s_world_holes.enabled = 0;
  EXPECT_FALSE(actor_check_holes(a, 0, 1));
  s_world_holes.enabled = 1;
  s_world_holes.count = 0;
  EXPECT_FALSE(actor_check_holes(a, 0, 1));
}

TEST_F(StageFloor, ACrateInAPitHoldsUpWhoStandsOnIt) {
  hole(0, 100, 100, 300, 250);
  prop_t* crate = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "crate_00", vec3{200, 0, 180}, 0));
  ASSERT_NE(crate, nullptr);
  collider_corner_t c[4];
  prop_collider_corners(c, crate);
  const f32 cx = (f32)(c[0].x + c[2].x) / 2.0f, cz = (f32)(c[0].z + c[2].z) / 2.0f;
  actor_t* a = actor_at(ENTITY_HERO, cx, (f32)c[0].height, cz);
  EXPECT_TRUE(actor_over_prop_collider(a, crate));
  EXPECT_FALSE(actor_check_holes(a, 0, 1));
  a->pos.y = (f32)c[0].height - 1.0f;  // below its top: not held
  EXPECT_FALSE(actor_over_prop_collider(a, crate));
  EXPECT_TRUE(actor_check_holes(a, 0, 1));
}

TEST_F(StageFloor, TheAreaAndHolesStreamAndRefuseCountsBeyondTheirRecords) {
  area({0, 0, 100, 0, 100, 100, 0, 100});
  hole(3, 10, 10, 20, 20);
  std::vector<u8> bytes(4096);
  state_stream_t w = state_stream_writer(bytes.data(), (i32)bytes.size());
  level_world_serialize(&w);
  ASSERT_FALSE(w.overflow);
  ASSERT_EQ(w.position, 1600 + 12 + 4 + 16 * 48 + 4 + 1);
  bytes.resize((size_t)w.position);

  const walkable_area_t saved_area = s_walkable_area;
  s_walkable_area = walkable_area_t{};
  s_world_holes = world_holes_t{};
  state_stream_t r = state_stream_reader(bytes.data(), (i32)bytes.size());
  level_world_serialize(&r);
  ASSERT_FALSE(r.overflow);
  EXPECT_EQ(memcmp(&s_walkable_area, &saved_area, sizeof saved_area), 0);
  EXPECT_EQ(s_world_holes.count, 4);
  EXPECT_EQ(s_world_holes.holes[3].p[2].x, 20);

  const struct {
    i32 offset;
    i32 value;
  } damaged[] = {{1608, 101}, {1608, -1}, {1612, 15}, {1616 + 16 * 48, 17}};
  for (const auto& d : damaged) {
    std::vector<u8> bad = bytes;
    memcpy(bad.data() + d.offset, &d.value, 4);
    s_walkable_area = walkable_area_t{};
    state_stream_t c = state_stream_reader(bad.data(), (i32)bad.size());
    level_world_serialize(&c);
    EXPECT_TRUE(c.overflow) << d.offset;
    EXPECT_EQ(s_walkable_area.edge_count, 0) << d.offset;  // nothing written
  }
}

TEST_F(StageFloor, TheLevelFilesAreaReadsItsPointsAndRefusesOverOneHundred) {
  const auto load = [](const std::string& text) {
    json_ref_t doc = json_ref_create(1 << 16);
    EXPECT_EQ(json_doc_parse(doc.doc, text.c_str(), 0), 0) << text;
    const i32 result = walkable_area_load(doc);
    json_ref_destroy(&doc);
    return result;
  };
  EXPECT_EQ(load(R"({"world_collision": [{"x": 0, "y": 0}, {"x": 100, "y": 0}, {"x": 100, "y": 100}, {"y": 100}],
                     "world_collision_top_range": {"start": 0, "end": 1}})"), 0);
  EXPECT_EQ(s_walkable_area.edge_count, 4);
  EXPECT_EQ(s_walkable_area.edges[3].x0, 0.0f);  // a missing member reads 0
  EXPECT_EQ(s_walkable_area.edges[3].z1, 0.0f);  // the ring closes on point 0
  EXPECT_EQ(s_walkable_area.top_range_end, 1.0f);

  std::string many = R"({"world_collision": [)";
  for (i32 i = 0; i < 101; ++i) many += std::string(i ? "," : "") + R"({"x": 1, "y": 2})";
  EXPECT_EQ(load(many + "]}"), -1);
  EXPECT_EQ(s_walkable_area.edge_count, 4);  // unchanged

  EXPECT_EQ(load(R"({"world_collision": 7})"), 0);
  EXPECT_EQ(s_walkable_area.edge_count, 0);
}
