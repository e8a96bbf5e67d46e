// The vehicle mode's shared effects on the recording backend: the beam
// segments and how they join, the mega ring's pieces and its random steps,
// and the boss bar's guards.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "batch_fixture.h"
#include "coaster/coaster.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"

namespace {

class VehicleEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    for (u32 q : {3u, 4u}) render_list_clear(render_queue_get(q));
  }
  void TearDown() override {
    for (u32 q : {3u, 4u}) render_list_clear(render_queue_get(q));
  }
};

u32 opacity(u32 colour) { return colour >> 24; }

TEST_F(VehicleEffects, BeamSegmentsWidenAcrossTheirLineAndJoinOn) {
  const render_list_t* q = render_queue_get(4);
  vertex2d_t a[4] = {}, b[4] = {};
  for (vertex2d_t& v : a) v.z = 7;  // z, u and v stay as the caller left them
  const f32 across[2] = {0.5f, 1.0f}, along[2] = {1.0f, 0.25f};
  ss_draw_beam_segment({0, 0}, {10, 0}, 300, 2.0f, 1, a, b, across, along, 0xC8332211u);
  ASSERT_EQ(q->count, 2u);
  const auto* qa = list_payload<render_quad_cmd_t>(q, 0);
  const auto* qb = list_payload<render_quad_cmd_t>(q, 1);
  EXPECT_EQ(list_executor(q, 0), render2d_exec_quad);
  EXPECT_EQ(render_key_material(q->keys[0]), 1u);
  EXPECT_EQ(q->keys[0] >> 48, 0xFFFFu - 300) << "the given depth";
  // Quad A on the minus-normal side (the normal of a rightward segment points down the screen).
  const f32 ax[4] = {0, 0, 10, 10}, ay[4] = {-2, 0, 0, -2}, by[4] = {0, 2, 2, 0};
  const u32 a_opacity[4] = {100, 200, 50, 25}, b_opacity[4] = {200, 100, 25, 50};
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(qa->vertices[i].x, ax[i]) << i;
    EXPECT_EQ(qa->vertices[i].y, ay[i]) << i;
    EXPECT_EQ(qb->vertices[i].x, ax[i]) << i;
    EXPECT_EQ(qb->vertices[i].y, by[i]) << i;
    EXPECT_EQ(opacity(qa->vertices[i].colour), a_opacity[i]) << i;
    EXPECT_EQ(opacity(qb->vertices[i].colour), b_opacity[i]) << i;
    EXPECT_EQ(qa->vertices[i].colour & 0xFFFFFF, 0x332211u);
    EXPECT_EQ(qa->vertices[i].z, 7.0f);
  }

  // The next segment, turning down the screen, starts where the last one ended.
  ss_draw_beam_segment({10, 0}, {10, 10}, 300, 2.0f, 0, a, b, across, along, 0xC8332211u);
  const auto* ja = list_payload<render_quad_cmd_t>(q, 2);
  const auto* jb = list_payload<render_quad_cmd_t>(q, 3);
  EXPECT_EQ(ja->vertices[0].x, 10);
  EXPECT_EQ(ja->vertices[0].y, -2);
  EXPECT_EQ(ja->vertices[1].y, 0);
  EXPECT_EQ(ja->vertices[3].x, 12) << "its normal points left";
  EXPECT_EQ(ja->vertices[3].y, 10);
  EXPECT_EQ(jb->vertices[0].y, 0);
  EXPECT_EQ(jb->vertices[1].y, 2);
  EXPECT_EQ(jb->vertices[2].x, 8);

  // No length: no width and nothing undefined; depths held to the queue's keys.
  ss_draw_beam_segment({5, 5}, {5, 5}, -40, 2.0f, 1, a, b, across, along, 0xFFFFFFFFu);
  ss_draw_beam_segment({5, 5}, {6, 5}, 70000, 2.0f, 1, a, b, across, along, 0xFFFFFFFFu);
  ASSERT_EQ(q->count, 8u);
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 4)->vertices[i].x, 5.0f);
    EXPECT_EQ(list_payload<render_quad_cmd_t>(q, 5)->vertices[i].y, 5.0f);
  }
  EXPECT_EQ(q->keys[4] >> 48, 0xFFFFu);
  EXPECT_EQ(q->keys[6] >> 48, 0u);
}

// The sprite commands queue 3 holds from `first` on.
std::vector<const sprite_cmd_t*> sprite_commands(u32 first) {
  const render_list_t* q = render_queue_get(3);
  std::vector<const sprite_cmd_t*> out;
  for (u32 i = first; i < q->count; ++i) out.push_back(list_payload<sprite_cmd_t>(q, i));
  return out;
}

TEST_F(VehicleEffects, TheMegaRingDrawsItsPiecesAndTakesItsStepsWithOrWithoutSprites) {
  ASSERT_NE(sprite_find_by_name("props/rollercoaster/mega_ring"), nullptr);
  ASSERT_NE(coaster_mega_shot_sprite(1), nullptr);
  const ss_point2_t start = {100, 200}, end = {300, 100};

  struct row_t {
    u32 frame;
    i32 colour;
    u32 draws, steps;
  } rows[] = {
      {10, 1, 2 + 74 * 2, 3 + 74 * 4},  // piece 35 is the bright one
      {75, 1, 75 * 2, 75 * 4},          // 4F rem 75 is 0: no piece counts down to it
      {10, 9, 0, 3 + 74 * 4},           // no sprites for an unknown colour, the same steps
      {10, -1, 0, 3 + 74 * 4},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.frame << " " << row.colour);
    s_game.frame = row.frame;
    s_game.rng_state = 777;
    u32 copy = s_game.rng_state;
    for (u32 i = 0; i < row.steps; ++i) rng_next(&copy);
    const u32 first = render_queue_get(3)->count;
    ss_draw_mega_ring(end, &start, row.colour, 2);
    EXPECT_EQ(s_game.rng_state, copy);
    const std::vector<const sprite_cmd_t*> draws = sprite_commands(first);
    ASSERT_EQ(draws.size(), row.draws);
    for (u32 i = first; i < render_queue_get(3)->count; ++i) {
      const u64 key = render_queue_get(3)->keys[i];
      ASSERT_EQ(render_key_material(key), 3u) << "additive";
      ASSERT_EQ(key >> 48, 0xFFFFu - 900);
    }
    if (row.draws == 0) continue;
    if (row.frame == 10) {
      // Pieces 0 to 34 draw two dim shots each, then the bright piece its ring and one shot.
      const f32 k = 35.0f * 0.75f / 74.0f + 0.15f;
      const sprite_cmd_t* ring = draws[70];
      EXPECT_EQ(ring->colour, (ss_hero_colors[1] & 0xFFFFFFu) | 128u << 24);
      EXPECT_FLOAT_EQ(ring->scale.x, 0.8f * k);
      EXPECT_EQ(ring->angle, 0.0f);
      EXPECT_EQ(draws[71]->colour, 0x58585858u);
      EXPECT_FLOAT_EQ(draws[71]->scale.x, 0.8f * k * 2.6f);
      EXPECT_EQ(draws[72]->colour, 0x30303030u);
    }
    // The first piece sits within a few pixels of the start, the pieces run toward the end.
    EXPECT_NEAR(draws[0]->position.x, start.x, 2.0f);
    EXPECT_NEAR(draws[0]->position.y, start.y, 2.0f);
    EXPECT_NEAR(draws.back()->position.x, start.x + 74 * (end.x - start.x) / 75, 12.0f);
    EXPECT_NEAR(draws.back()->position.y, start.y + 74 * (end.y + 20 - start.y) / 75, 12.0f);
  }
}

TEST_F(VehicleEffects, TheBossBarSitsWhereAskedAndShowsNothingForAnEmptyMaximum) {
  hud_reset();
  const render_list_t* q = render_queue_get(HUD_QUEUE);
  auto draws = [&](f32 max, f32 current) {
    const u32 before = q->count;
    ss_boss_health_bar(max, 10, current, 200, 14, 0);
    return q->count - before;
  };
  EXPECT_EQ(draws(40, 20), 6u) << "the plate, its frame and a bar with its caps";
  EXPECT_EQ(s_hud.boss.y, 200.0f);
  EXPECT_EQ(draws(0, 20), 3u) << "a maximum of 0 shows an empty bar, not a full one";
  EXPECT_EQ(draws(-5, 20), 3u);
  EXPECT_EQ(draws(NAN, 20), 3u);

  s_hud.boss.y = 240;
  s_game.cutscene_freeze = 1;
  EXPECT_EQ(draws(40, 20), 0u);
  s_game.cutscene_freeze = 0;
  s_results.state = RESULTS_OPENING;
  EXPECT_EQ(draws(40, 20), 0u);
  s_results.state = RESULTS_OFF;
  EXPECT_EQ(s_hud.boss.y, 240.0f) << "neither moves the bar";
}

}  // namespace
