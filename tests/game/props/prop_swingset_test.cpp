// The swingset: it settles swaying in the breeze, a body at a seat's depth
// shoves that seat alone and one 8 pixels away passes by, its links are drawn
// blue then red with the last one pointing down, an eleventh swingset gets no
// chains and draws nothing, and state loads (rewinds) keep one chain record
// per swingset.
#include <math.h>

#include <algorithm>
#include <vector>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "hazard_stage.h"
#include "level/camera.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "state/game_state.h"

namespace {

// Works on a bare prop world without a stage: the tests step it by hand through run() and read the
// seats' positions back.
class Swingset : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
    // Chain records sit in a pool of their own that the tests count and fill, so each test begins
    // with it empty.
    swingset_pool_clear();
  }
  // Steps the props and the frame counter together, since no game tick runs here to advance it.
  // The render list is emptied each tick so that hundreds of ticks of sprites don't pile up. A
  // seat is sampled after the update, giving one x per tick.
  static void run(prop_t* s, u32 ticks, std::vector<f32>* seat0 = nullptr, std::vector<f32>* seat1 = nullptr) {
    for (u32 t = 0; t < ticks; ++t) {
      props_update();
      ++s_game.frame;
      render_list_clear(render_queue_get(PROP_RENDER_QUEUE_WORLD));
      if (seat0) seat0->push_back(swingset_seat_point(s, 0).x);
      if (seat1) seat1->push_back(swingset_seat_point(s, 1).x);
    }
  }
  // The full width of a sway, from leftmost to rightmost sample; `v` must not be empty, as both
  // iterators are dereferenced.
  static f32 spread(const std::vector<f32>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  }
};

// The breeze's periods (2 s and 1.8915 s) lie near the chains' own swing, so
// the seats settle into a steady sway of some pixels either way.
TEST_F(Swingset, ItSettlesIntoASteadySway) {
  prop_t* s = spawn_prop("swingset", 100.0f, 0.0f, 100.0f);
  run(s, 600);
  EXPECT_EQ(s->special_kind, PROP_SPECIAL_SWINGSET);
  const vec3 seat = swingset_seat_point(s, 0);
  EXPECT_NEAR(seat.x, 198.0f, 12.0f) << "hanging under its anchor";
  EXPECT_NEAR(seat.y, 90.0f - 55.0f, 2.0f) << "eleven links of 5 down";
  EXPECT_EQ(seat.z, 215.0f);
  std::vector<f32> seat0, seat1, late0;
  run(s, 240, &seat0, &seat1);
  // This window follows straight on from the first, so equal spreads mean that the sway neither
  // grows nor dies away.
  run(s, 240, &late0);
  EXPECT_GT(spread(seat0), 0.0f);
  EXPECT_LT(spread(seat0), 25.0f);
  EXPECT_GT(spread(seat1), 0.0f);
  EXPECT_LT(spread(seat1), 25.0f);
  EXPECT_NE(spread(seat0), spread(seat1)) << "two breezes of their own periods";
  EXPECT_NEAR(spread(late0), spread(seat0), 0.5f) << "a steady sway";
}

// The seats' x over 20 ticks after 300 of settling, with a body beside seat 0
// at depth offset `dz` (none when `with_body` is clear). Every run starts alike.
struct seat_trace_t {
  std::vector<f32> seat0, seat1;
};

TEST_F(Swingset, ABodyAtTheSeatsDepthShovesThatSeatAloneAndEightPixelsOffPassesBy) {
  add_prop_type("test_body", R"({"animation": "prop_crate_00"})");  // a body region, no collider
  auto trace = [](bool with_body, f32 dz) {
    // An empty pool and the same frame number give every run the same start; the exact float
    // comparisons with the run without a body depend on it.
    swingset_pool_clear();
    s_game.frame = 1000;
    prop_t* s = spawn_prop("swingset", 100.0f, 0.0f, 100.0f);
    run(s, 300);
    const vec3 seat0 = swingset_seat_point(s, 0);
    prop_t* body = nullptr;
    if (with_body) {
      // Placed only after settling, 30 pixels to the right of where the seat hangs at that moment,
      // so a push moves the seat towards smaller x.
      body = spawn_prop("test_body", seat0.x + 30.0f, 0.0f, 215.0f + dz);
      body->actor.depth_radius = 4.0f;  // below 8: the seat's own reach counts
    }
    seat_trace_t out;
    run(s, 20, &out.seat0, &out.seat1);
    // Both go before the next run, or a leftover body could push that run's seat as well.
    if (body) entity_destroy(actor_entity(&body->actor));
    entity_destroy(actor_entity(&s->actor));
    return out;
  };
  const seat_trace_t alone = trace(false, 0.0f);
  struct row_t {
    f32 dz;
    bool pushes;
  };
  // The reach is open at both ends: 7 and -7.5 are pushed, exactly 8 and -8 are not.
  const row_t rows[] = {{0.0f, true}, {7.0f, true}, {-7.5f, true}, {8.0f, false}, {-8.0f, false}};
  for (const row_t& r : rows) {
    const seat_trace_t t = trace(true, r.dz);
    // Holds the furthest leftward shift from the undisturbed run. Starting from 0, it stays 0 if
    // the seat only ever moves right, and the check below then fails.
    f32 least0 = 0.0f;
    for (size_t i = 0; i < t.seat0.size(); ++i) least0 = fminf(least0, t.seat0[i] - alone.seat0[i]);
    if (r.pushes) {
      EXPECT_LT(least0, -2.0f) << r.dz << ": pushed out of the body along x";
    } else {
      EXPECT_EQ(t.seat0, alone.seat0) << r.dz << ": passes by";
    }
    EXPECT_EQ(t.seat1, alone.seat1) << "the other seat is untouched";
  }
}

TEST_F(Swingset, LinksAreBlueThenRedAndTheLastPointsDown) {
  prop_t* s = spawn_prop("swingset", 100.0f, 0.0f, 100.0f);
  run(s, 60);
  const sprite_t* blue = sprite_find_by_name("props/swingset/props_swingset_chainlink_blue");
  const sprite_t* red = sprite_find_by_name("props/swingset/props_swingset_chainlink_red");
  ASSERT_NE(blue, nullptr);
  ASSERT_NE(red, nullptr);
  // One draw of each link sprite gives the atlas positions by which the recorded commands are told
  // apart.
  auto reference = recorded([&] {
    draw_sprite_simple(2, blue, 1, 100, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF);
    draw_sprite_simple(2, red, 1, 100, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF);
  });
  ASSERT_EQ(reference.size(), 2u);
  auto cmds = recorded([] { props_update(); });
  // 48 + 4 + 3 = 55 commands, the 48 chain links first. The count is asserted because the loops
  // index up to cmds[47].
  ASSERT_EQ(cmds.size(), 4u * 12u + 4u + 3u) << "four chains, two seats and their shadows, the base and the frame";
  for (u32 c = 0; c < 4; ++c) {
    for (u32 k = 0; k < 12; ++k) {
      const sprite_cmd_t* cmd = cmds[c * 12 + k].cmd;
      // Links 0 to 6 of a chain are blue and 7 to 11 red.
      const sprite_cmd_t* want = reference[k < 7 ? 0 : 1].cmd;
      EXPECT_EQ(cmd->atlas_position.x, want->atlas_position.x) << c << " " << k;
      EXPECT_EQ(cmd->atlas_position.y, want->atlas_position.y) << c << " " << k;
    }
    EXPECT_NEAR(cmds[c * 12 + 11].cmd->angle, -3.14159265f / 2.0f, 1e-5f) << "the last link points straight down";
  }
}

TEST_F(Swingset, AnEleventhSwingsetGetsNoChainsAndDrawsNothing) {
  std::vector<prop_t*> sets;
  for (int i = 0; i < 11; ++i) sets.push_back(spawn_prop("swingset", 100.0f + 10.0f * (f32)i, 0.0f, 100.0f));
  auto cmds = recorded([] { props_update(); });
  EXPECT_EQ(swingset_pool_live(), 10u);
  EXPECT_EQ(sets[10]->behavior_data.swingset.chain_handle, 0u);
  // Ten sets of 55 commands make 550; a drawn eleventh would make it 605.
  EXPECT_EQ(cmds.size(), 10u * 55u);
  // Destroying the fourth set opens a place, which the waiting eleventh takes in the next update,
  // so the live count stays at 10.
  entity_destroy(actor_entity(&sets[3]->actor));
  props_update();
  EXPECT_NE(sets[10]->behavior_data.swingset.chain_handle, 0u) << "a record whose swingset is gone is taken over";
  EXPECT_EQ(swingset_pool_live(), 10u);
}

// Runs the whole started game, since these tests save and load its full state.
class SwingsetRewind : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(SwingsetRewind, TenLoadsOfAStateSavedBeforeTheFirstTickKeepOneRecordPerSwingset) {
  enter_hazard_stage();
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "swingset", vec3{s_camera.pos.x - 100.0f, 0.0f, 100.0f}, 0);
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "swingset", vec3{s_camera.pos.x + 20.0f, 0.0f, 100.0f}, 0);
  const std::vector<u8> before_first_tick = harness_state_bytes();
  harness_ticks(5);
  ASSERT_EQ(swingset_pool_live(), 2u);
  // If each load left two stale records behind, the count would be 4 after the first load and
  // reach the pool's ten after the fourth.
  for (int rewind = 0; rewind < 10; ++rewind) {
    ASSERT_TRUE(harness_state_load(before_first_tick));
    harness_ticks(5);
    EXPECT_EQ(swingset_pool_live(), 2u) << "after load " << rewind;
  }
  // The pool's count alone doesn't show who holds the records, so this checks that both swingsets
  // have a chain handle.
  u32 chained = 0;
  s_prop_pool.walk([&](prop_t* p) { chained += p->behavior == PROP_BEHAVIOUR_SWINGSET && p->behavior_data.swingset.chain_handle; });
  EXPECT_EQ(chained, 2u);
}

}  // namespace
