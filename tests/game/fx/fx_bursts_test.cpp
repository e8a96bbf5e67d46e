// Lightning bolts: the geometry of the first segments, targets, branches,
// the fade and the collapse, the count of game random numbers; the sparkle.
#include <math.h>

#include "fx_fixture.h"

namespace {

struct point_t {
  f32 x, y;
};

// The middle of a quad's far edge (the point the segment ends at).
point_t far_middle(const fx_quad_t q) { return {(q[1].x + q[2].x) / 2, (q[1].y + q[2].y) / 2}; }
point_t near_middle(const fx_quad_t q) { return {(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2}; }

// The state after n draws from `state`.
u32 after_draws(u32 state, u32 n) {
  for (u32 i = 0; i < n; ++i) rng_next(&state);
  return state;
}

TEST_F(FxWorld, TheFirstSegmentEndsOneLengthAlongTheHeading) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  fx_burst_spawn(2, 1, 100, &d);
  const fx_burst_t& b = s_burst_pool.items[0];
  EXPECT_EQ(b.segments, 75u);
  point_t end = far_middle(b.quads[0][0]);
  EXPECT_NEAR(end.x, 20.0f, 1e-3f);
  EXPECT_NEAR(end.y, 0.0f, 1e-3f);
  for (u32 i = 1; i < b.segments; ++i) {
    ASSERT_EQ(b.quads[0][i][0].x, b.quads[0][i - 1][1].x) << "consecutive quads share their edge";
    ASSERT_EQ(b.quads[2][i][3].y, b.quads[2][i - 1][2].y);
  }
}

TEST_F(FxWorld, ANearTargetEndsTheBoltAtTheTarget) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = 50, d.start_y = 40;
  d.target_x = 58, d.target_y = 46;
  d.end_cap = 1;
  fx_burst_spawn(2, 1, 100, &d);
  const fx_burst_t& b = s_burst_pool.items[0];
  ASSERT_EQ(b.segments, 1u);
  point_t end = far_middle(b.quads[0][0]);
  EXPECT_NEAR(end.x, 58.0f, 1e-3f);
  EXPECT_NEAR(end.y, 46.0f, 1e-3f);
  EXPECT_TRUE(b.end_cap) << "the end cap sits at the last segment built";
}

TEST_F(FxWorld, BranchesEveryIntervalStopAtLevelTwoAndNeedWidth) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.branch_interval = 10;
  fx_burst_spawn(2, 1, 100, &d);
  const fx_burst_t& parent = s_burst_pool.items[0];
  u32 by_depth[4] = {};
  for (u32 i = 0; i < s_burst_pool.used; ++i) by_depth[s_burst_pool.items[i].depth - 100]++;
  EXPECT_EQ(by_depth[0], 1u);
  EXPECT_EQ(by_depth[1], 7u) << "at segments 10, 20, ..., 70";
  EXPECT_GT(by_depth[2], 0u);
  EXPECT_EQ(by_depth[3], 0u) << "branches of branches make no more";

  // Each first-level branch starts where the parent's segment before it ended.
  u32 seen = 0;
  for (u32 i = 1; i < s_burst_pool.used; ++i) {
    const fx_burst_t& b = s_burst_pool.items[i];
    if (b.depth != 101) continue;
    u32 at = 10 * ++seen;
    point_t start = near_middle(b.quads[0][0]), end = far_middle(parent.quads[0][at - 1]);
    EXPECT_NEAR(start.x, end.x, 0.01f) << at;
    EXPECT_NEAR(start.y, end.y, 0.01f) << at;
    EXPECT_EQ(b.colours[0], d.glow_colour_1);
    EXPECT_EQ(b.glow_layers, 1);
  }
  EXPECT_EQ(seen, 7u);

  fx_pools_reset();
  d.width = 1.0f;
  fx_burst_spawn(2, 1, 100, &d);
  EXPECT_EQ(s_burst_pool.count, 1u) << "no branches at width 1";
}

TEST_F(FxWorld, GameDrawsPerBoltAreTheSameWhetherOrNotThePoolHasRoom) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.segment_count = 30;
  u32 state = s_game.rng_state;
  fx_burst_spawn(2, 1, 100, &d);
  EXPECT_EQ(s_game.rng_state, after_draws(state, 3 + 5 * 30));

  d.segment_count = 200;  // built as 75
  state = s_game.rng_state;
  fx_burst_spawn(2, 1, 100, &d);
  EXPECT_EQ(s_game.rng_state, after_draws(state, 3 + 5 * 75));

  // With branches the total is the same for a full pool as for an empty one.
  d.branch_interval = 10;
  fx_pools_reset();
  state = s_game.rng_state;
  fx_burst_spawn(2, 1, 100, &d);
  u32 with_room = s_game.rng_state;
  fx_burst_desc_t one;
  fx_burst_desc_defaults(&one);
  one.segment_count = 0;
  while (s_burst_pool.count < FX_BURST_POOL_CAPACITY) fx_burst_spawn(2, 1, 100, &one);
  s_game.rng_state = state;
  fx_burst_spawn(2, 1, 100, &d);
  EXPECT_EQ(s_game.rng_state, with_room);
  EXPECT_EQ(s_burst_pool.count, FX_BURST_POOL_CAPACITY);
}

// A desc built from a damaged record builds whatever its heading and length
// hold, its points held to the integers: a bolt far too long runs off toward
// its heading's edge, never wrapping round to the other.
TEST_F(FxWorld, AHeadingOrLengthThatIsNoNumberOrHugeBuildsHeldPoints) {
  for (const f32 bad : {NAN, INFINITY, -INFINITY, 3e38f}) {
    fx_burst_desc_t d;
    fx_burst_desc_defaults(&d);
    d.segment_count = 4;
    d.heading = bad;
    fx_burst_spawn(2, 1, 100, &d);
    d.heading = 0;
    d.segment_length = bad;
    fx_burst_spawn(2, 1, 100, &d);
  }
  EXPECT_EQ(s_burst_pool.count, 8u);
  const fx_burst_t& too_long = s_burst_pool.items[3];  // heading 0, length infinite
  EXPECT_GT(far_middle(too_long.quads[0][0]).x, 2e9f);
}

TEST_F(FxWorld, TheFadeHalvesGlowOneThenTheBoltGoes) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.segment_count = 4;
  d.thin_range = 0.0f;  // no thinning: no collapse
  d.glow_colour_1 = 0xFF3060A0;
  fx_burst_spawn(2, 1, 1000, &d);
  // Three frames of delay with the vertices' own colours at bias 3, then ten of fade.
  for (i32 f = 0; f < 3; ++f) {
    ASSERT_EQ(update(), 12u);
    EXPECT_EQ(fx_command_depth(fx_world_list(), 1), 1000u + 1 + 3);
    EXPECT_EQ(fx_polygon(fx_world_list(), 1)->vertices[0].colour, 0xFF3060A0u);
  }
  u32 alphas[10], bias[10];
  for (i32 f = 0; f < 10; ++f) {
    ASSERT_EQ(update(), 12u) << f;
    alphas[f] = fx_polygon(fx_world_list(), 1)->vertices[0].colour >> 24;
    bias[f] = fx_command_depth(fx_world_list(), 2) - 1000;
    EXPECT_EQ(fx_polygon(fx_world_list(), 2)->vertices[2].colour, 0xFFFFFFFFu) << "the core opaque";
    EXPECT_EQ(fx_polygon(fx_world_list(), 0)->vertices[1].colour >> 24, 0u) << "glow 2 transparent";
  }
  for (i32 f = 0; f < 5; ++f) EXPECT_EQ(alphas[f], 255u) << f;
  for (i32 f = 5; f < 10; ++f) EXPECT_EQ(alphas[f], 128u) << f;
  EXPECT_EQ(bias[0], 3u);
  EXPECT_EQ(bias[9], 45u);  // trunc(9 x 47 / 10 + 3)
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_burst_pool.count, 0u) << "seen for delay + fade frames";

  // A fade of 0 ends the bolt when its delay is over.
  d.fade = 0;
  fx_burst_spawn(2, 1, 1000, &d);
  for (i32 f = 0; f < 3; ++f) EXPECT_EQ(update(), 12u);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_burst_pool.count, 0u);
}

TEST_F(FxWorld, ThinnedEdgesCollapseIntoGlowColourTwo) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.segment_count = 6;
  d.width = 0.4f;  // edges under a pixel apart from the start
  d.jaggedness = 0.0f;
  d.delay = 0;
  d.glow_colour_2 = 0x80102030;
  fx_burst_spawn(2, 1, 1000, &d);
  ASSERT_EQ(update(), 18u);
  EXPECT_EQ(fx_polygon(fx_world_list(), 2)->vertices[0].colour, 0xFF102030u) << "the core in glow 2's colour";
  EXPECT_EQ(fx_polygon(fx_world_list(), 1)->vertices[0].colour >> 24, 0u) << "glow 1 gone";
}

TEST_F(FxWorld, CapsAddTheirBandsAndFans) {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.segment_count = 5;
  d.start_cap = d.end_cap = 1;
  fx_burst_spawn(2, 1, 1000, &d);
  EXPECT_EQ(update(), 5u * 3 + 20);
  d.segment_count = 0;
  fx_burst_spawn(2, 1, 1000, &d);
  EXPECT_EQ(update(), 5u * 3 + 20) << "a bolt of no segments draws nothing";
}

class FxSparkle : public FxWorld {
 protected:
  // Frames of the sparkle: bolts spawned, the frame the freeze ended, the frame the block cleared.
  void run(bool with_hero, u32* bolts, i32* freeze_end, i32* cleared) {
    hero_t* h = fx_place_hero(0, HERO_RED, 200, 180);
    entity_handle_t target = actor_entity(&h->actor);
    if (!with_hero) s_hero_pool.free(h);
    fx_sparkle_start(target, 120, 60);
    s_game.super_freeze = 1;
    s_game.super_active = 1;
    *bolts = 0, *freeze_end = -1, *cleared = -1;
    for (i32 f = 0; f < 300 && *cleared < 0; ++f) {
      u32 generation = s_burst_pool.generation;
      u32 state = s_game.rng_state;
      update();
      if (s_burst_pool.generation != generation) {
        ++*bolts;
        const fx_burst_t* b = nullptr;
        for (u32 i = 0; i < s_burst_pool.used; ++i) {
          if (s_burst_pool.items[i].handle_word >> 16 == generation) b = &s_burst_pool.items[i];
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(s_game.rng_state, after_draws(state, 6 + 3 + 5 * b->segments)) << "six for the sparkle";
        EXPECT_EQ(b->depth, (i32)(30000 - 180 - 5));
      }
      if (*freeze_end < 0 && !s_game.super_freeze) *freeze_end = f;
      if (!s_power_sparkle.active) *cleared = f;
    }
  }
};

TEST_F(FxSparkle, TwentyBoltsInASecondThenThePowerTime) {
  u32 bolts;
  i32 freeze_end, cleared;
  run(true, &bolts, &freeze_end, &cleared);
  EXPECT_EQ(bolts, 20u);
  EXPECT_EQ(freeze_end, 59);
  EXPECT_EQ(s_game.super_active, 0);
  EXPECT_EQ(cleared, 60 + 120 - 1);
  EXPECT_EQ(s_power_sparkle.target, 0u);
}

TEST_F(FxSparkle, WithoutItsHeroTheTimesRunOnWithoutBolts) {
  u32 bolts;
  i32 freeze_end, cleared;
  run(false, &bolts, &freeze_end, &cleared);
  EXPECT_EQ(bolts, 0u);
  EXPECT_EQ(freeze_end, 59);
  EXPECT_EQ(cleared, 60 + 120 - 1);
}

}  // namespace
