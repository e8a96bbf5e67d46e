// Loaded states that the drawing must survive: draw distances of 0 and NaN,
// a camera at a drawn point's own track position and NaN camera fields draw
// nothing and leave every drawn value finite; a state whose camera index or
// sprite bank is out of range is refused with the game unchanged.
#include <math.h>
#include <string.h>

#include <vector>

#include "shell/game_mode.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle_draw_fixture.h"

namespace {

typedef std::vector<u8> bytes_t;

// What the mode draws within the draw distance around a point: the pass over
// stored scenery, the immediate sprite and a strip up to it; the commands recorded.
u32 draw_windowed_at(i32 sprite, f32 y) {
  world_clear();
  msprite_draw_all(mcam_active_index() ? 1 : ss_active_cam_index);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, 0, 10, y, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_depth_strip(sprite, 1, 8, -50, y + 200, 0, 50, y, 0, 0xFFFFFFFFu, 0);
  return world_count();
}
// And the hit marker there as well.
u32 draw_everything_at(i32 sprite, f32 y) {
  draw_windowed_at(sprite, y);
  ss_draw_hit_indicator(10, y, 0, 0);
  return world_count();
}

// The test scene at a fresh start: twenty trees stored by the level start.
void start_scene(i32 sprite) {
  vehicle_draw_start();
  msprite_lists_reset();
  for (i32 i = 0; i < 20; ++i) world_sprite(sprite, 0, (f32)(i * 10), -300 - 100.0f * (f32)i);
  ASSERT_GT(draw_everything_at(sprite, -300), 22u) << "the scene draws while the state is sound";
}

// The whole state with `change` applied to it, the game itself left as it was.
bytes_t state_with(void (*change)()) {
  const bytes_t kept = harness_state_bytes();
  change();
  bytes_t changed = harness_state_bytes();
  EXPECT_TRUE(harness_state_load(kept));
  return changed;
}

class VehicleDrawHostile : public VehicleDraw {
 protected:
  void SetUp() override {
    VehicleDraw::SetUp();
    game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
};

TEST_F(VehicleDrawHostile, DrawDistancesOfZeroAndNaNDrawNothing) {
  void (*changes[])() = {[] { ss_draw_distance = 0; }, [] { ss_draw_distance = NAN; },
                         [] { ss_draw_distance = -4000; }};
  for (auto change : changes) {
    start_scene(square);
    ASSERT_TRUE(harness_state_load(state_with(change))) << "floats are not refused";
    EXPECT_EQ(draw_windowed_at(square, -300), 0u) << ss_draw_distance;
    const mcam_projection_t p = mcam_project(0, 10, -300, 0, 0);
    EXPECT_TRUE(isfinite(p.sx) && isfinite(p.sy) && isfinite(p.scale));
    EXPECT_GE(p.depth, 0);
  }
}

TEST_F(VehicleDrawHostile, ACameraAtADrawnPointsTrackPositionDrawsNothingThere) {
  start_scene(square);
  ASSERT_TRUE(harness_state_load(state_with([] { s_mcam[0].y = -300; })));
  world_clear();
  ss_draw_hit_indicator(10, -300, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, square, 1, 0, 10, -300, 0, 8, 8, 16, 16, 0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
  EXPECT_EQ(world_count(), 0u);
  s_trovak[0] = trovak_t{};
  s_trovak[0].active = 1, s_trovak[0].x = 40, s_trovak[0].y = -300;
  trovak_update_extents();
  EXPECT_TRUE(isfinite(ss_trovak_extent_left) && isfinite(ss_trovak_extent_right));
}

TEST_F(VehicleDrawHostile, NaNCameraFieldsDrawNothing) {
  // offset_r is left out: the projection does not read it.
  const size_t fields[] = {offsetof(mcam_t, x),        offsetof(mcam_t, y),        offsetof(mcam_t, z),
                           offsetof(mcam_t, r),        offsetof(mcam_t, twist),    offsetof(mcam_t, pitch),
                           offsetof(mcam_t, hbend),    offsetof(mcam_t, vbend),    offsetof(mcam_t, offset_x),
                           offsetof(mcam_t, offset_y), offsetof(mcam_t, offset_z), offsetof(mcam_t, offset_pitch)};
  static size_t field;
  for (size_t f : fields) {
    start_scene(square);
    field = f;
    ASSERT_TRUE(harness_state_load(state_with([] {
      const f32 nan = NAN;
      memcpy((u8*)&s_mcam[0] + field, &nan, 4);
      s_mcam[0].hbend = field == offsetof(mcam_t, hbend) ? nan : 40;  // a bend, so that t reaches the result
      s_mcam[0].vbend = field == offsetof(mcam_t, vbend) ? nan : 40;
    })));
    EXPECT_EQ(draw_everything_at(square, -300), 0u) << "field at " << f;
  }
}

TEST_F(VehicleDrawHostile, ACameraIndexOrSpriteBankOutOfRangeIsRefused) {
  const struct {
    i32* field;
    i32 bad;
  } rows[] = {{&ss_active_cam_index, 2}, {&ss_sprite_bank, 16}};
  for (const auto& row : rows) {
    const u32 mark = 0x6B1DC0DEu;
    const i32 kept = *row.field;
    memcpy(row.field, &mark, 4);
    bytes_t bad = harness_state_bytes();
    *row.field = kept;
    const bytes_t before = harness_state_bytes();
    size_t at = 0;
    while (at + 4 <= bad.size() && memcmp(bad.data() + at, &mark, 4) != 0) ++at;
    ASSERT_LT(at + 4, bad.size());
    memcpy(bad.data() + at, &row.bad, 4);
    EXPECT_FALSE(harness_state_load(bad)) << row.bad;
    EXPECT_EQ(harness_state_bytes(), before) << row.bad;
  }
}

}  // namespace
