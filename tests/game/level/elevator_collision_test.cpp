// The elevator's two floors read from its level file at start-up: the
// platform and the wide floor as closed rings, a list over 100 points refused
// whole with one line, and a file that does not parse leaving both empty.
#include <string>

#include "level_fixture.h"

namespace {

// A ring of `n` points along a line, as a "world_collision" list.
std::string points(i32 n) {
  std::string out = "[";
  for (i32 i = 0; i < n; ++i) {
    out += i ? ",{\"x\": " : "{\"x\": ";
    out += std::to_string(i);
    out += ", \"y\": 200}";
  }
  return out + "]";
}

i32 load_floors(const std::string& text) {
  return elevator_collision_load_text(text.data(), (u32)text.size(), "levels/e.json");
}

TEST_F(LevelFile, TheShippedElevatorFileGivesThePlatformAndTheWideFloor) {
  // Read at start-up.
  const walkable_area_t& ride = s_elevator_collision.ride;
  const walkable_area_t& wide = s_elevator_collision.wide;
  ASSERT_EQ(ride.edge_count, 4);
  ASSERT_EQ(wide.edge_count, 4);
  EXPECT_EQ(ride.edges[0].x0, 110.0f);
  EXPECT_EQ(ride.edges[3].x1, 110.0f) << "the ring closes on its first point";
  EXPECT_EQ(ride.edges[3].z1, 170.0f);
  EXPECT_EQ(wide.edges[1].x1, 480.0f);
  EXPECT_EQ(ride.top_range_start, 0.0f);
  EXPECT_EQ(ride.top_range_end, 0.0f);
}

TEST_F(LevelFile, AnElevatorListOverOneHundredPointsIsRefusedWithOneLine) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(load_floors("{\"world_collision\": " + points(101) + ", \"world_collision_wide\": " + points(100) + "}"), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_elevator_collision.ride.edge_count, 0);
  EXPECT_EQ(s_elevator_collision.wide.edge_count, 100);
  EXPECT_NE(log.find("more than 100"), std::string::npos);
  EXPECT_EQ(log.find("more than 100"), log.rfind("more than 100")) << "one line";
  elevator_collision_load();  // the shipped floors back for the tests after
}

TEST_F(LevelFile, AnElevatorFileThatDoesNotParseLeavesBothFloorsEmpty) {
  ASSERT_EQ(load_floors("{\"world_collision\": " + points(3) + "}"), 0);
  EXPECT_EQ(s_elevator_collision.ride.edge_count, 3);
  EXPECT_EQ(s_elevator_collision.wide.edge_count, 0) << "a missing list";
  for (const char* bad : {"", "{\"world_collision\": [", "[1, 2]x"}) {
    EXPECT_EQ(load_floors(bad), -1) << bad;
    EXPECT_EQ(s_elevator_collision.ride.edge_count, 0) << bad;
    EXPECT_EQ(s_elevator_collision.wide.edge_count, 0) << bad;
  }
  elevator_collision_load();  // the shipped floors back for the tests after
}

}  // namespace
