// Model drawing in the running game, on fixtures the converter writes: each
// drawn node is one scaled sprite, stored as scenery (mode 0) so that the
// test reads back what was drawn: the scene's order, boxes, pivots, poses,
// scales and the nodes that are skipped.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "model_fixture.h"
#include "shell/game_mode.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_overlay.h"

namespace {

// Runs the whole game under the recording harness. A test converts a small model, loads it through
// the overlay and draws it with mode 0, then compares the stored scenery records with values
// worked out by hand.
class GltfDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    // These resets come after the mode change and its tick, so that anything the mode itself
    // stored is gone before a test counts records.
    vehicle_state_init();
    msprite_lists_reset();
    vehicle_models_free();
    ss_draw_distance = 3000;
  }
  void TearDown() override { vehicle_models_free(); }

  // The model converted into the overlay and loaded with the label "HUD",
  // whose sprites "HUD/hit_indicator_01".."04" the vehicle bank holds.
  static i32 load(const std::string& name, const model_fixture_t& m, const char* label = "HUD") {
    // The checks are EXPECT and not ASSERT because an ASSERT can only return from a void function,
    // and this one returns the model's index.
    std::vector<u8> xbd, bin;
    EXPECT_TRUE(m.convert(name, &xbd, &bin));
    vehicle_overlay_write("gltf/" + name + ".xbd", xbd.data(), xbd.size());
    vehicle_overlay_write("gltf/" + name + ".bin", bin.data(), bin.size());
    return gltf_model_load(name.c_str(), label);
  }

  // The scenery records stored since the last reset, in slot order.
  static std::vector<msprite_t> drawn() {
    // Only the active list is read, and slot order stands for draw order. That needs lists that
    // were empty before the draw.
    std::vector<msprite_t> out;
    for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
      if (s_msprite_active[i].state == 1) out.push_back(s_msprite_active[i]);
    }
    return out;
  }

  static i32 sprite(const char* name) { return (i32)sprite_bank_find(5, name); }
};

const f32 ONE[2] = {1, 1};

TEST_F(GltfDraw, TheDefaultSceneIsDrawnInItsOrderAndNothingElse) {
  model_fixture_t m;
  for (const char* material : {"hit_indicator_01", "hit_indicator_02", "hit_indicator_03", "hit_indicator_04"}) {
    m.node(material, {-1, -1, 0}, {1, 1, 0}, material);
  }
  // The scene names nodes 3 and 1, so sprites 04 and 02 must come out in that order. Nodes 0 and 2
  // exist but are outside the scene.
  m.scene = {3, 1};
  // Node 0 is not in the scene, yet its two keys give the model two frames: frame 1 can be drawn
  // and frame 2 is refused.
  m.animate(0, "translation", {{0, 0, 0}, {0, 0, 0}});
  const i32 model = load("order", m);
  ASSERT_TRUE(gltf_model_draw(0, gltf_model_get(model), 1, 13, {0, -500, 0}, {1, 1, 1}, ONE, 0xFFFFFFFFu));
  const std::vector<msprite_t> d = drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].bank, 5);
  EXPECT_EQ(d[0].sprite, sprite("HUD/hit_indicator_04"));
  EXPECT_EQ(d[1].sprite, sprite("HUD/hit_indicator_02"));
  EXPECT_FALSE(gltf_model_draw(0, gltf_model_get(model), 2, 13, {0, -500, 0}, {1, 1, 1}, ONE, 0)) << "frame = nframes";
  EXPECT_FALSE(gltf_model_draw(0, nullptr, 0, 13, {0, -500, 0}, {1, 1, 1}, ONE, 0));
  EXPECT_EQ(drawn().size(), 2u);
}

// Model x goes to world x, model z to world y, and model y is subtracted from world z. Each offset
// is multiplied by the placement's scale, while the size pair touches only the sprite's width and
// height.
TEST_F(GltfDraw, BoxesPivotsPosesAndScales) {
  model_fixture_t m;
  const i32 a = m.node("static", {-10, 0, -3}, {30, 20, 5}, "hit_indicator_01");
  m.nodes[(size_t)a].translation = {5, 6, 7};
  // The 9 appears in no expected value: a static scale gives its x to the width and its z to the
  // height.
  m.nodes[(size_t)a].scale = {1.5f, 9, 2};
  const f32 half = (f32)sin(M_PI / 6), cosine = (f32)cos(M_PI / 6);
  m.nodes[(size_t)a].rotation = {0, 0, half, cosine};  // 60 degrees about the model's z axis
  const i32 b = m.node("flat", {-10, 0, -4}, {10, 0, 12}, "hit_indicator_02");  // no y extent: height from z
  const i32 c = m.node("animated", {-1, -1, 0}, {1, 1, 0}, "hit_indicator_03");
  m.nodes[(size_t)c].scale = {7, 7, 7};
  m.animate(c, "scale", {{2, 3, 4}, {5, 6, 7}});
  m.animate(c, "translation", {{1, 2, 3}, {4, 5, 6}});
  m.animate(c, "rotation", {{0, 0, 0, 1}, {0, 0, 1, 0}});
  m.animate(b, "translation", {{9, 9, 9}, {8, 8, 8}}, "STEP");  // only LINEAR samplers pose a node
  const i32 model = load("poses", m);
  const f32 size[2] = {1, 0.5f};
  // Frame 1 selects the second key of every LINEAR channel.
  ASSERT_TRUE(gltf_model_draw(0, gltf_model_get(model), 1, 7, {100, -500, 10}, {2, 3, 4}, size, 0x80FFFFFFu));
  const std::vector<msprite_t> d = drawn();
  ASSERT_EQ(d.size(), 3u);
  // Translation (5, 6, 7) under scale (2, 3, 4) gives x = 110, y = -479 and z = -14.
  EXPECT_FLOAT_EQ(d[0].x, 100 + 5 * 2);
  EXPECT_FLOAT_EQ(d[0].y, -500 + 7 * 3);
  EXPECT_FLOAT_EQ(d[0].z, 10 - 6 * 4);
  EXPECT_FLOAT_EQ(d[0].w, 40 * 1.5f);
  EXPECT_FLOAT_EQ(d[0].h, 20 * 2 * 0.5f) << "a static scale's z is the height factor";
  // The pivot is the model's origin inside the box. It lies 10 of 40 units from the left edge, so
  // 0.25 of the width 60, and at the bottom edge, so the full height 20.
  EXPECT_FLOAT_EQ(d[0].rx, 0.25f * 60);
  EXPECT_FLOAT_EQ(d[0].ry, 1.0f * 20);
  EXPECT_NEAR(d[0].r, -60 * 0.017453292f, 1e-5);
  EXPECT_EQ(d[0].effect, 7);
  EXPECT_EQ(d[0].color, 0x80FFFFFFu);
  EXPECT_EQ(d[0].lifecycle, 0);

  EXPECT_FLOAT_EQ(d[1].h, 16 * 0.5f);
  // The box runs from z = -4 to 12, so the origin is 12/16 = 0.75 of the way down from the top.
  EXPECT_FLOAT_EQ(d[1].ry, 0.75f * 8);
  EXPECT_FLOAT_EQ(d[1].x, 100) << "a STEP channel changes nothing";

  // The animated scale replaces the static 7 and is not multiplied with it.
  EXPECT_FLOAT_EQ(d[2].w, 2 * 5);
  EXPECT_FLOAT_EQ(d[2].h, 2 * 6 * 0.5f) << "an animated scale's y is the height factor";
  EXPECT_FLOAT_EQ(d[2].x, 100 + 4 * 2);
  EXPECT_FLOAT_EQ(d[2].y, -500 + 6 * 3);
  EXPECT_FLOAT_EQ(d[2].z, 10 - 5 * 4);
  // A half turn may come out as +180 or -180 degrees, so only the size of the angle is compared.
  EXPECT_NEAR(fabsf(d[2].r), 180 * 0.017453292f, 1e-4);
}

TEST_F(GltfDraw, HiddenUnknownAndFlatNodesAreSkipped) {
  model_fixture_t m;
  m.node("shown", {-1, -1, 0}, {1, 1, 0}, "hit_indicator_01");
  m.node("hidden", {-1, -1, 0}, {1, 1, 0}, "hit_indicator_02");
  m.node("no material", {-1, -1, 0}, {1, 1, 0});
  m.node("no sprite", {-1, -1, 0}, {1, 1, 0}, "not_in_any_bank");
  m.node("no width", {0, -1, 0}, {0, 1, 0}, "hit_indicator_03");
  m.marker("no mesh");
  m.animate(0, "translation", {{0, 0, 0}});
  const i32 model = load("skips", m);
  gltf_model_node_show(model, 1, false);
  gltf_model_node_show(model, 2, true);  // -1 becomes 999: no such material
  ASSERT_TRUE(gltf_model_draw(0, gltf_model_get(model), 0, 13, {0, -500, 0}, {1, 1, 1}, ONE, 0xFFFFFFFFu));
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0].sprite, sprite("HUD/hit_indicator_01"));

  // Loaded again under another label: the first label's sprites stay.
  EXPECT_EQ(gltf_model_load("skips", "elsewhere"), model);
  // Showing adds back the 1000 that hiding took, so node 1 has its own material again and is drawn
  // beside node 0.
  gltf_model_node_show(model, 1, true);
  msprite_lists_reset();
  gltf_model_draw(0, gltf_model_get(model), 0, 13, {0, -500, 0}, {1, 1, 1}, ONE, 0xFFFFFFFFu);
  EXPECT_EQ(drawn().size(), 2u);
}

TEST_F(GltfDraw, CulledDrawsOnlyNearTheActiveCamera) {
  model_fixture_t m;
  m.node("n", {-1, -1, 0}, {1, 1, 0}, "hit_indicator_01");
  m.animate(0, "translation", {{0, 0, 0}});
  const i32 model = load("culled", m);
  s_mcam[0].y = 0;
  const struct {
    i32 mode;
    f32 y;
    bool drawn;
  } cases[] = {{2, -500, true}, {2, -3399, true}, {2, -3400, false}, {2, 999, true}, {2, 1000, false},
               {0, 5000, true}};
  // With the camera at y = 0 and a draw distance of 3000, mode 2 draws down to -3399 and up to
  // 999. Mode 0 ignores the distance, as 5000 shows.
  for (const auto& c : cases) {
    msprite_lists_reset();
    EXPECT_EQ(gltf_model_draw_culled(c.mode, model, 0, 13, {0, c.y, 0}, {1, 1, 1}, ONE, 0xFFFFFFFFu), 0);
    i32 stored = 0;
    // The call returns 0 whether or not it draws, so the records are counted, in both lists, since
    // a record may be stored in either.
    for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) stored += s_msprite_active[i].state + s_msprite_inactive[i].state;
    EXPECT_EQ(stored > 0, c.drawn) << c.mode << " at " << c.y;
  }
  vehicle_models_free();
  EXPECT_EQ(gltf_model_draw_culled(0, 0, 0, 13, {0, 0, 0}, {1, 1, 1}, ONE, 0), 0) << "an empty cache";
}

}  // namespace
