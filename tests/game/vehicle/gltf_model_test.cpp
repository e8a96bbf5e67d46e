// The model cache on models the converter writes: loading and the cache's
// limits, damaged payloads, node hiding, placement on nodes, the marked
// nodes' objects and the converter's refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "asset_writers/gltf_model_writer.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/fs.h"
#include "memory_device.h"
#include "model_fixture.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Tests the cache without starting the game: the file system reads from a device held in memory,
// so a test decides which of a model's two files exist and what bytes they hold. Placement results
// are read from the object pool.
class GltfModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device = memory_device_create();
    ASSERT_EQ(fs_mount(&device->base, "mem", "/", FS_MOUNT_READ), 0);
    vehicle_state_init();
    // With an empty cache the first model loaded gets index 0, which the tests rely on when they
    // compare indices.
    gltf_model_cache_reset();
  }
  void TearDown() override {
    // The order runs opposite to SetUp: models first, then the file system, and last the device
    // that was mounted in it.
    vehicle_models_free();
    fs_shutdown();
    memory_device_destroy(device);
  }
  // Converts and stores "gltf/<name>.xbd" and its buffer file.
  void add(const std::string& name, const model_fixture_t& m) {
    std::vector<u8> xbd, bin;
    // A failed ASSERT here leaves only this helper; the calling test goes on without the files.
    ASSERT_TRUE(m.convert(name, &xbd, &bin));
    add_files(name, xbd, bin);
  }
  void add_files(const std::string& name, const std::vector<u8>& xbd, const std::vector<u8>& bin) {
    memory_device_add(device, ("gltf/" + name + ".xbd").c_str(), xbd.data(), xbd.size());
    memory_device_add(device, ("gltf/" + name + ".bin").c_str(), bin.data(), bin.size());
  }
  memory_device_t* device = nullptr;
};

// A box node with `frames` frames of translation along x (frame f at x = f).
model_fixture_t moving_box(i32 frames) {
  // The one node is number 0 with material 0. Its y and z stay at 2 and 3 in every frame, so a
  // test can tell the frame from x alone.
  model_fixture_t m;
  const i32 n = m.node("box", {-5, 0, -5}, {5, 10, 5}, "crate");
  std::vector<std::vector<f32>> keys;
  for (i32 f = 0; f < frames; ++f) keys.push_back({(f32)f, 2, 3});
  m.animate(n, "translation", keys);
  return m;
}

TEST_F(GltfModel, LoadsOnceKeepingTheFirstLabelAndRefusesMissingTexts) {
  add("bunker", moving_box(60));
  const i32 a = gltf_model_load("bunker", "Tesk");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(gltf_model_load("bunker", "other"), a);
  ASSERT_NE(gltf_model_get(a), nullptr);
  EXPECT_STREQ(gltf_model_get(a)->label, "Tesk");
  EXPECT_EQ(gltf_model_max_frame(gltf_model_get(a)), 60u);
  // A null name, a null label and a name that is empty or holds a path separator are refused
  // before a slot is taken, so the count stays at 1. A plain name whose file is missing does take
  // a slot, as the next test shows.
  EXPECT_EQ(gltf_model_load(nullptr, "x"), -1);
  EXPECT_EQ(gltf_model_load("bunker2", nullptr), -1);
  EXPECT_EQ(s_gltf_model_count, 1);
  for (const char* bad : {"../bunker", "a/b", "a\\b", ""}) EXPECT_EQ(gltf_model_load(bad, "x"), -1) << bad;
  EXPECT_EQ(s_gltf_model_count, 1);
}

TEST_F(GltfModel, AMissingOrDamagedModelKeepsItsIndexUnusableAndTheHundredAndFirstIsRefused) {
  std::vector<u8> xbd, bin;
  ASSERT_TRUE(moving_box(4).convert("good", &xbd, &bin));
  add_files("good", xbd, bin);
  // The payload damaged behind a valid head: the first node's name points far outside.
  std::vector<u8> damaged = xbd;
  // The payload starts after 8 bytes of head, and 64 bytes into it lies the reference to the
  // nodes. The value stored there is an offset counted from the field itself, hence the sum for
  // node0.
  const u32 nodes_field = 8 + 64;
  i32 offset;
  memcpy(&offset, &damaged[nodes_field], 4);
  const u32 node0 = nodes_field + (u32)offset;
  const i32 far = 0x7FFFFF00;
  memcpy(&damaged[node0], &far, 4);
  // The check value in bytes 4 to 7 covers everything from byte 8 on. It is computed again after
  // the edit, so that the load gets past the head and has to notice the bad offset itself.
  const u32 check = hash_bytes(0, damaged.data() + 8, (u32)damaged.size() - 8);
  memcpy(&damaged[4], &check, 4);
  add_files("damaged", damaged, bin);

  // Failed loads return ordinary indices and leave an entry with usable false, so a model's index
  // depends only on the order of the load calls.
  EXPECT_EQ(gltf_model_load("missing", "l"), 0);
  EXPECT_EQ(gltf_model_load("damaged", "l"), 1);
  EXPECT_EQ(gltf_model_load("good", "l"), 2) << "later models keep their indices";
  EXPECT_FALSE(gltf_model_get(0)->usable);
  EXPECT_FALSE(gltf_model_get(1)->usable);
  EXPECT_TRUE(gltf_model_get(2)->usable);
  EXPECT_EQ(gltf_model_max_frame(gltf_model_get(1)), 0u);
  // Frame 0 of node 0 is refused too, because an unusable model counts as having no frames.
  EXPECT_FALSE(gltf_model_node_to_mobj(0, gltf_model_get(1), 0, 0, {0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(gltf_model_load("damaged", "l"), 1) << "an unusable name stays cached";

  // None of these names has a file, but each takes an index, which fills the cache up to its
  // capacity.
  for (i32 i = 3; i < (i32)GLTF_MODEL_CAPACITY; ++i) {
    const std::string name = std::string("m") += std::to_string(i);
    ASSERT_EQ(gltf_model_load(name.c_str(), "l"), i);
  }
  testing::internal::CaptureStderr();
  // A full cache refuses a new name with -1 and logs that name; lookups of cached names go on
  // working.
  EXPECT_EQ(gltf_model_load("one_more", "l"), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("one_more"), std::string::npos) << log;
  EXPECT_EQ(gltf_model_load("good", "l"), 2) << "cached names are still found";
}

TEST_F(GltfModel, ValuesOutsideTheBufferFileAreIgnored) {
  std::vector<u8> xbd, bin;
  ASSERT_TRUE(moving_box(8).convert("short", &xbd, &bin));
  // Twelve bytes are three floats, the key of frame 7. Frame 6 still reads x = 6 and places the
  // object at 106, while frame 7 falls back to the static x of 0 and gives 100.
  bin.resize(bin.size() - 12);  // the last translation key is cut off
  add_files("short", xbd, bin);
  ASSERT_TRUE(moving_box(8).convert("nobuffer", &xbd, &bin));
  // Only the .xbd is stored. The model stays usable with a null buffer, and its nodes keep their
  // static poses.
  memory_device_add(device, "gltf/nobuffer.xbd", xbd.data(), xbd.size());
  const i32 a = gltf_model_load("short", "l");
  const i32 b = gltf_model_load("nobuffer", "l");
  const i32 slot = mobj_spawn(53, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(gltf_model_node_to_mobj(slot, gltf_model_get(a), 0, 6, {100, 0, 0}, {1, 1, 1}));
  EXPECT_FLOAT_EQ(s_mobj[slot].x, 106);
  ASSERT_TRUE(gltf_model_node_to_mobj(slot, gltf_model_get(a), 0, 7, {100, 0, 0}, {1, 1, 1}));
  EXPECT_FLOAT_EQ(s_mobj[slot].x, 100) << "the key past the buffer's end leaves the static translation";
  EXPECT_EQ(gltf_model_get(b)->buffer, nullptr);
  ASSERT_TRUE(gltf_model_node_to_mobj(slot, gltf_model_get(b), 0, 3, {100, 0, 0}, {1, 1, 1}));
  EXPECT_FLOAT_EQ(s_mobj[slot].x, 100);
}

TEST_F(GltfModel, PlacementOnANodeFollowsItsTranslationAtTheFrame) {
  model_fixture_t m = moving_box(5);
  // The channel must replace this static translation: at frame 3 x comes from the key's 3, giving
  // 106, where the static 7 would give 114.
  m.nodes[0].translation = {7, 8, 9};
  const i32 still = m.node("still", {0, 0, 0}, {1, 1, 1}, "crate");
  m.nodes[(size_t)still].translation = {1, 2, 3};
  add("boxes", m);
  const gltf_model_t* e = gltf_model_get(gltf_model_load("boxes", "l"));
  // The spawned object has length 40 and height 20; placement adds half of each to y and z.
  const i32 slot = mobj_spawn(53, 0, 0, 0, 0, 0, 40, 20, 0);
  ASSERT_TRUE(gltf_model_node_to_mobj(slot, e, 0, 3, {100, 200, 300}, {2, 3, 4}));
  EXPECT_FLOAT_EQ(s_mobj[slot].x, 100 + 3 * 2);
  // y = 200 + 9 + 32 + 20 = 261, where 32 is a fixed offset and 20 half the length. Likewise z =
  // 300 - 8 + 10 = 302.
  EXPECT_FLOAT_EQ(s_mobj[slot].y, 200 + 3 * 3 + 32 + 20);
  EXPECT_FLOAT_EQ(s_mobj[slot].z, 300 - 2 * 4 + 10);
  // Node 1 has no channels, so its static translation is used at any valid frame.
  ASSERT_TRUE(gltf_model_node_to_mobj(slot, e, 1, 0, {0, 0, 0}, {1, 1, 1}));
  EXPECT_FLOAT_EQ(s_mobj[slot].x, 1);
  // Five keys make frames 0 to 4. The next calls refuse node indices on both sides of 0 and 1, and
  // a null model.
  EXPECT_FALSE(gltf_model_node_to_mobj(slot, e, 0, 5, {0, 0, 0}, {1, 1, 1})) << "frame = nframes";
  EXPECT_FALSE(gltf_model_node_to_mobj(slot, e, 2, 0, {0, 0, 0}, {1, 1, 1}));
  EXPECT_FALSE(gltf_model_node_to_mobj(slot, e, -1, 0, {0, 0, 0}, {1, 1, 1}));
  EXPECT_FALSE(gltf_model_node_to_mobj(slot, nullptr, 0, 0, {0, 0, 0}, {1, 1, 1}));
}

// Hiding is stored in the material number itself: 1000 is subtracted once, and showing adds it
// back to a negative number. Material 0 goes to -1000 and back to 0, while -1, which means no
// material, becomes 999.
TEST_F(GltfModel, HidingTwiceSubtractsOnceAndShowingAnAbsentMaterialGives999) {
  model_fixture_t m = moving_box(2);
  m.node("ghost", {0, 0, 0}, {1, 1, 1});  // no material: -1 in the file
  add("hide", m);
  const i32 model = gltf_model_load("hide", "l");
  gltf_model_node_show(model, 0, false);
  gltf_model_node_show(model, 0, false);
  EXPECT_EQ(gltf_model_node_material(model, 0), -1000);
  gltf_model_node_show(model, 0, true);
  EXPECT_EQ(gltf_model_node_material(model, 0), 0);
  EXPECT_EQ(gltf_model_node_material(model, 1), -1);
  gltf_model_node_show(model, 1, true);
  EXPECT_EQ(gltf_model_node_material(model, 1), 999);
  gltf_model_node_show(model, 5, false);  // out of range: nothing
  EXPECT_EQ(gltf_model_node_material(model, 5), GLTF_NO_MATERIAL);
}

TEST(GltfQuaternion, AnglesInDegrees) {
  f32 out[3] = {7, 8, 9};
  const f32 zero[4] = {0, 0, 0, 0};
  // A quaternion of length zero has no direction, so the output keeps the values it had, here 7
  // and 9.
  ss_quat_to_euler_deg(zero, out);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 9);
  const f32 identity[4] = {0, 0, 0, 1};
  ss_quat_to_euler_deg(identity, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  // A quarter turn about the model's z axis (stored x, y, z, w).
  const f32 s = 0.70710678f;
  // Out[0] holds the turn about the z axis, so the quarter turn shows up there as 90.
  const f32 quarter[4] = {0, 0, s, s};
  ss_quat_to_euler_deg(quarter, out);
  EXPECT_NEAR(out[0], 90, 1e-3);
  // Not normalised: scaled first; past the poles asin's argument is held to 1.
  const f32 scaled[4] = {2, 0, 2, 0};
  ss_quat_to_euler_deg(scaled, out);
  EXPECT_NEAR(out[1], 90, 1e-3);
}

// Only a minus sign may come before the digits, and reading stops at the first other character:
// "-12x" gives -12, while "+5" and " 5" give 0. Values beyond 32 bits are held to the nearest
// limit.
TEST(GltfProperty, IntegersReadAsTheFileWritesThem) {
  const struct {
    const char* text;
    i32 value;
  } cases[] = {{"500", 500}, {"-12x", -12}, {"+5", 0}, {" 5", 0}, {"abc", 0}, {"", 0},
               {"99999999999", 2147483647}, {"-99999999999", (i32)0x80000000}, {"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(gltf_property_int(c.text), c.value) << c.text;
}

TEST_F(GltfModel, MarkedNodesBecomeBoxesEmittersAndPairedDoors) {
  model_fixture_t m;
  m.node("wall", {0, 0, 0}, {1, 1, 1}, "wall");
  // The box is 20 wide in x, 6 high in y and 8 long in z; the expected sizes below multiply these
  // by the placement's scale.
  const i32 c1 = m.node("c_wall", {-10, 0, -4}, {10, 6, 4});
  m.nodes[(size_t)c1].translation = {1, 2, 3};
  m.node("C_wall", {0, 0, 0}, {2, 2, 2});
  const i32 door = m.node("mk_dc_a", {0, 0, 0}, {1, 1, 1});  // hidden in the file (no material)
  m.nodes[(size_t)door].extras = {{"dc_health", "70"}};
  m.node("mk_dc_b", {0, 0, 0}, {1, 1, 1}, "door");
  m.marker("mk_particle_x");
  m.marker("mk_bullet_a");
  const i32 smoke = m.marker("mk_bullet_smoke");
  m.nodes[(size_t)smoke].extras = {{"bullet_type", "smoke_trail"}, {"bullet_scale", "2.5"}};
  const i32 boom = m.marker("mk_bullet_boom");
  m.nodes[(size_t)boom].extras = {{"bullet_type", "big_explosion"}, {"bullet_interval", "30"}};
  const i32 other = m.marker("mk_bullet_other");
  m.nodes[(size_t)other].extras = {{"bullet_type", "laser"}};
  const i32 flame = m.marker("mk_flame_1");
  m.nodes[(size_t)flame].extras = {{"on_time", "7"}};
  // One key gives the model its frame 0.
  m.animate(0, "translation", {{0, 0, 0}});
  add("marked", m);
  const i32 model = gltf_model_load("marked", "l");

  const i32 placed = mobj_spawn(207, model, 100, 200, 300, 1, 1, 0, 0);
  // The scale has to be set before the parse, which multiplies the nodes' offsets and extents by
  // it. Three different values show which axis each one goes to.
  s_mobj[placed].tx = 2, s_mobj[placed].ty = 3, s_mobj[placed].tz = 4;
  gltf_node_properties_parse(placed, model);

  std::vector<i32> boxes, markers, flames;
  // The scan goes up through the slots, so each list is in slot order. The checks below count on
  // the doors coming before the smoke and the explosion.
  for (i32 i = 0; i <= ss_last_mobj; ++i) {
    if (s_mobj[i].state == 0) continue;
    if (s_mobj[i].type == 53) boxes.push_back(i);
    if (s_mobj[i].type == 242) markers.push_back(i);
    if (s_mobj[i].type == 241) flames.push_back(i);
  }
  ASSERT_EQ(boxes.size(), 2u) << "c_wall and C_wall";
  ASSERT_EQ(markers.size(), 4u) << "two doors, smoke and explosion; particle, bare and laser bullets make nothing";
  ASSERT_EQ(flames.size(), 1u);
  const mobj_t& box = s_mobj[boxes[0]];
  // A box's health field holds the slot of the placed model it belongs to, and misc5 and misc6
  // name the model and the node.
  EXPECT_EQ(box.health, placed);
  EXPECT_FLOAT_EQ(box.x, 100 + 2 * 1);
  EXPECT_FLOAT_EQ(box.vx, 20 * 2);  // width x scale x
  EXPECT_FLOAT_EQ(box.vy, 8 * 3);   // length: z extent x scale along the track
  EXPECT_FLOAT_EQ(box.vz, 6 * 4);   // height: y extent x scale in height
  // 200 + 9 + 32 + 12 = 253, where 12 is half the box's length of 24.
  EXPECT_FLOAT_EQ(box.y, 200 + 3 * 3 + 32 + 12);
  EXPECT_FLOAT_EQ(box.z, 300 - 4 * 2 + 12);
  EXPECT_EQ(box.misc5, model);
  EXPECT_EQ(box.misc6, c1);
  EXPECT_EQ(s_mobj[placed].misc2, 100);

  const mobj_t& door_a = s_mobj[markers[0]];
  const mobj_t& door_b = s_mobj[markers[1]];
  EXPECT_EQ(door_a.misc6, door);
  EXPECT_EQ(door_a.misc7, 70);
  EXPECT_EQ(door_a.misc8, 50);
  EXPECT_EQ(door_a.misc3, 50);
  EXPECT_EQ(door_a.misc4, boxes[0]) << "the first door pairs with the lower-numbered box";
  EXPECT_EQ(door_b.misc4, boxes[1]);
  // The pairing is stored on both sides: the door names its box and the box names its door.
  EXPECT_EQ(s_mobj[boxes[0]].misc4, markers[0]);
  EXPECT_EQ(s_mobj[boxes[1]].misc4, markers[1]);
  EXPECT_EQ(gltf_model_node_material(model, door), 999) << "a door's hidden primitives are shown";

  const mobj_t& smoke_marker = s_mobj[markers[2]];
  // The text of bullet_type is stored as a number, 14 for smoke_trail and 5 for big_explosion. A
  // type without such a number makes no marker, as the laser node shows.
  EXPECT_EQ(smoke_marker.misc5, 14);
  EXPECT_FLOAT_EQ(smoke_marker.fmisc2, 2.5f);
  // The smoke node gives no bullet_interval and gets 500; the explosion gives 30.
  EXPECT_EQ(smoke_marker.misc6, 500);
  EXPECT_EQ(s_mobj[markers[3]].misc5, 5);
  EXPECT_EQ(s_mobj[markers[3]].misc6, 30);
  EXPECT_FLOAT_EQ(s_mobj[flames[0]].vy, 7);
  EXPECT_FLOAT_EQ(s_mobj[flames[0]].vz, 200);
}

TEST_F(GltfModel, APlacementThatMeetsAFullPoolGoesOn) {
  model_fixture_t m;
  m.node("c_a", {0, 0, 0}, {1, 1, 1});
  m.node("c_b", {0, 0, 0}, {1, 1, 1});
  m.animate(0, "translation", {{0, 0, 0}});
  add("full", m);
  const i32 model = gltf_model_load("full", "l");
  // All slots but one are filled, so the placed model takes the last and neither c_ node can get a
  // box. The parse has to return all the same.
  for (i32 i = 0; i < MOBJ_CAPACITY - 1; ++i) ASSERT_GE(mobj_spawn(1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  const i32 placed = mobj_spawn(207, model, 0, 0, 0, 0, 0, 0, 0);
  gltf_node_properties_parse(placed, model);
  EXPECT_EQ(s_mobj[placed].misc2, 0) << "no box was made";
}

// Each case makes one edit to a text that converts as it stands, so the refusal can only come from
// that edit. The error must name the reason and stay on one line.
TEST(GltfConverter, RefusesWhatThePackedFormCannotHold) {
  const struct {
    const char* what;
    std::string (*edit)(std::string);
    const char* reason;
  } cases[] = {
      {"not gltf", [](std::string) { return std::string("{\"asset\":{}}"); }, "not a glTF"},
      {"int accessor",
       [](std::string t) { return t.replace(t.find("5126"), 4, "5125"); }, "is not float"},
      {"vec2 output",
       [](std::string t) {
         const size_t at = t.rfind("\"VEC3\"");
         return t.replace(at, 6, "\"VEC2\"");
       },
       "neither three nor four"},
      {"counts differ",
       [](std::string t) {
         // Three times and three keys are written; lowering only the last count leaves 3 against
         // 2.
         const size_t at = t.rfind("\"count\":3");
         return t.replace(at, 9, "\"count\":2");
       },
       "counts differ"},
      {"matrix",
       [](std::string t) {
         // The 12 is the length of the name entry being replaced. The added matrix is the
         // identity, which shows that a matrix is refused even when it would change nothing.
         return t.replace(t.find("\"name\":\"box\""), 12,
                          "\"name\":\"box\",\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]");
       },
       "matrix"},
  };
  // Three frames are needed here, because one of the edits searches for a count of 3.
  const std::string text = moving_box(3).gltf();
  for (const auto& c : cases) {
    std::vector<u8> xbd, bin;
    std::string error;
    EXPECT_FALSE(gltf_model_convert(c.edit(text), "m", ".", &xbd, &bin, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
  model_fixture_t extras = moving_box(1);
  extras.nodes[0].extras = {{"a", "1"}};
  std::string t = extras.gltf();
  // The quotes around the value are dropped, so the extra becomes a JSON number. Extras are
  // accepted only as strings.
  t.replace(t.find("\"a\":\"1\""), 7, "\"a\":1");
  std::vector<u8> xbd, bin;
  std::string error;
  EXPECT_FALSE(gltf_model_convert(t, "m", ".", &xbd, &bin, &error));
  EXPECT_NE(error.find("not a string"), std::string::npos) << error;
}

}  // namespace
